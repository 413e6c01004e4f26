// The world's square cells in x-z: which collision instances, triggers,
// objects and road segments touch each cell. The map (chunk 0x3B800) gives
// the layout and its islands; one island's cells (chunk 0x3B802) are
// populated at a time, used in place. Dynamic entries for moving things are
// kept beside the stored records.
#pragma once
#include "foundation/base/data_fault.h"
#include "foundation/files/ugroup.h"
#include "foundation/math/umath.h"
#include "world/collision/collision_pack_format.h"

#include <cstdint>
#include <vector>

struct bChunk;

using WGridIsland = WCollisionPackFormat::GridIsland;

// A fixed-capacity list of cell indices (the queries' reservations).
struct WGridCellList {
    static constexpr unsigned kMax = 441; // 21 x 21, the most a box gives
    unsigned mCells[kMax];
    unsigned mCount = 0;
    void clear() { mCount = 0; }
    void push_back(unsigned cell) {
        if (mCount < kMax) mCells[mCount++] = cell;
    }
    unsigned size() const { return mCount; }
    unsigned operator[](unsigned i) const { return mCells[i]; }
};

class WGridNode {
public:
    using ElemType = WCollisionPackFormat::GridElemType;
    struct Elem {
        uint32_t mId;
        uint32_t mKind;
    };

    explicit WGridNode(const WCollisionPackFormat::GridNode* record) : mRecord(record) {}
    const WCollisionPackFormat::GridNode* Record() const { return mRecord; }
    unsigned StaticCount(ElemType kind) const { return mRecord ? mRecord->mCounts[kind] : 0u; }
    const uint32_t* GetElemTypePtr(ElemType kind) const;
    bool HasStatic(unsigned id, ElemType kind) const;
    void AddDynamic(unsigned id, ElemType kind) { mDynamic.push_back(Elem{id, uint32_t(kind)}); }
    void RemoveDynamic(unsigned id, ElemType kind);
    void ShutDown() { mDynamic.clear(); }
    const std::vector<Elem>& Dynamic() const { return mDynamic; }

    // Static ids of the kind in file order, then the matching dynamic entries; null at the end.
    class iterator {
    public:
        iterator(const WGridNode* node, ElemType kind) : mNode(node), mKind(kind) {}
        const uint32_t* GetIndPtr();

    private:
        const WGridNode* mNode;
        ElemType mKind;
        unsigned mStatic = 0;
        size_t mDyn = 0;
    };

private:
    const WCollisionPackFormat::GridNode* mRecord;
    std::vector<Elem> mDynamic;
};

class WGrid {
public:
    WGrid(const UMath::Vector4& origin, float cellSize, unsigned rows, unsigned columns);

    void GetRowCol(const UMath::Vector3& position, int& row, int& column) const;
    void GetRowCol(unsigned index, int& row, int& column) const;
    void RangeCheckROWCOL(int& row, int& column) const;
    WGridNode* GetNode(int row, int column);
    WGridNode* GetNode(unsigned index) { return index < mNodes.size() ? mNodes[index] : nullptr; }
    void PushBackWithRangeCheck(WGridCellList& out, int row, int column) const;

    void FindNodes(const UMath::Vector3& point, float radius, WGridCellList& out) const;
    void FindNodes(const UMath::Vector4* segment, WGridCellList& out) const;
    void FindNodesBox(const UMath::Vector4* corners, WGridCellList& out) const;

    void AddOrMoveDynamicElem(const UMath::Vector4* oldSphere, const UMath::Vector4* newSphere, WGridNode::ElemType kind,
                              unsigned id);
    // False with the fault when a record or its ids leave the island's tree or its counts overrun the record.
    bool PopulateNodes(const UGroup* islandGroup, const WGridIsland& island, unsigned mapColumns, DataFault& fault);
    void UnPopulateNodes();
    bool IsPopulated() const { return mPopulated; }
    unsigned Rows() const { return mRows; }
    unsigned Columns() const { return mColumns; }
    const UMath::Vector4& Origin() const { return mOrigin; }
    float CellSize() const { return mCellSize; }

    static constexpr unsigned iMaxNumNodes = 100;
    static constexpr int kMaxBoxSpan = 20;

private:
    UMath::Vector4 mOrigin;
    float mCellSize;
    float mInvCellSize;
    unsigned mRows;
    unsigned mColumns;
    std::vector<WGridNode*> mNodes;
    std::vector<WGridNode> mStore;
    bool mPopulated = false;
};

class WGridMaker {
public:
    static void Init();
    static void Shutdown();
    // A null map destroys the grid; false with the fault when the map's records are unsound.
    bool SetMapGroup(const UGroup* map, DataFault& fault);
    bool SetIslandGroup(const UGroup* island, int islandNumber, DataFault& fault);
    // The start position the streamer reports; the grid does not depend on it.
    void SetStartPos(const UMath::Vector3& position) { mStartPos = position; }
    const UMath::Vector3& GetStartPos() const { return mStartPos; }
    static bool GridInitializedAndPopulated(const UMath::Vector3* = nullptr);
    void AddCallBack(void (*callback)()) { mCallBacks.push_back(callback); }
    void RunCallBacks();
    WGrid* GetGrid() const { return mGrid; }
    const UGroup* GetMapGroup() const { return mMap; }
    const UGroup* GetIslandGroup() const { return mIsland; }
    int GetIslandNumber() const { return mIslandNumber; }

    static const WGridIsland* FindGridIsland(const UGroup* map, int islandNumber);
    static WGrid* Grid() { return fgGridMaker ? fgGridMaker->mGrid : nullptr; }
    static WGridMaker* fgGridMaker; // null until the world makes one

    ~WGridMaker();

private:
    void DestroyGrid();
    void MakeGrid();
    bool TryStartup(DataFault& fault);

    WGrid* mGrid = nullptr;
    const UGroup* mMap = nullptr;
    const UGroup* mIsland = nullptr;
    int mIslandNumber = -1;
    const WGridIsland* mCurrentIsland = nullptr;
    const WGridIsland* mLargestIsland = nullptr;
    UMath::Vector4 mMapOrigin{0.0f, 0.0f, 0.0f, 0.0f};
    unsigned mMapRows = 0;
    unsigned mMapColumns = 0;
    float mCellSize = 0.0f;
    WGridIsland mWholeMap{};
    std::vector<void (*)()> mCallBacks;
    UMath::Vector3 mStartPos{0.0f, 0.0f, 0.0f};
};

// Moving elements that follow a position: their cells are moved when the
// position has moved more than 0.01 in x or z.
namespace WGridManagedDynamicElem {
// sphere: the record whose x, y, z follow the position (null: none); position: the followed point.
// lowerBy: how far below the followed point the sphere's y is kept (an object's base lies half its height down).
void AddPointElem(WGridNode::ElemType kind, unsigned id, UMath::Vector4* sphere, const UMath::Vector4* position,
                  float lowerBy = 0.0f);
void RemoveElem(WGridNode::ElemType kind, unsigned id);
void UpdateElems();
void Clear();
unsigned Count();
// Called after an element's cells moved, with the new sphere (colliders drop their caches there).
extern void (*gOnMoved)(const UMath::Vector4& sphere);
} // namespace WGridManagedDynamicElem
