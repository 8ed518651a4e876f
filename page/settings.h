// The settings file QMVTILTA.INI beside the library.
//
// The module's directory and the settings path are found once, when the
// library is loaded (the load hook runs build_settings_path before any call
// can be made), and only read afterwards. No call writes them, so calls on
// any number of threads read a whole path without a lock.
#ifndef QMV_PAGE_SETTINGS_H
#define QMV_PAGE_SETTINGS_H

#include <stdint.h>

namespace qmv {

constexpr int32_t kModulePathChars = 260;
constexpr const char* kSettingsFileName = "QMVTILTA.INI";
constexpr const char* kSettingsSection = "Harvelin";
constexpr const char* kRowPaddingKey = "ALINE_4";  // non-zero: keep rows padded to 4 bytes

// Finds the module's directory and builds the settings path beside it: the
// load hook's work. -1 when the module or its file name cannot be found, or
// the path would not fit its buffer; the previous path is then kept.
int32_t build_settings_path();

// What the last successful build_settings_path found: the module's directory
// with its trailing separator, and that directory followed by
// kSettingsFileName. Both empty until then.
const char* module_directory_path();
const char* settings_file_path();

// GetPrivateProfileIntA(section, key, default, file), the settings path in
// place of a null file.
int32_t read_setting_int(const char* section, const char* key, int32_t defaultValue, const char* file);

// The module's directory with its trailing separator, into `out` of
// kModulePathChars characters; false when it cannot be found in full.
bool find_module_directory(const char* moduleName, char* out);

}  // namespace qmv

#endif  // QMV_PAGE_SETTINGS_H
