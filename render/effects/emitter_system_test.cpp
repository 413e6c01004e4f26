// The emitter system: the budget with eviction, cinematic growth, effects
// without emitters, the clouds of kept effects, closeness in split screen,
// and the track's libraries with their trigger spheres.
#include "render/effects/emitter_system.h"

#include "foundation/base/data_fault.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/allocation_counters_test_support.h"
#include "foundation/memory/heap.h"
#include "foundation/memory/slot_pool.h"
#include "render/effects/effects_test_support.h"
#include "render/engine/render_hooks.h"
#include "tools/render/emitter_library_writer.h"

#include <cstring>
#include <vector>

namespace emitter_system_test {

using namespace EffectsTest;

// The tests refer to the first emitter's data as kSmoke + 1, so group keys are spaced well apart
// to leave room for the emitter keys that follow them.
constexpr u32 kSmoke = 0x5000;
constexpr u32 kEmpty = 0x6000;

// Values in order of deletion. It is shared by all tests, so each one clears it just before the
// step whose deletions it wants to see.
std::vector<int> gDeleted;
// The user pointer is never dereferenced: it carries a small number, such as an effect's rank,
// through the callback and is cast back here.
void RecordDeletion(void* user, ZorbEffect*) { gDeleted.push_back(int(reinterpret_cast<intptr_t>(user))); }

class Budget : public EffectsFixture {};

// 200 effects at distance rank+1 (created far to near, so only the sort puts the nearest first).
TEST_F(Budget, PriorityCreationEvictsTheNearestEvictableEffect) {
    struct Case {
        const char* mName;
        u32 mNearFlags[3]; // ranks 0-2; every further one has mRestFlags
        u32 mRestFlags;
        int mDeletedRank;  // -1: the priority creation fails
    };
    const Case cases[] = {
        {"nearest world effect that is neither priority nor triggered",
         {ZFX_WORLD | ZFX_TRIGGERED, 0, ZFX_WORLD}, ZFX_WORLD, 2},
        {"no world effect: the nearest plain one; triggered ones spared",
         {ZFX_TRIGGERED, ZFX_PRIORITY, 0}, 0, 2},
        {"only priority and triggered effects: nothing to evict", {ZFX_TRIGGERED, ZFX_PRIORITY, ZFX_TRIGGERED},
         ZFX_PRIORITY, -1},
    };
    // Every case needs a full system of its own, so the loop ends by running TearDown() and
    // SetUp() by hand; the framework's final TearDown() then pairs with the last SetUp().
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        Define(kSmoke, {Emitter(10.0f)});
        for (int rank = EmitterSystem::kMaxEffects - 1; rank >= 0; --rank) {
            ZorbEffect* e = gEmitterSystem.CreateZorbEffect(kSmoke, rank < 3 ? c.mNearFlags[rank] : c.mRestFlags);
            ASSERT_NE(e, nullptr);
            // Rank 0 stands at x = 1 and rank 199 at x = 200. The rank travels as the user value,
            // so a deletion names the effect that was evicted.
            At(e, float(rank + 1), 0, 0)->SubscribeToDeletion(reinterpret_cast<void*>(intptr_t(rank)), RecordDeletion);
        }
        // The interest points are refreshed before the sort, which orders the effects by their
        // distance from the camera.
        gEmitterSystem.UpdateInterestPoints();
        gEmitterSystem.SortZorbEffectsByDistanceToCamera();
        // All 200 slots are taken, and a world effect without ZFX_PRIORITY is refused instead of
        // pushing another one out.
        EXPECT_EQ(gEmitterSystem.CreateZorbEffect(kSmoke, ZFX_WORLD), nullptr);
        // Drops whatever earlier steps recorded, such as the teardown of the previous case, so
        // that only evictions made by the priority creation remain.
        gDeleted.clear();
        ZorbEffect* p = gEmitterSystem.CreateZorbEffect(kSmoke, ZFX_PRIORITY);
        if (c.mDeletedRank < 0) {
            EXPECT_EQ(p, nullptr);
            EXPECT_TRUE(gDeleted.empty());
        } else {
            EXPECT_NE(p, nullptr);
            // Exactly one eviction is expected. In the first case rank 0 is spared as triggered
            // and rank 1 is passed over because it isn't a world effect, which leaves rank 2,
            // although 197 further world effects stand behind it.
            EXPECT_EQ(gDeleted, std::vector<int>{c.mDeletedRank});
        }
        EXPECT_LE(gEmitterSystem.GetEffectCount(), EmitterSystem::kMaxEffects);
        TearDown();
        SetUp();
    }
}

