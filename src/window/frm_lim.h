// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "window/fixed_tool_dialog.h"

#include <QtGlobal>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The speed-limit dialog: an amount in KB/s or in multiples of CD or DVD speed, shown
// converted to KB/s as it is typed. "Сохранить" stores the amount as bytes per 500 ms
// tick (KB/s x 512), "Сбросить" removes the limit, "Отмена" and Esc leave it as it was.
class FrmLim : public FixedToolDialog {
    Q_OBJECT
  public:
    FrmLim(qint32 speedLimit, QWidget* owner = nullptr);

    // The limit as the dialog leaves it: changed by "Сохранить" or "Сбросить" only.
    qint32 SpeedLimit() const { return speedLimit_; }

    // Shows the dialog modally over owner and puts the resulting limit into speedLimit.
    // Returns whether the dialog was closed by "Сохранить" or "Сбросить".
    static bool Edit(QWidget* owner, qint32& speedLimit);

  private slots:
    void Combo1Click(int index);
    void Text1Change();
    void Command1Click();
    void Command2Click();

  private:
    void BuildControls();
    void Load();

    qint32 speedLimit_;
    int unitIndex_ = 0;
    QLineEdit* Text1_;
    QComboBox* Combo1_;
    QLabel* lblKBS_;
    QLabel* lblSp_;
    QPushButton* Command1_;
    QPushButton* Command2_;
    QPushButton* Command3_;
};
