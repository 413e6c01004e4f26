#include "foundation/base/checked_format.h"

#include "foundation/base/bprintf.h"
#include "foundation/base/bstring.h"

namespace {

bool IsFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }

// Skips a width or precision of at most two digits; false for a longer one
// (no message of the HUD needs it, and its value could overflow).
bool SkipNumber(const char*& p) {
    int digits = 0;
    while (bIsDigit(*p)) ++p, ++digits;
    return digits <= 2;
}

} // namespace

bool bFormatMatches(const char* format, bFormatArgs args) {
    if (format == nullptr) return false;
    int strings = 0, ints = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (IsFlag(*p)) ++p;
        if (!SkipNumber(p)) return false;
        if (*p == '.') {
            ++p;
            if (!SkipNumber(p)) return false;
        }
        if (*p == 's') ++strings;
        else if (*p == 'd' || (*p == 'i' && !(p[1] == '6' && p[2] == '4'))) ++ints; // "i64" is a 64-bit size
        else return false; // another conversion, a length, '*', '$' or the text's end
    }
    switch (args) {
    case bFormatArgs::kOneString: return strings == 1 && ints == 0;
    case bFormatArgs::kOneInt: return strings == 0 && ints == 1;
    case bFormatArgs::kTwoInts: return strings == 0 && ints == 2;
    }
    return false;
}

bool bCheckedFormat(char* dst, int size, const char* format, bFormatArgs args, const char* s, int a, int b) {
    if (dst == nullptr || size <= 0) return false;
    if (!bFormatMatches(format, args)) {
        bSNPrintf(dst, size, "%s", format ? format : "");
        return false;
    }
    switch (args) {
    case bFormatArgs::kOneString: bSNPrintf(dst, size, format, s ? s : ""); break;
    case bFormatArgs::kOneInt: bSNPrintf(dst, size, format, a); break;
    case bFormatArgs::kTwoInts: bSNPrintf(dst, size, format, a, b); break;
    }
    return true;
}
