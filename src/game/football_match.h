// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "game/match_state.h"

#include <functional>

// The rules of the football match: ten turns, the user first, each kicking a ball towards
// the goal at the top of the field. The match does not run its timers itself; it says in
// timers() which should run, and the window calls the Tick functions when they fire.
class FootballMatch {
  public:
    // A uniform value in [0, 1), new for every draw.
    using Uniform = std::function<double()>;

    static constexpr int kPauseMs = 1500;
    static constexpr int kComputerStepMs = 500;
    static constexpr int kShotAfterMoveMs = 200;

    // The system's random generator, seeded by Qt.
    static Uniform SystemUniform();

    explicit FootballMatch(Uniform uniform = SystemUniform());
    void SetUniform(Uniform uniform) { uniform_ = std::move(uniform); }

    const MatchState& state() const { return state_; }
    const FieldView& view() const { return view_; }
    const GameTimers& timers() const { return timers_; }

    // Starts a match (ends any running one first) and shows the field and the side panel.
    void NewMatch();
    // Ends the match, writes its result into the side panel and hides the field.
    void EndMatch();
    // "close": hides the side panel and the field, then ends the match.
    void CloseGame();
    // A click on the result box empties it.
    void ClearResult() { view_.resultText.clear(); }

    // A mouse button pressed on the field at whole pixels; refused during a result or the
    // computer's turn.
    void FieldClicked(int x, int y);
    // Skip (cmd1): ends the turn without a shot; refused as clicks on the field are.
    void SkipClicked();
    // One kick of the current player towards a point of the field.
    void KickBall(int targetX, int targetY);

    void Timer1Tick();  // end of the pause: next turn or end of the match
    void Timer2Tick();  // the computer's shot
    void Timer3Tick();  // the computer's move

    // The x at which the path from (x0, y0) to (x1, y1) crosses the line y = lineY.
    static int CrossingX(int x0, int y0, int x1, int y1, int lineY);

  private:
    // floor(u * k) of a new uniform draw u.
    int R(int k);
    void Init2();
    void EndTurn(const QString& message, Rgb colour);
    void ShowExtraKicks();
    void StartComputerTurn();
    void StartNextTurn();
    // Stops what a pending timer would still do to the match being replaced or closed.
    void CancelPendingSteps();
    FieldPoint BallCentre() const;
    void PlaceBall(FieldPoint centre);

    Uniform uniform_;
    MatchState state_;
    FieldView view_;
    GameTimers timers_;
};
