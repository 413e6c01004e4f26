// Speech library start-up, the game's hooks, byte-time conversion, the
// library's own random draws with per-key repeat avoidance, and the sorted
// bank table with the per-sample bits of each bank header.
#include "speech/library/spch_internal.h"

using namespace SpchFormat;

// Keeps the library-wide state and the services the rest of the library draws on: hooks, time,
// random draws and sample banks. The memory callbacks must come first, since SPCH_Init fails
// without them; SPCH_Init then clears the other hooks and the bank table, so those are set after
// it. Banks are held sorted by bank id and sub-bank id, which lets the finders search by halving.
// The game number seeds the random draws and also picks which group of samples is marked in a
// bank's cycle bits.
SpchMemAlloc gMemAlloc = nullptr;
SpchMemFree gMemFree = nullptr;
// Holds kSpchInitMarker after a successful SPCH_Init; the hook setters compare with that value.
u32 gSPCH_Initialized = 0;
SpchSampleRequestCb gSampleRequestCb = nullptr;
SpchRuleQueryCb gRuleQueryCb = nullptr;
SpchRuleSetCb gRuleSetCb = nullptr;
SpchEventRuleCb gEventRuleCb = nullptr;
SpchReparmCb gReparmCb = nullptr;
// SPCH_Init leaves these alone, so a tick source set earlier survives a restart.
void* gExtVecs[3] = {};
unsigned gGameNum = 0;
int gDataRate = 0;
VoxBankEntry* gVoxBanks = nullptr;
// The capacity of the lent table; gBankCount is how many entries are used, packed from the front.
int gNumBanks = 0;
int gBankCount = 0;
// The next handle to give out. It only counts up until SPCH_Init sets it back to 0, after which
// handles from before no longer mean anything.
int gUniqueBankHandle = 0;
// One 192-bit number, highest word first.
u32 seedX[6] = {};
SpchRandEntry gRandArray[kSpchRandHistory] = {};
// The newest entry of the ring, not the next free one.
int gRandArrayIndex = 0;
int gClearCycle = 1;

// ---- set-up -------------------------------------------------------------------

void SPCH_SetMemCallbacks(SpchMemAlloc alloc, SpchMemFree free) {
    gMemAlloc = alloc;
    gMemFree = free;
}

int SPCH_Init(SpchSampleRequestCb sampleRequest, unsigned gameNum, int dataRate) {
    if (!gMemAlloc || !gMemFree) return 0;
    gRuleQueryCb = nullptr;
    gRuleSetCb = nullptr;
    gEventRuleCb = nullptr;
    gReparmCb = nullptr;
    gSampleRequestCb = sampleRequest;
    gGameNum = gameNum;
    gDataRate = dataRate;
    iSPCH_InitRandom(gameNum);
    iSPCH_InitSentenceChoice();
    gPreLoadTicks = 0;
    for (int& f : gFilterSetting) f = 0;
    iSPCH_InitEventDat();
    iSPCH_InitInGame();
    // The memory belongs to the game, so it is let go and not freed; SPCH_InitBankMem must be
    // called again before banks can be added.
    gVoxBanks = nullptr;
    gNumBanks = 0;
    gBankCount = 0;
    gUniqueBankHandle = 0;
    iSPCH_InitEventQueue();
    gSPCH_Initialized = kSpchInitMarker;
    return 1;
}

void** SPCH_GetExtVecs() { return gExtVecs; }

void SPCH_InitRuleCallbacks(SpchRuleQueryCb query, SpchRuleSetCb set) {
    // Before SPCH_Init the call is ignored without a sign to the caller.
    if (gSPCH_Initialized != kSpchInitMarker) return;
    gRuleQueryCb = query;
    gRuleSetCb = set;
}

void SPCH_InitEventRuleCallback(SpchEventRuleCb eventRule) {
    if (gSPCH_Initialized == kSpchInitMarker) gEventRuleCb = eventRule;
}

void SPCH_InitReparmCallback(SpchReparmCb reparm) {
    if (gSPCH_Initialized == kSpchInitMarker) gReparmCb = reparm;
}

// Bytes per second. 22050 Hz at 16 bits is 44100 uncompressed, 4410 with kCompressionAdpcm10 and
// 12600 with kCompressionAdpcm7; other types get the uncompressed rate.
int SPCH_GetSampleDataRate(int sampleRate, int bitsPerSample, CompressionType compression) {
    const int rate = sampleRate * bitsPerSample / 8;
    if (compression == kCompressionAdpcm10) return rate / 10;
    if (compression == kCompressionAdpcm7) return rate * 2 / 7;
    return rate;
}

