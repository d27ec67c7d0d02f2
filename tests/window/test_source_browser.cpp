// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The source browser of the main window: the drive list snapping back from a drive that
// cannot be opened, the folder list opening folders, the file list's click, keys and
// pop-up menu with its captions, "File information" and "Refresh".

#include "fake_programs.h"
#include "test_main_window_fixture.h"

#include "platform/mounts.h"
#include "window/browser_texts.h"
#include "window/source_browser.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include "window/title_width.h"

namespace {

constexpr int kMillion = 1234567;

// What a message box of the window showed, and whether the window was on top meanwhile.
struct ShownBox {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool windowOnTop = true;
    bool titleFits = false;  // wide enough for the window manager to show the title whole
};

bool OnTop(const QWidget& window) {
    return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// A loaded window whose source browser shows a folder of the test.
struct BrowserFixture : MainWindowFixture {
    QString folder = env.makeFolder("source");

    BrowserFixture() {
        WriteTestFile(folder + "/a.txt", QByteArray(kMillion, 'a'));
        WriteTestFile(folder + "/b.txt", QByteArray());
        WriteTestFile(folder + "/c.doc", "c");
        QDir(folder).mkdir("sub");
        Load();
        Open(folder);
    }

    DriveList* drives() const { return Find<DriveList>("Drive1"); }
    FolderList* folders() const { return Find<FolderList>("Dir1"); }
    FileList* files() const { return Find<FileList>("File1"); }
    QMenu* fileMenu() const { return Menu("mnuC2"); }

    void Open(const QString& path) { QVERIFY(folders()->setPath(path)); }
    QPoint CenterOf(const QString& name) const {
        const QList<QListWidgetItem*> found = files()->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? QPoint() : files()->visualItemRect(found.first()).center();
    }
    void Highlight(const QString& name) const {
        files()->setCurrentItem(files()->findItems(name, Qt::MatchExactly).value(0));
    }
    QStringList SelectedNames() const {
        QStringList names;
        for (int row = 0; row < files()->count(); ++row)
            if (files()->item(row)->isSelected()) names << files()->item(row)->text();
        return names;
    }
    void RightClick(const QPoint& at) const {
        QTest::mousePress(files()->viewport(), Qt::RightButton, Qt::NoModifier, at);
    }
    QString Caption(const char* item) const { return Action(item)->text(); }

    // Triggers an action and keeps what the message box it opens showed.
    std::optional<ShownBox> BoxOf(QAction* command) {
        std::optional<ShownBox> shown;
        DialogAnswer<QMessageBox> answer([&](QMessageBox* box) {
            shown = ShownBox{box->windowTitle(), box->text(), box->icon(), OnTop(*window),
                             box->width() >= TitleBarWidth(*box)};
            box->accept();
        });
        command->trigger();
        return shown;
    }
};

QTreeWidgetItem* FolderRow(FolderList* folders, const QString& path) {
    for (QTreeWidgetItemIterator it(folders); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == path) return *it;
    return nullptr;
}

// A row the folder list draws: its text and where the text starts.
struct ShownRow {
    QString text;
    int left = 0;
};

// The rows the folder list shows, from the top of its viewport down: each one found by
// looking at what lies under a point of the viewport, so that only drawn rows count.
QList<ShownRow> ShownRows(FolderList* folders) {
    QList<ShownRow> rows;
    QWidget* viewport = folders->viewport();
    QModelIndex last;
    for (int y = 0; y < viewport->height(); ++y) {
        const QModelIndex at = folders->indexAt(QPoint(viewport->width() / 2, y));
        if (!at.isValid() || at == last) continue;
        last = at;
        const QRect place = folders->visualRect(at);
        // A row cut off at the viewport's bottom edge does not count as shown.
        if (place.height() > 0 && place.bottom() < viewport->height())
            rows.append({at.data().toString(), place.left()});
    }
    return rows;
}

QStringList TextsOf(const QList<ShownRow>& rows) {
    QStringList texts;
    for (const ShownRow& row : rows) texts << row.text;
    return texts;
}

// "/", then each folder of the path by its name.
QStringList TreeTexts(const QString& path) {
    return QStringList{"/"} + path.split('/', Qt::SkipEmptyParts);
}

}  // namespace

class TestSourceBrowser : public QObject {
    Q_OBJECT
  private slots:
    void sizeText_data();
    void sizeText();
    void driveThatCannotBeOpenedSnapsBack();
    void folderListShowsTreeOfOpenFolder_data();
    void folderListShowsTreeOfOpenFolder();
    void folderListOpensHighlightedFolder_data();
    void folderListOpensHighlightedFolder();
    void doubleClickOpensFolder();
    void fileClickSetsTooltip();
    void fileKeysToggleAndInvert();
    void filePatternKeys_data();
    void filePatternKeys();
    void rightClickWithoutHighlightedFile_data();
    void rightClickWithoutHighlightedFile();
    void rightClickPreparesFileMenu_data();
    void rightClickPreparesFileMenu();
    void folderCaptionCut_data();
    void folderCaptionCut();
    void appsKeyShowsLastPreparation();
    void fileMenuOpensFileAndFolder();
    void fileInformation();
    void fileInformationOfVanishedFile();
    void fileInformationInDockModeDoesNothing();
    void fileInformationWithoutChosenFileDoesNothing();
    void refreshReadsListsAgain();
};

void TestSourceBrowser::sizeText_data() {
    QTest::addColumn<double>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("three digits") << 999.0 << "999";
    QTest::newRow("four digits") << 1000.0 << "1 000";
    QTest::newRow("a million and more") << double(kMillion) << "1 234 567";
    QTest::newRow("ten digits") << 1234567890.0 << "1 234 567 890";
    QTest::newRow("eleven digits stay together in front") << 12345678901.0 << "12 345 678 901";
    QTest::newRow("thirteen digits") << 1234567890123.0 << "1234 567 890 123";
}

void TestSourceBrowser::sizeText() {
    QFETCH(double, bytes);
    QFETCH(QString, text);
    QCOMPARE(SizeText(bytes), text);
}

// A drive still listed after it went away (a lost network drive): choosing it leaves the
// folder and file lists where they were and the drive list on their drive.
void TestSourceBrowser::driveThatCannotBeOpenedSnapsBack() {
    BrowserFixture f;
    const QString before = f.drives()->drive();
    const QString lost = f.env.makeFolder("lost-drive");
    QVERIFY(QDir().rmdir(lost));
    f.drives()->addItem(lost);
    f.drives()->setCurrentIndex(f.drives()->count() - 1);
    QCOMPARE(f.folders()->path(), f.folder);
    QCOMPARE(f.files()->path(), f.folder);
    QCOMPARE(f.drives()->drive(), before);
    QCOMPARE(before, platform::DriveOf(f.folder));
}

void TestSourceBrowser::folderListShowsTreeOfOpenFolder_data() {
    QTest::addColumn<QString>("below");  // the open folder, below a folder of the test
    QTest::addColumn<int>("subFolders");
    QTest::newRow("whole tree in view") << QString() << 2;
    QTest::newRow("deep folder scrolled into view") << "d1/d2/d3/d4/d5/d6/d7/d8" << 3;
    QTest::newRow("folder without sub-folders") << "leaf" << 0;
}

// The folder list shows the open folder's ancestors from "/" down, each one step further
// in, the open folder highlighted, and below it its sub-folders one step further in.
void TestSourceBrowser::folderListShowsTreeOfOpenFolder() {
    QFETCH(QString, below);
    QFETCH(int, subFolders);
    BrowserFixture f;
    const QString base = f.env.makeFolder("tree");
    const QString open = below.isEmpty() ? base : base + "/" + below;
    QVERIFY(QDir().mkpath(open));
    QStringList subs;
    for (int i = 1; i <= subFolders; ++i) {
        subs << "sub" + QString::number(i);
        QVERIFY(QDir(open).mkdir(subs.last()));
    }
    f.Open(open);
    QCoreApplication::processEvents();

    const QList<ShownRow> shown = ShownRows(f.folders());
    const QStringList texts = TextsOf(shown);
    const QStringList tree = TreeTexts(open) + subs;
    // What is shown is one stretch of the tree, ending with the last row, and holds the
    // open folder; where the whole tree fits, all of it is shown.
    QVERIFY2(!texts.isEmpty() && tree.mid(tree.size() - texts.size()) == texts,
             qPrintable(texts.join(" | ")));
    QVERIFY2(texts.contains(open.section('/', -1)), qPrintable(texts.join(" | ")));
    if (below.isEmpty()) QCOMPARE(texts, tree);
    for (int i = 1; i < shown.size(); ++i) {
        const int ancestors = TreeTexts(open).size();
        const int rowInTree = tree.size() - shown.size() + i;
        // Each ancestor and the open folder sits one step in from the row above it; the
        // sub-folders share one step in from the open folder.
        if (rowInTree < ancestors || rowInTree == ancestors)
            QVERIFY2(shown[i].left > shown[i - 1].left, qPrintable(shown[i].text));
        else
            QCOMPARE(shown[i].left, shown[i - 1].left);
    }
    QTreeWidgetItem* current = f.folders()->currentItem();
    QVERIFY(current);
    QCOMPARE(current->data(0, Qt::UserRole).toString(), open);
    QVERIFY(current->isSelected());
}

void TestSourceBrowser::folderListOpensHighlightedFolder_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("space") << int(Qt::Key_Space) << Qt::KeyboardModifiers();
    QTest::newRow("return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("keypad enter") << int(Qt::Key_Enter)
                                  << Qt::KeyboardModifiers(Qt::KeypadModifier);
}

void TestSourceBrowser::folderListOpensHighlightedFolder() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    BrowserFixture f;
    const QString sub = f.folder + "/sub";
    WriteTestFile(sub + "/inside.txt", "x");
    QTreeWidgetItem* row = FolderRow(f.folders(), sub);
    QVERIFY(row);
    f.folders()->setCurrentItem(row);
    QCOMPARE(f.folders()->path(), f.folder);  // highlighted is not yet open
    QTest::keyClick(f.folders(), Qt::Key(key), modifiers);
    QCOMPARE(f.folders()->path(), sub);
    QCOMPARE(f.files()->fileNames(), QStringList{"inside.txt"});
}

