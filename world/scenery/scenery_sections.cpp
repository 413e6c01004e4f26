// Scenery sections loaded, relocated and unloaded in place: the header list,
// the model handles of each info, the override assignments and the lookups.
// A section is checked whole before anything in it is written.
#include "world/scenery/scenery.h"
#include "world/scenery/scenery_internal.h"

#include "foundation/base/data_fault.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"
#include "platform/os_report.h"
#include "render/assets/solid.h"
#include "world/track/visible_sections.h"

#include <cstring>

using namespace scenery_internal;

// Set by nothing in this system; kept so that a tool can watch models come and go.
void (*ModelConnectionCallback)(ScenerySectionHeader*, int, eModel*) = nullptr;
void (*ModelDisconnectionCallback)(ScenerySectionHeader*, int, eModel*) = nullptr;
void (*SectionConnectionCallback)(ScenerySectionHeader*) = nullptr;
// Runs at the end of ReleaseModels, when the section's handles are already deleted and its model
// slots null. A section that is only being moved in memory skips BindModels and ReleaseModels, so
// none of the four callbacks fires for it.
void (*SectionDisconnectionCallback)(ScenerySectionHeader*) = nullptr;

namespace {

constexpr int kUserInfoSlot = 0; // the visible-section record's first slot holds the header

// The first sNumHeaders entries are in use, without gaps. The headers live inside their loaded
// chunks, so an entry is valid only until its chunk is unloaded or moved.
ScenerySectionHeader* sHeaders[kMaxScenerySections]; // list order
int sNumHeaders = 0;

// BindModels treats these hashes like a zero hash and creates no handle for them.
constexpr u32 kPlaceholderModels[5] = {0xBE43EDBB, 0x72923C81, 0x90F70174, 0xEC6185C8, 0xED85BA82};

// Layout steps over a child whose id is not listed here, once its bounds have been checked.
bool IsSectionChild(u32 id) {
    switch (id) {
    case SceneryChunks::kHeader: case SceneryChunks::kInfos: case SceneryChunks::kInstances: case SceneryChunks::kTree:
    case SceneryChunks::kOverrideAssignments: case SceneryChunks::kPrecullerBitmaps: case SceneryChunks::kVectorPairs:
    case SceneryChunks::kWordRecords: case SceneryChunks::kVectorShorts: case SceneryChunks::kWideRecords:
    case SceneryChunks::kInstanceRefs: return true;
    default: return false;
    }
}

// Record size and alignment of a child; 0 for the header and the bitmaps' byte payload.
struct ChildKind {
    // Layout divides the payload size by this, so no kind may give 0.
    u32 mRecord;
    bool mAligned;
};
ChildKind KindOf(u32 id) {
    switch (id) {
    case SceneryChunks::kHeader: return {sizeof(ScenerySectionHeader), true};
    case SceneryChunks::kInfos: return {sizeof(SceneryInfo), false};
    case SceneryChunks::kInstances: return {sizeof(SceneryInstance), true};
    case SceneryChunks::kTree: return {sizeof(SceneryTreeNode), true};
    case SceneryChunks::kOverrideAssignments: return {4, false};
    case SceneryChunks::kPrecullerBitmaps: return {kPrecullerBitmapBytes, false};
    case SceneryChunks::kVectorPairs: return {32, true};
    case SceneryChunks::kWordRecords: return {20, true};
    case SceneryChunks::kVectorShorts: return {32, true};
    case SceneryChunks::kWideRecords: return {112, true};
    case SceneryChunks::kInstanceRefs: return {sizeof(SceneryInstanceRef), true};
    default: return {1, false};
    }
}

// What a check found, for the loader to use without walking again.
struct SectionLayout {
    // The pointers lead into the checked chunk itself and own nothing. A child the section lacks
    // leaves its pointer null and its count 0, so the loops over it do nothing.
    ScenerySectionHeader* mHeader = nullptr;
    SceneryInfo* mInfos = nullptr;
    int mNumInfos = 0;
    SceneryInstance* mInstances = nullptr;
    int mNumInstances = 0;
    SceneryTreeNode* mTree = nullptr;
    int mNumNodes = 0;
    u8* mBitmaps = nullptr;
    int mNumBitmaps = 0;
    // Pairs of an override index and an instance index: pair i sits at 2 * i and 2 * i + 1, and
    // the count below is of pairs, not of u16s.
    u16* mAssignments = nullptr;
    int mNumAssignments = 0;
    SceneryInstanceRef* mRefs = nullptr;
    int mNumRefs = 0;
    void* mVectorPairs = nullptr;
    void* mWordRecords = nullptr;
    void* mVectorShorts = nullptr;
    void* mWideRecords = nullptr;
};

// Walks the children once, proving that each lies inside the section before its payload is used,
// and notes where every table starts. It writes only to out and fault, so a refused chunk is left
// as it was.
bool Layout(bChunk* chunk, SectionLayout* out, DataFault* fault) {
    u8* const base = reinterpret_cast<u8*>(chunk);
    // Offsets in a fault count from the section's own chunk header; LoadSection adds the chunk's
    // place in the bundle to them.
    auto at = [&](const void* p) { return u64(static_cast<const u8*>(p) - base); };
    if (chunk->GetID() != SceneryChunks::kSection) return fault->Set(0, "not a scenery section");
    bChunk* const end = chunk->GetNext();
    bool first = true;
    for (bChunk* c = chunk->GetFirstChunk(); c < end; c = c->GetNext()) {
        // The id and size take 8 bytes, which must be there before GetSize can be read.
        if (reinterpret_cast<u8*>(end) - reinterpret_cast<u8*>(c) < 8)
            return fault->Set(at(c), "child header runs past the section");
        // This also bounds the walk: GetNext can't pass the end once the size fits. With 4 bytes
        // left after the child's header, a size of 4 passes and 5 is refused.
        if (c->GetSize() > u32(reinterpret_cast<u8*>(end) - c->GetData()))
            return fault->Set(at(c), "child 0x%X of %u bytes runs past the section", c->GetID(), c->GetSize());
        const u32 id = c->GetID();
        // UnloadSection looks for the header in the first child only, so a header further on could
        // never be matched to its list entry.
        if (first && id != SceneryChunks::kHeader) return fault->Set(at(c), "first child 0x%X is not the header", id);
        if (!first && id == SceneryChunks::kHeader) return fault->Set(at(c), "second header");
        first = false;
        if (!IsSectionChild(id)) continue;
        const ChildKind kind = KindOf(id);
        const ChildPayload p = Payload(c, kind.mAligned);
        if (!p.mFits) return fault->Set(at(c), "child 0x%X too short for its alignment", id);
        // Matters for the kinds without alignment, whose records start right at the payload; the
        // aligned kinds have already been moved up to a 16-byte boundary.
        if (!Aligned(p.mData, 4)) return fault->Set(at(c), "child 0x%X records not 4-byte aligned", id);
        // Rounds down, so trailing bytes that don't fill a record are ignored: 10 bytes of 4-byte
        // assignments make 2 pairs.
        const int n = int(p.mBytes / kind.mRecord);
        switch (id) {
        case SceneryChunks::kHeader:
            // The size must be known to cover the whole header before the section number is read
            // from it.
            if (p.mBytes < sizeof(ScenerySectionHeader)) return fault->Set(at(c), "header of %u bytes", p.mBytes);
            out->mHeader = reinterpret_cast<ScenerySectionHeader*>(p.mData);
            if (out->mHeader->mSectionNumber < 0 || out->mHeader->mSectionNumber >= VisibleSectionManager::kMaxSectionNumber)
                return fault->Set(at(p.mData) + 12, "section number %d out of range", out->mHeader->mSectionNumber);
            break;
        case SceneryChunks::kInfos: out->mInfos = reinterpret_cast<SceneryInfo*>(p.mData), out->mNumInfos = n; break;
        case SceneryChunks::kInstances: out->mInstances = reinterpret_cast<SceneryInstance*>(p.mData), out->mNumInstances = n; break;
        case SceneryChunks::kTree: out->mTree = reinterpret_cast<SceneryTreeNode*>(p.mData), out->mNumNodes = n; break;
        case SceneryChunks::kOverrideAssignments: out->mAssignments = reinterpret_cast<u16*>(p.mData), out->mNumAssignments = n; break;
        case SceneryChunks::kPrecullerBitmaps: out->mBitmaps = p.mData, out->mNumBitmaps = n; break;
        case SceneryChunks::kInstanceRefs: out->mRefs = reinterpret_cast<SceneryInstanceRef*>(p.mData), out->mNumRefs = n; break;
        case SceneryChunks::kVectorPairs: out->mVectorPairs = p.mData; break;
        case SceneryChunks::kWordRecords:
            // The size must reach 64 * 20 = 1280 bytes after the alignment gap; more is accepted.
            if (p.mBytes < 64 * 20) return fault->Set(at(c), "0x3410D holds %u bytes, not 64 records", p.mBytes);
            out->mWordRecords = p.mData;
            break;
        case SceneryChunks::kVectorShorts: out->mVectorShorts = p.mData; break;
        case SceneryChunks::kWideRecords: out->mWideRecords = p.mData; break;
        }
    }
    // Reached without a header only when the section has no children, since any other first child
    // was refused in the loop.
    if (!out->mHeader) return fault->Set(8, "no header");
    return true;
}

// Checks every index the tables hold against the counts Layout found. Later code relies on this:
// FindSceneryInstance, for one, indexes mInfos with an instance's mInfoIndex and no test of its
// own.
bool CheckIndices(const SectionLayout& s, const u8* base, DataFault* fault) {
    auto at = [&](const void* p) { return u64(static_cast<const u8*>(p) - base); };
    for (int i = 0; i < s.mNumInstances; ++i) {
        const SceneryInstance& inst = s.mInstances[i];
        if (inst.mInfoIndex < 0 || inst.mInfoIndex >= s.mNumInfos)
            return fault->Set(at(&inst.mInfoIndex), "instance %d: info %d of %d", i, inst.mInfoIndex, s.mNumInfos);
        if (inst.mPrecullerIndex != SceneryInstance::kNoBitmap && inst.mPrecullerIndex >= s.mNumBitmaps)
            return fault->Set(at(&inst.mPrecullerIndex), "instance %d: bitmap %u of %d", i, inst.mPrecullerIndex, s.mNumBitmaps);
    }
    for (int i = 0; i < s.mNumNodes; ++i) {
        const SceneryTreeNode& node = s.mTree[i];
        // The count has to be in range before the loop below uses it to read mEntries.
        if (node.mNumEntries < 0 || node.mNumEntries > SceneryTreeNode::kMaxEntries)
            return fault->Set(at(&node.mNumEntries), "tree node %d: %d entries", i, node.mNumEntries);
        for (int e = 0; e < node.mNumEntries; ++e) {
            const int v = node.mEntries[e];
            // An entry of 0 or more is an instance, a negative one is a tree node with its sign
            // turned. With 10 instances and 4 nodes, 9 and -3 pass while 10 and -4 are refused.
            // Node 0 can't be named by an entry, because 0 means instance 0.
            if (v >= 0 ? v >= s.mNumInstances : -v >= s.mNumNodes)
                return fault->Set(at(&node.mEntries[e]), "tree node %d: entry %d out of range", i, v);
        }
    }
    // Only the instance half of a pair is checked here. The override half is looked up at load,
    // where a null result is skipped.
    for (int i = 0; i < s.mNumAssignments; ++i)
        if (s.mAssignments[2 * i + 1] >= s.mNumInstances)
            return fault->Set(at(&s.mAssignments[2 * i + 1]), "override assignment %d: instance %u of %d", i,
                              s.mAssignments[2 * i + 1], s.mNumInstances);
    // Instance references are indices until the first load, then addresses
    // into this chunk (shifted by a move in progress).
    const bool loaded = s.mHeader->mLoaded != 0;
    for (int i = 0; i < s.mNumRefs; ++i) {
        const SceneryInstanceRef& r = s.mRefs[i];
        if (!loaded) {
            if (r.mInstance.Raw() >= u32(s.mNumInstances) || r.mInfo.Raw() >= u32(s.mNumInfos))
                return fault->Set(at(&r.mInstance), "reference %d: instance %u, info %u out of range", i, r.mInstance.Raw(),
                                  r.mInfo.Raw());
            continue;
        }
        // During a move the chunk already lies at its new address while the references still hold
        // the old ones, so the offset is added before comparing. Widening through s64 keeps a
        // negative offset right: 0x5000 with an offset of -0x1000 gives 0x4000.
        const u64 inst = u64(r.mInstance.Raw()) + u64(s64(ChunkMovementOffset));
        const u64 info = u64(r.mInfo.Raw()) + u64(s64(ChunkMovementOffset));
        const u64 i0 = reinterpret_cast<uintptr_t>(s.mInstances), f0 = reinterpret_cast<uintptr_t>(s.mInfos);
        // An address must fall on the start of a record, not just inside the table. With 96-byte
        // instances, 192 bytes past the start is instance 2, but 200 is refused because 8 bytes
        // are left over. The lower bound is tested first so that the subtraction can't wrap.
        if (!s.mInstances || inst < i0 || inst >= i0 + u64(s.mNumInstances) * 96 || (inst - i0) % 96 != 0 || !s.mInfos ||
            info < f0 || info >= f0 + u64(s.mNumInfos) * 76 || (info - f0) % 76 != 0)
            return fault->Set(at(&r.mInstance), "reference %d does not point into this section", i);
    }
    return true;
}

// Compares addresses and never reads through h, so UnloadSection can ask about a header that was
// refused at its load.
bool IsListed(const ScenerySectionHeader* h) {
    for (int i = 0; i < sNumHeaders; ++i)
        if (sHeaders[i] == h) return true;
    return false;
}
// Closes the gap and keeps the order of the rest: taking entry 1 out of 5 moves 3 pointers down. A
// header that isn't listed changes nothing.
void Unlist(const ScenerySectionHeader* h) {
    for (int i = 0; i < sNumHeaders; ++i)
        if (sHeaders[i] == h) {
            std::memmove(&sHeaders[i], &sHeaders[i + 1], sizeof sHeaders[0] * size_t(sNumHeaders - i - 1));
            --sNumHeaders;
            return;
        }
}
// A section number is a letter and a two-digit number: 2612 / 100 + 64 is 90, which is 'Z', so
// sections 2600 to 2699 answer true.
bool IsZSection(int section) { return section / 100 + 64 == 'Z'; }

// Creates one model handle for each different hash within an info and lets equal details share it.
// Infos don't share handles with each other, even for the same hash.
void BindModels(ScenerySectionHeader* h) {
    for (int i = 0; i < h->mNumInfos; ++i) {
        SceneryInfo& info = h->mInfos[i];
        for (int d = 0; d < 4; ++d) {
            // The slot is emptied first, so whatever the chunk's bytes held there is never taken
            // for a live handle.
            info.mModel[d] = nullptr;
            const u32 hash = info.mModelHash[d];
            if (hash == 0 || IsSceneryPlaceholderModel(hash)) continue;
            // Only earlier details are searched, as their slots have been set in this pass. All
            // matches hold the same handle, so the loop needs no early exit.
            for (int e = 0; e < d; ++e)
                if (info.mModelHash[e] == hash && info.mModel[e]) info.mModel[d] = info.mModel[e].Get();
            if (info.mModel[d]) continue;
            eModel* model = new eModel(hash); // null when the pool is full: the slot stays empty
            if (!model) continue;
            info.mModel[d] = model;
            if (ModelConnectionCallback) ModelConnectionCallback(h, i, model);
        }
        // Has to wait until all four details are done, since detail 0 is visited before detail 1
        // has its handle. If only details 1 and 3 got handles A and B, the slots end up as A, A,
        // A, B. Detail 3 gets no substitute.
        if (!info.mModel[2] && info.mModel[1]) info.mModel[2] = info.mModel[1].Get();
        if (!info.mModel[0] && info.mModel[1]) info.mModel[0] = info.mModel[1].Get();
    }
    if (SectionConnectionCallback) SectionConnectionCallback(h);
    // The track's solids load before its sections: a handle left without its
    // solid here names a model the disc does not carry.
    int handles = 0, unattached = 0;
    CountSceneryModelHandles(h, &handles, &unattached);
    OSReport("scenery section %c%d: %d model handles, %d without a solid\n", char(h->mSectionNumber / 100 + 64),
             h->mSectionNumber % 100, handles, unattached);
}

// Undoes BindModels, deleting each handle once although several slots may hold it.
void ReleaseModels(ScenerySectionHeader* h) {
    for (int i = 0; i < h->mNumInfos; ++i) {
        SceneryInfo& info = h->mInfos[i];
        for (int d = 0; d < 4; ++d) {
            eModel* model = info.mModel[d];
            if (!model) continue;
            // Every slot sharing the handle is emptied before the delete, so the later details
            // don't delete it again. With A, A, A, B the first pass clears three slots and the
            // fourth detail deletes B.
            for (int e = d; e < 4; ++e)
                if (info.mModel[e].Get() == model) info.mModel[e] = nullptr;
            // The callback comes before the delete, while the model can still be read, though the
            // info's slots no longer hold it.
            if (ModelDisconnectionCallback) ModelDisconnectionCallback(h, i, model);
            delete model;
        }
    }
    if (SectionDisconnectionCallback) SectionDisconnectionCallback(h);
}

// Serves a first load, a reload and the second half of a move. All refusals come before the header
// or the list is written, and they return 1 just as success does, so only the log and the list
// tell them apart.
int LoadSection(bChunk* chunk) {
    SectionLayout s;
    DataFault fault;
    if (!Layout(chunk, &s, &fault) || !CheckIndices(s, reinterpret_cast<u8*>(chunk), &fault)) {
        OSReport("%s @0x%X: scenery section refused: %s\n", bChunkLoadingBundleName(),
                 bChunkLoadingBundleOffset(chunk) + unsigned(fault.mOffset), fault.mText);
        return 1;
    }
    ScenerySectionHeader* h = s.mHeader;
    // A move keeps what the section gathered while loaded, namely its model handles and info
    // flags, and only renews the addresses.
    const bool relocating = ChunkMovementOffset != 0;
    // Tested before a section record is asked for, so a refusal here has no record to give back.
    // It also guarantees the free entry that the insertion below writes to.
    if (IsListed(h) || sNumHeaders == kMaxScenerySections) {
        OSReport("%s @0x%X: scenery section %d refused: %s\n", bChunkLoadingBundleName(), bChunkLoadingBundleOffset(chunk),
                 h->mSectionNumber, IsListed(h) ? "already loaded" : "too many sections");
        return 1;
    }
    VisibleSectionUserInfo* user = TheVisibleSectionManager.AllocateUserInfo(h->mSectionNumber);
    if (!user) {
        OSReport("%s @0x%X: scenery section %d refused: no section record free\n", bChunkLoadingBundleName(),
                 bChunkLoadingBundleOffset(chunk), h->mSectionNumber);
        return 1;
    }
    // GetScenerySectionHeader finds the section by number through this slot.
    user->mSlots[kUserInfoSlot] = h;
    // Z sections go to the front, the latest first, and so are the first that the searches by hash
    // or GUID look through. The others are appended in load order.
    if (IsZSection(h->mSectionNumber)) {
        std::memmove(&sHeaders[1], &sHeaders[0], sizeof sHeaders[0] * size_t(sNumHeaders));
        sHeaders[0] = h;
    } else {
        sHeaders[sNumHeaders] = h;
    }
    ++sNumHeaders;
    h->mLinks[0] = h->mLinks[1] = 0;
    // The table pointers are set again on every load, moves included, because Layout worked them
    // out from where the chunk lies now.
    h->mInfos = s.mInfos;
    h->mNumInfos = s.mNumInfos;
    h->mInstances = s.mInstances;
    h->mNumInstances = s.mNumInstances;
    h->mTree = s.mTree;
    h->mNumTreeNodes = s.mNumNodes;
    h->mPrecullerBitmaps = s.mBitmaps;
    h->mNumPrecullerBitmaps = s.mNumBitmaps;
    h->mVectorPairs = s.mVectorPairs;
    h->mWordRecords = s.mWordRecords;
    h->mVectorShorts = s.mVectorShorts;
    h->mWideRecords = s.mWideRecords;
    h->mInstanceRefs = s.mRefs;
    // The file is little-endian like this host: the swaps a first load makes
    // are no-ops here; the loaded flag still keeps a reload from redoing the
    // one-time fix-ups.
    for (int i = 0; i < s.mNumInfos; ++i) {
        SceneryInfo& info = s.mInfos[i];
        info.mHierarchy = info.mHierarchyHash ? FindSceneryHeirarchyByName(info.mHierarchyHash) : nullptr;
        // A move keeps the flags; any other load starts them at 0.
        if (!relocating) info.mFlags = 0;
    }
    for (int i = 0; i < s.mNumAssignments; ++i) {
        SceneryOverrideInfo* o = GetSceneryOverrideInfo(s.mAssignments[2 * i]);
        // The pair is applied only if the override itself names this section and this instance;
        // otherwise it is passed over.
        if (o && o->mSectionNumber == h->mSectionNumber && o->mInstanceIndex == s.mAssignments[2 * i + 1]) o->AssignOverrides(h);
    }
    for (int i = 0; i < s.mNumRefs; ++i) {
        SceneryInstanceRef& r = s.mRefs[i];
        // A first load turns indices into addresses: index 2 becomes the address of the third
        // instance. A move shifts the stored address, where adding a negative offset as u32 wraps
        // to the right 32-bit result. A reload without a move leaves the references as they are.
        if (!h->mLoaded) {
            r.mInstance = s.mInstances + r.mInstance.Raw();
            r.mInfo = s.mInfos + r.mInfo.Raw();
        } else if (relocating) {
            r.mInstance.SetRaw(r.mInstance.Raw() + u32(ChunkMovementOffset));
            r.mInfo.SetRaw(r.mInfo.Raw() + u32(ChunkMovementOffset));
        }
    }
    // On a move the handles are still alive and their slots came along with the chunk's bytes;
    // binding again would empty the slots and lose the handles.
    if (!relocating) BindModels(h);
    // Set last, because the reference loop above still needs the old value. From here on
    // CheckIndices reads the references as addresses.
    h->mLoaded = 1;
    return 1;
}

// Finds the header the way Layout did, as the first child's aligned payload, and undoes the load
// only if that very address is listed.
int UnloadSection(bChunk* chunk) {
    bChunk* first = chunk->GetFirstChunk();
    // The size is tested first, since the first child's id can't be read from a section too small
    // to hold a child header.
    if (chunk->GetSize() < 8 || first->GetID() != SceneryChunks::kHeader) return 1;
    const ChildPayload p = Payload(first, true);
    ScenerySectionHeader* h = reinterpret_cast<ScenerySectionHeader*>(p.mData);
    if (!p.mFits || !IsListed(h)) return 1; // refused at its load: nothing to undo
    Unlist(h);
    // The slot is cleared only if it still holds this header, and before the record is given back.
    if (VisibleSectionUserInfo* user = TheVisibleSectionManager.GetUserInfo(h->mSectionNumber)) {
        if (user->mSlots[kUserInfoSlot] == h) user->mSlots[kUserInfoSlot] = nullptr;
        TheVisibleSectionManager.UnallocateUserInfo(h->mSectionNumber);
    }
    // Mirrors the test in LoadSection: handles released during a move would not be created again
    // at the new address.
    if (ChunkMovementOffset == 0) ReleaseModels(h);
    return 1;
}

} // namespace

