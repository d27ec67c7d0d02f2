// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fs_fixtures.h"
#include "recording_host.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <sys/stat.h>

namespace {

constexpr qint64 kSeconds = 1234567890;
constexpr qint64 kNanoseconds = 987654321;

}  // namespace

// A copy keeps what cp keeps: the source's permission bits within the umask, and its
// modification time (as cp -p and rsync -t do), to the nanosecond where the file system
// keeps them.
class KeptMetadataTest : public QObject {
    Q_OBJECT

  private slots:
    void modeAndTimeOfTheSource_data();
    void modeAndTimeOfTheSource();
};

void KeptMetadataTest::modeAndTimeOfTheSource_data() {
    QTest::addColumn<uint>("mode");
    QTest::addColumn<uint>("expected");     // before the umask
    QTest::addColumn<QString>("existing");  // "", "partial" (resumed) or "target" (rewritten)
    QTest::newRow("an executable script") << 0750u << 0750u << "";
    QTest::newRow("a private file") << 0600u << 0600u << "";
    QTest::newRow("a read-only file") << 0444u << 0444u << "";
    QTest::newRow("no set-user or set-group bit") << 06755u << 0755u << "";
    QTest::newRow("a resumed script") << 0750u << 0750u << "partial";
    QTest::newRow("a script over a private target") << 0755u << 0755u << "target";
}

void KeptMetadataTest::modeAndTimeOfTheSource() {
    QFETCH(uint, mode);
    QFETCH(uint, expected);
    QFETCH(QString, existing);
    CopyRig rig;
    const QString source = rig.env.makeFolder("src") + "/run.sh";
    const QString target = rig.env.makeFolder("dst") + "/run.sh";
    const QByteArray data = PatternBytes(512 * 300 + 7, 1);
    WriteTestFile(source, data);
    QVERIFY(::chmod(QFile::encodeName(source).constData(), mode) == 0);
    SetModifiedTime(source, kSeconds, kNanoseconds);
    // The partial file is written after the source's last change: a resume refuses a source
    // changed since.
    if (existing == "partial") {
        rig.options.DA = kActionResume;
        WriteTestFile(target + ".pt", data.left(1000));
    }
    if (existing == "target") {
        rig.options.DA = kActionRewrite;
        WriteTestFile(target, "older");
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0600) == 0);
    }
    // While the copy runs, a new partial file is the owner's alone: a private source is
    // never readable by others on the way.
    unsigned partialMode = 0;
    rig.host.onYield = [&](int n) {
        if (n == 2) partialMode = PermissionBits(target + ".pt");
    };

    rig.Copy(source, target);

    QCOMPARE(rig.host.statusLines.last(), "Файл скопирован!");
    QCOMPARE(ReadTestFile(target), data);
    QCOMPARE(PermissionBits(target), expected & ~CurrentUmask());
    QCOMPARE(ModifiedTime(target), (FileTimes{kSeconds, kNanoseconds}));
    if (existing.isEmpty()) QCOMPARE(partialMode, 0600u & ~CurrentUmask());
    if (expected & 0100) QVERIFY(QFileInfo(target).isExecutable());
}

QTEST_GUILESS_MAIN(KeptMetadataTest)
#include "test_kept_metadata.moc"
