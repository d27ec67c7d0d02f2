// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/path_helpers.h"
#include "platform/file_names.h"
#include "shell/send_to.h"
#include "test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <unistd.h>

namespace {

// The keys of one group of a desktop file as written (raw text, before any unescaping).
QMap<QString, QString> GroupKeys(const QString& path, const QString& group = "Desktop Entry") {
    QMap<QString, QString> keys;
    bool inGroup = false;
    for (const QString& line : QString::fromUtf8(ReadTestFile(path)).split('\n')) {
        if (line.startsWith('[')) {
            inGroup = line == "[" + group + "]";
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (inGroup && eq > 0) keys.insert(line.left(eq), line.mid(eq + 1));
    }
    return keys;
}

bool IsExecutable(const QString& path) {
    return QFile::permissions(path).testFlag(QFileDevice::ExeOwner);
}

// The three files, and which of them exist.
QStringList SendToFiles() {
    return {SendToEntryPath(), ServiceMenuPath(), NautilusScriptPath()};
}
QList<bool> Existing() {
    QList<bool> exist;
    for (const QString& path : SendToFiles()) exist << QFileInfo::exists(path);
    return exist;
}
const QList<bool> kNone = {false, false, false};
const QList<bool> kAll = {true, true, true};

// A stand-in for the program in folder: writes its arguments, one a line, into record.
QString WriteRecordingProgram(const QString& folder, const QString& record) {
    const QString program = folder + "/ferrymax";
    WriteTestFile(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(record) +
                               ".tmp'\nmv '" + QFile::encodeName(record) + ".tmp' '" +
                               QFile::encodeName(record) + "'\n");
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
    return program;
}

QStringList RecordedArguments(const QString& record) {
    QString text = QString::fromUtf8(ReadTestFile(record));
    text.chop(1);  // the last line break
    return text.split('\n');
}

// Program folders that the Exec quoting and the script quoting must carry.
void AddProgramFolderRows() {
    QTest::addColumn<QString>("folder");  // below the test's root
    QTest::newRow("blanks") << "Ferry max";
    QTest::newRow("double quote") << "a\"b";
    QTest::newRow("single quote") << "it's";
    QTest::newRow("dollar") << "$HOME x";
    QTest::newRow("backtick") << "a`b";
    QTest::newRow("backslash") << "a\\b";
    QTest::newRow("trailing backslash") << "end\\";
    QTest::newRow("Cyrillic") << "Программы";
}

// A folder nobody may write to, root included: a read-only tmpfs mounted over it.
class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(const QString& path) : path_(path) {
        QDir().mkpath(path);
        if (geteuid() != 0) {
            mounted_ = false;
            usable_ = QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
            return;
        }
        mounted_ =
            QProcess::execute("mount", {"-t", "tmpfs", "-o", "ro,size=64k", "tmpfs", path}) == 0;
        usable_ = mounted_;
    }
    ~ReadOnlyFolder() {
        if (mounted_)
            QProcess::execute("umount", {path_});
        else
            QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool usable() const { return usable_; }

  private:
    QString path_;
    bool mounted_ = false;
    bool usable_ = false;
};

}  // namespace

class TestSendTo : public QObject {
    Q_OBJECT
  private slots:
    void createWritesEntryThatOpensNothing();
    void entryPassesDesktopFileValidate();
    void execQuotesProgramPath_data();
    void execQuotesProgramPath();
    void percentInArgumentsIsNoFieldCode();
    void desktopStartsProgramFromEntry_data();
    void desktopStartsProgramFromEntry();
    void serviceMenuAndScriptAreExecutable();
    void nautilusScriptPassesFullPaths_data();
    void nautilusScriptPassesFullPaths();
    void refusedProgramPath_data();
    void refusedProgramPath();
    void glibIgnoresEntryWithPercentInProgramPath();
    void existsAndDeleteToggle();
    void readOnlyFolderGivesFalseAndNoFile_data();
    void readOnlyFolderGivesFalseAndNoFile();
    void emptyPathOrTargetGivesFalse_data();
    void emptyPathOrTargetGivesFalse();
    void optionalFieldsLeftOutWhenEmpty();
};

void TestSendTo::createWritesEntryThatOpensNothing() {
    TestEnv env;
    QVERIFY(CreateSendToShortcut("Ferrymax", "/opt/ferrymax/ferrymax"));

    const QString path = env.dataHome() + "applications/Ferrymax.desktop";
    QCOMPARE(SendToEntryPath(), path);
    QVERIFY(QFileInfo(path).isFile());
    QVERIFY(QString::fromUtf8(ReadTestFile(path)).startsWith("[Desktop Entry]\n"));
    const auto keys = GroupKeys(path);
    QCOMPARE(keys.value("Type"), QString("Application"));
    QCOMPARE(keys.value("Name"), QString("Send To Ferrymax"));
    QCOMPARE(keys.value("Exec"), QString("\"/opt/ferrymax/ferrymax\" +st %F"));
    QCOMPARE(keys.value("TryExec"), QString("/opt/ferrymax/ferrymax"));
    QCOMPARE(keys.value("Path"), QString("/opt/ferrymax"));
    QCOMPARE(keys.value("Icon"), QString("ferrymax"));
    // An entry that declares a type becomes its default opener where nothing else claims
    // it (a double click on a text file would copy it away): no type, and no launcher.
    QVERIFY(!keys.contains("MimeType"));
    QCOMPARE(keys.value("NoDisplay"), QString("true"));
    QVERIFY(!IsExecutable(path));
}

void TestSendTo::entryPassesDesktopFileValidate() {
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (validator.isEmpty()) QSKIP("desktop-file-validate is not installed");
    TestEnv env;
    QVERIFY(CreateSendToShortcut("Ferrymax", env.makeFolder("Ferry max") + "/ferrymax"));
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(validator, {SendToEntryPath()});
    QVERIFY(validate.waitForFinished(30000));
    const QByteArray output = validate.readAll();
    QVERIFY2(validate.exitCode() == 0 && output.isEmpty(), output.constData());
}

void TestSendTo::execQuotesProgramPath_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");  // raw text of the Exec key in the file
    // Exec quoting puts a backslash before " ` $ \ ; the value escaping then doubles every
    // backslash, so a quote reads \\" in the file and a backslash \\\\.
    QTest::newRow("blanks") << "/opt/Ferry max/ferrymax"
                            << "\"/opt/Ferry max/ferrymax\" +st %F";
    QTest::newRow("quote") << "/opt/a\"b/ferrymax"
                           << "\"/opt/a\\\\\"b/ferrymax\" +st %F";
    QTest::newRow("dollar") << "/opt/$HOME x/ferrymax"
                            << "\"/opt/\\\\$HOME x/ferrymax\" +st %F";
    QTest::newRow("backtick") << "/opt/a`b/ferrymax"
                              << "\"/opt/a\\\\`b/ferrymax\" +st %F";
    QTest::newRow("backslash") << "/opt/a\\b/ferrymax"
                               << "\"/opt/a\\\\\\\\b/ferrymax\" +st %F";
    QTest::newRow("trailing backslash of a folder") << "/opt/end\\/ferrymax"
                                                    << "\"/opt/end\\\\\\\\/ferrymax\" +st %F";
    QTest::newRow("single quote") << "/opt/it's/ferrymax"
                                  << "\"/opt/it's/ferrymax\" +st %F";
}

