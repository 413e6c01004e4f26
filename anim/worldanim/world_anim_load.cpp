// Loading world-anim chunks. A tree chunk announces its node count and its
// nodes arrive as the following sibling chunks; the loader collects them as
// the walker hands them over, so it never reads past the bundle it is given.
#include "anim/worldanim/world_anim.h"

#include "foundation/base/endian.h"
#include "foundation/files/chunk_format.h"
#include "platform/os_report.h"

#include <cstdint>
#include <cstring>
#include <vector>

using namespace WorldAnimFormat;

namespace {

// Gathers a tree from consecutive chunks in sState and turns it into a pooled WorldAnim or a
// library entry. A header chunk decides whether the trees after it fill the library, a tree chunk
// says how many nodes to expect, and node and keyframe chunks then fill sState.mTree in order.
// Finish closes the tree, filling in library references and parent instances first. Nodes and
// keyframes are used where they lie in the chunks, so the bundle must stay in memory while trees
// or library entries point into it.
struct LoaderState {
    WorldAnimHeader mHeader{};
    bool mLibrary = false;
    // The tree being collected.
    bool mPending = false;
    bool mAwaitKeys = false; // its last node expects a keyframe chunk next
    int mWanted = 0;
    SWorldAnimTree mTree;
    SWorldAnimTree* mLibraryTarget = nullptr; // the library entry being filled, or null
};
LoaderState sState;

std::vector<SWorldAnimTree> sLibrary; // g_LibAnimTreeArray: exists from the library header's load to its unload
// Entries handed out so far, which is also the index of the next one; Finish searches only these.
size_t sLibraryFilled = 0;
// Kept apart from the array's size because a library may hold no trees; while set, another library
// header does not replace the entries.
bool sHaveLibrary = false;

u32 Swap32(u32 v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }

// Skips to the next 16-byte boundary and takes the padding off the size: data at 8 mod 16 loses 8
// bytes. When padding uses up the chunk the size is 0, so callers must check it before reading.
u8* Payload(bChunk* c, u32& size) {
    u8* p = c->GetData();
    uintptr_t at = reinterpret_cast<uintptr_t>(p);
    u32 pad = u32(((at + 15) & ~uintptr_t(15)) - at);
    size = c->GetSize() > pad ? c->GetSize() - pad : 0;
    return p + pad;
}

// Each letter covers a hundred numbers: 105 gives 'A', and 2400 to 2499 give 'X', the library.
char SectionLetter(u32 number) { return char('A' - 1 + int(number / 100)); }

void Report(const bChunk* c, u32 offset, const char* fault) {
    OSReport("world anim chunk 0x%05x @%p+0x%x: %s\n", c->GetID(), static_cast<const void*>(c), offset, fault);
}

// Library references and parent instances, then the tree into the pool.
void Finish() {
    // Returns at once when nothing is pending, and clears the flag before working, so a tree is
    // never finished twice.
    if (!sState.mPending) return;
    sState.mPending = false;
    sState.mAwaitKeys = false;
    SWorldAnimTree& t = sState.mTree;
    if (sState.mLibraryTarget) {
        *sState.mLibraryTarget = t;
        // A library tree is only stored; its nodes reach the pool when a later tree refers to it.
        return;
    }
    static WorldAnimNodeRecord sExpanded[kWorldAnimTrees][kMaxTreeNodes]; // parameters copied in, so the chunk stays untouched
    int own = t.mNodeCount;
    // Every node copied so parameters can be changed; kept per pool slot.
    int slot = g_WorldAnimTrees.FindTreeSlot();
    if (slot < 0) {
        g_WorldAnimTrees.AllocateTree(own); // reports the full pool
        return;
    }
    // This row goes with the slot AllocateTree will pick below, as the pool does not change in
    // between. Live trees keep pointers into their own rows, so only a free slot's row may be
    // rewritten.
    WorldAnimNodeRecord* nodes = sExpanded[slot];
    // Copies the file's 0x88 bytes; assigning the struct would read 8 bytes beyond the record.
    for (int i = 0; i < own; ++i) std::memcpy(&nodes[i], t.mNodes[i], kWorldAnimNodeRecordSize);
    int count = own;
    for (int i = 0; i < own; ++i) {
        WorldAnimNodeRecord& n = nodes[i];
        if (!(n.mFlags & kFlagLibraryReference)) continue;
        const SWorldAnimTree* lib = nullptr;
        for (size_t k = 0; k < sLibraryFilled && !lib; ++k)
            if (sLibrary[k].mNodeCount > 0 && (sLibrary[k].mNodes[0]->mNodeId == n.mModelHash || sLibrary[k].mNodes[0]->mNodeId == n.mAltModelHash))
                lib = &sLibrary[k];
        if (!lib) continue;
        // The node keeps its own matrix, model and type, and takes only the motion values from the
        // library tree's first node.
        std::memcpy(n.mParams, lib->mNodes[0]->mParams, sizeof n.mParams);
        n.mAmplitude = lib->mNodes[0]->mAmplitude;
        // The library tree's other nodes go after the tree's own: 2 own nodes and a library tree
        // of 4 make 5.
        for (int k = 1; k < lib->mNodeCount; ++k) {
            if (count >= kMaxTreeNodes) {
                OSReport("world anim tree: library tree expands beyond %d nodes; the rest is left out\n", kMaxTreeNodes);
                break;
            }
            std::memcpy(&nodes[count], lib->mNodes[k], kWorldAnimNodeRecordSize);
            t.mKeyframes[count] = lib->mKeyframes[k];
            ++count;
        }
    }
    // Runs after the library pass, so a parent that is itself a library reference already has its
    // final values. Going upwards lets a chain of instances pass them down, and the index test
    // also rejects the no-parent value.
    for (int i = 0; i < own; ++i) {
        WorldAnimNodeRecord& n = nodes[i];
        if (!(n.mFlags & kFlagParentInstance) || !n.mInstanceEnable || n.mParent >= i) continue;
        const WorldAnimNodeRecord& p = nodes[n.mParent];
        std::memcpy(n.mParams, p.mParams, sizeof n.mParams);
        n.mAmplitude = p.mAmplitude;
        t.mKeyframes[i] = t.mKeyframes[n.mParent];
    }
    SWorldAnimTree final;
    final.mNodeCount = count;
    for (int i = 0; i < count; ++i) final.mNodes[i] = &nodes[i], final.mKeyframes[i] = t.mKeyframes[i];
    WorldAnim* anim = g_WorldAnimTrees.AllocateTree(count);
    if (!anim) return;
    anim->AddAnimNode(final);
    if (!anim->Init()) {
        OSReport("world anim tree: its %d nodes cannot all be made; the tree is left out\n", count);
        // The tree is taken out of its slot before it is deleted, so the pool neither updates it
        // nor deletes it again.
        g_WorldAnimTrees.mTrees[slot] = nullptr;
        --g_WorldAnimTrees.mUsed;
        delete anim;
    }
}

void LoadHeader(bChunk* c) {
    // A tree still open belongs to the header before this one, so it is closed first.
    Finish();
    u32 size;
    u8* p = Payload(c, size);
    if (size < sizeof(WorldAnimHeader)) return Report(c, 0, "header shorter than 16 bytes");
    std::memcpy(&sState.mHeader, p, sizeof(WorldAnimHeader));
    sState.mHeader.mSectionNumber = Swap32(sState.mHeader.mSectionNumber);
    sState.mLibrary = SectionLetter(sState.mHeader.mSectionNumber) == kLibrarySectionLetter;
    if (sState.mLibrary && !sHaveLibrary) {
        u32 n = sState.mHeader.mLibraryTreeCount;
        if (n > u32(kWorldAnimTrees)) {
            Report(c, 12, "library tree count clamped to 256");
            n = kWorldAnimTrees;
        }
        // Sized once for all its trees: mLibraryTarget points into this array, and growing it
        // while filling would leave that pointer dangling.
        sLibrary.assign(n, SWorldAnimTree());
        sLibraryFilled = 0;
        sHaveLibrary = true;
    }
}

void LoadTree(bChunk* c) {
    Finish();
    u32 size;
    u8* p = Payload(c, size);
    if (size < 4) return Report(c, 0, "tree chunk without a node count");
    u32 n;
    std::memcpy(&n, p, 4);
    if (n == 0) return;
    sState.mTree = SWorldAnimTree();
    sState.mLibraryTarget = nullptr;
    if (sState.mLibrary) {
        if (sLibraryFilled >= sLibrary.size()) {
            // Its nodes still follow: collect and drop them.
            Report(c, 0, "library tree beyond the header's count is ignored");
        } else {
            // The entry is taken now but filled in Finish; if the tree is given up, its node count
            // stays 0 and the search for references passes over it.
            sState.mLibraryTarget = &sLibrary[sLibraryFilled++];
        }
    }
    if (n > u32(kMaxTreeNodes)) {
        Report(c, 0, "node count above 8; the first 8 are used");
        n = kMaxTreeNodes;
    }
    // Nodes beyond this count find nothing pending and are ignored: of 10 announced, the last 2
    // are dropped.
    sState.mWanted = int(n);
    sState.mPending = true;
    if (sState.mLibrary && !sState.mLibraryTarget) sState.mTree.mNodeCount = -1; // marks a dropped library tree
}

void LoadNode(bChunk* c) {
    if (!sState.mPending) return;
    if (sState.mAwaitKeys) sState.mAwaitKeys = false;
    u32 size;
    u8* p = Payload(c, size);
    // The record is used in place, so its matrix must lie on a 16-byte boundary.
    if (size < kWorldAnimNodeRecordSize || (reinterpret_cast<uintptr_t>(p) & 15)) {
        Report(c, 0, "node record cut short; the tree is left out");
        sState.mPending = false;
        return;
    }
    auto* r = reinterpret_cast<WorldAnimNodeRecord*>(p);
    SWorldAnimTree& t = sState.mTree;
    bool dropped = t.mNodeCount < 0;
    int i = dropped ? 0 : t.mNodeCount;
    // Finish and WorldAnim::Init both look up parents among earlier nodes, so the first node can
    // only be a root.
    if (r->mParent != kNoParent && r->mParent >= i) {
        Report(c, 0x44, "parent index not an earlier node; the node is a root");
        r->mParent = kNoParent;
    }
    if (!dropped) {
        t.mNodes[i] = r;
        t.mKeyframes[i] = nullptr;
        ++t.mNodeCount;
    }
    // References and parent instances take their motion from another node, so no keyframe chunk is
    // awaited for them.
    sState.mAwaitKeys = !dropped && r->mKeyCount != 0 && !(r->mFlags & (kFlagLibraryReference | kFlagParentInstance));
    if (--sState.mWanted > 0) return;
    if (dropped) {
        sState.mPending = false;
        return;
    }
    // If the last node expects keyframes the tree stays open; it is closed by that chunk, by the
    // next chunk of another kind or by the next frame's update.
    if (!sState.mAwaitKeys) Finish();
}

void LoadKeyframes(bChunk* c) {
    if (!sState.mPending || !sState.mAwaitKeys) return;
    sState.mAwaitKeys = false;
    SWorldAnimTree& t = sState.mTree;
    // Keyframes carry no node number here; they belong to the node that came just before them.
    int i = t.mNodeCount - 1;
    u32 size;
    u8* p = Payload(c, size);
    // The product is taken in 64 bits: a count of 0x04000000 times 64 bytes would wrap to 0 in 32
    // bits and pass the size test.
    if (u64(t.mNodes[i]->mKeyCount) * sizeof(bMatrix4) > size || (reinterpret_cast<uintptr_t>(p) & 15))
        Report(c, 0, "keyframes fewer than the node's count; the node keeps its rest matrix");
    else
        t.mKeyframes[i] = reinterpret_cast<const bMatrix4*>(p);
    if (sState.mWanted <= 0) Finish();
}

} // namespace

