// World prop animations: the control at 15 frames a second, the procedural
// nodes, chunk loading into the tree pool and its limits.
#include "anim/worldanim/world_anim.h"

#include "anim/scenegraph/space_node.h"
#include "foundation/files/chunk_format.h"
#include "platform/os_report.h"
#include "render/assets/world_model.h"
#include "tools/anim/world_anim_writer.h"
#include "world/props/prop_anim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace WorldAnimFormat;

// Builds a root record with an identity rest matrix unless a parent is given. Speed 0x10 is the
// plain rate: the looped tree below plays 15 keys a second with it, while 0x18 gives 1 + 8/15.
WorldAnimNodeRecord Node(u16 type, u8 parent = kNoParent) {
    WorldAnimNodeRecord r{};
    bIdentity(&r.mLocal);
    r.mParent = parent;
    r.mSpeed = 0x10;
    r.mAnimType = type;
    r.mSection = 101;
    return r;
}

// A bundle image: chunks with their payloads 16-byte aligned (header at 8 mod 16).
struct Bundle {
    std::vector<u8> mBytes;
    std::vector<size_t> mAt;
    // The chunk header is 8 bytes, so starting it at 8 mod 16 puts the payload on a 16-byte
    // boundary. A Tree payload at 48 ends at 52, and the next header is padded out to 56. The
    // stored size counts the payload alone, not the padding.
    void Add(u32 id, const void* payload, size_t size) {
        while (mBytes.size() % 16 != 8) mBytes.push_back(0);
        // Offsets of the chunk headers, not pointers, because the vector may reallocate as it
        // grows and its bytes are later copied into the arena.
        mAt.push_back(mBytes.size());
        u32 head[2] = {id, u32(size)};
        mBytes.insert(mBytes.end(), reinterpret_cast<u8*>(head), reinterpret_cast<u8*>(head) + 8);
        mBytes.insert(mBytes.end(), static_cast<const u8*>(payload), static_cast<const u8*>(payload) + size);
    }
    void Header(u32 section, u32 libraryTrees = 0) {
        // The section number is stored byte-swapped: 101 (0x65) becomes 0x65000000 and 2401
        // (0x961) becomes 0x61090000. The library tree count beside it is stored as it is.
        u32 h[4] = {0, 0, (section >> 24) | ((section >> 8) & 0xFF00) | ((section << 8) & 0xFF0000) | (section << 24), libraryTrees};
        Add(kChunkHeader, h, 16);
    }
    void Tree(u32 n) { Add(kChunkTree, &n, 4); }
    void NodeChunk(const WorldAnimNodeRecord& r) { Add(kChunkNode, &r, kWorldAnimNodeRecordSize); }
    void Keys(const std::vector<bMatrix4>& k) { Add(kChunkKeyframes, k.data(), k.size() * sizeof(bMatrix4)); }
};

// Loaded in 16-byte aligned memory, handed to the loader chunk by chunk as the walker does.
struct Loaded {
    // One arena shared by all the tests, so only one Loaded may live at a time and its bundle must
    // fit in 1 MiB.
    alignas(16) static inline u8 sArena[1 << 20];
    Bundle& mBundle;
    // Chunks are loaded in the order they were added, and each must be accepted with 1, even those
    // whose tree is then cut or not made. The zero step runs the pool's update once without adding
    // time before a test looks at its trees.
    explicit Loaded(Bundle& b) : mBundle(b) {
        std::memcpy(sArena, b.mBytes.data(), b.mBytes.size());
        for (size_t at : b.mAt) EXPECT_EQ(WorldAnimLoader(reinterpret_cast<bChunk*>(sArena + at)), 1);
        UpdateWorldAnimTrees(0.0f);
    }
    // Unloads through the same arena addresses that were loaded. The bundle is held by reference,
    // so it must be declared before the Loaded and outlive it.
    ~Loaded() {
        for (size_t at : mBundle.mAt) WorldAnimUnLoader(reinterpret_cast<bChunk*>(sArena + at));
    }
};

