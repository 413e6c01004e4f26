// The route search's A* over roads and its activity. States are roads entered
// in one direction, stored by slot in a pool made once; membership is two bit
// sets; costs are 16-bit quarter metres. Every Service call writes its count
// of expansions and its elapsed time to the input log, and a replay takes
// both from there, so a replayed run searches exactly as the recorded one.
#include "world/roads/path_finder.h"

#include "foundation/base/ticker.h"
#include "foundation/joylog/joylog.h"
#include "foundation/memory/heap.h"
#include "world/roads/road_nav_internal.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

using namespace roadnav;

// Turns queued route requests into segment lists on their navigators, a slice of milliseconds at a
// time. PathFinder keeps the requests in a ring and works only on the head: an idle search is set
// up by Init, then Service expands states until the budget runs out or the search finishes, and
// the head is popped. Expand follows roads to their far junctions with Walk and files the results
// through Open. BuildRoute then turns the chain of states back into single segments. mStatus
// carries the progress between ticks, so a search cut by the clock resumes where it stopped.
unsigned (*AStarSearch::fTicker)() = &bGetTicker;
PathFinder* PathFinder::pInstance = nullptr;

namespace {

constexpr float kQuarter = 0.25f;
constexpr int kNoSlot = -1;

// x to the nearest quarter metre, as stored; costs beyond the 16 bits saturate
// rather than wrap, so a long route never looks cheap.
uint16_t QuarterUnits(float x) {
    // Adding a half before the cast rounds to nearest: 10.1 m gives 40.4 + 0.5 = 40.9, stored as
    // 40, which reads back as 10.0 m.
    const float u = 0.5f + x / kQuarter;
    // Written as a negated comparison so that a NaN also ends here, since casting it to an integer
    // would be undefined.
    if (!(u > 0.0f)) return 0;
    return u >= 65535.0f ? uint16_t(0xFFFF) : uint16_t(u);
}
// Rounds a length as storing it would, and so also caps it at 65535 quarters, 16383.75 m.
float Q(float x) { return kQuarter * float(QuarterUnits(x)); }

// The node must be one of the segment's two; for a foreign node the answer is simply node 0.
int OtherNode(const WRoadSegment& s, int node) { return s.mNodeIndex[0] == node ? s.mNodeIndex[1] : s.mNodeIndex[0]; }

const Sim::ActivityFactory::Prototype sPathFinderPrototype(UCrc32("PathFinder"), &PathFinder::Construct);

} // namespace

void BitCache::ClearAll() {
    // The null test lets AStarSearch::Init run before Attach: it clears both sets first and only
    // then fails on the missing pool.
    if (mBits != nullptr) std::memset(mBits, 0, size_t(mNumBytes));
}

// ---- the search --------------------------------------------------------------------------

void AStarSearch::Attach(AStarNode* pool, int slotCapacity, uint8_t* openBits, uint8_t* closedBits) {
    mPool = pool;
    mSlotCapacity = slotCapacity;
    mOpenBits = BitCache{openBits, slotCapacity, (slotCapacity + 7) / 8};
    mClosedBits = BitCache{closedBits, slotCapacity, (slotCapacity + 7) / 8};
    mStatus = kSearchIdle;
}

// The straight line is the search's estimate h. It does not overestimate as long as a segment is
// no shorter than the line between its nodes.
float AStarSearch::DistanceToGoal(int node) const { return VLength(VSub(NodePos(node), mGoalPosition)); }

int AStarSearch::Slot(int segment, int node) const {
    const WRoadSegment& s = WRoadNetwork::GetSegment(segment);
    // d is the direction of travel: 0 when heading to the segment's node 0, otherwise 1.
    const int d = s.mNodeIndex[0] == node ? 0 : 1;
    int slot = kNoSlot;
    // Slots 0 and 1 belong to the start segment, 2 and 3 to the goal, then two to each road: road
    // 3 heading to node 1 gets 4 + 6 + 1 = 11. The order of the tests matters, as the start and
    // goal segments also lie on roads, and a goal on the start segment uses the start's slots.
    if (segment == mStartSegment) slot = d;
    else if (IsGoalState(segment, node)) slot = 2 + d;
    else if (s.mRoadIndex >= 0 && s.mRoadIndex < WRoadNetwork::fNumRoads) slot = 4 + 2 * s.mRoadIndex + d;
    // The pool was sized for the roads when the activity was made.
    return slot < mSlotCapacity ? slot : kNoSlot;
}

