// The settings file QMVTILTA.INI beside the library.
//
// The path lives in two module-wide buffers of 260 characters, rebuilt by
// every rotation; they are written and read under one lock so that a
// concurrent rotation never sees a half-built path.
#ifndef QMV_PAGE_SETTINGS_H
#define QMV_PAGE_SETTINGS_H

#include <stdint.h>

namespace qmv {

constexpr int32_t kModulePathChars = 260;
constexpr const char* kSettingsFileName = "QMVTILTA.INI";
constexpr const char* kSettingsSection = "Harvelin";
constexpr const char* kRowPaddingKey = "ALINE_4";  // non-zero: keep rows padded to 4 bytes

// The module's directory with its trailing separator, and that directory
// followed by kSettingsFileName; both empty until the first successful
// build_settings_path. Only build_settings_path writes them, under its lock;
// read them while no rotation runs.
extern char module_dir[kModulePathChars];
extern char settings_path[kModulePathChars];

// Rebuilds the module directory and the settings path. -1 when the module or
// its file name cannot be found, or the path would not fit its buffer; the
// previous path is then kept.
int32_t build_settings_path();

// GetPrivateProfileIntA(section, key, default, file), the settings path in
// place of a null file.
int32_t read_setting_int(const char* section, const char* key, int32_t defaultValue, const char* file);

// The module's directory with its trailing separator, into `out` of
// kModulePathChars characters; false when it cannot be found in full.
bool find_module_directory(const char* moduleName, char* out);

}  // namespace qmv

#endif  // QMV_PAGE_SETTINGS_H