// The report sink is a plain function without a context argument, so this pointer leads Capture to
// the running test's string. SetUp must set it before Capture is installed.
std::string* sReports = nullptr;
void Capture(const char* text) { *sReports += text; }

class WorldAnimTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitSpaceNodes();
        InitWorldAnimPools();
        sReports = &mReports;
        mOld = PlatformSetReportSink(Capture);
    }
    // The old sink goes back first, since mReports dies with the fixture. Reset also drops trees a
    // test allocated by hand, and the count after it fails a test that leaves a space node behind.
    void TearDown() override {
        PlatformSetReportSink(mOld);
        g_WorldAnimTrees.Reset();
        ServiceSpaceNodes();
        EXPECT_EQ(CountSpaceNodes(), 0);
    }
    std::string mReports;
    PlatformReportSink mOld = nullptr;
};

TEST_F(WorldAnimTest, LoopedKeyframedTreeRepeatsEveryTwoSeconds) {
    Bundle b;
    b.Header(101);
    b.Tree(1);
    WorldAnimNodeRecord n = Node(kKeyframed);
    n.mKeyCount = 30;
    n.mLoopBits = 1u << 31;
    b.NodeChunk(n);
    std::vector<bMatrix4> keys(30);
    // Each key's x is its own index, so the node's world x reads directly as the time in keys: 0.5
    // after one update of 1/30 s.
    for (int k = 0; k < 30; ++k) {
        bIdentity(&keys[k]);
        keys[k].v3 = bVector4(float(k), 0, 0, 1);
    }
    b.Keys(keys);
    Loaded l(b);
    ASSERT_EQ(CountWorldAnimTrees(), 1) << mReports;
    WorldAnim* t = g_WorldAnimTrees.mTrees[0];
    auto x = [&] { return t->Node(0)->GetWorldMatrix()->v3.x; };
    std::vector<float> first;
    // Sixty updates of 1/30 s are two seconds, which is 30 keys at 15 a second and so exactly one
    // loop. Entry 29 is taken after 30 updates, one second in, at key 15.
    for (int f = 0; f < 60; ++f) {
        t->Update(1.0f / 30);
        first.push_back(x());
    }
    EXPECT_NEAR(first[29], 15.0f, 1e-3f) << "15 keys a second, the translation between keys interpolated";
    // The second pass is compared with the first rather than with a formula, so the stretch past
    // the last key, 29, is covered too.
    for (int f = 0; f < 60; ++f) {
        t->Update(1.0f / 30);
        EXPECT_NEAR(x(), first[f], 1e-3f) << f;
    }
}

TEST_F(WorldAnimTest, ControlSpeedAndPingPong) {
    WorldAnimNodeRecord n = Node(kKeyframed);
    n.mSpeed = 0x18;
    SWorldAnimTree tree;
    tree.mNodeCount = 1;
    tree.mNodes[0] = &n;
    WorldAnim a(1);
    a.AddAnimNode(tree);
    // The high four bits count whole speeds and the low four fifteenths: 0x18 is 1 and 8/15.
    EXPECT_FLOAT_EQ(a.GetRired(0), 1.0f + 8.0f / 15.0f);

    WorldAnimCtrl c;
    c.mLength = 30.0f;
    c.mFlags = WorldAnimCtrl::kPingPong;
    c.mCurrentTime = 29.0f;
    // Control time counts keys, so 2/15 s is a step of 2. From 29 it reaches 31, one past the
    // length, and comes back to 29 with the direction turned.
    c.AdvanceAnimTime(2.0f / 15);
    EXPECT_FLOAT_EQ(c.mCurrentTime, 29.0f) << "31 reflected at 30";
    EXPECT_EQ(c.mDirection, 1u);
    c.mCurrentTime = 1.0f;
    // This relies on the direction left at 1 by the call before: the time runs backward from 1 to
    // -1, is reflected at 0 to 1, and the direction turns forward again.
    c.AdvanceAnimTime(2.0f / 15);
    EXPECT_FLOAT_EQ(c.mCurrentTime, 1.0f);
    EXPECT_EQ(c.mDirection, 0u);

    WorldAnimCtrl once;
    once.mLength = 30.0f;
    once.mFlags = WorldAnimCtrl::kForward;
    once.mCurrentTime = 29.0f;
    // Without ping-pong the step from 29 to 31 passes the length of 30, and the call returns true.
    EXPECT_TRUE(once.AdvanceAnimTime(2.0f / 15));
}

