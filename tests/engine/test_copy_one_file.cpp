// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/path_helpers.h"
#include "engine/block_transfer.h"
#include "fs_fixtures.h"
#include "lock_holder.h"
#include "recording_host.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

#include <memory>

namespace {

// Runs the engine's copy of one file on real files in a private folder and checks the whole
// outcome: status lines, row calls, bytes on disk, open handles and whether the job is still
// pending. A test writes the source and any existing target or partial file, sets options and
// hooks on the rig, then calls rig.Copy and looks at what is left. The hooks are the way into a
// running copy: they fire from the engine's own calls to the host, so a test picks the moment of a
// stop, an answer or a change on disk by yield number or status line.
constexpr RowRef kRow = CopyRig::kRow;

// The source, target and partial paths of one job in a rig's folder.
struct JobPaths {
    QString source;
    QString target;
    QString partial;
};

// Makes the two folders but neither file, so a test that writes no source has a missing one, and
// an empty target folder afterwards proves that no partial file was left. For a.bin the partial
// path ends in dst/a.bin.pt.
JobPaths PathsFor(const CopyRig& rig, const QString& name) {
    const QString source = rig.env.makeFolder("src") + "/" + name;
    const QString target = rig.env.makeFolder("dst") + "/" + name;
    return {source, target, target + ".pt"};
}

// Status lines of a table with {source}, {target}, {partial} and {name} standing for the
// job's paths.
QStringList Expanded(const QStringList& lines, const JobPaths& job) {
    QStringList out;
    // The replacements run one after another on the same string, so text put in by an earlier one
    // is searched by the later ones. That works as long as the paths hold no braces. A line
    // without a placeholder comes out unchanged.
    for (QString line : lines) {
        line.replace("{source}", job.source);
        line.replace("{partial}", job.partial);
        line.replace("{target}", job.target);
        line.replace("{name}", FileNameOf(job.source));
        out << line;
    }
    return out;
}

}  // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the slot of
// the same name, which then runs once for each row. The tests build their own CopyRig inside the
// slot, so no file, option or pending job carries over from one row to the next.
class CopyOneFileTest : public QObject {
    Q_OBJECT

  private slots:
    void resumeRuleAndBlockLayout_data();
    void resumeRuleAndBlockLayout();
    void oneBlockPerSpeedTick();
    void breakStopsTheCopy_data();
    void breakStopsTheCopy();
    void existingTargetQuestion_data();
    void existingTargetQuestion();
    void forAllAnswerCoversLaterFiles();
    void sameFileRefused_data();
    void sameFileRefused();
    void namesDifferingInCaseAreOtherFiles_data();
    void namesDifferingInCaseAreOtherFiles();
    void otherNameOfSourceRefused_data();
    void otherNameOfSourceRefused();
    void folderAsSourceRefused();
    void unreadableSourceRefused_data();
    void unreadableSourceRefused();
    void sourceGoneAfterMeasuring();
    void channelLeftOpenEndsTheProgram();
    void targetFolderCannotBeLookedAt_data();
    void targetFolderCannotBeLookedAt();
    void nameWithoutRoomForThePartialName_data();
    void nameWithoutRoomForThePartialName();
    void unusualNamesAreCopied_data();
    void unusualNamesAreCopied();
    void sourceChangesDuringTheCopy_data();
    void sourceChangesDuringTheCopy();
    void finalRenameRefused_data();
    void finalRenameRefused();
};

