// Sentence choice and playback requests: weights and chances, the repeat
// limit, repeat history and cycle bits, global and local match parameters,
// phrase and context limits, rule masks, and what a sample request carries.
#include "speech/library/spch_test_support.h"

#include <algorithm>

namespace {

using namespace spchtest;
using kltools::SpeechBankDesc;
using kltools::SpeechEventDbDesc;
using kltools::SpeechEventDesc;
using kltools::SpeechItemDesc;
using kltools::SpeechPhraseDesc;
using kltools::SpeechSentenceDesc;
using namespace SpchFormat;

// Fixture for the choose-then-play cycle. AddEvents registers a database under dat id 2, Choose
// builds a data block and returns whether a sentence was found, and PlayedBlocks plays that choice
// and reports which samples were requested. Banks and events go in before Choose, and playing uses
// the choice up, so a second play needs a new Choose.
class SpeechChoice : public SpeechLibrary {
protected:
    void AddEvents(std::vector<SpeechEventDesc> events, std::vector<u8> globals = {}) {
        SpeechEventDbDesc d;
        // Must agree with the 2 in Choose's EventWord and in the event specs built by the tests.
        d.mDatId = 2;
        d.mGlobals = std::move(globals);
        d.mEvents = std::move(events);
        // A failing ASSERT leaves just this helper, not the calling test, so the test would run on
        // with mDb not updated.
        ASSERT_EQ(AddDb(d, 0), 1);
        mDb = LastImage();
    }
    // Chooses for a data block of the event (the event word plus its parameters).
    int Choose(u16 event, std::vector<u32> parms = {}) {
        mData = {EventWord(2, event)};
        mData.insert(mData.end(), parms.begin(), parms.end());
        // Words a test leaves out read as 0. The block holds the event word and seven parameters;
        // an eighth would be cut off.
        mData.resize(8, 0);
        return iSPCH_ChooseSentence(mData.data());
    }
    // Plays what was chosen; the samples requested, by their offsets' start blocks.
    std::vector<int> PlayedBlocks() {
        gRequests.clear();
        iSPCH_PlayChosen(0);
        std::vector<int> blocks;
        // Holds for banks with 256-byte blocks: offset 512 is block 2. With 512-byte blocks the
        // numbers would come out doubled.
        for (const auto& r : gRequests) blocks.push_back(r.mOffset / 256);
        return blocks;
    }
    u8* mDb = nullptr;
    std::vector<u32> mData;
};

TEST(SpeechWeights, CodesDecode) {
    // The values fit a weight made of the low five bits shifted left by twice the top three: 0x21
    // gives 1 << 2 = 4, 0xFF gives 31 << 14 = 507904. With the low bits zero, as in 0x20 and 0xE0,
    // the weight is 0 whatever the shift.
    const struct {
        u8 code;
        int weight;
    } cases[] = {{0x21, 4}, {0x03, 3}, {0xFF, 507904}, {0x20, 0}, {0x01, 1}, {0xE0, 0}};
    for (const auto& c : cases) EXPECT_EQ(iSPCH_DecodeWeight(c.code), c.weight) << int(c.code);
}

TEST_F(SpeechChoice, WeightlessSentencesComeBehindAllWeightedOnes) {
    AddBank(Bank(1, 4));
    SpeechSentenceDesc none = Sentence({1}), some = Sentence({1});
    none.mWeightCode = 0x20;
    some.mWeightCode = 0x21;
    AddEvents({Event(1, 1, {none, none, some})});
    // The weighted sentence stands last, so a choice by position would fail at once; the repeats
    // keep a single lucky draw from passing.
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(Choose(1), 1);
        EXPECT_EQ(gEventChoice[0].mSentenceIndex, 2);
    }
}

TEST_F(SpeechChoice, ChanceZeroNeverQualifiesAndHundredAlwaysPasses) {
    AddBank(Bank(1, 4));
    for (u8 chance : {u8(0), u8(100)}) {
        SpeechSentenceDesc s = Sentence({1});
        s.mChance = chance;
        Start(chance);
        AddBank(Bank(1, 4));
        AddEvents({Event(1, 1, {s})});
        // Many tries because the chance is a percentage: a bound off by one percent would show in
        // only about two of 200 draws on average.
        for (int i = 0; i < 200; ++i) ASSERT_EQ(Choose(1), chance ? 1 : 0) << int(chance);
    }
}

