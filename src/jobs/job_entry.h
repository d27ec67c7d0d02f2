// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// A job entry text (the text of a row and of a stored job): a source path, optionally
// followed by the sub-folder separator "  \" and a target sub-folder below the target
// folder.
struct JobEntryParts {
    QString source;     // the text before the first separator, or the whole text
    QString subFolder;  // the text after it; empty without one
    bool hasSubFolder = false;
};
JobEntryParts SplitJobEntry(const QString& text);

// Whether each path of the entry (the source, and the sub-folder part) is shorter than
// the system's path limit once encoded as the file system holds it. A longer text names
// no file the system could open: a typed or generated line is then no path at all.
bool FitsPathLimit(const QString& text);