void* iSPCH_MemAlloc(unsigned size) { return gMemAlloc ? gMemAlloc(size) : nullptr; }
void iSPCH_MemFree(void* p) {
    if (gMemFree && p) gMemFree(p);
}

int SPCHEXT_gettick() {
    auto tick = reinterpret_cast<SpchTickSource>(gExtVecs[kSpchExtVecTick]);
    // Without a tick source the time stays at 0.
    return tick ? tick(0, gExtVecs) : 0;
}

// Gives hundredths of a second: 11025 bytes at 22050 bytes per second are 50. A rate of 0 gives 0
// and avoids the division.
int iSPCH_ConvertTime(int bytes) { return gDataRate ? bytes * 100 / gDataRate : 0; }

void iSPCH_ResetForTests() {
    gMemAlloc = nullptr;
    gMemFree = nullptr;
    gSPCH_Initialized = 0;
    gSampleRequestCb = nullptr;
    gRuleQueryCb = nullptr;
    gRuleSetCb = nullptr;
    gEventRuleCb = nullptr;
    gReparmCb = nullptr;
    for (void*& v : gExtVecs) v = nullptr;
    gVoxBanks = nullptr;
    gNumBanks = gBankCount = gUniqueBankHandle = 0;
    gClearCycle = 1;
    gAddEventStatus = gSPCHPlayStatus = 0;
    iSPCH_InitEventDat();
    iSPCH_InitInGame();
    // The blocks left by a test belong to its allocator, which may be gone.
    for (VoxQueueEntry& e : gVoxEvents.mEntries) e.mData = nullptr;
    iSPCH_InitEventQueue();
    iSPCH_InitSentenceChoice();
}

// ---- random draws ----------------------------------------------------------------

u32 iSPCH_NextRandom() {
    u32* s = seedX;
    const u32 old4 = s[4];
    s[4] += s[5];
    u32 c = s[4] < old4 ? 1 : 0;
    for (int i = 3; i >= 0; --i) {
        const u32 old = s[i];
        s[i] = s[i] + s[i + 1] + c;
        c = s[i] < old ? 1 : 0;
    }
    // Moves up to the next word only when this one wraps to 0. The step also gets a state of all
    // zeros moving, which the additions could not.
    for (int i = 5; i >= 0; --i)
        if (++s[i] != 0) break;
    return s[0];
}

void iSPCH_InitRandom(unsigned seed) {
    // Key 0xFFFF marks an empty slot; draws with key -1 are not recorded, so they do not collide
    // with it.
    for (SpchRandEntry& e : gRandArray) e = {0xFFFF, 0xFFFF};
    gRandArrayIndex = 0;
    // For a seed below 65536 this repeats it in both halves: 3 becomes 0x00030003.
    const u32 m = seed * 65537u;
    static constexpr u32 kOffsets[6] = {0xF22D0E56, 0x883126E9, 0xC624DD2F, 0x0702C49C, 0x9E353F7D, 0x6FDF3B64};
    for (int i = 0; i < 6; ++i) seedX[i] = m + kOffsets[i];
    // The remainder is signed, so the count runs from 1 to 63: seed 3 gives 32 - 3 = 29.
    const int warmUp = 32 - static_cast<s32>(m) % 32;
    for (int i = 0; i < warmUp; ++i) iSPCH_Rand(10, -1);
}

namespace {

// Scales the top 16 bits to 0..n-1: with n = 100, 0x8000 gives 50. The product must fit 32 bits,
// so n may not go beyond 65536.
u32 PlainDraw(int n) { return (static_cast<u32>(n) * (iSPCH_NextRandom() >> 16)) >> 16; }

// Position among the key's last `limit` draws (0: newest) at which v lies, or -1.
int RepeatPosition(u32 v, u16 key, int limit) {
    int seen = 0;
    for (int back = 0; back < kSpchRandHistory && seen < limit; ++back) {
        const SpchRandEntry& e = gRandArray[(gRandArrayIndex - back + kSpchRandHistory) % kSpchRandHistory];
        // Draws for other keys are passed over and do not use up the limit.
        if (e.mKey != key) continue;
        if (e.mValue == u16(v)) return seen;
        ++seen;
    }
    return -1;
}

} // namespace

