// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "job_entry.h"

#include "jobs/pending_job_store.h"
#include "platform/file_names.h"

#include <climits>

namespace {

// PATH_MAX counts the terminating NUL byte, so the longest name the system takes is one
// byte shorter.
bool FitsOnePath(const QString& path) {
    return platform::EncodeFileName(path).size() < PATH_MAX;
}

}  // namespace

JobEntryParts SplitJobEntry(const QString& text) {
    const QLatin1String separator(PendingJobStore::kSubFolderSeparator);
    const qsizetype at = text.indexOf(separator);
    if (at < 0) return {text, QString(), false};
    return {text.left(at), text.mid(at + separator.size()), true};
}

bool FitsPathLimit(const QString& text) {
    const JobEntryParts parts = SplitJobEntry(text);
    return FitsOnePath(parts.source) && FitsOnePath(parts.subFolder);
}
