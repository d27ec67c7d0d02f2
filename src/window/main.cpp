// ferrymax: the program start. The context, the pending jobs and a first run's set-up come
// before any window; then the splash, then the main window, whose closing ends the program.

#include "app/install_layout.h"
#include "app/settings_store.h"
#include "jobs/pending_job_store.h"
#include "platform/file_names.h"
#include "window/frm_bc.h"
#include "window/frm_spl.h"
#include "window/language_ru.h"
#include "window/program_start.h"

#include <QApplication>

#include <cstdlib>
#include <cstring>

namespace {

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
    // "ferrymax --manual" opens the help page as F1 does, and nothing else. It needs no
    // window, so it works without a display too.
    if (argc == 2 && std::strcmp(argv[1], "--manual") == 0) {
        QCoreApplication core(argc, argv);
        return OpenHelp() ? 0 : 1;
    }
    QApplication app(argc, argv);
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
    window.SetProgramEnd([] { std::_Exit(0); });
    window.Load(ProgramArguments(argc, argv));
    return app.exec();
}
