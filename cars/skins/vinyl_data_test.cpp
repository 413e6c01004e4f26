// The vinyl, metadata and skin region database loaders over writer-built
// chunks: round trips, the lookups' edge cases and a table of corrupt inputs.
#include "cars/skins/skin_region_db.h"
#include "cars/skins/vinyl_data.h"

#include "cars/skins/vinyl_tables.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"
#include "platform/os_report.h"
#include "tools/cars/sample_cars.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/cars/vinyl_writer.h"
#include "foundation/files/loaded_bundle_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using kltools::ChunkWriter;

// Collects the loaders' messages so the tests can search them. Reports are appended, so a test
// that checks several inputs in a loop must clear the string before each one, or a message from an
// earlier input could satisfy the search.
std::string gVinylReports;
void CaptureVinylReport(const char* text) { gVinylReports += text; }

// Chunk bytes copied to the end of a low-memory block, so an over-read leaves it.
class Placed {
public:
    explicit Placed(const std::vector<uint8_t>& bytes) : mSize(bytes.size()) {
        // The 16 extra bytes go in front, not behind. A 40-byte chunk gets a 56-byte block and
        // sits at bytes 16 to 55, which keeps its alignment while its last byte is also the
        // block's last.
        mBlock = static_cast<uint8_t*>(bMalloc(int(mSize + 16), bMallocAlignFlags(16)));
        mAt = mBlock + 16; // 4-aligned, flush with the block's end
        std::memcpy(mAt, bytes.data(), mSize);
    }
    ~Placed() { bFree(mBlock); }
    bChunk* Chunk() { return reinterpret_cast<bChunk*>(mAt); }
    uint8_t* Bytes() { return mAt; }

private:
    size_t mSize;
    uint8_t* mBlock;
    uint8_t* mAt;
};

std::vector<uint8_t> VinylBytes(const kltools::VinylDesc& v) {
    ChunkWriter w;
    kltools::WriteVinylChunk(w, v);
    return w.Take();
}

// Offset of the n-th chunk with the id (headers, depth first), or -1.
long FindChunk(const std::vector<uint8_t>& b, uint32_t id, int n = 0, size_t from = 0, size_t to = SIZE_MAX) {
    // Limits the range to the real buffer, so a nested size larger than the data cannot lead the
    // search outside it.
    to = std::min(to, b.size());
    for (size_t at = from; at + 8 <= to;) {
        uint32_t cid, size;
        std::memcpy(&cid, &b[at], 4);
        std::memcpy(&size, &b[at + 4], 4);
        // The counter drops only when the id matches, because the right side is not evaluated
        // otherwise.
        if (cid == id && n-- == 0) return long(at);
        // The top bit of an id marks a container, whose payload is searched as a list of chunks of
        // its own.
        if (cid & 0x80000000u) {
            // Count matches inside the container before moving on.
            for (int k = 0;; ++k) {
                // Asks for match 0, 1, 2 and so on inside this container until there are none,
                // taking one off n for each. With n = 1 and one match in each of two containers,
                // the first uses up the count and the second supplies the answer.
                const long inner = FindChunk(b, id, k, at + 8, at + 8 + size);
                if (inner < 0) break;
                if (n-- == 0) return inner;
            }
        }
        at += 8 + size;
    }
    return -1;
}

// The offset must come from a successful search: FindChunk's -1 would turn into a huge index here.
void PutU32(std::vector<uint8_t>& b, long at, uint32_t v) { std::memcpy(&b[size_t(at)], &v, 4); }

// Two copies of the same path set, but only the second has this stroke. A test can therefore tell
// whether each container was resolved into its own slot.
kltools::VinylDesc TwoSquares() {
    kltools::VinylDesc v = kltools::SampleVinyls()[0];
    v.mPathSets.push_back(v.mPathSets[0]);
    v.mPathSets[1].mStroke = VinylSystem::StrokeEffect{0x11223344u, 0.5f, VinylSystem::kStrokeInside};
    return v;
}

