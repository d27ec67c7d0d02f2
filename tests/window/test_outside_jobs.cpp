// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Jobs from outside the window: Send To names on the command line, a named partial file
// that the next run resumes, directive files read at load (in the real window and through
// the real program, which must end by itself), the desktop entry's launch line, and bad
// command lines and directive files.

#include "test_main_window_fixture.h"

#include "app/command_text.h"
#include "jobs/pending_job_store.h"
#include "platform/file_api.h"
#include "platform/file_names.h"
#include "platform/folder_listing.h"
#include "shell/send_to.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

class TestOutsideJobs : public QObject {
    Q_OBJECT
  private slots:
    void sendToCommandLine_data();
    void sendToCommandLine();
    void sendToAutostart_data();
    void sendToAutostart();
    void sendToAutostartWithoutFiles();
    void namedPartialFileResumes();
    void directiveLines();
    void directiveSettingsWaitForTheNextSave();
    void directiveBlockSize_data();
    void directiveBlockSize();
    void breakIfListExist_data();
    void breakIfListExist();
    void directiveBadContent_data();
    void directiveBadContent();
    void directiveThatIsNoFile_data();
    void directiveThatIsNoFile();
    void commandLineBadInput_data();
    void commandLineBadInput();
    void programCopiesByDirectiveAndCloses();
    void programWithBreakIfListExist_data();
    void programWithBreakIfListExist();
    void programFromSendToEntry();
    void programWithNameThatIsNoUtf8();
};

namespace {

constexpr int kProgramTimeoutMs = 60000;

QStringList RowTexts(JobList& jobs) {
    QStringList texts;
    for (int row = 0; row < jobs.count(); ++row) texts << jobs.textAt(row);
    return texts;
}

QList<bool> Ticks(JobList& jobs) {
    QList<bool> ticks;
    for (int row = 0; row < jobs.count(); ++row) ticks << jobs.isTicked(row);
    return ticks;
}

QStringList StoredSources(const QString& storePath) {
    PendingJobStore store(storePath);
    store.LoadPendingJobs();
    return store.sources().mid(1);
}

QString StatusCaption(MainWindowFixture& f) {
    return f.Find<QLabel>("Label2")->text();
}

// A window whose unload is recorded instead of ending the test program.
struct EndRecordingWindow {
    MainWindowFixture f;
    bool ended = false;

    FrmBC& Load(const QString& commandLine) {
        f.Create().SetProgramEnd([this] { ended = true; });
        return f.Load(commandLine);
    }
};

// Two source files, one of them with a blank and Cyrillic letters in its name.
struct TwoSources {
    QString first, second;
    QByteArray firstBytes = PatternBytes(300 * 1024 + 17, 1);
    QByteArray secondBytes = PatternBytes(70 * 1024, 2);

