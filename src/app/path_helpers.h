// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The path unchanged when it ends with "/" or "\"; otherwise the path + "/".
// An empty text gives "/".
QString WithTrailingSlash(const QString& path);
// The text after the last "/"; the whole path when it holds none; "" when it ends with "/".
QString FileNameOf(const QString& path);
// Every occurrence of find, compared without regard to letter case, replaced by
// replacement, scanning left to right.
QString ReplaceText(const QString& find, const QString& replacement, const QString& text);

// Whether SpecialFolderPath creates a missing user folder (as the shell's create flag
// asks) or only names it. The system-folder menu names its folders and creates one only
// when the user chooses it, so that a start creates nothing the program does not use.
enum class MissingFolder { Create, Name };

// Folder numbers of the shell's special folders, as the system-folder menu names them.
// 0 stands for the application-data folder (26). Each number gives its Linux equivalent:
// a user folder (created when missing, unless only named) or a folder of the system (only
// when it exists, never created); a number without one, or a folder that cannot be
// created, gives "". A non-empty answer ends with "/".
QString SpecialFolderPath(int folderNumber, MissingFolder missing = MissingFolder::Create);

// Show commands accepted by OpenWithShell (kept for the callers' sake; a Linux desktop
// decides the window state of the program it starts).
enum ShowCommand { kShowNormal = 1, kShowMaximized = 3, kShowDefault = 10 };

// Opens a document, folder or address with its associated program, or starts a program
// with parameters passed as its one argument. Returns above 32 on success, 2 when the
// file is missing, another value of 32 or less on any other failure.
int OpenWithShell(const QString& file, int showCommand, const QString& parameters = QString());

// Nothing to initialise on this platform; kept so every window starts the same way.
bool EnableCommonControls();
