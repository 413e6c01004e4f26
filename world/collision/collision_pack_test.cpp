/*
 * Writes a small collision pack with the track tools' writer, loads it with the runtime reader and
 * checks what is accepted and what is refused. The loading tests turn a shared sample spec into
 * chunk bytes, copy them into one static buffer and read them in place, so the trees and pointers
 * they check point into that buffer. A load writes resolved pointers into the bytes it reads, so
 * the corruption test copies sound bytes back before it patches each field.
 */
#include "world/collision/collision_pack.h"

#include "foundation/syslib/file_system_test_support.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/track/collision_pack_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace WCollisionPackFormat;

namespace {

// Loaded data holds 32-bit addresses: a static block lies low in this program.
alignas(16) unsigned char sMemory[64 * 1024];

constexpr uint32_t kAsphalt = 0xA5A5A001u, kKerb = 0xA5A5A002u;

// Tests change single fields of the copy they get, and expected numbers such as article 7, pack 12
// and object id 3 come from here, so a change has to be carried over to them.
kltools::CollisionPackSpec SamplePack() {
    kltools::CollisionArticleSpec art;
    art.mNumber = 7;
    kltools::CollisionStripSpec strip;
    strip.mCentre = {1.0f, 0.0f, 2.0f};
    // Given in the same space as the centre, while the stored form is relative to it: (3, 0.5, 0)
    // less the centre (1, 0, 2) becomes (2, 0.5, -2).
    strip.mVertices = {{0, 0, 0}, {0, 0, 4}, {3, 0.5f, 0}, {3, 0.5f, 4}};
    strip.mFlags = 1;
    // One entry per face, as four strip vertices make two faces. The low byte is the index into
    // the key table, so the second face uses entry 1.
    strip.mFaceSurfaces = {0x0000, 0x0101};
    art.mStrips = {strip};
    Barrier barrier{};
    barrier.mP0[0] = 0; barrier.mP0[2] = 0; barrier.mP0[1] = 0;
    barrier.mP1[0] = 0; barrier.mP1[2] = 4; barrier.mP1[1] = 1;
    barrier.mSurface = 1;
    barrier.mFlags = kBarrierTwoSided;
    // One over the horizontal length: 1 / 4 = 0.25.
    barrier.mInvLength = 0.25f;
    art.mBarriers = {barrier};
    art.mSurfaceKeys = {kAsphalt, kKerb};

    kltools::CollisionPackSpec pack;
    pack.mPackNumber = 12;
    Instance a{};
    a.mRow0[0] = 1; a.mRow2[2] = 1; a.mHalfX = 2; a.mHalfZ = 3; a.mHalfHeight = 1;
    a.mArticle = 7;
    a.mSceneryGroup = 4;
    Instance missing = a;
    missing.mArticle = 9; // no article 9 in the pack
    pack.mInstances = {a, missing};
    Object o{};
    o.mHalfExtents[0] = 1; o.mHalfExtents[1] = 1; o.mHalfExtents[2] = 1; o.mHalfExtents[3] = 1;
    o.mId = 3;
    pack.mObjects = {o};
    pack.mArticles = {art};
    return pack;
}

std::vector<uint8_t> Bundle(const kltools::CollisionPackSpec& pack) {
    kltools::ChunkWriter w;
    kltools::WriteCollisionPackChunk(w, pack);
    return w.Take();
}

// The bundle copied into low memory at `at`; the collision chunk within it
// (after the pad chunk that aligns its payload).
bChunk* Place(const std::vector<uint8_t>& bundle, size_t at = 0) {
    std::memcpy(sMemory + at, bundle.data(), bundle.size());
    // Each step skips an 8-byte header and the payload size it gives. The walk ends only at a
    // collision pack chunk, so the bundle must hold one.
    unsigned char* p = sMemory + at;
    while (reinterpret_cast<bChunk*>(p)->GetID() != kChunkCollisionPack) p += 8 + reinterpret_cast<bChunk*>(p)->GetSize();
    return reinterpret_cast<bChunk*>(p);
}

} // namespace

