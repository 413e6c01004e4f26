// The track streamer's chunks, region, streaming positions, zones, wanted set,
// loading priorities, loading phases, reads, activation and loading bar. The
// memory policy over the pool is in track_streamer_memory.cpp.
#include "world/track/track_streamer.h"

#include "foundation/base/bmutex.h"
#include "foundation/base/bprintf.h"
#include "foundation/base/bstring.h"
#include "foundation/files/bfile.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/files/queued_file.h"
#include "foundation/math/bmath.h"
#include "foundation/math/coord_sys.h"
#include "platform/os_cache.h"
#include "platform/os_report.h"
#include "render/render_startup.h"
#include "render/render_sync.h"
#include "render/world_effects.h"
#include "world/track/track_data.h"
#include "world/track/ts_memory_pool.h"
#include "world/track/visible_sections.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

// Keeps the track sections wanted around the streaming positions in memory. ServiceGameState
// notices a zone change, rebuilds the wanted set and starts the loading phases;
// ServiceNonGameState steps through them, alternately allocating blocks and reading into them. A
// section goes from unloaded through allocated, loading and loaded to activated, and the counters
// of loading, loaded and activated sections must move with its status, because waits and phase
// changes depend on them. Section records are used in place in the chunk, so that chunk's data
// must outlive its use. The section table must be loaded before the disc bundles, which look their
// members up in it.
TrackStreamerHooks gTrackStreamerHooks = {};
// The chunk loaders and the read callbacks address this object by name, so a read queued by
// another instance would be accounted for here.
TrackStreamer TheTrackStreamer;

