// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The "Send To" path of this desktop: three small files that start the program with "+st"
// followed by the files chosen in a file manager.
// - The Send To entry: a desktop entry "Ferrymax.desktop" in the user's applications
//   folder. It declares no file type and is hidden from the menus: a desktop entry that
//   declares a type becomes that type's default opener wherever no other program claims it.
// - A Dolphin service menu in $XDG_DATA_HOME/kio/servicemenus/ (the files' context menu).
// - A Nautilus script in $XDG_DATA_HOME/nautilus/scripts/ (the context menu's Scripts).
// The menu item that toggles them shows whether the Send To entry exists.

// Writes a desktop entry at shortcutPath that starts target with arguments followed by the
// chosen files (%F), quoted as the Desktop Entry rules say. The working folder, the
// arguments and the icon are written only when not empty. A desktop entry has no icon
// index and no window state (the desktop decides), so iconNumber and showState are
// accepted for the callers' sake and not written. Written atomically: an entry is either
// complete or not there. False on any failure, including an empty shortcut path or target.
bool WriteShortcut(const QString& shortcutPath, const QString& target, const QString& workingFolder,
                   const QString& arguments, const QString& iconPath, int iconNumber,
                   int showState);

// Why the desktop would refuse entries that start programFile, as a message for the user;
// "" when it accepts them. GLib ignores an entry whose program path holds "%" (it looks the
// program up before expanding "%%") or is not valid UTF-8.
QString SendToRefusal(const QString& programFile);

// Writes the Send To entry (name + ".desktop" in the Send To folder, starting programFile
// with "+st" in programFile's folder), the service menu and the script. All or nothing:
// false, with none of the three left behind, when the desktop would refuse the program
// path, there is no Send To folder, or a file cannot be written.
bool CreateSendToShortcut(const QString& name, const QString& programFile);

// Paths of the three files ("" when there is no data folder).
QString SendToEntryPath();
QString ServiceMenuPath();
QString NautilusScriptPath();
// Whether the Send To entry exists (the menu item's tick).
bool SendToEntryExists();
// Removes the three files; a file that is already gone is no error.
void DeleteSendToEntry();