// Redirects the platform's reports for the length of one test. The old sink is put back in
// TearDown, which also runs after a failed ASSERT, so later tests are not affected.
class VinylData : public ::testing::Test {
protected:
    void SetUp() override {
        mOld = PlatformSetReportSink(&CaptureVinylReport);
        gVinylReports.clear();
    }
    void TearDown() override { PlatformSetReportSink(mOld); }
    PlatformReportSink mOld = nullptr;
};

TEST_F(VinylData, PackedVectorsDecompressToTheUnitSquare) {
    const bVector2 zero = VinylSystem::Decompress({0, 0});
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    const bVector2 top = VinylSystem::Decompress({65535, 65535});
    // Full scale is meant to land slightly above one: 65535 times the factor is about 1.000015,
    // which is why the bounds are 1 and 1.00002 instead of an equality.
    EXPECT_GT(top.x, 1.0f);
    EXPECT_LT(top.x, 1.00002f);
    EXPECT_EQ(top.x, top.y);
}

TEST_F(VinylData, AVinylLoadsInPlaceAndUnloads) {
    const kltools::VinylDesc desc = TwoSquares();
    Placed chunk(VinylBytes(desc));
    ASSERT_EQ(LoaderVinyl(chunk.Chunk()), 1) << gVinylReports;
    VinylSystem::Vinyl* v = gVinylManager.GetVinyl(bStringHash("VINYL_SQUARE"));
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->mNumPathSets, 2u);
    const VinylSystem::PathSet* ps = v->GetPathSet(1);
    ASSERT_EQ(ps->mNumPaths, 1u);
    EXPECT_EQ(ps->GetNumSegments(0), 4);
    // The sample has a single path, so 1 is the first index past the end. It and -1 must both give
    // 0 without reading the table.
    EXPECT_EQ(ps->GetNumSegments(1), 0);
    EXPECT_EQ(ps->GetNumSegments(-1), 0);
    VinylSystem::Segment s;
    // Segment 3 is the last of four and reads vectors 9 to 12, the end of the 13-vector table.
    ps->GetSegment(0, 3, s);
    EXPECT_NEAR(s.p[0].x, 0.25f, 1e-4f);
    EXPECT_NEAR(s.p[0].y, 0.75f, 1e-4f);
    EXPECT_NEAR(s.p[3].y, 0.25f, 1e-4f); // the last segment ends at the first point
    ASSERT_TRUE(ps->mFill && ps->mStroke);
    // No sub-chunks were written for these effects, so their slots must have been cleared to null.
    EXPECT_FALSE(ps->mDropShadow || ps->mGradient);
    EXPECT_EQ(ps->mFill->mColour, 0xFFE02020u);   // stored R, G, B, A; loaded ARGB
    EXPECT_EQ(ps->mStroke->mColour, 0x11223344u);
    EXPECT_EQ(ps->mStroke->mPlacement, VinylSystem::kStrokeInside);
    // Registered again (after a move, say): the slots are resolved afresh and the vinyl is listed once.
    ChunkMovementOffset = 16;
    // A nonzero movement offset makes the loader skip the swap and the colour conversion while it
    // resolves the slots again. The offset is set back to 0 straight afterwards, since a later
    // first load would otherwise keep its colours in file order.
    EXPECT_EQ(LoaderVinyl(chunk.Chunk()), 1);
    ChunkMovementOffset = 0;
    EXPECT_EQ(gVinylManager.NumVinyls(), 1);
    EXPECT_EQ(v->GetPathSet(1)->mStroke->mColour, 0x11223344u); // not converted twice
    EXPECT_EQ(UnloaderVinyl(chunk.Chunk()), 1);
    EXPECT_EQ(gVinylManager.GetVinyl(bStringHash("VINYL_SQUARE")), nullptr);
    EXPECT_EQ(gVinylManager.NumVinyls(), 0);
}

