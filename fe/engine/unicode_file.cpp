/*
 * Turns a block of 16-bit text into zero-terminated lines inside one buffer, so each line is
 * handed out as a pointer into that buffer. Loading settles byte order and line ends, First and
 * Next walk the lines, and LineWrap cuts them further by writing more zeros in place. A new load
 * or an unload ends the life of pointers already returned.
 */
#include "fe/engine/unicode_file.h"

#include "foundation/files/bfile.h"
#include "foundation/memory/heap.h"

#include <cstring>

bool UnicodeFile::Load(const char* path) {
    Unload();
    int size = 0;
    void* bytes = bGetFile(path, &size, 0);
    if (!bytes) return false;
    const bool ok = size > 0 && LoadFromBytes(bytes, static_cast<size_t>(size));
    bFree(bytes);
    return ok;
}

bool UnicodeFile::LoadFromBytes(const void* bytes, size_t size) {
    // Emptying first means a rejected block leaves no old text behind.
    Unload();
    if (!bytes || size < 2) return false;
    // An odd last byte is dropped: 5 bytes give 2 characters.
    const size_t n = size / 2;
    // One zero more than the file, so its last character is kept.
    mText.resize(n + 1);
    std::memcpy(mText.data(), bytes, n * 2);
    mText[n] = 0;
    if (mText[0] == 0xFFFE)
        for (size_t i = 0; i < n; ++i) mText[i] = static_cast<char16_t>((mText[i] >> 8) | (mText[i] << 8));
    for (size_t i = 0; i < n; ++i)
        if (mText[i] == u'\n' || mText[i] == u'\r') mText[i] = 0;
    mCurrent = nullptr;
    return true;
}

void UnicodeFile::Unload() {
    mText.clear();
    mCurrent = nullptr;
}

const char16_t* UnicodeFile::First() {
    mCurrent = Start();
    if (mCurrent && *mCurrent == 0xFEFF) ++mCurrent;
    return mCurrent;
}

const char16_t* UnicodeFile::Next() {
    if (!mCurrent) return nullptr;
    char16_t* end = End();
    while (mCurrent < end && *mCurrent) ++mCurrent;
    while (mCurrent < end && !*mCurrent) ++mCurrent;
    if (mCurrent >= end) mCurrent = nullptr;
    return mCurrent;
}

void UnicodeFile::LineWrap(int width) {
    char16_t* p = Start();
    char16_t* end = End();
    if (!p || width <= 0) return;
    while (p < end) {
        char16_t* lineStart = p;
        char16_t* candidate = nullptr;
        int count = 0;
        for (; p < end && *p; ++p) {
            if (*p == u' ' && p > lineStart && p[-1] != u' ') candidate = p;
            // The cut falls at the last space seen, so characters after it already belong to the
            // new line: "aaa bbbb" at width 6 restarts with count 2.
            if (++count >= width && candidate) {
                char16_t* q = candidate;
                while (q < end && *q == u' ') *q++ = 0;
                lineStart = q;
                candidate = nullptr;
                if (q > p + 1) p = q - 1;
                count = static_cast<int>(p + 1 - q);
            }
        }
        while (p < end && !*p) ++p;
    }
}
