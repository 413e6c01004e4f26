// Music map files become projects: the header and every section the engine
// reads are checked once at load (offsets, counts, node, track, segment and
// route indices), so the walk later reads the map in place without checks.
#include "sndlib/music/path_internal.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>
#include <vector>

namespace {

// Loading runs a map through CheckMap and, when that passes, builds a project record around the
// caller's buffer. The map is not copied, so the buffer must stay in place and writable as long as
// the project exists. CheckMap goes from the header to the tables to the records they point at,
// and gathers byte ranges in mRead for a final overlap test. The node, track info and segment
// accessors work on gPath.mCurrent, so code that visits several projects sets it first.
// PATH_streamlength, PATH_destroy and PATH_setnamedvalue take the engine lock and pick projects by
// matching a selector against mIdMask.
constexpr int kMapWaitForever = 0x7FFFFFFF;

// Checks of one map; the first fault is the one reported.
struct MapCheck {
    // Both users fill this struct by position, so the order of mMap, mSize, mFault and mRead
    // matters.
    const u8* mMap;
    u32 mSize;
    DataFault mFault;

    // Compares against what is left after offset instead of adding the two, so huge values cannot
    // wrap. With 100 bytes, offset 96 takes 4 bytes but not 8, and offset 100 still takes 0.
    bool Fits(u64 offset, u64 bytes) const { return offset <= mSize && bytes <= mSize - offset; }
    bool Need(u64 offset, u64 bytes, const char* what) {
        if (Fits(offset, bytes)) return true;
        return mFault.SetFirst(offset, "%s of %llu bytes runs past the map's %u bytes", what,
                               static_cast<unsigned long long>(bytes), mSize);
    }
    // Need, and remembers the bytes as ones the walk reads in place later.
    bool Read(u64 offset, u64 bytes, const char* what) {
        if (!Need(offset, bytes, what)) return false;
        mRead.push_back({offset, offset + bytes});
        return true;
    }
    u32 Section(int s) const { return PathMap::Be32(mMap + PathMap::kOffSections + 4 * u32(s)); }

