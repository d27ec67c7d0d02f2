// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "range_copy.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <algorithm>
#include <limits>

namespace slicer {
namespace {

using platform::Access;
using platform::Disposition;
using platform::Handle;
using platform::Links;
using platform::OpenResult;
using platform::Sharing;

// Whether a pipe, socket or device stands at the name. The platform tells without opening
// it (opening a pipe waits for its other end, a device may act on being opened); a link is
// not looked through, since the rename replaces the link itself.
bool SpecialFileAt(const QString& name) {
    OpenResult probe = platform::OpenFile(name, Access::Read, Sharing::DenyWrite,
                                          Disposition::OpenExisting, Links::Refuse);
    platform::CloseFile(probe.handle);
    return probe.error == platform::kErrNotRegularFile;
}

// Whether an open failed because something already has the name (a file, a link, a pipe),
// rather than because the folder takes no new file.
bool NameTaken(int error) {
    return error == platform::kErrAlreadyExists || error == platform::kErrIsLink ||
           error == platform::kErrNotRegularFile;
}

// Creates a file of a fresh (random) name beside target and sets name to it; a handle that
// is not open when the folder takes no new file. The open never goes through a link at the
// name, and a file found already there is closed again untouched and another name tried.
Handle CreateFreshFileBeside(const QString& target, QString& name) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        const quint32 tag = QRandomGenerator::global()->generate();
        name = target + QStringLiteral(".~") + QString::number(tag, 16);
        OpenResult fresh = platform::OpenFile(name, Access::Write, Sharing::Exclusive,
                                              Disposition::OpenAlways, Links::Refuse);
        if (fresh.error == platform::kErrNone) return fresh.handle;
        platform::CloseFile(fresh.handle);
        if (!NameTaken(fresh.error)) break;
    }
    return {};
}

bool CopyPieces(Handle& source, std::int64_t offset, std::int64_t size, Handle& out,
                const std::function<bool()>& keepGoing) {
    QByteArray buffer(int(std::min<std::int64_t>(size, kPieceSize)), Qt::Uninitialized);
    std::int64_t copied = 0;
    while (copied < size) {
        const std::int64_t at = offset + copied;
        // No file reaches past the largest 64-bit position, so a range there ends early.
        const std::int64_t room = std::numeric_limits<std::int64_t>::max() - at;
        const std::int32_t want =
            std::int32_t(std::min({size - copied, room, std::int64_t(kPieceSize)}));
        if (want == 0) break;
        std::int32_t got = 0;
        if (platform::ReadAt(source, std::int32_t(at >> 32), std::int32_t(std::uint32_t(at)),
                             buffer.data(), want, &got) != platform::kErrNone)
            return false;
        if (platform::WriteAt(out, std::int32_t(copied >> 32), std::int32_t(std::uint32_t(copied)),
                              buffer.constData(), got, nullptr) != platform::kErrNone)
            return false;
        copied += got;
        if (got < want) break;  // the source ends inside the range
        if (keepGoing && !keepGoing()) return false;
    }
    return true;
}

// The written file is made complete: its metadata, then its bytes on the device, so that
// the name it is about to take never holds less than the whole copy.
bool Complete(Handle& source, Handle& out, Metadata metadata) {
    // A backup keeps the exact permission bits, so that it can take the file's place again.
    if (metadata == Metadata::FromSource &&
        platform::TakeModeAndTime(out, source, platform::ModeBits::Exact) != platform::kErrNone)
        return false;
    return platform::Flush(out) == platform::kErrNone;
}

// Gives the finished file the target's name in one step; the platform leaves it alone
// when the target is held open by another copy, which shows as the file still being there.
bool TakeName(const QString& finished, const QString& target) {
    platform::RenameReplacing(finished, target);
    return platform::FileState(finished) == -1;
}

}  // namespace

bool CopyRangeToFile(Handle& source, std::int64_t offset, std::int64_t size, const QString& target,
                     Metadata metadata, const std::function<bool()>& keepGoing) {
    if (SpecialFileAt(target)) return false;
    QString name;
    Handle out = CreateFreshFileBeside(target, name);
    if (!out.isOpen()) return false;
    const bool written =
        CopyPieces(source, offset, size, out, keepGoing) && Complete(source, out, metadata);
    platform::CloseFile(out);
    if (written && TakeName(name, target)) return true;
    platform::DeleteQuietly(name);
    return false;
}

}  // namespace slicer