// A double click on a sub-folder's row opens it.
void TestSourceBrowser::doubleClickOpensFolder() {
    BrowserFixture f;
    const QString sub = f.folder + "/sub";
    WriteTestFile(sub + "/inside.txt", "x");
    QCoreApplication::processEvents();
    QTreeWidgetItem* row = FolderRow(f.folders(), sub);
    QVERIFY(row);
    const QPoint at = f.folders()->visualItemRect(row).center();
    QVERIFY(f.folders()->viewport()->rect().contains(at));
    QTest::mouseClick(f.folders()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(f.folders()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(f.folders()->path(), sub);
    QCOMPARE(f.files()->fileNames(), QStringList{"inside.txt"});
}

void TestSourceBrowser::fileClickSetsTooltip() {
    BrowserFixture f;
    QTest::mouseClick(f.files()->viewport(), Qt::LeftButton, Qt::NoModifier, f.CenterOf("c.doc"));
    QCOMPARE(f.files()->toolTip(), QString("c.doc"));
    f.Open(f.folder + "/sub");
    QCOMPARE(f.files()->toolTip(), QString());
}

void TestSourceBrowser::fileKeysToggleAndInvert() {
    BrowserFixture f;
    f.Highlight("b.txt");
    QCOMPARE(f.SelectedNames(), QStringList{"b.txt"});
    QTest::keyClick(f.files(), Qt::Key_Return);
    QCOMPARE(f.SelectedNames(), QStringList());
    QTest::keyClick(f.files(), Qt::Key_Return);
    QCOMPARE(f.SelectedNames(), QStringList{"b.txt"});
    QTest::keyClick(f.files(), Qt::Key_Asterisk, Qt::KeypadModifier);
    QCOMPARE(f.SelectedNames(), (QStringList{"a.txt", "c.doc"}));
    // The star of the main keyboard is no command.
    QTest::keyClick(f.files(), Qt::Key_Asterisk);
    QCOMPARE(f.SelectedNames(), (QStringList{"a.txt", "c.doc"}));
}

void TestSourceBrowser::filePatternKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("promptHead");
    QTest::addColumn<QStringList>("selected");
    QTest::newRow("plus selects") << int(Qt::Key_Plus) << "Выделить файлы по маске"
                                  << "Ввведите шаблон для выделения"
                                  << QStringList{"a.txt", "b.txt", "c.doc"};
    QTest::newRow("minus deselects")
        << int(Qt::Key_Minus) << "Снять выделение по маске"
        << "Введите шаблон для снятия выделения" << QStringList{"c.doc"};
}

void TestSourceBrowser::filePatternKeys() {
    QFETCH(int, key);
    QFETCH(QString, title);
    QFETCH(QString, promptHead);
    QFETCH(QStringList, selected);
    BrowserFixture f;
    f.window->options().OnTop = true;
    f.window->ontopf(0);
    f.files()->clearSelection();
    f.files()->item(0)->setSelected(true);  // a.txt
    f.files()->item(2)->setSelected(true);  // c.doc
    bool onTopMeanwhile = true;
    InputBoxAnswer answer(QString("*.TXT"));
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget()) onTopMeanwhile = OnTop(*f.window);
    });
    probe.start(1);
    QTest::keyClick(f.files(), Qt::Key(key), Qt::KeypadModifier);
    QVERIFY(answer.opened());
    QCOMPARE(answer.title, title);
    QVERIFY2(answer.prompt.startsWith(promptHead + "\r\n"), qPrintable(answer.prompt));
    QCOMPARE(f.SelectedNames(), selected);
    QVERIFY(!onTopMeanwhile);
    QVERIFY(OnTop(*f.window));
}

