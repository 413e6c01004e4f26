// The vinyl, vinyl metadata and skin region database writers, and the sample
// vinyls.
#include "tools/cars/vinyl_writer.h"

#include "foundation/base/name_hash.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace kltools {

using namespace VinylSystem;

namespace {

// A ColorPlat word as the file's R, G, B, A bytes, in the word's storage.
ColorPlat FileColour(ColorPlat c) {
    // The channels are read out by value and laid down again as four consecutive bytes, so the
    // result is meant only for copying into a chunk, not as a word to take channels from again.
    const ColorRGBA rgba{uint8_t(ColorR(c)), uint8_t(ColorG(c)), uint8_t(ColorB(c)), uint8_t(ColorA(c))};
    ColorPlat out;
    std::memcpy(&out, &rgba, 4);
    return out;
}

// Works on a copy so the caller's description keeps its ColorPlat colours. A gradient has two
// colours to convert; the other effect types must have a single one called mColour, or the
// template fails to compile.
template <class T>
void Effect(ChunkWriter& w, uint32_t id, const std::optional<T>& e) {
    // An effect that isn't set leaves no chunk at all, rather than one with zeros.
    if (!e) return;
    T copy = *e;
    if constexpr (std::is_same_v<T, GradientEffect>) {
        copy.mColour0 = FileColour(copy.mColour0);
        copy.mColour1 = FileColour(copy.mColour1);
    } else {
        copy.mColour = FileColour(copy.mColour);
    }
    w.Chunk(id, &copy, sizeof copy);
}

} // namespace

// Maps 0..1 to 0..65534, so 0.5 becomes exactly 32767 and 1.0 becomes 65534. Halves round away
// from zero: 0.25 gives 16383.5, stored as 16384. Negative input ends at 0 and anything from just
// above 1.0 at 65535; the clamp comes before the cast because converting an out-of-range float to
// an integer is undefined.
uint16_t PackCoordinate(float v) {
    const float scaled = std::round(v * 65534.0f);
    return uint16_t(std::clamp(scaled, 0.0f, 65535.0f));
}

// A hash of 0 means "take it from the name". The vinyl header, the metadata and the offset rows
// get their hash through here, which keeps them in agreement.
uint32_t VinylNameHash(const VinylDesc& v) { return v.mNameHash != 0 ? v.mNameHash : bStringHash(v.mName.c_str()); }

void WriteVinylChunk(ChunkWriter& w, const VinylDesc& v) {
    w.Begin(kChunkVinyl);
    Vinyl header{};
    header.mNumPathSets = uint32_t(v.mPathSets.size());
    header.mNameHash = VinylNameHash(v);
    header.mAspectRatio = v.mAspectRatio;
    w.Chunk(kChunkVinylHeader, &header, sizeof header);
    // Four zero bytes per path set, so the table's size follows the number of sets: the two-band
    // stripe vinyl gets 8 bytes.
    w.Chunk(kChunkPathSetTable, std::vector<uint8_t>(v.mPathSets.size() * 4, 0));
    for (const VinylPathSetDesc& ps : v.mPathSets) {
        // The paths of one set share a single vector array, and each path entry holds its start
        // index in it. The indices begin again at 0 for the next set.
        std::vector<PathEntry> paths;
        std::vector<PackedVector> vectors;
        for (const VinylPathDesc& p : ps.mPaths) {
            // The entry goes in before the path's own points, while the vector count is still its
            // start index. Neighbouring cubic segments share an end point, so n segments take 3n +
            // 1 points: a square's 13 points give (13 - 1) / 3 = 4. An empty path is handled apart
            // because size() - 1 would wrap round. Both numbers are stored in 16 bits.
            paths.push_back({uint16_t(vectors.size()), uint16_t(p.mPoints.empty() ? 0 : (p.mPoints.size() - 1) / 3)});
            for (const auto& [x, y] : p.mPoints) vectors.push_back({PackCoordinate(x), PackCoordinate(y)});
        }
        w.Begin(kChunkPathSet);
        PathSet h{};
        h.mNumPaths = uint32_t(paths.size());
        h.mNumVectors = uint32_t(vectors.size());
        w.Chunk(kChunkPathSetHeader, &h, sizeof h);
        w.Chunk(kChunkPaths, paths.data(), paths.size() * sizeof(PathEntry));
        w.Chunk(kChunkVectors, vectors.data(), vectors.size() * sizeof(PackedVector));
        Effect(w, kChunkFill, ps.mFill);
        Effect(w, kChunkStroke, ps.mStroke);
        Effect(w, kChunkDropShadow, ps.mDropShadow);
        Effect(w, kChunkInnerGlow, ps.mInnerGlow);
        Effect(w, kChunkInnerShadow, ps.mInnerShadow);
        Effect(w, kChunkGradient, ps.mGradient);
        w.End();
    }
    w.End();
}