    explicit TwoSources(const TestEnv& env) {
        const QString in = env.makeFolder("in");
        first = in + "/plain.bin";
        second = in + "/второй файл.bin";
        WriteTestFile(first, firstBytes);
        WriteTestFile(second, secondBytes);
    }
    void ExpectCopiedInto(const QString& folder) const {
        QCOMPARE(ReadTestFile(folder + "/plain.bin"), firstBytes);
        QCOMPARE(ReadTestFile(folder + "/второй файл.bin"), secondBytes);
        QVERIFY(!QFileInfo::exists(folder + "/plain.bin.pt"));
        QVERIFY(!QFileInfo::exists(folder + "/второй файл.bin.pt"));
    }
};

// The Send To options and the target folder, as the window loads them.
void WriteSendToOptions(SettingsStore& settings, bool autostart, bool autoclose,
                        const QString& target) {
    settings.Write("Autostart", autostart ? "True" : "False");
    settings.Write("Autoclose", autoclose ? "True" : "False");
    settings.Write("Outpath", target);
}

QString WriteDirectiveFile(const QString& path, const QByteArray& content) {
    WriteTestFile(path, content);
    return path;
}

QByteArray CopyDirectives(const TwoSources& sources, const QString& target) {
    return "addfile " + sources.first.toUtf8() + "\r\naddfile " + sources.second.toUtf8() +
           "\r\nout " + target.toUtf8() + "\r\ncopy=1\r\ncloseonexit=1\r\n";
}

// ---- The real program ----

QString ProgramPath() {
    return qEnvironmentVariable("FM_BIN_DIR") + "/ferrymax";
}

// Starts the program as a file manager or a script would, in the test's own home.
void StartProgram(QProcess& process, const QString& program, const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    QVERIFY2(process.waitForStarted(), qPrintable(program));
}

void ExpectEndsByItself(QProcess& process) {
    const bool finished = process.waitForFinished(kProgramTimeoutMs);
    if (!finished) process.kill();
    QVERIFY2(finished, process.readAll().constData());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

// The load has run once the settings have been read: a first load writes the "Game" key.
// The directive file is read, and a run it asks for started, right after that.
void WaitUntilLoaded(const TestEnv& env, QProcess& process) {
    const QString ini = env.configHome() + "Fmx.ini";
    QTRY_VERIFY_WITH_TIMEOUT(ReadTestFile(ini).contains("Game="), kProgramTimeoutMs);
    QVERIFY(!process.waitForFinished(3000));
}

// The argument vector a desktop starts for an entry's Exec value with these files: the
// string escapes of a desktop entry value, then blank-separated words, double quotes with
// backslash escapes inside them, "%%" for a percent sign and %F for the files, each as an
// argument of its own.
QStringList LaunchArguments(const QString& execValue, const QStringList& files) {
    QString exec;
    for (qsizetype i = 0; i < execValue.size(); ++i) {
        const QChar c = execValue[i];
        if (c != '\\' || i + 1 == execValue.size()) {
            exec += c;
            continue;
        }
        const QChar next = execValue[++i];
        exec += next == 's'   ? QChar(' ')
                : next == 'n' ? QChar('\n')
                : next == 't' ? QChar('\t')
                : next == 'r' ? QChar('\r')
                              : next;
    }
    QStringList argv;
    QString word;
    bool inWord = false, quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (c == '%' && i + 1 < exec.size()) {
            const QChar code = exec[++i];
            if (code == '%') {
                word += '%';
                inWord = true;
            } else if (code == 'F' && !quoted && !inWord) {
                argv << files;
            }
        } else if (quoted) {
            if (c == '"')
                quoted = false;
            else
                word += (c == '\\' && i + 1 < exec.size()) ? exec[++i] : c;
        } else if (c == '"') {
            quoted = inWord = true;
        } else if (c == ' ') {
            if (inWord) argv << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) argv << word;
    return argv;
}

QString ExecValueOf(const QByteArray& entry) {
    for (const QByteArray& line : entry.split('\n'))
        if (line.startsWith("Exec=")) return QString::fromUtf8(line.mid(5));
    return QString();
}

}  // namespace

// ---- Send To ----

void TestOutsideJobs::sendToCommandLine_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QStringList>("rows");  // top to bottom

    QTest::newRow("plain and quoted with blanks")
        << "+st /in/plain.txt \"/in/with blank.txt\""
        << QStringList({"/in/with blank.txt", "/in/plain.txt"});
    QTest::newRow("+ST last, in capitals") << "/in/a.txt +ST" << QStringList({"/in/a.txt"});
    QTest::newRow("names starting with +") << "+st +x /in/a.txt +y" << QStringList({"/in/a.txt"});
    QTest::newRow("only +st") << "+st" << QStringList();
    QTest::newRow("stray quote loses its name")
        << "+st /in/a.txt \"/in/open" << QStringList({"/in/a.txt"});
    QTest::newRow("two blanks give an empty name")
        << "+st  /in/a.txt" << QStringList({"/in/a.txt", ""});
    QTest::newRow("quote alone") << "+st \"" << QStringList();
}

