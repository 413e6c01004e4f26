// Whole-image checks of bank headers and event databases: everything the
// library later reads in place lies inside the size it was registered with.
#include "speech/library/spch_event_format.h"

#include <cstring>

namespace SpchFormat {

bool CheckBank(const u8* hdr, u32 size, DataFault* fault) {
    if (!hdr) return SetDataFault(fault, 0, "no bank header");
    if (size < sizeof(VoxBankHdr)) return SetDataFault(fault, 0, "bank header of %u bytes is shorter than 16", size);
    const VoxBankLayout l = BankLayout(hdr);
    if (l.mEnd > size)
        return SetDataFault(fault, size, "bank header needs %u bytes for %u samples, has %u", l.mEnd, l.mSamples, size);
    return true;
}

namespace {

bool Need(DataFault* fault, u32 at, u64 end, u32 size, const char* what) {
    if (end <= size) return true;
    return SetDataFault(fault, at, "%s ends at %llu, past the database's %u bytes", what, (unsigned long long)end, size);
}

bool CheckSentence(const u8* db, u32 at, u32 size, DataFault* fault) {
    if (!Need(fault, at, u64(at) + sizeof(VoxSentenceHdr), size, "sentence")) return false;
    const u8* s = db + at;
    const VoxSentenceLayout l = SentenceLayout(s);
    if (!Need(fault, at, u64(at) + l.mEnd, size, "sentence")) return false;
    for (u32 j = 0; j < l.mPhrases; ++j) {
        const u64 p = u64(at) + PhraseOffset(s, j);
        if (!Need(fault, at, p + sizeof(VoxPhraseHdr), size, "phrase")) return false;
        const u32 items = PhraseItemCount(db + p);
        if (!Need(fault, u32(p), p + sizeof(VoxPhraseHdr) + u64(items) * sizeof(VoxItem), size, "phrase items"))
            return false;
    }
    return true;
}

bool CheckEvent(const u8* db, u32 at, u32 size, DataFault* fault) {
    if (at % 4) return SetDataFault(fault, at, "event at an unaligned offset");
    if (!Need(fault, at, u64(at) + sizeof(VoxEventHdr), size, "event")) return false;
    const u8* e = db + at;
    const VoxEventLayout l = EventLayout(e);
    if (!Need(fault, at, u64(at) + l.mEnd, size, "event blocks")) return false;
    if (l.mFollow) {
        if (!Need(fault, at + l.mFollow, u64(at) + l.mFollow + 2, size, "follow list")) return false;
        if (!Need(fault, at + l.mFollow, u64(at) + l.mFollow + 2 + 2 * u64(e[l.mFollow]), size, "follow list"))
            return false;
    }
    for (u32 i = 0; i < l.mSentences; ++i) {
        const u64 s = u64(at) + SentenceOffset(e, i);
        if (s % 4) return SetDataFault(fault, u32(s), "sentence at an unaligned offset");
        if (!Need(fault, at, s + sizeof(VoxSentenceHdr), size, "sentence")) return false;
        if (!CheckSentence(db, u32(s), size, fault)) return false;
    }
    return true;
}

} // namespace

bool CheckEventDb(const u8* db, u32 size, DataFault* fault) {
    if (!db) return SetDataFault(fault, 0, "no event database");
    if (size < sizeof(VoxEventDbHdr)) return SetDataFault(fault, 0, "event database of %u bytes is shorter than 24", size);
    const VoxEventDbHdr& h = DbHdr(db);
    if (h.mMark0 != kEventDbMark0 || h.mMark1 != kEventDbMark1)
        return SetDataFault(fault, 0, "not an event database (marks %u, %u)", h.mMark0, h.mMark1);
    const u32 events = EventCount(db);
    const u64 globals = GlobalParmsOffset(db);
    if (!Need(fault, 0x10, globals + h.mGlobalCount, size, "event table")) return false;
    for (u32 i = 0; i < events; ++i)
        if (!CheckEvent(db, EventOffset(db, i), size, fault)) return false;
    const u32 csis = Be32(h.mCsisOffset);
    if (!csis) return true;
    if (csis % 4) return SetDataFault(fault, 4, "subscription records at an unaligned offset");
    const u64 names = u64(csis) + u64(events) * sizeof(VoxCsisRecord);
    if (!Need(fault, 4, names, size, "subscription records")) return false;
    for (u32 i = 0; i < events; ++i) {
        const u32 rec = csis + i * u32(sizeof(VoxCsisRecord));
        const u64 at = names + Be32(db + rec);
        if (at >= size || !std::memchr(db + at, 0, size - at))
            return SetDataFault(fault, rec, "function name runs past the database's %u bytes", size);
    }
    return true;
}

} // namespace SpchFormat