// Block positions are 1-based: 1300 bytes at 512 go to 1, 513 and 1025, the last block holding 276
// bytes. In the da column 2 rewrites, 3 resumes and 4 skips an existing file; 0 stands in the rows
// that have none. kept is -1 where no result is made.
void CopyOneFileTest::resumeRuleAndBlockLayout_data() {
    QTest::addColumn<int>("sourceSize");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("partialSize");  // -1: no partial file
    QTest::addColumn<int>("targetSize");   // -1: no complete target
    QTest::addColumn<int>("da");
    QTest::addColumn<QStringList>("status");
    QTest::addColumn<int>("refreshes");
    QTest::addColumn<int>("kept");  // bytes of the existing file kept in the result
    QTest::addColumn<QString>("outcome");

    const QStringList copied = {"{name}", "Файл скопирован!"};
    // The question names the existing file: the complete target keeps its own name.
    const QString exists = "{partial} существует!";
    const QString targetExists = "{target} существует!";
    const QStringList resumed = {exists, "Докачиваем {name}", "Файл скопирован!"};
    const QStringList targetResumed = {targetExists, "Докачиваем {name}", "Файл скопирован!"};
    const QStringList rewritten = {exists, "Перезаписываем {name}", "Файл скопирован!"};
    const QStringList targetRewritten = {targetExists, "Перезаписываем {name}", "Файл скопирован!"};

    QTest::newRow("1300 bytes at 512: blocks at 1, 513 and a short one at 1025")
        << 1300 << 512 << -1 << -1 << 0 << copied << 1 << 0 << "copied";
    // No block is moved, so no refresh point comes, yet an empty target must appear and the job
    // must end as done.
    QTest::newRow("empty source") << 0 << 512 << -1 << -1 << 0 << copied << 0 << 0 << "copied";
    QTest::newRow("a multiple of the block size")
        << 2048 << 512 << -1 << -1 << 0 << copied << 1 << 0 << "copied";
    // Refresh points fall after block 0 and then one interval apart: 600 blocks at an interval of
    // 256 give them at blocks 0, 256 and 512. The next row has 21 blocks, the last of 5 bytes, and
    // an interval of 8, so they come at blocks 0, 8 and 16.
    QTest::newRow("a refresh point every 256 blocks")
        << 512 * 600 << 512 << -1 << -1 << 0 << copied << 3 << 0 << "copied";
    QTest::newRow("32 KiB blocks, a refresh point every 8")
        << 32768 * 20 + 5 << 32768 << -1 << -1 << 0 << copied << 3 << 0 << "copied";
    // 1000 rounds down to one block of 512, so copying goes on at position 513 and bytes 512 to
    // 999 of the partial file are written over. Block 0 is not copied again, and the refresh point
    // a fresh copy has there does not come: hence 0 refreshes.
    QTest::newRow("resume of 1000 bytes of 5000 starts at 513")
        << 5000 << 512 << 1000 << -1 << 3 << resumed << 0 << 512 << "copied";
    // 5000 rounds down to nine blocks, 4608 bytes, so the last 392 bytes are copied again although
    // the file already has the full size.
    QTest::newRow("resume of a partial file as large as the source")
        << 5000 << 512 << 5000 << -1 << 3 << resumed << 0 << 4608 << "copied";
    // A partial file longer than the source cannot be the beginning of it, so nothing is written
    // to it and the job stays pending.
    QTest::newRow("resume of a partial file larger than the source")
        << 5000 << 512 << 6000 << -1 << 3
        << QStringList{exists, "Новый размер, пропускаем {source}"} << 0 << -1 << "refused";
    QTest::newRow("complete target, resume: the short block again")
        << 1300 << 512 << -1 << 1300 << 3 << targetResumed << 0 << 1024 << "copied";
    // 1024 is two whole blocks, so the resume point is the source's end and no byte is left to
    // copy.
    QTest::newRow("complete target of a multiple, resume: the rename alone")
        << 1024 << 512 << -1 << 1024 << 3 << targetResumed << 0 << 1024 << "copied";
    QTest::newRow("smaller target of a larger source, resume: appended")
        << 5000 << 512 << -1 << 1000 << 3 << targetResumed << 0 << 512 << "copied";
    QTest::newRow("target larger than the source, resume: refused, the target keeps its name")
        << 1300 << 512 << -1 << 3000 << 3
        << QStringList{targetExists, "Новый размер, пропускаем {source}"} << 0 << -1 << "refused";
    QTest::newRow("complete target, skip")
        << 1300 << 512 << -1 << 1300 << 4 << QStringList{targetExists} << 0 << -1 << "skipped";
    QTest::newRow("lone partial file, skip")
        << 1300 << 512 << 1000 << -1 << 4 << QStringList{exists} << 0 << -1 << "skipped";
    QTest::newRow("lone partial file larger than the source, rewrite")
        << 1300 << 512 << 3000 << -1 << 2 << rewritten << 1 << 0 << "copied";
    QTest::newRow("complete target, rewrite")
        << 1300 << 512 << -1 << 5000 << 2 << targetRewritten << 1 << 0 << "copied";
}

void CopyOneFileTest::resumeRuleAndBlockLayout() {
    QFETCH(int, sourceSize);
    QFETCH(int, blockSize);
    QFETCH(int, partialSize);
    QFETCH(int, targetSize);
    QFETCH(int, da);
    QFETCH(QStringList, status);
    QFETCH(int, refreshes);
    QFETCH(int, kept);
    QFETCH(QString, outcome);

    CopyRig rig;
    rig.UseBlockSize(blockSize);
    rig.options.DA = qint16(da);
    const JobPaths job = PathsFor(rig, "file.bin");
    const QByteArray source = PatternBytes(sourceSize, 1);
    WriteTestFile(job.source, source);
    // Existing data differs from the source everywhere but in the block a resume compares,
    // so kept bytes show.
    QByteArray existing =
        targetSize >= 0 ? PatternBytes(targetSize, 3) : PatternBytes(qMax(partialSize, 0), 2);
    // For 5000 existing bytes at 512 the compared block is bytes 4096 to 4607. Bytes 0 to 4095
    // keep the older pattern, and finding them in the result proves that they were not copied
    // again. The rewrite and skip rows use the older data unaltered.
    if (da == kActionResume) existing = WithResumeBlockOf(existing, source, blockSize);
    if (partialSize >= 0) WriteTestFile(job.partial, existing);
    if (targetSize >= 0) WriteTestFile(job.target, existing);

    rig.Copy(job.source, job.target);

    QCOMPARE(rig.host.statusLines, Expanded(status, job));
    QCOMPARE(rig.host.icons.size(), refreshes);
    // The rows with an existing file set a default action, which must settle the matter without
    // the question.
    QCOMPARE(rig.host.questions, 0);
    QVERIFY(!rig.state.sourceHandle.isOpen());
    QVERIFY(!rig.state.targetHandle.isOpen());
    if (outcome == "copied") {
        QCOMPARE(ReadTestFile(job.target), existing.left(kept) + source.mid(kept));
        QCOMPARE(platform::FileState(job.partial), -1);
        QCOMPARE(rig.host.removed, QList<RowRef>{kRow});
        QVERIFY(rig.host.unticked.isEmpty());
        // JobPending loads the stored jobs again before it looks, so this does not rest on what
        // the store happened to hold in memory.
        QVERIFY(!rig.JobPending(job.source));
        QCOMPARE(rig.host.progressShown, (QList<bool>{true, false}));
        QCOMPARE(rig.host.progressWidths, (QList<int>{300, 0}));
        QCOMPARE(rig.host.topOffers.size(), 1);
        // The state outlives the file: a later copy in the same rig would start from whatever
        // count was left here.
        QCOMPARE(rig.state.bytesDone, 0.0);
        if (refreshes > 0) QCOMPARE(rig.host.icons.first(), job.source + " - 0 %");
        return;
    }
    // A refusal or a skip comes before the progress bar is shown. The row is unticked instead of
    // removed and the job is kept, so it can be run again.
    QCOMPARE(rig.host.unticked, QList<RowRef>{kRow});
    QVERIFY(rig.host.removed.isEmpty());
    QVERIFY(rig.JobPending(job.source));
    QVERIFY(rig.host.progressShown.isEmpty());
    // The skip text is set in the state without being sent through ShowStatus, which is why the
    // skip rows expect a single status line.
    if (outcome == "skipped") QCOMPARE(rig.state.statusText, "Пропускаем file.bin");
    // Skipped or refused: the existing file was never moved, and stays as it was under its
    // own name.
    QCOMPARE(ReadTestFile(targetSize >= 0 ? job.target : job.partial), existing);
    QCOMPARE(platform::KindOfName(targetSize >= 0 ? job.partial : job.target),
             platform::NameKind::Missing);
}

