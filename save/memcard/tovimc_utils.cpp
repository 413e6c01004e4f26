/*
 * Byte and text helpers that keep no changing state come first: a table-driven checksum, a
 * recursive pattern matcher and an unescaper. The message formatter below them keeps state for the
 * whole process, a callback and a ring of static buffers. SetLocaleGetStrCallback must install the
 * callback before GetString can answer anything but null, and each call that finds a text moves on
 * to the next buffer.
 */
#include "save/memcard/tovimc_utils.h"

#include <cstdarg>
#include <cstring>

namespace TovimcUtils {

namespace {

struct CrcTable {
    u32 mT[256];
    constexpr CrcTable() : mT() {
        for (u32 i = 0; i < 256; ++i) {
            u32 r = i << 24;
            // Eight shifts carry the index byte out of the top; the polynomial is folded in for
            // each 1 bit that leaves.
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            mT[i] = r;
        }
    }
};
constexpr CrcTable kCrc;

// The plain matcher over [p, pe); the name ends at its terminator.
bool Match(const char* n, const char* p, const char* pe) {
    for (; p < pe; ++p) {
        if (*p == '*') {
            // Tries the rest of the pattern at every remaining position, the end of the name
            // included, which is how "C*" also takes "C" alone.
            for (const char* rest = n;; ++rest) {
                if (Match(rest, p + 1, pe)) return true;
                if (*rest == '\0') return false;
            }
        }
        if (*n == '\0') return false;
        if (*p == '?') {
        } else if (*p == '#') {
            if (*n < '0' || *n > '9') return false;
        } else if (*p != *n) {
            return false;
        }
        ++n;
    }
    return *n == '\0';
}

bool Split(const char* name, const char* p, const char* pe) {
    const char* at = nullptr;
    for (const char* q = p; q < pe; ++q)
        if (*q == '&' || *q == '|' || *q == '^') at = q;
    if (at == nullptr) return Match(name, p, pe);
    // The left half may hold more operators, so they group from the left without precedence:
    // "a|b&c" is (a|b)&c.
    const bool left = Split(name, p, at), right = Match(name, at + 1, pe);
    switch (*at) {
    case '&': return left && right;
    case '|': return left || right;
    default: return left != right;
    }
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

u32 Crc32(const u8* data, unsigned n) {
    if (n < 4) return 0;
    // The first four bytes go in complemented, in place of an all-ones start. With n = 4 the loop
    // is skipped and the word comes back unchanged.
    u32 r = ~(u32(data[0]) << 24 | u32(data[1]) << 16 | u32(data[2]) << 8 | u32(data[3]));
    for (unsigned i = 4; i < n; ++i) r = kCrc.mT[r >> 24] ^ ((r << 8) | data[i]);
    return ~r;
}

bool Wildcard(const char* name, const char* pattern) {
    if (name == nullptr || pattern == nullptr) return false;
    return Split(name, pattern, pattern + std::strlen(pattern));
}

void Ascii2Unicode(char16_t* out, const char* text) {
    while (*text) {
        if (text[0] == '\\' && text[1] == 'x') {
            int code = 0;
            bool ok = true;
            for (int i = 2; i < 6 && ok; ++i) {
                const int h = Hex(text[i]); // stops at the terminator too
                ok = h >= 0;
                code = code * 16 + h;
            }
            // A broken escape falls through: only the backslash is copied, and the rest follows as
            // plain characters.
            if (ok) {
                *out++ = char16_t(code);
                text += 6;
                continue;
            }
        }
        *out++ = char16_t(static_cast<unsigned char>(*text++));
    }
    *out = 0;
}

} // namespace TovimcUtils

namespace Tovimc {

namespace {
char16_t gTrcMsgBuffer[Locale::kBuffers][Locale::kBufferChars];
int gTrcMsgBufferIndex = 0;
MessageTextCallback gLocaleCallback = nullptr;

struct Argument {
    char mType = 0;
    long mNumber = 0;
    const char16_t* mText = nullptr;
};
} // namespace

void Locale::SetLocaleGetStrCallback(MessageTextCallback callback) { gLocaleCallback = callback; }

int Locale::GetWstrLength(const char16_t* text) {
    int n = 0;
    while (text && text[n]) ++n;
    return n;
}

const char16_t* Locale::GetString(int id, const char* types, ...) {
    constexpr int kMaxArgs = 9; // "%1" .. "%9"
    Argument args[kMaxArgs];
    int count = 0;
    va_list list;
    va_start(list, types);
    for (const char* t = types ? types : ""; *t; ++t) {
        Argument a;
        a.mType = *t;
        // A c argument arrives widened to int, as variadic characters do, so it is fetched like d.
        if (*t == 'c' || *t == 'd') a.mNumber = va_arg(list, int);
        else if (*t == 's') a.mText = va_arg(list, const char16_t*);
        else (void)va_arg(list, void*);
        if (count < kMaxArgs) args[count++] = a;
    }
    va_end(list);

    const char16_t* text = gLocaleCallback ? gLocaleCallback(id) : nullptr;
    // Returns before a buffer is taken, so a missing text does not use one up.
    if (text == nullptr) return nullptr;
    char16_t* out = gTrcMsgBuffer[gTrcMsgBufferIndex];
    gTrcMsgBufferIndex = (gTrcMsgBufferIndex + 1) % kBuffers;
    int n = 0;
    const auto put = [&](char16_t c) {
        if (n < kBufferChars - 1) out[n++] = c;
    };
    for (; *text; ++text) {
        // Drops only the message's own quotes; those in an s argument go through put and stay.
        if (*text == u'"') continue;
        if (*text == u'%' && text[1] >= u'0' && text[1] <= u'9') {
            // "%0" gives -1 here, so it vanishes like a number that has no argument.
            const int index = text[1] - u'1';
            ++text;
            if (index < 0 || index >= count) continue;
            const Argument& a = args[index];
            if (a.mType == 's') {
                for (const char16_t* s = a.mText; s && *s; ++s) put(*s);
            } else if (a.mType == 'd') {
                char digits[24];
                int k = 0;
                // Negated as unsigned, since the lowest long has no positive counterpart. -305
                // leaves 305, stored as 5, 0, 3 and put out backwards.
                unsigned long v = a.mNumber < 0 ? 0ul - static_cast<unsigned long>(a.mNumber) : a.mNumber;
                do digits[k++] = char('0' + v % 10); while ((v /= 10) != 0);
                if (a.mNumber < 0) put(u'-');
                while (k > 0) put(char16_t(digits[--k]));
            }
            continue;
        }
        put(*text);
    }
    out[n] = 0;
    return out;
}

} // namespace Tovimc
