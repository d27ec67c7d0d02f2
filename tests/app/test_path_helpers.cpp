// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/path_helpers.h"
#include "test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

// Checks the helpers that work on path text alone (WithTrailingSlash, FileNameOf, ReplaceText) and
// SpecialFolderPath, which maps folder numbers to places in the file system. The text helpers need
// no files, so their tests run without a TestEnv. The folder tests create one first and compare
// against paths below its root; two of them then change XDG_DATA_HOME, which SpecialFolderPath has
// to take into account on its next call.
class TestPathHelpers : public QObject {
    Q_OBJECT
  private slots:
    void withTrailingSlash_data();
    void withTrailingSlash();
    void fileNameOf_data();
    void fileNameOf();
    void replaceText_data();
    void replaceText();
    void specialFolderPath_data();
    void specialFolderPath();
    void namedSpecialFolderIsNotCreated_data();
    void namedSpecialFolderIsNotCreated();
    void missingSpecialFolderIsCreated();
    void relativeDataHomeIsIgnored();
};

void TestPathHelpers::withTrailingSlash_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("result");
    QTest::newRow("no separator") << "a"
                                  << "a/";
    QTest::newRow("slash kept") << "a/"
                                << "a/";
    // A backslash at the end counts as a separator here and no slash is added, although FileNameOf
    // does not split at one.
    QTest::newRow("backslash kept") << "a\\"
                                    << "a\\";
    // An empty path becomes the root folder, so a caller that means "no folder" has to test for
    // empty before it adds the slash.
    QTest::newRow("empty") << ""
                           << "/";
    QTest::newRow("root") << "/"
                          << "/";
    QTest::newRow("folder") << "/home/u"
                            << "/home/u/";
}

void TestPathHelpers::withTrailingSlash() {
    QFETCH(QString, path);
    QTEST(WithTrailingSlash(path), "result");
}

void TestPathHelpers::fileNameOf_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("result");
    QTest::newRow("full path") << "/dir/file.txt"
                               << "file.txt";
    QTest::newRow("name only") << "file.txt"
                               << "file.txt";
    // Nothing follows the last slash, so the name of a folder written with its separator is empty.
    QTest::newRow("folder with separator") << "/dir/"
                                           << "";
    QTest::newRow("backslash is no separator") << "dir\\file.txt"
                                               << "dir\\file.txt";
    // Only the last slash ends the folder part. The two blanks and the backslashes after it belong
    // to the name, so the job entry keeps its "Sub" part.
    QTest::newRow("job entry separator stays in the name") << "/d/a.txt  \\Sub\\"
                                                           << "a.txt  \\Sub\\";
    QTest::newRow("empty") << ""
                           << "";
}

void TestPathHelpers::fileNameOf() {
    QFETCH(QString, path);
    QTEST(FileNameOf(path), "result");
}

void TestPathHelpers::replaceText_data() {
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    // An empty replacement deletes: both quotes go, and the blank inside the path stays.
    QTest::newRow("quotes removed") << "\""
                                    << ""
                                    << "\"/home/u/a b.txt\""
                                    << "/home/u/a b.txt";
    QTest::newRow("no quote, unchanged") << "\""
                                         << ""
                                         << "/home/u/a.txt"
                                         << "/home/u/a.txt";
    QTest::newRow("letter case ignored") << "ab"
                                         << "X"
                                         << "aBcAB"
                                         << "XcX";
    // Ignoring the case has to work beyond ASCII: the capitals in the searched text match both the
    // small and the capitalised word.
    QTest::newRow("Cyrillic case ignored")
        << QString::fromUtf8("ФАЙЛ") << "f" << QString::fromUtf8("файл и Файл")
        << QString::fromUtf8("f и f");
    // Occurrences do not overlap: the five letters are taken as aa, aa and a single a, which gives
    // b, b and the remaining a.
    QTest::newRow("search goes on after the occurrence") << "aa"
                                                         << "b"
                                                         << "aaaaa"
                                                         << "bba";
    // The inserted text is not searched again. If it were, each new "aa" would hold another match
    // and the replacing would not end.
    QTest::newRow("replacement holding the text") << "a"
                                                  << "aa"
                                                  << "xax"
                                                  << "xaax";
    // An empty text to find occurs at every position, so it is treated as no match and the text
    // comes back as it was.
    QTest::newRow("empty find") << ""
                                << "x"
                                << "abc"
                                << "abc";
}

