// Body sculpting: posing the loaded morph shapes of each region from the
// ride's zone amounts, split sliders, family regions that copy their head,
// the wind-tunnel preview, exhaust matching, and the zone outline.
#include "cars/rendering/car_sculpt.h"

#include "cars/car_hooks.h"
#include "cars/data/car_part_db.h"
#include "cars/data/ride_info.h"
#include "cars/loading/car_build_hooks.h"
#include "cars/loading/car_loader.h"
#include "cars/rendering/car_render_info.h"
#include "foundation/base/name_hash.h"
#include "foundation/math/bmath.h"
#include "render/assets/texture_pack.h"
#include "render/engine/display.h"
#include "render/engine/screen_quad.h"
#include "render/engine/view.h"
#include "render/shading/render_maths.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Turns each region's eleven slider amounts into weights on the morph table of its drawn part and
// outlines the shape being edited. Binding takes a list of model names, finds the loaded parts,
// notes which zones have a shape, and then poses; later poses reuse that binding. The bound parts,
// the active zones, the highlight and the marks for split sliders are program-wide, so they
// describe the car bound or posed last, while the amounts belong to each sculpt object. A pose
// first lets the wind tunnel and the exhaust write amounts, then weights the regions in rising
// order. The outline renderer keeps its own copy of the bound names, so it has to be set up after
// a bind.
int DrawWindTunnel = 0;

namespace {

constexpr int kNumRegions = AutoSculpt::kNumRegions;
constexpr int kModels = AutoSculpt::kModelsPerRegion;
constexpr u8 kNone = AutoSculpt::kNoFamily;
constexpr u32 kExhaustMatchKey = 0x2850A03B;
// A weight is rewritten only when it differs from the wanted amount by at least this much, which
// spares re-blending vertices for tiny slider moves.
constexpr float kRePoseStep = 0.01f;

// Indexed by blend amount, giving the slider zone it reads. Amounts 5 and 6 both read zone 5, the
// split slider, so later zones move up by one: amount 7 reads zone 6, and zone 10 is read by no
// amount.
constexpr int MappingWheel[11] = {0, 1, 2, 3, 4, 5, 5, 6, 7, 8, 9};
constexpr int MappingSpoilers[11] = {0, 1, 2, 3, 4, 5, 5, 6, 7, 8, 9};
constexpr int MappingRoofScoop[11] = {0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9};
// The way back from the mapping tables: indexed by slider zone, giving the blend amount whose
// shape is outlined. Zone 5 points at the first shape of its pair, and zone 6 at amount 7. These
// must change together with the mapping tables.
constexpr int HighLightTargetWheels[11] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11};
constexpr int HighLightTargetSpoilers[11] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11};
constexpr int HighLightTargetRoofScoop[11] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11};

bool IsWheel(int r) { return r == AutoSculpt::REGION_WHEEL_FRONT || r == AutoSculpt::REGION_WHEEL_REAR; }

// The split position of a complex region's slider, -1 for regions without one.
int SplitZone(int r) {
    if (IsWheel(r) || r == AutoSculpt::REGION_SPOILER) return 5;
    if (r == AutoSculpt::REGION_ROOFSCOOP) return 3;
    return -1;
}

bool ValidRegion(int r) { return r >= 0 && r < kNumRegions; }

} // namespace

const int (&AutoSculpt::mRegionSlotList)[kNumRegions] = AutoSculptRegionSlotList;

// For each region, the head whose amounts it copies: the first column without the wide-body kit,
// the second with it. Each head has a lower number than its followers and follows no region itself
// in that column. Pose relies on this to get heads and followers done in one rising pass.
const u8 AutoSculpt::mRegionFamilyList[kNumRegions][2] = {
    {kNone, kNone}, {kNone, 0},     {kNone, 0},     {2, 0},         {kNone, kNone}, {kNone, kNone}, // 0-5
    {kNone, 0},     {kNone, 0},     {kNone, 0},     {kNone, 0},     {kNone, 0},     {kNone, 0},     // 6-11
    {kNone, kNone}, {kNone, kNone}, {kNone, kNone}, {kNone, kNone}, {kNone, kNone},                 // 12-16
    {15, 15},       {15, 15},       {15, 15},       {15, 15},       {15, 15},       {15, 15},       // 17-22
    {15, 15},       {15, 15},       {15, 15},       {15, 15},                                       // 23-26
    {kNone, kNone}, {kNone, kNone},                                                                 // 27, 28
    {kNone, kNone}, {kNone, kNone}, {kNone, kNone}, {kNone, kNone}, {kNone, kNone},                 // 29-33
    {kNone, kNone}, {kNone, kNone}, {kNone, kNone}, {kNone, kNone}, {kNone, kNone},                 // 34-38
    {1, 0},         {0, 0},                                                                         // 39, 40
};

