// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>

class QLabel;
class QTimer;

// The splash window: the product picture with the slogan and the version for three
// seconds at start-up. Frameless, not on the task bar, centred; a click on it or on one of
// its labels closes it at once. The program start runs it with exec() and then releases it.
class FrmSpl : public QDialog {
    Q_OBJECT
  public:
    explicit FrmSpl(const QString& versionText, QWidget* parent = nullptr);

    static constexpr int kWidth = 401;
    static constexpr int kHeight = 249;
    static constexpr int kShowMilliseconds = 3000;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    QLabel* AddLabel(const char* name, const QRect& place, qreal pointSize, const QString& text);
    void CenterOnScreen();
    void CloseSplash();

    QPixmap picture_;
    QLabel* Label8_;
    QLabel* lblversion_;
    QTimer* Timer1_;
};
