// Speech library set-up: start-up and its hooks, byte-time conversion, the
// random generator and keyed draws, the bank table and the per-sample bits of
// bank headers (cycle groups, repeat history, sample sizes).
#include "speech/library/spch_test_support.h"

#include <cstring>

namespace {

using namespace spchtest;
using kltools::SpeechBankDesc;

// Checks what the speech library needs before an event can play, mostly by comparing its globals
// and bank images with values worked out by hand. The plain tests set the globals themselves and
// call one function at a time. The SpeechBanks tests start from a fresh library and an empty table
// of 16 entries, which Start rebuilds when a case needs another game number or table. AddBank
// registers an image the test keeps, and the header checks then read that same image back through
// LastImage, so what registration writes into it shows up.
TEST(SpeechRates, DataRateAndTime) {
    struct Case {
        int compression, rate;
    } cases[] = {{1, 4410}, {2, 12600}, {0, 44100}, {3, 44100}};
    // 22050 samples of 16 bits make 44100 bytes a second. Type 1 is expected at a tenth of that,
    // 4410, and type 2 at two sevenths, 12600. Types 0 and 3 keep the full rate.
    for (const Case& c : cases)
        EXPECT_EQ(SPCH_GetSampleDataRate(22050, 16, CompressionType(c.compression)), c.rate) << c.compression;
    // The result counts hundredths of a second at the current rate: 4410 bytes at 4410 a second
    // give 100, and 441 give 10.
    gDataRate = 4410;
    EXPECT_EQ(iSPCH_ConvertTime(4410), 100);
    EXPECT_EQ(iSPCH_ConvertTime(441), 10);
    // A rate of zero has to answer 0 instead of dividing by it.
    gDataRate = 0;
    EXPECT_EQ(iSPCH_ConvertTime(4410), 0);
}

// Only the address of this stub matters: the test compares it with the stored callback pointer.
int QueryRule(EventSpec*, int, int, int) { return 1; }

TEST(SpeechInit, NeedsMemoryAndComesBeforeTheCallbacks) {
    iSPCH_ResetForTests();
    SPCH_InitRuleCallbacks(QueryRule, nullptr);
    EXPECT_EQ(gRuleQueryCb, nullptr) << "callbacks before start-up are not kept";
    // A marker value: the refused SPCH_Init is passed 5, so 77 surviving shows that it returned
    // before storing its arguments.
    gGameNum = 77;
    EXPECT_EQ(SPCH_Init(RecordRequest, 5, 4410), 0);
    EXPECT_EQ(gGameNum, 77u) << "a refused start changes nothing";
    EXPECT_NE(gSPCH_Initialized, kSpchInitMarker);

    // The same call as before now succeeds, so the memory callbacks are the one thing the first
    // attempt lacked.
    SPCH_SetMemCallbacks(Arena::Alloc, Arena::Free);
    EXPECT_EQ(SPCH_Init(RecordRequest, 5, 4410), 1);
    EXPECT_EQ(gSPCH_Initialized, kSpchInitMarker);
    SPCH_InitRuleCallbacks(QueryRule, nullptr);
    EXPECT_EQ(gRuleQueryCb, &QueryRule);
    EXPECT_EQ(SPCHEXT_gettick(), 0) << "no tick source";
    // Start-up leaves its marker and callbacks in globals, which would otherwise carry over into
    // the next test.
    iSPCH_ResetForTests();
}

TEST(SpeechRandom, GeneratorStepsWithItsCarries) {
    // In the second row the sums first fill the upper words with 0xFFFFFFFF, and the wrapping
    // increment then turns them to 0 one after another.
    struct Case {
        u32 before[6], after[6];
    } cases[] = {
        // s4 wraps: its carry moves into s3 and on through the sums.
        {{0, 0, 0, 0, 0xFFFFFFFF, 1}, {1, 1, 1, 1, 0, 2}},
        // s5's increment wraps and ripples up through every word.
        {{0, 0, 0, 0, 0, 0xFFFFFFFF}, {0, 0, 0, 0, 0, 0}},
        // Each word adds the one below it as just updated: s4 = 5 + 6, s3 = 4 + 11, ...
        {{1, 2, 3, 4, 5, 6}, {21, 20, 18, 15, 11, 7}},
    };
    for (const Case& c : cases) {
        std::memcpy(seedX, c.before, sizeof(seedX));
        // The value drawn is the top word after the update, not before it.
        EXPECT_EQ(iSPCH_NextRandom(), c.after[0]);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(seedX[i], c.after[i]) << i;
    }
}

// Builds the expected state by stepping the generator by hand, then compares all six words with
// what iSPCH_InitRandom leaves. Seed 0x8001 gives 0x80018001, negative as a signed number with
// remainder -31, hence 32 + 31 = 63 draws.
TEST(SpeechRandom, SeedingWarmsUpByTheSeed) {
    // m = seed x 65537; draws = 32 - (m as signed) % 32.
    struct Case {
        unsigned seed;
        int draws;
    } cases[] = {{0, 32}, {1, 31}, {0x8001, 63}};
    static constexpr u32 kOffsets[6] = {0xF22D0E56, 0x883126E9, 0xC624DD2F, 0x0702C49C, 0x9E353F7D, 0x6FDF3B64};
    for (const Case& c : cases) {
        u32 expect[6];
        for (int i = 0; i < 6; ++i) seedX[i] = c.seed * 65537u + kOffsets[i];
        for (int i = 0; i < c.draws; ++i) iSPCH_NextRandom();
        // The expected words are copied out first because iSPCH_InitRandom overwrites seedX.
        std::memcpy(expect, seedX, sizeof(expect));
        // A planted entry, so that the check for the empty key 0xFFFF cannot pass on a history
        // that was already clear.
        gRandArray[5] = {1, 1};
        iSPCH_InitRandom(c.seed);
        EXPECT_EQ(std::memcmp(seedX, expect, sizeof(expect)), 0) << c.seed;
        EXPECT_EQ(gRandArrayIndex, 0);
        EXPECT_EQ(gRandArray[5].mKey, 0xFFFF) << "the history is emptied";
    }
}

TEST(SpeechRandom, KeyedDrawsAvoidTheirKeysRecentValues) {
    iSPCH_InitRandom(3);
    for (int i = 0; i < 20; ++i) {
        // With a range of one, 0 is the only possible answer, so the rule against recent values
        // has to give way here.
        EXPECT_EQ(iSPCH_Rand(1, 9), 0);
        EXPECT_EQ(gRandArray[gRandArrayIndex].mKey, 9) << "a draw of one value is still recorded";
    }
    iSPCH_InitRandom(3);
    std::vector<int> seven;
    for (int i = 0; i < 300; ++i) {
        // Four values with the last two of the key barred leave at least two to choose from.
        const int v = iSPCH_Rand(4, 7);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 4);
        const size_t n = seven.size();
        if (n >= 1) {
            EXPECT_NE(v, seven[n - 1]) << i;
        }
        if (n >= 2) {
            EXPECT_NE(v, seven[n - 2]) << i;
        }
        seven.push_back(v);
        iSPCH_Rand(4, 8); // another key's draws neither block nor count
    }
    // A draw with key -1 stays in range but leaves no trace: neither the history nor its index may
    // move.
    SpchRandEntry before[kSpchRandHistory];
    std::memcpy(before, gRandArray, sizeof(before));
    const int index = gRandArrayIndex;
    for (int i = 0; i < 50; ++i) EXPECT_LT(iSPCH_Rand(4, -1), 4);
    EXPECT_EQ(gRandArrayIndex, index);
    EXPECT_EQ(std::memcmp(before, gRandArray, sizeof(before)), 0);
}

