// Whole-image checks of bank headers and event databases: everything the
// library later reads in place lies inside the size it was registered with,
// and nothing it writes in place can change what it reads as layout.
#include "speech/library/spch_event_format.h"

#include <cstring>

namespace SpchFormat {

// Decides whether a bank header or event database fits in its given size before other code reads
// it in place. CheckBank compares the end of the computed layout with the size, and spare bytes
// after that end are accepted. CheckEventDb tests the size and marks, clears a bitmap with one bit
// per image byte, and sends a DbWalk over the image twice. The first walk proves the bounds and
// sets bits for writable bytes; the second fails on any layout byte whose bit is set. The first
// fault stops the check.
bool CheckBank(const u8* hdr, u32 size, DataFault* fault) {
    if (!hdr) return SetDataFault(fault, 0, "no bank header");
    if (size < sizeof(VoxBankHdr)) return SetDataFault(fault, 0, "bank header of %u bytes is shorter than 16", size);
    const VoxBankLayout l = BankLayout(hdr);
    if (l.mEnd > size)
        return SetDataFault(fault, size, "bank header needs %u bytes for %u samples, has %u", l.mEnd, l.mSamples, size);
    return true;
}

namespace {

// One walk over a database's layout, run twice: first checking bounds and
// marking the bytes the library writes, then testing that no byte read as
// layout is marked.
class DbWalk {
public:
    DbWalk(const u8* db, u32 size, u8* written, DataFault* fault)
        : mDb(db), mSize(size), mWritten(written), mFault(fault) {}

    bool Run(bool testing) {
        mTesting = testing;
        const VoxEventDbHdr& h = DbHdr(mDb);
        const u32 events = EventCount(mDb);
        const u32 globals = GlobalParmsOffset(mDb);
        const u32 csis = Be32(h.mCsisOffset);
        // The header is read in two pieces around mSubscribed, because that byte is written when
        // the database has subscriptions and would otherwise count as an overlap.
        if (!Read(0, offsetof(VoxEventDbHdr, mSubscribed), "database header") ||
            !Read(offsetof(VoxEventDbHdr, mSubscribed) + 1, sizeof(VoxEventDbHdr) - offsetof(VoxEventDbHdr, mSubscribed) - 1,
                  "database header") ||
            !Read(sizeof(VoxEventDbHdr), 2 * u64(events), "event table") ||
            !Write(globals, h.mGlobalCount, "event table"))
            return false;
        if (csis) {
            if (csis % 4) return SetDataFault(mFault, 4, "subscription records at an unaligned offset");
            if (!Write(offsetof(VoxEventDbHdr, mSubscribed), 1, "database header")) return false;
            // 64-bit sums keep a huge offset from wrapping: 0xFFFFFFF0 plus 64 would be 0x30 in 32
            // bits and pass the bounds test.
            const u64 names = u64(csis) + u64(events) * sizeof(VoxCsisRecord);
            if (!Need(4, names, "subscription records")) return false;
            for (u32 i = 0; i < events; ++i) {
                // This 32-bit sum cannot wrap, since the test above has shown that all records end
                // within mSize.
                const u32 rec = csis + i * u32(sizeof(VoxCsisRecord));
                if (!Read(rec, offsetof(VoxCsisRecord, mHandle), "subscription record") ||
                    !Write(rec + offsetof(VoxCsisRecord, mHandle), 8, "subscription record") ||
                    !Write(rec + offsetof(VoxCsisRecord, mUser), 4, "subscription record"))
                    return false;
                const u64 at = names + Be32(mDb + rec);
                // The start is tested before memchr, as the name offset comes from the image and
                // can point past its end.
                const void* end = at < mSize ? std::memchr(mDb + at, 0, mSize - at) : nullptr;
                if (!end) return SetDataFault(mFault, rec, "function name runs past the database's %u bytes", mSize);
                // The range includes the terminator, so an eight-letter name reads 9 bytes.
                if (!Read(u32(at), u64(static_cast<const u8*>(end) - (mDb + at)) + 1, "function name")) return false;
            }
        }
        for (u32 i = 0; i < events; ++i)
            if (!Event(EventOffset(mDb, i))) return false;
        return true;
    }

private:
    // end is one past the last byte, so a block that ends exactly at mSize passes. at serves only
    // the fault report.
    bool Need(u32 at, u64 end, const char* what) {
        if (end <= mSize) return true;
        return SetDataFault(mFault, at, "%s ends at %llu, past the database's %u bytes", what, (unsigned long long)end,
                            mSize);
    }
    bool Read(u64 at, u64 len, const char* what) {
        if (!Need(u32(at), at + len, what)) return false;
        if (!mTesting) return true;
        for (u64 i = at; i < at + len; ++i)
            if (TestBit(mWritten, u32(i)))
                return SetDataFault(mFault, u32(i), "%s overlaps data the library writes", what);
        return true;
    }
    // Marks are set in the first walk only. Two written ranges may overlap each other without a
    // fault; just layout reads are tested against them.
    bool Write(u64 at, u64 len, const char* what) {
        if (!Need(u32(at), at + len, what)) return false;
        if (!mTesting)
            for (u64 i = at; i < at + len; ++i) SetBit(mWritten, u32(i));
        return true;
    }

