// Spawner packs written by the tools/ writer, loaded and unloaded as the
// streamer would: the pack checks, the section memory of knocked props, the
// exclusions, persistent props and a pack moved in memory; and the prop
// models behind the spawners.
#include "world/props/prop_spawner.h"

#include "foundation/base/data_fault.h"
#include "foundation/files/chunk_format.h"
#include "foundation/files/chunk_walk.h"
#include "physics/dynamics/bounds_pack.h"
#include "physics/dynamics/smackable_trigger.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/sim/sim_system.h"
#include "sim/sim/sim_test_support.h"
#include "tools/attrib/bounds_writer.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/track/spawner_writer.h"
#include "world/props/prop_model.h"
#include "sim/events/event.h"
#include "sim/sim/prop_render_packets.h"
#include "sim/sim/sim_service.h"
#include "world/scenery/scenery.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Props::Scenery;
using Props::SpawnerPack;

// Each pack in these tests carries this section number, so an unload and the next load meet in the
// same section memory entry.
constexpr int kSection = 101;

// The x position doubles as the index of the override record, so x has to be a whole number from 0
// to 7, the range of mOverrides. Prop(2) stands at x = 2 and is hidden through record 2, whatever
// its place in the pack: as the second prop it is spawner 1, but Hidden(2) asks about it.
kltools::SpawnerDesc Prop(float x, const char* type = kltools::kSampleConePropName, u32 exclusion = 0) {
    kltools::SpawnerDesc d;
    d.mPosition[0] = x;
    d.mPosition[1] = kltools::kSampleConeHalfExtents[1];
    d.mCollisionKey = stringhash32(kltools::kSampleConePropName);
    d.mType = stringhash32(type);
    d.mOverrideIndex = u16(x); // one override record per prop in the test
    d.mExclusionMask = exclusion;
    return d;
}

// The bytes begin with the 8-byte chunk header, so an offset into the payload is 8 less than the
// offset into this vector.
std::vector<uint8_t> PackChunk(const std::vector<kltools::SpawnerDesc>& props, int section = kSection) {
    kltools::ChunkWriter w;
    kltools::SpawnerPackDesc d;
    d.mSection = s16(section);
    d.mSpawners = props;
    kltools::WriteSpawnerPack(w, d);
    return w.Take();
}

// A chunk placed in static memory (low addresses, 16-aligned + 8 so the pack
// starts right after the chunk header).
struct Placed {
    // The 16-byte alignment carries over to the pack: 8 bytes of chunk header and 8 of padding put
    // it 16 bytes in, on a boundary again.
    alignas(16) unsigned char mBytes[8192];
    // A loaded pack lives in these bytes and is not copied out, so a second Put at the same offset
    // overwrites it. Unload the earlier pack first.
    bChunk* Put(const std::vector<uint8_t>& chunk, size_t at = 0) {
        EXPECT_LE(chunk.size() + at, sizeof mBytes);
        std::memcpy(mBytes + at, chunk.data(), chunk.size());
        return reinterpret_cast<bChunk*>(mBytes + at);
    }
};
// Two buffers, so that a pack can exist at its old and its new address at once while it is being
// moved.
Placed sPlace, sMoved;
// The writer pads the payload to the next 16-byte boundary: the pack starts 16 bytes into a placed chunk.
bChunk* ChunkOf(SpawnerPack* pack) { return reinterpret_cast<bChunk*>(reinterpret_cast<u8*>(pack) - 16); }

