/*
 * Turns plain specs into the byte layouts of the collision chunks, working from the inside out:
 * strips and barriers become an article's bytes, articles and instance records become entries of a
 * tagged tree, and the tree goes behind a 16-byte header into the caller's ChunkWriter. The world
 * map and island chunks are built the same way, with the island's cell records listing ids by
 * element kind. Values that do not fit their narrow stored fields mostly throw std::out_of_range
 * rather than being cut. The functions keep no state between calls. The two convenience writers at
 * the end fill in specs and pass them through the same chunk writers.
 */
#include "tools/track/collision_pack_writer.h"

#include "tools/chunks/ugroup_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace kltools {

namespace {

// Copies the object's memory as it stands, so T must be a flat type without pointers or
// containers, and padding and byte order go out as the host holds them.
template <class T>
void AppendCollisionBytes(std::vector<uint8_t>& out, const T& value) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

// Rounds to the nearest step instead of truncating, which keeps the error within half a step. With
// steps of 1/128 m, 4 m becomes 512 and the reach is just under 256 m either way. Callers pass
// offsets from the strip's centre, not positions, to stay inside that.
int16_t QuantiseStrip(float metres) {
    long v = std::lround(metres / WCollisionPackFormat::kStripUnit);
    if (v < -32768 || v > 32767) throw std::out_of_range("strip vertex too far from its sphere's centre");
    return static_cast<int16_t>(v);
}

// 65535 still passes; what becomes the exception's message.
uint16_t Checked16(size_t v, const char* what) {
    if (v > 0xFFFF) throw std::out_of_range(what);
    return static_cast<uint16_t>(v);
}

} // namespace

// The order is fixed: head, all strip spheres, all strip vertices, barriers, surface keys. Spheres
// and vertices are gathered in separate buffers because one loop produces both, and the head is
// filled last because it needs their final sizes.
std::vector<uint8_t> WriteCollisionArticle(const CollisionArticleSpec& article) {
    std::vector<uint8_t> spheres, strips;
    // Offsets count from the start of the strip section, which opens with the sphere table, so the
    // table's full size must be known before the first strip is placed.
    size_t sphereBytes = article.mStrips.size() * sizeof(WCollisionPackFormat::StripSphere);
    for (const CollisionStripSpec& s : article.mStrips) {
        // The vertex minimum is tested first, so the unsigned subtraction cannot wrap for a strip
        // of 0 or 1 vertices.
        if (s.mVertices.size() < WCollisionPackFormat::kMinStripVertices || s.mFaceSurfaces.size() != s.mVertices.size() - 2)
            throw std::out_of_range("a strip needs 3 vertices and one surface per face");
        WCollisionPackFormat::StripSphere sphere{};
        std::memcpy(sphere.mCentre, s.mCentre.data(), sizeof sphere.mCentre);
        // Compares squared distances, so that only the farthest vertex needs a square root.
        float r2 = 0.0f;
        for (const auto& v : s.mVertices) {
            float dx = v[0] - s.mCentre[0], dy = v[1] - s.mCentre[1], dz = v[2] - s.mCentre[2];
            r2 = std::fmax(r2, dx * dx + dy * dy + dz * dz);
        }
        // Rounded up, since rounding to nearest could store a radius that leaves the farthest
        // vertex outside.
        sphere.mRadius = Checked16(static_cast<size_t>(std::ceil(std::sqrt(r2) / WCollisionPackFormat::kSphereRadiusUnit)), "strip sphere too large");
        // Taken before this strip's vertices are appended. After a first strip of 4 vertices, the
        // second one's offset is the sphere table plus 4 vertex records.
        sphere.mStripOffset = Checked16(sphereBytes + strips.size(), "strip section too large");
        AppendCollisionBytes(spheres, sphere);
        for (size_t i = 0; i < s.mVertices.size(); ++i) {
            const auto& v = s.mVertices[i];
            WCollisionPackFormat::StripVertex out{QuantiseStrip(v[0] - s.mCentre[0]), QuantiseStrip(v[1] - s.mCentre[1]), QuantiseStrip(v[2] - s.mCentre[2]), 0};
            // The vertices' spare word carries the strip's other data: the vertex count on the
            // first, the flags on the second, then the surface of the face that each later vertex
            // completes. Four vertices therefore hold 4, flags, surface 0 and surface 1.
            out.mWord = i == 0 ? Checked16(s.mVertices.size(), "strip too long") : i == 1 ? s.mFlags : s.mFaceSurfaces[i - 2];
            AppendCollisionBytes(strips, out);
        }
    }
    WCollisionPackFormat::Article head{};
    head.mStripCount = Checked16(article.mStrips.size(), "too many strips");
    // Covers the spheres as well as the vertices, matching the base of the strip offsets.
    head.mStripSectionSize = Checked16(spheres.size() + strips.size(), "strip section too large");
    head.mBarrierCount = Checked16(article.mBarriers.size(), "too many barriers");
    head.mBarrierSectionSize = Checked16(article.mBarriers.size() * sizeof(WCollisionPackFormat::Barrier), "barrier section too large");
    // The surface count is stored in one byte, so it has its own limit of 255 instead of going
    // through Checked16.
    if (article.mSurfaceKeys.size() > 0xFF) throw std::out_of_range("too many surfaces");
    head.mSurfaceCount = static_cast<uint8_t>(article.mSurfaceKeys.size());
    std::vector<uint8_t> out;
    AppendCollisionBytes(out, head);
    out.insert(out.end(), spheres.begin(), spheres.end());
    out.insert(out.end(), strips.begin(), strips.end());
    for (const WCollisionPackFormat::Barrier& b : article.mBarriers) AppendCollisionBytes(out, b);
    for (uint32_t key : article.mSurfaceKeys) AppendCollisionBytes(out, key);
    return out;
}

