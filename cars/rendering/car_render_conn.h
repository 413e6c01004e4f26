// The render side of every car the simulation runs: a connection the car's
// draw behaviour opens, which loads the car through the car loader, builds its
// render state, is served the car's state every frame, poses body and wheels
// and draws the car in each view. At most six live at once.
#pragma once
#include "cars/rendering/car_animation.h"
#include "foundation/math/bvector.h"
#include "physics/damage/damage_zone.h"
#include "platform/os_types.h"
#include "sim/sim/car_render_packets.h"
#include "sim/sim/sim_connection.h"
#include "world/conn/world_conn.h"

class CarRenderInfo;
class RideInfo;
class VehicleCustomizations;
namespace CarEffects {
class CarTires;
}
class View;
namespace Attrib {
class Collection;
}

class VehicleRenderConn : public Sim::Connection {
public:
    static constexpr int kMaxConnections = 6;
    static constexpr int kNumSkinSlots = 6;
    enum EventID { MISSED_SHIFT = 0, PERFECT_SHIFT = 1, PERFECT_LAUNCH = 2, UP_SHIFT = 3, DOWN_SHIFT = 4 };
    enum State { STATE_EMPTY = 0, STATE_LOADING = 1, STATE_LOADED = 2, STATE_UPDATED = 3 };

    VehicleRenderConn(const Sim::ConnectionData& data, int carType);
    ~VehicleRenderConn() override;

    class Effect; // an exhaust or engine particle effect placed on the body (vehicle_effects.h)
    // Starts a one-shot effect of the emitter group that the particle system runs and ends on its own;
    // false when none was made (no such group, or the particle system is full).
    static bool FireOneShotEffect(const bMatrix4& where, unsigned groupKey, const bVector3* velocity, float intensity);

    static VehicleRenderConn* Find(u32 worldId);
    static int GetNumConnections();
    static VehicleRenderConn* GetConnection(int i); // registration order; null past the end
    static bool IsRegistryFull();
    // Each frame: builds the render state of every car whose loading finished.
    static void UpdateLoading();
    // Each frame: every connection asks the simulation to serve it.
    static void FetchData(float dt);
    static void RenderAll(View* view, int reflection, unsigned options);
    // The drivers' names over every car: player 1's view only, never during a
    // playing cinematic or a pause, and only with the names option on.
    static void RenderNames(View* view);
    // Bit s - 1 set: composite skin slot s is free.
    static u32 sOpenSkinSlots;

    void HandleEvent(EventID id) {
        if (CanUpdate()) OnEvent(id);
    }
    bool CanUpdate() const { return mState >= STATE_LOADED; }
    int GetState() const { return mState; }
    // A cinematic's hidden car slots, kept over what the car's draw asks
    // (which shows a part again every frame it does not hide it itself).
    void HidePart(int slot) { SetCinematicHidden(slot, true); }
    void ShowPart(int slot) { SetCinematicHidden(slot, false); }
    bool IsHiddenByCinematic(int slot) const {
        return slot >= 0 && slot < int(kCinematicSlots) && (mCinematicHidden[slot / 32] & (1u << (slot % 32))) != 0;
    }
    // A cinematic's tyre smoke times, front and rear; -1 for none. Cars with tyres apply it.
    virtual void DoSetSmokeOverride(float, float) {}
    // The name shown above the car; nothing in the base.
    virtual void RenderDriverName(View*) {}
    int GetCarType() const { return mCarType; }
    int GetSkinSlot() const { return mSkinSlot; }
    bool IsHidden() const { return mHidden; }
    RideInfo* GetRideInfo() const { return mRideInfo; }
    CarRenderInfo* GetRenderInfo() const { return mRenderInfo; }
    u32 GetWorldID() const { return mWorldRef.GetWorldID(); }
    // Whether the view's point of view leaves this vehicle out: the car its
    // camera rides in (unless that camera shows it), the player's own car in
    // the reflection and environment-map views while seen from inside it, and
    // the rear-view mirror's own car. Records the mirror's anchor as it goes.
    bool IsLeftOutOfView(const View* view) const;
    static u32 sRearViewMirrorAnchor; // the world id the mirror view's camera follows; 0: none

