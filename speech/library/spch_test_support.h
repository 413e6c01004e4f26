// Shared set-up of the speech library's tests: the game's memory over a static
// arena (below 4 GB, as the Csis client lists need; it counts live blocks and
// can be told to fail), a settable tick, a recorder of sample requests, and
// small bank and database images made by the tools/ writers.
#pragma once
#include "speech/library/spch_internal.h"
#include "tools/speech/speech_writers.h"

#include <gtest/gtest.h>

#include <vector>

namespace spchtest {

struct Arena {
    static constexpr unsigned kBytes = 1 << 20;
    alignas(16) static inline u8 sBytes[kBytes];
    static inline unsigned sUsed = 0;
    static inline int sLive = 0;
    static inline int sFailAfter = -1; // allocations left before they fail; -1: never

    static void* Alloc(unsigned size) {
        if (sFailAfter == 0 || sUsed + size + 16 > kBytes) return nullptr;
        if (sFailAfter > 0) --sFailAfter;
        void* p = sBytes + sUsed;
        sUsed += (size + 15) & ~15u;
        ++sLive;
        return p;
    }
    static void Free(void*) { --sLive; }
    static void Reset() {
        sUsed = 0;
        sLive = 0;
        sFailAfter = -1;
    }
};

inline int gNow = 0;
inline int Tick(int, void**) { return gNow; }

inline std::vector<SPCHType_SampleRequestData> gRequests;
inline int RecordRequest(SPCHType_SampleRequestData* r) {
    gRequests.push_back(*r);
    return 1;
}

// The library started as the game starts it, with a bank table of 16 entries.
class SpeechLibrary : public ::testing::Test {
protected:
    void SetUp() override { Start(0); }
    void TearDown() override { iSPCH_ResetForTests(); }

    void Start(unsigned gameNum) {
        iSPCH_ResetForTests();
        Arena::Reset();
        gNow = 0;
        gRequests.clear();
        SPCH_SetMemCallbacks(Arena::Alloc, Arena::Free);
        ASSERT_EQ(SPCH_Init(RecordRequest, gameNum, 4410), 1);
        SPCH_GetExtVecs()[kSpchExtVecTick] = reinterpret_cast<void*>(&Tick);
        SPCH_InitBankMem(16, reinterpret_cast<char*>(mBankTable));
    }

    // Keeps the image alive for the test and registers it.
    int AddBank(const kltools::SpeechBankDesc& d) {
        mImages.push_back(kltools::WriteSpeechBank(d));
        return SPCH_AddBank(reinterpret_cast<char*>(mImages.back().data()), unsigned(mImages.back().size()));
    }
    u8* LastImage() { return mImages.back().data(); }
    int AddDb(const kltools::SpeechEventDbDesc& d, unsigned channel) {
        mImages.push_back(kltools::WriteSpeechEventDb(d));
        return SPCH_AddEventDB(reinterpret_cast<char*>(mImages.back().data()), unsigned(mImages.back().size()), channel);
    }

    std::vector<std::vector<u8>> mImages;
    alignas(8) VoxBankEntry mBankTable[16];
};

// A bank of `count` samples, one parameter each (its values as given, else the sample number).
inline kltools::SpeechBankDesc Bank(u16 id, int count, std::vector<u8> values = {}) {
    kltools::SpeechBankDesc b;
    b.mBankId = id;
    b.mParmCount = 1;
    b.mDataLength = u16(count);
    for (int s = 0; s < count; ++s)
        b.mSamples.push_back({u16(s), {s < int(values.size()) ? values[size_t(s)] : u8(s)}});
    return b;
}

// A sentence of one phrase per listed bank id, each taking any sample.
inline kltools::SpeechSentenceDesc Sentence(std::vector<u16> banks) {
    kltools::SpeechSentenceDesc s;
    for (u16 b : banks) s.mPhrases.push_back({b, 0, SpchFormat::kBankById, {}});
    return s;
}

inline kltools::SpeechEventDesc Event(u16 id, u16 priority = 1, std::vector<kltools::SpeechSentenceDesc> sentences = {}) {
    kltools::SpeechEventDesc e;
    e.mId = id;
    e.mPriority = priority;
    e.mParmCount = 1;
    e.mSentences = sentences.empty() ? std::vector<kltools::SpeechSentenceDesc>{Sentence({1})} : sentences;
    return e;
}

inline u32 EventWord(u8 datId, u16 eventId) { return SPCH_MakeEventSpec(0, datId, eventId).Word(); }

} // namespace spchtest
