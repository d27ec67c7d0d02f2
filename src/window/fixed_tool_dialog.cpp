// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fixed_tool_dialog.h"

#include "window/title_width.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>

// Builds a fixed-size tool window that, on each show, first widens itself to fit its title and
// then centres its frame on its owner's screen, or on the primary screen when it has no owner.
FixedToolDialog::FixedToolDialog(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {}

void FixedToolDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    KeepTitleWhole();
    CenterOnScreen();
}

void FixedToolDialog::KeepTitleWhole() {
    const int needed = TitleBarWidth(*this);
    if (width() >= needed) return;
    // A constraint such as SetFixedSize would let the layout put its own width back, so it is
    // lifted before the wider size is fixed.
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
