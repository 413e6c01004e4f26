/*
 * Checks the life of animation handles through their public calls: binding a spawner and an
 * animator to one key, releasing each side, and filling the store to its limit. The store is
 * shared by the whole process, so each test releases the handles it made.
 */
#include "world/props/prop_anim.h"

#include <gtest/gtest.h>

namespace {

struct Animator : Props::IAnimator {
    bool GetPropPose(UMath::Matrix4*, UMath::Vector3*, UMath::Vector3*) override { return true; }
    void SetPropState(State, bool) override {}
    bool GetPropState(State) override { return true; }
};

// The address of a static byte is enough, since a handle stores the spawner pointer without
// following it.
Props::Spawner* FakeSpawner() {
    static char spawner;
    return reinterpret_cast<Props::Spawner*>(&spawner);
}

TEST(PropAnimHandles, OneHandlePerKeyLastReleaseDestroysIt) {
    Animator a;
    EXPECT_EQ(Props::SetAnimator(0, &a), nullptr) << "key 0 names no prop";
    Props::AnimHandle* h = Props::AnimHandle::Lock(7, FakeSpawner(), nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Props::SetAnimator(7, &a), h) << "the spawner's handle takes the animator";
    EXPECT_EQ(h->GetSpawner(), FakeSpawner()) << "a null argument keeps what is stored";
    EXPECT_EQ(h->GetAnimator(), &a);
    h->ReleaseSpawner();
    ASSERT_EQ(Props::AnimHandle::Find(7), h) << "the animator still holds it";
    h->ReleaseAnimator();
    EXPECT_EQ(Props::AnimHandle::Find(7), nullptr);
    EXPECT_EQ(Props::AnimHandle::Count(), 0);
}

TEST(PropAnimHandles, SixtyFourAtMost) {
    Animator a;
    for (unsigned k = 1; k <= 64; ++k) ASSERT_NE(Props::SetAnimator(k, &a), nullptr) << k;
    EXPECT_EQ(Props::SetAnimator(65, &a), nullptr);
    EXPECT_NE(Props::SetAnimator(64, &a), nullptr) << "a registered key is still found";
    // These handles have an animator and no spawner, so one release destroys each.
    for (unsigned k = 1; k <= 64; ++k) Props::AnimHandle::Find(k)->ReleaseAnimator();
    EXPECT_EQ(Props::AnimHandle::Count(), 0);
    EXPECT_NE(Props::SetAnimator(65, &a), nullptr) << "released slots are taken again";
    Props::AnimHandle::Find(65)->ReleaseAnimator();
}

} // namespace
