#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The program's own small files (the pending-job store, "top.fmd", the Send To entry):
// read whole, and written whole so that a crash or a full disk never leaves them half
// written.

// The file's bytes; a missing file is created empty. No value when it cannot be opened or
// read. An existing file is opened for reading only, so one the user made read-only is
// still read.
std::optional<QByteArray> ReadOrCreateFile(const QString& path);

// Writes bytes to a temporary file in the same folder, flushes it and renames it over the
// old file; on any failure the old file stays as it was. Unbuffered, because Qt's save file
// does not notice a write that fails only when its buffer is flushed while committing, and
// would then rename a short file over the old one.
bool SaveFileWhole(const QString& path, const QByteArray& bytes);
