// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Adds rows one at a time through AddJob, as a directive file or a drop of many files
// does: ticked, at the top, recorded in the store inside one batch. Then "Remove Selected"
// on 30,000 rows of which every other one is ticked: the rows and their pending jobs.

#include "jobs/job_list.h"
#include "jobs/pending_job_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace {

QString RowText(int i) {
    return QString::fromUtf8("/home/user/Загрузки/папка %1/file_%2.dat")
        .arg(i / 100)
        .arg(i, 6, 10, QChar('0'));
}

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Resident memory of this process in kB.
long ResidentKb() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text)) return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

struct Lists {
    PendingJobStore store;
    JobList list{store};
    explicit Lists(const QString& path) : store(path) { store.LoadPendingJobs(); }
};

// Adds rows in one batch; returns the seconds of the whole run (the final save included)
// and, in lastBlock, the seconds of its last 1,000 rows.
double AddRows(const QString& path, int rows, double* lastBlock = nullptr) {
    QFile::remove(path);
    Lists lists(path);
    QElapsedTimer timer;
    timer.start();
    qint64 blockStart = 0;
    lists.store.BeginBatch();
    for (int i = 0; i < rows; ++i) {
        if (i == rows - 1000) blockStart = timer.nsecsElapsed();
        lists.list.AddJob(RowText(i), 0, JobList::AddTicked);
    }
    if (lastBlock) *lastBlock = (timer.nsecsElapsed() - blockStart) / 1e9;
    lists.store.EndBatch();
    return timer.nsecsElapsed() / 1e9;
}

double Best(int runs, const std::function<double()>& run) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) best = qMin(best, run());
    return best;
}

bool Report(const char* what, double value, double limit, const char* unit) {
    const bool met = value <= limit;
    std::printf("  %-48s %9.3f %-5s (at most %.2f)  %s\n", what, value, unit, limit,
                met ? "ok" : "FAILED");
    return met;
}

// For comparison: the per-row time of inserting rows at the top of a std::vector, which
// moves every row already held, of a QList (Qt 6 keeps room at its front) and of the
// deque the list uses.
struct TopRow {
    QString text;
    bool ticked;
    qint64 ref;
};

// A list of rows ticked and recorded, every other one then unticked again.
std::unique_ptr<Lists> HalfTickedList(const QString& path, int rows) {
    QFile::remove(path);
    auto lists = std::make_unique<Lists>(path);
    lists->store.BeginBatch();
    for (int i = 0; i < rows; ++i) lists->list.AddJob(RowText(i), -1, JobList::AddTicked);
    lists->store.EndBatch();
    for (int row = 1; row < rows; row += 2) lists->list.setTicked(row, false);
    return lists;
}

// Seconds of RemoveSelected on that list, its save included.
double RemoveSelectedSeconds(const QString& path, int rows) {
    const std::unique_ptr<Lists> lists = HalfTickedList(path, rows);
    QElapsedTimer timer;
    timer.start();
    lists->list.RemoveSelected();
    return timer.nsecsElapsed() / 1e9;
}

// The store after RemoveSelected against the store after removing the ticked rows' jobs
// one at a time from the top, each with its own load and save.
bool RemoveSelectedBytesMatchOneByOne(const QString& path, int rows) {
    const std::unique_ptr<Lists> lists = HalfTickedList(path, rows);
    const QString oneByOnePath = path + ".one";
    QFile::remove(oneByOnePath);
    QFile::copy(path, oneByOnePath);
    PendingJobStore oneByOne(oneByOnePath);
    for (int row = 0; row < lists->list.count(); ++row)
        if (lists->list.isTicked(row)) oneByOne.RemovePendingJob(lists->list.textAt(row));
    lists->list.RemoveSelected();
    const QByteArray expected = FileBytes(oneByOnePath);
    return FileBytes(path) == expected && !expected.isEmpty() &&
           lists->store.jobCount() == rows / 2;
}

