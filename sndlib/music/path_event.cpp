// Music events and the node walk: the per-project event queue with priorities,
// the action interpreter (conditions, loops, waits, values, node plays) and the
// choice of each track's next segment by branches and routes.
#include "sndlib/music/path_internal.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Runs queued music events and walks each track from one map node to the next. An event is copied
// from the map into its project's pool, where its action words double as run-time state: done
// flags, nesting levels and wait counters are written back into the copy. PATHI_serviceeventqueue
// runs those actions, and some of them enter nodes; PATHI_servicetracks moves on when a segment
// nears its end, and the node walk can queue further events in turn. Almost everything works on
// gPath.mCurrent and gPath.mNow, so both must be set, under the lock, before calling in.
WAYSCORESTATE* Cur() { return gPath.mCurrent; }
// The time stamp of the current pass or PATH_event call, not a live clock, so it stands still
// while actions run.
u32 Now() { return gPath.mNow; }

// The low byte of this word is the action count and the upper 24 bits are the event id: 0x00012303
// is event 0x123 with 3 actions.
u32 EventSize(const u8* e) { return PathMap::kEventHeaderSize + PathMap::kActionSize * (PathMap::Be32(e + PathMap::kEvIdCount) & 0xFF); }
int ActionCount(const u8* e) { return PathMap::Be32(e + PathMap::kEvIdCount) & 0xFF; }
u8* Action(u8* e, int i) { return e + PathMap::kEventHeaderSize + PathMap::kActionSize * u32(i); }
u32 W(const u8* a, int word) { return PathMap::Be32(a + 4 * word); }
void SetW(u8* a, int word, u32 v) { PathMap::SetBe32(a + 4 * word, v); }
u32 State(const u8* e) { return PathMap::Be32(e + PathMap::kEvState); }
// The index of the next action sits in the top byte: state 0x00230000 with next 2 becomes
// 0x02230000.
void SetNext(u8* e, int next) { PathMap::SetBe32(e + PathMap::kEvState, (State(e) & 0x00FFFFFF) | u32(next) << 24); }
// Four bits in two's complement, so -3 is stored as 13. Callers must clamp first, as the mask
// would turn 8 into a negative number.
void SetPriority(u8* e, int prio) { PathMap::SetBe32(e + PathMap::kEvState, (State(e) & ~0x000F0000u) | (u32(prio) & 15) << 16); }

// Levels: blocks 0 and 1 open one, 2 and 3 sit at their block's level, 4 closes it.
void AssignLevels(u8* e) {
    int level = 0;
    // For the blocks 1, 3 and 4 with one plain action after each of the first two, the levels come
    // out as 0, 1, 0, 1, 0: heads, alternatives and end share a level and the bodies lie one
    // deeper. The searches for a block's end depend on this.
    for (int i = 0; i < ActionCount(e); ++i) {
        u8* a = Action(e, i);
        u32 w1 = W(a, 1);
        int mine = level;
        if (PathMap::ActionType(w1) == 1) {
            int block = PathMap::ActionBlock(w1);
            if (block == 0 || block == 1) {
                mine = level;
                // The level has three bits in word 1, so it stops at 7.
                if (level < 7) ++level;
            } else if (block == 2 || block == 3) {
                mine = level > 0 ? level - 1 : 0;
            } else if (block == 4) {
                if (level > 0) --level;
                mine = level;
            }
        }
        SetW(a, 1, (w1 & ~(7u << 3)) | u32(mine) << 3);
    }
}

bool QueueIn(WAYSCORESTATE* p, u8* copy) {
    if (p->mQueueCount >= kPathQueueSize) return false;
    // Both clocks start together: the timeout counts from the queue time, waits count from the
    // service time, which moves on with each finished action.
    PathMap::SetBe32(copy + PathMap::kEvQueueTime, Now());
    PathMap::SetBe32(copy + PathMap::kEvServiceTime, Now());
    p->mQueue[p->mQueueCount++] = copy;
    return true;
}

// Copies a map event into p's pool and queues it there: 0, -8 pool full, -13 queue full.
// Each project takes its own copy, so a release in one never moves another's.
int CopyAndQueue(WAYSCORESTATE* p, const u8* record) {
    if (p->mQueueCount >= kPathQueueSize) return PATH_ERR_NOROOM;
    // PATHI_copyevent works on the current project, while the caller may be in the middle of
    // servicing another one, so the pointer is swapped and put back.
    WAYSCORESTATE* saved = gPath.mCurrent;
    gPath.mCurrent = p;
    u8* copy = PATHI_copyevent(record);
    int r = copy ? (QueueIn(p, copy) ? 0 : PATH_ERR_NOROOM) : PATH_ERR_BADARG;
    gPath.mCurrent = saved;
    return r;
}

} // namespace

// Searches from the last entry down, so of two records with the same id the later one is found.
// Index entries are offsets in units of four bytes: 0x0040 means byte 256 of the map.
const u8* PATHI_findevent(WAYSCORESTATE* p, u32 id) {
    const u8* index = p->mMap + p->mSection[PathMap::kEventIndex];
    for (int i = p->mMap[PathMap::kOffEventCount] - 1; i >= 0; --i) {
        const u8* e = p->mMap + 4 * u32(PathMap::Be16(index + 2 * u32(i)));
        if ((PathMap::Be32(e + PathMap::kEvIdCount) >> 8) == (id & 0xFFFFFF)) return e;
    }
    return nullptr;
}

// The free space starts after the highest queued copy: copies of 40 bytes at 0 and 28 bytes at 40
// put the next at 68. Nothing reserves the space until the copy is queued, so a second call before
// that would return the same address.
u8* PATHI_copyevent(const u8* event) {
    WAYSCORESTATE* p = Cur();
    u32 end = 0;
    for (int i = 0; i < p->mQueueCount; ++i) {
        u32 at = u32(p->mQueue[i] - p->mPool) + EventSize(p->mQueue[i]);
        if (at > end) end = at;
    }
    u32 size = EventSize(event);
    // Compared by subtraction, as end plus size might wrap while end itself lies within the pool.
    if (size > kPathPoolSize - end) return nullptr;
    u8* copy = p->mPool + end;
    std::memcpy(copy, event, size);
    // Done on the copy, so the record in the map keeps its original words and can be queued again.
    AssignLevels(copy);
    return copy;
}