    // Refused when a render state exists or the car has no type.
    // Customisations, when given, are written over the stock car.
    bool Load(u32 worldId, int usage, bool commit, bool lowDetail, IAttachmentSystem* attachments,
              const VehicleCustomizations* customizations = nullptr);
    void Unload();
    // Tests only: as if the car loader had finished the car.
    void FinishLoadingForTests();

protected:
    void OnClose() override { delete this; }
    int OnStatusCheck() override { return mState >= STATE_LOADED ? 1 : 0; }
    virtual void OnFetch(float dt) = 0;
    virtual void OnRender(View* view, int reflection, unsigned options) = 0;
    virtual void OnLoaded(CarRenderInfo* info);
    virtual void OnEvent(EventID) {}
    void Update(float) {
        if (mState < STATE_LOADED) return;
        mState = STATE_UPDATED;
        mHidden = false;
    }

    int mState = STATE_EMPTY;
    int mCarType;
    WorldConn::Reference mWorldRef;
    RideInfo* mRideInfo = nullptr;       // owned
    CarRenderInfo* mRenderInfo = nullptr; // owned; null until loaded
    bVector3 mCentreOffset{0.0f, 0.0f, 0.0f};
    bool mHidden = false;
    int mSkinSlot = 0; // 1..6, 0: none
    int mLoaderId = -1;
    IAttachmentSystem* mAttachments = nullptr; // not owned

private:
    static constexpr u32 kCinematicSlots = 128;
    void SetCinematicHidden(int slot, bool hidden) {
        if (slot < 0 || slot >= int(kCinematicSlots)) return;
        if (hidden) mCinematicHidden[slot / 32] |= 1u << (slot % 32);
        else mCinematicHidden[slot / 32] &= ~(1u << (slot % 32));
    }
    int mRegistryIndex = -1;
    u32 mCinematicHidden[kCinematicSlots / 32] = {};
};

class CarRenderConn : public VehicleRenderConn {
public:
    enum eFlag : u32 { FLAG_HIDDEN = 1, FLAG_MISS_SHIFT = 2, FLAG_PLAYER = 4, FLAG_RAIN = 8 };

    // Null for a model key naming no car type, or when six connections live.
    static Sim::Connection* Construct(const Sim::ConnectionData& data);
    CarRenderConn(const Sim::ConnectionData& data, int carType, const RenderConn::Pkt_Car_Open& open);
    ~CarRenderConn() override;

