// The track streamer's memory policy over its pool: reserving memory for each
// allocation pass, unloading what nobody wants (least recently wanted first),
// jettisoning wanted sections when that is not enough, defragmenting by
// moving loaded blocks (hole filling), and lending the pool as user memory.
#include "world/track/track_streamer.h"

#include "foundation/base/bprintf.h"
#include "foundation/base/bstring.h"
#include "foundation/base/mem_ops.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"
#include "platform/os_report.h"
#include "render/render_sync.h"
#include "world/track/ts_memory_pool.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

// Decides which track sections get room in the streamer's pool and makes that room when it is
// short. HandleMemoryAllocation drives it: it reserves memory for the wanted sections and, on a
// shortfall, unloads, jettisons and moves blocks before trying again. Hole filling plans its moves
// on the pool's block table alone, undoes them, then carries out the cheapest plan with the real
// bytes. Section status, mMemory and the pool's nodes must agree throughout, since blocks are
// found by address. MakeSpaceInPool uses the same steps on request, and the user memory calls let
// other blocks share the pool.
int ForceHoleFillerMethod = -1;

namespace {

// Admitted in every loading phase, whatever their letter. Section 2600, for instance, has the
// letter 26 + 0x40 = 'Z', which PhaseAdmits takes only in the regular phase.
constexpr int kFixedSections[] = {2100, 2300, 2400, 2500, 2600};
constexpr int kMaxRunBlocks = 32;
constexpr int kFirstRunBest = 4096000;

// The pool's addresses are 32-bit values, so the pool must lie below 4 GiB for Pointer to give
// back what Address was given.
u32 Address(const void* p) { return u32(reinterpret_cast<uintptr_t>(p)); }
u8* Pointer(u32 a) { return reinterpret_cast<u8*>(uintptr_t(a)); }

bool IsFixedSection(int number) {
    for (int n : kFixedSections)
        if (n == number) return true;
    return false;
}

// The regular phase admits every letter, the texture and geometry ones included; the other two
// admit just their own pair. Section 2345 has the letter 23 + 0x40 = 'W', so it is taken in the
// texture and regular phases but not in the geometry phase.
bool PhaseAdmits(int phase, int letter) {
    if (phase == TrackStreamer::ALLOCATING_TEXTURE_SECTIONS) return letter == 'Y' || letter == 'W';
    if (phase == TrackStreamer::ALLOCATING_GEOMETRY_SECTIONS) return letter == 'X' || letter == 'U';
    return phase == TrackStreamer::ALLOCATING_REGULAR_SECTIONS;
}

// The section's 8 name characters, terminated.
void SectionName(const TrackStreamingSection& s, char (&out)[9]) {
    std::memcpy(out, s.mName, 8);
    out[8] = 0;
}

// mSection marks the block as a section's: CountUserAllocations skips it, and DoHoleFilling uses
// it to update the section's mMemory after a move. With no move function, DoHoleFilling picks
// MoveChunks or a plain copy by the section's status.
TSMemoryNode::DefragParams SectionParams(TrackStreamingSection* s) {
    TSMemoryNode::DefragParams p{};
    p.mLoading = false;
    p.mMovable = true;
    p.mMoveFunction = nullptr;
    p.mSection = s;
    return p;
}

// The planner's record of what a move displaced, to undo it exactly.
struct PlannedMove {
    u32 mSource;
    u32 mDestination;
    int mSize; // requested
    TSMemoryNode::DefragParams mParams;
    char mName[32];
};
// Both tables are static and shared by all plans, so each BuildHoleMovements call made through
// DoHoleFilling overwrites the previous plan. Planning must not be entered again while a plan is
// being built or carried out.
PlannedMove sPlanned[TrackStreamer::kMaxPlannedMoves];
TrackStreamer::HoleMovement sMoves[TrackStreamer::kMaxPlannedMoves];

// The source is freed first because the destination may overlap it, as when a large block slides
// into a smaller hole beside it. On failure the block is back at its source, so the caller must
// not undo this move.
bool ApplyMove(TSMemoryPool& pool, const PlannedMove& m, const char* name) {
    pool.Free(m.mSource);
    if (pool.Malloc(m.mSize, &m.mParams, name, false, true, m.mDestination) == m.mDestination) return true;
    pool.Malloc(m.mSize, &m.mParams, m.mName, false, true, m.mSource); // the source's room is free again
    return false;
}

void UndoMove(TSMemoryPool& pool, const PlannedMove& m) {
    pool.Free(m.mDestination);
    pool.Malloc(m.mSize, &m.mParams, m.mName, false, true, m.mSource);
}

} // namespace