void TestOutsideJobs::sendToCommandLine() {
    QFETCH(QString, commandLine);
    QFETCH(QStringList, rows);
    EndRecordingWindow run;
    MainWindowFixture& f = run.f;
    FrmBC& w = run.Load(commandLine);

    QCOMPARE(RowTexts(w.jobs()), rows);
    QCOMPARE(w.jobs().tickedCount(), rows.size());
    QCOMPARE(f.Widget("List1")->isVisible(), !rows.isEmpty());  // dock mode for sent files
    for (const QString& row : rows)
        if (!row.isEmpty()) QVERIFY(StoredSources(f.context.PendingStorePath).contains(row));
    // Autostart is off: nothing is copied, and the flags of the load are cleared.
    QCOMPARE(StatusCaption(f), QString());
    QVERIFY(!w.startedFromSendTo);
    QVERIFY(!w.closeAfterRun);
    QVERIFY(!run.ended);
}

void TestOutsideJobs::sendToAutostart_data() {
    QTest::addColumn<bool>("autostart");
    QTest::addColumn<bool>("autoclose");
    QTest::newRow("neither") << false << false;
    QTest::newRow("Autostart") << true << false;
    QTest::newRow("Autostart and Autoclose") << true << true;
    QTest::newRow("Autoclose alone") << false << true;
}

// Sent files are copied at once with Autostart, and the program closes after that run
// when Autoclose is on too. A later run started by the user never closes it.
void TestOutsideJobs::sendToAutostart() {
    QFETCH(bool, autostart);
    QFETCH(bool, autoclose);
    EndRecordingWindow run;
    MainWindowFixture& f = run.f;
    const TwoSources sources(f.env);
    const QString target = f.env.root() + "/out";
    WriteSendToOptions(f.settings, autostart, autoclose, target);

    FrmBC& w = run.Load(JoinArguments({"+st", sources.first, sources.second}));

    if (autostart) {
        sources.ExpectCopiedInto(target);
        QCOMPARE(w.jobs().count(), 0);
        QVERIFY(StoredSources(f.context.PendingStorePath).isEmpty());
    } else {
        QVERIFY(!QFileInfo::exists(target + "/plain.bin"));
        QCOMPARE(w.jobs().tickedCount(), 2);
    }
    QCOMPARE(run.ended, autostart && autoclose);
    QVERIFY(!w.closeAfterRun);
    if (run.ended) return;

    const QString later = f.env.root() + "/in/later.bin";
    WriteTestFile(later, "later");
    w.jobs().AddJob(later, 0, JobList::AddTicked);
    QTest::mouseClick(f.Widget("Command1"), Qt::LeftButton);
    QCOMPARE(ReadTestFile(target + "/later.bin"), QByteArray("later"));
    QVERIFY(!run.ended);
}

// A run that finds no ticked row at all leaves the program open, Autoclose or not.
void TestOutsideJobs::sendToAutostartWithoutFiles() {
    EndRecordingWindow run;
    WriteSendToOptions(run.f.settings, true, true, run.f.env.root() + "/out");
    FrmBC& w = run.Load("+st");
    QCOMPARE(StatusCaption(run.f), QString("Нет выбранных файлов!"));
    QVERIFY(!run.ended);
    QVERIFY(w.isVisible());
}

// ---- A named partial file ----

