// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The drives of the main window's drive list: mounted real file systems and "/", and the
// drive that holds a path.

#include "test_main_window_fixture.h"

#include "platform/mounts.h"
#include "window/source_browser.h"

#include <QTest>

// Checks drive discovery at two levels. The table tests feed fixed text and fixed mount points to
// platform::DrivesFromMountTable and platform::DriveOf, so their results do not depend on the
// machine. The last two tests load a main window and compare its DriveList with what the platform
// functions report for the live system. Qt Test runs the slot ending in _data before the slot it
// is named after, and calls that slot once per row.
class TestMainWindowDrives : public QObject {
    Q_OBJECT
  private slots:
    void drivesFromMountTable_data();
    void drivesFromMountTable();
    void driveOf_data();
    void driveOf();
    void driveListShowsMountedDrives();
    void driveListTakesPathsOnDrives();
};

// Every row expects "/" first, even when the table is empty or never mentions it.
void TestMainWindowDrives::drivesFromMountTable_data() {
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QStringList>("drives");
    QTest::newRow("empty table") << QByteArray() << QStringList{"/"};
    QTest::newRow("kernel file systems left out")
        << QByteArray(
               "proc /proc proc rw 0 0\nsysfs /sys sysfs rw 0 0\n"
               "tmpfs /run tmpfs rw 0 0\ncgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
               "devpts /dev/pts devpts rw 0 0\n")
        << QStringList{"/"};
    // The mount points arrive as /, /mnt/usb, /boot/efi, /mnt/usb, so this row fails if either the
    // sorting or the removal of duplicates is lost.
    QTest::newRow("block devices, sorted, once")
        << QByteArray(
               "/dev/sda2 / ext4 rw 0 0\n/dev/sdb1 /mnt/usb vfat rw 0 0\n"
               "/dev/sda1 /boot/efi vfat rw 0 0\n/dev/sdb1 /mnt/usb vfat rw 0 0\n")
        << QStringList{"/", "/boot/efi", "/mnt/usb"};
    QTest::newRow("network shares")
        << QByteArray(
               "//srv/share /mnt/share cifs rw 0 0\nsrv:/export /net/export nfs4 rw 0 0\n"
               "u@h:/ /home/u/remote fuse.sshfs rw 0 0\n")
        << QStringList{"/", "/home/u/remote", "/mnt/share", "/net/export"};
    // The source is a /dev node just as for a disk, so looking at the device name alone would
    // wrongly list this mount.
    QTest::newRow("package images left out")
        << QByteArray("/dev/loop3 /snap/core/1 squashfs ro 0 0\n") << QStringList{"/"};
    // Blanks separate the fields of a mount table, so a blank within a path is written as the
    // octal escape \040. The doubled backslash here passes those four characters to the parser,
    // which has to turn them into one space.
    QTest::newRow("escaped blanks") << QByteArray("/dev/sdc1 /media/u/My\\040Disk exfat rw 0 0\n")
                                    << QStringList{"/", "/media/u/My Disk"};
    QTest::newRow("broken lines") << QByteArray(
                                         "garbage\n\n/dev/sdd1\n/dev/sdd1 relative ext4 rw 0 0\n")
                                  << QStringList{"/"};
}

void TestMainWindowDrives::drivesFromMountTable() {
    QFETCH(QByteArray, table);
    QFETCH(QStringList, drives);
    QCOMPARE(platform::DrivesFromMountTable(table), drives);
}

void TestMainWindowDrives::driveOf_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("drive");
    QTest::newRow("root") << "/"
                          << "/";
    QTest::newRow("on root") << "/etc/hosts"
                             << "/";
    QTest::newRow("mount point itself") << "/home"
                                        << "/home";
    QTest::newRow("below a mount") << "/home/u/file"
                                   << "/home";
    // All three mount points given in driveOf() contain this path, and the deepest one has to be
    // chosen.
    QTest::newRow("longest wins") << "/home/u/data/x"
                                  << "/home/u/data";
    QTest::newRow("trailing slash") << "/home/u/data/"
                                    << "/home/u/data";
    // "/home" is a string prefix of "/homework/x" but not its parent folder, so a match must end
    // at a slash or at the end of the path.
    QTest::newRow("name that only starts alike") << "/homework/x"
                                                 << "/";
    QTest::newRow("not absolute") << "C:"
                                  << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestMainWindowDrives::driveOf() {
    QFETCH(QString, path);
    QFETCH(QString, drive);
    QCOMPARE(platform::DriveOf(path, {"/", "/home", "/home/u/data"}), drive);
}

void TestMainWindowDrives::driveListShowsMountedDrives() {
    MainWindowFixture f;
    f.Load();
    auto* drives = f.Find<DriveList>("Drive1");
    auto listed = [drives] {
        QStringList shown;
        for (int i = 0; i < drives->count(); ++i) shown << drives->itemText(i);
        return shown;
    };
    // Tests that run beside this one mount and unmount file systems: the list is read again
    // until the mount table held still while it was read.
    QStringList expected = platform::MountedDrives();
    // The expected list is read before the refresh, so a mount change between the two shows up as
    // a difference and leads to another round. Waiting is limited to 50 rounds of 20 ms, about one
    // second.
    for (int attempt = 0; attempt < 50 && listed() != expected; ++attempt) {
        QTest::qWait(20);
        expected = platform::MountedDrives();
        drives->RefreshDrives();
    }
    QCOMPARE(listed(), expected);
    // value(0) yields an empty string for an empty list, so the comparison fails instead of
    // reading out of range.
    QCOMPARE(listed().value(0), QString("/"));
}

void TestMainWindowDrives::driveListTakesPathsOnDrives() {
    MainWindowFixture f;
    f.Load();
    auto* drives = f.Find<DriveList>("Drive1");
    QVERIFY(drives->setDrive("/"));
    QCOMPARE(drives->drive(), QString("/"));
    // Which drive holds the test folder depends on the machine, so the expected value comes from
    // DriveOf().
    const QString folder = f.env.makeFolder("somewhere");
    QVERIFY(drives->setDrive(folder));
    QCOMPARE(drives->drive(), platform::DriveOf(folder));
    // A path without a leading slash lies on no drive: setDrive() must return false and keep the
    // earlier selection.
    QVERIFY(!drives->setDrive("D:"));
    QCOMPARE(drives->drive(), platform::DriveOf(folder));
}

QTEST_MAIN(TestMainWindowDrives)
#include "test_main_window_drives.moc"
