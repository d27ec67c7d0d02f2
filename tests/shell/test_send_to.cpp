#include "app/path_helpers.h"
#include "shell/send_to.h"
#include "test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

namespace {

// The keys of the [Desktop Entry] group as written (raw text, before any unescaping).
QMap<QString, QString> EntryKeys(const QString& path) {
    QMap<QString, QString> keys;
    const QStringList lines = QString::fromUtf8(ReadTestFile(path)).split('\n');
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0) keys.insert(line.left(eq), line.mid(eq + 1));
    }
    return keys;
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
    void createWritesEntryInApplicationsFolder();
    void execQuotesProgramPath_data();
    void execQuotesProgramPath();
    void existsAndDeleteToggle();
    void readOnlyFolderGivesFalseAndNoFile();
    void emptyPathOrTargetGivesFalse_data();
    void emptyPathOrTargetGivesFalse();
    void optionalFieldsLeftOutWhenEmpty();
};

void TestSendTo::createWritesEntryInApplicationsFolder() {
    TestEnv env;
    QVERIFY(CreateSendToShortcut("Ferrymax", "/opt/ferrymax/ferrymax"));

    const QString path = env.dataHome() + "applications/Ferrymax.desktop";
    QCOMPARE(SendToEntryPath(), path);
    QVERIFY(QFileInfo(path).isFile());
    const QString text = QString::fromUtf8(ReadTestFile(path));
    QVERIFY(text.startsWith("[Desktop Entry]\n"));
    const auto keys = EntryKeys(path);
    QCOMPARE(keys.value("Type"), QString("Application"));
    QCOMPARE(keys.value("Name"), QString("Send To Ferrymax"));
    QCOMPARE(keys.value("Exec"), QString("\"/opt/ferrymax/ferrymax\" +st %F"));
    QCOMPARE(keys.value("Path"), QString("/opt/ferrymax"));
    QCOMPARE(keys.value("Icon"), QString("ferrymax"));
    QVERIFY(keys.value("MimeType").split(';').contains("application/octet-stream"));
    QVERIFY(keys.value("MimeType").split(';').contains("inode/directory"));
    QVERIFY(keys.value("MimeType").endsWith(';'));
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
    QTest::newRow("percent") << "/opt/100%/ferrymax"
                             << "\"/opt/100%%/ferrymax\" +st %F";
}

void TestSendTo::execQuotesProgramPath() {
    QFETCH(QString, program);
    QFETCH(QString, exec);
    TestEnv env;
    QVERIFY(CreateSendToShortcut("Ferrymax", program));
    QCOMPARE(EntryKeys(SendToEntryPath()).value("Exec"), exec);
}

void TestSendTo::existsAndDeleteToggle() {
    TestEnv env;
    QVERIFY(!SendToEntryExists());
    QVERIFY(CreateSendToShortcut("Ferrymax", "/usr/bin/ferrymax"));
    QVERIFY(SendToEntryExists());
    DeleteSendToEntry();
    QVERIFY(!SendToEntryExists());
    QVERIFY(!QFileInfo::exists(env.dataHome() + "applications/Ferrymax.desktop"));
    DeleteSendToEntry();  // already gone: nothing happens
    QVERIFY(!SendToEntryExists());
    // Created again over an existing entry, the entry is replaced, not duplicated.
    QVERIFY(CreateSendToShortcut("Ferrymax", "/usr/bin/ferrymax"));
    QVERIFY(CreateSendToShortcut("Ferrymax", "/usr/local/bin/ferrymax"));
    QCOMPARE(EntryKeys(SendToEntryPath()).value("Exec"),
             QString("\"/usr/local/bin/ferrymax\" +st %F"));
    QCOMPARE(QDir(env.dataHome() + "applications").entryList(QDir::Files).size(), 1);
}

void TestSendTo::readOnlyFolderGivesFalseAndNoFile() {
    TestEnv env;
    const QString folder = env.dataHome() + "applications";
    ReadOnlyFolder readOnly(folder);
    if (!readOnly.usable()) QSKIP("this machine refuses a read-only tmpfs mount (mount failed)");
    QVERIFY(!CreateSendToShortcut("Ferrymax", "/usr/bin/ferrymax"));
    QVERIFY(!SendToEntryExists());
    QVERIFY(
        QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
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
}

void TestSendTo::optionalFieldsLeftOutWhenEmpty() {
    TestEnv env;
    const QString path = env.makeFolder("entries") + "/bare.desktop";
    QVERIFY(WriteShortcut(path, "/usr/bin/ferrymax", QString(), QString(), QString(), 0, 5));
    const auto keys = EntryKeys(path);
    QCOMPARE(keys.value("Exec"), QString("\"/usr/bin/ferrymax\" %F"));
    QVERIFY(!keys.contains("Path"));
    QVERIFY(!keys.contains("Icon"));
    QCOMPARE(keys.value("Name"), QString("Send To Ferrymax"));
}

QTEST_GUILESS_MAIN(TestSendTo)
#include "test_send_to.moc"
