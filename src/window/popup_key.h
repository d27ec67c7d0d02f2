// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QKeyEvent>

// The modifiers a person holds; the keypad flag only tells where the key sits.
inline Qt::KeyboardModifiers HeldModifiers(const QKeyEvent* event) {
    return event->modifiers() & ~Qt::KeypadModifier;
}

// The keys that ask a list for its pop-up menu: the Apps key, or Shift+F10.
inline bool IsPopupKey(const QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = HeldModifiers(event);
    return (event->key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
           (event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
}
