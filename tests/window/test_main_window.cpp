// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window after its load: menu tree, captions and states, layout, keyboard rules,
// the job list's commands and drops, the modes and the always-on-top rule.

#include "fake_programs.h"
#include "test_main_window_fixture.h"

#include "app/install_layout.h"
#include "app/path_helpers.h"
#include "shell/send_to.h"
#include "window/frm_rep.h"
#include "window/job_list_view.h"
#include "window/source_browser.h"

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

// Loads a fresh main window for each test and checks it from outside, finding menus, actions and
// controls by object name. Qt Test runs the private slots one by one; a slot whose name ends in
// _data fills the table for its partner, which then runs once per row. State that the load reads,
// such as stored jobs or the program folder, has to be set before Load is called. Tests that
// depend on focus or shortcuts first wait until the window is active, and jobs are checked both in
// the list and in the store behind it.
class TestMainWindow : public QObject {
    Q_OBJECT
  private slots:
    void menuTree_data();
    void menuTree();
    void menuOrder_data();
    void menuOrder();
    void systemFolderMenu();
    void layout_data();
    void layout();
    void normalViewLinkSizedToItsText();
    void windowFrame();
    void stacking();
    void gamePanelsHaveEdges_data();
    void gamePanelsHaveEdges();
    void statusLine();
    void blockSizeKey_data();
    void blockSizeKey();
    void blockSizeKeyNeedsExactModifiers_data();
    void blockSizeKeyNeedsExactModifiers();
    void enterInTargetBoxPressesCopy();
    void tabInReadingOrder_data();
    void tabInReadingOrder();
    void jobListPopupMenu_data();
    void jobListPopupMenu();
    void deleteEnabledOnlyWithFocus();
    void deleteKeyRemovesHighlightedRow();
    void deleteWithoutHighlightedRowChangesNothing();
    void restoredJobsAreNotHighlighted();
    void listCommands();
    void quickAdd();
    void quickAddCancelled();
    void dropOfLocalFiles();
    void dropOfOtherDataIgnored();
    void selectJobsByPattern();
    void fileSelectionCommands();
    void dockMode();
    void alwaysOnTop();
    void inputBoxLiftsAlwaysOnTop();
    void sendToEntryToggle();
    void sendToRefusedWithMessage();
    void viewReport();
    void helpOpensPage_data();
    void helpOpensPage();
    void unloadSavesSettingsAndEnds();
};