TEST_F(Budget, EmitterSurplusEvictsUntilTheNewGroupFits) {
    // Five emitters per group make the emitter limit bind first: 500 / 5 = 100 effects use up
    // every emitter while only half of the 200 effect slots are taken.
    Define(kSmoke, {Emitter(1), Emitter(1), Emitter(1), Emitter(1), Emitter(1)});
    for (int i = 0; i < EmitterSystem::kMaxEmitters / 5; ++i)
        ASSERT_NE(At(gEmitterSystem.CreateZorbEffect(kSmoke, ZFX_WORLD), float(i + 1), 0, 0), nullptr);
    EXPECT_EQ(gEmitterSystem.GetEmitterCount(), EmitterSystem::kMaxEmitters);
    EXPECT_EQ(gEmitterSystem.CreateZorbEffect(kSmoke, 0), nullptr);
    // The priority group needs five emitters and none are free. Evicting one old group gives back
    // exactly five, so the totals below stay at 500 emitters and 100 effects.
    EXPECT_NE(gEmitterSystem.CreateZorbEffect(kSmoke, ZFX_PRIORITY), nullptr);
    EXPECT_EQ(gEmitterSystem.GetEmitterCount(), EmitterSystem::kMaxEmitters);
    EXPECT_EQ(gEmitterSystem.GetEffectCount(), EmitterSystem::kMaxEmitters / 5);
}

TEST_F(Budget, CinematicGrowsThePoolsAndGivesThemBack) {
    Define(kSmoke, {Emitter(10.0f)});
    gEmitterSystem.OnStartNIS();
    // The bound is inclusive: 201 effects are made, one more than the normal budget, so the last
    // one succeeds only if the limit is lifted during the cinematic.
    for (int i = 0; i <= EmitterSystem::kMaxEffects; ++i) ASSERT_NE(gEmitterSystem.CreateZorbEffect(kSmoke, 0), nullptr) << i;
    EXPECT_GT(gEmitterSystem.EffectPool()->CountTotalSlots(), EmitterSystem::kMaxEffects);
    gEmitterSystem.OnEndNIS();
    EXPECT_EQ(gEmitterSystem.GetEffectCount(), 0);
    EXPECT_EQ(gEmitterSystem.GetEmitterCount(), 0);
    // Ending the cinematic removes its effects and also shrinks the pool to its 200 base slots,
    // with no expansion left chained to it.
    EXPECT_EQ(gEmitterSystem.EffectPool()->CountTotalSlots(), EmitterSystem::kMaxEffects);
    EXPECT_EQ(gEmitterSystem.EffectPool()->GetNextExpansion(), nullptr);
    // Outside the cinematic the budget holds again.
    for (int i = 0; i < EmitterSystem::kMaxEffects; ++i) ASSERT_NE(gEmitterSystem.CreateZorbEffect(kSmoke, 0), nullptr);
    // The 201st creation fails again, which shows that the limit itself is back and not just the
    // pool size.
    EXPECT_EQ(gEmitterSystem.CreateZorbEffect(kSmoke, 0), nullptr);
}

TEST_F(Budget, RefusedGroupsMakeNoEffect) {
    Define(kSmoke, {Emitter(10.0f)});
    // One bad reference refuses the whole group, even though kSmoke + 1 resolves; no effect with
    // only part of its emitters is made.
    gEmitterSystem.DefineZorbEffect(0x7000, {kSmoke + 1, 0xDEAD}, 1.0f); // second reference unresolved
    // The only emitter here resolves, so the refusal below can come only from the group's key
    // being the default collection's.
    gEmitterSystem.DefineZorbEffect(kDefaultCollectionKey, {kSmoke + 1}, 1.0f);
    EXPECT_EQ(gEmitterSystem.CreateZorbEffect(0x7000, 0), nullptr);
    EXPECT_EQ(gEmitterSystem.CreateZorbEffect(kDefaultCollectionKey, 0), nullptr);
    EXPECT_EQ(gEmitterSystem.CreateZorbEffect(0x7777, 0), nullptr); // no such collection
    // kSmoke is a valid group, so only the switch can cause this refusal. The switch is global and
    // must be turned on again for the tests that follow.
    EnableParticleSystem = false;
    EXPECT_EQ(gEmitterSystem.CreateZorbEffect(kSmoke, 0), nullptr);
    EnableParticleSystem = true;
    // None of the refusals may leave a half-made effect in the count.
    EXPECT_EQ(gEmitterSystem.GetEffectCount(), 0);
}

TEST_F(Budget, EffectWithoutEmittersGoesAtTheNextUpdateUnlessKept) {
    // An empty emitter list is valid, unlike an unresolved reference: creation succeeds, and the
    // effect's fate is decided at the next update.
    gEmitterSystem.DefineZorbEffect(kEmpty, {}, 1.0f);
    ZorbEffect* gone = gEmitterSystem.CreateZorbEffect(kEmpty, 0);
    ZorbEffect* kept = gEmitterSystem.CreateZorbEffect(kEmpty, ZFX_KEPT);
    ASSERT_NE(gone, nullptr);
    ASSERT_NE(kept, nullptr);
    // With no emitters to make, the flag stays clear after creation.
    EXPECT_EQ(gone->mFlags & ZFX_EMITTERS_MADE, 0u);
    gone->SubscribeToDeletion(reinterpret_cast<void*>(intptr_t(7)), RecordDeletion);
    gDeleted.clear();
    gEmitterSystem.Update(1.0f / 60);
    // Only the plain effect reports its deletion. The kept one, equally empty, stays and is now
    // the head of the list.
    EXPECT_EQ(gDeleted, std::vector<int>{7});
    EXPECT_EQ(gEmitterSystem.GetEffectCount(), 1);
    EXPECT_EQ(gEmitterSystem.Effects().GetHead(), kept);
}

