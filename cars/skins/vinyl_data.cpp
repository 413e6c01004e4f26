// The vinyl and vinyl-metadata chunk loaders and the registry of loaded
// vinyls. Every sub-chunk is checked to lie inside its parent and to be large
// enough for its record, and every path's vectors inside the vector table,
// before the vinyl is listed; a refused vinyl is simply not found.
#include "cars/skins/vinyl_data.h"

#include "cars/skins/vinyl_offset_table.h"
#include "cars/skins/vinyl_tables.h"
#include "foundation/base/bprintf.h"
#include "foundation/base/endian.h"
#include "foundation/files/chunk_format.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"
#include "platform/os_report.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>

// A vinyl gets here in three steps: Vinyl::Load resolves the sub-chunks into 32-bit slots inside
// the chunk itself, Vinyl::Verify compares the counts with the real sizes, and only then does
// AddVinyl link it. The list runs through the mNext and mPrev fields of the loaded records, so the
// registry allocates nothing, and a chunk must stay in memory until its unloader has unlinked it.
// The metadata table is borrowed from its chunk in the same way.
VinylSystem::VinylManager gVinylManager;

// The two constants come from separate declarations. If they drifted apart, LoaderVinyl would
// answer 0 to the chunk the car loader picks out.
static_assert(kVinylChunkId == VinylSystem::kChunkVinyl, "the car loader looks for the chunk this loader takes");