class Spawners : public SimTest::SimFixture {
protected:
    // The override table, the hooks and the exclusion mask are globals that outlive a test, so
    // they are put back to a known state here, before a test loads its first pack.
    void SetUp() override {
        SimFixture::SetUp();
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr);
        const std::vector<uint8_t> bounds = kltools::BoundsPackChunk(kltools::SamplePropBounds());
        // The chunk is placed 8 bytes into the buffer so that its payload, after the 8-byte
        // header, starts on a multiple of 16 from the buffer's start. The two spare vectors cover
        // that shift and the rounding down: a 100-byte chunk gets 100 / 16 + 2 = 8 vectors, 128
        // bytes, and needs 108.
        mBounds.assign(bounds.size() / 16 + 2, UMath::Vector4{});
        mBoundsChunk = reinterpret_cast<bChunk*>(reinterpret_cast<u8*>(mBounds.data()) + 8);
        std::memcpy(mBoundsChunk, bounds.data(), bounds.size());
        ASSERT_EQ(CollisionGeometry::LoaderBounds(mBoundsChunk), 1);
        // Clears the exclude bits too: the array is static, so a prop hidden in one test would
        // otherwise still read as hidden in the next.
        for (SceneryOverrideInfo& o : mOverrides) o = SceneryOverrideInfo{-1, -1, 0};
        SceneryOverrideInfoTable = mOverrides;
        NumSceneryOverrideInfos = int(std::size(mOverrides));
        Props::ResetTimers();
        Props::gPropsHooks = {};
        Props::ThePropExclusions = 0;
    }
    void TearDown() override {
        // Packs a test left loaded go first, while the override table, the bounds and the
        // simulation they were loaded with are still in place. The limit of 8 turns an unload that
        // fails to unlink its pack into a failed count below instead of an endless loop.
        for (int n = 0; n < 8 && Props::GetFirstPack() != nullptr; ++n) SpawnerPack::Unloader(ChunkOf(Props::GetFirstPack()));
        EXPECT_EQ(Props::CountPacks(), 0);
        EXPECT_EQ(Scenery::Count(), 0);
        SceneryOverrideInfoTable = nullptr;
        NumSceneryOverrideInfos = 0;
        CollisionGeometry::UnloaderBounds(mBoundsChunk);
        SimFixture::TearDown();
        mPack.reset();
    }
    // Takes the index of the override record, not of the spawner. The bit is
    // kExcludeHiddenByProps; a group disabled through 0x10 does not count as hidden here.
    static bool Hidden(int overrideIndex) { return (mOverrides[overrideIndex].mExcludeFlags & 0x08) != 0; }
    // A knocked prop as the physics side leaves it once its draw has gone: the static instance hidden.
    static void Knock(SpawnerPack* pack, int i) { pack->GetSpawner(i).GetModel()->ReleaseModel(); }

    std::unique_ptr<AttribTest::LoadedPack> mPack;
    std::vector<UMath::Vector4> mBounds;
    bChunk* mBoundsChunk = nullptr;
    // Static because Hidden is static and reads it without a fixture object.
    static SceneryOverrideInfo mOverrides[8];
};
SceneryOverrideInfo Spawners::mOverrides[8];

// The result is the first pack of the list, which is the one just loaded as long as no other pack
// was loaded before. The loader's 1 means that it took the chunk, not that it kept the pack:
// refused packs answer 1 as well.
SpawnerPack* Loaded(bChunk* chunk) {
    EXPECT_EQ(SpawnerPack::Loader(chunk), 1);
    return Props::GetFirstPack();
}

