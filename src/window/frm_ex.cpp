// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frm_ex.h"

#include "app/options.h"
#include "app/path_helpers.h"
#include "engine/block_transfer.h"
#include "engine/copy_state.h"
#include "window/language_ru.h"
#include "window/title_width.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextLayout>

namespace {

constexpr int kWidth = 438;
constexpr int kMargin = 8;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 7;
constexpr int kButtonsTop = 104;

enum TargetAction : qint32 { kSkip = 0, kRewrite = 1, kResume = 2 };

// The six buttons: rewrite, resume and skip this file in the first row, and the same for
// every later file of the run in the second.
struct AnswerButton {
    const char* name;
    const char* caption;  // the design caption; the load writes the Russian one
    int column;
    int line;
    qint32 targetAction;
    qint16 forAll;  // the "for all" answer, or 0
};
constexpr AnswerButton kAnswerButtons[] = {
    {"Command1", "Rewrite", 0, 0, kRewrite, kActionAsk},
    {"Command2", "Resume", 1, 0, kResume, kActionAsk},
    {"Command3", "Skip", 2, 0, kSkip, kActionAsk},
    {"Command6", "Rewrite all", 0, 1, kRewrite, kActionRewrite},
    {"Command5", "Resume all", 1, 1, kResume, kActionResume},
    {"Command4", "Skip all", 2, 1, kSkip, kActionSkip},
};

// " - 3000000 байт": the size as a plain whole number.
QString SizeText(double size) {
    return " - " + QString::number(size, 'f', 0) + " " + "байт";
}

// Whether the text fits the label as the label lays it out: broken at blanks only.
bool FitsAsWrapped(const QLabel& label, const QString& text) {
    const QRect room = label.contentsRect();
    const QRect needed =
        label.fontMetrics().boundingRect(room, Qt::TextWordWrap | int(label.alignment()), text);
    return needed.width() <= room.width() && needed.height() <= room.height();
}

// The text broken into lines of the label's width: at blanks where it can, inside a word
// (a path without blanks) where it must. Empty when it takes more than the label's lines.
QString BrokenToFit(const QLabel& label, const QString& text) {
    const int width = label.contentsRect().width();
    const int lineSpacing = label.fontMetrics().lineSpacing();
    const int maxLines = qMax(1, label.contentsRect().height() / lineSpacing);
    QTextLayout layout(text, label.font(), &label);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines.size() <= maxLines ? lines.join('\n') : QString();
}

// kept characters of part, half from its start and half from its end, around "…".
QString MiddleElided(const QString& part, qsizetype kept) {
    return part.left((kept + 1) / 2) + "…" + part.right(kept / 2);
}

// The path and its size in the label's two lines. A path too long for them gives up
// characters in the middle of its folders, so that the file name and the size always
// show; a file name too long on its own gives up its middle as well.
QString SizeLine(const QLabel& label, const QString& path, double size) {
    const QString whole = path + SizeText(size);
    if (FitsAsWrapped(label, whole)) return whole;
    if (QString broken = BrokenToFit(label, whole); !broken.isEmpty()) return broken;

    const qsizetype nameStart = path.lastIndexOf('/') + 1;
    QString part = path.left(nameStart);
    QString tail = path.mid(nameStart) + SizeText(size);
    if (part.isEmpty() || BrokenToFit(label, "…" + tail).isEmpty()) {
        part = path;
        tail = SizeText(size);
    }
    // The most characters of the part that still fit.
    qsizetype fits = 0, tooMany = part.size();
    while (tooMany - fits > 1) {
        const qsizetype kept = (fits + tooMany) / 2;
        if (BrokenToFit(label, MiddleElided(part, kept) + tail).isEmpty())
            tooMany = kept;
        else
            fits = kept;
    }
    const QString elided = MiddleElided(part, fits) + tail;
    const QString broken = BrokenToFit(label, elided);
    return broken.isEmpty() ? elided : broken;
}

QLabel* TwoLineLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);  // a file name is never markup
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

