// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Texts that the source browser builds about a file of the file list.

// A byte count in the format "# ### ### ##0": digits in groups of three from the right,
// one blank between groups, at most three blanks, so that the digits before the last
// nine stay together; 0 is "0".
QString SizeText(double bytes);

// A folder as the "Открыть папку" item shows it: whole up to 40 characters, else "..."
// followed by its last 40 characters.
QString ShortFolderCaption(const QString& folder);

// The caption of a menu item that shows a text as it is: "&" is a character, not an
// access key.
QString MenuCaption(const QString& text);

// The "Информация о файле" text of a file: its path, its size and the date and time of
// its last change, parts separated by two line breaks (CR LF); "" when the file cannot
// be looked at (it has vanished, or is no file).
QString FileInformationText(const QString& path);
