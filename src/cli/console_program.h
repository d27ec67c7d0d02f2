// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringList>

// The exit statuses of ferrymax-cli; a stop by a signal gives 128 + the signal's number
// (130 for SIGINT, 143 for SIGTERM).
enum ConsoleExitStatus : int {
    kExitAllCopied = 0,
    kExitUnusable = 1,   // the command line or the directive file cannot be used
    kExitNotCopied = 2,  // at least one file was not copied
    kExitDamaged = 3,    // every file was copied, some with zero-filled blocks
};
inline constexpr int kExitSignalBase = 128;

// ferrymax-cli from the arguments after its own name to its exit status.
int RunConsoleProgram(const QStringList& arguments);
