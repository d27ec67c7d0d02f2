// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "game/football_match.h"

#include <QObject>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class FieldDrawing;

// The football field picSoc: the goal, the goal line, the keeper, the ball and the path of
// the last kick, the score, the player's name, the star row, the result message, Skip and
// the game's three timers. It holds the match and shows its state after every step.
class FootballField : public QObject {
    Q_OBJECT
  public:
    explicit FootballField(QFrame* picSoc);

    FootballMatch& match() { return match_; }
    // Runs one step of the match, then shows its new state and runs its timers as it asks.
    void Play(const std::function<void(FootballMatch&)>& step);

  signals:
    // After every step, so that the side panel can follow the match.
    void matchChanged();

  protected:
    // A mouse button pressed (or pressed again quickly) on the field, or on one of its
    // labels, which pass the press on.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildLabels();
    void BuildTimers();
    void Show();
    void RunTimers();

    FootballMatch match_;
    QFrame* picSoc_;
    FieldDrawing* drawing_ = nullptr;
    QLabel* lbl = nullptr;
    QLabel* lbl2 = nullptr;
    QLabel* lbl3 = nullptr;
    QLabel* Label9 = nullptr;
    QPushButton* cmd1 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;
};
