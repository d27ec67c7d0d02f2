// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fs_fixtures.h"
#include "recording_host.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace {

constexpr RowRef kRow = CopyRig::kRow;
using platform::NameKind;

// A rig whose target folder others could write into: links planted there point into
// "outside", a folder the copy must never touch.
struct PlantRig : CopyRig {
    QString src = env.makeFolder("src");
    QString dst = env.makeFolder("dst");
    QString outside = env.makeFolder("outside");
    QString source = src + "/model";
    QString target = dst + "/model";
    QString partial = target + ".pt";
    QByteArray data = PatternBytes(3000, 1);

    PlantRig() {
        WriteTestFile(source, data);
        WriteTestFile(outside + "/file", "outside data");
        QDir().mkpath(outside + "/folder");
    }

    // "link to file", "dangling link" (to outside/created), "link to folder", or "file"
    // (the user's own, holding "user data").
    void Plant(const QString& kind, const QString& at) {
        if (kind == "link to file") MakeLink(outside + "/file", at);
        if (kind == "dangling link") MakeLink(outside + "/created", at);
        if (kind == "link to folder") MakeLink(outside + "/folder", at);
        if (kind == "file") WriteTestFile(at, "user data");
    }

    // Nothing outside changed; nothing was created through a dangling link.
    void CheckOutsideUntouched() {
        QCOMPARE(ReadTestFile(outside + "/file"), QByteArray("outside data"));
        QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList({"file", "folder"}));
        QVERIFY(QDir(outside + "/folder").isEmpty());
    }

    // What stands at a name now, with its content for a regular file.
    QString Kind(const QString& path) {
        switch (platform::KindOfName(path)) {
            case NameKind::Missing:
                return "missing";
            case NameKind::Link:
                return "link";
            case NameKind::Regular:
                return "file " +
                       QString::fromLatin1(ReadTestFile(path) == data ? "copied" : "other");
            default:
                return "other";
        }
    }
};

QStringList Expanded(QStringList lines, const PlantRig& rig) {
    for (QString& line : lines) {
        line.replace("{target}", rig.target);
        line.replace("{partial}", rig.partial);
    }
    return lines;
}

}  // namespace

// Links planted at the partial file's name or at the target's, and files that appear at
// those names while a copy runs: nothing is ever written through a link, and no rename
// replaces a file that nobody chose to replace.
class PlantedNamesTest : public QObject {
    Q_OBJECT

  private slots:
    void linkAtTargetOrPartialName_data();
    void linkAtTargetOrPartialName();
    void bothNamesExist_data();
    void bothNamesExist();
    void linkSwappedInForThePartialFile_data();
    void linkSwappedInForThePartialFile();
    void nameTakenWhileCopying_data();
    void nameTakenWhileCopying();
    void targetFolderThatIsALink();
};

void PlantedNamesTest::linkAtTargetOrPartialName_data() {
    QTest::addColumn<QString>("at");    // "target" or "partial"
    QTest::addColumn<QString>("link");  // what the link is
    QTest::addColumn<int>("da");        // the default action
    QTest::addColumn<int>("answer");    // with "ask": -1 closed without an answer
    QTest::addColumn<QString>("outcome");
    const struct {
        const char* name;
        int da;
        int answer;
        const char* outcome;
    } actions[] = {
        {"rewrite", kActionRewrite, -1, "rewritten"},  {"resume", kActionResume, -1, "refused"},
        {"skip", kActionSkip, -1, "skipped"},          {"ask, rewrite", kActionAsk, 1, "rewritten"},
        {"ask, resume", kActionAsk, 2, "refused"},     {"ask, skip", kActionAsk, 0, "skipped"},
        {"ask, no answer", kActionAsk, -1, "skipped"},
    };
    for (const char* at : {"target", "partial"}) {
        for (const char* link : {"link to file", "dangling link", "link to folder"}) {
            for (const auto& a : actions) {
                const QString row = QString("%1 at the %2 name, %3").arg(link, at, a.name);
                QTest::newRow(qPrintable(row))
                    << QString(at) << QString(link) << a.da << a.answer << QString(a.outcome);
            }
        }
    }
}

