// Speech bank headers and event databases, laid out by the runtime's format
// headers: every offset the writer places is one the layout functions derive.
#include "tools/speech/speech_writers.h"

#include "speech/manager/speech_index_format.h"

#include <algorithm>

#include <stdexcept>

namespace kltools {

using namespace SpchFormat;

namespace {

// Only ever lengthens the buffer, and fills with zeros, so fields and padding nobody writes read
// as 0. Growing may move the storage: take pointers into out after the call, not before.
void Grow(std::vector<uint8_t>& out, size_t size) {
    if (out.size() < size) out.resize(size, 0);
}
void AlignTo4(std::vector<uint8_t>& out) { Grow(out, Align4(uint32_t(out.size()))); }

} // namespace

// Writes the fixed header first, then lets BankLayout read the counts back from those bytes to
// place the variable parts. The sample count has one byte, and the parameter count shares its byte
// with the cycle bit, hence the limits of 255 and 127.
std::vector<uint8_t> WriteSpeechBank(const SpeechBankDesc& d) {
    std::vector<uint8_t> out(sizeof(VoxBankHdr), 0);
    const uint32_t samples = uint32_t(d.mSamples.size());
    if (samples > 255 || d.mParmCount > 127) throw std::invalid_argument("speech bank: too many samples or parameters");
    PutBe16(&out[offsetof(VoxBankHdr, mBankId)], d.mBankId);
    out[offsetof(VoxBankHdr, mCycleAndParms)] = uint8_t(d.mParmCount | (d.mCycleBlock ? kCycleBlockBit : 0));
    out[offsetof(VoxBankHdr, mSampleCount)] = uint8_t(samples);
    PutBe32(&out[offsetof(VoxBankHdr, mSubBankId)], d.mSubBankId);
    out[offsetof(VoxBankHdr, mRepeatLength)] = d.mRepeatLength;
    out[offsetof(VoxBankHdr, mBlockSizeCode)] = d.mBlockSizeCode;
    PutBe16(&out[offsetof(VoxBankHdr, mDataLength)], d.mDataLength);
    PutBe16(&out[offsetof(VoxBankHdr, mSubBankCount)], d.mSubBankCount < 0 ? kNoSubBanks : uint32_t(d.mSubBankCount));

    // Needs every header field above in place, as the layout is worked out from the bytes and not
    // from the description.
    const VoxBankLayout l = BankLayout(out.data());
    Grow(out, l.mEnd);
    std::vector<uint32_t> masks(d.mParmCount, 0);
    for (uint32_t s = 0; s < samples; ++s) {
        uint8_t* row = &out[l.mSampleTable + s * (2 + l.mParms)];
        PutBe16(row, d.mSamples[s].mStartBlock);
        for (uint32_t k = 0; k < l.mParms; ++k) {
            // A sample with too few values is padded with 0, and that 0 counts as a used value in
            // the mask too.
            const uint8_t v = k < d.mSamples[s].mParms.size() ? d.mSamples[s].mParms[k] : 0;
            row[2 + k] = v;
            // One bit per value seen: values 0, 1 and 2 give 0x7. A mask has 32 bits, so a larger
            // value is stored in the row but not marked; shifting by it would be undefined.
            if (v < 32) masks[k] |= 1u << v;
        }
    }
    for (uint32_t k = 0; k < l.mParms; ++k) PutBe32(&out[l.mMasks + 4 * k], masks[k]);
    if (l.mCycle) {
        out[l.mCycle] = d.mCycleGroups;
        for (uint8_t s : d.mCycleBitsSet) SetBit(&out[l.mCycle + 1], s);
    }
    if (l.mHistory) {
        out[l.mHistory] = d.mRepeatWriteIndex;
        // Unfilled places hold 0xFF: a length of 3 with the entries {1} gives 1, 0xFF, 0xFF.
        for (uint32_t i = 0; i < l.mRepeat; ++i)
            out[l.mHistory + 1 + i] = i < d.mRepeatEntries.size() ? d.mRepeatEntries[i] : 0xFF;
    }
    if (l.mAvailability)
        for (auto [s, k] : d.mAvailable) SetBit(&out[l.mAvailability], uint32_t(s) + samples * uint32_t(k));
    AlignTo4(out);
    return out;
}

namespace {

// Appends at the end of out, which the caller has aligned to 4 bytes. Positions are kept as
// indexes from at, which stay good when the buffer moves.
void WritePhrase(std::vector<uint8_t>& out, const SpeechPhraseDesc& p) {
    const size_t at = out.size();
    Grow(out, at + sizeof(VoxPhraseHdr) + p.mItems.size() * sizeof(VoxItem));
    PutBe16(&out[at + offsetof(VoxPhraseHdr, mBankId)], p.mBankId);
    out[at + offsetof(VoxPhraseHdr, mParmIndex)] = p.mParmIndex;
    out[at + offsetof(VoxPhraseHdr, mBankMode)] = p.mBankMode;
    out[at + offsetof(VoxPhraseHdr, mItemCount)] = uint8_t(p.mItems.size());
    for (size_t k = 0; k < p.mItems.size(); ++k) {
        const size_t it = at + sizeof(VoxPhraseHdr) + k * sizeof(VoxItem);
        PutBe32(&out[it + offsetof(VoxItem, mValueMask)], p.mItems[k].mValueMask);
        out[it + offsetof(VoxItem, mSource)] = p.mItems[k].mSource;
        out[it + offsetof(VoxItem, mRule)] = p.mItems[k].mRule;
        out[it + offsetof(VoxItem, mMatch)] = p.mItems[k].mMatch;
    }
}

// Appends a sentence whose phrase offsets count 4-byte words from its own start. The start must
// itself be aligned, or the division by 4 would lose bytes; WriteEvent sees to that.
void WriteSentence(std::vector<uint8_t>& out, const SpeechSentenceDesc& s) {
    const size_t at = out.size();
    if (s.mPhrases.size() > 63) throw std::invalid_argument("speech sentence: more than 63 phrases");
    Grow(out, at + sizeof(VoxSentenceHdr));
    out[at + offsetof(VoxSentenceHdr, mWeightCode)] = s.mWeightCode;
    out[at + offsetof(VoxSentenceHdr, mChance)] = s.mChance;
    // The type takes the low two bits and the phrase count the six above, hence at most 63
    // phrases: one phrase of type 2 gives 1 << 2 | 2 = 6.
    out[at + offsetof(VoxSentenceHdr, mPhrasesAndType)] = uint8_t(s.mPhrases.size() << 2 | (s.mType & 3));
    out[at + offsetof(VoxSentenceHdr, mLocalCount)] = s.mLocalCount;
    out[at + offsetof(VoxSentenceHdr, mContextFlagCount)] = uint8_t(s.mContextFlags.size());
    const VoxSentenceLayout l = SentenceLayout(&out[at]);
    Grow(out, at + l.mEnd);
    for (size_t j = 0; j < s.mContextFlags.size(); ++j) PutBe32(&out[at + l.mContextFlags + 4 * j], s.mContextFlags[j]);
    for (size_t j = 0; j < s.mPhrases.size(); ++j) {
        AlignTo4(out);
        const size_t rel = out.size() - at;
        // The offset is a single byte of words, so the last phrase must start within 1020 bytes of
        // the sentence.
        if (rel / 4 > 255) throw std::invalid_argument("speech sentence: phrases lie too far from their sentence");
        out[at + sizeof(VoxSentenceHdr) + j] = uint8_t(rel / 4);
        WritePhrase(out, s.mPhrases[j]);
    }
    AlignTo4(out);
}

// Writes the most significant byte first, so rule 0 is the top bit of the first byte: 0x80000000
// in a one-byte mask is 0x80. Bytes past the fourth are 0, which also keeps the shift from going
// negative.
void PutMask(uint8_t* p, uint32_t packed, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; ++i) p[i] = i < 4 ? uint8_t(packed >> (24 - 8 * i)) : 0;
}

// Appends one event: header, tables, then its sentences, with sentence offsets in 4-byte words
// from the event's start. The header's counts and flags must be written before EventLayout reads
// them.
void WriteEvent(std::vector<uint8_t>& out, const SpeechEventDesc& e) {
    const size_t at = out.size();
    Grow(out, at + sizeof(VoxEventHdr));
    const uint32_t n = uint32_t(e.mSentences.size());
    // These two bits announce optional blocks, so they come from the bools alone and can't
    // disagree with what is written.
    uint8_t flags = uint8_t(e.mFlags & ~(kEventContextMask | kEventFollowList));
    if (e.mContextMaskBlock) flags |= kEventContextMask;
    if (e.mFollowList) flags |= kEventFollowList;
    PutBe16(&out[at + offsetof(VoxEventHdr, mId)], e.mId);
    PutBe16(&out[at + offsetof(VoxEventHdr, mTimeout)], e.mTimeout);
    PutBe16(&out[at + offsetof(VoxEventHdr, mPriority)], e.mPriority);
    out[at + offsetof(VoxEventHdr, mSentenceCount)] = uint8_t(n);
    out[at + offsetof(VoxEventHdr, mRuleCount)] = uint8_t(e.mRules.size());
    // Two four-bit fields, each 0 to 15: the repeat limit is low and the context item count high,
    // so a limit of 1 with one item gives 0x11.
    out[at + offsetof(VoxEventHdr, mLimitAndContext)] = uint8_t((e.mRepeatLimit & 0x0F) | e.mContextItems.size() << 4);
    out[at + offsetof(VoxEventHdr, mProbability)] = uint8_t(e.mProbability);
    out[at + offsetof(VoxEventHdr, mFlags)] = flags;
    out[at + offsetof(VoxEventHdr, mParmCount)] = uint8_t(e.mParmCount);
    const VoxEventLayout l = EventLayout(&out[at]);
    // The follow list's length is added here, because its count is stored in the list itself and
    // not in the header. One entry takes 4 bytes, two take 6 rounded up to 8.
    Grow(out, at + l.mEnd + (l.mFollow ? Align4(2 + 2 * uint32_t(e.mFollow.size())) : 0));
    for (size_t i = 0; i < e.mRules.size(); ++i) {
        uint8_t* r = &out[at + l.mRuleTable + kRuleSize * i];
        r[0] = e.mRules[i].mId;
        r[1] = e.mRules[i].mParmIndex;
        r[2] = e.mRules[i].mKind;
    }
    for (uint32_t k = 0; k < n; ++k) {
        PutMask(&out[at + l.mRuleMasks + k * l.mMaskBytes], e.mSentences[k].mRuleValues, l.mMaskBytes);
        // All the value masks come first, then all the care masks: with three sentences and
        // one-byte masks, sentence 0 has its values at byte 0 and its care bits at byte 3.
        PutMask(&out[at + l.mRuleMasks + (n + k) * l.mMaskBytes], e.mSentences[k].mRuleCare, l.mMaskBytes);
    }
    for (size_t j = 0; j < e.mContextItems.size(); ++j) out[at + l.mContextTable + kContextItemSize * j + 1] = e.mContextItems[j];
    if (l.mContextMask) {
        PutBe32(&out[at + l.mContextMask], e.mContextCodes);
        for (uint32_t k = 0; k < n; ++k) PutBe16(&out[at + l.mContextMask + 4 + 2 * k], e.mSentences[k].mExpectedMask);
    }
    if (l.mFollow) {
        out[at + l.mFollow] = uint8_t(e.mFollow.size());
        // Entries start at byte 2; the byte after the count stays 0.
        for (size_t i = 0; i < e.mFollow.size(); ++i) PutBe16(&out[at + l.mFollow + 2 + 2 * i], e.mFollow[i]);
    }
    for (uint32_t k = 0; k < n; ++k) {
        AlignTo4(out);
        const size_t rel = out.size() - at;
        if (rel / 4 > 0xFFFF) throw std::invalid_argument("speech event: sentences lie too far from their event");
        PutBe16(&out[at + l.mSentenceOffsets + 2 * k], uint16_t(rel / 4));
        WriteSentence(out, e.mSentences[k]);
    }
}

} // namespace

