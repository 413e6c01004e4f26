// String functions of the base library.
#include "foundation/base/bstring.h"

#include "platform/os_types.h"

#include <cmath>
#include <cstring>

namespace {

// The difference of two characters compared as signed 8-bit values.
int CharDiff(char a, char b) { return static_cast<int>(static_cast<s8>(a)) - static_cast<int>(static_cast<s8>(b)); }

// Null rules shared by every comparison; returns true when they decided.
bool NullOrder(const char* a, const char* b, int* result) {
    // Leaves *result unset when both strings are present, so callers may read it only after a true
    // return.
    if (a && b) return false;
    *result = (!a && !b) ? 0 : (!a ? -1 : 1);
    return true;
}

// Serves all four 8-bit comparisons, with folding chosen at compile time. The null rules come
// before the limit, so a null string orders first even when n is 0; two real strings with n of 0
// or less compare equal.
template <bool kFold>
int Compare(const char* a, const char* b, int n) {
    int result;
    if (NullOrder(a, b, &result)) return result;
    for (int i = 0; i < n; ++i) {
        char ca = kFold ? bFoldUpper(a[i]) : a[i];
        char cb = kFold ? bFoldUpper(b[i]) : b[i];
        if (ca != cb) return CharDiff(ca, cb);
        // The characters are equal here, so one test finds the end of both strings and keeps the
        // loop from reading past it.
        if (ca == 0) return 0;
    }
    return 0;
}

// Largest 32-bit int; the unlimited forms end at a difference or a terminator instead.
constexpr int kNoLimit = 0x7FFFFFFF;

// Returns -1 for the terminator as well, which is what ends the digit loop in bStrToLong.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

int bStrLen(const char* s) {
    if (!s) return 0;
    int n = 0;
    while (s[n]) ++n;
    return n;
}

char* bStrCpy(char* dst, const char* src) {
    char* d = dst;
    while ((*d++ = *src++) != 0) {
    }
    return dst;
}

char* bStrNCpy(char* dst, const char* src, int n) {
    for (int i = 0; i < n; ++i) {
        dst[i] = src[i];
        // The terminator has been copied by now. Unlike strncpy, the rest of dst is not filled
        // with zeros.
        if (src[i] == 0) break;
    }
    return dst;
}

char* bSafeStrCpy(char* dst, const char* src, int size) {
    if (size <= 0) return dst;
    // Declared outside the loop because it also places the terminator; it ends at size - 1 at
    // most.
    int i = 0;
    if (src) {
        for (; i < size - 1 && src[i]; ++i) dst[i] = src[i];
    }
    dst[i] = 0;
    return dst;
}

char* bStrCat(char* dst, const char* a, const char* b) {
    // Measured before dst is written, since dst may be a itself. Then nothing is moved and b is
    // copied over a's terminator: "ab" and "cd" put 'c' at index 2. b must not lie inside the part
    // of dst being written.
    int lenA = bStrLen(a);
    if (dst != a) std::memmove(dst, a, static_cast<size_t>(lenA));
    bStrCpy(dst + lenA, b);
    return dst;
}

int bStrCmp(const char* a, const char* b) { return Compare<false>(a, b, kNoLimit); }
int bStrNCmp(const char* a, const char* b, int n) { return Compare<false>(a, b, n); }
int bStrICmp(const char* a, const char* b) { return Compare<true>(a, b, kNoLimit); }
int bStrNICmp(const char* a, const char* b, int n) { return Compare<true>(a, b, n); }

const char* bStrChr(const char* s, int c) {
    if (!s) return nullptr;
    // Narrowed to char so that a byte such as 0xE9 passed as an int matches the stored character
    // whether char is signed or not.
    const char want = static_cast<char>(c);
    for (;; ++s) {
        // Tested before the end check, which lets a search for 0 return the terminator.
        if (*s == want) return s;
        if (*s == 0) return nullptr;
    }
}
// The cast selects the const overload; without it this function would call itself.
char* bStrChr(char* s, int c) { return const_cast<char*>(bStrChr(static_cast<const char*>(s), c)); }

const char* bStrStr(const char* s, const char* t) {
    if (!s || !t || !*t) return nullptr;
    for (; *s; ++s) {
        int i = 0;
        while (t[i] && s[i] == t[i]) ++i;
        // t was used up, so it matches here. A shorter s stops the inner loop at its own
        // terminator, which differs from t[i].
        if (!t[i]) return s;
    }
    return nullptr;
}
char* bStrStr(char* s, const char* t) { return const_cast<char*>(bStrStr(static_cast<const char*>(s), t)); }

const char* bStrIStr(const char* s, const char* t) {
    // Unlike bStrStr, an empty t is let through and matches at the first position; an empty s
    // never enters the loop and gives null.
    if (!s || !t) return nullptr;
    for (; *s; ++s) {
        int i = 0;
        while (t[i] && bFoldUpper(s[i]) == bFoldUpper(t[i])) ++i;
        if (!t[i]) return s;
    }
    return nullptr;
}
char* bStrIStr(char* s, const char* t) { return const_cast<char*>(bStrIStr(static_cast<const char*>(s), t)); }

void bToUpper(char* s) {
    for (; *s; ++s) *s = bFoldUpper(*s);
}

void bToLower(char* s) {
    for (; *s; ++s) {
        if (*s >= 'A' && *s <= 'Z') *s = static_cast<char>(*s | 0x20);
    }
}

int bStrToLong(const char* s) {
    u32 value = 0; // unsigned so that overflow wraps
    // Only a lower-case x is accepted: "0X1F" takes the decimal path, reads 0 and stops at the X.
    if (s[0] == '0' && s[1] == 'x') {
        for (s += 2; HexDigit(*s) >= 0; ++s) value = value * 16 + static_cast<u32>(HexDigit(*s));
        return static_cast<int>(value);
    }
    bool negative = false;
    // Either sign is skipped, but only '-' sets the flag.
    if (*s == '-' || *s == '+') negative = *s++ == '-';
    for (; *s >= '0' && *s <= '9'; ++s) value = value * 10 + static_cast<u32>(*s - '0');
    // Negated while unsigned, so "-2147483648" gives the lowest int without signed overflow.
    return static_cast<int>(negative ? 0u - value : value);
}

float bStrToFloat(const char* s, const char** end) {
    bool negative = false;
    if (*s == '-' || *s == '+') negative = *s++ == '-';
    float value = 0.0f;
    for (; *s >= '0' && *s <= '9'; ++s) value = value * 10.0f + static_cast<float>(*s - '0');
    if (*s == '.') {
        float fraction = 0.0f;
        float scale = 0.1f;
        for (++s; *s >= '0' && *s <= '9'; ++s) {
            fraction += static_cast<float>(*s - '0') * scale;
            scale *= 0.1f;
        }
        // A zero fraction must be skipped: adding one to its bits would turn "0.0" into the
        // smallest positive float.
        if (fraction != 0.0f) {
            // One unit in the last place makes up for the truncation of the sum above.
            u32 bits;
            // For a positive finite float, adding 1 to the bit pattern gives the next larger
            // value; memcpy reads the bits without breaking the aliasing rules.
            std::memcpy(&bits, &fraction, sizeof(bits));
            ++bits;
            std::memcpy(&fraction, &bits, sizeof(bits));
        }
        value += fraction;
    }
    const char* stop = s;
    if (*s == 'e' || *s == 'E') {
        ++s;
        // The end is fixed before the exponent is read, so its digits are not counted as consumed:
        // "2.5e2" gives 250 and an end offset of 4.
        stop = s;
        int exponent = bStrToLong(s);
        // Once the value is 0 or infinite further steps change nothing; stopping
        // there keeps a huge exponent in data from looping for seconds.
        if (exponent > 0) {
            for (int i = 0; i < exponent && value != 0.0f && !std::isinf(value); ++i) value *= 10.0f;
        } else {
            // An exponent of 0, or an 'e' without digits, also comes here and takes no step.
            for (int i = 0; i > exponent && value != 0.0f && !std::isinf(value); --i) value *= 0.1f;
        }
    }
    if (end) *end = stop;
    return negative ? -value : value;
}

bool bMatchNameWithWildcard(const char* pattern, const char* name) {
    const char* p = pattern;
    const char* n = name;
    // Text before the first '*' has to match one for one. A pattern that ends early fails here,
    // since its terminator differs from the name's character.
    while (*n && *p != '*') {
        if (bFoldUpper(*p) != bFoldUpper(*n) && *p != '?') return false;
        ++p;
        ++n;
    }
    // Set before use: if name is left after the first loop, p stands on a '*', so the next loop's
    // first pass fills both.
    const char* retryPattern = nullptr;
    const char* retryName = nullptr;
    while (*n) {
        if (*p == '*') {
            // A '*' at the end of the pattern accepts whatever remains of the name.
            if (!*++p) return true;
            retryPattern = p;
            retryName = n + 1;
        } else if (bFoldUpper(*p) == bFoldUpper(*n) || *p == '?') {
            ++p;
            ++n;
        } else {
            // Goes back to just after the latest '*' and lets it take one more character. With
            // "*ab" and "aab", 'b' fails against the second 'a', so the try restarts there and
            // succeeds. Earlier stars need no retry, as their shortest match leaves the most name
            // for the rest.
            p = retryPattern;
            n = retryName++;
        }
    }
    while (*p == '*') ++p;
    // The name is used up, so any pattern character still left besides '*' means no match: "a*b*c"
    // fails on "axxbyy".
    return *p == 0;
}

int bStrLen(const unsigned short* s) {
    if (!s) return 0;
    int n = 0;
    while (s[n]) ++n;
    return n;
}

unsigned short* bStrCpy(unsigned short* dst, const unsigned short* src) {
    unsigned short* d = dst;
    while ((*d++ = *src++) != 0) {
    }
    return dst;
}

unsigned short* bStrNCpy(unsigned short* dst, const unsigned short* src, int n) {
    for (int i = 0; i < n; ++i) {
        dst[i] = src[i];
        if (src[i] == 0) break;
    }
    return dst;
}

unsigned short* bStrCpy(unsigned short* dst, const char* src) {
    int i = 0;
    do {
        // The cast to s8 comes first so that the result does not depend on whether char is signed:
        // 0xE9 becomes -23, stored as 0xFFE9.
        dst[i] = static_cast<unsigned short>(static_cast<s16>(static_cast<s8>(src[i])));
    } while (src[i++] != 0);
    return dst;
}
