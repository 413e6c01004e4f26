// World markers of gameplay places (safehouses, dealerships, speed traps,
// checkpoints, ...), owned by the gameplay manager's icon registry. They draw
// nothing yet: spawning and enabling keep their state for when the world
// models and effects come.
#pragma once
#include "foundation/math/umath.h"
#include "platform/os_types.h"

class ZorbEffect;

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

    // The world marker of each type: no type has a model; the effect
    // collection's key (0: none).
    struct EffectInfo {
        u32 mType;
        u32 mModelKey;
        u32 mEffectKey;
    };
    static const EffectInfo kEffectInfo[kType_Count];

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

    // Spawning makes the type's effect (a hiding spot is first put on the
    // ground); unspawning disables and releases it.
    void Spawn();
    void Unspawn();
    // Spawned icons only: placed, effect shown.
    void Enable();
    void Disable();
    // Spawned icons only: the effect at the position, turned by the heading about Z.
    void SetPosition();
    // Once, for an icon at height 0 while the world's ground is known.
    void SnapToGround();
    void CreateParticleEffect(u32 key);
    void ReleaseParticleEffect();
    // The effect made again from its collection: released now, back at the next spawn.
    void RefreshEffects();
    ZorbEffect* GetEffect() const { return mEffect; }
    // The emitter system deleted the icon's effect.
    static void NotifyZorbEffectDelete(void* icon, ZorbEffect* effect);

    static int sNumSpawned;

private:
    u8 mType;
    u8 mFlags = 0;
    s16 mSection = -1;
    s16 mCombinedSection = -1;
    u16 mHeading;
    UMath::Vector3 mPosition;
    ZorbEffect* mEffect = nullptr;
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
    // The ground height under a simulation-space point; false when the world
    // grid is not loaded or no ground lies there.
    bool (*mGetWorldHeight)(const UMath::Vector3& simPoint, float& height) = nullptr;
    // Every hiding-spot zone of the track path (zone kind 8): its reference
    // point (world x, y).
    void (*mForEachHidingSpotZone)(void (*fn)(float x, float y)) = nullptr;
    // Every track position marker with the name hash given; fn returns false to stop.
    void (*mForEachTrackMarker)(bool (*fn)(const struct GTrackMarkerInfo& marker, u32 param), u32 param) = nullptr;
};

// A track position marker as icons read it.
struct GTrackMarkerInfo {
    u32 mNameHash;
    UMath::Vector3 mPosition; // world axes
    u16 mHeading;             // 65,536 per turn
};
extern constinit GIconWorldCalls gIconWorldCalls;
