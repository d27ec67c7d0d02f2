// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "network_dialog.h"

#include "window/gio_mount.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Builds one of two small forms, to connect or to disconnect a network location, and runs the
// chosen command through a GioMount. Command1Click() checks the input, switches the dialog to its
// working state and starts gio; the dialog stays responsive until GioFinished() either closes it
// or shows the message and allows another try. Both forms share the status line and buttons made
// by BuildButtons().
constexpr int kFieldWidth = 280;

QLineEdit* Field(QWidget* parent, const char* name) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setMinimumWidth(kFieldWidth);
    return field;
}

}  // namespace

// gio_ is a child of the dialog and is deleted with it. The column layout has to exist before the
// Build methods run, since they add to layout() and cast it to QVBoxLayout.
NetworkDialog::NetworkDialog(Kind kind, QWidget* owner)
    : FixedToolDialog(owner), kind_(kind), gio_(new GioMount(this)) {
    setObjectName("frmNet");
    connect(gio_, &GioMount::finished, this, &NetworkDialog::GioFinished);
    auto* column = new QVBoxLayout(this);
    // Keeps the dialog at its size hint, so it grows and shrinks with the status text.
    column->setSizeConstraint(QLayout::SetFixedSize);
    if (kind_ == Kind::Connect)
        BuildConnectControls();
    else
        BuildDisconnectControls();
}

void NetworkDialog::Show(Kind kind, QWidget* owner) {
    NetworkDialog dialog(kind, owner);
    dialog.exec();
}

QString NetworkDialog::statusText() const {
    return lblStatus_->text();
}

void NetworkDialog::BuildConnectControls() {
    setWindowTitle("Подключить сетевой диск");
    auto* form = new QFormLayout;
    Text1_ = Field(this, "Text1");
    Text1_->setPlaceholderText("smb://компьютер/папка");
    Text2_ = Field(this, "Text2");
    Text3_ = Field(this, "Text3");
    Text3_->setEchoMode(QLineEdit::Password);
    form->addRow("Адрес:", Text1_);
    form->addRow("Пользователь:", Text2_);
    form->addRow("Пароль:", Text3_);
    static_cast<QVBoxLayout*>(layout())->addLayout(form);
    BuildButtons("Подключить");
}

void NetworkDialog::BuildDisconnectControls() {
    setWindowTitle("Отключить сетевой диск");
    auto* caption = new QLabel("Подключённые сетевые папки:", this);
    List1_ = new QListWidget(this);
    List1_->setObjectName("List1");
    List1_->setMinimumWidth(kFieldWidth);
    // Blocks while gio lists its mounts, so the dialog can appear a few seconds late.
    List1_->addItems(gio_->ListNetworkLocations());
    List1_->setCurrentRow(0);
    layout()->addWidget(caption);
    layout()->addWidget(List1_);
    BuildButtons("Отключить");
    // Has to follow BuildButtons(), which creates the label and the button used here.
    if (List1_->count() == 0) {
        lblStatus_->setText("Нет подключённых сетевых папок.");
        Command1_->setEnabled(false);
    }
}

void NetworkDialog::BuildButtons(const QString& action) {
    lblStatus_ = new QLabel(this);
    lblStatus_->setObjectName("lblStatus");
    lblStatus_->setWordWrap(true);
    lblStatus_->setMaximumWidth(kFieldWidth + 100);
    Command1_ = new QPushButton(action, this);
    Command1_->setObjectName("Command1");
    Command1_->setDefault(true);
    Command2_ = new QPushButton("Отмена", this);
    Command2_->setObjectName("Command2");
    // Otherwise this button would become the default one when focused, and Enter would cancel.
    Command2_->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(Command1_);
    row->addWidget(Command2_);
    layout()->addWidget(lblStatus_);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    connect(Command1_, &QPushButton::clicked, this, &NetworkDialog::Command1Click);
    connect(Command2_, &QPushButton::clicked, this, &NetworkDialog::reject);
}

void NetworkDialog::Command1Click() {
    if (kind_ == Kind::Disconnect) {
        const QListWidgetItem* chosen = List1_->currentItem();
        if (!chosen) return;
        SetWorking(true);
        gio_->Disconnect(chosen->text());
        return;
    }
    // Only the address is trimmed; spaces in the user name or password may be meant and are passed
    // on as typed.
    const QString address = Text1_->text().trimmed();
    if (!GioMount::IsNetworkAddress(address)) {
        lblStatus_->setText("Введите адрес вида smb://компьютер/папка.");
        return;
    }
    // Must come before Connect(): when gio is missing, GioFinished() runs inside that call, and
    // setting the working state afterwards would leave the button disabled.
    SetWorking(true);
    gio_->Connect(address, Text2_->text(), Text3_->text());
}

void NetworkDialog::GioFinished(bool ok, const QString& message) {
    SetWorking(false);
    if (ok) {
        accept();
        return;
    }
    lblStatus_->setText(message);
}

void NetworkDialog::SetWorking(bool working) {
    // Disabling the button prevents a second command while one runs; Command2 stays enabled so
    // that the user can stop it.
    Command1_->setEnabled(!working);
    if (working) lblStatus_->setText(kind_ == Kind::Connect ? "Подключение..." : "Отключение...");
}

void NetworkDialog::reject() {
    // Cancel() sends no finished(), so GioFinished() does not run on a dialog that is being
    // closed.
    gio_->Cancel();
    FixedToolDialog::reject();
}
