/*
 * Accepts or refuses a pack chunk, working on its bytes in place. The tree is resolved first, then
 * the pack number, the record arrays and each article are checked against the tree's byte range,
 * and only then is the output filled and each instance linked to its article. The order matters:
 * the overlap tests compute article sizes from headers that the earlier pass has already bounded.
 * The first broken rule ends the read with a fault that holds an offset and a text, which the
 * loading form reports together with the file and chunk.
 */
#include "world/collision/collision_pack.h"

#include "platform/os_report.h"

using namespace WCollisionPackFormat;

namespace {

// Byte ranges of the tree, as offsets from the chunk payload for the faults.
struct TreeBounds {
    const unsigned char* mPayload;
    const unsigned char* mTree;
    uint32_t mTreeSize;

    uint64_t At(const void* p) const { return static_cast<uint64_t>(static_cast<const unsigned char*>(p) - mPayload); }
    // True when [p, p + size) lies inside the tree.
    bool Holds(const void* p, uint64_t size) const {
        // The size is compared with the bytes left after p instead of being added to p, so a huge
        // size cannot wrap the test. An empty range exactly at the tree's end is accepted.
        const unsigned char* c = static_cast<const unsigned char*>(p);
        if (c < mTree || c > mTree + mTreeSize) return false;
        return size <= static_cast<uint64_t>(mTree + mTreeSize - c);
    }
};

// Ranges are half open, so neighbours that only touch do not overlap: 16 bytes at 0 and 16 bytes
// at 16 give 16 < 16, which is false.
bool Overlap(const void* a, uint64_t aSize, const void* b, uint64_t bSize) {
    uintptr_t x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
    return x < y + bSize && y < x + aSize;
}

// Group and data records lie in one array and have the same size, so the two counts are added
// before scaling.
uint64_t ArrayBytes(const UGroup* g) { return (uint64_t(g->GroupCount()) + g->DataCount()) * UGroupFormat::kRecordSize; }

// Reads the sizes from the article's own header, so that header must already be known to lie
// inside the tree. With a 64-byte strip section, 32 bytes of barriers and 2 surfaces the result is
// 16 + 64 + 32 + 8 = 120.
uint64_t ArticleBytes(const Article* a) {
    return sizeof(Article) + uint64_t(a->mStripSectionSize) + a->mBarrierSectionSize + 4u * a->mSurfaceCount;
}

// Faults point at the entry that describes the array, not at the array, whose address may lie
// outside the tree. The count is widened to 64 bits before the multiplication so that a large one
// cannot wrap to a small size.
bool CheckArray(const TreeBounds& b, const UData* entry, uint32_t recordSize, const char* what, DataFault& fault) {
    const void* data = entry->GetDataConst();
    if (reinterpret_cast<uintptr_t>(data) % 4)
        return fault.Set(b.At(entry), "%s array is not 4-byte aligned", what);
    if (!b.Holds(data, uint64_t(entry->mCount) * recordSize))
        return fault.Set(b.At(entry), "%s array of %u records runs past the tree", what, entry->mCount);
    return true;
}

// Each step bounds what the next one reads: the header, then the whole article, then the sphere
// and barrier counts, then each strip and its surface indices.
bool CheckArticle(const TreeBounds& b, const UData* entry, DataFault& fault) {
    const unsigned char* a = static_cast<const unsigned char*>(entry->GetDataConst());
    unsigned number = entry->mTag & 0xFFFFu;
    if (reinterpret_cast<uintptr_t>(a) % 4) return fault.Set(b.At(entry), "article %u is not 4-byte aligned", number);
    if (!b.Holds(a, sizeof(Article))) return fault.Set(b.At(entry), "article %u header runs past the tree", number);
    const Article* art = reinterpret_cast<const Article*>(a);
    uint64_t at = b.At(a);
    uint64_t whole = ArticleBytes(art);
    if (!b.Holds(a, whole)) return fault.Set(at, "article %u of %llu bytes runs past the tree", number, (unsigned long long)whole);
    // The barriers and the surface table after the sections hold floats and words.
    if (art->mStripSectionSize % 4 || art->mBarrierSectionSize % 4)
        return fault.Set(at + offsetof(Article, mStripSectionSize), "article %u: section sizes %u and %u are not multiples of 4",
                         number, art->mStripSectionSize, art->mBarrierSectionSize);
    // Covers the spheres only; the strips behind them are bounded one by one below.
    if (art->mStripCount * uint64_t(sizeof(StripSphere)) > art->mStripSectionSize)
        return fault.Set(at + offsetof(Article, mStripCount), "article %u: %u strips do not fit its strip section", number,
                         art->mStripCount);
    if (art->mBarrierCount * uint64_t(sizeof(Barrier)) > art->mBarrierSectionSize)
        return fault.Set(at + offsetof(Article, mBarrierCount), "article %u: %u barriers do not fit its barrier section",
                         number, art->mBarrierCount);
    const unsigned char* strips = a + sizeof(Article);
    const StripSphere* spheres = reinterpret_cast<const StripSphere*>(strips);
    uint32_t spheresEnd = art->mStripCount * uint32_t(sizeof(StripSphere));
    for (unsigned s = 0; s < art->mStripCount; ++s) {
        uint64_t sphereAt = b.At(&spheres[s]);
        uint32_t off = spheres[s].mStripOffset;
        // Strip offsets count from the start of the section, where the spheres lie, so a strip
        // must begin past them. Room for three vertices is required before vertex 0 is read for
        // the real count. With 2 strips the spheres end at 32, so a strip at 32 needs a section of
        // at least 56 bytes.
        if (off < spheresEnd || off % 2 || uint64_t(off) + kMinStripVertices * sizeof(StripVertex) > art->mStripSectionSize)
            return fault.Set(sphereAt + offsetof(StripSphere, mStripOffset), "article %u strip %u offset %u outside its strip section",
                             number, s, off);
        const StripVertex* v = reinterpret_cast<const StripVertex*>(strips + off);
        uint32_t count = v[0].mWord;
        if (count < kMinStripVertices || uint64_t(off) + uint64_t(count) * sizeof(StripVertex) > art->mStripSectionSize)
            return fault.Set(b.At(&v[0].mWord), "article %u strip %u vertex count %u does not fit its strip section", number, s,
                             count);
        // Starts at 2 because the words of vertices 0 and 1 hold the count and the strip flags.
        // Five vertices make three faces, with their surfaces in words 2 to 4; only the low byte
        // is the index.
        for (uint32_t i = 2; i < count; ++i) {
            if ((v[i].mWord & 0xFFu) >= art->mSurfaceCount)
                return fault.Set(b.At(&v[i].mWord), "article %u strip %u face %u surface %u past the %u surfaces", number, s, i - 2,
                                 v[i].mWord & 0xFFu, art->mSurfaceCount);
        }
    }
    // Barriers follow the full stored size of the strip section, wherever the last strip ends.
    const Barrier* barriers = reinterpret_cast<const Barrier*>(strips + art->mStripSectionSize);
    for (unsigned i = 0; i < art->mBarrierCount; ++i) {
        if (barriers[i].mSurface >= art->mSurfaceCount)
            return fault.Set(b.At(&barriers[i].mSurface), "article %u barrier %u surface %u past the %u surfaces", number, i,
                             barriers[i].mSurface, art->mSurfaceCount);
    }
    return true;
}

} // namespace

