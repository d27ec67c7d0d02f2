#include "command_text.h"
#include "frm_rs.h"
#include "look/visible_focus_style.h"

#include <QApplication>

int main(int argc, char** argv) {
    // Taken before QApplication removes the options it knows from argv: the whole command
    // line is the path, whatever it looks like.
    const QString commandLine = slicer::JoinArguments(argc, argv);
    QApplication app(argc, argv);
    VisibleFocusStyle::Install();
    FrmRs window(commandLine);
    window.show();
    return app.exec();
}