// Draws from 0..n-1 while avoiding the key's last n/2 values, at most 10: with n = 6 the last
// three are avoided, with n = 1 none. After 32 tries that all repeat, it settles for the one used
// longest ago.
int iSPCH_Rand(int n, int key) {
    int limit = n / 2;
    if (limit > 10) limit = 10;
    u32 v = PlainDraw(n);
    // Key -1 neither reads nor writes the history.
    if (key == -1) return static_cast<int>(v);
    const u16 k = static_cast<u16>(key);
    u32 kept = v;
    int keptAt = -1;
    bool chosen = false;
    for (int draw = 0; draw < 32; ++draw) {
        if (draw) v = PlainDraw(n);
        const int p = RepeatPosition(v, k, limit);
        if (p < 0) {
            chosen = true;
            break;
        }
        if (p > keptAt) {
            keptAt = p;
            kept = v;
        }
    }
    if (!chosen) v = kept;
    // Advancing before writing keeps the index on the newest entry, where RepeatPosition starts.
    gRandArrayIndex = (gRandArrayIndex + 1) % kSpchRandHistory;
    gRandArray[gRandArrayIndex] = {u16(v), k};
    return static_cast<int>(v);
}

// ---- the bank table ----------------------------------------------------------------

int SPCH_GetBankPtrMemSize(int count) { return static_cast<int>(sizeof(VoxBankEntry)) * count; }

void SPCH_InitBankMem(int count, char* memory) {
    gVoxBanks = reinterpret_cast<VoxBankEntry*>(memory);
    gNumBanks = count;
    if (!memory) return;
    for (int i = 0; i < count; ++i) gVoxBanks[i] = VoxBankEntry{};
}