// Drops just the reservations that have no read queued yet; loading, loaded and activated sections
// keep their memory. It also clears the out-of-memory count, so it has to run before an allocation
// pass whose count is to be kept.
void TrackStreamer::FreeSectionMemory() {
    mNumSectionsOutOfMemory = 0;
    for (int i = 0; i < mNumSections; ++i) {
        TrackStreamingSection& s = mSections[i];
        if (s.mStatus != SECTION_ALLOCATED) continue;
        mMemoryPool->Free(Address(s.mMemory.Get()));
        s.mMemory.SetRaw(0);
        s.mDiscBundle.SetRaw(0);
        s.mStatus = SECTION_UNLOADED;
    }
}

// Returns the bytes that found no room, while outNeeded gets the bytes of everything the pass
// tried to place, successes included. With sections of 300 and 200 and room for the first only,
// the result is 200 and outNeeded is 500. Sections already allocated or further along count in
// neither.
int TrackStreamer::AllocateSectionMemory(int* outNeeded) {
    int shortfall = 0;
    int total = 0;
    int allocations = 0;
    TSMemoryPool& pool = *mMemoryPool;
    if (mLoadingPhase == ALLOCATING_REGULAR_SECTIONS) {
        for (DiscBundleSection* b = mDiscBundlesBegin; b && b < mDiscBundlesEnd; b = b->Next()) {
            if (b->mFileSize == 0) continue; // unusable, see the region's checks
            DiscBundleMember* m = b->GetMembers();
            bool ready = true;
            for (int i = 0; i < b->mNumMembers && ready; ++i) {
                TrackStreamingSection* s = m[i].mSection;
                // A bundle is taken whole or not at all: one member that is unwanted, already in
                // memory or in another file slot leaves the rest to the single-section loop below.
                ready = s->mWantedMask != 0 && s->mStatus == SECTION_UNLOADED && s->mFileSlot == u32(TrackStreamerData::kStreamFileSlot);
            }
            if (!ready || pool.GetLargestFreeBlock() < int(b->mFileSize)) continue;
            char name[12];
            std::memcpy(name, b->mName, 11);
            name[11] = 0;
            // Reserves the whole bundle once just to find a base address, then frees it so that
            // each member can have its own block inside that range. The members then sit as they
            // do on disc, which one read needs.
            const u32 base = pool.Malloc(int(b->mFileSize), nullptr, name, true, false);
            if (base == 0) continue;
            pool.Free(base);
            int placed = 0;
            for (; placed < b->mNumMembers; ++placed) {
                TrackStreamingSection* s = m[placed].mSection;
                // With a base of 0x10000 and a member offset of 3, the member goes to 0x10000 + 3
                // * 128 = 0x10180. Any other address would break the bundle's layout, so a
                // different result from Malloc counts as failure.
                const u32 at = base + u32(m[placed].mOffset) * TrackStreamerData::kBundleOffsetUnit;
                const TSMemoryNode::DefragParams params = SectionParams(s);
                char sectionName[9];
                SectionName(*s, sectionName);
                if (pool.Malloc(s->mSize, &params, sectionName, true, false, at) != at) break;
                s->mMemory = Pointer(at);
                s->mStatus = SECTION_ALLOCATED;
                s->mDiscBundle = b;
            }
            if (placed < b->mNumMembers) {
                // The block table ran out: the members go one by one instead.
                for (int i = 0; i < placed; ++i) {
                    TrackStreamingSection* s = m[i].mSection;
                    pool.Free(Address(s->mMemory.Get()));
                    s->mMemory.SetRaw(0);
                    s->mDiscBundle.SetRaw(0);
                    s->mStatus = SECTION_UNLOADED;
                }
                continue;
            }
            // Counts the bundle's size on file, gaps between members included. The loop below does
            // not count the members again, as they are no longer unloaded.
            total += int(b->mFileSize);
        }
    }
    for (int i = 0; i < mNumCurrentSections; ++i) {
        TrackStreamingSection* s = mCurrentSections[i];
        if (s->mStatus != SECTION_UNLOADED) continue;
        if (!IsFixedSection(s->mSectionNumber) && !PhaseAdmits(mLoadingPhase, s->GetLetter())) continue;
        // Such a section adds nothing to the total or the shortfall, so it cannot make
        // HandleMemoryAllocation unload or jettison others for its sake.
        if (s->mFileSlot != u32(TrackStreamerData::kStreamFileSlot)) {
            // Slot 0 names no file: the section goes without, as if it got no memory.
            ++mNumSectionsOutOfMemory;
            continue;
        }
        total += s->mSize;
        u32 at = 0;
        if (s->mSize <= pool.GetLargestFreeBlock()) {
            const TSMemoryNode::DefragParams params = SectionParams(s);
            char name[9];
            SectionName(*s, name);
            at = pool.Malloc(s->mSize, &params, name, true, false);
        }
        if (at == 0) {
            ++mNumSectionsOutOfMemory;
            shortfall += s->mSize;
            continue;
        }
        s->mMemory = Pointer(at);
        s->mStatus = SECTION_ALLOCATED;
        // Stops at the 100000th single allocation; the sections after it are in neither the total
        // nor the shortfall. Bundle members are not counted towards this limit.
        if (++allocations > 99999) {
            mAllocationStoppedEarly = true;
            *outNeeded = total;
            return shortfall;
        }
    }
    mAllocationStoppedEarly = false;
    *outNeeded = total;
    return shortfall;
}