TEST_F(WorldAnimTest, ProceduralRotateAndSwing) {
    const float ninety[3] = {0, 0, 90};
    ProcRotate r;
    r.Init(ninety);
    bMatrix4 m;
    bIdentity(&m);
    // Ten steps of 0.1 s make one second. Angles have 65536 units to the turn, so 90 degrees are
    // 16384; the tolerance of 10 units leaves room for rounding in each step.
    for (int i = 0; i < 10; ++i) r.Update(&m, 0.1f);
    EXPECT_NEAR(r.mB.z, 16384.0f, 10.0f) << "90 degrees a second";

    // Axis 10 degrees, amplitude 5: a range of 10 degrees over an axis of 10, ratio 1.
    const float axis[3] = {10, 0, 0};
    ProcSwing s;
    s.Init(axis, 5.0f, 0, 0.25f, 7);
    EXPECT_FLOAT_EQ(s.mRatio, 1.0f);
    EXPECT_EQ(s.mSampleCount, 16);
    s.mPhase = 7.9f / 15; // just before sample 8
    bIdentity(&m);
    // Samples lie 1/15 apart in phase. At ratio 1 this step moves the phase from 7.9/15 to 8.1/15,
    // across sample 8, and the pause given to Init starts.
    s.Update(&m, 0.2f / 15);
    EXPECT_FLOAT_EQ(s.mPauseTimer, 0.25f) << "pauses at the middle sample";
    float held = s.mB.x;
    // A step of 0.1 s is shorter than the 0.25 s pause, so the angle must stay exactly equal, not
    // just near.
    s.Update(&m, 0.1f);
    EXPECT_EQ(s.mB.x, held) << "no new sample while paused";
}

TEST_F(WorldAnimTest, FullPoolMakesNoFurtherTree) {
    // These trees come straight from the pool and belong to no loaded section, so no unloading
    // takes them; the Reset in TearDown does.
    for (int i = 0; i < kWorldAnimTrees; ++i) ASSERT_NE(g_WorldAnimTrees.AllocateTree(0), nullptr);
    Bundle b;
    b.Header(101);
    b.Tree(1);
    b.NodeChunk(Node(kRotate));
    // Counted after the pool is filled, so that a change could come only from the bundle loaded
    // next.
    int nodes = CountSpaceNodes();
    Loaded l(b);
    EXPECT_EQ(CountWorldAnimTrees(), kWorldAnimTrees);
    EXPECT_EQ(CountSpaceNodes(), nodes) << "its nodes are not made";
    EXPECT_NE(mReports.find("WorldAnimTreePool"), std::string::npos) << mReports;
}

TEST_F(WorldAnimTest, BadTreesAreCutOrLeftOut) {
    Bundle b;
    b.Header(101);
    b.Tree(9); // above 8: the first 8
    // Node 0 is the root and the others hang from it, except node 3, which names node 7. The ninth
    // node is one more than a tree holds.
    for (int i = 0; i < 9; ++i) b.NodeChunk(Node(kRotate, i == 3 ? 7 : (i ? 0 : kNoParent))); // node 3 names a later parent
    WorldAnimNodeRecord k = Node(kKeyframed);
    k.mKeyCount = 100; // its keyframe chunk holds 2
    b.Tree(1);
    b.NodeChunk(k);
    std::vector<bMatrix4> two(2);
    bIdentity(&two[0]);
    bIdentity(&two[1]);
    b.Keys(two);
    Loaded l(b);
    EXPECT_NE(mReports.find("node count above 8"), std::string::npos) << mReports;
    EXPECT_NE(mReports.find("parent index not an earlier node"), std::string::npos);
    EXPECT_NE(mReports.find("keyframes fewer than"), std::string::npos);
    ASSERT_EQ(CountWorldAnimTrees(), 2);
    EXPECT_EQ(g_WorldAnimTrees.mTrees[0]->NodeCount(), 8);
    // A node with an unusable parent is kept as a root, not dropped, so the tree still has its 8
    // nodes.
    EXPECT_EQ(g_WorldAnimTrees.mTrees[0]->Node(3)->GetParent(), nullptr);
    // One second would be key 15, well beyond the two keys in the chunk.
    g_WorldAnimTrees.mTrees[1]->Update(1.0f); // no keyframes: the rest matrix, no read past the chunk
}

