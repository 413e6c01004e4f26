// Sentence choice for a picked event: rule answers against the sentences'
// masks, context conditions, candidate samples per phrase (event values,
// local and global match parameters, repeat history, cycle and sub-bank
// bits), one sample per phrase; then the rule reports and one sample request
// per phrase when the choice is played.
#include "speech/library/spch_internal.h"

#include <climits>
#include <cstring>
#include <utility>

using namespace SpchFormat;

// Speaking an event takes two calls that meet in this array, one entry per channel.
// iSPCH_ChooseSentence puts the sentences in a weighted random order, tries them in turn and
// stores the first that works, with one sample per phrase and its own copy of the event data.
// iSPCH_PlayChosen later turns the entry into rule reports and sample requests, then clears it. An
// entry keeps pointers into the event database, so that image must stay in place until then. It
// must also be writable, since a sentence's local words are used in place as scratch memory.
SpchEventChoice gEventChoice[kSpchChannels];

namespace {

// The most candidate combinations one sentence's search tries: data whose
// phrases multiply out beyond this would stall the frame for good.
constexpr u32 kMaxCombinations = 1u << 16;
// Passes over a sentence's phrases while some wait for a local match word.
constexpr int kMaxGatherPasses = 199;

// Data word `index` of a block that holds the event's parameters; 0 outside it.
u32 DataWord(const u8* event, const unsigned* data, u32 index) {
    // Word 0 is the event spec and the parameters are words 1 to count, hence the <=. An event
    // with 2 parameters has words 0 to 2, and index 3 reads as 0.
    return index <= iSPCH_EventParmCount(event) ? data[index] : 0;
}

// Shifting by 32 or more is undefined, so such a value gives an empty mask, which matches nothing.
// Bit(3) is 8.
u32 Bit(u32 v) { return v < 32 ? 1u << v : 0; }

// A view of one sentence inside the database image, not a copy. mBase is not const because the
// local words are written through it.
struct Sentence {
    u8* mBase = nullptr;
    VoxSentenceLayout mLayout;
    u32 LocalCount() const { return SentenceHdr(mBase).mLocalCount; }
    // Does not check n; LocalWord is the checked way to a word named by an item.
    u8* Local(u32 n) const { return mBase + mLayout.mLocalWords + 4 * n; }
    const u8* Phrase(u32 j) const { return mBase + PhraseOffset(mBase, j); }
};

bool IsLocal(u8 match) { return match != kNone && (match & kLocalMatchBit); }
// Looks at the bit alone, so callers also compare the index with the count of globals before they
// use it.
bool IsGlobal(u8 match) { return !(match & kLocalMatchBit); }

// The local word an item names, or null when the sentence has no such word.
u8* LocalWord(const Sentence& s, u8 match) {
    // The low seven bits are the word's number: 0x81 names word 1, which exists only if the
    // sentence has at least two.
    const u32 n = match & 0x7F;
    return n < s.LocalCount() ? s.Local(n) : nullptr;
}

// Everything one choice reads: the event, its data and the global match parameters.
struct ChoiceContext {
    EventSpec mSpec;
    const u8* mEvent = nullptr;
    VoxEventLayout mLayout;
    unsigned* mData = nullptr;
    // Points at the shared array itself, so PostGlobals changes it for later choices even though
    // it takes the context as const.
    u8* mGlobals = nullptr;
    unsigned mGlobalCount = 0;
};

} // namespace

// The low five bits are a number and the top three pick a power of 4 to multiply it by: 0x43 is 3
// x 16 = 48. The largest code, 0xFF, gives 31 x 16384 = 507904, and a code whose low bits are 0
// weighs nothing.
int iSPCH_DecodeWeight(u8 code) {
    static constexpr int kMultiple[8] = {1, 4, 16, 64, 256, 1024, 4096, 16384};
    return (code & 31) * kMultiple[code >> 5];
}

void iSPCH_InitSentenceChoice() {
    // Resets the entries without freeing mData, unlike the clear below, so it belongs where no
    // entry owns a copy.
    for (SpchEventChoice& c : gEventChoice) c = SpchEventChoice{};
}

void iSPCH_ClearSentenceChoiceChannel(unsigned channel) {
    if (channel >= kSpchChannels) return;
    // The entry owns the copy that StoreChoice made, so it is freed before the reset drops the
    // pointer.
    iSPCH_MemFree(gEventChoice[channel].mData);
    gEventChoice[channel] = SpchEventChoice{};
}

int iSPCH_OneChosen(unsigned channel) { return channel < kSpchChannels ? gEventChoice[channel].mChosen : 0; }

