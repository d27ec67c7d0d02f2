// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The waiting game in the main window: the invitation and its answers, clicks on the field,
// Skip, the computer's turn, the side panel's commands.

#include "../game/scripted_uniform.h"
#include "copy_window_fixture.h"
#include "window/football_field.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// A loaded main window plus a script of random draws, for the tests that play a match. The
// initializer of w calls Load, so the window is up as soon as a test declares the fixture. The
// helpers look controls up by object name, and AcceptInvitation carries a test to the start of a
// match.
struct GameFixture : MainWindowFixture {
    ScriptedUniform draws;
    FrmBC& w = Load();

    FootballField* Field() const { return Find<FootballField>("footballField"); }
    const FootballMatch& Match() const { return Field()->match(); }
    QLabel* Label(const char* name) const { return Find<QLabel>(name); }
    QTimer* Timer(const char* name) const { return Find<QTimer>(name); }
    QFrame* Panel(const char* name) const { return Find<QFrame>(name); }
    // The point is in the named control's own coordinates, not the window's. The default (10, 5)
    // lies near its top left corner.
    void Click(const char* name, QPoint at = {10, 5}) const {
        QTest::mouseClick(Widget(name), Qt::LeftButton, {}, at);
    }
    // The invitation comes up after its timer, here made quick, and is answered "Да".
    void AcceptInvitation(int opponent = 0) {
        Timer("Timer98")->setInterval(1);
        Timer("Timer98")->start();
        QTRY_VERIFY(Panel("Picture2")->isVisible());
        // The script must be in place and hold the opponent's draw before Label8 is clicked,
        // because accepting starts the match and picks the opponent at once. With 9 passed in,
        // acceptStartsMatch finds the name "Enemy-9".
        Field()->match().SetUniform(draws.Source());
        draws.Add({DrawFor(opponent, 13)});
        Click("Label8");
    }
};

}  // namespace

// Plays the waiting game through clicks, timers and visible texts, with chance replaced by queued
// draws. A test queues the draws a kick needs before it clicks, since the kick uses them during
// the click.
class TestGame : public QObject {
    Q_OBJECT
  private slots:
    void invitationDuringCopyRun_data() {
        QTest::addColumn<bool>("invitations");
        QTest::newRow("Game on") << true;
        QTest::newRow("Game no") << false;
    }
    // The test sets only the interval of Timer98; starting it is left to the copy run. Five
    // milliseconds is short enough for the invitation to come up while the slowed copy of 2048
    // bytes is under way. CopyRun returns after the copy has ended, so the checks see the state
    // left behind: the panel stays if invitations are on, and the timer is stopped in either case.
    void invitationDuringCopyRun() {
        QFETCH(bool, invitations);
        CopyWindowFixture f;
        f.w.options().GameInvitations = invitations;
        f.SlowDown();
        const QString source = f.AddSource("slow.bin", 4 * 512);
        auto* timer98 = f.Find<QTimer>("Timer98");
        timer98->setInterval(5);
        f.w.CopyRun();
        QVERIFY(f.Copied(source));
        QCOMPARE(f.Widget("Picture2")->isVisible(), invitations);
        QVERIFY(!timer98->isActive());
    }

    void acceptStartsMatch() {
        GameFixture f;
        f.AcceptInvitation(9);
        QVERIFY(!f.Timer("Timer98")->isActive());
        QVERIFY(f.Panel("Picture2")->isHidden());
        QVERIFY(f.Panel("picSoc")->isVisible());
        // Accepting moves the field up from y 500, where it is after the load, to y 16. It then
        // covers x 16 to 259 and the side panel begins at 259, so the two share one column of
        // pixels.
        QCOMPARE(f.Panel("picSoc")->geometry(), QRect(16, 16, 244, 254));
        QCOMPARE(f.Panel("Picture1")->geometry(), QRect(259, 16, 78, 254));
        QVERIFY(f.Panel("Picture1")->isVisible());
        QCOMPARE(f.Label("lbl2")->text(), QString("You"));
        QCOMPARE(f.Label("lbl3")->text(), QString(" * * *"));
        QCOMPARE(f.Match().state().playerNames[2], QString("Enemy-9"));
    }

