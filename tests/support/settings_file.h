// The settings file of a test program's module directory, written for one
// test and removed afterwards.
#ifndef QMV_TESTS_SUPPORT_SETTINGS_FILE_H
#define QMV_TESTS_SUPPORT_SETTINGS_FILE_H

#include <stdio.h>

#include <string>

#include "platform/test_hooks.h"

namespace qmv::testing {

class SettingsFile {
public:
    // Writes `text` as QMVTILTA.INI beside the module.
    explicit SettingsFile(const std::string& text) : path_(std::string(test_hooks::module_directory()) + "QMVTILTA.INI") {
        FILE* f = fopen(path_.c_str(), "w");
        if (f) {
            written_ = fputs(text.c_str(), f) >= 0;
            written_ = fclose(f) == 0 && written_;
        }
    }
    // No settings file at all.
    SettingsFile() : path_(std::string(test_hooks::module_directory()) + "QMVTILTA.INI") { remove(path_.c_str()); }
    ~SettingsFile() { remove(path_.c_str()); }
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    // Whether the text reached the file.
    bool written() const { return written_; }

private:
    std::string path_;
    bool written_ = false;
};

}  // namespace qmv::testing

#endif  // QMV_TESTS_SUPPORT_SETTINGS_FILE_H