// Instances come first, then objects, then one entry per article. The group is copied into the
// root by push_back, so it has to be complete by then.
std::vector<uint8_t> WriteCollisionPackPayload(const CollisionPackSpec& pack) {
    UGroupSpec arti;
    arti.mTag = WCollisionPackFormat::kTagArti;
    // Flattens a vector of stored records into bytes. An empty vector skips the memcpy, because
    // its data pointer may be null.
    auto records = [](auto const& v) {
        std::vector<uint8_t> bytes(v.size() * sizeof(v[0]));
        if (!v.empty()) std::memcpy(bytes.data(), v.data(), bytes.size());
        return bytes;
    };
    // The flag decides whether the entry exists, not the vector: an empty list with the flag set
    // still gives an entry with count 0.
    if (pack.mWriteInstances) {
        UDataSpec d;
        d.mTag = WCollisionPackFormat::kTagInstances;
        d.mCount = static_cast<uint32_t>(pack.mInstances.size());
        d.mBytes = records(pack.mInstances);
        arti.mData.push_back(d);
    }
    if (pack.mWriteObjects) {
        UDataSpec d;
        d.mTag = WCollisionPackFormat::kTagObjects;
        d.mCount = static_cast<uint32_t>(pack.mObjects.size());
        d.mBytes = records(pack.mObjects);
        arti.mData.push_back(d);
    }
    for (const CollisionArticleSpec& a : pack.mArticles) {
        UDataSpec d;
        // The article's number lives in the entry's tag, not in its bytes, and an instance's
        // mArticle names the same number.
        d.mTag = WCollisionPackFormat::ArticleTag(a.mNumber);
        d.mCount = 1;
        d.mBytes = WriteCollisionArticle(a);
        arti.mData.push_back(d);
    }
    UGroupSpec root;
    root.mTag = UGroupFormat::Tag("Coll");
    root.mGroups.push_back(arti);
    std::vector<uint8_t> tree = WriteUGroupTree(root);
    // The first word is the size of the tree alone, without these 16 bytes.
    uint32_t header[4] = {static_cast<uint32_t>(tree.size()), pack.mPackNumber, 0, 0};
    std::vector<uint8_t> out(sizeof header);
    std::memcpy(out.data(), header, sizeof header);
    out.insert(out.end(), tree.begin(), tree.end());
    return out;
}

// The payload is finished before Chunk is called, so a spec that throws leaves no partly written
// chunk. As the header is 16 bytes long, aligning the payload aligns the tree too.
void WriteCollisionPackChunk(ChunkWriter& out, const CollisionPackSpec& pack) {
    out.AlignNextPayload(16);
    out.Chunk(WCollisionPackFormat::kChunkCollisionPack, WriteCollisionPackPayload(pack));
}

namespace {
// Same header shape as a pack's. The second word is the island's number for an island chunk and 0
// for the world map.
std::vector<uint8_t> HeadedTree(const UGroupSpec& root, uint32_t ownerWord) {
    std::vector<uint8_t> tree = WriteUGroupTree(root);
    uint32_t header[4] = {static_cast<uint32_t>(tree.size()), ownerWord, 0, 0};
    std::vector<uint8_t> out(sizeof header);
    std::memcpy(out.data(), header, sizeof header);
    out.insert(out.end(), tree.begin(), tree.end());
    return out;
}
} // namespace

