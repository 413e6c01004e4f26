// The checks a mix-map image passes before the mixer follows any of its
// offsets: the format itself trusts its data, a disc's file may be damaged.
#include "audio/mixer/mixmap_format.h"

#include <cstdarg>
#include <cstdio>

namespace MixMapFormat {

namespace {

// Each check returns true to go on, and Fail returns false, so a caller can write the message and
// refuse in one return statement. The checks share the image bounds and the caller's error buffer.
struct Checker {
    const void* image;
    size_t size;
    const char* file;
    char* error;
    size_t errorSize;

    bool Fail(size_t at, const char* fmt, ...) {
        // Without a buffer the refusal still stands, only its text is lost.
        if (!error || !errorSize) return false;
        const int n = std::snprintf(error, errorSize, "%s @0x%zX: ", file ? file : "mix map", at);
        // snprintf returns the length it wanted, not what fitted. When the prefix alone fills the
        // buffer, error + n would point past its end, so the detail is left out.
        if (n > 0 && size_t(n) < errorSize) {
            va_list ap;
            va_start(ap, fmt);
            std::vsnprintf(error + n, errorSize - size_t(n), fmt, ap);
            va_end(ap);
        }
        return false;
    }
    // Written as a subtraction because at + bytes could wrap round. With size 100, 8 bytes at 96
    // fail since only 4 remain.
    bool Inside(size_t at, size_t bytes) const { return at <= size && bytes <= size - at; }
    // `what` at `at` must have `bytes` inside the image.
    bool Need(size_t at, size_t bytes, const char* what) {
        if (Inside(at, bytes)) return true;
        return Fail(at, "%s of %zu bytes runs past the end (%zu bytes)", what, bytes, size);
    }
    // Reads the word without a bounds check, so the caller must have passed it through Need first.
    // The state is held against the format's limit of 8, not against the number of states in this
    // map.
    bool Id(size_t at, const char* what) {
        const uint32_t id = Word(image, at);
        if (IdState(id) >= kMaxStates) return Fail(at, "%s 0x%08X names map state %d (at most %d)", what, id, IdState(id), kMaxStates - 1);
        if (id & kInstanceMask) return Fail(at, "%s 0x%08X carries an instance number", what, id);
        return true;
    }
    // The section head at record + its stored offset, or 0 when absent.
    bool SectionHead(size_t rec, int section, size_t& head, int& count) {
        head = 0;
        count = 0;
        const int off = SWord(image, rec + kStateSectionOffset[section]);
        // An absent section is valid. Its head of 0 makes the caller's loop condition false, and
        // no present section can have head 0, since records start at kHeaderSize or later.
        if (off < 0) return true;
        const size_t at = rec + size_t(off);
        if (off & 3) return Fail(rec + kStateSectionOffset[section], "%s section offset 0x%X is not word-aligned", kSectionNames[section], off);
        if (!Need(at, kSectionHeadSize, kSectionNames[section])) return false;
        // The count is bounded here, before a caller loops over it.
        count = SWord(image, at);
        if (count < 0 || count > kMaxRecords)
            return Fail(at, "%s section count %d outside 0..%d", kSectionNames[section], count, kMaxRecords);
        head = at;
        return true;
    }
};

} // namespace

bool Validate(const void* image, size_t size, const char* file, char* error, size_t errorSize) {
    Checker c{image, size, file, error, errorSize};
    // The buffer is emptied first, so it holds an empty string when the image is accepted.
    if (error && errorSize) error[0] = 0;
    if (!image) return c.Fail(0, "no image");
    if (!c.Need(0, kHeaderSize, "header")) return false;
    const int n = SWord(image, kHeaderStateCount);
    if (n < 0 || n > kMaxStates) return c.Fail(kHeaderStateCount, "state count %d outside 0..%d", n, kMaxStates);
    const uint32_t table = Word(image, kHeaderStateTable);
    // The offset is read as unsigned: a negative one becomes very large and is refused by the Need
    // that follows.
    if ((table & 3) || table < kHeaderSize) return c.Fail(kHeaderStateTable, "state table offset 0x%X is not a table", table);
    if (!c.Need(table, 4 * size_t(n), "state table")) return false;
    for (int s = 0; s < n; ++s) {
        const size_t entry = table + 4 * size_t(s);
        const int off = SWord(image, entry);
        // A negative entry is a state without a record, which is allowed and has nothing to check.
        if (off < 0) continue;
        if ((off & 3) || size_t(off) < kHeaderSize) return c.Fail(entry, "state %d record offset 0x%X is not a record", s, off);
        const size_t rec = size_t(off);
        if (!c.Need(rec, kStateRecordSize, "state record")) return false;

        size_t h;
        int count;
        // Mix controls.
        if (!c.SectionHead(rec, kMixCtl, h, count)) return false;
        // When the section is absent, r is meaningless, but the loop below does not run.
        size_t r = h + kSectionHeadSize;
        for (int e = 0; h && e < count; ++e) {
            // Checked in two steps, as in the other variable-length records: the fixed part must
            // be inside before the word that gives the length can be read, then the whole record.
            // A scale count of 3 makes 8 + 12 = 20 bytes.
            if (!c.Need(r, 8, "mix control")) return false;
            const size_t len = MixCtlSize(Word(image, r + kMixCtlRange));
            if (!c.Need(r, len, "mix control")) return false;
            if (IdKind(Word(image, r)) > 9) return c.Fail(r, "mix control key 0x%08X has curve kind %u (at most 9)", Word(image, r), IdKind(Word(image, r)));
            // The key and the scale words are ids; the range word between them is not and is
            // skipped.
            for (size_t q = r; q < r + len; q += 4)
                if (q != r + kMixCtlRange && !c.Id(q, "mix-control id")) return false;
            r += len;
        }
        // 3D controls.
        if (!c.SectionHead(rec, k3DCtl, h, count)) return false;
        r = h + kSectionHeadSize;
        for (int e = 0; h && e < count; ++e) {
            if (!c.Need(r, 4, "3D control")) return false;
            const uint32_t id = Word(image, r);
            if (IdClassOf(id) != kClass3DCtl) return c.Fail(r, "3D control id 0x%08X is not of class 4", id);
            if (VariantCount(id) == 0) return c.Fail(r, "3D control has no camera variant");
            if (!c.Id(r, "3D-control id")) return false;
            if (!c.Need(r, Ctl3DSize(id), "3D control")) return false;
            // The variant count in the id sets the stride: two variants make 4 + 48 = 52 bytes.
            r += Ctl3DSize(id);
        }
        // Sub channels.
        if (!c.SectionHead(rec, kSubCh, h, count)) return false;
        r = h + kSectionHeadSize;
        for (int e = 0; h && e < count; ++e) {
            if (!c.Need(r, 8, "sub channel")) return false;
            const size_t len = SubChSize(Word(image, r));
            if (!c.Need(r, len, "sub channel")) return false;
            for (size_t q = r + kSubInputs; q < r + len; q += 4)
                if (!c.Id(q, "sub-channel input")) return false;
            r += len;
        }
        // Master channels and their routing lists.
        if (!c.SectionHead(rec, kMasterCh, h, count)) return false;
        r = h + kSectionHeadSize;
        int blocks = 0;
        uint32_t prev = 0;
        const int roff = SWord(image, rec + kStateSectionOffset[kRouting]);
        if (h && count > 0 && roff < 0) return c.Fail(rec + kStateSectionOffset[kRouting], "master channels without routing lists");
        size_t route = roff < 0 ? 0 : rec + size_t(roff);
        // rec is a multiple of 4, so testing the sum tests the stored offset. An absent section
        // leaves 0, which passes.
        if (route & 3) return c.Fail(rec + kStateSectionOffset[kRouting], "routing offset is not word-aligned");
        // Walks two lists in step: the routing section holds one list per master channel, in the
        // same order, so route and r must both advance each time round.
        for (int e = 0; h && e < count; ++e) {
            if (!c.Need(r, 12, "master channel")) return false;
            const uint32_t w0 = Word(image, r);
            const size_t len = MasterChSize(w0);
            if (!c.Need(r, len, "master channel")) return false;
            const uint32_t out = Word(image, r + kMasterOutput);
            if (IdClassOf(out) != kClassSfxObj && IdClassOf(out) != kClassSfxCtl)
                return c.Fail(r + kMasterOutput, "master output id 0x%08X names no sound object or controller", out);
            if (!c.Id(r + kMasterOutput, "master output id")) return false;
            // Counts runs of equal outputs, not distinct ids: outputs A, A, B, A make three
            // blocks. The total must match the section head.
            if (e == 0 || out != prev) ++blocks;
            prev = out;
            bool past3D = false;
            for (size_t q = r + kMasterInputs; q < r + len; q += 4) {
                const bool is3D = IdClassOf(Word(image, q)) == kClass3DCtl;
                // 3D inputs must come before the rest of a channel's inputs; once another class
                // has been seen, a later 3D id is refused.
                if (is3D && past3D) return c.Fail(q, "3D input after other inputs");
                past3D = past3D || !is3D;
                if (!c.Id(q, "master-channel input")) return false;
            }
            if (!c.Need(route, 4, "routing list")) return false;
            // The low byte of the list's header is its word count, so a count of 3 takes 16 bytes
            // with the header.
            const size_t rlen = 4 + 4 * size_t(RoutingWords(Word(image, route)));
            if (!c.Need(route, rlen, "routing list")) return false;
            route += rlen;
            r += len;
        }
        if (h && count > 0 && SWord(image, h + kSectionBlocks) != blocks)
            return c.Fail(h + kSectionBlocks, "master section counts %d output blocks, its records %d", SWord(image, h + kSectionBlocks), blocks);
        // Event controls.
        if (!c.SectionHead(rec, kEvtCtl, h, count)) return false;
        r = h + kSectionHeadSize;
        for (int e = 0; h && e < count; ++e) {
            if (!c.Need(r, 24, "event control")) return false;
            // Two scale ids make this record 24 + 8 = 32 bytes.
            const size_t len = EvtCtlSize(Word(image, r + kEvtRange));
            if (!c.Need(r, len, "event control")) return false;
            if (IdKind(Word(image, r)) > kEnvLFO) return c.Fail(r, "event control has envelope kind %u (at most 4)", IdKind(Word(image, r)));
            // The trigger is an id inside the fixed part, so it is checked apart from the scale
            // ids that follow that part.
            if (!c.Id(r + kEvtTrigger, "event trigger")) return false;
            for (size_t q = r + kEvtScales; q < r + len; q += 4)
                if (!c.Id(q, "event scale id")) return false;
            r += len;
        }
    }
    return true;
}

} // namespace MixMapFormat