TEST_F(VinylData, CorruptVinylsAreRefusedNamingFileAndOffset) {
    const std::vector<uint8_t> good = VinylBytes(TwoSquares());
    // These are offsets of chunk headers: adding 4 reaches the size and adding 8 the payload. With
    // two path sets in the sample, each search returns the first match.
    const long header = FindChunk(good, VinylSystem::kChunkVinylHeader), table = FindChunk(good, VinylSystem::kChunkPathSetTable);
    const long set0 = FindChunk(good, VinylSystem::kChunkPathSet), paths0 = FindChunk(good, VinylSystem::kChunkPaths);
    const long vectors0 = FindChunk(good, VinylSystem::kChunkVectors), fill0 = FindChunk(good, VinylSystem::kChunkFill);
    const long header0 = FindChunk(good, VinylSystem::kChunkPathSetHeader);
    // Stops the test if a search failed, because the cases below write at these offsets.
    ASSERT_TRUE(header > 0 && table > 0 && set0 > 0 && paths0 > 0 && vectors0 > 0 && fill0 > 0 && header0 > 0);
    // Each case damages one good chunk and names the message it must cause. In the vector range
    // case the word 0x00040001 means four segments from vector 1, whose last index is 1 + 12 = 13
    // in a table of 13. In the second table case, header0 - 8 is the header of the enclosing path
    // set, whose id is changed. With no table slots, the table's 8 old bytes are walked as a chunk
    // header before path set 0 is reached.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> mutate;
        const char* fault;
    } cases[] = {
        {"no header", [&](auto& b) { PutU32(b, header, 0x3CEFF); }, "path-set table before the vinyl header"},
        {"short header", [&](auto& b) { PutU32(b, header + 4, 28); PutU32(b, header + 8 + 28, 0); },
         "vinyl header of 28 bytes is shorter than 32"},
        {"no header at all", [&](auto& b) { PutU32(b, header, 0); PutU32(b, table, 0x3CEFF); },
         "path set before the vinyl header and its table"},
        {"header count", [&](auto& b) { PutU32(b, header + 8 + 8, 3); }, "path-set table of 8 bytes for 3 path sets"},
        {"no table slots", [&](auto& b) { PutU32(b, table + 4, 0); }, "path set 0 beyond the table's 0 slots"},
        {"second table", [&](auto& b) { PutU32(b, header0 - 8, VinylSystem::kChunkPathSetTable); }, "second path-set table"},
        {"path count", [&](auto& b) { PutU32(b, header0 + 8, 2); }, "path table of 4 bytes for 2 paths"},
        {"vector count", [&](auto& b) { PutU32(b, header0 + 8 + 8, 12); }, "vector table of 52 bytes for 12 vectors"},
        {"vector range", [&](auto& b) { PutU32(b, paths0 + 8, 0x00040001u); }, "path 0 uses vectors 1..13 of 13"},
        {"segments", [&](auto& b) { PutU32(b, paths0 + 8, 0x00050000u); }, "path 0 uses vectors 0..15 of 13"},
        {"effect too short", [&](auto& b) { PutU32(b, fill0, VinylSystem::kChunkStroke); }, "stroke effect of 4 bytes is shorter than 12"},
        {"sub-chunk before header", [&](auto& b) { PutU32(b, header0, 0x3CEFF); }, "path table before the path-set header"},
        {"child runs past", [&](auto& b) { PutU32(b, vectors0 + 4, 0x1000); }, "runs past its container 0x8003CE03"},
        {"container runs past", [&](auto& b) { PutU32(b, set0 + 4, 0x10000); }, "runs past its container 0x8003CE00"},
    };
    for (const Case& c : cases) {
        // Starts again from the good bytes, so the damage of one case never carries over into the
        // next.
        std::vector<uint8_t> bytes = good;
        c.mutate(bytes);
        Placed chunk(bytes);
        gVinylReports.clear();
        const int handled = LoaderVinyl(chunk.Chunk());
        EXPECT_EQ(handled, 0) << c.what;
        EXPECT_NE(gVinylReports.find(c.fault), std::string::npos) << c.what << ": " << gVinylReports;
        // No bundle is being loaded here, so the message must name the vinyl file and count from
        // the vinyl's own chunk.
        EXPECT_NE(gVinylReports.find("CARS\\VINYLS\\VINYLS.BIN @0x"), std::string::npos) << c.what << ": " << gVinylReports;
        EXPECT_EQ(gVinylManager.NumVinyls(), 0) << c.what;
        // Unloading a chunk that was refused has to be harmless, as it was never listed and its
        // slots were already cleared.
        UnloaderVinyl(chunk.Chunk());
    }
    // The offset names the faulty record: the vector range fault is at the path entry.
    std::vector<uint8_t> bytes = good;
    PutU32(bytes, paths0 + 8, 0x00040001u);
    Placed chunk(bytes);
    gVinylReports.clear();
    LoaderVinyl(chunk.Chunk());
    char at[32];
    // The vinyl chunk starts at byte 0 of the buffer, so the reported offset equals the position
    // in the bytes. Path entry 0 is the first word of the path table's payload, hence the 8.
    std::snprintf(at, sizeof at, "@0x%lX:", paths0 + 8);
    EXPECT_NE(gVinylReports.find(at), std::string::npos) << gVinylReports;
}

