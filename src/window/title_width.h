// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QMessageBox;
class QWidget;

// The width a window needs for the window manager to show its title whole: the title in
// the bold face title bars use, beside the icon and the buttons of the bar.
int TitleBarWidth(const QWidget& window);

// A message box is as wide as its text needs; one with a short text is made as wide as its
// title needs too.
void WidenForTitle(QMessageBox& box);
