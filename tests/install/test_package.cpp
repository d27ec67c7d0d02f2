// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The Debian package that "cpack -G DEB" makes of this build: the files of an install
// below /usr, dependencies that dpkg-shlibdeps found in the programs' libraries, and
// programs built with Debian's hardening.

#include "install_facts.h"
#include "installed_files.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kPackagePrefix = "usr";

// The libraries the programs link (Qt's core, GUI, widgets and D-Bus, and the C and C++
// runtimes), and the platform plugins that Qt loads at run time.
const QStringList kDependencies = {"libc6",       "libgcc-s1",      "libqt6core6",
                                   "libqt6dbus6", "libqt6gui6",     "libqt6widgets6",
                                   "libstdc++6",  "qt6-qpa-plugins"};

// "dpkg-deb -c": the files and links of the package, without its folders.
QList<InstalledFile> PackageContents(const QByteArray& listing) {
    QList<InstalledFile> files;
    for (const QString& line : QString::fromUtf8(listing).split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(' ', Qt::SkipEmptyParts);
        if (fields.size() < 6 || fields[0].startsWith('d')) continue;
        const QString path = QString(fields[5]).remove(QRegularExpression("^\\./"));
        const bool link = fields[0].startsWith('l') && fields.size() >= 8 && fields[6] == "->";
        files.append({path, link ? fields[7] : QString()});
    }
    std::sort(files.begin(), files.end(),
              [](const InstalledFile& a, const InstalledFile& b) { return a.path < b.path; });
    return files;
}

}  // namespace

class TestPackage : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void holdsTheInstallBelowUsr();
    void controlFields_data();
    void controlFields();
    void dependsOnTheLibrariesUsed();
    void programsAreHardened_data();
    void programsAreHardened();

  private:
    QByteArray Field(const QString& name) const;

    QTemporaryDir output_;
    QString package_;
    QString unpacked_;
};

void TestPackage::initTestCase() {
    for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            QSKIP(qPrintable(QString(tool) + " is not installed; no Debian package can be made"));
    if (!QFileInfo(kCPackProgram).isExecutable()) QSKIP("cpack is not installed");
    QVERIFY(output_.isValid());
    const ProgramRun cpack =
        RunProgram(kCPackProgram, {"-G", "DEB", "-B", output_.path()}, kBuildFolder, 240000);
    QVERIFY2(cpack.finished && cpack.exitCode == 0, cpack.output.constData());
    const QStringList packages = QDir(output_.path()).entryList({"ferrymax_*.deb"}, QDir::Files);
    QCOMPARE(packages.size(), 1);
    package_ = output_.path() + "/" + packages.first();
    unpacked_ = output_.path() + "/unpacked";
    const ProgramRun unpack = RunProgram("dpkg-deb", {"--extract", package_, unpacked_});
    QVERIFY2(unpack.finished && unpack.exitCode == 0, unpack.output.constData());
}

void TestPackage::holdsTheInstallBelowUsr() {
    const ProgramRun listing = RunProgram("dpkg-deb", {"--contents", package_});
    QVERIFY2(listing.finished && listing.exitCode == 0, listing.output.constData());
    QList<InstalledFile> expected = ExpectedInstall();
    for (InstalledFile& file : expected) file.path = kPackagePrefix + "/" + file.path;
    QCOMPARE(PathsOf(PackageContents(listing.output)), PathsOf(expected));
}

void TestPackage::controlFields_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    const ProgramRun architecture = RunProgram("dpkg", {"--print-architecture"});
    QTest::newRow("Package") << "Package"
                             << "ferrymax";
    QTest::newRow("Version") << "Version" << kPackageVersion;
    QTest::newRow("Architecture") << "Architecture"
                                  << QString::fromUtf8(architecture.output).trimmed();
}

void TestPackage::controlFields() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QCOMPARE(QString::fromUtf8(Field(field)), value);
}

void TestPackage::dependsOnTheLibrariesUsed() {
    QStringList names;
    QStringList withoutVersion;
    for (const QByteArray& entry : Field("Depends").split(',')) {
        const QString text = QString::fromUtf8(entry).trimmed();
        const QString name = text.section(' ', 0, 0);
        names << name;
        if (!text.contains("(>=")) withoutVersion << name;
    }
    names.sort();
    QCOMPARE(names, kDependencies);
    // Every library comes with the least version that dpkg-shlibdeps found needed.
    QCOMPARE(withoutVersion, QStringList{"qt6-qpa-plugins"});
}

// hardening-check (devscripts) on each program as packaged. Two of its findings are
// expected: control-flow protection, which no Debian 12 program shows, as the C library's
// start files (Scrt1.o, crti.o) carry no mark for it and the linker keeps the mark only
// when every part has it (the program's own objects do); and, for resize, checked buffer
// functions, since every buffer it hands to memmove or pread has a size the compiler
// cannot know.
void TestPackage::programsAreHardened_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("fortified");
    QTest::newRow("ferrymax") << QString(kBinDir) + "/ferrymax" << true;
    QTest::newRow("ferrymax-cli") << QString(kBinDir) + "/ferrymax-cli" << true;
    QTest::newRow("slicer") << QString(kHelperDir) + "/slicer" << true;
    QTest::newRow("resize") << QString(kHelperDir) + "/resize" << false;
}

void TestPackage::programsAreHardened() {
    QFETCH(QString, program);
    QFETCH(bool, fortified);
    if (QStandardPaths::findExecutable("hardening-check").isEmpty())
        QSKIP("hardening-check (devscripts) is not installed");
    QStringList arguments{"--nocfprotection"};
    if (!fortified) arguments << "--nofortify";
    arguments << unpacked_ + "/" + kPackagePrefix + "/" + program;
    const ProgramRun check = RunProgram("hardening-check", arguments);
    QVERIFY2(check.finished && check.exitCode == 0, check.output.constData());
}

QByteArray TestPackage::Field(const QString& name) const {
    const ProgramRun run = RunProgram("dpkg-deb", {"--field", package_, name});
    return run.finished && run.exitCode == 0 ? run.output.trimmed() : QByteArray();
}

QTEST_GUILESS_MAIN(TestPackage)
#include "test_package.moc"