bool AStarSearch::IsGoalState(int segment, int node) const {
    // A negative mGoalNode means that either direction of arrival will do.
    return segment == mGoalSegment && (mGoalNode < 0 || node == mGoalNode);
}

bool AStarSearch::Admissible(int segment, int fromNode) const {
    const WRoadSegment& s = WRoadNetwork::GetSegment(segment);
    // The race filter binds every path type, but only while the network's race data is marked
    // valid.
    if (mRaceFilter && WRoadNetwork::fValidRaceFilter && (s.mFlags & RoadFormat::kRace) == 0) return false;
    const bool forward = s.mNodeIndex[0] == fromNode;
    const int type = mPathType;
    // The numbers are path types. Type 0 obeys one-way rules and nothing further; types 1 and 6
    // skip even those; 2, 3, 4, 5 and 7 also refuse barriers.
    const bool oneWayRule = type == 0 || (type >= 2 && type <= 5) || type == 7;
    if (oneWayRule && s.IsOneWay() && !forward) return false;
    if (type == 1 || type == 6 || type > 7 || type == 0) return true;
    if (s.CrossesBarrier(true)) return false;
    const bool shortcut = (s.mFlags & RoadFormat::kShortcut) != 0;
    const bool sideRoute = !shortcut && (s.mFlags & RoadFormat::kSideRoute) != 0;
    // The decision masks are mutable because this const test hands them to the navigator, which
    // may record its choices there for the rest of the search.
    uint32_t* decided = &mDecidedShortcuts;
    uint32_t* taken = &mTakenShortcuts;
    switch (type) {
    case 2:
    case 5:
        if (shortcut) return mNav->MakeShortcutDecision(WRoadNetwork::GetSegmentShortcutNumber(s), decided, taken);
        if (sideRoute) {
            // Taking the shortcut means leaving its side route, as the
            // navigator's own step holds: read the other way round, a racer
            // that keeps off a shortcut it was never shown finds no way along
            // the side route either, and its search fails at the junction.
            const int n = WRoadNetwork::GetSideRouteShortcutNumber(s);
            if (n != RoadFormat::kNoShortcut) return !mNav->MakeShortcutDecision(n, decided, taken);
        }
        return true;
    case 4:
        // A shortcut is open only if it is the one the navigator is already on.
        return !shortcut || WRoadNetwork::GetSegmentShortcutNumber(s) == mNav->GetShortcutNumber();
    case 7: {
        // Without an allowance table every shortcut is open; with one, numbers from 32 up are
        // refused, as the table has 32 entries.
        if (!shortcut || mAllowances == nullptr) return true;
        const int n = WRoadNetwork::GetSegmentShortcutNumber(s);
        return n < 32 && mAllowances[n] != 0;
    }
    default:
        return true;
    }
}

// Follows a road from its first segment to the one that ends at a junction or reaches the goal,
// and returns that last segment with the length of those before it. Open adds the last length
// itself: segments of 100, 80 and 60 m return the third with extra 180, and Open makes it 240.
AStarSearch::WalkEnd AStarSearch::Walk(int segment, int fromNode, float extra) const {
    const int first = segment;
    int s = segment, n = fromNode;
    // The bound ends a walk that circles without coming back to its first segment.
    for (int guard = 0; guard <= WRoadNetwork::fNumSegments; ++guard) {
        const WRoadSegment& seg = WRoadNetwork::GetSegment(s);
        const int m = OtherNode(seg, n);
        // Tested before the dead-end rule, so a goal in a dead-end street can be reached.
        // Admissibility of this last segment is left to Open.
        if (IsGoalState(s, m)) return WalkEnd{s, n, extra};
        const WRoadNode& mn = WRoadNetwork::GetNode(m);
        if (mn.mNumSegments < 2 || !Admissible(s, n)) return WalkEnd{};
        if (mn.mNumSegments > 2) return WalkEnd{s, n, extra};
        extra += seg.GetLength();
        n = m;
        s = mn.mSegmentIndex[0] == s ? mn.mSegmentIndex[1] : mn.mSegmentIndex[0];
        if (s == first) return WalkEnd{}; // a loop without junctions
    }
    return WalkEnd{};
}

