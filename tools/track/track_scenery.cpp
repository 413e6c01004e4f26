// The sample track's scenery (see track_scenery.h).
#include "tools/track/track_scenery.h"

#include "foundation/base/name_hash.h"
#include "tools/track/event_writer.h"
#include "tools/track/scenery_solids.h"
#include "tools/track/scenery_writer.h"
#include "tools/track/track_builder.h"
#include "tools/track/track_props.h"
#include "tools/track/track_solids.h"
#include "foundation/math/coord_sys.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kltools {

namespace {
// The road pieces are the section's own solids; the props are shared by every section (scenery_solids.h).
u32 H(const std::string& s) { return bStringHash(s.c_str()); }

constexpr float kMargin = 1.0f; // a metre between a model and the road's edge
} // namespace

RoadOutline RoadOutlineOf(const std::vector<CircuitPoint>& points) {
    RoadOutline road;
    for (const CircuitPoint& p : points) {
        bVector3 r;
        CoordSys::SimToRender(r, bVector3(p.mX, p.mHeight, p.mZ));
        road.mCentre.emplace_back(r.x, r.y);
        road.mHalfWidth.push_back(0.5f * p.mWidth);
    }
    return road;
}

float DistanceToCentreline(const RoadOutline& road, bVector2 at) {
    float halfWidth;
    return DistanceToCentreline(road, at, &halfWidth);
}

float DistanceToCentreline(const RoadOutline& road, bVector2 at, float* halfWidth) {
    const size_t n = road.mCentre.size();
    float best = 1e30f;
    *halfWidth = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        const bVector2 a = road.mCentre[i], b = road.mCentre[(i + 1) % n];
        const float ex = b.x - a.x, ey = b.y - a.y, len2 = ex * ex + ey * ey;
        const float t = len2 > 0.0f ? std::clamp(((at.x - a.x) * ex + (at.y - a.y) * ey) / len2, 0.0f, 1.0f) : 0.0f;
        const float d = std::hypot(at.x - (a.x + t * ex), at.y - (a.y + t * ey));
        if (d < best) {
            best = d;
            if (road.mHalfWidth.size() == n) *halfWidth = std::max(road.mHalfWidth[i], road.mHalfWidth[(i + 1) % n]);
        }
    }
    return best;
}

bVector2 ClearOfRoad(const RoadOutline& road, bVector2 at, float radius) {
    const size_t n = road.mCentre.size();
    if (n < 2 || road.mHalfWidth.size() != n) return at;
    // A push off one stretch may land on another (across a hairpin): a few rounds.
    for (int round = 0; round < 4; ++round) {
        bool moved = false;
        for (size_t i = 0; i < n; ++i) {
            const bVector2 a = road.mCentre[i], b = road.mCentre[(i + 1) % n];
            const float need = std::max(road.mHalfWidth[i], road.mHalfWidth[(i + 1) % n]) + kMargin + radius;
            const float ex = b.x - a.x, ey = b.y - a.y, len2 = ex * ex + ey * ey;
            if (len2 <= 0.0f) continue;
            const float t = std::clamp(((at.x - a.x) * ex + (at.y - a.y) * ey) / len2, 0.0f, 1.0f);
            const bVector2 near(a.x + t * ex, a.y + t * ey);
            float dx = at.x - near.x, dy = at.y - near.y;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d >= need) continue;
            if (d < 1e-3f) {
                // On the centreline: out to the stretch's left.
                const float len = std::sqrt(len2);
                dx = -ey / len, dy = ex / len;
            } else {
                dx /= d, dy /= d;
            }
            at = bVector2(near.x + dx * need, near.y + dy * need);
            moved = true;
        }
        if (!moved) break;
    }
    return at;
}

void SampleLampPosts(const RoadOutline* road, bVector2 centre, float out[2][2]) {
    for (int i = 0; i < 2; ++i) {
        bVector2 at(centre.x + (i == 0 ? 16.0f : -16.0f), centre.y);
        if (road != nullptr) at = ClearOfRoad(*road, at, kLampPostRadius);
        out[i][0] = at.x, out[i][1] = at.y;
    }
}