TEST_F(WorldAnimTest, LibraryReferencesExpandAndSurplusLibraryTreesAreIgnored) {
    Bundle b;
    b.Header(2401, 1); // section X1: the library, one tree
    WorldAnimNodeRecord top = Node(kRotate);
    // The reference below finds this template by value: its mAltModelHash equals this mNodeId.
    top.mNodeId = 0xF00D;
    top.mParams[2] = 90.0f;
    b.Tree(2);
    b.NodeChunk(top);
    b.NodeChunk(Node(kRotate, 0));
    b.Tree(1); // beyond the header's count
    b.NodeChunk(Node(kRotate));
    b.Header(101);
    // The reference's own parameters stay zero, so the turning measured at the end can come only
    // from the template.
    WorldAnimNodeRecord ref = Node(kRotate);
    ref.mFlags = kFlagLibraryReference;
    ref.mAltModelHash = 0xF00D;
    b.Tree(1);
    b.NodeChunk(ref);
    Loaded l(b);
    EXPECT_NE(mReports.find("library tree beyond the header's count"), std::string::npos) << mReports;
    ASSERT_EQ(CountWorldAnimTrees(), 1) << "library trees are templates, not animated";
    WorldAnim* t = g_WorldAnimTrees.mTrees[0];
    EXPECT_EQ(t->NodeCount(), 2) << "the library tree's further node is appended";
    // Fifteen updates make half a second, which at 90 degrees a second is 45 degrees; the X axis
    // then has x = cos 45 = 0.707.
    for (int f = 0; f < 15; ++f) t->Update(1.0f / 30);
    EXPECT_NEAR(t->Node(0)->GetWorldMatrix()->v0.x, std::cos(3.14159265f / 4), 2e-3f) << "the template's 90 degrees a second";
}

TEST_F(WorldAnimTest, SampleTrackPropsAnimate) {
    Bundle b;
    // The section comes from the tool's writer, so the writer and the loader are checked against
    // each other.
    for (const kltools::WorldAnimChunkBytes& c : kltools::WriteWorldAnimSection(101, kltools::SampleTrackWorldAnims(101)))
        b.Add(c.mId, c.mPayload.data(), c.mPayload.size());
    {
        Loaded l(b);
        ASSERT_EQ(CountWorldAnimTrees(), 3) << mReports;
        WorldAnim* fan = g_WorldAnimTrees.mTrees[1];
        const bVector4 rest = fan->Node(0)->GetWorldMatrix()->v3;
        // This goes through the pool's update, which steps all its trees, rather than through one
        // tree's own Update.
        for (int f = 0; f < 30; ++f) UpdateWorldAnimTrees(1.0f / 30);
        // A quarter turn about Z in one second: the X axis now points along Y; the prop stays in place.
        const bMatrix4* m = fan->Node(0)->GetWorldMatrix();
        EXPECT_NEAR(m->v0.x, 0.0f, 2e-3f);
        // The absolute value accepts a turn in either sense.
        EXPECT_NEAR(std::fabs(m->v0.y), 1.0f, 2e-3f);
        EXPECT_EQ(m->v3.x, rest.x);
        EXPECT_EQ(g_WorldAnimTrees.mTrees[2]->Node(1)->GetParent(), g_WorldAnimTrees.mTrees[2]->Node(0)) << "the sign hangs from its post";
    }
    EXPECT_EQ(CountWorldAnimTrees(), 0) << "unloading the section's header takes its trees";
}