namespace VinylSystem {

namespace {

// Set by LoaderVinyl and LoadMetadata before their first check and cleared when they finish. While
// it is null, as during UnloaderVinyl, a message outside a bundle load reports offset 0.
const bChunk* sTop = nullptr; // the chunk being loaded, for the offsets of messages

// Formats the reason and reports it with the file and the offset of the faulty bytes. It only
// reports: each caller must still return false or null itself to stop the load. The format
// attribute lets the compiler check the arguments against the format string.
void Refuse(const void* at, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void Refuse(const void* at, const char* fmt, ...) {
    char text[160];
    va_list args;
    va_start(args, fmt);
    bVSNPrintf(text, int(sizeof text), fmt, args);
    va_end(args);
    const char* bundle = bChunkLoadingBundleName();
    // Vinyls are read one at a time from the vinyl file, outside a bundle load:
    // the offset then counts from the vinyl's own chunk.
    const bool inBundle = bundle != nullptr && bundle[0] != '\0';
    // The address must lie inside the chunk being loaded, since outside a bundle the offset is a
    // plain difference from sTop. A path entry 0x60 bytes after the start of the vinyl chunk is
    // reported as @0x60.
    const unsigned offset = inBundle ? bChunkLoadingBundleOffset(at)
                            : sTop != nullptr
                                ? unsigned(static_cast<const u8*>(at) - reinterpret_cast<const u8*>(sTop))
                                : 0u;
    OSReport("%s @0x%X: %s; chunk refused\n", inBundle ? bundle : kVinylFileName, offset, text);
}

// Payload uses this to refuse a record, while the unload functions use it to skip one, so both
// sides agree on which payloads were ever written to.
bool Aligned4(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 3) == 0; }

// Calls visit(child) for each child of a container while it returns true;
// false (with a message) when a child's header or payload runs past the parent.
template <class F>
bool ForEachChild(bChunk* parent, F&& visit) {
    u8* at = parent->GetData();
    u8* const end = at + parent->GetSize();
    while (at < end) {
        // This test must come first: it makes sure the id and size can be read, and it keeps the
        // subtraction in the size check below from wrapping below zero.
        if (size_t(end - at) < sizeof(bChunk)) {
            Refuse(at, "chunk header runs past its container 0x%08X", parent->GetID());
            return false;
        }
        bChunk* child = reinterpret_cast<bChunk*>(at);
        // Compares against the bytes left after the header instead of adding the size to a
        // pointer, so a huge size cannot overflow. With 20 bytes left and an 8-byte header, a
        // child may hold at most 12.
        if (child->GetSize() > size_t(end - at) - sizeof(bChunk)) {
            Refuse(at, "chunk 0x%08X of %u bytes runs past its container 0x%08X", child->GetID(), child->GetSize(),
                   parent->GetID());
            return false;
        }
        // A visitor that returns false has to report its own reason, because the walk adds no
        // message here.
        if (!visit(child)) return false;
        at = child->GetData() + child->GetSize();
    }
    // An empty container also ends here, so success does not mean that a child was seen. Callers
    // check for their required children afterwards.
    return true;
}

// The payload as a record of at least `need` bytes, or null with a message.
template <class T>
T* Payload(bChunk* chunk, const char* what, u32 need = sizeof(T)) {
    // A need of 0 lets an empty array through. Its length is then judged later, when Verify knows
    // the counts.
    if (chunk->GetSize() < need) {
        Refuse(chunk, "%s of %u bytes is shorter than %u", what, chunk->GetSize(), need);
        return nullptr;
    }
    // The slots hold 32-bit addresses, so a payload they cannot represent has to be refused before
    // it reaches a Set call.
    if (!Aligned4(chunk->GetData()) || !Ptr32<T>::Fits(chunk->GetData())) {
        Refuse(chunk, "%s is not 4-byte aligned in low memory", what);
        return nullptr;
    }
    return reinterpret_cast<T*>(chunk->GetData());
}

// The slots lie inside the header record, so before loading they hold whatever the file stored
// there. Zeroing them makes an absent optional effect read as null, which PlatConvertColors relies
// on when it tests each one.
void ClearSlots(PathSet* ps) {
    ps->mPaths.SetRaw(0);
    ps->mVectors.SetRaw(0);
    ps->mFill.SetRaw(0);
    ps->mStroke.SetRaw(0);
    ps->mDropShadow.SetRaw(0);
    ps->mInnerGlow.SetRaw(0);
    ps->mInnerShadow.SetRaw(0);
    ps->mGradient.SetRaw(0);
}

// One row per sub-chunk that a path set may hold. PathSet::Load finds the row by id, checks the
// minimum size and uses the name in its messages.
struct SubChunkDesc {
    u32 mId;
    u32 mMinSize; // 0 for the arrays, whose sizes Verify checks against the counts
    const char* mName;
};
// A new kind of sub-chunk needs a row here, a case in SetSlot and a line in ClearSlots. Without
// the row the loader skips it as unknown, and without the case its payload is checked but never
// stored.
constexpr SubChunkDesc kPathSetSubChunks[] = {
    {kChunkPaths, 0, "path table"},
    {kChunkVectors, 0, "vector table"},
    {kChunkFill, sizeof(FillEffect), "fill effect"},
    {kChunkStroke, sizeof(StrokeEffect), "stroke effect"},
    {kChunkDropShadow, sizeof(DropShadowEffect), "drop shadow effect"},
    {kChunkInnerGlow, sizeof(InnerGlowEffect), "inner glow effect"},
    {kChunkInnerShadow, sizeof(InnerShadowEffect), "inner shadow effect"},
    {kChunkGradient, sizeof(GradientEffect), "gradient effect"},
};

// A repeated sub-chunk overwrites the slot, so the last one wins. FindChild picks the last one
// too, which keeps Verify measuring the same payload the slot points at.
void SetSlot(PathSet* ps, u32 id, void* p) {
    switch (id) {
    case kChunkPaths: ps->mPaths.Set(static_cast<PathEntry*>(p)); break;
    case kChunkVectors: ps->mVectors.Set(static_cast<PackedVector*>(p)); break;
    case kChunkFill: ps->mFill.Set(static_cast<FillEffect*>(p)); break;
    case kChunkStroke: ps->mStroke.Set(static_cast<StrokeEffect*>(p)); break;
    case kChunkDropShadow: ps->mDropShadow.Set(static_cast<DropShadowEffect*>(p)); break;
    case kChunkInnerGlow: ps->mInnerGlow.Set(static_cast<InnerGlowEffect*>(p)); break;
    case kChunkInnerShadow: ps->mInnerShadow.Set(static_cast<InnerShadowEffect*>(p)); break;
    case kChunkGradient: ps->mGradient.Set(static_cast<GradientEffect*>(p)); break;
    default: break;
    }
}

// The last child with the id (the one whose payload the slot points at), or null.
bChunk* FindChild(bChunk* parent, u32 id) {
    bChunk* found = nullptr;
    // The result of the walk is ignored: if a child is malformed, the answer is the last match
    // before it.
    ForEachChild(parent, [&](bChunk* c) {
        if (c->GetID() == id) found = c;
        return true;
    });
    return found;
}

void ConvertColour(ColorPlat* c) {
    // The same four bytes hold a ColorRGBA in the file and a ColorPlat afterwards. The copy is
    // taken first because the result is written over its own source, and a second conversion would
    // start from bytes already reordered.
    ColorRGBA rgba;
    std::memcpy(&rgba, c, 4);
    *c = GetColorPlat(rgba);
}

} // namespace

// The factor is slightly more than 1/65535, so full scale lands just past one: 65535 becomes about
// 1.000015. Callers must not assume the result stops at exactly 1.0.
bVector2 Decompress(const PackedVector& v) {
    constexpr u32 kBits = 0x37800100u;
    const float k = __builtin_bit_cast(float, kBits);
    return bVector2(float(v.x) * k, float(v.y) * k);
}

// ---- Path sets ----

PathSet* PathSet::Load(bChunk* chunk) {
    if (chunk->GetID() != kChunkPathSet) {
        Refuse(chunk, "chunk 0x%08X is not a path set", chunk->GetID());
        return nullptr;
    }
    // Stays null until the header is met. The slots live in the header, so a table or effect that
    // comes earlier has nowhere to be recorded and is refused.
    PathSet* ps = nullptr;
    const bool ok = ForEachChild(chunk, [&](bChunk* c) {
        if (c->GetID() == kChunkPathSetHeader) {
            if (ps != nullptr) {
                Refuse(c, "second path-set header");
                return false;
            }
            ps = Payload<PathSet>(c, "path-set header");
            // Runs before the later children are visited. Clearing after them would wipe the slots
            // they had just filled.
            if (ps != nullptr) ClearSlots(ps);
            return ps != nullptr;
        }
        for (const SubChunkDesc& d : kPathSetSubChunks) {
            if (d.mId != c->GetID()) continue;
            if (ps == nullptr) {
                Refuse(c, "%s before the path-set header", d.mName);
                return false;
            }
            void* p = Payload<u32>(c, d.mName, d.mMinSize);
            if (p == nullptr) return false;
            SetSlot(ps, d.mId, p);
        }
        // Children with an id not in the table are skipped without a message, so padding and
        // unknown sub-chunks do not fail the load.
        return true;
    });
    if (ok && ps == nullptr) Refuse(chunk, "path set without a header");
    // On failure some slots may already be set. LoaderVinyl clears them through Vinyl::Unload,
    // which calls PathSet::Unload for the containers it reaches.
    return ok ? ps : nullptr;
}

void PathSet::PlatEndianSwap() {
    // File data is already in this host's order; the calls keep the shape of the other order's swap.
    bPlatEndianSwap(&mNumPaths);
    bPlatEndianSwap(&mNumVectors);
}

// Works in place and must run once per load, which is why LoaderVinyl calls it only on a first
// load. The gradient is the one effect with two colours to convert.
void PathSet::PlatConvertColors() {
    if (mFill) ConvertColour(&mFill->mColour);
    if (mStroke) ConvertColour(&mStroke->mColour);
    if (mDropShadow) ConvertColour(&mDropShadow->mColour);
    if (mInnerGlow) ConvertColour(&mInnerGlow->mColour);
    if (mInnerShadow) ConvertColour(&mInnerShadow->mColour);
    if (mGradient) {
        ConvertColour(&mGradient->mColour0);
        ConvertColour(&mGradient->mColour1);
    }
}

bool PathSet::Verify(bChunk* chunk) const {
    const bChunk* paths = FindChild(chunk, kChunkPaths);
    const bChunk* vectors = FindChild(chunk, kChunkVectors);
    // The products are taken in 64 bits so that a huge count cannot wrap round to a small size
    // that happens to match.
    const u64 pathBytes = u64(mNumPaths) * sizeof(PathEntry), vectorBytes = u64(mNumVectors) * sizeof(PackedVector);
    // A missing table counts as 0 bytes, so a path set with no paths needs no path table. Past
    // this point a nonzero count guarantees that the table exists.
    if ((paths ? paths->GetSize() : 0) != pathBytes) {
        Refuse(paths ? paths : chunk, "path table of %u bytes for %u paths", paths ? paths->GetSize() : 0, mNumPaths);
        return false;
    }
    if ((vectors ? vectors->GetSize() : 0) != vectorBytes) {
        Refuse(vectors ? vectors : chunk, "vector table of %u bytes for %u vectors", vectors ? vectors->GetSize() : 0,
               mNumVectors);
        return false;
    }
    for (u32 i = 0; i < mNumPaths; ++i) {
        const PathEntry& p = mPaths.Get()[i];
        // Neighbouring segments share an end point, so n segments use 3n + 1 vectors. Four
        // segments starting at vector 0 need 13, indexes 0 to 12; starting at vector 1 they would
        // reach index 13 and be refused when the table holds 13. A path without segments reads no
        // vectors, so its first index is not checked.
        if (p.mNumSegments != 0 && u32(p.mFirstVector) + 3u * p.mNumSegments + 1u > mNumVectors) {
            Refuse(paths->GetData() + i * 4, "path %u uses vectors %u..%u of %u", i, unsigned(p.mFirstVector),
                   unsigned(p.mFirstVector) + 3u * p.mNumSegments, mNumVectors);
            return false;
        }
    }
    return true;
}

void PathSet::Unload(bChunk* chunk) {
    ForEachChild(chunk, [](bChunk* c) {
        // Repeats the size and alignment tests of the load, because this also runs on chunks that
        // were refused and whose header may be too short to write to.
        if (c->GetID() == kChunkPathSetHeader && c->GetSize() >= sizeof(PathSet) && Aligned4(c->GetData()))
            ClearSlots(reinterpret_cast<PathSet*>(c->GetData()));
        return true;
    });
}

// An out-of-range path gives 0, so a loop over its segments does not run at all and never reaches
// GetSegment.
int PathSet::GetNumSegments(int path) const {
    if (path < 0 || u32(path) >= mNumPaths) return 0;
    return mPaths.Get()[path].mNumSegments;
}

// Makes no range checks of its own: the path must be below mNumPaths and the segment below
// GetNumSegments(path). Segment 3 of a path starting at vector 0 reads vectors 9 to 12, and vector
// 9 is also the end of segment 2.
void PathSet::GetSegment(int path, int segment, Segment& out) const {
    const PackedVector* v = mVectors.Get() + mPaths.Get()[path].mFirstVector + 3 * segment;
    for (int i = 0; i < 4; ++i) out.p[i] = Decompress(v[i]);
}

// ---- Vinyls ----

Vinyl* Vinyl::Load(bChunk* chunk) {
    if (chunk->GetID() != kChunkVinyl) {
        Refuse(chunk, "chunk 0x%08X is not a vinyl", chunk->GetID());
        return nullptr;
    }
    Vinyl* v = nullptr;
    // The table's real capacity and the index of the next path set. Capacity comes from the chunk
    // size, not from the header's count, which nothing has checked yet.
    u32 tableSlots = 0, next = 0;
    const bool ok = ForEachChild(chunk, [&](bChunk* c) {
        switch (c->GetID()) {
        case kChunkVinylHeader:
            if (v != nullptr) {
                Refuse(c, "second vinyl header");
                return false;
            }
            v = Payload<Vinyl>(c, "vinyl header");
            // Must be zero before the walk goes on, since a nonzero value is how the next case
            // recognises a second table.
            if (v != nullptr) v->mPathSets.SetRaw(0);
            return v != nullptr;
        case kChunkPathSetTable: {
            if (v == nullptr || v->mPathSets) {
                Refuse(c, v == nullptr ? "path-set table before the vinyl header" : "second path-set table");
                return false;
            }
            Ptr32<PathSet>* table = Payload<Ptr32<PathSet>>(c, "path-set table", 0);
            if (table == nullptr) return false;
            v->mPathSets.Set(table);
            tableSlots = c->GetSize() / 4;
            // The file's bytes in the table are replaced by addresses as the path sets arrive.
            // Zeroing them first leaves an unfilled slot null.
            for (u32 i = 0; i < tableSlots; ++i) table[i].SetRaw(0);
            return true;
        }
        case kChunkPathSet: {
            if (v == nullptr || !v->mPathSets) {
                Refuse(c, "path set before the vinyl header and its table");
                return false;
            }
            // Keeps the write below inside the table. A table of 8 bytes has two slots, so a third
            // path set is refused here.
            if (next >= tableSlots) {
                Refuse(c, "path set %u beyond the table's %u slots", next, tableSlots);
                return false;
            }
            PathSet* ps = PathSet::Load(c);
            if (ps == nullptr) return false;
            v->mPathSets.Get()[next++].Set(ps);
            return true;
        }
        default: return true;
        }
    });
    if (ok && v == nullptr) Refuse(chunk, "vinyl without a header");
    return ok ? v : nullptr;
}

void Vinyl::PlatEndianSwap() {
    bPlatEndianSwap(&mNumPathSets);
    bPlatEndianSwap(&mNameHash);
    bPlatEndianSwap(&mUnused[0]);
    bPlatEndianSwap(&mUnused[1]);
    bPlatEndianSwap(&mAspectRatio);
    // Uses the count that was just swapped and follows each slot without a null test, so the vinyl
    // must have passed Verify first.
    for (u32 i = 0; i < mNumPathSets; ++i) GetPathSet(int(i))->PlatEndianSwap();
}

void Vinyl::PlatConvertColors() {
    for (u32 i = 0; i < mNumPathSets; ++i) GetPathSet(int(i))->PlatConvertColors();
}

bool Vinyl::Verify(bChunk* chunk) const {
    const bChunk* table = FindChild(chunk, kChunkPathSetTable);
    // Ties the header's count to the table's size: 3 path sets need exactly 12 bytes. GetPathSet
    // may then be used for each index below mNumPathSets.
    if (table == nullptr || u64(table->GetSize()) != u64(mNumPathSets) * 4) {
        Refuse(table ? table : chunk, "path-set table of %u bytes for %u path sets", table ? table->GetSize() : 0,
               mNumPathSets);
        return false;
    }
    u32 containers = 0;
    bool ok = ForEachChild(chunk, [&](bChunk* c) {
        if (c->GetID() != kChunkPathSet) return true;
        ++containers;
        // Load filled the slots in the order of the containers, so the n-th container belongs to
        // slot n.
        return GetPathSet(int(containers - 1))->Verify(c);
    });
    // Fewer containers than the header promises would leave null slots at the end of the table,
    // which the swap and the colour conversion would then follow.
    if (ok && containers != mNumPathSets) {
        Refuse(chunk, "%u path-set containers for %u path sets", containers, mNumPathSets);
        ok = false;
    }
    return ok;
}

// Clears the addresses that loading wrote into the chunk and returns the header. The list links
// are left alone, because RemoveVinyl still needs them afterwards.
Vinyl* Vinyl::Unload(bChunk* chunk) {
    if (chunk->GetID() != kChunkVinyl) return nullptr;
    Vinyl* v = nullptr;
    ForEachChild(chunk, [&](bChunk* c) {
        if (c->GetID() == kChunkVinylHeader && v == nullptr && c->GetSize() >= sizeof(Vinyl) && Aligned4(c->GetData()))
            v = reinterpret_cast<Vinyl*>(c->GetData());
        else if (c->GetID() == kChunkPathSetTable && Aligned4(c->GetData()))
            std::memset(c->GetData(), 0, c->GetSize() & ~3u);
        else if (c->GetID() == kChunkPathSet)
            PathSet::Unload(c);
        return true;
    });
    if (v != nullptr) v->mPathSets.SetRaw(0);
    return v;
}

// ---- The registry ----

void VinylManager::AddVinyl(Vinyl* vinyl) {
    // Compares addresses, not name hashes. Two chunks with the same hash can both be listed, and
    // GetVinyl then finds the one added first.
    for (Vinyl* p = mHead; p != nullptr; p = p->mNext.Get())
        if (p == vinyl) return;
    // The links may still hold file bytes at this point, so they are reset before the vinyl joins
    // the list.
    vinyl->mNext.SetRaw(0);
    vinyl->mPrev.SetRaw(0);
    if (mTail != nullptr) {
        mTail->mNext.Set(vinyl);
        vinyl->mPrev.Set(mTail);
    } else {
        mHead = vinyl;
    }
    mTail = vinyl;
}

void VinylManager::RemoveVinyl(Vinyl* vinyl) {
    // The search comes first because a vinyl that was refused never had its links reset, and
    // following them would use file bytes as addresses.
    Vinyl* p = mHead;
    while (p != nullptr && p != vinyl) p = p->mNext.Get();
    if (p == nullptr) return;
    Vinyl* prev = vinyl->mPrev.Get();
    Vinyl* next = vinyl->mNext.Get();
    if (prev != nullptr) prev->mNext.Set(next);
    else mHead = next;
    if (next != nullptr) next->mPrev.Set(prev);
    else mTail = prev;
    vinyl->mNext.SetRaw(0);
    vinyl->mPrev.SetRaw(0);
}

Vinyl* VinylManager::GetVinyl(u32 nameHash) const {
    for (Vinyl* p = mHead; p != nullptr; p = p->mNext.Get())
        if (p->mNameHash == nameHash) return p;
    return nullptr;
}

int VinylManager::NumVinyls() const {
    int n = 0;
    for (Vinyl* p = mHead; p != nullptr; p = p->mNext.Get()) ++n;
    return n;
}

float VinylManager::GetVinylAspectRatio(u32 nameHash) const {
    // With no metadata the count is 0, so the search returns null without reading the table.
    const VinylMetadata* m = FindInSortedTable(mMetadata, 0, mNumMetadata, nameHash);
    return m != nullptr ? m->mAspectRatio : 1.0f;
}

u32 VinylManager::GetNameHashFromIndex(short index) const {
    return index >= 0 && index < mNumMetadata ? mMetadata[index].mNameHash : 0;
}

short VinylManager::GetIndexFromNameHash(u32 nameHash) const {
    const VinylMetadata* m = FindInSortedTable(mMetadata, 0, mNumMetadata, nameHash);
    // The difference fits a short because LoadMetadata accepts at most 0x7FFF records, which makes
    // 0x7FFE the highest index.
    return m != nullptr ? short(m - mMetadata) : short(-1);
}

void VinylManager::LoadMetadata(bChunk* chunk) {
    sTop = chunk;
    VinylMetadata* records = Payload<VinylMetadata>(chunk, "vinyl metadata", 0);
    // The division drops a partial record at the end, so the size need not be an exact multiple.
    const u32 count = chunk->GetSize() / sizeof(VinylMetadata);
    // Indexes are stored as shorts; a bisection over unsorted records would miss.
    if (records != nullptr && count > 0x7FFF) {
        Refuse(chunk, "%u vinyl metadata records exceed the %d a short index reaches", count, 0x7FFF);
        records = nullptr;
    }
    for (u32 i = 1; records != nullptr && i < count; ++i) {
        // Equal hashes are refused as well as falling ones, so each hash has one record and one
        // index. Tables of zero or one record pass without a comparison.
        if (records[i].mNameHash <= records[i - 1].mNameHash) {
            Refuse(&records[i], "vinyl metadata record %u is out of hash order", i);
            records = nullptr;
        }
    }
    sTop = nullptr;
    if (records == nullptr) return; // the metadata stays empty
    for (u32 i = 0; i < count; ++i) {
        bPlatEndianSwap(&records[i].mNameHash);
        bPlatEndianSwap(&records[i].mAspectRatio);
    }
    // Points into the chunk, so the table is valid only until UnLoadMetadata. Nothing is published
    // before the checks and swaps above are done.
    mMetadata = records;
    mNumMetadata = int(count);
}

void VinylManager::UnLoadMetadata(bChunk* chunk) {
    // Only the chunk whose records are in use may empty the table. Unloading a chunk that was
    // refused leaves the current metadata in place.
    if (mMetadata != reinterpret_cast<VinylMetadata*>(chunk->GetData())) return;
    mMetadata = nullptr;
    mNumMetadata = 0;
}

} // namespace VinylSystem

