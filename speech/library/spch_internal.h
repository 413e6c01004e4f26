// The speech library's global state and internal services, shared by its
// set-up, event-queue and sentence-choice sources and by their tests.
#pragma once
#include "speech/library/spch_event_format.h"
#include "speech/library/spch_library.h"

namespace Csis {
struct Parameter;
}

constexpr u32 kSpchInitMarker = 0x01789A34; // 24,681,012
constexpr int kSpchEventDbs = 8;
constexpr int kSpchQueueEntries = 16;
constexpr int kSpchRandHistory = 32;
constexpr int kSpchMaxPicks = 255;

// Host form of a bank table entry: the header's native address and the
// bytes registered for it (16 bytes where the console's entry took 8).
struct VoxBankEntry {
    int mHandle = 0;
    u32 mSize = 0;
    u8* mHeader = nullptr; // null: an empty entry
};

struct EventDatInfo {
    u8* mDatabase = nullptr; // null: a free slot
    u32 mSize = 0;
    unsigned mChannel = 0;
};

struct VoxQueueEntry {
    u32 mTick = 0;
    u16 mSubTick = 0;
    u8 mInUse = 0;
    u8 mChannel = 0xFF;
    const u8* mEvent = nullptr;
    unsigned* mData = nullptr; // owned: the event word plus the event's parameter count
};

struct VoxEventQueue {
    int mCount[kSpchChannels] = {};
    int mLast[kSpchChannels] = {};
    VoxQueueEntry mEntries[kSpchQueueEntries];
};

struct VoxInGame {
    EventSpec mSpec;
    int mCount = 0;
};

struct SpchPhrasePick {
    int mBankHandle = -1;
    int mSubBank = -1;
    s16 mBankIndex = -1;
    u16 mSample = 0;
};

struct SpchEventChoice {
    const u8* mEvent = nullptr;
    u8* mSentence = nullptr;
    u8 mSentenceIndex = 0;
    u8 mChosen = 0;
    u8 mPhraseCount = 0;
    u8 mSpare = 0;
    unsigned* mData = nullptr; // owned copy of the event data
    SpchPhrasePick mPicks[SpchFormat::kMaxPhrases];
};

struct SpchPhraseInfo {
    int mBankHandle = -1;
    int mSubBank = -1;
    s16 mBankIndex = -1;
    u8 mFirst = 0;
    u8 mCount = 0;
    u8 mCurrent = 0;
    u8 mServed = 0;
};
struct SentencePickInfo {
    SpchPhraseInfo mPhrases[SpchFormat::kMaxPhrases];
    u8 mPhraseCount = 0;
    u8 mPickCount = 0;
    u8 mPicks[kSpchMaxPicks];
};

struct SpchRandEntry {
    u16 mValue;
    u16 mKey;
};

// ---- global state -----------------------------------------------------------
extern SpchMemAlloc gMemAlloc;
extern SpchMemFree gMemFree;
extern u32 gSPCH_Initialized;
extern SpchSampleRequestCb gSampleRequestCb; // callback slot 0
extern SpchRuleQueryCb gRuleQueryCb;         // slot 1
extern SpchRuleSetCb gRuleSetCb;             // slot 2
extern SpchEventRuleCb gEventRuleCb;         // slot 3
extern SpchReparmCb gReparmCb;               // slot 4
extern void* gExtVecs[3];
extern unsigned gGameNum;
extern int gDataRate;
extern VoxBankEntry* gVoxBanks;
extern int gNumBanks;
extern int gBankCount;
extern int gUniqueBankHandle;
extern u32 seedX[6];
extern SpchRandEntry gRandArray[kSpchRandHistory];
extern int gRandArrayIndex;
extern int gClearCycle;

extern EventDatInfo gEventDats[kSpchEventDbs];
extern VoxEventQueue gVoxEvents;
extern u32 gLastTick;
extern u16 gLastSubTick;
extern VoxInGame gVoxInGame[kSpchChannels];
extern int gFilterSetting[kSpchChannels];
extern int gPreLoadTicks;
extern int gAddEventStatus;
extern int gSPCHPlayStatus;
extern SpchEventChoice gEventChoice[kSpchChannels];

// ---- set-up, draws, banks ---------------------------------------------------
void* iSPCH_MemAlloc(unsigned size);
void iSPCH_MemFree(void* p);
int SPCHEXT_gettick();
int iSPCH_ConvertTime(int bytes);
void iSPCH_InitRandom(unsigned seed);
u32 iSPCH_NextRandom();
int iSPCH_Rand(int n, int key);
int iSPCH_FindBank(unsigned short bankId, int& handle);
int iSPCH_FindSubBank(unsigned short bankId, unsigned subBankId, int& handle);
int iSPCH_TestSubBankBounds(int index, int sub);
int iSPCH_FindBankIndexFromHandle(int handle);
u8* BANKHDR_GetValidParmMask(u8* hdr);
u8* BANKHDR_GetCycleBitsAddr(u8* hdr);   // null without a cycle block
u8* BANKHDR_GetSampleRepeatAddr(u8* hdr); // null without a repeat history
u8* iSPCH_GetSampleParmAddr(u8* hdr, int i);
int iSPCH_GetSampleSizeData(u8* hdr, int i, unsigned* offset, unsigned* size);
int iSPCH_TestBit(const u8* bytes, int i);
void iSPCHBank_AddToQueue(u8* hdr, int sample);
int iSPCHBank_GetSampleTimeInQueue(u8* hdr, int sample);
void iSPCH_SetCycleBits(u8* hdr);
int iSPCH_GetStartSample(unsigned group, int sampleCount, int groupCount);

// ---- event databases and the queue --------------------------------------------
void iSPCH_InitEventDat();
void iSPCH_InitInGame();
void iSPCH_InitEventQueue();
void iSPCH_CsisCb(Csis::Parameter* parameters, void* user);
void iSPCH_InitCsis(void* database); // a database that passed its check
int iSPCH_AddEvent(unsigned* data);
int iSPCH_ChooseEventSearch(const u8* follow, unsigned channel);
void iSPCH_ClearEvent(int index);
int iSPCH_FindEventDatInfo(const EventSpec* eventKey, EventDatInfo** info);
const u8* iSPCH_FindEvent(const EventSpec* eventKey);
int iSPCH_FindEventChannel(const EventSpec* eventKey, unsigned* channel);
int iSPCH_GetDatID(const EventSpec* eventKey, unsigned* datId);
int iSPCH_GetGlobalMatchParmsArray(const EventSpec* eventKey, u8** parms, unsigned* count);
int iSPCH_GetFilterLength(const EventSpec* eventKey);
int iSPCH_ChooseSingleSentence(int index);
// Words in an event's data block after its event word: its parameter count, none when negative.
inline u32 iSPCH_EventParmCount(const u8* event) {
    const s8 n = SpchFormat::EventHdr(event).mParmCount;
    return n < 0 ? 0 : u32(n);
}

// ---- sentence choice -------------------------------------------------------------
int iSPCH_DecodeWeight(u8 code);
int iSPCH_ChooseSentence(unsigned* data);
int iSPCH_PlayChosen(unsigned channel);
int iSPCH_OneChosen(unsigned channel);
void iSPCH_ClearSentenceChoiceChannel(unsigned channel);
void iSPCH_InitSentenceChoice();

// Tests only: the library as at program start (no memory functions, not initialised).
void iSPCH_ResetForTests();
