// Saved data as start-up reaches it: the profile, career save-data and unlock
// singletons and the switches the input log's header records. No save file is
// read yet.
#pragma once
#include "save/fe_stats.h"
#include "save/player_settings.h"

extern int IsMemcardEnabled;  // the memory-card switch (recorded in the input log's header)
extern bool UnlockAllThings;  // every unlock counts as unlocked (recorded in the input log's header)

class UserProfile {
public:
    static constexpr int kMaxPlayerSettings = 2;
    static UserProfile* mObj; // the first user profile; made by Init
    static void Init();

    // Null outside 0..kMaxPlayerSettings-1.
    PlayerSettings* GetPlayerSettings(int index) {
        return index >= 0 && index < kMaxPlayerSettings ? &mPlayerSettings[index] : nullptr;
    }
    // The profile's career statistics.
    FE::Stats::FEStats& GetCareerStats() { return mCareerStats; }

private:
    PlayerSettings mPlayerSettings[kMaxPlayerSettings];
    FE::Stats::FEStats mCareerStats;
};

namespace FE::Career {
class FECareer {
public:
    static FECareer* mObj;
    static void CreateInstance();
};
} // namespace FE::Career

class UnlockSystem {
public:
    static UnlockSystem* mObj;
    static void Init();
};

// The memory-card flow: null while none runs; its state is -1 when idle.
class FEMemcardStateManager {
public:
    static inline FEMemcardStateManager* sInstance = nullptr;
    int mState = -1;
};
