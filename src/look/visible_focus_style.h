// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QProxyStyle>

// The desktop's style, with the keyboard focus drawn as a dotted frame in the text's
// colour: on the button that has the focus, and around the current row of a list or tree
// that has it. The plain style marks a focused button only by a slightly darker edge, so
// that a user could not see which answer Space or Enter would give.
class VisibleFocusStyle : public QProxyStyle {
    Q_OBJECT
  public:
    VisibleFocusStyle();

    // Makes this style the application's, over whatever style Qt chose for the desktop.
    static void Install();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
};
