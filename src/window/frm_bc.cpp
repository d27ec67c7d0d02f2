// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frm_bc.h"

#include "app/command_text.h"

#include "app/path_helpers.h"
#include "app/program_files.h"
#include "app/settings.h"
#include "jobs/job_list.h"
#include "jobs/pending_job_store.h"
#include "look/images.h"
#include "platform/mounts.h"
#include "shell/send_to.h"
#include "window/frm_rep.h"
#include "window/job_list_view.h"
#include "window/language_ru.h"
#include "window/source_browser.h"
#include "window/title_width.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {

// Builds the main window, loads and saves its settings, and carries out its menu commands and
// dialogs. The constructor creates the controls and menus before it connects them; Load then reads
// the settings, the command line and the job list, shows the window and may start a copy. Commands
// change options_, copyState_ or the job list, which the copy run reaches through the same window.
// Closing goes through Unload, which stops a running copy and saves the settings. Each dialog
// opened here is enclosed in ontopf(2) and ontopf(0), so the window gives up its top-most state
// meanwhile.
constexpr int kClientWidth = 354;
constexpr int kClientHeight = 289;
constexpr Qt::WindowFlags kWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// The help lines under the head of every pattern input box, each ending in CR LF.
QString PatternPrompt(const QString& head) {
    const char* const lines[] = {"Символы в шаблоне:",
                                 "",
                                 "?   Один произвольный символ.",
                                 "*   Ноль и более произвольных символов.",
                                 "#   Одна цифра (0–9).",
                                 "[charlist]  Один символ из списка.",
                                 "[!charlist] Один символ не из списка."};
    QString prompt = head + "\r\n\r\n";
    for (const char* line : lines) prompt += QString::fromUtf8(line) + "\r\n";
    return prompt;
}

// Returns the widget with its own type, so that a control can be created, named, placed and stored
// in its typed member in one expression. The geometry is relative to the parent given at creation.
template <class Widget>
Widget* Placed(Widget* widget, const char* name, const QRect& geometry) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

// Lists, the text box and the buttons sit on the system's 3D-light colour.
void UseLightBackground(QWidget* widget) {
    QPalette palette = widget->palette();
    const QColor light = palette.color(QPalette::Light);
    // Lists and text boxes paint their background with Base and buttons with Button, so both roles
    // are set and one helper serves all of them.
    palette.setColor(QPalette::Base, light);
    palette.setColor(QPalette::Button, light);
    widget->setPalette(palette);
}

void FillWith(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
    widget->setBackgroundRole(role);
    // Without this a plain frame or label paints nothing behind its content, and the colour would
    // not be seen.
    widget->setAutoFillBackground(true);
}

// A label as large as its text; it grows to the left, as its right edge is where the
// design puts it.
void SizeToTextKeepingRightEdge(QLabel* label) {
    // QRect::right() is left + width - 1, so right() + 1 is the edge just past the label. For
    // Label4, placed at 287 with width 58, that edge is 345; a text 70 pixels wide would then
    // start at 275.
    const QRect design = label->geometry();
    const QSize text = label->sizeHint();
    label->setGeometry(design.right() + 1 - text.width(), design.top(), text.width(),
                       text.height());
}

QLabel* PictureLabel(QWidget* client, const char* name, const QPoint& at, const QPixmap& picture,
                     const QString& tip) {
    auto* label = Placed(new QLabel(client), name, QRect(at, QSize(16, 16)));
    label->setPixmap(picture);
    label->setToolTip(tip);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

// A panel of the game. It has the window colour of the lists around it, so a thin edge
// shows where it ends.
QFrame* HiddenPanel(QWidget* client, const char* name, const QRect& geometry) {
    auto* panel = Placed(new QFrame(client), name, geometry);
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    panel->setLineWidth(1);
    panel->setBackgroundRole(QPalette::Base);
    panel->setForegroundRole(QPalette::Text);
    panel->setAutoFillBackground(true);
    panel->hide();
    return panel;
}

// The timer is returned stopped. WindowCopyHost starts and stops Timer99 and Timer98 as a copy run
// asks.
QTimer* Timer(QObject* owner, const char* name, int milliseconds) {
    auto* timer = new QTimer(owner);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(milliseconds);
    return timer;
}

bool IsBlockSizeKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // The keypad flag tells where a key sits, not what is held, so it is dropped before the exact
    // comparison. Ctrl+Shift+S matches; Ctrl+Alt+Shift+S does not.
    const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
    return key->key() == Qt::Key_S && held == (Qt::ControlModifier | Qt::ShiftModifier);
}

}  // namespace