// Mend: the clouds of kept effects stay with their emitters through KillEverything.
TEST_F(Budget, KillEverythingKeepsTheCloudsOfKeptEffects) {
    // 600 particles a second give 10 in each update of 1/60 s, and the 5 s life is far longer than
    // the two updates run here, so the counts below are exact.
    Define(kSmoke, {Emitter(600.0f, 5.0f)});
    ZorbEffect* kept = gEmitterSystem.CreateZorbEffect(kSmoke, ZFX_KEPT | ZFX_SYSTEM_UPDATES);
    ZorbEffect* other = gEmitterSystem.CreateZorbEffect(kSmoke, ZFX_SYSTEM_UPDATES);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(other, nullptr);
    gEmitterSystem.Update(1.0f / 60); // 10 particles each
    ZorbParticleCloud* cloud = FirstEmitter(kept)->GetCloud();
    ASSERT_NE(cloud, nullptr);
    gEmitterSystem.KillEverything();
    EXPECT_EQ(gEmitterSystem.GetEffectCount(), 1);
    // There were 20 particles before the call; the 10 left belong to the kept effect.
    EXPECT_EQ(gEmitterSystem.GetNumParticles(), 10);
    gEmitterSystem.Update(1.0f / 60);
    // The pointer must be the same as before, and the count goes from 10 to 20: the emitter goes
    // on filling its old cloud and doesn't start a new one.
    EXPECT_EQ(FirstEmitter(kept)->GetCloud(), cloud);
    EXPECT_EQ(cloud->GetCount(), 20u);
    // The system's total equals that single cloud's count, so no other cloud still holds
    // particles.
    EXPECT_EQ(gEmitterSystem.GetNumParticles(), 20);
}

TEST_F(Budget, SplitScreenCountsEitherCamera) {
    struct Case {
        int mViewMode;
        bVector3 mPoint;
        bool mClose;
    };
    const Case cases[] = {
        {3, bVector3(500, 0, 0), true},  // near player 2's camera
        {1, bVector3(500, 0, 0), false}, // one player: only player 1's camera counts
        {1, bVector3(5, 0, 0), true},
    };
    for (const Case& c : cases) {
        // The view mode has to be set before UpdateInterestPoints(), which derives the number of
        // views from it. The camera positions are written afterwards so that the call can't
        // replace them.
        CurrentViewMode = c.mViewMode;
        gEmitterSystem.UpdateInterestPoints();
        gEmitterSystem.mCameraPos[0] = bVector3(0, 0, 0);
        gEmitterSystem.mCameraPos[1] = bVector3(505, 0, 0);
        // The point at x = 500 is 5 from the second camera and 500 from the first. With a radius
        // of 30 it is therefore close only when the second view counts.
        EXPECT_EQ(gEmitterSystem.IsCloseEnough(&c.mPoint, 30.0f, 0, 0.7f), c.mClose) << c.mViewMode;
    }
}

TEST_F(Budget, FullParticleBudgetRunsWithoutAllocating) {
    // Demand is far above the limit: 20 effects with 2 emitters at 3000 a second ask for 20 * 2 *
    // 50 = 2000 particles in a single update, against a budget of 1024.
    Define(kSmoke, {Emitter(3000.0f, 2.0f), Emitter(3000.0f, 2.0f)});
    for (int i = 0; i < 20; ++i)
        At(gEmitterSystem.CreateZorbEffect(kSmoke, ZFX_SYSTEM_UPDATES), float(i), 0, 0);
    // These updates fill the budget and let any first-time growth of containers happen before the
    // counters are read.
    for (int f = 0; f < 10; ++f) gEmitterSystem.Update(1.0f / 60);
    EXPECT_EQ(gEmitterSystem.GetNumParticles(), EmitterSystem::kMaxParticles);
    const AllocationCounters before = TakeAllocationCounters();
    for (int f = 0; f < 30; ++f) {
        gEmitterSystem.Update(1.0f / 60);
        gEmitterSystem.Render(&View::sViews[EVIEW_PLAYER1], EMITTER_PASS_NORMAL);
    }
    // Updating and drawing at the full budget must leave every allocation counter as it was, so
    // that a busy scene costs no heap work per frame.
    EXPECT_EQ(TakeAllocationCounters(), before);
    EXPECT_EQ(gEmitterSystem.GetNumParticles(), EmitterSystem::kMaxParticles);
}

