// Writes the seeds of the speech fuzz targets: bank headers with and without
// cycle blocks, repeat histories and sub-banks, and event databases with
// rules, context blocks, follow lists, match parameters and subscriptions.
#include "tools/common/byte_writer.h"
#include "tools/speech/speech_writers.h"

#include <cstdio>
#include <string>

namespace {

using namespace kltools;
using namespace SpchFormat;

// Makes seven samples whose values are picked so the derived masks are easy to check: sample 5
// starts at block 10 with values {2, 5}, and the seven together give the masks 0x7 for the first
// parameter and 0x7F for the second. A negative subBanks means the bank has none, which differs
// from a count of zero.
SpeechBankDesc SeedBank(bool cycle, int repeat, int subBanks) {
    SpeechBankDesc b;
    b.mBankId = 0;
    b.mSubBankId = 1;
    b.mParmCount = 2;
    b.mCycleBlock = cycle;
    b.mCycleGroups = 3;
    b.mRepeatLength = uint8_t(repeat);
    b.mRepeatEntries = {1};
    b.mBlockSizeCode = 1;
    b.mDataLength = 20;
    b.mSubBankCount = subBanks;
    for (uint8_t s = 0; s < 7; ++s) {
        b.mSamples.push_back({uint16_t(s * 2), {uint8_t(s % 3), uint8_t(s)}});
        // Puts each sample in exactly one sub-bank: with three sub-banks, sample 5 is present in
        // sub-bank 2 alone.
        if (subBanks > 0) b.mAvailable.push_back({s, s % subBanks});
    }
    return b;
}

// Two events that between them use all three bank modes named here, so one database reaches each
// way a phrase can pick its bank.
SpeechEventDbDesc MatchDb() {
    SpeechEventDbDesc d;
    d.mDatId = 1;
    d.mGlobals = {0, 0};
    d.mSubscriptions = true;
    SpeechSentenceDesc posts, shares, weighted;
    posts.mWeightCode = 0x21;
    posts.mPhrases = {{0, 0, kBankById, {{0xFFFFFFFFu, kSourcePost, 0, 0}, {0xFFFFFFFFu, 1, kNone, kNone}}}};
    shares.mLocalCount = 1;
    shares.mContextFlags = {3};
    shares.mPhrases = {{1, 0, kBankById, {{0xFFFFFFFFu, kSourcePost, kNone, 0x80}}},
                       {3, 3, kBankBySubBankNumber, {{0xFFFFFFFFu, kSourceMatch, kNone, 0x80}}}};
    weighted.mWeightCode = 0x20;
    weighted.mType = 2;
    weighted.mPhrases = {{2, 3, kBankBySubBankId, {{0xFFFFFFFFu, kSourceMatch, kNone, 0}}}};
    SpeechEventDesc first;
    first.mId = 0;
    first.mParmCount = 4;
    first.mPriority = 3;
    first.mRules = {{0, 1, 0}, {1, 0, 3}};
    first.mSentences = {posts, shares, weighted};
    // Set on the event's own copy, since the line above copied posts by value. Bit 31 stands for
    // rule 0, and mRuleValues keeps that rule's bit at 0.
    first.mSentences[0].mRuleCare = 0x80000000u;
    first.mContextItems = {2};
    first.mContextMaskBlock = true;
    first.mContextCodes = 0x9;
    first.mFollowList = true;
    first.mFollow = {1};
    first.mFunctionName = "SpeechFirst";
    SpeechEventDesc second;
    second.mId = 1;
    second.mParmCount = 1;
    second.mRepeatLimit = 1;
    second.mTimeout = 40;
    // The context-mask and follow-list bits can't be given here: WriteEvent clears them and sets
    // them from the bools.
    second.mFlags = kEventStaysQueued | kEventPlayAtOnce;
    second.mSentences = {weighted};
    second.mFunctionName = "SpeechSecond";
    d.mEvents = {first, second};
    return d;
}

} // namespace

// Returns 2 for a wrong argument count, 1 when a write fails and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s BANK_SEED_DIR EVENTDB_SEED_DIR [INDEX_SEED_DIR]\n", argv[0]);
        return 2;
    }
    const std::string banks = argv[1], dbs = argv[2];
    SpeechEventDbDesc plain = MatchDb();
    // The same events without subscription records, so the header's mCsisOffset stays 0 and no
    // names follow.
    plain.mSubscriptions = false;
    // The && chain stops at the first write that fails, leaving the later seeds unwritten.
    const bool ok = WriteFileBytes(banks + "/cycle.bin", WriteSpeechBank(SeedBank(true, 3, -1))) &&
                    WriteFileBytes(banks + "/subbanks.bin", WriteSpeechBank(SeedBank(false, 0, 3))) &&
                    WriteFileBytes(banks + "/all.bin", WriteSpeechBank(SeedBank(true, 2, 2))) &&
                    WriteFileBytes(dbs + "/match.bin", WriteSpeechEventDb(MatchDb())) &&
                    WriteFileBytes(dbs + "/plain.bin", WriteSpeechEventDb(plain));
    if (!ok) return 1;
    if (argc == 4) {
        // Two groups of banks, one missing and one empty, around an unrelated key.
        SpeechIndexDesc index;
        // Two banks per group make bank numbers 0 to 3; number 2 has no piece below, and number 3
        // has one without bytes.
        index.mGroups = {2, 2};
        index.mPieces = {{0x01000000u, WriteSpeechBank(SeedBank(true, 3, -1)), 0},
                         {0x01000001u, WriteSpeechBank(SeedBank(false, 0, 3)), 4096},
                         {0x01000003u, {}, 0},
                         {0x02000000u, {1, 2, 3, 4}, 0}};
        if (!WriteFileBytes(std::string(argv[3]) + "/banks.bin", WriteSpeechIndex(index))) return 1;
    }
    return 0;
}