// The ids of TYPE2 to TYPE9 come right after TYPE10, hence the two special cases: type 3 gives
// TYPE10 + 3, which is TYPE4.
int GetRenderWindTunnelSlotID(int type) {
    if (type == 0) return CARSLOTID_WINDTUNNEL_TYPE1;
    if (type == 9) return CARSLOTID_WINDTUNNEL_TYPE10;
    return CARSLOTID_WINDTUNNEL_TYPE10 + type;
}

int GetAutosculptRegionFromCarSlotID(int slot) {
    switch (slot) {
    case CARSLOTID_BUMPER_FRONT: return 0;
    case CARSLOTID_BUMPER_REAR: return 1;
    case CARSLOTID_SKIRT_LEFT: return 2;
    case CARSLOTID_WHEEL_FRONT: return 4;
    case CARSLOTID_WHEEL_REAR: return 5;
    case CARSLOTID_HOOD: return 12;
    case CARSLOTID_SPOILER: return 13;
    case CARSLOTID_ROOFSCOOP: return 14;
    case CARSLOTID_ROOF: return 15;
    case CARSLOTID_EXHAUST: return 16;
    case CARSLOTID_WINDOW_REAR: return 18;
    case CARSLOTID_WINDOW_FRONT_LEFT: return 19;
    case CARSLOTID_WINDOW_FRONT_RIGHT: return 20;
    case CARSLOTID_WINDOW_REAR_LEFT: return 21;
    case CARSLOTID_WINDOW_REAR_RIGHT: return 22;
    case CARSLOTID_DOOR_LEFT: return 23;
    case CARSLOTID_DOOR_RIGHT: return 24;
    case CARSLOTID_INTERIOR: return 25;
    default: return 17;
    }
}

// ---- amounts ----

void AutoSculpt::Reset() {
    for (int r = 0; r < kNumRegions; ++r) ResetRegion(r);
}

// The defaults depend on the split marks left by the last pose: a wheel's zone 5 goes to 0.5 once
// its region is marked, but to 0 before any pose has marked it.
void AutoSculpt::ResetRegion(int region) {
    if (AutoSculptRegion* rg = GetRegion(region))
        for (int z = 0; z < AutoSculpt::kNumZones; ++z) rg->SetSculptZoneAmount(z, GetDefaultSculptAmount(region, z));
}

float AutoSculpt::GetDefaultSculptAmount(int region, int zone) { return AutoSculptMorphState::GetDefaultBlendAmnt(region, zone); }

// Poses the whole ride after resetting one region. If that region follows a head, the pose copies
// the head's amounts over the reset ones.
void AutoSculpt::ResetAutosculptChanges(RideInfo* ride, int region) {
    if (ride == nullptr) return;
    ride->GetAutoSculpt().ResetRegion(region);
    ride->GetAutoSculpt().Pose(ride);
}

// Copies whole regions, but only those marked changed, so a region not touched in this object
// keeps what the ride already has. One moved slider is enough to send all eleven amounts of its
// region.
void AutoSculpt::CopyTo(RideInfo* ride) const {
    if (ride == nullptr) return;
    for (int r = 0; r < kNumRegions; ++r)
        if (mRegions[r].Changed())
            for (int z = 0; z < AutoSculpt::kNumZones; ++z)
                ride->GetAutoSculpt().SetSculptZoneAmount(r, z, mRegions[r].GetSculptZoneAmount(z));
}

// Goes through the setter, so a region whose stored amounts differ from the ride's becomes marked
// as changed.
void AutoSculpt::ReadFrom(const RideInfo* ride) {
    if (ride == nullptr) return;
    for (int r = 0; r < kNumRegions; ++r)
        for (int z = 0; z < AutoSculpt::kNumZones; ++z) SetSculptZoneAmount(r, z, ride->GetAutoSculpt().GetSculptZoneAmount(r, z));
}

// The record is one flat array with the zones of a region side by side: region 5, zone 1 is entry
// 5 * 11 + 1 = 56. Load must use the same layout. Only amounts are written, not the changed flags.
void AutoSculpt::Save(AutoSculptStateRecord* out) const {
    if (out == nullptr) return;
    for (int r = 0; r < kNumRegions; ++r)
        for (int z = 0; z < AutoSculpt::kNumZones; ++z) out->mAmounts[r * AutoSculpt::kNumZones + z] = mRegions[r].GetSculptZoneAmount(z);
}