int PATHI_addevent(u32 idMask, u8* event) {
    int result = PATH_ERR_BADARG;
    for (WAYSCORESTATE* p : gPath.mProjects) {
        // A project takes part when all of its id bits are in the mask; sharing a few is not
        // enough.
        if (!p || (p->mIdMask & idMask) != p->mIdMask) continue;
        int r = CopyAndQueue(p, event);
        // One full queue decides the result for good, even if other projects accepted the event.
        if (r == 0 && result != PATH_ERR_NOROOM) result = 0;
        else if (r == PATH_ERR_NOROOM) result = r;
    }
    return result;
}

// Removes one queue entry and closes the gap it leaves in the pool. Copies above it slide down, so
// an event pointer held across this call may be stale: with copies at 0, 40 and 68, releasing the
// one at 40 moves the last to 40.
void PATHI_releaseevent(int index, int result) {
    WAYSCORESTATE* p = Cur();
    if (index < 0 || index >= p->mQueueCount) return;
    u8* e = p->mQueue[index];
    // Called before the pool is moved, while the pointer still leads to the released event.
    if (gPath.mEventRelease) gPath.mEventRelease(e, result);
    if (e >= p->mPool && e < p->mPool + kPathPoolSize) {
        u32 size = EventSize(e);
        u8* poolEnd = p->mPool + kPathPoolSize;
        std::memmove(e, e + size, size_t(poolEnd - (e + size)));
        for (int i = 0; i < p->mQueueCount; ++i)
            if (p->mQueue[i] > e) p->mQueue[i] -= size;
    }
    for (int i = index; i < p->mQueueCount; ++i) p->mQueue[i] = p->mQueue[i + 1];
    p->mQueue[--p->mQueueCount] = nullptr;
}

int PATH_event(u32 selector, u32 code) {
    if (!PATHI_lock("PATH_event", 0x7FFFFFFF)) return PATH_ERR_LOCK;
    // There is no service pass to set the time here, and the queue times below are taken from it.
    gPath.mNow = PATH_milliseconds();
    int result = PATH_ERR_BADARG;
    // These bits narrow the projects further, and none set means no narrowing: code 0x02000123
    // queues event 0x123 in selected projects that carry bit 0x02000000.
    u32 projects = code & 0x0F000000;
    for (WAYSCORESTATE* p : gPath.mProjects) {
        if (!p || !PATHI_selects(selector, p->mIdMask)) continue;
        if (projects && !(projects & p->mIdMask)) continue;
        const u8* record = PATHI_findevent(p, code & 0xFFFFFF);
        // A missing or disabled event is passed over; if that happens in all selected projects the
        // result stays PATH_ERR_BADARG.
        if (!record || PathMap::EventDisabled(PathMap::Be32(record + PathMap::kEvState))) continue;
        int r = CopyAndQueue(p, record);
        if (r == PATH_ERR_NOROOM) result = r;
        else if (r == 0 && result != PATH_ERR_NOROOM) result = 0;
    }
    PATHI_unlock();
    return result;
}

int PATH_clearallevents(u32 selector) {
    if (!PATHI_lock("PATH_clearallevents", 0x7FFFFFFF)) return PATH_ERR_LOCK;
    for (WAYSCORESTATE* p : gPath.mProjects) {
        if (!p || !PATHI_selects(selector, p->mIdMask)) continue;
        // PATHI_releaseevent works on the current project, so this must be set before the loop
        // that empties the queue.
        gPath.mCurrent = p;
        while (p->mQueueCount > 0) PATHI_releaseevent(0, PATH_SUPERSEDED);
    }
    PATHI_unlock();
    return 0;
}

