// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window's line for a copy that fails names the file and the system's reason after
// the program's own text, as the console's report does: a target whose writes fail (the
// fault file system of the tests), and one where the file cannot be made (a read-only
// tmpfs).

#include "copy_window_fixture.h"
#include "mounts.h"

#include <QtTest>

#include <memory>

class TestFailureLines : public QObject {
    Q_OBJECT
  private slots:
    void lineNamesFileAndReason_data();
    void lineNamesFileAndReason();
};

void TestFailureLines::lineNamesFileAndReason_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");  // the file the line names, after the target folder
    QTest::newRow("a write fails") << "write"
                                   << "Error: can't write!"
                                   << "/file.bin.pt";
    QTest::newRow("no file can be made") << "create"
                                         << "Не могу создать файл!"
                                         << "/file.bin.pt";
}

void TestFailureLines::lineNamesFileAndReason() {
    QFETCH(QString, fault);
    QFETCH(QString, text);
    QFETCH(QString, named);
    CopyWindowFixture f;
    const QString mnt = f.env.makeFolder("mnt");
    std::unique_ptr<TestMount> mount;
    if (fault == "write")
        mount = std::make_unique<FaultFsMount>(f.env.makeFolder("backing"), mnt,
                                               QStringList{"--bad-write=0-1048575"});
    else
        mount = std::make_unique<TmpfsMount>(mnt, "ro,size=64k");
    if (!mount->mounted()) QSKIP(qPrintable(mount->error()));
    f.Text1()->setText(mnt);
    const QString source = f.AddSource("file.bin", 100000);

    f.Command1()->click();

    const QStringList lines = f.w.statusLog().ReportText().split("\r\n");
    const QString start = text + " " + mnt + named + " (";
    const auto line = std::find_if(lines.begin(), lines.end(),
                                   [&](const QString& l) { return l.contains(start); });
    QVERIFY2(line != lines.end(), qPrintable(lines.join('\n')));
    // The reason in brackets ends the line.
    QVERIFY2(line->endsWith(')') && line->size() > line->indexOf(start) + start.size() + 1,
             qPrintable(*line));
    QCOMPARE(f.Texts(), QStringList{source});
}

QTEST_MAIN(TestFailureLines)
#include "test_failure_lines.moc"