TEST_F(SpeechChoice, RepeatLimitOneNeverSaysAnEventTwiceInARow) {
    AddBank(Bank(1, 4));
    SpeechEventDesc limited = Event(1);
    limited.mRepeatLimit = 1;
    AddEvents({limited, Event(2)});
    ASSERT_EQ(Choose(1), 1);
    // Plays count towards the limit, so the event has to be played, not just chosen, before the
    // next Choose can fail.
    EXPECT_EQ(iSPCH_PlayChosen(0), 1);
    EXPECT_EQ(Choose(1), 0);
    ASSERT_EQ(Choose(2), 1);
    iSPCH_PlayChosen(0);
    EXPECT_EQ(Choose(1), 1) << "another event in between resets the count";
    // Through the queue: the second raise finds no sentence and is dropped.
    iSPCH_PlayChosen(0);
    // Event 1 has just been played and is at its limit again. The raise is still accepted; the
    // limit takes effect in SPCH_Play, which leaves the queue empty instead of keeping the event
    // for later.
    ASSERT_EQ(SPCH_AddEventV(int(EventWord(2, 1)), 1, 0u), 1);
    EXPECT_EQ(SPCH_Play(0), 0);
    EXPECT_EQ(gVoxEvents.mCount[0], 0);
}

TEST_F(SpeechChoice, HeardSamplesPlayOldestFirstButNeverWithTheirCycleBitClear) {
    struct Case {
        bool cycle;
        std::vector<int> played; // start blocks over three plays
    } cases[] = {
        {false, {0, 1, 2}},   // all in the history {0, 1, 2}: the longest ago each time
        {true, {1, 2, 1}},    // sample 0's cycle bit is clear: of 1 and 2 the longer ago each time
    };
    for (const Case& c : cases) {
        Start(0);
        SpeechBankDesc b = Bank(1, 3);
        b.mRepeatLength = 3;
        // Oldest first. Without cycle bits, playing 0 turns the history into {1, 2, 0}, so 1 is
        // next. With sample 0 barred, playing 1 gives {0, 2, 1}, then 2 gives {0, 1, 2}, and 1
        // comes round again.
        b.mRepeatEntries = {0, 1, 2};
        if (c.cycle) {
            b.mCycleBlock = true;
            b.mCycleGroups = 1;
        }
        AddBank(b);
        u8* hdr = LastImage();
        if (c.cycle) {
            gClearCycle = 0; // keep bits after plays, so only the cleared one is out
            ClearBit(BANKHDR_GetCycleBitsAddr(hdr) + 1, 0);
        }
        AddEvents({Event(1)});
        std::vector<int> played;
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(Choose(1), 1);
            for (int blk : PlayedBlocks()) played.push_back(blk);
        }
        EXPECT_EQ(played, c.played) << c.cycle;
    }
}

TEST_F(SpeechChoice, PlayingClearsTheCycleBitUntilTheGroupIsUsedUp) {
    SpeechBankDesc b = Bank(1, 3);
    b.mCycleBlock = true;
    b.mCycleGroups = 1;
    AddBank(b);
    AddEvents({Event(1)});
    std::vector<int> played;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(Choose(1), 1);
        for (int blk : PlayedBlocks()) played.push_back(blk);
    }
    // The order within the group is left open, so the samples are compared sorted; a repeat such
    // as {0, 0, 2} would still fail.
    std::sort(played.begin(), played.end());
    EXPECT_EQ(played, (std::vector<int>{0, 1, 2})) << "each sample of the group once";
    EXPECT_EQ(Choose(1), 0) << "the group is used up";
}

