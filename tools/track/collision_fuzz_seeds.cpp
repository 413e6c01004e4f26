// Writes seeds for the world-collision fuzz target: collision packs as one
// kind byte and the chunk's payload (a pack with a road strip, kerb and
// barriers; one barrier-only; one without instances or objects), and the
// sample circuit's map, island and packs as one bundle.
#include "tools/track/collision_pack_writer.h"
#include "tools/track/dev_track.h"
#include "tools/track/track_collision.h"

#include <string>
#include <vector>

#include <cstdio>

using namespace WCollisionPackFormat;

namespace {

kltools::CollisionPackSpec RoadPack() {
    kltools::CollisionArticleSpec road;
    road.mNumber = 1;
    kltools::CollisionStripSpec strip;
    strip.mCentre = {0, 0, 5};
    strip.mVertices = {{-4, 0, 0}, {4, 0, 0}, {-4, 0, 5}, {4, 0.1f, 5}, {-4, 0, 10}, {4, 0.2f, 10}};
    strip.mFlags = 1;
    strip.mFaceSurfaces = {0, 0, 1, 0x0101};
    road.mStrips = {strip};
    Barrier b{};
    b.mP1[1] = 1;
    b.mP1[2] = 10;
    b.mInvLength = 0.1f;
    b.mSurface = 2;
    road.mBarriers = {b};
    road.mSurfaceKeys = {0x11111111u, 0x22222222u, 0x33333333u};
    kltools::CollisionArticleSpec wall;
    wall.mNumber = 2;
    wall.mBarriers = {b};
    wall.mSurfaceKeys = {0x33333333u};
    kltools::CollisionPackSpec pack;
    pack.mPackNumber = 3;
    Instance i{};
    i.mRow0[0] = 1;
    i.mRow2[2] = 1;
    i.mHalfX = 4;
    i.mHalfZ = 5;
    i.mHalfHeight = 1;
    i.mArticle = 1;
    Instance w = i;
    w.mArticle = 2;
    w.mSceneryGroup = 5;
    pack.mInstances = {i, w};
    Object o{};
    o.mId = 1;
    pack.mObjects = {o};
    pack.mArticles = {road, wall};
    return pack;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED_DIR\n", argv[0]);
        return 2;
    }
    kltools::ChunkWriter w;
    kltools::CollisionPackSpec pack = RoadPack();
    kltools::WriteCollisionPackChunk(w, pack);
    pack.mInstances.resize(1);
    pack.mArticles.resize(1);
    pack.mArticles[0].mStrips.clear();
    kltools::WriteCollisionPackChunk(w, pack);
    pack.mWriteInstances = pack.mWriteObjects = false;
    kltools::WriteCollisionPackChunk(w, pack);
    const uint32_t ids[] = {kChunkCollisionPack};
    if (kltools::WriteChunkFuzzSeeds(w.Take(), ids, 1, argv[1]) < 0) return 1;
    // Kind 1: the sample circuit's map, island and first two packs as one bundle.
    kltools::ChunkWriter track;
    kltools::BuiltTrack built;
    std::string error;
    if (!kltools::AppendDevelopmentTrack(track, &built, &error)) return 1;
    const kltools::TrackCollision collision = kltools::BuildTrackCollision(built);
    kltools::ChunkWriter b;
    kltools::WriteWorldMapChunk(b, collision.mMap);
    kltools::WriteIslandChunk(b, collision.mIsland);
    for (size_t i = 0; i < 2 && i < collision.mPacks.size(); ++i) kltools::WriteCollisionPackChunk(b, collision.mPacks[i]);
    std::vector<uint8_t> seed(1, 1);
    const std::vector<uint8_t> bytes = b.Take();
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    FILE* f = std::fopen((std::string(argv[1]) + "/bundle0.bin").c_str(), "wb");
    if (f == nullptr) return 1;
    const bool ok = std::fwrite(seed.data(), 1, seed.size(), f) == seed.size();
    return std::fclose(f) == 0 && ok ? 0 : 1;
}
