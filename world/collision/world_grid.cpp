// The grid: cells of circles, boxes and segments, the island's records
// placed in the cell table, and the dynamic entries of moving elements.
#include "world/collision/world_grid.h"

#include "foundation/files/chunk_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>

using namespace WCollisionPackFormat;

// Looks up which collision elements lie near a point, box or segment by dividing the map's x/z
// plane into equal cells. WGridMaker holds the map and island trees and builds one WGrid as soon
// as a map is set; PopulateNodes then points cells at the id records inside the island's tree,
// which must stay loaded while the grid is populated. FindNodes turns a shape into cell indices,
// and a node's iterator yields the ids of one kind. Moving elements wait in a separate list, and
// UpdateElems carries them from cell to cell as their positions change.
WGridMaker* WGridMaker::fgGridMaker = nullptr;

// ---- cells -----------------------------------------------------------------

const uint32_t* WGridNode::GetElemTypePtr(ElemType kind) const {
    if (mRecord == nullptr) return nullptr;
    const unsigned char* ids = reinterpret_cast<const unsigned char*>(mRecord) + sizeof(GridNode);
    return reinterpret_cast<const uint32_t*>(ids + mRecord->mOffsets[kind]);
}

bool WGridNode::HasStatic(unsigned id, ElemType kind) const {
    const uint32_t* ids = GetElemTypePtr(kind);
    for (unsigned i = 0; i < StaticCount(kind); ++i)
        if (ids[i] == id) return true;
    return false;
}

// Takes out the first match only, so an id added twice needs two removals.
void WGridNode::RemoveDynamic(unsigned id, ElemType kind) {
    for (auto it = mDynamic.begin(); it != mDynamic.end(); ++it) {
        if (it->mId == id && it->mKind == uint32_t(kind)) {
            mDynamic.erase(it);
            return;
        }
    }
}

// Each call resumes where the last one stopped: first the record's ids of this kind, then the
// dynamic entries, skipping other kinds, then null at the end. The result is the address of the
// live id, not a copy, so the cell should not change while it is in use.
const uint32_t* WGridNode::iterator::GetIndPtr() {
    if (mNode == nullptr) return nullptr;
    if (mStatic < mNode->StaticCount(mKind)) return mNode->GetElemTypePtr(mKind) + mStatic++;
    while (mDyn < mNode->mDynamic.size()) {
        const Elem& e = mNode->mDynamic[mDyn++];
        if (e.mKind == uint32_t(mKind)) return &e.mId;
    }
    return nullptr;
}

// Every cell starts null until PopulateNodes fills it. A cell size of zero or less gives an
// inverse of 0, which sends finite positions to cell 0 instead of dividing by zero.
WGrid::WGrid(const UMath::Vector4& origin, float cellSize, unsigned rows, unsigned columns)
    : mOrigin(origin), mCellSize(cellSize), mInvCellSize(cellSize > 0.0f ? 1.0f / cellSize : 0.0f), mRows(rows),
      mColumns(columns), mNodes(size_t(rows) * columns, nullptr) {}

void WGrid::RangeCheckROWCOL(int& row, int& column) const {
    // Negative values, read as unsigned, are huge: they go to the first cell.
    if (unsigned(column) >= mColumns) column = unsigned(column) < 0x7FFFFFFFu ? int(mColumns) - 1 : 0;
    if (unsigned(row) >= mRows) row = unsigned(row) < 0x7FFFFFFFu ? int(mRows) - 1 : 0;
}

namespace {
// Truncation toward zero; far-off positions saturate instead of overflowing.
int TruncCell(float v) {
    // Written as a negated test so that NaN, which fails every comparison, also lands here and
    // becomes 0.
    if (!(v > -2.0e9f)) return v != v ? 0 : -2000000000;
    if (v > 2.0e9f) return 2000000000;
    return int(v);
}
} // namespace

