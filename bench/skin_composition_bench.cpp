// Skin composition: one whole composition of a car with 20 vinyl layers into
// a 256 x 256 dummy skin, task by task as the car loader drives it, with the
// number of task calls it took.
#include "cars/data/ride_info.h"
#include "cars/skins/skin_composition.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "platform/gx/gx.h"
#include "tools/cars/car_info_writer.h"
#include "tools/cars/vinyl_writer.h"
#include "tools/render/texture_pack_writer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 256;
// LoadStripe returns a pointer into this buffer, so the bytes must stay untouched until
// UnloaderVinyl has run on it.
alignas(16) u8 sVinylChunk[1 << 16]; // static data lies below 4 GB, as the vinyl's pointer slots need

// The hash is set explicitly, so the name made from its digits is just a label. The caller must
// pass a byte count that fits the size: RGBA8 takes w * h * 4.
kltools::TextureDesc Texture(u32 hash, int w, int h, size_t bytes) {
    kltools::TextureDesc t;
    t.mName = "T" + std::to_string(hash);
    t.mNameHash = hash;
    t.mFormat = GX_TF_RGBA8;
    t.mWidth = int16_t(w);
    t.mHeight = int16_t(h);
    t.mImage.assign(bytes, 0);
    return t;
}

// Packs what one composition looks up: a car type, its slot list, one vinyl part and the textures.
// The benchmark later finds the part as BENCH_STRIPE, from the car type BENCH and the string
// STRIPE added here.
std::vector<uint8_t> Bundle() {
    kltools::ChunkWriter w;
    kltools::WriteCarTypesChunk(w, {{"BENCH", "benchcar", 0xBE0C0001u, 0, 0, 0, 0, true}});
    std::vector<std::vector<uint32_t>> lists(CarInfo::kNumSlots);
    lists[CARSLOTID_VECTORVINYL] = {CarInfo::kOwnType};
    kltools::WriteSlotTypesChunk(w, lists, {});
    kltools::CarPartPackSpec p;
    p.mCarTypeNameHashes = {bStringHash("BENCH")};
    const u16 stripe = p.mStrings.Add("STRIPE");
    p.mParts.push_back({0, 0, 0,
                        {{bStringHash("PARTID_UPGRADE_GROUP"), kltools::PartIdUpgradeGroup(CARPARTID_VECTORVINYL, 0, 0)},
                         {bStringHash("PART_NAME_SELECTOR"), 0},
                         {bStringHash("PART_NAME_OFFSETS"), kltools::TwoPieces(stripe)}}});
    kltools::WritePartPackChunk(w, p);
    kltools::TexturePackDesc pack;
    const size_t rgba = size_t(kSize) * kSize * 4;
    // Each name hash carries on from the hash of DUMMY_SKIN with a digit from 1 to 8.
    for (int i = 1; i <= 8; ++i)
        pack.mTextures.push_back(Texture(bStringHash(std::to_string(i).c_str(), bStringHash("DUMMY_SKIN")), kSize, kSize, rgba));
    pack.mTextures.push_back(Texture(SkinTextures::kComposite, kSize, kSize, rgba));
    pack.mTextures.push_back(Texture(SkinTextures::kBlend, kSize, kSize, rgba));
    // Half the side means a quarter of the bytes: 128 * 128 * 4 = 65536, against 262144 for a
    // full-size texture.
    for (u32 h : {SkinTextures::kFill, SkinTextures::kLine, SkinTextures::kStroke})
        pack.mTextures.push_back(Texture(h, kSize / 2, kSize / 2, rgba / 4));
    pack.mTextures.push_back(Texture(0xFFFFFFF0u, 8, 8, 256)); // the last by hash loads short: a spare
    kltools::WriteTexturePack(w, pack);
    return w.Take();
}