void TestSourceBrowser::rightClickWithoutHighlightedFile_data() {
    QTest::addColumn<bool>("emptyFolder");
    QTest::newRow("files, none highlighted") << false;
    QTest::newRow("empty folder") << true;
}

void TestSourceBrowser::rightClickWithoutHighlightedFile() {
    QFETCH(bool, emptyFolder);
    BrowserFixture f;
    if (emptyFolder) f.Open(f.folder + "/sub");
    f.files()->setCurrentItem(nullptr);
    QVERIFY(!f.files()->currentItem());
    f.RightClick(emptyFolder ? QPoint(10, 10) : f.CenterOf("a.txt"));
    QVERIFY(!f.fileMenu()->isVisible());
    QCOMPARE(f.Caption("mnuC21"), QString("View info ab..."));
    QVERIFY(!f.files()->currentItem());
}

void TestSourceBrowser::rightClickPreparesFileMenu_data() {
    QTest::addColumn<QString>("highlighted");
    QTest::addColumn<QString>("clickOn");  // "" for the empty part below the files
    QTest::addColumn<QString>("menuFile");
    QTest::addColumn<QString>("sizeText");
    QTest::newRow("on another file") << "c.doc"
                                     << "a.txt"
                                     << "a.txt"
                                     << "1 234 567";
    QTest::newRow("empty part keeps the highlighted file") << "b.txt"
                                                           << ""
                                                           << "b.txt"
                                                           << "0";
}