// Columns run along x and rows along z; y plays no part. With the origin at 0 and cells of 50, x =
// 120 gives 2.4, so column 2. Positions off the grid get the nearest edge cell.
void WGrid::GetRowCol(const UMath::Vector3& position, int& row, int& column) const {
    column = TruncCell((position.x - mOrigin.x) * mInvCellSize);
    row = TruncCell((position.z - mOrigin.z) * mInvCellSize);
    RangeCheckROWCOL(row, column);
}

// Cell indices run row by row: with 10 columns, index 23 is row 2, column 3.
void WGrid::GetRowCol(unsigned index, int& row, int& column) const {
    row = mColumns ? int(index / mColumns) : 0;
    column = mColumns ? int(index % mColumns) : 0;
    RangeCheckROWCOL(row, column);
}

// A cell outside the grid yields the edge cell's node. The result is null for a cell that has no
// record, so callers must test it.
WGridNode* WGrid::GetNode(int row, int column) {
    if (mNodes.empty()) return nullptr;
    RangeCheckROWCOL(row, column);
    return mNodes[size_t(row) * mColumns + column];
}

void WGrid::PushBackWithRangeCheck(WGridCellList& out, int row, int column) const {
    if (mRows == 0 || mColumns == 0) return;
    RangeCheckROWCOL(row, column);
    out.push_back(unsigned(row) * mColumns + unsigned(column));
}

// Uses only x and z of two opposite corners, given in either order. Cells are added to what the
// list already holds.
void WGrid::FindNodesBox(const UMath::Vector4* corners, WGridCellList& out) const {
    if (mRows == 0 || mColumns == 0) return;
    int r0 = TruncCell((corners[0].z - mOrigin.z) * mInvCellSize), c0 = TruncCell((corners[0].x - mOrigin.x) * mInvCellSize);
    int r1 = TruncCell((corners[1].z - mOrigin.z) * mInvCellSize), c1 = TruncCell((corners[1].x - mOrigin.x) * mInvCellSize);
    if (r0 > r1) std::swap(r0, r1);
    if (c0 > c1) std::swap(c0, c1);
    // An oversized span shrinks to its first row or column before clamping, which bounds the work
    // for a huge or saturated box. The subtraction is 64-bit because saturated ends can lie
    // 4000000000 apart, too far for an int.
    if (int64_t(r1) - r0 > kMaxBoxSpan) r1 = r0;
    if (int64_t(c1) - c0 > kMaxBoxSpan) c1 = c0;
    // Clamping both ends keeps the loops inside the table. On a grid of 10 rows, rows 12 to 14
    // both become 9, so a box beyond the edge still reports edge cells.
    RangeCheckROWCOL(r0, c0);
    RangeCheckROWCOL(r1, c1);
    for (int c = c0; c <= c1; ++c)
        for (int r = r0; r <= r1; ++r) out.push_back(unsigned(r) * mColumns + unsigned(c));
}

// Takes the square around the circle, so corner cells that the circle itself does not touch are
// included.
void WGrid::FindNodes(const UMath::Vector3& point, float radius, WGridCellList& out) const {
    const UMath::Vector4 corners[2] = {{point.x - radius, 0.0f, point.z - radius, 0.0f},
                                       {point.x + radius, 0.0f, point.z + radius, 0.0f}};
    FindNodesBox(corners, out);
}

