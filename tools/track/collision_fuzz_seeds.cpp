// Writes seeds for the world-collision fuzz target: collision packs as one
// kind byte and the chunk's payload (a pack with a road strip, kerb and
// barriers; one barrier-only; one without instances or objects).
#include "tools/track/collision_pack_writer.h"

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
    return kltools::WriteChunkFuzzSeeds(w.Take(), ids, 1, argv[1]) < 0 ? 1 : 0;
}
