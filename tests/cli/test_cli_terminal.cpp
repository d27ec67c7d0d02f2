// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// ferrymax-cli on a terminal (a real pseudo-terminal) and without one: the progress line,
// the existing-target question, and what the program links.

#include "cli/progress_line.h"
#include "cli_fixture.h"
#include "engine/speed_numbers.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>

class TestCliTerminal : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void progressLine_data();
    void progressLine();
    void question_data();
    void question();
    void stopDuringQuestion();
    void reportToAReaderThatWentAway();
    void progressLineText_data();
    void progressLineText();
    void linksNoWindowLibraries();
};

namespace {

constexpr int kTimeoutMs = 30000;
const QByteArray kQuestion = "Обнаружено совпадение файлов";
const QByteArray kPrompt = "Ответ (1-6): ";
// How the progress line is drawn over itself.
const QByteArray kRedraw = "\r\x1b[K";

}  // namespace

void TestCliTerminal::initTestCase() {
    QVERIFY2(QFile::exists(CliProgram()), qPrintable(CliProgram()));
}

// On a terminal the program draws its progress line (name, per cent, speed, time left) on
// standard error over itself; without one, and with -q, there is no progress line.
void TestCliTerminal::progressLine_data() {
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<bool>("quiet");
    QTest::newRow("a terminal") << true << false;
    QTest::newRow("a terminal, -q") << true << true;
    QTest::newRow("no terminal") << false << false;
}

void TestCliTerminal::progressLine() {
    QFETCH(bool, terminal);
    QFETCH(bool, quiet);
    CliFixture f;
    const QByteArray source = PatternBytes(1 << 20, 4);
    WriteTestFile(f.src + "/файл.bin", source);
    QStringList args = f.Expand({"-b", "32768", "{src}/файл.bin", "{out}"});
    if (quiet) args.prepend("-q");

    QByteArray shown;
    if (terminal) {
        PtyProgram program;
        QVERIFY(program.Start(CliProgram(), args, f.env.root()));
        QCOMPARE(program.Finish(kTimeoutMs), 0);
        shown = program.output();
    } else {
        const ProgramRun run = RunCli(args, f.env.root());
        QCOMPARE(run.exitCode, 0);
        shown = run.err;
    }
    QCOMPARE(ReadTestFile(f.out + "/файл.bin"), source);
    const bool progress = terminal && !quiet;
    QCOMPARE(shown.contains(kRedraw + "файл.bin  "), progress);
    QCOMPARE(shown.contains("% "), progress);
    QCOMPARE(shown.contains(" KB/s  "), progress);
    QCOMPARE(shown.contains('\r') && !terminal, false);
    QCOMPARE(shown.contains("] Файл скопирован!"), !quiet);
    if (quiet) QCOMPARE(shown, QByteArray());
}

// The target exists with 10000 other bytes, the source has 30000 (512-byte blocks). The
// question shows both sizes and takes a digit; a wrong answer asks again, the end of the
// input (Ctrl+D) skips, and an answer for all files asks no more in the run.
void TestCliTerminal::question_data() {
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<int>("targets");
    QTest::addColumn<int>("prompts");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("result");  // "source", "resumed" or "old"

    QTest::newRow("1: rewrite") << QByteArray("1\n") << 1 << 1 << 0 << "source";
    QTest::newRow("2: resume") << QByteArray("2\n") << 1 << 1 << 0 << "resumed";
    // A target skipped by the answer is already there; without an answer it is not copied.
    QTest::newRow("3: skip") << QByteArray("3\n") << 1 << 1 << 0 << "old";
    QTest::newRow("a wrong answer, then 2") << QByteArray("x\n2\n") << 1 << 2 << 0 << "resumed";
    QTest::newRow("the end of the input") << QByteArray("\x04") << 1 << 1 << 2 << "old";
    QTest::newRow("4: rewrite all") << QByteArray("4\n") << 2 << 1 << 0 << "source";
    QTest::newRow("5: resume all") << QByteArray("5\n") << 2 << 1 << 0 << "resumed";
    QTest::newRow("6: skip all") << QByteArray("6\n") << 2 << 1 << 0 << "old";
}

void TestCliTerminal::question() {
    QFETCH(QByteArray, typed);
    QFETCH(int, targets);
    QFETCH(int, prompts);
    QFETCH(int, exitCode);
    QFETCH(QString, result);
    CliFixture f;
    const QByteArray source = PatternBytes(30000, 1);
    // Other bytes but for the last whole block, which a resume compares with the source.
    const QByteArray old = PatternBytes(10000, 2).replace(9216, 512, source.mid(9216, 512));
    QStringList args{"--exists=ask"};
    for (int i = 0; i < targets; ++i) {
        const QString name = QString("file %1.bin").arg(i);
        WriteTestFile(f.src + "/" + name, source);
        WriteTestFile(f.out + "/" + name, old);
        args << f.src + "/" + name;
    }
    args << f.out;

    PtyProgram program;
    QVERIFY(program.Start(CliProgram(), args, f.env.root()));
    QVERIFY2(program.WaitForOutput(kPrompt, kTimeoutMs), program.output().constData());
    program.Type(typed);
    QCOMPARE(program.Finish(kTimeoutMs), exitCode);
    const QString shown = QString::fromUtf8(program.output());
    QCOMPARE(shown.count(QString::fromUtf8(kQuestion)), 1);
    QCOMPARE(shown.count(QString::fromUtf8(kPrompt)), prompts);
    QVERIFY2(shown.contains(f.src + "/file 0.bin - 30000 байт"), qPrintable(shown));
    // The existing file, by the name it has while the question is asked.
    QVERIFY2(QRegularExpression(QRegularExpression::escape(f.out + "/file 0.bin") +
                                "(\\.pt)? - 10000 байт")
                 .match(shown)
                 .hasMatch(),
             qPrintable(shown));
    const QByteArray expected = result == "source"    ? source
                                : result == "resumed" ? old.left(9728) + source.mid(9728)
                                                      : old;
    for (int i = 0; i < targets; ++i) {
        const QString target = f.out + QString("/file %1.bin").arg(i);
        QCOMPARE(ReadTestFile(target), expected);
        QVERIFY(!QFile::exists(target + ".pt"));
    }
}