// Takes the records by value, so sorting them by name hash leaves the caller's list in its own
// order.
void WriteVinylMetadataChunk(ChunkWriter& w, std::vector<VinylMetadata> records) {
    std::sort(records.begin(), records.end(),
              [](const VinylMetadata& a, const VinylMetadata& b) { return a.mNameHash < b.mNameHash; });
    w.Chunk(kChunkVinylMetadata, records.data(), records.size() * sizeof(VinylMetadata));
}

// Flattens the skin, layout and livery tree into flat tables. A parent names its children by a
// half-open range of table positions, first to end, so an empty list has both equal. Skins,
// layouts and liveries are sorted by key in place, which is why the argument is a copy.
std::vector<uint8_t> SkinRegionDatabaseImage(std::vector<SkinDbSkinDesc> skins) {
    std::sort(skins.begin(), skins.end(), [](const auto& a, const auto& b) { return a.mKey < b.mKey; });
    std::vector<SkinTableEntry> skinTable;
    std::vector<LayoutTableEntry> layoutTable;
    std::vector<RegionTableEntry> regionTable;
    std::vector<uint32_t> regionIndex;
    std::vector<LiveryTableEntry> liveryTable;
    std::vector<PlacementTableEntry> placementTable;
    std::vector<uint32_t> placementIndex;
    auto byKey = [](const auto& a, const auto& b) { return a.mKey < b.mKey; };
    for (SkinDbSkinDesc& s : skins) {
        // Only the layouts' start is known yet; the three zeros are filled in once this skin's
        // layouts and liveries have been appended.
        SkinTableEntry e{s.mKey, uint32_t(layoutTable.size()), 0, 0, 0, s.mScaleX, s.mScaleY};
        std::sort(s.mLayouts.begin(), s.mLayouts.end(), byKey);
        for (const SkinDbLayoutDesc& l : s.mLayouts) {
            const uint32_t first = uint32_t(regionTable.size());
            // Positions are sorted instead of the regions themselves, so the order they were given
            // in can still be recorded. The stable sort keeps regions with equal keys in that
            // order.
            std::vector<uint32_t> order(l.mRegions.size());
            std::iota(order.begin(), order.end(), 0u);
            std::stable_sort(order.begin(), order.end(),
                             [&](uint32_t a, uint32_t b) { return l.mRegions[a].mKey < l.mRegions[b].mKey; });
            // The inverse of order: where each region, by its given position, ended up in the
            // table. With keys 30, 10, 20 and first = 5, order is 1, 2, 0 and the index entries
            // pushed are 7, 5, 6.
            std::vector<uint32_t> sortedAt(order.size());
            for (uint32_t k = 0; k < order.size(); ++k) {
                const SkinDbRegionDesc& r = l.mRegions[order[k]];
                regionTable.push_back({r.mKey, r.mCentreX, r.mCentreY, r.mSizeX, r.mSizeY, r.mRotation});
                sortedAt[order[k]] = first + k;
            }
            // One entry is pushed per region, so regionIndex runs parallel to regionTable and the
            // layout's range covers both.
            for (uint32_t i = 0; i < order.size(); ++i) regionIndex.push_back(sortedAt[i]);
            layoutTable.push_back({l.mKey, first, uint32_t(regionTable.size())});
        }
        e.mLayoutEnd = uint32_t(layoutTable.size());
        e.mFirstLivery = uint32_t(liveryTable.size());
        std::sort(s.mLiveries.begin(), s.mLiveries.end(), byKey);
        for (const SkinDbLiveryDesc& l : s.mLiveries) {
            // Placements follow the same scheme as regions: sorted by region key, with
            // placementIndex keeping the given order.
            const uint32_t first = uint32_t(placementTable.size());
            std::vector<uint32_t> order(l.mPlacements.size());
            std::iota(order.begin(), order.end(), 0u);
            std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
                return l.mPlacements[a].mRegionKey < l.mPlacements[b].mRegionKey;
            });
            std::vector<uint32_t> sortedAt(order.size());
            for (uint32_t k = 0; k < order.size(); ++k) {
                placementTable.push_back({l.mPlacements[order[k]].mRegionKey, l.mPlacements[order[k]].mVinylHash});
                sortedAt[order[k]] = first + k;
            }
            for (uint32_t i = 0; i < order.size(); ++i) placementIndex.push_back(sortedAt[i]);
            // The layout is referred to by key, not by table position, so sorting the layouts
            // doesn't affect it.
            liveryTable.push_back({l.mKey, l.mLayoutKey, l.mBaseVinyl, first, uint32_t(placementTable.size())});
        }
        e.mLiveryEnd = uint32_t(liveryTable.size());
        skinTable.push_back(e);
    }
    // The two index arrays have no count here, since their lengths equal the region and placement
    // counts.
    const SkinRegionHeader h{kSkinRegionMagic,          uint32_t(skinTable.size()),  uint32_t(layoutTable.size()),
                             uint32_t(regionTable.size()), uint32_t(liveryTable.size()), uint32_t(placementTable.size())};
    std::vector<uint8_t> out;
    auto put = [&](const void* p, size_t n) {
        out.insert(out.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
    };
    // The tables follow one another with no offsets stored, so a reader finds each from the counts
    // before it. Changing this order, or an entry's size, changes the format.
    put(&h, sizeof h);
    put(skinTable.data(), skinTable.size() * sizeof(SkinTableEntry));
    put(layoutTable.data(), layoutTable.size() * sizeof(LayoutTableEntry));
    put(regionTable.data(), regionTable.size() * sizeof(RegionTableEntry));
    put(regionIndex.data(), regionIndex.size() * 4);
    put(liveryTable.data(), liveryTable.size() * sizeof(LiveryTableEntry));
    put(placementTable.data(), placementTable.size() * sizeof(PlacementTableEntry));
    put(placementIndex.data(), placementIndex.size() * 4);
    return out;
}