TEST_F(VinylData, EveryCutOfAVinylIsSafe) {
    const std::vector<uint8_t> good = VinylBytes(kltools::SampleVinyls()[2]); // the star: fill and stroke
    // Starts at 8 because the vinyl's own header must be whole for the loader to read its id and
    // size.
    for (size_t cut = 8; cut < good.size(); cut += 4) {
        std::vector<uint8_t> bytes(good.begin(), good.begin() + long(cut));
        // The outer size is corrected to match the cut, so the refusal has to come from the
        // contents. A cut inside a path set leaves that container too long for its parent; a cut
        // just before one leaves fewer containers than the header counts.
        PutU32(bytes, 4, uint32_t(cut - 8));
        Placed chunk(bytes);
        gVinylReports.clear();
        EXPECT_EQ(LoaderVinyl(chunk.Chunk()), 0) << cut;
        // A refusal must also say why; returning 0 without a message counts as a failure here.
        EXPECT_FALSE(gVinylReports.empty()) << cut;
        UnloaderVinyl(chunk.Chunk());
    }
    EXPECT_EQ(gVinylManager.NumVinyls(), 0);
}

TEST_F(VinylData, MetadataGivesAspectAndIndex) {
    const u32 a = bStringHash("VINYL_SQUARE"), b = bStringHash("VINYL_STRIPE_LIVERY");
    ChunkWriter w;
    // The records are passed with b first on purpose. The loader refuses a table that is out of
    // hash order, so this loads only if the writer sorts them.
    kltools::WriteVinylMetadataChunk(w, {{b, 0.5f}, {a, 2.0f}});
    Placed chunk(w.Take());
    ASSERT_EQ(VinylMetadataLoader(chunk.Chunk()), 1);
    ASSERT_EQ(gVinylManager.NumMetadata(), 2);
    const short ia = gVinylManager.GetIndexFromNameHash(a);
    // The index depends only on which hash is smaller, not on the order in which the records were
    // passed in.
    EXPECT_EQ(ia, a < b ? 0 : 1);
    EXPECT_EQ(gVinylManager.GetNameHashFromIndex(ia), a);
    EXPECT_EQ(gVinylManager.GetVinylAspectRatio(a), 2.0f);
    EXPECT_EQ(gVinylManager.GetVinylAspectRatio(b), 0.5f);
    // A vinyl without metadata.
    EXPECT_EQ(gVinylManager.GetVinylAspectRatio(0x1234u), 1.0f);
    EXPECT_EQ(gVinylManager.GetIndexFromNameHash(0x1234u), -1);
    EXPECT_EQ(gVinylManager.GetNameHashFromIndex(-1), 0u);
    // Two records have indexes 0 and 1, so 2 is the first one outside the table.
    EXPECT_EQ(gVinylManager.GetNameHashFromIndex(2), 0u);
    EXPECT_EQ(VinylMetadataUnloader(chunk.Chunk()), 1);
    EXPECT_EQ(gVinylManager.NumMetadata(), 0);
    // The same bytes must load again after an unload, which shows that neither step changed the
    // chunk's id or the order of its records.
    EXPECT_EQ(VinylMetadataLoader(reinterpret_cast<bChunk*>(chunk.Bytes()) /* still 0x3CE13 */), 1);
    VinylMetadataUnloader(chunk.Chunk());

    // Out of order: refused, left empty, but handled.
    std::vector<uint8_t> bytes(8 + 16);
    PutU32(bytes, 0, VinylSystem::kChunkVinylMetadata);
    PutU32(bytes, 4, 16);
    PutU32(bytes, 8, 5);
    PutU32(bytes, 16, 4);
    Placed bad(bytes);
    // Unlike a refused vinyl, refused metadata still answers 1, so the result cannot show the
    // fault; the count and the message do.
    EXPECT_EQ(VinylMetadataLoader(bad.Chunk()), 1);
    EXPECT_EQ(gVinylManager.NumMetadata(), 0);
    EXPECT_NE(gVinylReports.find("record 1 is out of hash order"), std::string::npos) << gVinylReports;
}

