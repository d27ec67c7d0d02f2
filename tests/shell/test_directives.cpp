// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/command_text.h"
#include "app/options.h"
#include "jobs/job_list.h"
#include "jobs/pending_job_store.h"
#include "jobs/text_codec.h"
#include "platform/file_api.h"
#include "platform/file_names.h"
#include "shell/command_line.h"
#include "shell/directive_file.h"
#include "test_env.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

// The window's side: what directives showed and set.
struct RecordingHost : DirectiveHost {
    QStringList statuses;
    int defaultAction = -1;  // -1: never set
    QString targetFolder;    // null: never set
    void ShowStatus(const QString& text) override { statuses << text; }
    void SetDefaultAction(qint16 action) override { defaultAction = action; }
    void SetTargetFolder(const QString& folder) override { targetFolder = folder; }
};

// Runs a shell command on a name given by its bytes, which no QString could carry.
int OnName(const QString& command, const QByteArray& name) {
    QString octal;
    for (const char c : name) octal += QString("\\%1").arg(uint(uchar(c)), 3, 8, QChar('0'));
    return QProcess::execute("sh", {"-c", command + " \"$(printf '" + octal + "')\""});
}

// A load in progress: the job list with its store, the window and the load's requests.
struct Load {
    TestEnv env;
    PendingJobStore store{env.dataHome() + "transact.fmdspec"};
    JobList jobs{store};
    RecordingHost host;
    LoadRequests requests;
    DirectiveReader reader{host, jobs, store, requests};

    // The job list's own lines reach the status line as the directives' do.
    Load() {
        QObject::connect(&jobs, &JobList::statusReported,
                         [this](const QString& text) { host.ShowStatus(text); });
    }

    QString Write(const QByteArray& content, const QString& name = "list.dl") {
        const QString path = env.root() + "/" + name;
        WriteTestFile(path, content);
        return path;
    }
    // Each row as "[x] text" (ticked) or "[ ] text".
    QStringList Rows() const {
        QStringList rows;
        for (int i = 0; i < jobs.count(); ++i)
            rows << (jobs.isTicked(i) ? "[x] " : "[ ] ") + jobs.textAt(i);
        return rows;
    }
};

}  // namespace

class TestDirectives : public QObject {
    Q_OBJECT
  private slots:
    void parseTwo_data();
    void parseTwo();
    void parseFile_data();
    void parseFile();
    void storeHoldsAddedFiles();
    void quotedDirectiveFileIsRead();
    void notARegularFile_data();
    void notARegularFile();
    void binaryFile();
    void pathThatIsNoUtf8_data();
    void pathThatIsNoUtf8();
    void overLongLineIsCut();
    void hugeFileIsStreamed();
};

void TestDirectives::parseTwo_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("argument");
    QTest::newRow("command and path") << "addfile /d/a b.txt"
                                      << "addfile"
                                      << "/d/a b.txt";
    QTest::newRow("two blanks keep one leading blank") << "addfile  /d/a"
                                                       << "addfile"
                                                       << " /d/a";
    QTest::newRow("blanks around the line trimmed") << "   copy=1   "
                                                    << "copy=1"
                                                    << "";
    QTest::newRow("blanks around the equals sign") << "copy = 1"
                                                   << "copy"
                                                   << "= 1";
    QTest::newRow("command lower-cased, argument kept") << "MESSAGE Hello World"
                                                        << "message"
                                                        << "Hello World";
    QTest::newRow("a tab is no blank") << "addfile\t/d/a"
                                       << "addfile\t/d/a"
                                       << "";
    QTest::newRow("tabs at the ends stay") << "\tout /d\t"
                                           << "\tout"
                                           << "/d\t";
    QTest::newRow("empty line") << ""
                                << ""
                                << "";
    QTest::newRow("blanks only") << "    "
                                 << ""
                                 << "";
}

