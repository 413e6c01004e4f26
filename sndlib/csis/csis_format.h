// The system block a producer of sound behaviour registers with Csis: one
// definition of its layout for the registry, the checker, the writer in tools/
// and the fuzz target. The block is used in place; its counts, ids and name
// offsets are big-endian as written, the slots filled in at registration hold
// our own addresses.
#pragma once
#include "foundation/base/ptr32.h"
#include "platform/os_types.h"

#include <cstddef>

namespace Csis {
struct ClientNode;
}

struct CsisFunctionEntry {
    Ptr32<Csis::ClientNode> mClients; // head of the subscribed clients
    Ptr32<const char> mName;          // big-endian offset from the block start until registered
    u8 mEntryId[2];                   // big-endian s16
    u8 mUniqueKey[2];                 // big-endian s16; with the entry id the entry's key word (-1 unregistered)
};
using CsisClassEntry = CsisFunctionEntry; // its clients are constructor clients

struct CsisGlobalEntry {
    Ptr32<Csis::ClientNode> mClients;
    s32 mValue;                       // host order once registered (the stored value clients are shown)
    Ptr32<const char> mName;
    u8 mEntryId[2];
    u8 mUniqueKey[2];
};

struct CsisSystemBlock {
    u8 mUnused0[10];
    u8 mFunctionCount[2]; // big-endian u16
    u8 mClassCount[2];
    u8 mGlobalCount[2];
    u8 mSystemId[2];      // big-endian s16
    u8 mUnused18[2];
    Ptr32<CsisFunctionEntry> mFunctions; // filled in at registration
    Ptr32<CsisClassEntry> mClasses;
    Ptr32<CsisGlobalEntry> mGlobals;
    Ptr32<CsisSystemBlock> mNext;        // the registered-system list
    Ptr32<CsisSystemBlock> mPrev;
    // function entries, class entries, then global entries follow
};

static_assert(sizeof(CsisFunctionEntry) == 12 && offsetof(CsisFunctionEntry, mName) == 4 &&
              offsetof(CsisFunctionEntry, mEntryId) == 8 && offsetof(CsisFunctionEntry, mUniqueKey) == 10);
static_assert(sizeof(CsisGlobalEntry) == 16 && offsetof(CsisGlobalEntry, mValue) == 4 &&
              offsetof(CsisGlobalEntry, mName) == 8 && offsetof(CsisGlobalEntry, mEntryId) == 12);
static_assert(sizeof(CsisSystemBlock) == 40 && offsetof(CsisSystemBlock, mFunctionCount) == 10 &&
              offsetof(CsisSystemBlock, mSystemId) == 16 && offsetof(CsisSystemBlock, mFunctions) == 20 &&
              offsetof(CsisSystemBlock, mNext) == 32);

constexpr u32 kCsisFunctionEntrySize = 12;
constexpr u32 kCsisClassEntrySize = 12;
constexpr u32 kCsisGlobalEntrySize = 16;

inline u32 CsisBe(const u8* p, int n) {
    u32 v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}
inline void CsisPutBe(u8* p, u32 v, int n) {
    for (int i = n - 1; i >= 0; --i, v >>= 8) p[i] = static_cast<u8>(v);
}
// Bytes of a block with these counts up to the end of its entries.
inline u32 CsisEntriesEnd(u32 functions, u32 classes, u32 globals) {
    return sizeof(CsisSystemBlock) + functions * kCsisFunctionEntrySize + classes * kCsisClassEntrySize +
           globals * kCsisGlobalEntrySize;
}
