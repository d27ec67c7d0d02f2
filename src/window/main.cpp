// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// ferrymax: the program start. The context, the pending jobs and a first run's set-up come
// before any window; then the splash, then the main window, whose closing ends the program.

#include "app/app_context.h"
#include "app/help_page.h"
#include "app/install_layout.h"
#include "app/settings_store.h"
#include "jobs/pending_job_store.h"
#include "look/visible_focus_style.h"
#include "platform/file_names.h"
#include "window/frm_bc.h"
#include "window/frm_spl.h"
#include "window/language_ru.h"
#include "window/program_start.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

constexpr auto kUsage =
    "Usage: ferrymax [LIST.dl | TARGET.pt | +st FILE...]\n"
    "The Ferrymax window: files are copied block by block through a partial file, and an\n"
    "interrupted copy is resumed from its last whole block.\n"
    "\n"
    "  LIST.dl      run a directive file (addfile, out, copy=1, closeonexit=1, ...)\n"
    "  TARGET.pt    bring the pending job of this partial file to the top, ticked\n"
    "  +st FILE...  add the files as ticked jobs, as the \"Send To\" entry does\n"
    "  --help       show this text\n"
    "  --version    show the version\n"
    "  --manual     open the help page in the desktop's browser, as F1 does\n"
    "\n"
    "When the program ends by itself after the copy it started (closeonexit=1, or\n"
    "Autostart with Autoclose), its exit status is 0 if every ticked job was copied and 2\n"
    "otherwise. For scripts, cron jobs and terminals use ferrymax-cli (ferrymax-cli --help).\n";

// --help and --version are answered on standard output, and --manual opens the help page as
// F1 does: before any window and without a display. Only the first argument counts: a file
// named "--help" is reached as "./--help".
std::optional<int> AnswerWithoutWindow(int argc, char* argv[]) {
    if (argc < 2) return std::nullopt;
    const QByteArray first(argv[1]);
    if (first == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (first == "--version") {
        std::printf("Ferrymax %s\n", VersionText().toUtf8().constData());
        return 0;
    }
    if (first == "--manual") {
        QCoreApplication core(argc, argv);
        int status = 1;
        OpenHelp(&core, [&status](bool opened, const QString& page) {
            status = opened ? 0 : 1;
            if (!opened) std::fprintf(stderr, "%s\n", HelpPageFailure(page).toUtf8().constData());
            QCoreApplication::quit();
        });
        QCoreApplication::exec();
        return status;
    }
    return std::nullopt;
}

// The arguments after the program's own path, left by QApplication once it has taken its
// own options. Decoded byte for byte, so that a file name that is no valid UTF-8 still
// names its file.
QStringList ProgramArguments(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << platform::DecodeFileName(QByteArray(argv[i]));
    return arguments;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (const std::optional<int> status = AnswerWithoutWindow(argc, argv)) return *status;
    QApplication app(argc, argv);
    VisibleFocusStyle::Install();
    LoadQtTranslations(app);
    // The window may hide itself in the tray; only its unload ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // Wayland compositors match the windows to the installed desktop entry by this id.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopAppId));

    SettingsStore settings;
    AppContext context = StartContext(QCoreApplication::applicationDirPath(), settings);
    PendingJobStore store(context.PendingStorePath);
    LoadJobsAndSetUp(context, store, settings);

    {
        FrmSpl splash(context.VersionText);
        splash.exec();
    }

    FrmBC window(context, store);
    // Settings and store are written through at every change, so nothing is left to
    // flush: the program ends at once, even in the middle of a copy, and no interrupted
    // step resumes. The partial file and its pending job stay for the next start.
    window.SetProgramEnd([&window] { std::_Exit(window.exitStatus); });
    window.Load(ProgramArguments(argc, argv));
    return app.exec();
}
