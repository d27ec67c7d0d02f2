// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/path_helpers.h"
#include "fs_fixtures.h"
#include "non_regular_files.h"
#include "recording_host.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

namespace {

constexpr RowRef kRow = CopyRig::kRow;

const QString kUnreadable = "Ошибка чтения данных {source}, пропускаем!";
const QString kFolder = "{source} папка или заблокирован, пропускаем";

}  // namespace

// Sources that are not regular files, named as a directive file, Send To, a drop or the
// command line may name them. None of them may block the program's one thread (a pipe's
// open waits for a writer, /dev/zero never ends) or stop the run.
class NonRegularSourcesTest : public QObject {
    Q_OBJECT

  private slots:
    void refusedWithoutBlocking_data();
    void refusedWithoutBlocking();
};

void NonRegularSourcesTest::refusedWithoutBlocking_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("status");  // "": copied
    QTest::addColumn<bool>("pending");    // the job stays after a refusal
    QTest::newRow("a named pipe") << "fifo" << kUnreadable << true;
    QTest::newRow("a socket") << "socket" << kUnreadable << true;
    QTest::newRow("/dev/zero") << "/dev/zero" << kUnreadable << true;
    QTest::newRow("/dev/null, a character device") << "/dev/null" << kUnreadable << true;
    QTest::newRow("a folder") << "folder" << kFolder << false;
    QTest::newRow("a link to a folder") << "link to folder" << kFolder << false;
    QTest::newRow("a dangling link") << "dangling link" << kUnreadable << true;
    QTest::newRow("a loop of links") << "link loop" << kUnreadable << true;
    QTest::newRow("a link to a pipe") << "link to fifo" << kUnreadable << true;
    QTest::newRow("a link to /dev/zero") << "link to /dev/zero" << kUnreadable << true;
    QTest::newRow("/proc/version, a pseudo file") << "/proc/version" << kUnreadable << true;
    QTest::newRow("a sysfs attribute")
        << "/sys/kernel/mm/transparent_hugepage/enabled" << kUnreadable << true;
    QTest::newRow("a link to /proc/version") << "link to /proc/version" << kUnreadable << true;
    QTest::newRow("a link to a file: copied") << "link to file" << QString() << false;
}

// Each is refused like an unreadable source (or a folder), the row unticked, no handle
// left open and no break: the next file of the run is copied as usual.
void NonRegularSourcesTest::refusedWithoutBlocking() {
    QFETCH(QString, kind);
    QFETCH(QString, status);
    QFETCH(bool, pending);
    CopyRig rig;
    const QString src = rig.env.makeFolder("src");
    const QString dst = rig.env.makeFolder("dst");
    const QString fifo = src + "/fifo";
    const QByteArray data = PatternBytes(1300, 4);
    WriteTestFile(src + "/file", data);
    QDir().mkpath(src + "/folder");
    MakeFifo(fifo);
    QString source = kind.startsWith("/") ? kind : src + "/named";
    if (kind.startsWith("/") && !QFileInfo::exists(kind))
        QSKIP(qPrintable(kind + " is missing on this machine"));
    if (kind == "fifo") source = fifo;
    if (kind == "socket") QCOMPARE(MakeSpecialFile(SpecialKind::Socket, source), QString());
    if (kind == "folder") source = src + "/folder";
    if (kind == "link to folder") MakeLink(src + "/folder", source);
    if (kind == "dangling link") MakeLink(src + "/missing", source);
    if (kind == "link loop") {
        MakeLink(src + "/loop", source);
        MakeLink(source, src + "/loop");
    }
    if (kind == "link to fifo") MakeLink(fifo, source);
    if (kind == "link to /dev/zero") MakeLink("/dev/zero", source);
    if (kind == "link to /proc/version") MakeLink("/proc/version", source);
    if (kind == "link to file") MakeLink(src + "/file", source);
    const QString target = dst + "/" + FileNameOf(source);
    PipeGuard guard(fifo, 20);

    rig.Copy(source, target);

    QVERIFY2(!guard.hadToUnblock(), "the copy waited on the pipe");
    QVERIFY(!rig.state.sourceHandle.isOpen());
    QVERIFY(!rig.state.targetHandle.isOpen());
    QVERIFY(!rig.state.breakFlag);
    QVERIFY(!rig.host.internalError);
    if (status.isEmpty()) {
        QCOMPARE(rig.host.statusLines, (QStringList{"named", "Файл скопирован!"}));
        QCOMPARE(ReadTestFile(target), data);
        QCOMPARE(platform::KindOfName(target), platform::NameKind::Regular);
        QVERIFY(platform::IsLink(source));
        return;
    }
    status.replace("{source}", source);
    QCOMPARE(rig.host.statusLines, QStringList{status});
    QCOMPARE(rig.host.unticked, QList<RowRef>{kRow});
    QVERIFY(rig.host.removed.isEmpty());
    QCOMPARE(rig.JobPending(source), pending);
    QVERIFY(QDir(dst).isEmpty());
    QCOMPARE(ReadTestFile(src + "/file"), data);

    // The run goes on: the next file is copied by the same engine.
    rig.host.statusLines.clear();
    rig.Copy(src + "/file", dst + "/next");
    QCOMPARE(rig.host.statusLines, (QStringList{"file", "Файл скопирован!"}));
    QCOMPARE(ReadTestFile(dst + "/next"), data);
}

QTEST_GUILESS_MAIN(NonRegularSourcesTest)
#include "test_non_regular_sources.moc"