FrmBC::FrmBC(const AppContext& context, PendingJobStore& store, QWidget* parent)
    : QMainWindow(parent, kWindowFlags),
      context_(context),
      store_(store),
      statusLog_(this),
      speedRecords_(settings_, context.TopFilePath),
      jobs_(new JobList(store, this)) {
    setObjectName("frmBC");
    setWindowTitle("Ferrymax");
    // Initialize
    EnableCommonControls();
    setWindowTitle("Ferrymax " + context_.VersionText);
    setWindowIcon(FerrymaxIcon());

    // The order matters: ConnectJobList ties List1 to the action mnuDele, and WatchBlockSizeKey
    // puts its filter on the finished controls, so controls and menus have to exist before the
    // steps that connect them.
    BuildControls();
    BuildMenus();
    ConnectCommands();
    ConnectJobList();
    ConnectFolderCommands();
    BindCopyRun();
    BindSourceBrowser();
    BindGame();
    WatchBlockSizeKey();
    // The layout now holds the window at its size hint, the fixed client area plus what surrounds
    // it, so it cannot be resized by its edges.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

FrmBC::~FrmBC() = default;

void FrmBC::BuildControls() {
    auto* client = new QWidget(this);
    client->setObjectName("client");
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);

    BuildSourceBrowser(client);
    BuildTargetRow(client);
    BuildStatusLine(client);
    Timer99 = Timer(this, "Timer99", 500);
    // The speed tick renews the speed-limit quota: a coarse timer may fire up to 5% early,
    // which would let that much more data through than the limit allows.
    Timer99->setTimerType(Qt::PreciseTimer);
    Timer98 = Timer(this, "Timer98", 10000);
    BuildGamePanels(client);

    // Labels and pictures lie beneath every windowed control (that is what hides the
    // "Normal view" link outside folder mode), and the progress bar beneath the status text.
    for (QWidget* windowless :
         QWidgetList{Label4, Label1, Image1, Image3, Line1, Line99, Label2, Label3})
        windowless->lower();
}

void FrmBC::BuildSourceBrowser(QWidget* client) {
    Drive1 = Placed(new DriveList(client), "Drive1", QRect(8, 8, 159, 21));
    Dir1 = Placed(new FolderList(client), "Dir1", QRect(8, 36, 159, 156));
    File1 = Placed(new FileList(client), "File1", QRect(176, 8, 169, 184));
    List1 = Placed(new JobListView(client), "List1", QRect(8, 8, 337, 182));
    List1->setModel(jobs_);
    // List1 covers the same area as the three browser lists, from 8 to 345 across. dockable()
    // shows either it or them.
    List1->hide();
    for (QWidget* list : QWidgetList{Drive1, Dir1, File1, List1}) UseLightBackground(list);

    // The file list shows the folder that is open in the folder list.
    connect(Dir1, &FolderList::pathChanged, File1,
            [this](const QString& path) { File1->setPath(path); });
    // The connection above is made first, so that a path change signalled while these start values
    // are set already reaches File1. LoadSettings later puts the saved drive and folder in their
    // place.
    const QString start = QDir::currentPath();
    Drive1->setDrive(start);
    Dir1->setPath(start);

    Label4 = Placed(new QLabel("Normal view", client), "Label4", QRect(287, 8, 58, 13));
    Label4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont link = Label4->font();
    link.setUnderline(true);
    Label4->setFont(link);
    QPalette blue = Label4->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    Label4->setPalette(blue);
    Label4->setCursor(Qt::PointingHandCursor);
    // Called after the text and font are set, because the size hint depends on both.
    SizeToTextKeepingRightEdge(Label4);

    cmdBr = Placed(new QPushButton("break", client), "cmdBr", QRect(288, 8, 57, 17));
    cmdBr->hide();
}

