// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <functional>

class QObject;
class QWidget;

// The Russian interface: each window is designed with English captions, and its load
// writes the Russian ones over them.
enum LanguageTarget {
    kMainWindowTarget = 1,      // frmBC
    kChangeFolderTarget = 3,    // frmCD
    kExistingTargetTarget = 4,  // frmEx
    kAboutTarget = 6,           // frmNewAbout
};

// Writes the Russian captions of the target's window (its title, and its controls and
// menu items found by their object names). Any other number does nothing.
void ApplyLanguage(int target, QWidget* window);

// Opens the help page in the desktop's browser: "manual/ru.htm" of the current directory,
// else the one installed beside the program (HelpPagePath). Without waiting: done gets the
// page and whether it was opened once the opener has ended (OpenHelpPage).
void OpenHelp(QObject* context, std::function<void(bool opened, const QString& page)> done);
