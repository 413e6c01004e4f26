// Tag resolvers: one pass over a loaded world tree replaces tag references
// inside data records by the addresses of the data they name.
#include "foundation/files/ugroup.h"

#include <algorithm>
#include <cstring>

namespace CARP {

// Finds a resolver function for each data entry by its type tag and lets it rewrite the references
// in that entry's records in place. ResolveTagReferences registers the resolvers, then sends a
// CarpResolver breadth first through the groups; StartGroup passes every entry of a group to
// ResolveData, and TagReference::Resolve changes the single word. The delta travels from the
// visitor to Resolve through gDeltaAddress, so two passes must not overlap.
bool gHaveInitialized = false;
bool gResolversSorted = false;
bool gResolving = false;
unsigned gDeltaAddress = 0;

namespace {
TagResolverNode gDataResolverMap[kMaxResolvers];
int gNumResolvers = 0;

const TagResolverNode* FindResolver(unsigned typeTag) {
    if (!gResolversSorted) {
        std::sort(gDataResolverMap, gDataResolverMap + gNumResolvers,
                  [](const TagResolverNode& a, const TagResolverNode& b) { return a.mTypeTag < b.mTypeTag; });
        gResolversSorted = true;
    }
    const TagResolverNode* end = gDataResolverMap + gNumResolvers;
    const TagResolverNode* it = std::lower_bound(static_cast<const TagResolverNode*>(gDataResolverMap), end, typeTag,
                                                 [](const TagResolverNode& n, unsigned t) { return n.mTypeTag < t; });
    return it != end && it->mTypeTag == typeTag ? it : nullptr;
}
} // namespace

bool AddUDataTagResolver(unsigned typeTag, TagResolverFunction function) {
    if (gNumResolvers == kMaxResolvers) return false;
    gDataResolverMap[gNumResolvers++] = TagResolverNode{typeTag, function};
    // An appended node breaks the order the binary search relies on; the next FindResolver sorts
    // again.
    gResolversSorted = false;
    return true;
}

void InitResolvers() {
    if (gHaveInitialized) return;
    gHaveInitialized = true;
    AddUDataTagResolver(UGroupFormat::kTypeCollisionInstance, CollisionInstanceResolver);
}

void ResolveData(const UGroup* group, const UData* data) {
    // Entries whose type has no resolver stay as they are.
    if (const TagResolverNode* node = FindResolver(data->TypeTag())) node->mFunction(data, group, &data->mTag);
}

int CarpResolver::StartGroup(const UGroup* group) {
    gResolving = true;
    gDeltaAddress = mDelta;
    for (const UData* d = group->DataBegin(); d != group->DataEnd(); ++d) ResolveData(group, d);
    gResolving = false;
    mStopData = true; // the entries are done
    return 1;
}

unsigned ResolveTagReferences(const UGroup* root, unsigned delta) {
    InitResolvers();
    CarpResolver resolver(delta);
    root->ProcessBreadthFirst(resolver);
    gDeltaAddress = 0;
    const UData* sect = root->DataLocateTag(UGroupFormat::kTagSect);
    // A result of 0 can mean that the entry is absent or that its word is 0.
    if (sect == root->DataEnd()) return 0;
    const unsigned char* data = static_cast<const unsigned char*>(sect->GetDataConst());
    uint32_t word;
    std::memcpy(&word, data + 124, 4);
    return word;
}

void CollisionInstanceResolver(const UData* data, const UGroup* group, const void*) {
    constexpr size_t kRecord = 64, kReference = 28;
    unsigned char* records = static_cast<unsigned char*>(const_cast<void*>(data->GetDataConst()));
    for (uint32_t i = 0; i < data->mCount; ++i) {
        // The reference sits 28 bytes into each 64-byte record, so that of record 2 is at 2 * 64 +
        // 28 = 156.
        TagReference* ref = reinterpret_cast<TagReference*>(records + i * kRecord + kReference);
        ref->Resolve(group);
    }
}

void TagReference::Resolve(const UGroup* group) {
    // Zero means no reference and stays zero in both modes, so a delta never turns it into an
    // address.
    if (mWord == 0) return;
    // With a delta the words already hold addresses and are only shifted: 0x1000 with delta 0x200
    // becomes 0x1200. Unsigned wrap-around makes downward moves work too. A pass with delta 0
    // suits only words that still hold tags.
    if (gDeltaAddress != 0) {
        mWord += gDeltaAddress;
        return;
    }
    // All bits set refers to the enclosing group itself, not to one of its entries.
    if (mWord == 0xFFFFFFFFu) {
        mWord = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(group));
        return;
    }
    const UData* d = group->DataLocateTag(mWord);
    mWord = d != group->DataEnd() ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(d->GetDataConst())) : 0;
}

} // namespace CARP