void AutoSculpt::Load(const AutoSculptStateRecord* in) {
    if (in == nullptr) return;
    for (int r = 0; r < kNumRegions; ++r)
        for (int z = 0; z < AutoSculpt::kNumZones; ++z) mRegions[r].SetSculptZoneAmount(z, in->mAmounts[r * AutoSculpt::kNumZones + z]);
}

// ---- posing ----

void AutoSculpt::Pose(const unsigned* hashes, unsigned count, RideInfo* ride) {
    // A null or short list is filled up with zeros, so names from an earlier bind cannot linger.
    // With a count of 12, only region 0 can be bound.
    for (int i = 0; i < kNumPoseHashes; ++i) mSolidHash[i] = hashes && unsigned(i) < count ? hashes[i] : 0;
    // The loop below only ever sets zones to 1, so those of the previous car have to be cleared
    // first.
    ResetActiveZones();
    for (int r = 0; r < kNumRegions; ++r) {
        mSourceSolidList[r] = nullptr;
        const u32 hash = mSolidHash[r * kModels];
        eSolid* solid = hash != 0 ? eFindSolid(hash) : nullptr;
        // A region without a loaded part keeps a null source and no active zones. Its amounts
        // still take part in posing and in copying to followers.
        if (solid == nullptr) continue;
        solid->InitMorph();
        solid->mFlags |= SolidData::kFlagMorphed;
        mSourceSolidList[r] = solid;
        // Table record l belongs to zone l - 1, and record 0 is not a slider shape. Three loaded
        // targets therefore switch on zones 0, 1 and 2.
        if (const eMorphTarget* table = solid->GetMorphTargets())
            for (int l = 1; l <= 10; ++l)
                if (table[l].mSolid.Get() != nullptr) mFunctionalZones[r][l - 1] = 1;
    }
    // The rear bumper's last shape is the exhaust's: matching drives it, not a slider.
    mFunctionalZones[REGION_BUMPER_REAR][GetLastActiveZoneID(REGION_BUMPER_REAR)] = 0;
    Pose(ride);
}

// Poses against the current binding. A null ride counts as having no parts and no wide-body kit,
// so no slider splits and the normal families apply.
void AutoSculpt::Pose(RideInfo* ride) {
    // This and the exhaust matching write slider amounts, so both have to run before the loop
    // reads them.
    ManageWindTunnel();
    if (ride != nullptr) ManageExhaustMatching(ride);
    for (int r = 0; r < kNumRegions; ++r) {
        // Works on a copy, so splitting a slider leaves the stored amounts as the player set them
        // and the next pose starts from the same values.
        AutoSculptMorphState m(mRegions[r]);
        // Runs for regions without a bound part too, because the marks it writes also steer the
        // defaults, the zone count and the highlight.
        m.ManageComplexTarget(mRegions[r], r, ride);
        // Found again by name: since binding, the car pool may have been
        // compacted (the solid moved) or the car unloaded (the solid gone).
        if (mSourceSolidList[r] != nullptr) mSourceSolidList[r] = eFindSolid(mSolidHash[r * kModels]);
        if (eSolid* s = mSourceSolidList[r]) {
            if (eMorphTarget* table = s->GetMorphTargets()) {
                bool moved = false;
                // The weights as they are before this pose, kept so they can be put back if the
                // shapes cannot be blended.
                float drawn[11];
                for (int j = 1; j <= 10; ++j) {
                    drawn[j] = table[j].mWeight;
                    // Compares with the weight last applied, so skipped moves add up: from 0.5 a
                    // step to 0.505 is ignored, but a further step to 0.512 is applied.
                    if (std::fabs(m[j - 1] - table[j].mWeight) >= kRePoseStep) {
                        table[j].mWeight = m[j - 1];
                        moved = true;
                    }
                }
                if (moved) {
                    // The front end drops a car's shapes once it is built:
                    // weights the drawn part could not take stay unposed,
                    // so the next bind with the shapes loaded poses them.
                    if (!s->PoseMorph())
                        for (int j = 1; j <= 10; ++j) table[j].mWeight = drawn[j];
                    // Comes after the weights are settled, and runs after a refused blend too,
                    // when the table holds the old weights again.
                    s->PosePositionMarkers();
                }
            }
        }
        // Followers have higher numbers than their head, so they receive its amounts before the
        // loop gets to them and are posed in this same pass.
        PropagatePose(ride, r);
    }
}

void AutoSculpt::DoFastPose(RideInfo* ride) {
    if (mFastSculptEnabled && CarInFrontEnd()) Pose(ride);
}