namespace {

// Caption, enabled, checked and visible of a menu or menu item by its name.
struct MenuState {
    QString caption;
    bool enabled = false;
    bool checked = false;
    bool visible = false;
    // Filled for items only. A menu leaves it empty, which is why the rows for menus expect no
    // key.
    QKeySequence shortcut;
    QString parent;
};

// Looks for a menu first and for an item second. A name that is neither gives the default state
// with an empty caption, so a missing entry shows up as a failed comparison and not as a crash.
MenuState StateOf(const MainWindowFixture& f, const char* name) {
    MenuState s;
    if (QMenu* menu = f.Menu(name)) {
        s.caption = menu->title();
        // Read from the action that stands for the menu in its parent. The visibility of the QMenu
        // itself would only tell whether it is popped up at the moment.
        s.enabled = menu->menuAction()->isEnabled();
        s.visible = menu->menuAction()->isVisible();
        s.parent = menu->parentWidget() ? menu->parentWidget()->objectName() : QString();
    } else if (QAction* item = f.Action(name)) {
        s.caption = item->text();
        s.enabled = item->isEnabled();
        s.checked = item->isChecked();
        s.visible = item->isVisible();
        s.shortcut = item->shortcut();
        s.parent = item->parent() ? item->parent()->objectName() : QString();
    }
    return s;
}

// The name of a submenu sits on the QMenu and not on the action that opens it, so entries with a
// menu are named after that menu. In "mnuFile" the fifth entry is the submenu "mnuOSF".
QStringList NamesIn(const QList<QAction*>& actions) {
    QStringList names;
    for (QAction* a : actions) names << (a->menu() ? a->menu()->objectName() : a->objectName());
    return names;
}

// The key goes straight to the given control, so the caller decides which control has to react to
// it, whichever has the focus.
void PressCtrlShiftS(QWidget* control) {
    QTest::keyClick(control, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
}

// Sends a drag that enters, moves over and drops on the job list.
bool DropOn(QListView* list, QMimeData* data) {
    // Item views take drags on their viewport, so the events go there and the point is in viewport
    // coordinates.
    QWidget* target = list->viewport();
    const QPointF at(20, 20);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    // Qt delivers no drop where the last move was refused, so the sequence ends here in that case.
    // The caller keeps ownership of the data, which the events only refer to.
    if (!move.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// The tail shared by the prompts of the four pattern commands. The tests append it to each
// command's own first line and compare the whole text, so the line ends and the blanks count as
// well.
const QString kPatternHelp = QString::fromUtf8(
    "\r\n\r\nСимволы в шаблоне:\r\n\r\n?   Один произвольный символ.\r\n"
    "*   Ноль и более произвольных символов.\r\n#   Одна цифра (0–9).\r\n"
    "[charlist]  Один символ из списка.\r\n[!charlist] Один символ не из списка.\r\n");

}  // namespace

// One row for each menu or item, with its state right after the load. The separators have no row
// here; menuOrder covers them. An empty parent stands for an entry of the menu bar itself.
void TestMainWindow::menuTree_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("visible");
    const QKeySequence none;
    // The defaults describe the common item: enabled, unticked, visible. Only rows that differ
    // spell the flags out, and since they are positional, a hidden item has to give all three.
    auto row = [](const char* name, const char* parent, const char* caption, QKeySequence key,
                  bool enabled = true, bool checked = false, bool visible = true) {
        QTest::newRow(name) << QString(name) << QString(parent) << QString::fromUtf8(caption) << key
                            << enabled << checked << visible;
    };
    row("mnuFile", "", "Файл", none);
    row("mnuCF", "mnuFile", "Copy folders", QKeySequence(Qt::Key_F4));
    row("mnuCD", "mnuFile", "Сменить каталог...", QKeySequence("Ctrl+D"));
    row("mnuOSF", "mnuFile", "Открыть системную папку", none);
    row("mnuND", "mnuFile", "Подключить сетевой диск...", QKeySequence("Ctrl+N"));
    row("mnuUND", "mnuFile", "Отключить сетевой диск...", none);
    row("mnuDEEa", "mnuFile", "Quick Add...", QKeySequence(Qt::Key_F2));
    row("mnuQ", "mnuFile", "Выход", none);
    row("mnuAct", "", "Действие", none);
    row("mnuDock", "mnuAct", "Переключиться в Dock Mode", QKeySequence("Ctrl+Q"));
    row("mnuSL", "mnuAct", "Лимит скорости...", none);
    row("mnuRef", "mnuAct", "Обновить", QKeySequence("Ctrl+R"));
    row("mnuRep", "mnuAct", "Посмотреть отчет", none);
    row("mnuFI", "mnuAct", "Информация о файле", QKeySequence(Qt::Key_F3));
    row("mnuMo", "mnuAct", "Модули", none);
    row("mnuMo1", "mnuMo", "&Copy Part of File...", none);
    row("mnuOpt", "", "Настройки", none);
    row("mFR1", "mnuOpt", "VIEW", none);
    row("mnuOp1", "mFR1", "Сворачивать в трей", none);
    row("mnuOp3", "mFR1", "Поверх всех окон", none);
    row("mnuLDM", "mFR1", "Блокировать Dock Mode", none);
    row("mnuFR2", "mnuOpt", "GENERAL", none);
    row("mnuOp2", "mnuFR2", "Автоматически копировать из SendTo", none);
    row("mnuOp4", "mnuFR2", "Автозакрытие после автостарта", none, false);
    row("mnuOp6", "mnuFR2", "Показывать скрытые и системные файлы", none, true, true);
    row("mnuST", "mnuFR2", "Ссылка в меню 'Отправить' (SendTo)", none);
    row("mnuFR3", "mnuOpt", "ERRORS", none);
    row("mnuDEE", "mnuFR3", "Don't ignore errors", none);
    row("mnuVer", "mnuFR3", "Проверять копию", none);
    row("mnuDA", "mnuOpt", "Действие по умолчанию", none);
    // The first choice is ticked after the load, which agrees with the "0" that
    // unloadSavesSettingsAndEnds finds saved under "DA". There is no row for mnuo5_1 because it is
    // a separator.
    row("mnuo5_0", "mnuDA", "Спрашивать", none, true, true);
    row("mnuo5_2", "mnuDA", "Перезаписать", none);
    row("mnuo5_3", "mnuDA", "Докачать", none);
    row("mnuo5_4", "mnuDA", "Пропустить", none);
    row("mnuNBL", "mnuOpt", "&Block size", none);
    row("mnuNN1", "mnuNBL", "512 bytes", none);
    row("mnuNN2", "mnuNBL", "1 kb", none);
    row("mnuNN3", "mnuNBL", "4 kb", none);
    row("mnuNN4", "mnuNBL", "8 kb", none);
    row("mnuNN5", "mnuNBL", "16 kb", none);
    row("mnuNN6", "mnuNBL", "32 kb", none);
    row("mnuSNN", "mnuNBL", "Save 512 as default", none);
    row("mnuHelp", "", "Cправка", none);
    row("mnuHlp", "mnuHelp", "Cправка", QKeySequence(Qt::Key_F1));
    row("mtop5", "mnuHelp", "Top 5", none);
    row("mnuAbout", "mnuHelp", "О программе...", none);
    // A hidden action counts as disabled.
    row("mnuIndicSL", "", "Speed Limit", none, false, false, false);
    row("mnuSTST", "mnuC", "Переключиться в стандартный режим", none);
    // Disabled here because the job list has no focus after a plain load;
    // deleteEnabledOnlyWithFocus follows the changes from there.
    row("mnuDele", "mnuC", "Удалить из списка", QKeySequence(Qt::Key_Delete), false);
    row("mnuCL", "mnuC", "Очистить список", none);
    row("mnuRC", "mnuC", "Удалить выбранные", none);
    row("mnuSBP", "mnuC", "Выделить по образцу", none);
    row("mnuDBP", "mnuC", "Снять выделение по образцу", none);
    row("mnuC21", "mnuC2", "View info ab...", none);
    row("mnuC22", "mnuC2", "Open: ", none);
    row("mnuC23", "mnuC2", "Open folder:", none);
    row("mnuS1", "mnuC2", "Выделить файлы по маске", none);
    row("mnuS2", "mnuC2", "Снять выделение по маске", none);
    row("mnuS3", "mnuC2", "Инвертировать выделение", none);
}

void TestMainWindow::menuTree() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    QFETCH(bool, enabled);
    QFETCH(bool, checked);
    QFETCH(bool, visible);
    MainWindowFixture f;
    f.Load();
    // The temporary byte array lives until the end of the full expression, so its pointer is valid
    // for the whole call. StateOf must not keep it, and does not.
    const MenuState s = StateOf(f, name.toLatin1().constData());
    // Items of the menu bar itself belong to its (unnamed) bar.
    QCOMPARE(s.parent, parent);
    QCOMPARE(s.caption, caption);
    QCOMPARE(s.shortcut, shortcut);
    QCOMPARE(s.enabled, enabled);
    QCOMPARE(s.checked, checked);
    QCOMPARE(s.visible, visible);
}

// Each row lists the complete content of one menu, separators included. An item added, removed or
// moved in the window therefore needs the same change here.
void TestMainWindow::menuOrder_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("items");
    // Builds the names mnuFold0 to mnuFold14, fifteen entries that are expected without a
    // separator among them.
    QStringList folders;
    for (int i = 0; i < 15; ++i) folders << "mnuFold" + QString::number(i);
    QTest::newRow("mnuFile") << "mnuFile" << QStringList{"mnuCF",  "m13",     "mnuCD", "m11",
                                                         "mnuOSF", "m12",     "mnuND", "mnuUND",
                                                         "m7",     "mnuDEEa", "m1",    "mnuQ"};
    QTest::newRow("mnuOSF") << "mnuOSF" << folders;
    QTest::newRow("mnuAct") << "mnuAct"
                            << QStringList{"mnuDock", "m9",    "mnuSL", "m3",   "mnuRef",
                                           "mnuRep",  "mnuFI", "m4",    "mnuMo"};
    QTest::newRow("mnuOpt") << "mnuOpt"
                            << QStringList{"mFR1", "mnuFR2", "mnuFR3", "mnuDA", "mnuNBL"};
    QTest::newRow("mFR1") << "mFR1" << QStringList{"mnuOp1", "mnuOp3", "mnuLDM"};
    QTest::newRow("mnuFR2") << "mnuFR2" << QStringList{"mnuOp2", "mnuOp4", "mnuOp6", "mnuST"};
    QTest::newRow("mnuFR3") << "mnuFR3" << QStringList{"mnuDEE", "mnuVer"};
    QTest::newRow("mnuDA") << "mnuDA"
                           << QStringList{"mnuo5_0", "mnuo5_1", "mnuo5_2", "mnuo5_3", "mnuo5_4"};
    QTest::newRow("mnuNBL") << "mnuNBL" << QStringList{"mnuNN1", "mnuNN2", "mnuNN3", "mnuNN4",
                                                       "mnuNN5", "mnuNN6", "mnuSNN"};
    QTest::newRow("mnuHelp") << "mnuHelp" << QStringList{"mnuHlp", "m2", "mtop5", "m6", "mnuAbout"};
    QTest::newRow("mnuC") << "mnuC" << QStringList{"mnuSTST", "m10",   "mnuDele", "m5",
                                                   "mnuCL",   "mnuRC", "mnuSBP",  "mnuDBP"};
    QTest::newRow("mnuC2") << "mnuC2" << QStringList{"mnuC21", "mnuC22", "mnuC23", "m8",
                                                     "mnuS1",  "mnuS2",  "mnuS3"};
}