class SpeechBanks : public SpeechLibrary {};

// Two descriptors may share a bank id as long as the sub-bank id differs; the pair is what the
// table sorts by and what makes a duplicate.
SpeechBankDesc Pair(u16 id, u32 sub) {
    SpeechBankDesc b = Bank(id, 2);
    b.mSubBankId = sub;
    return b;
}

// Handles follow the order of adding while positions follow bank id, then sub-bank id. The bank
// added last, (3, 9), therefore has handle 2 but sits at index 0.
TEST_F(SpeechBanks, TableStaysOrderedAndRefusesDuplicates) {
    EXPECT_EQ(AddBank(Pair(5, 2)), 0);
    EXPECT_EQ(AddBank(Pair(5, 1)), 1);
    EXPECT_EQ(AddBank(Pair(3, 9)), 2);
    const struct {
        u32 bank, sub;
        int handle;
    } order[] = {{3, 9, 2}, {5, 1, 1}, {5, 2, 0}};
    ASSERT_EQ(gBankCount, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(SpchFormat::BankId(gVoxBanks[i].mHeader), order[i].bank);
        EXPECT_EQ(SpchFormat::SubBankId(gVoxBanks[i].mHeader), order[i].sub);
        EXPECT_EQ(gVoxBanks[i].mHandle, order[i].handle);
    }
    EXPECT_EQ(AddBank(Pair(5, 1)), -1);
    EXPECT_EQ(gBankCount, 3);
    EXPECT_EQ(AddBank(Pair(4, 0)), 3) << "a refused bank uses up no handle";

    // The table now reads (3,9), (4,0), (5,1), (5,2) with handles 2, 3, 1, 0. The find functions
    // return the index and pass the handle through the reference, so (5,2) gives index 3 and
    // handle 0.
    int handle = -7;
    EXPECT_EQ(iSPCH_FindSubBank(5, 2, handle), 3);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(iSPCH_FindBank(5, handle), 2) << "the first entry of the bank id";
    EXPECT_EQ(iSPCH_FindBank(6, handle), -1);
    EXPECT_EQ(iSPCH_FindSubBank(5, 3, handle), -1);
    EXPECT_EQ(iSPCH_FindBankIndexFromHandle(3), 1);
    EXPECT_EQ(iSPCH_FindBankIndexFromHandle(9), -1);
}