TEST_F(VinylData, LiveryIdsAreTheTablesInverse) {
    // Without this an empty table would pass the loop below without checking anything.
    ASSERT_GT(gNumLiveryIds, 0);
    // The round trip also shows that no hash appears twice: the reverse lookup returns the first
    // match, so a repeated hash would give back the lower id.
    for (int i = 0; i < gNumLiveryIds; ++i) EXPECT_EQ(LiveryIDFromNameHash(LiveryNameHashFromID(i)), i);
    EXPECT_EQ(LiveryNameHashFromID(gNumLiveryIds), 0u);
    EXPECT_EQ(LiveryNameHashFromID(-1), 0u);
    EXPECT_EQ(LiveryIDFromNameHash(0x1234u), -1);
    EXPECT_EQ(LiveryNameHashFromID(0), bStringHash(kltools::SampleLiveryNames()[0].c_str()));
}

TEST_F(VinylData, TheOffsetTableLocatesEverySampleVinyl) {
    std::vector<VinylSystem::VectorDataOffsetTable::Entry> rows;
    const std::vector<uint8_t> file = kltools::SampleVinylFile(&rows);
    ASSERT_EQ(gVinylOffsetTable.mCount, int(rows.size()));
    u32 end = 0;
    for (const kltools::VinylDesc& v : kltools::SampleVinyls()) {
        u32 offset = 0, size = 0;
        ASSERT_TRUE(gVinylOffsetTable.GetOffsetAndSize(kltools::VinylNameHash(v), &offset, &size)) << v.mName;
        EXPECT_EQ(offset % 2048, 0u);
        EXPECT_EQ(size % 2048, 0u);
        end = std::max(end, offset + size);
        // Takes the whole 2048-byte blocks, as a read from the file would. Bytes after the chunk
        // do no harm because the loader stops at the size in the chunk's own header.
        std::vector<uint8_t> bytes(file.begin() + offset, file.begin() + offset + size);
        Placed chunk(bytes);
        EXPECT_EQ(LoaderVinyl(chunk.Chunk()), 1) << v.mName << gVinylReports;
        EXPECT_NE(gVinylManager.GetVinyl(kltools::VinylNameHash(v)), nullptr);
        UnloaderVinyl(chunk.Chunk());
    }
    // The furthest vinyl must reach exactly to the end of the file, so no data lies beyond what
    // the table can locate.
    EXPECT_EQ(end, file.size());
}