namespace {

// Rule bits: bit 31 - i for rule i answered above 0; don't-care bits for answers below 0.
u32 iSPCH_GetRuleSettings(const ChoiceContext& c, u32* dontCare) {
    u32 bits = 0;
    *dontCare = 0;
    // A copy, because the callback receives a non-const pointer and the context is const.
    EventSpec eventKey = c.mSpec;
    unsigned datId = 0;
    iSPCH_GetDatID(&eventKey, &datId);
    // Rules about a data word are asked in the first pass and those without one in the second.
    // This sets only the order of the callbacks; the bits still follow the table position.
    for (int pass = 0; pass < 2; ++pass) {
        for (u32 i = 0; i < c.mLayout.mRules; ++i) {
            const u8* rule = c.mEvent + c.mLayout.mRuleTable + kRuleSize * i;
            if ((rule[1] != 0) != (pass == 0)) continue;
            const u32 value = rule[1] ? DataWord(c.mEvent, c.mData, rule[1]) : 0;
            // With no callback each rule answers -1, so no rule can turn a sentence down.
            const int answer = gRuleQueryCb ? gRuleQueryCb(&eventKey, rule[0], int(value), int(datId)) : -1;
            // A rule past the 32nd is still asked but has no bit to record its answer in.
            if (i >= 32) continue;
            // An answer of 0 sets neither bit, which makes it a definite no.
            if (answer > 0) bits |= 1u << (31 - i);
            if (answer < 0) *dontCare |= 1u << (31 - i);
        }
    }
    return bits;
}

// Packs the bytes from the top and pads with 0, so a single byte 0xA0 becomes 0xA0000000 and its
// top bit lines up with rule 0, which sits at bit 31.
u32 PackMask(const u8* bytes, u32 count) {
    u32 w = 0;
    for (u32 i = 0; i < 4; ++i) w = w << 8 | (i < count ? bytes[i] : 0);
    return w;
}

bool iSPCH_CheckSentenceRules(const ChoiceContext& c, u32 k, u32 bits, u32 dontCare) {
    const u32 h = c.mLayout.mMaskBytes;
    // Masks wider than 32 rules cannot be packed into one word, and such events are not filtered
    // by rules.
    if (h > 4) return true;
    const u8* masks = c.mEvent + c.mLayout.mRuleMasks;
    // The table holds the value masks of all the sentences first, then all their care masks.
    const u32 value = PackMask(masks + k * h, h), care = PackMask(masks + (c.mLayout.mSentences + k) * h, h);
    // Only rules that the sentence cares about and that gave a definite answer are compared. With
    // care 0xC0000000 and value 0x80000000, rule 0 must say yes and rule 1 no; if rule 1 answers
    // below 0, only rule 0 counts.
    const u32 asked = care & ~dontCare;
    return (asked & value) == (asked & bits);
}

// ---- gathering candidates ------------------------------------------------------------

struct PhraseBank {
    // The position in gVoxBanks, which can change when banks are added; mHandle is what finds the
    // bank again.
    int mIndex = -1;
    int mHandle = -1;
    // Stays -1 unless the phrase picks its sub-bank by number, and -1 turns off the availability
    // test and the sub-bank offset.
    int mSubBank = -1;
};

// The phrase's data word is not used when the bank goes by id; it is matched as a sub-bank id in
// the second mode and used as a row number in the third. An unknown mode leaves index at -1 and
// fails.
bool FindPhraseBank(const ChoiceContext& c, const u8* phrase, PhraseBank* out) {
    const VoxPhraseHdr& p = PhraseHdr(phrase);
    const u16 bankId = u16(Be16(p.mBankId));
    const u32 word = DataWord(c.mEvent, c.mData, p.mParmIndex);
    int handle = -1, index = -1;
    switch (p.mBankMode) {
    case kBankById:
        index = iSPCH_FindBank(bankId, handle);
        break;
    case kBankBySubBankId:
        index = iSPCH_FindSubBank(bankId, word, handle);
        break;
    case kBankBySubBankNumber:
        index = iSPCH_FindBank(bankId, handle);
        // Checked before mSubBank is set, so a number out of bounds fails the phrase.
        if (index >= 0 && !iSPCH_TestSubBankBounds(index, int(word))) index = -1;
        if (index >= 0) out->mSubBank = int(word);
        break;
    default:
        break;
    }
    if (index < 0) return false;
    out->mIndex = index;
    out->mHandle = handle;
    return true;
}

bool HasPostItem(const u8* phrase) {
    const VoxItem* items = PhraseItems(phrase);
    for (u32 j = 0; j < PhraseItemCount(phrase); ++j)
        if (items[j].mSource == kSourcePost) return true;
    return false;
}

void iSPCH_PostMatchParmValue(const Sentence& s, const u8* phrase, const u8* sampleParms) {
    const VoxItem* items = PhraseItems(phrase);
    for (u32 j = 0; j < PhraseItemCount(phrase); ++j) {
        if (items[j].mSource != kSourcePost || !IsLocal(items[j].mMatch)) continue;
        // Adds to the word instead of replacing it, so after gathering it holds the values of all
        // the phrase's candidates: values 2 and 5 leave 0x24. CombinationAgrees narrows this to
        // one value later.
        if (u8* w = LocalWord(s, items[j].mMatch)) PutBe32(w, Be32(w) | Bit(sampleParms[j]));
    }
}

// The candidates of all phrases share one list. A full list drops the sample and says so, which
// keeps the caller from posting values for it. A sample number fits a byte, as the bank header
// counts its samples in one.
bool iSPCH_AddSampleToValidPicks(SentencePickInfo* info, int sample) {
    if (info->mPickCount >= kSpchMaxPicks) return false;
    info->mPicks[info->mPickCount++] = u8(sample);
    return true;
}

bool SampleFits(const ChoiceContext& c, const Sentence& s, const u8* phrase, u8* hdr, const VoxBankLayout& l,
                u32 sample, int subBank) {
    const u8* parms = iSPCH_GetSampleParmAddr(hdr, int(sample));
    const VoxItem* items = PhraseItems(phrase);
    for (u32 j = 0; j < PhraseItemCount(phrase); ++j) {
        if (j >= l.mParms) return false; // an item for a parameter the bank's samples lack
        const u32 v = parms[j];
        const VoxItem& it = items[j];
        // Values are tested as bits of a 32-bit mask, so a value above 31 never fits, even with a
        // mask of all ones.
        if (v > 31 || !(Be32(it.mValueMask) & Bit(v))) return false;
        if (it.mSource == kSourceAny || it.mSource == kSourcePost) continue;
        if (it.mSource == kSourceMatch) {
            if (IsGlobal(it.mMatch)) {
                // A global holds the value itself and must be equal, while local and event words
                // are sets of bits where one match is enough.
                if (it.mMatch >= c.mGlobalCount || c.mGlobals[it.mMatch] != v) return false;
            } else {
                const u8* w = LocalWord(s, it.mMatch);
                if (!w || !(Be32(w) & Bit(v))) return false;
            }
            continue;
        }
        if (!(DataWord(c.mEvent, c.mData, it.mSource) & Bit(v))) return false;
    }
    if (subBank >= 0) {
        // The bits lie in one row of samples per sub-bank: in a bank of 10 samples, sample 3 of
        // sub-bank 2 is bit 23.
        if (u32(subBank) >= l.mSubBanks || !TestBit(hdr + l.mAvailability, sample + l.mSamples * u32(subBank)))
            return false;
    }
    // The + 1 skips the group-count byte. iSPCH_PlayChosen can clear a sample's bit as it plays,
    // and the sample does not fit while the bit is clear.
    if (l.mCycle && !TestBit(hdr + l.mCycle + 1, sample)) return false;
    return true;
}

// A phrase waits while it matches a local word that no phrase has posted yet.
// False when an item names a local word the sentence does not have.
bool PhraseWaits(const Sentence& s, const u8* phrase, bool* waits) {
    *waits = false;
    const VoxItem* items = PhraseItems(phrase);
    for (u32 j = 0; j < PhraseItemCount(phrase); ++j) {
        if (!IsLocal(items[j].mMatch)) continue;
        const u8* w = LocalWord(s, items[j].mMatch);
        if (!w) return false;
        // A posted word has at least one bit set, so 0 means that nothing was posted. The loop
        // goes on after a wait is found, so a bad word name in a later item still fails the
        // sentence.
        if (items[j].mSource == kSourceMatch && Be32(w) == 0) *waits = true;
    }
    return true;
}

// Lists the phrase's candidates; false when it has none (the sentence fails).
bool GatherPhrase(const ChoiceContext& c, const Sentence& s, u32 j, SentencePickInfo* info) {
    const u8* phrase = s.Phrase(j);
    PhraseBank bank;
    if (!FindPhraseBank(c, phrase, &bank)) return false;
    u8* hdr = gVoxBanks[bank.mIndex].mHeader;
    const VoxBankLayout l = BankLayout(hdr);
    const VoxItem* items = PhraseItems(phrase);
    const u8* masks = hdr + l.mMasks;
    for (u32 k = 0; k < l.mParms && k < PhraseItemCount(phrase); ++k) {
        const u8 src = items[k].mSource;
        if (src == kSourceAny || src == kSourcePost || src == kSourceMatch) continue;
        // Compares the bank's own mask for the parameter with the event word, so a bank with no
        // bit in common fails before its samples are tried.
        if (!(Be32(masks + 4 * k) & DataWord(c.mEvent, c.mData, src))) return false;
    }
    const bool posts = HasPostItem(phrase);
    const u8 first = info->mPickCount;
    int remembered = -1, rememberedTime = 0;
    for (u32 sample = 0; sample < l.mSamples; ++sample) {
        if (!SampleFits(c, s, phrase, hdr, l, sample, bank.mSubBank)) continue;
        const int time = iSPCHBank_GetSampleTimeInQueue(hdr, int(sample));
        // Time 0 means the sample is not in the repeat history. Of those that are, only the one
        // with the largest time is kept, and a tie keeps the lower sample number.
        if (time == 0) {
            if (iSPCH_AddSampleToValidPicks(info, int(sample)) && posts)
                iSPCH_PostMatchParmValue(s, phrase, iSPCH_GetSampleParmAddr(hdr, int(sample)));
        } else if (time > rememberedTime) {
            rememberedTime = time;
            remembered = int(sample);
        }
    }
    // Falls back on the remembered sample only if nothing outside the history fits, so a small
    // bank can still speak when all its fitting samples were played lately.
    if (info->mPickCount == first && remembered >= 0 && iSPCH_AddSampleToValidPicks(info, remembered) && posts)
        iSPCH_PostMatchParmValue(s, phrase, iSPCH_GetSampleParmAddr(hdr, remembered));
    if (info->mPickCount == first) return false;
    SpchPhraseInfo& p = info->mPhrases[j];
    p.mBankHandle = bank.mHandle;
    p.mSubBank = bank.mSubBank;
    p.mBankIndex = s16(bank.mIndex);
    // The phrase's candidates are the run of mCount picks from mFirst on, and mCurrent walks
    // through that run in the search.
    p.mFirst = first;
    p.mCount = u8(info->mPickCount - first);
    p.mCurrent = first;
    p.mServed = 1;
    return true;
}

bool GatherCandidates(const ChoiceContext& c, const Sentence& s, SentencePickInfo* info) {
    // The words live in the image and still hold what an earlier choice left, which would make a
    // phrase look ready too soon.
    for (u32 n = 0; n < s.LocalCount(); ++n) PutBe32(s.Local(n), 0);
    *info = SentencePickInfo{};
    info->mPhraseCount = u8(s.mLayout.mPhrases);
    // If phrase 0 matches a word that phrase 1 posts, the first pass skips phrase 0 and gathers
    // phrase 1, and the second pass gathers phrase 0.
    for (int pass = 0; pass < kMaxGatherPasses; ++pass) {
        bool all = true;
        for (u32 j = 0; j < info->mPhraseCount; ++j) {
            if (info->mPhrases[j].mServed) continue;
            bool waits;
            if (!PhraseWaits(s, s.Phrase(j), &waits)) return false;
            if (waits) {
                all = false;
                continue;
            }
            if (!GatherPhrase(c, s, j, info)) return false;
        }
        if (all) return true;
    }
    // Reached when some phrase still waits after the last pass, for instance on a word that no
    // phrase posts.
    return false;
}

// ---- one candidate per phrase ------------------------------------------------------------

const u8* CurrentParms(const SentencePickInfo& info, u32 j) {
    const SpchPhraseInfo& p = info.mPhrases[j];
    return iSPCH_GetSampleParmAddr(gVoxBanks[p.mBankIndex].mHeader, info.mPicks[p.mCurrent]);
}

// Replays the posting with just the current sample of each phrase. The gathered words held every
// candidate's value, so two samples that each passed there can still disagree here.
bool CombinationAgrees(const Sentence& s, SentencePickInfo* info) {
    for (u32 n = 0; n < s.LocalCount(); ++n) PutBe32(s.Local(n), 0);
    bool served[kMaxPhrases] = {};
    u32 left = info->mPhraseCount;
    while (left) {
        const u32 before = left;
        for (u32 j = 0; j < info->mPhraseCount; ++j) {
            if (served[j]) continue;
            const u8* phrase = s.Phrase(j);
            const u8* parms = CurrentParms(*info, j);
            if (!parms) return false;
            // The phrase is counted as done first and put back below if one of its items has to
            // wait.
            served[j] = true;
            --left;
            const VoxItem* items = PhraseItems(phrase);
            for (u32 k = 0; k < PhraseItemCount(phrase); ++k) {
                if (!IsLocal(items[k].mMatch)) continue;
                u8* w = LocalWord(s, items[k].mMatch);
                if (!w) return false;
                if (items[k].mSource == kSourceMatch) {
                    if (Be32(w) == 0) {
                        // Tested so that a phrase with two waiting items is put back only once;
                        // otherwise left would grow too large.
                        if (served[j]) ++left;
                        served[j] = false;
                    } else if (!(Be32(w) & Bit(parms[k]))) {
                        return false;
                    }
                } else if (items[k].mSource == kSourcePost) {
                    // Replaces the word instead of adding to it, so it holds one value: after a
                    // post of 2 the word is 4, and a matching sample with value 5 (bit 32) is
                    // refused.
                    PutBe32(w, Bit(parms[k]));
                }
            }
        }
        // Phrases that wait on words no phrase posts would wait for ever.
        if (left == before) return false;
    }
    return true;
}

bool SearchCombination(const Sentence& s, SentencePickInfo* info) {
    for (u32 j = 0; j < info->mPhraseCount; ++j) {
        SpchPhraseInfo& p = info->mPhrases[j];
        // Shuffles the phrase's own run of picks from its end, so the fixed walk below meets the
        // combinations in a random order.
        for (int u = p.mCount; u >= 2; --u) {
            const int k = iSPCH_Rand(u, -1) & 0xFFFF;
            std::swap(info->mPicks[p.mFirst + u - 1], info->mPicks[p.mFirst + k]);
        }
        p.mCurrent = p.mFirst;
    }
    for (u32 tried = 0; tried < kMaxCombinations; ++tried) {
        if (CombinationAgrees(s, info)) return true;
        int j = int(info->mPhraseCount) - 1;
        // Counts like an odometer with the last phrase moving fastest: runs of 2 and 3 candidates
        // give at most 6 tries.
        for (; j >= 0; --j) {
            SpchPhraseInfo& p = info->mPhrases[j];
            if (++p.mCurrent < p.mFirst + p.mCount) break;
            p.mCurrent = p.mFirst;
        }
        // All phrases have wrapped round, so every combination was tried.
        if (j < 0) return false;
    }
    // Puts the cursors back on the first picks when the limit ends the search, as PickCandidates
    // goes on to read the current samples.
    for (u32 j = 0; j < info->mPhraseCount; ++j) info->mPhrases[j].mCurrent = info->mPhrases[j].mFirst;
    return false;
}

void PostGlobals(const ChoiceContext& c, const Sentence& s, const SentencePickInfo& info) {
    for (u32 j = 0; j < info.mPhraseCount; ++j) {
        const u8* phrase = s.Phrase(j);
        const u8* parms = CurrentParms(info, j);
        if (!parms) continue;
        // Items can outnumber the parameters of the bank's samples, so k is held below this to
        // stay inside the sample's bytes.
        const u32 known = BankLayout(gVoxBanks[info.mPhrases[j].mBankIndex].mHeader).mParms;
        const VoxItem* items = PhraseItems(phrase);
        for (u32 k = 0; k < PhraseItemCount(phrase) && k < known; ++k)
            if (items[k].mSource == kSourcePost && IsGlobal(items[k].mMatch) && items[k].mMatch < c.mGlobalCount)
                c.mGlobals[items[k].mMatch] = parms[k];
    }
}

bool PickCandidates(const ChoiceContext& c, const Sentence& s, SentencePickInfo* info) {
    bool found = true;
    // Without local words no phrase depends on another, so each draws its own sample and no search
    // is needed.
    if (s.LocalCount() == 0) {
        for (u32 j = 0; j < info->mPhraseCount; ++j) {
            SpchPhraseInfo& p = info->mPhrases[j];
            p.mCurrent = u8(p.mFirst + iSPCH_Rand(p.mCount, p.mBankIndex));
        }
    } else {
        found = SearchCombination(s, info);
    }
    PostGlobals(c, s, *info);
    return found;
}

bool StoreChoice(unsigned channel, const ChoiceContext& c, const Sentence& s, u32 index,
                 const SentencePickInfo& info) {
    SpchEventChoice& choice = gEventChoice[channel];
    // A channel holds one choice, so the copy of an earlier one is freed before the new one is
    // made.
    iSPCH_MemFree(choice.mData);
    choice.mData = nullptr;
    // One word more than the parameters, for the event spec in word 0: 2 parameters take 3 words,
    // or 12 bytes.
    const u32 words = iSPCH_EventParmCount(c.mEvent) + 1;
    auto* copy = static_cast<unsigned*>(iSPCH_MemAlloc(4 * words));
    if (!copy) return false;
    std::memcpy(copy, c.mData, 4 * words);
    choice.mEvent = c.mEvent;
    choice.mSentence = s.mBase;
    choice.mSentenceIndex = u8(index);
    choice.mData = copy;
    choice.mChosen = 1;
    for (u32 j = 0; j < info.mPhraseCount; ++j) {
        const SpchPhraseInfo& p = info.mPhrases[j];
        // Stores the bank's handle as well as its index, because the index may be out of date by
        // the time the choice is played.
        choice.mPicks[j] = {p.mBankHandle, p.mSubBank, p.mBankIndex, info.mPicks[p.mCurrent]};
    }
    choice.mPhraseCount = info.mPhraseCount;
    return true;
}

bool ContextFlagsFit(const ChoiceContext& c, const Sentence& s) {
    // Takes the smaller of the event's and the sentence's counts, so neither table is read past
    // its end.
    const u32 items = c.mLayout.mContextItems < SentenceHdr(s.mBase).mContextFlagCount
                          ? c.mLayout.mContextItems
                          : SentenceHdr(s.mBase).mContextFlagCount;
    for (u32 j = 0; j < items; ++j) {
        const u32 flags = Be32(s.mBase + s.mLayout.mContextFlags + 4 * j);
        const u8 word = c.mEvent[c.mLayout.mContextTable + kContextItemSize * j + 1];
        // Flags of 0 accept any value; otherwise the data word that the context item names must
        // share at least one bit.
        if (flags && !(flags & DataWord(c.mEvent, c.mData, word))) return false;
    }
    return true;
}

u32 ContextMask(const ChoiceContext& c) {
    const u32 codes = Be32(c.mEvent + c.mLayout.mContextMask);
    u32 mask = 0;
    for (u32 k = 0; k < 16; ++k) {
        // Two bits of codes per parameter, with k + 1 because word 0 is the spec. Code 1 asks for
        // a word other than 0 and code 2 for one other than all ones. Codes 0x9 with words 5 and
        // 0xFFFFFFFF give mask 1: the first passes, the second does not.
        const u32 code = (codes >> (2 * k)) & 3, word = DataWord(c.mEvent, c.mData, k + 1);
        if ((code == 1 && word != 0) || (code == 2 && word != 0xFFFFFFFFu)) mask |= 1u << k;
    }
    return mask;
}

// Reports the event data words the chosen sentence's phrases used to rules of
// kinds 0 and 3 that are about them.
void iSPCH_RuleSet(EventSpec* eventKey, const u8* event, const Sentence& s, const unsigned* data, u32 phrases,
                   unsigned datId) {
    // Calls gRuleSetCb without a test, so the caller checks it first.
    const VoxEventLayout el = EventLayout(event);
    for (u32 i = 0; i < el.mRules; ++i) {
        const u8* rule = event + el.mRuleTable + kRuleSize * i;
        if (rule[2] != 0 && rule[2] != 3) continue;
        bool named = false;
        // Stops at the first phrase that uses the word, so a rule is reported once however many
        // phrases share it.
        for (u32 j = 0; j < phrases && !named; ++j) {
            const u8* phrase = s.Phrase(j);
            named = PhraseHdr(phrase).mParmIndex == rule[1];
            for (u32 k = 0; k < PhraseItemCount(phrase) && !named; ++k) named = PhraseItems(phrase)[k].mSource == rule[1];
        }
        if (named) gRuleSetCb(eventKey, rule[0], int(DataWord(event, data, rule[1])), int(datId));
    }
}

} // namespace