// ---- libraries and triggers

bVector3 sPoint;
// Kept at namespace scope, like sPoint, because the hooks are plain function pointers and a lambda
// with captures can't convert to one.
unsigned sWorldTime; // 1/4000 s

// Sends libraries through the real chunk loader and replaces the cars and the world clock with
// sPoint and sWorldTime, so that each test decides when a sphere is entered and how much time has
// passed.
class Libraries : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        // Far outside the test spheres, so nothing fires until a test moves the point.
        sPoint = bVector3(1000, 1000, 1000);
        sWorldTime = 0;
        // Stands in for the players' cars with a single point, written to the first slot and
        // returned as a count of 1.
        gEmitterSystemHooks.mTriggerPoints = [](bVector3* out, int) {
            out[0] = sPoint;
            return 1;
        };
        mSavedWorldTimer = gRenderHooks.mWorldTimer;
        gRenderHooks.mWorldTimer = [] { return sWorldTime; };
    }
    void TearDown() override {
        // The libraries must leave the system before the base fixture is torn down, since they lie
        // in memory that this class owns.
        Unload();
        gRenderHooks.mWorldTimer = mSavedWorldTimer;
        EffectsFixture::TearDown();
    }
    unsigned (*mSavedWorldTimer)() = nullptr;
    // Holds one block at a time: call Unload() before loading again. The block has to outlive the
    // load because FindLibrary() returns pointers into it.
    void Load(const std::vector<kltools::EmitterLibraryDesc>& libs) {
        kltools::ChunkWriter w;
        kltools::WriteEmitterLibraries(w, libs);
        const std::vector<uint8_t> bytes = w.Take();
        mSize = int(bytes.size());
        // The writer's bytes are copied to a 16-byte aligned heap block, which the loader may then
        // change in place.
        mMemory = static_cast<u8*>(bMalloc(mSize, bMallocAlignFlags(16)));
        std::memcpy(mMemory, bytes.data(), bytes.size());
        LoadChunks(reinterpret_cast<bChunk*>(mMemory), mSize, "TRACK.BUN");
    }
    void Unload() {
        // Lets a test unload by itself: the call from TearDown() then finds null and does nothing.
        if (!mMemory) return;
        // The chunks are unloaded before the block is freed, because the system still points at
        // the libraries and triggers inside it.
        UnloadChunks(reinterpret_cast<bChunk*>(mMemory), mSize, "TRACK.BUN");
        bFree(mMemory);
        mMemory = nullptr;
    }
    EmitterLibrary* Library(u32 key) { return gEmitterSystem.FindLibrary(key); }
    // A library's triggers follow it directly in memory, so the first one starts just past the
    // library struct. The key must belong to a loaded library with at least one trigger.
    EmitterLibraryTrigger* Trigger(u32 key) { return reinterpret_cast<EmitterLibraryTrigger*>(Library(key) + 1); }
    // Advances the clock after the update, so the first frame runs at time 0. The integer division
    // gives 66 ticks, or 16.5 ms, slightly less than the 1/60 s passed to Update().
    void Frame() {
        gEmitterSystem.Update(1.0f / 60);
        sWorldTime += 4000 / 60;
    }
    // Describes a library with one trigger of radius 5. A probability of 0 or 65535, the ends of
    // the u16 range, makes the outcome independent of the random draw.
    static kltools::EmitterLibraryDesc Sphere(u32 key, u16 probability, float rearm = 1.0f) {
        kltools::EmitterLibraryDesc d;
        d.mKey = key;
        d.mSection = 100;
        kltools::EmitterTriggerDesc t;
        t.mRadius = 5.0f;
        t.mProbability = probability;
        t.mRearmDelay = rearm;
        d.mTriggers.push_back(t);
        return d;
    }
    // One-shot, so that the effect ends by itself; a trigger stays fired for as long as its effect
    // lives.
    EmitterDataAttribWrapper Burst() {
        EmitterDataAttribWrapper w = Emitter(100.0f, 0.5f);
        w.mData.mOneShot = 1;
        return w;
    }

    // Owned by the fixture; null while nothing is loaded, which is what Unload() tests.
    u8* mMemory = nullptr;
    int mSize = 0;
};

TEST_F(Libraries, TriggerProbabilityDecidesOnEntry) {
    Define(0x100, {Burst()});
    Define(0x200, {Burst()});
    Load({Sphere(0x100, 0), Sphere(0x200, 65535)});
    EXPECT_EQ(gEmitterSystem.GetTriggerCount(), 2);
    Frame();
    EXPECT_EQ(Library(0x200)->mEffect, nullptr); // outside
    sPoint = bVector3(0, 0, 0);
    Frame();
    EXPECT_EQ(Library(0x100)->mEffect, nullptr);
    // A failed draw leaves the trigger armed and makes no effect.
    EXPECT_EQ(Trigger(0x100)->mState, EmitterLibraryTrigger::ARMED);
    ASSERT_NE(Library(0x200)->mEffect, nullptr);
    // Masking and comparing with the same value requires both bits, 0x08000000 and 0x04000000, and
    // ignores the other flags.
    EXPECT_EQ(Library(0x200)->mEffect->mFlags & 0x0C000000u, 0x0C000000u);
    EXPECT_EQ(Trigger(0x200)->mState, EmitterLibraryTrigger::FIRED);
}

