// The module finding itself on Linux, and the load hook.
//
// The library answers to its Windows file name: GetModuleHandleA of
// kModuleFileName (any case) is the shared object (or, in a test program, the
// executable) that holds this code; its file name is the object's absolute
// path. No other module name is known.
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include "platform/hook_points.h"
#include "platform/platform.h"

namespace {

thread_local DWORD last_error = ERROR_SUCCESS;

HMODULE own_module() {
    Dl_info info;
    if (!dladdr(reinterpret_cast<void*>(&own_module), &info)) return nullptr;
    return info.dli_fbase;
}

// Absolute path of the object that holds this code, or false.
bool own_path(char* out, size_t size) {
    Dl_info info;
    if (!dladdr(reinterpret_cast<void*>(&own_module), &info)) return false;
    char resolved[PATH_MAX];
    const char* name = info.dli_fname;
    // The main program is named by how it was started; ask the kernel instead.
    if (!name || !name[0] || strcmp(name, program_invocation_name) == 0) {
        ssize_t n = readlink("/proc/self/exe", resolved, sizeof resolved - 1);
        if (n <= 0) return false;
        resolved[n] = '\0';
    } else if (!realpath(name, resolved)) {
        return false;
    }
    // Test programs may name a directory of their own for the module.
    if (const char* directory = qmv::hook_points::module_directory_override()) {
        const char* file = strrchr(resolved, '/');
        char moved[PATH_MAX];
        if (snprintf(moved, sizeof moved, "%s%s", directory, file ? file : "/") >= static_cast<int>(sizeof moved)) {
            return false;
        }
        memcpy(resolved, moved, strlen(moved) + 1);
    }
    size_t length = strlen(resolved);
    if (length + 1 > size) return false;
    memcpy(out, resolved, length + 1);
    return true;
}

// The load work of DllMain runs when the object is loaded.
__attribute__((constructor)) void run_load_hook() {
    DllMain(own_module(), DLL_PROCESS_ATTACH, nullptr);
}

}  // namespace

extern "C" {

DWORD GetLastError(void) { return last_error; }
void SetLastError(DWORD code) { last_error = code; }

HMODULE GetModuleHandleA(const char* name) {
    if (!name || strcasecmp(name, qmv::kModuleFileName) != 0 || qmv::hook_points::module_lookup_fails()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return own_module();
}

// Windows semantics: the length without the terminator on success; when the
// buffer is too small, the name cut to size - 1 characters, a result of size
// and ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size) {
    char path[PATH_MAX];
    if (!module || module != own_module() || !own_path(path, sizeof path)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    size_t length = strlen(path);
    if (length + 1 > size) {
        memcpy(buffer, path, size - 1);
        buffer[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    memcpy(buffer, path, length + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(length);
}

}  // extern "C"