// With a speed limit below one block the loop yields after every block and waits,
// yielding, until the speed tick renews the quota: exactly one block per tick.
void CopyOneFileTest::oneBlockPerSpeedTick() {
    CopyRig rig;
    const JobPaths job = PathsFor(rig, "limited.bin");
    WriteTestFile(job.source, PatternBytes(1300));
    rig.state.speedLimit = 100;
    QList<double> waited;  // bytesDone seen at each yield while the quota is used up
    QList<qint64> sizes;   // the partial file's size at the same moments
    int seen = 0;
    // Yields at which the quota is free, at the start and at the refresh point, pass unrecorded.
    // Clearing the flag and the counter plays the part of the speed tick; the copy has no timer
    // here, so without it the wait would never end.
    rig.host.onYield = [&](int) {
        if (!rig.state.quotaReached) return;
        waited << rig.state.bytesDone;
        sizes << QFileInfo(job.partial).size();
        if (++seen % 2 == 0) {  // the speed tick comes at every second wait
            rig.state.quotaReached = false;
            rig.state.quotaCounter = 0;
        }
    };
    rig.Copy(job.source, job.target);

    // 1300 bytes are two blocks of 512 and a tail of 276. Each full block is followed by two
    // waits, which gives 512 twice and 1024 twice; the tail ends the copy with no wait. The
    // matching sizes on disk show that a block is written before its wait begins.
    QCOMPARE(waited, (QList<double>{512, 512, 1024, 1024}));
    QCOMPARE(sizes, (QList<qint64>{512, 512, 1024, 1024}));
    QCOMPARE(rig.host.icons, QStringList{job.source + " - 0 %"});
    QCOMPARE(rig.host.yields, 1 + 2 + 1 + 2);  // start, block 0, refresh point, block 1
    QCOMPARE(ReadTestFile(job.target), PatternBytes(1300));
}

// Both rows stop at yield 2. Without a limit that is the refresh point after block 0; with a limit
// of 1 it is the first wait for the quota, after the same block. Either way 512 bytes have been
// written.
void CopyOneFileTest::breakStopsTheCopy_data() {
    QTest::addColumn<int>("speedLimit");
    QTest::newRow("at a refresh point") << 0;
    QTest::newRow("while waiting for the quota") << 1;
}

// Stop pressed during the copy: the next yield ends it, and the partial file and the
// pending job stay for a later resume.
void CopyOneFileTest::breakStopsTheCopy() {
    QFETCH(int, speedLimit);
    CopyRig rig;
    const JobPaths job = PathsFor(rig, "stopped.bin");
    WriteTestFile(job.source, PatternBytes(5000));
    rig.state.speedLimit = speedLimit;
    rig.host.onYield = [&](int n) {
        if (n == 2) rig.state.breakFlag = true;
    };
    rig.Copy(job.source, job.target);

    QCOMPARE(rig.host.yields, 2);
    QCOMPARE(rig.host.statusLines, (QStringList{"stopped.bin", "Процесс копирования прерван!"}));
    QCOMPARE(ReadTestFile(job.partial), PatternBytes(5000).left(512));
    QCOMPARE(platform::FileState(job.target), -1);
    // A stop is neither a success nor a refusal: the row stays in the list with its tick.
    QVERIFY(rig.host.unticked.isEmpty());
    QVERIFY(rig.host.removed.isEmpty());
    QVERIFY(rig.JobPending(job.source));
    QCOMPARE(rig.host.progressShown, (QList<bool>{true, false}));
    QVERIFY(!rig.state.sourceHandle.isOpen());
    QVERIFY(!rig.state.targetHandle.isOpen());
}