void TestSourceBrowser::rightClickPreparesFileMenu() {
    QFETCH(QString, highlighted);
    QFETCH(QString, clickOn);
    QFETCH(QString, menuFile);
    QFETCH(QString, sizeText);
    BrowserFixture f;
    f.Highlight(highlighted);
    const QPoint at =
        clickOn.isEmpty() ? QPoint(10, f.files()->viewport()->height() - 5) : f.CenterOf(clickOn);
    f.RightClick(at);
    QVERIFY(f.fileMenu()->isVisible());
    QCOMPARE(f.files()->highlightedFileName(), menuFile);
    QCOMPARE(f.Caption("mnuC21"), menuFile + " - " + sizeText + " байт");
    QCOMPARE(f.Caption("mnuC22"), "Открыть: " + menuFile);
    QCOMPARE(f.Action("mnuC22")->data().toString(), f.folder + "/" + menuFile);
    QCOMPARE(f.Action("mnuC23")->data().toString(), f.folder);
    QVERIFY(f.Action("mnuC21")->isVisible());
    QVERIFY(f.Action("mnuC22")->isVisible());
    f.fileMenu()->hide();
}

void TestSourceBrowser::folderCaptionCut_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("cut");
    QTest::newRow("40 characters shown whole") << 40 << false;
    QTest::newRow("41 characters cut to the last 40") << 41 << true;
}

