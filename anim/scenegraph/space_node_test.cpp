// Scene-graph nodes: lazy world matrices along dirty paths, lock-counted
// lifetimes with deferred deletion, and the full pool.
#include "anim/scenegraph/space_node.h"

#include "platform/os_report.h"
#include "sim/iface/space_node_calls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the node graph through small hand-computed cases: matrix and velocity propagation,
// setting a world matrix, lock counts with deferred deletion, and a full pool. The fixture shares
// one pool between tests and expects it to be empty before and after each. A test therefore has to
// release each node it creates, while the fixture runs the service that really deletes them.
bMatrix4 Translation(float x, float y, float z) {
    bMatrix4 m;
    bIdentity(&m);
    m.v3 = bVector4(x, y, z, 1.0f);
    return m;
}

// A quarter turn about Z, then the translation.
bMatrix4 TurnAndMove(float x, float y, float z) {
    bMatrix4 m = Translation(x, y, z);
    // The first rows are the images of the X and Y axes: X goes to Y and Y goes to minus X. A
    // point (0, 2, 0) thus lands on (-2, 0, 0) before the translation is added.
    m.v0 = bVector4(0, 1, 0, 0);
    m.v1 = bVector4(-1, 0, 0, 0);
    return m;
}

// Compares with a tolerance because the inverse and the product both round. The checks don't stop
// at the first mismatch, so each differing element is listed with its row and column.
void ExpectNear(const bMatrix4& a, const bMatrix4& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.Rows()[r][c], b.Rows()[r][c], 1e-5f) << r << "," << c;
}

class SpaceNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitSpaceNodes();
        ASSERT_EQ(CountSpaceNodes(), 0);
    }
    // Released nodes keep their slots until a service, so it must run before the count is taken.
    void TearDown() override {
        ServiceSpaceNodes();
        EXPECT_EQ(CountSpaceNodes(), 0) << "a test leaked nodes";
    }
};

TEST_F(SpaceNodeTest, ChildOfDirtyParentRecomputesParentFirst) {
    SpaceNode* parent = CreateSpaceNode(nullptr);
    SpaceNode* child = CreateSpaceNode(parent);
    ASSERT_TRUE(parent && child);
    const bMatrix4 up = Translation(0, 2, 0), moved = TurnAndMove(1, 0, 0);
    child->SetLocalMatrix(&up);
    child->mLocalVelocity = bVector3(1, 0, 0);
    parent->mLocalVelocity = bVector3(0, 0, 3);
    parent->SetLocalMatrix(&moved);
    EXPECT_TRUE(parent->IsDirty());

    const bMatrix4* world = child->GetWorldMatrix();
    // Only the child was read, so a clean parent shows that the child's update went through it.
    EXPECT_FALSE(parent->IsDirty());
    // The child's (0, 2, 0) turned a quarter about Z is (-2, 0, 0), then moved by the parent.
    EXPECT_NEAR(world->v3.x, -1.0f, 1e-6f);
    EXPECT_NEAR(world->v3.y, 0.0f, 1e-6f);
    // Its velocity is turned by the parent, not moved by it, and carries the parent's.
    const bVector3* v = child->GetWorldVelocity();
    EXPECT_NEAR(v->x, 0.0f, 1e-6f);
    EXPECT_NEAR(v->y, 1.0f, 1e-6f);
    EXPECT_NEAR(v->z, 3.0f, 1e-6f);

    // A later change of the parent reaches the clean child.
    const bMatrix4 far = Translation(10, 0, 0);
    parent->SetLocalMatrix(&far);
    EXPECT_TRUE(child->IsDirty());
    // The new parent matrix has no turn, so the child's (0, 2, 0) is simply moved to (10, 2, 0).
    EXPECT_NEAR(child->GetWorldMatrix()->v3.x, 10.0f, 1e-6f);
    EXPECT_NEAR(child->GetWorldMatrix()->v3.y, 2.0f, 1e-6f);

    // Marking a node that is dirty already leaves its subtree alone.
    parent->mDirty = 1;
    child->GetWorldMatrix();
    parent->mDirty = 1;
    // Sets up by hand a clean child under a dirty parent, a state that normal updates do not
    // leave. If SetDirty walked on from a dirty node, the child would turn dirty here.
    child->mDirty = 0;
    parent->SetDirty();
    EXPECT_FALSE(child->IsDirty());

    // The renderer's read goes through the interface tier.
    ASSERT_TRUE(Sim::gSpaceNodeCalls.mGetWorldMatrix);
    EXPECT_EQ(Sim::gSpaceNodeCalls.mGetWorldMatrix(child), child->GetWorldMatrix());
    EXPECT_EQ(Sim::gSpaceNodeCalls.mGetWorldMatrix(nullptr), nullptr);
    DeleteSpaceNode(child);
    DeleteSpaceNode(parent);
}