// Opening a partial file with the program brings its job to the top, ticked, and the run
// continues it from its last whole block: the bytes already there stay as they are.
void TestOutsideJobs::namedPartialFileResumes() {
    MainWindowFixture f;
    const QString in = f.env.makeFolder("in");
    const QString target = f.env.makeFolder("my copies");
    const QByteArray source = PatternBytes(10 * 512 + 100, 7);
    WriteTestFile(in + "/disk.img", source);
    // A stopped copy left 3 whole blocks and part of the fourth; all but the last whole
    // block (which a resume compares with the source) differ from the source, so that a
    // rewrite could not pass for a resume.
    WriteTestFile(target + "/disk.img.pt",
                  QByteArray(2 * 512, 'Z') + source.mid(2 * 512, 512) + QByteArray(200, 'Z'));
    f.store.RecordPendingJob(in + "/other.img", target + "/other.img");
    f.store.RecordPendingJob(in + "/disk.img", target + "/disk.img");
    f.settings.Write("DA", "3");  // resume
    f.settings.Write("Outpath", target);

    FrmBC& w = f.Load(JoinArguments({target + "/disk.img.pt"}));
    QCOMPARE(RowTexts(w.jobs()), QStringList({in + "/disk.img", in + "/other.img"}));
    QCOMPARE(Ticks(w.jobs()), QList<bool>({true, false}));
    QVERIFY(!QFileInfo::exists(target + "/disk.img"));  // nothing runs by itself

    QTest::mouseClick(f.Widget("Command1"), Qt::LeftButton);

    QCOMPARE(ReadTestFile(target + "/disk.img"), QByteArray(2 * 512, 'Z') + source.mid(2 * 512));
    QVERIFY(!QFileInfo::exists(target + "/disk.img.pt"));
    QCOMPARE(RowTexts(w.jobs()), QStringList({in + "/other.img"}));
    QCOMPARE(StoredSources(f.context.PendingStorePath), QStringList({in + "/other.img"}));
}

// ---- Directive files in the window ----

// Each directive with its effect, read from a file whose path holds a blank and comes
// quoted on the command line.
void TestOutsideJobs::directiveLines() {
    MainWindowFixture f;
    const QString file = WriteDirectiveFile(f.env.root() + "/my jobs/list.DL",
                                            "message Начинаем\n"
                                            "SetDefaultAction SKIP\n"
                                            "addfile /in/one.txt\n"
                                            "addfile  /in/two.txt\n"
                                            "ADDFILEUNCHECKED /in/draft.txt\n"
                                            "out /out/по списку\n"
                                            "no\n"
                                            "copy=0\n"
                                            "\n"
                                            "copy = 1\n");
    FrmBC& w = f.Load(JoinArguments({file}));

    QCOMPARE(RowTexts(w.jobs()), QStringList({"/in/one.txt", " /in/two.txt", "/in/draft.txt"}));
    QCOMPARE(Ticks(w.jobs()), QList<bool>({true, true, false}));
    QCOMPARE(StoredSources(f.context.PendingStorePath),
             QStringList({"/in/one.txt", " /in/two.txt"}));
    QCOMPARE(f.Find<QLineEdit>("Text1")->text(), QString("/out/по списку"));
    QCOMPARE(w.options().DA, qint16(kActionSkip));
    QVERIFY(f.Action("mnuo5_4")->isChecked());
    QVERIFY(!f.Action("mnuo5_0")->isChecked());
    const QString report = w.statusLog().ReportText();
    QVERIFY(report.contains("] Начинаем\r\n"));
    QVERIFY(report.endsWith("] !Uniknown directive: copy\r\n"));
    QCOMPARE(StatusCaption(f), QString("!Uniknown directive: copy"));
    QVERIFY(!w.CopyOn);  // "copy = 1" is no directive
    QVERIFY(!w.CloseOn);
}

// "setdefaultaction" and "out" change the values only: a load that never gets to a save
// (a run killed by its timeout) leaves the user's own settings as they were, and the next
// save stores the new values with the others.
void TestOutsideJobs::directiveSettingsWaitForTheNextSave() {
    MainWindowFixture f;
    f.settings.Write("DA", "0");
    f.settings.Write("Outpath", "/out/mine");
    const QString file =
        WriteDirectiveFile(f.env.root() + "/jobs.dl", "setdefaultaction rewrite\nout /out/other\n");
    FrmBC& w = f.Load(JoinArguments({file}));
    QCOMPARE(w.options().DA, qint16(kActionRewrite));
    QVERIFY(f.Action("mnuo5_2")->isChecked());
    QCOMPARE(f.settings.Read("DA", ""), QString("0"));
    QCOMPARE(f.settings.Read("Outpath", ""), QString("/out/mine"));

    w.SaveSettings();  // as a copy run does when it starts, and the unload
    QCOMPARE(f.settings.Read("DA", ""), QString("2"));
    QCOMPARE(f.settings.Read("Outpath", ""), QString("/out/other"));
}

