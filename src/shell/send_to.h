#pragma once

#include <QString>

// The "Send To" entry of this desktop: a desktop entry in the user's applications folder,
// so that file managers offer "Send To Ferrymax" under "Open With" for any file. It starts
// the program with "+st" followed by the chosen files.

// Writes a desktop entry at shortcutPath that starts target with arguments followed by the
// chosen files (%F). The working folder, the arguments and the icon are written only when
// not empty. A desktop entry has no icon index and no window state (the desktop decides),
// so iconNumber and showState are accepted for the callers' sake and not written. Written
// atomically: an entry is either complete or not there. False on any failure, including an
// empty shortcut path or target.
bool WriteShortcut(const QString& shortcutPath, const QString& target, const QString& workingFolder,
                   const QString& arguments, const QString& iconPath, int iconNumber,
                   int showState);

// The entry name + ".desktop" in the Send To folder, starting programFile with "+st" in
// programFile's folder. False when there is no Send To folder or the entry cannot be
// written.
bool CreateSendToShortcut(const QString& name, const QString& programFile);

// Path of the program's entry, "Ferrymax.desktop" in the Send To folder ("" without one).
QString SendToEntryPath();
bool SendToEntryExists();
// Removes the program's entry; an entry that is already gone is no error.
void DeleteSendToEntry();
