// Writers of speech bank headers and speech event databases from plain
// descriptions, over the runtime's layouts (speech/library/spch_*_format.h).
// Tests, fuzz seeds and later the sample disc are made with them.
#pragma once
#include "speech/library/spch_event_format.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

struct SpeechSampleDesc {
    uint16_t mStartBlock = 0;
    std::vector<uint8_t> mParms; // P values, 0-31 (the writer pads or cuts to P)
};

struct SpeechBankDesc {
    uint16_t mBankId = 0;
    uint32_t mSubBankId = 0;
    uint8_t mParmCount = 0;            // P
    bool mCycleBlock = false;
    uint8_t mCycleGroups = 0;          // n
    std::vector<uint8_t> mCycleBitsSet; // samples whose cycle bit the file already holds
    uint8_t mRepeatLength = 0;         // R
    uint8_t mRepeatWriteIndex = 0;
    std::vector<uint8_t> mRepeatEntries; // up to R sample numbers (the rest 0xFF)
    uint8_t mBlockSizeCode = 0;
    uint16_t mDataLength = 0;          // blocks
    int mSubBankCount = -1;            // -1: no sub-banks
    std::vector<std::pair<int, int>> mAvailable; // (sample, sub-bank) pairs present
    std::vector<SpeechSampleDesc> mSamples;
};

// The header: fixed part, sample table, the valid-value masks (made from the
// samples' values), cycle block, repeat history and availability bits.
std::vector<uint8_t> WriteSpeechBank(const SpeechBankDesc& desc);

struct SpeechItemDesc {
    uint32_t mValueMask = 0xFFFFFFFFu;
    uint8_t mSource = SpchFormat::kSourceAny;
    uint8_t mRule = SpchFormat::kNone;
    uint8_t mMatch = SpchFormat::kNone;
};

struct SpeechPhraseDesc {
    uint16_t mBankId = 0;
    uint8_t mParmIndex = 0;
    uint8_t mBankMode = SpchFormat::kBankById;
    std::vector<SpeechItemDesc> mItems;
};

struct SpeechSentenceDesc {
    uint8_t mWeightCode = 1;
    uint8_t mChance = 100;
    uint8_t mType = 0;
    uint8_t mLocalCount = 0;               // M
    std::vector<uint32_t> mContextFlags;   // one word per context item (or fewer)
    uint16_t mExpectedMask = 0;            // with a context-mask block
    uint32_t mRuleValues = 0;              // rule i at bit 31 - i (first mask byte most significant)
    uint32_t mRuleCare = 0;
    std::vector<SpeechPhraseDesc> mPhrases;
};

struct SpeechRuleDesc {
    uint8_t mId = 0;
    uint8_t mParmIndex = 0;
    uint8_t mKind = 0;
};

struct SpeechEventDesc {
    uint16_t mId = 0;
    uint16_t mTimeout = 0;
    uint16_t mPriority = 0;
    uint8_t mRepeatLimit = 0;
    int8_t mProbability = 100;
    uint8_t mFlags = 0;        // context-mask and follow-list bits are set from the fields below
    int8_t mParmCount = 0;
    std::vector<SpeechRuleDesc> mRules;
    std::vector<uint8_t> mContextItems; // the data word each item tests
    bool mContextMaskBlock = false;
    uint32_t mContextCodes = 0;
    bool mFollowList = false;
    std::vector<uint16_t> mFollow;
    std::vector<SpeechSentenceDesc> mSentences;
    // Subscription record (written when the database has records).
    std::string mFunctionName;
    int16_t mClassId = 0;
    int16_t mFunctionId = 0;
};

struct SpeechEventDbDesc {
    uint8_t mDatId = 0;
    uint8_t mSubId = 0;
    std::vector<uint8_t> mGlobals;   // G initial values
    bool mSubscriptions = false;     // write the Csis records and names
    uint16_t mFilterLength = 0;
    uint16_t mFilterPriority = 0;
    std::vector<SpeechEventDesc> mEvents;
};

std::vector<uint8_t> WriteSpeechEventDb(const SpeechEventDbDesc& desc);

// The speech index (speech/manager/speech_index_format.h): the bank groups'
// counts and the entries, sorted by key, each piece's bytes placed after the
// entry table (padded to 4 bytes). A bank header's entry has the key
// 0x01000000 + bank number and its extra word is the bank's offset in the
// speech stream file; an empty piece gives an entry of size 0.
struct SpeechIndexPiece {
    uint32_t mKey = 0;
    std::vector<uint8_t> mBytes;
    uint32_t mExtra = 0;
};
struct SpeechIndexDesc {
    std::vector<uint32_t> mGroups; // banks per group
    std::vector<SpeechIndexPiece> mPieces;
};
std::vector<uint8_t> WriteSpeechIndex(const SpeechIndexDesc& desc);

} // namespace kltools
