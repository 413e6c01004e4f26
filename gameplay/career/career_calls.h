// What hubs, tiers and the game-mode root ask of the career: its per-hub and
// per-tier saved entries, its unlocks and its started flag. The career
// fills this table when it exists; an empty entry is skipped or answers
// "nothing changed", so the career map runs without it.
#pragma once
#include "platform/os_types.h"

class GHub;
class GTier;

struct GCareerCalls {
    // GCareer::UpdateData of a hub: the bits of what changed (0x4 won now,
    // 0x8 dominated now, 0x40 dominated for the first time, ...).
    unsigned (*mUpdateHub)(GHub* hub) = nullptr;
    // GCareer::UpdateData of a tier: its counts copied into its saved entry.
    void (*mUpdateTier)(GTier* tier) = nullptr;
    bool (*mIsTierDominated)(u32 tierKey) = nullptr;
    void (*mSetNewlyDominatedTier)(GTier* tier) = nullptr;
    void (*mUnlockTier)(GTier* tier) = nullptr;
    void (*mUnlockHub)(GHub* hub) = nullptr;
    // The flags word of the hub's saved entry; null when it has none.
    u32* (*mHubSaveFlags)(u32 hubKey) = nullptr;
    void (*mSetStarted)() = nullptr;
    // The career's player-car-destroyed flag.
    bool (*mGetPlayerCarDestroyed)() = nullptr;
    void (*mSetPlayerCarDestroyed)(bool destroyed) = nullptr;
};
inline constinit GCareerCalls gCareerCalls;
