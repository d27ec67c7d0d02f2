// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// The program's own small files (the pending-job store, "top.fmd", the settings, the Send
// To entry): read whole, and written whole so that a crash, a full disk or a power cut
// never leaves them half written. Only regular files are read or replaced: a pipe, socket,
// device or folder at the name is never opened (a pipe would block the program) and never
// replaced. A symbolic link is followed, so a file the user keeps elsewhere stays there.

// The file's bytes; a missing file is created empty. No value when it cannot be opened or
// read, or is not a regular file. An existing file is opened for reading only, so one the
// user made read-only is still read.
std::optional<QByteArray> ReadOrCreateFile(const QString& path);
// The same without creating anything: a missing file reads as empty.
std::optional<QByteArray> ReadFileIfAny(const QString& path);

// Writes bytes to a temporary file beside the file, lets edit change that temporary file
// when one is given (it gets the temporary file's path and says whether it succeeded),
// flushes it to the device and renames it over the old file, then flushes the folder.
// Once it returns true the new file survives a power cut; until then a cut leaves the
// old file whole, and on any failure the old file stays as it was and the temporary file
// is removed. A file without write permission is not replaced.
bool ReplaceFile(const QString& path, const QByteArray& bytes,
                 const std::function<bool(const QString& tempPath)>& edit = {});
bool SaveFileWhole(const QString& path, const QByteArray& bytes);

// Removes the temporary files that saves of this file left behind when the program was
// killed: only names that ReplaceFile makes for this file (the file's name followed by
// ".fmsave-"), only regular files, and none that another running save still holds.
void RemoveStaleSaveFiles(const QString& path);
