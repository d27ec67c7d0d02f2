// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace resize {

// The help the tool prints when it is called without usable arguments: text lines as a
// terminal shows them, each ending with a line feed, the last one too, so that the shell's
// prompt starts on a line of its own.
QString HelpText();

}  // namespace resize
