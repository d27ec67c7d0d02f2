// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QListView>
#include <QPoint>

// The view of the job list: one row per job with its check box; files dropped from a file
// manager go to the model. It reports what the window binds to the list's commands:
// gaining and losing the focus, the Delete key, and the requests for the pop-up menu
// (right button, Apps key, Shift+F10).
class JobListView : public QListView {
    Q_OBJECT
  public:
    explicit JobListView(QWidget* parent = nullptr);

    // The highlighted (current) row, -1 when there is none.
    int highlightedRow() const;

  signals:
    void focusGained();
    void focusLost();
    void deletePressed();
    void popupRequested(const QPoint& globalPos);

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