void FrmBC::BuildTargetRow(QWidget* client) {
    // The label begins 18 pixels left of the client area. Being right-aligned, its text ends near
    // x 62, just before Text1 at 68.
    Label1 = Placed(new QLabel("Copy to ", client), "Label1", QRect(-18, 208, 80, 17));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Text1 = Placed(new QLineEdit(client), "Text1", QRect(68, 207, 219, 18));
    UseLightBackground(Text1);
    Image1 =
        PictureLabel(client, "Image1", QPoint(292, 208), FolderPickPixmap(), "Select a folder");
    Image3 = PictureLabel(client, "Image3", QPoint(313, 207), FolderOpenPixmap(),
                          "Open folder with Explorer");

    Command1 = Placed(new QPushButton("Copy", client), "Command1", QRect(16, 240, 145, 25));
    QFont bold = Command1->font();
    bold.setBold(true);
    Command1->setFont(bold);
    Command2 =
        Placed(new QPushButton("Add files to list", client), "Command2", QRect(192, 240, 145, 25));
    for (QPushButton* button : {Command1, Command2}) {
        UseLightBackground(button);
        button->setAutoDefault(false);
        // Both Tab and a click give a button the focus; its key presses then pass through the
        // filter that WatchBlockSizeKey installs.
        button->setFocusPolicy(Qt::StrongFocus);
    }
}

void FrmBC::BuildStatusLine(QWidget* client) {
    Line1 = Placed(new QFrame(client), "Line1", QRect(0, 0, kClientWidth, 1));
    FillWith(Line1, QPalette::Window, Qt::gray);
    Line99 = Placed(new QFrame(client), "Line99", QRect(0, 1, kClientWidth, 1));
    FillWith(Line99, QPalette::Window, Qt::white);

    // The bar of a copy's progress, which WindowCopyHost resizes. It fits inside the frame of
    // Label2 (26 to 326 within 25 to 327) and lies beneath it, because BuildControls lowers Label3
    // last.
    Label3 = Placed(new QLabel(client), "Label3", QRect(26, 271, 300, 17));
    FillWith(Label3, QPalette::Window, QColor(255, 128, 128));
    Label3->hide();
    Label2 = Placed(new QLabel(client), "Label2", QRect(25, 271, 302, 17));
    Label2->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label2->setAlignment(Qt::AlignCenter);
    // Left unfilled so that the bar beneath shows through behind the status text.
    Label2->setAutoFillBackground(false);
}

void FrmBC::BuildGamePanels(QWidget* client) {
    Picture2 = HiddenPanel(client, "Picture2", QRect(0, 80, 353, 89));
    Picture1 = HiddenPanel(client, "Picture1", QRect(259, 16, 78, 254));
    // Built at y 500, below the client area of 289 pixels; it has to be moved before it can be
    // seen.
    picSoc = HiddenPanel(client, "picSoc", QRect(16, 500, 244, 254));
    // The game panels cover everything else while they are shown. Of the three, the
    // invitation lies on top: after a match it comes up over the side panel, which stays.
    for (QFrame* panel : {picSoc, Picture1, Picture2}) panel->raise();
}

void FrmBC::ConnectJobList() {
    connect(jobs_, &JobList::countTextChanged, List1, &QWidget::setToolTip);
    connect(jobs_, &JobList::statusReported, this,
            [this](const QString& text) { statusLog_.ShowStatus(text); });
    // The delete item follows the focus of List1, since DeleteFromList works on the row
    // highlighted there.
    connect(List1, &JobListView::focusGained, mnuDele, [this] { mnuDele->setEnabled(true); });
    connect(List1, &JobListView::focusLost, mnuDele, [this] { mnuDele->setEnabled(false); });
    connect(List1, &JobListView::deletePressed, mnuDele, &QAction::trigger);
    connect(List1, &JobListView::popupRequested, this, &FrmBC::ShowJobListMenu);
}

void FrmBC::WatchBlockSizeKey() {
    // The filter sees a key before the control does, so a list or the text box cannot swallow
    // Ctrl+Shift+S. A further control that can take the focus has to be added here, or the key
    // will not reach this filter from it.
    for (QWidget* control : QWidgetList{Command1, Command2, Drive1, Dir1, File1, List1, Text1})
        control->installEventFilter(this);
}

