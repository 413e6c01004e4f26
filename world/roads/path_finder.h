// Route search: an A* over the roads (runs of segments between junctions,
// each in both directions) from a navigator's place to a goal point, served
// a little each tick by the "PathFinder" activity from a queue of requests.
// The work of every call is written to the input log so a replay repeats it.
#pragma once
#include "foundation/math/umath.h"
#include "sim/sim/activity.h"
#include "world/roads/road_nav.h"

#include <cstdint>

// Bits over the state slots; reads and writes outside the range do nothing (read clear).
struct BitCache {
    uint8_t* mBits = nullptr; // not owned
    int mNumBits = 0;
    int mNumBytes = 0;
    bool Get(int i) const { return i >= 0 && i < mNumBits && (mBits[i >> 3] >> (i & 7) & 1) != 0; }
    void Set(int i) {
        if (i >= 0 && i < mNumBits) mBits[i >> 3] = uint8_t(mBits[i >> 3] | 1u << (i & 7));
    }
    void Clear(int i) {
        if (i >= 0 && i < mNumBits) mBits[i >> 3] = uint8_t(mBits[i >> 3] & ~(1u << (i & 7)));
    }
    void ClearAll();
};

// One search state: a road entered in one direction, heading to mNode.
struct AStarNode {
    int16_t mPrev, mNext; // open-list links by slot, -1 at the ends
    int16_t mParent;      // slot reached from (-1: a start state); the successor once the route is built
    int16_t mSegment;     // through which mNode was reached
    int16_t mNode;
    uint16_t mCost; // f = g + h in quarter metres, saturating at 0xFFFF
};

class AStarSearch {
public:
    enum Status { kSearchRunning = 0, kSearchGoalOnTrail = 1, kSearchFound = 2, kSearchFailed = 3, kSearchIdle = 4 };

    // pool: slotCapacity states; bits: two buffers of (slotCapacity + 7) / 8 bytes. Not owned.
    void Attach(AStarNode* pool, int slotCapacity, uint8_t* openBits, uint8_t* closedBits);
    void Init(WRoadNav* nav, const UMath::Vector3* goalPosition, const UMath::Vector3* goalDirection,
              const char* shortcutAllowances);
    // Runs for about budget ms (a replay: the recorded work); returns the ms spent.
    float Service(float budgetMs);
    bool IsFinished() const { return mStatus == kSearchGoalOnTrail || mStatus == kSearchFound || mStatus == kSearchFailed; }
    void ForceSearchFailed();
    void SetIdle() { mStatus = kSearchIdle; }

    Status GetStatus() const { return Status(mStatus); }
    WRoadNav* GetNav() const { return mNav; }
    int GetServiceCount() const { return mServiceCount; }
    int GetExpansionCount() const { return mExpansionCount; }
    float GetTimeSpent() const { return mTimeSpent; }
    uint32_t GetDecidedShortcuts() const { return mDecidedShortcuts; }
    uint32_t GetTakenShortcuts() const { return mTakenShortcuts; }

    // The milliseconds clock; replaceable in tests (a fake ticker).
    static unsigned (*fTicker)();

private:
    friend struct AStarSearchTestAccess;
    struct WalkEnd {
        int mSegment = -1; // -1: dead end
        int mEntry = -1;   // the node the final segment was entered by
        float mExtra = 0.0f;
    };
    int Slot(int segment, int node) const;
    bool IsGoalState(int segment, int node) const;
    bool Admissible(int segment, int fromNode) const;
    WalkEnd Walk(int segment, int fromNode, float extra) const;
    float StoredG(const AStarNode& n) const;
    void Open(int segment, int fromNode, int parentSlot, float extra);
    void OpenStart(int segment, int node);
    void InsertOpen(int slot);
    void RemoveOpen(int slot);
    void Expand();
    bool BuildRoute();
    float DistanceToGoal(int node) const;

    UMath::Vector3 mGoalPosition{0.0f, 0.0f, 0.0f};
    BitCache mOpenBits, mClosedBits;
    int mOpenHead = -1, mOpenTail = -1; // sorted by cost, highest first; the tail expands next
    int mSlotCapacity = 0;
    AStarNode* mPool = nullptr;
    int mResult = -1;
    int mServiceCount = 0, mExpansionCount = 0;
    float mTimeSpent = 0.0f;
    // Written by the shortcut decisions the admissibility test asks for.
    mutable uint32_t mDecidedShortcuts = 0, mTakenShortcuts = 0;
    const char* mAllowances = nullptr; // 32 entries by shortcut number, requester's
    WRoadNav* mNav = nullptr;
    int mPathType = WRoadNav::kPathTraffic;
    bool mRaceFilter = false;
    int mGoalNode = -1;
    int mGoalSegment = -1, mStartSegment = -1;
    int mStatus = kSearchIdle;
};

class PathFinder : public Sim::Activity, public WRoadNavPathFinder {
public:
    static constexpr int kMaxRequests = 16;
    static PathFinder* pInstance;

    // The activity factory's entry "PathFinder": the one instance, made on first use.
    static Sim::IActivity* Construct(Sim::Param);
    PathFinder();
    ~PathFinder() override;

    bool Submit(WRoadNav* nav, const UMath::Vector3* goalPosition, const UMath::Vector3* goalDirection,
                const char* shortcutAllowances) override;
    bool IsPending(const WRoadNav* nav) const override { return Pending(nav); }
    void Cancel(WRoadNav* nav) override;
    void RunToCompletion() override { ServiceAll(); }

    bool Pending(const WRoadNav* nav) const;
    void Service(float budgetMs);
    void ServiceAll();
    bool OnTask(HSIMTASK task, float dt) override;

    int GetQueueLength() const { return mQueueCount; }
    const AStarSearch& GetSearch() const { return mSearch; }

private:
    struct Request {
        UMath::Vector3 mGoalPosition;
        UMath::Vector3 mGoalDirection;
        bool mHasGoalPosition;
        bool mHasGoalDirection;
        WRoadNav* mNav;
        const char* mAllowances;
    };
    void PopHead();

    AStarSearch mSearch;
    Request mRequests[kMaxRequests]; // a ring in queue order
    int mQueueHead = 0, mQueueCount = 0;
    HSIMTASK mTask = nullptr;
    AStarNode* mPool = nullptr; // owned
    uint8_t* mBits = nullptr;   // owned: the open then the closed bits
    int mSlotCapacity = 0;
};