bool IsSceneryPlaceholderModel(unsigned hash) {
    for (u32 p : kPlaceholderModels)
        if (p == hash) return true;
    return false;
}

// Counts the different handles of each info and how many of them have no solid. An info with slots
// A, A, A, B adds 2.
void CountSceneryModelHandles(const ScenerySectionHeader* h, int* handles, int* unattached) {
    *handles = *unattached = 0;
    for (int i = 0; i < h->mNumInfos; ++i) {
        const SceneryInfo& info = h->mInfos[i];
        for (int d = 0; d < 4; ++d) {
            eModel* model = info.mModel[d];
            bool seen = false; // details of one hash share a handle
            for (int e = 0; e < d; ++e) seen |= info.mModel[e].Get() == model;
            if (!model || seen) continue;
            ++*handles;
            if (!model->GetSolid()) ++*unattached;
        }
    }
}

// Makes the checks LoadSection makes on the chunk's contents, without loading it; whether the list
// or the section records have room is not tested.
bool CheckScenerySection(bChunk* chunk, DataFault* fault) {
    SectionLayout s;
    return Layout(chunk, &s, fault) && CheckIndices(s, reinterpret_cast<u8*>(chunk), fault);
}

int GetNumScenerySectionHeaders() { return sNumHeaders; }
// The index is not a lasting name for a section: a Z section loaded later shifts the others up, an
// unload closes the gap, and a move takes the section out and inserts it again.
ScenerySectionHeader* GetScenerySectionHeaderAt(int i) { return i >= 0 && i < sNumHeaders ? sHeaders[i] : nullptr; }
// Null both for a section without a record and for a record whose slot holds no header.
ScenerySectionHeader* GetScenerySectionHeader(int section) {
    VisibleSectionUserInfo* user = TheVisibleSectionManager.GetUserInfo(section);
    return user ? static_cast<ScenerySectionHeader*>(user->mSlots[kUserInfoSlot]) : nullptr;
}

