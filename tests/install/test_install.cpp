// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The build tree installed as "cmake --install" installs it (with DESTDIR, as a package
// build does) into a temporary folder, under a prefix with a blank in it, and the
// installed programs started there: what they use must be the installed files, found
// relative to the installed program, not the build tree's.

#include "app/app_context.h"
#include "fake_programs.h"
#include "install_facts.h"
#include "installed_files.h"
#include "test_env.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <unistd.h>

namespace {

const QString kPrefix = "/opt/ferry max";

// The target a link names, as written in it.
QString LinkText(const QString& path) {
    char buffer[4096];
    const ssize_t size = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    return size < 0 ? QString() : QFile::decodeName(QByteArray(buffer, size));
}

// Every file and link below folder, relative to it, sorted.
QList<InstalledFile> FilesBelow(const QString& folder) {
    QList<InstalledFile> files;
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        files.append(
            {QDir(folder).relativeFilePath(path), info.isSymLink() ? LinkText(path) : QString()});
    }
    std::sort(files.begin(), files.end(),
              [](const InstalledFile& a, const InstalledFile& b) { return a.path < b.path; });
    return files;
}

// The raw value of a key of a desktop file's main group.
QString DesktopKey(const QString& path, const QString& key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key.toUtf8() + '=')) return QString::fromUtf8(line.mid(key.size() + 1));
    return QString();
}

}  // namespace

class TestInstall : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void installsExactlyTheseFiles();
    void programsRunFromTheInstall_data();
    void programsRunFromTheInstall();
    void desktopFilesValidate_data();
    void desktopFilesValidate();
    void desktopFilesNameInstalledParts();
    void helpRequestOpensInstalledPage_data();
    void helpRequestOpensInstalledPage();
    void helpRequestSaysWhenNotOpened_data();
    void helpRequestSaysWhenNotOpened();

  private:
    QString Installed(const QString& relative) const { return prefix_ + "/" + relative; }

    QTemporaryDir destDir_;
    QString prefix_;
};

void TestInstall::initTestCase() {
    QVERIFY(destDir_.isValid());
    prefix_ = destDir_.path() + kPrefix;
    qputenv("DESTDIR", QFile::encodeName(destDir_.path()));
    const ProgramRun install =
        RunProgram(kCMakeProgram, {"--install", kBuildFolder, "--prefix", kPrefix});
    qunsetenv("DESTDIR");
    QVERIFY2(install.finished && install.exitCode == 0, install.output.constData());
}

void TestInstall::installsExactlyTheseFiles() {
    // Nothing else: no bin/slicer or bin/resize, no tests, no build-tree files.
    QCOMPARE(PathsOf(FilesBelow(prefix_)), PathsOf(ExpectedInstall()));
    QVERIFY(QFileInfo(Installed(QString(kBinDir) + "/ferrymax-slicer")).isExecutable());
}

void TestInstall::programsRunFromTheInstall_data() {
    QTest::addColumn<QString>("program");  // in bin/
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");  // a text the output holds
    const QString version = VersionText();
    QTest::newRow("ferrymax --version") << "ferrymax" << QStringList{"--version"} << 0 << version;
    QTest::newRow("ferrymax-cli --version")
        << "ferrymax-cli" << QStringList{"--version"} << 0 << version;
    // The link reaches the helper program: without arguments it shows its help.
    QTest::newRow("ferrymax-resize through its link")
        << "ferrymax-resize" << QStringList() << 2 << "File Resize Tool.";
}

void TestInstall::programsRunFromTheInstall() {
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    TestEnv env;
    const ProgramRun run = RunProgram(Installed(QString(kBinDir) + "/" + program), arguments,
                                      env.makeFolder("elsewhere"), 20000);
    QVERIFY2(run.started, "the program could not be started");
    QVERIFY2(run.finished, "the program did not end by itself");
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(QString::fromUtf8(run.output).contains(output), run.output.constData());
}

void TestInstall::desktopFilesValidate_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("validator");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("desktop entry") << QString(kDataDir) + "/applications/" + kAppId + ".desktop"
                                   << "desktop-file-validate" << QStringList();
    QTest::newRow("metainfo") << QString(kDataDir) + "/metainfo/" + kAppId + ".metainfo.xml"
                              << "appstreamcli" << QStringList{"validate", "--no-net"};
}