TEST(CollisionPack, RoundTripsThroughWriterAndLoader) {
    bChunk* chunk = Place(Bundle(SamplePack()));
    WCollisionPackTree tree;
    DataFault fault;
    ASSERT_TRUE(ReadCollisionPack(chunk, tree, fault)) << fault.mText;
    EXPECT_EQ(tree.mPackNumber, 12u);
    ASSERT_EQ(tree.mInstanceCount, 2u);
    ASSERT_EQ(tree.mObjectCount, 1u);
    EXPECT_EQ(tree.mObjects[0].mId, 3u);
    EXPECT_EQ(tree.mInstances[1].mArticlePtr.Get(), nullptr); // absent article: skipped by queries
    const Article* art = tree.mInstances[0].mArticlePtr.Get();
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->mStripCount, 1);
    EXPECT_EQ(art->mBarrierCount, 1);
    ASSERT_EQ(art->mSurfaceCount, 2);
    // Behind the Article header come the strip section, the barrier section and the surface keys,
    // in that order; the section sizes in the header lead from one to the next.
    const unsigned char* strips = reinterpret_cast<const unsigned char*>(art + 1);
    const StripSphere& sphere = *reinterpret_cast<const StripSphere*>(strips);
    EXPECT_FLOAT_EQ(sphere.mCentre[2], 2.0f);
    EXPECT_FLOAT_EQ(sphere.mRadius * kSphereRadiusUnit, 2.875f); // farthest vertex (2, 0.5, 2) from the centre: 2.872 m, rounded up
    const StripVertex* v = reinterpret_cast<const StripVertex*>(strips + sphere.mStripOffset);
    // The role of a vertex's last word depends on its place: vertex 0 holds the vertex count,
    // vertex 1 the strip's flags, and vertices 2 onward the surfaces of faces 0 onward.
    EXPECT_EQ(v[0].mWord, 4);
    EXPECT_EQ(v[1].mWord, 1);
    EXPECT_EQ(v[3].mWord, 0x0101);
    // The vertex lies 2 m from the centre and is stored in steps of 1/128 m, so mX is 256 and 256
    // / 128 + 1 gives 3.
    EXPECT_FLOAT_EQ(v[2].mX * kStripUnit + sphere.mCentre[0], 3.0f);
    EXPECT_FLOAT_EQ(v[2].mY * kStripUnit + sphere.mCentre[1], 0.5f);
    const Barrier& b = *reinterpret_cast<const Barrier*>(strips + art->mStripSectionSize);
    EXPECT_EQ(b.mFlags, kBarrierTwoSided);
    EXPECT_FLOAT_EQ(b.mP1[2], 4.0f);
    const uint32_t* keys = reinterpret_cast<const uint32_t*>(reinterpret_cast<const unsigned char*>(&b) + art->mBarrierSectionSize);
    EXPECT_EQ(keys[1], kKerb);

    // Loaded again in place: nothing changes. Moved: the pointers move with it.
    WCollisionPackTree again;
    // The first load has already turned the stored references into addresses, so the second must
    // recognise them as resolved and not shift them again.
    ASSERT_TRUE(ReadCollisionPack(chunk, again, fault)) << fault.mText;
    EXPECT_EQ(again.mInstances, tree.mInstances);
    const size_t kMove = 16384;
    std::memcpy(reinterpret_cast<unsigned char*>(chunk) + kMove, chunk, 8 + chunk->GetSize());
    WCollisionPackTree moved;
    // The copied bytes still hold addresses into the first chunk; the load has to rebase them by
    // kMove, or the moved instances would point at the old article.
    ASSERT_TRUE(ReadCollisionPack(reinterpret_cast<bChunk*>(reinterpret_cast<unsigned char*>(chunk) + kMove), moved, fault))
        << fault.mText;
    EXPECT_EQ(reinterpret_cast<unsigned char*>(moved.mInstances), reinterpret_cast<unsigned char*>(tree.mInstances) + kMove);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(moved.mInstances[0].mArticlePtr.Get()),
              reinterpret_cast<const unsigned char*>(art) + kMove);
}