void TestMainWindow::menuOrder() {
    QFETCH(QString, menu);
    QFETCH(QStringList, items);
    MainWindowFixture f;
    f.Load();
    QCOMPARE(NamesIn(f.Menu(menu.toLatin1().constData())->actions()), items);
    // Separators are named m and a number, and the second item of "Default action".
    const QRegularExpression separatorName("^(m\\d+|mnuo5_1)$");
    // Checks both directions: an entry with a separator's name must be one, and any other entry
    // must not be. "m13" fits the expression, while "mFR1" and "mtop5" do not, because only digits
    // may follow the m.
    for (QAction* a : f.Menu(menu.toLatin1().constData())->actions())
        QCOMPARE(a->isSeparator(), separatorName.match(a->objectName()).hasMatch());
}

void TestMainWindow::systemFolderMenu() {
    MainWindowFixture f;
    f.Load();
    // The first entry is the default target folder, the same path that windowFrame finds in the
    // target box.
    QCOMPARE(f.Action("mnuFold0")->text(), f.env.home() + "/newfiles");
    QVERIFY(f.Action("mnuFold0")->isVisible());
    // Send To (9), the user's autostart (7) and the fonts (20) have their folders here.
    QCOMPARE(f.Action("mnuFold3")->text(), f.env.dataHome() + "applications/");
    QCOMPARE(f.Action("mnuFold4")->text(), f.env.configHome() + "autostart/");
    QCOMPARE(f.Action("mnuFold14")->text(), f.env.dataHome() + "fonts/");
    for (const char* name : {"mnuFold3", "mnuFold4", "mnuFold14"}) {
        QVERIFY2(f.Action(name)->isVisible(), name);
        // The item carries its folder as data beside the caption. The two must agree, so that the
        // folder shown is the folder stored with the entry.
        QCOMPARE(f.Action(name)->data().toString(), f.Action(name)->text());
    }
    // Control panel (3), favourites (6 and 31), the Windows and system folders (36, 37)
    // and the common desktop (25) have no equivalent.
    for (const char* name :
         {"mnuFold2", "mnuFold5", "mnuFold6", "mnuFold10", "mnuFold11", "mnuFold12"})
        QVERIFY2(!f.Action(name)->isVisible(), name);
    QCOMPARE(f.window->folderMenuMode, 0);
}

// Positions are in pixels of the window's central area, which is 354 by 289. Controls of the two
// modes overlap on purpose: the job list spans x 8 to 344, the same as the folder and file lists
// together, and only one set is visible at a time. Label4 is left out because its size follows the
// font.
void TestMainWindow::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("visible");
    QTest::newRow("Drive1") << "Drive1" << QRect(8, 8, 159, 21) << true;
    QTest::newRow("Dir1") << "Dir1" << QRect(8, 36, 159, 156) << true;
    QTest::newRow("File1") << "File1" << QRect(176, 8, 169, 184) << true;
    QTest::newRow("List1") << "List1" << QRect(8, 8, 337, 182) << false;
    QTest::newRow("cmdBr") << "cmdBr" << QRect(288, 8, 57, 17) << false;
    QTest::newRow("Label1") << "Label1" << QRect(-18, 208, 80, 17) << true;
    QTest::newRow("Text1") << "Text1" << QRect(68, 207, 219, 18) << true;
    QTest::newRow("Image1") << "Image1" << QRect(292, 208, 16, 16) << true;
    QTest::newRow("Image3") << "Image3" << QRect(313, 207, 16, 16) << true;
    QTest::newRow("Command1") << "Command1" << QRect(16, 240, 145, 25) << true;
    QTest::newRow("Command2") << "Command2" << QRect(192, 240, 145, 25) << true;
    QTest::newRow("Label2") << "Label2" << QRect(25, 271, 302, 17) << true;
    // The progress bar lies one pixel inside the status text at either side: x 26 to 325 within 25
    // to 326.
    QTest::newRow("Label3") << "Label3" << QRect(26, 271, 300, 17) << false;
    QTest::newRow("Line1") << "Line1" << QRect(0, 0, 354, 1) << true;
    QTest::newRow("Line99") << "Line99" << QRect(0, 1, 354, 1) << true;
    QTest::newRow("Picture2") << "Picture2" << QRect(0, 80, 353, 89) << false;
    QTest::newRow("Picture1") << "Picture1" << QRect(259, 16, 78, 254) << false;
    // Parked below the visible area, whose height is 289, until a match starts and brings it up to
    // y 16.
    QTest::newRow("picSoc") << "picSoc" << QRect(16, 500, 244, 254) << false;
}

void TestMainWindow::layout() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(bool, visible);
    MainWindowFixture f;
    f.Load();
    QWidget* control = f.Widget(name.toLatin1().constData());
    QVERIFY(control);
    // The geometry is relative to the parent, so the numbers of the table mean something only if
    // the control sits directly in the central area.
    QCOMPARE(control->parentWidget(), f.window->centralWidget());
    QCOMPARE(control->geometry(), geometry);
    // isVisible is true only if the window itself is showing, so this also relies on Load having
    // shown it.
    QCOMPARE(control->isVisible(), visible);
}

// The "Normal view" link is as large as its text, whatever the font; it keeps its place
// at the top right, its right edge under the file list's.
void TestMainWindow::normalViewLinkSizedToItsText() {
    MainWindowFixture f;
    f.Load();
    auto* link = f.Find<QLabel>("Label4");
    QCOMPARE(link->text(), QString("Normal view"));
    QVERIFY(link->width() >= link->fontMetrics().horizontalAdvance(link->text()));
    QVERIFY(link->height() >= link->fontMetrics().height());
    QCOMPARE(link->y(), 8);
    // QRect::right() is the last column inside the rectangle. The file list starts at 176 and is
    // 169 wide, so both right edges are at 344, however wide the text makes the link.
    QCOMPARE(link->geometry().right(), f.Widget("File1")->geometry().right());
    QVERIFY(link->isVisible());
}