namespace {
// The least recently wanted loaded section nobody wants, or null.
TrackStreamingSection* LeastRecentlyWanted(TrackStreamingSection* sections, int count) {
    TrackStreamingSection* best = nullptr;
    for (int i = 0; i < count; ++i) {
        TrackStreamingSection* s = &sections[i];
        // Activated sections are passed over even when nobody wants them; they must be back in the
        // loaded state before they can be unloaded here.
        if (s->mStatus != SECTION_LOADED || s->mWantedMask != 0) continue;
        if (!best || s->mLastNeededTimestamp < best->mLastNeededTimestamp) best = s;
    }
    return best;
}
} // namespace

int TrackStreamer::UnloadLeastRecentlyUsedSection() {
    TrackStreamingSection* s = LeastRecentlyWanted(mSections, mNumSections);
    if (!s) return 0;
    const int size = s->mLoadedSize;
    UnloadSection(s);
    // A section kept nothing resident still counts as one unloaded.
    return size > 0 ? size : 1;
}

// Each round starts from no reservations, tries to place everything, and on a shortfall takes one
// kind of remedy before the next round. False means the move limit was reached with a shortfall
// left; true can still leave sections without memory, counted in mNumSectionsOutOfMemory. Either
// way, the sections that did fit stay reserved.
bool TrackStreamer::HandleMemoryAllocation() {
    while (UnloadLeastRecentlyUsedSection() != 0) {
    }
    mNumSectionsMoved = 0;
    int needed = 0;
    for (;;) {
        FreeSectionMemory();
        const int shortfall = AllocateSectionMemory(&needed);
        if (shortfall == 0) break;
        if (mNumSectionsMoved >= kMaxHoleFillingMoves) return false;
        FreeSectionMemory();
        if (UnloadLeastRecentlyUsedSection() != 0) continue;
        bool jettisoned = false;
        // Compares the total free space, not the largest hole, because hole filling comes next.
        // Each jettison shortens the wanted list, so a trial allocation measures needed again and
        // is taken back at once.
        while (mMemoryPool->GetAmountFree() < needed + kJettisonMargin) {
            if (!JettisonLeastImportantSection()) break;
            jettisoned = true;
            AllocateSectionMemory(&needed);
            FreeSectionMemory();
        }
        if (DoHoleFilling(0)) continue;
        if (jettisoned) continue;
        // Nothing more can be gained, so this last pass keeps whatever fits. The reservations and
        // the out-of-memory count were cleared before it, so the count is this pass's alone.
        AllocateSectionMemory(&needed);
        break;
    }
    return true;
}

