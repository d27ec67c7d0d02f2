// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/version.h"
#include "window/fixed_tool_dialog.h"

#include <QPixmap>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The About window: the product picture under the name, the version and the slogan, the
// maker's notice line, the web site and support mail links, a legal notice, OK and a
// button that starts the system's System Information program. A fixed dialog, not on the
// task bar, centred on the screen; Enter and Esc close it.
class FrmNewAbout : public FixedToolDialog {
    Q_OBJECT
  public:
    explicit FrmNewAbout(const QString& versionText, QWidget* owner = nullptr);

    static constexpr int kWidth = 408;
    static constexpr int kHeight = 291;
    static constexpr const char* kWebSite = FERRYMAX_HOMEPAGE_URL;
    static constexpr const char* kSupportMail = FERRYMAX_SUPPORT_MAIL;

    // Shows the window modally over owner.
    static void ShowAbout(QWidget* owner, const QString& versionText);

    // The first system-information program of the desktops this program knows that is
    // installed on the PATH; "" when there is none.
    static QString SystemInfoProgram();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // Load: the Russian captions, the slogan, the links and the version label.
    void Load(const QString& versionText);
    void BuildTitleArea();
    void BuildLinks();
    void BuildButtons();
    QLabel* AddLink(const char* name, const QPoint& at);
    void DrawFrames(QPainter& p) const;

    // cmdSysInfo: starts the System Information program, or says there is none.
    void StartSysInfo();

    QPixmap picture_;
    QLabel* lblmainLogo = nullptr;
    QLabel* lblversion = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label6 = nullptr;
    QPlainTextEdit* txtWarning = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;
};