// The good chunk holds two spawners of 64 bytes after a 16-byte pack header. A count of 3
// therefore needs 192 bytes where 128 are left. The last case skips 8 bytes of padding, the header
// and spawner 0, and lands 52 bytes into spawner 1.
TEST_F(Spawners, BadPacksAreRefusedNamingTheChunkAndOffset) {
    const std::vector<uint8_t> good = PackChunk({Prop(1), Prop(2)});
    struct Case {
        const char* what;
        size_t cut;   // bytes kept of the chunk (0: all)
        size_t at;    // a 16-bit word written at this payload offset (the pack follows 8 bytes of padding)
        u16 value;
        const char* fault;
    } cases[] = {
        {"a header cut short", 8 + 10, 0, 0, "pack header needs 16 bytes"},
        {"more spawners than bytes", 0, 8 + 10, 3, "spawner count 3 needs 192 bytes, 128 left"},
        {"a negative count", 0, 8 + 10, 0xFFFF, "spawner count -1"},
        {"a bad byte-order flag", 0, 8 + 12, 7, "byte-order flag 7"},
        {"a model pointer in the file", 0, 8 + 16 + 64 + 52, 1, "spawner 1: run-time slots not zero"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        if (c.cut) {
            bytes.resize(c.cut);
            const u32 size = u32(c.cut - 8);
            // The size word at byte 4 of the chunk header has to shrink with the bytes, or the
            // chunk would claim a payload it no longer has. Keeping 18 bytes gives a size of 10.
            std::memcpy(bytes.data() + 4, &size, 4);
        }
        // A value of 0 means no patch, so the cut case leaves its bytes alone. The 8 added to the
        // offset steps over the chunk header.
        if (c.value) std::memcpy(bytes.data() + 8 + c.at, &c.value, 2);
        DataFault fault;
        bChunk* chunk = sPlace.Put(bytes);
        // The run-time slot case is judged by the loader's outcome alone; the direct check and its
        // fault text are tested for the other four.
        if (std::strstr(c.fault, "run-time") == nullptr) {
            EXPECT_EQ(Props::CheckSpawnerPack(chunk->GetData(), chunk->GetSize(), &fault), nullptr) << c.what;
            EXPECT_NE(std::string(fault.mText).find(c.fault), std::string::npos) << c.what << ": " << fault.mText;
        }
        EXPECT_EQ(SpawnerPack::Loader(chunk), 1) << c.what;
        EXPECT_EQ(Props::CountPacks(), 0) << c.what << ": a refused pack is not kept";
        // The streamer unloads a chunk whether or not its pack was kept, so the unloader has to
        // accept one that never entered the list.
        EXPECT_EQ(SpawnerPack::Unloader(chunk), 1) << c.what;
    }
    bChunk* chunk = sPlace.Put(good);
    chunk->mID = 0x00034028; // not ours
    // An answer of 0 disowns the chunk by its ID, although the payload behind it is a good pack.
    EXPECT_EQ(SpawnerPack::Loader(chunk), 0);
}

TEST_F(Spawners, WithoutASimulationNothingIsMadeOrRemembered) {
    SpawnerPack* pack = Loaded(sPlace.Put(PackChunk({Prop(1), Prop(2)})));
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->mSwapped, 1);
    // The pack itself is loaded and marked as swapped; just the models wait for a simulation.
    EXPECT_EQ(Scenery::Count(), 0);
    SpawnerPack::Unloader(reinterpret_cast<bChunk*>(sPlace.mBytes));
    // With no simulation the spawners have no models. Had the unload recorded that, both props
    // would count as gone and the load after StartSim would leave them out.
    EXPECT_EQ(Props::ThePropSections.Count(), 0);
    StartSim();
    pack = Loaded(sPlace.Put(PackChunk({Prop(1), Prop(2)})));
    EXPECT_EQ(Scenery::Count(), 2) << "the next load makes every model";
}

