// Bounds packs registered from their chunk: the first of a key wins, lookups
// find the newest pack, a prepared pack again only relinks, navigation,
// truncated or inconsistent packs refused with the offset of the fault, and a
// body built on a registered node.
#include "physics/dynamics/bounds_pack.h"

#include "foundation/files/chunk_loader.h"
#include "foundation/syslib/timer.h"
#include "physics/rigid_body.h"
#include "platform/os_report.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/iface/simable.h"
#include "tools/attrib/bounds_writer.h"
#include "tools/attrib/sample_vaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace BoundsPackTests {

namespace {

using namespace CollisionGeometry;

// Builds small packs in memory and puts them through the loader, the lookups and the unloader. A
// CollectionDesc describes one collection, Pack lays a list of them out as a chunk, and the tests
// then read or damage fields at offsets that follow from that layout. The last test takes its
// chunk from the bounds writer instead and builds a rigid body on the root node. TheCollections is
// shared by all tests, so each one has to take its packs out again before their storage goes.
struct CollectionDesc {
    const char* mKey;
    std::vector<Bounds> mNodes;
    std::vector<unsigned> mClouds; // points per cloud
};

// The defaults make a leaf: no children and no cloud. A null name gives the null hash, which the
// tests use to recognise Car's root.
Bounds Node(const char* name, s16 firstChild = -1, u8 children = 0, s8 cloud = -1) {
    Bounds b{};
    b.mOrientation.w = 32767;
    b.mFlags = kBoundBox | kBoundObjects;
    b.mChildIndex = firstChild;
    b.mNumChildren = children;
    b.mPCloudIndex = cloud;
    b.mNameHash = name != nullptr ? UCrc32(name) : UCrc32::kNull;
    return b;
}

void Put(std::vector<u8>& out, const void* p, size_t n) {
    const u8* b = static_cast<const u8*>(p);
    out.insert(out.end(), b, b + n);
}

// A pack chunk whose payload sits at a 16-byte boundary, each collection
// padded to one after its sub-chunk header.
struct Pack {
    // Writes the same order that Register reads: header, nodes, cloud count, then each cloud's
    // header and points. In the first sub-chunk the collection header lands at payload + 16 and
    // its nodes at payload + 32, the offsets used by the tests below.
    explicit Pack(const std::vector<CollectionDesc>& collections) {
        std::vector<u8> payload;
        for (const CollectionDesc& c : collections) {
            std::vector<u8> body(8, 0); // pad: sub-chunk header (8) + 8 = 16
            PackCollectionHeader h{UCrc32(c.mKey), s32(c.mNodes.size()), 0, 0};
            Put(body, &h, sizeof h);
            Put(body, c.mNodes.data(), c.mNodes.size() * sizeof(Bounds));
            PackCloudsHeader ch{s32(c.mClouds.size()), {}};
            Put(body, &ch, sizeof ch);
            for (unsigned n : c.mClouds) {
                PackCloudHeader cloud{};
                cloud.mNumPoints = n;
                Put(body, &cloud, sizeof cloud);
                for (unsigned i = 0; i < n; ++i) {
                    // x carries the point's index, so a test can tell which point it has reached.
                    const UMath::Vector4 p{float(i), 1.0f, 2.0f, 1.0f};
                    Put(body, &p, sizeof p);
                }
            }
            const bChunk sub{0x3B901u, u32(body.size())};
            Put(payload, &sub, sizeof sub);
            Put(payload, body.data(), body.size());
        }
        // The chunk needs 16 bytes beyond the payload, 8 of lead and 8 of header. For a 100-byte
        // payload this gives 172 / 16 + 1 = 11 vectors, 176 bytes where 116 are used.
        mStorage.resize((payload.size() + 8 + 64) / 16 + 1);
        // The chunk header at 8 so that the payload starts at 16.
        mChunk = reinterpret_cast<bChunk*>(reinterpret_cast<u8*>(mStorage.data()) + 8);
        mChunk->mID = kChunkBoundsPack;
        mChunk->mSize = u32(payload.size());
        std::memcpy(mChunk->GetData(), payload.data(), payload.size());
    }
    u8* Payload() { return mChunk->GetData(); }
    std::vector<UMath::Vector4> mStorage;
    // Points into mStorage, so it holds only while this Pack lives, and a copied Pack would still
    // point at the first one's bytes.
    bChunk* mChunk;
};

// Root with two children, the second with a cloud.
CollectionDesc Car(const char* key) {
    // Node 0 is the nameless root with children 1 and 2. SPOILER uses cloud 1, the one of 5
    // points; no node uses cloud 0, so a lookup that always took the first cloud would show up as
    // 3 points.
    return {key, {Node(nullptr, 1, 2), Node("HOOD"), Node("SPOILER", -1, 0, 1)}, {3, 5}};
}

TEST(BoundsPacks, TheFirstOfAKeyIsRegisteredAndTheNewestPackIsFound) {
    // Two collections share a key here and differ in node count, 3 against 1, so the count shows
    // which one was kept.
    Pack first({Car("car"), {"car", {Node("second")}, {}}, {"prop", {Node("bin")}, {}}});
    ASSERT_EQ(LoaderBounds(first.mChunk), 1);
    const Collection* car = Lookup(UCrc32("car"));
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->NumBounds(), 3u);
    // Bodies reach the view through the node's owner slot.
    EXPECT_EQ(car->GetRoot()->mCollection.Get(), car);
    // Child numbers count from the parent's first child: child 1 of the root is node 1 + 1 = 2.
    // Child 2 is past the root's two children and gives null.
    EXPECT_EQ(car->GetChild(car->GetRoot(), 1u)->mNameHash, UCrc32("SPOILER"));
    EXPECT_EQ(car->GetChild(car->GetRoot(), 2u), nullptr);
    EXPECT_EQ(car->GetBounds(UCrc32("HOOD")), car->GetChild(car->GetRoot(), 0u));
    // The root does carry the null hash, yet a search for it must not return the root.
    EXPECT_EQ(car->GetBounds(UCrc32::kNull), nullptr);
    const PCloud* cloud = car->GetPointCloud(car->GetBounds(UCrc32("SPOILER")));
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->mCount, 5u);
    // The last of the five points has x = 4 only if the cloud's start and the step between points
    // are both right, with cloud 0's 3 points skipped.
    EXPECT_EQ(cloud->mVertices[4].x, 4.0f);
    // Changes a copy, because Register would refuse a pack holding such an index; this reaches the
    // range check of the lookup itself.
    Bounds two = *car->GetRoot();
    two.mPCloudIndex = 2; // of two clouds
    EXPECT_EQ(car->GetPointCloud(&two), nullptr);
    EXPECT_EQ(car->GetPointCloud(car->GetRoot()), nullptr);
    // The duplicate is left as it was in the file.
    const PackCollectionHeader* dup = reinterpret_cast<const PackCollectionHeader*>(
        first.Payload() + 16 + sizeof(PackCollectionHeader) + 3 * sizeof(Bounds) + sizeof(PackCloudsHeader) +
        2 * sizeof(PackCloudHeader) + 8 * sizeof(UMath::Vector4) + 16);
    // The sum above starts at the first header and passes that header, 3 nodes, the cloud count, 2
    // cloud headers and 3 + 5 points; the final 16 are the next sub-chunk's header and pad.
    EXPECT_EQ(dup->mKey, UCrc32("car"));
    EXPECT_EQ(dup->mPrepared, 0u);

    Pack later({{"car", {Node("newer")}, {}}});
    ASSERT_EQ(LoaderBounds(later.mChunk), 1);
    // The later pack hides "car" but has no "prop", so that key must still be found in the first
    // pack.
    EXPECT_EQ(Lookup(UCrc32("car"))->GetRoot()->mNameHash, UCrc32("newer"));
    EXPECT_NE(Lookup(UCrc32("prop")), nullptr);
    ASSERT_EQ(UnloaderBounds(later.mChunk), 1);
    // The null hash is the first pack's root: removing the later pack uncovers the older
    // collection.
    EXPECT_EQ(Lookup(UCrc32("car"))->GetRoot()->mNameHash, UCrc32::kNull);
    ASSERT_EQ(UnloaderBounds(first.mChunk), 1);
    EXPECT_EQ(Lookup(UCrc32("car")), nullptr);
    EXPECT_EQ(UnloaderBounds(first.mChunk), 1); // gone already: still handled
    // The shut-down, listed among the exit functions by the load, empties the list.
    ASSERT_EQ(LoaderBounds(first.mChunk), 1);
    EXPECT_NE(std::find(exitfunctions, exitfunctions + kSystemExitCount, &Shutdown), exitfunctions + kSystemExitCount);
    Shutdown();
    EXPECT_EQ(TheCollections.Count(), 0u);
    EXPECT_EQ(Lookup(UCrc32("prop")), nullptr);
    // A chunk of another kind gets 0 from both functions, which leaves it to other loaders.
    bChunk other{0x3B800u, 0};
    EXPECT_EQ(LoaderBounds(&other), 0);
    EXPECT_EQ(UnloaderBounds(&other), 0);
}

