// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "window/fixed_tool_dialog.h"

class FolderList;
class QLabel;
class QLineEdit;
class QPushButton;

// The change-directory dialog: a folder typed in opens in the source browser's folder
// list. A relative name is taken from the folder open there, "~" stands for the home
// folder; a name that is no folder changes nothing.
class FrmCD : public FixedToolDialog {
    Q_OBJECT
  public:
    FrmCD(FolderList& folders, QWidget* owner);

    // Shows the dialog modally over owner.
    static void ChangeDirectory(FolderList& folders, QWidget* owner);

  private slots:
    void Command1Click();

  private:
    void BuildControls();

    FolderList& folders_;
    QLabel* Label1_;
    QLineEdit* Text1_;
    QPushButton* Command1_;
    QPushButton* Command2_;
};

// The folder a typed name stands for: "~" and "~/..." are below the home folder; any
// other text is returned as it is (the folder list resolves relative names itself).
QString TypedFolder(const QString& text);
