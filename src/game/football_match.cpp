// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "game/football_match.h"

#include <QRandomGenerator>
#include <cmath>

namespace {

// Runs a match as a state machine driven by clicks and timer ticks. Each kick moves the ball with
// random scatter: a landing at y 24 or more leaves the turn open, a smaller y is judged as goal,
// catch or miss and ends it. EndTurn swaps sides and starts the pause, after which Timer1Tick
// opens the next turn or ends the match. A computer turn then runs through Timer3Tick and
// Timer2Tick, or Timer2Tick alone.
constexpr int kGoalLineY = 24;
constexpr int kKeeperLineY = 26;
constexpr int kMaxStars = 5;

enum class ShotEnd { Goal, Catch, Miss };

}  // namespace

FootballMatch::Uniform FootballMatch::SystemUniform() {
    return [] { return QRandomGenerator::global()->generateDouble(); };
}

FootballMatch::FootballMatch(Uniform uniform) : uniform_(std::move(uniform)) {
    state_.playerNames[1] = "You";
    state_.playerNames[2] = "Enemy-0";
}

int FootballMatch::R(int k) {
    // Rounds down for negative k too: R(13) gives 0 to 12, while R(-8), from a click below the
    // ball, gives -8 to 0.
    return int(std::floor(uniform_() * k));
}

int FootballMatch::CrossingX(int x0, int y0, int x1, int y1, int lineY) {
    // A shot always comes from below the goal line to above it; a level path never
    // crosses a line, so it keeps its start instead of dividing by zero.
    if (y1 == y0) return x0;
    // The product is taken before the division to keep the fraction: from (114, 243) to (120, 20)
    // at y 24, -1314 / -223 truncates to 5, so x is 119.
    const qint64 run = qint64(lineY - y0) * (x1 - x0);
    return x0 + int(run / (y1 - y0));
}

FieldPoint FootballMatch::BallCentre() const {
    return {view_.ballTopLeft.x + 3, view_.ballTopLeft.y + 3};
}

void FootballMatch::PlaceBall(FieldPoint centre) {
    view_.ballTopLeft = {centre.x - 3, centre.y - 3};
}

void FootballMatch::CancelPendingSteps() {
    timers_ = GameTimers{};
    state_.resultShowing = false;
    view_.messageVisible = false;
}

void FootballMatch::NewMatch() {
    // A pause or a computer step still pending would otherwise act on the new match.
    CancelPendingSteps();
    // Resets goals, turns and score, but also writes a result and hides the field, so both are put
    // right afterwards.
    EndMatch();
    view_.resultText.clear();
    Init2();
    state_.extraKicks[0] = state_.extraKicks[1] = 3;
    state_.turnNumber = 1;
    state_.side = 0;
    state_.goals[1] = state_.goals[2] = 0;
    view_.fieldVisible = true;
    view_.sidePanelVisible = true;
    ShowExtraKicks();
    state_.kickedThisTurn = false;
    view_.playerName = state_.playerNames[1];
}

void FootballMatch::Init2() {
    state_.opponentNumber = R(13);
    state_.playerNames[1] = "You";
    state_.playerNames[2] = "Enemy-" + QString::number(state_.opponentNumber);
}

void FootballMatch::EndMatch() {
    const int* goals = state_.goals;
    // The result must be read before the goals are zeroed below.
    if (goals[1] > goals[2])
        view_.resultText = state_.playerNames[1] + " win!";
    else if (goals[1] == goals[2])
        view_.resultText = "Game draw";
    else
        view_.resultText = state_.playerNames[2] + " win!";

    state_.goals[1] = state_.goals[2] = 0;
    state_.turnsTaken[1] = state_.turnsTaken[2] = 0;
    state_.turnNumber = 1;
    state_.side = 0;

    view_.pathVisible = false;
    view_.ballTopLeft = {111, 240};
    view_.ballRed = false;
    view_.score = "0:0 (0:0)";
    state_.computerPlaying = false;
    view_.fieldVisible = false;
}

void FootballMatch::CloseGame() {
    CancelPendingSteps();
    view_.sidePanelVisible = false;
    view_.fieldVisible = false;
    EndMatch();
}

void FootballMatch::FieldClicked(int x, int y) {
    if (state_.resultShowing || state_.computerPlaying) return;
    // The refusal sits here and not in KickBall, because the computer's ticks call KickBall while
    // computerPlaying is set.
    KickBall(x, y);
}

void FootballMatch::SkipClicked() {
    if (state_.resultShowing || state_.computerPlaying) return;
    EndTurn("skip shoot", kGreen);
}