// Lays out the header, event offset table, globals and events, then the optional subscription
// records and names. Event offsets count words from the start of the file, unlike those of
// sentences and phrases, which start from their parent.
std::vector<uint8_t> WriteSpeechEventDb(const SpeechEventDbDesc& d) {
    const uint32_t events = uint32_t(d.mEvents.size());
    std::vector<uint8_t> out(sizeof(VoxEventDbHdr), 0);
    out[offsetof(VoxEventDbHdr, mMark0)] = kEventDbMark0;
    out[offsetof(VoxEventDbHdr, mMark1)] = kEventDbMark1;
    out[offsetof(VoxEventDbHdr, mSubId)] = d.mSubId;
    out[offsetof(VoxEventDbHdr, mDatId)] = d.mDatId;
    PutBe16(&out[offsetof(VoxEventDbHdr, mEventCount)], events);
    out[offsetof(VoxEventDbHdr, mGlobalCount)] = uint8_t(d.mGlobals.size());
    PutBe16(&out[offsetof(VoxEventDbHdr, mFilterLength)], d.mFilterLength);
    PutBe16(&out[offsetof(VoxEventDbHdr, mFilterPriority)], d.mFilterPriority);
    // Must follow the header writes, since the position is computed from the header's bytes.
    const uint32_t globals = GlobalParmsOffset(out.data());
    Grow(out, globals + d.mGlobals.size());
    for (size_t i = 0; i < d.mGlobals.size(); ++i) out[globals + i] = d.mGlobals[i];
    for (uint32_t i = 0; i < events; ++i) {
        AlignTo4(out);
        if (out.size() / 4 > 0xFFFF) throw std::invalid_argument("speech event database: events lie too far");
        PutBe16(&out[sizeof(VoxEventDbHdr) + 2 * i], uint16_t(out.size() / 4));
        WriteEvent(out, d.mEvents[i]);
    }
    AlignTo4(out);
    if (d.mSubscriptions) {
        const uint32_t records = uint32_t(out.size());
        PutBe32(&out[offsetof(VoxEventDbHdr, mCsisOffset)], records);
        const uint32_t names = records + events * uint32_t(sizeof(VoxCsisRecord));
        // Reserves all the records before any name is added, so the names form one block right
        // behind them.
        Grow(out, names);
        for (uint32_t i = 0; i < events; ++i) {
            const SpeechEventDesc& e = d.mEvents[i];
            // Good only until the name is inserted below, which may move the buffer; so it is
            // taken afresh for each event and filled first.
            uint8_t* rec = &out[records + i * sizeof(VoxCsisRecord)];
            // Counted from the start of the names: "SpeechFirst" is at 0 and, with its 11 letters
            // and closing zero, puts the next name at 12.
            PutBe32(rec + offsetof(VoxCsisRecord, mName), uint32_t(out.size()) - names);
            PutBe16(rec + offsetof(VoxCsisRecord, mClassId), uint16_t(e.mClassId));
            PutBe16(rec + offsetof(VoxCsisRecord, mFunctionId), uint16_t(e.mFunctionId));
            out.insert(out.end(), e.mFunctionName.begin(), e.mFunctionName.end());
            out.push_back(0);
        }
        AlignTo4(out);
    }
    return out;
}

