// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

// What the command line of ferrymax-cli asks for. Options follow the habits of cp and
// rsync: short forms may be grouped ("-rq") and take their value attached or as the next
// argument ("-b32768", "-b 32768"); long forms take it after "=" or as the next argument;
// "--" ends the options. Options may stand anywhere among the names.
struct CliRequest {
    enum class Mode { Copy, DirectiveFile, Help, Version };
    Mode mode = Mode::Copy;
    QStringList sources;                  // Copy: the SOURCE names as typed
    QString folder;                       // the FOLDER name; empty when a directive file gives none
    QString directiveFile;                // -l
    std::optional<qint16> defaultAction;  // --exists: 0 ask, 2 rewrite, 3 resume, 4 skip
    std::optional<qint32> blockSize;      // -b: one of the six block sizes
    std::optional<qint32> speedLimit;     // --limit: bytes per speed tick, 0 for none
    bool stopOnError = false;
    bool verify = false;
    bool recursive = false;
    bool quiet = false;
    bool noQueue = false;
    QString logFile;
};

// The request, or the reason why the command line cannot be used.
struct ParsedArguments {
    CliRequest request;
    QString error;
};

// Reads the arguments after the program's own name. --help and --version end the reading
// where they stand; an error before them wins.
ParsedArguments ParseArguments(const QStringList& arguments);

// The two synopsis lines, for the message after a command line that cannot be used.
QString UsageText();
// The text of --help.
QString HelpText();