// Only f is stored, so g is recovered by taking off h, rounded just as it was when added. Below
// saturation this gives back the exact g; a start state yields 0.
float AStarSearch::StoredG(const AStarNode& n) const { return kQuarter * float(n.mCost) - Q(DistanceToGoal(n.mNode)); }

void AStarSearch::InsertOpen(int slot) {
    AStarNode& n = mPool[slot];
    // Before the first state of lower cost: equal costs keep their order, and
    // the newest of equal cost lies nearest the tail, so it expands first.
    int at = mOpenHead;
    while (at != kNoSlot && mPool[at].mCost >= n.mCost) at = mPool[at].mNext;
    n.mNext = int16_t(at);
    // Reads the follower's old mPrev, which is overwritten a few lines below, so these steps must
    // keep their order. With an empty list both ends become the new slot.
    n.mPrev = int16_t(at == kNoSlot ? mOpenTail : mPool[at].mPrev);
    if (n.mPrev != kNoSlot) mPool[n.mPrev].mNext = int16_t(slot);
    else mOpenHead = slot;
    if (at != kNoSlot) mPool[at].mPrev = int16_t(slot);
    else mOpenTail = slot;
    mOpenBits.Set(slot);
}

void AStarSearch::RemoveOpen(int slot) {
    AStarNode& n = mPool[slot];
    // The slot must be in the list, since a missing neighbour is taken to mean that it is the head
    // or the tail. Cost and parent stay in the pool, where Open still compares against them once
    // the state is closed.
    if (n.mPrev != kNoSlot) mPool[n.mPrev].mNext = n.mNext;
    else mOpenHead = n.mNext;
    if (n.mNext != kNoSlot) mPool[n.mNext].mPrev = n.mPrev;
    else mOpenTail = n.mPrev;
    n.mPrev = n.mNext = kNoSlot;
    mOpenBits.Clear(slot);
}

void AStarSearch::Open(int segment, int fromNode, int parentSlot, float extra) {
    if (!Admissible(segment, fromNode)) return;
    const WRoadSegment& s = WRoadNetwork::GetSegment(segment);
    const AStarNode& p = mPool[parentSlot];
    // Rounded before the comparison below, so both sides are in whole quarters and a difference
    // finer than storage cannot reopen a state.
    const float g = Q(StoredG(p) + extra + s.GetLength());
    const int m = OtherNode(s, fromNode);
    const int slot = Slot(segment, m);
    if (slot == kNoSlot) return;
    const bool open = mOpenBits.Get(slot), closed = mClosedBits.Get(slot);
    // An equal cost is no improvement: the earlier parent stays.
    if ((open || closed) && StoredG(mPool[slot]) <= g) return;
    // Must be unlinked before its cost changes, or the list would lose its order.
    if (open) RemoveOpen(slot);
    mClosedBits.Clear(slot);
    AStarNode& n = mPool[slot];
    n.mParent = int16_t(parentSlot);
    n.mSegment = int16_t(segment);
    n.mNode = int16_t(m);
    n.mCost = QuarterUnits(g + Q(DistanceToGoal(m)));
    InsertOpen(slot);
}

void AStarSearch::OpenStart(int segment, int node) {
    const int slot = Slot(segment, node);
    if (slot == kNoSlot) return;
    AStarNode& n = mPool[slot];
    // Starts have g = 0: how far along the segment the navigator stands is not counted. No check
    // for an open state is needed, as Init has just cleared the bits and the two directions have
    // separate slots.
    n.mParent = -1;
    n.mSegment = int16_t(segment);
    n.mNode = int16_t(node);
    n.mCost = QuarterUnits(DistanceToGoal(node));
    InsertOpen(slot);
}