// The output is emptied at the start and filled only after the last check, so a refused chunk
// leaves it with null pointers and zero counts.
bool ReadCollisionPack(bChunk* chunk, WCollisionPackTree& out, DataFault& fault) {
    out = WCollisionPackTree();
    fault = DataFault();
    unsigned char* payload = chunk->GetData();
    DataFault treeFault;
    UGroup* root = UGroupResolveChunkTree(chunk, treeFault);
    // Rounds up to the next 16-byte boundary: a payload at an address ending in 8 has its header 8
    // bytes in, an aligned one at offset 0.
    unsigned char* headerAt = reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(payload) + 15) & ~uintptr_t(15));
    uint64_t headerOffset = static_cast<uint64_t>(headerAt - payload);
    // The text is passed as an argument, not as the format, so a percent sign in it is not
    // interpreted.
    if (!root) return fault.Set(treeFault.mOffset, "%s", treeFault.mText);
    bChunkCarpHeader* header = reinterpret_cast<bChunkCarpHeader*>(headerAt);
    TreeBounds b{payload, headerAt + UGroupFormat::kHeaderSize, header->mSize};
    if (header->mOwnerWord >= kMaxPacks)
        return fault.Set(headerOffset + offsetof(bChunkCarpHeader, mOwnerWord), "pack number %u is not below %u",
                         header->mOwnerWord, kMaxPacks);
    const UGroup* arti = root->GroupLocateTag(kTagArti);
    if (arti == root->GroupEnd()) return fault.Set(b.At(root), "the pack has no 'Arti' group");
    const UData* ci = arti->DataLocateTag(kTagInstances);
    const UData* co = arti->DataLocateTag(kTagObjects);
    // Either array may be absent; the pack is still accepted and that count stays 0.
    bool haveCi = ci != arti->DataEnd(), haveCo = co != arti->DataEnd();
    if (haveCi && !CheckArray(b, ci, sizeof(Instance), "instance", fault)) return false;
    if (haveCo && !CheckArray(b, co, sizeof(Object), "object", fault)) return false;
    // The upper half of the tag marks an article and the lower half is its number, so 0x63610005
    // is article 5. Articles that no instance names are checked too.
    for (const UData* d = arti->DataBegin(); d != arti->DataEnd(); ++d) {
        if ((d->mTag & 0xFFFF0000u) == kTagArticleBase && !CheckArticle(b, d, fault)) return false;
    }
    // Instances are written at run time (article pointers, query stamps): they
    // must not share bytes with the records or articles read after the checks.
    if (haveCi && ci->mCount) {
        const void* inst = ci->GetDataConst();
        uint64_t bytes = uint64_t(ci->mCount) * sizeof(Instance);
        bool shared = Overlap(inst, bytes, root, UGroupFormat::kRecordSize) || Overlap(inst, bytes, root->GetArray(), ArrayBytes(root)) ||
                      Overlap(inst, bytes, arti->GetArray(), ArrayBytes(arti));
        for (const UData* d = arti->DataBegin(); !shared && d != arti->DataEnd(); ++d) {
            if ((d->mTag & 0xFFFF0000u) != kTagArticleBase) continue;
            const Article* a = static_cast<const Article*>(d->GetDataConst());
            shared = Overlap(inst, bytes, a, ArticleBytes(a));
        }
        if (shared) return fault.Set(b.At(ci), "instance array shares bytes with the pack's records or articles");
    }
    // Each article's surface table is written at load (keys become collections)
    // and again at unload: it must not share bytes with anything else read later,
    // or resolving one article would rewrite another's header or table.
    for (const UData* d = arti->DataBegin(); d != arti->DataEnd(); ++d) {
        if ((d->mTag & 0xFFFF0000u) != kTagArticleBase) continue;
        const Article* a = static_cast<const Article*>(d->GetDataConst());
        // The table is the last part of an article, so it is found by stepping back from the end:
        // in an article of 120 bytes with 2 surfaces it starts at byte 112. Instances need no test
        // here, since they were compared with whole articles above.
        const unsigned char* table = reinterpret_cast<const unsigned char*>(a) + ArticleBytes(a) - 4u * a->mSurfaceCount;
        uint64_t bytes = 4u * uint64_t(a->mSurfaceCount);
        if (bytes == 0) continue;
        bool shared = Overlap(table, bytes, root, UGroupFormat::kRecordSize) || Overlap(table, bytes, root->GetArray(), ArrayBytes(root)) ||
                      Overlap(table, bytes, arti->GetArray(), ArrayBytes(arti)) ||
                      (haveCo && Overlap(table, bytes, co->GetDataConst(), uint64_t(co->mCount) * sizeof(Object)));
        // Every ordered pair is visited, because a table lying inside another article says nothing
        // about that article's own table.
        for (const UData* e = arti->DataBegin(); !shared && e != arti->DataEnd(); ++e) {
            if (e == d || (e->mTag & 0xFFFF0000u) != kTagArticleBase) continue;
            const Article* other = static_cast<const Article*>(e->GetDataConst());
            // Two tags naming the very same article share it whole, which is sound.
            if (other == a) continue;
            shared = Overlap(table, bytes, other, ArticleBytes(other));
        }
        if (shared)
            return fault.Set(b.At(a), "article %u surface table shares bytes with another article or the pack's records",
                             d->mTag & 0xFFFFu);
    }
    out.mHeader = header;
    out.mArti = arti;
    out.mPackNumber = header->mOwnerWord;
    if (haveCi) {
        // The const is cast away because instances are written in place, by the linking loop below
        // and later by the query stamps.
        out.mInstances = static_cast<Instance*>(const_cast<void*>(ci->GetDataConst()));
        out.mInstanceCount = ci->mCount;
    }
    if (haveCo) {
        out.mObjects = static_cast<Object*>(const_cast<void*>(co->GetDataConst()));
        out.mObjectCount = co->mCount;
    }
    // Checked above, so the pointers handed to the queries are sound.
    for (uint32_t i = 0; i < out.mInstanceCount; ++i) {
        Instance& inst = out.mInstances[i];
        const UData* a = arti->DataLocateTag(ArticleTag(inst.mArticle));
        // Assigned for every instance, so whatever the file stored in the pointer field never
        // survives; queries must expect null for an absent article.
        inst.mArticlePtr = a != arti->DataEnd() ? static_cast<const Article*>(a->GetDataConst()) : nullptr;
    }
    return true;
}

bool LoadCollisionPackChunk(bChunk* chunk, const char* file, WCollisionPackTree& out) {
    DataFault fault;
    if (ReadCollisionPack(chunk, out, fault)) return true;
    OSReport("%s: collision pack chunk 0x%08X refused @0x%llX: %s\n", file ? file : "(unnamed bundle)", chunk->GetID(),
             static_cast<unsigned long long>(fault.mOffset), fault.mText);
    return false;
}
