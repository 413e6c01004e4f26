// The packets between a car's draw behaviour and the car render connections:
// the records that open a car's and a loose fragment's render service, and the
// service packet the connection hands back empty each rendered frame for the
// behaviour to fill. Per-wheel arrays run in packet wheel order: chassis wheels
// 0, 1, 3, 2.
#pragma once
#include "foundation/base/name_hash.h"
#include "platform/os_types.h"
#include "sim/iface/render_calls.h"
#include "sim/sim/sim_connection.h"

class IAttachmentSystem;
class IModel;
class VehicleCustomizations;
namespace Attrib {
class Collection;
}

// What kind of car the renderer draws. A plain int, as the car's ride keeps
// it (the two typedefs agree); the names come with the cars' usage strings.
typedef int CarRenderUsage;
enum : int {
    CARRENDERUSAGE_PLAYER = 0,
    CARRENDERUSAGE_REMOTE_PLAYER = 1,
    CARRENDERUSAGE_AI_RACER = 2,
    CARRENDERUSAGE_AI_COP = 3,
    CARRENDERUSAGE_AI_TRAFFIC = 4,
    CARRENDERUSAGE_AI_HELI = 5,
    CARRENDERUSAGE_NIS_CAR = 6,
    CARRENDERUSAGE_GHOST = 7,
    CARRENDERUSAGE_INVALID = 8,
};

namespace RenderConn {

// The key both render services of a car are opened under, shared with the render side.
inline constexpr UCrc32 kCarServiceKey{"CarRenderService"};

class Pkt_Car_Open : public Sim::Packet {
public:
    static constexpr UCrc32 kConnectionClass{"CarRenderConn"};
    static constexpr UCrc32 kType{"Pkt_Car_Open"};

    Pkt_Car_Open(u32 modelHash, u32 worldID, int usage, const VehicleCustomizations* customizations,
                 const Attrib::Collection* attributes, bool spooled, bool lowRez, IAttachmentSystem* attachments)
        : mModelHash(modelHash), mWorldID(worldID), mUsage(usage), mCustomizations(customizations),
          mAttributes(attributes), mSpooled(spooled), mLowRez(lowRez), mAttachments(attachments) {}

    UCrc32 ConnectionClass() override { return kConnectionClass; }
    u32 Type() override { return kType.GetValue(); }
    u32 Size() override { return 32; } // bytes of the console record

    u32 mModelHash; // the key of the stock vehicle record: what the car types are keyed by
    u32 mWorldID;
    int mUsage; // CarRenderUsage
    const VehicleCustomizations* mCustomizations;
    const Attrib::Collection* mAttributes;
    bool mSpooled;
    bool mLowRez;
    IAttachmentSystem* mAttachments; // may be null
};

class Pkt_VehicleFragment_Open : public Sim::Packet {
public:
    static constexpr UCrc32 kConnectionClass{"VehicleFragmentConn"};
    static constexpr UCrc32 kType{"Pkt_VehicleFragment_Open"};

    Pkt_VehicleFragment_Open(IModel* parent, u32 worldID, UCrc32 partName, u32 boundsKey)
        : mParent(parent), mWorldID(worldID), mPartName(partName), mBoundsKey(boundsKey) {}

    UCrc32 ConnectionClass() override { return kConnectionClass; }
    u32 Type() override { return kType.GetValue(); }
    u32 Size() override { return 20; }

    IModel* mParent;
    u32 mWorldID;
    UCrc32 mPartName;
    u32 mBoundsKey;
};

// Handed by a fragment's render connection to the part each frame.
class Pkt_VehicleFragment_Service : public Sim::Packet {
public:
    static constexpr UCrc32 kConnectionClass{"VehicleFragmentConn"};
    static constexpr UCrc32 kType{"Pkt_VehicleFragment_Service"};

    Pkt_VehicleFragment_Service(bool inView, float distanceToView) : mInView(inView), mDistanceToView(distanceToView) {}