namespace {

// The larger magnitude wins, and the sign plays no part. At equal magnitude odd numbers beat each
// other and even ones do not: 3 beats -3, but 2 does not beat 2.
bool Beats(int a, int b) {
    int x = std::abs(a), y = std::abs(b);
    return x > y || (x == y && (x & 1));
}

// Compares an event with those queued after it. A positive priority removes later events it beats,
// so 3 drops a later 3, while two events of 2 live side by side. False means the event itself must
// go: a later one is stronger, or equal, odd and negative, so a later -3 replaces an earlier -3.
// Priority 0 neither removes nor is removed.
bool EventTakesPriority(int index) {
    WAYSCORESTATE* p = Cur();
    int mine = PathMap::EventPriority(State(p->mQueue[index]));
    for (int j = index + 1; j < p->mQueueCount;) {
        int other = PathMap::EventPriority(State(p->mQueue[j]));
        if (other == 0) {
            ++j;
            continue;
        }
        if (mine > 0 && Beats(mine, other)) {
            PATHI_releaseevent(j, PATH_SUPERSEDED);
            // The release moved the next event into slot j, so j must not advance.
            continue;
        }
        if (Beats(other, mine) && (other < 0 || std::abs(other) > std::abs(mine))) return false;
        ++j;
    }
    return true;
}

// ---- values ----

void Status(PATHTRACK* t, PATHSTATUS* s) {
    *s = {};
    // Without a host these words stay -1 and the rest are 0, so word 0 then names no node.
    for (int w : {0, 3, 4}) s->mWord[w] = -1;
    if (t && t->mHost) t->mHost->GetPathStatus(s);
}

int TrackStatus(PATHTRACK* t) { return PATHI_trackstatus(t); }

int NextNode(int node, int value, bool consume);
int EnterNode(PATHTRACK* t, int from, int node, int value, bool commit);

// Reads a value by its id. The ids before the track test also work for an action without a track;
// the others give 0 there, as do ids without a source.
s32 GetValue(PATHTRACK* t, int id, u8* e) {
    if (id == 5) return s32(PathMap::Be32(e + PathMap::kEvTimeout));
    if (id == 6) return PathMap::EventPriority(State(e));
    if (id == 18) return s32((PATHI_random() / 23) & 0xFFFF);
    if (id == 19) return s32(Now());
    if (!t) return 0;
    const u8* cur = PATHI_getnode(t->mCurrentNode);
    PATHSTATUS s;
    switch (id) {
    case 1: return t->mUserValue;
    case 2: return t->mCurrentNode;
    case 3: return cur && PathMap::NodePartner(cur) != 0xFFFF ? PathMap::NodePartner(cur) : -1;
    case 4: return cur ? PathMap::NodeGroup(cur) : -1;
    case 7: return t->mBus;
    case 8: return t->mDryLevel;
    case 9: return t->mFxSendLevel;
    case 10: return t->mMain;
    case 11: {
        // A preview: with both flags false the walk changes no loop counter or node record and
        // queues no event.
        int next = NextNode(t->mCurrentNode, t->mUserValue, false);
        return next < 0 ? -1 : EnterNode(t, t->mCurrentNode, next, t->mUserValue, false);
    }
    case 12: return t->mRequestLock;
    case 14: return t->mPaused;
    case 15: return t->mHost ? t->mHost->GetPitchMult() : 1;
    case 17: return TrackStatus(t);
    case 23: return t->mVolume;
    case 24: return t->mHost ? t->mHost->GetStretchMult() : 1;
    case 27: return cur && PathMap::NodeHasChannelSet(cur) ? PathMap::NodeChannelSet(cur) : -1;
    case 28: {
        Status(t, &s);
        const u8* n = PATHI_getnode(s.mWord[0]);
        return n && PathMap::NodeHasChannelSet(n) ? PathMap::NodeChannelSet(n) : -1;
    }
    default: break;
    }
    // Maps ids that come straight from the host's status to their word: id 13 reads word 6, id 20
    // reads word 11, and -1 marks ids without one.
    static constexpr int kStatusWord[29] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 6, -1, -1, 0,
                                            -1, -1, -1, 11, 10, 9, -1, -1, 7, 8, -1, -1};
    if (id < 0 || id > 28 || kStatusWord[id] < 0) return 0;
    Status(t, &s);
    return s.mWord[kStatusWord[id]];
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The flag is handed between tracks of the same number: turning it on here turns it off in the
// other loaded projects, and turning it off here turns it on there.
void MainVoice(PATHTRACK* t, bool on) {
    t->mMain = on;
    for (WAYSCORESTATE* p : gPath.mProjects) {
        if (!p || p == Cur() || !p->mTracks[t->mIndex]) continue;
        p->mTracks[t->mIndex]->mMain = !on;
    }
}

// Ids without a case are readable at most, and writing them does nothing. Levels are clamped, so
// 200 becomes 127, while the user value and bus are masked, so a user value of 130 becomes 2.
void SetValue(PATHTRACK* t, int id, s32 v, u8* e) {
    if (id == 5) {
        PathMap::SetBe32(e + PathMap::kEvTimeout, u32(v));
        return;
    }
    if (id == 6) {
        SetPriority(e, Clamp(v, -7, 7));
        return;
    }
    if (!t) return;
    switch (id) {
    case 1: t->mUserValue = v & 0x7F; break;
    case 7: t->mBus = v & 7; break;
    case 8:
        t->mDryLevel = Clamp(v, 0, 127);
        if (t->mHost) t->mHost->SetDryLevel(t->mDryLevel);
        break;
    case 9:
        t->mFxSendLevel = Clamp(v, 0, 127);
        if (t->mHost) t->mHost->SetFXSendLevel(t->mBus, t->mFxSendLevel);
        break;
    case 10: MainVoice(t, v != 0); break;
    case 12: t->mRequestLock = v != 0; break;
    case 14: PATHI_pausetrack(t, v != 0); break;
    case 23:
        t->mVolume = Clamp(v, 0, 127);
        if (t->mHost) t->mHost->SetVolume(t->mVolume);
        break;
    default: break;
    }
}

// Kind 1 takes the parameter as a value id, kind 2 as a named value of the current project, and
// any other kind as the number itself.
s32 Operand(int kind, s32 param, PATHTRACK* t, u8* e) {
    if (kind == 1) return GetValue(t, param, e);
    if (kind == 2) return PATHI_readnamed(Cur(), param);
    return param;
}

// A named value is written to all projects with the same project bits, though Operand reads the
// current project's copy. Other kinds are constants, and a write to them is dropped.
void WriteOperand(int kind, int param, s32 v, PATHTRACK* t, u8* e) {
    if (kind == 1) {
        SetValue(t, param, v, e);
    } else if (kind == 2) {
        u32 bits = Cur()->mIdMask & 0x0F000000;
        for (WAYSCORESTATE* p : gPath.mProjects)
            if (p && (p->mIdMask & 0x0F000000) == bits) PATHI_writenamed(p, param, v);
    }
}

// ---- the action interpreter ----

struct Run {
    u8* mEvent;
    int mIndex;
    // Set when a loop's end has moved the next index back. The caller must then stop at once and
    // must not mark the action done.
    bool mJumped;
};

bool IsCondition(u8* e, int i) { return PathMap::ActionType(W(Action(e, i), 1)) == 1; }
int Level(u8* e, int i) { return PathMap::ActionLevel(W(Action(e, i), 1)); }
int Block(u8* e, int i) { return PathMap::ActionBlock(W(Action(e, i), 1)); }

// Skipping works by marking: actions from the first index up to, not including, the second are
// flagged done, and ServiceEvent steps over them. Ends past the last action are cut off.
void MarkDone(u8* e, int from, int to) {
    for (int i = from; i < to && i < ActionCount(e); ++i) SetW(Action(e, i), 1, W(Action(e, i), 1) | PathMap::kActionDone);
}

// Finds the next alternative or the end of a block, or the action count if the event stops before
// either.
int NextSameLevel(u8* e, int i) {
    for (int j = i + 1; j < ActionCount(e); ++j)
        if (IsCondition(e, j) && Level(e, j) == Level(e, i)) return j;
    return ActionCount(e);
}

int EventBlockEnd(u8* e, int i) {
    for (int j = i + 1; j < ActionCount(e); ++j)
        if (IsCondition(e, j) && Block(e, j) == 4 && Level(e, j) == Level(e, i)) return j;
    return ActionCount(e);
}

bool Compare(int cmp, s32 a, s32 b) {
    switch (cmp) {
    case 0: return true;
    case 1: return a == b;
    case 2: return a != b;
    case 3: return a > b;
    case 4: return a < b;
    case 5: return a >= b;
    case 6: return a <= b;
    default: return false;
    }
}

// Returns true when done.
bool Condition(Run& run, u32 w1, u32 w2, PATHTRACK* t) {
    u8* e = run.mEvent;
    int i = run.mIndex;
    int block = PathMap::ActionBlock(w1);
    // Reached when no earlier branch was taken, since a taken branch has marked this one done; its
    // body simply runs.
    if (block == 3) return true;
    if (block == 4) {
        // The nearest earlier condition on this level tells what is being closed. Anything but
        // block 0 is an ordinary branch and needs no jump.
        for (int j = i - 1; j >= 0; --j) {
            if (!IsCondition(e, j) || Level(e, j) != Level(e, i)) continue;
            if (Block(e, j) != 0) return true;
            // Back to the loop's head: its span runs again from a clean state.
            for (int k = j; k <= i; ++k) SetW(Action(e, k), 1, W(Action(e, k), 1) & ~PathMap::kActionDone);
            SetNext(e, j);
            // A loop whose span ran in this pass resumes one millisecond later. Without this a
            // loop without waits would keep ServiceEvent going round for ever.
            if (PathMap::Be32(e + PathMap::kEvServiceTime) == Now()) PathMap::SetBe32(e + PathMap::kEvServiceTime, Now() + 1);
            run.mJumped = true;
            return false;
        }
        return true;
    }
    // Both parameters are signed 16-bit numbers: 0xFFFF reads as -1.
    int kind1 = PathMap::ActionKind1(w1), kind2 = PathMap::ActionKind2(w1);
    s32 p1 = s16(w2 >> 16), p2 = s16(w2 & 0xFFFF);
    s32 a = Operand(kind1, p1, t, e), b = Operand(kind2, p2, t, e);
    bool truth = Compare(PathMap::ActionCompare(w1), a, b);
    // Value 17 tested against 4 also holds while the track status is 1, whatever the comparison
    // says.
    if (kind1 == 1 && p1 == 17 && b == 4 && t && TrackStatus(t) == 1) truth = true;
    if (block == 0) {
        // The end is marked as well, hence the + 1; left unmarked, it would jump back to the loop
        // that has just finished.
        if (!truth) MarkDone(e, i + 1, EventBlockEnd(e, i) + 1);
        return true;
    }
    // With actions if, x, else, y, end at 0 to 4, true marks 2 and 3 done so that x runs, and
    // false marks 1 so that the else is reached.
    if (truth) MarkDone(e, NextSameLevel(e, i), EventBlockEnd(e, i));
    else MarkDone(e, i + 1, NextSameLevel(e, i));
    return true;
}

// Returns false while time is left, and the same action is tried again in a later pass. The low
// half of word 2 remembers what the last try saw.
bool Wait(u8* a, u32 w1, u32 w2, PATHTRACK* t, u8* e) {
    int kind = PathMap::ActionKind2(w1);
    int param = int(w2 >> 16);
    s32 low = s16(w2 & 0xFFFF);
    // These three count down to a boundary and then start again, so a pass may miss zero. A
    // reading above the last one means it went by: 300, 120, 480 ends the wait on the third try.
    if (kind == 1 && (param == 20 || param == 21 || param == 22)) {
        s32 left = GetValue(t, param, e);
        if (low > 0 && left > low) left = 0; // risen again: the boundary has passed
        if (left > 0) {
            // Kept at 1 or more because 0 stands for no earlier reading.
            SetW(a, 2, (w2 & 0xFFFF0000u) | u32(Clamp(left, 1, 0x7FFF)));
            return false;
        }
        SetW(a, 2, w2 & 0xFFFF0000u);
        return true;
    }
    s32 time = Operand(kind, param, t, e);
    if (low > 0 && time > low) time = 0;
    // The service time is when the previous action finished: with 1000 there and a wait of 500,
    // this passes from 1500 on. Zero or less passes at once.
    if (s32(Now() - PathMap::Be32(e + PathMap::kEvServiceTime)) < time) return false;
    SetW(a, 2, w2 & 0xFFFF0000u);
    return true;
}

int BeatInfo(PATHTRACK* t, PATHBEATINFO* info);

bool WaitBeat(u8* a, u32 w2, PATHTRACK* t, u8* e) {
    // The top half of word 2 is the computed wait in milliseconds, and 0 means it has not been
    // worked out yet. The first try fills it in and later ones measure against it.
    u32 wait = w2 >> 16;
    if (wait == 0) {
        if (!t || !t->mHost) return true;
        // Brings the host's status up to date, as the position read by BeatInfo decides the length
        // of the wait.
        t->mHost->CheckStatus();
        PATHBEATINFO info;
        if (BeatInfo(t, &info) < 0) return true;
        // Three 4-bit fields: 0x1210 means count 1, divisor 1 << 2 = 4 and offset 1.
        int ms = PATHI_calcwaitbeat((w2 >> 12) & 15, 1 << ((w2 >> 8) & 15), (w2 >> 4) & 15, &info);
        if (ms <= 0) return true;
        SetW(a, 2, (w2 & 0xFFFF) | u32(Clamp(ms, 1, 0xFFFF)) << 16);
        return false;
    }
    if (Now() - PathMap::Be32(e + PathMap::kEvServiceTime) < wait) return false;
    // Cleared, so a later round of a loop waits for its beat again.
    SetW(a, 2, w2 & 0xFFFF);
    return true;
}

int QueueNode(PATHTRACK* t);

// The number counts from 1 over the markers of the group in map order. Zero, a negative number or
// one beyond the last gives -1.
int MarkerOfGroup(int group, int n) {
    int count = PATHI_nodecount();
    for (int i = 0; i < count; ++i) {
        const u8* node = PATHI_getnode(i);
        if (PathMap::NodeKind(node) == PathMap::kNodeMarker && PathMap::NodeGroup(node) == group && --n == 0) return i;
    }
    return -1;
}

// Enters and queues a node; on failure the track and the queue are as they were.
bool PlayNode(PATHTRACK* t, int node, bool stopFirst) {
    // A locked track swallows the request: the action counts as done and is not tried again.
    if (t->mRequestLock) return true;
    const u8* rec = PATHI_getnode(node);
    // A node that does not exist or belongs to another track is passed over as done, so a bad
    // request cannot hold up its event.
    if (!rec || PathMap::NodeTrack(rec) != t->mIndex) return true;
    if (stopFirst) {
        if (t->mHost) t->mHost->Stop();
        t->mCurrentNode = -1;
    }
    // Not ready means waiting: the action stays open and the next pass tries again. The host must
    // exist here, which ServiceAction checks before it runs a track.
    if (!t->mHost->ReadyForNewRequest()) return false;
    PATHTRACK saved = *t;
    // Event nodes on the way append to the queue, so a failed play can undo them by releasing from
    // the tail down to this count.
    int queued = Cur()->mQueueCount;
    t->mCurrentNode = EnterNode(t, t->mCurrentNode, node, t->mUserValue, true);
    // A walk that ends without a playing node makes QueueNode return 0, so the node must be tested
    // too.
    if (QueueNode(t) >= 0 && t->mCurrentNode >= 0) return true;
    *t = saved;
    while (Cur()->mQueueCount > queued) PATHI_releaseevent(Cur()->mQueueCount - 1, PATH_SUPERSEDED);
    return false;
}

bool Trigger(u32 w1, u32 w2, PATHTRACK* t, u8* e) {
    int kind = PathMap::ActionKind1(w1);
    u32 id = w2 >> 8;
    // An id taken from a value has 16 bits; one written in the action has 24.
    if (kind == 1 || kind == 2) id = u32(Operand(kind, s32(id & 0xFFFF), t, e)) & 0xFFFF;
    u32 bits = Cur()->mIdMask & 0x0F000000;
    for (WAYSCORESTATE* p : gPath.mProjects) {
        if (!p || (p->mIdMask & 0x0F000000) != bits) continue;
        const u8* record = PATHI_findevent(p, id);
        if (record && !PathMap::EventDisabled(PathMap::Be32(record + PathMap::kEvState))) CopyAndQueue(p, record);
    }
    return true;
}

// The first operand is both source and target. The sum is done in 64 bits and cut to the low 32,
// so overflow wraps, and the lowest 32-bit number divided by -1 yields itself instead of trapping.
void Compute(u32 w1, u32 w2, PATHTRACK* t, u8* e) {
    int kind1 = PathMap::ActionKind1(w1), kind2 = PathMap::ActionKind2(w1);
    int target = int(w2 >> 24);
    s32 value = Operand(kind1, target, t, e);
    s32 operand = Operand(kind2, s16(w2 & 0xFFFF), t, e);
    int op = (w2 >> 16) & 0xFF;
    s64 r = value;
    switch (op) {
    case 1: r = s64(value) + operand; break;
    case 2: r = s64(value) - operand; break;
    case 3: r = s64(value) * operand; break;
    case 4: // by 0: the target stays as it was
        if (operand == 0) return;
        r = s64(value) / operand;
        break;
    case 5:
        if (operand == 0) return;
        r = s64(value) % operand;
        break;
    default: return;
    }
    WriteOperand(kind1, target, s32(u32(u64(r))), t, e);
}

bool Pause(u32 w1, u32 w2, PATHTRACK* t, u8* e) {
    if (!t) return true;
    s32 time = Operand(PathMap::ActionKind1(w1), s32(w2 >> 16), t, e);
    // Bit 15 chooses pause or resume. With a time, just the due moment is noted, and
    // PATHI_servicetracks acts on it: 250 at 1000 gives 1250.
    bool pause = (w2 >> 15) & 1;
    if (time < 1) PATHI_pausetrack(t, pause);
    else if (pause) t->mPauseTime = Now() + u32(time);
    else t->mResumeTime = Now() + u32(time);
    return true;
}

// Returns true when the action is finished for this track and false when it must be tried again in
// a later pass.
bool RunOnTrack(Run& run, u8* a, PATHTRACK* t) {
    u32 w1 = W(a, 1), w2 = W(a, 2);
    u8* e = run.mEvent;
    switch (PathMap::ActionType(w1)) {
    case 1: return Condition(run, w1, w2, t);
    case 2: return Wait(a, w1, w2, t, e);
    case 3: return WaitBeat(a, w2, t, e);
    case 4: {
        if (!t) return true;
        int num = Operand(PathMap::ActionKind1(w1), s32(w2 >> 16), t, e);
        // A signed byte: from 0 up it is a group and the number picks the nth marker in it, while
        // 0xFF reads as -1 and makes the number the node itself.
        int group = Operand(PathMap::ActionKind2(w1), s8(w2 >> 8), t, e);
        int node = group >= 0 ? MarkerOfGroup(group, num) : num;
        return PlayNode(t, node, (w2 >> 7) & 1);
    }
    case 8:
        WriteOperand(PathMap::ActionKind1(w1), int((w2 >> 8) & 0xFF), Operand(PathMap::ActionKind2(w1), s32(w2 >> 16), t, e), t, e);
        return true;
    case 9: return Trigger(w1, w2, t, e);
    case 13:
        if (gPath.mEventAction)
            gPath.mEventAction(Operand(PathMap::ActionKind2(w1), s16(w2 & 0xFFFF), t, e), Operand(PathMap::ActionKind1(w1), s16(w2 >> 16), t, e),
                               t ? t->mIndex : -1);
        return true;
    case 14: Compute(w1, w2, t, e); return true;
    case 15: return Pause(w1, w2, t, e);
    case 5:
    case 6:
    case 7: {
        if (!t) return true;
        int time = Operand(PathMap::ActionKind2(w1), s32(w2 & 0xFFFF), t, e);
        int kind = PathMap::ActionType(w1) == 5 ? PATHFADE_VOLUME : PATHFADE_FXSEND;
        // Shifting left and then right as a signed number extracts bits 17 to 23 with their sign,
        // giving -64 to 63. A negative time becomes 0.
        PATHI_startfade(t, kind, -1, int(w2 >> 24), u32(time > 0 ? time : 0), int(w2 << 8) >> 25);
        return true;
    }
    case 17:
    case 18: {
        if (!t) return true;
        int time = Operand(PathMap::ActionKind2(w1), s32(w2 & 0x3FFF), t, e);
        // The same packing with other widths: 14 bits of level, a signed 3-bit field from -4 to 3,
        // and a time below 16384.
        PATHI_startfade(t, PATHFADE_FXSEND, -1, int(w2 >> 18), u32(time > 0 ? time : 0), int(w2 << 14) >> 29);
        return true;
    }
    case 16: {
        if (!t) return true;
        int sub = Operand(PathMap::ActionKind1(w1), s32(w2 >> 24), t, e);
        int r = (w2 >> 16) & 0xFF ? PATHI_unloadbank(t, sub) : PATHI_loadbank(t, sub);
        // A busy bank is tried again in the next pass; other errors count as done, so the event
        // goes on.
        return r != PATH_ERR_BUSY;
    }
    default: return true; // unknown types pass
    }
}

// 1 done, 0 waiting, 2 jumped back (the next index is set).
int ServiceAction(Run& run) {
    u8* a = Action(run.mEvent, run.mIndex);
    u32 w0 = W(a, 0);
    WAYSCORESTATE* p = Cur();
    // Bit 28 limits the action to main tracks, and any higher bit without it to the others. Bits
    // 24 to 27 name projects, and none set means any project.
    bool mainOnly = (w0 >> 28) & 1;
    bool otherOnly = !mainOnly && (w0 >> 29);
    u32 projects = w0 & 0x0F000000;
    // This also stays false when the named tracks are missing, have no host or are filtered out,
    // or when the action is for another project. It then runs with a null track, and actions that
    // need a track pass as done.
    bool ran = false, done = true;
    if (!projects || (projects & p->mIdMask)) {
        for (int i = 0; i < PathMap::kMaxTracks; ++i) {
            PATHTRACK* t = p->mTracks[i];
            if (!t || !t->mHost || !(w0 & (1u << i))) continue;
            if ((mainOnly && !t->mMain) || (otherOnly && t->mMain)) continue;
            ran = true;
            done = RunOnTrack(run, a, t);
            // The loop's end has just cleared its own done flag, so leaving here keeps it clear
            // for the next round.
            if (run.mJumped) return 2;
        }
    }
    // An action naming no track still runs once: values, events and callbacks need none.
    if (!ran) done = RunOnTrack(run, a, nullptr);
    if (run.mJumped) return 2;
    if (done) SetW(a, 1, W(a, 1) | PathMap::kActionDone);
    return done ? 1 : 0;
}

int ServiceEvent(int index) {
    u8* e = Cur()->mQueue[index];
    // A loop that has put itself off to the next millisecond is not run before then.
    if (s32(PathMap::Be32(e + PathMap::kEvServiceTime) - Now()) > 0) return 0;
    int completed = 0;
    // The next index is read from the event each time, because a jump changes it from inside the
    // action.
    while (PathMap::EventNextAction(State(e)) < ActionCount(e)) {
        int i = PathMap::EventNextAction(State(e));
        Run run{e, i, false};
        if (!(W(Action(e, i), 1) & PathMap::kActionDone)) {
            int r = ServiceAction(run);
            // The service time is left as it was, so a wait keeps measuring from when it began.
            if (r == 0) break;
            if (r == 2) {
                if (s32(PathMap::Be32(e + PathMap::kEvServiceTime) - Now()) > 0) break;
                continue;
            }
            ++completed;
        }
        SetNext(e, i + 1);
        // Starts the clock for the next action, which is what Wait and WaitBeat measure from.
        // Skipped actions renew it too.
        PathMap::SetBe32(e + PathMap::kEvServiceTime, Now());
    }
    return completed;
}

} // namespace

