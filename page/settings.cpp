#include "page/settings.h"

#include <string.h>

#include "platform/platform.h"

namespace qmv {
namespace {

// Written only by build_settings_path, which the load hook runs before any
// call can read them.
char module_dir[kModulePathChars];
char settings_path[kModulePathChars];

}  // namespace

bool find_module_directory(const char* moduleName, char* out) {
    HMODULE self = GetModuleHandleA(moduleName);
    if (!self) return false;
    char name[kModulePathChars];
    const DWORD length = GetModuleFileNameA(self, name, kModulePathChars);
    // A name that filled the buffer may have been cut: treat it as not found.
    if (length == 0 || length >= static_cast<DWORD>(kModulePathChars)) return false;
    name[length] = '\0';
    char* separator = strrchr(name, kPathSeparator);
    // Cutting after the separator keeps it, so a file name can be appended directly. A name
    // without one gives an empty directory, which still counts as found.
    if (separator) {
        separator[1] = '\0';
    } else {
        name[0] = '\0';
    }
    memcpy(out, name, strlen(name) + 1);
    return true;
}

int32_t build_settings_path() {
    char directory[kModulePathChars];
    if (!find_module_directory(kModuleFileName, directory)) return -1;
    const size_t directory_length = strlen(directory);
    const size_t file_length = strlen(kSettingsFileName);
    if (directory_length + file_length + 1 > static_cast<size_t>(kModulePathChars)) return -1;

    memcpy(module_dir, directory, directory_length + 1);
    memcpy(settings_path, directory, directory_length);
    memcpy(settings_path + directory_length, kSettingsFileName, file_length + 1);
    return 0;
}

const char* module_directory_path() { return module_dir; }
const char* settings_file_path() { return settings_path; }

int32_t read_setting_int(const char* section, const char* key, int32_t defaultValue, const char* file) {
    return static_cast<int32_t>(GetPrivateProfileIntA(section, key, defaultValue, file ? file : settings_path));
}

}  // namespace qmv
