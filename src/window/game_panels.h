// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

struct FieldView;
class QFrame;
class QLabel;

// The game's invitation panel Picture2 (the question, "Да" and "Нет") and its side panel
// Picture1 (the hint, the result box, "new game" and "close"). The panels only report the
// clicks on their labels; the main window decides what they do.
class GamePanels : public QObject {
    Q_OBJECT
  public:
    GamePanels(QFrame* picture1, QFrame* picture2);

    // The side panel and its result box as the match shows them.
    void ShowMatch(const FieldView& view);

  signals:
    void acceptClicked();   // Label8, "Да"
    void declineClicked();  // Label10, "Нет"
    void newGameClicked();  // Label12
    void closeClicked();    // Label5
    void resultClicked();   // Label11

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildInvitation(QFrame* picture2);
    void BuildSidePanel(QFrame* picture1);
    // Makes a click on the label emit the signal.
    void ReportClicks(QLabel* label, void (GamePanels::*clicked)());

    QFrame* Picture1;
    QList<std::pair<QLabel*, void (GamePanels::*)()>> clickable_;
    QLabel* Label11 = nullptr;
};