    void declineHidesInvitation() {
        GameFixture f;
        f.Timer("Timer98")->setInterval(1);
        f.Timer("Timer98")->start();
        QTRY_VERIFY(f.Panel("Picture2")->isVisible());
        QCOMPARE(f.Label("Label7")->text(), QString("Надоело просто сидеть и ждать?"));
        f.Click("Label10");
        QVERIFY(f.Panel("Picture2")->isHidden());
        QVERIFY(!f.Timer("Timer98")->isActive());
        QVERIFY(f.Panel("picSoc")->isHidden());
    }

    void noInvitationOverMatch() {
        GameFixture f;
        f.AcceptInvitation();
        // The interval is still the 1 ms that AcceptInvitation set, so the 50 ms wait leaves ample
        // time for the timer to run out during the match.
        f.Timer("Timer98")->start();
        QTest::qWait(50);
        QVERIFY(f.Panel("Picture2")->isHidden());
    }

    void clickOnFieldKicksAndPauseRefusesClicks() {
        GameFixture f;
        f.AcceptInvitation();
        f.draws.Add({0.0, 0.0, DrawFor(13, 30), 0.5});
        f.Click("picSoc", {116, 10});
        QCOMPARE(f.Label("lbl")->text(), QString("1:0 (1:0)"));
        QVERIFY(f.Label("Label9")->isVisible());
        QCOMPARE(f.Label("Label9")->text(), QString("G O A L ! ! !"));
        QCOMPARE(f.Label("Label9")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QVERIFY(f.Timer("Timer1")->isActive());

        // A copy taken after the goal, while Timer1 holds the pause. The next two presses, one on
        // the field and one on a label lying on it, must leave both the ball and the score as they
        // are.
        const FieldPoint ball = f.Match().view().ballTopLeft;
        f.Click("picSoc", {116, 200});
        f.Click("lbl", {10, 5});
        QCOMPARE(f.Match().view().ballTopLeft, ball);
        QCOMPARE(f.Label("lbl")->text(), QString("1:0 (1:0)"));
    }

    void computersTurnRefusesClicks() {
        GameFixture f;
        f.AcceptInvitation(4);
        f.Timer("Timer1")->setInterval(1);
        // Uses click() and not a mouse click because the Skip button is still hidden before the
        // first move. With Timer1 at 1 ms the pause after the skip is short and the turn soon
        // passes to the computer.
        f.Find<QPushButton>("cmd1")->click();
        QCOMPARE(f.Label("Label9")->text(), QString("skip shoot"));
        QTRY_COMPARE(f.Label("lbl2")->text(), QString("Enemy-4"));
        f.Timer("Timer3")->stop();  // the computer's turn stays where it is
        QVERIFY(f.Match().state().computerPlaying);
        const FieldPoint ball = f.Match().view().ballTopLeft;
        f.Click("picSoc", {116, 10});
        QCOMPARE(f.Match().view().ballTopLeft, ball);
        QCOMPARE(f.Match().state().turnNumber, 2);
        QVERIFY(!f.Match().state().kickedThisTurn);
    }

    // A press on a label of the field is a press on the field at the label's place.
    void clickOnLabelKicksAtItsPlace() {
        GameFixture f;
        f.AcceptInvitation();
        f.draws.Add(ExactLongKick());
        // The label's own top left corner is at (4, 1) of the field, so a press at (50, 5) in it
        // becomes 50 + 4 and 5 + 1.
        f.Click("lbl", {50, 5});  // the field's (54, 6)
        QCOMPARE(f.Label("Label9")->text(), QString("m i s s !"));
        QCOMPARE(f.Match().view().pathTo, (FieldPoint{59, 26}));
    }

    // A quick second click reaches the field as a double click; it kicks like any press.
    void quickSecondClickKicks() {
        GameFixture f;
        f.AcceptInvitation();
        // Two moves are coming. skipAfterMove queues three draws for the same first press, so six
        // cover both.
        f.draws.Add({0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
        QWidget* field = f.Widget("picSoc");
        QTest::mouseClick(field, Qt::LeftButton, {}, {114, 200});  // the free kick: a move
        // The second press as Qt delivers a quick one: a double click, then the release.
        QTest::mouseDClick(field, Qt::LeftButton, {}, {114, 150});
        QTest::mouseRelease(field, Qt::LeftButton, {}, {114, 150});
        // The view holds the ball's top left corner, which lies 3 above the point pressed: a press
        // at y 150 gives 147.
        QCOMPARE(f.Match().view().ballTopLeft.y, 150 - 3);
        QCOMPARE(f.Label("lbl3")->text(), QString(" * *"));  // it cost an extra kick
    }

    void skipAfterMove() {
        GameFixture f;
        f.AcceptInvitation();
        auto* skip = f.Find<QPushButton>("cmd1");
        QVERIFY(skip->isHidden());
        f.draws.Add({0.0, 0.0, 0.0});
        f.Click("picSoc", {114, 200});
        QVERIFY(skip->isVisible());
        QVERIFY(f.Label("Label9")->isHidden());
        QTest::mouseClick(skip, Qt::LeftButton);
        QCOMPARE(f.Label("Label9")->text(), QString("skip shoot"));
        QCOMPARE(f.Label("Label9")->palette().color(QPalette::WindowText), QColor(0, 255, 0));
        // No goal was scored, yet the pair in brackets goes from 0:0 to 1:0, just as it does after
        // the goal in clickOnFieldKicksAndPauseRefusesClicks.
        QCOMPARE(f.Label("lbl")->text(), QString("0:0 (1:0)"));
        QVERIFY(skip->isVisible());
    }

    void closeAndNewGame() {
        GameFixture f;
        f.AcceptInvitation(2);
        f.draws.Add({0.0, 0.0, DrawFor(13, 30), 0.5});
        f.Click("picSoc", {116, 10});
        f.Click("Label5");
        QVERIFY(f.Panel("picSoc")->isHidden());
        QVERIFY(f.Panel("Picture1")->isHidden());
        // Closing during the pause after the goal must also stop its timer, or it would run out
        // with no match on show.
        QVERIFY(!f.Timer("Timer1")->isActive());
        QCOMPARE(f.Label("Label11")->text(), QString("You win!"));

        f.AcceptInvitation(6);
        QVERIFY(f.Label("Label11")->text().isEmpty());
        QCOMPARE(f.Label("lbl")->text(), QString("0:0 (0:0)"));
        QCOMPARE(f.Match().state().turnNumber, 1);
        QVERIFY(f.Label("Label9")->isHidden());

        // Label12 starts another match straight away, without an invitation, so the opponent's
        // draw has to be queued before the click.
        f.draws.Add({DrawFor(11, 13)});
        f.Click("Label12");
        QCOMPARE(f.Match().state().playerNames[2], QString("Enemy-11"));
        QCOMPARE(f.Label("Label11")->text(), QString());
    }

    // After a finished match the side panel stays; the next invitation lies above it, so
    // that both of its answers can be seen and clicked whole.
    void invitationAboveSidePanelAfterMatch() {
        GameFixture f;
        f.AcceptInvitation();
        // Ending the match through the field hides the field only, whereas closing it with Label5
        // hides the side panel too.
        f.Field()->Play([](FootballMatch& match) { match.EndMatch(); });
        QVERIFY(f.Panel("picSoc")->isHidden());
        QVERIFY(f.Panel("Picture1")->isVisible());
        f.Timer("Timer98")->start();
        QTRY_VERIFY(f.Panel("Picture2")->isVisible());
        // childAt gives the topmost visible child at a point. The invitation spans x 0 to 352 and
        // the side panel x 259 to 336, so a wrong stacking order would give back the side panel or
        // one of its labels for a covered corner.
        QWidget* client = f.w.centralWidget();
        for (const char* answer : {"Label8", "Label10"}) {
            QLabel* label = f.Label(answer);
            for (const QPoint& corner :
                 {label->rect().topLeft(), label->rect().bottomRight(), label->rect().center()})
                QVERIFY2(client->childAt(label->mapTo(client, corner)) == label, answer);
        }
        f.Click("Label10");
        QVERIFY(f.Panel("Picture2")->isHidden());
    }

    void resultBoxClickEmptiesIt() {
        GameFixture f;
        f.AcceptInvitation();
        f.Click("Label5");
        // Label5 has hidden the side panel, so it is shown again before the result is clicked.
        f.Panel("Picture1")->show();
        QCOMPARE(f.Label("Label11")->text(), QString("Game draw"));
        f.Click("Label11");
        QVERIFY(f.Label("Label11")->text().isEmpty());
    }
};

QTEST_MAIN(TestGame)
#include "test_game.moc"