// Compares detail 0's hash only and returns the first match in list order. The result points into
// a loaded chunk, so it must not be kept across that chunk's unload or move.
SceneryInfo* FindSceneryInfo(unsigned hash) {
    for (int s = 0; s < sNumHeaders; ++s)
        for (int i = 0; i < sHeaders[s]->mNumInfos; ++i)
            if (sHeaders[s]->mInfos[i].mModelHash[0] == hash) return &sHeaders[s]->mInfos[i];
    return nullptr;
}
SceneryInstance* FindSceneryInstance(unsigned hash) {
    for (int s = 0; s < sNumHeaders; ++s) {
        ScenerySectionHeader* h = sHeaders[s];
        for (int i = 0; i < h->mNumInstances; ++i)
            if (h->mInfos[h->mInstances[i].mInfoIndex].mModelHash[0] == hash) return &h->mInstances[i];
    }
    return nullptr;
}
SceneryInstance* FindSceneryInstanceGUID(unsigned id) {
    for (int s = 0; s < sNumHeaders; ++s)
        for (int i = 0; i < sHeaders[s]->mNumInstances; ++i)
            if (sHeaders[s]->mInstances[i].mGuid == id) return &sHeaders[s]->mInstances[i];
    return nullptr;
}
// The index counts within the section's own instance array, so it still fits after a move, when a
// pointer would not.
SceneryInstance* FindSceneryInstance(int section, int index) {
    ScenerySectionHeader* h = GetScenerySectionHeader(section);
    return h && index >= 0 && index < h->mNumInstances ? &h->mInstances[index] : nullptr;
}