namespace {

// Orders by (bank id, sub-bank id), both unsigned.
int Compare(u32 bankA, u32 subA, u32 bankB, u32 subB) {
    if (bankA != bankB) return bankA < bankB ? -1 : 1;
    if (subA != subB) return subA < subB ? -1 : 1;
    return 0;
}

// First used entry not ordered below (bankId, sub); with `anySub` the first of that bank id.
int LowerBound(u32 bankId, u32 sub, bool anySub) {
    int lo = 0, hi = gBankCount;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const u8* h = gVoxBanks[mid].mHeader;
        const int c = anySub ? (BankId(h) < bankId ? -1 : 1) : Compare(BankId(h), SubBankId(h), bankId, sub);
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// A lower bound may point past the end or at a different bank, so the ids are checked again. The
// handle is written only on a match.
int Found(int index, u32 bankId, const u32* sub, int& handle) {
    if (index >= gBankCount) return -1;
    const u8* h = gVoxBanks[index].mHeader;
    if (!h || BankId(h) != bankId || (sub && SubBankId(h) != *sub)) return -1;
    handle = gVoxBanks[index].mHandle;
    return index;
}

} // namespace

int SPCH_AddBank(char* header, unsigned size) {
    if (!gVoxBanks) return -1;
    u8* h = reinterpret_cast<u8*>(header);
    if (!CheckBank(h, size, nullptr)) return -1;
    const u32 bankId = BankId(h), sub = SubBankId(h);
    const int index = LowerBound(bankId, sub, false);
    if (index < gBankCount) {
        const u8* at = gVoxBanks[index].mHeader;
        if (at && Compare(BankId(at), SubBankId(at), bankId, sub) == 0) return -1;
    }
    if (gBankCount >= gNumBanks || index >= gNumBanks) return -1;
    // Writes into the game's header, so it waits until the bank can no longer be refused.
    if (h[offsetof(VoxBankHdr, mCycleAndParms)] & kCycleBlockBit) iSPCH_SetCycleBits(h);
    // Shifts from the end to keep entries from being overwritten. Later banks change index here,
    // so only the handle names a bank for good.
    for (int i = gBankCount; i > index; --i) gVoxBanks[i] = gVoxBanks[i - 1];
    gVoxBanks[index] = {gUniqueBankHandle, size, h};
    ++gBankCount;
    return gUniqueBankHandle++;
}

int iSPCH_FindBank(unsigned short bankId, int& handle) {
    if (!gVoxBanks || gBankCount <= 0) return -1;
    return Found(LowerBound(bankId, 0, true), bankId, nullptr, handle);
}

int iSPCH_FindSubBank(unsigned short bankId, unsigned subBankId, int& handle) {
    if (!gVoxBanks || gBankCount <= 0) return -1;
    return Found(LowerBound(bankId, subBankId, false), bankId, &subBankId, handle);
}

int iSPCH_TestSubBankBounds(int index, int sub) {
    if (!gVoxBanks || index < 0 || index >= gBankCount || !gVoxBanks[index].mHeader) return 0;
    const VoxBankLayout l = BankLayout(gVoxBanks[index].mHeader);
    return l.mHasSubBanks && sub >= 0 && u32(sub) < l.mSubBanks;
}

// The table is sorted by id, not by handle, hence the plain scan.
int iSPCH_FindBankIndexFromHandle(int handle) {
    if (!gVoxBanks) return -1;
    for (int i = 0; i < gBankCount; ++i)
        if (gVoxBanks[i].mHeader && gVoxBanks[i].mHandle == handle) return i;
    return -1;
}

// ---- bank header accessors -------------------------------------------------------------

u8* BANKHDR_GetValidParmMask(u8* hdr) { return hdr + BankLayout(hdr).mMasks; }

u8* BANKHDR_GetCycleBitsAddr(u8* hdr) {
    // Offset 0 means the header has no such block.
    const u32 at = BankLayout(hdr).mCycle;
    return at ? hdr + at : nullptr;
}

u8* BANKHDR_GetSampleRepeatAddr(u8* hdr) {
    const u32 at = BankLayout(hdr).mHistory;
    return at ? hdr + at : nullptr;
}

u8* iSPCH_GetSampleParmAddr(u8* hdr, int i) {
    const VoxBankLayout l = BankLayout(hdr);
    if (i < 0 || u32(i) >= l.mSamples) return nullptr;
    // A record is 2 bytes followed by mParms parameter bytes: with 3 parameters, sample 2 has its
    // own at 2 * 5 + 2 = 12 into the table.
    return hdr + l.mSampleTable + u32(i) * (2 + l.mParms) + 2;
}

int iSPCH_GetSampleSizeData(u8* hdr, int i, unsigned* offset, unsigned* size) {
    const VoxBankLayout l = BankLayout(hdr);
    if (i < 0 || u32(i) >= l.mSamples) return 0;
    const u32 block = BlockSize(hdr);
    const u32 start = SampleStart(hdr, l, u32(i));
    // A sample ends where the next one starts, and the last at the data length. These are in
    // blocks: starts 10 and 14 with 2048-byte blocks give offset 20480 and size 8192.
    const u32 end = u32(i) + 1 < l.mSamples ? SampleStart(hdr, l, u32(i) + 1) : DataLength(hdr);
    // A sample table out of order would give a size that wraps: no such sample.
    if (end < start) return 0;
    *offset = start * block;
    *size = end * block - *offset;
    return 1;
}

int iSPCH_TestBit(const u8* bytes, int i) { return TestBit(bytes, u32(i)); }

// ---- repeat history and cycle groups ------------------------------------------------------

void iSPCHBank_AddToQueue(u8* hdr, int sample) {
    u8* q = BANKHDR_GetSampleRepeatAddr(hdr);
    if (!q) return;
    const u32 r = BankLayout(hdr).mRepeat;
    // q[0] is the next slot to write, and the r slots follow it. Only the low byte of the sample
    // number is kept.
    u32 w = q[0];
    if (w < r) q[1 + w] = u8(sample);
    if (++w >= r) w = 0;
    q[0] = u8(w);
}

int iSPCHBank_GetSampleTimeInQueue(u8* hdr, int sample) {
    const u8* q = BANKHDR_GetSampleRepeatAddr(hdr);
    if (!q) return 0;
    const int r = int(BankLayout(hdr).mRepeat);
    for (int step = 0; step < r; ++step) {
        // Walks back from the slot before the write position; the second modulo keeps it from
        // going negative. With r = 3 and q[0] = 1 the order is 0, 2, 1. The answer is 1 for the
        // newest and 0 for not found.
        const int at = ((int(q[0]) - 1 - step) % r + r) % r;
        if (q[1 + at] == u8(sample)) return step + 1;
    }
    return 0;
}

// Spreads the remainder over the first groups: 10 samples in 4 groups start at 0, 3, 6 and 8, and
// group 4 gives the end, 10. The group count must not be 0.
int iSPCH_GetStartSample(unsigned group, int sampleCount, int groupCount) {
    const unsigned q = unsigned(sampleCount) / unsigned(groupCount), r = unsigned(sampleCount) % unsigned(groupCount);
    return int(group <= r ? group * (q + 1) : r + group * q);
}

void iSPCH_SetCycleBits(u8* hdr) {
    u8* cycle = BANKHDR_GetCycleBitsAddr(hdr);
    // The first byte is the group count, so a 0 has to leave before the modulo; the bits start at
    // the byte after it.
    if (!cycle || !cycle[0]) return;
    const int n = cycle[0], samples = int(BankLayout(hdr).mSamples);
    const unsigned k = gGameNum % unsigned(n);
    const int end = iSPCH_GetStartSample(k + 1, samples, n);
    // Game number 6 with 4 groups picks group 2, so of 10 samples 6 and 7 are marked. With more
    // groups than samples the chosen group can be empty.
    for (int s = iSPCH_GetStartSample(k, samples, n); s < end && s < samples; ++s) SetBit(cycle + 1, u32(s));
}