TEST_F(SpeechBanks, FullEmptyOrMissingTablesAndShortHeadersRefuse) {
    SPCH_InitBankMem(2, reinterpret_cast<char*>(mBankTable));
    EXPECT_EQ(AddBank(Pair(1, 0)), 0);
    EXPECT_EQ(AddBank(Pair(2, 0)), 1);
    // Bank 0 would sort to the front and bank 3 to the end, so a full table is tried at both
    // places of insertion.
    EXPECT_EQ(AddBank(Pair(0, 0)), -1) << "full";
    EXPECT_EQ(AddBank(Pair(3, 0)), -1) << "full";
    Start(0);
    SPCH_InitBankMem(0, reinterpret_cast<char*>(mBankTable));
    EXPECT_EQ(AddBank(Pair(1, 0)), -1) << "capacity 0";
    Start(0);
    SPCH_InitBankMem(0, nullptr);
    EXPECT_EQ(AddBank(Pair(1, 0)), -1) << "no table";
    int handle;
    EXPECT_EQ(iSPCH_FindBank(1, handle), -1);

    Start(0);
    std::vector<u8> image = kltools::WriteSpeechBank(Pair(1, 0));
    // One byte less than the header's end is refused and the exact length accepted. The second
    // call also shows that the refused one registered nothing, as it would then be a duplicate.
    const u32 needed = SpchFormat::BankLayout(image.data()).mEnd;
    EXPECT_EQ(SPCH_AddBank(reinterpret_cast<char*>(image.data()), needed - 1), -1);
    EXPECT_EQ(SPCH_AddBank(reinterpret_cast<char*>(image.data()), needed), 0);
}

