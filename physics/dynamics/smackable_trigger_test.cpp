// The knockable model's trigger box: its flags, enabling, the conditional
// volume and the matrix it hands back after a move. A body entering it is
// smackable_spawn_test's.
#include "physics/dynamics/smackable_trigger.h"

#include "sim/events/event.h"
#include "world/collision/world_trigger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace SmackableTriggerTests {

namespace {

// From gFastMem, as the box needs: a 32-bit address of the event record.
std::unique_ptr<SmackableTrigger> Make(const UMath::Matrix4& m, const UMath::Vector3& half, unsigned flags) {
    // A null model is enough here, since no test in this file fires the box or reads the model
    // back.
    return std::unique_ptr<SmackableTrigger>(new SmackableTrigger(nullptr, m, half, flags));
}

// A turn about y with the translation in row 3. A yaw of 0 gives identity axes.
UMath::Matrix4 Placed(float yaw, float x, float y, float z) {
    UMath::Matrix4 m{};
    const float c = std::cos(yaw), s = std::sin(yaw);
    m.v0 = UMath::Vector4{c, 0.0f, -s, 0.0f};
    m.v1 = UMath::Vector4{0.0f, 1.0f, 0.0f, 0.0f};
    m.v2 = UMath::Vector4{s, 0.0f, c, 0.0f};
    m.v3 = UMath::Vector4{x, y, z, 1.0f};
    return m;
}

// The directional flag comes from the caller, so the test also shows that the constructor adds its
// own bits without losing that one.
TEST(SmackableTrigger, EnableAndDisableTouchOnlyTheEnabledBit) {
    const UMath::Vector3 half{0.5f, 1.0f, 0.5f};
    const auto p = Make(Placed(0.0f, 1.0f, 0.0f, 2.0f), half, WTrigger::kTriggerDirectional);
    SmackableTrigger& t = *p;
    WTrigger& w = *t.GetTrigger();
    EXPECT_EQ(w.GetShape(), u32(WTrigger::kTriggerBox));
    EXPECT_EQ(w.mFlags & WTrigger::kTriggerFlagBits, SmackableTrigger::kTriggerBits | WTrigger::kTriggerDirectional);
    EXPECT_EQ(w.mEvent.Get() != nullptr ? w.mEvent->GetEventKey() : 0u, SmackableTrigger::kSpawnEvent);
    const u32 all = w.mFlags;
    // Disable is called twice because it must clear the bit, not toggle it: a toggle would switch
    // the box on again at the second call.
    t.Disable();
    EXPECT_EQ(w.mFlags, all & ~1u);
    EXPECT_FALSE(w.IsEnabled(true));
    t.Disable();
    EXPECT_EQ(w.mFlags, all & ~1u);
    t.Enable();
    EXPECT_EQ(w.mFlags, all);
    EXPECT_TRUE(w.IsEnabled(false));
}

// The argument of IsEnabled is the state of the condition. It counts only while the enabled bit is
// set, so after Disable even a true condition gives false.
TEST(SmackableTrigger, ConditionalBoxIsEnabledOnlyWhileTheConditionHolds) {
    const auto p = Make(Placed(0.0f, 0.0f, 0.0f, 0.0f), UMath::Vector3{1, 1, 1}, WTrigger::kTriggerConditional);
    SmackableTrigger& t = *p;
    const WTrigger& w = *t.GetTrigger();
    EXPECT_TRUE(w.IsEnabled(true));
    EXPECT_FALSE(w.IsEnabled(false));
    t.Disable();
    EXPECT_FALSE(w.IsEnabled(true));
}

TEST(SmackableTrigger, ObjectMatrixFollowsTheMove) {
    const auto p = Make(Placed(0.0f, 0.0f, 0.0f, 0.0f), UMath::Vector3{1, 1, 1}, 0);
    SmackableTrigger& t = *p;
    // A turn about y keeps the box upright, which is why the tilted flag is expected clear at the
    // end.
    const UMath::Matrix4 moved = Placed(0.7f, 12.0f, -3.0f, 40.5f);
    t.Move(moved, UMath::Vector3{0.25f, 0.5f, 2.0f});
    UMath::Matrix4 out{};
    t.GetObjectMatrix(out);
    // The four rows are read as 16 consecutive floats. The tolerance allows for the trip through
    // the quaternion.
    const float* a = &out.v0.x;
    const float* b = &moved.v0.x;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], 1e-5f) << "element " << i;
    const WTrigger& w = *t.GetTrigger();
    EXPECT_FLOAT_EQ(w.mCentre[0], 12.0f);
    // The size is the full extent: a half extent of 2 gives 4.
    EXPECT_FLOAT_EQ(w.mSizeZ, 4.0f);
    EXPECT_EQ(w.mFlags & WTrigger::kTriggerTilted, 0u);
}

} // namespace

} // namespace SmackableTriggerTests
