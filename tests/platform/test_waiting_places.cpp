// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where a path really lies, told while the share it may lead to is frozen (the fault file
// system of the tests holds every call, as a share whose server was stopped): a path on the
// share, or reaching it through local links, may wait; a local one does not; and finding
// that out never waits for the frozen share.

#include "mounts.h"
#include "platform/waiting_places.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <chrono>
#include <future>
#include <thread>

class WaitingPlacesTest : public QObject {
    Q_OBJECT
  private slots:
    void frozenShare_data();
    void frozenShare();
};

void WaitingPlacesTest::frozenShare_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("mayWait");
    QTest::newRow("the mount point") << "mnt" << true;
    QTest::newRow("a file on the share") << "mnt/file" << true;
    QTest::newRow("a name not there on the share") << "mnt/new/name" << true;
    QTest::newRow("through an absolute link") << "nas/file" << true;
    QTest::newRow("the link itself") << "nas" << true;
    QTest::newRow("through a relative link") << "rel/file" << true;
    QTest::newRow("through a link with ..") << "deep/up/file" << true;
    QTest::newRow("through a chain of links") << "chain/file" << true;
    QTest::newRow("a link to a file on the share") << "file link" << true;
    QTest::newRow("up and into the share") << "local/../mnt/file" << true;
    QTest::newRow("a link loop") << "loop/file" << true;
    QTest::newRow("a local file") << "local/file" << false;
    QTest::newRow("through a link to a local folder") << "local link/file" << false;
    QTest::newRow("a local name that starts as the mount point") << "mntx/file" << false;
    QTest::newRow("a missing local name") << "local/new/name" << false;
    QTest::newRow("a trailing slash") << "local/" << false;
}

void WaitingPlacesTest::frozenShare() {
    QFETCH(QString, path);
    QFETCH(bool, mayWait);
    TestEnv env;
    const QString root = env.root();
    const QString backing = env.makeFolder("backing");
    const QString mnt = env.makeFolder("mnt");
    WriteTestFile(backing + "/file", "on the share");
    WriteTestFile(env.makeFolder("local") + "/file", "local");
    WriteTestFile(env.makeFolder("mntx") + "/file", "local");
    env.makeFolder("deep");
    QVERIFY(QFile::link(mnt, root + "/nas"));
    QVERIFY(QFile::link("mnt", root + "/rel"));
    QVERIFY(QFile::link("../mnt", root + "/deep/up"));
    QVERIFY(QFile::link("nas", root + "/chain"));
    QVERIFY(QFile::link("mnt/file", root + "/file link"));
    QVERIFY(QFile::link("local", root + "/local link"));
    QVERIFY(QFile::link("loop", root + "/loop"));

    FaultFsMount mount(backing, mnt, {"--freeze-at=0"});
    if (!mount.mounted()) QSKIP(qPrintable(mount.error()));
    // A read of the share freezes it; the reader waits until the share thaws.
    std::thread reader([&] {
        QFile file(mnt + "/file");
        if (file.open(QIODevice::ReadOnly)) file.read(1);
    });
    const bool frozen = mount.WaitUntilFrozen(10000);
    auto told =
        std::async(std::launch::async, [&] { return platform::PlaceMayWait(root + '/' + path); });
    const bool answered = told.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    mount.Thaw();
    reader.join();
    QVERIFY(frozen);
    QVERIFY2(answered, "the look waited for the frozen share");
    QCOMPARE(told.get(), mayWait);
}

QTEST_GUILESS_MAIN(WaitingPlacesTest)
#include "test_waiting_places.moc"