using namespace VinylSystem;

int LoaderVinyl(bChunk* chunk) {
    if (chunk->GetID() != kChunkVinyl) return 0;
    sTop = chunk;
    Vinyl* v = Vinyl::Load(chunk);
    // A chunk re-registered after a move is already swapped and converted.
    const bool firstLoad = ChunkMovementOffset == 0;
    // Verified before the swap and the colour conversion (the swap changes
    // nothing on this host), so a refused chunk keeps its file bytes and the
    // swap never walks past the path-set table.
    const bool ok = v != nullptr && v->Verify(chunk);
    if (ok && firstLoad) {
        v->PlatEndianSwap();
        v->PlatConvertColors();
    }
    if (ok) gVinylManager.AddVinyl(v);
    else Vinyl::Unload(chunk); // clears the slots a partial load resolved
    sTop = nullptr;
    return ok ? 1 : 0;
}

int UnloaderVinyl(bChunk* chunk) {
    if (chunk->GetID() != kChunkVinyl) return 0;
    // Vinyl::Unload also returns the header of a vinyl that was refused and never listed;
    // RemoveVinyl then finds no match and does nothing.
    if (Vinyl* v = Vinyl::Unload(chunk)) gVinylManager.RemoveVinyl(v);
    return 1;
}

int VinylMetadataLoader(bChunk* chunk) {
    if (chunk->GetID() != kChunkVinylMetadata) return 0;
    gVinylManager.LoadMetadata(chunk);
    // Answers 1 even when the records were refused: the chunk is still this loader's, and the
    // lookups fall back to their defaults.
    return 1;
}