// The result doubles as the column index into mRegionFamilyList.
AutoSculpt::AutoSculptFamilyType AutoSculpt::FamilyTypeOf(const RideInfo* ride) {
    return ride && ride->LastKitType() == KIT_TYPE_WIDEBODY ? FAMILY_TYPE_WIDEBODY : FAMILY_TYPE_NORMAL;
}

void AutoSculpt::PropagatePose(RideInfo* ride, int region) { CopyPoseValueToFamily(region, FamilyTypeOf(ride)); }

// Assigns the whole region object, so the changed flag travels with the amounts and CopyTo then
// includes the followers as well.
void AutoSculpt::CopyPoseValueToFamily(int region, AutoSculptFamilyType type) {
    if (!ValidRegion(region) || type < 0 || type > 1) return;
    for (int f = 0; f < kNumRegions; ++f)
        if (mRegionFamilyList[f][type] == region) mRegions[f] = mRegions[region];
}

void AutoSculpt::ManageWindTunnel() {
    if (!mWindTunnelEnabled) {
        DrawWindTunnel = 0;
        return;
    }
    const int zone = mHighlightZone;
    const float a = GetSculptZoneAmount(mHighlightRegion, zone);
    // The spoiler is previewed as a whole: all its amounts go to the first wind-tunnel region,
    // whichever zone is highlighted.
    if (mHighlightRegion == REGION_SPOILER) {
        mRegions[REGION_WINDTUNNEL_TYPE1] = mRegions[REGION_SPOILER];
        DrawWindTunnel = GetRenderWindTunnelSlotID(0);
        return;
    }
    if (zone < 0 || zone >= AutoSculpt::kNumZones) return; // no zone is highlighted: nothing to preview
    // Zone 3 goes to region 29 + 3 = 32. Zones 9 and 10 share region 38, though the slot id set
    // below differs between them.
    const int target = zone <= 8 ? REGION_WINDTUNNEL_TYPE1 + zone : REGION_WINDTUNNEL_TYPE10;
    // The preview region gets the one highlighted amount in all its zones, not a copy of the
    // edited region's amounts.
    for (int z = 0; z < AutoSculpt::kNumZones; ++z) mRegions[target].SetSculptZoneAmount(z, a);
    DrawWindTunnel = GetRenderWindTunnelSlotID(zone);
}

// Lets the exhaust's first slider drive the rear bumper's exhaust shape. It reads and writes the
// ride's own sculpt, which need not be the object this is called on.
void AutoSculpt::ManageExhaustMatching(RideInfo* ride) {
    const DBCarPart* exhaust = ride ? ride->GetPart(CARSLOTID_EXHAUST) : nullptr;
    if (exhaust == nullptr) return;
    const CarPartAttribute* a = exhaust->GetAttribute(kExhaustMatchKey);
    // Only the low byte counts, read as signed: 0x101 gives 1 and matches, while 0x100 gives 0 and
    // 0xFF gives -1, and neither matches.
    if (a == nullptr || s8(a->mValue & 0xFF) <= 0) return;
    AutoSculpt& sculpt = ride->GetAutoSculpt();
    // Binding switched off the bumper's highest zone, so the one after the last active zone is the
    // exhaust's. With three loaded targets, zones 0 and 1 stay active and the amount goes to zone
    // 2. With nothing bound it goes to zone 1.
    sculpt.SetSculptZoneAmount(REGION_BUMPER_REAR, GetLastActiveZoneID(REGION_BUMPER_REAR) + 1,
                               sculpt.GetSculptZoneAmount(REGION_EXHAUST, 0));
}

// Counts sliders rather than shapes: on a complex region two shapes share one slider, so ten
// loaded shapes count as nine.
int AutoSculpt::GetActiveZoneNum(int region) {
    if (!ValidRegion(region)) return 0;
    int n = 0;
    for (int z = 0; z < AutoSculpt::kNumZones; ++z) n += mFunctionalZones[region][z] != 0;
    return AutoSculptMorphState::mComplexTarget[region] ? n - 1 : n;
}

// The search stops above zone 0, so a result of 0 can mean that zone 0 is the last active one,
// that no zone is active, or that the region is out of range.
int AutoSculpt::GetLastActiveZoneID(int region) {
    if (!ValidRegion(region)) return 0;
    for (int z = 10; z >= 1; --z)
        if (mFunctionalZones[region][z]) return z;
    return 0;
}

void AutoSculpt::ResetActiveZones() { std::memset(mFunctionalZones, 0, sizeof mFunctionalZones); }

