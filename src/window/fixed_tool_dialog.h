// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>

// A small dialog of the program: a tool window with a title and a close box but no
// minimise or maximise box, not on the task bar, of a size fixed by its contents, and
// centred on the screen each time it is shown.
class FixedToolDialog : public QDialog {
    Q_OBJECT
  public:
    explicit FixedToolDialog(QWidget* owner);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // A window narrower than its title is widened to it; its layout, if it has one,
    // spreads the controls over the new width.
    void KeepTitleWhole();
    void CenterOnScreen();
};