void TestSourceBrowser::folderCaptionCut() {
    QFETCH(int, length);
    QFETCH(bool, cut);
    // A short root of its own, so that a folder of exactly that length fits below it.
    QTemporaryDir root(QDir::tempPath() + "/fmb-XXXXXX");
    const int nameLength = length - int(root.path().size()) - 1;
    if (nameLength < 1) QSKIP("the temporary folder's path is too long for this length");
    const QString folder = root.path() + "/" + QString(nameLength, 'n');
    QCOMPARE(folder.size(), length);
    WriteTestFile(folder + "/f & g", "x");
    BrowserFixture f;
    f.Open(folder);
    f.Highlight("f & g");
    f.RightClick(f.CenterOf("f & g"));
    QCOMPARE(f.Caption("mnuC23"), "Открыть папку: " + (cut ? "..." + folder.right(40) : folder));
    // An "&" of a name is shown, not taken for an access key.
    QCOMPARE(f.Caption("mnuC22"), QString("Открыть: f && g"));
    f.fileMenu()->hide();
}

void TestSourceBrowser::appsKeyShowsLastPreparation() {
    BrowserFixture f;
    f.Highlight("a.txt");
    QTest::keyClick(f.files(), Qt::Key_Menu);
    QVERIFY(f.fileMenu()->isVisible());
    QCOMPARE(f.Caption("mnuC21"), QString("View info ab..."));
    f.fileMenu()->hide();

    f.RightClick(f.CenterOf("c.doc"));
    f.fileMenu()->hide();
    f.Highlight("a.txt");
    QTest::keyClick(f.files(), Qt::Key_F10, Qt::ShiftModifier);
    QVERIFY(f.fileMenu()->isVisible());
    QCOMPARE(f.Caption("mnuC21"), QString("c.doc - 1 байт"));
    f.fileMenu()->hide();
}

void TestSourceBrowser::fileMenuOpensFileAndFolder() {
    BrowserFixture f;
    const QString record = f.env.root() + "/opened.txt";
    FakePrograms fakes(f.env.root() + "/bin");
    fakes.AddRecorder("xdg-open", record);
    f.Highlight("c.doc");
    f.RightClick(f.CenterOf("c.doc"));
    f.fileMenu()->hide();
    f.Action("mnuC22")->trigger();
    QTRY_COMPARE(RecordedLines(record).size(), 1);
    f.Action("mnuC23")->trigger();
    QTRY_COMPARE(RecordedLines(record).size(), 2);
    QStringList opened;
    for (const QString& line : RecordedLines(record)) opened << QUrl(line).toLocalFile();
    opened.sort();
    QCOMPARE(opened, (QStringList{f.folder, f.folder + "/c.doc"}));
}

