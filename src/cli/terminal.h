// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The terminal the program runs on, if any.
namespace terminal {

// Whether standard input, and standard error, are terminals.
bool InputIsTerminal();
bool ErrorIsTerminal();
// The width in characters of the terminal on standard error; 80 when it cannot be told.
int ErrorWidth();
// A write to a reader that went away (a closed pipe) fails instead of ending the program,
// so that a copy never stops half way because nobody reads its report any more.
void IgnoreBrokenPipes();

}  // namespace terminal