// A stop signal while the question waits ends the wait: the file is skipped, its target
// gets its name back, and the program ends with the signal's status.
void TestCliTerminal::stopDuringQuestion() {
    CliFixture f;
    WriteTestFile(f.src + "/a.bin", PatternBytes(30000, 1));
    WriteTestFile(f.out + "/a.bin", "older");
    PtyProgram program;
    QVERIFY(program.Start(CliProgram(), f.Expand({"{src}/a.bin", "{out}"}), f.env.root()));
    QVERIFY2(program.WaitForOutput(kPrompt, kTimeoutMs), program.output().constData());
    ::kill(program.pid(), SIGINT);
    QCOMPARE(program.Finish(kTimeoutMs), 130);
    QCOMPARE(ReadTestFile(f.out + "/a.bin"), QByteArray("older"));
    QVERIFY(!QFile::exists(f.out + "/a.bin.pt"));
}

// Standard error is a pipe whose reader went away (a log reader that ended, a closed
// session): the report lines cannot be written, and the copy still goes on to its end.
void TestCliTerminal::reportToAReaderThatWentAway() {
    CliFixture f;
    const QByteArray source = PatternBytes(300000, 8);
    WriteTestFile(f.src + "/a.bin", source);
    QCOMPARE(RunWithClosedErrorPipe(CliProgram(), f.Expand({"{src}/a.bin", "{out}"}), f.env.root()),
             0);
    QCOMPARE(ReadTestFile(f.out + "/a.bin"), source);
    QVERIFY(!QFile::exists(f.out + "/a.bin.pt"));
    QCOMPARE(f.PendingSources(), QStringList{});
}

void TestCliTerminal::progressLineText_data() {
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("done");
    QTest::addColumn<double>("speed");  // KB/s
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("line");

    QTest::newRow("no speed measured yet")
        << "a.bin" << 1e6 << 0.0 << 0.0 << 80 << "a.bin  0%  0 KB/s  -:--:--";
    QTest::newRow("half way at 1024 KB/s")
        << "a.bin" << 2097152.0 << 1048576.0 << 1024.0 << 80 << "a.bin  50%  1024 KB/s  0:00:01";
    QTest::newRow("a slow speed with decimals, hours left")
        << "Докачиваем a.bin" << 1e9 << 1e8 << 37.5 << 80
        << "Докачиваем a.bin  10%  37.5 KB/s  6:30:38";
    QTest::newRow("a part of a second left rounds up")
        << "a.bin" << 1000.0 << 999.0 << 1.0 << 80 << "a.bin  99%  1 KB/s  0:00:01";
    QTest::newRow("an empty file") << "e" << 0.0 << 0.0 << 0.0 << 80 << "e  100%  0 KB/s  -:--:--";
    QTest::newRow("a long name loses its beginning")
        << "/very/long/folder/name/of/the/file.iso" << 100.0 << 50.0 << 0.0 << 48
        << "...er/name/of/the/file.iso  50%  0 KB/s  -:--:--";
    QTest::newRow("a control character in the name")
        << "a\nb" << 100.0 << 0.0 << 0.0 << 80 << "a\\nb  0%  0 KB/s  -:--:--";
    QTest::newRow("a terminal too narrow for the figures")
        << "a.bin" << 100.0 << 50.0 << 0.0 << 10 << "  50%  0 K";
}

void TestCliTerminal::progressLineText() {
    QFETCH(QString, statusText);
    QFETCH(double, size);
    QFETCH(double, done);
    QFETCH(double, speed);
    QFETCH(int, width);
    QFETCH(QString, line);
    CopyState state;
    state.statusText = statusText;
    state.sourceSize = size;
    state.bytesDone = done;
    state.currentSpeed = ToFixed4(speed);
    const QString text = ProgressLineText(state, QLocale::c(), width);
    QCOMPARE(text, line);
    QVERIFY(text.size() <= width);
}

// The program runs where there is no display: neither Qt's window libraries nor any X or
// Wayland library is linked.
void TestCliTerminal::linksNoWindowLibraries() {
    QProcess ldd;
    ldd.start("ldd", {CliProgram()});
    QVERIFY(ldd.waitForFinished(kTimeoutMs));
    const QByteArray libraries = ldd.readAllStandardOutput();
    QVERIFY2(libraries.contains("libQt6Core"), libraries.constData());
    for (const char* library : {"libQt6Gui", "libQt6Widgets", "libX11", "libxcb", "libwayland",
                                "libGL", "libEGL", "libxkb"})
        QVERIFY2(!libraries.contains(library), library);
}

QTEST_GUILESS_MAIN(TestCliTerminal)
#include "test_cli_terminal.moc"