// Makes one round over the queue and returns how many actions were completed; ServiceProject
// repeats it until that is 0. An event that runs its last action here is released on a later
// round, and one without actions is released on its first visit.
int PATHI_serviceeventqueue() {
    WAYSCORESTATE* p = Cur();
    int completed = 0;
    for (int pos = 0; pos < kPathQueueSize && pos < p->mQueueCount;) {
        u8* e = p->mQueue[pos];
        u32 state = State(e);
        int result = 0;
        // Zero means no timeout. An event queued at 1000 with a timeout of 500 is still served at
        // 1500 and released from 1501.
        u32 timeout = PathMap::Be32(e + PathMap::kEvTimeout);
        if (PathMap::EventNextAction(state) >= ActionCount(e)) result = PATH_FINISHED;
        else if (timeout && s32(Now() - (PathMap::Be32(e + PathMap::kEvQueueTime) + timeout)) > 0) result = PATH_TIMEDOUT;
        else if (PathMap::EventPriority(state) != 0 && !EventTakesPriority(pos)) result = PATH_SUPERSEDED;
        if (result) {
            PATHI_releaseevent(pos, result);
            // The next event has moved into this position, so it is not advanced.
            continue;
        }
        completed += ServiceEvent(pos);
        ++pos;
    }
    return completed;
}