void TestSendTo::execQuotesProgramPath() {
    QFETCH(QString, program);
    QFETCH(QString, exec);
    TestEnv env;
    QVERIFY(CreateSendToShortcut("Ferrymax", program));
    QCOMPARE(GroupKeys(SendToEntryPath()).value("Exec"), exec);
    // TryExec holds the plain path, with only the value escaping (a backslash doubled).
    QCOMPARE(GroupKeys(SendToEntryPath()).value("TryExec"), QString(program).replace("\\", "\\\\"));
    // Dolphin's action starts the program the same way.
    QCOMPARE(GroupKeys(ServiceMenuPath(), "Desktop Action sendToFerrymax").value("Exec"), exec);
}

void TestSendTo::percentInArgumentsIsNoFieldCode() {
    TestEnv env;
    const QString path = env.makeFolder("entries") + "/x.desktop";
    QVERIFY(WriteShortcut(path, "/opt/100%/ferrymax", QString(), "50% +st", QString(), 0, 5));
    QCOMPARE(GroupKeys(path).value("Exec"), QString("\"/opt/100%%/ferrymax\" \"50%%\" +st %F"));
}

// GLib, the desktop's own reader of entries (GNOME, and "Open With" of many programs),
// starts the program from the entry, with the chosen files as arguments of their own.
void TestSendTo::desktopStartsProgramFromEntry_data() {
    AddProgramFolderRows();
}

