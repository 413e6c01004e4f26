// World markers of gameplay places (safehouses, dealerships, speed traps,
// checkpoints, ...), owned by the gameplay manager's icon registry. They draw
// nothing yet: spawning and enabling keep their state for when the world
// models and effects come.
#pragma once
#include "foundation/math/umath.h"
#include "platform/os_types.h"

class GIcon {
public:
    enum Type : u8 {
        kType_Safehouse = 10,
        kType_CarLot = 11,
        kType_ChopShop = 12,
        kType_HidingSpot = 13,
        kType_PursuitBreaker = 14,
        kType_SpeedTrap = 15,
        kType_SpeedTrapRace = 16,
        kType_Checkpoint = 18,
        kType_Count = 20,
    };
    enum Flags : u8 {
        kFlag_Shown = 0x01,       // shown when its class is visible
        kFlag_Shown2 = 0x02,      // set with kFlag_Shown by the creators
        kFlag_Spawned = 0x04,
        kFlag_Enabled = 0x08,
        kFlag_Disposable = 0x10,
        kFlag_Snapped = 0x20,
        kFlag_ShowAtSpawn = 0x40, // becomes kFlag_Shown at the next spawn
        kFlag_AlwaysShown = 0x80,
    };

    // heading in degrees; position in world axes (Z up).
    GIcon(u8 type, const UMath::Vector3& position, float headingDegrees);
    ~GIcon() { Unspawn(); }

    u8 GetType() const { return mType; }
    u8 GetFlags() const { return mFlags; }
    bool IsFlagSet(u8 f) const { return (mFlags & f) != 0; }
    void SetFlag(u8 f) { mFlags = u8(mFlags | f); }
    void ClearFlag(u8 f) { mFlags = u8(mFlags & ~f); }
    bool IsEnabled() const { return IsFlagSet(kFlag_Enabled); }
    u16 GetHeading() const { return mHeading; }
    const UMath::Vector3& GetPosition() const { return mPosition; }
    s16 GetSectionNumber() const { return mSection; }
    s16 GetCombinedSectionNumber() const { return mCombinedSection; }
    void SetSectionNumbers(s16 section, s16 combined) { mSection = section, mCombinedSection = combined; }
    // Only while the section is unknown: the drivable section under the icon.
    void FindSection();
    bool IsInSection(int section) const { return section >= 0 && (mSection == section || mCombinedSection == section); }
    u32 mColour = 0;      // ARGB
    u32 mTextureHash = 0; // bStringHash of its minimap texture

    void Spawn();
    void Unspawn();
    // Spawned icons only.
    void Enable();
    void Disable();

    static int sNumSpawned;

private:
    u8 mType;
    u8 mFlags = 0;
    s16 mSection = -1;
    s16 mCombinedSection = -1;
    u16 mHeading;
    UMath::Vector3 mPosition;
};

// What icons ask of the track streamer and the visible sections; installed by
// the game above gameplay. Without them no section is known and nothing spawns
// by section.
struct GIconWorldCalls {
    void (*mAddSectionActivateCallback)(void (*fn)(int section, bool activated)) = nullptr;
    void (*mRemoveSectionActivateCallback)(void (*fn)(int section, bool activated)) = nullptr;
    // The drivable section under a world point (x, y), -1 when none or the
    // section data is not loaded.
    int (*mFindDrivableSection)(float x, float y) = nullptr;
    int (*mGetCombinedSectionNumber)(int section) = nullptr;
    // The streamer holds the section activated.
    bool (*mIsSectionActivated)(int section) = nullptr;
};
extern constinit GIconWorldCalls gIconWorldCalls;