// Walks the cells under the segment from start to end and appends them in that order. A segment
// with both ends outside the grid adds nothing.
void WGrid::FindNodes(const UMath::Vector4* segment, WGridCellList& out) const {
    if (mRows == 0 || mColumns == 0) return;
    const int rows = int(mRows), cols = int(mColumns);
    auto cellOf = [&](float x, float z, int& row, int& col) {
        // The offset is cut to whole units before it is scaled to cells. With cells of 25, an
        // offset of 99.9 becomes 99, then 3.96, then cell 3.
        col = TruncCell(float(TruncCell(x - mOrigin.x)) * mInvCellSize);
        row = TruncCell(float(TruncCell(z - mOrigin.z)) * mInvCellSize);
    };
    auto outside = [&](int row, int col) { return col < 0 || row < 0 || col >= cols || row >= rows; };
    float sx = segment[0].x, sz = segment[0].z, ex = segment[1].x, ez = segment[1].z;
    int sr, sc, er, ec;
    cellOf(sx, sz, sr, sc);
    cellOf(ex, ez, er, ec);
    float dx = ex - sx, dz = ez - sz;
    // Keeps both components away from zero, as they are divisors below. A small negative value
    // also becomes +0.05.
    if (std::fabs(dx) < 0.05f) dx = 0.05f;
    if (std::fabs(dz) < 0.05f) dz = 0.05f;
    const bool startOut = outside(sr, sc), endOut = outside(er, ec);
    if (startOut && endOut) return;
    if (startOut || endOut) {
        // From the inside end towards the outside one, to the rectangle shrunk by 0.1.
        const float ix = startOut ? ex : sx, iz = startOut ? ez : sz;
        const float ddx = startOut ? -dx : dx, ddz = startOut ? -dz : dz;
        const float bx = ddx > 0.0f ? mOrigin.x + cols * mCellSize - 0.1f : mOrigin.x + 0.1f;
        const float bz = ddz > 0.0f ? mOrigin.z + rows * mCellSize - 0.1f : mOrigin.z + 0.1f;
        const float tx = (bx - ix) / ddx, tz = (bz - iz) / ddz;
        // The smaller parameter is the border reached first, so the clipped point stays inside on
        // both axes.
        const float t = std::min(tx, tz);
        const float px = ix + ddx * t, pz = iz + ddz * t;
        if (startOut) {
            sx = px;
            sz = pz;
            // The cell must be worked out again from the clipped point, since the walk starts and
            // ends on these indices.
            cellOf(sx, sz, sr, sc);
        } else {
            ex = px;
            ez = pz;
            cellOf(ex, ez, er, ec);
        }
    }
    unsigned counted = 0;
    bool overflow = false;
    // Counts the cells of this segment alone, not those already in the list. The first one over
    // the limit sets the flag, which stops the loops below.
    auto append = [&](int row, int col) {
        if (overflow) return;
        if (++counted > iMaxNumNodes) {
            overflow = true;
            return;
        }
        PushBackWithRangeCheck(out, row, col);
    };
    // Remembers where this segment's cells begin, so that an overflow can drop them and keep the
    // caller's earlier ones.
    const unsigned first = out.mCount;
    append(sr, sc);
    const float len = std::sqrt(dx * dx + dz * dz);
    // A short segment needs no walk if it stays in one cell or ends in the same row or column. One
    // that changes both falls through, because it may pass through a third cell.
    if (len <= mCellSize) {
        if (er == sr && ec == sc) return;
        if (er == sr || ec == sc) {
            append(er, ec);
            return;
        }
    }
    const float ux = dx / len, uz = dz / len;
    const float invX = std::fabs(ux) < 0.0001f ? 10000.0f : 1.0f / ux;
    const float invZ = std::fabs(uz) < 0.0001f ? 10000.0f : 1.0f / uz;
    // Finds the next cell edge in the direction of travel. With the origin at 0 and cells of 10, p
    // = 23 gives 30 going up and 20 going down.
    auto firstEdge = [&](float p, float origin, float dir) {
        const float cells = (p - origin) * mInvCellSize;
        const float edge = dir >= 0.0f ? std::ceil(cells) : std::floor(cells);
        return origin + edge * mCellSize;
    };
    float px = sx, pz = sz;
    float nextX = firstEdge(sx, mOrigin.x, ux), nextZ = firstEdge(sz, mOrigin.z, uz);
    const int stepC = ux >= 0.0f ? 1 : -1, stepR = uz >= 0.0f ? 1 : -1;
    int r = sr, c = sc;
    // Each step crosses one cell edge; the count cap ends a walk that strays.
    while (c != ec && r != er && !overflow) {
        float tx = invX * (nextX - px), tz = invZ * (nextZ - pz);
        // A point exactly on an edge gets that same edge from firstEdge, at distance 0. Moving on
        // to the next edge avoids counting a crossing that covers no ground.
        if (tx == 0.0f && nextX == px) {
            nextX += stepC * mCellSize;
            tx = invX * (nextX - px);
        }
        if (tz == 0.0f && nextZ == pz) {
            nextZ += stepR * mCellSize;
            tz = invZ * (nextZ - pz);
        }
        // The nearer edge is crossed first, and a tie goes to the row. With cells of 10, from (23,
        // 4) along (0.8, 0.6), x = 30 is 8.75 away and z = 10 is 10 away, so the column steps and
        // the point becomes (30, 9.25).
        if (tx < tz) {
            pz += tx * uz;
            px = nextX;
            c += stepC;
            nextX += stepC * mCellSize;
        } else {
            px += tz * ux;
            pz = nextZ;
            r += stepR;
            nextZ += stepR * mCellSize;
        }
        append(r, c);
    }
    // One axis has reached its end cell, so the rest is a straight run along the other. Stepping
    // by index makes it finish exactly on the end cell, whatever rounding did above.
    if (c == ec)
        while (r != er && !overflow) append(r += (er > r ? 1 : -1), c);
    else
        while (c != ec && !overflow) append(r, c += (ec > c ? 1 : -1));
    // Too many cells: this segment's list is replaced by the cells within 1 unit of its original,
    // unclipped start.
    if (overflow) {
        out.mCount = first;
        FindNodes(UMath::Vector3{segment[0].x, segment[0].y, segment[0].z}, 1.0f, out);
    }
}

