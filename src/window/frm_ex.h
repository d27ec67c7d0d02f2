// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "window/fixed_tool_dialog.h"

#include <QtGlobal>

class QLabel;
class QPushButton;
struct CopyState;

// "Файл с таким именем уже присутствует в папке назначения": asked when a copy finds its
// target, or a partial file of it, already there. It shows the source and the partial
// file with their sizes and offers six answers: rewrite, resume or skip this file, or the
// same for this one and every later file of the run. The focus starts on "skip"; Enter
// presses the focused button, Esc and the close box skip the file.
class FrmEx : public FixedToolDialog {
    Q_OBJECT
  public:
    // The load: the Russian captions, the sizes measured (MeasureForResume) and shown.
    FrmEx(CopyState& state, QWidget* owner);

    // Shows the question modally over owner; the answer goes into the state.
    static void Ask(QWidget* owner, CopyState& state);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void BuildControls();
    QPushButton* MakeButton(const char* name, const char* caption);
    void PlaceControls(int width);
    void Load();
    // targetAction, and first defaultActionAll for an "all" answer (forAll not 0).
    void Answer(qint32 action, qint16 forAll);

    CopyState& state_;
    QLabel* Label1_ = nullptr;
    QLabel* Label2_ = nullptr;
    QLabel* Label3_ = nullptr;
};
