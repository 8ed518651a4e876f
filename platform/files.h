// File output of the debug bitmap writers, under the Windows names: the
// Windows file calls OpenFile, _hwrite, _lclose and the C run-time's _open,
// _write, _close.
//
// On Windows these are the real API. On Linux linux_files.cpp provides them
// over POSIX files as far as the writers rely on them: OpenFile opens for
// reading, writing or both and creates or truncates with OF_CREATE (the share
// flags are accepted and not enforced); _open understands the access flags,
// _O_CREAT, _O_TRUNC, _O_EXCL and _O_APPEND, and takes _O_BINARY as the only
// mode there is. New files get ordinary permissions (0644, or 0444 without
// _S_IWRITE, less the process's umask). Both writes return the number of
// bytes written, which can be fewer than asked, or -1.
#ifndef QMV_PLATFORM_FILES_H
#define QMV_PLATFORM_FILES_H

#include "platform/platform.h"

#if defined(_WIN32)

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#else  // Linux

typedef int HFILE;
#define HFILE_ERROR (-1)

#define OFS_MAXPATHNAME 128
typedef struct _OFSTRUCT {
    unsigned char cBytes;
    unsigned char fFixedDisk;
    unsigned short nErrCode;
    unsigned short Reserved1;
    unsigned short Reserved2;
    char szPathName[OFS_MAXPATHNAME];
} OFSTRUCT;

#define OF_READ 0x0000u
#define OF_WRITE 0x0001u
#define OF_READWRITE 0x0002u
#define OF_SHARE_EXCLUSIVE 0x0010u
#define OF_SHARE_DENY_WRITE 0x0020u
#define OF_SHARE_DENY_NONE 0x0040u
#define OF_CREATE 0x1000u

#define _O_RDONLY 0x0000
#define _O_WRONLY 0x0001
#define _O_RDWR 0x0002
#define _O_APPEND 0x0008
#define _O_CREAT 0x0100
#define _O_TRUNC 0x0200
#define _O_EXCL 0x0400
#define _O_BINARY 0x8000

#define _S_IREAD 0x0100
#define _S_IWRITE 0x0080

#define ERROR_ACCESS_DENIED 5u
#define ERROR_WRITE_FAULT 29u
#define ERROR_INVALID_PARAMETER 87u

extern "C" {
HFILE OpenFile(const char* path, OFSTRUCT* info, UINT style);
long _hwrite(HFILE file, const char* buffer, long count);
HFILE _lclose(HFILE file);

int _open(const char* path, int flags, int mode);
int _write(int file, const void* buffer, unsigned int count);
int _close(int file);
}

#endif

#endif  // QMV_PLATFORM_FILES_H
