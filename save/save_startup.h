// Saved data as start-up reaches it: the profile and career records, the
// unlock singleton and the switches the input log's header records.
#pragma once
#include "save/fe_career.h"
#include "save/fe_stats.h"
#include "save/user_profile.h"

extern int IsMemcardEnabled;  // the memory-card switch (recorded in the input log's header)
extern bool UnlockAllThings;  // every unlock counts as unlocked (recorded in the input log's header)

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