void TestMainWindow::windowFrame() {
    MainWindowFixture f;
    FrmBC& w = f.Load();
    QCOMPARE(w.windowTitle(), "Ferrymax " + VersionText());
    QCOMPARE(w.centralWidget()->size(), QSize(354, 289));
    // Equal minimum and maximum sizes keep the window from being resized, which the fixed
    // positions in layout_data depend on.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QVERIFY(w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(w.isVisible());
    auto* label = f.Find<QLabel>("Label1");
    QCOMPARE(label->text(), QString("В папку"));
    QCOMPARE(f.Find<QPushButton>("Command1")->text(), QString("Копировать"));
    QVERIFY(f.Find<QPushButton>("Command1")->font().bold());
    QCOMPARE(f.Find<QPushButton>("Command2")->text(), QString("Добавить в список"));
    QCOMPARE(f.Widget("Image1")->toolTip(), QString("Выберите папку"));
    QCOMPARE(f.Widget("Image3")->toolTip(), QString("Открыть в Windows Explorer"));
    QCOMPARE(f.Find<QLabel>("Label4")->text(), QString("Normal view"));
    QCOMPARE(f.Find<QLineEdit>("Text1")->text(), f.env.home() + "/newfiles");
    auto* speedTick = f.Find<QTimer>("Timer99");
    auto* invitation = f.Find<QTimer>("Timer98");
    QCOMPARE(speedTick->interval(), 500);
    QCOMPARE(invitation->interval(), 10000);
    // Both timers have their intervals set at the load but stay idle. The game tests shorten the
    // second one and start it themselves.
    QVERIFY(!speedTick->isActive() && !invitation->isActive());
    QCOMPARE(f.Widget("Label3")->palette().color(QPalette::Window), QColor(255, 128, 128));
    QCOMPARE(w.copyState().blockSize, 512);
    QCOMPARE(w.copyState().refreshInterval, 256);
}

void TestMainWindow::stacking() {
    MainWindowFixture f;
    f.Load();
    // Qt keeps sibling widgets in this list in stacking order, the topmost last, so a greater
    // index means nearer to the user. Calling raise or lower on a control moves it in the list.
    const QObjectList order = f.window->centralWidget()->children();
    auto at = [&](const char* name) { return order.indexOf(f.Widget(name)); };
    // Progress bar beneath the status text, labels beneath the windowed controls, game
    // panels above everything.
    QVERIFY(at("Label3") < at("Label2"));
    QVERIFY(at("Label4") < at("File1"));
    QVERIFY(at("Label4") < at("List1"));
    QVERIFY(at("Label2") < at("Label1"));
    // The panels lie across the ordinary controls. Picture2, for one, covers x 0 to 352 and y 80
    // to 168, over the folder and file lists, and would be hidden behind them with a lower index.
    for (const char* panel : {"Picture1", "Picture2", "picSoc"})
        for (const char* control : {"List1", "Command1", "Text1", "File1", "Label2"})
            QVERIFY2(at(panel) > at(control), panel);
}

void TestMainWindow::gamePanelsHaveEdges_data() {
    QTest::addColumn<QString>("panel");
    for (const char* panel : {"Picture2", "Picture1", "picSoc"}) QTest::newRow(panel) << panel;
}

// The game's panels share the window colour with what lies around them; a thin edge of
// another colour shows where each one ends.
void TestMainWindow::gamePanelsHaveEdges() {
    QFETCH(QString, panel);
    MainWindowFixture f;
    f.Load();
    QWidget* shown = f.Widget(panel.toLatin1().constData());
    // The panels are hidden after the load. Showing one directly is enough to paint it, without
    // starting a game.
    shown->show();
    const QImage image = shown->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    // The grabbed image is in device pixels while the points are in logical ones. With a ratio of
    // 2, the point (4, 44) is read at (8, 88).
    const auto pixel = [&](int x, int y) { return image.pixelColor(QPoint(x, y) * ratio); };
    const int middle = shown->height() / 2;
    const QColor fill = shown->palette().color(shown->backgroundRole());
    // Four pixels in from the left is already past the thin edge, so the plain background has to
    // show here. This also proves that the comparisons below look at a panel painted in its own
    // colour.
    QCOMPARE(pixel(4, middle), fill);
    // One point each on the left, right and bottom edge. For Picture2, 353 by 89, they are (0,
    // 44), (352, 44) and (117, 88).
    for (const QPoint& edge : {QPoint(0, middle), QPoint(shown->width() - 1, middle),
                               QPoint(shown->width() / 3, shown->height() - 1)})
        QVERIFY2(pixel(edge.x(), edge.y()) != fill,
                 qPrintable(QString("%1,%2").arg(edge.x()).arg(edge.y())));
}

void TestMainWindow::statusLine() {
    MainWindowFixture f;
    FrmBC& w = f.Load();
    // One call has to reach three places: the label, its tooltip, which still gives the whole text
    // when the label is too narrow, and the report.
    w.statusLog().ShowStatus("Файл скопирован!");
    auto* status = f.Find<QLabel>("Label2");
    QCOMPARE(status->text(), QString("Файл скопирован!"));
    QCOMPARE(status->toolTip(), QString("Файл скопирован!"));
    QCOMPARE(status->alignment(), Qt::AlignCenter);
    // The progress bar lies beneath this label, so a filled background would cover it.
    QVERIFY(!status->autoFillBackground());
    // Only the end of the report is compared, because the line starts with a part in brackets that
    // the test does not fix.
    QVERIFY(w.statusLog().ReportText().endsWith("] Файл скопирован!\r\n"));
}

void TestMainWindow::blockSizeKey_data() {
    QTest::addColumn<QString>("control");
    for (const char* name : {"Command1", "Command2", "Drive1", "Dir1", "File1", "List1", "Text1"})
        QTest::newRow(name) << QString(name);
}

