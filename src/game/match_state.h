// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// A point of the football field in whole pixels; (0,0) is its top-left corner.
struct FieldPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const FieldPoint&, const FieldPoint&) = default;
};

// A colour of the result message.
struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kBlue{0, 0, 255};
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kGreen{0, 255, 0};

// The counters and flags of one match. Players are 1 (the user) and 2 (the computer);
// index 0 of the per-player arrays is unused so that they read as the players' numbers.
struct MatchState {
    int turnNumber = 1;
    int side = 0;  // 0 while the user kicks, 1 while the computer does
    int goals[3] = {};
    int turnsTaken[3] = {};
    int extraKicks[2] = {3, 3};  // per side
    QString playerNames[3];
    int opponentNumber = 0;
    bool resultShowing = false;
    bool computerPlaying = false;
    bool kickedThisTurn = false;
    bool computerMovedFirst = false;
};

// What the field and the side panel show, as the widgets are to draw it.
struct FieldView {
    FieldPoint ballTopLeft{112, 240};  // Shape2; its centre is 3 pixels right and down
    bool ballRed = false;              // the ball's outline: red, otherwise black
    FieldPoint pathFrom;               // Line2, the path of the last kick
    FieldPoint pathTo;
    bool pathVisible = false;
    QString score = "0:0 (0:0)";        // lbl
    QString playerName;                 // lbl2
    QString stars = "* * * * *";        // lbl3
    QString message = "G O A L ! ! !";  // Label9
    Rgb messageColour = kRed;
    bool messageVisible = false;
    bool skipVisible = false;       // cmd1
    bool fieldVisible = false;      // picSoc
    bool sidePanelVisible = false;  // Picture1
    QString resultText;             // Label11 of the side panel
};

// Which of the game's timers run, and Timer2's interval (shorter after the computer's move).
struct GameTimers {
    bool timer1 = false;  // the pause after a turn, 1500 ms
    bool timer2 = false;  // the computer's shot
    bool timer3 = false;  // the computer's move, 500 ms
    int timer2Interval = 500;
};