void TestDirectives::parseTwo() {
    QFETCH(QString, line);
    QFETCH(QString, command);
    QFETCH(QString, argument);
    const DirectiveLine parsed = ParseTwo(line);
    QCOMPARE(parsed.command, command);
    QCOMPARE(parsed.argument, argument);
}

void TestDirectives::parseFile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("listPrefilled");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<int>("defaultAction");
    QTest::addColumn<QString>("targetFolder");
    QTest::addColumn<QString>("flags");  // B, C, L for BreakOn, CopyOn, CloseOn
    QTest::addColumn<QString>("newBlock");

    const QStringList none;
    const QStringList twoFiles{"[x] /d/a", "[x] /d/b"};
    QTest::newRow("add two files, target, copy and close")
        << QByteArray("addfile /d/a\r\naddfile /d/b\r\nout /t/new\r\ncopy=1\r\ncloseonexit=1\r\n")
        << false << twoFiles << none << -1 << "/t/new"
        << "CL"
        << "";
    QTest::newRow("two blanks pass a leading blank")
        << QByteArray("addfile  /d/a") << false << QStringList{"[x]  /d/a"} << none << -1
        << QString() << ""
        << "";
    QTest::newRow("addfileunchecked")
        << QByteArray("AddFileUnchecked /d/a\r\naddfile /d/b") << false
        << QStringList{"[ ] /d/a", "[x] /d/b"} << none << -1 << QString() << ""
        << "";
    QTest::newRow("setdefaultaction in mixed case with SKIP")
        << QByteArray("SetDefaultAction SKIP") << false << none << none << 4 << QString() << ""
        << "";
    QTest::newRow("rewrite") << QByteArray("setdefaultaction Rewrite") << false << none << none << 2
                             << QString() << ""
                             << "";
    QTest::newRow("resume") << QByteArray("setdefaultaction resume") << false << none << none << 3
                            << QString() << ""
                            << "";
    QTest::newRow("overwrite gives ask")
        << QByteArray("setdefaultaction overwrite") << false << none << none << 0 << QString() << ""
        << "";
    QTest::newRow("setblocksize passes its text")
        << QByteArray("setblocksize 2048") << false << none << none << -1 << QString() << ""
        << "2048";
    QTest::newRow("message")
        << QByteArray("message \xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82, World") << false
        << none << QStringList{"Привет, World"} << -1 << QString() << ""
        << "";
    QTest::newRow("=0 forms and no clear nothing")
        << QByteArray(
               "copy=1\r\nbreakiflistexist=1\r\ncloseonexit=1\r\ncopy=0\r\n"
               "breakiflistexist=0\r\ncloseonexit=0\r\nno such thing\r\n\r\n")
        << false << none << none << -1 << QString() << "BCL"
        << "";
    QTest::newRow("copy = 1 is unknown")
        << QByteArray("copy = 1") << false << none << QStringList{"!Uniknown directive: copy"} << -1
        << QString() << ""
        << "";
    QTest::newRow("unknown command reported lower-cased, reading goes on")
        << QByteArray("AddFiles /d/a\r\naddfile /d/b") << false << QStringList{"[x] /d/b"}
        << QStringList{"!Uniknown directive: addfiles"} << -1 << QString() << ""
        << "";
    QTest::newRow("breakiflistexist=1 with a prefilled list stops reading")
        << QByteArray(
               "addfile /d/a\r\ncopy=1\r\ncloseonexit=1\r\nbreakiflistexist=1\r\n"
               "addfile /d/b\r\ncopy=1\r\n")
        << true << QStringList{"[x] /d/a"} << none << -1 << QString() << "B"
        << "";
    QTest::newRow("breakiflistexist=1 first, prefilled: nothing happens")
        << QByteArray("breakiflistexist=1\r\naddfile /d/a\r\ncopy=1\r\ncloseonexit=1\r\n") << true
        << none << none << -1 << QString() << "B"
        << "";
    QTest::newRow("breakiflistexist=1 first, empty list: read on")
        << QByteArray("breakiflistexist=1\r\naddfile /d/a\r\ncopy=1\r\ncloseonexit=1\r\n") << false
        << QStringList{"[x] /d/a"} << none << -1 << QString() << "BCL"
        << "";
    QTest::newRow("LF line ends") << QByteArray("addfile /d/a\naddfile /d/b\n") << false << twoFiles
                                  << none << -1 << QString() << ""
                                  << "";
    QTest::newRow("CR line ends") << QByteArray("addfile /d/a\raddfile /d/b\r") << false << twoFiles
                                  << none << -1 << QString() << ""
                                  << "";
    QTest::newRow("CR LF line ends, none after the last line")
        << QByteArray("addfile /d/a\r\naddfile /d/b") << false << twoFiles << none << -1
        << QString() << ""
        << "";
    QTest::newRow("LF CR is two line ends") << QByteArray("addfile /d/a\n\raddfile /d/b") << false
                                            << twoFiles << none << -1 << QString() << ""
                                            << "";
    QTest::newRow("code page 1251 next to UTF-8, line by line")
        << QByteArray(
               "addfile /d/\xcf\xf0\xe8\xe2\xe5\xf2.txt\r\n"
               "addfile /d/\xd0\x9c\xd0\xb8\xd1\x80.txt\r\n")
        << false << QStringList{"[x] /d/Привет.txt", "[x] /d/Мир.txt"} << none << -1 << QString()
        << ""
        << "";
    QTest::newRow("empty file") << QByteArray() << false << none << none << -1 << QString() << ""
                                << "";
    // A message keeps its NUL bytes; a file name cannot hold one (the system would take the
    // name as ending there and copy another file), so its line is refused.
    QTest::newRow("NUL bytes are characters")
        << QByteArrayLiteral("addfile /d/a\0b\r\nmessage x\0y\r\naddfile /d/c") << false
        << QStringList{"[x] /d/c"}
        << QStringList{"Имя с нулевым байтом, не добавлено в список: /d/a\\0b",
                       QString("x") + QChar(0) + "y"}
        << -1 << QString() << ""
        << "";
    // No path is that long: the line is refused with a report line and reading goes on.
    const QByteArray longPath = "/d/" + QByteArray(100 * 1024, 'x');
    QTest::newRow("a 100 KB line")
        << "addfile " + longPath + "\r\naddfile /d/b" << false << QStringList{"[x] /d/b"}
        << QStringList{"Слишком длинный путь, не добавлен в список: /d/" + QString(117, 'x') +
                       QChar(0x2026) + QString(60, 'x')}
        << -1 << QString() << ""
        << "";
    QTest::newRow("a NUL byte in the target folder")
        << QByteArray("out /t/new\0junk\r\naddfile /d/c", 29) << false << QStringList{"[x] /d/c"}
        << QStringList{"Имя с нулевым байтом, папка не принята: /t/new\\0junk"} << -1 << QString()
        << ""
        << "";
    QTest::newRow("UTF-8 with a byte-order mark")
        << QByteArray(
               "\xEF\xBB\xBF"
               "addfile /d/\xD0\x9C\xD0\xB8\xD1\x80.txt\r\ncopy=1\r\n")
        << false << QStringList{"[x] /d/Мир.txt"} << none << -1 << QString() << "C"
        << "";
    QTest::newRow("a byte-order mark alone on the first line")
        << QByteArray("\xEF\xBB\xBF\r\naddfile /d/a") << false << QStringList{"[x] /d/a"} << none
        << -1 << QString() << ""
        << "";
    QTest::newRow("a byte-order mark before code page 1251")
        << QByteArray("\xEF\xBB\xBFout /d/\xcf\xf0\xe8\xe2\xe5\xf2") << false << none << none << -1
        << "/d/Привет"
        << ""
        << "";
}

