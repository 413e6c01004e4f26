// 16-bit strings and their escape conversion.
#include "fe/engine/core/fe_wide_string.h"

#include "fe/engine/core/fe_memory.h"

#include <cstdio>
#include <cstring>

// Keeps text in one owned heap buffer of 16-bit characters and turns it back into 8-bit text,
// spelling colour escapes out from this table. The constructors forward to the assignment
// operators, which get room through AllocateString and SetLength before they copy. Assignment
// keeps a buffer that is large enough, so a shorter text leaves the capacity as it was. The null
// name ends the table scan and has to stay last.
const FESpecialColorCharacter SpecialColorCharacters[14] = {
    {"cmod", 0xC100}, {"cset", 0xC200}, {"cseta", 0xC300}, {"cadd", 0xC400}, {"wa", 0x8600},
    {"sr", 0x8700},   {"sg", 0x8800},   {"sb", 0x8900},    {"r", 0x8100},    {"g", 0x8200},
    {"b", 0x8300},    {"a", 0x8400},    {"w", 0x8500},     {nullptr, 0},
};

u32 FEWideLength(const char16_t* text) {
    u32 n = 0;
    if (text)
        while (text[n]) ++n;
    return n;
}

void CopyString(char16_t* dst, const char16_t* src) {
    while ((*dst++ = *src++) != 0) {
    }
}

void CopyString(char16_t* dst, const char16_t* src, int count) {
    if (count <= 0) return;
    int i = 0;
    for (; i < count - 1 && src[i]; ++i) dst[i] = src[i];
    dst[i] = 0;
}

FEWideString::FEWideString(const char16_t* text) { *this = text; }
FEWideString::FEWideString(const char* text) { *this = text; }
FEWideString::FEWideString(const FEWideString& other) { *this = other; }
FEWideString::~FEWideString() { FEngFree(mBuffer); }

u32 FEWideString::Length() const { return FEWideLength(mBuffer); }

void FEWideString::SetLength(u32 n) {
    u32 length = Length();
    // Tests the text's length, not the capacity: SetLength(10) on "ok" in a 30-character buffer
    // reallocates to 10. AllocateString checks the capacity first and so does not shrink.
    if (mBuffer && length >= n) return;
    char16_t* buffer = static_cast<char16_t*>(FEngMalloc(int((n + 1) * sizeof(char16_t))));
    // GetString gives "" when there is no buffer, so the new one starts out terminated; the old
    // buffer is freed only after this copy.
    std::memcpy(buffer, GetString(), (length + 1) * sizeof(char16_t));
    FEngFree(mBuffer);
    mBuffer = buffer;
    mCapacity = n;
}

char16_t* FEWideString::AllocateString(u32 n) {
    if (!mBuffer || mCapacity < n) SetLength(n);
    return mBuffer;
}

FEWideString& FEWideString::operator=(const char16_t* text) {
    if (!text || text == mBuffer) return *this;
    u32 length = FEWideLength(text);
    // Must come before AllocateString, which could free the buffer that text points into.
    if (mBuffer && text > mBuffer && text <= mBuffer + mCapacity) {
        // A tail of our own text: it fits where it is.
        std::memmove(mBuffer, text, (length + 1) * sizeof(char16_t));
        return *this;
    }
    AllocateString(length);
    std::memcpy(mBuffer, text, (length + 1) * sizeof(char16_t));
    return *this;
}

FEWideString& FEWideString::operator=(const FEWideString& other) {
    if (this != &other && other.mBuffer) *this = other.mBuffer;
    return *this;
}

FEWideString& FEWideString::operator=(const char* text) {
    if (!text) return *this;
    u32 length = u32(std::strlen(text));
    AllocateString(length);
    // Going through unsigned char keeps 0xE9 at 0x00E9 where a signed char would extend to 0xFFE9;
    // i <= length copies the terminator too.
    for (u32 i = 0; i <= length; ++i) mBuffer[i] = char16_t(static_cast<unsigned char>(text[i]));
    return *this;
}

bool FEWideString::operator==(const char16_t* text) const {
    const char16_t* a = GetString();
    const char16_t* b = text ? text : u"";
    for (; *a && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

bool FEWideString::operator==(const char* text) const {
    const char16_t* a = GetString();
    const unsigned char* b = reinterpret_cast<const unsigned char*>(text ? text : "");
    for (; *a && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

void FEWideString::ConvertFromSpecial(char* out, u32 outSize) const {
    if (outSize == 0) return;
    u32 at = 0;
    auto put = [&](const char* text) {
        u32 length = u32(std::strlen(text));
        // at stays at or below outSize - 1, so this cannot wrap: with outSize 5 the nine
        // characters of "\cmod100\" are cut to 4.
        if (at + length >= outSize) length = outSize - 1 - at;
        std::memcpy(out + at, text, length);
        at += length;
    };
    for (const char16_t* c = GetString(); *c && at + 1 < outSize; ++c) {
        if (*c < 0x8000) {
            char byte[2] = {char(*c & 0xFF), 0};
            put(byte);
            continue;
        }
        for (const FESpecialColorCharacter* e = SpecialColorCharacters; e->mName; ++e) {
            // Bit 0 survives the mask and the codes have it clear, so only even values match:
            // 0xC164 gives 0xC100, "cmod", value 100.
            if ((*c & 0xFF01) != e->mCode) continue;
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\%s%u\\", e->mName, unsigned(*c & 0xFF));
            put(escape);
            break;
        }
    }
    out[at] = 0;
}
