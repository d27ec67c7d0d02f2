// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace slicer {

// The whole command line as one text, the way slicer and resize take it: the arguments
// after the program name, decoded byte for byte as file names (so that a name that is no
// valid UTF-8 still names its file) and joined with single blanks, with no quotes added,
// so that a path holding blanks arrives whole.
QString JoinArguments(int argc, const char* const* argv);

}  // namespace slicer