TEST_F(VinylData, SplineBlendsTheRowsSecondComponents) {
    bMatrix4 m;
    // Only the second component varies, from 0 to 3. The 99s would throw the result far off if the
    // function read any other component.
    for (int r = 0; r < 4; ++r) m[r] = bVector4(99.0f, float(r), 99.0f, 99.0f);
    EXPECT_FLOAT_EQ(GetValueFromSpline(0.0f, &m), 0.0f);
    EXPECT_FLOAT_EQ(GetValueFromSpline(1.0f, &m), 3.0f);
    // At the midpoint the weights are 0.125, 0.375, 0.375 and 0.125, so the sum is 0.375 + 0.75 +
    // 0.375 = 1.5.
    EXPECT_FLOAT_EQ(GetValueFromSpline(0.5f, &m), 1.5f);
}

// ---- The skin region database ----

const u32 kSkin = 0xA0000001u, kLayout = 0xB0000001u, kRegionHood = 0xC0000002u, kRegionDoor = 0xC0000001u;
// The three liveries cover a base vinyl with no placements, placements with no base vinyl, and a
// placement whose region the layout does not have.
const u32 kLiveryBase = 0xD0000001u, kLiveryPlaced = 0xD0000002u, kLiveryMissing = 0xD0000003u;

std::vector<uint8_t> SampleImage() {
    kltools::SkinDbSkinDesc s{kSkin, 0.5f, 2.0f, {}, {}};
    // The hood comes first although its key is greater than the door's, so a lookup that returned
    // regions in key order would be caught.
    s.mLayouts.push_back({kLayout, {{kRegionHood, 0.5f, 0.25f, 0.5f, 0.25f, 0.0f}, {kRegionDoor, 0.2f, 0.7f, 0.3f, 0.2f, 1.5f}}});
    s.mLiveries.push_back({kLiveryBase, kLayout, 0xE0000001u, {}});
    s.mLiveries.push_back({kLiveryPlaced, kLayout, 0, {{kRegionHood, 0xE0000002u}, {kRegionDoor, 0xE0000003u}}});
    s.mLiveries.push_back({kLiveryMissing, kLayout, 0, {{0xC0000009u, 0xE0000004u}}});
    // The second skin has neither layouts nor liveries. It lets a test ask for a livery under a
    // skin that exists but does not own it.
    return kltools::SkinRegionDatabaseImage({s, {0x10u, 1.0f, 1.0f, {}, {}}});
}

