// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Jobs from outside the window, decided once while it loads: the command line (Send To
// files, a named partial file, a directive file) and the lines of a directive file.

#include "frm_bc.h"

#include "shell/command_line.h"
#include "shell/directive_file.h"

#include <QLineEdit>

// Load step 6. The text is everything after the program's own path, quotes included.
void FrmBC::ReadCommandLine(const QString& commandLine) {
    const CommandLineRequests requests =
        ::ReadCommandLine(commandLine, arguments_, options_, *jobs_, store_);
    startedFromSendTo = requests.startedFromSendTo;
    closeAfterRun = requests.closeAfterRun;
    directiveFile = requests.directiveFileName;
}

// Load step 10: the directive file named on the command line, read with this window as
// the directives' host. The requests it sets are the window's public fields.
void FrmBC::ParseDirectiveFile() {
    class WindowDirectiveHost final : public DirectiveHost {
      public:
        explicit WindowDirectiveHost(FrmBC& window) : window_(window) {}
        void ShowStatus(const QString& text) override { window_.statusLog_.ShowStatus(text); }
        void SetDefaultAction(qint16 action) override { window_.SelectDefaultAction(action); }
        void SetTargetFolder(const QString& folder) override { window_.Text1->setText(folder); }

      private:
        FrmBC& window_;
    };

    WindowDirectiveHost host(*this);
    LoadRequests requests{BreakOn, CopyOn, CloseOn, NewBlock};
    DirectiveReader(host, *jobs_, store_, requests).ParseFile(directiveFile);
    BreakOn = requests.BreakOn;
    CopyOn = requests.CopyOn;
    CloseOn = requests.CloseOn;
    NewBlock = requests.NewBlock;
}