void TestSendTo::desktopStartsProgramFromEntry() {
    QFETCH(QString, folder);
    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty()) QSKIP("gio (GLib) is not installed");
    TestEnv env;
    const QString record = env.root() + "/arguments.txt";
    const QString program = WriteRecordingProgram(env.makeFolder(folder), record);
    QVERIFY(CreateSendToShortcut("Ferrymax", program));
    const QString first = env.root() + "/in/one.bin", second = env.root() + "/in/two files.bin";
    WriteTestFile(first, "1");
    WriteTestFile(second, "2");

    QProcess launch;
    launch.setProcessChannelMode(QProcess::MergedChannels);
    launch.start(gio, {"launch", SendToEntryPath(), first, second});
    QVERIFY(launch.waitForFinished(30000));
    QVERIFY2(launch.exitCode() == 0, launch.readAll().constData());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(record), 10000);
    QCOMPARE(RecordedArguments(record), QStringList({"+st", first, second}));
}

void TestSendTo::serviceMenuAndScriptAreExecutable() {
    TestEnv env;
    QVERIFY(CreateSendToShortcut("Ferrymax", "/usr/bin/ferrymax"));
    QCOMPARE(ServiceMenuPath(), env.dataHome() + "kio/servicemenus/Ferrymax.desktop");
    QCOMPARE(NautilusScriptPath(), env.dataHome() + "nautilus/scripts/Send To Ferrymax");
    // Dolphin and Nautilus ignore them unless they are executable.
    QVERIFY(IsExecutable(ServiceMenuPath()));
    QVERIFY(IsExecutable(NautilusScriptPath()));

    const auto menu = GroupKeys(ServiceMenuPath());
    QCOMPARE(menu.value("Type"), QString("Service"));  // a context-menu action, no opener
    QCOMPARE(menu.value("MimeType"), QString("all/allfiles;"));
    QCOMPARE(menu.value("Actions"), QString("sendToFerrymax;"));
    QCOMPARE(menu.value("TryExec"), QString("/usr/bin/ferrymax"));
    const auto action = GroupKeys(ServiceMenuPath(), "Desktop Action sendToFerrymax");
    QCOMPARE(action.value("Name"), QString("Send To Ferrymax"));
    QCOMPARE(action.value("Icon"), QString("ferrymax"));
    QCOMPARE(action.value("Exec"), QString("\"/usr/bin/ferrymax\" +st %F"));
    QVERIFY(ReadTestFile(NautilusScriptPath()).startsWith("#!/bin/sh\n"));
}

void TestSendTo::nautilusScriptPassesFullPaths_data() {
    AddProgramFolderRows();
}

// Nautilus starts the script in the folder it shows, with the chosen files named relative
// to it; the program gets them as full paths, each one argument.
void TestSendTo::nautilusScriptPassesFullPaths() {
    QFETCH(QString, folder);
    TestEnv env;
    const QString record = env.root() + "/arguments.txt";
    QVERIFY(
        CreateSendToShortcut("Ferrymax", WriteRecordingProgram(env.makeFolder(folder), record)));
    const QString shown = env.makeFolder("shown folder");

    QProcess script;
    script.setWorkingDirectory(shown);
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(NautilusScriptPath(), {"two words.txt", "/abs/file.bin", "+plus", "-n"});
    QVERIFY(script.waitForFinished(30000));
    QVERIFY2(script.exitCode() == 0, script.readAll().constData());
    QCOMPARE(RecordedArguments(record),
             QStringList({"+st", shown + "/two words.txt", "/abs/file.bin", shown + "/+plus",
                          shown + "/-n"}));
}

void TestSendTo::refusedProgramPath_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("named");  // what the message names
    QTest::newRow("percent") << "/opt/100% sure/ferrymax"
                             << "знак «%»";
    QTest::newRow("name that is no UTF-8")
        << platform::DecodeFileName("/opt/caf\xe9/ferrymax") << "UTF-8";
}

// Where the desktop would ignore the entries, none is written and the reason is given.
void TestSendTo::refusedProgramPath() {
    QFETCH(QString, program);
    QFETCH(QString, named);
    TestEnv env;
    const QString reason = SendToRefusal(program);
    QVERIFY(reason.contains(program));
    QVERIFY2(reason.contains(named), qPrintable(reason));
    QVERIFY(!CreateSendToShortcut("Ferrymax", program));
    QCOMPARE(Existing(), kNone);
    QVERIFY(!SendToEntryExists());
    QVERIFY(SendToRefusal("/opt/ferrymax/ferrymax").isEmpty());
}

