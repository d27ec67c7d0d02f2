// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window while the share it copies from freezes (the fault file system of the
// tests holds every call once the copy reaches a chosen byte, as a share whose server was
// stopped): the window goes on painting and answering, and Stop or the close box end the
// copy within a second, the share still frozen, with the partial file an exact start of the
// source and the job kept.

#include "copy_window_fixture.h"
#include "mounts.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QEvent>
#include <QtTest>

namespace {

constexpr qint64 kSize = 8 << 20;

// Counts the paint events of a widget.
class PaintCount : public QObject {
  public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// Ends the run as the user does: the close box, or a click on Stop.
void StopBy(CopyWindowFixture& f, bool closeBox) {
    if (closeBox)
        f.w.close();
    else
        QTest::mouseClick(f.Command1(), Qt::LeftButton);
}

// The run ended within a second of the stop with the share still frozen, said so, and kept
// the job's row.
void StoppedWhileFrozen(CopyWindowFixture& f, const WhileRunning& watch,
                        const QElapsedTimer& sinceStop, FaultFsMount& mount, const QString& job) {
    QVERIFY(watch.done());
    const qint64 took = sinceStop.elapsed();
    QVERIFY2(took < 1000, qPrintable(QString::number(took) + " ms"));
    QVERIFY(!mount.Thawed());
    QVERIFY(f.w.statusLog().ReportText().contains("Процесс копирования прерван!"));
    QCOMPARE(f.Texts(), QStringList{job});
}

}  // namespace

class TestFrozenShareWindow : public QObject {
    Q_OBJECT
  private slots:
    void stopDuringFreeze_data();
    void stopDuringFreeze();
    void stopWhileFolderFreezes_data();
    void stopWhileFolderFreezes();
};

void TestFrozenShareWindow::stopDuringFreeze_data() {
    QTest::addColumn<bool>("closeBox");
    // The share named through a local link to its folder (~/nas -> /mnt/share).
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("Stop") << false << false;
    QTest::newRow("close box") << true << false;
    QTest::newRow("Stop, through a link") << false << true;
}

void TestFrozenShareWindow::stopDuringFreeze() {
    QFETCH(bool, closeBox);
    QFETCH(bool, throughLink);
    CopyWindowFixture f;
    const QString backing = f.env.makeFolder("backing");
    const QString mnt = f.env.makeFolder("mnt");
    const QByteArray data = PatternBytes(kSize, 5);
    WriteTestFile(backing + "/share.bin", data);
    FaultFsMount mount(backing, mnt, {"--freeze-at=" + QString::number(3 << 20)});
    if (!mount.mounted()) QSKIP(qPrintable(mount.error()));
    const QString nas = f.env.root() + "/nas";
    QVERIFY(!throughLink || QFile::link(mnt, nas));
    const QString source = (throughLink ? nas : mnt) + "/share.bin";
    f.w.jobs().AddJob(source, -1, JobList::AddTicked);
    f.w.show();
    PaintCount painted(f.Label2());

    // While the share is frozen the window's events go on: this check runs, the status line
    // is painted again and again; then Stop (or the close box) is clicked.
    int checksWhileFrozen = 0;
    int paintsBefore = -1;
    QElapsedTimer sinceStop;
    WhileRunning watch([&] {
        if (paintsBefore < 0) {
            if (mount.WaitUntilFrozen(0)) paintsBefore = painted.paints;
            return false;
        }
        f.Label2()->update();
        if (++checksWhileFrozen < 60) return false;
        sinceStop.start();
        StopBy(f, closeBox);
        return true;
    });
    f.Command1()->click();

    StoppedWhileFrozen(f, watch, sinceStop, mount, source);
    if (QTest::currentTestFailed()) return;
    QVERIFY2(painted.paints > paintsBefore + 10, qPrintable(QString::number(painted.paints)));

    QVERIFY(mount.Thaw());
    const QByteArray partial = ReadTestFile(f.Target(source) + ".pt");
    QVERIFY(partial.size() > 0 && partial.size() < kSize);
    QVERIFY(partial == data.left(partial.size()));
    QVERIFY(!QFileInfo::exists(f.Target(source)));
}

// The share the copy writes to freezes while the copy makes the sub-folder of a job there:
// Stop (or the close box) ends the run within a second, the share still frozen, with the job
// kept and nothing written.
void TestFrozenShareWindow::stopWhileFolderFreezes_data() {
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Stop") << false;
    QTest::newRow("close box") << true;
}

void TestFrozenShareWindow::stopWhileFolderFreezes() {
    QFETCH(bool, closeBox);
    CopyWindowFixture f;
    const QString backing = f.env.makeFolder("backing");
    const QString mnt = f.env.makeFolder("mnt");
    QDir().mkpath(backing + "/out");
    FaultFsMount mount(backing, mnt, {"--freeze-at-folder=/out/sub"});
    if (!mount.mounted()) QSKIP(qPrintable(mount.error()));
    const QString source = f.src + "/file.bin";
    WriteTestFile(source, PatternBytes(4096, 2));
    const QString job = source + "  \\sub/";
    f.w.jobs().AddJob(job, -1, JobList::AddTicked);
    f.Text1()->setText(mnt + "/out");
    f.w.show();

    QElapsedTimer sinceStop;
    WhileRunning watch([&] {
        if (!mount.WaitUntilFrozen(0)) return false;
        sinceStop.start();
        StopBy(f, closeBox);
        return true;
    });
    f.Command1()->click();

    StoppedWhileFrozen(f, watch, sinceStop, mount, job);
    if (QTest::currentTestFailed()) return;
    QVERIFY(mount.Thaw());
    QDirIterator written(backing, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QVERIFY(!written.hasNext());
}

QTEST_MAIN(TestFrozenShareWindow)
#include "test_frozen_share_window.moc"