void AStarSearch::Init(WRoadNav* nav, const UMath::Vector3* goalPosition, const UMath::Vector3* goalDirection,
                       const char* shortcutAllowances) {
    mOpenBits.ClearAll();
    mClosedBits.ClearAll();
    mOpenHead = mOpenTail = kNoSlot;
    mResult = kNoSlot;
    mServiceCount = mExpansionCount = 0;
    mTimeSpent = 0.0f;
    // Set before the checks below, which replace it when the search ends at once. Init never
    // reports failure itself; the next Service call acts on the status.
    mStatus = kSearchRunning;
    mNav = nav;
    mGoalPosition = goalPosition != nullptr ? *goalPosition : UMath::Vector3{0.0f, 0.0f, 0.0f};
    mPathType = nav->fPathType;
    mRaceFilter = nav->fRaceFilter;
    mDecidedShortcuts = mTakenShortcuts = 0;
    mAllowances = shortcutAllowances;
    mGoalNode = mGoalSegment = mStartSegment = -1;
    if (!WRoadNetwork::fValid || !nav->fValid || mPool == nullptr) {
        mStatus = kSearchFailed;
        return;
    }
    const int own = nav->GetShortcutNumber();
    if (own != RoadFormat::kNoShortcut) {
        // Shortcut 5, for example, sets bit 5 (0x20) in both masks. The test against 32 keeps the
        // shift within the word.
        if (own < 32) mDecidedShortcuts |= 1u << own, mTakenShortcuts |= 1u << own;
        // A race route that begins on a shortcut its table forbids fails here, before anything is
        // opened.
        if (mPathType == WRoadNav::kPathRaceRoute && mAllowances != nullptr && (own >= 32 || mAllowances[own] == 0)) {
            mStatus = kSearchFailed;
            return;
        }
    } else if (const int side = nav->GetSideRouteShortcutNumber(); side != RoadFormat::kNoShortcut && side < 32) {
        mDecidedShortcuts |= 1u << side;
        mTakenShortcuts &= ~(1u << side);
    }
    // A temporary navigator with the requester's own settings finds the segment for the goal
    // point.
    WRoadNav goal;
    goal.fNavType = WRoadNav::kTypeDirection;
    goal.SetPathType(nav->fPathType);
    goal.fNoConnectors = nav->fNoConnectors;
    goal.fRaceFilter = nav->fRaceFilter && WRoadNetwork::fValidRaceFilter;
    goal.fLaneType = nav->fLaneType;
    const UMath::Vector3 facing = goalDirection != nullptr ? *goalDirection : UMath::Vector3{1.0f, 0.0f, 0.0f};
    goal.InitAtPoint(mGoalPosition, facing, true, goalDirection != nullptr ? 1.0f : 0.0f);
    if (!goal.fValid) {
        mStatus = kSearchFailed;
        return;
    }
    mGoalSegment = goal.fSegmentInd;
    nav->SetPathGoal(mGoalSegment, goal.fSegmentParam);
    mStartSegment = nav->fSegmentInd;
    // No start state has been opened yet, so this case finishes without a single expansion.
    if (nav->IsSegmentInCookieTrail(mGoalSegment, false)) {
        mStatus = kSearchGoalOnTrail;
        return;
    }
    const WRoadSegment& goalSeg = WRoadNetwork::GetSegment(mGoalSegment);
    // With a goal direction, only arriving the way the goal navigator heads counts; without one,
    // mGoalNode stays -1.
    if (goalDirection != nullptr) mGoalNode = goalSeg.mNodeIndex[goal.fHeadingEnd];
    const WRoadSegment& start = WRoadNetwork::GetSegment(mStartSegment);
    OpenStart(mStartSegment, start.mNodeIndex[nav->fHeadingEnd]);
    // A race route may not turn round, so it starts only the way it is heading. For other types
    // BuildRoute reverses the navigator if the opposite start wins.
    if (mPathType != WRoadNav::kPathRaceRoute) OpenStart(mStartSegment, start.mNodeIndex[1 - nav->fHeadingEnd]);
}