void TestOutsideJobs::directiveBlockSize_data() {
    QTest::addColumn<QString>("savedBSize");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("blockSize");
    QTest::newRow("no setting, no directive") << "" << QByteArray() << 512;
    QTest::newRow("saved 8192") << "8192" << QByteArray() << 8192;
    QTest::newRow("directive wins") << "8192" << QByteArray("setblocksize 4096") << 4096;
    QTest::newRow("2048 is no block size") << "8192" << QByteArray("setblocksize 2048") << 512;
    QTest::newRow("blanks around") << "0" << QByteArray("  setblocksize 32768  ") << 32768;
    QTest::newRow("not a number") << "8192" << QByteArray("setblocksize big") << 512;
}

void TestOutsideJobs::directiveBlockSize() {
    QFETCH(QString, savedBSize);
    QFETCH(QByteArray, line);
    QFETCH(int, blockSize);
    MainWindowFixture f;
    if (!savedBSize.isEmpty()) f.settings.Write("BSize", savedBSize);
    const QString file = WriteDirectiveFile(f.env.root() + "/size.dl", line + "\n");
    FrmBC& w = f.Load(file);
    QCOMPARE(w.copyState().blockSize, blockSize);
    QCOMPARE(f.Action("mnuSNN")->text(), "Save " + QString::number(blockSize) + " as default");
}

void TestOutsideJobs::breakIfListExist_data() {
    QTest::addColumn<bool>("storeHasJobs");
    QTest::newRow("pending jobs in the store") << true;
    QTest::newRow("empty store") << false;
}

// With pending jobs from the store the lines after "breakiflistexist=1" are never read
// and no run starts; with an empty store the file acts as without that line.
void TestOutsideJobs::breakIfListExist() {
    QFETCH(bool, storeHasJobs);
    EndRecordingWindow run;
    MainWindowFixture& f = run.f;
    const TwoSources sources(f.env);
    const QString target = f.env.root() + "/out";
    if (storeHasJobs) f.store.RecordPendingJob("/in/old.iso", QString());
    const QString file = WriteDirectiveFile(
        f.env.root() + "/jobs.dl", "breakiflistexist=1\n" + CopyDirectives(sources, target));
    FrmBC& w = run.Load(file);

    if (storeHasJobs) {
        QCOMPARE(RowTexts(w.jobs()), QStringList({"/in/old.iso"}));
        QCOMPARE(Ticks(w.jobs()), QList<bool>({false}));
        QVERIFY(f.Find<QLineEdit>("Text1")->text() != target);
        QVERIFY(!w.CopyOn);
        QVERIFY(!w.CloseOn);
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(!run.ended);
    } else {
        sources.ExpectCopiedInto(target);
        QVERIFY(run.ended);
    }
}

void TestOutsideJobs::directiveBadContent_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("binary") << PatternBytes(256 * 1024, 3);
    QTest::newRow("8 MiB without a line end") << QByteArray(8 << 20, 'x');
    QByteArray longLines;
    for (int i = 0; i < 20; ++i)
        longLines += "addfile /in/" + QByteArray(64 * 1024, char('a' + i)) + "\n";
    QTest::newRow("lines of 64 KiB") << longLines;
    QTest::newRow("NUL bytes") << QByteArray("addfile /in/a\0b.txt\nout /o\0ut\n\0\0\0\n", 33);
    QTest::newRow("unknown commands")
        << QByteArray("hello world\nCOPY=2\n\tcopy=1\ncopy=1=1\n=\n\xff\xfe\n");
    QTest::newRow("lone CRs and LFs") << QByteArray("\r\r\n\n\r\n\r");
}