bool FrmBC::eventFilter(QObject* watched, QEvent* event) {
    if (IsBlockSizeKey(event)) {
        PopUpBlockSizeMenu();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void FrmBC::PopUpBlockSizeMenu() {
    // popup() returns at once, unlike exec(), so a copy that is taking events in its yield goes on
    // while the menu is open.
    mnuNBL->popup(centralWidget()->mapToGlobal(QPoint(0, 0)));
}

void FrmBC::SetStatusCaption(const QString& text) {
    Label2->setText(text);
    // The line is 302 pixels wide and may cut a long text; the tip still gives all of it.
    Label2->setToolTip(text);
}

// ---- Load and unload ----

void FrmBC::Load(const QString& commandLine) {
    FillSystemFolderMenu();
    ApplyLanguage(kMainWindowTarget, this);
    speedRecords_.LoadTopSpeed();
    // This overwrites options_ and the target text, so it comes before ReadCommandLine: anything
    // the command line set there would otherwise be lost.
    LoadSettings();
    speedRecords_.LoadTopFiles();
    ReadCommandLine(commandLine);
    RestoreJobList();
    if (options_.ToTray) AddTrayIcon();
    if (options_.OnTop) ontopf(0);
    if (!directiveFile.isEmpty()) ParseDirectiveFile();
    folderMode = false;
    if (CloseOn) closeAfterRun = true;
    // Fallback values. They stay in force when SelectStartBlockSize finds no menu position for the
    // stored size.
    copyState_.blockSize = 512;
    copyState_.refreshInterval = 256;
    SelectStartBlockSize();
    // Checked only now, when the settings and the command line have both had their chance to give
    // a target.
    if (Text1->text().isEmpty()) Text1->setText(DefaultTargetFolder());
    ShowSendToState();
    CenterOnScreen();
    show();
    if (jobs_->listPrefilled) dockable(true);
    jobs_->listPrefilled = false;
    if (startedFromSendTo && options_.Autostart) CopyOn = true;
    // The flags below are cleared after the click, not before: a run inside the click can still
    // read closeAfterRun through CloseAfterRun(), while one started later finds it cleared.
    if (CopyOn) Command1->click();
    startedFromSendTo = false;
    closeAfterRun = false;
}

void FrmBC::Load(const QStringList& arguments) {
    // Kept before the joined line is loaded, so that whatever Load calls can already use the
    // separate arguments.
    arguments_ = arguments;
    Load(JoinArguments(arguments));
}

void FrmBC::FillSystemFolderMenu() {
    static constexpr int kFolderNumbers[14] = {5, 3, 9, 7, 6, 25, 46, 22, 24, 31, 36, 37, 38, 20};
    // The menu items count from 1 and the array from 0: item 1 takes the number 5, item 14 the
    // number 20.
    for (int i = 1; i <= 14; ++i) {
        const QString path = SpecialFolderPath(kFolderNumbers[i - 1], MissingFolder::Name);
        // The caption shows the path; an "&" in it is a character, not an access key.
        if (!path.isEmpty()) mnuFold[i]->setText(QString(path).replace('&', "&&"));
        // The data holds the path unchanged, because the caption's doubled "&" would make a wrong
        // one: "R&D" is written "R&&D" there. An item without a path is hidden.
        mnuFold[i]->setData(path);
        mnuFold[i]->setVisible(!path.isEmpty());
    }
    folderMenuMode = 0;
}

void FrmBC::RestoreJobList() {
    jobs_->RestoreJobList();
}

void FrmBC::SelectStartBlockSize() {
    const int position = BlockSizePosition(StartBlockSizeText(settings_, NewBlock));
    if (position > 0) SelectBlockSize(position);
}

void FrmBC::ShowSendToState() {
    mnuST->setChecked(SendToEntryExists());
}

void FrmBC::CenterOnScreen() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // Before its first show the window may not have its final size, so that is settled first and
    // half of it taken off the centre. With a width of 354 and a centre at x 960, the left edge
    // comes to 783.
    adjustSize();
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void FrmBC::closeEvent(QCloseEvent* event) {
    // Must come before programEnd_, which ends the program: the settings are read from the
    // controls, which are still alive here.
    Unload();
    event->accept();
    if (programEnd_) programEnd_();
}

void FrmBC::Unload() {
    // A copy takes events while it yields, so the window can be closed in the middle of one; the
    // flag tells that copy to stop.
    copyState_.breakFlag = true;
    if (options_.ToTray) RemoveTrayIcon();
    SaveSettings();
}

// ---- Settings and options ----

void FrmBC::LoadSettings() {
    const SettingsValues values = ReadSettings(settings_);
    options_ = values.options;
    Text1->setText(values.Outpath);
    // The drive goes first and the folder second, so that the saved folder has the last word.
    Drive1->setDrive(values.Drive);
    Dir1->setPath(values.Dir);
    ApplyHiddenFiles();
    // Autoclose can be changed only together with Autostart. The item still shows its saved mark
    // below, even when it is disabled.
    if (!options_.Autostart) mnuOp4->setEnabled(false);
    // setChecked emits toggled but not triggered, so a handler connected to triggered does not run
    // while the saved values are being shown.
    mnuOp1->setChecked(options_.ToTray);
    mnuOp2->setChecked(options_.Autostart);
    mnuOp3->setChecked(options_.OnTop);
    mnuOp4->setChecked(options_.Autoclose);
    mnuOp6->setChecked(options_.Hidden);
    mnuLDM->setChecked(options_.LockDock);
    mnuDEE->setChecked(options_.DEE);
    mnuVer->setChecked(options_.Verify);
    mnuo5[options_.DA]->setChecked(true);
}

void FrmBC::SaveSettings() {
    // The target, drive and folder are read from the controls at this moment, so the latest choice
    // is what gets saved.
    WriteSettings(settings_, {options_, Text1->text(), Drive1->drive(), Dir1->path()});
}

void FrmBC::ApplyHiddenFiles() {
    File1->setShowHidden(options_.Hidden);
}

void FrmBC::SetDefaultAction(int action) {
    SelectDefaultAction(action);
    SaveSettings();
}

void FrmBC::SelectDefaultAction(int action) {
    // The old item is found through options_.DA, so it is unticked before DA changes. When the
    // action is already the current one, it is unticked and ticked again and so stays marked.
    mnuo5[options_.DA]->setChecked(false);
    mnuo5[action]->setChecked(true);
    options_.DA = qint16(action);
}

void FrmBC::ToggleOption(bool& option, QAction* item, const std::function<void()>& effect) {
    // The option is a reference, so this changes the caller's variable itself. The mark is then
    // set from it, which keeps both in step even if the click has already flipped the item.
    option = !option;
    item->setChecked(option);
    // Runs before the save, so that settings changed by the effect are written too. An empty
    // function means there is none.
    if (effect) effect();
    SaveSettings();
}

void FrmBC::SelectBlockSize(int position) {
    const qint32 size = BlockSizeAt(position);
    // A position without a size changes nothing: block size, refresh interval and caption keep
    // their former values and still belong together.
    if (size == 0) return;
    copyState_.blockSize = size;
    copyState_.refreshInterval = RefreshIntervalFor(size);
    mnuSNN->setText(SaveBlockSizeCaption(size));
}

void FrmBC::SaveBlockSizeAsDefault() {
    WriteDefaultBlockSize(settings_, copyState_.blockSize);
}

void FrmBC::ToggleSendToEntry(bool checkedNow) {
    // The click has already flipped the check mark; what counts is the mark before it.
    const bool wasTicked = !checkedNow;
    const QString program = context_.ProgramFolder + context_.ExeFileName;
    // The refusal matters only for a new entry; an existing one can be deleted whatever it says.
    const QString refusal = SendToRefusal(program);
    if (wasTicked)
        DeleteSendToEntry();
    else if (!refusal.isEmpty())
        MessageBox(QMessageBox::Warning, "Ferrymax", refusal);
    else
        CreateSendToShortcut("Ferrymax", program);
    // The click has flipped the mark whether or not the entry was made, so the mark is set again
    // from what really exists.
    ShowSendToState();
}

// ---- Modes ----

void FrmBC::dockable(bool on) {
    List1->setVisible(on);
    Drive1->setVisible(!on);
    Dir1->setVisible(!on);
    File1->setVisible(!on);
    // The focus goes to a list that is now visible. For List1 this also enables mnuDele, through
    // focusGained.
    if (on)
        List1->setFocus();
    else
        File1->setFocus();
    mnuDock->setText(on ? "Переключиться в стандартный режим" : "Переключиться в Dock Mode");
    for (QAction* item : {mnuS1, mnuS2, mnuS3, mnuFI}) item->setEnabled(!on);
    Command2->setEnabled(!on);
}

void FrmBC::ToggleDockMode() {
    dockable(!List1->isVisible());
}

void FrmBC::ontopf(int mode) {
    // Mode 1 forces top-most, 2 forces it off, and other values follow the option. With OnTop set,
    // ontopf(2) before a dialog gives false and ontopf(0) after it gives true.
    const bool onTop = mode == 1 || (mode != 2 && options_.OnTop);
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop) {
        // Changing the flags hides the window; it comes back where it was.
        const bool shown = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        // A window that was hidden stays hidden, as when Load calls this before its own show().
        if (shown) show();
        return;
    }
    if (onTop) RestateTopMost();
}

// The flag says top-most, but the window manager may have dropped the state: a window
// shown again from the tray comes back in the normal layer. Taking the state away and
// giving it back tells the window manager again, without hiding the window.
void FrmBC::RestateTopMost() {
    QWindow* handle = windowHandle();
    // Before the first show there may be no native window yet, and a hidden one has no layer to
    // restore.
    if (!handle || !isVisible()) return;
    const Qt::WindowFlags flags = handle->flags();
    handle->setFlags(flags & ~Qt::WindowStaysOnTopHint);
    handle->setFlags(flags);
}

// ---- Job list ----

void FrmBC::ShowJobListMenu(const QPoint& globalPos) {
    mnuC->popup(globalPos);
}

void FrmBC::DeleteFromList() {
    jobs_->DeleteFromList(List1->highlightedRow());
}

void FrmBC::QuickAdd() {
    const QString name =
        InputBox("Введите имя файла для добавления в список", "Добавить файл на закачку");
    // InputBox returns an empty text both for Cancel and for an empty answer, so neither adds a
    // job.
    if (name.isEmpty()) return;
    jobs_->AddJob(name, 0, JobList::AddTicked);
    dockable(true);
}

void FrmBC::SelectJobsByPattern(bool value) {
    // One method serves both commands: value picks the wording of the box and is passed on as the
    // new mark. The offered "*" stands for any text, so OK alone addresses the whole list.
    const QString answer =
        value ? InputBox(PatternPrompt("Выбрать элементы по образцу"), "Выбрать в списке", "*")
              : InputBox(PatternPrompt("Снять выделение по образцу"), "Снять выделение в списке",
                         "*");
    jobs_->SelectByPattern(answer, value);
    jobs_->UpdateJobCount();
}

void FrmBC::SelectFilesByPattern(bool value) {
    const QString answer = value ? InputBox(PatternPrompt("Ввведите шаблон для выделения"),
                                            "Выделить файлы по маске", "*")
                                 : InputBox(PatternPrompt("Введите шаблон для снятия выделения"),
                                            "Снять выделение по маске", "*");
    File1->SelectByPattern(answer, value);
}

// ---- Help, report and modules ----

void FrmBC::ViewReport() {
    FrmRep::ShowReport(statusLog_.ReportText(), windowIcon());
}

void FrmBC::CopyPartOfFile() {
    // The slash is ensured so that folder and file name join into one path, whether or not the
    // folder already ends in one.
    const QString selected = WithTrailingSlash(File1->path()) + File1->selectedFileName();
    const QString slicer = HelperProgramPath(context_.ProgramFolder, "slicer");
    // A result below 32 counts as a failed start, and the same message appears whatever the cause.
    if (OpenWithShell(slicer, kShowDefault, selected) < 32)
        MessageBox(QMessageBox::Critical, "Error", "Module Slicer not found");
}

// ---- Dialogs ----

QString FrmBC::InputBox(const QString& prompt, const QString& title, const QString& answer) {
    QInputDialog box(this);
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setTextValue(answer);
    // Changing the top-most flag hides and shows this window, so it is done before the box opens
    // and undone after it has closed. Meanwhile the window cannot lie over the box as a top-most
    // one.
    ontopf(2);
    const bool accepted = box.exec() == QDialog::Accepted;
    ontopf(0);
    // Cancel and an accepted empty text both give an empty string; a caller cannot tell them
    // apart.
    return accepted ? box.textValue() : QString();
}

void FrmBC::MessageBox(QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, this);
    WidenForTitle(box);
    ontopf(2);
    // exec() runs an event loop of its own, so timers and other events go on while the message is
    // open. A caller that must stop a copy sets breakFlag first, as InternalErrorExit does.
    box.exec();
    ontopf(0);
}