void TestPathHelpers::replaceText() {
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(QString, text);
    QTEST(ReplaceText(find, replacement, text), "result");
}

void TestPathHelpers::specialFolderPath_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("below");  // below the test root; empty: no equivalent
    // Numbers 0 and 26 both lead to the data folder itself, without a subfolder.
    QTest::newRow("0 is application data") << 0 << "data/";
    QTest::newRow("26 application data") << 26 << "data/";
    QTest::newRow("9 Send To: desktop entries") << 9 << "data/applications/";
    QTest::newRow("7 startup") << 7 << "config/autostart/";
    QTest::newRow("20 fonts") << 20 << "data/fonts/";
    QTest::newRow("5 documents") << 5 << "home/Documents/";
    // From here on the numbers have no equivalent, and the result is an empty string instead of a
    // guessed folder.
    QTest::newRow("3 control panel") << 3 << "";
    QTest::newRow("36 windows folder") << 36 << "";
    QTest::newRow("37 system folder") << 37 << "";
    QTest::newRow("unknown number") << 999 << "";
    QTest::newRow("negative number") << -1 << "";
}

void TestPathHelpers::specialFolderPath() {
    QFETCH(int, number);
    QFETCH(QString, below);
    TestEnv env;
    const QString path = SpecialFolderPath(number);
    if (below.isEmpty()) {
        QCOMPARE(path, QString());
        return;
    }
    QCOMPARE(path, env.root() + "/" + below);
    // Called without a second argument, SpecialFolderPath makes a missing folder, so the path has
    // to be a real folder afterwards.
    QVERIFY(QFileInfo(path).isDir());
}

void TestPathHelpers::namedSpecialFolderIsNotCreated_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("below");
    QTest::newRow("5 documents") << 5 << "home/Documents/";
    QTest::newRow("7 startup") << 7 << "config/autostart/";
    QTest::newRow("20 fonts") << 20 << "data/fonts/";
    QTest::newRow("9 Send To") << 9 << "data/applications/";
}

// With MissingFolder::Name the same numbers give the same paths as in specialFolderPath, but the
// call must leave the file system as it was.
void TestPathHelpers::namedSpecialFolderIsNotCreated() {
    QFETCH(int, number);
    QFETCH(QString, below);
    TestEnv env;
    QCOMPARE(SpecialFolderPath(number, MissingFolder::Name), env.root() + "/" + below);
    // Checked after the call, so this fails if naming the folder has created it.
    QVERIFY(!QFileInfo::exists(env.root() + "/" + below));
    // A folder of the system is named only when it exists, and never created.
    QCOMPARE(SpecialFolderPath(38, MissingFolder::Name),
             QFileInfo("/opt").isDir() ? QString("/opt/") : QString());
}

void TestPathHelpers::missingSpecialFolderIsCreated() {
    TestEnv env;
    // With the data folder itself gone, the next call has to make two levels: the data folder and
    // applications below it.
    QVERIFY(QDir(env.dataHome()).removeRecursively());
    QCOMPARE(SpecialFolderPath(9), env.dataHome() + "applications/");
    QVERIFY(QFileInfo(env.dataHome() + "applications").isDir());

    // A place that cannot be created gives "".
    WriteTestFile(env.root() + "/plain-file", "x");
    // A plain file cannot have children, so creating the folder fails whatever the user's rights
    // are. Both the data folder itself and a subfolder of it are then tried.
    qputenv("XDG_DATA_HOME", QFile::encodeName(env.root() + "/plain-file/data"));
    QCOMPARE(SpecialFolderPath(0), QString());
    QCOMPARE(SpecialFolderPath(9), QString());
}

void TestPathHelpers::relativeDataHomeIsIgnored() {
    // A relative XDG_DATA_HOME is invalid and the default below the home folder is used.
    TestEnv env;
    qputenv("XDG_DATA_HOME", "relative/data");
    // The expected path lies below the home folder of the test, so the real home folder is neither
    // compared with nor touched.
    QCOMPARE(SpecialFolderPath(26), env.home() + "/.local/share/");
}

QTEST_GUILESS_MAIN(TestPathHelpers)
#include "test_path_helpers.moc"