// The highest score goes first, and 0 means never: letters outside A to J and U, W, X, Y cannot be
// chosen, which spares section 2600. On equal scores the earlier entry in the list wins.
TrackStreamingSection* TrackStreamer::ChooseSectionToJettison() {
    TrackStreamingSection* best = nullptr;
    int bestScore = 0;
    for (int i = 0; i < mNumCurrentSections; ++i) {
        TrackStreamingSection* s = mCurrentSections[i];
        const int letter = s->GetLetter();
        const int number = s->mSectionNumber;
        int score = 0;
        if (letter == 'U' || letter == 'W' || letter == 'X' || letter == 'Y') {
            if (number == 2500 || number == 2300 || number == 2400 || (letter == 'Y' && number % 100 >= 90)) score = 1;
            else if (!mSplitScreen && s->mStatus == SECTION_ACTIVATED &&
                     ((mLoadingPhase == ALLOCATING_TEXTURE_SECTIONS && (letter == 'Y' || letter == 'W')) ||
                      (mLoadingPhase == ALLOCATING_GEOMETRY_SECTIONS && (letter == 'X' || letter == 'U'))))
                score = 10000;
            else score = 2;
        } else if (letter >= 'A' && letter <= 'J') {
            // A lower priority value loads sooner, so a higher one makes a better victim: priority
            // 3 scores 3 * 10 + 100 = 130. In split screen the lower of the two values counts, so
            // 7 and 2 give 120 and the section is judged by the player who needs it more.
            int p = GetLoadingPriority(s, mPositions[0], true);
            if (mSplitScreen) {
                const int q = GetLoadingPriority(s, mPositions[1], true);
                if (q < p) p = q;
            }
            score = p * 10 + 100;
        }
        // A kept section drops to 1, so it goes only after those with higher scores. It is not
        // exempt.
        if (score != 0)
            for (s16 keep : mKeepSections)
                if (keep != 0 && keep == number) score = 1;
        // A section not in memory wins over one with the same score that is, as losing it throws
        // away no loaded data.
        if (score != 0 && s->mStatus != SECTION_LOADED && s->mStatus != SECTION_ACTIVATED) ++score;
        if (score > bestScore) {
            bestScore = score;
            best = s;
        }
    }
    return best;
}

bool TrackStreamer::JettisonSection(TrackStreamingSection* s) {
    if (mNumJettisonedSections >= kMaxJettisoned) {
        // The list is fixed: a section that cannot be remembered is not jettisoned, so it is never lost.
        ++mNumRefusedJettisons;
        return false;
    }
    // Remembered before anything is released, so that UnJettisonSections can put it back on the
    // wanted list.
    mJettisonedSections[mNumJettisonedSections++] = s;
    if (s->mStatus == SECTION_ACTIVATED) UnactivateSection(s);
    // The status is read again here, so a section that UnactivateSection has just returned to
    // loaded is unloaded in the same call.
    if (s->mStatus == SECTION_LOADED) UnloadSection(s);
    // The mask and the list must change together: a section with no mask bits may be unloaded as
    // unwanted, while one still listed would be given memory again by the next pass.
    s->mWantedMask = 0;
    for (int i = 0; i < mNumCurrentSections; ++i) {
        if (mCurrentSections[i] != s) continue;
        for (int j = i + 1; j < mNumCurrentSections; ++j) mCurrentSections[j - 1] = mCurrentSections[j];
        --mNumCurrentSections;
        break;
    }
    return true;
}

bool TrackStreamer::JettisonLeastImportantSection() {
    TrackStreamingSection* s = ChooseSectionToJettison();
    return s && JettisonSection(s);
}

// Puts the sections back at the end of the wanted list without reserving memory for them. The
// jettison list is emptied even when the wanted list is full; sections that found no place are
// just counted.
void TrackStreamer::UnJettisonSections() {
    for (int i = 0; i < mNumJettisonedSections; ++i) {
        TrackStreamingSection* s = mJettisonedSections[i];
        if (mNumCurrentSections >= kMaxCurrentSections) {
            ++mNumRefusedWanted;
            continue;
        }
        s->mWantedMask = 1;
        mCurrentSections[mNumCurrentSections++] = s;
    }
    mNumJettisonedSections = 0;
}

// Hole filling.

