// Triggers, markers and track layouts as runtime instances: the placement read
// from the fixed layout once at construction. A trigger also carries its world
// volume (registered while an activity references it), its kind and icon, and
// the list of cars inside it.
#pragma once
#include "gameplay/objects/runtime_instance.h"
#include "sim/iface/sim_handles.h"

// A collection's placement in simulation axes: the stored render position as
// (-y, z, x); the facing (0, 0, 1) turned about Y by minus the stored degrees.
void GetGameplayPlacement(const Attrib::Gen::gameplay& collection, UMath::Vector3& position,
                          UMath::Vector3& direction);

class GMarker : public GRuntimeInstance {
public:
    static constexpr GameplayObjType kType = kGameplayObjType_Marker;
    explicit GMarker(Attrib::Key collectionKey);
    GameplayObjType GetType() const override { return kType; }
    const UMath::Vector3& GetPosition() const { return mPosition; }
    const UMath::Vector3& GetDirection() const { return mDirection; }

private:
    UMath::Vector3 mPosition;  // simulation axes
    UMath::Vector3 mDirection; // unit
};

class GIcon;
class ISimable;
class ZorbEffect;

// The trigger's record as the world collision assets test it, laid out as the
// world's trigger volume (a 4x4 matrix of floats holding the x axis, the z
// axis and the centre, the packed fields in the other slots): the X and Z
// sizes after their axes, the flags (shape in bits 24-27), the Y size, the
// event data, a query stamp, and the bounding radius after the centre.
struct GWorldTriggerRecord {
    float mAxisX[3];
    float mSizeX;
    u32 mFlags;
    float mSizeY;
    Ptr32<void> mEvent;
    u16 mStamp;
    u16 mSpare;
    float mAxisZ[3];
    float mSizeZ;
    float mCentre[3];
    float mRadius;
};
static_assert(sizeof(GWorldTriggerRecord) == 64);

// What triggers ask of the world; installed by the game above gameplay (an
// empty entry is skipped: the trigger then is never tested by the world).
struct GTriggerWorldCalls {
    void (*mAddTrigger)(GWorldTriggerRecord* trigger) = nullptr;    // WCollisionAssets::AddTrigger
    void (*mRemoveTrigger)(GWorldTriggerRecord* trigger) = nullptr; // WCollisionAssets::RemoveTrigger
    // The ground height under a simulation-space point
    // (WCollisionMgr::GetWorldHeightAtPointRigorous); false when none is found.
    bool (*mGetWorldHeight)(const UMath::Vector3& simPoint, float& height) = nullptr;
};
extern constinit GTriggerWorldCalls gTriggerWorldCalls;

class GTrigger : public GRuntimeInstance {
public:
    static constexpr GameplayObjType kType = kGameplayObjType_Trigger;

    // World trigger flags.
    static constexpr u32 kWorldEnabled = 0x1;
    static constexpr u32 kWorldOneShot = 0x2;
    static constexpr u32 kWorldBodyClasses = 0x4 | 0x8 | 0x100 | 0x8000 | 0x40000;
    static constexpr u32 kShapeBox = 1;
    static constexpr u32 kShapeSphere = 3;
    // Runtime flags of the kinds.
    static constexpr u16 kFlagSpeedTrap = 0x100;
    static constexpr u16 kFlagEventStart = 0x200;
    static constexpr u16 kFlagRaceLine = 0x400;
    static constexpr u16 kFlagCheckpoint = 0x800;
    static constexpr u16 kFlagOther = 0x1000;
    static constexpr u16 kFlagCarLot = 0x2000;
    static constexpr u16 kFlagChopShop = 0x4000;
    static constexpr u16 kFlagSafehouse = 0x8000;
    static constexpr u16 kFlagGroundEffects = 0x10;
    static constexpr u16 kFlagEffectsHidden = 0x8;
    // The event the world fires for this trigger.
    static constexpr u32 kEventKind = 0xC34649C0u; // EGTriggerInternal
    static constexpr unsigned kMaxInside = 8;
    // Codes of the world's report.
    static constexpr int kReportInside = 1;
    static constexpr int kReportLeft = 2;