TEST(BoundsPacks, APreparedPackLoadedAgainOnlyRelinks) {
    Pack pack({Car("car")});
    ASSERT_EQ(LoaderBounds(pack.mChunk), 1);
    const auto* header = reinterpret_cast<const PackCollectionHeader*>(pack.Payload() + 16);
    EXPECT_EQ(header->mPrepared, 1u);
    // Unloading frees the view but leaves the bytes as they were, mPrepared and owner slots
    // included. The second load must therefore write the slots again for its new view.
    ASSERT_EQ(UnloaderBounds(pack.mChunk), 1);
    // The same bytes again: still prepared, the clouds found as before.
    ASSERT_EQ(LoaderBounds(pack.mChunk), 1);
    const Collection* car = Lookup(UCrc32("car"));
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->GetPointCloud(car->GetBounds(UCrc32("SPOILER")))->mCount, 5u);
    // Takes the pack off the global list before its storage goes, or the next test would still
    // find "car".
    UnloaderBounds(pack.mChunk);
}

// The report sink is a plain function that can carry no state, so the text gathers here and is
// cleared before each load.
std::string sReported;
void Capture(const char* text) { sReported += text; }

// Each fault: what the message says and that nothing of the pack is registered.
TEST(BoundsPacks, TruncatedOrInconsistentPacksAreRefused) {
    // Each case spoils one field of an otherwise good pack. Cutting the pack by 4 bytes leaves its
    // only sub-chunk 4 bytes too long; giving the root 3 children from node 1 on makes the range
    // 1..3, where node 2 is the last.
    struct Case {
        const char* mWhat;
        void (*mBreak)(Pack&);
        const char* mMessage;
    } cases[] = {
        {"sub-chunk past the pack", [](Pack& p) { p.mChunk->mSize -= 4; }, "runs past the pack"},
        {"nodes past the sub-chunk",
         [](Pack& p) { reinterpret_cast<PackCollectionHeader*>(p.Payload() + 16)->mNumBounds = 500; },
         "nodes do not fit"},
        {"negative node count",
         [](Pack& p) { reinterpret_cast<PackCollectionHeader*>(p.Payload() + 16)->mNumBounds = -1; },
         "nodes do not fit"},
        {"child past the nodes",
         [](Pack& p) { reinterpret_cast<Bounds*>(p.Payload() + 32)->mNumChildren = 3; }, "children 1..3 past"},
        {"cloud past the clouds",
         [](Pack& p) { reinterpret_cast<Bounds*>(p.Payload() + 32)[1].mPCloudIndex = 2; }, "point cloud 2 past"},
        {"cloud past the sub-chunk",
         [](Pack& p) {
             // The first cloud's header comes after the nodes, which start at 32, and the 16-byte
             // cloud count. A million points of 16 bytes run far past the sub-chunk.
             auto* c = reinterpret_cast<PackCloudHeader*>(p.Payload() + 32 + 3 * sizeof(Bounds) + 16);
             c->mNumPoints = 1000000;
         },
         "point cloud 0 runs past"},
    };
    for (const Case& c : cases) {
        Pack broken({Car("car")});
        c.mBreak(broken);
        // Built directly first, to read the fault itself; the loader then gets the same damaged
        // bytes and must pass the same message on to the report.
        BoundsPack direct(broken.mChunk);
        EXPECT_TRUE(direct.Failed()) << c.mWhat;
        EXPECT_NE(std::string(direct.GetFault().mText).find(c.mMessage), std::string::npos)
            << c.mWhat << ": " << direct.GetFault().mText;
        EXPECT_EQ(direct.Count(), 0u) << c.mWhat;
        sReported.clear();
        const PlatformReportSink previous = PlatformSetReportSink(&Capture);
        // A refused pack still returns 1: the chunk was recognised, though nothing was registered.
        EXPECT_EQ(LoaderBounds(broken.mChunk), 1) << c.mWhat;
        // Put back before the checks, so that a failing one cannot leave Capture in place.
        PlatformSetReportSink(previous);
        EXPECT_NE(sReported.find("bounds pack at offset"), std::string::npos) << sReported;
        EXPECT_NE(sReported.find(c.mMessage), std::string::npos) << sReported;
        EXPECT_EQ(Lookup(UCrc32("car")), nullptr) << c.mWhat;
    }
}

} // namespace