int TrackStreamer::BuildHoleMovements(HoleMovement* moves, int maxMoves, int method, int largestNeeded, int* outCost,
                                      int maxCost) {
    // Tries moves on the block table without touching any bytes, and returns their number, or -1
    // when the method fails. A positive largestNeeded asks for one hole of that size; otherwise
    // the goal is that every wanted section fits, tested by a trial allocation. Zero is success
    // with nothing to move. The table is put back before returning, so the caller must repeat the
    // moves for real.
    TSMemoryPool& pool = *mMemoryPool;
    if (maxMoves > kMaxPlannedMoves) maxMoves = kMaxPlannedMoves;
    pool.SetTracing(false);
    int count = 0;
    int cost = 0;
    bool ok = false;
    int target = largestNeeded;
    for (;;) {
        if (largestNeeded > 0 && pool.GetLargestFreeBlock() >= largestNeeded) {
            ok = true;
            break;
        }
        if (largestNeeded <= 0) {
            int needed = 0;
            const int shortfall = AllocateSectionMemory(&needed);
            FreeSectionMemory();
            target = needed;
            if (shortfall == 0) {
                ok = true;
                break;
            }
        }
        // All free space is one hole already, so no move can make it larger. The plan is accepted
        // even if the need is not met.
        if (method >= 2 && pool.GetAmountFree() == pool.GetLargestFreeBlock()) {
            ok = true;
            break;
        }
        if (count >= maxMoves) break;

        TSMemoryNode* block = nullptr;
        u32 destination = 0;
        bool stop = false; // success without a move
        if (method == 0 || method == 3 || method == 1 || method == 4) {
            // Works on the free node nearest one end and slides its neighbour across it, which
            // pushes the hole towards the other end. With down set, a block of 200 at 800 and a
            // hole of 300 at 1000 give the destination 1000 + 300 - 200 = 1100, and the hole
            // becomes 800 to 1100.
            const bool down = method == 0 || method == 3;
            TSMemoryNode* free = pool.GetNextFreeNode(!down, nullptr);
            TSMemoryNode* neighbour = free ? pool.GetNextNode(!down, free) : nullptr;
            if (!neighbour || !neighbour->mAllocated || !neighbour->CanDefragment()) {
                // Methods 0 and 1 are done at an end or an immovable block; 3 and 4 fail.
                stop = method <= 1;
                if (!stop) break;
            } else {
                block = neighbour;
                destination = down ? free->mAddress + u32(free->mSize) - u32(block->mSize) : free->mAddress;
            }
        } else if (method == 2) {
            struct Best {
                TSMemoryNode* mBlock = nullptr;
                TSMemoryNode* mDestination = nullptr;
            } best;
            int bestGain = 0;
            int bestRun = kFirstRunBest;
            bool satisfying = false;
            // Looks at each run of blocks between two neighbouring holes, to join them by moving
            // the run elsewhere. The first f may be an allocated block at the pool's start, which
            // then belongs to the run; every later f is a free node.
            for (TSMemoryNode* f = pool.GetNextNode(true, nullptr); f;) {
                TSMemoryNode* n = pool.GetNextFreeNode(true, f);
                if (!n) break;
                TSMemoryNode* run[kMaxRunBlocks];
                int runCount = 0;
                int runSize = 0;
                bool tooLong = false;
                for (TSMemoryNode* b = f->mAllocated ? f : pool.GetNextNode(true, f); b && b != n; b = pool.GetNextNode(true, b)) {
                    if (runCount == kMaxRunBlocks) {
                        tooLong = true;
                        break;
                    }
                    run[runCount++] = b;
                    runSize += b->mSize;
                }
                // Holes of 300 and 200 around a run of 400 give space 500, a gain of 100 and a
                // joined hole of 900. Until some run reaches the target, the largest gain wins;
                // from then on, the smallest run that reaches it.
                const int space = (f->mAllocated ? 0 : f->mSize) + n->mSize;
                const bool candidate = !tooLong && runCount > 0 &&
                                       (!satisfying ? space - runSize > bestGain : space + runSize >= target && runSize < bestRun);
                if (candidate) {
                    // Largest first into free nodes other than f and n, each node's room shrinking as it fills.
                    for (int i = 1; i < runCount; ++i)
                        for (int j = i; j > 0 && run[j]->mSize > run[j - 1]->mSize; --j) std::swap(run[j], run[j - 1]);
                    // A trial packing of the whole run, first fit, into the other holes. The run
                    // qualifies only if every block is movable and finds room.
                    TSMemoryNode* room[TSMemoryPool::kNumNodes];
                    int left[TSMemoryPool::kNumNodes];
                    int rooms = 0;
                    for (TSMemoryNode* r = pool.GetNextFreeNode(true, nullptr); r && rooms < TSMemoryPool::kNumNodes;
                         r = pool.GetNextFreeNode(true, r))
                        if (r != f && r != n) {
                            room[rooms] = r;
                            left[rooms++] = r->mSize;
                        }
                    TSMemoryNode* firstRoom = nullptr;
                    bool fits = true;
                    for (int i = 0; i < runCount && fits; ++i) {
                        fits = run[i]->CanDefragment();
                        int k = 0;
                        while (fits && k < rooms && left[k] < run[i]->mSize) ++k;
                        if (!fits || k == rooms) {
                            fits = false;
                            break;
                        }
                        left[k] -= run[i]->mSize;
                        if (i == 0) firstRoom = room[k];
                    }
                    if (fits) {
                        bestGain = space - runSize;
                        // Only the largest block of the run moves in this round. The next round
                        // looks at the changed table afresh and may choose another run.
                        best.mBlock = run[0];
                        best.mDestination = firstRoom;
                        if (space + runSize >= target) {
                            satisfying = true;
                            bestRun = runSize;
                        }
                    }
                }
                f = n;
            }
            if (!best.mBlock || best.mDestination->mAddress == best.mBlock->mAddress) break;
            block = best.mBlock;
            destination = best.mDestination->mAddress;
        } else if (method == 5 || method == 6) {
            // Fills the free node nearest one end with a block from further on that fits in it.
            // Among the movable ones it takes the block whose departure leaves the largest hole: a
            // block of 100 between holes of 50 and 200 scores 350. On a tie the first one met
            // stays.
            const bool down = method == 5;
            TSMemoryNode* free = pool.GetNextFreeNode(!down, nullptr);
            if (!free) break;
            TSMemoryNode* chosen = nullptr;
            int chosenMerged = -1;
            for (TSMemoryNode* b = pool.GetNextNode(!down, free); b; b = pool.GetNextNode(!down, b)) {
                if (!b->mAllocated || !b->CanDefragment() || b->mSize > free->mSize) continue;
                if (!pool.GetNextFreeNode(!down, b)) continue; // no free space further on
                int merged = b->mSize;
                if (TSMemoryNode* lo = pool.GetNextNode(false, b); lo && !lo->mAllocated) merged += lo->mSize;
                if (TSMemoryNode* hi = pool.GetNextNode(true, b); hi && !hi->mAllocated) merged += hi->mSize;
                if (merged > chosenMerged) {
                    chosenMerged = merged;
                    chosen = b;
                }
            }
            if (!chosen) break;
            block = chosen;
            destination = down ? free->mAddress + u32(free->mSize) - u32(block->mSize) : free->mAddress;
        } else {
            break;
        }
        if (stop) {
            ok = true;
            break;
        }

        // Everything about the block is copied before ApplyMove frees the node it is read from.
        PlannedMove& p = sPlanned[count];
        p.mSource = block->mAddress;
        p.mDestination = destination;
        p.mSize = block->mParams.mRequestedSize;
        p.mParams = block->mParams;
        bSafeStrCpy(p.mName, block->mDebugName, int(sizeof p.mName));
        HoleMovement& m = moves[count];
        m.mSource = s32(p.mSource);
        m.mDestination = s32(destination);
        m.mSize = p.mSize;
        m.mUnused = 0;
        m.mSection = p.mParams.mSection;
        m.mMove = p.mParams.mMoveFunction;
        bSafeStrCpy(m.mName, p.mName, int(sizeof m.mName));
        char holeName[32];
        bSNPrintf(holeName, int(sizeof holeName), "Hole %s ", p.mName);
        if (!ApplyMove(pool, p, holeName)) break;
        ++count;
        cost += p.mSize;
        // Gives up once the plan costs more than the best one so far. ok is still false, so the
        // result is -1.
        if (cost > maxCost) break;
    }
    // Undone last to first, because a later move may have filled the room an earlier one left.
    // Undoing the earlier one first would find its source still taken.
    for (int i = count - 1; i >= 0; --i) UndoMove(pool, sPlanned[i]);
    pool.SetTracing(true);
    if (outCost) *outCost = cost;
    return ok ? count : -1;
}

