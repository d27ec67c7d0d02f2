// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// fm_screenshots FOLDER [NAME...]: builds the program's windows with demo state and saves
// each as FOLDER/NAME.png (all of them when no name is given). Run it under a display
// server (scripts/screenshots.sh uses Xvfb) so that fonts and layout are the real ones.

#include "demo_home.h"

#include "app/app_context.h"
#include "engine/copy_state.h"
#include "engine/speed_limit.h"
#include "engine/speed_records.h"
#include "jobs/job_list.h"
#include "jobs/pending_job_store.h"
#include "look/images.h"
#include "look/visible_focus_style.h"
#include "window/browser_texts.h"
#include "window/football_field.h"
#include "window/frm_bc.h"
#include "window/frm_ex.h"
#include "window/frm_lim.h"
#include "window/frm_new_about.h"
#include "window/frm_rep.h"
#include "window/frm_spl.h"
#include "window/frm_top5.h"
#include "window/title_width.h"
#ifdef FM_HAVE_SLICER
#include "slicer/frm_rs.h"
#endif

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

// What the windows of one picture share: the demo home and the pending-job store that
// the main window works on. Built once; every picture gets fresh windows.
struct Demo {
    DemoHome home;
    PendingJobStore store{home.pendingStorePath()};
    AppContext context = MakeAppContext("ferrymax", QCoreApplication::applicationDirPath());
    CopyState question;  // what the existing-target dialog shows
};

using Window = std::unique_ptr<QWidget>;

// One picture: its file name without ".png" and how its window is built.
struct Shot {
    const char* name;
    std::function<Window(Demo&)> build;
};

std::unique_ptr<FrmBC> LoadedMainWindow(Demo& demo) {
    auto window = std::make_unique<FrmBC>(demo.context, demo.store);
    window->Load(QString());
    return window;
}

Window MainWindow(Demo& demo) {
    auto window = LoadedMainWindow(demo);
    window->SetStatusCaption("Файл скопирован!");
    return window;
}

Window MainWindowDocked(Demo& demo) {
    auto window = LoadedMainWindow(demo);
    const QStringList files = demo.home.demoFiles();
    JobList& jobs = window->jobs();
    jobs.AddJob(files[0], -1, JobList::AddTicked);
    jobs.AddJob(files[1], -1, JobList::AddTicked);
    jobs.AddJob(files[2] + "  \\Отпуск", -1, JobList::AddTicked);
    jobs.AddJob(files[3], -1, JobList::AddUnticked);
    jobs.AddJob(files[5], -1, JobList::AddTicked);
    window->dockable(true);
    window->SetStatusCaption("Процесс копирования прерван!");
    return window;
}

// The invitation of a long copy comes up (its timer made quick), and waits for its answer.
void ShowInvitation(FrmBC& window) {
    auto* invitation = window.findChild<QTimer*>("Timer98");
    invitation->setInterval(0);
    invitation->start();
    QCoreApplication::processEvents();
}

// A left click on a control, as the mouse gives it: the button pressed, then released.
void Click(QWidget* control, const QPoint& at) {
    const QPointF local(at);
    const QPointF global(control->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(control, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(control, &release);
}

QWidget* Child(FrmBC& window, const char* name) {
    return window.findChild<QWidget*>(QString::fromLatin1(name));
}

// The invitation answered "Да", and the first kick of the match: a goal, with the draws
// that make it one.
std::unique_ptr<FrmBC> MatchUnderWay(Demo& demo) {
    auto window = LoadedMainWindow(demo);
    ShowInvitation(*window);
    QWidget* yes = Child(*window, "Label8");
    Click(yes, yes->rect().center());
    auto* field = window->findChild<FootballField*>("footballField");
    QList<double> draws = {0.0, 0.0, 0.45, 0.5};
    field->match().SetUniform(
        [draws]() mutable { return draws.isEmpty() ? 0.0 : draws.takeFirst(); });
    Click(Child(*window, "picSoc"), QPoint(116, 10));
    window->SetStatusCaption("debian-12.5.0-amd64-DVD-1.iso... [4096 KB/s]");
    return window;
}

// A match on the field: the user's first kick went in.
Window Game(Demo& demo) {
    return MatchUnderWay(demo);
}

// After a match: the side panel keeps the result, and the next invitation of the copy
// comes up over it.
Window GameOver(Demo& demo) {
    auto window = MatchUnderWay(demo);
    auto* field = window->findChild<FootballField*>("footballField");
    field->Play([](FootballMatch& match) { match.EndMatch(); });
    ShowInvitation(*window);
    return window;
}

QString DemoReport(const Demo& demo) {
    const QStringList files = demo.home.demoFiles();
    QString report;
    report += StatusLog::ReportLine("14:02:11", "Файл скопирован!");
    report += StatusLog::ReportLine("14:02:12", "Файл скопирован!");
    report +=
        StatusLog::ReportLine("14:03:40", "Ошибка чтения данных " + files[0] + ", пропускаем!");
    report += StatusLog::ReportLine("14:05:03", "Файл скопирован!");
    report += StatusLog::ReportLine("14:05:59", "Процесс копирования прерван!");
    report += StatusLog::ReportLine("14:07:21", "Файл скопирован!");
    return report;
}

Window ReportWindow(Demo& demo) {
    QString report = DemoReport(demo);
    auto window = std::make_unique<FrmRep>(report, FerrymaxIcon());
    window->setAttribute(Qt::WA_DeleteOnClose, false);  // owned here
    return window;
}

Window Splash(Demo& demo) {
    return std::make_unique<FrmSpl>(demo.context.VersionText);
}

#ifdef FM_HAVE_SLICER
Window Slicer(Demo& demo) {
    return std::make_unique<FrmRs>(demo.home.demoFiles()[0]);
}
#endif

// The main window caught during a real copy: the progress bar under the status line with
// the speed, the Copy button reading "Стоп!", the menus disabled. The picture is taken
// while the copy runs, under a speed limit so that it runs long enough; then the copy is
// stopped, and a plain label shows the picture so that it is saved like the others.
Window CopyInProgress(Demo& demo) {
    const QStringList files = demo.home.demoFiles();
    QFile(files[0]).resize(16 << 20);
    auto window = LoadedMainWindow(demo);
    window->jobs().AddJob(files[0], -1, JobList::AddTicked);
    window->jobs().AddJob(files[4], -1, JobList::AddTicked);
    window->jobs().AddJob(files[3], -1, JobList::AddUnticked);
    // 4096 KB/s, as the limit dialog leaves it: the file takes four seconds.
    window->copyState().speedLimit = 4096 * 512;
    window->findChild<QAction*>("mnuIndicSL")
        ->setText(CaptionsForLimit(window->copyState().speedLimit).indicator);
    auto* copy = window->findChild<QPushButton*>("Command1");
    QPixmap picture;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!picture.isNull() || window->copyState().barWidth < 110) return;
        picture = window->grab();
        copy->click();  // "Стоп!"
    });
    look.start(20);
    window->show();
    copy->click();
    auto shown = std::make_unique<QLabel>();
    shown->setPixmap(picture);
    return shown;
}