TEST_F(Libraries, ParkedCarFiresOnceUntilItLeaves) {
    Define(0x100, {Burst()});
    Load({Sphere(0x100, 65535, 1.0f)});
    sPoint = bVector3(1, 0, 0);
    int fired = 0;
    ZorbEffect* last = nullptr;
    for (int f = 0; f < 240; ++f) { // 4 s parked: the burst ends and the trigger re-arms meanwhile
        Frame();
        // A firing shows as a non-null effect that differs from the previous frame's. Since last
        // becomes null once the burst ends, a new effect in the same slot would still be counted.
        if (Library(0x100)->mEffect && Library(0x100)->mEffect != last) ++fired;
        last = Library(0x100)->mEffect;
    }
    EXPECT_EQ(fired, 1);
    // The trigger is armed again with the point still inside, yet it hasn't fired: firing takes an
    // entry, not mere presence.
    EXPECT_EQ(Trigger(0x100)->mState, EmitterLibraryTrigger::ARMED);
    // One frame at 50, outside the radius of 5, is enough to count as leaving, so the return to x
    // = 1 is a new entry.
    sPoint = bVector3(50, 0, 0);
    Frame();
    sPoint = bVector3(1, 0, 0);
    Frame();
    EXPECT_NE(Library(0x100)->mEffect, nullptr);
}

TEST_F(Libraries, NeverEndingTriggerEffectStaysFired) {
    Define(0x100, {Emitter(10.0f)}); // continuous: never one-shot
    Load({Sphere(0x100, 65535, 0.1f)});
    sPoint = bVector3(0, 0, 0);
    // 120 frames are about 2 s, twenty times the re-arm delay of 0.1 s, so the delay alone can't
    // re-arm a trigger whose effect is still alive.
    for (int f = 0; f < 120; ++f) Frame();
    EXPECT_EQ(Trigger(0x100)->mState, EmitterLibraryTrigger::FIRED);
    EXPECT_NE(Library(0x100)->mEffect, nullptr);
}

TEST_F(Libraries, ResidentLibraryGetsItsEffectAtLoadAndPlacesEffectsOfItsKey) {
    Define(0x100, {Emitter(10.0f)});
    Define(0x300, {Emitter(10.0f)});
    kltools::EmitterLibraryDesc resident;
    resident.mKey = 0x100;
    resident.mSection = kAlwaysResidentSection;
    resident.mPosition[0] = 5000; // far from every camera
    kltools::EmitterLibraryDesc unplaced;
    unplaced.mKey = 0x300;
    unplaced.mPosition[1] = 42;
    Load({resident, unplaced});
    // Checked before the first Frame(): the load itself made this effect, not an update.
    ASSERT_NE(Library(0x100)->mEffect, nullptr);
    EXPECT_EQ(Library(0x100)->mEffect->mFlags & 0x08020000u, 0x08020000u);
    // The camera's distance would remove an ordinary world effect during these updates; the
    // resident one has to survive them.
    for (int f = 0; f < 3; ++f) Frame();
    EXPECT_NE(Library(0x100)->mEffect, nullptr);
    EXPECT_EQ(Library(0x300)->mEffect, nullptr);
    ZorbEffect* e = gEmitterSystem.CreateZorbEffect(0x300, 0);
    ASSERT_NE(e, nullptr);
    // The caller gave only a key. The height of 42 comes from the loaded library with that key,
    // which places the new effect.
    EXPECT_EQ(e->mLocalWorld.v3.y, 42.0f);
    Unload();
    EXPECT_EQ(gEmitterSystem.NumLibraries(), 0);
    // Two effects were alive before the unload. The one created by key belongs to its caller and
    // outlives the library that placed it.
    EXPECT_EQ(gEmitterSystem.GetEffectCount(), 1); // the resident one went with its library
}

TEST_F(Libraries, WorldEffectComesAndGoesWithDistance) {
    // The last argument is the group's radius. The library stands 25 away, beyond 20 but inside 20
    // + 10 = 30, so the effect appears only if the radius is added to the limit.
    Define(0x100, {Emitter(10.0f)}, 10.0f);
    kltools::EmitterLibraryDesc placed;
    placed.mKey = 0x100;
    placed.mSection = 12;
    placed.mPosition[2] = 25; // ahead of the camera, within 20 m + the radius
    Load({placed});
    Frame();
    ASSERT_NE(Library(0x100)->mEffect, nullptr);
    PlaceCamera(mCamera, bVector3(0, 0, 500));
    Frame();
    Frame();
    EXPECT_EQ(Library(0x100)->mEffect, nullptr);
}