// Returns true when a plan was carried out, which does not promise that the wanted size now fits;
// callers test again. It does nothing when a fixed user block splits the free space.
bool TrackStreamer::DoHoleFilling(int largestNeeded) {
    const char* blocking = nullptr;
    bool blockingLoading = false;
    CountUserAllocations(&blocking, &blockingLoading);
    if (blocking) return false;
    mDefragmenting = true;
    int method = -1;
    if (ForceHoleFillerMethod >= 0) {
        int cost = 0;
        if (BuildHoleMovements(sMoves, kMaxPlannedMoves, ForceHoleFillerMethod, largestNeeded, &cost, INT_MAX) > 0)
            method = ForceHoleFillerMethod;
    } else {
        int best = INT_MAX;
        // Methods 2 to 6 compete on bytes moved, each bounded by the best cost so far, and the
        // earlier method wins a tie. Methods 0 and 1 run only when forced.
        for (int m = 2; m <= 6; ++m) {
            int cost = 0;
            if (BuildHoleMovements(sMoves, kMaxPlannedMoves, m, largestNeeded, &cost, best) > 0 && cost < best) {
                best = cost;
                method = m;
            }
        }
    }
    // Planned once more because sMoves holds the last method tried, not necessarily the chosen
    // one.
    const int count = method < 0 ? 0 : BuildHoleMovements(sMoves, kMaxPlannedMoves, method, largestNeeded, nullptr, INT_MAX);
    if (count <= 0) {
        mDefragmenting = false;
        return false;
    }
    TSMemoryPool& pool = *mMemoryPool;
    for (int i = 0; i < count; ++i) {
        const HoleMovement& m = sMoves[i];
        WaitForRenderingOncePerFrame();
        TSMemoryNode* node = pool.FindNode(u32(m.mSource));
        if (!node) continue;
        TSMemoryNode::DefragParams params = node->mParams;
        params.mMovable = true;
        params.mLoading = false;
        char name[32];
        bSafeStrCpy(name, node->mDebugName, int(sizeof name));
        // The copy below still reads the old address, so Free and Malloc must leave the bytes
        // there alone. The parameters and name were saved above because the node is given up here.
        pool.Free(u32(m.mSource));
        if (pool.Malloc(m.mSize, &params, name, false, true, u32(m.mDestination)) != u32(m.mDestination)) {
            pool.Malloc(m.mSize, &params, name, false, true, u32(m.mSource)); // the planned room was not there
            continue;
        }
        void* to = Pointer(u32(m.mDestination));
        void* from = Pointer(u32(m.mSource));
        // Activated sections and user blocks are in use, so they go through their own move
        // function or MoveChunks. A section not yet activated is moved as plain bytes, with an
        // overlapping copy because source and destination may share space.
        if (!m.mSection || m.mSection->mStatus == SECTION_ACTIVATED) {
            ++AllowDuplicateSolids;
            const bool warning = GetDuplicateTextureWarning();
            SetDuplicateTextureWarning(false);
            if (m.mMove) m.mMove(to, from, m.mSize);
            else MoveChunks(static_cast<bChunk*>(to), static_cast<bChunk*>(from), m.mSize, name);
            SetDuplicateTextureWarning(warning);
            --AllowDuplicateSolids;
        } else {
            eWaitUntilRenderingDone();
            bOverlappedMemCpy(to, from, unsigned(m.mSize));
        }
        // Without this the section would still point at its old place, and later frees by address
        // would miss the block.
        if (m.mSection) m.mSection->mMemory = static_cast<u8*>(to);
        ++mNumSectionsMoved;
    }
    mDefragmenting = false;
    return true;
}

