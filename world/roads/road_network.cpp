// The road network's tables found in the world map and checked once, and the
// plain graph lookups over them. Curves and lanes are in road_geometry.cpp.
#include "world/roads/road_network.h"

#include "foundation/files/ugroup.h"
#include "platform/os_report.h"

#include <cmath>
#include <cstring>
#include <iterator>

// Both entries start out null, and Init tests each before calling it. With no Map entry the
// network comes up empty, and with no TrackName the log uses a placeholder.
WRoadNetworkSource gRoadNetworkSource = {};

// Non-null means that Init has run, not that a network is loaded. fValid tells the latter.
WRoadNetwork* WRoadNetwork::fgRoadNetwork = nullptr;
const WRoadProfile* WRoadNetwork::fProfiles = nullptr;
const WRoadNode* WRoadNetwork::fNodes = nullptr;
WRoadSegment* WRoadNetwork::fSegments = nullptr;
WRoad* WRoadNetwork::fRoads = nullptr;
int WRoadNetwork::fNumProfiles = 0;
int WRoadNetwork::fNumNodes = 0;
int WRoadNetwork::fNumSegments = 0;
int WRoadNetwork::fNumRoads = 0;
// This is true only once all tables have passed their checks. A missing map, a missing road group,
// a header without nodes and a refused map all leave it false.
bool WRoadNetwork::fValid = false;
bool WRoadNetwork::fValidRaceFilter = false;
// It is zeroed and so has no lanes. Lookups return it in place of a null pointer, so callers can
// loop over its lanes without a special case.
const WRoadProfile WRoadNetwork::fInvalidProfile = {};

