// Trigger volumes: oriented boxes, spheres and upright cylinders placed in the
// world, each carrying one stored event. Once a tick the manager tests every
// active rigid body against the volumes filed in the grid near it and fires
// the events of those it overlaps, inside (phase 1) or just left (phase 2).
#pragma once
#include "foundation/base/ptr32.h"
#include "foundation/math/umath.h"
#include "platform/os_types.h"
#include "sim/iface/sim_handles.h"

#include <set>
#include <vector>

namespace EventSys {
struct StaticData;
}
class IRigidBody;

// The volume record: a 4x4 float matrix of which only the x axis, the z axis
// and the centre are stored; the other slots carry the packed fields. The
// gameplay triggers keep the same 64 bytes in place.
struct WTrigger {
    enum : u32 {
        kTriggerEnabled = 0x000001,
        kTriggerOneShot = 0x000002,
        kTriggerPlayerSimpleOnly = 0x000080,
        kTriggerExternallyOwned = 0x000100,
        kTriggerConditional = 0x000400,
        kTriggerDirectional = 0x000800,
        kTriggerTilted = 0x001000,
        kTriggerFireOnExit = 0x008000,
        kTriggerFireOnEnter = 0x040000,
        kTriggerFlagBits = 0x00FFFFFF, // also the activator mask
    };
    enum Shape : u32 { kTriggerNone = 0, kTriggerBox = 1, kTriggerSphere = 2, kTriggerCylinder = 3 };

    float mAxisX[3];
    float mSizeX; // full extents, metres
    u32 mFlags;   // bits 0-23 flags, 24-27 shape, 28-31 zero
    float mSizeY;
    Ptr32<const EventSys::StaticData> mEvent; // null: fires nothing
    u16 mStamp;   // the manager's query stamp of the last query that examined it
    u16 mSpare;
    float mAxisZ[3]; // also the way of travel a directional volume accepts
    float mSizeZ;
    float mCentre[3]; // simulation space
    float mRadius;    // the half-extent vector's length: the sphere it is filed under

    WTrigger(); // all zero: no axes, no event, disabled
    // A box from the matrix's rows 0 and 2 and its translation; half extents in metres.
    WTrigger(const UMath::Matrix4& m, const UMath::Vector3& halfExtents, const EventSys::StaticData* event, u32 flags);
    ~WTrigger();
    WTrigger(const WTrigger&) = default;
    WTrigger& operator=(const WTrigger&) = default;
    // Volumes live in gFastMem.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);
    // An event description holding only its id, from gFastMem: the volume frees it unless externally owned.
    static const EventSys::StaticData* MakeEvent(u32 eventId);

    u32 GetShape() const { return mFlags >> 24 & 0xFu; }
    void SetShape(u32 shape) { mFlags = (mFlags & kTriggerFlagBits) | (shape & 0xFu) << 24; }
    bool IsEnabled(bool conditionalSwitch) const {
        return (mFlags & kTriggerEnabled) != 0 && ((mFlags & kTriggerConditional) == 0 || conditionalSwitch);
    }
    UMath::Vector3 GetCentre() const { return UMath::Vector3{mCentre[0], mCentre[1], mCentre[2]}; }
    UMath::Vector4 GetSphere() const { return UMath::Vector4{mCentre[0], mCentre[1], mCentre[2], mRadius}; }

    void UpdateBox(const UMath::Matrix4& m, const UMath::Vector3& halfExtents);
    bool UpdatePos(const UMath::Vector3& centre);
    void FireEvents(HSIMABLE object);
    bool HasEvent(u32 eventId, const EventSys::StaticData** out = nullptr) const;
    bool TestDirection(const UMath::Vector3& velocity) const;
    void MakeMatrix(UMath::Matrix4& m, bool withPosition, bool lowerToBase) const;

private:
    void Build(const UMath::Matrix4& m, const UMath::Vector3& halfExtents);
};
static_assert(sizeof(WTrigger) == 64 && offsetof(WTrigger, mFlags) == 16 && offsetof(WTrigger, mEvent) == 24 &&
              offsetof(WTrigger, mStamp) == 28 && offsetof(WTrigger, mAxisZ) == 32 && offsetof(WTrigger, mCentre) == 48 &&
              offsetof(WTrigger, mRadius) == 60);

using WTriggerList = std::vector<WTrigger*>;

struct FireOnExitRec {
    WTrigger* mTrigger;
    HSIMABLE mObject;
    // By object handle, then by the volume: the order the exit pass walks.
    bool operator<(const FireOnExitRec& o) const;
};
using FireOnExitList = std::set<FireOnExitRec>;

class WTriggerManager {
public:
    static constexpr u32 kTriggerPhaseInside = 1;
    static constexpr u32 kTriggerPhaseExit = 2;

    static WTriggerManager* fgTriggerManager; // from the collision assets' Init to their Shutdown
    static void Init();
    static void Restart();
    static void Shutdown();

    // The tick's pass: every active rigid body against the volumes near it, then the exits.
    void Update(float dt);
    void ClearAllFireOnExit();
    void DeleteRefs(const WTrigger* trigger);
    // Appends the volumes whose spheres meet the circle in x-z (disabled ones too).
    void GetIntersectingTriggers(const UMath::Vector3& point, float radius, WTriggerList* out) const;

    u32 GetPhase() const { return mPhase; }
    bool GetConditionalSwitch() const { return mConditionalSwitch; }
    const FireOnExitList& GetFireOnExitList() const { return *mFireOnExit; }
    u16 GetQueryStamp() const { return mQueryStamp; }
    void SetQueryStamp(u16 stamp) { mQueryStamp = stamp; } // tests: just before the wrap

    // Overlap of a body with a volume over one tick (public for the benchmark and tests).
    bool CheckCollideRB(const IRigidBody& body, const WTrigger& trigger, float dt) const;
    bool CheckCollideSRB(const IRigidBody& body, const WTrigger& trigger, float dt) const;

private:
    WTriggerManager();
    ~WTriggerManager();
    void SubmitForFire(WTrigger* trigger, HSIMABLE object);
    void ProcessBody(IRigidBody& body, float dt);
    void Fire(WTrigger* trigger, HSIMABLE object);
    u16 NextStamp() const;

    bool mConditionalSwitch = true;
    u32 mPhase = 0;
    FireOnExitList* mFireOnExit; // owned
    mutable u16 mQueryStamp = 0;
};

// A volume's rough test against a body in the same terms as the manager's: the
// horizontal distance of two points squared.
inline float DistanceSquared_XZ(const UMath::Vector3& a, const UMath::Vector3& b) {
    return (a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z);
}