// Builds a filled and stroked rectangle, writes it as a chunk and loads it in place. Returns null
// when the chunk outgrows the buffer or the loader refuses it.
VinylSystem::Vinyl* LoadStripe() {
    kltools::VinylDesc v{"BENCH_STRIPE", 0, 1.0f, {}};
    kltools::VinylPathDesc rect;
    const std::pair<float, float> c[] = {{0.2f, 0.1f}, {0.8f, 0.1f}, {0.8f, 0.9f}, {0.2f, 0.9f}};
    rect.mPoints.push_back(c[0]);
    // Three points an edge, as in a chain of cubic curves: two at the thirds, which keep the edge
    // straight, and the end corner. The first edge adds x = 0.4, 0.6 and 0.8 at y = 0.1. In all 1
    // + 4 * 3 = 13 points, the last back on the first corner to close the path.
    for (int i = 0; i < 4; ++i) {
        const auto a = c[i], b = c[(i + 1) % 4];
        for (int k = 1; k <= 3; ++k)
            rect.mPoints.push_back({a.first + (b.first - a.first) * float(k) / 3.0f, a.second + (b.second - a.second) * float(k) / 3.0f});
    }
    kltools::VinylPathSetDesc set;
    set.mPaths = {rect};
    set.mFill = VinylSystem::FillEffect{0xFF3366CCu};
    set.mStroke = VinylSystem::StrokeEffect{0xFF000000u, 0.01f, 0};
    v.mPathSets = {set};
    kltools::ChunkWriter w;
    kltools::WriteVinylChunk(w, v);
    const std::vector<uint8_t> bytes = w.Take();
    if (bytes.size() > sizeof sVinylChunk) return nullptr;
    std::memcpy(sVinylChunk, bytes.data(), bytes.size());
    auto* chunk = reinterpret_cast<bChunk*>(sVinylChunk);
    if (!LoaderVinyl(chunk)) return nullptr;
    return reinterpret_cast<VinylSystem::Vinyl*>(chunk->GetFirstChunk()->GetData());
}

// The bundle object lives to the end of the function, so the part and the textures stay loaded
// while the skin composes.
void BM_ComposeTwentyLayers(benchmark::State& state) {
    LoadedBundle bundle(Bundle(), "CARS\\BENCH.BUN");
    if (LoadStripe() == nullptr) {
        state.SkipWithError("the stripe vinyl did not load");
        return;
    }
    auto ride = std::make_unique<RideInfo>(0, 0, 0, 0, nullptr);
    const DBCarPart* stripe = CarPartDB.GetFirstCarPart("bench", 0, CARSLOTID_VECTORVINYL, bStringHash("BENCH_STRIPE"), -1);
    // The layers share one part but differ in transform. Rotation runs from 0 to 228 and scale
    // from 120 to 215, so both still fit in a u8 at i = 19.
    for (int i = 0; i < 20; ++i) {
        ride->InsertVinylLayer(i);
        ride->SetVinylPart(i, stripe);
        VinylSystem::VinylTransformPacked t;
        t.mRotation = u8(i * 12);
        t.mScaleX = t.mScaleY = u8(120 + 5 * i);
        ride->SetVinylTransform(i, t);
    }
    auto skins = std::make_unique<CarSkinManager>();
    // The ride must know its target skin before Initialize is called on it in the loop.
    ride->SetCompositeSkinNameHash(skins->AllocateDummySkin(ride.get()));
    long calls = 0;
    for (auto _ : state) {
        skins->GetAllocationManager().Reset(); // so the car composes again
        skins->Initialize(ride.get());
        // Restarted each iteration, so the counter reports the last composition and not a total.
        calls = 0;
        int r;
        // A return of 1 means there is more to do. The call that ends the loop is counted too:
        // three returns of 1 and then another value make 4 steps.
        do {
            r = skins->DoTask();
            ++calls;
        } while (r == 1);
        benchmark::DoNotOptimize(r);
    }
    // Unloaded before returning, because a further run of this function would copy a new chunk
    // over the same buffer.
    UnloaderVinyl(reinterpret_cast<bChunk*>(sVinylChunk));
    state.counters["steps"] = double(calls);
}
BENCHMARK(BM_ComposeTwentyLayers)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
