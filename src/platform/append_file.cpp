// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/append_file.h"

#include "platform/file_api.h"
#include "platform/file_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace platform {

int OpenForAppend(const QString& path, bool terminalAllowed, int* fd) {
    *fd = -1;
    constexpr unsigned kNewFileMode = 0666;  // narrowed by the umask
    const int opened =
        ::open(EncodeFileName(path).constData(),
               O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, kNewFileMode);
    // A named pipe that nobody reads refuses a non-blocking open for writing.
    if (opened < 0) return errno == ENXIO ? kErrNotRegularFile : ErrorFromErrno(errno);
    struct stat st;
    const bool usable = fstat(opened, &st) == 0 &&
                        (S_ISREG(st.st_mode) || (terminalAllowed && isatty(opened) == 1));
    if (!usable) {
        ::close(opened);
        return kErrNotRegularFile;
    }
    fcntl(opened, F_SETFL, fcntl(opened, F_GETFL) & ~O_NONBLOCK);
    *fd = opened;
    return kErrNone;
}

}  // namespace platform