TEST_F(WorldAnimTest, APropPosesThroughItsNodeAndPausesOrHidesIt) {
    Bundle b;
    for (const kltools::WorldAnimChunkBytes& c : kltools::WriteWorldAnimSection(101, kltools::SampleTrackWorldAnims(101)))
        b.Add(c.mId, c.mPayload.data(), c.mPayload.size());
    {
        Loaded l(b);
        ASSERT_EQ(CountWorldAnimTrees(), 3) << mReports;
        WorldAnim* fan = g_WorldAnimTrees.mTrees[1];
        Props::AnimHandle* h = Props::AnimHandle::Find(kltools::kSampleTurningPropId);
        ASSERT_NE(h, nullptr) << "the turning prop's node is its animator";
        Props::IAnimator* a = h->GetAnimator();
        ASSERT_EQ(a, fan->Interface(0));
        EXPECT_EQ(Props::AnimHandle::Count(), 1) << "nodes without a prop id register nothing";
        // Each node draws a world model that follows it.
        for (int i = 0; i < fan->NodeCount(); ++i) {
            ASSERT_NE(fan->Model(i), nullptr);
            // Both sides are pointers: the model draws from the node's own matrix, so it follows
            // the node without being updated.
            EXPECT_EQ(fan->Model(i)->GetMatrix(), fan->Node(i)->GetWorldMatrix());
            EXPECT_TRUE(fan->Model(i)->IsEnabled());
        }
        EXPECT_EQ(fan->Node(0)->GetLockCount(), 2) << "its creator and its world model";

        for (int f = 0; f < 15; ++f) UpdateWorldAnimTrees(1.0f / 30);
        UMath::Matrix4 m;
        UMath::Vector3 v, w;
        ASSERT_TRUE(a->GetPropPose(&m, &v, &w));
        // Render (20, 4, 3) is simulation (-4, 3, 20); the eighth turn about render Z is one about simulation Y.
        EXPECT_NEAR(m.v3.x, -4.0f, 1e-4f);
        EXPECT_NEAR(m.v3.y, 3.0f, 1e-4f);
        EXPECT_NEAR(m.v3.z, 20.0f, 1e-4f);
        EXPECT_NEAR(std::fabs(m.v0.x), std::cos(3.14159265f / 4), 2e-3f);
        // Render Z becomes simulation Y, so a turn about it leaves this axis alone at any angle.
        EXPECT_NEAR(m.v1.y, 1.0f, 1e-4f) << "the simulation's up axis stays up";
        EXPECT_EQ(v.x, 0.0f);

        a->SetPropState(Props::IAnimator::kPaused, true);
        EXPECT_TRUE(a->GetPropState(Props::IAnimator::kPaused));
        // A copy, because the pointer leads to the live matrix and would compare equal to itself.
        const bMatrix4 held = *fan->Node(0)->GetWorldMatrix();
        // Half a second would turn the prop by another 45 degrees if the pause did not hold.
        UpdateWorldAnimTrees(0.5f);
        EXPECT_EQ(std::memcmp(&held, fan->Node(0)->GetWorldMatrix(), sizeof held), 0) << "a paused tree holds its pose";
        a->SetPropState(Props::IAnimator::kPaused, false);
        EXPECT_FALSE(a->GetPropState(Props::IAnimator::kPaused));

        a->SetPropState(Props::IAnimator::kVisible, false);
        EXPECT_FALSE(a->GetPropState(Props::IAnimator::kVisible));
        EXPECT_FALSE(fan->Model(0)->IsEnabled());
        a->SetPropState(Props::IAnimator::kPaused, true); // showing all models again
        // Pausing undoes an earlier hide, so the order of the two calls matters.
        EXPECT_TRUE(a->GetPropState(Props::IAnimator::kVisible));
    }
    EXPECT_EQ(Props::AnimHandle::Find(kltools::kSampleTurningPropId), nullptr) << "the tree's end releases the prop";
}

} // namespace