TEST_F(Libraries, ChunkHandedOverTwiceIsSwappedOnce) {
    Define(0x100, {Burst()});
    Load({Sphere(0x100, 65535)});
    // The header lies directly in front of the first library, so stepping back by its size from
    // the library reaches it.
    auto* header = reinterpret_cast<EmitterLibraryHeader*>(reinterpret_cast<u8*>(Library(0x100)) - sizeof(EmitterLibraryHeader));
    EXPECT_EQ(header->mSwapped, 1u);
    // Calls UnloadChunks() directly because Unload() would also free the block, and the same bytes
    // have to be handed over a second time.
    UnloadChunks(reinterpret_cast<bChunk*>(mMemory), mSize, "TRACK.BUN");
    EXPECT_EQ(gEmitterSystem.GetTriggerCount(), 0);
    LoadChunks(reinterpret_cast<bChunk*>(mMemory), mSize, "TRACK.BUN");
    // The mark stays in the block across the unload. Without it the second load would swap values
    // that are already in native order and turn them back.
    EXPECT_EQ(header->mSwapped, 1u);
    EXPECT_EQ(gEmitterSystem.NumLibraries(), 1);
    // One trigger, not two: the unload took the old link out before the load made it again.
    EXPECT_EQ(gEmitterSystem.GetTriggerCount(), 1);
}

TEST(EmitterLibraryCheck, CountsOutsideTheChunkAreRefused) {
    // The first library has two triggers and the second none, which gives 16 + 80 + 2 * 48 + 80 =
    // 272 bytes; the offsets in the cases follow from this layout.
    std::vector<u8> good = kltools::EmitterLibraryPayload({{0x100, 100, {0, 0, 0}, {{}, {}}}, {0x200, 0, {0, 0, 0}, {}}});
    DataFault fault;
    EXPECT_TRUE(CheckEmitterLibraries(good.data(), u32(good.size()), &fault));
    struct Case {
        const char* mName;
        size_t mCut;        // bytes dropped from the end
        u32 mPatchAt;       // 0: none
        u32 mPatchValue;
        u64 mOffset;
        const char* mText;
    };
    // In the trigger case the low half of the patch puts 5 into the 16-bit count at offset 26.
    // Five triggers need 240 bytes, but only 272 - 96 = 176 follow the first library. In the last
    // case 232 bytes remain, so the library at 192 has 40 of its 80.
    const Case cases[] = {
        {"short header", good.size() - 8, 0, 0, 0, "library header needs 16 bytes"},
        {"library count", 0, 8, 900000, 8, "library count 900000 exceeds remaining"},
        {"trigger count", 0, 16 + 10, 0x00010005, 26, "trigger count 5 exceeds remaining"},
        {"cut last library", 40, 0, 0, 16 + 80 + 96, "library 1 needs 80 bytes"},
    };
    for (const Case& c : cases) {
        std::vector<u8> bad(good.begin(), good.end() - long(c.mCut));
        // Copied as bytes because offset 26 isn't aligned for a 32-bit write.
        if (c.mPatchAt) std::memcpy(bad.data() + c.mPatchAt, &c.mPatchValue, 4);
        // Placed at the end of its buffer, so an over-read trips the sanitizer.
        std::vector<u8> exact(bad);
        DataFault f;
        EXPECT_FALSE(CheckEmitterLibraries(exact.data(), u32(exact.size()), &f)) << c.mName;
        EXPECT_EQ(f.mOffset, c.mOffset) << c.mName;
        // Looks for a fragment only, so the message may carry further details such as the number
        // of bytes remaining.
        EXPECT_NE(std::strstr(f.mText, c.mText), nullptr) << c.mName << ": " << f.mText;
    }
}

} // namespace emitter_system_test

// ---- effects from the sample disc's attributes

#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/effect_writer.h"
#include "tools/attrib/sample_vaults.h"
#include "render/effects/sprite_sparks.h"

#include <memory>

namespace emitter_system_test {

// Takes its effects from a sample attribute pack, so these tests cover the path from collections
// to cached wrappers that Define() bypasses.
class SampleEffects : public AttribTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        mExpectNoLeaks = false;
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
        EnableParticleSystem = true;
        gEmitterSystem.InitPools();
    }
    void TearDown() override {
        gEmitterSystem.Shutdown(); // the wrappers hold instances of the pack's collections
        mPack.reset();
        Fixture::TearDown();
    }
    // Held by pointer so that TearDown() can release it at a fixed point: after the system's
    // shutdown and before the base fixture's teardown.
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

