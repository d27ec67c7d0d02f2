// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Gives a test a private HOME, XDG_DATA_HOME and XDG_CONFIG_HOME inside one temporary
// folder, so that nothing a test does can reach the user's own files or settings.
class TestEnv {
  public:
    TestEnv();
    ~TestEnv();
    TestEnv(const TestEnv&) = delete;
    TestEnv& operator=(const TestEnv&) = delete;

    QString root() const { return dir_.path(); }
    QString home() const;
    QString dataHome() const;    // with a trailing "/"
    QString configHome() const;  // with a trailing "/"
    // A fresh, empty folder below the root for the test's own files.
    QString makeFolder(const QString& name) const;

  private:
    QTemporaryDir dir_;
    QByteArray oldHome_, oldData_, oldConfig_;
};

// Writes bytes to a file, creating folders on the way; fails the test on error.
void WriteTestFile(const QString& path, const QByteArray& bytes);
QByteArray ReadTestFile(const QString& path);
// Deterministic pseudo-random bytes, so that every block of a fixture differs.
QByteArray PatternBytes(qint64 size, quint32 seed = 1);