// Switching off hides the tunnel at once; switching on shows nothing until the next pose picks the
// slot.
void AutoSculpt::SetWindTunnelOnOff(bool on) {
    mWindTunnelEnabled = on;
    if (!on) DrawWindTunnel = 0;
}

void AutoSculpt::SetFastSculptOnOff(bool on) {
    mFastSculptEnabled = on;
    eWaitUntilRenderingDone(); // drawing may still read the shapes posing rewrites
}

// ---- blend amounts ----

AutoSculptMorphState::AutoSculptMorphState(const AutoSculptRegion& region) {
    for (int k = 0; k < kNumAmounts; ++k) mAmounts[k] = region.GetSculptZoneAmount(k);
}

void AutoSculptMorphState::ManageComplexTarget(const AutoSculptRegion& region, int r, const RideInfo* ride) {
    if (!ValidRegion(r)) return;
    bool complex = false;
    const DBCarPart* part = ride ? ride->GetPart(AutoSculpt::mRegionSlotList[r]) : nullptr;
    if (part != nullptr) {
        // Only the value 1 marks a part as complex; a part carrying 2 is posed like one without
        // the attribute.
        const CarPartAttribute* a = part->GetAttribute(kComplexTargetKey);
        complex = a != nullptr && a->mValue == 1;
    }
    // IsTuner answers false for every ride, so a hood stays plain even when its part carries the
    // value 1.
    if (r == AutoSculpt::REGION_HOOD && !IsTuner(ride)) complex = false;
    // Written for plain regions too, so a mark left by a previous part is cleared.
    mComplexTarget[r] = complex;
    if (!complex) return;
    // A complex region other than the wheels, spoiler and roof scoop stays marked but keeps its
    // amounts unsplit.
    if (IsWheel(r)) ConvertComplexTarget(region, r, MappingWheel, 5);
    else if (r == AutoSculpt::REGION_SPOILER) ConvertComplexTarget(region, r, MappingSpoilers, 5);
    else if (r == AutoSculpt::REGION_ROOFSCOOP) ConvertComplexTarget(region, r, MappingRoofScoop, 3);
}

void AutoSculptMorphState::ConvertComplexTarget(const AutoSculptRegion& region, int r, const int* table, int split) {
    // The split writes two neighbouring amounts, so split + 1 has to be a valid index as well.
    if (table == nullptr || split < 0 || split + 1 >= kNumAmounts) return;
    // Reads from the region, not from mAmounts, so no entry is overwritten before it is read and a
    // second call gives the same result.
    for (int i = 0; i < kNumAmounts; ++i) mAmounts[i] = region.GetSculptZoneAmount(table[i]);
    // Below the slider's middle the part moves toward one shape, above it toward the other.
    const float v = mAmounts[split];
    float first = 0.0f, second = 0.0f;
    // A slider at 0.25 gives first = 0.5 and second = 0; at 0.75 it gives first = 0 and second =
    // 0.5; at 0.5 both are 0. Values beyond the ends are held to full weight.
    if (v <= 0.5f) first = 1.0f - std::clamp(2.0f * v, 0.0f, 1.0f);
    else second = std::clamp(2.0f * (v - 0.5f), 0.0f, 1.0f);
    // The roof scoop has its pair the other way round: a slider at 1.0 gives amount 3 full weight
    // and amount 4 none.
    const bool reversed = r == AutoSculpt::REGION_ROOFSCOOP;
    mAmounts[split] = reversed ? second : first;
    mAmounts[split + 1] = reversed ? first : second;
}

// Converts a slider zone to the blend amount whose shape stands for it. Zones out of range pass
// through unchanged, and RenderHighlight limits the model index afterwards.
int AutoSculptMorphState::GetHighlightZone(int region, int zone) {
    if (!ValidRegion(region) || !mComplexTarget[region] || zone < 0 || zone >= kNumAmounts) return zone;
    if (IsWheel(region)) return HighLightTargetWheels[zone];
    if (region == AutoSculpt::REGION_SPOILER) return HighLightTargetSpoilers[zone];
    if (region == AutoSculpt::REGION_ROOFSCOOP) return HighLightTargetRoofScoop[zone];
    return zone;
}

// A split slider rests at 0.5, where neither of its shapes is applied. A default of 0 would give
// one of them full weight.
float AutoSculptMorphState::GetDefaultBlendAmnt(int region, int zone) {
    if (!ValidRegion(region) || !mComplexTarget[region]) return 0.0f;
    return SplitZone(region) >= 0 && zone == SplitZone(region) ? 0.5f : 0.0f;
}

// ---- the zone outline ----