// ---- The sample vinyls ----

namespace {

using Pt = std::pair<float, float>;

// A closed polygon as straight cubic segments.
VinylPathDesc Polygon(const std::vector<Pt>& corners) {
    // Starts with the first corner, then adds three points per edge, the third being the next
    // corner. The modulo leads the last edge back to corner 0, so the path ends where it began. At
    // least one corner is needed.
    VinylPathDesc p;
    p.mPoints.push_back(corners[0]);
    for (size_t i = 0; i < corners.size(); ++i) {
        const Pt a = corners[i], b = corners[(i + 1) % corners.size()];
        for (int k = 1; k <= 3; ++k)
            p.mPoints.push_back({a.first + (b.first - a.first) * float(k) / 3.0f, a.second + (b.second - a.second) * float(k) / 3.0f});
    }
    return p;
}

// Four quarter arcs (the usual 0.5523 control distance).
VinylPathDesc Circle(float cx, float cy, float r) {
    // The points at positions 0, 3, 6, 9 and 12 lie on the circle, the last repeating the first to
    // close it; the others are control points.
    const float k = 0.5522847f * r;
    VinylPathDesc p;
    p.mPoints = {{cx + r, cy},     {cx + r, cy + k}, {cx + k, cy + r}, {cx, cy + r},     {cx - k, cy + r},
                 {cx - r, cy + k}, {cx - r, cy},     {cx - r, cy - k}, {cx - k, cy - r}, {cx, cy - r},
                 {cx + k, cy - r}, {cx + r, cy - k}, {cx + r, cy}};
    return p;
}

VinylPathDesc Star(float cx, float cy, float outer, float inner) {
    std::vector<Pt> corners;
    // Ten corners 36 degrees apart, starting at -90 degrees, so corner 0 is at (cx, cy - outer).
    // Even corners use the outer radius and odd ones the inner.
    for (int i = 0; i < 10; ++i) {
        const float a = -1.5707963f + float(i) * 0.62831853f;
        const float r = (i & 1) ? inner : outer;
        corners.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return Polygon(corners);
}

VinylPathDesc Square() { return Polygon({{0.25f, 0.25f}, {0.75f, 0.25f}, {0.75f, 0.75f}, {0.25f, 0.75f}}); }

VinylPathSetDesc Filled(VinylPathDesc path, ColorPlat colour) {
    VinylPathSetDesc s;
    s.mPaths = {std::move(path)};
    s.mFill = FillEffect{colour};
    return s;
}

} // namespace

// The names must match those the sample car's vinyl parts and liveries use, as these are joined by
// name hash.
std::vector<VinylDesc> SampleVinyls() {
    std::vector<VinylDesc> v;
    v.push_back({"VINYL_SQUARE", 0, 1.0f, {Filled(Square(), 0xFFE02020u)}});
    v.push_back({"VINYL_CIRCLE", 0, 1.0f, {Filled(Circle(0.5f, 0.5f, 0.4f), 0xFF2040E0u)}});
    VinylPathSetDesc star = Filled(Star(0.5f, 0.5f, 0.45f, 0.2f), 0xFFF0D000u);
    star.mStroke = StrokeEffect{0xFF000000u, 0.01f, kStrokeOutside};
    v.push_back({"VINYL_STAR", 0, 1.0f, {star}});
    VinylDesc stripes{"VINYL_STRIPE_LIVERY", 0, 0.5f, {}};
    // Each band is a path set of its own, across the full width and mirrored about 0.5. The white
    // fill equals the colour id the stripe's part record lists.
    stripes.mPathSets.push_back(Filled(Polygon({{0.0f, 0.40f}, {1.0f, 0.40f}, {1.0f, 0.46f}, {0.0f, 0.46f}}), 0xFFFFFFFFu));
    stripes.mPathSets.push_back(Filled(Polygon({{0.0f, 0.54f}, {1.0f, 0.54f}, {1.0f, 0.60f}, {0.0f, 0.60f}}), 0xFFFFFFFFu));
    v.push_back(stripes);
    VinylPathSetDesc stroke;
    // No fill here, so the set carries the stroke alone; the gradient's set below is built the
    // same way.
    stroke.mPaths = {Square()};
    stroke.mStroke = StrokeEffect{0xFF00C000u, 0.02f, kStrokeCentred};
    v.push_back({"VINYL_FX_STROKE", 0, 1.0f, {stroke}});
    VinylPathSetDesc shadow = Filled(Circle(0.5f, 0.5f, 0.3f), 0xFFFF8000u);
    shadow.mDropShadow = DropShadowEffect{0x80000000u, 0.03f, 0.03f, 0.01f};
    v.push_back({"VINYL_FX_DROP_SHADOW", 0, 1.0f, {shadow}});
    VinylPathSetDesc glow = Filled(Circle(0.5f, 0.5f, 0.3f), 0xFF2020A0u);
    glow.mInnerGlow = InnerGlowEffect{0xFFFFFFFFu, 1, {}, 0.02f, 2.0f};
    v.push_back({"VINYL_FX_INNER_GLOW", 0, 1.0f, {glow}});
    VinylPathSetDesc inner = Filled(Square(), 0xFFC0C0C0u);
    inner.mInnerShadow = InnerShadowEffect{0xC0000000u, 0.01f, 0.01f, 0.02f, 2.0f};
    v.push_back({"VINYL_FX_INNER_SHADOW", 0, 1.0f, {inner}});
    VinylPathSetDesc gradient;
    gradient.mPaths = {Square()};
    gradient.mGradient = GradientEffect{45.0f, 0, 0xFFFF0000u, 0xFF0000FFu, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    v.push_back({"VINYL_FX_GRADIENT", 0, 1.0f, {gradient}});
    return v;
}

// The order matters: the skin database writer picks these by position, giving the first a base
// vinyl, the second placements and the third neither.
std::vector<std::string> SampleLiveryNames() { return {"LIVERY_SAMPLE_STRIPES", "LIVERY_SAMPLE_STAR", "LIVERY_SAMPLE_PLAIN"}; }

std::vector<uint8_t> SampleVinylFile(std::vector<VectorDataOffsetTable::Entry>* rows) {
    std::vector<uint8_t> file;
    std::vector<VectorDataOffsetTable::Entry> entries;
    for (const VinylDesc& v : SampleVinyls()) {
        // A fresh writer per vinyl makes each one a self-contained chunk that can be read from its
        // row's offset and size.
        ChunkWriter w;
        WriteVinylChunk(w, v);
        std::vector<uint8_t> bytes = w.Take();
        // Rounds up to a multiple of 2048: 2048 bytes stay as they are, 2049 become 4096. The
        // row's size includes this padding.
        bytes.resize((bytes.size() + 2047) / 2048 * 2048, 0); // zero padding reads as pad chunks
        // The offset is the file's length before this vinyl is appended, so the row has to be made
        // first.
        entries.push_back({VinylNameHash(v), uint32_t(file.size()), uint32_t(bytes.size())});
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    // Only the rows are sorted by hash; the vinyls stay in SampleVinyls order, so offsets need not
    // ascend from row to row.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.mNameHash < b.mNameHash; });
    if (rows != nullptr) *rows = entries;
    return file;
}

} // namespace kltools