// Why a "%" in the program path is refused: GLib looks the program up before it expands
// "%%", finds no such program and ignores the entry, although the program is there.
void TestSendTo::glibIgnoresEntryWithPercentInProgramPath() {
    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty()) QSKIP("gio (GLib) is not installed");
    TestEnv env;
    const QString record = env.root() + "/arguments.txt";
    const QString program = WriteRecordingProgram(env.makeFolder("100%"), record);
    const QString entry = env.makeFolder("entries") + "/x.desktop";
    QVERIFY(WriteShortcut(entry, program, QString(), "+st", QString(), 0, 5));
    QProcess launch;
    launch.start(gio, {"launch", entry, "/etc/hostname"});
    QVERIFY(launch.waitForFinished(30000));
    QVERIFY(launch.exitCode() != 0);
    QVERIFY(!QFileInfo::exists(record));
}

void TestSendTo::existsAndDeleteToggle() {
    TestEnv env;
    QVERIFY(!SendToEntryExists());
    QVERIFY(CreateSendToShortcut("Ferrymax", "/usr/bin/ferrymax"));
    QVERIFY(SendToEntryExists());
    QCOMPARE(Existing(), kAll);
    DeleteSendToEntry();
    QVERIFY(!SendToEntryExists());
    QCOMPARE(Existing(), kNone);
    DeleteSendToEntry();  // already gone: nothing happens
    QVERIFY(!SendToEntryExists());
    // Created again over an existing entry, the entry is replaced, not duplicated.
    QVERIFY(CreateSendToShortcut("Ferrymax", "/usr/bin/ferrymax"));
    QVERIFY(CreateSendToShortcut("Ferrymax", "/usr/local/bin/ferrymax"));
    QCOMPARE(GroupKeys(SendToEntryPath()).value("Exec"),
             QString("\"/usr/local/bin/ferrymax\" +st %F"));
    QVERIFY(ReadTestFile(NautilusScriptPath()).contains("exec '/usr/local/bin/ferrymax' +st"));
    QCOMPARE(QDir(env.dataHome() + "applications").entryList(QDir::Files).size(), 1);
}

void TestSendTo::readOnlyFolderGivesFalseAndNoFile_data() {
    QTest::addColumn<QString>("folder");  // below the data folder
    QTest::newRow("applications") << "applications";
    QTest::newRow("Dolphin's service menus") << "kio/servicemenus";
    QTest::newRow("Nautilus scripts") << "nautilus/scripts";
}

// All or nothing: when one file cannot be written, none of the three is left.
void TestSendTo::readOnlyFolderGivesFalseAndNoFile() {
    QFETCH(QString, folder);
    TestEnv env;
    ReadOnlyFolder readOnly(env.dataHome() + folder);
    if (!readOnly.usable()) QSKIP("this machine refuses a read-only tmpfs mount (mount failed)");
    QVERIFY(!CreateSendToShortcut("Ferrymax", "/usr/bin/ferrymax"));
    QVERIFY(!SendToEntryExists());
    QCOMPARE(Existing(), kNone);
    QVERIFY(QDir(env.dataHome() + folder)
                .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden)
                .isEmpty());
}

void TestSendTo::emptyPathOrTargetGivesFalse_data() {
    QTest::addColumn<bool>("emptyPath");
    QTest::addColumn<bool>("emptyTarget");
    QTest::newRow("empty shortcut path") << true << false;
    QTest::newRow("empty target") << false << true;
    QTest::newRow("both empty") << true << true;
}

void TestSendTo::emptyPathOrTargetGivesFalse() {
    QFETCH(bool, emptyPath);
    QFETCH(bool, emptyTarget);
    TestEnv env;
    const QString folder = env.makeFolder("entries");
    const QString path = emptyPath ? QString() : folder + "/x.desktop";
    const QString target = emptyTarget ? QString() : "/usr/bin/ferrymax";
    QVERIFY(!WriteShortcut(path, target, "/usr/bin", "+st", target, 0, 5));
    QVERIFY(QDir(folder).isEmpty());
    if (emptyTarget) QVERIFY(!CreateSendToShortcut("Ferrymax", target));
    QVERIFY(!SendToEntryExists());
    QCOMPARE(Existing(), kNone);
}

void TestSendTo::optionalFieldsLeftOutWhenEmpty() {
    TestEnv env;
    const QString path = env.makeFolder("entries") + "/bare.desktop";
    QVERIFY(WriteShortcut(path, "/usr/bin/ferrymax", QString(), QString(), QString(), 0, 5));
    const auto keys = GroupKeys(path);
    QCOMPARE(keys.value("Exec"), QString("\"/usr/bin/ferrymax\" %F"));
    QVERIFY(!keys.contains("Path"));
    QVERIFY(!keys.contains("Icon"));
    QCOMPARE(keys.value("Name"), QString("Send To Ferrymax"));
}

QTEST_GUILESS_MAIN(TestSendTo)
#include "test_send_to.moc"