// The hooks are plain function pointers, so the lambdas that fill them cannot capture; the state
// they share with the test has to be static.
TEST_F(Spawners, AKnockedPropStaysGoneWithin180SecondsOrWhileActivelyRacing) {
    StartSim();
    static bool sRacing = false;
    Props::gPropsHooks.IsActivelyRacing = [] { return sRacing; };
    static std::vector<int> sIcons;
    Props::gPropsHooks.RestorePursuitBreakerIcons = [](int section) { sIcons.push_back(section); };
    const std::vector<uint8_t> bytes = PackChunk({Prop(1), Prop(2), Prop(3)});
    bChunk* chunk = sPlace.Put(bytes);
    SpawnerPack* pack = Loaded(chunk);
    ASSERT_EQ(Scenery::Count(), 3);
    EXPECT_EQ(sIcons, std::vector<int>{kSection}) << "no memory: the icons come back";
    Knock(pack, 1);
    // Spawner 1 was made by Prop(2), hence record 2.
    EXPECT_TRUE(Hidden(2));
    SpawnerPack::Unloader(chunk);
    EXPECT_EQ(Scenery::Count(), 0);
    const Props::PropSection* m = Props::ThePropSections.Find(kSection);
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->Test(0));
    EXPECT_TRUE(m->Test(1));

    struct Case {
        const char* what;
        float away; // s since the unload
        bool racing;
        bool gone;
    } cases[] = {{"back within 180 s", 100.0f, false, true},
                 {"back after 180 s while roaming", 181.0f, false, false},
                 {"back after 180 s while actively racing", 500.0f, true, true}};
    for (const Case& c : cases) {
        // The unload at the end of the previous round left its own entry for this section; without
        // the reset the ring would hold two.
        Props::ThePropSections.Reset();
        Props::PropSection remembered;
        remembered.mSection = kSection;
        // The entry is dated back instead of running the simulation forward. At 181 s it is 1 s
        // past kSectionMemoryTime and forgotten, while at 500 s it still holds because the race
        // hook answers yes.
        remembered.mTime = Sim::GetTime() - c.away;
        remembered.Set(1, true);
        Props::ThePropSections.Push(remembered);
        sRacing = c.racing;
        sIcons.clear();
        pack = Loaded(sPlace.Put(bytes));
        EXPECT_EQ(pack->GetSpawner(1).GetModel() == nullptr, c.gone) << c.what;
        // In the 181 s case the load also has to clear the hidden bit that the round before left
        // in record 2.
        EXPECT_EQ(Hidden(2), c.gone) << c.what;
        EXPECT_NE(pack->GetSpawner(0).GetModel(), nullptr) << c.what;
        EXPECT_EQ(sIcons.empty(), c.gone) << c.what << ": the icons come back when nothing is remembered";
        SpawnerPack::Unloader(reinterpret_cast<bChunk*>(sPlace.mBytes));
        // Nothing is knocked in this loop, so the unload must derive the bit from the missing
        // model. In the 181 s case the prop came back, and the old bit has to be dropped.
        EXPECT_EQ(Props::ThePropSections.Find(kSection)->Test(1), c.gone) << c.what << ": still gone when it leaves again";
    }
}

TEST_F(Spawners, APersistentPropComesBackAndAMovedPackIsOnlyRelinked) {
    StartSim();
    bChunk* chunk = sPlace.Put(PackChunk({Prop(1, kltools::kSamplePersistentConeName), Prop(2)}));
    SpawnerPack* pack = Loaded(chunk);
    ASSERT_EQ(Scenery::Count(), 2);
    // Moved in memory, 64 bytes on, as the streamer's defragmenter moves it.
    Scenery* model = pack->GetSpawner(0).GetModel();
    const int live = Scenery::Count();
    bChunk* moved = reinterpret_cast<bChunk*>(sMoved.mBytes);
    // The whole chunk is copied while the pack is still loaded, so the run-time model pointers in
    // its records travel along; 8 is the chunk header, which GetSize leaves out.
    std::memcpy(moved, chunk, 8 + chunk->GetSize());
    // A nonzero offset, new address minus old, makes the next unload and load a move instead of a
    // real departure and arrival. It has to be set before the unloader runs and cleared after the
    // loader, or the later real unload would be handled as a move too.
    ChunkMovementOffset = int(reinterpret_cast<u8*>(moved) - reinterpret_cast<u8*>(chunk));
    EXPECT_EQ(SpawnerPack::Unloader(chunk), 1);
    EXPECT_EQ(SpawnerPack::Loader(moved), 1);
    ChunkMovementOffset = 0;
    pack = Props::GetFirstPack();
    ASSERT_EQ(ChunkOf(pack), moved);
    EXPECT_EQ(Scenery::Count(), live) << "no model made or destroyed";
    EXPECT_EQ(pack->GetSpawner(0).GetModel(), model);
    // The model keeps a pointer back to its spawner record; left as it was, it would point into
    // the old buffer.
    EXPECT_EQ(model->GetSpawner(), &pack->GetSpawner(0)) << "the model points at the moved record";

    Knock(pack, 0);
    Knock(pack, 1);
    // The offset is 0 again, so this is a real unload that destroys the models and writes the
    // section memory.
    SpawnerPack::Unloader(moved);
    const Props::PropSection* m = Props::ThePropSections.Find(kSection);
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->Test(0)) << "persistent: never remembered as gone";
    EXPECT_TRUE(m->Test(1));
    // No simulation time has passed since the unload, so the memory is well within its 180 s and
    // keeps spawner 1 away.
    pack = Loaded(sPlace.Put(PackChunk({Prop(1, kltools::kSamplePersistentConeName), Prop(2)})));
    EXPECT_NE(pack->GetSpawner(0).GetModel(), nullptr);
    EXPECT_EQ(pack->GetSpawner(1).GetModel(), nullptr);
}