void TestSourceBrowser::fileInformation() {
    BrowserFixture f;
    f.window->options().OnTop = true;
    f.window->ontopf(0);
    f.Highlight("a.txt");
    const std::optional<ShownBox> box = f.BoxOf(f.Action("mnuFI"));
    QVERIFY(box);
    QCOMPARE(box->title, QString("Информация о файле"));
    QCOMPARE(box->icon, QMessageBox::Information);
    QVERIFY(box->titleFits);
    const QString head = f.folder + "/a.txt\r\n\r\nРазмер: 1 234 567 байт\r\n\r\nДата: ";
    QVERIFY2(box->text.startsWith(head), qPrintable(box->text));
    QVERIFY(box->text.size() > head.size());
    QVERIFY(!box->windowOnTop);
    QVERIFY(OnTop(*f.window));
    QCOMPARE(f.window->focusWidget(), f.files());

    // The pop-up menu's item is the same command.
    const std::optional<ShownBox> again = f.BoxOf(f.Action("mnuC21"));
    QVERIFY(again);
    QCOMPARE(again->text, box->text);
}

void TestSourceBrowser::fileInformationOfVanishedFile() {
    BrowserFixture f;
    f.window->options().OnTop = true;
    f.window->ontopf(0);
    f.Highlight("c.doc");
    QVERIFY(QFile::remove(f.folder + "/c.doc"));
    const std::optional<ShownBox> box = f.BoxOf(f.Action("mnuFI"));
    QVERIFY(box);
    QCOMPARE(box->title, QString("Информация о файле"));
    QCOMPARE(box->text, QString("Can't get file information"));
    QCOMPARE(box->icon, QMessageBox::Critical);
    QVERIFY(box->titleFits);
    QVERIFY(!box->windowOnTop);
    QVERIFY(OnTop(*f.window));
}

void TestSourceBrowser::fileInformationInDockModeDoesNothing() {
    BrowserFixture f;
    f.Highlight("a.txt");
    f.window->dockable(true);
    QVERIFY(!f.BoxOf(f.Action("mnuFI")));
    QVERIFY(!f.BoxOf(f.Action("mnuC21")));
    // Without a highlighted file, in standard mode, nothing either.
    f.window->dockable(false);
    f.files()->setCurrentItem(nullptr);
    QVERIFY(!f.BoxOf(f.Action("mnuFI")));
}

// The file list given the focus highlights no file of its own accord: F3 then shows no
// information about a file nobody chose.
void TestSourceBrowser::fileInformationWithoutChosenFileDoesNothing() {
    BrowserFixture f;
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    f.window->dockable(true);
    f.window->dockable(false);  // standard mode gives the file list the focus
    QTRY_VERIFY(f.files()->hasFocus());
    QCOMPARE(f.files()->highlightedFileName(), QString());
    QVERIFY(!f.BoxOf(f.Action("mnuFI")));
}

void TestSourceBrowser::refreshReadsListsAgain() {
    BrowserFixture f;
    f.Highlight("a.txt");
    WriteTestFile(f.folder + "/d.new", "d");
    QDir(f.folder).mkdir("later");
    QVERIFY(!f.files()->fileNames().contains("d.new"));
    QVERIFY(!FolderRow(f.folders(), f.folder + "/later"));
    f.Action("mnuRef")->trigger();
    QCOMPARE(f.files()->fileNames(), (QStringList{"a.txt", "b.txt", "c.doc", "d.new"}));
    QVERIFY(FolderRow(f.folders(), f.folder + "/later"));
    QCOMPARE(f.SelectedNames(), QStringList{"a.txt"});
    QCOMPARE(f.folders()->path(), f.folder);
}

QTEST_MAIN(TestSourceBrowser)
#include "test_source_browser.moc"