void TestMainWindow::blockSizeKey() {
    QFETCH(QString, control);
    MainWindowFixture f;
    FrmBC& w = f.Load();
    // The job list is visible only in dock mode, so its row has to switch modes before the key is
    // sent.
    if (control == "List1") w.dockable(true);
    QWidget* target = f.Widget(control.toLatin1().constData());
    QMenu* sizes = f.Menu("mnuNBL");
    QVERIFY(!sizes->isVisible());
    PressCtrlShiftS(target);
    QVERIFY(sizes->isVisible());
    // The menu opens at the top left corner of the window's central area, wherever the control
    // that took the key lies. It opens without blocking, since the checks run while it is still
    // up.
    QCOMPARE(sizes->pos(), w.centralWidget()->mapToGlobal(QPoint(0, 0)));
    // Closed by hand so that no open pop-up is left when the fixture is taken down.
    sizes->hide();
}

// Each row has one modifier too few or one too many. Together with blockSizeKey they fix the rule
// that Ctrl and Shift must be held and nothing else.
void TestMainWindow::blockSizeKeyNeedsExactModifiers_data() {
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Ctrl") << int(Qt::ControlModifier);
    QTest::newRow("Shift") << int(Qt::ShiftModifier);
    QTest::newRow("Ctrl+Shift+Alt")
        << int(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
}

void TestMainWindow::blockSizeKeyNeedsExactModifiers() {
    QFETCH(int, modifiers);
    MainWindowFixture f;
    f.Load();
    QTest::keyClick(f.Widget("File1"), Qt::Key_S, Qt::KeyboardModifiers(modifiers));
    QVERIFY(!f.Menu("mnuNBL")->isVisible());
}

void TestMainWindow::enterInTargetBoxPressesCopy() {
    MainWindowFixture f;
    f.Load();
    auto* copy = f.Find<QPushButton>("Command1");
    int clicks = 0;
    QObject::connect(copy, &QPushButton::clicked, [&] { ++clicks; });
    QTest::keyClick(f.Widget("Text1"), Qt::Key_Return);
    // Exactly one: a key handled both by the box and by the window would press the button twice.
    QCOMPARE(clicks, 1);
}

void TestMainWindow::jobListPopupMenu_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("right button") << "right button";
    QTest::newRow("Apps key") << "Apps key";
    QTest::newRow("Shift+F10") << "Shift+F10";
}

void TestMainWindow::jobListPopupMenu() {
    QFETCH(QString, how);
    MainWindowFixture f;
    FrmBC& w = f.Load();
    w.jobs().AddJob("/a/one", 0, JobList::AddTicked);
    // Brings up the job list, which is hidden in the standard mode and could not take the press or
    // the keys.
    w.dockable(true);
    auto* list = f.Find<JobListView>("List1");
    QMenu* popup = f.Menu("mnuC");
    QVERIFY(!popup->isVisible());
    const QPoint inside(30, 5);
    if (how == "right button") {
        // A press without a release: the menu must come up as soon as the button goes down, with
        // its corner at the pointer.
        QTest::mousePress(list->viewport(), Qt::RightButton, Qt::NoModifier, inside);
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->pos(), list->viewport()->mapToGlobal(inside));
        // The right button does not change which row is highlighted.
        QCOMPARE(list->highlightedRow(), -1);
    } else {
        // The Menu key and Shift+F10 are the two usual ways to open a context menu from the
        // keyboard. Where the menu appears is checked only for the mouse.
        QTest::keyClick(list, how == "Apps key" ? Qt::Key_Menu : Qt::Key_F10,
                        how == "Apps key" ? Qt::NoModifier : Qt::ShiftModifier);
        QVERIFY(popup->isVisible());
    }
    popup->hide();
}

void TestMainWindow::deleteEnabledOnlyWithFocus() {
    MainWindowFixture f;
    FrmBC& w = f.Load();
    // Focus is given only within an active window, so without this wait the focus checks further
    // down could fail by chance.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QAction* del = f.Action("mnuDele");
    QVERIFY(!del->isEnabled());
    w.dockable(true);
    // The focus may change only once events have been handled, so this check is repeated until it
    // holds. The command follows the focus, so its state is read after that.
    QTRY_VERIFY(f.Widget("List1")->hasFocus());
    QVERIFY(del->isEnabled());
    f.Widget("Text1")->setFocus();
    QTRY_VERIFY(f.Widget("Text1")->hasFocus());
    QVERIFY(!del->isEnabled());
    f.Widget("List1")->setFocus();
    QTRY_VERIFY(del->isEnabled());
    // Opening the list's own pop-up menu keeps the command available.
    f.Menu("mnuC")->popup(QPoint(0, 0));
    // A pop-up menu takes the keyboard while it is open. If that counted as the list losing its
    // focus, the Delete item in this very menu would always be grey.
    QTRY_VERIFY(f.Menu("mnuC")->isVisible());
    QVERIFY(del->isEnabled());
    f.Menu("mnuC")->hide();
}

void TestMainWindow::deleteKeyRemovesHighlightedRow() {
    MainWindowFixture f;
    FrmBC& w = f.Load();
    // Position 0 puts every new job on top, so the rows read 3, 2, 1 from above. Adding a job also
    // records it in the store, as the next check shows.
    for (const char* name : {"/a/1", "/a/2", "/a/3"}) w.jobs().AddJob(name, 0, JobList::AddTicked);
    QCOMPARE(f.store.jobCount(), 3);
    w.dockable(true);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* list = f.Find<JobListView>("List1");
    QTRY_VERIFY(list->hasFocus());
    // Row 1 is the middle one of 3, 2, 1 and holds "/a/2", so a removal from either end would be
    // noticed.
    list->setCurrentIndex(w.jobs().index(1));
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(RowTexts(w.jobs()), QStringList({"/a/3", "/a/1"}));
    // A second store object reads the file again, which shows that the removal was written out and
    // not only made in memory. FindMatch gives 0 for a path that is not stored.
    PendingJobStore reread(f.context.PendingStorePath);
    reread.LoadPendingJobs();
    QCOMPARE(reread.jobCount(), 2);
    QCOMPARE(reread.FindMatch("/a/2"), 0);
    QCOMPARE(list->toolTip(), QString("2 файла, 2 выбрано"));
}

void TestMainWindow::deleteWithoutHighlightedRowChangesNothing() {
    MainWindowFixture f;
    FrmBC& w = f.Load();
    w.jobs().AddJob("/a/1", 0, JobList::AddTicked);
    w.dockable(true);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* list = f.Find<JobListView>("List1");
    QTRY_VERIFY(list->hasFocus());
    // An invalid index clears the current row but leaves the focus on the list, so the Delete
    // command is enabled and has nothing to act on.
    list->setCurrentIndex(QModelIndex());
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(w.jobs().count(), 1);
    QCOMPARE(f.store.jobCount(), 1);
}

