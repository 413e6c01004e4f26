// The road network writer and the sample circuit's roads.
#include "tools/track/road_network_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace kltools {

namespace {

// Turns a description of roads into fixed-size network records, and builds such a description for
// the sample circuit. CircuitRoadNetwork lays out profiles, nodes, roads and segments;
// BuildRoadNetworkRecords checks and quantises them; RoadNetworkGroup packs the records into
// tagged tables, and AddRoadSegmentsToGrid enters the segments in the collision grid's cells. The
// records refer to one another by index, so the order in which items are appended is part of the
// result.
struct V3 {
    float x, y, z;
};
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 Mul(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Len(V3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
V3 Unit(V3 a) {
    const float l = Len(a);
    // A zero vector stays zero, so coincident nodes produce no division by zero.
    return l > 0.0f ? Mul(a, 1.0f / l) : V3{0, 0, 0};
}
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The control points c0 and c1 are positions, not offsets from the ends.
V3 Bezier(V3 p0, V3 c0, V3 c1, V3 p1, float t) {
    const float u = 1.0f - t;
    return Add(Add(Mul(p0, u * u * u), Mul(c0, 3 * t * u * u)), Add(Mul(c1, 3 * t * t * u), Mul(p1, t * t * t)));
}

// Both bounds are inclusive, and a NaN fails the comparison too. Callers test before narrowing to
// a record's field, since a cast would wrap silently. The error string is written without a null
// test, so it must be supplied.
bool Fits(double v, double lo, double hi, const std::string& what, std::string* error) {
    if (v >= lo && v <= hi) return true;
    *error = what + " (" + std::to_string(v) + ") does not fit its field";
    return false;
}

// Maps -1..1 onto -127..127, so 0.5 becomes 64. The clamp absorbs a component that rounding pushed
// just past 1 and keeps the range symmetric.
int8_t Quantise(float d) { return int8_t(std::clamp(std::lround(d * 127.0f), -127L, 127L)); }

// Copies the records' memory as it stands, so T must be trivially copyable and its layout is the
// stored layout.
template <class T>
UDataSpec Table(uint32_t tag, const std::vector<T>& records) {
    UDataSpec d;
    d.mTag = tag;
    d.mCount = uint32_t(records.size());
    d.mBytes.resize(records.size() * sizeof(T));
    if (!records.empty()) std::memcpy(d.mBytes.data(), records.data(), d.mBytes.size());
    return d;
}

} // namespace

// Builds profiles, nodes, segments and roads in that order: segments enter themselves in nodes
// already emitted, and roads need the lengths their segments add up. It stops at the first value
// that doesn't fit, leaving out partly filled; the header is set last, so it is filled only on
// success.
bool BuildRoadNetworkRecords(const RoadNetworkDesc& desc, RoadNetworkRecords* out, std::string* error) {
    *out = RoadNetworkRecords();
    if (!Fits(double(desc.mSegments.size()), 0, RoadFormat::kMaxSegments, "segment count", error) ||
        !Fits(double(desc.mNodes.size()), 0, 32767, "node count", error) ||
        !Fits(double(desc.mProfiles.size()), 0, 32767, "profile count", error) ||
        !Fits(double(desc.mRoads.size()), 0, 32767, "road count", error))
        return false;
    for (size_t i = 0; i < desc.mProfiles.size(); ++i) {
        const RoadProfileDesc& p = desc.mProfiles[i];
        const std::string name = "profile " + std::to_string(i);
        if (!Fits(double(p.mLanes.size()), 0, RoadFormat::kMaxLanes, name + " lane count", error) ||
            !Fits(p.mBackwardLanes, 0, double(p.mLanes.size()), name + " backward lanes", error))
            return false;
        WRoadProfile r{};
        r.mNumLanes = uint8_t(p.mLanes.size());
        r.mMiddleZone = uint8_t(p.mBackwardLanes);
        for (size_t k = 0; k < p.mLanes.size(); ++k) {
            const long width = std::lround(p.mLanes[k].mWidth / RoadFormat::kLaneUnit);
            const long offset = std::lround(p.mLanes[k].mOffset / RoadFormat::kLaneUnit);
            // These are the limits of a signed 14-bit number, checked after rounding to lane units
            // and before the values are packed into the lane word.
            if (!Fits(double(width), -8192, 8191, name + " lane width", error) ||
                !Fits(double(offset), -8192, 8191, name + " lane offset", error))
                return false;
            r.mLanes[k] = RoadFormat::MakeLaneWord(p.mLanes[k].mType, int(width), int(offset));
        }
        out->mProfiles.push_back(r);
    }
    for (size_t i = 0; i < desc.mNodes.size(); ++i) {
        const RoadNodeDesc& n = desc.mNodes[i];
        // A profile of -1 passes and is stored as such. With no profiles the upper bound is also
        // -1, so nothing else is accepted.
        if (!Fits(n.mProfile, -1, double(desc.mProfiles.size()) - 1, "node " + std::to_string(i) + " profile", error))
            return false;
        WRoadNode r{};
        r.mPosition[0] = n.mX, r.mPosition[1] = n.mY, r.mPosition[2] = n.mZ;
        r.mIndex = int16_t(i);
        r.mProfileIndex = int16_t(n.mProfile);
        out->mNodes.push_back(r);
    }
    // Road lengths are summed unrounded and converted once per road, so the segments' rounding
    // errors don't pile up.
    std::vector<double> roadLength(desc.mRoads.size(), 0.0);
    for (size_t i = 0; i < desc.mSegments.size(); ++i) {
        const RoadSegmentDesc& s = desc.mSegments[i];
        const std::string name = "segment " + std::to_string(i);
        // With no nodes this is -1 and both node checks fail, which keeps the indexing below in
        // range.
        const double lastNode = double(desc.mNodes.size()) - 1;
        if (!Fits(s.mNode0, 0, lastNode, name + " node 0", error) || !Fits(s.mNode1, 0, lastNode, name + " node 1", error) ||
            !Fits(s.mRoad, -1, double(desc.mRoads.size()) - 1, name + " road", error))
            return false;
        const RoadNodeDesc& a = desc.mNodes[size_t(s.mNode0)];
        const RoadNodeDesc& b = desc.mNodes[size_t(s.mNode1)];
        const V3 p0{a.mX, a.mY, a.mZ}, p1{b.mX, b.mY, b.mZ};
        const V3 chord = Sub(p1, p0);
        const float chordLength = Len(chord);
        V3 startDir{s.mStartDir[0], s.mStartDir[1], s.mStartDir[2]};
        V3 endDir{s.mEndDir[0], s.mEndDir[1], s.mEndDir[2]};
        // A zero direction means "along the chord". The end direction points from node 1 back into
        // the segment, hence the negated chord.
        if (Len(startDir) == 0.0f) startDir = Unit(chord);
        if (Len(endDir) == 0.0f) endDir = Unit(Mul(chord, -1.0f));
        startDir = Unit(startDir);
        endDir = Unit(endDir);
        // A negative control length asks for the default, a third of the chord, which on a
        // straight segment makes the Bezier advance evenly. An explicit 0 is kept.
        const float startControl = s.mStartControl >= 0.0f ? s.mStartControl : chordLength / 3.0f;
        const float endControl = s.mEndControl >= 0.0f ? s.mEndControl : chordLength / 3.0f;
        WRoadSegment r{};
        r.mNodeIndex[0] = uint16_t(s.mNode0);
        r.mNodeIndex[1] = uint16_t(s.mNode1);
        r.mRoadIndex = int16_t(s.mRoad);
        r.mIndex = int16_t(i);
        r.mFlags = s.mFlags;
        for (int k = 0; k < 3; ++k) {
            r.mStartControl[k] = Quantise((&startDir.x)[k]);
            r.mEndControl[k] = Quantise((&endDir.x)[k]);
        }
        const long startUnits = std::lround(startControl / RoadFormat::kControlLengthUnit);
        const long endUnits = std::lround(endControl / RoadFormat::kControlLengthUnit);
        if (!Fits(double(startUnits), 0, 65535, name + " start control length", error) ||
            !Fits(double(endUnits), 0, 65535, name + " end control length", error))
            return false;
        r.mStartControlLength = uint16_t(startUnits);
        r.mEndControlLength = uint16_t(endUnits);
        // A segment whose ends leave along its chord is drawn as the line it is.
        const V3 u = Unit(chord);
        // The tolerance allows about a quarter of a degree at either end. For coincident nodes u
        // is zero, both dot products are 0 and the segment counts as curved, so a loop's length
        // comes from its controls and not from its zero chord.
        const bool curved = Dot(startDir, u) < 0.99999f || Dot(endDir, Mul(u, -1.0f)) < 0.99999f;
        // The flag is decided here in both directions; a curved bit set in the description is
        // overwritten.
        if (curved) r.mFlags |= RoadFormat::kCurved;
        else r.mFlags &= uint16_t(~RoadFormat::kCurved);
        double length = chordLength;
        if (curved) {
            // The curve as the runtime builds it from the quantised controls.
            WRoadSegment q = r;
            // Undoes Quantise, so the measured length belongs to the stored controls and not to
            // the slightly different authored ones.
            auto dir = [](const int8_t d[3]) { return V3{d[0] / 127.0f, d[1] / 127.0f, d[2] / 127.0f}; };
            const V3 c0 = Add(p0, Mul(dir(q.mStartControl), q.mStartControlLength * RoadFormat::kControlLengthUnit));
            const V3 c1 = Add(p1, Mul(dir(q.mEndControl), q.mEndControlLength * RoadFormat::kControlLengthUnit));
            length = 0.0;
            V3 last = p0;
            // Adds up 256 short chords. The sum can only fall a little short of the true arc
            // length.
            for (int k = 1; k <= 256; ++k) {
                const V3 at = Bezier(p0, c0, c1, p1, float(k) / 256.0f);
                length += Len(Sub(at, last));
                last = at;
            }
        }
        const long lengthUnits = std::lround(length / RoadFormat::kSegmentLengthUnit);
        if (!Fits(double(lengthUnits), 0, 65535, name + " length", error)) return false;
        r.mLength = uint16_t(lengthUnits);
        // Segments with road -1, such as the sample's connectors, add to no road's length.
        if (s.mRoad >= 0) roadLength[size_t(s.mRoad)] += length;
        out->mSegments.push_back(r);
        for (int end = 0; end < 2; ++end) {
            WRoadNode& n = out->mNodes[r.mNodeIndex[end]];
            // A segment that starts and ends at the same node is entered there once, not twice.
            if (end == 1 && s.mNode1 == s.mNode0) break;
            // Tested before the append below, because the node's segment list has a fixed size.
            if (!Fits(n.mNumSegments + 1, 0, RoadFormat::kMaxNodeSegments, "segments at node " + std::to_string(n.mIndex),
                      error))
                return false;
            // A node lists its segments in ascending index order, since segments are handled in
            // that order.
            n.mSegmentIndex[n.mNumSegments++] = uint16_t(i);
        }
    }
    for (size_t i = 0; i < desc.mRoads.size(); ++i) {
        const long units = std::lround(roadLength[i] / RoadFormat::kRoadLengthUnit);
        if (!Fits(double(units), 0, 65535, "road " + std::to_string(i) + " length", error)) return false;
        WRoad r{};
        r.mRaceDistanceScale = 256;
        r.mLength = uint16_t(units);
        r.mShortcut = RoadFormat::kNoShortcut;
        r.mSpeechId = desc.mRoads[i].mSpeechId;
        out->mRoads.push_back(r);
    }
    // The counts come from the tables just built; only the intersection count is taken over from
    // the description unchecked.
    out->mHeader = WRoadNetworkHeader{uint16_t(out->mProfiles.size()), uint16_t(out->mNodes.size()),
                                      uint16_t(out->mSegments.size()), desc.mIntersections, uint16_t(out->mRoads.size())};
    return true;
}

UGroupSpec RoadNetworkGroup(const RoadNetworkRecords& records) {
    UGroupSpec g;
    g.mTag = RoadFormat::kTagGroup;
    UDataSpec header;
    header.mTag = RoadFormat::kTagHeader;
    header.mCount = 1;
    header.mBytes.resize(sizeof records.mHeader);
    std::memcpy(header.mBytes.data(), &records.mHeader, sizeof records.mHeader);
    // The header goes in first and is present even for an empty network, where it is the group's
    // only entry.
    g.mData.push_back(header);
    // An empty table is left out, as the runtime expects of a count of 0.
    auto add = [&g](UDataSpec d) {
        if (d.mCount != 0) g.mData.push_back(std::move(d));
    };
    add(Table(RoadFormat::kTagProfiles, records.mProfiles));
    add(Table(RoadFormat::kTagNodes, records.mNodes));
    add(Table(RoadFormat::kTagSegments, records.mSegments));
    add(Table(RoadFormat::kTagRoads, records.mRoads));
    return g;
}

// ---- the sample circuit -----------------------------------------------------------------

namespace {

// These are indices into the centreline points. They serve as node and segment indices as well,
// because node i is point i and segment i starts there.
constexpr int kSpurPoint = kCircuitRoadJunctions.mSpur, kShortcutStartPoint = kCircuitRoadJunctions.mShortcutStart,
              kShortcutEndPoint = kCircuitRoadJunctions.mShortcutEnd,
              kServiceStartPoint = kCircuitRoadJunctions.mServiceStart,
              kServiceEndPoint = kCircuitRoadJunctions.mServiceEnd;

RoadProfileDesc FourLanes(float width) {
    // A 16 m road gets four 4 m lanes with offsets of 6, 2, 2 and 6 m. Offsets are distances from
    // the middle without a sign; the first two lanes are the backward ones.
    const float lane = width / 4.0f;
    RoadProfileDesc p;
    p.mBackwardLanes = 2;
    p.mLanes = {{1, lane, 1.5f * lane}, {1, lane, 0.5f * lane}, {1, lane, 0.5f * lane}, {1, lane, 1.5f * lane}};
    return p;
}

} // namespace

// The loop's nodes and segments are appended before any branch, so index i means centreline point
// i throughout. The points must therefore reach past the junction and side-route indices used
// below. Fewer than three points give an empty description.
RoadNetworkDesc CircuitRoadNetwork(const std::vector<CircuitPoint>& points, bool sideRoute) {
    RoadNetworkDesc d;
    const int n = int(points.size());
    if (n < 3) return d;
    // Profiles of the described widths, one per width met along the loop.
    std::map<float, int> profileOfWidth;
    // Widths are matched exactly, so two points share a profile only if their floats are equal.
    // Profiles are numbered in the order the widths are first met.
    for (const CircuitPoint& p : points)
        if (!profileOfWidth.count(p.mWidth)) {
            profileOfWidth[p.mWidth] = int(d.mProfiles.size());
            d.mProfiles.push_back(FourLanes(p.mWidth));
        }
    const int shortcutProfile = int(d.mProfiles.size());
    // Each lane is type, width and offset, and the number after the lanes counts the backward
    // ones: here one 4 m lane each way.
    d.mProfiles.push_back(RoadProfileDesc{{{1, 4.0f, 2.0f}, {1, 4.0f, 2.0f}}, 1});
    const int spurProfile = int(d.mProfiles.size());
    d.mProfiles.push_back(RoadProfileDesc{{{2, 2.5f, 4.25f}, {1, 3.0f, 1.5f}, {1, 3.0f, 1.5f}, {2, 2.5f, 4.25f}}, 2});
    const int serviceProfile = int(d.mProfiles.size());
    // One lane centred on the road's line and none backward, to go with the one-way service road.
    d.mProfiles.push_back(RoadProfileDesc{{{1, 4.0f, 0.0f}}, 0});

    // Wraps in both directions: with 40 points, -1 gives point 39 and 41 gives point 1.
    auto at = [&](int i) {
        const CircuitPoint& p = points[size_t((i % n + n) % n)];
        return V3{p.mX, p.mHeight, p.mZ};
    };
    for (int i = 0; i < n; ++i)
        d.mNodes.push_back(RoadNodeDesc{points[size_t(i)].mX, points[size_t(i)].mHeight, points[size_t(i)].mZ,
                                        profileOfWidth[points[size_t(i)].mWidth]});

    // The loop: one road per stretch between junctions, each segment leaving
    // and entering along the centreline's tangent.
    const int junctions[] = {kSpurPoint, kShortcutStartPoint, kShortcutEndPoint, kServiceStartPoint, kServiceEndPoint};
    const int numJunctions = int(std::size(junctions));
    // Scanning down from the last junction needs the list in ascending order. With junctions at 4,
    // 10 and 20, segment 12 gets road 1, while segment 2 lies before the first junction and gets
    // road 2, the last.
    auto roadOf = [&](int segment) {
        for (int r = numJunctions - 1; r >= 0; --r)
            if (segment >= junctions[r]) return r;
        return numJunctions - 1; // past the last junction round to the first
    };
    for (int r = 0; r < numJunctions; ++r) d.mRoads.push_back(RoadDesc{uint16_t(r + 1)});
    for (int i = 0; i < n; ++i) {
        RoadSegmentDesc s;
        s.mNode0 = i;
        s.mNode1 = (i + 1) % n;
        s.mRoad = roadOf(i);
        // The tangent at a point runs from its predecessor to its successor. Segment i's end
        // tangent is computed from the same points as segment i + 1's start tangent, so neighbours
        // meet without a kink.
        const V3 t0 = Unit(Sub(at(i + 1), at(i - 1)));
        const V3 t1 = Unit(Sub(at(i + 2), at(i)));
        const float chord = Len(Sub(at(i + 1), at(i)));
        s.mStartDir[0] = t0.x, s.mStartDir[1] = t0.y, s.mStartDir[2] = t0.z;
        // Negated because an end direction points back into its own segment.
        s.mEndDir[0] = -t1.x, s.mEndDir[1] = -t1.y, s.mEndDir[2] = -t1.z;
        s.mStartControl = s.mEndControl = chord / 3.0f;
        d.mSegments.push_back(s);
    }

    // A branch: a connector from the loop's node to the first node, straight
    // pieces of one road between its nodes, and optionally a connector back.
    auto addNode = [&](float x, float z, int profile) {
        // Branch nodes lie at height 0, unlike the loop's nodes, which take their point's height.
        d.mNodes.push_back(RoadNodeDesc{x, 0.0f, z, profile});
        return int(d.mNodes.size()) - 1;
    };
    auto addSegment = [&](int a, int b, int road, uint16_t flags) {
        RoadSegmentDesc s;
        s.mNode0 = a;
        s.mNode1 = b;
        s.mRoad = road;
        s.mFlags = flags;
        d.mSegments.push_back(s);
    };

    // The shortcut across the infield, from the first straight to the back straight.
    {
        const int road = int(d.mRoads.size());
        d.mRoads.push_back(RoadDesc{uint16_t(road + 1)});
        const V3 a = at(kShortcutStartPoint), b = at(kShortcutEndPoint);
        constexpr int kPieces = 8;
        std::vector<int> nodes;
        for (int k = 0; k <= kPieces; ++k) {
            // Spaces nine nodes from 10 m after the start to 10 m before the end, measured along
            // x. With the ends 100 m apart in x, f runs from 0.1 to 0.9 in steps of 0.1. The end
            // must lie more than 20 m further along x, or the nodes would run backwards.
            const float f = 10.0f / (b.x - a.x) + (1.0f - 20.0f / (b.x - a.x)) * float(k) / kPieces;
            nodes.push_back(addNode(a.x + f * (b.x - a.x), a.z + f * (b.z - a.z), shortcutProfile));
        }
        // Connectors have road -1: they join a branch's own end node to the loop's node without
        // belonging to either road.
        addSegment(kShortcutStartPoint, nodes.front(), -1, RoadFormat::kConnector);
        // Only the first and last of the eight pieces are marked as branch ends.
        for (int k = 0; k < kPieces; ++k)
            addSegment(nodes[size_t(k)], nodes[size_t(k) + 1], road,
                       (k == 0 || k == kPieces - 1) ? uint16_t(RoadFormat::kBranchEnd) : uint16_t(0));
        addSegment(nodes.back(), kShortcutEndPoint, -1, RoadFormat::kConnector);
    }
    // A dead-end spur off the first straight's left side.
    {
        const int road = int(d.mRoads.size());
        d.mRoads.push_back(RoadDesc{uint16_t(road + 1)});
        const V3 a = at(kSpurPoint);
        const int s0 = addNode(a.x - 10.0f, a.z, spurProfile);
        const int s1 = addNode(a.x - 25.0f, a.z, spurProfile);
        const int s2 = addNode(a.x - kCircuitSpur.mEnd, a.z, spurProfile);
        // The sole link to the loop; s2 gets no connector, which makes the spur a dead end.
        addSegment(kSpurPoint, s0, -1, RoadFormat::kConnector);
        addSegment(s0, s1, road, 0);
        addSegment(s1, s2, road, 0);
    }
    // A one-way service road outside the back straight, the way the race runs.
    {
        const int road = int(d.mRoads.size());
        d.mRoads.push_back(RoadDesc{uint16_t(road + 1)});
        const V3 a = at(kServiceStartPoint), b = at(kServiceEndPoint);
        // The z offsets draw both ends in towards each other only if the start has the larger z.
        // The middle node stands 6 m further out, so the road bows slightly.
        const int v0 = addNode(a.x + 14.0f, a.z - 10.0f, serviceProfile);
        const int v1 = addNode(a.x + 20.0f, 0.5f * (a.z + b.z), serviceProfile);
        const int v2 = addNode(b.x + 14.0f, b.z + 10.0f, serviceProfile);
        const uint16_t oneWay = RoadFormat::kOneWay;
        // Node order gives the direction of travel, so each piece, connectors included, is added
        // from start to end.
        addSegment(kServiceStartPoint, v0, -1, RoadFormat::kConnector | oneWay);
        addSegment(v0, v1, road, oneWay);
        addSegment(v1, v2, road, oneWay);
        addSegment(v2, kServiceEndPoint, -1, RoadFormat::kConnector | oneWay);
    }
    // The rejoin must come before the shortcut's end, because the stretch between them is given a
    // road of its own below.
    if (sideRoute && kCircuitSideRoute.mRejoin < kShortcutEndPoint) {
        const int leave = kCircuitSideRoute.mLeave, rejoin = kCircuitSideRoute.mRejoin;
        const float lead = kCircuitSideRoute.mLead;
        // The side route and the rest of the bend each get a road of their
        // own, so that the route search tells the stretches apart.
        const int side = int(d.mRoads.size());
        d.mRoads.push_back(RoadDesc{uint16_t(side + 1)});
        const int rest = int(d.mRoads.size());
        d.mRoads.push_back(RoadDesc{uint16_t(rest + 1)});
        // Relabels loop segments already in the list. Their road lengths follow by themselves, as
        // they are summed later from each segment's road.
        for (int i = rejoin; i < kShortcutEndPoint; ++i) d.mSegments[size_t(i)].mRoad = rest;
        // The side route runs from a lead along the loop's tangent past the
        // junction to a lead before the other: its ends, like the shortcut's,
        // are junctions of their own, joined across connectors.
        const V3 a = at(leave), b = at(rejoin);
        const V3 ta = Unit(Sub(at(leave + 1), at(leave - 1))), tb = Unit(Sub(at(rejoin + 1), at(rejoin - 1)));
        const V3 fa{a.x + lead * ta.x, a.y, a.z + lead * ta.z}, fb{b.x - lead * tb.x, b.y, b.z - lead * tb.z};
        // The new end nodes reuse the profile of the loop point they stand in for, so the lanes
        // match across the short connector.
        const int first = addNode(fa.x, fa.z, profileOfWidth[points[size_t(leave)].mWidth]);
        const int last = addNode(fb.x, fb.z, profileOfWidth[points[size_t(rejoin)].mWidth]);
        // Moves the loop segment's start off the junction node; a connector added below bridges
        // the gap. The references s0 and s1 are used only before the next addSegment, which could
        // reallocate the vector and leave them dangling.
        RoadSegmentDesc& s0 = d.mSegments[size_t(leave)];
        s0.mNode0 = first;
        // The segment is now shorter, so its control lengths are set again to a third of the new
        // chord; its end directions stay as they were.
        s0.mStartControl = s0.mEndControl = Len(Sub(at(leave + 1), fa)) / 3.0f;
        RoadSegmentDesc& s1 = d.mSegments[size_t(rejoin - 1)];
        s1.mNode1 = last;
        s1.mStartControl = s1.mEndControl = Len(Sub(fb, at(rejoin - 1))) / 3.0f;
        const uint16_t sideEnd = RoadFormat::kSideRoute | RoadFormat::kBranchEnd;
        // Takes the whole stretch from leave up to rejoin out of its former road. The side-route
        // bits are added to the flags already there.
        for (int i = leave; i < rejoin; ++i) {
            d.mSegments[size_t(i)].mRoad = side;
            d.mSegments[size_t(i)].mFlags |= (i == leave || i == rejoin - 1) ? sideEnd : uint16_t(RoadFormat::kSideRoute);
        }
        // The shortcut along the chord, a lead in from each end.
        const int cut = int(d.mRoads.size());
        d.mRoads.push_back(RoadDesc{uint16_t(cut + 1)});
        const V3 c = Unit(Sub(b, a));
        const float chord = Len(Sub(b, a));
        const int j0 = addNode(a.x + lead * c.x, a.z + lead * c.z, shortcutProfile);
        const int j1 = addNode(a.x + 0.5f * chord * c.x, a.z + 0.5f * chord * c.z, shortcutProfile);
        const int j2 = addNode(b.x - lead * c.x, b.z - lead * c.z, shortcutProfile);
        // Each junction becomes a triangle of connectors. At the leaving end they join the loop
        // node to the side route, the loop node to the cut, and the cut to the side route; the
        // rejoining end mirrors this. The last pair lets a route change between the two branches
        // without passing through the loop node.
        addSegment(leave, first, -1, RoadFormat::kConnector);
        addSegment(leave, j0, -1, RoadFormat::kConnector);
        addSegment(j0, j1, cut, RoadFormat::kBranchEnd);
        addSegment(j1, j2, cut, RoadFormat::kBranchEnd);
        addSegment(j2, rejoin, -1, RoadFormat::kConnector);
        addSegment(last, rejoin, -1, RoadFormat::kConnector);
        addSegment(j0, first, -1, RoadFormat::kConnector);
        addSegment(j2, last, -1, RoadFormat::kConnector);
    }
    return d;
}

// Expects records from a successful build, since node indices are used unchecked. Cells are chosen
// from x and z alone; height plays no part.
void AddRoadSegmentsToGrid(const GridMapSpec& map, const RoadNetworkRecords& records, std::vector<GridNodeSpec>& nodes) {
    for (const WRoadSegment& s : records.mSegments) {
        const float* a = records.mNodes[s.mNodeIndex[0]].mPosition;
        const float* b = records.mNodes[s.mNodeIndex[1]].mPosition;
        const float cx = 0.5f * (a[0] + b[0]), cz = 0.5f * (a[2] + b[2]);
        // Half the chord, and room for a curve's bulge and the road's width.
        const float radius = 0.5f * std::hypot(b[0] - a[0], b[2] - a[2]) + 10.0f;
        // The circle is centred on the chord's midpoint: ends 30 m apart give a radius of 25 m.
        // The index goes through an unsigned 16-bit type so that its sign bit can't spread into
        // the upper half.
        AddToGridCells(map, 0, nodes, WCollisionPackFormat::kElemRoadSegment, uint32_t(uint16_t(s.mIndex)), cx, cz,
                       radius);
    }
}

} // namespace kltools
