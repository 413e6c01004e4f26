// Loading and unloading the track sections' light packs: the header, its
// bounding-volume tree and light array are checked against their chunks, then
// used in place and registered for the light queries.
#include "foundation/base/data_fault.h"
#include "foundation/files/chunk_walk.h"
#include "platform/os_report.h"
#include "render/shading/aligned_sub_chunk.h"
#include "render/shading/scene_lights.h"

#include <cstring>


// LoaderLights has CheckLightPack go through the pack first, then sets the header's pointers to
// data inside the chunk and adds the header to sLightPacks. The registry owns no memory: its
// entries point into loaded chunks, so each pack must go through UnloaderLights before its memory
// is reused. Both functions return 0 for a chunk with another ID and 1 for a light pack, even a
// refused one. The section hooks are optional and are called after the registry has changed.
bTList<eDynamicLightPack> DynamicLightPackList;

namespace {

// LightPackList: the headers' two link words cannot hold native links.
eLightPackHeader* sLightPacks[kMaxLightPacks];
// Entries 0 to sNumLightPacks - 1 are valid and have no gaps; slots beyond may hold old pointers.
int sNumLightPacks = 0;

using SubData = AlignedSubData;

bool LightPackAlignedData(bChunk* c, u8* base, SubData* out, DataFault* fault) {
    return AlignedSubChunkData(c, base, LightPackData::kDataAlignment, "light pack", out, fault);
}

// A null header or tree means the pack has none, which is not a fault. A repeated tree or light
// chunk replaces the earlier one, while a second header is refused.
struct LightPackParts {
    eLightPackHeader* mHeader = nullptr;
    SubData mTree{};
    SubData mLights{};
};

// Finds the parts and checks every count and offset against its chunk.
bool CheckLightPack(bChunk* pack, LightPackParts* parts, DataFault* fault) {
    // Fault offsets are counted from here, and RefuseLightPack adds the pack's own place in the
    // bundle.
    u8* base = reinterpret_cast<u8*>(pack);
    if (!pack->IsContainer()) return SetDataFault(fault, 0, "light pack 0x%X is not a container", pack->GetID());
    bChunk* end = pack->GetNext();
    for (bChunk* c = pack->GetFirstChunk(); c < end;) {
        const u64 at = u64(reinterpret_cast<u8*>(c) - base);
        // The order matters: the chunk header must fit before GetSize may read it. With only 4
        // bytes left, the first test stops before that read.
        if (reinterpret_cast<u8*>(end) - reinterpret_cast<u8*>(c) < ptrdiff_t(sizeof(bChunk)) ||
            c->GetSize() > u64(reinterpret_cast<u8*>(end) - c->GetData()))
            return SetDataFault(fault, at, "light pack sub-chunk overruns the pack");
        SubData d{};
        switch (c->GetID()) {
        case LightPackData::kChunkHeader:
            if (!LightPackAlignedData(c, base, &d, fault)) return false;
            if (d.mSize < sizeof(eLightPackHeader))
                return SetDataFault(fault, at, "light pack header of %u bytes, %u needed", d.mSize, unsigned(sizeof(eLightPackHeader)));
            if (parts->mHeader) return SetDataFault(fault, at, "light pack with a second header");
            parts->mHeader = reinterpret_cast<eLightPackHeader*>(d.mData);
            break;
        case LightPackData::kChunkTree:
            if (!LightPackAlignedData(c, base, &d, fault)) return false;
            parts->mTree = d;
            break;
        case LightPackData::kChunkLights:
            if (!LightPackAlignedData(c, base, &d, fault)) return false;
            parts->mLights = d;
            break;
        default: break; // others are skipped
        }
        c = c->GetNext();
    }
    const eLightPackHeader* h = parts->mHeader;
    if (!h) return true; // nothing to register
    // A pack of another version passes with its counts unread, so the loader has to test the
    // version again before using them.
    if (h->mVersion != LightPackData::kVersion) return true;
    // Computed in 64 bits: in 32 bits, a count of 0x80000000 times an even size would wrap to 0
    // and pass. With no light chunk the size is 0, so only a count of 0 gets through.
    const u64 lightBytes = u64(h->mNumLights) * sizeof(eLight);
    if (lightBytes > parts->mLights.mSize)
        return SetDataFault(fault, parts->mLights.mData ? u64(parts->mLights.mData - base) : 0,
                            "light count %u exceeds the light array's %u bytes", h->mNumLights, parts->mLights.mSize);
    if (!parts->mTree.mData) return true; // no tree: the pack's lights are never found
    // The node count lies in these first 16 bytes, so this must come before it is read; the nodes
    // start right after.
    if (parts->mTree.mSize < 16)
        return SetDataFault(fault, u64(parts->mTree.mData - base), "light tree of %u bytes, 16 needed", parts->mTree.mSize);
    const vAABBTree* tree = reinterpret_cast<const vAABBTree*>(parts->mTree.mData);
    const u64 treeAt = u64(parts->mTree.mData - base);
    // A negative count is caught before the cast to u64, which would turn it into a huge number.
    if (tree->mNumNodes < 0 || 16 + u64(tree->mNumNodes) * sizeof(vAABB) > parts->mTree.mSize)
        return SetDataFault(fault, treeAt, "light tree node count %d exceeds its %u bytes", tree->mNumNodes,
                            parts->mTree.mSize);
    const vAABB* nodes = reinterpret_cast<const vAABB*>(parts->mTree.mData + 16);
    for (int i = 0; i < tree->mNumNodes; ++i) {
        const vAABB& n = nodes[i];
        if (!n.IsLeaf()) continue;
        // With 3 lights the indices 0 to 2 are accepted; the sign is tested first because the cast
        // would hide it.
        for (int j = 0; j < n.GetNumItems(); ++j)
            if (n.mIndices[j] < 0 || u32(n.mIndices[j]) >= h->mNumLights)
                return SetDataFault(fault, treeAt + 16 + u64(i) * sizeof(vAABB), "light tree leaf %d names light %d of %u", i,
                                    n.mIndices[j], h->mNumLights);
    }
    return true;
}

void RefuseLightPack(bChunk* pack, const DataFault& f) {
    OSReport("%s @0x%X: light pack refused: %s\n", bChunkLoadingBundleName(),
             unsigned(bChunkLoadingBundleOffset(pack) + f.mOffset), f.mText);
}

} // namespace