// Sorts a copy of the pieces, leaving the description alone; pieces with equal keys keep the order
// given.
std::vector<uint8_t> WriteSpeechIndex(const SpeechIndexDesc& desc) {
    using namespace SpeechIndex;
    std::vector<SpeechIndexPiece> pieces = desc.mPieces;
    std::stable_sort(pieces.begin(), pieces.end(), [](const SpeechIndexPiece& a, const SpeechIndexPiece& b) { return a.mKey < b.mKey; });
    // The whole entry table is reserved first, so out.size() in the loop is the file offset where
    // the next piece's bytes land.
    std::vector<uint8_t> out(kEntriesOffset + kEntryBytes * pieces.size(), 0);
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
    };
    put(0, uint32_t(desc.mGroups.size()));
    for (size_t g = 0; g < desc.mGroups.size() && g < kMaxGroups; ++g) put(kGroupCountsOffset + 4 * g, desc.mGroups[g]);
    put(kEntryCountOffset, uint32_t(pieces.size()));
    for (size_t i = 0; i < pieces.size(); ++i) {
        const SpeechIndexPiece& p = pieces[i];
        // Whole words, so headers copied back to back stay aligned.
        std::vector<uint8_t> bytes = p.mBytes;
        while (bytes.size() % 4) bytes.push_back(0);
        const size_t at = kEntriesOffset + kEntryBytes * i;
        put(at, p.mKey);
        // The size recorded includes the padding: a piece of 5 bytes is entered as 8.
        put(at + 4, uint32_t(bytes.size()));
        // Must be read before the insert below. An empty piece gets offset 0 instead of the
        // position of the piece after it.
        put(at + 8, bytes.empty() ? 0 : uint32_t(out.size()));
        put(at + 12, p.mExtra);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

} // namespace kltools