void TestDirectives::parseFile() {
    QFETCH(QByteArray, content);
    QFETCH(bool, listPrefilled);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, statuses);
    QFETCH(int, defaultAction);
    QFETCH(QString, targetFolder);
    QFETCH(QString, flags);
    QFETCH(QString, newBlock);
    Load load;
    load.jobs.listPrefilled = listPrefilled;

    load.reader.ParseFile(load.Write(content));

    QCOMPARE(load.Rows(), rows);
    QCOMPARE(load.host.statuses, statuses);
    QCOMPARE(load.host.defaultAction, defaultAction);
    QCOMPARE(load.host.targetFolder, targetFolder);
    QCOMPARE(load.requests.BreakOn, flags.contains('B'));
    QCOMPARE(load.requests.CopyOn, flags.contains('C'));
    QCOMPARE(load.requests.CloseOn, flags.contains('L'));
    QCOMPARE(load.requests.NewBlock, newBlock);
}

// "addfile" rows are pending jobs from the start; "addfileunchecked" rows are not.
void TestDirectives::storeHoldsAddedFiles() {
    Load load;
    load.reader.ParseFile(load.Write("addfile /d/a\r\naddfileunchecked /d/b\r\naddfile /d/c\r\n"));
    PendingJobStore reread(load.store.filePath());
    reread.LoadPendingJobs();
    QCOMPARE(reread.sources().mid(1), (QStringList{"/d/a", "/d/c"}));
}

