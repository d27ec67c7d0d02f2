// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>
#include <csignal>

namespace terminal {

namespace {
// Asks the system about the standard streams anew at each call, so that a resized terminal shows
// its new width the next time.
constexpr int kDefaultWidth = 80;
}

bool InputIsTerminal() {
    return isatty(STDIN_FILENO) == 1;
}

bool ErrorIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

int ErrorWidth() {
    struct winsize size = {};
    // The call can succeed and still report 0 columns, which would leave no room for text.
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return kDefaultWidth;
    return size.ws_col;
}

void IgnoreBrokenPipes() {
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace terminal