// Records vary in length: a fixed head, then the cell's ids grouped by kind. A cell without ids is
// just its head.
std::vector<uint8_t> WriteGridNodes(const std::vector<GridNodeSpec>& nodes) {
    std::vector<uint8_t> out;
    for (const GridNodeSpec& n : nodes) {
        WCollisionPackFormat::GridNode head{};
        head.mCell = n.mCell;
        head.mIsland = n.mIsland;
        // Byte offset from the end of the head to a kind's first id. Counts of 2, 0 and 1 give
        // offsets 0, 8 and 8, so an empty kind shares the offset of the next one.
        size_t at = 0;
        for (unsigned k = 0; k < WCollisionPackFormat::kNumElemTypes; ++k) {
            if (n.mIds[k].size() > 0xFF) throw std::out_of_range("more than 255 ids of one kind in a cell");
            head.mCounts[k] = static_cast<uint8_t>(n.mIds[k].size());
            head.mOffsets[k] = Checked16(at, "cell ids too long");
            at += 4 * n.mIds[k].size();
        }
        AppendCollisionBytes(out, head);
        for (unsigned k = 0; k < WCollisionPackFormat::kNumElemTypes; ++k)
            for (uint32_t id : n.mIds[k]) AppendCollisionBytes(out, id);
    }
    return out;
}

void WriteWorldMapChunk(ChunkWriter& out, const GridMapSpec& map) {
    UGroupSpec cdat;
    cdat.mTag = WCollisionPackFormat::kTagCDat;
    WCollisionPackFormat::GridDescriptor g{};
    // Only x and z are set; the middle component keeps the 0 from the initialiser.
    g.mOrigin[0] = map.mOriginX;
    g.mOrigin[2] = map.mOriginZ;
    g.mCellSize = map.mCellSize;
    g.mRows = map.mRows;
    g.mColumns = map.mColumns;
    UDataSpec grd;
    grd.mTag = WCollisionPackFormat::kTagCGrd;
    grd.mCount = 1;
    grd.mBytes.resize(sizeof g);
    std::memcpy(grd.mBytes.data(), &g, sizeof g);
    cdat.mData.push_back(grd);
    for (size_t i = 0; i < map.mIslands.size(); ++i) {
        UDataSpec d;
        // The island's index is carried in the tag, so the order of mIslands matters: island 0
        // gets the base tag itself.
        d.mTag = WCollisionPackFormat::kTagIslandBase | static_cast<uint32_t>(i);
        d.mCount = 1;
        d.mBytes.resize(sizeof(WCollisionPackFormat::GridIsland));
        std::memcpy(d.mBytes.data(), &map.mIslands[i], sizeof(WCollisionPackFormat::GridIsland));
        cdat.mData.push_back(d);
    }
    UGroupSpec root;
    root.mTag = UGroupFormat::Tag("WMap");
    root.mGroups.push_back(cdat);
    for (const UGroupSpec& g : map.mGroups) root.mGroups.push_back(g);
    out.AlignNextPayload(16);
    out.Chunk(WCollisionPackFormat::kChunkWorldMap, HeadedTree(root, 0));
}

void WriteIslandChunk(ChunkWriter& out, const GridIslandChunkSpec& island) {
    UGroupSpec arti;
    arti.mTag = WCollisionPackFormat::kTagArti;
    UDataSpec d;
    d.mTag = WCollisionPackFormat::kTagCGcn;
    // Counts cells, not bytes, because the records differ in length.
    d.mCount = static_cast<uint32_t>(island.mNodes.size());
    d.mBytes = WriteGridNodes(island.mNodes);
    arti.mData.push_back(d);
    UGroupSpec root;
    root.mTag = UGroupFormat::Tag("Isld");
    root.mGroups.push_back(arti);
    out.AlignNextPayload(16);
    out.Chunk(WCollisionPackFormat::kChunkIsland, HeadedTree(root, island.mIslandNumber));
}

// Meant to be called repeatedly on one growing node list. An id is appended without looking for an
// earlier copy, so filing the same thing twice lists it twice.
void AddToGridCells(const GridMapSpec& map, uint16_t island, std::vector<GridNodeSpec>& nodes, uint32_t kind,
                    uint32_t id, float x, float z, float radius) {
    // Clamping files anything beyond the map in its edge cells. The count must be at least 1 for
    // the clamp's range to be valid. With origin 0, cells of 64 m and 4 columns, x 100 and radius
    // 40 span 60 to 140, which is columns 0 to 2.
    auto cell = [&](float v, float origin, uint32_t count) {
        long c = static_cast<long>(std::floor((v - origin) / map.mCellSize));
        return static_cast<uint32_t>(std::clamp<long>(c, 0, static_cast<long>(count) - 1));
    };
    const uint32_t c0 = cell(x - radius, map.mOriginX, map.mColumns), c1 = cell(x + radius, map.mOriginX, map.mColumns);
    const uint32_t r0 = cell(z - radius, map.mOriginZ, map.mRows), r1 = cell(z + radius, map.mOriginZ, map.mRows);
    for (uint32_t r = r0; r <= r1; ++r)
        for (uint32_t c = c0; c <= c1; ++c) {
            const uint16_t index = Checked16(r * map.mColumns + c, "cell index past 16 bits");
            GridNodeSpec* n = nullptr;
            for (GridNodeSpec& e : nodes)
                if (e.mCell == index && e.mIsland == island) n = &e;
            // The pointer is taken after push_back, which may move the nodes.
            if (n == nullptr) {
                nodes.push_back(GridNodeSpec{});
                n = &nodes.back();
                n->mCell = index;
                n->mIsland = island;
            }
            n->mIds[kind].push_back(id);
        }
}