TEST_F(VinylData, SkinRegionDatabaseLookups) {
    ChunkWriter w;
    w.Chunk(VinylSystem::kChunkSkinRegionDatabase, SampleImage());
    Placed chunk(w.Take());
    ASSERT_EQ(SkinRegionDatabaseLoader(chunk.Chunk()), 1);
    VinylSystem::SkinRegionDatabase& db = TheSkinRegionDatabase;
    bVector2 scale;
    EXPECT_TRUE(db.GetSkinScale(kSkin, scale));
    EXPECT_EQ(scale.x, 0.5f);
    EXPECT_EQ(scale.y, 2.0f);
    EXPECT_FALSE(db.GetSkinScale(0x99u, scale));
    // The failed lookup must also reset the output to 1; the 0.5 left by the successful call above
    // would show if it did not.
    EXPECT_EQ(scale.x, 1.0f);
    ASSERT_EQ(db.GetNumRegions(kSkin, kLayout), 2);
    u32 key = 0, vinyl = 0;
    VinylSystem::Quad q;
    // Regions come in authoring order through the index table.
    ASSERT_TRUE(db.GetRegion(kSkin, kLayout, 0, key, q));
    EXPECT_EQ(key, kRegionHood);
    EXPECT_EQ(q.mCentre.y, 0.25f);
    ASSERT_TRUE(db.GetRegion(kSkin, kLayout, 1, key, q));
    EXPECT_EQ(key, kRegionDoor);
    EXPECT_EQ(q.mRotation, 1.5f);
    EXPECT_FALSE(db.GetRegion(kSkin, kLayout, 2, key, q));
    EXPECT_NE(db.GetRegionEntry(kSkin, kLayout, kRegionDoor), nullptr);
    EXPECT_EQ(db.GetRegionEntry(kSkin, 0x55u, kRegionDoor), nullptr);

    // A base vinyl without placements covers the whole skin.
    ASSERT_EQ(db.GetNumPlacements(kSkin, kLiveryBase), 1);
    // The single placement is made up by the database, not stored: region key 0, centre 0.5, 0.5
    // and size 1 by 1.
    ASSERT_TRUE(db.GetPlacement(kSkin, kLiveryBase, 0, key, vinyl, q));
    EXPECT_EQ(key, 0u);
    EXPECT_EQ(vinyl, 0xE0000001u);
    EXPECT_EQ(q.mCentre.x, 0.5f);
    EXPECT_EQ(q.mCentre.y, 0.5f);
    EXPECT_EQ(q.mSizeX, 1.0f);
    EXPECT_EQ(q.mSizeY, 1.0f);
    EXPECT_EQ(q.mRotation, 0.0f);
    // A livery that exists without a base vinyl answers true with hash 0, so callers have to test
    // the hash as well as the result.
    EXPECT_TRUE(db.GetLiveryVinyl(kSkin, kLiveryPlaced, vinyl));
    EXPECT_EQ(vinyl, 0u); // exists, no base vinyl
    ASSERT_EQ(db.GetNumPlacements(kSkin, kLiveryPlaced), 2);
    ASSERT_TRUE(db.GetPlacement(kSkin, kLiveryPlaced, 1, key, vinyl, q));
    EXPECT_EQ(key, kRegionDoor);
    EXPECT_EQ(vinyl, 0xE0000003u);
    EXPECT_EQ(q.mCentre.x, 0.2f);
    EXPECT_FALSE(db.GetPlacement(kSkin, kLiveryPlaced, 2, key, vinyl, q));
    // The placement is stored, but its region 0xC0000009 is not in the layout, so there is no quad
    // to return.
    EXPECT_FALSE(db.GetPlacement(kSkin, kLiveryMissing, 0, key, vinyl, q)); // region not in the layout
    EXPECT_EQ(db.GetNumPlacements(kSkin, 0x77u), 0);
    // Skin 0x10 is in the database and the livery belongs to the other skin, so a search by livery
    // key alone would wrongly succeed.
    EXPECT_FALSE(db.GetLiveryVinyl(0x10u, kLiveryBase, vinyl));
    EXPECT_EQ(SkinRegionDatabaseUnloader(chunk.Chunk()), 1);
    EXPECT_EQ(db.GetNumRegions(kSkin, kLayout), 0);
}