void FinishPendingWorldAnimTree() { Finish(); }

void ResetWorldAnimLoader() {
    sState = LoaderState();
    sLibrary.clear();
    sLibraryFilled = 0;
    sHaveLibrary = false;
}

int WorldAnimLoader(bChunk* chunk) {
    u32 id = chunk->GetID();
    if (id != kChunkHeader && id != kChunkKeyframes && id != kChunkNode && id != kChunkTree && id != kChunkOther) return 0;
    // The chunk is still claimed as handled, although nothing is made from it.
    if (AnimCfg_DisableWorldAnimations) return 1;
    // A tree whose last node's keyframes did not follow is made before anything else.
    if (sState.mAwaitKeys && sState.mWanted <= 0 && id != kChunkKeyframes) Finish();
    switch (id) {
    case kChunkHeader: LoadHeader(chunk); break;
    case kChunkTree: LoadTree(chunk); break;
    case kChunkNode: LoadNode(chunk); break;
    case kChunkKeyframes: LoadKeyframes(chunk); break;
    default: break;
    }
    return 1;
}

int WorldAnimUnLoader(bChunk* chunk) {
    u32 id = chunk->GetID();
    if (id != kChunkHeader && id != kChunkKeyframes && id != kChunkNode && id != kChunkTree && id != kChunkOther) return 0;
    // A tree still being collected points into chunks that are going away.
    sState.mPending = false;
    sState.mAwaitKeys = false;
    // Node, tree and keyframe chunks only cancel an unfinished tree; finished ones are removed
    // through their section's header.
    if (id != kChunkHeader) return 1;
    u32 size;
    u8* p = Payload(chunk, size);
    if (size < sizeof(WorldAnimHeader)) return 1;
    WorldAnimHeader h;
    std::memcpy(&h, p, sizeof h);
    // Read again from the chunk, because sState holds the last header loaded, which may be another
    // section's.
    u32 section = Swap32(h.mSectionNumber);
    if (SectionLetter(section) == kLibrarySectionLetter) {
        // mLibraryTarget may still point into this array, but nothing is pending now, and LoadTree
        // resets it before collecting again.
        sLibrary.clear();
        sLibraryFilled = 0;
        sHaveLibrary = false;
        return 1;
    }
    g_WorldAnimTrees.DeAllocTree(section & 0xFFFF);
    return 1;
}