// A null old sphere means a first placement, a null new one a removal. The old sphere must be the
// one used for the last placement, because its cells are found again from it; a different one
// could leave entries behind.
void WGrid::AddOrMoveDynamicElem(const UMath::Vector4* oldSphere, const UMath::Vector4* newSphere,
                                 WGridNode::ElemType kind, unsigned id) {
    WGridCellList cells;
    if (oldSphere != nullptr) {
        FindNodes(UMath::Vector3{oldSphere->x, oldSphere->y, oldSphere->z}, oldSphere->w, cells);
        for (unsigned i = 0; i < cells.size(); ++i)
            if (WGridNode* node = GetNode(cells[i])) node->RemoveDynamic(id, kind);
    }
    if (newSphere != nullptr) {
        cells.clear();
        FindNodes(UMath::Vector3{newSphere->x, newSphere->y, newSphere->z}, newSphere->w, cells);
        for (unsigned i = 0; i < cells.size(); ++i) {
            WGridNode* node = GetNode(cells[i]);
            // An id that the record already lists is not added again, or the iterator would yield
            // it twice. Cells without a record take no dynamic entries.
            if (node != nullptr && !node->HasStatic(id, kind)) node->AddDynamic(id, kind);
        }
    }
}

namespace {
// The byte range of a collision-headed chunk's tree.
struct TreeRange {
    const unsigned char* mBegin = nullptr;
    const unsigned char* mEnd = nullptr;
    bool Holds(const void* p, uint64_t size) const {
        const unsigned char* c = static_cast<const unsigned char*>(p);
        // Compares the size with the bytes left rather than adding it to the pointer, so a huge
        // size cannot wrap round and pass.
        return c >= mBegin && c <= mEnd && size <= uint64_t(mEnd - c);
    }
};

// The tree range of a group: the chunk-stored trees here are laid out with
// their root first, so the root's address starts the range; the size comes
// from the header just before it.
TreeRange RangeOf(const UGroup* root) {
    const unsigned char* tree = reinterpret_cast<const unsigned char*>(root);
    const bChunkCarpHeader* header = reinterpret_cast<const bChunkCarpHeader*>(tree - sizeof(bChunkCarpHeader));
    return TreeRange{tree, tree + header->mSize};
}
} // namespace

