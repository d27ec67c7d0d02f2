#include "range_copy.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <limits>

namespace slicer {
namespace {

// Permissions asked for a new file; the user's umask narrows them as for any new file.
constexpr QFile::Permissions kNewFilePermissions = QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ReadGroup | QFile::WriteGroup |
                                                   QFile::ReadOther | QFile::WriteOther;

// Creates a file of a fresh name beside target. NewOnly never opens an existing file or
// follows a link, so nothing that is already there can be written into.
bool CreateFreshFileBeside(const QString& target, QFile& file) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        const quint32 tag = QRandomGenerator::global()->generate();
        file.setFileName(target + QStringLiteral(".~") + QString::number(tag, 16));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kNewFilePermissions)) return true;
        if (!file.exists()) return false;  // not a name clash: the folder refuses new files
    }
    return false;
}

bool CopyPieces(platform::Handle& source, std::int64_t offset, std::int64_t size, QFile& out,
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
        if (out.write(buffer.constData(), got) != got) return false;
        copied += got;
        if (got < want) break;  // the source ends inside the range
        if (keepGoing && !keepGoing()) return false;
    }
    return out.flush();
}

// Gives the finished file the target's name in one step; the platform leaves it alone
// when the target is held open by another copy, which shows as the file still being there.
bool TakeName(QFile& finished, const QString& target) {
    finished.close();
    platform::RenameReplacing(finished.fileName(), target);
    return !finished.exists();
}

}  // namespace

bool CopyRangeToFile(platform::Handle& source, std::int64_t offset, std::int64_t size,
                     const QString& target, const std::function<bool()>& keepGoing) {
    QFile out;
    if (!CreateFreshFileBeside(target, out)) return false;
    if (CopyPieces(source, offset, size, out, keepGoing) && TakeName(out, target)) return true;
    out.close();
    out.remove();
    return false;
}

}  // namespace slicer