namespace {

// The instance only marks that the network is initialised: it holds nothing.
WRoadNetwork sInstance;

// The half-open byte range of the map's chunk tree. Offsets from its start go into fault reports,
// and every table must lie inside it.
struct TreeBytes {
    const unsigned char* mBegin;
    const unsigned char* mEnd;
    uint64_t At(const void* p) const { return uint64_t(static_cast<const unsigned char*>(p) - mBegin); }
    // The size is compared with the bytes left, not added to the pointer, so a huge size cannot
    // wrap round and pass. The test c <= mEnd comes first and keeps that difference from going
    // negative.
    bool Holds(const void* p, uint64_t size, unsigned align) const {
        const unsigned char* c = static_cast<const unsigned char*>(p);
        return reinterpret_cast<uintptr_t>(c) % align == 0 && c >= mBegin && c <= mEnd && size <= uint64_t(mEnd - c);
    }
};

// One table's entry: absent only when its count is 0 (nothing indexes it then).
template <class T>
bool FindTable(const UGroup* group, uint32_t tag, const char* name, int count, const TreeBytes& tree, T*& out,
               DataFault& fault) {
    // A table that may be absent leaves a null pointer behind. That holds only because its count
    // is 0 and loops over it never start.
    out = nullptr;
    const UData* d = group->DataLocateTag(tag);
    if (d == group->DataEnd()) {
        if (count == 0) return true;
        return fault.Set(tree.At(group), "the road group has no '%s' table for its %d records", name, count);
    }
    const void* data = d->GetDataConst();
    // The count is widened before the multiplication so that the product is formed in 64 bits.
    if (!tree.Holds(data, uint64_t(count) * sizeof(T), alignof(T)))
        return fault.Set(tree.At(d), "the '%s' table of %d records of %zu bytes is misaligned or runs past the map",
                         name, count, sizeof(T));
    // The const is cast away because segments and roads are later changed in place, inside the
    // loaded map. Profiles and nodes are received through const pointers and stay read-only.
    out = static_cast<T*>(const_cast<void*>(data));
    return true;
}

// The graph lookups index these tables without testing, so every index they follow must be proved
// here: node to profile, node to segment, segment to node, segment to road. The first bad record
// stops the check and is named in the fault.
bool CheckRecords(const WRoadNetworkHeader& h, const WRoadProfile* profiles, const WRoadNode* nodes,
                  const WRoadSegment* segments, const TreeBytes& tree, DataFault& fault) {
    for (int i = 0; i < h.mNumProfiles; ++i) {
        const WRoadProfile& p = profiles[i];
        if (p.mNumLanes > RoadFormat::kMaxLanes || p.mMiddleZone > p.mNumLanes)
            return fault.Set(tree.At(&p), "profile %d has %u lanes with %u backward (at most 15, and no more than the lanes)",
                             i, p.mNumLanes, p.mMiddleZone);
    }
    for (int i = 0; i < h.mNumNodes; ++i) {
        const WRoadNode& n = nodes[i];
        // The lookups compare a record's own mIndex with indices taken from other records. A
        // record that disagreed with its place in the table would make them pick the wrong
        // neighbour.
        if (n.mIndex != i) return fault.Set(tree.At(&n), "node %d calls itself %d", i, n.mIndex);
        if (!std::isfinite(n.mPosition[0]) || !std::isfinite(n.mPosition[1]) || !std::isfinite(n.mPosition[2]))
            return fault.Set(tree.At(&n), "node %d has no finite position", i);
        // Only the upper bound is refused. A negative index means that the node has no profile,
        // and the profile lookups answer it with fInvalidProfile.
        if (n.mProfileIndex >= h.mNumProfiles)
            return fault.Set(tree.At(&n), "node %d names profile %d of %u", i, n.mProfileIndex, h.mNumProfiles);
        // The count must be checked before the loop below uses it, because mSegmentIndex has a
        // fixed number of entries.
        if (n.mNumSegments > RoadFormat::kMaxNodeSegments)
            return fault.Set(tree.At(&n), "node %d lists %u segments (at most 7)", i, n.mNumSegments);
        for (unsigned k = 0; k < n.mNumSegments; ++k)
            if (n.mSegmentIndex[k] >= h.mNumSegments)
                return fault.Set(tree.At(&n), "node %d names segment %u of %u", i, n.mSegmentIndex[k], h.mNumSegments);
    }
    for (int i = 0; i < h.mNumSegments; ++i) {
        const WRoadSegment& s = segments[i];
        if (s.mIndex != i) return fault.Set(tree.At(&s), "segment %d calls itself %d", i, s.mIndex);
        if (s.mNodeIndex[0] >= h.mNumNodes || s.mNodeIndex[1] >= h.mNumNodes)
            return fault.Set(tree.At(&s), "segment %d joins nodes %u and %u of %u", i, s.mNodeIndex[0], s.mNodeIndex[1],
                             h.mNumNodes);
        // Index -1 is allowed and means the segment belongs to no road. Anything lower is refused.
        if (s.mRoadIndex < -1 || s.mRoadIndex >= h.mNumRoads)
            return fault.Set(tree.At(&s), "segment %d names road %d of %u", i, s.mRoadIndex, h.mNumRoads);
    }
    return true;
}

// Counts go to 0 together with the pointers, so loops over the tables end at once. fgRoadNetwork
// is left alone: an emptied network still counts as initialised.
void Clear() {
    WRoadNetwork::fProfiles = nullptr;
    WRoadNetwork::fNodes = nullptr;
    WRoadNetwork::fSegments = nullptr;
    WRoadNetwork::fRoads = nullptr;
    WRoadNetwork::fNumProfiles = WRoadNetwork::fNumNodes = WRoadNetwork::fNumSegments = WRoadNetwork::fNumRoads = 0;
    WRoadNetwork::fValid = false;
    WRoadNetwork::fValidRaceFilter = false;
}

// Finds and checks the tables; false leaves the network empty. Sets *noNodes
// for a network whose header announces no nodes.
bool ReadNetwork(const UGroup* map, DataFault& fault, bool* noNodes) {
    *noNodes = false;
    // Having no map or no road group is not a fault. The call succeeds and the network stays as
    // empty as Clear made it.
    if (map == nullptr) return true;
    const UGroup* group = map->GroupLocateTag(RoadFormat::kTagGroup);
    if (group == map->GroupEnd()) return true;
    const TreeBytes tree{reinterpret_cast<const unsigned char*>(map),
                         reinterpret_cast<const unsigned char*>(map) + UGroupChunkTreeSize(map)};
    const UData* hd = group->DataLocateTag(RoadFormat::kTagHeader);
    // A group without its header is no network: there is nothing to size the tables by.
    if (hd == group->DataEnd()) return fault.Set(tree.At(group), "the road group has no 'RNhd' header");
    const auto* header = static_cast<const WRoadNetworkHeader*>(hd->GetDataConst());
    if (!tree.Holds(header, sizeof *header, alignof(WRoadNetworkHeader)))
        return fault.Set(tree.At(hd), "the road header is misaligned or runs past the map");
    WRoadNetworkHeader h;
    // The checks and the published counts all come from this one copy, made after the header's
    // bounds and alignment were tested.
    std::memcpy(&h, header, sizeof h);
    if (h.mNumSegments > RoadFormat::kMaxSegments)
        return fault.Set(tree.At(header), "%u segments: at most 32767 fit a navigation cookie", h.mNumSegments);
    // No nodes: nothing can reach the other tables, so they are not read and
    // no count is kept that would let a loop index an absent table.
    if (h.mNumNodes == 0) {
        *noNodes = true;
        return true;
    }
    const WRoadProfile* profiles;
    const WRoadNode* nodes;
    WRoadSegment* segments;
    WRoad* roads;
    // The calls stop at the first failure, so the fault describes that table and is not
    // overwritten by a later one.
    if (!FindTable(group, RoadFormat::kTagProfiles, "RNpf", h.mNumProfiles, tree, profiles, fault) ||
        !FindTable(group, RoadFormat::kTagNodes, "RNnd", h.mNumNodes, tree, nodes, fault) ||
        !FindTable(group, RoadFormat::kTagSegments, "RNsg", h.mNumSegments, tree, segments, fault) ||
        !FindTable(group, RoadFormat::kTagRoads, "RNrd", h.mNumRoads, tree, roads, fault))
        return false;
    // Segments and roads are written in place (barriers, shortcuts, race
    // marks): a table sharing bytes with another would change records after
    // they were checked.
    const struct {
        const void* mAt;
        uint64_t mSize;
        const char* mName;
    } tables[] = {{profiles, uint64_t(h.mNumProfiles) * sizeof(WRoadProfile), "RNpf"},
                  {nodes, uint64_t(h.mNumNodes) * sizeof(WRoadNode), "RNnd"},
                  {segments, uint64_t(h.mNumSegments) * sizeof(WRoadSegment), "RNsg"},
                  {roads, uint64_t(h.mNumRoads) * sizeof(WRoad), "RNrd"}};
    // Each pair is compared once. Ranges are half-open, so neighbours may touch: a table of 50
    // bytes at offset 100 and another at 150 do not clash, but at 149 they would.
    for (size_t a = 0; a < std::size(tables); ++a)
        for (size_t b = a + 1; b < std::size(tables); ++b) {
            // The names say nothing about order: lo is the start of the first table and hi that of
            // the second, whichever comes earlier in the map.
            const uint64_t lo = tree.At(tables[a].mAt), hi = tree.At(tables[b].mAt);
            if (tables[a].mSize == 0 || tables[b].mSize == 0) continue;
            if (lo < hi + tables[b].mSize && hi < lo + tables[a].mSize)
                return fault.Set(tree.At(tables[b].mAt), "the '%s' and '%s' tables share bytes", tables[a].mName,
                                 tables[b].mName);
        }
    if (!CheckRecords(h, profiles, nodes, segments, tree, fault)) return false;
    // Nothing is published until every check has passed, so no reader can meet a table that was
    // later refused.
    WRoadNetwork::fProfiles = profiles;
    WRoadNetwork::fNodes = nodes;
    WRoadNetwork::fSegments = segments;
    WRoadNetwork::fRoads = roads;
    WRoadNetwork::fNumProfiles = h.mNumProfiles;
    WRoadNetwork::fNumNodes = h.mNumNodes;
    WRoadNetwork::fNumSegments = h.mNumSegments;
    WRoadNetwork::fNumRoads = h.mNumRoads;
    WRoadNetwork::fValid = true;
    return true;
}

} // namespace

