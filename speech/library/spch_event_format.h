// Speech event databases: the one definition of their layout (database
// header, events, sentences, phrases, items and the Csis subscription
// records), shared by the speech library, the writer in tools/, the tests and
// the fuzz target. A database is a big-endian image used in place; the
// library writes its subscription records, match parameters and the
// sentences' local match words back into it through these accessors.
#pragma once
#include "speech/library/spch_bank_format.h"

namespace SpchFormat {

constexpr u8 kEventDbMark0 = 3;
constexpr u8 kEventDbMark1 = 21;

struct VoxEventDbHdr {
    u8 mMark0, mMark1;
    u8 mUnused02[2];
    u8 mCsisOffset[4];   // subscription records from the database start; 0: none
    u8 mSubId, mDatId;
    u8 mUnused0A;
    u8 mSubscribed;      // 0 in the file; 1 once the events' functions are subscribed
    u8 mUnused0C[4];
    u8 mEventCount[2];   // E
    u8 mGlobalCount;     // G
    u8 mUnused13;
    u8 mFilterLength[2]; // of a filter that is never switched on
    u8 mFilterPriority[2];
    // E 16-bit event offsets (x 4 bytes), then at the next multiple of 4 the G global match parameters
};
static_assert(sizeof(VoxEventDbHdr) == 0x18 && offsetof(VoxEventDbHdr, mCsisOffset) == 4 &&
              offsetof(VoxEventDbHdr, mSubId) == 8 && offsetof(VoxEventDbHdr, mSubscribed) == 0x0B &&
              offsetof(VoxEventDbHdr, mEventCount) == 0x10 && offsetof(VoxEventDbHdr, mFilterLength) == 0x14);

// Flag bits of an event.
constexpr u8 kEventStaysQueued = 0x04;
constexpr u8 kEventContextMask = 0x08;
constexpr u8 kEventFollowList = 0x10;
constexpr u8 kEventPlayAtOnce = 0x20;

struct VoxEventHdr {
    u8 mId[2];
    u8 mTimeout[2];     // ticks; 0: never expires
    u8 mPriority[2];
    u8 mSentenceCount;  // N
    u8 mRuleCount;
    u8 mLimitAndContext; // bits 0-3: most consecutive plays (0: no limit); bits 4-7: context items
    s8 mProbability;    // percent
    u8 mFlags;
    s8 mParmCount;      // data words after the EventSpec
};
static_assert(sizeof(VoxEventHdr) == 12 && offsetof(VoxEventHdr, mPriority) == 4 &&
              offsetof(VoxEventHdr, mProbability) == 9 && offsetof(VoxEventHdr, mParmCount) == 11);

constexpr u32 kRuleSize = 3;        // rule id, parameter index, kind
constexpr u32 kContextItemSize = 3; // byte 1: the data word tested

// Where each block of an event lies, from the event's start; absent blocks are 0.
struct VoxEventLayout {
    u32 mSentences = 0; // N
    u32 mRules = 0;     // R
    u32 mMaskBytes = 0; // h: bytes of one rule mask
    u32 mContextItems = 0;
    u32 mSentenceOffsets = sizeof(VoxEventHdr);
    u32 mRuleTable = 0;
    u32 mRuleMasks = 0; // N value masks, then N care masks
    u32 mContextTable = 0;
    u32 mContextMask = 0; // 32-bit code word, then N 16-bit expected masks
    u32 mFollow = 0;      // count byte, spare byte, then 16-bit event ids
    u32 mEnd = 0;         // end of the fixed blocks (the follow list's own length not included)
};

inline const VoxEventHdr& EventHdr(const u8* event) { return *reinterpret_cast<const VoxEventHdr*>(event); }

inline VoxEventLayout EventLayout(const u8* event) {
    const VoxEventHdr& h = EventHdr(event);
    VoxEventLayout l;
    l.mSentences = h.mSentenceCount;
    l.mRules = h.mRuleCount;
    l.mMaskBytes = (l.mRules + 7) / 8;
    l.mContextItems = h.mLimitAndContext >> 4;
    l.mRuleTable = Align4(l.mSentenceOffsets + 2 * l.mSentences);
    l.mRuleMasks = Align4(l.mRuleTable + kRuleSize * l.mRules);
    l.mContextTable = Align4(l.mRuleMasks + 2 * l.mSentences * l.mMaskBytes);
    u32 at = Align4(l.mContextTable + kContextItemSize * l.mContextItems);
    if (h.mFlags & kEventContextMask) {
        l.mContextMask = at;
        at = Align4(at + 4 + 2 * l.mSentences);
    }
    if (h.mFlags & kEventFollowList) l.mFollow = at;
    l.mEnd = at;
    return l;
}

struct VoxSentenceHdr {
    u8 mWeightCode;
    u8 mChance;          // percent
    u8 mPhrasesAndType;  // bits 2-7: phrases; bits 0-1: type
    u8 mLocalCount;      // M: local match-parameter words
    u8 mContextFlagCount;
    u8 mUnused05[3];
    // one phrase offset byte per phrase (x 4 bytes), then at the next multiple
    // of 4 the context-flag words and the M local words
};
static_assert(sizeof(VoxSentenceHdr) == 8 && offsetof(VoxSentenceHdr, mLocalCount) == 3);

constexpr u32 kMaxPhrases = 12;

struct VoxSentenceLayout {
    u32 mPhrases = 0;
    u32 mContextFlags = 0;
    u32 mLocalWords = 0;
    u32 mEnd = 0;
};
inline const VoxSentenceHdr& SentenceHdr(const u8* s) { return *reinterpret_cast<const VoxSentenceHdr*>(s); }
inline VoxSentenceLayout SentenceLayout(const u8* s) {
    const VoxSentenceHdr& h = SentenceHdr(s);
    VoxSentenceLayout l;
    l.mPhrases = h.mPhrasesAndType >> 2;
    l.mContextFlags = Align4(sizeof(VoxSentenceHdr) + l.mPhrases);
    l.mLocalWords = l.mContextFlags + 4 * u32(h.mContextFlagCount);
    l.mEnd = l.mLocalWords + 4 * u32(h.mLocalCount);
    return l;
}

// Bank modes of a phrase.
constexpr u8 kBankById = 0;
constexpr u8 kBankBySubBankId = 1;
constexpr u8 kBankBySubBankNumber = 2;

struct VoxPhraseHdr {
    u8 mBankId[2];
    u8 mParmIndex; // the data word that selects the sub-bank (modes 1 and 2)
    u8 mBankMode;
    s8 mItemCount; // item k describes parameter k of the bank's samples; below 0 counts as none
    u8 mUnused05[3];
};
static_assert(sizeof(VoxPhraseHdr) == 8 && offsetof(VoxPhraseHdr, mItemCount) == 4);

// Item sources besides a data-word index.
constexpr u8 kSourceAny = 0;
constexpr u8 kSourcePost = 0xFE;
constexpr u8 kSourceMatch = 0xFF;
constexpr u8 kNone = 0xFF;       // no rule, no match parameter
constexpr u8 kLocalMatchBit = 0x80;

struct VoxItem {
    u8 mValueMask[4];
    u8 mSource;
    u8 mRule;
    u8 mMatch; // bit 7 set: local word number in bits 0-6; clear: global match parameter
    u8 mUnused07;
};
static_assert(sizeof(VoxItem) == 8 && offsetof(VoxItem, mSource) == 4 && offsetof(VoxItem, mMatch) == 6);

inline const VoxPhraseHdr& PhraseHdr(const u8* p) { return *reinterpret_cast<const VoxPhraseHdr*>(p); }
inline u32 PhraseItemCount(const u8* p) { return PhraseHdr(p).mItemCount < 0 ? 0 : u32(PhraseHdr(p).mItemCount); }
inline const VoxItem* PhraseItems(const u8* p) { return reinterpret_cast<const VoxItem*>(p + sizeof(VoxPhraseHdr)); }

// One record per event, E of them, then the function names they point to.
struct VoxCsisRecord {
    u8 mName[4];       // offset of the name from the end of the record array
    u8 mClassId[2];    // of the Csis interface id
    u8 mFunctionId[2];
    u8 mHandle[8];     // the Csis function handle, filled in at subscription (host order)
    u8 mLinks[8];
    u8 mCallback[4];
    u8 mUser[4];       // the event's EventSpec word, written at subscription
};
static_assert(sizeof(VoxCsisRecord) == 32 && offsetof(VoxCsisRecord, mHandle) == 8 &&
              offsetof(VoxCsisRecord, mCallback) == 0x18 && offsetof(VoxCsisRecord, mUser) == 0x1C);

inline const VoxEventDbHdr& DbHdr(const u8* db) { return *reinterpret_cast<const VoxEventDbHdr*>(db); }
inline u32 EventCount(const u8* db) { return Be16(DbHdr(db).mEventCount); }
inline u32 EventOffset(const u8* db, u32 i) { return 4 * Be16(db + sizeof(VoxEventDbHdr) + 2 * i); }
inline u32 GlobalParmsOffset(const u8* db) { return Align4(sizeof(VoxEventDbHdr) + 2 * EventCount(db)); }
inline u32 SentenceOffset(const u8* event, u32 i) { return 4 * Be16(event + sizeof(VoxEventHdr) + 2 * i); }
inline u32 PhraseOffset(const u8* sentence, u32 j) { return 4 * u32(sentence[sizeof(VoxSentenceHdr) + j]); }

// Whether `size` bytes hold a whole database: the marks, every event with
// its blocks and follow list, every sentence with its phrases and items, the
// global match parameters and the subscription records with their names;
// and whether every byte the library writes (match parameters, local words,
// subscription handles) lies apart from the bytes it reads as layout, so that
// the layout checked here stays as checked while the database is used.
// `scratch` holds EventDbScratchBytes(size) bytes of working storage. The
// fault gives the offset from the database's start.
constexpr u32 EventDbScratchBytes(u32 size) { return size / 8 + 1; }
bool CheckEventDb(const u8* db, u32 size, u8* scratch, DataFault* fault);

} // namespace SpchFormat