// action is what the answer sets for this file: 0 skips, 1 rewrites, 2 resumes. forAll is what it
// sets for later files: 0 leaves them open, 2 rewrites, 3 resumes, 4 skips. The two scales differ,
// so the values cannot be swapped. With 1000 existing bytes and blocks of 512 a resume keeps 512.
void CopyOneFileTest::existingTargetQuestion_data() {
    QTest::addColumn<QString>("existing");  // "partial" or "target": the file asked about
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("forAll");
    QTest::addColumn<int>("kept");  // -1: skipped
    for (const char* existing : {"partial", "target"}) {
        const QString e = QString::fromLatin1(existing);
        const auto row = [&](const char* name) { return qPrintable(e + ": " + name); };
        QTest::newRow(row("rewrite")) << e << true << 1 << 0 << 0;
        QTest::newRow(row("resume")) << e << true << 2 << 0 << 512;
        QTest::newRow(row("skip")) << e << true << 0 << 0 << -1;
        QTest::newRow(row("rewrite all")) << e << true << 1 << 2 << 0;
        QTest::newRow(row("resume all")) << e << true << 2 << 3 << 512;
        QTest::newRow(row("skip all")) << e << true << 0 << 4 << -1;
        QTest::newRow(row("closed without an answer")) << e << false << 0 << 0 << -1;
    }
}

// The question shows the existing file under its own name, and nothing has moved while
// it waits: a run that ends meanwhile leaves the user's target where it was.
void CopyOneFileTest::existingTargetQuestion() {
    QFETCH(QString, existing);
    QFETCH(bool, answered);
    QFETCH(int, action);
    QFETCH(int, forAll);
    QFETCH(int, kept);
    CopyRig rig;
    const JobPaths job = PathsFor(rig, "asked.bin");
    const QString asked = existing == "target" ? job.target : job.partial;
    const QString other = existing == "target" ? job.partial : job.target;
    WriteTestFile(job.source, PatternBytes(3000, 1));
    const QByteArray askedData =
        WithResumeBlockOf(PatternBytes(1000, 2), PatternBytes(3000, 1), 512);
    WriteTestFile(asked, askedData);
    // Holds the state as it was while the question was open. The engine goes on working with the
    // original, so these values could not be read from it after the copy.
    CopyState seen;
    bool unmoved = false;
    rig.host.answer = [&](CopyState& state) {
        seen = state;
        unmoved = ReadTestFile(asked) == askedData &&
                  platform::KindOfName(other) == platform::NameKind::Missing;
        // Leaving targetAction untouched is how a dialog closed without a choice looks to the
        // engine, and the expected result is a skip.
        if (!answered) return;
        if (forAll != 0) state.defaultActionAll = qint16(forAll);
        state.targetAction = action;
    };
    rig.Copy(job.source, job.target);

    QCOMPARE(rig.host.questions, 1);
    QVERIFY(unmoved);
    // An answer for one file must leave this at 0; otherwise it would decide for later files too.
    QCOMPARE(rig.state.defaultActionAll, qint16(forAll));
    QCOMPARE(seen.dialogSource, job.source);
    QCOMPARE(seen.dialogPartial, asked);
    QCOMPARE(seen.dialogSourceSize, 3000.0);
    QCOMPARE(seen.partialSize, 1000.0);
    QVERIFY(seen.sourceHandle.isOpen());  // nobody may change the source meanwhile
    QCOMPARE(rig.host.statusLines.first(), asked + " существует!");
    if (kept < 0) {
        QCOMPARE(ReadTestFile(asked), askedData);
        QCOMPARE(platform::KindOfName(other), platform::NameKind::Missing);
        QCOMPARE(rig.host.unticked, QList<RowRef>{kRow});
        QVERIFY(rig.JobPending(job.source));
        return;
    }
    const QByteArray expected = askedData.left(kept) + PatternBytes(3000, 1).mid(kept);
    QCOMPARE(ReadTestFile(job.target), expected);
    QCOMPARE(platform::KindOfName(job.partial), platform::NameKind::Missing);
    QCOMPARE(rig.host.statusLines.last(), "Файл скопирован!");
}

// "Skip all" on the first of three existing targets: the other two are skipped without a
// question, and the targets keep their names and data.
void CopyOneFileTest::forAllAnswerCoversLaterFiles() {
    // One rig serves all three files because the for-all choice lives in its CopyState; with a new
    // rig for each file the question would come again. The answer sets both fields: targetAction
    // for the file at hand, defaultActionAll for those after it.
    CopyRig rig;
    rig.host.answer = [](CopyState& state) {
        state.defaultActionAll = kActionSkip;
        state.targetAction = 0;
    };
    for (const QString name : {"a.bin", "b.bin", "c.bin"}) {
        const JobPaths job = PathsFor(rig, name);
        WriteTestFile(job.source, PatternBytes(2000, 1));
        WriteTestFile(job.target, PatternBytes(2000, 2));
        rig.Copy(job.source, job.target);
        QCOMPARE(ReadTestFile(job.target), PatternBytes(2000, 2));
        QCOMPARE(platform::FileState(job.partial), -1);
        QCOMPARE(rig.state.statusText, "Пропускаем " + name);
    }
    QCOMPARE(rig.host.questions, 1);
    QCOMPARE(rig.host.unticked.size(), 3);
}

void CopyOneFileTest::sameFileRefused_data() {
    QTest::addColumn<QString>("targetName");
    QTest::newRow("the same path") << "Data.bin";
}