// Whatever the file holds, the load ends, nothing runs by itself, and the pending job from
// the store is still there, in the list and in the store.
void TestOutsideJobs::directiveBadContent() {
    QFETCH(QByteArray, content);
    EndRecordingWindow run;
    MainWindowFixture& f = run.f;
    f.store.RecordPendingJob("/in/kept.iso", "/out/kept.iso");
    const QString file = WriteDirectiveFile(f.env.root() + "/bad.dl", content);
    FrmBC& w = run.Load(file);

    QVERIFY(w.isVisible());
    QCOMPARE(w.jobs().textAt(0), QString("/in/kept.iso"));
    QVERIFY(StoredSources(f.context.PendingStorePath).contains("/in/kept.iso"));
    QVERIFY(!w.CopyOn);
    QVERIFY(!run.ended);
}

void TestOutsideJobs::directiveThatIsNoFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a named pipe") << "fifo";  // opening it would wait for a writer
}

void TestOutsideJobs::directiveThatIsNoFile() {
    QFETCH(QString, kind);
    MainWindowFixture f;
    const QString path = f.env.root() + "/jobs.dl";
    if (kind == "folder") QVERIFY(QDir().mkpath(path));
    if (kind == "fifo") QCOMPARE(QProcess::execute("mkfifo", {path}), 0);
    f.store.RecordPendingJob("/in/kept.iso", QString());
    FrmBC& w = f.Load(path);
    QCOMPARE(RowTexts(w.jobs()), QStringList({"/in/kept.iso"}));
    QCOMPARE(StatusCaption(f), QString());
}

void TestOutsideJobs::commandLineBadInput_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::newRow("a quote") << "\"";
    QTest::newRow("quotes") << "\"\"\"\"";
    QTest::newRow("blanks") << "   ";
    QTest::newRow("unclosed quote before a .dl") << "\"/in/none.dl";
    QTest::newRow("second argument after the .dl") << "/in/jobs.dl extra";
    QTest::newRow("second argument after the .pt") << "/out/kept.iso.pt extra";
    QTest::newRow("partial file of no job") << "/out/other.iso.pt";
    QTest::newRow("long name") << QString(20000, 'n') + ".dl";
    QTest::newRow("only an extension") << ".pt";
}

// A command line that names nothing usable changes nothing: the stored job comes back
// unticked where it was, nothing is added, nothing runs.
void TestOutsideJobs::commandLineBadInput() {
    QFETCH(QString, commandLine);
    MainWindowFixture f;
    WriteTestFile(f.env.root() + "/in/jobs.dl", "addfile /in/added.txt\n");
    f.store.RecordPendingJob("/in/first.iso", QString());
    f.store.RecordPendingJob("/in/kept.iso", "/out/kept.iso");
    FrmBC& w = f.Load(commandLine);
    QCOMPARE(RowTexts(w.jobs()), QStringList({"/in/first.iso", "/in/kept.iso"}));
    QCOMPARE(Ticks(w.jobs()), QList<bool>({false, false}));
    QCOMPARE(StoredSources(f.context.PendingStorePath),
             QStringList({"/in/first.iso", "/in/kept.iso"}));
}

// ---- The real program ----

// The way a script or a scheduled task uses the program: a directive file that adds two
// files, names the target, copies and closes. The file's path holds a blank.
void TestOutsideJobs::programCopiesByDirectiveAndCloses() {
    TestEnv env;
    const TwoSources sources(env);
    const QString target = env.root() + "/out folder";
    const QString file =
        WriteDirectiveFile(env.root() + "/my jobs/nightly.dl", CopyDirectives(sources, target));
    QProcess process;
    StartProgram(process, ProgramPath(), {file});
    ExpectEndsByItself(process);
    sources.ExpectCopiedInto(target);
    QVERIFY(StoredSources(env.dataHome() + "transact.fmdspec").isEmpty());
}

