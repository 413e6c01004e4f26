// The label file's reader: a byte cursor over the comma-separated rows whose
// first fault is sticky and carries its offset; every label is checked for
// UTF-8, control bytes and length as it is copied into fixed storage.
#include "platform/hbm/hbm_text.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace Hbm {
namespace {

// A key and six languages make 7 fields, which also covers a layout row's 5, so one Row and one
// size of field array serve both readers.
constexpr int kMaxFields = kLanguageCount + 1;
static_assert(kLayoutColumnCount <= kMaxFields, "a layout row is read as a label row is");

// One field as read: quotes taken off and doubled quotes made single. mStart is its offset in the
// file, an opening quote included, so that a fault found only after the whole row is read can
// still point at the field.
struct CsvField {
    size_t mStart = 0;
    char mText[kMaxLabelBytes + 1] = {};
};

// The bytes of the well-formed UTF-8 sequence at p (no overlong forms, no
// surrogates, nothing past U+10FFFF); 0 when it is not one.
size_t Utf8Length(const unsigned char* p, size_t left) {
    // Read before left is looked at, so the caller must have at least one byte; Field tests AtEnd
    // first.
    const unsigned char c = p[0];
    if (c < 0x80) return 1;
    size_t n = 0;
    // Only the lead bytes E0, ED, F0 and F4 narrow this range, and that is where overlong forms,
    // surrogates and too-large values drop out. For ED A0 80 hi is 0x9F, so A0 is refused. C0 and
    // C1 match no branch below and give 0.
    unsigned lo = 0x80, hi = 0xBF; // the second byte's range
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    else return 0;
    // The length is tested first, so a sequence cut off by the end of the file returns before p[1]
    // is read.
    if (n > left || p[1] < lo || p[1] > hi) return 0;
    for (size_t i = 2; i < n; ++i)
        if ((p[i] & 0xC0) != 0x80) return 0;
    return n;
}

// The reading state both text formats share. It borrows the bytes, which must outlive it. After a
// fault Field and Row report failure and the callers stop there, so fields are used only while
// mFailed is false.
struct CsvCursor {
    const unsigned char* mData;
    size_t mSize;
    size_t mPos = 0;
    bool mFailed = false;
    size_t mFailAt = 0;
    char mFault[128] = {};

    bool AtEnd() const { return mPos >= mSize; }
    // A lone carriage return counts as a line end here, which stops a field at it; LineEnd is what
    // then refuses it.
    bool AtLineEnd() const { return AtEnd() || mData[mPos] == '\n' || mData[mPos] == '\r'; }

    void Fail(size_t at, const char* format, ...) __attribute__((format(printf, 3, 4))) {
        if (mFailed) return; // the first fault is the one reported
        mFailed = true;
        mFailAt = at;
        va_list args;
        va_start(args, format);
        // A message longer than mFault is cut to 127 characters and still terminated.
        std::vsnprintf(mFault, sizeof mFault, format, args);
        va_end(args);
    }

    // One field; the cursor is left on its separator, line end or the end.
    bool Field(CsvField& f) {
        f.mStart = mPos;
        size_t n = 0;
        const bool quoted = !AtEnd() && mData[mPos] == '"';
        if (quoted) ++mPos;
        while (!mFailed) {
            // An unquoted field's line end is left to the test further down, where it ends the
            // field without a fault.
            if (AtEnd() || (quoted && AtLineEnd())) { // a label never spans lines
                if (quoted) Fail(f.mStart, "quoted field has no closing quote");
                break;
            }
            const unsigned char c = mData[mPos];
            if (quoted && c == '"') {
                // Two quotes stand for one, so the file's "a ""b""" reads as a "b". The bound on
                // mPos + 1 makes a quote that is the file's last byte a closing one.
                if (mPos + 1 < mSize && mData[mPos + 1] == '"') {
                    // Unlike the faults below, this one does not return: the loop's own condition
                    // ends it, with n still within the buffer for the terminator.
                    if (n + 1 > kMaxLabelBytes) Fail(f.mStart, "field longer than %zu bytes", kMaxLabelBytes);
                    else f.mText[n++] = '"';
                    mPos += 2;
                    continue;
                }
                ++mPos;
                // Only a comma, a line end or the end of the file may follow, which is what Row
                // relies on when it steps over one byte as the comma.
                if (!AtEnd() && mData[mPos] != ',' && !AtLineEnd()) Fail(mPos, "text after a closing quote");
                break;
            }
            if (!quoted && (c == ',' || c == '\n' || c == '\r')) break;
            // Fail returns nothing, so the comma operator supplies the false.
            if (!quoted && c == '"') return Fail(mPos, "quote inside an unquoted field"), false;
            // Line ends have been dealt with by now in both kinds of field, so what is caught here
            // is a tab, a NUL and the like.
            if (c < 0x20 || c == 0x7F) return Fail(mPos, "control byte 0x%02X in a field", c), false;
            const size_t len = Utf8Length(mData + mPos, mSize - mPos);
            if (len == 0) return Fail(mPos, "byte 0x%02X does not start a UTF-8 character", c), false;
            // Checked by whole characters: with 62 bytes held, a two-byte character would make 64
            // and is refused, never split.
            if (n + len > kMaxLabelBytes) return Fail(f.mStart, "field longer than %zu bytes", kMaxLabelBytes), false;
            std::memcpy(f.mText + n, mData + mPos, len);
            n += len;
            mPos += len;
        }
        // n is at most kMaxLabelBytes, so this fits. The early returns above skip it, which is one
        // more reason not to use a failed field's text.
        f.mText[n] = '\0';
        return !mFailed;
    }

