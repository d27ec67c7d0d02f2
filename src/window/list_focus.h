// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractItemView>
#include <QItemSelectionModel>

// A list that gets the focus without a highlighted row would make its first row the
// current one. Here a row is highlighted only once the user highlights it, so that a
// command on the highlighted row (Delete, File information) never acts on a row nobody
// chose. baseFocusIn runs the view's own focus handling.
template <class BaseFocusIn>
void FocusInWithoutHighlight(QAbstractItemView& view, BaseFocusIn baseFocusIn) {
    const bool hadHighlight = view.currentIndex().isValid();
    baseFocusIn();
    if (!hadHighlight && view.selectionModel()) view.selectionModel()->clearCurrentIndex();
}
