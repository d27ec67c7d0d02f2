// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "job_list_view.h"

#include "window/list_focus.h"
#include "window/popup_key.h"

#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Opening a menu or switching to another program leaves the list the control that has
// the focus, so these do not count as losing it.
bool FocusStaysInList(Qt::FocusReason reason) {
    return reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason ||
           reason == Qt::ActiveWindowFocusReason;
}

}  // namespace

JobListView::JobListView(QWidget* parent) : QListView(parent) {
    setDragDropMode(QAbstractItemView::DropOnly);
    setDefaultDropAction(Qt::CopyAction);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // The right button is handled here, as a press, never as a context-menu event.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

int JobListView::highlightedRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void JobListView::focusInEvent(QFocusEvent* event) {
    FocusInWithoutHighlight(*this, [&] { QListView::focusInEvent(event); });
    emit focusGained();
}

void JobListView::focusOutEvent(QFocusEvent* event) {
    QListView::focusOutEvent(event);
    if (!FocusStaysInList(event->reason())) emit focusLost();
}

void JobListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && HeldModifiers(event) == Qt::NoModifier) {
        emit deletePressed();
        event->accept();
    } else if (IsPopupKey(event)) {
        emit popupRequested(QCursor::pos());
        event->accept();
    } else {
        QListView::keyPressEvent(event);
    }
}

void JobListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        emit popupRequested(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}