    // Past a line end: a line feed, or a carriage return and a line feed.
    void LineEnd() {
        // The last row may end with the file and no line feed.
        if (AtEnd()) return;
        if (mData[mPos] == '\r' && (mPos + 1 >= mSize || mData[mPos + 1] != '\n'))
            return Fail(mPos, "carriage return without a line feed");
        mPos += mData[mPos] == '\r' ? 2 : 1;
    }

    // A row of at most kMaxFields fields; its field count.
    int Row(CsvField (&fields)[kMaxFields]) {
        int count = 0;
        for (;;) {
            // Tested before the next Field call, so fields is never written past its end. A header
            // with an eighth column is refused at that column's first byte.
            if (count == kMaxFields) return Fail(mPos, "row has more than %d fields", kMaxFields), 0;
            if (!Field(fields[count++])) return 0;
            if (AtLineEnd()) break;
            // A comma just before a line end still leads to one more field, an empty one, so "a,"
            // counts as two.
            ++mPos; // the comma
        }
        LineEnd();
        return mFailed ? 0 : count;
    }
};

// Checks the header, then takes the rows in whatever order they come. Labels go into m row by row,
// so a fault late in the file leaves m partly filled; ReadMessages clears it.
void ReadRows(CsvCursor& c, Messages& m) {
    if (c.mSize == 0) return c.Fail(0, "empty file");
    if (c.mSize > kMaxFileBytes) return c.Fail(0, "file of %zu bytes exceeds %zu", c.mSize, kMaxFileBytes);
    CsvField fields[kMaxFields];
    const size_t headerAt = c.mPos;
    const int columns = c.Row(fields);
    if (c.mFailed) return;
    if (std::strcmp(fields[0].mText, kKeyColumn) != 0)
        return c.Fail(fields[0].mStart, "header starts with \"%s\", not \"%s\"", fields[0].mText, kKeyColumn);
    // Must precede the loop over the names: a shorter header leaves the later fields unread. The
    // key is compared earlier, so "name,ENG" is reported for its name and not for its count.
    if (columns != kMaxFields) return c.Fail(headerAt, "header has %d columns, not %d", columns, kMaxFields);
    for (int i = 0; i < kLanguageCount; ++i)
        if (std::strcmp(fields[i + 1].mText, kLanguageColumns[i]) != 0)
            return c.Fail(fields[i + 1].mStart, "column %d is \"%s\", not \"%s\"", i + 2, fields[i + 1].mText,
                          kLanguageColumns[i]);
    bool seen[kMessageCount] = {};
    while (!c.AtEnd()) {
        // Tested before Row, which would return such a line as one empty field and get it refused
        // as an unknown label. A line holding a space is not blank and is refused that way.
        if (c.AtLineEnd()) { // a blank line
            c.LineEnd();
            if (c.mFailed) return;
            continue;
        }
        const size_t rowAt = c.mPos;
        const int count = c.Row(fields);
        if (c.mFailed) return;
        int id = 0;
        while (id < kMessageCount && std::strcmp(fields[0].mText, kMessageKeys[id]) != 0) ++id;
        if (id == kMessageCount) return c.Fail(fields[0].mStart, "unknown label \"%s\"", fields[0].mText);
        if (seen[id]) return c.Fail(fields[0].mStart, "second row for \"%s\"", fields[0].mText);
        if (count != kMaxFields)
            return c.Fail(rowAt, "row \"%s\" has %d fields, the header %d", fields[0].mText, count, kMaxFields);
        for (int i = 0; i < kLanguageCount; ++i) {
            // A quoted field with nothing in it is empty as well, and refused too.
            if (fields[i + 1].mText[0] == '\0')
                return c.Fail(fields[i + 1].mStart, "label \"%s\" is empty in %s", fields[0].mText, kLanguageColumns[i]);
            // Both arrays are kMaxLabelBytes + 1 long. Since fields is reused from row to row,
            // bytes after the terminator may be left from an earlier label, so stored labels must
            // be compared as strings.
            std::memcpy(m.mText[id][i], fields[i + 1].mText, sizeof m.mText[id][i]);
        }
        seen[id] = true;
    }
    // A missing row has no place of its own, so the fault carries the file's size as its offset,
    // for the first label missing in kMessageKeys order.
    for (int id = 0; id < kMessageCount; ++id)
        if (!seen[id]) return c.Fail(c.mSize, "no row for \"%s\"", kMessageKeys[id]);
}

// A whole number of at most four digits; -1 when the field is not one.
int LayoutNumber(const char* text) {
    // Signs, spaces and an empty field give -1, and leading zeros are accepted. The digit test
    // stops a fifth digit, so the result is at most 9999 and the sums made from two of them cannot
    // overflow.
    int v = 0, digits = 0;
    for (const char* p = text; *p; ++p, ++digits) {
        if (*p < '0' || *p > '9' || digits == 4) return -1;
        v = v * 10 + (*p - '0');
    }
    return digits ? v : -1;
}

// Follows the same steps as ReadRows, but with the column count checked before any column name. It
// also writes straight into l, which ReadLayout clears after a fault.
void ReadLayoutRows(CsvCursor& c, Layout& l) {
    if (c.mSize == 0) return c.Fail(0, "empty file");
    if (c.mSize > kMaxFileBytes) return c.Fail(0, "file of %zu bytes exceeds %zu", c.mSize, kMaxFileBytes);
    CsvField fields[kMaxFields];
    const size_t headerAt = c.mPos;
    const int columns = c.Row(fields);
    if (c.mFailed) return;
    if (columns != kLayoutColumnCount) return c.Fail(headerAt, "header has %d columns, not %d", columns, kLayoutColumnCount);
    for (int i = 0; i < kLayoutColumnCount; ++i)
        if (std::strcmp(fields[i].mText, kLayoutColumns[i]) != 0)
            return c.Fail(fields[i].mStart, "column %d is \"%s\", not \"%s\"", i + 1, fields[i].mText, kLayoutColumns[i]);
    bool seen[kLayoutItemCount] = {};
    while (!c.AtEnd()) {
        if (c.AtLineEnd()) { // a blank line
            c.LineEnd();
            if (c.mFailed) return;
            continue;
        }
        const size_t rowAt = c.mPos;
        const int count = c.Row(fields);
        if (c.mFailed) return;
        int id = 0;
        while (id < kLayoutItemCount && std::strcmp(fields[0].mText, kLayoutItems[id]) != 0) ++id;
        if (id == kLayoutItemCount) return c.Fail(fields[0].mStart, "unknown item \"%s\"", fields[0].mText);
        if (seen[id]) return c.Fail(fields[0].mStart, "second row for \"%s\"", fields[0].mText);
        if (count != kLayoutColumnCount)
            return c.Fail(rowAt, "row \"%s\" has %d fields, the header %d", fields[0].mText, count, kLayoutColumnCount);
        int* r = l.mRect[id];
        for (int i = 0; i < 4; ++i) {
            r[i] = LayoutNumber(fields[i + 1].mText);
            if (r[i] < 0)
                return c.Fail(fields[i + 1].mStart, "%s of \"%s\" is \"%s\", not a whole number", kLayoutColumns[i + 1],
                              fields[0].mText, fields[i + 1].mText);
        }
        // A rectangle may touch the right or bottom edge: x 32 with width 576 makes 608 and
        // passes, while width 600 makes 632 and is refused. x and y cannot be negative here, so
        // only the far edges need the sums.
        if (r[2] < 1 || r[3] < 1 || r[0] + r[2] > kLayoutWidth || r[1] + r[3] > kLayoutHeight)
            return c.Fail(rowAt, "\"%s\" (%d, %d, %d x %d) is not on the %d x %d screen", fields[0].mText, r[0], r[1], r[2],
                          r[3], kLayoutWidth, kLayoutHeight);
        seen[id] = true;
    }
    for (int id = 0; id < kLayoutItemCount; ++id)
        if (!seen[id]) return c.Fail(c.mSize, "no row for \"%s\"", kLayoutItems[id]);
}

} // namespace