    // The animation values of the car's ecar record (MaxTireSteer, SteerRired, ...) into out; null record: none.
    static void ReadAnimationParams(const Attrib::Collection* ecar, CarAnim::Params* out);
    const CarAnim::Pose& GetPose() const { return mPose; }
    const CarAnim::State& GetAnimation() const { return mAnim; }
    CarAnim::Params& GetAnimationParams() { return mParams; }
    float GetWheelStepLimit() const { return mAnim.mWheelStepLimit; }
    u32 GetFlags() const { return mFlags; }
    const char* GetDriverName() const { return mDriverName; }
    int GetLastDrawnFrame() const { return mLastDrawnFrame; }
    // Glass bursts fired since the connection opened (whether or not the car
    // has the group and markers for them), and the car effect position of the last.
    int GetNumBurstsFired() const { return mNumBursts; }
    int GetLastBurstPosition() const { return mLastBurstPosition; }
    // Prints a line for every glass burst a car fires: the car, the effect
    // position, the group and how many effects it started (the race-frame trace's).
    static void SetBurstTrace(bool on) { sTraceBursts = on; }
    // The stepping limit the wheel's spoke count gives (partSpokes from the
    // front wheel part, recordSpokes from the ecar record).
    void SetSpokeCounts(int partSpokes, int recordSpokes);
    // Tests drive frames by hand.
    void Fetch(float dt) { OnFetch(dt); }
    // Tests only: as if the car had just been drawn, this far (m) from a player's camera.
    void SeenForTests(float distance);
    void Draw(View* view, int reflection, unsigned options) { OnRender(view, reflection, options); }
    // The boost contrails of this frame: whether they are drawn and how strongly.
    bool AreContrailsOn() const { return mContrailOn; }
    float GetContrailAmount() const { return mContrailAmount; }
    // Distance from which a driver name would be drawn, and its alpha; -1 when not drawn.
    int DriverNameAlphaAt(float distance) const;
    // 1.4 m above the body, facing the camera, through the name hook (gCarHooks).
    void RenderDriverName(View* view) override;
    // The tyres' skid marks and surface effects; null until the car is loaded.
    CarEffects::CarTires* GetTires() const { return mTires; }
    void DoSetSmokeOverride(float front, float rear) override;
    // Whether the car's render state hides a slot (by the car's draw or a cinematic).
    bool IsPartHidden(int slot) const {
        return slot >= 0 && slot < int(RenderConn::Pkt_Car_Service::kPartBits) && (mHiddenParts[slot / 32] & (1u << (slot % 32))) != 0;
    }

protected:
    void OnFetch(float dt) override;
    void OnRender(View* view, int reflection, unsigned options) override;
    void OnLoaded(CarRenderInfo* info) override;
    void OnEvent(EventID id) override;

private:
    void Hide(bool hide);
    void Update(float dt, const RenderConn::Pkt_Car_Service& packet);
    void UpdateParts(const RenderConn::Pkt_Car_Service& packet);
    void UpdateEffects(const RenderConn::Pkt_Car_Service& packet, const DamageZone::Info& previousDamage, u32 lightChanges);
    // A one-shot effect of the group at each of the position's markers on the body.
    void FireParticles(u32 groupKey, int position);
    void UpdateContrails(const RenderConn::Pkt_Car_Service& packet);
    // Starts this frame's contrail burst in a player view (the spark list draws it).
    void StartContrails(const View* view) const;
    void BuildRenderMatrix(float dt);
    bool IsAnchorOf(int viewId) const;
    bool TestVisibility(float range) const;

    CarAnim::Pose mPose;
    CarAnim::State mAnim;
    CarAnim::Params mParams;
    bVector4 mTireOffsets[4] = {};
    float mTireRadius[4] = {0.3f, 0.3f, 0.3f, 0.3f};
    float mHalfWheelDiameter[4] = {0.3f, 0.3f, 0.3f, 0.3f};
    u32 mHiddenParts[(RenderConn::Pkt_Car_Service::kPartBits + 31) / 32] = {};
    int mLastPreRenderFrame = 0, mLastDrawnFrame = 0;
    float mViewDistance = 0.0f;
    bVector3 mVelocity{0.0f, 0.0f, 0.0f};
    bVector3 mAcceleration{0.0f, 0.0f, 0.0f};
    bool mHaveVelocity = false;
    int mUsage;
    u32 mFlags = 0;
    char* mDriverName = nullptr; // owned copy, from bMalloc
    bool mContrailOn = false;
    float mContrailAmount = 0.0f;
    int mNumBursts = 0, mLastBurstPosition = -1;
    CarEffects::CarTires* mTires = nullptr; // owned
    static bool sTraceBursts;
};

// After memory that render states point into has moved or gone (the car
// loader evicted something, the car pool was compacted, a stream-pack block
// moved): every loaded car of the type (0: of every type), then every
// front-end car, repairs its pointers through the defrag fixer.
void RefreshAllRenderInfo(int carType);

// Registers the connection class with the connection factory and the car
// drawing entries with the display frame (start-up calls it once).
void InstallCarRenderConn();