// ---- the node walk ----

namespace {

PATHTRACK* TrackOf(const u8* node) { return Cur()->mTracks[PathMap::NodeTrack(node)]; }

// Used when no branch range holds the value. The distance is to the nearer edge: 50 lies 40 from
// the range 0 to 10 and 10 from 60 to 80, so the second wins. A tie keeps the earlier branch.
int PickClosestBranch(int count, int value, const u8* node) {
    int best = 0, bestDistance = 127;
    for (int b = 0; b < count; ++b) {
        const u8* br = PathMap::NodeBranch(node, b);
        int lo = s8(br[0]), hi = s8(br[1]);
        int d = std::min(std::abs(value - lo), std::abs(value - hi));
        if (d < bestDistance) {
            bestDistance = d;
            best = b;
        }
    }
    return best;
}

int NextNode(int n, int value, bool consume) {
    const u8* node = PATHI_getnode(n);
    if (!node) return -1;
    PATHTRACK* t = TrackOf(node);
    if (!t) return -1;
    // Standing on this node, the track branches by its loop counter instead of the value. The
    // counter is read before it is lowered below, so a counter of 2 picks the branch for 2 and
    // leaves 1.
    if (t->mCurrentNode == n) value = t->mLoopCounter;
    if (consume && PathMap::NodeRepeat(node) > 0) {
        if (t->mLoopCounter == 0) t->mPendingNode = -1;
        else --t->mLoopCounter;
    }
    int count = PathMap::NodeBranchCount(node);
    if (count == 0) return -1;
    int pick = -1;
    // The first matching range wins, so overlapping ranges depend on their order.
    for (int b = 0; b < count && pick < 0; ++b) {
        const u8* br = PathMap::NodeBranch(node, b);
        if (value >= s8(br[0]) && value <= s8(br[1])) pick = b;
    }
    if (pick < 0) pick = PickClosestBranch(count, value, node);
    // The target is signed: 0xFFFF reads as -1, which ends the walk.
    return s16(PathMap::Be16(PathMap::NodeBranch(node, pick) + 2));
}

int RouteNode(int from, int n) {
    const u8* node = PATHI_getnode(from);
    if (!node || n < 0) return n;
    int set = PathMap::NodeRouteSet(node);
    if (set == 0) return n;
    // Set k holds the records from entry k - 1 up to, not including, entry k (checked at load).
    const u8* map = Cur()->mMap;
    const u8* index = map + Cur()->mSection[PathMap::kRouteIndex];
    u32 first = PathMap::Be32(index + 4 * u32(set - 1)), last = PathMap::Be32(index + 4 * u32(set));
    for (u32 r = first; r < last; ++r) {
        u32 rec = PathMap::Be32(map + 4 * r);
        // The search goes on with the replaced node, so records can chain: 5 to 8 followed by 8 to
        // 9 turns 5 into 9.
        if (int(rec >> 16) == n) n = int(rec & 0xFFFF);
    }
    return n;
}

void SongProgress(int node) {
    if (gPath.mSongProgress) gPath.mSongProgress(Cur()->mIdMask, node);
}

// Walks on from a node until it meets one that plays and returns that, or -1 if the path ends.
// With commit false it is a preview: no records, counters, events or progress calls.
int EnterNode(PATHTRACK* t, int from, int n, int value, bool commit) {
    n = RouteNode(from, n);
    // A map may chain non-playing nodes in a ring: the walk gives up after visiting each a few times.
    int limit = 4 * PATHI_nodecount() + 16;
    while (limit-- > 0) {
        const u8* node = PATHI_getnode(n);
        if (!node) break;
        int kind = PathMap::NodeKind(node);
        // Positive kinds are the playing ones; the rest act in passing.
        if (kind > 0) return n;
        PATHTRACK* owner = TrackOf(node);
        if (kind == PathMap::kNodeMarker) {
            if (commit && owner) {
                owner->mNodeRecord = n;
                if (PathMap::NodeRandomMode(node) == 1) PATHI_random();
                SongProgress(n);
            }
        } else if (kind == PathMap::kNodeLoop) {
            // The counter is loaded on arrival from elsewhere. A track already on this node keeps
            // its count, or the loop would start over each round.
            if (commit && owner && PathMap::NodeRepeat(node) != 0 && owner->mCurrentNode != n) {
                owner->mLoopCounter = PathMap::NodeRepeat(node);
                owner->mPendingNode = n;
            }
        } else if (kind == PathMap::kNodeRandom) {
            PATHI_random();
        } else if (kind == PathMap::kNodeEvent) {
            if (commit) {
                const u8* record = PATHI_findevent(Cur(), PathMap::NodeEventId(node));
                if (record && !PathMap::EventDisabled(PathMap::Be32(record + PathMap::kEvState))) CopyAndQueue(Cur(), record);
            }
        }
        int next = NextNode(n, value, commit);
        if (next < 0) break;
        n = RouteNode(n, next);
    }
    (void)t;
    if (commit) SongProgress(-1);
    return -1;
}

int QueueNode(PATHTRACK* t) {
    // Having nothing to play is not an error: the track is cleared and 0 returned, so callers must
    // look at mCurrentNode as well.
    if (t->mCurrentNode < 0) {
        t->mPlayHandle = -1;
        t->mCurrentNode = -1;
        t->mNodeRecord = -1;
        return 0;
    }
    if (!t->mHost) return PATH_ERR_NOTRACK;
    const u8* node = PATHI_getnode(t->mCurrentNode);
    int linked = PathMap::NodePartner(node);
    // 0xFFFF means no partner; otherwise the partner is recorded, and FindMasterTrack takes the
    // group from it.
    t->mNodeRecord = linked != 0xFFFF ? linked : t->mCurrentNode;
    u32 length = PATHI_segmentlength(t->mCurrentNode);
    int bars = PathMap::NodeBars(node), beats = PathMap::NodeBeatsPerBar(node);
    t->mSegmentLength = int(length);
    // A node without bars or beats keeps the track's former lengths and avoids a division by zero.
    // A length of 8000 with 4 bars of 4 beats gives bars of 2000 and beats of 500.
    if (bars) t->mBarLength = int(length / u32(bars));
    if (bars && beats) t->mBeatLength = int(length / u32(beats * bars));
    t->mPlayHandle = t->mHost->Play(t->mCurrentNode, PATHI_sampleoffset(t->mCurrentNode), 0, 0, length);
    return t->mPlayHandle;
}

int BeatInfo(PATHTRACK* t, PATHBEATINFO* info) {
    const u8* node = PATHI_getnode(t->mCurrentNode);
    if (!node) return -1;
    PATHSTATUS s;
    Status(t, &s);
    // Packs beats per bar into the top four bits, grouping into the next four and the low byte of
    // status word 2 below them: 4, 4 and 2 make 0x44020000. PATHI_calcwaitbeat takes the grouping
    // back out of this word.
    info->mWord[0] = s32(u32(PathMap::NodeBeatsPerBar(node)) << 28 | u32(PathMap::NodeGrouping(node)) << 24 | (u32(s.mWord[2]) & 0xFF) << 16);
    info->mWord[1] = s.mWord[8];
    info->mWord[2] = s.mWord[7];
    info->mWord[3] = s.mWord[6];
    info->mWord[4] = s.mWord[11];
    info->mWord[5] = s.mWord[10];
    info->mWord[6] = s.mWord[9];
    return s.mWord[2];
}

} // namespace

