// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Drives the part copier's window the way a user does, finding its controls by name.

#include "test_env.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

template <typename T>
T* Control(QWidget& window, const char* name) {
    T* control = window.findChild<T*>(QString::fromLatin1(name));
    if (!control) qFatal("control %s missing", name);
    return control;
}

inline QString LabelText(QWidget& window, const char* name) {
    return Control<QLabel>(window, name)->text();
}

inline QString Status(QWidget& window) {
    return LabelText(window, "Label1");
}

// Fills the two range boxes, the last-byte box last, so that its Change sets the size label.
inline void SetRange(QWidget& window, const QString& first, const QString& last) {
    Control<QLineEdit>(window, "tent1")->clear();
    Control<QLineEdit>(window, "tent0")->setText(first);
    Control<QLineEdit>(window, "tent1")->setText(last);
}

inline void Press(QWidget& window, const char* button) {
    QTest::mouseClick(Control<QPushButton>(window, button), Qt::LeftButton);
}

inline void AddRange(QWidget& window, qint64 first, qint64 last) {
    SetRange(window, QString::number(first), QString::number(last));
    Press(window, "Command3");
}

inline QStringList ListTexts(QWidget& window) {
    QStringList texts;
    auto* list = Control<QListWidget>(window, "List1");
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}

inline QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A private home with one source file of pattern bytes in it.
struct SourceFixture {
    explicit SourceFixture(qint64 size, const QString& name = QStringLiteral("data.bin"))
        : path(env.root() + "/" + name), bytes(PatternBytes(size)) {
        WriteTestFile(path, bytes);
    }
    QString part(int number) const { return path + ".block" + QString::number(number); }

    TestEnv env;
    QString path;
    QByteArray bytes;
};