void CopyOneFileTest::sameFileRefused() {
    QFETCH(QString, targetName);
    CopyRig rig;
    const QString folder = rig.env.makeFolder("files");
    const QString source = folder + "/Data.bin";
    WriteTestFile(source, PatternBytes(700));
    rig.Copy(source, folder + "/" + targetName);

    QCOMPARE(rig.host.statusLines, QStringList{"Не могу скопировать файл сам в себя!"});
    QCOMPARE(rig.host.unticked, QList<RowRef>{kRow});
    QVERIFY(!rig.JobPending(source));
    QCOMPARE(ReadTestFile(source), PatternBytes(700));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"Data.bin"});
}

void CopyOneFileTest::namesDifferingInCaseAreOtherFiles_data() {
    QTest::addColumn<QString>("source");  // below the rig's root
    QTest::addColumn<QString>("target");
    QTest::newRow("the same folder, the name in other letter case") << "files/Data.bin"
                                                                    << "files/dATA.BIN";
    QTest::newRow("into a folder whose name differs in case") << "a/Report.txt"
                                                              << "A/Report.txt";
    QTest::newRow("Cyrillic letters in other case") << "files/Отчёт.txt"
                                                    << "files/ОТЧЁТ.txt";
}

// A name is its exact bytes: names that differ only in letter case are two files, and the
// copy is made.
void CopyOneFileTest::namesDifferingInCaseAreOtherFiles() {
    QFETCH(QString, source);
    QFETCH(QString, target);
    CopyRig rig;
    source = rig.env.root() + "/" + source;
    target = rig.env.root() + "/" + target;
    WriteTestFile(source, PatternBytes(700));
    // The second row needs this: the folder A does not exist beside a, and the copy does not make
    // missing folders. The rows count on a file system that tells letter case apart; elsewhere
    // source and target would be one file.
    QDir().mkpath(QFileInfo(target).path());
    rig.Copy(source, target);

    QCOMPARE(rig.host.statusLines, (QStringList{FileNameOf(source), "Файл скопирован!"}));
    QCOMPARE(ReadTestFile(source), PatternBytes(700));
    QCOMPARE(ReadTestFile(target), PatternBytes(700));
    QVERIFY(!platform::SameFile(source, target));
    QVERIFY(!rig.JobPending(source));
}

void CopyOneFileTest::otherNameOfSourceRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a link to the source") << "symlink";
    QTest::newRow("a hard link") << "hardlink";
    QTest::newRow("a path through a dot folder") << "dot";
}

// With "rewrite" as the default action, a target that is the source under another name
// must never be renamed, deleted or written.
void CopyOneFileTest::otherNameOfSourceRefused() {
    QFETCH(QString, kind);
    CopyRig rig;
    // Rewrite goes ahead without a question, so the same-file check is all that stands between
    // this copy and the source's own data.
    rig.options.DA = kActionRewrite;
    const QString folder = rig.env.makeFolder("files");
    const QString source = folder + "/Data.bin";
    WriteTestFile(source, PatternBytes(700));
    const QString out = rig.env.makeFolder("out");
    QString target = out + "/Data.bin";
    // Comparing the paths as text would catch none of the three kinds. The two links lie in
    // another folder, and the dot path is spelled differently although it leads to the same file.
    if (kind == "symlink") QVERIFY(QFile::link(source, target));
    if (kind == "hardlink")
        QVERIFY(::link(QFile::encodeName(source).constData(), QFile::encodeName(target)) == 0);
    if (kind == "dot") target = folder + "/./Data.bin";
    rig.Copy(source, target);

    QCOMPARE(rig.host.statusLines, QStringList{"Не могу скопировать файл сам в себя!"});
    QCOMPARE(rig.host.unticked, QList<RowRef>{kRow});
    QCOMPARE(ReadTestFile(source), PatternBytes(700));
    QCOMPARE(ReadTestFile(target), PatternBytes(700));
    QVERIFY(!QFileInfo::exists(target + ".pt"));
}

// A folder is turned away before the first yield and its job is dropped, unlike a missing or
// locked file, whose job stays for a later run.
void CopyOneFileTest::folderAsSourceRefused() {
    CopyRig rig;
    const QString source = rig.env.makeFolder("a folder");
    const QString target = rig.env.makeFolder("dst") + "/a folder";
    rig.Copy(source, target);

    QCOMPARE(rig.host.statusLines, QStringList{source + " папка или заблокирован, пропускаем"});
    QCOMPARE(rig.host.unticked, QList<RowRef>{kRow});
    QVERIFY(!rig.JobPending(source));
    QCOMPARE(rig.host.yields, 0);
    QVERIFY(!QFileInfo::exists(target) && !QFileInfo::exists(target + ".pt"));
}

void CopyOneFileTest::unreadableSourceRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("status");
    QTest::newRow("missing") << "missing"
                             << "Ошибка чтения данных {source}, пропускаем!";
    QTest::newRow("held by another program") << "held"
                                             << "Файл {source} заблокирован!";
}

