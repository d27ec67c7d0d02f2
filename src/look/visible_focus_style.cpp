// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "visible_focus_style.h"

#include <QApplication>
#include <QPainter>
#include <QPen>
#include <QStyleOption>

namespace {

// A button's focus frame lies this far inside its edge, around the caption.
constexpr int kButtonFocusInset = 4;

void DrawFocusFrame(QPainter* painter, const QRect& rect, const QColor& color) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    QPen pen(color, 1, Qt::DotLine);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

}  // namespace

VisibleFocusStyle::VisibleFocusStyle() : QProxyStyle(nullptr) {}

void VisibleFocusStyle::Install() {
    QApplication::setStyle(new VisibleFocusStyle);
}

void VisibleFocusStyle::drawControl(ControlElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
    // The desktop's style draws no focus frame on a button of its own.
    if (element == CE_PushButton && option->state.testFlag(State_HasFocus))
        drawPrimitive(PE_FrameFocusRect, option, painter, widget);
}

void VisibleFocusStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                      QPainter* painter, const QWidget* widget) const {
    if (element != PE_FrameFocusRect) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Drawn whenever the widget has the focus, not only after a key press: the button
    // that has the focus at the start is the one Space and Enter press. Over a selected
    // row in the selection's text colour.
    const bool onSelection = option->state.testFlag(State_Selected);
    const bool onButton = qstyleoption_cast<const QStyleOptionButton*>(option) != nullptr;
    const int inset = onButton ? kButtonFocusInset : 0;
    DrawFocusFrame(painter, option->rect.adjusted(inset, inset, -inset, -inset),
                   option->palette.color(onSelection ? QPalette::HighlightedText : QPalette::Text));
}