namespace {

// The least an owner can be: fixed answers at the origin, at rest. It names no rigid body, so the
// test works with the pointer that Construct returns.
class BodyOwner : public UCOM::Object, public ISimable {
public:
    BodyOwner() : UCOM::Object(6), ISimable(this) {}
    const UMath::Vector3& GetPosition() const override { return UMath::Vector3::kZero; }
    IRigidBody* GetRigidBody() override { return nullptr; }
    void GetLinearVelocity(UMath::Vector3& v) const override { v = UMath::Vector3::kZero; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = UMath::Vector3::kZero; }
    bool IsRigidBodySimple() const override { return false; }
    void Kill() override {}
};

class BoundsPackBodies : public AttribTest::Fixture {};

// A body built on a registered node reaches the pack's view through the
// node's owner slot and takes the node's children as its primitives.
TEST_F(BoundsPackBodies, ABodyOnAPackNodeTakesItsChildren) {
    AttribTest::LoadedPack attributes(kltools::BuildSampleAttributePack(), "db");
    ASSERT_NE(attributes.mVault, nullptr);
    const std::vector<uint8_t> bytes = kltools::BoundsPackChunk({kltools::SampleCarBounds()});
    // Room for the chunk and its 8-byte lead whatever the remainder: 111 bytes give 6 + 2 = 8
    // vectors, 128 bytes where 119 are used.
    std::vector<UMath::Vector4> storage(bytes.size() / 16 + 2);
    // Starting at 8 puts the payload at 16, as in Pack, because Register aligns by address.
    bChunk* chunk = reinterpret_cast<bChunk*>(reinterpret_cast<u8*>(storage.data()) + 8);
    std::memcpy(chunk, bytes.data(), bytes.size());
    ASSERT_EQ(LoaderBounds(chunk), 1);
    const Collection* car = Lookup(UCrc32(stringhash32("samplecar")));
    ASSERT_NE(car, nullptr);

    BodyOwner owner;
    const UMath::Vector3 position{0.0f, 5.0f, 0.0f}, zero{}, inertia{1000.0f, 1000.0f, 1000.0f},
        dimension{0.9f, 0.7f, 2.25f};
    RBComplexParams record(position, zero, zero, UMath::Matrix4::kIdentity, 1300.0f, inertia, dimension,
                           car->GetRoot(), true, 0);
    Behavior* body = RigidBody::Construct(BehaviorParams(&owner, BEHAVIOR_MECHANIC_RIGIDBODY, 0, record.mHeader));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(static_cast<RigidBody*>(body)->GetPrimitives().mCount, 6u); // the root's six boxes
    EXPECT_EQ(static_cast<RigidBody*>(body)->GetMeshes().mCount, 1u);     // and the underside's cloud
    // The body goes before the chunk is unloaded, since it was built on a node in the chunk and
    // unloading frees the view behind that node.
    delete body;
    UnloaderBounds(chunk);
}

} // namespace

} // namespace BoundsPackTests
