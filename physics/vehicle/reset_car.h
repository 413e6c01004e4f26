// ResetCar: the RESET mechanic of a car. While the car drives normally it
// remembers a short ring of safe places (reset cookies, each at least 2 m
// from the last); when the car is stuck on its roof, has left the ground the
// world knows, enters a reset zone of the track or the player asks, it is set
// back on the road at the oldest of them and stays invulnerable for a while.
#pragma once
#include "physics/behavior.h"
#include "sim/iface/resetable.h"

class IChassis;
class ICollisionBody;
class IRBVehicle;

struct ResetCookie {
    static constexpr u32 kFindRoad = 1u; // move to the nearest road before use

    UMath::Vector3 mPosition;
    u32 mFlags;
    UMath::Vector3 mHeading; // the car's forward axis
    float mTime;             // simulated seconds when recorded
};
static_assert(sizeof(ResetCookie) == 32);

class ResetCar : public VehicleBehavior, public IResetable {
public:
    static constexpr unsigned kCapacity = 4;
    static constexpr float kCookieSpacingSq = 4.0f;   // m^2 between cookies
    static constexpr float kStuckLimit = 4.0f;        // s on its roof in a multiplayer event
    static constexpr float kInvulnerableTime = 2.0f;  // s after a reset
    static constexpr int kMultiplayerEventKey = 3037; // data-access integer: the event is multiplayer

    static Behavior* Construct(const BehaviorParams& params);
    ~ResetCar() override;

    void Reset() override;
    void OnBehaviorChange(const UCrc32& mechanic) override;
    bool OnTask(HSIMTASK task, float dT) override;

    bool HasResetPosition() const override { return mCount != 0; }
    bool ResetVehicle(bool manual) override;
    void SetResetPosition(const UMath::Vector3& position, const UMath::Vector3& heading) override;
    void ClearResetPosition() override;

    // One tick of the mechanic (what its task runs).
    void Check(float dT);

    unsigned GetCookieCount() const { return mCount; }
    // The cookie a reset would use now; null without one.
    const ResetCookie* GetOldestCookie() const;
    float GetStuckTime() const { return mStuckTime; }

protected:
    explicit ResetCar(const BehaviorParams& params);

    // Moves a cookie that asks for it onto the nearest selectable lane; a
    // car without a vehicle AI keeps the cookie where it is.
    virtual void FindNearestRoad(ResetCookie& cookie);
    // Whether the car's own world position lies on a face of the world.
    virtual bool IsOnSurface() const;
    // Whether the world has ground under a place the car would be set down
    // at, looked for from the car's half height above it as the placement does.
    virtual bool HasGroundAt(const UMath::Vector3& position) const;

private:
    void TrackState(float dT);
    bool CheckZone(unsigned type);
    bool CanRecord() const;
    bool ValidTerrain(unsigned tolerance) const;
    bool ShouldReset() const;
    bool ResetTo(const UMath::Vector3& position, const UMath::Vector3& heading, bool manual);
    void Record();

    float mStuckTime = 0.0f;
    unsigned mCount = 0;
    int mNewest = -1;
    ResetCookie mCookies[kCapacity]{};
    ICollisionBody* mCollisionBody = nullptr;
    IChassis* mChassis = nullptr;
    IRBVehicle* mRBVehicle = nullptr;
    HSIMTASK mTask = nullptr;
};