void TestOutsideJobs::programWithBreakIfListExist_data() {
    breakIfListExist_data();
}

// With pending jobs the program adds, copies and closes nothing and stays open; with an
// empty store it copies and ends.
void TestOutsideJobs::programWithBreakIfListExist() {
    QFETCH(bool, storeHasJobs);
    TestEnv env;
    const TwoSources sources(env);
    const QString target = env.root() + "/out";
    const QString storePath = env.dataHome() + "transact.fmdspec";
    if (storeHasJobs) {
        PendingJobStore store(storePath);
        store.LoadPendingJobs();
        store.RecordPendingJob("/in/old.iso", QString());
    }
    const QString file = WriteDirectiveFile(
        env.root() + "/jobs.dl", "breakiflistexist=1\n" + CopyDirectives(sources, target));
    QProcess process;
    StartProgram(process, ProgramPath(), {file});

    if (!storeHasJobs) {
        ExpectEndsByItself(process);
        sources.ExpectCopiedInto(target);
        return;
    }
    WaitUntilLoaded(env, process);
    const bool stillRunning = process.state() == QProcess::Running;
    process.kill();
    process.waitForFinished();
    QVERIFY2(stillRunning, process.readAll().constData());
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(StoredSources(storePath), QStringList({"/in/old.iso"}));
}

// "Open With" in a file manager: the program started exactly as the desktop entry's Exec
// line says, with two files (one with blanks), Autostart and Autoclose on.
void TestOutsideJobs::programFromSendToEntry() {
    TestEnv env;
    const TwoSources sources(env);
    const QString target = env.root() + "/sent";
    SettingsStore settings;
    settings.Write("App", QFileInfo(ProgramPath()).absolutePath());
    WriteSendToOptions(settings, true, true, target);
    QVERIFY(CreateSendToShortcut("Ferrymax", ProgramPath()));
    const QString exec = ExecValueOf(ReadTestFile(SendToEntryPath()));
    QVERIFY2(exec.endsWith(" +st %F"), qPrintable(exec));

    const QStringList argv = LaunchArguments(exec, {sources.first, sources.second});
    QCOMPARE(argv.mid(1), QStringList({"+st", sources.first, sources.second}));
    QProcess process;
    StartProgram(process, argv.first(), argv.mid(1));
    ExpectEndsByItself(process);
    sources.ExpectCopiedInto(target);
}

// A file name whose bytes are no UTF-8 (an old archive's Latin-1 name) reaches the copy as
// the bytes the file manager passed, and the copy gets the same name.
void TestOutsideJobs::programWithNameThatIsNoUtf8() {
    TestEnv env;
    const QString in = env.makeFolder("in");
    const QString target = env.root() + "/sent";
    SettingsStore settings;
    WriteSendToOptions(settings, true, true, target);
    // The shell's printf makes the byte 0xE9, which no QString argument could carry.
    const QString latin1Name = "\"$(printf '%s/caf\\351.bin' \"$1\")\"";
    QCOMPARE(QProcess::execute("sh", {"-c", "printf 12345 > " + latin1Name, "sh", in}), 0);

    QProcess process;
    StartProgram(process, "sh", {"-c", "exec \"$0\" +st " + latin1Name, ProgramPath(), in});
    ExpectEndsByItself(process);

    const QString name = platform::DecodeFileName("caf\xe9.bin");
    QVector<platform::FolderEntry> copies;
    QVERIFY(platform::ListFolder(target, &copies));
    QCOMPARE(copies.size(), 1);
    QCOMPARE(copies[0].name, name);
    QCOMPARE(platform::SizeOfName(target + "/" + name), std::int64_t(5));
}

QTEST_MAIN(TestOutsideJobs)
#include "test_outside_jobs.moc"
