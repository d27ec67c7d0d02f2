// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "game/football_match.h"
#include "scripted_uniform.h"

#include <QTest>

// The rules of the match, driven with scripted draws.
class TestFootballMatch : public QObject {
    Q_OBJECT

    ScriptedUniform draws;
    // Source() shares the script's list, so draws queued after this point still reach the match.
    // The script has to stay declared above the match: members are built in declaration order, and
    // this initializer reads it.
    FootballMatch match{draws.Source()};

    // The view holds the ball's top left corner, while the expected path ends are centres, 3
    // pixels further on both axes: top left (111, 240) is centre (114, 243).
    FieldPoint BallCentre() const {
        return {match.view().ballTopLeft.x + 3, match.view().ballTopLeft.y + 3};
    }
    // The opponent's draw goes to the end of the script, so earlier draws must be used up first,
    // or NewMatch takes one of those instead. Opponent 7 is queued as 7.5 / 13, about 0.577, which
    // floor(u * 13) turns back into 7.
    void StartMatchAgainst(int opponent) {
        draws.Add({DrawFor(opponent, 13)});
        match.NewMatch();
    }
    // The pause after a turn ends and the next turn starts with the ball centred at
    // (114, 243).
    void NextTurnFromStartPlace() {
        // The first draw places x and the second y: 103 out of 225 comes out as 114, and 42 out of
        // 51 as 243. Both must be queued before the tick that uses them.
        draws.Add({DrawFor(103, 225), DrawFor(42, 51)});
        match.Timer1Tick();
    }
    // Runs the computer's move and shot as their timers come on.
    void RunComputerSteps() {
        // A move switches timer3 off and timer2 on, so the flags are read afresh on each pass; the
        // shot then switches timer2 off and ends the loop. A turn that shoots at once enters with
        // timer2 alone.
        while (match.timers().timer2 || match.timers().timer3) {
            if (match.timers().timer3)
                match.Timer3Tick();
            else
                match.Timer2Tick();
        }
    }

  private slots:
    // Qt Test calls this before every test and every data row, and all of them share one match
    // object. The list is emptied in place: a new list in the script would leave the match drawing
    // from the old one.
    void init() {
        draws.script->clear();
        match.CloseGame();
    }

    void crossingX_data() {
        QTest::addColumn<QList<int>>("path");
        QTest::addColumn<int>("expected");
        // A path is the start x and y, the end x and y, then the height of the line whose crossing
        // is wanted.
        QTest::newRow("straight up") << QList<int>{114, 243, 114, 0, 24} << 114;
        QTest::newRow("keeper line") << QList<int>{114, 243, 116, 0, 26} << 115;
        // It is the offset that is truncated, not the resulting x: -14 * 219 / 243 is -12.6, cut
        // to -12, which gives 102. Rounding the sum of 101.4 down would give 101.
        QTest::newRow("truncates toward zero") << QList<int>{114, 243, 100, 0, 24} << 102;
        QTest::newRow("far left") << QList<int>{114, 243, 60, 0, 24} << 66;
        // Start and end have the same height here, so the slope formula would divide by zero.
        QTest::newRow("level path keeps its start") << QList<int>{50, 30, 90, 30, 24} << 50;
    }
    void crossingX() {
        QFETCH(QList<int>, path);
        QFETCH(int, expected);
        QCOMPARE(FootballMatch::CrossingX(path[0], path[1], path[2], path[3], path[4]), expected);
    }

    void newMatchStartsTheUsersTurn() {
        StartMatchAgainst(7);
        QCOMPARE(match.state().playerNames[2], QString("Enemy-7"));
        QCOMPARE(match.view().playerName, QString("You"));
        QCOMPARE(match.view().stars, QString(" * * *"));
        QCOMPARE(match.view().ballTopLeft, (FieldPoint{111, 240}));
        QVERIFY(match.view().fieldVisible);
        QVERIFY(match.view().sidePanelVisible);
        QVERIFY(match.view().resultText.isEmpty());
    }