// Finds the next grid point in the bar and returns the distance to it. With grouping 4, divisor 4,
// word 1 = 500, a bar of 2000 and 700 left, 1300 have been played; count 1 and offset 0 step
// through 500 and 1000 to 1500, so the result is 200. Zero or less means there is nothing to wait
// for.
int PATHI_calcwaitbeat(int count, int divisor, int offset, const PATHBEATINFO* info) {
    double g = double((u32(info->mWord[0]) >> 24) & 15) / double(divisor ? divisor : 1);
    int bar = info->mWord[2];
    int played = bar - info->mWord[5];
    int step = int(g * count * info->mWord[1]);
    int first = int(g * offset * info->mWord[1]);
    int candidate = first;
    // A step of 0 (no grouping or count) would never pass the played time.
    if (first < played && step > 0) {
        while (candidate <= played && candidate < bar) candidate += step;
    }
    // No point is left in this bar, so the first one of the next is taken: after 1600 of 2000 with
    // a step of 1500, the search reaches 3000, which becomes 2000 and a wait of 400.
    if (candidate > bar) candidate = bar + first;
    return candidate - played;
}

int PATHI_timeremaining(PATHTRACK* t) { return t->mHost ? t->mHost->TimeRemaining() : 0; }

// Moves a track to its next node and queues it. If the host refuses, the track is restored and
// events queued on the way are released, so the step can be tried again. PATH_ERR_BUSY is the
// exception and keeps the new position.
int PATHI_seeknextnode(PATHTRACK* t) {
    PATHTRACK saved = *t;
    int queued = Cur()->mQueueCount;
    int next = NextNode(t->mCurrentNode, t->mUserValue, true);
    if (next < 0) SongProgress(-1);
    t->mCurrentNode = next < 0 ? -1 : EnterNode(t, t->mCurrentNode, next, t->mUserValue, true);
    int r = QueueNode(t);
    if (r < 0 && r != PATH_ERR_BUSY) {
        *t = saved;
        while (Cur()->mQueueCount > queued) PATHI_releaseevent(Cur()->mQueueCount - 1, PATH_SUPERSEDED);
    }
    return r;
}

