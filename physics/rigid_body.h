// The rigid bodies of the simulated objects: the body tables by index, and the
// once-a-tick update that the simulation's rigid-body task runs (prepare the
// scratch state, integrate and collide, release it). The tables are owned here;
// the simulation core reads them through the physics hook table. Until the
// bodies themselves are built no body exists, so the tick has nothing to do.
#pragma once
#include "sim/iface/rigid_body.h"

// The complex bodies (cars and large objects), at most 64, found by index.
class RigidBody {
public:
    static constexpr unsigned kMaxBodies = 64;

    // Null for an index of 64 or more or a free entry.
    static IRigidBody* Get(unsigned index) { return index < kMaxBodies ? mMaps[index] : nullptr; }
    static void PushSP();
    static void Update(float step);
    static void PopSP();

    static unsigned mCount;                 // bodies that exist
    static IRigidBody* mMaps[kMaxBodies];   // by index; null for a free entry
};

// The simple bodies (props and fragments), at most 96, found by index.
class SimpleRigidBody {
public:
    static constexpr unsigned kMaxBodies = 96;

    // Null past the table or for a free entry.
    static IRigidBody* Get(unsigned index) { return index < kMaxBodies ? mMaps[index] : nullptr; }
    static void Update(float step);

    static unsigned mCount;
    static IRigidBody* mMaps[kMaxBodies];
};