// Expects the event spec in data[0] and the parameters after it. Returns 1 when a choice is
// stored, -1 for an event with no sentences, and 0 when nothing can be spoken.
int iSPCH_ChooseSentence(unsigned* data) {
    ChoiceContext c;
    c.mSpec = EventSpec::FromWord(data[0]);
    c.mEvent = iSPCH_FindEvent(&c.mSpec);
    unsigned channel = 0;
    if (!c.mEvent || !iSPCH_FindEventChannel(&c.mSpec, &channel)) return 0;
    c.mLayout = EventLayout(c.mEvent);
    c.mData = data;
    iSPCH_GetGlobalMatchParmsArray(&c.mSpec, &c.mGlobals, &c.mGlobalCount);
    const VoxEventHdr& h = EventHdr(c.mEvent);

    const VoxInGame& last = gVoxInGame[channel];
    const int limit = h.mLimitAndContext & 0x0F;
    // The limit counts plays of the same event in a row on this channel, and 0 means no limit.
    // With a limit of 2 the third is refused until another event has played there.
    if (last.mSpec.mEventId == c.mSpec.mEventId && limit && last.mCount >= limit) return 0;

    u32 dontCare;
    const u32 bits = iSPCH_GetRuleSettings(c, &dontCare);

    const u32 n = c.mLayout.mSentences;
    u8 order[255];
    int weights[255];
    u32 ordered = 0;
    int total = 0;
    for (u32 i = 0; i < n; ++i) {
        u8* s = const_cast<u8*>(c.mEvent) + SentenceOffset(c.mEvent, i);
        weights[i] = iSPCH_DecodeWeight(SentenceHdr(s).mWeightCode);
        total += weights[i];
    }
    // Draws without putting back: weights 3 and 1 make the first sentence lead for draws 0 to 2
    // and the second for 3. Heavy sentences tend to come early, yet each weighted one gets its
    // place in case those before it fail.
    while (total > 0) {
        int r = iSPCH_Rand(total, -1) & 0xFFFF;
        for (u32 i = 0; i < n; ++i) {
            r -= weights[i];
            if (r < 0) {
                order[ordered++] = u8(i);
                total -= weights[i];
                // Zeroed together with the cut in total, so the sentence cannot be drawn twice and
                // the draws still cover exactly the weights that remain.
                weights[i] = 0;
                break;
            }
        }
    }
    // Sentences of weight 0 go last in table order, as a reserve for when all the weighted ones
    // fail. The code is decoded again because the loop above has zeroed the array.
    for (u32 i = 0; i < n; ++i) {
        u8* s = const_cast<u8*>(c.mEvent) + SentenceOffset(c.mEvent, i);
        if (iSPCH_DecodeWeight(SentenceHdr(s).mWeightCode) == 0) order[ordered++] = u8(i);
    }
    if (n == 0) return -1;

    const bool masked = c.mLayout.mContextMask != 0;
    const u32 mask = masked ? ContextMask(c) : 0;
    for (u32 o = 0; o < ordered; ++o) {
        const u32 k = order[o];
        Sentence s;
        s.mBase = const_cast<u8*>(c.mEvent) + SentenceOffset(c.mEvent, k);
        s.mLayout = SentenceLayout(s.mBase);
        const VoxSentenceHdr& sh = SentenceHdr(s.mBase);
        // mChance works as a percentage: 0 never passes and 100 does not hold a sentence back.
        if (!(iSPCH_Rand(100, -1) < sh.mChance)) continue;
        if (!ContextFlagsFit(c, s)) continue;
        if (!iSPCH_CheckSentenceRules(c, k, bits, dontCare)) continue;
        // The 4 skips the word of codes; one 16-bit mask per sentence follows. The masks must be
        // equal, so an extra bit in the event's mask also turns the sentence down.
        if (masked && Be16(c.mEvent + c.mLayout.mContextMask + 4 + 2 * k) != mask) continue;
        const u32 type = sh.mPhrasesAndType & 3;
        // The phrase limit must come before gathering, since the arrays per phrase have a fixed
        // size.
        if (s.mLayout.mPhrases > kMaxPhrases || (type != 0 && type != 2)) continue;
        SentencePickInfo info;
        if (!GatherCandidates(c, s, &info)) continue;
        if (!PickCandidates(c, s, &info)) continue;
        // Without the copy nothing could play: the event is not taken as spoken.
        return StoreChoice(channel, c, s, k, info) ? 1 : 0;
    }
    return 0;
}

