// Milestones and speed traps: one small record per collection of the
// milestone and speedtrap templates, reset from their attributes and carried
// in the saved gameplay data.
#pragma once
#include "foundation/base/name_hash.h"
#include "platform/os_types.h"

inline constexpr u32 kMilestoneTemplateKey = stringhash32("milestone");
inline constexpr u32 kSpeedTrapTemplateKey = stringhash32("speedtrap");
inline constexpr u32 kMilestonesRootKey = stringhash32("milestones");
inline constexpr u32 kSpeedTrapsRootKey = stringhash32("speedtraps");

struct GMilestone {
    static constexpr u8 kStateLocked = 1;
    static constexpr u8 kStateUnlocked = 2;
    static constexpr u8 kFlagBiggerIsBetter = 1;

    u32 mNameKey;       // Attrib::StringToKey of MilestoneName
    u32 mCollectionKey;
    u8 mState;
    u8 mFlags;
    s16 mBinIndex;
    float mGoal;        // GoalEasy
    float mValue;

    void Init(u32 collectionKey);
    void Reset();
    void Unlock() { mState = kStateUnlocked; }
    // By name key ascending, then by goal descending (goals within 1.0 are equal).
    static int SortCompare(const GMilestone& a, const GMilestone& b);
    int GetLocalizationTag() const { return 0; }
};
static_assert(sizeof(GMilestone) == 20);

struct GRiredTrap {
    static constexpr float kKmhToMs = 0.27778f;

    s16 mStatus;
    s16 mBinIndex;
    u32 mCollectionKey;
    u32 mCameraMarker;  // CameraModelMarker
    float mThreshold;   // metres per second
    float mValue;

    void Init(u32 collectionKey);
    void Reset();
};
static_assert(sizeof(GRiredTrap) == 20);
