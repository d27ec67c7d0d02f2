// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frm_rep.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTime>
#include <QVBoxLayout>

namespace {

// At most one report window is open at a time.
QPointer<FrmRep>& OpenReport() {
    static QPointer<FrmRep> window;
    return window;
}

}  // namespace

void ShortenReport(QString& reportText) {
    if (reportText.size() <= kReportLimit) return;
    reportText.truncate(kReportKeptLength);
    reportText += kReportFullMarker;
}

FrmRep::FrmRep(QString& reportText, const QIcon& icon) : QWidget(nullptr, Qt::Window) {
    setObjectName("frmRep");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(icon);
    setWindowTitle("Отчет. Открыт " + QTime::currentTime().toString("hh:mm:ss"));
    resize(520, 380);

    ShortenReport(reportText);
    Text1_ = new QPlainTextEdit(this);
    Text1_->setObjectName("Text1");
    Text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The box holds a copy: edits there never reach the report itself.
    Text1_->setPlainText(reportText);

    // The text box fills the whole client area at any window size.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Text1_);
}

FrmRep* FrmRep::ShowReport(QString& reportText, const QIcon& icon) {
    QPointer<FrmRep>& open = OpenReport();
    if (open.isNull()) open = new FrmRep(reportText, icon);
    FrmRep* window = open.data();
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

FrmRep* FrmRep::OpenWindow() {
    return OpenReport().data();
}
