// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QSize>

// The program's pictures, all drawn in code so that no artwork file has to ship.

// The program's icon (windows, the tray): a small ferry carrying a file over water.
QIcon FerrymaxIcon();

// 16 x 16 button pictures beside the target box: pick a folder, open the folder.
QPixmap FolderPickPixmap();
QPixmap FolderOpenPixmap();

// Whether the product picture draws the name "Ferrymax" into its sky. A window that shows
// the name in a label of its own (the About window) asks for the picture without it.
enum class ProductName { Drawn, Omitted };

// The product picture of the splash and About windows: a ferry loaded with files crossing
// to a quay, under the name Ferrymax. Drawn for the 401 x 249 splash and scaled to size.
// The sky around the splash's slogan (128,72 233x24) and the quay under its version label
// (11,226 110x16) are kept light, so that black text stays readable there.
QPixmap ProductPicture(QSize size = QSize(401, 249), ProductName name = ProductName::Drawn);

// The Times-like serif of the texts laid over the product picture (slogan, version, name).
QFont SerifFont(qreal pointSize);