// A second call returns true at once without looking at its map argument. Reading another map
// needs Shutdown first.
bool WRoadNetwork::Init(const UGroup* map, DataFault& fault) {
    fault = DataFault();
    if (fgRoadNetwork != nullptr) return true;
    // The mark is set before reading, so a refused map also counts as initialised and later calls
    // do not try it again.
    fgRoadNetwork = &sInstance;
    Clear();
    bool noNodes = false;
    const bool read = ReadNetwork(map, fault, &noNodes);
    if (!read) Clear();
    if (noNodes) return true; // nothing to resolve over
    // These steps also run after a refused or absent map, when all counts are 0. Only a header
    // without nodes skips them.
    ResolveBarriers();
    ResolveShortcuts();
    ResetRaceSegments();
    return read;
}

// A refusal is reported and play goes on with an empty network. The log gives the fault's byte
// offset within the map's tree.
void WRoadNetwork::Init() {
    if (fgRoadNetwork != nullptr) return;
    const UGroup* map = gRoadNetworkSource.Map ? gRoadNetworkSource.Map() : nullptr;
    const char* track = gRoadNetworkSource.TrackName ? gRoadNetworkSource.TrackName() : nullptr;
    if (track == nullptr || track[0] == '\0') track = "(no track)";
    DataFault fault;
    if (!Init(map, fault)) {
        OSReport("road network of track %s refused: world map (chunk 0x0003B800) @0x%llX in its tree: %s\n", track,
                 static_cast<unsigned long long>(fault.mOffset), fault.mText);
        return;
    }
    // An empty but accepted network is not logged, because there are no tables to count.
    if (fValid)
        OSReport("road network of track %s: %d nodes, %d segments, %d profiles, %d roads\n", track, fNumNodes,
                 fNumSegments, fNumProfiles, fNumRoads);
}

