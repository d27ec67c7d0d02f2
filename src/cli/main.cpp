// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// ferrymax-cli: the copy engine of ferrymax for scripts, servers and terminals.

#include "cli/console_program.h"
#include "platform/file_names.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Decoded byte for byte, so that a file name that is no valid UTF-8 still names its file.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << platform::DecodeFileName(QByteArray(argv[i]));
    return RunConsoleProgram(arguments);
}