// Jobs restored at the start open the window in dock mode with the focus on the list; no
// row is highlighted until the user highlights one, so Delete removes nothing.
void TestMainWindow::restoredJobsAreNotHighlighted() {
    MainWindowFixture f;
    // Recorded before the load, because the window takes over the stored jobs while it loads. The
    // rows then come out in the order in which they were recorded.
    f.store.RecordPendingJob("/src/one.iso", "/dst/one.iso");
    f.store.RecordPendingJob("/src/two.iso", "/dst/two.iso");
    FrmBC& w = f.Load();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* list = f.Find<JobListView>("List1");
    QTRY_VERIFY(list->hasFocus());
    QCOMPARE(list->highlightedRow(), -1);

    // A key pressed out of habit right after the start must not cost a job. Both the rows and the
    // file on disk have to be unchanged afterwards.
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(RowTexts(w.jobs()), QStringList({"/src/one.iso", "/src/two.iso"}));
    PendingJobStore reread(f.context.PendingStorePath);
    reread.LoadPendingJobs();
    QCOMPARE(reread.jobCount(), 2);

    // The arrow key highlights the first row; Delete then removes that one.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->highlightedRow(), 0);
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(RowTexts(w.jobs()), QStringList({"/src/two.iso"}));
}

void TestMainWindow::listCommands() {
    MainWindowFixture f;
    FrmBC& w = f.Load();
    for (const char* name : {"/a/1", "/a/2", "/a/3"}) w.jobs().AddJob(name, 0, JobList::AddTicked);
    // The rows are 3, 2, 1, so this unticks "/a/3". The command that follows removes the ticked
    // rows and leaves just that one.
    w.jobs().setTicked(0, false);
    f.Action("mnuRC")->trigger();
    QCOMPARE(RowTexts(w.jobs()), QStringList({"/a/3"}));
    QCOMPARE(f.Widget("List1")->toolTip(), QString("1 файл, 0 выбрано"));
    f.Action("mnuCL")->trigger();
    QCOMPARE(w.jobs().count(), 0);
    // The tooltip uses the singular word for one file and the other form for the 0, 2 and 4 files
    // that these tests produce.
    QCOMPARE(f.Widget("List1")->toolTip(), QString("0 файла, 0 выбрано"));
    PendingJobStore reread(f.context.PendingStorePath);
    reread.LoadPendingJobs();
    QCOMPARE(reread.jobCount(), 0);
}

void TestMainWindow::quickAdd() {
    MainWindowFixture f;
    FrmBC& w = f.Load();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The answer has to be set up before the key is sent. The box is modal, so the command comes
    // back only after it has been closed.
    InputBoxAnswer box(QString("/x/quick file.bin"));
    QTest::keyClick(&w, Qt::Key_F2);
    QVERIFY(box.opened());
    QCOMPARE(box.title, QString("Добавить файл на закачку"));
    QCOMPARE(box.prompt, QString("Введите имя файла для добавления в список"));
    QCOMPARE(box.offered, QString());
    // The test makes no such file, so the name is taken as typed, without a look at the disk. The
    // blank in it must stay part of the one name.
    QCOMPARE(w.jobs().textAt(0), QString("/x/quick file.bin"));
    QVERIFY(w.jobs().isTicked(0));
    QVERIFY(f.store.FindMatch("/x/quick file.bin") > 0);
    // Adding a job from the standard mode also brings the job list into view.
    QVERIFY(f.Widget("List1")->isVisible());
}

void TestMainWindow::quickAddCancelled() {
    MainWindowFixture f;
    FrmBC& w = f.Load();
    InputBoxAnswer box(std::nullopt);
    f.Action("mnuDEEa")->trigger();
    // Makes sure that the box really came up; without it the test would pass even if the command
    // did nothing at all.
    QVERIFY(box.opened());
    QCOMPARE(w.jobs().count(), 0);
    QVERIFY(!f.Widget("List1")->isVisible());
}

void TestMainWindow::dropOfLocalFiles() {
    MainWindowFixture f;
    FrmBC& w = f.Load();
    const QString folder = f.env.makeFolder("dropped");
    WriteTestFile(folder + "/a.bin", "a");
    WriteTestFile(folder + "/b c.bin", "b");
    w.dockable(true);
    QMimeData data;
    data.setUrls(
        {QUrl::fromLocalFile(folder + "/a.bin"), QUrl::fromLocalFile(folder + "/b c.bin")});
    QVERIFY(DropOn(f.Find<QListView>("List1"), &data));
    // Every dropped file goes on top, so the last one of the drop ends up first. The blank in "b
    // c.bin" is encoded in the URL and must come back as a blank in the path.
    QCOMPARE(RowTexts(w.jobs()), QStringList({folder + "/b c.bin", folder + "/a.bin"}));
    QVERIFY(w.jobs().isTicked(0) && w.jobs().isTicked(1));
    QCOMPARE(f.store.jobCount(), 2);
}

void TestMainWindow::dropOfOtherDataIgnored() {
    MainWindowFixture f;
    FrmBC& w = f.Load();
    w.dockable(true);
    QMimeData data;
    data.setText("/not/a/file/list");
    // The result is left unused on purpose: whether the drag is refused early or the drop is
    // ignored does not matter, as long as no job is added.
    DropOn(f.Find<QListView>("List1"), &data);
    QCOMPARE(w.jobs().count(), 0);
}

void TestMainWindow::selectJobsByPattern() {
    MainWindowFixture f;
    FrmBC& w = f.Load();
    // Position -1 appends, so the rows keep this order and the numbers used in the checks below
    // follow it.
    for (const char* name : {"/d/a.txt", "/d/B.TXT", "/d/7.doc", "/d/c.bin"})
        w.jobs().AddJob(name, -1, JobList::AddUnticked);
    InputBoxAnswer select(QString("*.txt"));
    f.Action("mnuSBP")->trigger();
    QVERIFY(select.opened());
    QCOMPARE(select.title, QString("Выбрать в списке"));
    QCOMPARE(select.prompt, "Выбрать элементы по образцу" + kPatternHelp);
    QCOMPARE(select.offered, QString("*"));
    // The pattern is matched against the whole path and without regard to case: "*" takes in "/d/"
    // with its slashes, and "*.txt" also fits "/d/B.TXT".
    QVERIFY(w.jobs().isTicked(0) && w.jobs().isTicked(1));
    QVERIFY(!w.jobs().isTicked(2) && !w.jobs().isTicked(3));
    QCOMPARE(f.Widget("List1")->toolTip(), QString("4 файла, 2 выбрано"));

    InputBoxAnswer deselect(QString("*a.txt"));
    f.Action("mnuDBP")->trigger();
    QVERIFY(deselect.opened());
    QCOMPARE(deselect.title, QString("Снять выделение в списке"));
    QCOMPARE(deselect.prompt, "Снять выделение по образцу" + kPatternHelp);
    // Only rows that match are changed. "*a.txt" fits the first path and not "/d/B.TXT", which
    // keeps its tick.
    QVERIFY(!w.jobs().isTicked(0) && w.jobs().isTicked(1));

    // Cancelling gives the empty answer, which matches no row.
    InputBoxAnswer cancel(std::nullopt);
    f.Action("mnuDBP")->trigger();
    QVERIFY(cancel.opened());
    QVERIFY(w.jobs().isTicked(1));
}