void AStarSearch::Expand() {
    const int ps = mOpenTail;
    RemoveOpen(ps);
    // A copy, so that states Open writes into the pool cannot alter it during the loop.
    const AStarNode p = mPool[ps];
    // The goal is accepted when expanded, not when opened, so a cheaper way to it found in between
    // can still replace the first.
    if (IsGoalState(p.mSegment, p.mNode)) {
        mResult = ps;
        mStatus = kSearchFound;
        return;
    }
    const WRoadNode& at = WRoadNetwork::GetNode(p.mNode);
    for (unsigned k = 0; k < at.mNumSegments; ++k) {
        const int si = at.mSegmentIndex[k];
        // No turning back at a node along the segment just travelled.
        if (si == p.mSegment) continue;
        const WRoadSegment& s = WRoadNetwork::GetSegment(si);
        const int m = OtherNode(s, p.mNode);
        if (IsGoalState(si, m)) {
            Open(si, p.mNode, ps, 0.0f);
            continue;
        }
        // For a connector this is the only admissibility test during expansion, since the walk
        // begins beyond it.
        if (!Admissible(si, p.mNode)) continue;
        WalkEnd end;
        if (!s.IsConnector()) {
            end = Walk(si, p.mNode, 0.0f);
        } else {
            // A connector is crossed in the same step as the road behind it, with its length
            // passed on as extra. The goal is looked for among the segments at its far node first;
            // failing that, the last listed one that is no connector is walked.
            const WRoadNode& far = WRoadNetwork::GetNode(m);
            int candidate = -1;
            bool goalOpened = false;
            for (unsigned j = 0; j < far.mNumSegments && !goalOpened; ++j) {
                const int ti = far.mSegmentIndex[j];
                if (ti == si) continue;
                const WRoadSegment& t = WRoadNetwork::GetSegment(ti);
                if (IsGoalState(ti, OtherNode(t, m))) {
                    Open(ti, m, ps, s.GetLength());
                    goalOpened = true;
                } else if (!t.IsConnector()) {
                    candidate = ti;
                }
            }
            if (goalOpened || candidate < 0) continue;
            end = Walk(candidate, m, s.GetLength());
        }
        // Drops dead ends and walks that come back to the segment they left.
        if (end.mSegment < 0 || end.mSegment == p.mSegment) continue;
        Open(end.mSegment, end.mEntry, ps, end.mExtra);
    }
    mClosedBits.Set(ps);
}

void AStarSearch::ForceSearchFailed() {
    mStatus = kSearchFailed;
    mResult = kNoSlot;
    if (mNav != nullptr) {
        // Undoes what a failed BuildRoute leaves behind: it has already set the path type and may
        // have overwritten part of the segment list.
        mNav->fNumPathSegments = 0;
        mNav->fNavType = WRoadNav::kTypeDirection;
    }
}