void PlaceLabel(QLabel* label, int top, int width) {
    label->setGeometry(kMargin, top, width - 2 * kMargin, 2 * label->fontMetrics().lineSpacing());
}

}  // namespace

FrmEx::FrmEx(CopyState& state, QWidget* owner) : FixedToolDialog(owner), state_(state) {
    EnableCommonControls();
    BuildControls();
    Load();
}

void FrmEx::Ask(QWidget* owner, CopyState& state) {
    FrmEx dialog(state, owner);
    dialog.exec();
}

void FrmEx::BuildControls() {
    setObjectName("frmEx");
    setWindowTitle("File with such name found on target folder");
    setWindowModality(Qt::ApplicationModal);

    Label1_ = new QLabel("File coincidence detected!", this);
    Label1_->setObjectName("Label1");
    QFont bold = Label1_->font();
    bold.setBold(true);
    Label1_->setFont(bold);
    Label2_ = TwoLineLabel(this, "Label2");
    Label3_ = TwoLineLabel(this, "Label3");

    for (const AnswerButton& answer : kAnswerButtons) {
        QPushButton* button = MakeButton(answer.name, answer.caption);
        connect(button, &QPushButton::clicked, this,
                [this, &answer] { Answer(answer.targetAction, answer.forAll); });
    }
    // The focus starts on the answer that changes nothing: a key pressed by mistake skips
    // the file instead of overwriting it.
    findChild<QPushButton*>("Command3")->setFocus();
}

// The window is as wide as its design, or as its title where the title needs more; the
// lines and the buttons share the width.
void FrmEx::PlaceControls(int width) {
    Label1_->setGeometry(kMargin, kMargin, width - 2 * kMargin, 20);
    PlaceLabel(Label2_, 34, width);
    PlaceLabel(Label3_, 68, width);
    const int buttonWidth = (width - 2 * kMargin - 2 * kButtonGap) / 3;
    for (const AnswerButton& answer : kAnswerButtons) {
        const int left = kMargin + answer.column * (buttonWidth + kButtonGap);
        const int top = kButtonsTop + answer.line * (kButtonHeight + kButtonGap);
        // The last column takes what the division left, so that it ends with the lines.
        const int right = answer.column == 2 ? width - kMargin : left + buttonWidth;
        findChild<QPushButton*>(answer.name)->setGeometry(left, top, right - left, kButtonHeight);
    }
    setFixedSize(width, kButtonsTop + 2 * kButtonHeight + kButtonGap + kMargin + 4);
}

QPushButton* FrmEx::MakeButton(const char* name, const char* caption) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(name));
    // No default button: Enter presses the button that has the focus, and only that one.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

void FrmEx::Load() {
    ApplyLanguage(kExistingTargetTarget, this);
    PlaceControls(qMax(kWidth, TitleBarWidth(*this)));
    MeasureForResume(state_);
    Label2_->setText(SizeLine(*Label2_, state_.dialogSource, state_.dialogSourceSize));
    Label3_->setText(SizeLine(*Label3_, state_.dialogPartial, state_.partialSize));
    // A long path may not fit in two lines; the tooltip shows all of it.
    Label2_->setToolTip(state_.dialogSource + SizeText(state_.dialogSourceSize));
    Label3_->setToolTip(state_.dialogPartial + SizeText(state_.partialSize));
}

void FrmEx::Answer(qint32 action, qint16 forAll) {
    if (forAll != kActionAsk) state_.defaultActionAll = forAll;
    state_.targetAction = action;
    accept();
}

void FrmEx::keyPressEvent(QKeyEvent* event) {
    // Enter answers with the button that has the focus; Esc closes the window as its close
    // box does (the dialog's reject), which skips the file.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
            event->accept();
            return;
        }
    }
    FixedToolDialog::keyPressEvent(event);
}
