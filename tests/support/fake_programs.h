// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Programs the window starts (gio, xdg-open), replaced for a test by small shell scripts
// in a folder of the test that is put in front of PATH (or is the whole PATH), so that a
// test sees what was started and with which arguments, and nothing of the desktop runs.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>

class FakePrograms {
  public:
    enum class Path { InFront, Only };

    FakePrograms(const QString& folder, Path path = Path::InFront)
        : folder_(folder), oldPath_(qgetenv("PATH")) {
        QDir().mkpath(folder_);
        const QByteArray front = QFile::encodeName(folder_);
        qputenv("PATH", path == Path::Only ? front : front + ':' + oldPath_);
    }
    ~FakePrograms() { qputenv("PATH", oldPath_); }
    FakePrograms(const FakePrograms&) = delete;
    FakePrograms& operator=(const FakePrograms&) = delete;

    // Writes an executable script of that name; body runs under /bin/sh.
    void Add(const QString& name, const QByteArray& body) const {
        QFile script(folder_ + '/' + name);
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("#!/bin/sh\n" + body + '\n');
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner));
    }
    // A script that appends its arguments, one line each, to the file record.
    void AddRecorder(const QString& name, const QString& record) const {
        Add(name, "printf '%s\\n' \"$@\" >> '" + QFile::encodeName(record) + "'");
    }

  private:
    QString folder_;
    QByteArray oldPath_;
};

// The lines a recorder wrote ("" lines left out).
inline QStringList RecordedLines(const QString& record) {
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}