    UCrc32 ConnectionClass() override { return kConnectionClass; }
    u32 Type() override { return kType.GetValue(); }
    u32 Size() override { return sizeof(*this); }

    bool mInView;
    float mDistanceToView;
};

class Pkt_Car_Service : public Sim::Packet {
public:
    static constexpr UCrc32 kConnectionClass{"CarRenderConn"};
    static constexpr UCrc32 kType{"Pkt_Car_Service"};
    static constexpr unsigned kWheels = 4;
    static constexpr unsigned kPartBits = 113; // visible-part bits, one per car slot

    Pkt_Car_Service(bool inView, float distanceToView) : mInView(inView), mDistanceToView(distanceToView) {
        for (u32& w : mVisibleParts) w = ~0u;
    }

    UCrc32 ConnectionClass() override { return kConnectionClass; }
    u32 Type() override { return kType.GetValue(); }
    u32 Size() override { return sizeof(*this); }

    // Clears the visible bit of the car slot the part names (slots 1 to 112);
    // a name of slot 0 or of no slot leaves the bits. Without the car slot
    // table (the simulation tested alone) the name key modulo the bit count
    // stands in for the slot.
    void HidePart(UCrc32 part) {
        const int bit = BitOf(part);
        if (bit > 0) mVisibleParts[bit / 32] &= ~(1u << (bit % 32));
    }
    bool IsPartVisible(UCrc32 part) const {
        const int bit = BitOf(part);
        return bit <= 0 || ((mVisibleParts[bit / 32] >> (bit % 32)) & 1u);
    }
    static int BitOf(UCrc32 part) {
        if (Sim::gRenderCalls.mCarSlotOfPartName == nullptr) return int(part.GetValue() % kPartBits);
        const int slot = Sim::gRenderCalls.mCarSlotOfPartName(part.GetValue());
        return slot >= 1 && slot < int(kPartBits) ? slot : -1;
    }

    // Read by the behaviour.
    bool mInView;
    float mDistanceToView;

    // Written by the behaviour, in packet order (metres, m/s, N, radians).
    float mWheelHeight[kWheels] = {};
    float mSurfaceSpeed[kWheels] = {};
    float mLoad[kWheels] = {};
    float mSkid[kWheels] = {};
    float mExcessSlip[kWheels] = {};
    float mSlipRatio[kWheels] = {};
    float mDynamicSlipAngle[kWheels] = {};
    float mEdgeOfControlLow[kWheels] = {};
    float mEdgeOfControlHigh[kWheels] = {};
    float mToleratedSlipRatio[kWheels] = {};
    float mSteering[2] = {}; // front wheels, radians
    const void* mTireSurface[kWheels] = {}; // SimSurface collections
    int mDriverStyle = 0;
    int mDriverClass = 0;
    u32 mOnGround = 0; // bit per packet wheel
    u32 mZoneDamage = 0;
    u32 mVisibleParts[(kPartBits + 31) / 32];
    u32 mLightsOn = 0;
    u32 mLightsDamaged = 0;
    u32 mLightsCracked = 0;
    u32 mWindowsDamaged = 0;
    u32 mWindowsCracked = 0;
    bool mGameBreaker = false;
    float mUnused = 0.0f;
    bool mInvulnerable = false;
    bool mNOS = false;
    float mContrailAmount = 0.0f; // boost contrails; the car behaviours leave it 0
    bool mEngineBlown = false;
    bool mDriverClass8 = false;
    int mShiftStatus = 0;
    int mGear = 0;
    float mPowerFraction = 0.0f; // 0..1
    float mRPMFraction = 0.0f;   // 0..1
    float mRenderMotion[2] = {};
    float mDriveshaftTorqueEffect = 0.0f;
    u32 mBlownTires = 0;    // bit per packet wheel
    u32 mDamagedWheels = 0; // bit per packet wheel
    int mCarDamage = 0;     // truncated overall damage
    float mAnimPitch = 0.0f;
    float mAnimRoll = 0.0f;
    float mAnimShake = 0.0f;
    const char* mDriverName = nullptr; // null: none
};

} // namespace RenderConn