// Expects a grid that is not yet populated, as TryStartup ensures. A missing island group, tag or
// column count places nothing and still succeeds; only a malformed record returns false.
bool WGrid::PopulateNodes(const UGroup* islandGroup, const WGridIsland& island, unsigned mapColumns, DataFault& fault) {
    if (islandGroup == nullptr || mapColumns == 0) return true;
    const UGroup* arti = islandGroup->GroupLocateTag(kTagArti);
    if (arti == islandGroup->GroupEnd()) return true;
    const UData* cgcn = arti->DataLocateTag(kTagCGcn);
    if (cgcn == arti->DataEnd()) return true;
    const TreeRange range = RangeOf(islandGroup);
    const unsigned char* base = static_cast<const unsigned char*>(cgcn->GetDataConst());
    const unsigned char* p = base;
    // Check every record before one is placed, so a refused island leaves no cell set.
    for (uint32_t i = 0; i < cgcn->mCount; ++i) {
        // This comes before any field is read, because the counts below are taken straight from
        // the record.
        if (reinterpret_cast<uintptr_t>(p) % 4 || !range.Holds(p, sizeof(GridNode)))
            return fault.Set(uint64_t(p - range.mBegin), "grid node %u runs past the island's tree", i);
        const GridNode* n = reinterpret_cast<const GridNode*>(p);
        unsigned total = 0;
        for (unsigned k = 0; k < kNumElemTypes; ++k) total += n->mCounts[k];
        // Each kind's ids must end within the record's own ids. With 3 ids in total, 12 bytes, a
        // kind at offset 8 may hold one id; two would end at 16 and be refused.
        for (unsigned k = 0; k < kNumElemTypes; ++k)
            if (n->mOffsets[k] % 4 || n->mOffsets[k] + 4u * n->mCounts[k] > 4u * total)
                return fault.Set(uint64_t(p - range.mBegin) + offsetof(GridNode, mOffsets),
                                 "grid node %u: the ids of kind %u overrun its %u ids", i, k, total);
        if (!range.Holds(p, sizeof(GridNode) + 4ull * total))
            return fault.Set(uint64_t(p - range.mBegin), "grid node %u's %u ids run past the island's tree", i, total);
        // Records vary in length, so the next one is found only by stepping over this one's ids.
        // The second pass must step in the same way.
        p += sizeof(GridNode) + 4u * total;
    }
    mStore.clear();
    // The cells keep addresses of elements in mStore, so it must not reallocate while it fills.
    // The record count is an upper bound, since some records are skipped.
    mStore.reserve(cgcn->mCount);
    p = base;
    for (uint32_t i = 0; i < cgcn->mCount; ++i) {
        const GridNode* n = reinterpret_cast<const GridNode*>(p);
        unsigned total = 0;
        for (unsigned k = 0; k < kNumElemTypes; ++k) total += n->mCounts[k];
        p += sizeof(GridNode) + 4u * total;
        if (n->mIsland != island.mId && island.mId != kWholeMapIsland) continue;
        // mCell is an index into the whole map and is made relative to the island here. With 100
        // map columns, cell 1234 is row 12, column 34; for an island starting at row 10, column
        // 30, that is local row 2, column 4.
        const int row = int(n->mCell / mapColumns) - island.mFirstRow;
        const int col = int(n->mCell % mapColumns) - island.mFirstColumn;
        if (row < 0 || col < 0 || row >= int(mRows) || col >= int(mColumns)) continue;
        mStore.emplace_back(n);
        // If two records name the same cell, the later one takes it.
        mNodes[size_t(row) * mColumns + col] = &mStore.back();
        // Set only when a record really lands in a cell, so an island with none for this grid
        // leaves it unpopulated.
        mPopulated = true;
    }
    return true;
}

