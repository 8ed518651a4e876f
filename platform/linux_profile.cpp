// Private-profile settings for the Linux build: an INI file of "[section]"
// headers and "key=value" lines. Section and key names compare without case;
// the value's leading integer (optional sign, decimal digits) is the result,
// 0 when it starts with anything else. A missing file, section or key, or an
// empty value, gives the default.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "platform/platform.h"

namespace {

// A longer line is judged by its first kMaxLine - 1 characters; the rest of
// it is skipped, never read as lines of its own.
constexpr size_t kMaxLine = 1024;

char* trim(char* text) {
    while (*text && isspace(static_cast<unsigned char>(*text))) ++text;
    char* end = text + strlen(text);
    while (end > text && isspace(static_cast<unsigned char>(end[-1]))) --end;
    *end = '\0';
    return text;
}

int leading_integer(const char* text) {
    bool negative = false;
    if (*text == '+' || *text == '-') negative = (*text++ == '-');
    unsigned int value = 0;
    while (isdigit(static_cast<unsigned char>(*text))) value = value * 10u + static_cast<unsigned>(*text++ - '0');
    return static_cast<int>(negative ? 0u - value : value);
}

}  // namespace

extern "C" UINT GetPrivateProfileIntA(const char* section, const char* key, int defaultValue,
                                      const char* file) {
    if (!section || !key || !file || !file[0]) return static_cast<UINT>(defaultValue);
    FILE* stream = fopen(file, "r");
    if (!stream) return static_cast<UINT>(defaultValue);

    char line[kMaxLine];
    bool in_section = false;
    bool line_start = true;  // false while the rest of a long line comes in
    int result = defaultValue;
    while (fgets(line, sizeof line, stream)) {
        const bool continued = !line_start;
        const size_t length = strlen(line);
        line_start = length > 0 && line[length - 1] == '\n';
        if (continued) continue;
        char* text = trim(line);
        if (*text == ';' || *text == '#' || *text == '\0') continue;
        if (*text == '[') {
            char* close = strchr(text, ']');
            if (!close) continue;
            *close = '\0';
            in_section = strcasecmp(trim(text + 1), section) == 0;
            continue;
        }
        if (!in_section) continue;
        char* equals = strchr(text, '=');
        if (!equals) continue;
        *equals = '\0';
        if (strcasecmp(trim(text), key) != 0) continue;
        char* value = trim(equals + 1);
        if (*value) result = leading_integer(value);
        break;
    }
    fclose(stream);
    return static_cast<UINT>(result);
}
