// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frm_cd.h"

#include "window/language_ru.h"
#include "window/source_browser.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Lets the user type a folder and passes it, with "~" expanded, to the folder list given by the
// caller. ChangeDirectory builds the dialog and blocks until it closes; Ok changes the list
// itself, so nothing is returned and the caller reads the list's path afterwards.
constexpr int kTextWidth = 300;

QPushButton* DialogButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

}  // namespace

QString TypedFolder(const QString& text) {
    if (text == "~") return QDir::homePath();
    // The cut keeps the slash: with the home folder /home/user, "~/Music" becomes
    // /home/user/Music. "~name" is not expanded.
    if (text.startsWith("~/")) return QDir::homePath() + text.mid(1);
    return text;
}

// The list is held by reference and must outlive the dialog.
FrmCD::FrmCD(FolderList& folders, QWidget* owner) : FixedToolDialog(owner), folders_(folders) {
    BuildControls();
    ApplyLanguage(kChangeFolderTarget, this);
}

void FrmCD::ChangeDirectory(FolderList& folders, QWidget* owner) {
    FrmCD dialog(folders, owner);
    dialog.exec();
}

void FrmCD::BuildControls() {
    setObjectName("frmCD");
    setWindowTitle("Change directory");
    Label1_ = new QLabel("Choose directory (from root or current path):", this);
    Label1_->setObjectName("Label1");
    Text1_ = new QLineEdit(this);
    Text1_->setObjectName("Text1");
    Text1_->setMinimumWidth(kTextWidth);
    Command1_ = DialogButton(this, "Command1", "Ok");
    Command1_->setDefault(true);
    Command2_ = DialogButton(this, "Command2", "Cancel");
    // Keeps Cancel from taking over the default role from Ok when it gets the focus.
    Command2_->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1_, 0, 0, 1, 3);
    grid->addWidget(Text1_, 1, 0, 1, 3);
    grid->addWidget(Command1_, 2, 1);
    grid->addWidget(Command2_, 2, 2);
    grid->setColumnStretch(0, 1);
    // The layout sets the size, so a longer caption widens the dialog.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(Command1_, &QPushButton::clicked, this, &FrmCD::Command1Click);
    // Esc rejects the dialog as well.
    connect(Command2_, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmCD::Command1Click() {
    // A folder the list refuses leaves it where it was.
    folders_.setPath(TypedFolder(Text1_->text()));
    // Closes even after a refused folder.
    accept();
}