// The masks are 4, 0 and 4 | 8 = 12, with override records 1, 2 and 3. A prop is excluded while
// its mask shares a bit with the global one. After adding 4 and 8 and removing 4, the global mask
// is 8: prop 0 returns, since 4 & 8 = 0, and prop 2 stays away, since 12 & 8 = 8.
TEST_F(Spawners, ExclusionsWalkOnceAndKeepPropsAnotherBitStillExcludes) {
    StartSim();
    SpawnerPack* pack = Loaded(sPlace.Put(PackChunk({Prop(1, kltools::kSampleConePropName, 4), Prop(2),
                                                    Prop(3, kltools::kSampleConePropName, 4 | 8)})));
    ASSERT_EQ(Scenery::Count(), 3);
    const unsigned walks = Props::GetExclusionWalks();
    Props::AddExclusions(4);
    Props::AddExclusions(4);
    EXPECT_EQ(Props::GetExclusionWalks(), walks + 1) << "the second changes nothing";
    EXPECT_EQ(pack->GetSpawner(0).GetModel(), nullptr);
    EXPECT_TRUE(Hidden(1));
    EXPECT_NE(pack->GetSpawner(1).GetModel(), nullptr);
    Props::AddExclusions(8);
    Props::RemoveExclusions(4);
    EXPECT_NE(pack->GetSpawner(0).GetModel(), nullptr);
    EXPECT_FALSE(Hidden(1));
    EXPECT_EQ(pack->GetSpawner(2).GetModel(), nullptr) << "bit 8 still excludes it";
    EXPECT_TRUE(Hidden(3));
    Props::RemoveExclusions(4);
    // The three walks are the first add of 4, the add of 8 and the first removal of 4; the
    // repeated add and the repeated removal leave the mask unchanged.
    EXPECT_EQ(Props::GetExclusionWalks(), walks + 3) << "removing a bit that is not set walks nothing";
    Props::RemoveExclusions(8);
    EXPECT_NE(pack->GetSpawner(2).GetModel(), nullptr);
}

TEST(PropSections, FindOrAddMovesAKnownSectionToTheNewestPlaceAndKeepsTheOthers) {
    Props::PropSectionQ q;
    // Fills the ring exactly, with section 1 the oldest and 96 the newest; section 50 alone gets a
    // bit, so its memory can be recognised after the move.
    for (int s = 1; s <= Props::PropSectionQ::kCapacity; ++s) q.FindOrAdd(s).Set(0, s == 50);
    ASSERT_EQ(q.Count(), Props::PropSectionQ::kCapacity);
    // The ring is full here. Pushing a copy without taking out the old entry would overwrite
    // section 1 and leave section 50 in twice.
    Props::PropSection& moved = q.FindOrAdd(50);
    EXPECT_EQ(&moved, &q.At(0));
    EXPECT_EQ(moved.mSection, 50);
    EXPECT_TRUE(moved.Test(0)) << "its memory moves with it";
    EXPECT_EQ(q.Count(), Props::PropSectionQ::kCapacity);
    for (int s = 1; s <= Props::PropSectionQ::kCapacity; ++s) EXPECT_NE(q.Find(s), nullptr) << s;
    EXPECT_EQ(q.At(q.Count() - 1).mSection, 1) << "the oldest stays the oldest";
    q.FindOrAdd(200); // a new one onto a full ring drops the oldest
    EXPECT_EQ(q.Find(1), nullptr);
    EXPECT_EQ(q.Count(), Props::PropSectionQ::kCapacity);
}

// ---- The models behind the spawners -----------------------------------------------------------