// Keeps the first three components of each row; the fourth column is dropped.
void SceneryInstance::SetMatrix(const bMatrix4* m) {
    mRow0 = {m->v0.x, m->v0.y, m->v0.z};
    mRow1 = {m->v1.x, m->v1.y, m->v1.z};
    mRow2 = {m->v2.x, m->v2.y, m->v2.z};
    mPosition = {m->v3.x, m->v3.y, m->v3.z};
}
// Leaves m->v3 untouched, so a caller who needs a whole matrix must fill in that row.
void SceneryInstance::GetRotation(bMatrix4* m) const {
    m->v0 = bVector4(mRow0.x, mRow0.y, mRow0.z, 0.0f);
    m->v1 = bVector4(mRow1.x, mRow1.y, mRow1.z, 0.0f);
    m->v2 = bVector4(mRow2.x, mRow2.y, mRow2.z, 0.0f);
}
// Details 2 and 3 are kept in a separate pair, hence the change of array; any other detail gives
// 0.
int SceneryInstance::GetPcaVertexColourIndex(int detail) const {
    switch (detail) {
    case 0: return mColourSet[0];
    case 1: return mColourSet[1];
    case 2: return mColourSet23[0];
    case 3: return mColourSet23[1];
    default: return 0;
    }
}

int SceneryResidentLoader(bChunk* chunk);   // scenery_groups.cpp: overrides, hierarchies
int SceneryResidentUnloader(bChunk* chunk);