void WGrid::UnPopulateNodes() {
    if (!mPopulated) return;
    // The nodes are shut down and the cells cleared while mStore still holds them; emptying it
    // first would leave the cells pointing at destroyed nodes.
    for (WGridNode*& n : mNodes) {
        if (n) n->ShutDown();
        n = nullptr;
    }
    mStore.clear();
    mPopulated = false;
}

// ---- the maker ---------------------------------------------------------------

void WGridMaker::Init() {
    if (fgGridMaker == nullptr) fgGridMaker = new WGridMaker();
}

void WGridMaker::Shutdown() {
    delete fgGridMaker;
    fgGridMaker = nullptr;
}

WGridMaker::~WGridMaker() { DestroyGrid(); }

void WGridMaker::DestroyGrid() {
    if (mGrid != nullptr) mGrid->UnPopulateNodes();
    delete mGrid;
    mGrid = nullptr;
}

// The position is ignored: the answer holds for the grid as a whole.
bool WGridMaker::GridInitializedAndPopulated(const UMath::Vector3*) {
    return fgGridMaker != nullptr && fgGridMaker->mGrid != nullptr && fgGridMaker->mGrid->IsPopulated();
}

// The list is kept after the run, so the same callbacks run again each time a new grid is
// populated.
void WGridMaker::RunCallBacks() {
    // A callback may add another; index so that the list may grow.
    for (size_t i = 0; i < mCallBacks.size(); ++i) mCallBacks[i]();
}

// Returns a pointer into the map's own data, or null if no record has this number. Records are
// read here without range checks, which SetMapGroup does before it stores a map.
const WGridIsland* WGridMaker::FindGridIsland(const UGroup* map, int islandNumber) {
    if (map == nullptr) return nullptr;
    const UGroup* cdat = map->GroupLocateTag(kTagCDat);
    if (cdat == map->GroupEnd()) return nullptr;
    for (const UData* d = cdat->DataBegin(); d != cdat->DataEnd(); ++d) {
        // The upper 16 bits of the tag mark an island record; the lower 16 may differ from one to
        // the next.
        if ((d->mTag & 0xFFFF0000u) != kTagIslandBase) continue;
        const WGridIsland* island = static_cast<const WGridIsland*>(d->GetDataConst());
        if (int(island->mId) == islandNumber) return island;
    }
    return nullptr;
}