// Event 1 posts global parameter 0 from its sample's value; event 2 needs it.
TEST_F(SpeechChoice, GlobalMatchesFailUntilASentencePostsThem) {
    AddBank(Bank(1, 3, {4, 6, 9}));
    // The values run opposite to bank 1's, so a match needs a different sample number: 4 comes
    // from sample 0 there and sample 2 here.
    AddBank(Bank(2, 3, {9, 6, 4}));
    SpeechSentenceDesc post = Sentence({1}), match = Sentence({2});
    // The full value mask rules out no value, kNone means no rule, and the final 0 has bit 7
    // clear, which makes it global parameter 0 and not a local word.
    post.mPhrases[0].mItems = {{0xFFFFFFFFu, kSourcePost, kNone, 0}};
    match.mPhrases[0].mItems = {{0xFFFFFFFFu, kSourceMatch, kNone, 0}};
    AddEvents({Event(1, 1, {post}), Event(2, 1, {match})}, {0});
    const EventSpec eventKey = SPCH_MakeEventSpec(0, 2, 1);
    u8* globals;
    unsigned count;
    ASSERT_EQ(iSPCH_GetGlobalMatchParmsArray(&eventKey, &globals, &count), 1);
    EXPECT_EQ(Choose(2), 0) << "cleared at registration";
    for (int round = 0; round < 4; ++round) {
        ASSERT_EQ(Choose(1), 1);
        // Read before the sentence is played: the value is posted by the choice itself, not by
        // playback.
        const u8 posted = globals[0];
        const int first = PlayedBlocks().at(0);
        EXPECT_EQ(posted, (std::vector<u8>{4, 6, 9})[size_t(first)]);
        ASSERT_EQ(Choose(2), 1);
        const int second = PlayedBlocks().at(0);
        EXPECT_EQ((std::vector<u8>{9, 6, 4})[size_t(second)], posted);
        // Without this the value posted in this round would still satisfy event 2, and the next
        // round would not start from an unset parameter.
        SPCH_ClearMatchParmSettings(0);
        EXPECT_EQ(globals[0], 0xFF);
        EXPECT_EQ(Choose(2), 0);
    }
}

// Phrase 1's samples post local words 0 and 1; phrase 2's must match both.
TEST_F(SpeechChoice, LocalMatchSearchTriesEveryPairBeforeItFails) {
    struct Case {
        std::vector<std::vector<u8>> second; // phrase 2's samples' (word 0, word 1) values
        int result;
        int secondSample;
    } cases[] = {
        {{{3, 2}, {5, 1}}, 0, -1}, // (3,1)/(5,2) against (3,2)/(5,1): no pair agrees
        {{{3, 2}, {5, 2}}, 1, 1},  // only (5,2) with (5,2)
    };
    for (const Case& c : cases) {
        for (unsigned game = 0; game < 6; ++game) {
            Start(game);
            SpeechBankDesc a = Bank(1, 2), b = Bank(2, 2);
            a.mParmCount = b.mParmCount = 2;
            // In the failing case every pair agrees in exactly one word: (3,1) shares 3 with (3,2)
            // and 1 with (5,1). A search that compared one word, or mixed words from different
            // samples, would wrongly succeed.
            a.mSamples = {{0, {3, 1}}, {1, {5, 2}}};
            b.mSamples = {{0, c.second[0]}, {1, c.second[1]}};
            AddBank(a);
            AddBank(b);
            SpeechSentenceDesc s = Sentence({1, 2});
            s.mLocalCount = 2;
            // In 0x80 and 0x81 bit 7 marks a local word and the low bits number it, so mLocalCount
            // has to cover words 0 and 1.
            s.mPhrases[0].mItems = {{0xFFFFFFFFu, kSourcePost, kNone, 0x80}, {0xFFFFFFFFu, kSourcePost, kNone, 0x81}};
            s.mPhrases[1].mItems = {{0xFFFFFFFFu, kSourceMatch, kNone, 0x80}, {0xFFFFFFFFu, kSourceMatch, kNone, 0x81}};
            AddEvents({Event(1, 1, {s})});
            ASSERT_EQ(Choose(1), c.result) << game;
            if (c.result) {
                // Sample 0 posts (3,1), which nothing in phrase 2 matches, so a search that begins
                // with it has to go back and post sample 1's values instead.
                EXPECT_EQ(gEventChoice[0].mPicks[0].mSample, 1) << game;
                EXPECT_EQ(gEventChoice[0].mPicks[1].mSample, c.secondSample) << game;
            }
        }
    }
}