bool ReadLayout(const void* data, size_t size, const char* name, Layout* out, char* fault, size_t faultSize) {
    *out = Layout{};
    // Null data is read as size 0 and so refused as an empty file, whatever size was passed.
    CsvCursor c{static_cast<const unsigned char*>(data), data ? size : 0};
    ReadLayoutRows(c, *out);
    if (!c.mFailed) return true;
    *out = Layout{};
    // fault is written only on refusal; after a success it holds whatever the caller had in it.
    std::snprintf(fault, faultSize, "%s @0x%zX: %s", name ? name : "layout file", c.mFailAt, c.mFault);
    return false;
}

bool ReadMessages(const void* data, size_t size, const char* name, Messages* out, char* fault, size_t faultSize) {
    *out = Messages{};
    CsvCursor c{static_cast<const unsigned char*>(data), data ? size : 0};
    ReadRows(c, *out);
    if (!c.mFailed) return true;
    *out = Messages{};
    std::snprintf(fault, faultSize, "%s @0x%zX: %s", name ? name : "label file", c.mFailAt, c.mFault);
    return false;
}

namespace {

// The top byte is widened before its shift, as an int shifted by 24 could reach the sign bit.
uint32_t ToneLe32(const unsigned char* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16) | uint32_t(p[3]) << 24; }
unsigned ToneLe16(const unsigned char* p) { return unsigned(p[0] | p[1] << 8); }

