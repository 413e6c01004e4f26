// The rigid bodies of the simulated objects: the interface others move them
// through, the body tables by index, and the once-a-tick update that the
// simulation's rigid-body task runs (prepare the scratch state, integrate and
// collide, release it). The tables are header statics so that the simulation
// core reads them without linking this library. Until the bodies themselves
// are built no body exists, so the tick has nothing to do.
#pragma once
#include "foundation/math/umath.h"
#include "foundation/ucom/ucom.h"
#include "foundation/utl/listable.h"

class IRigidBody : public UCOM::IUnknown, public UTL::Listable<IRigidBody, 160> {
public:
    static const char* _IIDName() { return "IRigidBody"; }
    explicit IRigidBody(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IRigidBody() override {}

    virtual const UMath::Vector3& GetPosition() const = 0;
    virtual void SetPosition(const UMath::Vector3& position) = 0;
};

// The complex bodies (cars and large objects), at most 64, found by index.
class RigidBody {
public:
    static constexpr unsigned kMaxBodies = 64;

    // Null for an index of 64 or more or a free entry.
    static IRigidBody* Get(unsigned index) { return index < kMaxBodies ? mMaps[index] : nullptr; }
    static void PushSP();
    static void Update(float step);
    static void PopSP();

    static inline constinit unsigned mCount = 0;                    // bodies that exist
    static inline constinit IRigidBody* mMaps[kMaxBodies] = {};     // by index; null for a free entry
};

// The simple bodies (props and fragments), at most 96, found by index.
class SimpleRigidBody {
public:
    static constexpr unsigned kMaxBodies = 96;

    // Null past the table or for a free entry.
    static IRigidBody* Get(unsigned index) { return index < kMaxBodies ? mMaps[index] : nullptr; }
    static void Update(float step);

    static inline constinit unsigned mCount = 0;
    static inline constinit IRigidBody* mMaps[kMaxBodies] = {};
};
