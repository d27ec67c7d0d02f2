// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A virtual X server (Xvfb) of a test, for the real programs' windows, and the guard that
// ends the helper processes a test starts.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

// Ends a helper process of the test, whatever state it is in.
struct ProcessGuard {
    QProcess& process;
    ~ProcessGuard() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

class VirtualDisplay {
  public:
    // Starts the server with one screen of that size; started() says whether it runs.
    explicit VirtualDisplay(const QString& screen) {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty()) return;
        server_.start(xvfb, {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"});
        if (!server_.waitForStarted()) return;
        QByteArray number;
        while (!number.endsWith('\n') && server_.waitForReadyRead(20000))
            number += server_.readAllStandardOutput();
        if (number.endsWith('\n')) display_ = ":" + QString::fromLatin1(number.trimmed());
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool started() const { return !display_.isEmpty(); }
    // The test's environment with the display, and Qt's X11 platform for the programs.
    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display_);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        return environment;
    }

  private:
    QProcess server_;
    ProcessGuard guard_{server_};
    QString display_;
};