// Everything is checked before the old grid is destroyed, so a map refused by these checks leaves
// the current map and grid as they were. Null drops the map and grid but keeps the island group,
// which a later map can pick up.
bool WGridMaker::SetMapGroup(const UGroup* map, DataFault& fault) {
    if (map == nullptr) {
        DestroyGrid();
        mMap = nullptr;
        mCurrentIsland = mLargestIsland = nullptr;
        return true;
    }
    const UGroup* cdat = map->GroupLocateTag(kTagCDat);
    if (cdat == map->GroupEnd()) return fault.Set(0, "the world map has no 'CDat' group");
    const UData* grd = cdat->DataLocateTag(kTagCGrd);
    const TreeRange range = RangeOf(map);
    if (grd == cdat->DataEnd()) return fault.Set(uint64_t(reinterpret_cast<const unsigned char*>(cdat) - range.mBegin),
                                                 "the world map has no 'CGrd' descriptor");
    const GridDescriptor* g = static_cast<const GridDescriptor*>(grd->GetDataConst());
    if (reinterpret_cast<uintptr_t>(g) % 4 || !range.Holds(g, sizeof *g)) return fault.Set(uint64_t(reinterpret_cast<const unsigned char*>(grd) - range.mBegin),
                                                     "the grid descriptor is misaligned or runs past the map's tree");
    const uint64_t at = uint64_t(reinterpret_cast<const unsigned char*>(g) - range.mBegin);
    // Cell indices are 16-bit in the island records.
    if (!(g->mCellSize > 0.0f) || !std::isfinite(g->mCellSize) || uint64_t(g->mRows) * g->mColumns > 0x10000u)
        return fault.Set(at, "grid of %u x %u cells of %g m is out of range", g->mRows, g->mColumns, double(g->mCellSize));
    const WGridIsland* largest = nullptr;
    for (const UData* d = cdat->DataBegin(); d != cdat->DataEnd(); ++d) {
        if ((d->mTag & 0xFFFF0000u) != kTagIslandBase) continue;
        const WGridIsland* island = static_cast<const WGridIsland*>(d->GetDataConst());
        const uint64_t islandAt = uint64_t(reinterpret_cast<const unsigned char*>(island) - range.mBegin);
        if (reinterpret_cast<uintptr_t>(island) % 2 || !range.Holds(island, sizeof *island))
            return fault.Set(islandAt, "grid island record runs past the map's tree");
        // An island starting at row 200 with 60 rows ends at 260 and is refused on a map of 256
        // rows.
        if (uint32_t(island->mFirstRow) + island->mRows > g->mRows ||
            uint32_t(island->mFirstColumn) + island->mColumns > g->mColumns)
            return fault.Set(islandAt, "grid island %u leaves the %u x %u map", island->mId, g->mRows, g->mColumns);
        // The strict comparison keeps the first of several islands of equal area.
        if (largest == nullptr || uint32_t(island->mRows) * island->mColumns > uint32_t(largest->mRows) * largest->mColumns)
            largest = island;
    }
    DestroyGrid();
    mMap = map;
    std::memcpy(&mMapOrigin, g->mOrigin, sizeof mMapOrigin);
    mCellSize = g->mCellSize;
    mMapRows = g->mRows;
    mMapColumns = g->mColumns;
    mWholeMap = WGridIsland{kWholeMapIsland, 0, 0, uint16_t(mMapColumns), uint16_t(mMapRows)};
    mLargestIsland = largest;
    mCurrentIsland = nullptr;
    MakeGrid();
    return TryStartup(fault);
}

// A new island needs a new grid, as origin and size depend on it. A refused island is forgotten by
// TryStartup, so passing the same group again tries it afresh.
bool WGridMaker::SetIslandGroup(const UGroup* island, int islandNumber, DataFault& fault) {
    if (island == mIsland) return true;
    // Islands may overlap in time: if 3 has already replaced 2, the late notice that 2 is gone
    // must not destroy the grid of 3.
    if (island == nullptr && islandNumber != mIslandNumber) return true; // another island went away
    DestroyGrid();
    mIsland = island;
    mIslandNumber = islandNumber;
    mCurrentIsland = nullptr;
    return TryStartup(fault);
}

// Picks the island with the current number, else the largest, else the whole map, so a grid exists
// even before an island group arrives.
void WGridMaker::MakeGrid() {
    if (mGrid != nullptr || mMap == nullptr) return;
    const WGridIsland* island = FindGridIsland(mMap, mIslandNumber);
    if (island == nullptr) island = mLargestIsland;
    if (island == nullptr) island = &mWholeMap;
    UMath::Vector4 origin = mMapOrigin;
    // Moves the origin to the island's first cell: with cells of 50 and first column 4, x shifts
    // by 200.
    origin.x += mCellSize * island->mFirstColumn;
    origin.z += mCellSize * island->mFirstRow;
    mGrid = new WGrid(origin, mCellSize, island->mRows, island->mColumns);
    mCurrentIsland = island;
}

// Called after either the map or the island group is set, so the two may arrive in any order. A
// grid that is already populated returns at once, which keeps the callbacks to one run per
// population.
bool WGridMaker::TryStartup(DataFault& fault) {
    if (mGrid != nullptr && mGrid->IsPopulated()) return true;
    if (mMap != nullptr && mGrid == nullptr) MakeGrid();
    if (mGrid != nullptr && mIsland != nullptr && mCurrentIsland != nullptr) {
        if (!mGrid->PopulateNodes(mIsland, *mCurrentIsland, mMapColumns, fault)) {
            // Forgets the refused island, so later calls do not try it again by themselves; the
            // empty grid remains.
            mIsland = nullptr;
            return false;
        }
    }
    if (mGrid != nullptr && mGrid->IsPopulated()) RunCallBacks();
    return true;
}