// Both kinds of pass handle fades and timed pauses; loading and moving to the next node are left
// to the normal pass.
void PATHI_servicetracks(int lookAhead) {
    bool normal = gPath.mServiceKind == ' ';
    for (PATHTRACK* t : Cur()->mTracks) {
        if (!t) continue;
        PATHI_servicefades(t);
        // Zero means no pause is set. With a look-ahead of 10, a pause due at 1010 is carried out
        // at 1000, and the signed difference holds when the clock wraps.
        if (t->mPauseTime && s32(Now() + u32(lookAhead) - t->mPauseTime) >= 0) {
            t->mPauseTime = 0;
            PATHI_pausetrack(t, true);
        }
        if (t->mResumeTime && s32(Now() + u32(lookAhead) - t->mResumeTime) >= 0) {
            t->mResumeTime = 0;
            PATHI_pausetrack(t, false);
        }
        if (!normal) continue;
        // Polled before the flag is tested again below, where a load still pending keeps the track
        // from moving on.
        if (t->mLoadPending) PATHI_subbankready(t, t->mLoadingSubBank);
        if (t->mLoadPending || t->mPaused || t->mCurrentNode < 0 || !t->mHost || !t->mHost->ReadyForNewRequest()) continue;
        // Without a sync time the next node is queued once less than the queue-ahead time remains:
        // with 300 set, 299 left is due and 300 is not. With one, the clock alone decides.
        bool due = t->mSyncTime == 0 ? PATHI_timeremaining(t) < t->mQueueAhead : s32(Now() - t->mSyncTime) >= 0;
        if (due) PATHI_seeknextnode(t);
    }
}