    struct Span { u64 mBegin, mEnd; };
    // Half-open byte ranges, tested against the named values once all records have been visited.
    std::vector<Span> mRead;
};

// Expects the section offsets to be within the map already. routeEntries and segments are upper
// limits worked out from the map's size, not counts stored in it.
bool CheckNode(MapCheck& c, u32 at, int nodeCount, int trackCount, u32 routeEntries, u32 segments) {
    // The branch count sits inside the fixed part, so those 16 bytes must fit before the full
    // record size can be worked out.
    if (!c.Need(at, PathMap::kNodeSize, "node")) return false;
    const u8* n = c.mMap + at;
    if (!c.Read(at, PathMap::kNodeSize + u64(PathMap::kBranchSize) * u32(PathMap::NodeBranchCount(n)), "node branches")) return false;
    // The track field has 5 bits and can hold up to 31, more than mTracks has room for.
    if (PathMap::NodeTrack(n) >= PathMap::kMaxTracks || PathMap::NodeTrack(n) >= trackCount)
        return c.mFault.SetFirst(at, "node track %d outside the map's %d tracks", PathMap::NodeTrack(n), trackCount);
    for (int b = 0; b < PathMap::NodeBranchCount(n); ++b) {
        // The target is the low half of the 4-byte branch, read as signed; -1 is accepted and
        // names no node.
        int target = s16(PathMap::Be16(PathMap::NodeBranch(n, b) + 2));
        if (target < -1 || target >= nodeCount)
            return c.mFault.SetFirst(at + PathMap::kNodeSize + PathMap::kBranchSize * u32(b), "branch target %d outside %d nodes", target, nodeCount);
    }
    int partner = PathMap::NodePartner(n);
    // 0xFFFF stands for no partner; any other value must be a node number.
    if (partner != 0xFFFF && partner >= nodeCount)
        return c.mFault.SetFirst(at + 8, "partner node %d outside %d nodes", partner, nodeCount);
    if (PathMap::NodeKind(n) > 0 && u32(PathMap::NodeKind(n)) > segments)
        return c.mFault.SetFirst(at, "segment %d outside the table's %u entries", PathMap::NodeKind(n), segments);
    if (PathMap::NodeKind(n) > 0) {
        // Segment numbers start at 1, so segment 3 uses the entry at byte 16 of the table. Kinds
        // of 0 and below have no entry.
        u64 entry = c.Section(PathMap::kSegmentTable) + u64(PathMap::kSegmentSize) * u32(PathMap::NodeKind(n) - 1);
        c.mRead.push_back({entry, entry + PathMap::kSegmentSize});
    }
    int set = PathMap::NodeRouteSet(n);
    if (set > 0) {
        // Set numbers start at 1 and 0 means none. Set n takes its bounds from index entries n-1
        // and n, so n itself must be a valid entry.
        if (u32(set) >= routeEntries)
            return c.mFault.SetFirst(at + 4, "route set %d outside the route index", set);
        u32 index = c.Section(PathMap::kRouteIndex);
        u32 first = PathMap::Be32(c.mMap + index + 4 * u32(set - 1));
        u32 last = PathMap::Be32(c.mMap + index + 4 * u32(set));
        // Bounds count 4-byte words from the start of the map, not from the section: entries 100
        // and 103 give the records at bytes 400 to 411. The products are 64-bit so a large bound
        // cannot wrap into range; after this test the 32-bit 4 * r below stays inside the map.
        if (first > last || !c.Fits(4 * u64(first), 4 * u64(last - first)))
            return c.mFault.SetFirst(index + 4 * u32(set - 1), "route set %d records %u..%u outside the map", set, first, last);
        c.mRead.push_back({index + 4 * u64(set - 1), index + 4 * u64(set) + 4});
        c.mRead.push_back({4 * u64(first), 4 * u64(last)});
        for (u32 r = first; r < last; ++r) {
            u32 rec = PathMap::Be32(c.mMap + 4 * r);
            // A record packs two node numbers, so 0x00050009 is the route from node 5 to node 9.
            if (int(rec >> 16) >= nodeCount || int(rec & 0xFFFF) >= nodeCount)
                return c.mFault.SetFirst(4 * u64(r), "route %u→%u outside %d nodes", rec >> 16, rec & 0xFFFF, nodeCount);
        }
    }
    return true;
}

// The order matters: each step reads only bytes that earlier steps have bounded, and the named
// value test comes last because it needs mRead complete.
bool CheckMap(MapCheck& c) {
    if (!c.Need(0, PathMap::kHeaderSize, "header")) return false;
    const u8* m = c.mMap;
    if (std::memcmp(m, PathMap::kMagic, 4) != 0) return c.mFault.SetFirst(0, "not a music map (magic is not WSDx)");
    if (m[PathMap::kOffMajor] != PathMap::kMajorVersion || m[PathMap::kOffMinor] != PathMap::kMinorVersion)
        return c.mFault.SetFirst(PathMap::kOffMajor, "map version %u.%u is not 5.3", m[PathMap::kOffMajor], m[PathMap::kOffMinor]);
    // The project number becomes one of bits 24-27 of mIdMask, so it must stay below 4.
    if (m[PathMap::kOffProject] >= PathMap::kMaxProjects) return c.mFault.SetFirst(PathMap::kOffProject, "project number %u above 3", m[PathMap::kOffProject]);
    int tracks = m[PathMap::kOffTrackCount];
    // Track numbers index mTracks and are selector bits 0-23, hence the limit.
    if (tracks > PathMap::kMaxTracks) return c.mFault.SetFirst(PathMap::kOffTrackCount, "track count %d above 24", tracks);
    int events = m[PathMap::kOffEventCount];
    int named = m[PathMap::kOffNamedCount];
    int nodes = PathMap::Be16(m + PathMap::kOffNodeCount);
    for (int s = 0; s < PathMap::kSectionCount; ++s) {
        // An offset equal to the map's size passes and means an empty section. The size
        // subtractions further down rely on this test, as they would wrap for a larger offset.
        if (c.Section(s) > c.mSize)
            return c.mFault.SetFirst(PathMap::kOffSections + 4 * u32(s), "section offset 0x%X past the map's %u bytes", c.Section(s), c.mSize);
    }
    c.mRead.push_back({0, PathMap::kHeaderSize});
    // The named value table goes through Need and not Read: its values are what the overlap test
    // checks, and recording the table would make every value collide with itself.
    if (!c.Read(c.Section(PathMap::kNodeIndex), 2 * u64(nodes), "node index") ||
        !c.Read(c.Section(PathMap::kEventIndex), 2 * u64(events), "event index") ||
        !c.Need(c.Section(PathMap::kNamedValues), u64(PathMap::kNamedValueSize) * u32(named), "named value table") ||
        !c.Read(c.Section(PathMap::kTrackInfoIndex), 4 * u64(tracks), "track info index"))
        return false;
    // Tables without a count: they run to the map's end (or the next checked use).
    u32 segments = (c.mSize - c.Section(PathMap::kSegmentTable)) / PathMap::kSegmentSize;
    u32 routeEntries = (c.mSize - c.Section(PathMap::kRouteIndex)) / 4;
    for (int e = 0; e < events; ++e) {
        // Index entries count 4-byte words, so an entry of 0x0010 puts the event at byte 0x40.
        u32 at = 4 * u32(PathMap::Be16(m + c.Section(PathMap::kEventIndex) + 2 * u32(e)));
        if (!c.Need(at, PathMap::kEventHeaderSize, "event")) return false;
        // Only the low byte of this word is the action count. An event with 3 actions takes 20 +
        // 36 = 56 bytes.
        u32 actions = PathMap::Be32(m + at + PathMap::kEvIdCount) & 0xFF;
        if (!c.Read(at, PathMap::kEventHeaderSize + u64(PathMap::kActionSize) * actions, "event actions")) return false;
        if (PathMap::kEventHeaderSize + PathMap::kActionSize * actions > kPathPoolSize)
            return c.mFault.SetFirst(at, "event of %u actions exceeds the event pool", actions);
    }
    for (int t = 0; t < tracks; ++t) {
        u32 at = 4 * PathMap::Be32(m + c.Section(PathMap::kTrackInfoIndex) + 4 * u32(t));
        if (!c.Need(at, PathMap::kTrackInfoFixed, "track info")) return false;
        // The 16-bit sub-bank count at offset 4 sets the record's length: 2 sub-banks make 20 + 32
        // = 52 bytes.
        if (!c.Read(at, PathMap::kTrackInfoFixed + u64(PathMap::kSubBankSize) * PathMap::Be16(m + at + 4), "track sub-banks")) return false;
    }
    for (int n = 0; n < nodes; ++n) {
        u32 at = 4 * u32(PathMap::Be16(m + c.Section(PathMap::kNodeIndex) + 2 * u32(n)));
        if (!CheckNode(c, at, nodes, tracks, routeEntries, segments)) return false;
    }
    // Named values are the one part of the map the engine writes while it plays,
    // so a value laid over anything read in place would rewrite it unchecked.
    for (int v = 0; v < named; ++v) {
        // Only the 4 value bytes are tested, since the 16-byte name before them is not written
        // during play.
        u64 slot = c.Section(PathMap::kNamedValues) + u64(PathMap::kNamedValueSize) * u32(v) + PathMap::kNamedNameSize;
        for (const MapCheck::Span& r : c.mRead) {
            // Two half-open ranges overlap when each begins before the other ends. A value at
            // 0x100 may follow a table ending at 0x100, but not one ending at 0x101.
            if (slot < r.mEnd && r.mBegin < slot + 4)
                return c.mFault.SetFirst(slot, "named value %d lies over a table or record the engine reads", v);
        }
    }
    return true;
}

WAYSCORESTATE* Current() { return gPath.mCurrent; }

} // namespace

