// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data_file.h"

#include "platform/file_api.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdint>

namespace {

using platform::Access;
using platform::Disposition;
using platform::Links;
using platform::Sharing;

constexpr auto kTempMark = ".fmsave-";
constexpr std::int32_t kChunk = 1 << 20;

std::int32_t HighWord(qint64 offset) {
    return std::int32_t(offset >> 32);
}
std::int32_t LowWord(qint64 offset) {
    return std::int32_t(std::uint32_t(offset));
}

std::optional<QByteArray> ReadOpenFile(platform::Handle& file) {
    QByteArray bytes;
    bytes.reserve(std::max<qint64>(0, platform::SizeOfHandle(file)) + kChunk);
    qint64 at = 0;
    for (;;) {
        bytes.resize(at + kChunk);
        std::int32_t done = 0;
        const int error =
            platform::ReadAt(file, HighWord(at), LowWord(at), bytes.data() + at, kChunk, &done);
        if (error != platform::kErrNone) return std::nullopt;
        at += done;
        if (done == 0) break;
    }
    bytes.resize(at);
    return bytes;
}

// Opens an existing file for reading and reads it whole; createMissing creates a missing
// file (never through a link) and reads it as empty.
std::optional<QByteArray> ReadWhole(const QString& path, bool createMissing) {
    platform::OpenResult opened =
        platform::OpenFile(path, Access::Read, Sharing::DenyWrite, Disposition::OpenExisting);
    if (opened.error == platform::kErrFileNotFound) {
        if (!createMissing) return QByteArray();
        opened = platform::OpenFile(path, Access::Read, Sharing::DenyWrite, Disposition::OpenAlways,
                                    Links::Refuse);
        if (opened.error == platform::kErrAlreadyExists) opened.error = platform::kErrNone;
    }
    if (opened.error != platform::kErrNone) {
        platform::CloseFile(opened.handle);
        return std::nullopt;
    }
    std::optional<QByteArray> bytes = ReadOpenFile(opened.handle);
    platform::CloseFile(opened.handle);
    return bytes;
}

// Where a save of path writes: the file itself, or the file a link at path leads to. Empty
// when a link leads nowhere.
QString SavePlace(const QString& path) {
    if (!platform::IsLink(path)) return path;
    return QFileInfo(path).canonicalFilePath();
}

bool WriteAll(platform::Handle& file, const QByteArray& bytes) {
    for (qint64 at = 0; at < bytes.size();) {
        const std::int32_t count = std::int32_t(std::min<qint64>(kChunk, bytes.size() - at));
        std::int32_t done = 0;
        if (platform::WriteAt(file, HighWord(at), LowWord(at), bytes.constData() + at, count,
                              &done) != platform::kErrNone)
            return false;
        at += done;
    }
    return true;
}

// A new temporary file beside place holding bytes, with the old file's permissions (never
// an execute bit); its name, or "" when it could not be made. The file is held locked while
// it is written, so that a start of another instance does not take it for a stale one.
QString WriteTempFile(const QString& place, const QByteArray& bytes) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString temp = place + kTempMark +
                             QString::number(QRandomGenerator::global()->generate(), 16)
                                 .rightJustified(8, QChar('0'));
        platform::OpenResult opened = platform::OpenFile(temp, Access::Write, Sharing::Exclusive,
                                                         Disposition::OpenAlways, Links::Refuse);
        if (opened.error == platform::kErrAlreadyExists) {
            platform::CloseFile(opened.handle);  // someone else's name: never emptied
            continue;
        }
        if (opened.error != platform::kErrNone) return QString();
        const bool written = WriteAll(opened.handle, bytes);
        platform::CloseFile(opened.handle);
        // The bits themselves: Qt's permissions add what the user may do, which for root on
        // some file systems includes executing any file.
        if (written && QFileInfo::exists(place)) platform::TakeDataFileMode(temp, place);
        if (written) return temp;
        platform::DeleteQuietly(temp);
        return QString();
    }
    return QString();
}

bool FlushNamedFile(const QString& path) {
    platform::OpenResult opened = platform::OpenFile(path, Access::Read, Sharing::DenyWrite,
                                                     Disposition::OpenExisting, Links::Refuse);
    const bool flushed =
        opened.error == platform::kErrNone && platform::Flush(opened.handle) == platform::kErrNone;
    platform::CloseFile(opened.handle);
    return flushed;
}

// Gives the flushed temporary file the place's name and makes the rename durable.
bool CommitTempFile(const QString& temp, const QString& place) {
    if (!FlushNamedFile(temp)) return false;
    platform::RenameReplacing(temp, place);
    if (platform::FileState(temp) == 1) return false;  // the rename did not happen
    return platform::FlushFolder(QFileInfo(place).absolutePath()) == platform::kErrNone;
}

}  // namespace

std::optional<QByteArray> ReadOrCreateFile(const QString& path) {
    return ReadWhole(path, true);
}

std::optional<QByteArray> ReadFileIfAny(const QString& path) {
    return ReadWhole(path, false);
}

bool ReplaceFile(const QString& path, const QByteArray& bytes,
                 const std::function<bool(const QString& tempPath)>& edit) {
    const QString place = SavePlace(path);
    if (place.isEmpty()) return false;
    const QFileInfo old(place);
    if (old.exists() && (!old.isFile() || !old.isWritable())) return false;
    const QString temp = WriteTempFile(place, bytes);
    if (temp.isEmpty()) return false;
    if ((edit && !edit(temp)) || !CommitTempFile(temp, place)) {
        platform::DeleteQuietly(temp);
        return false;
    }
    return true;
}

bool SaveFileWhole(const QString& path, const QByteArray& bytes) {
    return ReplaceFile(path, bytes);
}

void RemoveStaleSaveFiles(const QString& path) {
    const QString place = SavePlace(path);
    if (place.isEmpty()) return;
    const QFileInfo info(place);
    const QString prefix = info.fileName() + kTempMark;
    const QDir folder = info.absoluteDir();
    const QStringList names =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!name.startsWith(prefix)) continue;
        const QString stale = folder.filePath(name);
        if (platform::FileState(stale) == 1 && !platform::IsLink(stale))
            platform::DeleteQuietly(stale);
    }
}
