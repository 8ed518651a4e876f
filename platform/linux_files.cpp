// Files for the Linux build under the Windows names (see files.h).
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/hook_points.h"

namespace {

constexpr mode_t kWritableFile = 0644;
constexpr mode_t kReadOnlyFile = 0444;

// Several errno values share one Windows code, and a value not listed, such as ENOSPC, comes out
// as ERROR_WRITE_FAULT.
DWORD error_from_errno(int e) {
    switch (e) {
        case ENOENT:
        case ENOTDIR: return ERROR_FILE_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR: return ERROR_ACCESS_DENIED;
        case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        case EBADF: return ERROR_INVALID_HANDLE;
        default: return ERROR_WRITE_FAULT;
    }
}

// Callers mask the mode to two bits, so 3 is the one value that reaches the default. O_RDONLY is 0
// on Linux, so a negative result is what marks a bad mode.
int access_flags(unsigned int access) {
    switch (access) {
        case 0: return O_RDONLY;
        case 1: return O_WRONLY;
        case 2: return O_RDWR;
        default: return -1;
    }
}

// Writes until everything is out or the system refuses; the count written,
// or -1 when nothing could be.
long write_all(int file, const char* buffer, long count) {
    long done = 0;
    // The hook is asked once per call, before the loop, so its countdown runs over whole writes
    // and not over system calls. A count of 9 becomes 4; a count of 1 becomes 0, and the loop is
    // not entered.
    if (qmv::hook_points::file_write_falls_short()) count /= 2;
    while (done < count) {
        const ssize_t n = write(file, buffer + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A failure after some bytes went out returns the shorter count and sets no error;
            // callers must compare the result with the count they asked for.
            if (done == 0 && n < 0) {
                SetLastError(error_from_errno(errno));
                return -1;
            }
            break;
        }
        done += n;
    }
    return done;
}

}  // namespace

extern "C" {

HFILE OpenFile(const char* path, OFSTRUCT* info, UINT style) {
    if (info) {
        memset(info, 0, sizeof *info);
        info->cBytes = static_cast<unsigned char>(sizeof *info);
    }
    int flags = path ? access_flags(style & 3u) : -1;
    if (flags < 0) {
        if (info) info->nErrCode = static_cast<unsigned short>(ERROR_INVALID_PARAMETER);
        SetLastError(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    if (style & OF_CREATE) flags |= O_CREAT | O_TRUNC;
    const int file = open(path, flags | O_CLOEXEC, kWritableFile);
    if (file < 0) {
        const DWORD error = error_from_errno(errno);
        if (info) info->nErrCode = static_cast<unsigned short>(error);
        SetLastError(error);
        return HFILE_ERROR;
    }
    if (info) {
        strncpy(info->szPathName, path, OFS_MAXPATHNAME - 1);
        info->szPathName[OFS_MAXPATHNAME - 1] = '\0';
    }
    return file;
}

long _hwrite(HFILE file, const char* buffer, long count) {
    if (count < 0 || (!buffer && count > 0)) return HFILE_ERROR;
    return write_all(file, buffer, count);
}

HFILE _lclose(HFILE file) { return close(file) == 0 ? 0 : HFILE_ERROR; }

int _open(const char* path, int flags, int mode) {
    int posix = path ? access_flags(static_cast<unsigned int>(flags) & 3u) : -1;
    if (posix < 0) {
        errno = EINVAL;
        return -1;
    }
    if (flags & _O_APPEND) posix |= O_APPEND;
    if (flags & _O_CREAT) posix |= O_CREAT;
    if (flags & _O_TRUNC) posix |= O_TRUNC;
    if (flags & _O_EXCL) posix |= O_EXCL;
    // The mode applies to the file at creation, not to this descriptor: without _S_IWRITE a new
    // file gets 0444, yet a descriptor opened here for writing can still write to it.
    return open(path, posix | O_CLOEXEC, (mode & _S_IWRITE) ? kWritableFile : kReadOnlyFile);
}

int _write(int file, const void* buffer, unsigned int count) {
    // The result is an int, so a count above 0x7FFFFFFF could not be reported and is refused.
    if (count > 0x7FFFFFFFu || (!buffer && count > 0)) return -1;
    return static_cast<int>(write_all(file, static_cast<const char*>(buffer), static_cast<long>(count)));
}

int _close(int file) { return close(file); }

}  // extern "C"
