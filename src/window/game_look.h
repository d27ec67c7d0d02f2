// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QRect>
#include <QString>

class QColor;
class QFont;
class QLabel;
class QWidget;

// The look shared by the controls of the game's panels.

// A font of the named family at a point size; another family stands in where it is missing.
QFont GameFont(const char* family, qreal points, bool bold = false, bool underline = false);

// A label placed in its panel in pixels, named for the window's tests and bindings; it is
// transparent unless given a background.
QLabel* GameLabel(QWidget* panel, const char* name, const QString& text, const QRect& place,
                  const QFont& font);

void FillBackground(QWidget* widget, const QColor& colour);
