// The operating-system services the module uses, under their Windows names.
//
// On Windows these are the real API. On Linux this header declares a small
// layer of the module's own with the same names and behaviour as far as the
// module relies on it (linux_memory.cpp, linux_module.cpp, linux_profile.cpp),
// so that the code above reads the same on both builds.
//
//   movable memory   GlobalAlloc, GlobalLock, GlobalUnlock, GlobalFree, GlobalSize
//   own module       GetModuleHandleA, GetModuleFileNameA, GetLastError
//   settings         GetPrivateProfileIntA
//   entry points     QMV_ENTRY (stack realignment), kPathSeparator,
//                    kModuleFileName, the load hook DllMain
//
// The file calls of the debug bitmap writers are in files.h.
#ifndef QMV_PLATFORM_PLATFORM_H
#define QMV_PLATFORM_PLATFORM_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// Callers of a 32-bit DLL guarantee only 4-byte stack alignment; SSE code
// below the entry points expects 16.
#define QMV_ENTRY __attribute__((force_align_arg_pointer))

namespace qmv {
constexpr char kPathSeparator = '\\';
}

#else  // Linux

typedef void* HGLOBAL;
typedef void* HMODULE;
typedef void* HINSTANCE;
typedef void* LPVOID;
typedef int BOOL;
typedef uint32_t DWORD;
typedef unsigned int UINT;
typedef size_t SIZE_T;

#define WINAPI
#define QMV_ENTRY

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

#define ERROR_SUCCESS 0u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_NOT_LOCKED 158u
#define ERROR_MOD_NOT_FOUND 126u
#define ERROR_INSUFFICIENT_BUFFER 122u

extern "C" {
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);
SIZE_T GlobalSize(HGLOBAL block);

HMODULE GetModuleHandleA(const char* name);
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);
DWORD GetLastError(void);
void SetLastError(DWORD code);

UINT GetPrivateProfileIntA(const char* section, const char* key, int defaultValue,
                           const char* file);
}

namespace qmv {
constexpr char kPathSeparator = '/';
}

#endif

namespace qmv {
// The library's file name, under which the module looks itself up (in any
// case, as Windows compares module names).
constexpr const char* kModuleFileName = "QMVTILTA.dll";
}  // namespace qmv

// The load hook, defined with the module's exports. Windows runs it when the
// library is loaded; on Linux linux_module.cpp runs it when the object is.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);

#endif  // QMV_PLATFORM_PLATFORM_H
