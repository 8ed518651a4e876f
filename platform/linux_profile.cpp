// Private-profile settings for the Linux build: an INI file of "[section]"
// headers and "key=value" lines, read the way the Windows build's system
// reader reads the same file. Section and key names compare without case; a
// value enclosed in a pair of matching single or double quotes loses them.
// The value's leading integer is the result: after blanks, an optional sign,
// then digits in the base its prefix names ("0x" hexadecimal, "0o" octal,
// "0b" binary, lowercase only; decimal otherwise, "07" included), up to the
// first character that is not such a digit, wrapping modulo 2^32; 0 when no
// digit follows. A missing file, section or key, or an empty value, gives
// the default.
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

// The quotes around a value, when it has a matching pair.
char* unquote(char* value) {
    const size_t length = strlen(value);
    if (length >= 2 && (value[0] == '"' || value[0] == '\'') && value[length - 1] == value[0]) {
        value[length - 1] = '\0';
        return value + 1;
    }
    return value;
}

// The value of `c` as a digit, or a value of 36 or more when it is none.
unsigned int digit_value(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a') + 10u;
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A') + 10u;
    return 36u;
}

unsigned int leading_integer(const char* text) {
    // Control characters count as blanks here, as they do for the system.
    while (*text != '\0' && static_cast<unsigned char>(*text) <= ' ') ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = (*text++ == '-');
    unsigned int base = 10;
    if (text[0] == '0') {
        if (text[1] == 'x') base = 16;
        if (text[1] == 'o') base = 8;
        if (text[1] == 'b') base = 2;
        if (base != 10) text += 2;
    }
    unsigned int value = 0;
    for (unsigned int digit; (digit = digit_value(*text)) < base; ++text) value = value * base + digit;
    return negative ? 0u - value : value;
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
    UINT result = static_cast<UINT>(defaultValue);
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
        char* value = unquote(trim(equals + 1));
        if (*value) result = leading_integer(value);
        break;
    }
    fclose(stream);
    return result;
}
