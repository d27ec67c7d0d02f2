// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/options.h"

#include <QString>
#include <QtGlobal>
#include <optional>

class SettingsStore;

// What the settings hold besides the options: the texts of the main window's target box,
// drive list and folder list.
struct SettingsValues {
    Options options;
    QString Outpath;
    QString Drive;
    QString Dir;
};

// The defaults of the settings that name places ("C:\newfiles", "C:", "C:\" on the
// system the program comes from): $HOME/newfiles, "/" and $HOME.
QString DefaultTargetFolder();
QString DefaultDrive();
QString DefaultSourceFolder();

// A stored boolean: "True" or "False" in any letter case, or a number (0 false, any
// other true); no value for a text that is neither.
std::optional<bool> SettingBoolean(const QString& text);
// A stored 16-bit integer: a decimal number, rounded to the nearest whole number with
// ties to even; no value for a text that is no number or does not fit.
std::optional<qint16> SettingInt16(const QString& text);

// Reads the settings with their defaults, in the order of the key table. An empty "Game"
// is written back as "no". A value that does not convert leaves its option false; a
// default action other than 2, 3 or 4 becomes 0 (ask).
SettingsValues ReadSettings(SettingsStore& store);
// Writes the twelve keys "Outpath", "Drive", "Dir", "ToTray", "Autostart", "OnTop",
// "Autoclose", "DA", "Hidden", "LockDock", "DEE", "Verify", in this order. "Game", "BSize",
// "App" and the top-speed keys are left alone.
void WriteSettings(SettingsStore& store, const SettingsValues& values);

// The six block sizes of the "Block size" menu, positions 1 to 6.
inline constexpr int kBlockSizeCount = 6;
qint32 BlockSizeAt(int position);
// The position 1..6 of a text that is exactly one of "512", "1024", "4096", "8192",
// "16384", "32768"; 0 for any other text.
int BlockSizePosition(const QString& text);
// The block-size text to start with: the "BSize" setting (default "0"), or the
// directive's size when one was given.
QString StartBlockSizeText(const SettingsStore& store, const QString& directiveBlockSize);
// "Save " + size + " as default".
QString SaveBlockSizeCaption(qint32 blockSize);
// Stores the block size as the default of the next starts ("BSize").
void WriteDefaultBlockSize(SettingsStore& store, qint32 blockSize);