namespace {

// One bit per section number, so the loader's limit of 1..2799 also keeps the bit index inside
// this array.
unsigned char CurrentVisibleSectionTableMem[TrackStreamer::kVisibleTableBits / 8];

// The union of the two groups below. Unwanted sections of other letters are deactivated at the
// zone switch; Y and W wait for the geometry allocation phase, X and U for the regular one.
bool IsSpecialLetter(int letter) { return letter == 'U' || letter == 'W' || letter == 'X' || letter == 'Y'; }
bool IsYW(int letter) { return letter == 'Y' || letter == 'W'; }
bool IsXU(int letter) { return letter == 'X' || letter == 'U'; }

// The hook replaces the plain queue service rather than adding to it, so a hook that is set must
// itself get queued reads completed.
void ServiceResources() {
    if (gTrackStreamerHooks.ServiceResourceLoading) gTrackStreamerHooks.ServiceResourceLoading();
    else ServiceQueuedFiles();
}

// Without the hook every timestamp is 0, so sections cannot be told apart by when they were last
// needed.
int WallClockFrame() { return gTrackStreamerHooks.GetWallClockFrame ? gTrackStreamerHooks.GetWallClockFrame() : 0; }

bVector2 XY(const bVector3& v) { return bVector2(v.x, v.y); }
float Length(const bVector2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
// A zero vector stays zero instead of dividing by zero; in GetLoadingPriority it then yields a dot
// product of 0, which counts as 90 degrees off the heading.
bVector2 Normalised(const bVector2& v) {
    const float l = Length(v);
    return l > 0.0f ? bVector2(v.x / l, v.y / l) : bVector2(0.0f, 0.0f);
}

// The offset is counted from the start of the chunk's payload, not from the start of the file.
void RefuseStreamerChunk(u32 id, u32 offset, const char* fault) {
    OSReport("%s: track streamer chunk 0x%08X @0x%X: %s; chunk refused\n", bChunkLoadingBundleName(), id, offset, fault);
}

int LoaderTrackStreamer(bChunk* chunk) { return TheTrackStreamer.Loader(chunk); }
int UnloaderTrackStreamer(bChunk* chunk) { return TheTrackStreamer.Unloader(chunk); }
// The four chunk ids share one pair of functions; Loader and Unloader tell them apart by id.
bChunkLoader bChunkLoaderTrackStreamingSection(TrackStreamerData::kChunkSections, &LoaderTrackStreamer, &UnloaderTrackStreamer);
bChunkLoader bChunkLoaderTrackStreamingInfo(TrackStreamerData::kChunkInfo, &LoaderTrackStreamer, &UnloaderTrackStreamer);
bChunkLoader bChunkLoaderTrackStreamingBarriers(TrackStreamerData::kChunkBarriers, &LoaderTrackStreamer, &UnloaderTrackStreamer);
bChunkLoader bChunkLoaderTrackStreamingDiscBundle(TrackStreamerData::kChunkDiscBundles, &LoaderTrackStreamer,
                                                  &UnloaderTrackStreamer);

} // namespace

int Get2PlayerSectionNumber(int section) { return Get2PlayerSectionNumber(section, "REVOLUTION"); }
int Get2PlayerSectionNumber(int section, const char* platformName) {
    // On \"PC\" the numbers stay as they are. Elsewhere Y sections move to the 2300s and X
    // sections to the 2100s: 2512 (Y12) becomes 2312 (W12), and 2407 (X7) becomes 2107 (U7).
    if (platformName && std::strcmp(platformName, "PC") == 0) return section;
    const int letter = GetScenerySectionLetter(section);
    if (letter == 'Y') return section % 100 + 2300;
    if (letter == 'X') return section % 100 + 2100;
    return section;
}
int Get1PlayerSectionNumber(int section, const char* platformName) {
    static short sTable[VisibleSectionManager::kMaxSectionNumber];
    static bool sBuilt = false;
    if (!sBuilt) {
        // Inverts the mapping above by running it over the whole number range: 2512 maps to 2312,
        // so entry 2312 holds 2512. Numbers that map to themselves are left at 0, which the lookup
        // reads as \"unchanged\".
        for (int s = 0; s < VisibleSectionManager::kMaxSectionNumber; ++s) {
            const int t = Get2PlayerSectionNumber(s, platformName);
            if (t != s && t >= 0 && t < VisibleSectionManager::kMaxSectionNumber) sTable[t] = short(s);
        }
        sBuilt = true;
    }
    if (section < 0 || section >= VisibleSectionManager::kMaxSectionNumber) return section;
    return sTable[section] ? sTable[section] : section;
}

// A section's boundary is looked up under its own number; the platform name has no effect.
int GetBoundarySectionNumber(int section, const char*) { return section; }

// The buffer must hold at least 8 bytes. The hundreds give the letter and the rest the number:
// 1305 is 13 + 0x40 = 'M' and 5, so \"M5\". Zero and negative numbers give \"--\".
void GetScenerySectionName(char* buf, int section) {
    if (section <= 0) {
        bSafeStrCpy(buf, "--", 8);
        return;
    }
    bSNPrintf(buf, 8, "%c%d", section / 100 + 0x40, section % 100);
}

// Four buffers are used in turn, so up to four names can stand in one report; a fifth call
// overwrites the first.
const char* GetScenerySectionName(int section) {
    static char sNames[4][16];
    static int sNext = 0;
    char* buf = sNames[sNext];
    sNext = (sNext + 1) % 4;
    GetScenerySectionName(buf, section);
    return buf;
}

TrackStreamer::TrackStreamer() {
    // The bit table must be attached before ClearCurrentZones runs, because that call ends by
    // zeroing the table's bits.
    mCurrentVisibleSectionTable.mNumBits = kVisibleTableBits;
    mCurrentVisibleSectionTable.mBits = CurrentVisibleSectionTableMem;
    for (CallbackParams& c : mCallbackRecords) mFreeCallbacks.AddTail(&c);
    ClearCurrentZones();
}

// Chunks.

int TrackStreamer::Loader(bChunk* chunk) {
    using namespace TrackStreamerData;
    // Returns 1 for the four ids handled here, also when the content is refused, and 0 for others.
    // A refusal happens before the matching member pointers are set, so whatever was registered
    // earlier stays in use.
    const u32 id = chunk->GetID();
    if (id == kChunkSections) {
        if (chunk->GetSize() % u32(kSectionRecordSize) != 0) {
            // Reports where the last whole record ends: a payload of 200 bytes gives 200 / 92 * 92
            // = 184.
            RefuseStreamerChunk(id, chunk->GetSize() / kSectionRecordSize * kSectionRecordSize, "payload is not a whole number of 92-byte section records");
            return 1;
        }
        TrackStreamingSection* table = reinterpret_cast<TrackStreamingSection*>(chunk->GetData());
        const int count = int(chunk->GetSize() / kSectionRecordSize);
        // The whole table is checked before a byte of it is changed, so one bad record refuses it
        // untouched.
        for (int i = 0; i < count; ++i) {
            const TrackStreamingSection& s = table[i];
            const char* fault = nullptr;
            // The section number later indexes the visible-section bits, which makes its range a
            // memory bound and not just a plausibility test.
            if (s.mSectionNumber <= 0 || s.mSectionNumber >= kVisibleTableBits) fault = "section number outside 1..2799";
            else if (s.mSize < 0 || s.mCompressedSize < 0) fault = "negative section size";
            else if (s.mSize > 0 && s.mCompressedSize == 0) fault = "a section with data has no size on disc";
            if (fault) {
                RefuseStreamerChunk(id, u32(i * kSectionRecordSize), fault);
                return 1;
            }
        }
        // The run-time half is the streamer's own: whatever the file holds there is dropped.
        for (int i = 0; i < count; ++i) {
            TrackStreamingSection& s = table[i];
            s.mRuntime10 = 0;
            s.mWantedMask = 0;
            s.mStatus = SECTION_UNLOADED;
            std::memset(reinterpret_cast<u8*>(&s) + offsetof(TrackStreamingSection, mLastNeededTimestamp), 0,
                        kSectionRecordSize - offsetof(TrackStreamingSection, mLastNeededTimestamp));
        }
        // The records are used where they lie in the chunk; Unloader compares this address to
        // recognise the table.
        mSections = table;
        mNumSections = count;
        return 1;
    }
    if (id == kChunkInfo) {
        if (chunk->GetSize() < 8) {
            RefuseStreamerChunk(id, 0, "streaming info shorter than its two words");
            return 1;
        }
        mInfo = reinterpret_cast<u32*>(chunk->GetData());
        return 1;
    }
    if (id == kChunkBarriers) {
        mBarriers = reinterpret_cast<bVector2*>(chunk->GetData());
        // Trailing bytes that do not fill a whole barrier are not counted.
        mNumBarriers = int(chunk->GetSize() / kBarrierRecordSize);
        return 1;
    }
    if (id == kChunkDiscBundles) {
        u8* begin = chunk->GetData();
        const u32 size = chunk->GetSize();
        for (u32 at = 0; at < size;) {
            // The order of checks matters: the header must fit before its member count is read,
            // and the count must fit the payload before the members are touched.
            if (size - at < u32(kBundleHeaderSize)) {
                RefuseStreamerChunk(id, at, "disc bundle header runs past the payload");
                return 1;
            }
            DiscBundleSection* b = reinterpret_cast<DiscBundleSection*>(begin + at);
            if (b->mNumMembers < 1) {
                RefuseStreamerChunk(id, at + 19, "disc bundle without members");
                return 1;
            }
            if (u32(b->RecordSize()) > size - at) {
                RefuseStreamerChunk(id, at + 19, "disc bundle member count runs past the payload");
                return 1;
            }
            // The one read of a bundle lands in its members' pool blocks, so the
            // members must tile the bundle from its start, in order, without gaps.
            DiscBundleMember* m = b->GetMembers();
            // Running end of the tiled members in bytes, kept in 64 bits so that adding up large
            // sizes cannot wrap.
            u64 end = 0;
            for (int i = 0; i < b->mNumMembers; ++i) {
                const u32 where = at + u32(kBundleHeaderSize + kBundleMemberSize * i);
                // Needs the section table to be present; without it no member is found and the
                // bundle chunk is refused.
                TrackStreamingSection* s = FindSection(m[i].mSectionNumber);
                if (!s) {
                    RefuseStreamerChunk(id, where, "disc bundle member names no section of the table");
                    return 1;
                }
                for (int j = 0; j < i; ++j)
                    if (m[j].mSectionNumber == m[i].mSectionNumber) {
                        RefuseStreamerChunk(id, where, "disc bundle names a section twice");
                        return 1;
                    }
                // LoadDiscBundle queues a raw read without decompression parameters, so stored and
                // final sizes must match.
                if (s->mCompressedSize != s->mSize) {
                    RefuseStreamerChunk(id, where, "disc bundle member is stored compressed");
                    return 1;
                }
                // Offsets are in units of kBundleOffsetUnit. If the first member is one and a half
                // units long it takes two, so the second must have offset 2; the first has offset
                // 0.
                if (m[i].mOffset < 0 || u64(m[i].mOffset) * kBundleOffsetUnit != end) {
                    RefuseStreamerChunk(id, where + 2, "disc bundle member does not follow the one before it");
                    return 1;
                }
                end += (u64(u32(s->mSize)) + kBundleOffsetUnit - 1) / kBundleOffsetUnit * kBundleOffsetUnit;
                if (s->mSize == 0) end += kBundleOffsetUnit; // the pool's least block
            }
            // A larger file size would make the single read run past the last member's block. Zero
            // is refused as well, since ValidateSectionExtents uses it to mark an unused bundle.
            if (u64(b->mFileSize) > end || b->mFileSize == 0) {
                RefuseStreamerChunk(id, at + 4, "disc bundle size does not lie within its members");
                return 1;
            }
            at += u32(b->RecordSize());
        }
        // Member pointers are filled in a second pass, after the last bundle has passed, so a
        // refused chunk is left unmodified. The lookups cannot fail here because the first pass
        // made the same ones.
        for (DiscBundleSection* b = reinterpret_cast<DiscBundleSection*>(begin); b < reinterpret_cast<DiscBundleSection*>(begin + size);
             b = b->Next())
            for (int i = 0; i < b->mNumMembers; ++i) b->GetMembers()[i].mSection = FindSection(b->GetMembers()[i].mSectionNumber);
        mDiscBundlesBegin = reinterpret_cast<DiscBundleSection*>(begin);
        mDiscBundlesEnd = reinterpret_cast<DiscBundleSection*>(begin + size);
        return 1;
    }
    return 0;
}

int TrackStreamer::Unloader(bChunk* chunk) {
    using namespace TrackStreamerData;
    const u32 id = chunk->GetID();
    if (id == kChunkSections) {
        // A table that was refused, or is not the one in use, must not take the live sections down
        // when its chunk goes.
        if (mSections != reinterpret_cast<TrackStreamingSection*>(chunk->GetData())) return 1;
        // Has to come before the pointers are cleared: it walks the section table, and pending
        // reads still refer to its records.
        UnloadEverything();
        mSections = nullptr;
        mNumSections = 0;
        return 1;
    }
    if (id == kChunkInfo) {
        mInfo = nullptr;
        return 1;
    }
    if (id == kChunkBarriers) {
        mBarriers = nullptr;
        mNumBarriers = 0;
        return 1;
    }
    if (id == kChunkDiscBundles) {
        mDiscBundlesBegin = mDiscBundlesEnd = nullptr;
        return 1;
    }
    return 0;
}

int TrackStreamer::GetNumDiscBundles() const {
    int n = 0;
    // Records vary in length, so they have to be walked to be counted. Bundles marked unused are
    // included.
    for (DiscBundleSection* b = mDiscBundlesBegin; b && b < mDiscBundlesEnd; b = b->Next()) ++n;
    return n;
}

// Region and pool.

void TrackStreamer::InitMemoryPool(int size) {
    // A second call keeps the first pool and its size.
    if (mMemoryPool) return;
    // Rounds up to the pool's granularity, which the mask requires to be a power of two. With a
    // granularity of 0x80, for example, 0x1001 would become 0x1080.
    size = (size + TSMemoryPool::kGranularity - 1) & ~(TSMemoryPool::kGranularity - 1);
    void* block = bMalloc(size, bMemoryGetPoolRevMEM2() | bMallocAlignFlags(TSMemoryPool::kGranularity));
    mMemoryPoolBase = u32(reinterpret_cast<uintptr_t>(block));
    mMemoryPoolSize = size;
    // Lives for the rest of the run: pool 7's heap calls land in it from now on.
    mMemoryPool = new TSMemoryPool(mMemoryPoolBase, size, "Track Streaming", kTrackStreamingPoolNumber);
}

void TrackStreamer::ResetForTests() {
    // Sections go first because unloading them frees into the pool; then the pool object, then the
    // block it managed. Rebuilding in the same storage keeps TheTrackStreamer's address valid for
    // the registered loaders.
    if (mSections) UnloadEverything();
    delete mMemoryPool;
    if (mMemoryPoolBase) bFree(reinterpret_cast<void*>(uintptr_t(mMemoryPoolBase)));
    this->~TrackStreamer();
    new (this) TrackStreamer();
}

// Sections whose data does not lie inside the stream file are not streamed:
// their file slot is cleared, which counts them out of memory.
bool TrackStreamer::ValidateSectionExtents(const char* file) {
    const int fileSize = bFileSize(file);
    if (fileSize < 0) {
        OSReport("warning: %s: the track's streaming region is missing; no sections stream\n", file);
        for (int i = 0; i < mNumSections; ++i) mSections[i].mFileSlot = 0;
        return false;
    }
    for (int i = 0; i < mNumSections; ++i) {
        TrackStreamingSection& s = mSections[i];
        // Sections whose slot has already been cleared, or that use another slot, are not measured
        // against this file.
        if (s.mFileSlot != u32(TrackStreamerData::kStreamFileSlot)) continue;
        // The sum is made in 64 bits; in 32 bits a large offset plus size could wrap and pass.
        if (u64(s.mFileOffset) + u64(u32(s.mCompressedSize)) > u64(u32(fileSize))) {
            OSReport("warning: %s @0x%X: section %s of %d bytes runs past the end of the file (%d bytes); not streamed\n",
                     file, s.mFileOffset, GetScenerySectionName(s.mSectionNumber), s.mCompressedSize, fileSize);
            s.mFileSlot = 0;
        }
    }
    for (DiscBundleSection* b = mDiscBundlesBegin; b && b < mDiscBundlesEnd; b = b->Next()) {
        if (u64(b->mFileOffset) + u64(b->mFileSize) <= u64(u32(fileSize))) continue;
        OSReport("warning: %s @0x%X: disc bundle %.11s of %u bytes runs past the end of the file; its sections load one by one\n",
                 file, b->mFileOffset, b->mName, b->mFileSize);
        // The members keep their own file slots, so they can still be read section by section.
        b->mFileSize = 0; // marks the bundle unused
    }
    return true;
}

void TrackStreamer::InitRegion(const char* streamFileName, bool splitScreen) {
    mSplitScreen = splitScreen;
    char* slot = mFileNames[TrackStreamerData::kStreamFileSlot];
    // The length must stay below kFileNameSize to leave room for the terminator. A name that does
    // not fit is refused rather than cut, as a shortened name could open a different file.
    if (!streamFileName || std::strlen(streamFileName) >= size_t(kFileNameSize)) {
        OSReport("warning: track streamer: stream file name \"%.64s\" does not fit %d characters; refused, no sections stream\n",
                 streamFileName ? streamFileName : "", kFileNameSize - 1);
        slot[0] = 0;
        for (int i = 0; i < mNumSections; ++i) mSections[i].mFileSlot = 0;
    } else {
        bSafeStrCpy(slot, streamFileName, kFileNameSize);
        ValidateSectionExtents(slot);
    }
    ClearCurrentZones();
    // The boundary pointer is cached per section here. A section without one gets loading priority
    // class 0 and is ignored by the loading bar.
    for (int i = 0; i < mNumSections; ++i)
        mSections[i].mBoundary = TheVisibleSectionManager.FindBoundary(GetBoundarySectionNumber(mSections[i].mSectionNumber, "GC"));
}

void TrackStreamer::CloseRegion() { UnloadEverything(); }

void TrackStreamer::UnloadEverything() {
    // Reads in flight still write into pool blocks, so they are serviced to completion before
    // anything is freed. The turn limit bounds the wait, and the yield is skipped once the last
    // read has come in.
    for (int guard = 0; mNumSectionsLoading > 0 && guard < 100000; ++guard) {
        ServiceResources();
        if (mNumSectionsLoading > 0) bThreadYield(1);
    }
    for (int i = 0; i < mNumSections; ++i) {
        TrackStreamingSection* s = &mSections[i];
        // UnloadSection acts on loaded and activated sections; other states are left to the calls
        // that follow.
        if (s->mStatus == SECTION_LOADED || s->mStatus == SECTION_ACTIVATED) UnloadSection(s);
    }
    FreeSectionMemory();
    ClearCurrentZones();
}

void TrackStreamer::ClearCurrentZones() {
    // Forgets the zones but leaves mEnabled and the positions as they are, so the next
    // DetermineCurrentZones can work them out afresh.
    for (StreamingPositionEntry& e : mPositions) e.mCurrentZone = 0;
    mLoadingPhase = LOADING_IDLE;
    mLoadingBacklog = 0.0f;
    mAllocationStoppedEarly = false;
    // Loading from an empty state counts as far loading until FinishedLoading drops the flag.
    mFarLoadingFlag = true;
    mNumJettisonedSections = 0;
    for (TrackStreamingSection*& s : mJettisonedSections) s = nullptr;
    RemoveCurrentStreamingSections();
}

void TrackStreamer::RemoveCurrentStreamingSections() {
    // Clearing the listed sections is enough because AddCurrentStreamingSections lists a section
    // when it sets its first mask bit. A mask left over here would keep the section off the next
    // list.
    for (int i = 0; i < mNumCurrentSections; ++i) mCurrentSections[i]->mWantedMask = 0;
    mNumCurrentSections = 0;
    std::memset(mCurrentVisibleSectionTable.mBits, 0, size_t(mCurrentVisibleSectionTable.mNumBits / 8));
}

// Streaming positions.

void TrackStreamer::SetStreamingPosition(int index, const bVector3* position) {
    if (index < 0 || index >= kMaxStreamingPositions || !position) return;
    StreamingPositionEntry& e = mPositions[index];
    e.mPosition = *position;
    e.mVelocity = e.mDirection = bVector3(0.0f, 0.0f, 0.0f);
    e.mPosition2 = XY(e.mPosition);
    e.mVelocity2 = e.mDirection2 = bVector2(0.0f, 0.0f);
    e.mEnabled = true;
    // Forces a switch at the next service even if the zone number is the same. Velocity and
    // direction are zeroed, so neither the prediction nor the priorities look ahead of the new
    // position.
    mZoneSwitchingRequested = true;
}

// Unlike SetStreamingPosition, this requests no switch: a new wanted set follows once the
// predicted zone differs from the current one. A null argument or bad index leaves the entry
// unchanged.
void TrackStreamer::PredictStreamingPosition(int index, const bVector3* position, const bVector3* velocity,
                                             const bVector3* direction, bool) {
    if (index < 0 || index >= kMaxStreamingPositions || !position || !velocity || !direction) return;
    StreamingPositionEntry& e = mPositions[index];
    e.mPosition = *position;
    e.mVelocity = *velocity;
    e.mDirection = *direction;
    e.mPosition2 = XY(e.mPosition);
    e.mVelocity2 = XY(e.mVelocity);
    e.mDirection2 = XY(e.mDirection);
    e.mEnabled = true;
}

void TrackStreamer::ClearStreamingPositions() {
    // A disabled entry is given zone -1 at the next check, which ends the zone list it contributed
    // to the wanted set.
    for (StreamingPositionEntry& e : mPositions) e.mEnabled = false;
}

// Services.

void TrackStreamer::ServiceGameState() {
    // Zones are settled first, so that activation sees the wanted set of this turn and not of the
    // last one.
    HandleZoneSwitching();
    HandleSectionActivation();
}

void TrackStreamer::ServiceNonGameState() { HandleLoading(); }

void TrackStreamer::RefreshLoading() {
    // The request stays set until SwitchZones runs, so a refresh made while switching is disabled
    // takes effect after it is enabled again.
    mZoneSwitchingRequested = true;
    HandleZoneSwitching();
}

void TrackStreamer::DisableZoneSwitching(const char* reason) {
    // Holds back new zone switches; HandleLoading does not test the flag, so loading already begun
    // carries on. Calls do not nest: one EnableZoneSwitching undoes any number of these.
    mZoneSwitchingDisabled = true;
    mZoneSwitchingDisabledReason = reason ? reason : "";
}

void TrackStreamer::EnableZoneSwitching() {
    mZoneSwitchingDisabled = false;
    mZoneSwitchingDisabledReason = "";
}

bool TrackStreamer::IsLoadingInProgress() { return !AreAllSectionsActivated(); }

bool TrackStreamer::AreAllSectionsActivated() {
    if (mLoadingPhase != LOADING_IDLE) return false;
    // Sections that got no memory or failed to read are counted as settled; otherwise a wait on
    // this function could go on for a section that will not arrive.
    if (mNumSectionsActivated + mNumSectionsOutOfMemory < mNumCurrentSections) return false;
    return !(mMemoryPool && mMemoryPool->AreUserAllocationsLoading());
}

// The flag is raised by ClearCurrentZones or a large zone jump, so ordinary streaming between
// neighbouring zones does not count as far.
bool TrackStreamer::IsFarLoadingInProgress() { return mFarLoadingFlag && IsLoadingInProgress(); }

void TrackStreamer::BlockUntilLoadingComplete() {
    // Refreshing first makes the wait cover the sections wanted at the present positions, not an
    // older set.
    RefreshLoading();
    WaitForCurrentLoadingToComplete();
}

void TrackStreamer::WaitForCurrentLoadingToComplete() {
    while (!AreAllSectionsActivated()) {
        // The loop does the work itself: one call starts reads and allocations, the next delivers
        // finished reads. The yield is left out when that was the last of it.
        HandleLoading();
        ServiceResources();
        if (!AreAllSectionsActivated()) bThreadYield(8);
    }
}

TrackStreamer::CallbackParams* TrackStreamer::SetLoadingCallback(void (*fn)(void*), void* param) {
    if (mFreeCallbacks.IsEmpty()) {
        // Six records bound the pending callbacks; a seventh is refused rather than overwrite one.
        ++mNumRefusedCallbacks;
        OSReport("warning: track streamer: all %d loading callbacks are pending; one more refused\n", kNumCallbackRecords);
        return nullptr;
    }
    // The record moves from the free list to the pending one and is returned so that the caller
    // can replace the default size and mode. Adding at the tail makes callbacks run in the order
    // they were registered.
    CallbackParams* c = static_cast<CallbackParams*>(mFreeCallbacks.RemoveHead());
    c->mCallback = fn;
    c->mParam = param;
    c->mSize = 0;
    c->mMode = DEFRAG_AS_NEEDED;
    mCallbacks.AddTail(c);
    ++mNumCallbacks;
    return c;
}

void TrackStreamer::AddSectionActivateCallback(void (*fn)(int, bool)) {
    // Registration past the limit is ignored without a report.
    if (mNumActivateCallbacks >= kMaxActivateCallbacks) return;
    mActivateCallbacks[mNumActivateCallbacks++] = fn;
}

void TrackStreamer::RemoveSectionActivateCallback(void (*fn)(int, bool)) {
    for (int i = 0; i < mNumActivateCallbacks;) {
        if (mActivateCallbacks[i] != fn) {
            ++i;
            continue;
        }
        // The last entry fills the gap and i stays put, so the moved entry is tested too: removing
        // A from A, B, A gives A, B, then B. The freed slot is nulled because
        // NotifySectionActivation stops at the first null.
        mActivateCallbacks[i] = mActivateCallbacks[--mNumActivateCallbacks];
        mActivateCallbacks[mNumActivateCallbacks] = nullptr;
    }
}

void TrackStreamer::NotifySectionActivation(int section, bool activated) {
    for (int i = 0; i < kMaxActivateCallbacks && mActivateCallbacks[i]; ++i) mActivateCallbacks[i](section, activated);
}

// Linear search that returns the first match, or null for an unknown number or an empty table.
TrackStreamingSection* TrackStreamer::FindSection(int number) {
    for (int i = 0; i < mNumSections; ++i)
        if (mSections[i].mSectionNumber == number) return &mSections[i];
    return nullptr;
}

// A drivable section without data of its own is replaced by its counterpart at
// ScenerySectionLODOffset, if the table has that. In other cases the number comes back unchanged,
// so the result may still name no section.
int TrackStreamer::GetCombinedSectionNumber(int number) {
    if (!IsScenerySectionDrivable(number) || FindSection(number)) return number;
    if (FindSection(number + ScenerySectionLODOffset)) return number + ScenerySectionLODOffset;
    return number;
}

void TrackStreamer::SetKeepSection(int index, int section) {
    // Zero empties a slot, since DetermineStreamingSections skips it. The change is felt when the
    // wanted set is next rebuilt.
    if (index >= 0 && index < kMaxKeepSections) mKeepSections[index] = s16(section);
}

// Zones.

int TrackStreamer::GetPredictedZone(const StreamingPositionEntry& e) {
    const float speed = std::sqrt(e.mVelocity.x * e.mVelocity.x + e.mVelocity.y * e.mVelocity.y + e.mVelocity.z * e.mVelocity.z);
    int answer = 0;
    bool found = false;
    for (TrackPathZone* z = TheTrackPathManager.FindZone(&e.mPosition2, TRACK_PATH_ZONE_STREAMER_PREDICTION, nullptr); z;
         z = TheTrackPathManager.FindZone(&e.mPosition2, TRACK_PATH_ZONE_STREAMER_PREDICTION, z)) {
        // The sign picks the side: 30 accepts heights of 30 and above, -30 accepts heights of 30
        // and below, and 0 accepts any height.
        const float h = z->mElevation;
        if (h > 0.0f && !(e.mPosition.z >= h)) continue;
        if (h < 0.0f && !(e.mPosition.z <= -h)) continue;
        bVector3 p = e.mPosition;
        // Above kMaxPredictSpeed the present position is tested instead of a predicted one.
        if (!(speed > kMaxPredictSpeed)) {
            // Looks ahead by 1.5 times the velocity, but no further than 100 units: speed 50 gives
            // 75 units, while speed 80 would give 120 and is cut to a factor of 1.25.
            const float ahead = 1.5f * speed > 100.0f ? 100.0f / speed : 1.5f;
            p = bVector3(p.x + e.mVelocity.x * ahead, p.y + e.mVelocity.y * ahead, p.z + e.mVelocity.z * ahead);
        }
        DrivableScenerySection* d = TheVisibleSectionManager.FindDrivableSection(&p);
        if (!d) continue;
        // A zone lists up to four section numbers, ended early by a zero. The prediction counts if
        // the section under the predicted point is among them.
        for (int i = 0; i < 4 && z->mData[i] != 0; ++i)
            if (int(z->mData[i]) == d->mSectionNumber) {
                // The search goes on through later zones, so the last match wins.
                answer = d->mSectionNumber;
                found = true;
            }
    }
    // With no match the section under the present position is used, or 0 if there is none.
    if (found) return answer;
    DrivableScenerySection* here = TheVisibleSectionManager.FindDrivableSection(&e.mPosition);
    return here ? here->mSectionNumber : 0;
}

void TrackStreamer::DetermineCurrentZones(s16* newZones) {
    // -1 marks a disabled position and differs from 0, which means enabled but over no drivable
    // section.
    for (int i = 0; i < kMaxStreamingPositions; ++i)
        newZones[i] = mPositions[i].mEnabled ? s16(GetPredictedZone(mPositions[i])) : s16(-1);
}

void TrackStreamer::HandleZoneSwitching() {
    // Returning before the request flag is touched keeps it pending until switching is enabled and
    // the pool exists.
    if (mZoneSwitchingDisabled || !mMemoryPool) return;
    s16 zones[kMaxStreamingPositions];
    DetermineCurrentZones(zones);
    bool change = mZoneSwitchingRequested;
    for (int i = 0; i < kMaxStreamingPositions; ++i) change = change || zones[i] != mPositions[i].mCurrentZone;
    if (change) SwitchZones(zones);
}

void TrackStreamer::SwitchZones(const s16* newZones) {
    mZoneSwitchingRequested = false;
    for (int i = 0; i < kMaxStreamingPositions; ++i) {
        StreamingPositionEntry& e = mPositions[i];
        if (newZones[i] == e.mCurrentZone) continue;
        VisibleSectionBoundary* from = TheVisibleSectionManager.FindBoundary(e.mCurrentZone);
        VisibleSectionBoundary* to = TheVisibleSectionManager.FindBoundary(newZones[i]);
        // Without both boundaries there is no distance to measure, so the move is given a very
        // large one.
        float jump = 10000.0f;
        if (from && to) {
            jump = 999.0f;
            // The jump is the shortest distance from a corner of the old zone to the new zone, so
            // neighbouring zones come out near zero.
            for (int p = 0; p < from->mNumPoints; ++p) {
                const float d = to->GetDistanceOutside(&from->GetPoints()[p], 999.0f);
                if (d < jump) jump = d;
            }
        }
        if (jump > kFarJump) mFarLoadingFlag = true;
        e.mCurrentZone = newZones[i];
    }
    // Must follow the loop above, as it reads the new zones; the deactivation below in turn relies
    // on the new wanted masks.
    DetermineStreamingSections();

    // Holds back the fix-up while sections are unloaded one after another, then runs it once if
    // something changed. The old value is restored, not zeroed, in case the caller had already
    // disabled it.
    const unsigned char fixup = PostLoadFixupDisabled;
    PostLoadFixupDisabled = 1;
    bool any = false;
    DeactivateUnwanted([](int letter) { return !IsSpecialLetter(letter); }, &any);
    PostLoadFixupDisabled = fixup;
    if (any) {
        PostLoadFixup();
        // HandleLoading passes over its next call, so allocation does not start right after the
        // deactivation.
        mSkipNextHandleLoad = true;
    }

    FreeSectionMemory();
    SetLoadingPhase(ALLOCATING_TEXTURE_SECTIONS);
    mAllocationStoppedEarly = false;
    mNumJettisonedSections = 0;
    // Priorities are worked out from the new wanted masks and positions, and StartLoadingSections
    // picks its reads by them.
    AssignLoadingPriority();
    CalculateLoadingBacklog();
}

void TrackStreamer::DeactivateUnwanted(bool (*letterTest)(int letter), bool* any) {
    // Deactivated sections stay loaded with their memory, ready to be activated again without a
    // read. The flag behind any is set but not cleared, so the caller has to start it at false.
    for (int i = 0; i < mNumSections; ++i) {
        TrackStreamingSection* s = &mSections[i];
        if (s->mStatus != SECTION_ACTIVATED || s->mWantedMask != 0 || !letterTest(s->GetLetter())) continue;
        UnactivateSection(s);
        *any = true;
    }
}

void TrackStreamer::DetermineStreamingSections() {
    RemoveCurrentStreamingSections();
    short list[kSectionListRoom];
    int n = 0;
    list[n++] = 2500;
    list[n++] = 2400;
    list[n++] = 2600;
    if (gTrackStreamerHooks.GetEnabledRaceSpecificSections) {
        // The hook is offered the room left after reserving kMaxKeepSections entries, and its
        // answer is clamped to the same figure, so the keep sections below always fit.
        const int added = gTrackStreamerHooks.GetEnabledRaceSpecificSections(list + n, kSectionListRoom - n - kMaxKeepSections);
        if (added > 0) n += added < kSectionListRoom - n - kMaxKeepSections ? added : kSectionListRoom - n - kMaxKeepSections;
    }
    for (s16 keep : mKeepSections)
        if (keep != 0) list[n++] = keep;
    for (int position = 0; position < kMaxStreamingPositions; ++position) {
        // Each position gets its own copy because AddCurrentStreamingSections rewrites the list in
        // split screen; the next position needs the original numbers for the visible table.
        short copy[kSectionListRoom];
        std::memcpy(copy, list, sizeof(short) * size_t(n));
        AddCurrentStreamingSections(copy, n, position);
    }
    for (int position = 0; position < kMaxStreamingPositions; ++position) {
        // The zone lists come after the common list, so if the wanted table fills up, the common
        // sections already have their places.
        const int zone = mPositions[position].mCurrentZone;
        if (zone <= 0) continue;
        short zoneList[kSectionListRoom];
        int count = 0;
        if (LoadingSection* loading = TheVisibleSectionManager.FindLoadingSection(zone)) {
            count = TheVisibleSectionManager.GetSectionsToLoad(loading, zoneList, kSectionListRoom);
        } else if (DrivableScenerySection* d = TheVisibleSectionManager.FindDrivableSection(zone)) {
            count = d->mNumVisibleSections < kSectionListRoom ? d->mNumVisibleSections : kSectionListRoom;
            // The size is forced to zero for a negative count, which would otherwise turn into a
            // huge length.
            std::memcpy(zoneList, d->GetVisibleSections(), sizeof(short) * size_t(count > 0 ? count : 0));
        }
        if (count > 0) AddCurrentStreamingSections(zoneList, count, position);
    }
}

bool TrackStreamer::AddCurrentStreamingSections(short* list, int count, int position) {
    bool all = true;
    for (int i = 0; i < count; ++i) {
        // The bit is set under the original number, before the split-screen renaming, and also for
        // sections the table has no data for.
        mCurrentVisibleSectionTable.Set(list[i]);
        if (mSplitScreen) list[i] = short(Get2PlayerSectionNumber(list[i]));
        TrackStreamingSection* s = FindSection(list[i]);
        if (!s) continue;
        s->mLastNeededTimestamp = WallClockFrame();
        // An empty mask means the section is not listed yet, so a section wanted by two positions
        // is listed once.
        if (s->mWantedMask == 0) {
            if (mNumCurrentSections >= kMaxCurrentSections) {
                // The list is fixed; a section past it is left unwanted rather than written beyond the table.
                ++mNumRefusedWanted;
                all = false;
                continue;
            }
            mCurrentSections[mNumCurrentSections++] = s;
        }
        // One bit per position: position 0 adds 1, position 1 adds 2, and a mask of 3 means both
        // want it.
        s->mWantedMask |= u8(1 << position);
    }
    return all;
}

// Priorities.

int TrackStreamer::GetLoadingPriority(TrackStreamingSection* section, const StreamingPositionEntry& e, bool assumeMoving) {
    VisibleSectionBoundary* boundary = section->mBoundary;
    // Returns a class from 0 to 2, where lower loads sooner. Without a boundary, or below speed 1,
    // the class is 0 and the section's base priority decides alone.
    if (!boundary) return 0;
    float speed = std::sqrt(e.mVelocity.x * e.mVelocity.x + e.mVelocity.y * e.mVelocity.y + e.mVelocity.z * e.mVelocity.z);
    if (assumeMoving) speed = 100.0f;
    if (speed < 1.0f) return 0;
    // Distance and heading are taken from the point one velocity step ahead of the position, not
    // from the position itself.
    const bVector2 p(e.mPosition2.x + e.mVelocity2.x, e.mPosition2.y + e.mVelocity2.y);
    const float d = boundary->GetDistanceOutside(&p, 999.0f);
    const bVector2 dir = Normalised(assumeMoving ? e.mDirection2 : e.mVelocity2);
    const bVector2 to = Normalised(bVector2(section->mCentre.x - p.x, section->mCentre.y - p.y));
    // The heading's angle to the section: 90 degrees less the arcsine, in 16-bit angle units.
    const u16 units = u16(0x4000 - bASin(to.x * dir.x + to.y * dir.y));
    // The factor is 360 / 65536, turning 16-bit angle units into degrees.
    float angle = float(units) * 0.0054931640625f;
    if (angle < 20.0f) angle = 20.0f;
    if (angle > 90.0f) angle = 90.0f;
    const float s = speed / 60.0f < 1.0f ? speed / 60.0f : 1.0f;
    // Shortens the distance for sections ahead, more so with speed up to 60. At full effect and 20
    // degrees or less the factor is 0.33, so distance 300 counts as 99 and gives class 1; at 90
    // degrees it stays 300 and is clamped to class 2.
    const float f = 1.0f - 0.67f * ((90.0f - angle) / 70.0f) * s;
    int priority = int(d * f / 75.0f);
    if (priority < 0) priority = 0;
    if (priority > 2) priority = 2;
    return priority;
}

void TrackStreamer::AssignLoadingPriority() {
    for (int i = 0; i < mNumCurrentSections; ++i) {
        TrackStreamingSection* s = mCurrentSections[i];
        // Among the positions that want the section, the most urgent class counts.
        int c = 99;
        for (int p = 0; p < kMaxStreamingPositions; ++p) {
            if (!(s->mWantedMask & (1 << p))) continue;
            const int q = GetLoadingPriority(s, mPositions[p], false);
            if (q < c) c = q;
        }
        // The class outweighs the base priority as long as that stays below 100000: base 250 in
        // class 1 gives 100250, behind all such class 0 sections.
        s->mLoadingPriority = s->mBaseLoadingPriority + c * 100000;
    }
}

void TrackStreamer::CalculateLoadingBacklog() {
    float backlog = 0.0f;
    for (int i = 0; i < mNumCurrentSections; ++i) {
        TrackStreamingSection* s = mCurrentSections[i];
        if (s->mWantedMask == 0 || s->mStatus == SECTION_LOADED || s->mStatus == SECTION_ACTIVATED) continue;
        // A fixed 0.15 per section plus a share for its size in whole kilobytes: 795 KB adds 0.15
        // + 795 / 7950 = 0.25.
        backlog += 0.15f + float(s->mSize / 1024) / 7950.0f;
    }
    mLoadingBacklog = backlog;
}

// Loading phases.

void TrackStreamer::SetLoadingPhase(int phase) {
    mLoadingPhase = phase;
    // The file queue's minimum priority follows the phase: 0 when idle or reading regular
    // sections, the default priority in the other phases.
    SetQueuedFileMinPriority(phase == LOADING_IDLE || phase == LOADING_REGULAR_SECTIONS ? 0 : QueuedFileDefaultPriority);
}

void TrackStreamer::HandleLoading() {
    if (mSkipNextHandleLoad) {
        mSkipNextHandleLoad = false;
        return;
    }
    if (mLoadingPhase == LOADING_IDLE) return;
    // Odd phases allocate and even ones read, for texture, geometry and regular sections in turn.
    // A reading phase ends when nothing is left in flight and nothing more could be started.
    if (mLoadingPhase % 2 == 0) {
        StartLoadingSections();
        if (mNumSectionsLoading == 0) {
            // Allocation ended before it had placed everything, so the phase steps back to
            // allocate again now that the reads are done.
            if (mAllocationStoppedEarly) {
                SetLoadingPhase(mLoadingPhase - 1);
            } else if (mLoadingPhase == LOADING_REGULAR_SECTIONS) {
                FinishedLoading();
                return;
            } else {
                SetLoadingPhase(mLoadingPhase + 1);
            }
        }
    }
    // Allocation may move sections within the pool, and a queued read writes to a fixed address,
    // so it waits until no read is in flight. A phase changed just above can enter here in the
    // same call.
    if (mLoadingPhase % 2 == 1 && mNumSectionsLoading == 0) {
        bool any = false;
        if (mLoadingPhase == ALLOCATING_GEOMETRY_SECTIONS) DeactivateUnwanted(&IsYW, &any);
        if (mLoadingPhase == ALLOCATING_REGULAR_SECTIONS) DeactivateUnwanted(&IsXU, &any);
        // Leaves allocation to a later turn. By then these sections are no longer active, so this
        // step finds nothing and the phase goes on.
        if (any) {
            mSkipNextHandleLoad = true;
            return;
        }
        const unsigned char fixup = PostLoadFixupDisabled;
        PostLoadFixupDisabled = 1;
        const bool ok = HandleMemoryAllocation();
        PostLoadFixupDisabled = fixup;
        // The fix-up was held back during the allocation and is needed once, if sections have
        // moved.
        if (mNumSectionsMoved > 0) PostLoadFixup();
        if (ok) {
            SetLoadingPhase(mLoadingPhase + 1);
            if (mLoadingPhase == LOADING_TEXTURE_SECTIONS || mLoadingPhase == LOADING_GEOMETRY_SECTIONS) UnJettisonSections();
            // Starts the reads in this same turn instead of waiting for the next service. When
            // allocation did not succeed, the phase stays and is tried again.
            HandleLoading();
        }
    }
}

void TrackStreamer::StartLoadingSections() {
    while (mNumSectionsLoading < kMaxReadsInFlight) {
        TrackStreamingSection* best = nullptr;
        s32 bestPriority = 0x7FFFFFFF;
        for (int i = 0; i < mNumCurrentSections; ++i) {
            TrackStreamingSection* s = mCurrentSections[i];
            // Sections already in memory, such as ones deactivated earlier and now wanted again,
            // are activated during the scan without a read.
            if (s->mStatus == SECTION_LOADED) ActivateSection(s);
            if (s->mStatus != SECTION_ALLOCATED) continue;
            // A section in a disc bundle gets -1, ahead of ordinary priorities, so bundles are
            // read first. Starting one marks its members as loading, and the next scan does not
            // pick them again.
            const s32 priority = s->mDiscBundle ? -1 : s->mLoadingPriority;
            if (priority < bestPriority) {
                bestPriority = priority;
                best = s;
            }
        }
        if (!best) return;
        if (best->mDiscBundle) LoadDiscBundle(best->mDiscBundle);
        else LoadSection(best);
    }
}

void TrackStreamer::LoadSection(TrackStreamingSection* s) {
    // Count and status are set before the read is queued, so the completion callback finds them
    // right whenever it runs.
    ++mNumSectionsLoading;
    s->mStatus = SECTION_LOADING;
    QueuedFileParams params;
    // Differing sizes are the mark of compressed data; equal sizes are read as they are.
    if (s->mCompressedSize != s->mSize) {
        params.mCompressed = 1;
        params.mUncompressedSize = s->mSize;
    }
    AddQueuedFile(s->mMemory.Get(), mFileNames[s->mFileSlot & 1], int(s->mFileOffset), s->mCompressedSize,
                  &SectionLoadedCallback, s, &params);
}

void TrackStreamer::LoadDiscBundle(DiscBundleSection* b) {
    DiscBundleMember* m = b->GetMembers();
    for (int i = 0; i < b->mNumMembers; ++i) m[i].mSection->mStatus = SECTION_LOADING;
    // The bundle counts as one read, whatever its number of members; DiscBundleLoadedCallback
    // makes up the difference.
    ++mNumSectionsLoading;
    // The chunk check requires the first offset to be 0, so this is the first member's block. The
    // other members' blocks must lie behind it at their bundle offsets, because one read fills
    // them together.
    u8* base = m[0].mSection->mMemory.Get() - m[0].mOffset * TrackStreamerData::kBundleOffsetUnit;
    AddQueuedFile(base, mFileNames[TrackStreamerData::kStreamFileSlot], int(b->mFileOffset), int(b->mFileSize),
                  &DiscBundleLoadedCallback, b, nullptr);
}

void TrackStreamer::SectionLoadedCallback(void* param, int status, void*) {
    TrackStreamer& t = TheTrackStreamer;
    TrackStreamingSection* s = static_cast<TrackStreamingSection*>(param);
    --t.mNumSectionsLoading;
    if (status != 0) {
        // A read that failed left nothing usable: the section goes without, like one that got no memory.
        OSReport("warning: %s @0x%X: section %s could not be read; not streamed\n", t.mFileNames[s->mFileSlot & 1],
                 s->mFileOffset, GetScenerySectionName(s->mSectionNumber));
        // Clearing the slot takes the section out of streaming, so the same failing read is not
        // queued again and again.
        s->mFileSlot = 0;
        t.mMemoryPool->Free(u32(reinterpret_cast<uintptr_t>(s->mMemory.Get())));
        s->mMemory.SetRaw(0);
        s->mDiscBundle.SetRaw(0);
        s->mStatus = SECTION_UNLOADED;
        // Counts a wanted section as settled without memory, so that AreAllSectionsActivated can
        // still become true.
        if (s->mWantedMask) ++t.mNumSectionsOutOfMemory;
        t.CalculateLoadingBacklog();
        return;
    }
    s->mStatus = SECTION_LOADED;
    s->mLoadedSize = s->mSize;
    ++t.mNumSectionsLoaded;
    // A section no longer wanted when its read completes stays loaded but inactive.
    if (s->mWantedMask != 0) t.ActivateSection(s);
    t.CalculateLoadingBacklog();
    // Writes the data cache back to main memory, where the graphics hardware reads the section's
    // data. It comes after activation, which works on that memory.
    DCStoreRange(s->mMemory.Get(), u32(s->mSize));
}

void TrackStreamer::DiscBundleLoadedCallback(void* param, int status, void*) {
    DiscBundleSection* b = static_cast<DiscBundleSection*>(param);
    // One read was counted, but SectionLoadedCallback counts one down per member: with three
    // members, 1 + 2 = 3 and three calls bring it back to 0.
    TheTrackStreamer.mNumSectionsLoading += b->mNumMembers - 1;
    for (int i = 0; i < b->mNumMembers; ++i) {
        TrackStreamingSection* s = b->GetMembers()[i].mSection;
        // From here on the member is treated like a section read on its own. A failed read is
        // passed to every member, and each gives up its block.
        s->mDiscBundle.SetRaw(0);
        SectionLoadedCallback(s, status, nullptr);
    }
}

void TrackStreamer::ActivateSection(TrackStreamingSection* s) {
    ++mNumSectionsActivated;
    // Sections may carry solids and textures already loaded by others, so duplicates are let
    // through for the time of the load. Counter and warning are put back afterwards to what they
    // were.
    ++AllowDuplicateSolids;
    const bool warning = GetDuplicateTextureWarning();
    SetDuplicateTextureWarning(false);
    bChunk* chunks = reinterpret_cast<bChunk*>(s->mMemory.Get());
    int size = s->mLoadedSize;
    DataFault fault;
    if (bChunkDetectOrder(chunks, u32(size), &fault) == bChunkOrder::Corrupt) {
        // Stream data is untrusted: a section whose chunks do not chain is kept out of the world.
        OSReport("warning: %s @0x%llX: section %s: %s; its chunks are not loaded\n",
                 mFileNames[TrackStreamerData::kStreamFileSlot], (unsigned long long)(s->mFileOffset + fault.mOffset),
                 GetScenerySectionName(s->mSectionNumber), fault.mText);
        // With no size, a later UnactivateSection has no chunks to unload. The section still
        // becomes activated, so the counters balance and waits can finish.
        s->mLoadedSize = 0;
    } else {
        // Pointer and size are passed by address and may come back changed; both are stored,
        // because UnloadChunks must be given the same range later.
        LoadTempPermChunks(&chunks, &size, 0x2087, mFileNames[TrackStreamerData::kStreamFileSlot]);
        s->mMemory = reinterpret_cast<u8*>(chunks);
        s->mLoadedSize = size;
    }
    s->mStatus = SECTION_ACTIVATED;
    SetDuplicateTextureWarning(warning);
    --AllowDuplicateSolids;
    NotifySectionActivation(s->mSectionNumber, true);
}

void TrackStreamer::UnactivateSection(TrackStreamingSection* s) {
    // The frame stamp lets WillUnloadBlock see that this block may still be in use by the frame
    // being drawn.
    s->mUnactivatedFrameCount = eGetFrameCounter();
    const unsigned char suppressed = WaitUntilRenderingDoneDisabled;
    // Keeps the unload from waiting for the renderer itself; the wait is made later, and just if
    // the memory is really freed in the same frame.
    WaitUntilRenderingDoneDisabled = 1;
    UnloadChunks(reinterpret_cast<bChunk*>(s->mMemory.Get()), s->mLoadedSize, mFileNames[TrackStreamerData::kStreamFileSlot]);
    WaitUntilRenderingDoneDisabled = suppressed;
    --mNumSectionsActivated;
    // The block is kept, so the section can be activated again without reading it.
    s->mStatus = SECTION_LOADED;
    NotifySectionActivation(s->mSectionNumber, false);
}

bool TrackStreamer::WillUnloadBlock(TrackStreamingSection* s) {
    const int frame = eGetFrameCounter();
    // True for a block deactivated in this frame when no render wait has been made in it yet. A
    // stamp of 0 means there is no deactivation to wait for.
    return s->mUnactivatedFrameCount != 0 && s->mUnactivatedFrameCount == frame && mLastWaitUntilRenderingDoneFrame != frame;
}

void TrackStreamer::WaitForRenderingOncePerFrame() {
    const int frame = eGetFrameCounter();
    // One wait covers the whole frame: if five sections deactivated in frame 40 are freed in frame
    // 40, the first one waits and the other four pass.
    if (mLastWaitUntilRenderingDoneFrame == frame) return;
    const unsigned char swap = WaitForFrameBufferSwapDisabled;
    WaitForFrameBufferSwapDisabled = 1;
    eWaitUntilRenderingDone();
    WaitForFrameBufferSwapDisabled = swap;
    ++mNumRenderWaits;
    mLastWaitUntilRenderingDoneFrame = frame;
}

void TrackStreamer::UnloadSection(TrackStreamingSection* s) {
    // An active section is deactivated first and then falls through as loaded. Allocated and
    // loading sections are left alone by the test that follows.
    if (s->mStatus == SECTION_ACTIVATED) UnactivateSection(s);
    if (s->mStatus != SECTION_LOADED) return;
    // The wait must come before Free, since the pool may hand the block out again while the
    // renderer is still reading it.
    if (WillUnloadBlock(s)) WaitForRenderingOncePerFrame();
    mMemoryPool->Free(u32(reinterpret_cast<uintptr_t>(s->mMemory.Get())));
    s->mUnactivatedFrameCount = 0;
    s->mMemory.SetRaw(0);
    s->mStatus = SECTION_UNLOADED;
    --mNumSectionsLoaded;
}

void TrackStreamer::FinishedLoading() {
    if (gTrackStreamerHooks.SetGridStartPos) {
        bVector3 sim;
        // Streaming positions are in render space, and the hook is given simulation space.
        // Position 0 alone supplies the start.
        CoordSys::RenderToSim(sim, mPositions[0].mPosition);
        gTrackStreamerHooks.SetGridStartPos(sim);
    }
    // The phase goes idle before the callbacks run, so one that asks for a new load does not have
    // its phase overwritten afterwards.
    SetLoadingPhase(LOADING_IDLE);
    mFarLoadingFlag = false;
    NotifySkyLoader();
    while (CallbackParams* c = static_cast<CallbackParams*>(mCallbacks.RemoveHead())) {
        --mNumCallbacks;
        // The fields are copied out before the record returns to the free list, because a callback
        // may register another and be handed this same record.
        void (*fn)(void*) = c->mCallback;
        void* param = c->mParam;
        const int size = c->mSize;
        const ForceDefragMode mode = c->mMode;
        mFreeCallbacks.AddTail(c);
        // This one is recognised by its address and run directly, since it needs the size and mode
        // from the record and a plain callback receives just its parameter.
        if (fn == &ReadyToMakeSpaceInPoolBridge) {
            MakeSpaceInPool(size, true, mode);
        } else if (fn) {
            if (gTrackStreamerHooks.SetDelayedResourceCallback) gTrackStreamerHooks.SetDelayedResourceCallback(fn, param);
            else fn(param);
        }
    }
}

// The loading bar.

bool TrackStreamer::CheckLoadingBar() {
    // 999 means no missing section is near, and it leaves the bar off if the loop ends early.
    float t = 999.0f;
    for (int p = 0; p < kMaxStreamingPositions; ++p) {
        StreamingPositionEntry& e = mPositions[p];
        // While the bar is showing, its position and velocity stay as they were when it came up,
        // so the decision does not shift with the car.
        if (!mLoadingBarWanted) {
            e.mBarPosition = e.mPosition2;
            e.mBarVelocity = e.mVelocity2;
        }
        if (!IsLoadingInProgress()) break;
        const bool racing = gTrackStreamerHooks.IsRacing && gTrackStreamerHooks.IsRacing();
        const float speed = Length(e.mBarVelocity);
        // In a race the check stops for far loading, a disabled position, a speed above
        // kMaxPredictSpeed or a standing car.
        if (racing && (IsFarLoadingInProgress() || !e.mEnabled || speed > kMaxPredictSpeed || speed == 0.0f)) break;
        const bVector2 later(e.mBarPosition.x + e.mBarVelocity.x * 0.01f, e.mBarPosition.y + e.mBarVelocity.y * 0.01f);
        for (int i = 0; i < mNumCurrentSections; ++i) {
            TrackStreamingSection* s = mCurrentSections[i];
            const int letter = s->GetLetter();
            // Looks at sections lettered A to J that have a boundary and are not yet active; of
            // these, drivable ones and their LOD versions count.
            if (!s->mBoundary || letter < 'A' || letter > 'J' || s->mStatus == SECTION_ACTIVATED) continue;
            if (!IsScenerySectionDrivable(s->mSectionNumber) && !IsLODScenerySectionNumber(s->mSectionNumber)) continue;
            const float d0 = s->mBoundary->GetDistanceOutside(&e.mBarPosition, 999.0f);
            const float d1 = s->mBoundary->GetDistanceOutside(&later, 999.0f);
            // The closing speed comes from two distances 0.01 apart in time. With d0 = 8 and d1 =
            // 7.8 it is 20, so the distance ahead is 8 - 0.2 * 20 = 4, below the limit of 5, and
            // the bar is wanted.
            const float closing = (d0 - d1) / 0.01f;
            const float ahead = d0 - 0.2f * closing;
            if (ahead < t) t = ahead;
        }
    }
    mLoadingBarWanted = t < 5.0f;
    return mLoadingBarWanted;
}
