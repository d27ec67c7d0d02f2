// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The pending-job store during a copy run: the run's own changes wait in memory and reach
// the file together, while a job added is saved at once, so that a kill at any moment loses
// no job and a finished job comes back at most once as pending.

#include "jobs/pending_job_store.h"
#include "test_env.h"

#include <QThread>
#include <QtTest>

#include <functional>

namespace {

// The jobs as the file holds them now, read by another store on the same file, as the
// next start of the program would after a kill.
QStringList JobsOnDisk(const QString& path) {
    PendingJobStore reader(path);
    reader.LoadPendingJobs();
    return reader.sources().mid(1);
}

using Step = std::function<void(PendingJobStore&)>;

}  // namespace

class StoreDuringRunTest : public QObject {
    Q_OBJECT

  private slots:
    void changesDuringARun_data();
    void changesDuringARun();
    void waitingChangesReachTheFileTogether();
};

void StoreDuringRunTest::changesDuringARun_data() {
    QTest::addColumn<Step>("during");
    QTest::addColumn<QStringList>("onDiskMeanwhile");  // what a kill at this moment leaves
    QTest::addColumn<QStringList>("afterRun");
    const QStringList all{"/a", "/b", "/c"};
    QTest::newRow("removals of finished jobs wait") << Step([](PendingJobStore& s) {
        s.RemovePendingJob("/a");
        s.RemovePendingJob("/c");
    }) << all << QStringList{"/b"};
    QTest::newRow("a job's target waits")
        << Step([](PendingJobStore& s) { s.RecordPendingJob("/b", "/out/b"); }) << all << all;
    QTest::newRow("a job added is saved at once") << Step([](PendingJobStore& s) {
        s.RemovePendingJob("/a");
        s.RecordPendingJob("/d", QString());
    }) << QStringList{"/a", "/b", "/c", "/d"} << QStringList{"/b", "/c", "/d"};
    QTest::newRow("a batch of additions is saved when it ends") << Step([](PendingJobStore& s) {
        StoreBatch batch(s);
        s.RecordPendingJob("/d", QString());
        s.RecordPendingJob("/e", QString());
    }) << QStringList{"/a", "/b", "/c", "/d", "/e"} << QStringList{"/a", "/b", "/c", "/d", "/e"};
    QTest::newRow("a job added again while its removal waits stays")
        << Step([](PendingJobStore& s) {
               s.RemovePendingJob("/b");
               s.RecordPendingJob("/b", QString());
           })
        << QStringList{"/a", "/c", "/b"} << QStringList{"/a", "/c", "/b"};
    QTest::newRow("many removals at once wait too") << Step([](PendingJobStore& s) {
        s.RemovePendingJobs({"/a", "/b"});
    }) << all << QStringList{"/c"};
}

// What the file holds while the run goes on and after it has ended, and that the bytes at
// the end are those of the same changes made one by one outside a run.
void StoreDuringRunTest::changesDuringARun() {
    QFETCH(Step, during);
    QFETCH(QStringList, onDiskMeanwhile);
    QFETCH(QStringList, afterRun);
    TestEnv env;
    const QString path = env.dataHome() + "transact.fmdspec";
    const QString reference = env.dataHome() + "reference.fmdspec";
    for (const QString& file : {path, reference}) {
        PendingJobStore store(file);
        store.LoadPendingJobs();
        for (const QString& job : QStringList{"/a", "/b", "/c"})
            store.RecordPendingJob(job, QString());
    }

    PendingJobStore store(path);
    store.LoadPendingJobs();
    store.BeginRun();
    during(store);
    store.SaveRunChanges();  // too early: nothing has waited a quarter of a second
    QCOMPARE(JobsOnDisk(path), onDiskMeanwhile);
    store.EndRun();
    QCOMPARE(JobsOnDisk(path), afterRun);

    PendingJobStore oneByOne(reference);
    oneByOne.LoadPendingJobs();
    during(oneByOne);
    QCOMPARE(ReadTestFile(path), ReadTestFile(reference));
}

// A quarter of a second after the first waiting change, the next call of SaveRunChanges
// (the copy's next refresh point or the next file) takes them all to the file.
void StoreDuringRunTest::waitingChangesReachTheFileTogether() {
    TestEnv env;
    const QString path = env.dataHome() + "transact.fmdspec";
    PendingJobStore store(path);
    store.LoadPendingJobs();
    for (const QString& job : QStringList{"/a", "/b", "/c"}) store.RecordPendingJob(job, QString());
    store.BeginRun();
    store.RemovePendingJob("/a");
    QThread::msleep(300);
    store.RemovePendingJob("/b");
    store.SaveRunChanges();
    QCOMPARE(JobsOnDisk(path), QStringList{"/c"});
    store.EndRun();
    QCOMPARE(JobsOnDisk(path), QStringList{"/c"});
}

QTEST_GUILESS_MAIN(StoreDuringRunTest)
#include "test_store_during_run.moc"
