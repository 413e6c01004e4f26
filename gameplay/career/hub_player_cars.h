// The players' own cars in the hub world as hubs reach them (GHubSimHelper,
// implemented by the game-mode root), and what building them asks of the car
// database and the frame below gameplay.
#pragma once
#include "platform/os_types.h"

// The hub-world car operations, in slot order.
class GHubSimHelper {
public:
    static constexpr unsigned kNoCar = 0xFFFFFFFFu; // also: the career start car, to SetPlayerVehicle

    virtual void CreateVehicle(int player, unsigned carHandle, unsigned long markerKey) = 0;
    virtual void WarpVehicle(int player, unsigned long markerKey) = 0;
    virtual void DestroyVehicle(int player, bool destroy) = 0;
    virtual void SetPlayerVehicle(int player, unsigned carHandle, unsigned long markerKey) = 0;

protected:
    ~GHubSimHelper() = default;
};

// A record of the first user profile's car database, as a hub car is built from it.
struct GHubCarRecord {
    u32 mVehicleKey = 0;    // its pvehicle collection
    u32 mRideCarType = 0;   // bStringHashUpper of the vehicle's name ("" when it has none)
    u32 mCustomization = 0; // the customisation of blueprint 3, as the car factory reads it; 0 none
};

// Filled from above (main/); an empty entry is skipped or answers "none".
struct GHubCarCalls {
    // False when the profile has no record of the handle (or no profile exists).
    bool (*mGetCarRecord)(unsigned carHandle, GHubCarRecord* out) = nullptr;
    // The deferred deletion of physics objects, run at once so the old car's
    // memory is free before the new one is built.
    void (*mCollectPhysicsGarbage)() = nullptr;
    // One reduced frame (MiniMainLoop) so the screen keeps updating.
    void (*mMiniMainLoop)() = nullptr;
    // The ECommitAudioAssets event.
    void (*mCommitAudioAssets)() = nullptr;
};
inline constinit GHubCarCalls gHubCarCalls;