// ---- random numbers ----

namespace {
constexpr u32 kRandomStart[6] = {0xF22D0E56, 0x883126E9, 0xC624DD2F, 0x0702C49C, 0x9E353F7D, 0x6FDF3B64};
// One state for all projects and tracks, so each draw shifts what the others get. It must match
// kRandomStart if the first run is to equal the one after PATHI_resetrandom.
u32 sRandom[6] = {0xF22D0E56, 0x883126E9, 0xC624DD2F, 0x0702C49C, 0x9E353F7D, 0x6FDF3B64};
} // namespace

void PATHI_resetrandom() { std::memcpy(sRandom, kRandomStart, sizeof sRandom); }

u32 PATHI_random() {
    u32* w = sRandom;
    u32 carry = 0;
    // Adds each word to the one before it, from the end to the front, passing the carry along; the
    // 64-bit sum holds it in its upper half. The last carry is dropped.
    u64 sum = u64(w[4]) + w[5];
    w[4] = u32(sum);
    carry = u32(sum >> 32);
    for (int i = 3; i >= 0; --i) {
        sum = u64(w[i]) + w[i + 1] + carry;
        w[i] = u32(sum);
        carry = u32(sum >> 32);
    }
    // Then adds 1 to the six words taken as one long number with w[5] lowest: a word that wraps to
    // 0 carries into the one before it, and the first that does not wrap ends the loop.
    for (int i = 5; i >= 0; --i)
        if (++w[i] != 0) break;
    return w[0];
}