// Shared by four chunk ids and sorted out here: sections are loaded in this code, lighting is
// accepted without any work, and the rest goes to the resident loader. UnloaderScenery must keep
// the same split.
int LoaderScenery(bChunk* chunk) {
    if (chunk->GetID() == SceneryChunks::kSection) return LoadSection(chunk);
    if (chunk->GetID() == SceneryChunks::kLighting) return 1;
    return SceneryResidentLoader(chunk);
}
int UnloaderScenery(bChunk* chunk) {
    if (chunk->GetID() == SceneryChunks::kSection) return UnloadSection(chunk);
    if (chunk->GetID() == SceneryChunks::kLighting) return 1;
    return SceneryResidentUnloader(chunk);
}

namespace {
bChunkLoader bChunkLoaderScenerySection(SceneryChunks::kSection, &LoaderScenery, &UnloaderScenery);
bChunkLoader bChunkLoaderOverrideInfos(SceneryChunks::kOverrideInfos, &LoaderScenery, &UnloaderScenery);
bChunkLoader bChunkLoaderSceneryHeirarchy(SceneryChunks::kHierarchies, &LoaderScenery, &UnloaderScenery);
bChunkLoader bChunkLoaderSceneryLighting(SceneryChunks::kLighting, &LoaderScenery, &UnloaderScenery);
// Groups have a loader pair of their own and don't pass through LoaderScenery.
bChunkLoader bChunkLoaderSceneryGroup(SceneryChunks::kGroups, &LoaderSceneryGroup, &UnloaderSceneryGroup);
} // namespace

// Only forgets the headers. Model handles and section records are not released, so sections still
// loaded should be unloaded first.
void ResetScenerySectionsForTests() { sNumHeaders = 0; }