float AStarSearch::Service(float budgetMs) {
    ++mServiceCount;
    const unsigned start = fTicker();
    // Read once for the whole call, because AbandonReplay can end the replay midway; the clock
    // must not take over the loop then.
    const bool replaying = Joylog::IsReplaying();
    int limit = -1;
    if (replaying) {
        // Each call has two entries on this channel, the count and then the time. Reading and
        // writing must keep that order.
        const int recorded = int(Joylog::GetData(32, JOYLOG_CHANNEL_PATHFINDER_TIMEOUT));
        if (recorded < 0) {
            Joylog::AbandonReplay("route search: recorded expansion count %d is negative", recorded);
            limit = 0;
        } else {
            limit = recorded;
        }
    }
    int expanded = 0;
    while (mStatus == kSearchRunning && mOpenTail != kNoSlot) {
        // A replay repeats the recorded work; the clock decides only live.
        if (replaying) {
            if (expanded >= limit) break;
        } else if (bGetTickerDifference(start, fTicker()) > budgetMs) {
            break;
        }
        ++expanded;
        ++mExpansionCount;
        Expand();
    }
    // An empty open list means every reachable state has been tried. A loop cut by the budget
    // leaves the list filled and the status running.
    if (mStatus == kSearchRunning && mOpenTail == kNoSlot) {
        mStatus = kSearchFailed;
        mResult = kNoSlot;
    }
    if (mStatus == kSearchFound) {
        // Finding the goal is not yet success: the route can still prove too long or impossible to
        // trace.
        if (!BuildRoute()) ForceSearchFailed();
    } else if ((mStatus == kSearchGoalOnTrail || mStatus == kSearchFailed) && mNav != nullptr) {
        mNav->fNumPathSegments = 0;
    }
    float elapsed = bGetTickerDifference(start, fTicker());
    if (Joylog::IsCapturing()) {
        Joylog::AddData(unsigned(expanded), 32, JOYLOG_CHANNEL_PATHFINDER_TIMEOUT);
        // The float is stored by its bits, so the replay adds up exactly the same times.
        Joylog::AddData(std::bit_cast<unsigned>(elapsed), 32, JOYLOG_CHANNEL_PATHFINDER_TIMEOUT);
    } else if (replaying) {
        const float recorded = std::bit_cast<float>(Joylog::GetData(32, JOYLOG_CHANNEL_PATHFINDER_TIMEOUT));
        // The time also steers PathFinder::Service, whose loop compares the sum with its budget: a
        // negative value would prolong it and a NaN would end it.
        if (!std::isfinite(recorded) || recorded < 0.0f) {
            Joylog::AbandonReplay("route search: recorded elapsed time %g ms is not a finite non-negative value",
                                  double(recorded));
            elapsed = 0.0f;
        } else {
            elapsed = recorded;
        }
    }
    mTimeSpent += elapsed;
    return elapsed;
}