// The render side as far as the props see it: a connection made for each open packet.
RenderConn::Pkt_Smackable_Open sLastOpen(0, 0, nullptr, nullptr, 0, 0, -1, -1);
// Stands in for the renderer's end of a draw service. The packet is copied because the caller's
// own is a local object; the cast relies on the factory being registered for the class of
// Pkt_Smackable_Open alone.
struct FakeDraw : Sim::Connection {
    explicit FakeDraw(const Sim::ConnectionData& d) : Sim::Connection(d) {
        sLastOpen = *static_cast<RenderConn::Pkt_Smackable_Open*>(d.mPacket);
    }
    // The connection owns itself, so it has to come from new, as in Construct, and must not be
    // touched after it is closed.
    void OnClose() override { delete this; }
    int OnStatusCheck() override { return 1; }
    static Sim::Connection* Construct(const Sim::ConnectionData& d) { return new FakeDraw(d); }
};

using PropModels = Spawners;

TEST_F(PropModels, AnUntriggeredPropStandsWithoutABoxAndTheOthersInOne) {
    StartSim();
    SpawnerPack* pack = Loaded(sPlace.Put(PackChunk({Prop(1, kltools::kSampleUntriggeredConeName), Prop(2)})));
    ASSERT_NE(pack->GetSpawner(0).GetModel(), nullptr);
    EXPECT_EQ(pack->GetSpawner(0).GetModel()->GetTrigger(), nullptr);
    Scenery* plain = pack->GetSpawner(1).GetModel();
    ASSERT_NE(plain->GetTrigger(), nullptr);
    UMath::Matrix4 m;
    plain->GetTrigger()->GetObjectMatrix(m);
    // Row v3 of the matrix is the translation, and Prop(2) was placed at x = 2.
    EXPECT_FLOAT_EQ(m.v3.x, 2.0f) << "the box stands where the spawner places the prop";
    EXPECT_FLOAT_EQ(m.v3.y, kltools::kSampleConeHalfExtents[1]);
}

TEST_F(PropModels, WakingUpADrawnOrHiddenPropDoesNothing) {
    StartSim();
    // Registered before BeginDraw, which needs a constructor for this connection class to get a
    // draw service.
    const Sim::ConnectionFactory::Prototype draw(RenderConn::Pkt_Smackable_Open::kConnectionClass, &FakeDraw::Construct);
    SpawnerPack* pack = Loaded(sPlace.Put(PackChunk({Prop(1), Prop(2)})));
    Scenery* drawn = pack->GetSpawner(0).GetModel();
    Scenery* hidden = pack->GetSpawner(1).GetModel();
    // Drawn on its own (as once knocked): the static instance is hidden.
    RenderConn::Pkt_Smackable_Open open(drawn->GetModelName(), drawn->GetWorldID(), drawn->GetCollisionGeometry(), nullptr, 0,
                                        drawn->GetExcludeFlags(), s16(drawn->GetScenerySection()), s16(drawn->GetSceneryInstance()));
    drawn->BeginDraw(Props::BaseModel::kDrawService, &open);
    ASSERT_NE(drawn->GetDrawService(), nullptr);
    EXPECT_TRUE(Hidden(1));
    hidden->ReleaseModel(); // gone: its instance hidden, no draw
    EXPECT_TRUE(hidden->IsHidden());
    // Empties the queues of what the setup posted, so that the Flush below counts nothing but
    // events from the WakeUp calls.
    EventSys::ClearQueues(-1);
    for (Scenery* m : {drawn, hidden}) {
        m->WakeUp();
        EXPECT_EQ(m->GetWakeCount(), 0u);
    }
    EXPECT_EQ(EventSys::Flush(0), 0) << "no box fired";
    // The off-screen timer is 0 for the cone: however long out of view, it is never removed.
    drawn->OnProcessFrame(1000.0f);
    EXPECT_NE(drawn->GetDrawService(), nullptr);
}

