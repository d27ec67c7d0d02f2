// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window/football_field.h"

#include "window/game_look.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <cmath>

namespace {

// Shows a football match in the panel it is given and feeds that match with mouse presses, the
// Skip button and timer ticks. All of these go through Play, which runs one step on the match,
// brings the widgets and timers in line with its new state and then emits matchChanged. The
// widgets keep no game state of their own: texts, colours, visibility and the drawing come from
// the match's view, and its timers() says which timers run. A change made to the match outside
// Play therefore stays unseen until the next Show.
constexpr QPoint kShownPlace{16, 16};

QPoint ToQt(FieldPoint point) {
    return {point.x, point.y};
}

QColor ToQt(Rgb colour) {
    return {colour.red, colour.green, colour.blue};
}

// Mouse positions become whole pixels, ties going to the even neighbour.
int WholePixel(qreal coordinate) {
    // With the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    return int(std::nearbyint(coordinate));
}

}  // namespace

// The goal, the goal line, the keeper, the ball and the path of the last kick. Clicks pass
// through it to the field.
class FieldDrawing : public QWidget {
  public:
    FieldDrawing(QWidget* field, const FootballMatch& match) : QWidget(field), match_(match) {
        setObjectName("fieldDrawing");
        // The size is taken once, here; the drawing would not follow a later resize of the field.
        setGeometry(field->rect());
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor ink = palette().color(QPalette::WindowText);
        painter.setPen(ink);
        // With a one-pixel pen drawRect covers one pixel more than the width and height it is
        // given, so 40 x 24 draws 41 x 25.
        painter.drawRect(96, 0, 40, 24);     // Shape1, the goal, 41 x 25
        painter.drawLine(0, 24, 240, 24);    // Line5, the goal line
        painter.drawLine(112, 26, 120, 26);  // Line3, the keeper
        const FieldView& view = match_.view();
        if (view.pathVisible) painter.drawLine(ToQt(view.pathFrom), ToQt(view.pathTo));  // Line2
        painter.setPen(view.ballRed ? QColor(Qt::red) : QColor(Qt::black));
        painter.drawEllipse(QRect(ToQt(view.ballTopLeft), QSize(5, 5)));  // Shape2
    }

  private:
    const FootballMatch& match_;
};

FootballField::FootballField(QFrame* picSoc) : QObject(picSoc), picSoc_(picSoc) {
    setObjectName("footballField");
    // Created before the labels and Skip: later siblings stack higher, so the texts stay above the
    // drawing.
    drawing_ = new FieldDrawing(picSoc_, match_);
    BuildLabels();
    BuildTimers();
    picSoc_->installEventFilter(this);
    Show();
}

void FootballField::BuildLabels() {
    lbl = GameLabel(picSoc_, "lbl", "0:0 (0:0)", {4, 1, 86, 20}, GameFont("Tahoma", 9.75, true));
    lbl2 = GameLabel(picSoc_, "lbl2", "", {152, 0, 89, 15}, GameFont("Tahoma", 8.25));
    lbl3 = GameLabel(picSoc_, "lbl3", "* * * * *", {152, 15, 89, 8}, GameFont("Tahoma", 8.25));
    Label9 = GameLabel(picSoc_, "Label9", "G O A L ! ! !", {8, 104, 225, 25},
                       GameFont("Tahoma", 14.25, true));
    FillBackground(Label9, QColor(224, 224, 224));
    Label9->hide();

    cmd1 = new QPushButton("Skip", picSoc_);
    cmd1->setObjectName("cmd1");
    cmd1->setGeometry(184, 232, 49, 17);
    cmd1->setFont(GameFont("Tahoma", 8.25));
    // A click on Skip leaves the keyboard focus where it was.
    cmd1->setFocusPolicy(Qt::NoFocus);
    QPalette grey = cmd1->palette();
    grey.setColor(QPalette::Button, QColor(192, 192, 192));
    cmd1->setPalette(grey);
    cmd1->hide();
    connect(cmd1, &QPushButton::clicked, this,
            [this] { Play([](FootballMatch& match) { match.SkipClicked(); }); });
}

void FootballField::BuildTimers() {
    const auto timer = [this](const char* name, int interval, void (FootballMatch::*tick)()) {
        auto* t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(interval);
        // The timers repeat, so one that the match still wants keeps ticking until a step turns it
        // off. They are created stopped; RunTimers starts them.
        connect(t, &QTimer::timeout, this,
                [this, tick] { Play([tick](FootballMatch& match) { (match.*tick)(); }); });
        return t;
    };
    Timer1 = timer("Timer1", FootballMatch::kPauseMs, &FootballMatch::Timer1Tick);
    Timer2 = timer("Timer2", FootballMatch::kComputerStepMs, &FootballMatch::Timer2Tick);
    Timer3 = timer("Timer3", FootballMatch::kComputerStepMs, &FootballMatch::Timer3Tick);
}

void FootballField::Play(const std::function<void(FootballMatch&)>& step) {
    step(match_);
    Show();
    // Emitted last, so that a listener finds the field already showing the new state.
    emit matchChanged();
}

bool FootballField::eventFilter(QObject* watched, QEvent* event) {
    // A press on lbl, lbl2 or lbl3 reaches the field through the label, at the label's
    // place added to the press. A quick second press arrives as a double click instead of
    // a press; it kicks all the same.
    const bool pressed =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (watched == picSoc_ && pressed) {
        const QPointF at = static_cast<QMouseEvent*>(event)->position();
        const int x = WholePixel(at.x());
        const int y = WholePixel(at.y());
        Play([x, y](FootballMatch& match) { match.FieldClicked(x, y); });
        // The press is used up here and goes no further to the panel.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void FootballField::Show() {
    const FieldView& view = match_.view();
    lbl->setText(view.score);
    lbl2->setText(view.playerName);
    lbl3->setText(view.stars);
    Label9->setText(view.message);
    QPalette text = Label9->palette();
    text.setColor(QPalette::WindowText, ToQt(view.messageColour));
    Label9->setPalette(text);
    Label9->setVisible(view.messageVisible);
    cmd1->setVisible(view.skipVisible);
    // The panel may have been built at another place, so it is moved before it becomes visible.
    if (view.fieldVisible) picSoc_->move(kShownPlace);
    picSoc_->setVisible(view.fieldVisible);
    // This only schedules a repaint; paintEvent reads the match's view when it runs.
    drawing_->update();
    RunTimers();
}

void FootballField::RunTimers() {
    const GameTimers& timers = match_.timers();
    // Setting the interval of a running timer starts its wait afresh, so an unchanged interval is
    // left alone.
    if (Timer2->interval() != timers.timer2Interval) Timer2->setInterval(timers.timer2Interval);
    const std::pair<QTimer*, bool> wanted[] = {
        {Timer1, timers.timer1}, {Timer2, timers.timer2}, {Timer3, timers.timer3}};
    for (const auto& [timer, on] : wanted) {
        // start() on an active timer would also restart its wait: a click during a pause would
        // then put off the tick that ends it.
        if (on && !timer->isActive()) timer->start();
        if (!on && timer->isActive()) timer->stop();
    }
}
