// Collision listeners: objects that want to hear of the collisions of a
// simulated object register a listener for it; when a collision record is run
// from the general queue, every listener of the first object hears it, and for
// an object-against-object collision every listener of the second one too.
#pragma once
#include "foundation/math/umath.h"
#include "foundation/utl/singleton.h"
#include "foundation/utl/fast_vector.h"
#include "platform/os_types.h"
#include "sim/iface/collision_shape.h"
#include "sim/iface/sim_handles.h"

#include <cstddef>

namespace Attrib {
class Collection;
}
namespace UCOM {
class IUnknown;
}
class IRigidBody;

namespace Sim::Collision {

// The collision record the rigid bodies fill, one per contact. A default one is
// all zero; it is copied whole (the event carrying it holds a copy).
struct Info {
    // The top three bits of the type word.
    enum Kind : u32 {
        kNone = 0,
        kObject = 1, // one simulated object against another
        kWorld = 2,
        kGround = 3,
    };
    static constexpr u32 kKindShift = 29;
    // The remaining bits of the type word.
    static constexpr u32 kObjAImmobile = 0x10000000;
    static constexpr u32 kObjAAttachedFreed = 0x08000000;
    static constexpr u32 kObjBImmobile = 0x04000000;
    static constexpr u32 kObjBAttachedFreed = 0x02000000;
    static constexpr u32 kSliding = 0x01000000;

    // One side's colliding primitive.
    struct Primitive {
        UMath::Vector3 mCentre;
        u32 mHandle;
        UMath::Vector4 mOrientation; // a quaternion
        UMath::Vector3 mHalfExtents;
        Shape mShape;
    };

    Kind Type() const { return static_cast<Kind>(mType >> kKindShift); }
    void SetType(Kind kind) { mType = (mType & ((1u << kKindShift) - 1)) | (u32(kind) << kKindShift); }

    UMath::Vector3 mPosition{};                     // the contact point
    const Attrib::Collection* mObjASurface = nullptr; // simsurface collections; null for none
    UMath::Vector3 mNormal{};
    u32 mType = 0;                                  // kind (top 3 bits) and the k* flags
    UMath::Vector3 mClosingVelocity{};              // normal part of the contact velocity, m/s
    float mImpulse = 0.0f;                          // length of the normal impulse
    UMath::Vector3 mArmA{};                         // contact point in the first object's axes
    HSIMABLE mObjA = nullptr;
    UMath::Vector3 mArmB{};
    HSIMABLE mObjB = nullptr;                       // meaningful for kObject only
    UMath::Vector3 mObjAVel{};                      // linear velocity before the reaction, m/s
    float mObjADVel = 0.0f;                         // speed change, m/s
    UMath::Vector3 mObjBVel{};
    float mObjBDVel = 0.0f;
    UMath::Vector3 mSlidingVelocity{};              // tangential part of the contact velocity, m/s
    const Attrib::Collection* mObjBSurface = nullptr;
    Primitive mPrimA{};
    Primitive mPrimB{};
};

class IListener {
public:
    virtual void OnCollision(const Info& info) = 0;

protected:
    ~IListener() = default; // listeners are never deleted through this interface
};

// name: kept for diagnostics, not copied (a literal or text that outlives the node).
// The same listener is never registered twice for one object; a registration
// beyond the table's 256 nodes is refused.
void AddListener(IListener* listener, HSIMABLE participant, const char* name);
// Through the object's ISimable; an object that offers none registers nothing.
void AddListener(IListener* listener, const UCOM::IUnknown* object, const char* name);
void RemoveListener(IListener* listener, HSIMABLE participant);
void RemoveListener(IListener* listener, const UCOM::IUnknown* object);
void RemoveListener(IListener* listener); // from every object
void RemoveParticipant(HSIMABLE participant);
void AddParticipant(HSIMABLE participant); // nothing to do
void Respond(const Info& info);

} // namespace Sim::Collision

namespace Sim::Internal {

// The registry of listeners: one block of 256 nodes from gFastMem, sorted by
// participant (handles as unsigned 32-bit values), each participant's nodes in
// registration order. Made by Sim::Init, gone after Sim::Shutdown.
class CDispatcher : public UTL::Singleton<CDispatcher> {
public:
    static constexpr unsigned kMaxNodes = 256;

    struct Node {
        HSIMABLE mParticipant;
        Collision::IListener* mListener;
        const char* mName;
        float mValue; // 0
    };

    CDispatcher();
    ~CDispatcher();
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    // False for a null listener or a full table (a pair already listed counts as success).
    bool Add(Collision::IListener* listener, HSIMABLE participant, const char* name);
    // Null fields match every node.
    void Remove(Collision::IListener* listener, HSIMABLE participant);
    void Respond(const Collision::Info& info) const;

    unsigned Count() const { return mTable.size(); }
    const Node& GetNode(unsigned i) const { return mTable[i]; }

private:
    void Deliver(HSIMABLE participant, const Collision::Info& info) const;

    UTL::FastVector<Node> mTable;
};

void CreateCollisionDispatcher();
void DestroyCollisionDispatcher();

} // namespace Sim::Internal

// The bodies that a simple body overlapped in a tick: bit i stands for the body
// of ordered index i (0-63 the rigid bodies, 64-159 the simple bodies).
class SimCollisionMap {
public:
    static constexpr unsigned kRigidBodies = 64;
    static constexpr unsigned kSimpleBodies = 96;
    static constexpr unsigned kBodies = kRigidBodies + kSimpleBodies;

    SimCollisionMap() : mBits{0, 0, 0} {}

    bool CollisionWithAny() const { return (mBits[0] | mBits[1] | mBits[2]) != 0; }
    bool Test(unsigned index) const { return index < 192 && (mBits[index / 64] >> (index % 64) & 1) != 0; }
    void Set(unsigned index) {
        if (index < 192) mBits[index / 64] |= u64(1) << (index % 64);
    }
    void Clear() { mBits[0] = mBits[1] = mBits[2] = 0; }

    // The body of an ordered index; null for a free slot or an index past the tables.
    IRigidBody* GetOrderedBody(int index) const;
    IRigidBody* GetRB(unsigned slot) const;
    IRigidBody* GetSRB(unsigned slot) const;

private:
    u64 mBits[3];
};