void CopyOneFileTest::unreadableSourceRefused() {
    QFETCH(QString, kind);
    QFETCH(QString, status);
    CopyRig rig;
    const JobPaths job = PathsFor(rig, "source.bin");
    // Declared outside the branch so that the lock lasts through rig.Copy. holding() is checked
    // first, because without the lock the file would simply be copied and the test would fail for
    // the wrong reason.
    std::unique_ptr<LockHolder> holder;
    if (kind == "held") {
        WriteTestFile(job.source, PatternBytes(900));
        holder = std::make_unique<LockHolder>(job.source);
        QVERIFY(holder->holding());
    }
    rig.Copy(job.source, job.target);

    QCOMPARE(rig.host.statusLines, Expanded({status}, job));
    QCOMPARE(rig.host.unticked, QList<RowRef>{kRow});
    QVERIFY(rig.JobPending(job.source));
    QVERIFY(QDir(QFileInfo(job.target).path()).isEmpty());
    QVERIFY(!rig.state.sourceHandle.isOpen());
}

// The source is closed while the existing file is measured; when it cannot be opened
// again the copy does not go on, and the target was never moved.
void CopyOneFileTest::sourceGoneAfterMeasuring() {
    CopyRig rig;
    rig.options.DA = kActionResume;
    const JobPaths job = PathsFor(rig, "vanishing.bin");
    WriteTestFile(job.source, PatternBytes(3000, 1));
    WriteTestFile(job.target, PatternBytes(1000, 2));
    // The host runs this hook before it returns to the engine, so the source is gone before it is
    // opened again. On Linux a removed file can still be read through a handle that is already
    // open, so the expected error depends on the source being opened a second time by name.
    rig.host.onStatus = [&](const QString& line) {
        if (line.endsWith("существует!")) QFile::remove(job.source);
    };
    rig.Copy(job.source, job.target);

    QCOMPARE(rig.host.statusLines,
             Expanded({"{target} существует!", "Ошибка чтения данных {source}, пропускаем!"}, job));
    QCOMPARE(ReadTestFile(job.target), PatternBytes(1000, 2));
    QCOMPARE(platform::FileState(job.partial), -1);
    QCOMPARE(rig.host.unticked, QList<RowRef>{kRow});
    QVERIFY(rig.JobPending(job.source));
    QVERIFY(!rig.state.sourceHandle.isOpen());
}

// A separate BlockTransfer opens the source on the rig's own state, so the copy starts with
// sourceHandle in use. The recording host just notes InternalErrorExit and returns, where a real
// window would end the program; rig.Copy must therefore come back by itself, with the handle
// closed and no partial file made.
void CopyOneFileTest::channelLeftOpenEndsTheProgram() {
    CopyRig rig;
    const JobPaths job = PathsFor(rig, "source.bin");
    WriteTestFile(job.source, PatternBytes(900));
    BlockTransfer io(rig.state, rig.options, rig.host);
    QVERIFY(io.OpenSourceExclusive(job.source));
    rig.Copy(job.source, job.target);

    QVERIFY(rig.host.internalError);
    QVERIFY(rig.host.statusLines.isEmpty());
    QVERIFY(!rig.state.sourceHandle.isOpen());
    QCOMPARE(platform::FileState(job.partial), -1);
}

void CopyOneFileTest::targetFolderCannotBeLookedAt_data() {
    QTest::addColumn<QString>("targetName");  // below the rig's root
    // PATH_MAX is 4096 with its terminating NUL: the target path fits but the partial
    // file's path (".pt" more) does not.
    const QString deep = QString("d").repeated(200) + "/";
    // 19 folders of 201 characters each, slash included, and the 5 of "long/" make 3824
    // characters. The "@" in the row marks a name that is filled in once the length of the rig's
    // root is known.
    const QString longFolder = "long/" + deep.repeated(19);
    QTest::newRow("missing folder") << "missing/target.bin";
    QTest::newRow("a file in place of the folder") << "plain.txt/target.bin";
    QTest::newRow("partial path at PATH_MAX") << longFolder + "@";
}

void CopyOneFileTest::targetFolderCannotBeLookedAt() {
    QFETCH(QString, targetName);
    CopyRig rig;
    const QString source = rig.env.makeFolder("src") + "/source.bin";
    WriteTestFile(source, PatternBytes(900));
    WriteTestFile(rig.env.root() + "/plain.txt", "plain");
    QString target = rig.env.root() + "/" + targetName;
    if (target.endsWith("@")) {
        // Fill the name so that the target path is 4093 characters long.
        target.chop(1);
        QVERIFY(QDir().mkpath(target));
        // The last name gets what is left of 4093: 268 characters less the length of the root.
        // With a root shorter than 16 characters it would exceed 252, and the partial name would
        // break the limit for one name as well as the limit for the path.
        target += QString("t").repeated(4093 - target.size());
        QCOMPARE(target.size(), 4093);
    }
    QDir().mkpath(rig.env.root() + "/dst");
    rig.Copy(source, target);

    QCOMPARE(rig.host.statusLines, QStringList{"Не могу записать в " + target + ".pt"});
    QCOMPARE(rig.host.unticked, QList<RowRef>{kRow});
    // These cases keep the job pending, whereas a name too long for its partial name drops it.
    QVERIFY(rig.JobPending(source));
    QVERIFY(!rig.state.sourceHandle.isOpen());
    QCOMPARE(ReadTestFile(rig.env.root() + "/plain.txt"), QByteArray("plain"));
}