// With the arrays left out the pack is still accepted: the counts are 0 and the pointers null, so
// a loop over the counts never touches the pointers.
TEST(CollisionPack, MissingArraysGiveNoRecords) {
    kltools::CollisionPackSpec pack = SamplePack();
    pack.mWriteInstances = false;
    pack.mWriteObjects = false;
    WCollisionPackTree tree;
    DataFault fault;
    ASSERT_TRUE(ReadCollisionPack(Place(Bundle(pack)), tree, fault)) << fault.mText;
    EXPECT_EQ(tree.mInstanceCount, 0u);
    EXPECT_EQ(tree.mInstances, nullptr);
    EXPECT_EQ(tree.mObjectCount, 0u);
    EXPECT_EQ(tree.mObjects, nullptr);
}

// Vertices are stored as 16-bit offsets from the strip's centre. Here x gives (300 - 1) * 128 =
// 38272, over the limit of 32767, and the writer throws instead of letting the value wrap.
TEST(CollisionPack, WriterRefusesVerticesOutsideTheStoredRange) {
    kltools::CollisionPackSpec pack = SamplePack();
    pack.mArticles[0].mStrips[0].mVertices[3] = {300.0f, 0, 0}; // 299 m from the centre: past 32767 / 128
    EXPECT_THROW(kltools::WriteCollisionPackPayload(pack), std::out_of_range);
}

