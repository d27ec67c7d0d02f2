// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The part copier's one window, "Copy Part of file": the user names a file, lists byte
// ranges (counted from 1, typed in decimal or with a trailing "h" in hexadecimal) and
// copies each range into its own part file, source path + ".block" + number.
class FrmRs : public QWidget {
    Q_OBJECT
  public:
    // commandLine is the whole command line; it goes into the path box unchanged.
    explicit FrmRs(const QString& commandLine, QWidget* parent = nullptr);

    bool isRunning() const { return running_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // One entry of the part list: what List1 shows is made from these two.
    struct Part {
        std::int64_t first;  // first byte, counted from 1
        std::int64_t size;   // bytes, at least 1
    };

    void BuildControls();
    void PlaceControls();
    int EntryListWidth() const;
    void PlaceOnScreenCentre();
    void SetTabOrder();
    void ConnectHandlers();

    void PathChanged(const QString& text);
    void RangeChanged(int index);
    QString PartSizeText() const;
    void AddPart();
    void RemoveSelectedPart();
    void RemoveAllParts();
    void RefreshStatus();
    void StartSplitting();
    bool CopyParts(std::vector<Part> parts, QString sourcePath);
    bool YieldToWindow();
    void SetRunning(bool running);
    void SetStatus(const QString& text);

    QLineEdit* Text1 = nullptr;
    QListWidget* List1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    std::array<QLineEdit*, 2> tent{};
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;

    std::int64_t sourceSize_ = -1;  // -1: the path box names no file
    QString sourcePath_;            // the path box's text when its file was found
    std::vector<Part> parts_;       // kept in step with List1's rows
    bool running_ = false;
    bool closing_ = false;  // the window was closed during a run: stop it
    bool placed_ = false;   // the window was centred when it first showed
};
