// Characters: scripted drivers defined by gameplay collections. A spawn gets
// the character a car (a stock car from the manager's pool, a new car, or an
// emergency stock car), waits for it to load and for ground under the spawn
// point, places it, aims its AI at the target marker and sets it driving.
// The manager attaches spawned characters and advances their spawns.
#pragma once
#include "foundation/ucom/ucom.h"
#include "gameplay/objects/runtime_instance.h"
#include "sim/sim/attachable.h"

class IVehicle;
class ISimable;

// What a spawn asks of the world and the AI; installed by the game (an
// empty entry: the world's collision is asked for ground, the AI is left as
// it is).
struct GCharacterCalls {
    bool (*mHasGroundAt)(const UMath::Vector3& position) = nullptr;
    // The car's AI target takes the marker, its road navigator its half width and a new trail.
    void (*mAimCar)(ISimable* car, const UMath::Vector3& position, const UMath::Vector3& direction) = nullptr;
    void (*mCancelPathFinding)(ISimable* car) = nullptr;
    // A traffic car starts driving at the speed (metres per second).
    void (*mStartDriving)(ISimable* car, float speed) = nullptr;
};
inline constinit GCharacterCalls gCharacterCalls;

// Development settings of a start without the front end: while the setting of
// its kind of car is set (cops for "copmidsize"), a character gets no car.
extern int SkipFEDisableTraffic; // 0
extern int SkipFEDisableCops;    // 0

class GCharacter : public GRuntimeInstance, public UCOM::Object, public IAttachable {
public:
    static constexpr GameplayObjType kType = kGameplayObjType_Character;
    static constexpr u32 kCarTypeKey = 0xF833C06Fu;       // text
    static constexpr u32 kDontWaitForLoadKey = 0xA1009A23u; // byte
    static constexpr u32 kDisplayNameKey = 0xBEAB64C5u;   // text
    static constexpr float kMphToMps = 0.44703f;
    static constexpr float kMpsToMph = 2.23699f;

    enum State : u8 {
        kState_NotSpawned = 1,    // or spawn asked for and no car yet
        kState_CarLoading = 2,
        kState_WaitingForGround = 3,
        kState_Driving = 4,
        kState_UnspawnOffscreen = 5,
    };
    static constexpr u8 kFlagStockCar = 0x1;
    static constexpr u8 kFlagAttached = 0x2; // in the manager's character list

    explicit GCharacter(Attrib::Key collectionKey);
    ~GCharacter() override; // never left in the manager's list
    GameplayObjType GetType() const override { return kType; }

    // IAttachable: the car is attached through the attachment set.
    bool Attach(UCOM::IUnknown* object) override { return mAttachments->Attach(object); }
    bool Detach(UCOM::IUnknown* object) override { return mAttachments->Detach(object); }
    bool IsAttached(const UCOM::IUnknown* object) const override { return mAttachments->IsAttached(object); }
    void OnAttached(IAttachable* other) override;
    void OnDetached(IAttachable* other) override;
    const List* GetAttachments() const override { return mAttachments; }

    // Unspawns, then spawns at the position facing the direction, aimed at
    // the marker's placement, at the speed (miles per hour).
    void Spawn(const UMath::Vector3& position, const UMath::Vector3& direction, const GRuntimeInstance& marker,
               float mph);
    // One pass through the spawn; true once driving.
    bool AttemptSpawn();
    // Out of the manager's list, the car released, state 1.
    void Unspawn();
    void UnspawnWhenOffscreen();
    // A driving character whose car has been off screen half a second and
    // no human car within 100 m or ahead of it.
    bool IsNoLongerUseful() const;
    void ReleaseVehicle();
    IVehicle* GetSpawnedVehicle() const { return mVehicle; }
    // bStringHash of the display name; 0 when it is missing or empty.
    u32 GetName() const;
    const char* GetCarTypeName() const { return Text(kCarTypeKey); }

    u8 GetState() const { return mState; }
    u8 GetCharacterFlags() const { return mCharacterFlags; }
    float GetSpawnSpeed() const { return mSpawnSpeed; }
    const UMath::Vector3& GetSpawnPosition() const { return mSpawnPosition; }
    const UMath::Vector3& GetTargetPosition() const { return mTargetPosition; }

private:
    bool ObtainCar();
    // The car let go of: its AI's path finding cancelled, a stock car parked again.
    void OnDetachedVehicle();
    bool HasGround() const;

    UMath::Vector3 mSpawnPosition = {0.0f, 0.0f, 0.0f};
    u8 mState = kState_NotSpawned;
    u8 mCharacterFlags = 0;
    u16 mSpawnWord = 0; // cleared at each spawn
    UMath::Vector3 mSpawnDirection = {0.0f, 0.0f, 0.0f};
    float mSpawnSpeed = 0.0f; // metres per second
    UMath::Vector3 mTargetPosition = {0.0f, 0.0f, 0.0f};
    IVehicle* mVehicle = nullptr;
    UMath::Vector3 mTargetDirection = {0.0f, 0.0f, 0.0f};
    Sim::Attachments* mAttachments = nullptr; // owned
};