    bool Sentence(u32 at) {
        if (at % 4) return SetDataFault(mFault, at, "sentence at an unaligned offset");
        // The fixed header must be in bounds before SentenceLayout takes its counts from it.
        if (!Need(at, u64(at) + sizeof(VoxSentenceHdr), "sentence")) return false;
        const u8* s = mDb + at;
        const VoxSentenceLayout l = SentenceLayout(s);
        // The part before mLocalWords is layout; the rest, up to mEnd, is working data the library
        // writes.
        if (!Read(at, l.mLocalWords, "sentence") || !Write(u64(at) + l.mLocalWords, l.mEnd - l.mLocalWords, "sentence"))
            return false;
        for (u32 j = 0; j < l.mPhrases; ++j) {
            const u64 p = u64(at) + PhraseOffset(s, j);
            if (!Need(at, p + sizeof(VoxPhraseHdr), "phrase")) return false;
            const u32 items = PhraseItemCount(mDb + p);
            if (!Read(p, sizeof(VoxPhraseHdr) + u64(items) * sizeof(VoxItem), "phrase items")) return false;
        }
        return true;
    }

    bool Event(u32 at) {
        if (at % 4) return SetDataFault(mFault, at, "event at an unaligned offset");
        if (!Need(at, u64(at) + sizeof(VoxEventHdr), "event")) return false;
        const u8* e = mDb + at;
        const VoxEventLayout l = EventLayout(e);
        if (!Read(at, l.mEnd, "event blocks")) return false;
        if (l.mFollow) {
            // The count byte has to be in bounds before it can size the list: a count of 2 gives 2
            // + 2 * 2 = 6 bytes.
            if (!Need(at + l.mFollow, u64(at) + l.mFollow + 2, "follow list")) return false;
            if (!Read(u64(at) + l.mFollow, 2 + 2 * u64(e[l.mFollow]), "follow list")) return false;
        }
        for (u32 i = 0; i < l.mSentences; ++i)
            if (!Sentence(at + SentenceOffset(e, i))) return false;
        return true;
    }

    const u8* mDb;
    u32 mSize;
    u8* mWritten;
    DataFault* mFault;
    bool mTesting = false;
};

} // namespace

// scratch must hold EventDbScratchBytes(size) bytes and need not be cleared by the caller.
bool CheckEventDb(const u8* db, u32 size, u8* scratch, DataFault* fault) {
    if (!db) return SetDataFault(fault, 0, "no event database");
    if (!scratch) return SetDataFault(fault, 0, "no working storage for the check");
    if (size < sizeof(VoxEventDbHdr)) return SetDataFault(fault, 0, "event database of %u bytes is shorter than 24", size);
    const VoxEventDbHdr& h = DbHdr(db);
    if (h.mMark0 != kEventDbMark0 || h.mMark1 != kEventDbMark1)
        return SetDataFault(fault, 0, "not an event database (marks %u, %u)", h.mMark0, h.mMark1);
    std::memset(scratch, 0, EventDbScratchBytes(size));
    DbWalk walk(db, size, scratch, fault);
    // The order matters: the second walk relies on the bounds proved by the first and needs its
    // complete set of marks, since a written range can come after the layout it overlaps.
    return walk.Run(false) && walk.Run(true);
}

} // namespace SpchFormat