void TestMainWindow::fileSelectionCommands() {
    MainWindowFixture f;
    f.Load();
    const QString folder = f.env.makeFolder("files");
    for (const char* name : {"a.txt", "B.TXT", "c.doc"}) WriteTestFile(folder + "/" + name, "x");
    auto* files = f.Find<FileList>("File1");
    // Only the folder list is told the new path. The file list has to follow it without a call of
    // its own.
    QVERIFY(f.Find<FolderList>("Dir1")->setPath(folder));
    QCOMPARE(files->path(), folder);
    // The order disregards case; plain character order would put "B.TXT" before "a.txt".
    QCOMPARE(files->fileNames(), QStringList({"a.txt", "B.TXT", "c.doc"}));
    auto selected = [&] {
        QStringList names;
        for (int row = 0; row < files->count(); ++row)
            if (files->item(row)->isSelected()) names << files->item(row)->text();
        return names;
    };
    InputBoxAnswer select(QString("*.txt"));
    f.Action("mnuS1")->trigger();
    QVERIFY(select.opened());
    QCOMPARE(select.title, QString("Выделить файлы по маске"));
    QCOMPARE(select.prompt, "Ввведите шаблон для выделения" + kPatternHelp);
    QCOMPARE(selected(), QStringList({"a.txt", "B.TXT"}));

    // Inverting works on all rows: the two selected ones are dropped and the remaining "c.doc" is
    // taken.
    f.Action("mnuS3")->trigger();
    QCOMPARE(selected(), QStringList({"c.doc"}));

    // One character, a dot, then anything. All three names fit, but at this point only "c.doc" is
    // selected, so nothing stays selected.
    InputBoxAnswer deselect(QString("?.*"));
    f.Action("mnuS2")->trigger();
    QVERIFY(deselect.opened());
    QCOMPARE(deselect.title, QString("Снять выделение по маске"));
    QCOMPARE(deselect.prompt, "Введите шаблон для снятия выделения" + kPatternHelp);
    QCOMPARE(selected(), QStringList());
}

// Tab walks the visible controls as the window reads, in both modes, round to the first.
void TestMainWindow::tabInReadingOrder_data() {
    QTest::addColumn<bool>("dock");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("standard mode")
        << false << QStringList{"Drive1", "Dir1", "File1", "Text1", "Command1", "Command2"};
    // Command2 is missing here because dock mode disables it, and Tab passes over disabled
    // controls.
    QTest::newRow("dock mode") << true << QStringList{"List1", "Text1", "Command1"};
}