// Each corrupt input is a field of the sound pack overwritten in place; the
// refusal must name the field's offset and the fault, and touch nothing outside.
TEST(CollisionPack, CorruptPacksAreRefusedNamingTheOffset) {
    const std::vector<uint8_t> clean = Bundle(SamplePack());
    // Where the fields lie, found from a sound load.
    bChunk* sound = Place(clean);
    const unsigned char* payload = sound->GetData();
    const size_t chunkAt = reinterpret_cast<unsigned char*>(sound) - sMemory;
    const size_t payloadAt = chunkAt + 8;
    WCollisionPackTree tree;
    DataFault fault;
    ASSERT_TRUE(ReadCollisionPack(sound, tree, fault));
    const unsigned char* art = reinterpret_cast<const unsigned char*>(tree.mInstances[0].mArticlePtr.Get());
    const size_t artAt = art - payload;
    const size_t artiAt = reinterpret_cast<const unsigned char*>(tree.mArti) - payload;
    // Offset of the record that describes the instance array. Its count is at +8 and, at +12, the
    // array's distance from the record itself, which may be negative.
    const size_t ciAt = reinterpret_cast<const unsigned char*>(tree.mArti->DataLocateTag(kTagInstances)) - payload;
    const size_t coAt = reinterpret_cast<const unsigned char*>(tree.mArti->DataLocateTag(kTagObjects)) - payload;
    const StripSphere* sphere = reinterpret_cast<const StripSphere*>(art + sizeof(Article));
    const size_t stripAt = artAt + sizeof(Article) + sphere->mStripOffset;
    const size_t barrierAt = artAt + sizeof(Article) + reinterpret_cast<const Article*>(art)->mStripSectionSize;
    const uint32_t treeSize = reinterpret_cast<const bChunkCarpHeader*>(payload)->mSize;
    const Article* article = reinterpret_cast<const Article*>(art);
    const size_t tableAt = barrierAt + article->mBarrierSectionSize;

    struct Case {
        const char* mName;
        size_t mAt; // payload offset of the patched field (chunk header when the chunk's size is patched)
        // The first mBytes of mValue are written, which on a little-endian machine are its low
        // bytes: 2 bytes of 0xFFF0 change one 16-bit field and leave its neighbour alone.
        unsigned mBytes;
        uint32_t mValue;
        uint64_t mFaultAt;
        const char* mFault; // the start of the fault's text
    };
    // The first entry's offset wraps round to 4 bytes before the payload, the size field of the
    // chunk header. An array offset counts from its own record, so 16 - ciAt puts the instances at
    // payload offset 16. The last entry makes the single object end 4 bytes into the surface
    // table, sharing just the first key.
    const Case cases[] = {
        {"chunk too small for the header", size_t(-8) + 4, 4, 8, 0, "no room for the tree header"},
        {"tree larger than the chunk", 0, 4, treeSize + 16, 0, "tree of"},
        {"pack number 2,700", 4, 4, kMaxPacks, 4, "pack number 2700"},
        {"no Arti group", artiAt, 4, 0x58585858u, 16, "the pack has no 'Arti' group"},
        {"instance count past the tree", ciAt + 8, 4, 1000, ciAt, "instance array of 1000"},
        {"instances over the tree's records", ciAt + 12, 4, uint32_t(16 - int32_t(ciAt)), ciAt, "instance array shares bytes"},
        {"object count past the tree", coAt + 8, 4, 0x10000000u, coAt, "object array"},
        {"strip section past the tree", artAt + 2, 2, 0xFFF0, artAt, "article 7 of"},
        {"strip section size not a multiple of 4", artAt + 2, 2, 50, artAt + 2, "article 7: section sizes 50 and 32"},
        {"strips past their section", artAt + 0, 2, 4, artAt, "article 7: 4 strips"},
        {"barriers past their section", artAt + 4, 2, 2, artAt + 4, "article 7: 2 barriers"},
        {"strip offset inside the spheres", artAt + 16 + 14, 2, 4, artAt + 16 + 14, "article 7 strip 0 offset 4"},
        {"strip offset past the section", artAt + 16 + 14, 2, 0x7FF0, artAt + 16 + 14, "article 7 strip 0 offset"},
        {"vertex count below 3", stripAt + 6, 2, 2, stripAt + 6, "article 7 strip 0 vertex count 2"},
        {"vertex count past the section", stripAt + 6, 2, 5, stripAt + 6, "article 7 strip 0 vertex count 5"},
        {"face surface past the table", stripAt + 3 * 8 + 6, 2, 0x0102, stripAt + 3 * 8 + 6, "article 7 strip 0 face 1 surface 2"},
        {"barrier surface past the table", barrierAt + 12, 1, 9, barrierAt + 12, "article 7 barrier 0 surface 9"},
        // Resolving the article writes its table: objects read there would change under the queries.
        {"objects over the surface table", coAt + 12, 4, uint32_t(int32_t(tableAt + 4 - sizeof(Object)) - int32_t(coAt)), artAt,
         "article 7 surface table shares bytes"},
    };
    for (const Case& c : cases) {
        std::memcpy(sMemory, clean.data(), clean.size());
        if (c.mAt == size_t(-8) + 4) {
            uint32_t size = c.mValue;
            std::memcpy(sMemory + chunkAt + 4, &size, 4);
        } else {
            std::memcpy(sMemory + payloadAt + c.mAt, &c.mValue, c.mBytes);
        }
        WCollisionPackTree out;
        DataFault f;
        EXPECT_FALSE(ReadCollisionPack(reinterpret_cast<bChunk*>(sMemory + chunkAt), out, f)) << c.mName;
        EXPECT_EQ(f.mOffset, c.mFaultAt) << c.mName << ": " << f.mText;
        EXPECT_EQ(std::string(f.mText).rfind(c.mFault, 0), 0u) << c.mName << ": " << f.mText;
        EXPECT_EQ(out.mInstances, nullptr) << c.mName;
    }
}

// Uses kMaxPacks itself, the lowest number refused, to pin the boundary: 2699 would pass this
// check.
TEST(CollisionPack, LoaderReportNamesFileChunkAndOffset) {
    kltools::CollisionPackSpec pack = SamplePack();
    pack.mPackNumber = kMaxPacks;
    bChunk* chunk = Place(Bundle(pack));
    kltest::ReportCapture reports;
    WCollisionPackTree tree;
    EXPECT_FALSE(LoadCollisionPackChunk(chunk, "TRACKS/STREAML2RA.BUN", tree));
    EXPECT_EQ(reports.Get(),
              "TRACKS/STREAML2RA.BUN: collision pack chunk 0x0003B801 refused @0x4: pack number 2700 is not below 2700\n");
    EXPECT_EQ(tree.mInstances, nullptr);
}
