// Saved data as start-up reaches it: the profile and career records, the
// unlock singleton and the switches the input log's header records.
#pragma once
#include "save/fe_career.h"
#include "save/fe_stats.h"
#include "save/marker_manager.h"
#include "save/unlock_system.h"
#include "save/user_profile.h"

// The records the front end's start-up makes before the profile, in the
// order their chunks take in the files: the statistics (career, then
// profile), the career's binary records (gameplay, race data, car database)
// and the marker manager. Each is made once.
void MakeFrontEndSavedRecords();

extern int IsMemcardEnabled;  // the memory-card switch (recorded in the input log's header)

// The saved data's memory-card flow as the layers that cannot see it ask for
// it (the disc-error task, the data layer): null while none runs; its state
// is -1 when idle.
struct MemcardFlowPresence {
    static inline MemcardFlowPresence* sInstance = nullptr;
    int mState = -1;
};