void FootballMatch::KickBall(int targetX, int targetY) {
    const int side = state_.side;
    if (state_.kickedThisTurn) {
        // The first kick of a turn is free; later ones use up a stock that lasts the whole match.
        if (state_.extraKicks[side] == 0) {
            SkipClicked();
            return;
        }
        --state_.extraKicks[side];
        ShowExtraKicks();
    }
    state_.kickedThisTurn = true;

    const FieldPoint from = BallCentre();
    view_.pathFrom = from;
    const int d = from.y - targetY;
    int spread = d / 8;
    if (d > 30) spread += R(6);
    if (d > 70) spread += R(11);
    // Scatter goes only left and up for a target above the ball. With d = 220, spread is 27 to 42,
    // so x1 lies between targetX - spread and targetX.
    const int x1 = targetX - spread + R(spread + 1);
    const int y1 = std::max(0, targetY - R(d / 2));

    if (y1 >= kGoalLineY) {
        view_.skipVisible = true;
        PlaceBall({x1, y1});
        view_.pathTo = {x1, y1};
        view_.pathVisible = true;
        return;
    }

    const int f = CrossingX(from.x, from.y, x1, y1, kGoalLineY);
    const int g = CrossingX(from.x, from.y, x1, y1, kKeeperLineY);
    ShotEnd end = ShotEnd::Goal;
    FieldPoint rest{x1, y1};
    // The goal spans x 98 to 134, and a miss is decided before the keeper's reach of 112 to 120 is
    // tested.
    if (f <= 97 || f >= 135) {
        end = ShotEnd::Miss;
        rest = {f, kKeeperLineY};
    } else if (g >= 112 && g <= 120) {
        end = ShotEnd::Catch;
        rest = {g, 29};
    }
    PlaceBall(rest);
    view_.pathTo = rest;
    view_.pathVisible = true;
    view_.skipVisible = false;

    switch (end) {
        case ShotEnd::Goal:
            // Counted before EndTurn, which builds the score text.
            ++state_.goals[side + 1];
            EndTurn("G O A L ! ! !", kRed);
            break;
        case ShotEnd::Catch:
            EndTurn("CATCH!", kBlack);
            break;
        case ShotEnd::Miss:
            EndTurn("m i s s !", kBlue);
            break;
    }
}

void FootballMatch::EndTurn(const QString& message, Rgb colour) {
    // Halving before and after the increment counts each player's turns: ending turn 1 gives 1:0,
    // ending turn 2 gives 1:1.
    state_.turnsTaken[2] = state_.turnNumber / 2;
    ++state_.turnNumber;
    state_.turnsTaken[1] = state_.turnNumber / 2;
    view_.score = QString("%1:%2 (%3:%4)")
                      .arg(state_.goals[1])
                      .arg(state_.goals[2])
                      .arg(state_.turnsTaken[1])
                      .arg(state_.turnsTaken[2]);
    state_.side = 1 - state_.side;
    view_.message = message;
    view_.messageColour = colour;
    view_.messageVisible = true;
    state_.resultShowing = true;
    timers_.timer1 = true;
    state_.computerPlaying = false;
}

void FootballMatch::Timer1Tick() {
    timers_.timer1 = false;
    state_.resultShowing = false;
    view_.messageVisible = false;
    // EndTurn has already advanced the number, so 11 means the tenth turn is over.
    if (state_.turnNumber > 10) {
        EndMatch();
        return;
    }
    StartNextTurn();
}

void FootballMatch::StartNextTurn() {
    view_.pathVisible = false;
    view_.ballRed = !view_.ballRed;
    const int left = 8 + R(225);
    const int top = 198 + R(51);
    view_.ballTopLeft = {left, top};
    state_.kickedThisTurn = false;
    view_.playerName = state_.playerNames[state_.side + 1];
    ShowExtraKicks();
    if (state_.side == 1) StartComputerTurn();
}

void FootballMatch::ShowExtraKicks() {
    int& kicks = state_.extraKicks[state_.side];
    // The reference caps the stored stock itself, not just the stars shown.
    if (kicks > kMaxStars) kicks = kMaxStars;
    view_.stars = QString(" *").repeated(std::max(0, kicks));
}

void FootballMatch::StartComputerTurn() {
    state_.computerPlaying = true;
    // A move uses the free kick, so the shot after it needs an extra one in stock.
    state_.computerMovedFirst = state_.extraKicks[state_.side] >= 1;
    if (state_.computerMovedFirst)
        timers_.timer3 = true;
    else
        timers_.timer2 = true;
}

void FootballMatch::Timer3Tick() {
    timers_.timer2Interval = kShotAfterMoveMs;
    timers_.timer3 = false;
    const int n = state_.opponentNumber;
    const int x = 120 + int(std::floor(uniform_() * 10 + 4 * n));
    // Even the longest scatter leaves this move at y 26 or more, so it cannot end the turn before
    // the shot is scheduled.
    KickBall(x, 100 + 2 * n);
    timers_.timer2 = true;
}

void FootballMatch::Timer2Tick() {
    int aim = 110 + R(15);
    if (state_.computerMovedFirst) {
        const int left = view_.ballTopLeft.x;
        if (left > 90 && left < 115) aim = 105;
        if (left > 114 && left < 140) aim = 127;
    }
    // A target of y 23 with upward scatter stays beyond the goal line, so this kick ends the turn
    // and EndTurn clears computerPlaying.
    KickBall(aim, 23);
    timers_.timer2 = false;
    timers_.timer2Interval = kComputerStepMs;
}