namespace {

// The outline's strip of point pairs. A strip longer than the buffer is
// drawn in pieces: when the buffer fills, the quads so far are drawn and its
// last pair starts the next piece, so the outline stays unbroken.
class OutlineStrip {
public:
    OutlineStrip(View* view, TextureInfo* texture) : mView(view), mTexture(texture) {}
    // Each call adds one pair across the strip, and every pair after the first completes a quad.
    // The buffer size is even, so a pair is not broken up when it fills: 250 pairs are drawn as
    // 249 quads.
    void Add(const SculptOutlinePoint& a, const SculptOutlinePoint& b) {
        if (mCount + 2 > AutoSculptRender::kMaxOutlinePoints) {
            Flush();
            // Flush leaves mCount alone, so the last pair is still found at its end. Without
            // carrying it over, the quad between two pieces would be lost.
            mPoints[0] = mPoints[mCount - 2];
            mPoints[1] = mPoints[mCount - 1];
            mCount = 2;
        }
        mPoints[mCount++] = a;
        mPoints[mCount++] = b;
    }
    // Has to be called after the last pair: nothing else draws what is still in the buffer or adds
    // it to the quad count.
    void Finish() {
        Flush();
        mCount = 0;
    }
    int Quads() const { return mQuads; }

private:
    void Flush() {
        static constexpr float kUV[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        // A quad needs two pairs, so an empty strip or a single pair draws nothing.
        for (int k = 0; k < mCount - 2; k += 2) {
            // The second pair is taken in reverse so that the corners go round the quad; in
            // storage order its sides would cross. The texture's first axis then runs across the
            // strip and its second along it.
            const int corners[4] = {k, k + 1, k + 3, k + 2};
            ePoly poly;
            for (int c = 0; c < 4; ++c) {
                const SculptOutlinePoint& p = mPoints[corners[c]];
                poly.mCorners[c][0] = p.x;
                poly.mCorners[c][1] = p.y;
                poly.mCorners[c][2] = p.z - 0.002f; // just in front of the panel it outlines
                poly.mUV[c][0] = kUV[c][0];
                poly.mUV[c][1] = kUV[c][1];
                poly.mColours[c] = 0xFFFFFFFFu;
            }
            if (mView != nullptr) eViewPlatInterface::Render(mView, &poly, mTexture, 0);
            // Counted even without a view, so the result tells what was built.
            ++mQuads;
        }
    }

    View* mView;
    TextureInfo* mTexture;
    SculptOutlinePoint mPoints[AutoSculptRender::kMaxOutlinePoints];
    int mCount = 0;
    int mQuads = 0;
};

// Two ends at the same point give a zero vector, which avoids dividing by zero.
bVector2 Direction(const SculptOutlinePoint& from, const SculptOutlinePoint& to) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    return len > 0.0f ? bVector2(dx / len, dy / len) : bVector2(0.0f, 0.0f);
}

// Angles are 16-bit, with 0x4000 a quarter turn, so the cast wraps a negative angle to the
// matching positive one.
bVector2 Turned(const bVector2& d, int angle) {
    const float s = bSin(static_cast<unsigned short>(angle)), c = bCos(static_cast<unsigned short>(angle));
    return bVector2(d.x * c - d.y * s, d.x * s + d.y * c);
}

SculptOutlinePoint Offset(const SculptOutlinePoint& p, const bVector2& b, float sign) {
    return SculptOutlinePoint{p.x + sign * b.x, p.y + sign * b.y, p.z, 1.0f};
}

const u8* EdgeRecord(const eSolidSelectionSet& list, int i) {
    return reinterpret_cast<const u8*>(list.mBlock.Get()) + i * SolidData::kSelectionRecordSize;
}

// Borrowed pointers for one edge list, valid only while that list is being drawn.
struct EdgeContext {
    const bMatrix4* mMatrix;
    const View* mView;
    const eSolid* mShape;
    const eSolidSelectionSet* mList;
};

// Adds a pair at both ends of one edge. The two directions are opposite, so the offset is square
// to the edge. Used for a lone edge and for the ends of an open chain.
void CreateSingleEdge(const EdgeContext& c, int i, OutlineStrip& strip) {
    SculptOutlinePoint a, b;
    AutoSculptRender::CalcScreenPos(c.mMatrix, c.mView, c.mShape, EdgeRecord(*c.mList, i), &a, &b);
    const bVector2 off = AutoSculptRender::CalcBisector(Direction(b, a), Direction(a, b));
    strip.Add(Offset(a, off, 1.0f), Offset(a, off, -1.0f));
    strip.Add(Offset(b, off, 1.0f), Offset(b, off, -1.0f));
}

// Adds one pair at each joint between edge i and the next, for i from `from` up to but not
// including `to`. The records must be in chain order, as the pair sits at the end of edge i. The
// modulo lets a closed loop run past its last edge.
void CreateMultiplEdge(const EdgeContext& c, int from, int to, OutlineStrip& strip) {
    const int count = c.mList->mNumRecords;
    for (int i = from; i < to; ++i) {
        SculptOutlinePoint a0, a1, b0, b1;
        AutoSculptRender::CalcScreenPos(c.mMatrix, c.mView, c.mShape, EdgeRecord(*c.mList, i % count), &a0, &a1);
        AutoSculptRender::CalcScreenPos(c.mMatrix, c.mView, c.mShape, EdgeRecord(*c.mList, (i + 1) % count), &b0, &b1);
        // Both directions point away from the joint, as CalcBisector expects; a straight run gives
        // opposite vectors.
        const bVector2 off = AutoSculptRender::CalcBisector(Direction(a1, a0), Direction(b0, b1));
        strip.Add(Offset(a1, off, 1.0f), Offset(a1, off, -1.0f));
    }
}

} // namespace