void TestDirectives::quotedDirectiveFileIsRead() {
    Load load;
    const QString path = load.Write("addfile /d/a\r\n", "my list.dl");
    const CommandLineRequests requests =
        ReadCommandLine(JoinArguments({path}), {}, Options(), load.jobs, load.store);
    QCOMPARE(requests.directiveFileName, path);
    load.reader.ParseFile(requests.directiveFileName);
    QCOMPARE(load.Rows(), QStringList{"[x] /d/a"});
}

void TestDirectives::notARegularFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("folder") << "folder";
    QTest::newRow("named pipe") << "pipe";  // opening it for reading would wait for ever
}

void TestDirectives::notARegularFile() {
    QFETCH(QString, kind);
    Load load;
    const QString path = load.env.root() + "/list.dl";
    if (kind == "folder") QVERIFY(QDir().mkdir(path));
    if (kind == "pipe") QCOMPARE(QProcess::execute("mkfifo", {path}), 0);
    load.reader.ParseFile(path);
    QCOMPARE(load.jobs.count(), 0);
    QVERIFY(load.host.statuses.isEmpty());
}

// Random bytes are no directives: each of their lines is reported, nothing else happens.
void TestDirectives::binaryFile() {
    Load load;
    load.reader.ParseFile(load.Write(PatternBytes(64 * 1024, 7)));
    QCOMPARE(load.jobs.count(), 0);
    QVERIFY(!load.host.statuses.isEmpty());
    for (const QString& status : load.host.statuses)
        QVERIFY(status.startsWith("!Uniknown directive: "));
}

void TestDirectives::pathThatIsNoUtf8_data() {
    QTest::addColumn<QByteArray>("directive");  // the line's command and blank
    QTest::addColumn<QByteArray>("name");       // what follows the test folder's path
    QTest::addColumn<bool>("madeAsBytes");      // that name exists with exactly these bytes
    QTest::addColumn<bool>("byteExact");        // the directive takes the bytes as they are
    // "café" with é as the Latin-1 byte 0xE9; read as code page 1251 it is "cafй".
    QTest::newRow("a Latin-1 name that exists")
        << QByteArray("addfile ") << QByteArray("/caf\xe9") << true << true;
    QTest::newRow("unchecked, a Latin-1 name that exists")
        << QByteArray("addfileunchecked ") << QByteArray("/caf\xe9") << true << true;
    QTest::newRow("a folder of that name as the target")
        << QByteArray("out ") << QByteArray("/caf\xe9/") << true << true;
    // A file of the Windows edition's directive: its name is code page 1251, no file has
    // the bytes themselves as name, so it reads as today.
    QTest::newRow("code page 1251, no such bytes")
        << QByteArray("addfile ") << QByteArray("/\xcf\xf0\xe8\xe2\xe5\xf2.txt") << false << false;
    QTest::newRow("a stray byte, no such file")
        << QByteArray("addfile ") << QByteArray("/x\xffy") << false << false;
    // A message is no path: its text stays code page 1251 whatever exists.
    QTest::newRow("message") << QByteArray("message ") << QByteArray("/caf\xe9") << true << false;
}