    // From the start place (114, 243) a click at (116, 10) or (60, 10): spread 29, the
    // spread draw picks the landing x, the last draw takes the landing y to 0.
    void shotAtTheGoal_data() {
        QTest::addColumn<int>("targetX");
        QTest::addColumn<int>("spreadDraw");
        QTest::addColumn<QString>("message");
        QTest::addColumn<Rgb>("colour");
        QTest::addColumn<FieldPoint>("ballEnd");
        QTest::addColumn<int>("goals");
        // The landing x is the target minus the spread plus the draw: 116 - 29 + 29 = 116. The
        // ball stops short of it at x 115, where this path meets the keeper line in
        // crossingX_data.
        QTest::newRow("keeper catches")
            << 116 << 29 << "CATCH!" << kBlack << FieldPoint{115, 29} << 0;
        // Here 116 - 29 + 13 = 100, and a goal leaves the ball at the landing point itself.
        QTest::newRow("goal") << 116 << 13 << "G O A L ! ! !" << kRed << FieldPoint{100, 0} << 1;
        // The landing x is 60, but a miss stops the ball where its path crosses height 24, at x
        // 66.
        QTest::newRow("miss") << 60 << 29 << "m i s s !" << kBlue << FieldPoint{66, 26} << 0;
    }
    void shotAtTheGoal() {
        QFETCH(int, targetX);
        QFETCH(int, spreadDraw);
        QFETCH(QString, message);
        QFETCH(Rgb, colour);
        QFETCH(FieldPoint, ballEnd);
        QFETCH(int, goals);
        StartMatchAgainst(0);
        draws.Add({0.0, 0.0, DrawFor(spreadDraw, 30), 0.5});
        match.FieldClicked(targetX, 10);

        // This catches a kick that takes fewer draws than were queued. One that takes more goes
        // unnoticed here, because a used up script goes on giving 0.
        QCOMPARE(draws.left(), 0);
        QCOMPARE(BallCentre(), ballEnd);
        QCOMPARE(match.view().pathFrom, (FieldPoint{114, 243}));
        QCOMPARE(match.view().pathTo, ballEnd);
        QVERIFY(match.view().pathVisible);
        QCOMPARE(match.view().message, message);
        QCOMPARE(match.view().messageColour, colour);
        QVERIFY(match.view().messageVisible);
        QCOMPARE(match.state().goals[1], goals);
        // Goals come first, then the turns each side has finished in brackets, the user's number
        // leading in both pairs.
        QCOMPARE(match.view().score, QString("%1:0 (1:0)").arg(goals));
        QVERIFY(match.state().resultShowing);
        QVERIFY(match.timers().timer1);
        // The side does not change until the pause ends.
        QCOMPARE(match.state().side, 1);
    }

    void moveKeepsTheTurnAndLaterKicksCostStars() {
        StartMatchAgainst(0);
        // d = 43: spread 5 + R(6); no draw of R(11).
        draws.Add({0.0, 0.0, 0.0});
        // A zero spread draw lands at the far left of the spread: 114 - 5 + 0 = 109.
        match.FieldClicked(114, 200);
        QCOMPARE(BallCentre(), (FieldPoint{109, 200}));
        QVERIFY(match.view().skipVisible);
        QVERIFY(match.view().pathVisible);
        QCOMPARE(match.state().turnNumber, 1);
        QCOMPARE(match.view().stars, QString(" * * *"));

        // A click just above the ball has no spread: it lands at (x, y - R(d / 2)).
        for (const char* stars : {" * *", " *", ""}) {
            // Only the first of these clicks is above the ball, by 3 pixels. The next two hit its
            // own centre, and a kick that moves nothing still costs a star.
            draws.Add({0.0, 0.0});
            match.FieldClicked(109, 197);
            QCOMPARE(match.view().stars, QString(stars));
            QCOMPARE(BallCentre(), (FieldPoint{109, 197}));
        }
        // No extra kick left: the next click ends the turn as Skip does.
        match.FieldClicked(109, 150);
        QCOMPARE(BallCentre(), (FieldPoint{109, 197}));
        QCOMPARE(match.view().message, QString("skip shoot"));
        QCOMPARE(match.view().messageColour, kGreen);
        QCOMPARE(match.view().score, QString("0:0 (1:0)"));
        QVERIFY(match.view().skipVisible);
    }