// Does nothing when already set up. After another car is bound, DeInit and then Init are needed
// for the new names to be picked up.
void AutoSculptRender::Init(CarRenderInfo* info) {
    if (mInitialised) return;
    mCarRenderInfo = info;
    mView = &View::sViews[EVIEW_PLAYER1];
    mSelectionTexture = GetTextureInfo(bStringHash("AS_SELECT_ANIM001"), true, false);
    std::memcpy(mModelHashes, AutoSculpt::mSolidHash, sizeof mModelHashes);
    mInitialised = 1;
}

eSolid* AutoSculptRender::GetSolid(int region, int index) const {
    if (!ValidRegion(region) || index < 0 || index >= kModels) return nullptr;
    const u32 hash = mModelHashes[region * kModels + index];
    return hash != 0 ? eFindSolid(hash) : nullptr;
}

void AutoSculptRender::DeInit() {
    mInitialised = 0;
    mCarRenderInfo = nullptr;
}

// Draws into the view chosen by Init; the view passed in is not used.
void AutoSculptRender::RenderHighlight(View*, const bMatrix4* body, CarRenderInfo* info) {
    mHighlightEnabled = AutoSculpt::mHighlightEnabled;
    mHighlightRegion = AutoSculpt::mHighlightRegion;
    mHighlightRenderAllEnabled = AutoSculpt::mHighlightRenderAllEnabled;
    const int region = mHighlightRegion;
    if (!mHighlightEnabled || !ValidRegion(region) || body == nullptr) return;
    mHighlightZone = AutoSculptMorphState::GetHighlightZone(region, AutoSculpt::mHighlightZone);
    const eSolid* drawn = GetSolid(region, 0);
    if (drawn == nullptr || drawn->mPlatInfo.Get() == nullptr) return;
    // Models 0 and 1 are the drawn part and its base, so amount 0 is model 2. Wheel zone 6 becomes
    // amount 7 and so model 9.
    int first = mHighlightZone + 2, last = mHighlightZone + 2;
    if (region == AutoSculpt::REGION_HOOD && mHighlightRenderAllEnabled) first = 2, last = kModels - 1;
    // The edge lists come from the target, but their vertices are read from the base's blended
    // shape, so the outline follows the current sculpt.
    const eSolid* shape = GetSolid(region, 1);
    // The limits turn a bad zone into an empty loop: zone -1 would run from 2 to 1, and amount 10
    // from 12 to 11.
    for (int index = std::max(first, 2); index <= std::min(last, kModels - 1); ++index) {
        const eSolid* solid = GetSolid(region, index);
        const eSolidSelectionHeader* set = solid ? solid->mSelection.Get() : nullptr;
        if (set == nullptr) continue;
        // The render state keeps no separate matrices for the wheels, spoiler,
        // roof scoop or exhaust tips: their outlines sit on the body.
        RenderSelectionSet(mView, body, info, shape, set);
    }
}

int AutoSculptRender::RenderSelectionSet(View* view, const bMatrix4* matrix, CarRenderInfo*, const eSolid* shape,
                                         const eSolidSelectionHeader* set) {
    return RenderEdgeLists(view, matrix, shape, set, 0xFFFFFFFFu, 2.5f);
}