// A link at either name counts as an existing file for the question and the default action:
// rewrite replaces the link itself by a regular file and leaves its destination alone,
// resume is refused, skip leaves it as it was.
void PlantedNamesTest::linkAtTargetOrPartialName() {
    QFETCH(QString, at);
    QFETCH(QString, link);
    QFETCH(int, da);
    QFETCH(int, answer);
    QFETCH(QString, outcome);
    PlantRig rig;
    const QString planted = at == "target" ? rig.target : rig.partial;
    const QString other = at == "target" ? rig.partial : rig.target;
    rig.Plant(link, planted);
    rig.options.DA = qint16(da);
    CopyState seen;
    rig.host.answer = [&](CopyState& state) {
        seen = state;
        if (answer >= 0) state.targetAction = answer;
    };

    rig.Copy(rig.source, rig.target);

    const QString exists = planted + " существует!";
    QCOMPARE(rig.host.questions, da == kActionAsk ? 1 : 0);
    if (da == kActionAsk) {
        QCOMPARE(seen.dialogPartial, planted);
        QCOMPARE(seen.partialSize, 0.0);  // a link is measured by its own name: nothing
    }
    if (outcome == "rewritten") {
        QCOMPARE(rig.host.statusLines,
                 (QStringList{exists, "Перезаписываем model", "Файл скопирован!"}));
        QCOMPARE(rig.Kind(rig.target), QString("file copied"));
        QCOMPARE(rig.Kind(rig.partial), QString("missing"));
        QCOMPARE(rig.host.removed, QList<RowRef>{kRow});
        QVERIFY(!rig.JobPending(rig.source));
    } else {
        QStringList status{exists};
        if (outcome == "refused") status << "Не могу создать файл!";
        QCOMPARE(rig.host.statusLines, status);
        QCOMPARE(rig.Kind(planted), QString("link"));
        QCOMPARE(rig.Kind(other), QString("missing"));
        QCOMPARE(rig.host.unticked, QList<RowRef>{kRow});
        QVERIFY(rig.JobPending(rig.source));
    }
    QVERIFY(!rig.state.sourceHandle.isOpen());
    QVERIFY(!rig.state.targetHandle.isOpen());
    rig.CheckOutsideUntouched();
}

void PlantedNamesTest::bothNamesExist_data() {
    QTest::addColumn<QString>("partialKind");  // what the partial name holds
    QTest::addColumn<int>("da");
    for (const char* kind : {"file", "dangling link"}) {
        for (const auto& [name, da] : {std::pair{"ask", kActionAsk},
                                       {"rewrite", kActionRewrite},
                                       {"resume", kActionResume},
                                       {"skip", kActionSkip}}) {
            QTest::newRow(qPrintable(QString("the partial name holds a %1, %2").arg(kind, name)))
                << QString(kind) << int(da);
        }
    }
}

// A target "model" and the user's own "model.pt" beside it (a common extension): whose
// file the partial name holds cannot be told, so the copy asks nothing, moves nothing and
// says why.
void PlantedNamesTest::bothNamesExist() {
    QFETCH(QString, partialKind);
    QFETCH(int, da);
    PlantRig rig;
    WriteTestFile(rig.target, "older target");
    rig.Plant(partialKind, rig.partial);
    rig.options.DA = qint16(da);
    rig.host.answer = [](CopyState& state) { state.targetAction = 1; };

    rig.Copy(rig.source, rig.target);

    QCOMPARE(rig.host.statusLines,
             Expanded({"{target} и {partial} уже существуют, пропускаем!"}, rig));
    QCOMPARE(rig.host.questions, 0);
    QCOMPARE(ReadTestFile(rig.target), QByteArray("older target"));
    if (partialKind == "file") {
        QCOMPARE(ReadTestFile(rig.partial), QByteArray("user data"));
    } else {
        QCOMPARE(rig.Kind(rig.partial), QString("link"));
    }
    QCOMPARE(rig.host.unticked, QList<RowRef>{kRow});
    QVERIFY(rig.JobPending(rig.source));
    QVERIFY(!rig.state.sourceHandle.isOpen());
    rig.CheckOutsideUntouched();
}

void PlantedNamesTest::linkSwappedInForThePartialFile_data() {
    QTest::addColumn<QString>("link");
    QTest::newRow("a dangling link") << "dangling link";
    QTest::newRow("a link to a file") << "link to file";
}