    void clicksAreRefusedDuringThePauseAndTheComputersTurn() {
        StartMatchAgainst(0);
        match.SkipClicked();
        // A copy is needed, as the view changes with the match.
        const FieldView pause = match.view();
        match.FieldClicked(116, 10);
        match.SkipClicked();
        QCOMPARE(match.view().score, pause.score);
        QCOMPARE(match.view().ballTopLeft, pause.ballTopLeft);
        // The first skip has already counted the turn; a second one getting through would make
        // this 3.
        QCOMPARE(match.state().turnNumber, 2);

        NextTurnFromStartPlace();
        QVERIFY(match.state().computerPlaying);
        QVERIFY(match.timers().timer3);
        QCOMPARE(match.view().playerName, QString("Enemy-0"));
        match.FieldClicked(116, 10);
        match.SkipClicked();
        QCOMPARE(BallCentre(), (FieldPoint{114, 243}));
        QCOMPARE(match.state().turnNumber, 2);
    }

    // The computer's turn from the start place: its move towards a point set by its number,
    // then its shot, aimed by where the move left the ball.
    void computersTurn_data() {
        QTest::addColumn<int>("opponent");
        QTest::addColumn<double>("moveSpreadDraw");
        QTest::addColumn<FieldPoint>("moveEnd");
        QTest::addColumn<double>("aimDraw");
        QTest::addColumn<QString>("message");
        QTest::addColumn<FieldPoint>("ballEnd");
        // With the highest spread draw the move ends on its target, which in these rows fits (120
        // + 4n, 100 + 2n) for opponent n: (120, 100) for 0, (148, 114) for 7 and (168, 124) for
        // 12.
        QTest::newRow("0, ball right of the goal: aim 127")
            << 0 << 0.999999 << FieldPoint{120, 100} << 0.0 << "G O A L ! ! !"
            << FieldPoint{127, 23};
        QTest::newRow("0, ball left of the goal: aim 105")
            << 0 << 0.0 << FieldPoint{103, 100} << 0.0 << "G O A L ! ! !" << FieldPoint{105, 23};
        // The shot from (148, 114) is aimed at x 117 but is caught on the keeper line, where its
        // path has only come as far as 119.
        QTest::newRow("7, aim 110 + 7") << 7 << 0.999999 << FieldPoint{148, 114} << DrawFor(7, 15)
                                        << "CATCH!" << FieldPoint{119, 29};
        QTest::newRow("12, aim 110 + 14")
            << 12 << 0.999999 << FieldPoint{168, 124} << DrawFor(14, 15) << "G O A L ! ! !"
            << FieldPoint{124, 23};
    }
    void computersTurn() {
        QFETCH(int, opponent);
        QFETCH(double, moveSpreadDraw);
        QFETCH(FieldPoint, moveEnd);
        QFETCH(double, aimDraw);
        QFETCH(QString, message);
        QFETCH(FieldPoint, ballEnd);
        StartMatchAgainst(opponent);
        match.SkipClicked();
        NextTurnFromStartPlace();
        QVERIFY(match.state().computerMovedFirst);

        // One draw comes before the four of the kick itself, so the spread draw is the fourth in
        // this list.
        draws.Add({0.0, 0.0, 0.0, moveSpreadDraw, 0.0});
        match.Timer3Tick();
        QCOMPARE(BallCentre(), moveEnd);
        QVERIFY(!match.timers().timer3);
        QVERIFY(match.timers().timer2);
        QCOMPARE(match.timers().timer2Interval, FootballMatch::kShotAfterMoveMs);
        QVERIFY(!match.state().resultShowing);

        draws.Add({aimDraw});
        draws.Add(ExactLongKick());
        match.Timer2Tick();
        QCOMPARE(draws.left(), 0);
        QCOMPARE(match.view().message, message);
        QCOMPARE(BallCentre(), ballEnd);
        QCOMPARE(match.state().extraKicks[1], 2);
        QCOMPARE(match.state().goals[2], message == "CATCH!" ? 0 : 1);
        QVERIFY(!match.timers().timer2);
        // The interval has to go back after the shot, since a later turn that shoots at once
        // relies on it, as tenTurnMatch checks.
        QCOMPARE(match.timers().timer2Interval, FootballMatch::kComputerStepMs);
        QVERIFY(!match.state().computerPlaying);
        QVERIFY(match.timers().timer1);
    }

