// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/shown_names_host.h"

#include "engine/block_transfer.h"
#include "engine/copy_state.h"

void ShownNamesHost::ShowFolderAs(const QString& through, const QString& shown) {
    through_ = through;
    shown_ = shown;
}

QString ShownNamesHost::Shown(const QString& text) const {
    if (through_.isEmpty() || through_ == shown_) return text;
    QString shown = text;
    return shown.replace(through_, shown_);
}

void ShownNamesHost::ShowStatus(const QString& text) {
    window_.ShowStatus(Shown(text));
}

void ShownNamesHost::AskExistingTarget(CopyState& state) {
    const QString partial = state.dialogPartial;
    state.dialogPartial = Shown(partial);
    window_.AskExistingTarget(state);
    // The answer is about the file the copy reaches through the folder's descriptor, and
    // that file's size is what a resume goes on from.
    state.dialogPartial = partial;
    MeasureForResume(state);
}
