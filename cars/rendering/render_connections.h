// The render sides of three simulated objects besides the cars: a loose prop
// (a smackable) drawn as a world model that follows its body, a helicopter
// drawn by the car renderer, and a part broken off a car drawn as a world
// model of that part's model. The simulation opens each through the
// connection factory by class name and is served a packet of what the
// renderer saw every frame; an answer of not served hides the object.
#pragma once
#include "cars/rendering/car_render_conn.h"
#include "foundation/base/list.h"
#include "foundation/math/bvector.h"
#include "platform/os_types.h"
#include "sim/sim/prop_render_packets.h"
#include "sim/sim/sim_connection.h"
#include "world/world_update.h"

class WorldModel;
class eModel;
class eReplacementTextures;
struct ModelHeirarchy;

class SmackableRenderConn : public Sim::Connection, public bTNode<SmackableRenderConn> {
public:
    static Sim::Connection* Construct(const Sim::ConnectionData& data); // null for another packet
    explicit SmackableRenderConn(const RenderConn::Pkt_Smackable_Open& open, const Sim::ConnectionData& data);
    ~SmackableRenderConn() override;

    static void UpdateAll(float dt); // every prop, in list order
    void Update(float dt);

    WorldModel* GetWorldModel() const { return mWorldModel; }
    const bVector4& GetPivotOffset() const { return mPivotOffset; }
    const bMatrix4& GetMatrix() const { return mMatrix; }
    // Both scenery indices set: the world model keeps the instance's baked vertex colours.
    bool TakesInstanceColours() const { return mSceneryIndex[0] != -1 && mSceneryIndex[1] != -1; }
    static bList mList;

private:
    void OnClose() override { delete this; }
    int OnStatusCheck() override { return 1; }

    u32 mModelHash;
    const ModelHeirarchy* mHierarchy;
    WorldConn::Reference mBody;
    WorldModel* mWorldModel = nullptr; // owned
    u32 mNodeIndex;
    u32 mExcludeFlags;
    s16 mSceneryIndex[2];
    bVector4 mPivotOffset{0.0f, 0.0f, 0.0f, 0.0f};
    bMatrix4 mMatrix;
};

void SmackableRender_Init();
void SmackableRender_Shutdown();
void SmackableRender_Service(float dt);

class HeliRenderConn : public VehicleRenderConn {
public:
    static constexpr float kFarDistance = 999999.0f;

    // Null, making nothing, for a car type that is not valid.
    static Sim::Connection* Construct(const Sim::ConnectionData& data);
    HeliRenderConn(const Sim::ConnectionData& data, int carType, const RenderConn::Pkt_Heli_Open& open);

    float GetClosestDistance() const { return mClosestDistance; }
    float GetRotor() const { return mRotor; }
    u32 GetLastDrawnFrame() const { return mLastDrawnFrame; }
    int GetNumDrawCalls() const { return mNumDrawCalls; } // handed to the car renderer
    // Tests drive frames by hand.
    void Fetch(float dt) { OnFetch(dt); }
    void Draw(View* view, int reflection, unsigned extra) { OnRender(view, reflection, extra); }

protected:
    void OnFetch(float dt) override;
    void OnRender(View* view, int reflection, unsigned extra) override;

private:
    void Update(const RenderConn::Pkt_Heli_Service& packet, float dt);

    bMatrix4 mWheels[4];
    bMatrix4 mMatrix;
    u32 mLastRenderFrame = 0;
    u32 mLastDrawnFrame = 0;
    float mClosestDistance = 0.0f;
    float mRotor = 1.0f;
    int mNumDrawCalls = 0;
};

class VehicleFragmentConn : public Sim::Connection, public bTNode<VehicleFragmentConn> {
public:
    static Sim::Connection* Construct(const Sim::ConnectionData& data);
    VehicleFragmentConn(const RenderConn::Pkt_VehicleFragment_Open& open, const Sim::ConnectionData& data);
    ~VehicleFragmentConn() override;

    static void FetchData(float dt); // every fragment, in list order
    void Update(float dt);
    void UpdateModel();

    int GetSlot() const { return mSlot; }
    WorldModel* GetWorldModel() const { return mWorldModel; }
    const bMatrix4& GetPivotMatrix() const { return mPivotMatrix; }
    static bList TheVehcileFrags;
    // Whether the slot's fragment keeps its bounds' orientation but not its position.
    static bool IgnoresPosition(int slot, const RideInfo* ride);

private:
    void OnClose() override { delete this; }
    int OnStatusCheck() override { return 1; }

    WorldConn::Reference mBody;
    u32 mOwnerID;
    int mSlot;
    u32 mBoundsKey;
    eModel* mPartModel = nullptr;
    WorldModel* mWorldModel = nullptr; // owned
    bMatrix4 mPivotMatrix;
    bMatrix4 mBodyMatrix;
    eReplacementTextures* mReplacementTable = nullptr; // owned
};

// Registers the three connection classes and the per-frame services (start-up calls it once).
void InstallRenderConnections();
