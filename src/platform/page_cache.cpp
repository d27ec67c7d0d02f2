#include "platform/page_cache.h"

#include <fcntl.h>

namespace platform {

int DropCachedPages(const Handle& h) {
    if (!h.isOpen()) return ErrorFromErrno(EBADF);
    // posix_fadvise gives its error number as its result and leaves errno alone.
    const int error = ::posix_fadvise(h.fd, 0, 0, POSIX_FADV_DONTNEED);
    return error == 0 ? kErrNone : ErrorFromErrno(error);
}

}  // namespace platform