TEST_F(SpaceNodeTest, SetWorldMatrixRoundTripsWithAndWithoutParent) {
    struct Case {
        const char* name;
        bool withParent;
        bMatrix4 parent, target;
    } cases[] = {
        {"root", false, Translation(0, 0, 0), TurnAndMove(4, 5, 6)},
        {"under a moved parent", true, Translation(-3, 7, 1), TurnAndMove(4, 5, 6)},
        {"under a turned parent", true, TurnAndMove(2, 0, -1), Translation(4, 5, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpaceNode* parent = c.withParent ? CreateSpaceNode(nullptr) : nullptr;
        if (parent) parent->SetLocalMatrix(&c.parent);
        SpaceNode* node = CreateSpaceNode(parent);
        node->SetWorldMatrix(&c.target);
        // In the turned case the target lies (2, 5, 7) from the parent. Undoing the quarter turn
        // gives a local position of (5, -2, 7), which the parent's matrix must bring back to (4,
        // 5, 6).
        ExpectNear(*node->GetWorldMatrix(), c.target);
        DeleteSpaceNode(node);
        // The root case has no parent, and releasing null does nothing.
        DeleteSpaceNode(parent);
    }
}

TEST_F(SpaceNodeTest, ReleasedParentLivesUntilItsLastChildLeaves) {
    SpaceNode* parent = CreateSpaceNode(nullptr);
    SpaceNode* a = CreateSpaceNode(parent);
    SpaceNode* b = CreateSpaceNode(parent);
    // One lock from the creator and one from each of the two children.
    EXPECT_EQ(parent->GetLockCount(), 3);

    DeleteSpaceNode(parent);
    ServiceSpaceNodes();
    EXPECT_EQ(CountSpaceNodes(), 3);
    EXPECT_EQ(a->GetParent(), parent);

    a->RemoveFromParent();
    ServiceSpaceNodes();
    EXPECT_EQ(CountSpaceNodes(), 3) << "b still holds the parent";

    // The parent's count has gone from 3 to 2 with its release and to 1 when a left. Releasing b
    // takes both b and the parent to zero.
    DeleteSpaceNode(b); // b goes, and with it the parent's last lock
    EXPECT_EQ(CountTrashedSpaceNodes(), 2);
    EXPECT_EQ(CountSpaceNodes(), 3) << "deletion waits for the service";
    ServiceSpaceNodes();
    EXPECT_EQ(CountSpaceNodes(), 1);
    DeleteSpaceNode(a);
}

TEST_F(SpaceNodeTest, SetParentWithTheCurrentParentDoesNothing) {
    SpaceNode* parent = CreateSpaceNode(nullptr);
    SpaceNode* a = CreateSpaceNode(parent);
    SpaceNode* b = CreateSpaceNode(parent);
    // Cleans the node first, so that a needless detach and attach would show as a dirty flag. It
    // would also move a behind b in the child list.
    a->GetWorldMatrix();
    a->SetParent(parent);
    EXPECT_EQ(parent->GetLockCount(), 3);
    EXPECT_EQ(parent->Children().GetHead(), a) << "the child kept its place";
    EXPECT_FALSE(a->IsDirty());

    // A real move takes the lock along.
    SpaceNode* other = CreateSpaceNode(nullptr);
    a->SetParent(other);
    EXPECT_EQ(parent->GetLockCount(), 2);
    EXPECT_EQ(other->GetLockCount(), 2);
    EXPECT_EQ(other->Children().GetHead(), a);
    for (SpaceNode* n : {a, b, parent, other}) DeleteSpaceNode(n);
}

// The sink is a plain function and cannot capture, so it reaches the test's local string through
// this pointer. The old sink must be back before that string goes out of scope.
std::string* sReports = nullptr;
void Capture(const char* text) { *sReports += text; }

TEST_F(SpaceNodeTest, FullPoolIsReportedOnceAndMakesNoNode) {
    std::string reports;
    sReports = &reports;
    PlatformReportSink old = PlatformSetReportSink(Capture);
    std::vector<SpaceNode*> nodes;
    for (int i = 0; i < kSpaceNodeSlots; ++i) nodes.push_back(CreateSpaceNode(nullptr));
    // Both calls find the pool full. The second also names a parent, whose lock count must stay at
    // the creator's 1.
    EXPECT_EQ(CreateSpaceNode(nullptr), nullptr);
    EXPECT_EQ(CreateSpaceNode(nodes[0]), nullptr);
    PlatformSetReportSink(old);
    EXPECT_EQ(nodes[0]->GetLockCount(), 1) << "no half-made child holds it";
    EXPECT_NE(reports.find("SpaceNodeSlotPool"), std::string::npos) << reports;
    // The first and the last occurrence are at the same place only if the name was reported once.
    EXPECT_EQ(reports.find("SpaceNodeSlotPool"), reports.rfind("SpaceNodeSlotPool")) << "reported once";
    for (SpaceNode* n : nodes) DeleteSpaceNode(n);
}

} // namespace
