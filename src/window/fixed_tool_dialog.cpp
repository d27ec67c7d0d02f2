// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fixed_tool_dialog.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>

namespace {

// Room of a title bar outside its title: the window's icon and the buttons at the sides,
// and the margins around them, as the common window managers draw them.
constexpr int kTitleBarDecoration = 110;

}  // namespace

FixedToolDialog::FixedToolDialog(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {}

int FixedToolDialog::TitleBarWidth() const {
    QFont bold = font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(windowTitle()) + kTitleBarDecoration;
}

void FixedToolDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    KeepTitleWhole();
    CenterOnScreen();
}

void FixedToolDialog::KeepTitleWhole() {
    const int needed = TitleBarWidth();
    if (width() >= needed) return;
    if (layout()) layout()->setSizeConstraint(QLayout::SetNoConstraint);
    setFixedSize(needed, height());
}

void FixedToolDialog::CenterOnScreen() {
    const QWidget* owner = parentWidget();
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}