// Someone replaces the partial file by a link while the copy yields at a refresh point:
// the partial file is opened again there, never through the link, and the copy stops as
// for any failed write.
void PlantedNamesTest::linkSwappedInForThePartialFile() {
    QFETCH(QString, link);
    PlantRig rig;
    WriteTestFile(rig.source, PatternBytes(512 * 600, 1));
    rig.host.onYield = [&](int n) {
        if (n != 2) return;  // the refresh point after block 0
        QVERIFY(QFile::remove(rig.partial));
        rig.Plant(link, rig.partial);
    };

    rig.Copy(rig.source, rig.target);

    QCOMPARE(rig.host.statusLines, (QStringList{"model", "Error: can't write!"}));
    QVERIFY(rig.state.errorBreak);
    QCOMPARE(rig.Kind(rig.partial), QString("link"));
    QCOMPARE(rig.Kind(rig.target), QString("missing"));
    QVERIFY(rig.JobPending(rig.source));
    QVERIFY(!rig.state.targetHandle.isOpen());
    rig.CheckOutsideUntouched();
}

void PlantedNamesTest::nameTakenWhileCopying_data() {
    QTest::addColumn<QString>("before");     // the target when the copy starts: "" or "file"
    QTest::addColumn<QString>("meanwhile");  // what happens at the target during the copy
    QTest::newRow("a new copy, a file appears at the target") << ""
                                                              << "file";
    QTest::newRow("a new copy, a dangling link appears at the target") << ""
                                                                       << "dangling link";
    QTest::newRow("a rewrite, the target replaced by another file") << "file"
                                                                    << "replaced";
    QTest::newRow("a rewrite, the target written by its owner") << "file"
                                                                << "written";
}

// The final rename replaces a target only when it is the very file the user chose to
// rewrite, unchanged: whatever took the name meanwhile stays, and the data waits in the
// partial file with the job.
void PlantedNamesTest::nameTakenWhileCopying() {
    QFETCH(QString, before);
    QFETCH(QString, meanwhile);
    PlantRig rig;
    rig.options.DA = kActionRewrite;
    if (!before.isEmpty()) rig.Plant(before, rig.target);
    QByteArray kept = "user data";
    rig.host.onYield = [&](int n) {
        if (n != 2) return;  // the refresh point after block 0
        if (meanwhile == "replaced") {
            QVERIFY(QFile::remove(rig.target));
            kept = "another file";
            WriteTestFile(rig.target, kept);
        } else if (meanwhile == "written") {
            kept = "the owner's newer data";
            WriteTestFile(rig.target, kept);
        } else {
            rig.Plant(meanwhile, rig.target);
        }
    };

    rig.Copy(rig.source, rig.target);

    QCOMPARE(rig.host.statusLines.last(), "Не могу записать в " + rig.target);
    if (meanwhile == "dangling link") {
        QCOMPARE(rig.Kind(rig.target), QString("link"));
    } else {
        QCOMPARE(ReadTestFile(rig.target), kept);
    }
    QCOMPARE(ReadTestFile(rig.partial), rig.data);
    QCOMPARE(rig.host.unticked, QList<RowRef>{kRow});
    QVERIFY(rig.host.removed.isEmpty());
    QVERIFY(rig.JobPending(rig.source));
    rig.CheckOutsideUntouched();
}

// The user named a target folder that is itself a link: that is allowed, and the copy
// lands in the folder it points at.
void PlantedNamesTest::targetFolderThatIsALink() {
    PlantRig rig;
    const QString real = rig.env.makeFolder("real");
    const QString named = rig.env.root() + "/named";
    MakeLink(real, named);

    rig.Copy(rig.source, named + "/model");

    QCOMPARE(rig.host.statusLines, (QStringList{"model", "Файл скопирован!"}));
    QCOMPARE(ReadTestFile(real + "/model"), rig.data);
    QVERIFY(platform::IsLink(named));
    QCOMPARE(QDir(real).entryList(QDir::Files), QStringList{"model"});
}

QTEST_GUILESS_MAIN(PlantedNamesTest)
#include "test_planted_names.moc"