TEST_F(SampleEffects, EffectsAndEmittersComeFromTheirCollections) {
    // Always close: a render engine started by an earlier test has player
    // cameras, and the smoke at the origin would lie too far from them to emit.
    ZorbEffect* smoke =
        gEmitterSystem.CreateZorbEffect(stringhash32(kltools::kSampleSmokeEffect), ZFX_SYSTEM_UPDATES | ZFX_ALWAYS_CLOSE);
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->NumEmitters(), 1);
    EXPECT_EQ(smoke->NumLiveEmitters(), 1);
    EXPECT_FLOAT_EQ(smoke->mRadius, 60.0f);
    const EmitterDataAttribWrapper* data = static_cast<ZorbEmitter*>(smoke->Emitters().GetHead())->GetAttributes();
    EXPECT_FLOAT_EQ(data->mData.mRate, 30.0f);
    EXPECT_FLOAT_EQ(data->mData.mLife, 2.0f);
    EXPECT_EQ(data->mData.mTextureHash, bStringHash("SMOKE"));
    // Colour key 0 is the colour at birth, key 3 at the end of life.
    const bVector4 birth = data->ColourAt(0.0f), death = data->ColourAt(1.0f);
    EXPECT_NEAR(birth.x, float(0x90) / 255.0f, 1e-5f);
    EXPECT_NEAR(birth.w, 0.0f, 1e-5f);
    EXPECT_NEAR(death.w, float(0xA0) / 255.0f, 1e-5f);
    EXPECT_NEAR(data->SizeAt(0.5f), 0.75f, 1e-5f);
    // At 30 a second, ten updates of 1/60 s come to about five particles; the test asks only that
    // some appear.
    for (int f = 0; f < 10; ++f) gEmitterSystem.Update(1.0f / 60);
    EXPECT_GT(gEmitterSystem.GetNumParticles(), 0);
    // The same collection gives the same cached wrappers.
    ZorbEffect* again = gEmitterSystem.CreateZorbEffect(stringhash32(kltools::kSampleSmokeEffect), 0);
    ASSERT_NE(again, nullptr);
    // Compares pointers: the second effect has to share the cached group, not hold an equal copy.
    EXPECT_EQ(again->GetGroup(), smoke->GetGroup());
    EXPECT_EQ(gEmitterSystem.CreateZorbEffect(stringhash32("no_such_effect"), 0), nullptr);
}

// Each sample effect draws its particles with its own texture: the dust
// puffs were once drawn with the glass shards' diamond.
TEST_F(SampleEffects, EachEffectDrawsWithItsOwnTexture) {
    const struct {
        const char* mEffect;
        const char* mTexture;
    } cases[] = {{kltools::kSampleSmokeEffect, "SMOKE"},
                 {kltools::kSampleDustEffect, "DUST"},
                 {kltools::kSampleDustBurstEffect, "DUST"},
                 {kltools::kSampleSparkEffect, "SPARK"},
                 {kltools::kSampleGlassEffect, kltools::kSampleGlassTexture}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mEffect);
        // The effect is never updated here; creating it is enough to resolve the emitter data that
        // the test reads.
        ZorbEffect* effect = gEmitterSystem.CreateZorbEffect(stringhash32(c.mEffect), ZFX_ALWAYS_CLOSE);
        ASSERT_NE(effect, nullptr);
        const EmitterDataAttribWrapper* data = static_cast<ZorbEmitter*>(effect->Emitters().GetHead())->GetAttributes();
        EXPECT_EQ(data->mData.mTextureHash, bStringHash(c.mTexture));
    }
}

// Sparks start their spark burst with each spawn: at the end of the same
// update its emitter throws its sparks with the look of its emitteruv collection.
TEST_F(SampleEffects, SparksStartTheirBurstFromItsCollections) {
    // The burst queue and the particle list are globals outside the fixture, so they are cleared
    // before the test and again at its end.
    ClearXenonEmitters();
    gParticleList.Clear();
    ZorbEffect* sparks = gEmitterSystem.CreateZorbEffect(stringhash32(kltools::kSampleSparkEffect), ZFX_SYSTEM_UPDATES | ZFX_ALWAYS_CLOSE);
    ASSERT_NE(sparks, nullptr);
    const EmitterDataAttribWrapper* data = static_cast<ZorbEmitter*>(sparks->Emitters().GetHead())->GetAttributes();
    ASSERT_EQ(data->mConsoleEffects.size(), 1u);
    const XenonEffectWrapper* burst = data->mConsoleEffects[0];
    ASSERT_EQ(burst->mEmitters.size(), 1u);
    EXPECT_FLOAT_EQ(burst->mEmitters[0].mData.mCount, 12.0f);
    EXPECT_FLOAT_EQ(burst->mEmitters[0].mLook, 0.2f);
    gEmitterSystem.Update(1.0f / 60);
    // The burst was queued and used up within the same Update(), so nothing is left waiting for
    // the next frame.
    EXPECT_EQ(NumPendingXenonEffects(), 0);
    ASSERT_EQ(gParticleList.Count(), 12);
    // The look is stored as a byte: 0.2 * 255 = 51.
    EXPECT_EQ(gParticleList.At(0).mLook, 51);
    EXPECT_EQ(gParticleList.At(0).mWidth, 24);
    EXPECT_EQ(gEmitterSystem.GetXenonEffect(nullptr), nullptr);
    ClearXenonEmitters();
    gParticleList.Clear();
}