template <typename Container>
double TopInsertSecondsPerRow(int rows) {
    Container c;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rows; ++i) c.insert(c.begin(), TopRow{RowText(i), true, i});
    return timer.nsecsElapsed() / 1e9 / rows;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.path() + "/transact.fmdspec";
    bool ok = true;
    std::printf("job list: AddJob(text, 0, AddTicked) with the store, in one batch\n");

    // Memory first, in a process that has not yet freed heap for later reuse.
    {
        QFile::remove(path);
        const long before = ResidentKb();
        auto lists = std::make_unique<Lists>(path);
        lists->store.BeginBatch();
        for (int i = 0; i < 30000; ++i) lists->list.AddJob(RowText(i), 0, JobList::AddTicked);
        lists->store.EndBatch();
        const long after = ResidentKb();
        ok &= Report("resident memory growth for 30,000 rows", (after - before) / 1024.0, 30, "MB");
    }

    const double small = Best(3, [&] { return AddRows(path, 1000); }) / 1000;
    double lastBlock = 0;
    const double large = Best(3,
                              [&] {
                                  double block = 0;
                                  const double total = AddRows(path, 30000, &block);
                                  lastBlock = block;
                                  return total;
                              }) /
                         30000;
    std::printf("  per row, 1,000 rows:            %8.2f us\n", small * 1e6);
    std::printf("  per row, 30,000 rows:           %8.2f us\n", large * 1e6);
    std::printf("  per row, rows 29,001 to 30,000: %8.2f us\n", lastBlock / 1000 * 1e6);
    ok &= Report("per-row time at 30,000 / at 1,000", large / small, 2, "");
    ok &= Report("last 1,000 rows of 30,000 / first 1,000 rows", lastBlock / 1000 / small, 2, "");

    // One by one reads and writes the whole file per row, so it is compared on fewer rows.
    constexpr int kCompared = 2000;
    QFile::remove(path);
    {
        Lists lists(path);
        for (int i = 0; i < kCompared; ++i) lists.list.AddJob(RowText(i), 0, JobList::AddTicked);
    }
    const QByteArray oneByOne = FileBytes(path);
    AddRows(path, kCompared);
    const bool same = FileBytes(path) == oneByOne && !oneByOne.isEmpty();
    std::printf("  store bytes, batch vs one by one (%d rows, %lld bytes): %s\n", kCompared,
                qint64(oneByOne.size()), same ? "identical" : "DIFFERENT");
    ok &= same;

    std::printf("job list: Remove Selected, every other row of the list ticked\n");
    const double removeSmall = Best(3, [&] { return RemoveSelectedSeconds(path, 2000); });
    const double removeLarge = Best(3, [&] { return RemoveSelectedSeconds(path, 30000); });
    std::printf("  1,000 of 2,000 rows:            %8.3f s\n", removeSmall);
    ok &= Report("15,000 of 30,000 rows with their pending jobs", removeLarge, 1, "s");
    ok &= Report("per removed row at 30,000 / at 2,000",
                 (removeLarge / 15000) / (removeSmall / 1000), 2, "");
    const bool removedSame = RemoveSelectedBytesMatchOneByOne(path, kCompared);
    std::printf("  store bytes, Remove Selected vs one by one (%d rows): %s\n", kCompared,
                removedSame ? "identical" : "DIFFERENT");
    ok &= removedSame;

    std::printf(
        "  for comparison, 30,000 inserts at the top, per row: std::vector %.2f us, QList %.2f "
        "us, std::deque %.2f us\n",
        TopInsertSecondsPerRow<std::vector<TopRow>>(30000) * 1e6,
        TopInsertSecondsPerRow<QList<TopRow>>(30000) * 1e6,
        TopInsertSecondsPerRow<std::deque<TopRow>>(30000) * 1e6);
    return ok ? 0 : 1;
}