// Selector bits 0-23 are tracks, 24-27 projects and 28-31 instances. An empty project or instance
// field matches all of them; otherwise one bit must be shared. Selector 0x12000001 matches mask
// 0x12000000 but not 0x22000000, whose instance bit differs. Track bits are left to the caller.
bool PATHI_selects(u32 selector, u32 idMask) {
    u32 projects = selector & 0x0F000000;
    if (projects && !(projects & idMask)) return false;
    return selector < 0x10000000 || (selector & idMask & 0xF0000000);
}

int PATHI_nodecount() { return Current() ? PathMap::Be16(Current()->mMap + PathMap::kOffNodeCount) : 0; }

// Returns null without a current project or for a number out of range, so callers may pass -1.
const u8* PATHI_getnode(int n) {
    WAYSCORESTATE* p = Current();
    if (!p || n < 0 || n >= PATHI_nodecount()) return nullptr;
    return p->mMap + 4 * u32(PathMap::Be16(p->mMap + p->mSection[PathMap::kNodeIndex] + 2 * u32(n)));
}

// Entries here are 32-bit word offsets, unlike the 16-bit ones of the node index.
const u8* PATHI_gettrackinfo(int t) {
    WAYSCORESTATE* p = Current();
    if (!p || t < 0 || t >= p->mMap[PathMap::kOffTrackCount]) return nullptr;
    return p->mMap + 4 * PathMap::Be32(p->mMap + p->mSection[PathMap::kTrackInfoIndex] + 4 * u32(t));
}

