// Conversions between numbers and text, raw equality, type names, chunk names
// for messages and the small formatter the VM builds its messages with.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "luavm/luavm_internal.h"

namespace luavm {

// Converts numbers to text and back, compares values without metamethods and builds message
// strings on the VM stack. The formatter pushes its pieces as strings and joins them with Concat,
// while ToStringInPlace and ToNumber apply the two conversions to VM values. Callers of
// NumberToText must supply 32 bytes, the size it passes to snprintf.
const TValue kNilObject = {{nullptr}, LUA_TNIL};

// strtod skips leading blanks and the loop trailing ones; anything else left over refuses the
// whole text. " 12 " gives 12, while "12x" and "" return 0 and leave *result untouched.
int StrToNumber(const char* s, lua_Number* result) {
    char* end;
    double d = std::strtod(s, &end);
    if (end == s) return 0;
    while (std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (*end != '\0') return 0;
    *result = static_cast<lua_Number>(d);
    return 1;
}

int NumberToText(lua_Number n, char* buf) {
    // Whole numbers of up to 14 digits print as plain digits under "%.14g":
    // written directly, they cost a fraction of the formatter.
    if (n > -1e14f && n < 1e14f && !(n == 0 && std::signbit(n))) {
        // The range test keeps this cast within int64_t and also shuts out NaN and the infinities.
        // Minus zero is left to the formatter, which prints its sign.
        int64_t whole = static_cast<int64_t>(n);
        // 2.5 is cut to 2, no longer matches and goes on to snprintf.
        if (static_cast<lua_Number>(whole) == n) {
            char digits[24];
            int count = 0;
            uint64_t u = whole < 0 ? static_cast<uint64_t>(-whole) : static_cast<uint64_t>(whole);
            do {
                // Digits come out lowest first: -120 stores 0, 2, 1, and the copy below reverses
                // them after the sign.
                digits[count++] = static_cast<char>('0' + u % 10);
                u /= 10;
            } while (u != 0);
            int len = 0;
            if (whole < 0) buf[len++] = '-';
            while (count > 0) buf[len++] = digits[--count];
            buf[len] = '\0';
            return len;
        }
    }
    int len = std::snprintf(buf, 32, LUA_NUMBER_FMT, static_cast<double>(n));
    return len < 0 ? 0 : (len > 31 ? 31 : len);
}

// The tags are compared first because they decide which field of the value is valid. Numbers
// follow float rules: NaN differs from itself, and 0 equals -0.
bool RawEqual(const TValue* a, const TValue* b) {
    if (a->mTt != b->mTt) return false;
    switch (a->mTt) {
        case LUA_TNIL:
            return true;
        case LUA_TNUMBER:
            return a->mV.mNum == b->mV.mNum;
        case LUA_TBOOLEAN:
            return a->mV.mBool == b->mV.mBool;
        default:
            return a->mV.mPtr == b->mV.mPtr;  // strings are interned
    }
}

const char* TypeName(int tt) {
    static constexpr const char* kNames[] = {"nil",    "boolean",  "userdata", "number", "string",
                                             "table",  "function", "userdata", "thread"};
    if (tt < 0 || tt > LUA_TTHREAD) return "no value";
    return kNames[tt];
}

void ChunkId(char* out, const char* source, size_t bufflen) {
    if (*source == '=') {
        std::snprintf(out, bufflen, "%s", source + 1);
        return;
    }
    if (*source == '@') {
        size_t len = std::strlen(source + 1);
        if (len + 1 <= bufflen) {
            std::snprintf(out, bufflen, "%s", source + 1);
        } else {  // keep the end of a long file name
            // Three dots and the terminator leave bufflen - 4 characters: with bufflen 10, the 16
            // characters of "scripts/main.lua" lose their first 10 and give "...in.lua".
            std::snprintf(out, bufflen, "...%s", source + 1 + len - (bufflen - 4));
        }
        return;
    }
    // [string "first line..."]
    const char* nl = std::strchr(source, '\n');
    size_t len = nl ? static_cast<size_t>(nl - source) : std::strlen(source);
    size_t room = bufflen > 16 ? bufflen - 16 : 0;
    bool cut = nl != nullptr || len > room;
    if (len > room) len = room;
    std::snprintf(out, bufflen, "[string \"%.*s%s\"]", static_cast<int>(len), source, cut ? "..." : "");
}

namespace {

void PushText(lua_State* L, const char* s, size_t len) {
    SetString(L->mTop, StringNew(L, s, len));
    IncrTop(L);
}

}  // namespace

// n starts at 1 for the empty string and grows by 2 per directive, for the text before it and its
// value. "x=%d!" with 5 pushes "", "x=", "5" and "!": n is 3, Concat joins 4 values and the top
// drops by 3, leaving just the result, whose characters are returned.
const char* PushVFString(lua_State* L, const char* fmt, va_list args) {
    int n = 1;
    PushText(L, "", 0);
    for (;;) {
        const char* e = std::strchr(fmt, '%');
        if (e == nullptr) break;
        PushText(L, fmt, static_cast<size_t>(e - fmt));
        switch (e[1]) {
            case 's': {
                const char* s = va_arg(args, const char*);
                if (s == nullptr) s = "(null)";
                PushText(L, s, std::strlen(s));
                break;
            }
            case 'c': {
                char c = static_cast<char>(va_arg(args, int));
                PushText(L, &c, 1);
                break;
            }
            case 'd': {
                char buf[32];
                int len = std::snprintf(buf, sizeof buf, "%d", va_arg(args, int));
                PushText(L, buf, static_cast<size_t>(len));
                break;
            }
            case 'f': {
                char buf[32];
                int len = NumberToText(static_cast<lua_Number>(va_arg(args, double)), buf);
                PushText(L, buf, static_cast<size_t>(len));
                break;
            }
            case '%':
                PushText(L, "%", 1);
                break;
            default:
                // An unknown directive is copied as written. A lone % at the end counts as one
                // character, so fmt does not step past the terminator.
                PushText(L, e, e[1] ? 2 : 1);
                break;
        }
        n += 2;
        fmt = e + (e[1] ? 2 : 1);
    }
    PushText(L, fmt, std::strlen(fmt));
    Concat(L, n + 1, static_cast<int>(L->mTop - L->mBase) - 1);
    L->mTop -= n;
    return StrData(L->mTop[-1].mV.mStr);
}

const char* PushFString(lua_State* L, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const char* s = PushVFString(L, fmt, args);
    va_end(args);
    return s;
}

// Overwrites a number with its text in the caller's own slot; values of other types stay as they
// are and give false.
bool ToStringInPlace(lua_State* L, StkId obj) {
    if (obj->mTt == LUA_TSTRING) return true;
    if (obj->mTt != LUA_TNUMBER) return false;
    char buf[32];
    int len = NumberToText(obj->mV.mNum, buf);
    SetString(obj, StringNew(L, buf, static_cast<size_t>(len)));
    return true;
}

// Callers must read the returned pointer, not n: a number comes back as obj itself with n unset,
// and only a numeric string fills n. obj is not changed.
const TValue* ToNumber(const TValue* obj, TValue* n) {
    if (obj->mTt == LUA_TNUMBER) return obj;
    lua_Number num;
    if (obj->mTt == LUA_TSTRING && StrToNumber(StrData(obj->mV.mStr), &num)) {
        SetNumber(n, num);
        return n;
    }
    return nullptr;
}

}  // namespace luavm