bool AStarSearch::BuildRoute() {
    WRoadNav& nav = *mNav;
    const bool mayReverse = mPathType != WRoadNav::kPathRaceRoute;
    bool reversalNeeded = false;
    const auto reverseAt = [&](int segment, int far) {
        if (segment != nav.fSegmentInd) return;
        const WRoadSegment& s = WRoadNetwork::GetSegment(segment);
        // Already heading the way the route leaves this segment, so nothing has to turn.
        if (s.mNodeIndex[nav.fHeadingEnd] == far) return;
        reversalNeeded = true;
        if (mayReverse) nav.Reverse();
    };
    nav.fNavType = WRoadNav::kTypePath;
    if (mGoalSegment == nav.fSegmentInd && VDot(VSub(mGoalPosition, nav.fPosition), nav.fForwardVector) < 0.0f) {
        reversalNeeded = true;
        if (mayReverse) nav.Reverse();
    }
    // The parent links, reversed, name each state's successor.
    int prev = kNoSlot, cur = mResult;
    // Turns the links round in place: 8 from 5 from 0 becomes 0 to 5 to 8, with prev left at 0,
    // the start. The guard ends a chain that holds more links than there are slots.
    for (int guard = 0; cur != kNoSlot; ++guard) {
        if (guard > mSlotCapacity) return false;
        const int next = mPool[cur].mParent;
        mPool[cur].mParent = int16_t(prev);
        prev = cur;
        cur = next;
    }
    // Allocated for a navigator's first route and reused by later ones.
    if (nav.fPathSegments == nullptr)
        nav.fPathSegments = static_cast<uint16_t*>(bMalloc(int(WRoadNav::kMaxPathSegments * sizeof(uint16_t)), 0));
    int count = 0;
    const auto append = [&](int segment) {
        if (count >= WRoadNav::kMaxPathSegments) return false;
        nav.fPathSegments[count++] = uint16_t(segment);
        return true;
    };
    // A state names only the last segment of its road, so each round appends S's segment and then
    // fills in those between S and its successor T.
    for (int st = prev; st != kNoSlot; st = mPool[st].mParent) {
        const AStarNode& S = mPool[st];
        if (!append(S.mSegment)) return false;
        reverseAt(S.mSegment, S.mNode);
        if (S.mParent == kNoSlot) break;
        const AStarNode& T = mPool[S.mParent];
        const WRoadSegment& t = WRoadNetwork::GetSegment(T.mSegment);
        const bool tToNode0 = T.mNode == t.mNodeIndex[0];
        const int tEntry = OtherNode(t, T.mNode);
        // Picks out the exit that leads to T: a segment of the same road, travelled the same way
        // relative to how it is drawn.
        const auto sameRoadSameWay = [&](const WRoadSegment& x, int from) {
            return !x.IsConnector() && x.mRoadIndex == t.mRoadIndex && (OtherNode(x, from) == x.mNodeIndex[0]) == tToNode0;
        };
        // The first hop out of S's node.
        const WRoadNode& n = WRoadNetwork::GetNode(S.mNode);
        int hop = -1, hopFrom = S.mNode;
        bool reached = false;
        for (unsigned k = 0; k < n.mNumSegments && hop < 0; ++k) {
            const int xi = n.mSegmentIndex[k];
            if (xi == S.mSegment) continue;
            const WRoadSegment& x = WRoadNetwork::GetSegment(xi);
            if (xi == T.mSegment && tEntry == S.mNode) {
                reached = true;
                hop = xi;
            } else if (sameRoadSameWay(x, S.mNode) && Admissible(xi, S.mNode)) {
                hop = xi;
            } else if (x.IsConnector() && Admissible(xi, S.mNode)) {
                const int f = OtherNode(x, S.mNode);
                if (tEntry == f) {
                    // Only the connector is added; T's segment is appended when the outer loop
                    // reaches T.
                    if (!append(xi)) return false;
                    hop = T.mSegment;
                    reached = true;
                    continue;
                }
                const WRoadNode& fn = WRoadNetwork::GetNode(f);
                for (unsigned j = 0; j < fn.mNumSegments; ++j) {
                    const int yi = fn.mSegmentIndex[j];
                    if (yi == xi || !sameRoadSameWay(WRoadNetwork::GetSegment(yi), f) || !Admissible(yi, f)) continue;
                    if (!append(xi)) return false;
                    hop = yi;
                    hopFrom = f;
                    break;
                }
            }
        }
        if (hop < 0) return false;
        if (reached) continue;
        // Along the road until T's segment is next.
        int c = hop, from = hopFrom;
        // Cannot run forever, as each round appends a segment and a full list returns false.
        for (;;) {
            const WRoadSegment& cs = WRoadNetwork::GetSegment(c);
            if (cs.IsConnector()) return false;
            const int far = OtherNode(cs, from);
            if (!append(c)) return false;
            reverseAt(c, far);
            const WRoadNode& fn = WRoadNetwork::GetNode(far);
            // Inside a road each node joins exactly two segments, the rule by which Walk followed
            // it.
            if (fn.mNumSegments != 2) return false;
            const int next = fn.mSegmentIndex[0] == c ? fn.mSegmentIndex[1] : fn.mSegmentIndex[0];
            if (next == T.mSegment && tEntry == far) break;
            c = next;
            from = far;
        }
    }
    // Published only once the list is complete.
    nav.fNumPathSegments = count;
    // A race route that would need the navigator to turn is refused.
    if (reversalNeeded && !mayReverse) return false;
    return true;
}

// ---- the activity --------------------------------------------------------------------------

Sim::IActivity* PathFinder::Construct(Sim::Param) {
    // The result of new is not kept here because the constructor sets pInstance itself.
    if (pInstance == nullptr) new PathFinder();
    return pInstance;
}

PathFinder::PathFinder() : Sim::Activity(0) {
    pInstance = this;
    mTask = AddTask(3, 1.0f, 0.0f, Sim::kTaskEveryTick);
    // Two slots per road and four for start and goal: 3 roads give 10 slots and 2 bytes for each
    // bit set. Slots are kept in int16_t links, so they must not exceed 32767.
    mSlotCapacity = 2 * std::max(WRoadNetwork::fNumRoads, 0) + 4;
    mPool = static_cast<AStarNode*>(bMalloc(int(size_t(mSlotCapacity) * sizeof(AStarNode)), 0));
    const int bytes = (mSlotCapacity + 7) / 8;
    mBits = static_cast<uint8_t*>(bMalloc(2 * bytes, 0));
    std::memset(mPool, 0, size_t(mSlotCapacity) * sizeof(AStarNode));
    std::memset(mBits, 0, size_t(2 * bytes));
    mSearch.Attach(mPool, mSlotCapacity, mBits, mBits + bytes);
    WRoadNav::fPathFinder = this;
}

