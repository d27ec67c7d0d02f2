// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "command_text.h"

namespace {

// Flattens an argument list into one line, quoting only arguments that contain a blank: the two
// arguments a and b c become a "b c".
QString QuotedWhenBlank(const QString& argument) {
    return argument.contains(' ') ? '"' + argument + '"' : argument;
}

}  // namespace

QString JoinArguments(const QStringList& arguments) {
    QStringList parts;
    parts.reserve(arguments.size());
    for (const QString& argument : arguments) parts << QuotedWhenBlank(argument);
    return parts.join(' ');
}
