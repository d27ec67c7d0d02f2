// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "command_text.h"
#include "frm_rs.h"
#include "look/visible_focus_style.h"

#include <QApplication>

int main(int argc, char** argv) {
    // Taken before QApplication removes the options it knows from argv: the whole command
    // line is the path, whatever it looks like.
    const QString commandLine = slicer::JoinArguments(argc, argv);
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