TEST_F(SpeechChoice, PhraseCountAndSentenceTypeLimits) {
    AddBank(Bank(1, 4));
    struct Case {
        int phrases, type, chosen;
    } cases[] = {{12, 0, 1}, {13, 0, 0}, {20, 0, 0}, {1, 2, 1}, {1, 1, 0}, {1, 3, 0}};
    u16 id = 1;
    std::vector<SpeechEventDesc> events;
    for (const Case& c : cases) {
        // The header's six-bit phrase count can store 13 or 20, so the limit of kMaxPhrases, 12,
        // has to be enforced when choosing.
        SpeechSentenceDesc s = Sentence(std::vector<u16>(size_t(c.phrases), 1));
        s.mType = u8(c.type);
        events.push_back(Event(id++, 1, {s}));
    }
    AddEvents(events);
    id = 1;
    for (const Case& c : cases) {
        EXPECT_EQ(Choose(id), c.chosen) << c.phrases << " phrases, type " << c.type;
        if (c.chosen) {
            // The result counts the phrases played.
            EXPECT_EQ(iSPCH_PlayChosen(0), c.phrases);
        }
        ++id;
    }
}

TEST_F(SpeechChoice, ContextMaskCodes) {
    AddBank(Bank(1, 4));
    // Codes: word 1 code 2 (set unless -1), word 2 code 1 (set unless 0), word 3 code 0.
    SpeechEventDesc e = Event(1, 1, {Sentence({1}), Sentence({1}), Sentence({1}), Sentence({1})});
    e.mParmCount = 3;
    e.mContextMaskBlock = true;
    // Two bits per data word, lowest first: word 1 has 2 in bits 0-1, word 2 has 1 in bits 2-3,
    // word 3 has 0, for a total of 6.
    e.mContextCodes = 2 | 1 << 2;
    for (u16 k = 0; k < 4; ++k) e.mSentences[k].mExpectedMask = k; // sentence k expects mask k
    AddEvents({e});
    const struct {
        u32 w1, w2, w3;
        int sentence;
    } cases[] = {{0xFFFFFFFFu, 0, 5, 0}, {0, 0, 0, 1}, {0xFFFFFFFFu, 7, 0, 2}, {3, 7, 0, 3}};
    for (const auto& c : cases) {
        // Word 1 supplies mask bit 0 and word 2 bit 1. For {0xFFFFFFFF, 7, 0} word 1 is -1 and
        // leaves its bit clear while 7 sets bit 1, so the mask is 2 and sentence 2 wins. Word 3's
        // 5 adds nothing under code 0.
        ASSERT_EQ(Choose(1, {c.w1, c.w2, c.w3}), 1);
        EXPECT_EQ(gEventChoice[0].mSentenceIndex, c.sentence) << c.w1 << " " << c.w2;
    }
}

int gAnswers[3];
// Answers from gAnswers by rule id, so the ids in a test's rule table must stay within 0 to 2.
int AnswerRule(EventSpec*, int ruleId, int, int) { return gAnswers[ruleId]; }

TEST_F(SpeechChoice, RuleAnswersMustAgreeWithTheSentencesMasks) {
    AddBank(Bank(1, 4));
    // Sentence 0 wants rule 0 true; sentence 1 wants rule 0 false and rule 1 true.
    SpeechEventDesc e = Event(1, 1, {Sentence({1}), Sentence({1})});
    e.mRules = {{0, 0, 0}, {1, 1, 0}};
    // Rule 0 is the top bit and rule 1 the next one down. A rule whose care bit is clear is
    // ignored, which is why answers {1, 1} still pick sentence 0.
    e.mSentences[0].mRuleValues = 0x80000000u;
    e.mSentences[0].mRuleCare = 0x80000000u;
    e.mSentences[1].mRuleValues = 0x40000000u;
    e.mSentences[1].mRuleCare = 0xC0000000u;
    AddEvents({e});
    SPCH_InitRuleCallbacks(AnswerRule, nullptr);
    const struct {
        int rule0, rule1;
        int result, sentence;
    } cases[] = {{1, 0, 1, 0}, {0, 1, 1, 1}, {0, 0, 0, -1}, {-1, 1, 1, -2}, {1, 1, 1, 0}};
    for (const auto& c : cases) {
        gAnswers[0] = c.rule0;
        gAnswers[1] = c.rule1;
        ASSERT_EQ(Choose(1), c.result) << c.rule0 << " " << c.rule1;
        // Negative entries skip the index check: -1 where nothing is chosen, -2 where rule 0
        // answers -1 and the test asks just that some sentence is found.
        if (c.sentence >= 0) {
            EXPECT_EQ(gEventChoice[0].mSentenceIndex, c.sentence) << c.rule0 << " " << c.rule1;
        }
    }
}