// Gives 0 for nodes without a segment, which looks the same as a segment at offset 0. The unit is
// 128 bytes, as StreamLength uses it.
u32 PATHI_sampleoffset(int n) {
    const u8* node = PATHI_getnode(n);
    if (!node || PathMap::NodeKind(node) <= 0) return 0;
    return PathMap::Be32(Current()->mMap + Current()->mSection[PathMap::kSegmentTable] + PathMap::kSegmentSize * u32(PathMap::NodeKind(node) - 1));
}

namespace {
// The table has no byte lengths, so the end of a segment is estimated. The highest rate between
// neighbouring entries is applied to each node's segment, and the furthest end wins. Offsets 0 and
// 100 with a duration of 25600 give 12800 / 25600 = 0.5 bytes a sample; a segment at offset 100
// lasting 12800 samples then ends at 12800 + 6400 = 19200.
u64 StreamLength(const WAYSCORESTATE* p) {
    double rate = 0; // bytes a sample
    // Each step also reads the following entry's offset, so two whole entries must remain.
    for (u32 s = 0; p->mSection[PathMap::kSegmentTable] + PathMap::kSegmentSize * (s + 2) <= p->mMapSize; ++s) {
        const u8* a = p->mMap + p->mSection[PathMap::kSegmentTable] + PathMap::kSegmentSize * s;
        const u32 start = PathMap::Be32(a), after = PathMap::Be32(a + PathMap::kSegmentSize), duration = PathMap::Be32(a + 4);
        if (duration > 0 && after > start) rate = std::max(rate, double(after - start) * 128.0 / duration);
    }
    u64 length = 0;
    for (int n = 0; n < PATHI_nodecount(); ++n)
        length = std::max(length, u64(PATHI_sampleoffset(n)) * 128 + u64(PATHI_segmentlength(n) * rate));
    return length;
}
} // namespace

u64 PATH_streamlength(u32 selector) {
    if (!PATHI_lock("PATH_streamlength", kMapWaitForever)) return 0;
    // StreamLength reads through the current project, so the caller's choice is put back
    // afterwards.
    WAYSCORESTATE* saved = gPath.mCurrent;
    u64 length = 0;
    for (WAYSCORESTATE* p : gPath.mProjects) {
        if (!p || !PATHI_selects(selector, p->mIdMask)) continue;
        gPath.mCurrent = p;
        length = std::max(length, StreamLength(p));
    }
    gPath.mCurrent = saved;
    PATHI_unlock();
    return length;
}

u32 PATHI_segmentlength(int n) {
    const u8* node = PATHI_getnode(n);
    if (!node || PathMap::NodeKind(node) <= 0) return 0;
    return PathMap::Be32(Current()->mMap + Current()->mSection[PathMap::kSegmentTable] + PathMap::kSegmentSize * u32(PathMap::NodeKind(node) - 1) + 4);
}

