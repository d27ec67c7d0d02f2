// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The command line slicer takes: the arguments joined whole into one path, checked as a
// function and once through the real program.

#include "app/app_context.h"
#include "slicer/command_text.h"
#include "test_env.h"
#include "virtual_display.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <vector>

class TestCommandLine : public QObject {
    Q_OBJECT
  private slots:
    void joinArguments_data();
    void joinArguments();
    void realProgramTakesWholePath();
    void toolsAnswerWithoutDisplay_data();
    void toolsAnswerWithoutDisplay();
};

void TestCommandLine::joinArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("commandLine");
    QTest::newRow("none") << QStringList{} << "";
    QTest::newRow("one path") << QStringList{"/home/u/film.avi"} << "/home/u/film.avi";
    QTest::newRow("path with blanks, one argument")
        << QStringList{"/home/u/my film.avi"} << "/home/u/my film.avi";
    QTest::newRow("path split by the shell")
        << QStringList{"/home/u/my", "film.avi"} << "/home/u/my film.avi";
    QTest::newRow("blanks kept inside") << QStringList{"a  b", "c"} << "a  b c";
    QTest::newRow("empty arguments") << QStringList{"a", "", "b"} << "a  b";
    QTest::newRow("no quotes added or removed") << QStringList{"\"q r\"", "s"} << "\"q r\" s";
    QTest::newRow("Cyrillic name") << QStringList{"/tmp/Фильм.avi"} << "/tmp/Фильм.avi";
    QTest::newRow("folder with trailing slash") << QStringList{"/home/u/"} << "/home/u/";
}

void TestCommandLine::joinArguments() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, commandLine);
    std::vector<QByteArray> storage = {"slicer"};
    for (const QString& arg : arguments) storage.push_back(QFile::encodeName(arg));
    std::vector<const char*> argv;
    for (const QByteArray& arg : storage) argv.push_back(arg.constData());
    QCOMPARE(slicer::JoinArguments(int(argv.size()), argv.data()), commandLine);
}

// The real program under a virtual X server, started with a path that the shell split at
// its blank. Keys go to its window: from the path box (which has the focus at start), Tab
// to "Ok" and press it (range 1 to 1, the boxes' initial text), Tab to "Начать деление" and
// press it. The one-byte part appears beside the whole path.
void TestCommandLine::realProgramTakesWholePath() {
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    const QString xprop = QStandardPaths::findExecutable("xprop");
    if (xdotool.isEmpty() || xprop.isEmpty())
        QSKIP("xdotool and xprop are needed to drive and read the real window");
    const QString program = qEnvironmentVariable("FM_BIN_DIR") + "/slicer";
    QVERIFY2(QFile::exists(program), qPrintable(program));

    TestEnv env;
    const QString source = env.root() + "/my film.avi";
    WriteTestFile(source, "Movie data");

    VirtualDisplay display("800x600x24");
    if (!display.started()) QSKIP("no virtual X server (Xvfb) starts here");
    const QProcessEnvironment environment = display.environment();
    QProcess slicerProcess;
    ProcessGuard slicerGuard{slicerProcess};
    slicerProcess.setProcessEnvironment(environment);
    slicerProcess.start(program, {env.root() + "/my", "film.avi"});
    QVERIFY(slicerProcess.waitForStarted());

    QProcess keys;
    ProcessGuard keysGuard{keys};
    keys.setProcessEnvironment(environment);
    keys.start(xdotool, {"search", "--sync", "--name", "Copy Part of file", "windowfocus", "--sync",
                         "key", "--delay", "50", "Tab", "Tab", "Tab", "Tab", "space", "Tab", "Tab",
                         "Tab", "space"});
    QVERIFY(keys.waitForFinished(30000));
    QCOMPARE(keys.exitCode(), 0);

    // The part takes its name only when complete, so once it exists it is whole.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(source + ".block1"), 20000);
    QCOMPARE(ReadTestFile(source + ".block1"), QByteArray("M"));
    QCOMPARE(slicerProcess.state(), QProcess::Running);

    // The window belongs to the program's desktop entry (StartupWMClass=ferrymax), so that
    // launchers show it as Ferrymax, with the program's icon.
    QProcess properties;
    ProcessGuard propertiesGuard{properties};
    properties.setProcessEnvironment(environment);
    properties.start(xprop, {"-name", "Copy Part of file", "WM_CLASS", "_NET_WM_ICON"});
    QVERIFY(properties.waitForFinished(20000));
    const QString shown = QString::fromUtf8(properties.readAllStandardOutput());
    QVERIFY2(shown.contains("WM_CLASS(STRING) = \"slicer\", \"ferrymax\""),
             qPrintable(shown.left(300)));
    QVERIFY2(shown.contains("Icon (48 x 48)"), qPrintable(shown.left(300)));
}

// Help and version of the tools are printed without a window, so they work where no
// display can be reached (a terminal over ssh, a package build).
void TestCommandLine::toolsAnswerWithoutDisplay_data() {
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("text");  // the start of the output
    QTest::newRow("slicer --help") << "slicer"
                                   << "--help" << 0 << "Usage: ferrymax-slicer [FILE]\n";
    QTest::newRow("slicer --version") << "slicer"
                                      << "--version" << 0 << "ferrymax-slicer " + VersionText();
    QTest::newRow("resize --help") << "resize"
                                   << "--help" << 2 << "File Resize Tool.";
}

void TestCommandLine::toolsAnswerWithoutDisplay() {
    QFETCH(QString, tool);
    QFETCH(QString, argument);
    QFETCH(int, exitCode);
    QFETCH(QString, text);
    QProcess process;
    ProcessGuard guard{process};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    process.setProcessEnvironment(environment);
    process.start(qEnvironmentVariable("FM_BIN_DIR") + "/" + tool, {argument});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    QVERIFY2(output.startsWith(text), qPrintable(output));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
