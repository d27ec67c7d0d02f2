// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QWidget;

// The Russian interface: each window is designed with English captions, and its load
// writes the Russian ones over them.
enum LanguageTarget {
    kOpenHelpTarget = 0,        // opens the help file instead of changing captions
    kMainWindowTarget = 1,      // frmBC
    kChangeFolderTarget = 3,    // frmCD
    kExistingTargetTarget = 4,  // frmEx
    kAboutTarget = 6,           // frmNewAbout
};

// Writes the Russian captions of the target's window (its title, and its controls and
// menu items found by their object names); target 0 opens the help file. Any other
// number does nothing.
void ApplyLanguage(int target, QWidget* window);

// Opens the help page, maximised, through the shell: "manual/ru.htm" of the current
// directory, else the one installed beside the program (HelpPagePath). A missing file
// shows nothing. True when the shell took it.
bool OpenHelp();