// ---- managed dynamic elements --------------------------------------------------

namespace {
struct ManagedElem {
    WGridNode::ElemType mKind;
    unsigned mId;
    // Not owned, and may be null; the radius is then taken as 1.
    UMath::Vector4* mSphere;         // x, y, z follow the position; w the radius
    // Not owned, and read on every update, so it must stay valid until the element is removed or
    // the list cleared.
    const UMath::Vector4* mPosition; // followed
    UMath::Vector4 mLast;            // the sphere the grid holds
    bool mPlaced;
    float mLowerBy;
};
std::list<ManagedElem> sManaged;
} // namespace

void (*WGridManagedDynamicElem::gOnMoved)(const UMath::Vector4& sphere) = nullptr;

// Only queues the element; it enters the grid at the next UpdateElems that finds one. Duplicates
// are not checked, and RemoveElem takes out one entry per call.
void WGridManagedDynamicElem::AddPointElem(WGridNode::ElemType kind, unsigned id, UMath::Vector4* sphere,
                                           const UMath::Vector4* position, float lowerBy) {
    sManaged.push_back(ManagedElem{kind, id, sphere, position, UMath::Vector4{0.0f, 0.0f, 0.0f, 1.0f}, false, lowerBy});
}

void WGridManagedDynamicElem::RemoveElem(WGridNode::ElemType kind, unsigned id) {
    for (auto it = sManaged.begin(); it != sManaged.end(); ++it) {
        if (it->mKind != kind || it->mId != id) continue;
        // mLast, not the live sphere, names the cells that hold the entry, since the sphere may
        // have moved since.
        if (it->mPlaced)
            if (WGrid* grid = WGridMaker::Grid()) grid->AddOrMoveDynamicElem(&it->mLast, nullptr, kind, id);
        sManaged.erase(it);
        return;
    }
}

// Meant to be called repeatedly. The followed sphere is refreshed even when no grid exists or the
// move is too small to matter to the cells.
void WGridManagedDynamicElem::UpdateElems() {
    WGrid* grid = WGridMaker::Grid();
    for (ManagedElem& e : sManaged) {
        const UMath::Vector4& p = *e.mPosition;
        if (e.mSphere != nullptr) {
            e.mSphere->x = p.x;
            e.mSphere->y = p.y - e.mLowerBy;
            e.mSphere->z = p.z;
        }
        const float radius = e.mSphere ? e.mSphere->w : 1.0f;
        // The move is measured from the last placement, not the last update, so slow drift adds
        // up: two steps of 0.008 make 0.016 and trigger a new placement. Height alone never does.
        if (e.mPlaced && std::fabs(p.x - e.mLast.x) <= 0.01f && std::fabs(p.z - e.mLast.z) <= 0.01f) continue;
        // Without a grid mPlaced stays as it was, so a new element is tried again at the next
        // update.
        if (grid == nullptr) continue;
        const UMath::Vector4 now{p.x, p.y - e.mLowerBy, p.z, radius};
        grid->AddOrMoveDynamicElem(e.mPlaced ? &e.mLast : nullptr, &now, e.mKind, e.mId);
        if (gOnMoved) gOnMoved(now);
        // Stored only after the move, which needed the old value to clear the old cells.
        e.mLast = now;
        e.mPlaced = true;
    }
}

// Empties the list only; entries already in the grid's cells stay there. RemoveElem clears those
// as well.
void WGridManagedDynamicElem::Clear() { sManaged.clear(); }
unsigned WGridManagedDynamicElem::Count() { return unsigned(sManaged.size()); }