// The sample car's trail: started as a car starts it (at the car, with its
// velocity), it throws its four streaks with the contrail texture's look;
// a burst spawns at full count whatever strength it was started with.
TEST_F(SampleEffects, TheContrailThrowsContrailStreaksAtTheCar) {
    ClearXenonEmitters();
    gParticleList.Clear();
    const XenonEffectWrapper* trail =
        gEmitterSystem.GetXenonEffect(Attrib::FindCollection(kSparkEffectClassKey, stringhash32(kltools::kSampleContrail)));
    ASSERT_NE(trail, nullptr);
    ASSERT_EQ(trail->mEmitters.size(), 1u);
    bMatrix4 at;
    bIdentity(&at);
    at.v3 = bVector4(10.0f, 20.0f, 0.0f, 1.0f);
    const bVector4 velocity(30.0f, 0.0f, 0.0f, 0.0f);
    const struct {
        float mIntensity;
        int mStreaks;
    } cases[] = {{0.5f, 4}, {0.001f, 4}};
    for (const auto& c : cases) {
        AddXenonEffect(nullptr, trail, &at, &velocity, c.mIntensity);
        gEmitterSystem.Update(1.0f / 60);
        ASSERT_EQ(gParticleList.Count(), c.mStreaks) << c.mIntensity;
        for (int i = 0; i < c.mStreaks; ++i) {
            EXPECT_EQ(gParticleList.At(i).mLook, 127) << "the contrail texture";
            // At a speed of 30 the car covers 0.5 in one update, so a tolerance of 1.5 around x =
            // 10 leaves room for that and for some scatter.
            EXPECT_NEAR(gParticleList.At(i).mStart[0], 10.0f, 1.5f) << "about the car";
        }
        // The list is emptied between the cases so that the second one counts only its own four
        // streaks.
        ClearXenonEmitters();
        gParticleList.Clear();
    }
}

// The boost trail a contrail amount starts is the collection of its key, not
// of a name: fuller than the plain trail, with the same contrail look.
TEST_F(SampleEffects, TheBoostTrailIsTheCollectionOfItsKeyAndThrowsFullerStreaks) {
    ClearXenonEmitters();
    gParticleList.Clear();
    const XenonEffectWrapper* boost = gEmitterSystem.GetXenonEffect(Attrib::FindCollection(kSparkEffectClassKey, kBoostContrailEffectKey));
    ASSERT_NE(boost, nullptr);
    ASSERT_EQ(boost->mEmitters.size(), 1u);
    bMatrix4 at;
    bIdentity(&at);
    const bVector4 velocity(75.0f, 0.0f, 0.0f, 0.0f);
    AddXenonEffect(nullptr, boost, &at, &velocity, 0.9f);
    gEmitterSystem.Update(1.0f / 60);
    // Six streaks against the plain trail's four, while the look of 127 is the same for both.
    ASSERT_EQ(gParticleList.Count(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(gParticleList.At(i).mLook, 127) << "the contrail texture";
    ClearXenonEmitters();
    gParticleList.Clear();
}

// A glass burst is one spray: its shards all leave in the burst's first
// twentieth of a second and no more follow, with the shards' own texture.
TEST_F(SampleEffects, TheGlassBurstThrowsItsShardsOnce) {
    ZorbEffect* glass =
        gEmitterSystem.CreateZorbEffect(stringhash32(kltools::kSampleGlassEffect), ZFX_SYSTEM_UPDATES | ZFX_ALWAYS_CLOSE);
    ASSERT_NE(glass, nullptr);
    glass->MakeOneShot(true);
    const EmitterDataAttribWrapper* data = static_cast<ZorbEmitter*>(glass->Emitters().GetHead())->GetAttributes();
    EXPECT_EQ(data->mData.mTextureHash, bStringHash(kltools::kSampleGlassTexture));
    int after[2] = {};
    for (int f = 0; f < 30; ++f) {
        gEmitterSystem.Update(1.0f / 60);
        // This is after six updates, or 0.1 s: past the 0.05 s in which the shards leave, so the
        // whole spray is counted.
        if (f == 5) after[0] = gEmitterSystem.GetNumParticles();
    }
    after[1] = gEmitterSystem.GetNumParticles();
    // 480 * 0.05 = 24; the tolerance of one allows for rounding where the burst ends within an
    // update.
    EXPECT_NEAR(after[0], 24, 1) << "480 a second for 0.05 s";
    EXPECT_EQ(after[1], after[0]) << "half a second on: none more, none gone (they live a second)";
}

} // namespace emitter_system_test