    explicit GTrigger(Attrib::Key collectionKey);
    ~GTrigger() override;
    GameplayObjType GetType() const override { return kType; }
    const UMath::Vector3& GetPosition() const { return mPosition; }
    const UMath::Vector3& GetDirection() const { return mDirection; }

    const GWorldTriggerRecord& GetWorldTrigger() const { return mWorld; }
    u32 GetShape() const { return (mWorld.mFlags >> 24) & 0xF; }
    // X, Y, Z sizes in simulation axes.
    UMath::Vector3 GetDimensions() const { return UMath::Vector3{mWorld.mSizeX, mWorld.mSizeY, mWorld.mSizeZ}; }
    float GetBoundingRadius() const { return mWorld.mRadius; }
    GIcon* GetIcon() const { return mIcon; }
    bool IsEnabled() const { return mEnabled != 0; }
    bool IsInWorld() const { return mRegistered != 0; }
    int GetActivationCount() const { return mActivationCount; }

    // The activities that reference the trigger: the first enables it, the last disables it.
    void AddActivationReference();
    void RemoveActivationReference();
    void Enable(bool on);
    void ShowIcon();
    void HideIcon();
    void Reset() { mNumInside = 0; }
    bool IsInside(HSIMABLE simable) const;
    bool IsAnythingInside() const { return mNumInside != 0; }
    void MarkAsInside(HSIMABLE simable);
    void MarkAsOutside(HSIMABLE simable);
    // The world's report for a car: inside (1) or left (2). Enter and exit
    // (when the trigger asks for it) are told once, inside every time.
    void NotifySimableTrigger(HSIMABLE simable, int code);
    // The world's trigger event for a gameplay trigger: the live trigger with
    // that key told; nothing for a null car or a key naming no trigger.
    static void NotifyFromWorld(u32 collectionKey, HSIMABLE simable, int code);

    // Its particle effects: one at the position, or two either side of it
    // across the facing, of the effect collection the trigger names.
    ZorbEffect* GetEffect(unsigned i) const { return i < 2 ? mEffects[i] : nullptr; }
    ZorbEffect* CreateParticleEffect(const char* name, const UMath::Vector3& position);
    void CreateAllParticleEffects();
    // The effects' points (the second only for a pair); on the ground for a
    // trigger whose effects lie there. False unless they lie on the ground and
    // every height was found.
    bool GetParticlePositions(UMath::Vector3& first, UMath::Vector3& second) const;
    void ClearParticleEffects();
    void EnableParticleEffects(bool on);
    // Made again; a race line keeps none unless it is the current race's finish.
    void RefreshParticleEffects();
    void RefreshIconColor() {}
    // Every race line's and checkpoint's effects cleared (the race is over).
    static void RemoveAllRaceEffects();
    // A collision section came or went: the ground effects of the triggers whose icon lies in it.
    static void NotifyCollisionPackLoaded(int section, bool loaded);
    static void NotifyZorbEffectDelete(void* trigger, ZorbEffect* effect);

private:
    GWorldTriggerRecord mWorld;
    UMath::Vector3 mPosition;  // simulation axes
    UMath::Vector3 mDirection; // unit
    u32 mEventData[2];         // kEventKind, the collection key
    HSIMABLE mInside[kMaxInside] = {};
    unsigned mNumInside = 0;
    GIcon* mIcon = nullptr;    // the manager's
    ZorbEffect* mEffects[2] = {};
    u8 mRegistered = 0;
    u8 mEnabled = 0;
    bool mSendExit = false;
    int mActivationCount = 0;
};

class GTrackLayout : public GRuntimeInstance {
public:
    static constexpr GameplayObjType kType = kGameplayObjType_TrackLayout;
    explicit GTrackLayout(Attrib::Key collectionKey) : GRuntimeInstance(collectionKey, kType) {}
    GameplayObjType GetType() const override { return kType; }
};