// Only the mark is dropped. The table pointers and counts keep their values until the next Init
// clears them.
void WRoadNetwork::Shutdown() { fgRoadNetwork = nullptr; }

// ---- graph lookups (indices were checked at load) -------------------------------

bool WRoadNode::IsSegment(int segmentIndex) const {
    for (unsigned k = 0; k < mNumSegments; ++k)
        if (mSegmentIndex[k] == segmentIndex) return true;
    return false;
}

void WRoadNetwork::GetSegmentNodes(const WRoadSegment& segment, const WRoadNode* nodes[2]) {
    nodes[0] = &fNodes[segment.mNodeIndex[0]];
    nodes[1] = &fNodes[segment.mNodeIndex[1]];
}

const WRoadNode& WRoadNetwork::GetSegmentOppNode(const WRoadSegment& segment, const WRoadNode& node) {
    // Any node but node 0 (one of neither end too) gives node 0.
    return node.mIndex == segment.mNodeIndex[0] ? fNodes[segment.mNodeIndex[1]] : fNodes[segment.mNodeIndex[0]];
}

void WRoadNetwork::GetSegmentEndPoints(const WRoadSegment& segment, UMath::Vector3& p0, UMath::Vector3& p1) {
    const float* a = fNodes[segment.mNodeIndex[0]].mPosition;
    const float* b = fNodes[segment.mNodeIndex[1]].mPosition;
    p0 = UMath::Vector3{a[0], a[1], a[2]};
    p1 = UMath::Vector3{b[0], b[1], b[2]};
}

// The end must be 0 or 1, as it indexes the segment's node pair. Only that end's node decides, so
// one end may have a profile while the other gets fInvalidProfile.
const WRoadProfile& WRoadNetwork::GetSegmentProfile(const WRoadSegment& segment, int end) {
    const WRoadNode& n = fNodes[segment.mNodeIndex[end]];
    return n.mProfileIndex < 0 ? fInvalidProfile : fProfiles[n.mProfileIndex];
}

// Both ends or neither: if one node lacks a profile, both entries become fInvalidProfile and the
// result is false, so a caller never blends a real profile with an empty one.
bool WRoadNetwork::GetSegmentProfiles(const WRoadSegment& segment, const WRoadProfile* profiles[2]) {
    const WRoadNode& a = fNodes[segment.mNodeIndex[0]];
    const WRoadNode& b = fNodes[segment.mNodeIndex[1]];
    if (a.mProfileIndex < 0 || b.mProfileIndex < 0) {
        profiles[0] = profiles[1] = &fInvalidProfile;
        return false;
    }
    profiles[0] = &fProfiles[a.mProfileIndex];
    profiles[1] = &fProfiles[b.mProfileIndex];
    return true;
}

// The first match in the node's own list order wins, not the best aligned one. A dead end whose
// only segment is the excluded one gives null. An excluded index of -1 matches no segment.
WRoadSegment* WRoadNetwork::GetNextDriveSegment(const WRoadNode& node, int excludedIndex) {
    for (unsigned k = 0; k < node.mNumSegments; ++k) {
        WRoadSegment& s = fSegments[node.mSegmentIndex[k]];
        if (s.mIndex != excludedIndex && !s.IsConnector()) return &s;
    }
    return nullptr;
}

WRoadSegment* GetAttachedDirectionalSegment(const WRoadNode& node, int segmentIndex) {
    return WRoadNetwork::GetNextDriveSegment(node, segmentIndex);
}

// A single connector among the node's segments is enough. A node where plain roads simply meet is
// not a decision node, and null gives false.
bool WRoadNetwork::IsDecisionNode(const WRoadNode* node) {
    if (node == nullptr) return false;
    for (unsigned k = 0; k < node->mNumSegments; ++k)
        if (fSegments[node->mSegmentIndex[k]].IsConnector()) return true;
    return false;
}