PathFinder::~PathFinder() {
    mQueueCount = 0;
    if (mTask != nullptr) RemoveTask(mTask);
    // Cleared only if they still point here, so that destroying an older finder does not unhook a
    // newer one.
    if (WRoadNav::fPathFinder == this) WRoadNav::fPathFinder = nullptr;
    if (pInstance == this) pInstance = nullptr;
    bFree(mPool);
    bFree(mBits);
}

bool PathFinder::Pending(const WRoadNav* nav) const {
    for (int i = 0; i < mQueueCount; ++i)
        if (mRequests[(mQueueHead + i) % kMaxRequests].mNav == nav) return true;
    return false;
}

bool PathFinder::Submit(WRoadNav* nav, const UMath::Vector3* goalPosition, const UMath::Vector3* goalDirection,
                        const char* shortcutAllowances) {
    // Dropping the navigator's earlier request first keeps it to one entry and lets it resubmit
    // even when the queue is full; the new request goes to the back.
    Cancel(nav);
    if (mQueueCount >= kMaxRequests) return false;
    Request& r = mRequests[(mQueueHead + mQueueCount) % kMaxRequests];
    r.mHasGoalPosition = goalPosition != nullptr;
    r.mGoalPosition = goalPosition != nullptr ? *goalPosition : UMath::Vector3{0.0f, 0.0f, 0.0f};
    r.mHasGoalDirection = goalDirection != nullptr;
    r.mGoalDirection = goalDirection != nullptr ? *goalDirection : UMath::Vector3{0.0f, 0.0f, 0.0f};
    r.mNav = nav;
    // The goal vectors are copied, but the navigator and the allowance table are kept as pointers
    // and must stay alive until the request ends or is cancelled.
    r.mAllowances = shortcutAllowances;
    ++mQueueCount;
    return true;
}

void PathFinder::Cancel(WRoadNav* nav) {
    // Must come before the queue is closed up: only the head can be under search, and the idle
    // status makes the next head start with its own Init.
    if (mQueueCount > 0 && mRequests[mQueueHead].mNav == nav && mSearch.GetStatus() != AStarSearch::kSearchIdle)
        mSearch.SetIdle();
    int kept = 0;
    for (int i = 0; i < mQueueCount; ++i) {
        const Request& r = mRequests[(mQueueHead + i) % kMaxRequests];
        // Closes the gap and keeps the order: cancelling B in A, B, C moves C to the second place.
        // kept never exceeds i, so no unread entry is overwritten.
        if (r.mNav != nav) mRequests[(mQueueHead + kept++) % kMaxRequests] = r;
    }
    mQueueCount = kept;
}

void PathFinder::PopHead() {
    mQueueHead = (mQueueHead + 1) % kMaxRequests;
    --mQueueCount;
}

void PathFinder::Service(float budgetMs) {
    float spent = 0.0f;
    while (mQueueCount > 0 && spent < budgetMs) {
        const Request& head = mRequests[mQueueHead];
        // Idle means the head has not been started; any other status resumes it.
        if (mSearch.GetStatus() == AStarSearch::kSearchIdle)
            mSearch.Init(head.mNav, head.mHasGoalPosition ? &head.mGoalPosition : nullptr,
                         head.mHasGoalDirection ? &head.mGoalDirection : nullptr, head.mAllowances);
        // Called even when Init has already ended the search, since this call empties the path and
        // writes the log entries. The time left over goes to the next request.
        spent += mSearch.Service(budgetMs - spent);
        if (mSearch.IsFinished()) {
            mSearch.SetIdle();
            PopHead();
        }
    }
}

void PathFinder::ServiceAll() {
    while (mQueueCount > 0) Service(1000.0f);
}

bool PathFinder::OnTask(HSIMTASK task, float dt) {
    if (task != mTask) return Sim::Activity::OnTask(task, dt);
    // Searches get about 1 ms per tick, exceeded by at most the work in hand when the time runs
    // out.
    Service(1.0f);
    return true;
}
