// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A loaded main window with source files in "src" and the target box on "out", for the
// tests that run copies through the window.

#include "test_main_window_fixture.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

struct CopyWindowFixture : MainWindowFixture {
    QString src = env.makeFolder("src");
    QString out = env.root() + "/out";
    FrmBC& w = Load();

    CopyWindowFixture() { Text1()->setText(out); }

    QPushButton* Command1() const { return Find<QPushButton>("Command1"); }
    QPushButton* Command2() const { return Find<QPushButton>("Command2"); }
    QLineEdit* Text1() const { return Find<QLineEdit>("Text1"); }
    QLabel* Label2() const { return Find<QLabel>("Label2"); }
    QLabel* Label3() const { return Find<QLabel>("Label3"); }
    QWidget* List1() const { return Widget("List1"); }
    QTimer* Timer99() const { return Find<QTimer>("Timer99"); }

    // A source file of size bytes and its ticked row at the end of the job list.
    QString AddSource(const QString& name, qint64 size) {
        const QString path = src + "/" + name;
        WriteTestFile(path, PatternBytes(size, quint32(size + name.size())));
        w.jobs().AddJob(path, -1, JobList::AddTicked);
        return path;
    }
    QString Target(const QString& source) const { return out + "/" + source.section('/', -1); }
    bool Copied(const QString& source) const {
        return QFileInfo::exists(Target(source)) &&
               ReadTestFile(Target(source)) == ReadTestFile(source);
    }
    QStringList Texts() const {
        QStringList texts;
        for (int i = 0; i < w.jobs().count(); ++i) texts << w.jobs().textAt(i);
        return texts;
    }
    // Copies go at one 512-byte block per speed tick: a file of a few blocks is still
    // being copied when a test looks at the window.
    void SlowDown() {
        w.SelectBlockSize(1);
        w.copyState().speedLimit = 512;
    }
};

// Runs check every few milliseconds while the object lives, until it returns true.
class WhileRunning {
  public:
    explicit WhileRunning(std::function<bool()> check) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, check] {
            if (check()) timer_.stop();
        });
        timer_.start();
    }
    bool done() const { return !timer_.isActive(); }

  private:
    QTimer timer_;
};