void WriteOpenGrid(ChunkWriter& out, float origin, float cellSize, uint16_t cells) {
    GridMapSpec map;
    map.mOriginX = map.mOriginZ = origin;
    map.mCellSize = cellSize;
    map.mRows = map.mColumns = cells;
    map.mIslands = {WCollisionPackFormat::GridIsland{0, 0, 0, cells, cells}};
    GridIslandChunkSpec island;
    // Cells are numbered row by row, so a grid of 4 by 4 gets nodes 0 to 15, all on island 0.
    for (uint16_t c = 0; c < cells * cells; ++c) island.mNodes.push_back(GridNodeSpec{c, 0, {}});
    WriteWorldMapChunk(out, map);
    WriteIslandChunk(out, island);
}

void WriteGroundPatch(ChunkWriter& out, const GroundPatchSpec& patch) {
    constexpr float kCell = 64.0f;
    const float h = patch.mHalf;
    GridMapSpec map;
    map.mCellSize = kCell;
    // The origin snaps down to a multiple of the cell size and the counts round up to cover the
    // far edge. A centre at x 0 with half side 8 gives origin -64 and ceil(72 / 64) = 2 columns.
    map.mOriginX = std::floor((patch.mX - h) / kCell) * kCell;
    map.mOriginZ = std::floor((patch.mZ - h) / kCell) * kCell;
    map.mColumns = uint32_t(std::ceil((patch.mX + h - map.mOriginX) / kCell));
    map.mRows = uint32_t(std::ceil((patch.mZ + h - map.mOriginZ) / kCell));
    map.mIslands = {WCollisionPackFormat::GridIsland{0, 0, 0, uint16_t(map.mColumns), uint16_t(map.mRows)}};

    // Two faces, wound both ways, in the instance's space about the centre.
    CollisionStripSpec strip;
    strip.mCentre = {0.0f, 0.0f, 0.0f};
    strip.mVertices = {{-h, 0.0f, -h}, {-h, 0.0f, h}, {h, 0.0f, -h}, {h, 0.0f, h}};
    strip.mFlags = 2;
    // Both faces use index 0, the article's single surface key.
    strip.mFaceSurfaces = {0, 0};
    CollisionArticleSpec article;
    article.mNumber = 1;
    article.mSurfaceKeys = {patch.mSurfaceKey};
    article.mStrips.push_back(strip);
    WCollisionPackFormat::Instance ground{};
    ground.mRow0[0] = 1.0f;
    ground.mRow2[2] = 1.0f;
    // The centre is negated because the translation takes simulation space to instance space: with
    // unit rows, a point at the patch's centre lands on the origin, where the strip is built.
    ground.mTranslation[0] = -patch.mX, ground.mTranslation[1] = -patch.mY, ground.mTranslation[2] = -patch.mZ;
    ground.mHalfX = ground.mHalfZ = h + 1.0f;
    ground.mHalfHeight = std::fabs(patch.mY) + 5.0f;
    // Half the box's diagonal, so the circle reaches its corners: half side 8 gives extents of 9
    // and a radius of about 12.7.
    ground.mRadiusXZ = std::hypot(ground.mHalfX, ground.mHalfZ);
    ground.mArticle = article.mNumber;
    CollisionPackSpec pack;
    pack.mPackNumber = patch.mPackNumber;
    pack.mInstances.push_back(ground);
    pack.mArticles.push_back(article);

    GridIslandChunkSpec island;
    // The id holds the pack number in its upper 16 bits; the lower half stays 0 for the pack's
    // first and only instance.
    AddToGridCells(map, 0, island.mNodes, WCollisionPackFormat::kElemInstance, patch.mPackNumber << 16, patch.mX, patch.mZ, ground.mRadiusXZ);
    // Every cell has a record, so that moving things are listed anywhere on the map.
    for (uint32_t c = 0; c < map.mRows * map.mColumns; ++c)
        if (std::none_of(island.mNodes.begin(), island.mNodes.end(), [&](const GridNodeSpec& n) { return n.mCell == c; }))
            island.mNodes.push_back(GridNodeSpec{uint16_t(c), 0, {}});
    WriteWorldMapChunk(out, map);
    WriteIslandChunk(out, island);
    WriteCollisionPackChunk(out, pack);
}

} // namespace kltools