// A source deep in its folders: too long for the dialog's two lines, it gives up its
// middle and keeps the file name and size.
Window ExistingTarget(Demo& demo) {
    const QString source = demo.home.downloads() +
                           "/Фото 2024/Отпуск_на_Байкале_и_в_Иркутске_полная_коллекция_без_"
                           "обработки/Фото с отпуска.zip";
    const QString partial = demo.home.home() + "/newfiles/Фото с отпуска.zip.pt";
    QFile file(partial);
    if (file.open(QIODevice::WriteOnly)) file.resize(1048576);
    demo.question.dialogSource = source;
    demo.question.dialogPartial = partial;
    demo.question.sourceSize = 3000000;
    return std::make_unique<FrmEx>(demo.question, nullptr);
}

// The file information of the source browser, as its command shows it.
Window FileInformation(Demo& demo) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Information, "Информация о файле",
                                             FileInformationText(demo.home.demoFiles()[1]),
                                             QMessageBox::Ok);
    WidenForTitle(*box);
    return box;
}

Window SpeedLimit(Demo&) {
    return std::make_unique<FrmLim>(1024 * 512, nullptr);
}

Window AboutWindow(Demo& demo) {
    return std::make_unique<FrmNewAbout>(demo.context.VersionText);
}

Window TopFive(Demo& demo) {
    const QStringList files = demo.home.demoFiles();
    TopTable table;
    const qint32 speeds[kTopRows] = {41250, 38112, 20480, 9731, 1184};
    for (int i = 0; i < kTopRows; ++i) table[i] = {files[i].section('/', -1), speeds[i]};
    return std::make_unique<FrmTop5>(table, nullptr);
}

const Shot kShots[] = {
    {"main_window", MainWindow},
    {"main_window_dock", MainWindowDocked},
    {"report_window", ReportWindow},
    {"splash", Splash},
#ifdef FM_HAVE_SLICER
    {"slicer", Slicer},
#endif
    {"existing_target", ExistingTarget},
    {"speed_limit", SpeedLimit},
    {"file_info", FileInformation},
    {"top5", TopFive},
    {"about_window", AboutWindow},
    {"copy_in_progress", CopyInProgress},
    {"game", Game},
    {"game_over", GameOver},
};

// The window as the screen shows it: with the title bar and frame of the window manager
// where one runs (so that a title cut short can be seen), else the window alone.
QPixmap Picture(QWidget& window) {
    const QRect frame = window.frameGeometry();
    if (frame == window.geometry() || !window.screen()) return window.grab();
    return window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
}

// Shows the window until it is drawn and framed, then saves what it shows.
bool SaveShot(QWidget& window, const QString& path) {
    window.show();
    for (int i = 0; i < 20 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The window manager frames the window after it is exposed, and draws it then.
    for (int i = 0; i < 40 && window.frameGeometry() == window.geometry(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QElapsedTimer drawn;
    drawn.start();
    while (drawn.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const bool saved = Picture(window).save(path, "PNG");
    window.hide();
    return saved;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    VisibleFocusStyle::Install();
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        err << "usage: fm_screenshots FOLDER [NAME...]\n";
        return 2;
    }
    const QString folder = args.first();
    const QStringList wanted = args.mid(1);
    if (!QDir().mkpath(folder)) {
        err << "cannot create " << folder << "\n";
        return 1;
    }

    Demo demo;
    if (!demo.home.isValid()) {
        err << "cannot create a fresh demo home " << QDir::tempPath()
            << "/ferrymax-demo (does it exist already?)\n";
        return 1;
    }
    int failures = 0;
    for (const Shot& shot : kShots) {
        if (!wanted.isEmpty() && !wanted.contains(shot.name)) continue;
        const QString path = folder + "/" + shot.name + ".png";
        Window window = shot.build(demo);
        if (SaveShot(*window, path)) {
            err << "saved " << path << "\n";
        } else {
            err << "could not save " << path << "\n";
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