// Points past the name at the value itself: index 2 is at 40 + 16 = 56 bytes into the table. The
// bytes are big-endian, so go through PATHI_readnamed and PATHI_writenamed.
u8* PATHI_namedvalue(WAYSCORESTATE* p, int index) {
    if (!p || index < 0 || index >= p->mMap[PathMap::kOffNamedCount]) return nullptr;
    return p->mMap + p->mSection[PathMap::kNamedValues] + PathMap::kNamedValueSize * u32(index) + PathMap::kNamedNameSize;
}

s32 PATHI_readnamed(WAYSCORESTATE* p, int index) {
    u8* v = PATHI_namedvalue(p, index);
    return v ? s32(PathMap::Be32(v)) : 0;
}

void PATHI_writenamed(WAYSCORESTATE* p, int index, s32 value) {
    if (u8* v = PATHI_namedvalue(p, index)) PathMap::SetBe32(v, u32(value));
}

bool PATH_checkmapfile(const void* map, u32 size, DataFault* fault) {
    // A null map counts as size 0, so the header test fails before a byte is read. No lock is
    // needed, as no engine state is touched.
    MapCheck check{static_cast<const u8*>(map), map ? size : 0, {}, {}};
    if (CheckMap(check)) return true;
    if (fault) *fault = check.mFault;
    return false;
}

int PATH_addmapfile(void* map, u32 size, const char* file, DataFault* fault) {
    if (!gPath.mInitialised) {
        int r = PATHI_init();
        if (r == PATH_ERR_LOCK) return r;
    }
    if (!PATHI_lock("PATH_addmapfile", kMapWaitForever)) return PATH_ERR_LOCK;
    MapCheck check{static_cast<const u8*>(map), map ? size : 0, {}, {}};
    int freeSlot = -1, instances = 0;
    bool ok = CheckMap(check);
    const u8* m = check.mMap;
    for (int s = 0; ok && s < PathMap::kMaxProjects; ++s) {
        WAYSCORESTATE* p = gPath.mProjects[s];
        if (!p) {
            if (freeSlot < 0) freeSlot = s;
            continue;
        }
        if (p->mMap[PathMap::kOffProject] != m[PathMap::kOffProject]) continue;
        // The same project number may be loaded more than once, but only with differing
        // identities.
        if (PathMap::Be16(p->mMap + PathMap::kOffIdentity) == PathMap::Be16(m + PathMap::kOffIdentity)) {
            ok = check.mFault.SetFirst(PathMap::kOffIdentity, "map identity %u of project %u already loaded", PathMap::Be16(m + PathMap::kOffIdentity), m[PathMap::kOffProject]);
        }
        ++instances;
    }
    if (ok && freeSlot < 0) ok = check.mFault.SetFirst(0, "all four project slots are taken");
    if (ok && instances >= 4) ok = check.mFault.SetFirst(PathMap::kOffProject, "a fifth instance of project %u", m[PathMap::kOffProject]);
    void* mem = ok ? PATHI_memalloc(sizeof(WAYSCORESTATE)) : nullptr;
    if (ok && !mem) ok = check.mFault.SetFirst(0, "no memory for the project");
    int result = -1;
    if (ok) {
        WAYSCORESTATE* p = new (mem) WAYSCORESTATE();
        // With no other instance loaded, project 2 gets 0x10000000 | 0x04000000 = 0x14000000; with
        // one loaded, the next gets 0x24000000.
        p->mIdMask = (0x10000000u << instances) | (0x01000000u << m[PathMap::kOffProject]);
        p->mMap = static_cast<u8*>(map);
        p->mMapSize = size;
        for (int s = 0; s < PathMap::kSectionCount; ++s) p->mSection[s] = check.Section(s);
        p->mNormalPeriod = 50;
        p->mTimerPeriod = 10;
        gPath.mProjects[freeSlot] = p;
        gPath.mCurrent = p;
        result = m[PathMap::kOffProject];
    } else if (fault) {
        *fault = check.mFault;
        char text[DataFault::kTextSize];
        std::snprintf(text, sizeof text, "%s", check.mFault.mText);
        // Puts the file and offset before the message, as in "map @0xC: project number 7 above 3".
        fault->Set(check.mFault.mOffset, "%s @0x%llX: %s", file ? file : "map",
                   static_cast<unsigned long long>(check.mFault.mOffset), text);
    }
    PATHI_unlock();
    return result;
}