    // Ten turns: the user's first turn a goal or a skip, the computer's first turn a goal
    // or whatever the fallback draws give (always a miss), every other user turn a skip.
    void tenTurnMatch_data() {
        QTest::addColumn<bool>("userScores");
        QTest::addColumn<bool>("computerScores");
        QTest::addColumn<QString>("result");
        QTest::newRow("user wins") << true << false << "You win!";
        QTest::newRow("draw") << true << true << "Game draw";
        QTest::newRow("computer wins") << false << true << "Enemy-0 win!";
    }
    void tenTurnMatch() {
        QFETCH(bool, userScores);
        QFETCH(bool, computerScores);
        QFETCH(QString, result);
        StartMatchAgainst(0);
        int computerMoves = 0;
        int computerShotsAtOnce = 0;
        // Each pass plays two turns, the user's and then the computer's.
        for (int turn = 1; turn <= 10; turn += 2) {
            QCOMPARE(match.view().playerName, QString("You"));
            if (turn == 1 && userScores) {
                draws.Add({0.0, 0.0, DrawFor(13, 30), 0.5});
                match.FieldClicked(116, 10);
            } else {
                match.SkipClicked();
            }
            if (turn == 1 && computerScores) {
                // Queued only after the user's turn, so that Timer1Tick takes the first two to
                // place the ball. The rest replay the first row of computersTurn_data: a move to
                // (120, 100) and a goal at x 127.
                draws.Add({DrawFor(103, 225), DrawFor(42, 51), 0.0});
                draws.Add(ExactLongKick());
                draws.Add({0.0});
                draws.Add(ExactLongKick());
            }
            match.Timer1Tick();
            QVERIFY(match.state().computerPlaying);
            if (match.timers().timer3) ++computerMoves;
            if (match.timers().timer2) {
                ++computerShotsAtOnce;
                QCOMPARE(match.timers().timer2Interval, FootballMatch::kComputerStepMs);
            }
            RunComputerSteps();
            // The last pass leaves its pause running, so the full score and the visible field can
            // be checked before the tick that ends the match resets them.
            if (turn < 9) match.Timer1Tick();
        }
        QCOMPARE(computerMoves, 3);
        QCOMPARE(computerShotsAtOnce, 2);
        QVERIFY(match.view().score.endsWith("(5:5)"));
        QVERIFY(match.view().fieldVisible);
        match.Timer1Tick();
        QCOMPARE(match.view().resultText, result);
        QVERIFY(!match.view().fieldVisible);
        QVERIFY(match.view().sidePanelVisible);
        QCOMPARE(match.view().score, QString("0:0 (0:0)"));
        QCOMPARE(match.view().ballTopLeft, (FieldPoint{111, 240}));
        QCOMPARE(match.state().turnNumber, 1);
    }

    void newMatchDuringThePauseStartsCleanly() {
        StartMatchAgainst(3);
        match.SkipClicked();
        StartMatchAgainst(5);
        QVERIFY(!match.state().resultShowing);
        QVERIFY(!match.view().messageVisible);
        // A pause timer left running from the old match would end the user's first turn in the new
        // one.
        QVERIFY(!match.timers().timer1);
        QCOMPARE(match.view().resultText, QString());
        QCOMPARE(match.view().score, QString("0:0 (0:0)"));
        QCOMPARE(match.state().playerNames[2], QString("Enemy-5"));
        draws.Add({0.0, 0.0, 0.0});
        match.FieldClicked(114, 200);
        QVERIFY(match.view().skipVisible);
    }

    void closeEndsTheMatchIntoTheHiddenResultBox() {
        StartMatchAgainst(4);
        draws.Add({0.0, 0.0, DrawFor(13, 30), 0.5});
        match.FieldClicked(116, 10);
        // Closing settles the match on the score so far, here 1:0, so the result is written
        // although the side panel that closes with the field is hidden. It stays until
        // ClearResult.
        match.CloseGame();
        QVERIFY(!match.view().fieldVisible);
        QVERIFY(!match.view().sidePanelVisible);
        QVERIFY(!match.timers().timer1);
        QCOMPARE(match.view().resultText, QString("You win!"));
        match.ClearResult();
        QVERIFY(match.view().resultText.isEmpty());
    }
};

// No display or event loop is needed, because the tests call the timer ticks themselves.
QTEST_GUILESS_MAIN(TestFootballMatch)
#include "test_football_match.moc"
