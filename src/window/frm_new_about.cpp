// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frm_new_about.h"

#include "app/path_helpers.h"
#include "look/images.h"
#include "window/language_ru.h"

#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

namespace {

// System-information programs of the Linux desktops, the most detailed first. They stand
// in for the System Information program that the Windows edition finds in the registry.
constexpr const char* kSystemInfoPrograms[] = {
    "hardinfo2",           "hardinfo",          "kinfocenter", "gnome-system-monitor",
    "mate-system-monitor", "xfce4-taskmanager",
};

constexpr const char* kLegalNotice =
    "Ferrymax — свободная программа: её можно распространять и изменять на условиях "
    "GNU General Public License версии 3 или (по вашему выбору) любой более поздней "
    "версии (GPL-3.0-or-later). Внимание! Программа распространяется по принципу «как "
    "есть», без каких-либо гарантий, явных или подразумеваемых. Авторы не отвечают за "
    "любой ущерб, в том числе за потерю данных, возникший при её использовании. Перед "
    "копированием важных файлов сохраните их резервную копию. Текст лицензии: "
    "/usr/share/common-licenses/GPL-3.";

const QColor kNoticeGreen(0, 64, 0);

QLabel* AddLabel(QWidget* window, const char* name, const QRect& place, const QString& text,
                 const QFont& font) {
    auto* label = new QLabel(text, window);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    label->setFont(font);
    label->setAutoFillBackground(false);  // transparent over the picture
    return label;
}

void SetTextColor(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// The sans-serif texts of the window: the narrow faces of the Windows design where they
// are installed, otherwise the closest ones of a Linux desktop, condensed so that the
// captions fit their labels.
QFont SansFont(qreal pointSize, bool bold = false) {
    QFont font;
    font.setFamilies({"Microsoft Sans Serif", "Arial", "Liberation Sans", "Arimo",
                      "DejaVu Sans Condensed", "DejaVu Sans"});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

// A text too wide for its control (a wide desktop face) is drawn a little smaller until it
// fits, rather than cut off.
template <class Fits>
void ShrinkFontUntil(QWidget* control, Fits fits) {
    constexpr qreal kSmallest = 6.0;
    QFont font = control->font();
    while (font.pointSizeF() > kSmallest && !fits()) {
        font.setPointSizeF(font.pointSizeF() - 0.25);
        control->setFont(font);
    }
}

void FitToWidth(QLabel* label) {
    ShrinkFontUntil(label, [label] {
        return label->fontMetrics().horizontalAdvance(label->text()) <= label->width();
    });
}

// A button's caption with the margins its style keeps inside the face.
void FitToButton(QPushButton* button) {
    ShrinkFontUntil(button, [button] { return button->sizeHint().width() <= button->width(); });
}

// A light veil over the picture behind the notice and the links, so that they read well
// whatever the picture shows there.
const QRect kTextVeil(8, 86, 393, 66);

// A frame drawn by four lines: light along its top and left, dark along its bottom and
// right for a raised frame, the other way round for a sunken one.
void DrawFrame(QPainter& p, const QRect& frame, const QColor& topLeft, const QColor& bottomRight) {
    p.setPen(topLeft);
    p.drawLine(frame.topLeft(), frame.topRight());
    p.drawLine(frame.topLeft(), frame.bottomLeft());
    p.setPen(bottomRight);
    p.drawLine(frame.bottomLeft(), frame.bottomRight());
    p.drawLine(frame.topRight(), frame.bottomRight());
}

bool IsLeftClick(const QEvent* event, const QWidget* widget) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    return mouse->button() == Qt::LeftButton &&
           widget->rect().contains(mouse->position().toPoint());
}

}  // namespace

FrmNewAbout::FrmNewAbout(const QString& versionText, QWidget* owner)
    : FixedToolDialog(owner),
      picture_(ProductPicture(QSize(kWidth, kHeight), ProductName::Omitted)) {
    setObjectName("frmNewAbout");
    setWindowTitle("About \"Ferrymax\"");
    setFixedSize(kWidth, kHeight);
    BuildTitleArea();
    BuildLinks();
    BuildButtons();
    Load(versionText);
}

void FrmNewAbout::ShowAbout(QWidget* owner, const QString& versionText) {
    FrmNewAbout window(versionText, owner);
    window.exec();
}

void FrmNewAbout::BuildTitleArea() {
    lblmainLogo = AddLabel(this, "lblmainLogo", QRect(32, 0, 345, 57), "Ferrymax", SerifFont(36));
    lblmainLogo->setAlignment(Qt::AlignCenter);
    lblversion = AddLabel(this, "lblversion", QRect(11, 56, 102, 16), "version 1", SerifFont(9.75));
    SetTextColor(lblversion, Qt::black);
    Label8 =
        AddLabel(this, "Label8", QRect(136, 49, 233, 24), ".. is now possible!", SerifFont(14.25));
    Label1 = AddLabel(this, "Label1", QRect(8, 88, 393, 17), QString(), SansFont(9.75));
    Label1->setAlignment(Qt::AlignCenter);
    SetTextColor(Label1, kNoticeGreen);
}

void FrmNewAbout::BuildLinks() {
    const QFont caption = SansFont(8.25, true);
    Label3 = AddLabel(this, "Label3", QRect(94, 116, 81, 17), "Web-site", caption);
    Label4 = AddLabel(this, "Label4", QRect(94, 134, 81, 17), "Support email", caption);
    Label5 = AddLink("Label5", QPoint(182, 116));
    Label6 = AddLink("Label6", QPoint(182, 134));
}

QLabel* FrmNewAbout::AddLink(const char* name, const QPoint& at) {
    QLabel* link = AddLabel(this, name, QRect(at, QSize(1, 17)), QString(), SansFont(8.25));
    SetTextColor(link, Qt::blue);
    link->setCursor(Qt::PointingHandCursor);
    link->installEventFilter(this);
    return link;
}

void FrmNewAbout::BuildButtons() {
    txtWarning = new QPlainTextEdit(QString::fromUtf8(kLegalNotice), this);
    txtWarning->setObjectName("txtWarning");
    txtWarning->setGeometry(8, 224, 305, 57);
    txtWarning->setReadOnly(true);
    txtWarning->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtWarning->installEventFilter(this);

    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setGeometry(320, 224, 84, 23);
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    cmdSysInfo = new QPushButton("&System Info...", this);
    cmdSysInfo->setObjectName("cmdSysInfo");
    cmdSysInfo->setGeometry(320, 256, 83, 23);
    connect(cmdSysInfo, &QPushButton::clicked, this, &FrmNewAbout::StartSysInfo);

    setTabOrder(cmdOK, cmdSysInfo);
    cmdOK->setFocus();
}

void FrmNewAbout::Load(const QString& versionText) {
    ApplyLanguage(kAboutTarget, this);
    Label8->setText("Теперь вы можете и это!");
    Label5->setText(QString::fromLatin1(kWebSite));
    Label6->setText(QString::fromLatin1(kSupportMail));
    Label5->adjustSize();
    Label6->adjustSize();
    lblversion->setText("версия " + versionText + " (ru)");
    for (QLabel* label : {Label8, Label1, Label3, Label4}) FitToWidth(label);
    FitToButton(cmdSysInfo);
}

bool FrmNewAbout::eventFilter(QObject* watched, QEvent* event) {
    // The notice can be read and scrolled, but the focus never stays in it.
    if (watched == txtWarning && event->type() == QEvent::FocusIn) {
        cmdOK->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (watched == Label5 && IsLeftClick(event, Label5)) {
        OpenWithShell(QString::fromLatin1(kWebSite), kShowMaximized);
        return true;
    }
    if (watched == Label6 && IsLeftClick(event, Label6)) {
        OpenWithShell("mailto:" + QString::fromLatin1(kSupportMail), kShowMaximized);
        return true;
    }
    return FixedToolDialog::eventFilter(watched, event);
}

QString FrmNewAbout::SystemInfoProgram() {
    for (const char* name : kSystemInfoPrograms) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty()) return path;
    }
    return QString();
}

void FrmNewAbout::StartSysInfo() {
    const QString program = SystemInfoProgram();
    if (!program.isEmpty() && QProcess::startDetached(program, {})) return;
    QMessageBox box(QMessageBox::NoIcon, "Ferrymax",
                    "System Information Is Unavailable At This Time", QMessageBox::Ok, this);
    box.exec();
}

void FrmNewAbout::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, picture_);
    p.fillRect(kTextVeil, QColor(255, 255, 255, 170));
    DrawFrames(p);
}

// A raised frame round the whole title area and a sunken one inside it.
void FrmNewAbout::DrawFrames(QPainter& p) const {
    DrawFrame(p, QRect(QPoint(0, 0), QPoint(kWidth - 1, 79)), Qt::white, Qt::black);
    DrawFrame(p, QRect(QPoint(8, 8), QPoint(399, 71)), Qt::black, Qt::white);
}
