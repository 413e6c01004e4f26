// The speech library: a self-contained library with a plain function
// interface. The game lends it memory, a clock and callbacks, registers event
// databases and sample banks (used in place), raises speech events and asks it
// to choose and play; the library decides which samples make up a sentence
// and hands each back through the sample-request callback. It reads no file
// and plays no voice. Conventions: 1 success, 0 failure, -1 missing.
#pragma once
#include "platform/os_types.h"

// Identifies an event within the registered databases; the first word of
// every event data block.
struct EventSpec {
    u16 mEventId = 0;
    u8 mDatId = 0;
    u8 mSubId = 0;

    EventSpec& operator=(const EventSpec& o) {
        mEventId = o.mEventId;
        mDatId = o.mDatId;
        mSubId = o.mSubId;
        return *this;
    }
    EventSpec() = default;
    EventSpec(const EventSpec& o) { *this = o; }

    // As the first word of a data block: the record's bytes read in host order.
    u32 Word() const { return u32(mEventId) | u32(mDatId) << 16 | u32(mSubId) << 24; }
    static EventSpec FromWord(u32 w) {
        EventSpec s;
        s.mEventId = u16(w);
        s.mDatId = u8(w >> 16);
        s.mSubId = u8(w >> 24);
        return s;
    }
};
static_assert(sizeof(EventSpec) == 4);

enum CompressionType { kCompressionNone = 0, kCompressionAdpcm10 = 1, kCompressionAdpcm7 = 2, kCompressionOther = 3 };

// What the game is asked to play for one phrase.
struct SPCHType_SampleRequestData {
    int mBankHandle = 0;
    int mOffset = 0;     // bytes into the bank's data, sub-bank included
    int mSize = 0;       // bytes
    EventSpec mSpec;
    int mChannel = 0;
    unsigned mSubBankId = 0;
    unsigned mDatId = 0;
    int mPlayNow = 0;    // first phrase: the event's play-at-once flag; 0 for the others
};

enum SPCHType_EventRuleResult : int { kSpchEventDrop = 0, kSpchEventPlay = 1 };

using SpchMemAlloc = void* (*)(unsigned size);
using SpchMemFree = void (*)(void* p);
using SpchSampleRequestCb = int (*)(SPCHType_SampleRequestData* request);
using SpchRuleQueryCb = int (*)(EventSpec* eventKey, int ruleId, int value, int datId);
using SpchRuleSetCb = void (*)(EventSpec* eventKey, int ruleId, int value, int datId);
using SpchEventRuleCb = SPCHType_EventRuleResult (*)(EventSpec* eventKey);
using SpchReparmCb = int (*)(int attempt, unsigned* data);

// External vectors: 0 an abort hook kept for the game (never called), 1 not
// used, 2 the tick source (called with 0 and the vector table; milliseconds).
using SpchTickSource = int (*)(int, void** vectors);
constexpr int kSpchExtVecAbort = 0;
constexpr int kSpchExtVecTick = 2;

constexpr int kSpchChannels = 8;

// Set-up, in this order.
void SPCH_SetMemCallbacks(SpchMemAlloc alloc, SpchMemFree free);
int SPCH_Init(SpchSampleRequestCb sampleRequest, unsigned gameNum, int dataRate);
void** SPCH_GetExtVecs();
void SPCH_InitRuleCallbacks(SpchRuleQueryCb query, SpchRuleSetCb set);
void SPCH_InitEventRuleCallback(SpchEventRuleCb eventRule);
void SPCH_InitReparmCallback(SpchReparmCb reparm);
int SPCH_GetSampleDataRate(int sampleRate, int bitsPerSample, CompressionType compression);

// Banks. The table lives in memory the game lends: SPCH_GetBankPtrMemSize(count) bytes.
int SPCH_GetBankPtrMemSize(int count);
void SPCH_InitBankMem(int count, char* memory);
// The header is used in place for as long as the library runs; `size` is the
// bytes it may read and write there. -1: no table, a duplicate, a full table,
// or a header that does not fit its size.
int SPCH_AddBank(char* header, unsigned size);

// Event databases, each used in place; `size` as for banks.
int SPCH_AddEventDB(char* database, unsigned size, unsigned channel);
void SPCH_ClearMatchParmSettings(unsigned long channel);
void SPCH_GetEventDatInfo(char* database, int* subId, int* datId);
EventSpec SPCH_MakeEventSpec(int subId, int datId, int eventId);
int SPCH_AddEventV(int eventKey, int count, ...);
int SPCH_Choose(unsigned channel);
int SPCH_Play(unsigned channel);
int SPCH_PlayLastEvent(unsigned channel); // phrases played, or 0
void SPCH_SetPreLoadTicks(int ticks);