void TestInstall::desktopFilesValidate() {
    QFETCH(QString, file);
    QFETCH(QString, validator);
    QFETCH(QStringList, options);
    const QString program = QStandardPaths::findExecutable(validator);
    if (program.isEmpty()) QSKIP(qPrintable(validator + " is not installed"));
    const ProgramRun run = RunProgram(program, options << Installed(file));
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, run.output.constData());
    // Neither errors nor warnings (hints and pedantic notes are allowed).
    static const QRegularExpression complaint("(^[EW]: |: error: |: warning: )",
                                              QRegularExpression::MultilineOption);
    QVERIFY2(!QString::fromUtf8(run.output).contains(complaint), run.output.constData());
}

// The launcher starts an installed program (and menus show it only while that program is
// there) and shows an installed icon, and the metainfo names the launcher: one application
// id throughout.
void TestInstall::desktopFilesNameInstalledParts() {
    const QString entry = Installed(QString(kDataDir) + "/applications/" + kAppId + ".desktop");
    const QString program = DesktopKey(entry, "Exec").section(' ', 0, 0);
    QVERIFY(QFileInfo(Installed(QString(kBinDir) + "/" + program)).isExecutable());
    QCOMPARE(DesktopKey(entry, "TryExec"), program);
    const QString icon = DesktopKey(entry, "Icon");
    QCOMPARE(icon, QString(kIconName));
    QVERIFY(QFileInfo::exists(
        Installed(QString(kDataDir) + "/icons/hicolor/48x48/apps/" + icon + ".png")));

    QFile metainfo(Installed(QString(kDataDir) + "/metainfo/" + kAppId + ".metainfo.xml"));
    QVERIFY(metainfo.open(QIODevice::ReadOnly));
    const QByteArray xml = metainfo.readAll();
    QVERIFY(xml.contains("<id>" + QByteArray(kAppId) + "</id>"));
    QVERIFY(xml.contains(">" + QByteArray(kAppId) + ".desktop</launchable>"));
    QVERIFY(xml.contains(">" + QByteArray(kIconName) + "</icon>"));
}

void TestInstall::helpRequestOpensInstalledPage_data() {
    QTest::addColumn<bool>("folderHasManual");
    QTest::newRow("started elsewhere: the installed page") << false;
    QTest::newRow("started in a folder with its own manual/: that page") << true;
}

void TestInstall::helpRequestOpensInstalledPage() {
    QFETCH(bool, folderHasManual);
    TestEnv env;
    const QString record = env.root() + "/opened.txt";
    FakePrograms fakes(env.root() + "/fakes");
    fakes.AddRecorder("xdg-open", record);
    const QString folder = env.makeFolder("started here");
    if (folderHasManual) WriteTestFile(folder + "/manual/ru.htm", "<html></html>");

    const ProgramRun run =
        RunProgram(Installed(QString(kBinDir) + "/ferrymax"), {"--manual"}, folder, 20000);
    QVERIFY2(run.finished, "the program did not end by itself");
    QCOMPARE(run.exitCode, 0);
    QTRY_COMPARE_WITH_TIMEOUT(RecordedLines(record).size(), 1, 10000);
    const QString expected = folderHasManual
                                 ? folder + "/manual/ru.htm"
                                 : Installed(QString(kProgramDataDir) + "/manual/ru.htm");
    QCOMPARE(QUrl(RecordedLines(record).first()).toLocalFile(), expected);
    // A help request opens the page and nothing else: no settings, no data files.
    const auto everything = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
    QVERIFY(QDir(env.configHome()).isEmpty(everything));
    QVERIFY(QDir(env.dataHome()).isEmpty(everything));
    QVERIFY(QDir(env.home()).isEmpty(everything));
}

// No browser (xdg-open fails) or no xdg-open at all: --manual says so with the page's path
// and ends with status 1.
void TestInstall::helpRequestSaysWhenNotOpened_data() {
    QTest::addColumn<QByteArray>("opener");  // the body of xdg-open; empty: there is none
    QTest::newRow("no browser") << QByteArray("exit 3");
    QTest::newRow("no xdg-open") << QByteArray();
}

void TestInstall::helpRequestSaysWhenNotOpened() {
    QFETCH(QByteArray, opener);
    TestEnv env;
    FakePrograms fakes(env.root() + "/fakes", FakePrograms::Path::Only);
    if (!opener.isEmpty()) fakes.Add("xdg-open", opener);

    const ProgramRun run = RunProgram(Installed(QString(kBinDir) + "/ferrymax"), {"--manual"},
                                      env.makeFolder("started here"), 20000);
    QVERIFY2(run.finished, "the program did not end by itself");
    QCOMPARE(run.exitCode, 1);
    const QString page = Installed(QString(kProgramDataDir) + "/manual/ru.htm");
    QVERIFY2(QString::fromUtf8(run.output).contains("Не могу открыть справку " + page),
             run.output.constData());
}

QTEST_GUILESS_MAIN(TestInstall)
#include "test_install.moc"
