// Bank headers and event databases from the tools/ writers: they check whole,
// every cut short of their content fails, and each corrupt field gives its
// fault. Images sit at the end of their buffer so an over-read trips the
// sanitizer.
#include "speech/library/spch_test_support.h"

#include <cstring>
#include <string>

namespace {

using namespace spchtest;
using namespace SpchFormat;

// Builds a bank and an event database with their optional blocks filled in, then checks them
// unchanged, shortened and with single fields overwritten. FullBank and FullDb describe the
// images, the kltools writers turn them into bytes, and CheckDb supplies the scratch storage that
// CheckEventDb needs. The corruption tests work on a fresh copy for each case, so one case cannot
// affect the next.
kltools::SpeechBankDesc FullBank() {
    kltools::SpeechBankDesc b = Bank(3, 11);
    b.mParmCount = 3;
    for (auto& s : b.mSamples) s.mParms = {1, 2, 3};
    b.mCycleBlock = true;
    b.mCycleGroups = 2;
    b.mRepeatLength = 4;
    b.mSubBankCount = 5;
    b.mAvailable = {{0, 0}, {10, 4}};
    return b;
}

// The first event carries rules, context data, a follow list and a phrase with two items, so each
// branch of the walk has something to read. The second has little more than an id and a function
// name. Both need names because subscriptions are on.
kltools::SpeechEventDbDesc FullDb() {
    kltools::SpeechEventDbDesc d;
    d.mDatId = 1;
    d.mGlobals = {0, 0, 0};
    d.mSubscriptions = true;
    kltools::SpeechEventDesc e = Event(7, 2, {Sentence({3, 3}), Sentence({3})});
    e.mRules = {{1, 1, 0}};
    e.mContextItems = {1};
    e.mSentences[0].mContextFlags = {1};
    e.mContextMaskBlock = true;
    e.mFollowList = true;
    e.mFollow = {7, 8};
    e.mSentences[0].mPhrases[0].mItems = {{}, {}};
    e.mFunctionName = "SayFirst";
    kltools::SpeechEventDesc f = Event(8);
    f.mFunctionName = "SaySecond";
    d.mEvents = {e, f};
    return d;
}

// Scratch is sized from the size under test, not from the full image, because CheckEventDb clears
// EventDbScratchBytes(size) bytes of it.
bool CheckDb(const u8* db, u32 size, DataFault* fault) {
    std::vector<u8> scratch(EventDbScratchBytes(size));
    return CheckEventDb(db, size, scratch.data(), fault);
}

// The image at the end of a buffer of its own size.
struct AtEnd {
    explicit AtEnd(const std::vector<u8>& image, size_t size) : mBuffer(image.begin(), image.begin() + long(size)) {}
    u8* Data() { return mBuffer.data(); }
    std::vector<u8> mBuffer;
};

TEST(SpeechFormats, BankHeaderChecksWholeAndFailsEveryCut) {
    const std::vector<u8> image = kltools::WriteSpeechBank(FullBank());
    const VoxBankLayout l = BankLayout(image.data());
    // Worked through for 11 samples: 16 + 55 = 71 rounds up to 72 for the masks, then the cycle
    // block is at 84, the history at 87, the availability data at 92 and the end at 99.
    EXPECT_EQ(l.mMasks, Align4(16 + 11 * 5));
    EXPECT_EQ(l.mCycle, l.mMasks + 12);
    EXPECT_EQ(l.mHistory, l.mCycle + 1 + 2);
    EXPECT_EQ(l.mAvailability, l.mHistory + 1 + 4);
    EXPECT_EQ(l.mEnd, l.mAvailability + 7);
    DataFault fault;
    EXPECT_TRUE(CheckBank(image.data(), u32(image.size()), &fault)) << fault.mText;
    for (u32 cut = 0; cut < l.mEnd; ++cut) {
        AtEnd at(image, cut);
        DataFault f;
        // A cut of 0 uses the image's own pointer, because an empty vector may return null and the
        // test would then meet the null check instead of the size check.
        EXPECT_FALSE(CheckBank(cut ? at.Data() : image.data(), cut, &f)) << cut;
        EXPECT_TRUE(f.Failed());
    }
    EXPECT_EQ(BankId(image.data()), 3u);
    // Each sample has 1 as its first parameter, so the first mask has just bit 1 set.
    EXPECT_EQ(Be32(image.data() + l.mMasks), 1u << 1);
}

TEST(SpeechFormats, CorruptBankFieldsNameTheirFault) {
    const std::vector<u8> image = kltools::WriteSpeechBank(FullBank());
    const struct {
        size_t at;
        u8 value;
        const char* fault;
    } cases[] = {
        {offsetof(VoxBankHdr, mSampleCount), 255, "needs"},
        {offsetof(VoxBankHdr, mCycleAndParms), 0xFF, "needs"},
        {offsetof(VoxBankHdr, mSubBankCount), 0xF0, "needs"},
        {offsetof(VoxBankHdr, mRepeatLength), 200, "needs"},
    };
    // Each value enlarges the computed layout past the image: 255 samples at 5 bytes take 16 +
    // 1275 = 1291 bytes for the header and sample table alone.
    for (const auto& c : cases) {
        std::vector<u8> bad = image;
        bad[c.at] = c.value;
        DataFault f;
        EXPECT_FALSE(CheckBank(bad.data(), u32(bad.size()), &f)) << c.at;
        EXPECT_NE(std::string(f.mText).find(c.fault), std::string::npos) << f.mText;
    }
}

TEST(SpeechFormats, EventDatabaseChecksWholeAndFailsEveryCutOfItsContent) {
    const std::vector<u8> image = kltools::WriteSpeechEventDb(FullDb());
    const u32 records = Be32(DbHdr(image.data()).mCsisOffset);
    // The last bytes the check reads are the names, after two 32-byte records. sizeof counts the
    // terminators, so they add 9 + 10 = 19 bytes.
    const u32 content = records + 2 * 32 + u32(sizeof("SayFirst") + sizeof("SaySecond"));
    DataFault fault;
    ASSERT_TRUE(CheckDb(image.data(), u32(image.size()), &fault)) << fault.mText;
    for (u32 cut = 0; cut < image.size(); ++cut) {
        AtEnd at(image, cut);
        DataFault f;
        // Bytes after the content are padding the check does not read, so a cut at or above
        // content must still pass, while one byte less loses the last name's terminator.
        EXPECT_EQ(CheckDb(cut ? at.Data() : image.data(), cut, &f), cut >= content) << cut << ": " << f.mText;
    }
}

TEST(SpeechFormats, CorruptDatabaseFieldsNameTheirFault) {
    const std::vector<u8> image = kltools::WriteSpeechEventDb(FullDb());
    const u8* db = image.data();
    // Offsets are taken from the intact image, so each case hits its field whatever the writer's
    // layout.
    const u32 event = EventOffset(db, 0);
    const VoxEventLayout el = EventLayout(db + event);
    const u32 sentence = event + SentenceOffset(db + event, 0);
    const u32 phrase = sentence + PhraseOffset(db + sentence, 0);
    const u32 records = Be32(DbHdr(db).mCsisOffset);
    // Each case is meant to get past the earlier checks and fail at its own: subscription offset
    // 0xFFF0 is a multiple of 4, so it passes the alignment test and fails on bounds. The two
    // overlap cases stay in bounds, and only the second walk can report them.
    const struct {
        size_t at;
        std::vector<u8> bytes;
        const char* fault;
    } cases[] = {
        {0, {2}, "not an event database"},
        {offsetof(VoxEventDbHdr, mEventCount), {0x7F, 0xFF}, "event table"},
        {offsetof(VoxEventDbHdr, mGlobalCount), {0xFF}, "event table"},
        {sizeof(VoxEventDbHdr), {0xFF, 0xF0}, "event"},
        {event + offsetof(VoxEventHdr, mSentenceCount), {0xFF}, "event blocks"},
        {event + offsetof(VoxEventHdr, mRuleCount), {0xFF}, "event blocks"},
        {event + el.mFollow, {0xFF}, "follow list"},
        {event + u32(sizeof(VoxEventHdr)), {0x7F, 0xFF}, "sentence"},
        {sentence + offsetof(VoxSentenceHdr, mLocalCount), {0xFF}, "sentence"},
        {sentence + u32(sizeof(VoxSentenceHdr)), {0xFF}, "phrase"},
        {phrase + offsetof(VoxPhraseHdr, mItemCount), {0x7F}, "phrase items"},
        {offsetof(VoxEventDbHdr, mCsisOffset) + 3, {u8(records + 2)}, "unaligned"},
        {offsetof(VoxEventDbHdr, mCsisOffset), {0, 0, 0xFF, 0xF0}, "subscription records"},
        {records, {0, 0, 0x7F, 0}, "function name"},
        // Bytes the library writes laid over layout it reads: a local word on the
        // sentence's first phrase, match parameters on the first event.
        {sentence + offsetof(VoxSentenceHdr, mLocalCount), {1}, "phrase items overlaps"},
        {offsetof(VoxEventDbHdr, mGlobalCount), {8}, "event blocks overlaps"},
    };
    for (const auto& c : cases) {
        std::vector<u8> bad = image;
        std::memcpy(&bad[c.at], c.bytes.data(), c.bytes.size());
        DataFault f;
        EXPECT_FALSE(CheckDb(bad.data(), u32(bad.size()), &f)) << c.fault;
        // Matching part of the text leaves out the offsets and sizes in the message, but still
        // shows that the expected check failed and not another one.
        EXPECT_NE(std::string(f.mText).find(c.fault), std::string::npos) << c.fault << ": " << f.mText;
    }
}

} // namespace