// Making room on request.

bool TrackStreamer::MakeSpaceInPool(int size, bool mayJettison, ForceDefragMode mode) {
    if (!mMemoryPool) return false;
    WaitForCurrentLoadingToComplete();
    // This loop gathers enough free bytes in total; they may still be scattered, and joining them
    // is left to hole filling. Sections nobody wants go before any jettison.
    while (mMemoryPool->GetAmountFree() < size) {
        if (UnloadLeastRecentlyUsedSection() != 0) continue;
        if (mayJettison && JettisonLeastImportantSection()) continue;
        break;
    }
    if (mode == DEFRAG_AS_NEEDED) {
        DoHoleFilling(size);
    } else {
        // No hole can reach INT_MAX, so the forced method keeps sliding blocks until it meets an
        // end or an immovable block. The method is reset afterwards, or every later hole filling
        // would be forced too.
        ForceHoleFillerMethod = mode == DEFRAG_COMPACT_DOWN ? 0 : 1;
        DoHoleFilling(INT_MAX);
        ForceHoleFillerMethod = -1;
    }
    return size <= mMemoryPool->GetLargestFreeBlock();
}

// Acts at once when nothing is loading; otherwise it queues the work instead of waiting. The size
// and mode are stored in the callback's entry because the bridge receives just the streamer, and
// fn is queued after the bridge.
void TrackStreamer::MakeSpaceInPool(int size, void (*fn)(void*), void* param, ForceDefragMode mode) {
    if (!IsLoadingInProgress()) {
        MakeSpaceInPool(size, true, mode);
        if (fn) fn(param);
        return;
    }
    if (CallbackParams* c = SetLoadingCallback(&ReadyToMakeSpaceInPoolBridge, this)) {
        c->mSize = size;
        c->mMode = mode;
    }
    if (fn) SetLoadingCallback(fn, param);
}