void AppendSectionScenery(std::vector<uint8_t>* chunks, int section, bVector2 c, float roadRadius,
                          const std::vector<TrackPropPlacement>* props, const std::vector<TrackTriggerPlacement>* triggers,
                          const RoadOutline* road) {
    ChunkWriter w;
    w.Out().Raw(*chunks); // the existing chunks first, so that alignment counts from the section's start
    ScenerySectionDesc d;
    d.mSection = section;
    d.mInfos.push_back({{H(TrackSolidName(section, "ROAD")), 0, 0, 0}, roadRadius});
    d.mInfos.push_back({{H(TrackSolidName(section, "KERB")), 0, 0, 0}, roadRadius});
    d.mInfos.push_back({{H(TrackSolidName(section, "VERGE")), 0, 0, 0}, roadRadius});
    d.mInfos.push_back({{H(TrackSolidName(section, "BARRIER")), 0, 0, 0}, roadRadius});
    using namespace SceneryModelNames;
    d.mInfos.push_back({{H(kTree), H(kTreeMedium), 0, H(kTreeLow)}, 4.0f}); // detail 2 takes detail 1
    d.mInfos.push_back({{H(kSignBoard), 0, H(kSignBoard), 0}, 2.0f});
    d.mInfos.push_back({{H(kLampPost), 0, H(kLampPost), 0}, 3.0f}); // its detail-2 model carries the flare marker
    d.mInfos.push_back({{H(kGrandstand), 0, H(kGrandstandLow), 0}, 25.0f});
    std::array<u8, kPrecullerBitmapBytes> trees{};
    trees[0] = 0x01; // hidden from preculler cell 0
    d.mBitmaps.push_back(trees);
    for (int i = 0; i < 4; ++i) {
        SceneryInstanceDesc road;
        road.mInfo = i;
        road.mPosition = {c.x, c.y, 0.0f};
        road.mHalfSize = {roadRadius, roadRadius, 4};
        road.mFlags = SceneryFlags::kNoPrecull;
        road.mGuid = u32(section * 100 + i);
        d.mInstances.push_back(road);
    }
    // Where a place would stand on the road (the centre of a section in a
    // bend can be on it), it moves out to the road's side.
    auto clear = [&](float dx, float dy, float radius) {
        const bVector2 at(c.x + dx, c.y + dy);
        return road != nullptr ? ClearOfRoad(*road, at, radius) : at;
    };
    const bVector2 tree = clear(18, 12, kTreeRadius), stand = clear(0, 30, kGrandstandRadius);
    auto place = [&](int info, float dx, float dy, u32 flags, u16 bitmap, float radius) {
        SceneryInstanceDesc inst;
        inst.mInfo = info;
        const bVector2 at = clear(dx, dy, radius);
        inst.mPosition = {at.x, at.y, 0.0f};
        inst.mHalfSize = {4, 4, 8};
        inst.mFlags = flags;
        inst.mBitmap = bitmap;
        inst.mGuid = u32(section * 100 + int(d.mInstances.size()));
        d.mInstances.push_back(inst);
    };
    place(4, 18, 12, SceneryFlags::kMirrorable | SceneryFlags::kWind, 0, kTreeRadius); // mirrored by an override in the first section
    place(4, -18, 14, SceneryFlags::kWind, 0, kTreeRadius);
    place(5, 22, -6, 0, SceneryInstance::kNoBitmap, kSignBoardRadius);
    place(6, 16, 0, 0, SceneryInstance::kNoBitmap, kLampPostRadius);
    place(6, -16, 0, 0, SceneryInstance::kNoBitmap, kLampPostRadius);
    place(7, 0, 30, SceneryFlags::kFarther, SceneryInstance::kNoBitmap, kGrandstandRadius);
    d.mAssignments = {{{0, 4}}, {{1, 9}}};
    d.mRefs = {{{9, 7}}};
    if (props != nullptr) {
        const int cone = int(d.mInfos.size());
        d.mInfos.push_back({{H(kTrafficCone), 0, 0, 0}, 0.5f});
        d.mInfos.push_back({{H(kRoadSign), 0, 0, 0}, 1.2f});
        d.mInfos.push_back({{H(kBarrel), 0, 0, 0}, 0.6f});
        d.mInfos.push_back({{H(kStartGantry), 0, 0, 0}, 2.6f});
        for (const TrackPropPlacement& p : *props) {
            if (p.mSection != section) continue;
            SceneryInstanceDesc inst;
            inst.mInfo = cone + int(p.mKind); // the infos follow the kinds' order
            bVector3 at;
            CoordSys::SimToRender(at, bVector3(p.mSim[0], p.mSim[1], p.mSim[2]));
            inst.mPosition = {at.x, at.y, at.z};
            const float* h = p.mKind == TrackPropKind::kCone     ? kSampleConeHalfExtentsRender
                             : p.mKind == TrackPropKind::kSign   ? kSampleSignHalfExtentsRender
                             : p.mKind == TrackPropKind::kBarrel ? kSampleBarrelHalfExtentsRender
                                                                 : kSampleGantryHalfExtentsRender;
            inst.mHalfSize = {h[0], h[1], h[2]};
            inst.mGuid = u32(section * 100 + int(d.mInstances.size()));
            if (int(d.mInstances.size()) != p.mInstance) continue; // placements out of step: left out
            d.mInstances.push_back(inst);
            d.mAssignments.push_back({{u16(p.mOverride), u16(p.mInstance)}});
        }
    }
    WriteScenerySection(w, d);

    TriggerPackDesc pack;
    pack.mSection = section;
    // A drive-by is heard passing a model beside the road: where its sphere
    // reaches the road's edge, it reaches on to the middle, so either lane
    // hears it. One farther off keeps its size: a grandstand across a field
    // is no drive-by, and a sphere grown to reach the road from there would
    // sound it over half a straight.
    auto reach = [&](bVector2 at, float radius) {
        if (road == nullptr) return radius;
        float halfWidth;
        const float fromMiddle = DistanceToCentreline(*road, at, &halfWidth);
        return fromMiddle - halfWidth <= radius ? std::max(radius, fromMiddle + 1.0f) : radius;
    };
    pack.mTriggers.push_back(
        {kDriveByEventID, kDriveByTreeHash, {tree.x, tree.y, 0}, reach(tree, kDriveByTreeRadius)});
    pack.mTriggers.push_back(
        {kDriveByEventID, H("DRIVEBY_STAND"), {stand.x, stand.y, 0}, reach(stand, kDriveByStandRadius)});
    if (triggers != nullptr)
        for (const TrackTriggerPlacement& t : *triggers)
            if (t.mSection == section) pack.mTriggers.push_back(t.mTrigger);
    WriteTriggerPack(w, pack);
    *chunks = w.Take();
}

