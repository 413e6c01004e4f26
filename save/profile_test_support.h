// The saved-data tests' profile: the data-access manager made (its options
// slot is this folder's), one profile made by Init and destroyed after each
// test, and the sound and display answers a test sets.
#pragma once
#include "data/dal_manager.h"
#include "save/save_startup.h"

#include <gtest/gtest.h>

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
        gSaveSoundCalls = SaveSoundCalls();
        sWidescreen = false;
        sAppliedMode = -1;
        sAcceptMode = [](int mode) { return mode; };
    }
    static UserProfile& Profile() { return *UserProfile::Get(); }
};

} // namespace ProfileTest