int GetNumLightPacks() { return sNumLightPacks; }
// An index holds only until the next unload, which moves later packs down by one.
eLightPackHeader* GetLightPack(int index) { return index >= 0 && index < sNumLightPacks ? sLightPacks[index] : nullptr; }

int LoaderLights(bChunk* chunk) {
    if (chunk->GetID() != LightPackData::kChunkLightPack) return 0;
    LightPackParts parts;
    DataFault fault;
    if (!CheckLightPack(chunk, &parts, &fault)) {
        RefuseLightPack(chunk, fault);
        return 1;
    }
    eLightPackHeader* h = parts.mHeader;
    if (!h) return 1;
    if (h->mSwapped == 0) h->mSwapped = 1; // little-endian on disc and here: nothing to reverse
    if (h->mVersion != LightPackData::kVersion) return 1;
    // Tested before any pointer is set, so a pack turned away here keeps its file values in those
    // fields.
    if (sNumLightPacks >= kMaxLightPacks) {
        OSReport("%s: light pack of section %u refused: all %d packs in use\n", bChunkLoadingBundleName(),
                 h->mSectionNumber, kMaxLightPacks);
        return 1;
    }
    vAABBTree* tree = parts.mTree.mData ? reinterpret_cast<vAABBTree*>(parts.mTree.mData) : nullptr;
    // The fields hold 32-bit addresses, so each store can fail on a 64-bit host. The pack is
    // registered only once all of them have succeeded; a failure part way may leave some fields
    // set in an unregistered header.
    if (!h->mTree.TrySet(tree) || !h->mLights.TrySet(reinterpret_cast<eLight*>(parts.mLights.mData)) ||
        (tree && !tree->mNodes.TrySet(reinterpret_cast<vAABB*>(parts.mTree.mData + 16)))) {
        OSReport("%s @0x%X: light pack refused: placed above 4 GB\n", bChunkLoadingBundleName(),
                 unsigned(bChunkLoadingBundleOffset(chunk)));
        return 1;
    }
    if (tree) tree->SwapEndian();
    // Registered before the hook runs, so the hook can already find the pack through GetLightPack.
    sLightPacks[sNumLightPacks++] = h;
    if (gLightPackSectionHooks.mAttach) gLightPackSectionHooks.mAttach(int(h->mSectionNumber), h);
    return 1;
}

int UnloaderLights(bChunk* chunk) {
    if (chunk->GetID() != LightPackData::kChunkLightPack) return 0;
    for (int i = 0; i < sNumLightPacks; ++i) {
        eLightPackHeader* h = sLightPacks[i];
        const u8* p = reinterpret_cast<const u8*>(h);
        // The pack is recognised by its header's address lying within this chunk's data, so two
        // packs of the same section are told apart.
        if (p < chunk->GetData() || p >= chunk->GetData() + chunk->GetSize()) continue;
        // Closes the gap and keeps load order: removing index 1 of 5 moves 3 pointers. The ranges
        // overlap, hence memmove.
        std::memmove(&sLightPacks[i], &sLightPacks[i + 1], sizeof(sLightPacks[0]) * size_t(sNumLightPacks - i - 1));
        --sNumLightPacks;
        // The header is still read here, so the chunk's memory must stay valid until this returns.
        if (gLightPackSectionHooks.mDetach) gLightPackSectionHooks.mDetach(int(h->mSectionNumber));
        return 1;
    }
    return 1; // refused at load or not version 4
}

// Drops the entries without calling the detach hook.
void elResetLightPacksForTests() { sNumLightPacks = 0; }
