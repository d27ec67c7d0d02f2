// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/app_context.h"
#include "command_text.h"
#include "frm_rs.h"
#include "look/visible_focus_style.h"

#include <QApplication>

#include <cstdio>

namespace {

constexpr auto kUsage =
    "Usage: ferrymax-slicer [FILE]\n"
    "Opens the window \"Copy Part of file\", which copies chosen byte ranges of FILE into\n"
    "the part files FILE.block1, FILE.block2, ... beside it; FILE itself is not changed.\n"
    "The whole command line is the path of FILE, blanks included, as it is.\n"
    "\n"
    "  --help       show this text\n"
    "  --version    show the version\n";

// --help and --version are answered on standard output before any window, so they need no
// display. They are the whole command line: a file of such a name is reached as "./--help".
bool AnswerWithoutWindow(const QString& commandLine) {
    if (commandLine == QLatin1String("--help")) {
        std::fputs(kUsage, stdout);
        return true;
    }
    if (commandLine == QLatin1String("--version")) {
        std::printf("ferrymax-slicer %s\n", VersionText().toUtf8().constData());
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Taken before QApplication removes the options it knows from argv: the whole command
    // line is the path, whatever it looks like.
    const QString commandLine = slicer::JoinArguments(argc, argv);
    if (AnswerWithoutWindow(commandLine)) return 0;
    QApplication app(argc, argv);
    VisibleFocusStyle::Install();
    // The slicer is a part of Ferrymax started from its menu: its window belongs to the
    // program's desktop entry (the Wayland app id, and the X11 window class that the
    // entry's StartupWMClass names), so that launchers and task bars show it as Ferrymax.
    QCoreApplication::setApplicationName(QStringLiteral("ferrymax"));
    QGuiApplication::setDesktopFileName(QStringLiteral(FM_DESKTOP_APP_ID));
    FrmRs window(commandLine);
    window.show();
    return app.exec();
}