TEST_F(SpeechChoice, SampleRequestCarriesTheSubBanksOffsetAndSize) {
    SpeechBankDesc b = Bank(1, 3);
    b.mBlockSizeCode = 1; // 512-byte blocks
    b.mSamples = {{0, {0}}, {3, {0}}, {5, {0}}};
    b.mDataLength = 10;
    b.mSubBankId = 77;
    b.mSubBankCount = 4;
    // Sample 1 is present in sub-bank 2 and nothing else is present, so choosing sub-bank 2 leaves
    // one possible sample.
    b.mAvailable = {{1, 2}};
    AddBank(b);
    SpeechSentenceDesc s = Sentence({1});
    s.mPhrases[0].mBankMode = kBankBySubBankNumber;
    // Data word 1, the first after the event word, gives the sub-bank number. With four sub-banks
    // the numbers run from 0 to 3.
    s.mPhrases[0].mParmIndex = 1;
    SpeechEventDesc e = Event(1, 1, {s});
    e.mFlags = kEventPlayAtOnce;
    AddEvents({e});
    EXPECT_EQ(Choose(1, {4}), 0) << "no sub-bank 4";
    EXPECT_EQ(Choose(1, {1}), 0) << "sub-bank 1 holds none of the samples";
    ASSERT_EQ(Choose(1, {2}), 1);
    gRequests.clear();
    ASSERT_EQ(iSPCH_PlayChosen(0), 1);
    ASSERT_EQ(gRequests.size(), 1u);
    const SPCHType_SampleRequestData& r = gRequests[0];
    EXPECT_EQ(r.mBankHandle, 0);
    // Sample 1 starts at block 3, after two whole sub-banks of 10 blocks: 1536 + 10240 = 11776
    // bytes.
    EXPECT_EQ(r.mOffset, 3 * 512 + 2 * 10 * 512);
    // The length comes from the next sample's start: blocks 3 to 5, so 1024 bytes.
    EXPECT_EQ(r.mSize, 2 * 512);
    EXPECT_EQ(r.mChannel, 0);
    // The id stored in the bank, not the number 2 that selected the sub-bank.
    EXPECT_EQ(r.mSubBankId, 77u);
    EXPECT_EQ(r.mDatId, 2u);
    EXPECT_EQ(r.mPlayNow, 1);
    EXPECT_EQ(r.mSpec.mEventId, 1);
    EXPECT_EQ(iSPCHBank_GetSampleTimeInQueue(LastImage(), 1), 0) << "no history in this bank";
    EXPECT_EQ(iSPCH_PlayChosen(0), 0) << "played once";
}

TEST_F(SpeechChoice, AFailedCopyOfTheEventDataChoosesNothing) {
    AddBank(Bank(1, 4));
    AddEvents({Event(1)});
    Arena::sFailAfter = 0;
    EXPECT_EQ(Choose(1), 0);
    EXPECT_EQ(iSPCH_OneChosen(0), 0);
    // The switch is static and would carry over into later tests. The checks above are EXPECTs, so
    // this line is reached even when they fail.
    Arena::sFailAfter = -1;
    EXPECT_EQ(Choose(1), 1);
}

TEST_F(SpeechChoice, BanksMovedByLaterInsertsAreFoundAgainAndGoneBanksPlayNothing) {
    AddBank(Bank(5, 1));
    AddEvents({Event(1, 1, {Sentence({5})})});
    ASSERT_EQ(Choose(1), 1);
    // The choice was made before this insert, so playback cannot rely on where bank 5 used to lie.
    AddBank(Bank(2, 1)); // now in front of bank 5
    gRequests.clear();
    EXPECT_EQ(iSPCH_PlayChosen(0), 1);
    ASSERT_EQ(gRequests.size(), 1u);
    EXPECT_EQ(gRequests[0].mBankHandle, 0);
    ASSERT_EQ(Choose(1), 1);
    gEventChoice[0].mPicks[0].mBankHandle = 9; // a bank no longer there
    gRequests.clear();
    // The phrase still counts as played although no sample is requested for it.
    EXPECT_EQ(iSPCH_PlayChosen(0), 1);
    EXPECT_TRUE(gRequests.empty());
}

} // namespace