// Visibility is a 32-bit mask with one bit for each node. Names run from 1000, so 1002 is node 2
// and clears bit 2, while 1033 is node 33 and has no bit. Shifting a 32-bit value by 33 is
// undefined in C++, so such a node must be turned away before the shift.
TEST(PropModelParts, PartsFromNode32OnAreIgnoredAndABareModelStandsAtTheOrigin) {
    // The nodes follow the header directly in memory, so one block is sized for the header and all
    // 40 nodes.
    alignas(16) static unsigned char bytes[sizeof(SceneryHierarchy) + 40 * sizeof(SceneryHierarchyNode)];
    auto* h = reinterpret_cast<SceneryHierarchy*>(bytes);
    h->mNumNodes = 40;
    for (int i = 0; i < 40; ++i) h->GetNodes()[i] = SceneryHierarchyNode{u32(1000 + i), 0, {}, 0};
    Props::BaseModel m(0x1234, nullptr, UCrc32("ROOT"), nullptr, nullptr, h, 0, false);
    m.HidePart(UCrc32(1002u));
    EXPECT_FALSE(m.IsPartVisible(UCrc32(1002u)));
    EXPECT_EQ(m.GetVisibleParts(), ~(1u << 2));
    m.HidePart(UCrc32(1033u));
    EXPECT_EQ(m.GetVisibleParts(), ~(1u << 2)) << "node 33 has no bit";
    // A node without a bit reads as not visible, even though hiding it changed nothing.
    EXPECT_FALSE(m.IsPartVisible(UCrc32(1033u)));
    m.ShowPart(UCrc32(1002u));
    EXPECT_TRUE(m.IsPartVisible(UCrc32(1002u)));
    UMath::Matrix4 t;
    m.GetTransform(t);
    // Compares bytes, not values, so even a -0.0 in place of 0.0 would fail.
    EXPECT_EQ(std::memcmp(&t, &UMath::Matrix4::kIdentity, sizeof t), 0) << "no body, box or scene: the identity";
}

TEST(PropModelParts, ACollisionSceneWithNoPrimitiveGetsOneBoxOfTheBoundsSize) {
    CollisionGeometry::Bounds b{};
    // Half sizes are stored as integers in thousandths: 380 becomes 0.38 and 300 becomes 0.3.
    b.mHalfDimensions = CollisionGeometry::_V3c{200, 380, 300};
    // The two -1 indices leave the bounds with no child and no point cloud, so the scene has
    // nothing but the half sizes to build from.
    b.mChildIndex = -1;
    b.mPCloudIndex = -1;
    b.mCollection.SetRaw(0);
    UMath::Matrix4 at = UMath::Matrix4::kIdentity;
    at.v3 = UMath::Vector4{5.0f, 1.0f, 0.0f, 1.0f};
    Props::BaseModel::CollisionScene scene(at, &b);
    ASSERT_EQ(scene.GetNodes().size(), 1u);
    EXPECT_FLOAT_EQ(scene.GetNodes()[0].mHalfExtents.y, 0.38f);
    EXPECT_FLOAT_EQ(scene.GetNodes()[0].mHalfExtents.z, 0.3f);
    UMath::Matrix4 node;
    scene.NodeMatrix(scene.GetNodes()[0], node);
    // The scene is placed at y = 1.0 and the node comes out one half height lower, at 1.0 - 0.38 =
    // 0.62.
    EXPECT_NEAR(node.v3.y, 1.0f - 0.38f, 1e-6f) << "standing on its base";
    const UMath::Vector3 h{1, 1, 1}, zero{};
    const UMath::Vector4 q{0, 0, 0, 1};
    // Neither 0x04 nor 0x40 is enough alone, and 0x45, which has both, is refused as well. The
    // accepted 0x46 differs from 0x45 in its two lowest bits.
    for (u16 flags : {u16(0x45), u16(0x04), u16(0x40)})
        EXPECT_FALSE(scene.AddCollisionPrimitive(UCrc32::kNull, h, 1.0f, zero, UCrc32::kNull, q, flags)) << flags;
    EXPECT_TRUE(scene.AddCollisionPrimitive(UCrc32::kNull, h, 1.0f, zero, UCrc32::kNull, q, 0x46));
}

} // namespace