void WriteTrackSceneryResident(ChunkWriter& w, int firstSection, const std::vector<TrackPropPlacement>* props) {
    // The first section's first tree is mirrored; its grandstand belongs to the race-only group.
    std::vector<SceneryOverrideInfo> overrides = {{s16(firstSection), 4, 0x800}, {s16(firstSection), 9, 0}};
    if (props != nullptr)
        for (const TrackPropPlacement& p : *props)
            if (p.mOverride == int(overrides.size())) overrides.push_back({s16(p.mSection), s16(p.mInstance), 0});
    WriteSceneryOverrideInfos(w, overrides);
    WriteSceneryGroups(w, {{"RACE_GRANDSTAND", 12, 0, kSampleRaceSpecificSection, {1}}, {"SMOKEABLE", 13, 1, 0, {}}});
    GenericRegion rain;
    std::memset(&rain, 0, sizeof rain);
    rain.mType = 2;
    WriteWeatherRegions(w, {rain});
}

std::string SamplePrecullerScript() {
    const std::string grid = std::to_string(int(kSamplePrecullerFix[0])) + " " + std::to_string(int(kSamplePrecullerFix[1])) + " " +
                             std::to_string(int(kSamplePrecullerFix[2]));
    return "BOOBOO: L6R grid SET at " + grid + "\n"
           "BOOBOO: L6S grid SET at " + grid + "\n"
           "BOOBOO: L6R bend SET at 400 -200 0\n"
           "BOOBOO: L6R bend CLR at 400 -200 0\n"
           "BOOBOO: L7R grid SET at 400 -200 0\n";
}

} // namespace kltools