// Insertion sort by mIdMask. Empty slots count as the highest value and move to the end; instance
// bits outrank project bits, so 0x14000000 comes before 0x21000000.
void PATHI_sortprojects() {
    for (int i = 1; i < PathMap::kMaxProjects; ++i) {
        for (int j = i; j > 0; --j) {
            WAYSCORESTATE*& a = gPath.mProjects[j - 1];
            WAYSCORESTATE*& b = gPath.mProjects[j];
            u32 ma = a ? a->mIdMask : 0xFFFFFFFFu, mb = b ? b->mIdMask : 0xFFFFFFFFu;
            if (ma <= mb) break;
            std::swap(a, b);
        }
    }
}

// Destroys the selected tracks, then removes each matching project that has no tracks left. The
// result counts tracks, so removing a project that had none returns 0.
int PATH_destroy(u32 selector) {
    if (!PATHI_lock("PATH_destroy", kMapWaitForever)) return PATH_ERR_LOCK;
    int removed = 0;
    for (WAYSCORESTATE*& p : gPath.mProjects) {
        if (!p || !PATHI_selects(selector, p->mIdMask)) continue;
        gPath.mCurrent = p;
        bool left = false;
        for (int i = 0; i < PathMap::kMaxTracks; ++i) {
            if (!p->mTracks[i]) continue;
            if (selector & (1u << i)) {
                PATHI_destroytrack(p, i);
                ++removed;
            } else {
                left = true;
            }
        }
        // A remaining track keeps the whole project, including its queued events.
        if (left) continue;
        while (p->mQueueCount > 0) PATHI_releaseevent(0, PATH_SUPERSEDED);
        if (gPath.mCurrent == p) gPath.mCurrent = nullptr;
        // The record was built by placement new in engine memory, so the destructor call and the
        // free are separate steps.
        p->~WAYSCORESTATE();
        PATHI_memfree(p);
        p = nullptr;
    }
    // Sorting waits until the loop is done, because moving slots during it could skip a project.
    PATHI_sortprojects();
    PATHI_unlock();
    return removed;
}

int PATH_setnamedvalue(u32 selector, const char* name, s32 value) {
    if (!name) return PATH_ERR_BADARG;
    if (!PATHI_lock("PATH_setnamedvalue", kMapWaitForever)) return PATH_ERR_LOCK;
    // Zero-filled because all 16 bytes are compared: "Danger_1" becomes "danger_1" and 8 zeros.
    // Longer names match on their first 16 characters, and stored names match only if they are
    // lower case and zero-padded too.
    char key[PathMap::kNamedNameSize] = {};
    for (u32 i = 0; i < PathMap::kNamedNameSize && name[i]; ++i) {
        char ch = name[i];
        // Only letters fold: ORing every character with 0x20 would turn '_' into DEL.
        key[i] = (ch >= 'A' && ch <= 'Z') ? char(ch | 0x20) : ch;
    }
    int result = PATH_ERR_BADARG;
    for (WAYSCORESTATE* p : gPath.mProjects) {
        if (!p || !PATHI_selects(selector, p->mIdMask)) continue;
        const u8* table = p->mMap + p->mSection[PathMap::kNamedValues];
        for (int i = 0; i < p->mMap[PathMap::kOffNamedCount]; ++i) {
            const u8* rec = table + PathMap::kNamedValueSize * u32(i);
            // Records with an empty name are skipped, so an empty key finds nothing.
            if (rec[0] == 0 || std::memcmp(rec, key, PathMap::kNamedNameSize) != 0) continue;
            PATHI_writenamed(p, i, value);
            // The search goes on, so each match in each selected project is written; one is enough
            // for success.
            result = 0;
        }
    }
    PATHI_unlock();
    return result;
}