// The first fault of a sound file's header, where it lies; null when it is whole.
const char* ToneFault(const unsigned char* d, size_t size, size_t* at) {
    *at = 0;
    // Must come first: the table below reads up to byte 43, and size - 8 and size -
    // kToneHeaderBytes would wrap for a shorter file.
    if (size < kToneHeaderBytes) return "shorter than its 44-byte header";
    const struct {
        size_t mAt;
        uint32_t mValue, mWant;
        const char* mFault;
    } fields[] = {
        {0, ToneLe32(d), ToneLe32(reinterpret_cast<const unsigned char*>("RIFF")), "no RIFF tag"},
        {4, ToneLe32(d + 4), uint32_t(size - 8), "RIFF size is not the file's"},
        {8, ToneLe32(d + 8), ToneLe32(reinterpret_cast<const unsigned char*>("WAVE")), "no WAVE tag"},
        {12, ToneLe32(d + 12), ToneLe32(reinterpret_cast<const unsigned char*>("fmt ")), "no \"fmt \" chunk"},
        {16, ToneLe32(d + 16), 16, "\"fmt \" chunk is not 16 bytes"},
        {20, ToneLe16(d + 20), 1, "not PCM"},
        {22, ToneLe16(d + 22), 1, "not mono"},
        {24, ToneLe32(d + 24), uint32_t(kToneRate), "not 32000 Hz"},
        {28, ToneLe32(d + 28), uint32_t(kToneRate * 2), "byte rate is not 64000"},
        {32, ToneLe16(d + 32), 2, "block size is not 2"},
        {34, ToneLe16(d + 34), 16, "not 16 bits a sample"},
        {36, ToneLe32(d + 36), ToneLe32(reinterpret_cast<const unsigned char*>("data")), "no \"data\" chunk"},
        {40, ToneLe32(d + 40), uint32_t(size - kToneHeaderBytes), "\"data\" size is not the rest of the file"},
    };
    // The entries stand in file order, so the fault returned is the earliest wrong field. Tags are
    // compared as words built the same way on both sides, which is the same as comparing their
    // four bytes.
    for (const auto& f : fields)
        if (f.mValue != f.mWant) return *at = f.mAt, f.mFault;
    *at = 40;
    if ((size - kToneHeaderBytes) % (2 * kToneSamples) != 0) return "\"data\" is not whole tones of 1600 samples";
    // A tone is 3200 bytes, so the smallest file accepted is 44 + 4 * 3200 = 12844. Empty data
    // passes the remainder test above and is caught here.
    if ((size - kToneHeaderBytes) / (2 * kToneSamples) < size_t(kToneCount)) return "fewer than 4 tones";
    return nullptr;
}

} // namespace

bool ReadTones(const void* data, size_t size, const char* name, Tones* out, char* fault, size_t faultSize) {
    *out = Tones{};
    const unsigned char* d = static_cast<const unsigned char*>(data);
    size_t at = 0;
    // The whole file is judged before a sample is copied, so out is still zero on refusal and
    // needs no second clearing.
    if (const char* f = ToneFault(d, d ? size : 0, &at)) {
        std::snprintf(fault, faultSize, "%s @0x%zX: %s", name ? name : "sound file", at, f);
        return false;
    }
    // Tone 1 starts at byte 44 + 2 * 1600 = 3244. Tones past the first kToneCount are accepted but
    // not copied. The cast to short brings back the sign: 0xFFFF becomes -1.
    for (int t = 0; t < kToneCount; ++t)
        for (int i = 0; i < kToneSamples; ++i)
            out->mSample[t][i] = short(ToneLe16(d + kToneHeaderBytes + 2 * (size_t(t) * kToneSamples + i)));
    return true;
}

} // namespace Hbm