// A path whose bytes are no valid UTF-8 is taken as it is when a file or folder of exactly
// those bytes exists, so that the file the line names is the file copied; else the line is
// code page 1251.
void TestDirectives::pathThatIsNoUtf8() {
    QFETCH(QByteArray, directive);
    QFETCH(QByteArray, name);
    QFETCH(bool, madeAsBytes);
    QFETCH(bool, byteExact);
    Load load;
    const QByteArray path = QFile::encodeName(load.env.root()) + name;
    if (madeAsBytes) {
        QCOMPARE(OnName(name.endsWith('/') ? "mkdir" : "touch", path), 0);
        QVERIFY(platform::FileState(platform::DecodeFileName(path)) == 1 ||
                platform::IsFolder(platform::DecodeFileName(path)));
    }
    load.reader.ParseFile(load.Write(directive + path + "\r\naddfile /d/next\r\n"));
    if (madeAsBytes) QCOMPARE(OnName("rm -r", path), 0);  // Qt cannot see the name to clean up

    const QString expected = byteExact ? platform::DecodeFileName(path) : Decode1251(path);
    QStringList shown;
    if (directive.startsWith("addfile ")) shown << "[x] " + expected;
    if (directive.startsWith("addfileunchecked ")) shown << "[ ] " + expected;
    QCOMPARE(load.Rows(), shown + QStringList{"[x] /d/next"});
    QCOMPARE(load.host.targetFolder, directive.startsWith("out ") ? expected : QString());
    QCOMPARE(load.host.statuses,
             directive.startsWith("message ") ? QStringList{expected} : QStringList());
    if (byteExact) QCOMPARE(platform::EncodeFileName(expected), path);
}

// A line above 1 MiB keeps its first MiB, cut before a character that would not fit whole,
// and the next line is read as usual.
void TestDirectives::overLongLineIsCut() {
    Load load;
    const QByteArray ya = "\xd1\x8f";  // "я", two bytes
    load.reader.ParseFile(load.Write("message " + ya.repeated(3 << 19) + "\naddfile /d/b\n"));
    QCOMPARE(load.host.statuses.size(), 1);
    QCOMPARE(load.host.statuses[0], QString("я").repeated(((1 << 20) - 8) / 2));
    QCOMPARE(load.Rows(), QStringList{"[x] /d/b"});
}

// A 1 GiB file of one line end and zero bytes after it: read in pieces, its lines still
// act, and the long line of NUL characters is cut.
void TestDirectives::hugeFileIsStreamed() {
    Load load;
    const QString path = load.Write("addfile /d/a\n");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    if (!file.resize(qint64(1) << 30)) QSKIP("the temporary file system takes no 1 GiB file");
    QVERIFY(file.seek(file.size()));
    QVERIFY(file.write("\naddfile /d/b\n") > 0);
    file.close();
    load.reader.ParseFile(path);
    QCOMPARE(load.Rows(), (QStringList{"[x] /d/a", "[x] /d/b"}));
    QCOMPARE(load.host.statuses.size(), 1);
    QCOMPARE(load.host.statuses[0].size(), qsizetype(21 + (1 << 20)));
}

QTEST_GUILESS_MAIN(TestDirectives)
#include "test_directives.moc"