void TrackStreamer::ReadyToMakeSpaceInPool() {
    // Run from FinishedLoading with the request's values; a direct call makes room for nothing more.
    MakeSpaceInPool(0, true, DEFRAG_AS_NEEDED);
}

void TrackStreamer::ReadyToMakeSpaceInPoolBridge(void* streamer) { static_cast<TrackStreamer*>(streamer)->ReadyToMakeSpaceInPool(); }

// User memory.

void* TrackStreamer::AllocateUserMemory(int size, const char* name, int alignOffset) {
    // A request larger than the pool's largest hole goes out with plain flags, and alignOffset is
    // ignored. No room is made for it here; that takes an earlier MakeSpaceInPool.
    if (!mMemoryPool || size > mMemoryPool->GetLargestFreeBlock()) return bMallocNamed(size, name, 0, 0x2000);
    // The mask cuts the offset to a multiple of 4 below 8192 before it is packed into the flags:
    // 18 becomes 16, and 16 << 17 is 0x200000.
    const int offset = (alignOffset & 0x1FFC) << 17;
    return bMallocNamed(size, name, 0, 0x2047 | offset);
}

void TrackStreamer::FreeUserMemory(void* p) { bFree(p); }

// Tests the address range alone, so section memory in the pool passes too, while blocks that
// AllocateUserMemory took from outside the pool do not. The end of the pool is excluded.
bool TrackStreamer::IsUserMemory(void* p) const {
    if (!mMemoryPool || !p) return false;
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    return a >= mMemoryPoolBase && a - mMemoryPoolBase < uintptr_t(mMemoryPoolSize);
}

// DoHoleFilling later calls move with the new address, the old address and the size; with a null
// move it treats the contents as chunks. The block is marked as loading until
// SetUserMemoryIsLoaded is called. Blocks outside the pool are ignored.
void TrackStreamer::SetUserMemoryIsDefragmentable(void* block, void (*move)(void* newAddress, void* oldAddress, int size)) {
    if (!IsUserMemory(block)) return;
    TSMemoryNode* n = mMemoryPool->FindNode(Address(block));
    if (!n || !n->mAllocated) return;
    n->mParams.mMovable = true;
    n->mParams.mLoading = true;
    n->mParams.mMoveFunction = move;
    TSMemoryPool::PrefixDebugName(n->mDebugName, int(sizeof n->mDebugName), "[UL]");
}

void TrackStreamer::SetUserMemoryIsLoaded(void* block) {
    if (!IsUserMemory(block)) return;
    TSMemoryNode* n = mMemoryPool->FindNode(Address(block));
    if (!n || !n->mAllocated) return;
    TSMemoryPool::PrefixDebugName(n->mDebugName, int(sizeof n->mDebugName), "[UD]");
    n->mParams.mLoading = false;
}

// Sums the blocks that belong to no section. A block is reported as blocking when it cannot move
// and has free space somewhere on both sides, since those holes can then never be joined. If there
// are several, the last one found is reported.
int TrackStreamer::CountUserAllocations(const char** outBlockingName, bool* outBlockingLoading) {
    if (outBlockingName) *outBlockingName = nullptr;
    if (outBlockingLoading) *outBlockingLoading = false;
    if (!mMemoryPool) return 0;
    TSMemoryPool& pool = *mMemoryPool;
    int total = 0;
    for (TSMemoryNode* n = pool.GetNextAllocatedNode(true, nullptr); n; n = pool.GetNextAllocatedNode(true, n)) {
        if (n->mParams.mSection) continue;
        total += n->mSize;
        if (n->CanDefragment() || !pool.GetNextFreeNode(false, n) || !pool.GetNextFreeNode(true, n)) continue;
        if (outBlockingName) *outBlockingName = n->mDebugName;
        if (outBlockingLoading) *outBlockingLoading = n->mParams.mLoading;
    }
    return total;
}

int TrackStreamer::GetMemoryPoolSize() {
    if (!mMemoryPool) return 0;
    // Walking the nodes is left out while the pool reports no change, and the stored sum is used.
    // A pool of 1000 with 200 in user blocks gives 800, the share left for sections.
    if (mMemoryPool->TakeChanged()) mUserAllocations = CountUserAllocations(nullptr, nullptr);
    return mMemoryPoolSize - mUserAllocations;
}