TEST_F(VinylData, CorruptSkinRegionDatabasesAreEmptied) {
    const std::vector<uint8_t> good = SampleImage();
    // Offsets: header 24, skins 2 x 28, layouts 1 x 12, regions 2 x 24, region index 2 x 4, liveries 3 x 20.
    const long skins = 24, layouts = skins + 56, regionIndex = layouts + 12 + 48, liveries = regionIndex + 8;
    // The liveries start at 148 and take 60 bytes, and three placements of 8 bytes follow at 208.
    // The index therefore starts at 232, and its three words end the image at 244.
    const long placementIndex = liveries + 60 + 3 * 8;
    // The range cases raise a count beyond what the image holds, for example 9 placements where
    // there are 3. The huge count is 0x40000000 because multiplying it by a record size divisible
    // by four gives 0 in 32 bits, so a total computed that way would look small enough to accept.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> mutate;
        const char* fault;
    } cases[] = {
        {"one byte too long", [](auto& b) { b.push_back(0); }, "blocks need 244 bytes, the image holds 245"},
        {"one word short", [](auto& b) { b.resize(b.size() - 4); }, "the image holds 240"},
        {"magic", [](auto& b) { PutU32(b, 0, 0x5757DA1Bu); }, "magic 0x5757DA1B"},
        {"huge count", [](auto& b) { PutU32(b, 12, 0x40000000u); }, "blocks need"},
        {"layout range", [&](auto& b) { PutU32(b, skins + 28 + 8, 2); }, "skin 1 has layouts [0, 2) of 1"},
        {"region range", [&](auto& b) { PutU32(b, layouts + 8, 3); }, "layout 0 has regions [0, 3) of 2"},
        {"region index", [&](auto& b) { PutU32(b, regionIndex + 4, 2); }, "region index 1 is 2, beyond 2 regions"},
        {"placement range", [&](auto& b) { PutU32(b, liveries + 16, 9); }, "livery 0 has placements [0, 9) of 3"},
        {"placement index", [&](auto& b) { PutU32(b, placementIndex, 7); }, "placement index 0 is 7, beyond 3"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> image = good;
        c.mutate(image);
        ChunkWriter w;
        w.Chunk(VinylSystem::kChunkSkinRegionDatabase, image);
        Placed chunk(w.Take());
        gVinylReports.clear();
        // The loader answers 1 for a damaged image as well, so the checks that follow look at the
        // database itself, which must be left empty.
        EXPECT_EQ(SkinRegionDatabaseLoader(chunk.Chunk()), 1) << c.what;
        EXPECT_EQ(TheSkinRegionDatabase.Image(), nullptr) << c.what;
        EXPECT_EQ(TheSkinRegionDatabase.GetNumRegions(kSkin, kLayout), 0) << c.what;
        bVector2 scale;
        EXPECT_FALSE(TheSkinRegionDatabase.GetSkinScale(kSkin, scale)) << c.what;
        EXPECT_NE(gVinylReports.find(c.fault), std::string::npos) << c.what << ": " << gVinylReports;
        SkinRegionDatabaseUnloader(chunk.Chunk());
    }
    // The fault texts above contain sizes worked out from 244. If the sample image changes, this
    // shows that they and the offsets need to follow.
    ASSERT_EQ(good.size(), 244u);
}

TEST_F(VinylData, TheSampleGlobalChunksLoadFromABundle) {
    ChunkWriter w;
    w.Pad(4); // whatever comes before, the payloads are aligned
    kltools::WriteSampleVinylGlobalChunks(w);
    {
        // The inner scope ends the bundle's life before the last two checks, which expect both
        // global tables to be empty again once it is gone.
        LoadedBundle bundle(w.Take(), "GLOBAL\\GLOBALB.BUN");
        // A sound bundle must load without a single message, not merely with the right counts.
        EXPECT_EQ(gVinylReports, "");
        EXPECT_EQ(gVinylManager.NumMetadata(), int(kltools::SampleVinyls().size()));
        EXPECT_EQ(gVinylManager.GetVinylAspectRatio(bStringHash("VINYL_STRIPE_LIVERY")), 0.5f);
        const u32 car = bStringHash(kltools::kSampleCarTypeName);
        const u32 star = bStringHash(kltools::SampleLiveryNames()[1].c_str());
        EXPECT_EQ(TheSkinRegionDatabase.GetNumPlacements(car, star), 3);
        u32 key = 0, vinyl = 0;
        VinylSystem::Quad q;
        ASSERT_TRUE(TheSkinRegionDatabase.GetPlacement(car, star, 0, key, vinyl, q));
        EXPECT_EQ(vinyl, bStringHash("VINYL_STAR"));
        EXPECT_EQ(key, bStringHash("REGION_HOOD"));
    }
    EXPECT_EQ(gVinylManager.NumMetadata(), 0);
    EXPECT_EQ(TheSkinRegionDatabase.Image(), nullptr);
}

TEST_F(VinylData, EveryCutOfTheSkinImageIsRefused) {
    const std::vector<uint8_t> good = SampleImage();
    // Steps by single bytes, as the image's length has to match its blocks exactly. Each shorter
    // length, including 0, must be refused.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        std::vector<uint8_t> image(good.begin(), good.begin() + long(cut));
        // An empty image still needs some memory to point at, so four zero bytes stand behind it
        // while the length passed on remains 0.
        Placed at(image.empty() ? std::vector<uint8_t>(4) : image);
        EXPECT_FALSE(TheSkinRegionDatabase.LoadMemoryImage(at.Bytes(), u32(cut))) << cut;
    }
}

} // namespace