// The limit counts bytes, not letters. 253 + 3 is 256, one too many. 127 Cyrillic letters take two
// bytes each in UTF-8, so their partial name needs 254 + 3 = 257 bytes although it has just 130
// characters.
void CopyOneFileTest::nameWithoutRoomForThePartialName_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("253 bytes") << QString("n").repeated(253);
    QTest::newRow("255 bytes") << QString("n").repeated(255);
    QTest::newRow("127 Cyrillic letters: 254 bytes") << QString("ж").repeated(127);
}

// NAME_MAX is 255: the name fits, its partial name (".pt" more) does not, so it can never
// be copied. The row is unticked with a clear line, and the job is dropped: no partial
// file of it can exist, so a later run would have nothing to resume and only fail again.
void CopyOneFileTest::nameWithoutRoomForThePartialName() {
    QFETCH(QString, name);
    CopyRig rig;
    const JobPaths job = PathsFor(rig, name);
    WriteTestFile(job.source, PatternBytes(900));
    rig.Copy(job.source, job.target);

    QCOMPARE(rig.host.statusLines,
             QStringList{"Слишком длинное имя файла, пропускаем " + job.source});
    QCOMPARE(rig.host.unticked, QList<RowRef>{kRow});
    QVERIFY(!rig.JobPending(job.source));
    QVERIFY(QDir(QFileInfo(job.target).path()).isEmpty());
    QCOMPARE(ReadTestFile(job.source), PatternBytes(900));
    QVERIFY(!rig.state.sourceHandle.isOpen());
}

// Names that a shell, a path splitter or a line-based list could take apart: leading blanks,
// quotes, a leading dash, a backslash, a line break. 252 bytes is the longest name whose partial
// name still fits, as 252 + 3 = 255.
void CopyOneFileTest::unusualNamesAreCopied_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::newRow("blanks") << "  two  blanks .txt"
                            << "a folder with blanks";
    QTest::newRow("quotes") << "say \"cheese\" and 'hi'.txt"
                            << "\"quoted\"";
    QTest::newRow("Cyrillic") << "Отчёт за квартал.docx"
                              << "Документы";
    QTest::newRow("shell characters") << "-x $HOME `id` ; & | * ?.bin"
                                      << "$(id)";
    QTest::newRow("backslash and line break") << "back\\slash\nline"
                                              << "odd\\folder";
    QTest::newRow("name at NAME_MAX, partial just fits") << QString("n").repeated(252) << "dst";
    QTest::newRow("source name at NAME_MAX") << QString("s").repeated(255) << "dst";
}

void CopyOneFileTest::unusualNamesAreCopied() {
    QFETCH(QString, name);
    QFETCH(QString, folder);
    CopyRig rig;
    const QString source = rig.env.makeFolder("src") + "/" + name;
    // The source needs no partial name and may use all 255 bytes, while its target is cut to 252
    // to leave room for ".pt". size() counts UTF-16 units, which equal bytes here because the long
    // names are ASCII.
    const QString targetName = name.size() > 252 ? name.left(252) : name;
    const QString target = rig.env.makeFolder(folder) + "/" + targetName;
    WriteTestFile(source, PatternBytes(1300));
    rig.Copy(source, target);

    QCOMPARE(rig.host.statusLines, (QStringList{name, "Файл скопирован!"}));
    QCOMPARE(ReadTestFile(target), PatternBytes(1300));
    QVERIFY(!rig.JobPending(source));
    // The offer carries the source's name, which in the 255-byte row differs from the shortened
    // target name.
    QCOMPARE(rig.host.topOffers.first().first, name);
}

// The change comes at one of three moments: after block 0, while the question holds the source
// open, or while the source is closed. chmod alters neither size nor content nor modification
// time, just the status-change time, so comparing the first three would miss it. Reading touches
// at most the access time and must not count as a change.
void CopyOneFileTest::sourceChangesDuringTheCopy_data() {
    QTest::addColumn<QString>("change");  // what another program does to the source
    QTest::addColumn<QString>("when");    // "refresh point", "question" or "measuring"
    QTest::addColumn<bool>("copied");
    QTest::newRow("read by another program: copied") << "read"
                                                     << "refresh point" << true;
    QTest::newRow("shrinks") << "cut"
                             << "refresh point" << false;
    QTest::newRow("grows") << "append"
                           << "refresh point" << false;
    QTest::newRow("written over in place, the size kept") << "overwrite"
                                                          << "refresh point" << false;
    QTest::newRow("its permissions changed") << "chmod"
                                             << "refresh point" << false;
    QTest::newRow("written while the question waits") << "overwrite"
                                                      << "question" << false;
    QTest::newRow("written while closed for the measurement") << "overwrite"
                                                              << "measuring" << false;
}