// Returns the number of phrases in the sentence, not of requests sent, and 0 when the channel has
// no choice.
int iSPCH_PlayChosen(unsigned channel) {
    if (channel >= kSpchChannels) return 0;
    SpchEventChoice& choice = gEventChoice[channel];
    if (!choice.mChosen || !choice.mEvent || !choice.mSentence) {
        iSPCH_ClearSentenceChoiceChannel(channel);
        return 0;
    }
    const u8* event = choice.mEvent;
    const VoxEventLayout el = EventLayout(event);
    EventSpec eventKey = EventSpec::FromWord(choice.mData[0]);
    unsigned datId = 0;
    // An event that is not registered sends no requests and no reports per item, but it is still
    // counted and cleared below.
    const bool registered = iSPCH_GetDatID(&eventKey, &datId);
    Sentence s;
    s.mBase = choice.mSentence;
    s.mLayout = SentenceLayout(s.mBase);
    const u32 phrases = choice.mPhraseCount;

    // A bank inserted before another moves it: find each by its handle again.
    bool banksThere = true;
    for (u32 j = 0; j < phrases; ++j) {
        SpchPhrasePick& p = choice.mPicks[j];
        if (p.mBankIndex >= 0 && p.mBankIndex < gBankCount && gVoxBanks[p.mBankIndex].mHandle == p.mBankHandle) continue;
        p.mBankIndex = s16(iSPCH_FindBankIndexFromHandle(p.mBankHandle));
        // One missing bank holds back every request, so a sentence is not spoken with a gap.
        if (p.mBankIndex < 0) banksThere = false;
    }
    auto sampleParms = [&](u32 j) -> const u8* {
        const SpchPhrasePick& p = choice.mPicks[j];
        return p.mBankIndex < 0 ? nullptr : iSPCH_GetSampleParmAddr(gVoxBanks[p.mBankIndex].mHeader, p.mSample);
    };

    if (gRuleSetCb) iSPCH_RuleSet(&eventKey, event, s, choice.mData, phrases, datId);
    if (gRuleSetCb && registered) {
        for (u32 j = 0; j < phrases; ++j) {
            const u8* phrase = s.Phrase(j);
            const u8* parms = sampleParms(j);
            if (!parms) continue;
            const u32 known = BankLayout(gVoxBanks[choice.mPicks[j].mBankIndex].mHeader).mParms;
            for (u32 k = 0; k < PhraseItemCount(phrase) && k < known; ++k) {
                const u8 rule = PhraseItems(phrase)[k].mRule;
                // The item's rule is an index into the event's own rule table, so it is checked
                // against that table's length.
                if (rule == kNone || rule >= el.mRules) continue;
                // Reports the value as a bit, not as a number: a parameter of 3 is passed as 8.
                gRuleSetCb(&eventKey, event[el.mRuleTable + kRuleSize * rule], int(Bit(parms[k])), int(datId));
            }
        }
    }
    if (gSampleRequestCb && registered && banksThere) {
        for (u32 j = 0; j < phrases; ++j) {
            const SpchPhrasePick& p = choice.mPicks[j];
            u8* hdr = gVoxBanks[p.mBankIndex].mHeader;
            const VoxBankLayout l = BankLayout(hdr);
            if (p.mSample >= l.mSamples) continue;
            if (l.mCycle && gClearCycle) ClearBit(hdr + l.mCycle + 1, p.mSample);
            unsigned offset = 0, size = 0;
            if (!iSPCH_GetSampleSizeData(hdr, p.mSample, &offset, &size)) continue;
            u64 at = offset;
            // Each sub-bank repeats the same layout one stride further on: sub-bank 2 with a
            // length of 8 blocks of 256 bytes adds 4096. The sum is 64 bits wide because a stride
            // alone can come close to 4 GiB.
            if (p.mSubBank >= 0) at += u64(p.mSubBank) * DataLength(hdr) * BlockSize(hdr);
            // An offset past what a request can carry names no sample of the bank.
            if (at > u64(INT_MAX) || size > u32(INT_MAX)) continue;
            SPCHType_SampleRequestData request;
            request.mBankHandle = p.mBankHandle;
            request.mOffset = int(at);
            request.mSize = int(size);
            request.mSpec = eventKey;
            request.mChannel = int(channel);
            request.mSubBankId = SubBankId(hdr);
            request.mDatId = datId;
            // Only the first phrase can ask to play at once; the others carry 0.
            request.mPlayNow = j == 0 ? (EventHdr(event).mFlags & kEventPlayAtOnce ? 1 : 0) : 0;
            gSampleRequestCb(&request);
            // Enters the sample in the bank's repeat history, which GatherPhrase reads to prefer
            // other samples next time.
            iSPCHBank_AddToQueue(hdr, p.mSample);
        }
    }
    VoxInGame& last = gVoxInGame[channel];
    // Keeps the run of plays that iSPCH_ChooseSentence tests against the limit; a different event
    // starts again at 1.
    if (last.mSpec.mEventId == eventKey.mEventId) {
        ++last.mCount;
    } else {
        last.mSpec = eventKey;
        last.mCount = 1;
    }
    // Frees the data copy and resets the entry. The phrase count was read into a local before
    // this, so it can still be returned.
    iSPCH_ClearSentenceChoiceChannel(channel);
    return int(phrases);
}