int VinylMetadataUnloader(bChunk* chunk) {
    if (chunk->GetID() != kChunkVinylMetadata) return 0;
    gVinylManager.UnLoadMetadata(chunk);
    return 1;
}

u32 LiveryNameHashFromID(eLiveryID id) { return id >= 0 && id < gNumLiveryIds ? gLiveryNameHashes[id] : 0u; }

// An id is simply a position in the table, so this scans from the start and returns the first
// match.
eLiveryID LiveryIDFromNameHash(u32 hash) {
    for (int i = 0; i < gNumLiveryIds; ++i)
        if (gLiveryNameHashes[i] == hash) return i;
    return -1;
}

// The weights sum to 1. With y values 0, 1, 2, 3 and t = 0.5 they are 0.125, 0.375, 0.375 and
// 0.125, giving 1.5. t is not clamped, so values outside 0 to 1 extrapolate.
float GetValueFromSpline(float t, const bMatrix4* m) {
    const float u = 1.0f - t;
    return u * u * u * (*m)[0].y + 3.0f * t * u * u * (*m)[1].y + 3.0f * t * t * u * (*m)[2].y + t * t * t * (*m)[3].y;
}

namespace {
// Nothing refers to these two objects by name. Constructing them at start-up is what ties each
// chunk id to its loader and unloader.
bChunkLoader sLoaderVinyl(kChunkVinyl, &LoaderVinyl, &UnloaderVinyl);
bChunkLoader sLoaderVinylMetadata(kChunkVinylMetadata, &VinylMetadataLoader, &VinylMetadataUnloader);
} // namespace
