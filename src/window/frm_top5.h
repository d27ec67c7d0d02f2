// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/speed_records.h"
#include "window/fixed_tool_dialog.h"

#include <QColor>
#include <array>

class QLabel;

// "TOP 5 FILES!": the Top 5 table on black, one stripe per row (light grey and white in
// turn), the name and the speed of each row centred in their columns. No buttons: the
// close box closes it.
class FrmTop5 : public FixedToolDialog {
    Q_OBJECT
  public:
    explicit FrmTop5(const TopTable& table, QWidget* owner = nullptr);

    // Shows the table modally over owner.
    static void ShowTop5(QWidget* owner, const TopTable& table);

    // The stripe behind row i: light grey for rows 0, 2 and 4, white for rows 1 and 3.
    static QColor StripeColor(int row);

  private:
    QLabel* MakeHeading(const QString& text, int left, int width);
    void MakeRow(int row, const TopRow& entry);
};
