// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/command_text.h"

#include <QTest>

// Checks how JoinArguments builds one command text from a list: the arguments are joined by single
// blanks, and one that holds a blank is put in double quotes.
class TestCommandText : public QObject {
    Q_OBJECT
  private slots:
    void joinArguments_data();
    void joinArguments();
};

void TestCommandText::joinArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QStringList{} << QString();
    QTest::newRow("one plain") << QStringList{"/tmp/a.dl"} << QString("/tmp/a.dl");
    QTest::newRow("send to list") << QStringList{"+st", "/a/x.bin", "/a/y.bin"}
                                  << QString("+st /a/x.bin /a/y.bin");
    // Quoting is decided for each argument by itself: the path with a blank gets quotes, its
    // neighbours stay bare.
    QTest::newRow("blank quoted") << QStringList{"+st", "/a/my file.bin", "/b/z"}
                                  << QString("+st \"/a/my file.bin\" /b/z");
    QTest::newRow("partial with blanks") << QStringList{"/home/u/new files/big.iso.pt"}
                                         << QString("\"/home/u/new files/big.iso.pt\"");
    QTest::newRow("cyrillic kept") << QStringList{"/дом/файл.txt"} << QString("/дом/файл.txt");
    // Only the blank leads to quotes, other white space does not.
    QTest::newRow("tab is no blank") << QStringList{"a\tb"} << QString("a\tb");
    // An empty argument gets no quotes but keeps both of its separators, hence the two blanks
    // between a and b.
    QTest::newRow("empty argument kept") << QStringList{"a", "", "b"} << QString("a  b");
}

void TestCommandText::joinArguments() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    QCOMPARE(JoinArguments(arguments), expected);
}

QTEST_GUILESS_MAIN(TestCommandText)
#include "test_command_text.moc"
