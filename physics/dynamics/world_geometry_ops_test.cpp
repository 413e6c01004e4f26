// A body's box against a world barrier through the geometry the physics
// installs for the world: the contact pushes the body back out of the wall on
// the side it came from, and a one-sided wall lets a body pass from behind.
#include "physics/dynamics/collision_geometry.h"
#include "world/collision/collision_mgr.h"
#include "world/collision/collision_pack_format.h"

#include <gtest/gtest.h>

#include <vector>

namespace WorldGeometryOpsTests {

namespace {

using Dynamics::Collision::Geometry;
using UMath::Vector3;

struct Contact {
    Vector3 normal;
    float depth;
};

struct Recorder : WCollisionMgr::ICollisionHandler {
    std::vector<Contact> contacts;
    bool OnWCollide(const WCollisionMgr::WorldCollisionInfo& info, const Vector3&, void*) override {
        contacts.push_back({info.mNormal, info.mDist});
        return true;
    }
};

TEST(WorldGeometryOps, ABarrierPushesABodyOutOfTheSideItCameFrom) {
    // A wall along z at x = 0, 2 m high; its front (the normal to the right of
    // the first end to the second in x-z) faces +x.
    WCollisionBarrier wall{{UMath::Vector4{0.0f, 0.0f, -5.0f, 2.0f}, UMath::Vector4{0.0f, 0.0f, 5.0f, 2.0f}}, 0};
    WCollisionBarrierList barriers;
    barriers.Add(&wall);
    struct Case {
        const char* name;
        float x;        // the body's centre; its half width is 0.9 m
        float motion;   // along x during the step
        bool twoSided;
        bool hit;
        float normalX;  // of the push; the depth is then 0.4 m
    };
    const Case cases[] = {
        {"driven into the front", 0.5f, -0.2f, false, true, 1.0f},
        {"driven into the back of a one-sided wall", -0.5f, 0.2f, false, false, 0.0f},
        {"driven into the back of a two-sided wall", -0.5f, 0.2f, true, true, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wall.mFlags = c.twoSided ? WCollisionPackFormat::kBarrierTwoSided : 0;
        const Geometry body(UMath::Matrix4::kIdentity, Vector3{c.x, 0.7f, 0.0f}, Vector3{0.9f, 0.7f, 2.25f},
                            Sim::Collision::kBox, Vector3{c.motion, 0.0f, 0.0f});
        Recorder recorder;
        const WCollisionMgr query(0, 3);
        EXPECT_EQ(query.Collide(&body, &barriers, &recorder, nullptr, false), c.hit);
        ASSERT_EQ(recorder.contacts.size(), c.hit ? 1u : 0u);
        if (!c.hit) continue;
        EXPECT_NEAR(recorder.contacts[0].normal.x, c.normalX, 1e-5f);
        EXPECT_NEAR(recorder.contacts[0].normal.y, 0.0f, 1e-5f);
        EXPECT_NEAR(recorder.contacts[0].depth, 0.4f, 1e-4f);
    }
}

} // namespace

} // namespace WorldGeometryOpsTests