TEST_F(SpeechBanks, SubBankBounds) {
    SpeechBankDesc b = Bank(1, 2);
    b.mSubBankCount = 3;
    AddBank(b);
    AddBank(Bank(2, 2));
    const struct {
        int index, sub, ok;
    } cases[] = {{0, 0, 1}, {0, 2, 1}, {0, 3, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {2, 0, 0}};
    // Bank 0 has sub-banks 0 to 2. Bank 1 keeps the default count, for which even sub-bank 0 is
    // out of bounds, and indices -1 and 2 lie outside the table of two.
    for (const auto& c : cases) EXPECT_EQ(iSPCH_TestSubBankBounds(c.index, c.sub), c.ok) << c.index << " " << c.sub;
}

// The group is the game number modulo the group count, so game 4 with 3 groups gives 1. Ten
// samples split into 4, 3 and 3, the first group taking the extra one.
TEST_F(SpeechBanks, CycleGroupOfTheGameNumberIsSet) {
    struct Case {
        unsigned game;
        u8 groups;
        std::vector<u8> preset, set;
    } cases[] = {
        {4, 3, {}, {4, 5, 6}},    // k = 1 of groups 0-3, 4-6, 7-9
        {3, 3, {}, {0, 1, 2, 3}}, // k = 0: the larger first group
        {5, 3, {1}, {1, 7, 8, 9}}, // bits the file holds stay
        {4, 0, {2}, {2}},         // no groups: nothing set
    };
    for (const Case& c : cases) {
        Start(c.game);
        SpeechBankDesc b = Bank(1, 10);
        b.mCycleBlock = true;
        b.mCycleGroups = c.groups;
        b.mCycleBitsSet = c.preset;
        ASSERT_EQ(AddBank(b), 0);
        u8* bits = BANKHDR_GetCycleBitsAddr(LastImage());
        ASSERT_NE(bits, nullptr);
        std::vector<u8> set;
        // The sample bits begin one byte after the address returned, hence the + 1.
        for (int s = 0; s < 10; ++s)
            if (iSPCH_TestBit(bits + 1, s)) set.push_back(u8(s));
        EXPECT_EQ(set, c.set) << "game " << c.game;
    }
    // The group number just past the last one gives the sample count, which serves as the end of
    // the last group.
    EXPECT_EQ(iSPCH_GetStartSample(3, 10, 3), 10);
}

TEST_F(SpeechBanks, RepeatHistoryRingAndTimes) {
    SpeechBankDesc b = Bank(1, 12);
    b.mRepeatLength = 3;
    AddBank(b);
    u8* hdr = LastImage();
    // Three slots take 7, 8 and 9, then 10 overwrites 7 and the write index in the first byte
    // stands at 1. Time counts back from the newest: 10 is 1, 8 is 3, and the lost 7 is 0.
    for (int s : {7, 8, 9, 10}) iSPCHBank_AddToQueue(hdr, s);
    const u8* q = BANKHDR_GetSampleRepeatAddr(hdr);
    EXPECT_EQ(q[0], 1);
    EXPECT_EQ(std::vector<u8>(q + 1, q + 4), (std::vector<u8>{10, 8, 9}));
    const struct {
        int sample, time;
    } times[] = {{10, 1}, {9, 2}, {8, 3}, {7, 0}};
    for (const auto& t : times) EXPECT_EQ(iSPCHBank_GetSampleTimeInQueue(hdr, t.sample), t.time) << t.sample;

    // A write index the file holds beyond the ring is put back to its start.
    SpeechBankDesc odd = Bank(2, 4);
    odd.mRepeatLength = 2;
    odd.mRepeatWriteIndex = 9;
    odd.mRepeatEntries = {1, 2};
    AddBank(odd);
    EXPECT_EQ(iSPCHBank_GetSampleTimeInQueue(LastImage(), 2), 2);
    iSPCHBank_AddToQueue(LastImage(), 3);
    EXPECT_EQ(BANKHDR_GetSampleRepeatAddr(LastImage())[0], 0);

    AddBank(Bank(3, 4)); // no history: nothing is kept, nothing has been heard
    iSPCHBank_AddToQueue(LastImage(), 1);
    EXPECT_EQ(BANKHDR_GetSampleRepeatAddr(LastImage()), nullptr);
    EXPECT_EQ(iSPCHBank_GetSampleTimeInQueue(LastImage(), 1), 0);
}

TEST_F(SpeechBanks, SampleSizesFromTheStartBlocks) {
    SpeechBankDesc b = Bank(1, 3);
    b.mBlockSizeCode = 1; // 512-byte blocks
    b.mSamples[0].mStartBlock = 0;
    b.mSamples[1].mStartBlock = 3;
    b.mSamples[2].mStartBlock = 5;
    // A size is the distance to the next start block, and the last sample runs to the data length:
    // (9 - 5) x 512 = 2048.
    b.mDataLength = 9;
    AddBank(b);
    const struct {
        int sample, ok;
        unsigned offset, size;
    } cases[] = {{0, 1, 0, 1536}, {1, 1, 1536, 1024}, {2, 1, 2560, 2048}, {3, 0, 0, 0}, {-1, 0, 0, 0}};
    for (const auto& c : cases) {
        unsigned offset = 0, size = 0;
        EXPECT_EQ(iSPCH_GetSampleSizeData(LastImage(), c.sample, &offset, &size), c.ok) << c.sample;
        EXPECT_EQ(offset, c.offset) << c.sample;
        EXPECT_EQ(size, c.size) << c.sample;
    }
    EXPECT_EQ(iSPCH_GetSampleParmAddr(LastImage(), 3), nullptr);
    // A start block behind its predecessor's would give a size that wraps.
    b.mBankId = 2;
    // Sample 2 still starts at block 5, so the distance for sample 1 would be 5 - 6.
    b.mSamples[1].mStartBlock = 6;
    AddBank(b);
    unsigned offset, size;
    EXPECT_EQ(iSPCH_GetSampleSizeData(LastImage(), 1, &offset, &size), 0);
}

} // namespace
