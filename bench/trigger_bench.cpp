// The trigger pass of one tick: 160 bodies against 500 volumes scattered over
// a square kilometre, through the grid as the game runs it and, in the same
// run, by brute force (every body against every volume with the same tests).
#include "foundation/files/chunk_format.h"
#include "sim/sim/body_test_stubs.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/track/collision_pack_writer.h"
#include "world/collision/collision_assets.h"
#include "world/collision/world_trigger.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Holds the map and island chunks in static storage because the world built on them is kept
// between benchmarks. Build returns null if the chunks do not fit.
alignas(16) unsigned char sMemory[1024 * 1024];
constexpr int kBodies = 160, kVolumes = 500;
constexpr float kExtent = 1000.0f;

// A body with fixed answers: the bodies differ only in mPosition, which is set once in Build, so
// both benchmarks test the same scene.
class Body : public SimTest::RigidBodyStub {
public:
    explicit Body(UCOM::Object* owner) : RigidBodyStub(owner) {}
    float GetRadius() const override { return 2.5f; }
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    const UMath::Vector3& GetLinearVelocity() const override { return mVelocity; }
    float GetRired() const override { return 20.0f; }
    void GetMatrix4(UMath::Matrix4& out) const override { out = UMath::Matrix4::kIdentity; }
    const UMath::Vector3& GetDimension() const override { return mHalf; }
    // The same bit is set in each volume's flags, so the flag test rejects no pair.
    u32 GetTriggerFlags() const override { return 0x20; }
    bool IsActive() const override { return true; }
    UMath::Vector3 mPosition{0, 0, 0}, mVelocity{20, 0, 0}, mHalf{1, 0.7f, 2.3f};
};
struct Owner : UCOM::Object {
    Owner() : UCOM::Object(1), mBody(this) {}
    Body mBody;
};

// mVolumes lists the very triggers handed to the collision assets, so the brute-force pass tests
// the set that was put in the grid.
struct World {
    std::vector<std::unique_ptr<Owner>> mBodies;
    std::vector<WTrigger*> mVolumes;
};

unsigned sSeed = 99;
// A linear congruential step that relies on unsigned wraparound. The top 24 bits over 2^24 fit a
// float exactly, so the result is at least 0 and always below 1. From seed 99 the first value is
// about 0.2744, which places the first volume at x = 274.4.
float Next() {
    sSeed = sSeed * 1664525u + 1013904223u;
    return float(sSeed >> 8) / float(1u << 24);
}

// Builds the world on the first call and returns the same one afterwards, so the benchmarks can
// run in either order or alone.
World* Build() {
    static World* world = nullptr;
    if (world != nullptr) return world;
    kltools::GridMapSpec map;
    map.mCellSize = 50.0f;
    // 1000 / 50 gives 20 rows and 20 columns, covered by a single island with 400 empty nodes. The
    // node loop counts in 16 bits, so a finer grid must stay below 65,536 cells.
    map.mRows = map.mColumns = uint32_t(kExtent / map.mCellSize);
    map.mIslands = {WCollisionPackFormat::GridIsland{0, 0, 0, uint16_t(map.mColumns), uint16_t(map.mRows)}};
    kltools::GridIslandChunkSpec island;
    for (uint16_t c = 0; c < map.mRows * map.mColumns; ++c) island.mNodes.push_back(kltools::GridNodeSpec{c, 0, {}});
    kltools::ChunkWriter w;
    kltools::WriteWorldMapChunk(w, map);
    kltools::WriteIslandChunk(w, island);
    const std::vector<uint8_t> bytes = w.Take();
    if (bytes.size() > sizeof sMemory) return nullptr;
    std::memcpy(sMemory, bytes.data(), bytes.size());
    std::vector<bChunk*> chunks;
    // Walks the chunks by an 8-byte header plus the payload size: a payload of 120 at offset 0
    // puts the next chunk at 128. Chunks with ID 0 are skipped, which leaves the map at index 0
    // and the island at index 1, in the order written.
    for (size_t p = 0; p < bytes.size();) {
        bChunk* c = reinterpret_cast<bChunk*>(sMemory + p);
        if (c->GetID() != 0) chunks.push_back(c);
        p += 8 + c->GetSize();
    }
    // The order matters: Init takes the root that the map yields, and the island and the triggers
    // are added after it.
    const UGroup* root = WCollisionAssets::LoadWorldMap(chunks[0]);
    WCollisionAssets::Init(root, nullptr);
    WCollisionAssets::LoadIsland(chunks[1]);
    world = new World();
    for (int i = 0; i < kVolumes; ++i) {
        UMath::Matrix4 m = UMath::Matrix4::kIdentity;
        // Braces fix the evaluation order, so x draws before z and the layout repeats. The bodies
        // draw from the same sequence afterwards, so changing kVolumes moves them too.
        m.v3 = UMath::Vector4{Next() * kExtent, 0, Next() * kExtent, 1};
        WTrigger* t = new WTrigger(m, UMath::Vector3{8, 3, 1}, nullptr, WTrigger::kTriggerEnabled | 0x20);
        WCollisionAssets::sWCollisionAssets->AddTrigger(t);
        world->mVolumes.push_back(t);
    }
    for (int i = 0; i < kBodies; ++i) {
        world->mBodies.push_back(std::make_unique<Owner>());
        world->mBodies.back()->mBody.mPosition = UMath::Vector3{Next() * kExtent, 0, Next() * kExtent};
    }
    return world;
}

void BM_TriggerPassThroughTheGrid(benchmark::State& state) {
    if (Build() == nullptr) {
        state.SkipWithError("no world");
        return;
    }
    for (auto _ : state) WTriggerManager::fgTriggerManager->Update(1.0f / 60.0f);
}
BENCHMARK(BM_TriggerPassThroughTheGrid);

void BM_TriggerPassByBruteForce(benchmark::State& state) {
    World* world = Build();
    if (world == nullptr) {
        state.SkipWithError("no world");
        return;
    }
    const WTriggerManager& m = *WTriggerManager::fgTriggerManager;
    int hits = 0;
    for (auto _ : state) {
        // 160 bodies by 500 volumes make 80,000 pairs a pass. The cheap enabled and flag tests
        // come before the collision test, which uses the same manager and time step as the grid
        // pass.
        for (const auto& o : world->mBodies)
            for (const WTrigger* t : world->mVolumes)
                if (t->IsEnabled(true) && (t->mFlags & o->mBody.GetTriggerFlags()) != 0)
                    hits += m.CheckCollideRB(o->mBody, *t, 1.0f / 60.0f) ? 1 : 0;
        // `hits` adds up over all iterations; it is there to keep the tests from being optimised
        // away, not as a count per pass.
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_TriggerPassByBruteForce);

} // namespace

BENCHMARK_MAIN();