// Another program writes into the source while it is copied (advisory locks keep no writer
// out). The torn copy never takes the target's name: the row is unticked and says why, the
// job stays, and the partial file stays emptied, so that a later resume cannot keep blocks
// of the old content.
void CopyOneFileTest::sourceChangesDuringTheCopy() {
    QFETCH(QString, change);
    QFETCH(QString, when);
    QFETCH(bool, copied);
    CopyRig rig;
    const JobPaths job = PathsFor(rig, "changing.bin");
    const QByteArray original = PatternBytes(4096, 1);
    WriteTestFile(job.source, original);
    // A fixed time set beforehand, so that a write during the test cannot leave the modification
    // time as it was, even when the size stays the same.
    SetModifiedTime(job.source, 1000000000, 0);
    // A target the user chose to rewrite, where the question comes first.
    const QByteArray older = PatternBytes(100, 2);
    if (when != "refresh point") WriteTestFile(job.target, older);
    // The measuring row needs a choice made without a question. In the refresh point rows there is
    // no existing target, so asking never comes up.
    rig.options.DA = when == "measuring" ? kActionRewrite : kActionAsk;
    const auto writeIntoSource = [&] {
        // The path is handed over as $0, an argument of its own, so the shell does not parse it.
        // conv=notrunc makes dd write one byte and leave the length at 4096; the other changes of
        // size give 1000 and 9096 bytes.
        const QString script = change == "read"     ? "cat \"$0\" > /dev/null"
                               : change == "cut"    ? "truncate -s 1000 \"$0\""
                               : change == "append" ? "head -c 5000 /dev/urandom >> \"$0\""
                               : change == "overwrite"
                                   ? "printf x | dd of=\"$0\" conv=notrunc status=none"
                                   : "chmod 0600 \"$0\"";
        // execute waits for the shell to finish, so the change is complete before the engine goes
        // on.
        QCOMPARE(QProcess::execute("sh", {"-c", script, job.source}), 0);
    };
    rig.host.onYield = [&](int n) {
        if (when == "refresh point" && n == 2) writeIntoSource();  // after block 0
    };
    rig.host.answer = [&](CopyState& state) {
        if (when == "question") writeIntoSource();
        state.targetAction = 1;
    };
    rig.host.onStatus = [&](const QString& line) {
        // The new content could then be copied consistently from the first block to the last. It
        // is refused all the same, so the source must be compared with what it was before it was
        // closed.
        if (when == "measuring" && line.endsWith("существует!")) writeIntoSource();
    };
    rig.Copy(job.source, job.target);

    QVERIFY(!rig.state.sourceHandle.isOpen());
    QVERIFY(!rig.state.targetHandle.isOpen());
    if (copied) {
        QCOMPARE(rig.host.statusLines.last(), "Файл скопирован!");
        QCOMPARE(ReadTestFile(job.target), original);
        return;
    }
    QCOMPARE(rig.host.statusLines.last(),
             "Файл " + job.source + " изменился во время копирования, оставлен недокопированным!");
    QCOMPARE(rig.host.unticked, QList<RowRef>{kRow});
    QVERIFY(rig.host.removed.isEmpty());
    QVERIFY(rig.host.topOffers.isEmpty());
    QVERIFY(rig.JobPending(job.source));
    // The partial file must exist and be empty. In the refresh point rows it had already received
    // block 0, so those 512 bytes were cut off again. Size 0 rounds down to a resume point of 0,
    // and a later resume has to start at the first block.
    QCOMPARE(platform::KindOfName(job.partial), platform::NameKind::Regular);
    QCOMPARE(QFileInfo(job.partial).size(), qint64(0));
    // The target chosen for rewriting keeps its old content.
    if (when == "refresh point") {
        QCOMPARE(platform::KindOfName(job.target), platform::NameKind::Missing);
    } else {
        QCOMPARE(ReadTestFile(job.target), older);
    }
}

// A folder at the target name does not count as an existing target: no line announces it, and the
// data is copied in full before the rename fails. In the second row the rewrite is announced, yet
// the new data again goes to the partial file first.
void CopyOneFileTest::finalRenameRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("status");
    QTest::newRow("a folder holds the target name")
        << "folder" << QStringList{"{name}", "Не могу записать в {target}"};
    QTest::newRow("another program holds the target")
        << "held"
        << QStringList{"{target} существует!", "Перезаписываем {name}",
                       "Не могу записать в {target}"};
}

// When the partial file cannot take the target's name, the copy is not reported as done:
// the data stays in the partial file and the job stays pending.
void CopyOneFileTest::finalRenameRefused() {
    QFETCH(QString, kind);
    QFETCH(QStringList, status);
    CopyRig rig;
    rig.options.DA = kActionRewrite;
    const JobPaths job = PathsFor(rig, "blocked.bin");
    WriteTestFile(job.source, PatternBytes(1300, 1));
    std::unique_ptr<LockHolder> holder;
    if (kind == "folder") {
        // Writing a file below the target path makes the target itself a folder, and a rename
        // cannot put a regular file in the place of a folder.
        WriteTestFile(job.target + "/inside", "x");
    } else {
        WriteTestFile(job.target, PatternBytes(800, 2));
        holder = std::make_unique<LockHolder>(job.target);
        QVERIFY(holder->holding());
    }
    rig.Copy(job.source, job.target);

    QCOMPARE(rig.host.statusLines, Expanded(status, job));
    QCOMPARE(ReadTestFile(job.partial), PatternBytes(1300, 1));
    // The 800 older bytes are still whole after the new 1300 were written elsewhere: a rewrite
    // leaves the target alone until the final rename.
    if (kind == "held") QCOMPARE(ReadTestFile(job.target), PatternBytes(800, 2));
    QCOMPARE(rig.host.unticked, QList<RowRef>{kRow});
    QVERIFY(rig.host.removed.isEmpty());
    QVERIFY(rig.JobPending(job.source));
}

// Supplies main() with a QCoreApplication, so the tests run without a display. The moc output is
// included after it because a class with Q_OBJECT declared in a .cpp file needs its generated code
// in the same translation unit.
QTEST_GUILESS_MAIN(CopyOneFileTest)
#include "test_copy_one_file.moc"
