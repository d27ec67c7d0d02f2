// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "command_text.h"

#include "platform/file_names.h"

#include <QStringList>

namespace slicer {

// Decodes the arguments one by one, then joins them; with argc at 1 the text is empty.
QString JoinArguments(int argc, const char* const* argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << platform::DecodeFileName(QByteArray(argv[i]));
    // Two arguments, a and b, give the same text as one quoted "a b".
    return arguments.join(QLatin1Char(' '));
}

}  // namespace slicer
