// The settings file of a test program's module directory (or another
// directory), written for one test and removed afterwards.
#ifndef QMV_TESTS_SUPPORT_SETTINGS_FILE_H
#define QMV_TESTS_SUPPORT_SETTINGS_FILE_H

#include <stdio.h>

#include <optional>
#include <string>

#include "platform/test_hooks.h"

namespace qmv::testing {

class SettingsFile {
public:
    // Writes `text` as QMVTILTA.INI in `directory`, beside the module unless
    // told otherwise; without text, removes the file there.
    explicit SettingsFile(std::optional<std::string> text = std::nullopt,
                          const std::string& directory = test_hooks::module_directory())
        : path_(directory + "QMVTILTA.INI") {
        if (!text) {
            remove(path_.c_str());
            return;
        }
        FILE* f = fopen(path_.c_str(), "w");
        if (f) {
            written_ = fputs(text->c_str(), f) >= 0;
            written_ = fclose(f) == 0 && written_;
        }
    }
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