int AutoSculptRender::RenderEdgeLists(View* view, const bMatrix4* matrix, const eSolid* shape,
                                      const eSolidSelectionHeader* set, unsigned, float) {
    if (set == nullptr || shape == nullptr || matrix == nullptr) return 0;
    const eSolidSelectionSet* lists = set->mSets.Get();
    if (lists == nullptr) return 0;
    int quads = 0;
    for (int l = 0; l < set->mNumSets; ++l) {
        const eSolidSelectionSet& list = lists[l];
        const int count = list.mNumRecords;
        if (count == 0 || list.mBlock.Get() == nullptr) continue;
        const EdgeContext c{matrix, view, shape, &list};
        // Each list has its own strip, so separate outlines are not joined to each other.
        OutlineStrip strip(view, mSelectionTexture);
        if (count == 1) {
            CreateSingleEdge(c, 0, strip);
        } else if (list.mWord0 & 1) {
            // Takes one joint more than there are edges: 300 edges give 301 pairs and so 300
            // quads.
            CreateMultiplEdge(c, 0, count + 1, strip); // round to the first joint again: closed
        } else {
            // An open chain gets a full edge at each end with its joints between. Three edges give
            // 2 + 2 + 2 pairs, which is 5 quads.
            CreateSingleEdge(c, 0, strip);
            CreateMultiplEdge(c, 0, count - 1, strip);
            CreateSingleEdge(c, count - 1, strip);
        }
        strip.Finish();
        quads += strip.Quads();
    }
    return quads;
}

// Finds both ends of an edge on the blended shape, then takes them through the body matrix to the
// world and on to the screen.
void AutoSculptRender::CalcScreenPos(const bMatrix4* matrix, const View* view, const eSolid* shape, const u8* edge,
                                     SculptOutlinePoint* a, SculptOutlinePoint* b) {
    u16 ends[2];
    // The record starts with the two 16-bit vertex numbers; copying them avoids a misaligned read
    // from the byte block.
    std::memcpy(ends, edge, sizeof ends);
    const int meshes[2] = {edge[9], edge[8]}; // end A's mesh is the record's last byte
    SculptOutlinePoint* out[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        eMorphVertex v;
        eSolidPlatInterface::ReadMorphedVertex(shape, meshes[i], ends[i], &v);
        const bVector3 local(v.mPosition[0], v.mPosition[1], v.mPosition[2]);
        bVector3 world, screen;
        eMulVector(&world, matrix, &local);
        // Without a view (none set up yet) the strip is built but not drawn.
        if (view != nullptr && view->mPlatInfo != nullptr) eViewPlatInterface::GetScreenPosition(view, &screen, &world);
        else screen = world;
        *out[i] = SculptOutlinePoint{screen.x, screen.y, screen.z, 1.0f};
    }
}

bVector2 AutoSculptRender::CalcBisector(const bVector2& d1, const bVector2& d2) {
    const float c = d1.x * d2.x + d1.y * d2.y;
    // Rounding can push the dot product slightly past 1, so it is clamped first. The cast makes
    // arcsines of negative values negative again.
    const int asinC = static_cast<s16>(bASin(std::clamp(c, -1.0f, 1.0f)));
    // A quarter turn minus the arcsine is the angle between the directions. Opposite directions
    // give 0x8000, so half is 0x4000, a right angle.
    const int half = (0x4000 - asinC) / 2;
    const bVector2 u = Turned(d1, half), w = Turned(d1, -half);
    // Depending on which way d2 lies, takes d1 turned forward or the reverse of d1 turned back.
    // Both lie on the same side of d1, so the strip does not twist where the outline bends the
    // other way.
    const bVector2 b = u.x * d2.x + u.y * d2.y >= c ? u : bVector2(-w.x, -w.y);
    // The cosine a quarter turn on is minus the sine of half, so sharper joints reach further: 2.5
    // on a straight run and about 3.54 at a right angle. The small addend keeps a full fold from
    // dividing by zero, and the limit then gives 10.
    const float length = std::min(2.5f / std::fabs(bCos(static_cast<unsigned short>(half + 0x4000)) + 0.0001f), 10.0f);
    return bVector2(b.x * length, b.y * length);
}

// ---- the car loader's call ----

namespace {
// The constructor of the static object below installs the hook during start-up, so the loader can
// pose a car through gCarBuildHooks.
struct InstallSculptHooks {
    InstallSculptHooks() {
        gCarBuildHooks.mPose = [](RideInfo* ride, const u32* hashes, int n) {
            // A negative count becomes 0, since converting it to unsigned would make it huge. A
            // null ride leaves the current binding as it is.
            if (ride != nullptr) ride->GetAutoSculpt().Pose(hashes, n > 0 ? unsigned(n) : 0u, ride);
        };
    }
} sInstallSculptHooks;
} // namespace