void TestMainWindow::tabInReadingOrder() {
    QFETCH(bool, dock);
    QFETCH(QStringList, order);
    MainWindowFixture f;
    FrmBC& w = f.Load();
    // With an inactive window QApplication::focusWidget() may be null, and the walk below uses it
    // without asking.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    if (dock) f.Action("mnuDock")->trigger();
    f.Widget(qPrintable(order.first()))->setFocus();
    QStringList walked;
    // One step more than there are controls. In the standard mode six controls give seven names,
    // the last of which must be the first again, so a chain that leaves the circle is noticed.
    for (int i = 0; i <= order.size(); ++i) {
        walked << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(walked, order + QStringList{order.first()});
}

void TestMainWindow::dockMode() {
    MainWindowFixture f;
    FrmBC& w = f.Load();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QAction* dock = f.Action("mnuDock");
    dock->trigger();
    QVERIFY(f.Widget("List1")->isVisible());
    for (const char* name : {"Drive1", "Dir1", "File1"}) QVERIFY(!f.Widget(name)->isVisible());
    QTRY_VERIFY(f.Widget("List1")->hasFocus());
    QCOMPARE(dock->text(), QString("Переключиться в стандартный режим"));
    // These commands work on the file list, which is hidden in dock mode, so they are switched off
    // with it and back on afterwards.
    for (const char* name : {"mnuS1", "mnuS2", "mnuS3", "mnuFI"})
        QVERIFY2(!f.Action(name)->isEnabled(), name);
    QVERIFY(!f.Widget("Command2")->isEnabled());
    // Geometry stays as laid out.
    QCOMPARE(f.Widget("List1")->geometry(), QRect(8, 8, 337, 182));

    // The way back through the list's own pop-up menu. The last lines of the test return through
    // the main menu's item, which works as a toggle.
    f.Action("mnuSTST")->trigger();
    QVERIFY(!f.Widget("List1")->isVisible());
    for (const char* name : {"Drive1", "Dir1", "File1"}) QVERIFY(f.Widget(name)->isVisible());
    QTRY_VERIFY(f.Widget("File1")->hasFocus());
    QCOMPARE(dock->text(), QString("Переключиться в Dock Mode"));
    for (const char* name : {"mnuS1", "mnuS2", "mnuS3", "mnuFI"})
        QVERIFY2(f.Action(name)->isEnabled(), name);
    QVERIFY(f.Widget("Command2")->isEnabled());

    // Two triggers in a row must cancel out, which leaves the window in the standard mode where
    // the pop-up item had put it.
    dock->trigger();
    dock->trigger();
    QVERIFY(!f.Widget("List1")->isVisible());
}

void TestMainWindow::alwaysOnTop() {
    MainWindowFixture f;
    FrmBC& w = f.Load();
    auto onTop = [&] { return w.windowFlags().testFlag(Qt::WindowStaysOnTopHint); };
    QVERIFY(!onTop());
    // The argument works as follows: 1 puts the window on top, 2 takes it down, and 0 goes back to
    // what the user's option says. With the option off, 0 clears the flag; further down, with the
    // option on, the same 0 sets it again.
    w.ontopf(1);
    QVERIFY(onTop());
    // Qt hides a window whose flags are changed at run time, so it has to be shown again after
    // every change. The visibility checks here guard that step.
    QVERIFY(w.isVisible());
    w.ontopf(0);
    QVERIFY(!onTop());
    QVERIFY(w.isVisible());
    f.Action("mnuOp3")->trigger();
    QVERIFY(w.options().OnTop);
    QVERIFY(f.Action("mnuOp3")->isChecked());
    QVERIFY(onTop());
    // The setting is already stored when the item is triggered, without waiting for the window to
    // close.
    QCOMPARE(f.settings.Read("OnTop", ""), QString("True"));
    w.ontopf(2);
    QVERIFY(!onTop());
    w.ontopf(0);
    QVERIFY(onTop());
    QVERIFY(w.isVisible());
}

void TestMainWindow::inputBoxLiftsAlwaysOnTop() {
    MainWindowFixture f;
    FrmBC& w = f.Load();
    f.Action("mnuOp3")->trigger();
    // Starts as true so that the test fails if the handler never runs. The handler looks at the
    // flag while the input box is open, then cancels the box so that the command can return.
    bool onTopMeanwhile = true;
    DialogAnswer<QInputDialog> quickBox([&](QInputDialog* box) {
        onTopMeanwhile = w.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        box->reject();
    });
    f.Action("mnuDEEa")->trigger();
    QVERIFY(quickBox.opened());
    QVERIFY(!onTopMeanwhile);
    // The flag must come back after a cancelled box too, not only after an answer.
    QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(w.isVisible());
}

void TestMainWindow::sendToEntryToggle() {
    MainWindowFixture f;
    f.Load();
    QAction* item = f.Action("mnuST");
    // The entry itself is asked for beside the tick every time, so a tick that changes without the
    // entry being written or removed fails the test.
    QVERIFY(!SendToEntryExists());
    QVERIFY(!item->isChecked());
    item->trigger();
    QVERIFY(SendToEntryExists());
    QVERIFY(item->isChecked());
    item->trigger();
    QVERIFY(!SendToEntryExists());
    QVERIFY(!item->isChecked());
}

// A program folder the desktop would not start from: the tick stays off, no entry is
// written, and a message says why.
void TestMainWindow::sendToRefusedWithMessage() {
    MainWindowFixture f;
    // Changed before the load, so that the window works with this folder from the start. The
    // percent sign in its name is what the message has to mention, together with the folder.
    f.context.ProgramFolder = f.env.makeFolder("100% sure") + "/";
    f.Load();
    QString text;
    DialogAnswer<QMessageBox> message([&](QMessageBox* box) {
        text = box->text();
        box->accept();
    });
    f.Action("mnuST")->trigger();
    QVERIFY(message.opened());
    QVERIFY2(text.contains("%") && text.contains(f.context.ProgramFolder), qPrintable(text));
    QVERIFY(!SendToEntryExists());
    // Triggering a checkable action flips its tick, so after a refusal the tick has to be taken
    // back to agree with the missing entry.
    QVERIFY(!f.Action("mnuST")->isChecked());
}

void TestMainWindow::viewReport() {
    MainWindowFixture f;
    FrmBC& w = f.Load();
    w.statusLog().ShowStatus("первая строка");
    // OpenWindow gives null as long as no report window exists, which lets the test tell a window
    // opened by the command from one left over.
    QVERIFY(!FrmRep::OpenWindow());
    f.Action("mnuRep")->trigger();
    FrmRep* report = FrmRep::OpenWindow();
    QVERIFY(report);
    QVERIFY(report->isVisible());
    report->close();
    // Closing may free the window only after more events have been handled, so the check is
    // repeated until the pointer is gone.
    QTRY_VERIFY(!FrmRep::OpenWindow());
}

void TestMainWindow::helpOpensPage_data() {
    QTest::addColumn<bool>("inCurrentFolder");
    QTest::newRow("manual/ of the current folder") << true;
    // The build tree holds the page beside bin/ as an install does.
    QTest::newRow("elsewhere: the page beside the program") << false;
}

void TestMainWindow::helpOpensPage() {
    QFETCH(bool, inCurrentFolder);
    MainWindowFixture f;
    FrmBC& w = f.Load();
    const QString record = f.env.root() + "/opened.txt";
    FakePrograms fakes(f.env.root() + "/fakes");
    fakes.AddRecorder("xdg-open", record);
    const QString folder = f.env.makeFolder("started here");
    // In the other row the current folder stays without a manual, which makes the lookup go on to
    // the page that belongs to the program.
    if (inCurrentFolder) WriteTestFile(folder + "/manual/ru.htm", "<html></html>");
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));  // for the shortcut
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder));
    QTest::keyClick(&w, Qt::Key_F1);
    // The current folder belongs to the whole process. It is put back before the checks that
    // follow, since a failed one ends the function and would leave the later tests in a temporary
    // folder.
    QVERIFY(QDir::setCurrent(before));
    // The opener runs as a process of its own, so its record may appear some time after the key.
    // Exactly one line means that it was called once.
    QTRY_COMPARE(RecordedLines(record).size(), 1);
    const QString expected = inCurrentFolder
                                 ? folder + "/manual/ru.htm"
                                 : QDir::cleanPath(QCoreApplication::applicationDirPath() + "/" +
                                                   kDataFromProgramFolder + "/manual/ru.htm");
    QCOMPARE(QUrl(RecordedLines(record).first()).toLocalFile(), expected);
    // A failure to open the page must not have been reported in a dialog either.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestMainWindow::unloadSavesSettingsAndEnds() {
    MainWindowFixture f;
    FrmBC& w = f.Load();
    int ended = 0;
    // Replaces the end of the program with a counter. Otherwise leaving the window would end the
    // test run as well, and the checks below would not be reached.
    w.SetProgramEnd([&] { ++ended; });
    const QString folder = f.env.makeFolder("source");
    f.Find<FolderList>("Dir1")->setPath(folder);
    f.Find<QLineEdit>("Text1")->setText("/tmp/target folder");
    f.Action("mnuQ")->trigger();
    QCOMPARE(ended, 1);
    // The flag is set on the way out even though no copy is running here.
    QVERIFY(w.copyState().breakFlag);
    QVERIFY(!w.isVisible());
    // These values were changed after the load, so finding them shows that the settings are
    // written from the controls as they stand at the end.
    QCOMPARE(f.settings.Read("Outpath", ""), QString("/tmp/target folder"));
    QCOMPARE(f.settings.Read("Dir", ""), folder);
    QCOMPARE(f.settings.Read("Drive", ""), f.Find<DriveList>("Drive1")->drive());
    // Nobody touched these two options: "True" and "0" are the states that menuTree finds ticked
    // after a load.
    QCOMPARE(f.settings.Read("Hidden", ""), QString("True"));
    QCOMPARE(f.settings.Read("DA", ""), QString("0"));
}

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
