// The saved-data tests' profile: the data-access manager made (its options
// slot is this folder's), one profile made by Init and destroyed after each
// test, and the sound and display answers a test sets.
#pragma once
#include "data/dal_manager.h"
#include "save/save_startup.h"

#include "save/fe_stats.h"
#include "save/memcard_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace ProfileTest {

inline bool sWidescreen = false;
inline int sDefaultAudioMode = 1;
inline int sAppliedMode = -1;
inline int (*sAcceptMode)(int) = [](int mode) { return mode; };

class Fixture : public ::testing::Test {
protected:
    void SetUp() override {
        gTheDALManager.Init();
        gSaveSoundCalls.mIsWidescreen = [] { return sWidescreen; };
        gSaveSoundCalls.mGetDefaultPlatformAudioMode = [] { return sDefaultAudioMode; };
        gSaveSoundCalls.mSetAudioRenderMode = [](int mode) { return sAppliedMode = mode; };
        gSaveSoundCalls.mSetAudioModeFromMemoryCard = [](int mode) { return sAcceptMode(mode); };
        UserProfile::Init();
        ASSERT_NE(UserProfile::Get(), nullptr);
    }
    void TearDown() override {
        delete UserProfile::Get();
        // The statistics joined both files with the profile: a later test of
        // the binary counts each file's records afresh.
        delete FE::Stats::FEStats::sInstance;
        gSaveSoundCalls = SaveSoundCalls();
        sWidescreen = false;
        sAppliedMode = -1;
        sAcceptMode = [](int mode) { return mode; };
    }
    static UserProfile& Profile() { return *UserProfile::Get(); }
};

// A 16-aligned block.
struct Aligned {
    explicit Aligned(unsigned n) : mRaw(new char[n + 15]()), mSize(n) {
        mData = mRaw.get() + (16 - reinterpret_cast<std::uintptr_t>(mRaw.get()) % 16) % 16;
    }
    std::unique_ptr<char[]> mRaw;
    char* mData;
    unsigned mSize;
    Uq::Memcard::MemcardChunk* Chunk() { return reinterpret_cast<Uq::Memcard::MemcardChunk*>(mData); }
    char* End() { return mData + mSize; }
};

// One record saved alone into a block and loaded back from it.
inline void SaveAlone(Uq::Memcard::IMemcardSavable& record, Aligned& block, int fileType) {
    Uq::Memcard::IMemcardSavable::sSaveFailed = false;
    record.SaveToBuffer(block.Chunk(), block.End(), fileType);
    ASSERT_FALSE(Uq::Memcard::IMemcardSavable::sSaveFailed);
}
inline bool LoadAlone(Uq::Memcard::IMemcardSavable& record, Aligned& block, int fileType) {
    Uq::Memcard::IMemcardSavable::sAbortLoad = false;
    record.LoadFromBuffer(block.Chunk(), block.End(), fileType);
    const bool ok = !Uq::Memcard::IMemcardSavable::sAbortLoad;
    Uq::Memcard::IMemcardSavable::sAbortLoad = false;
    return ok;
}

} // namespace ProfileTest
