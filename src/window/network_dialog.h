// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "window/fixed_tool_dialog.h"

class GioMount;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The network-location dialogs of the main window, over `gio mount`. Connecting asks for
// an address such as smb://host/share and, for servers that want them, a user name and a
// password; disconnecting offers the mounted network locations. The dialog stays open
// with gio's own message when gio fails, and closes when it succeeds.
class NetworkDialog : public FixedToolDialog {
    Q_OBJECT
  public:
    enum class Kind { Connect, Disconnect };

    NetworkDialog(Kind kind, QWidget* owner);

    // Shows the dialog modally over owner; its result is not needed.
    static void Show(Kind kind, QWidget* owner);

    // The text of the status line (gio's message, or what is going on).
    QString statusText() const;
    // Cancel, Esc and the close box stop a command that still runs.
    void reject() override;

  private slots:
    void Command1Click();
    void GioFinished(bool ok, const QString& message);

  private:
    void BuildConnectControls();
    void BuildDisconnectControls();
    void BuildButtons(const QString& action);
    void SetWorking(bool working);

    Kind kind_;
    GioMount* gio_;
    QLineEdit* Text1_ = nullptr;    // address
    QLineEdit* Text2_ = nullptr;    // user name
    QLineEdit* Text3_ = nullptr;    // password
    QListWidget* List1_ = nullptr;  // mounted locations
    QLabel* lblStatus_ = nullptr;
    QPushButton* Command1_ = nullptr;
    QPushButton* Command2_ = nullptr;
};
