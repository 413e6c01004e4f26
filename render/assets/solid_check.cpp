// The checks a solid list passes before any of it is used: every count,
// offset and index of its headers, tables and host platform containers is
// held against the chunk that carries it, so that loading and drawing in
// place never read outside the list.
#include "foundation/files/chunk_format.h"
#include "platform/gx/gx_display_list_format.h"
#include "render/assets/solid_internal.h"

#include <cstdint>
#include <cstring>


namespace {

// Pairs a child chunk with its position, so that a check made later, once the whole container has
// been walked, can still report where the chunk lies. A value-initialised one has a null mChunk,
// which CheckSolidParts reads as "not met yet".
struct SolidChild {
    bChunk* mChunk;
    u32 mOffset; // of its header, from the checked chunk's start
};

// The children of a container, each checked to lie within it.
bool ForEachSolidChild(bChunk* container, u32 at, DataFault* fault, auto&& visit) {
    // The parameter at is the offset of the container's own header, so its first child sits at at
    // + 8. With at = 0 and a first child of 16 payload bytes, the children are reported at 8 and
    // 32. An empty container visits nothing and passes.
    u8* p = container->GetData();
    u8* end = p + container->GetSize();
    while (p < end) {
        const u32 offset = at + 8 + u32(p - container->GetData());
        // This test must come before GetSize is read, as the size field is part of the eight
        // header bytes. It also keeps the subtraction of 8 in the next test from wrapping below
        // zero.
        if (end - p < 8) return fault->Set(offset, "chunk header runs past its container");
        bChunk* c = reinterpret_cast<bChunk*>(p);
        if (c->GetSize() > u32(end - p) - 8) return fault->Set(offset, "chunk 0x%08X runs past its container", c->GetID());
        // A visitor that returns false ends the walk at once, and the fault it set is the one the
        // caller sees. Later children are then not looked at.
        if (!visit(SolidChild{c, offset})) return false;
        p += 8 + c->GetSize();
    }
    return true;
}

// A record that starts at the payload rounded up to align; its bytes after the rounding.
u8* SolidRounded(bChunk* c, u32 align, u32* size) {
    // The rounding works on the address in memory, not on the offset in the chunk, so the padding
    // depends on where the chunk lies now. A payload of 0x48 bytes at an address ending in 8,
    // rounded to 16, leaves 0x40 bytes. The mask needs align to be a power of two. When the
    // padding alone passes the end, the size is 0 and the end itself is returned, so callers must
    // test the size before reading.
    const uintptr_t start = reinterpret_cast<uintptr_t>(c->GetData());
    const uintptr_t rounded = (start + align - 1) & ~uintptr_t(align - 1);
    const uintptr_t end = start + c->GetSize();
    *size = rounded <= end ? u32(end - rounded) : 0;
    return reinterpret_cast<u8*>(rounded <= end ? rounded : end);
}

bool SolidAligned4(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 3) == 0; }

// A payload of records read as u32 fields: it must be 4-byte aligned and hold count records of size bytes.
bool Table(SolidChild c, u32 count, u32 size, const char* what, DataFault* fault) {
    if (!SolidAligned4(c.mChunk->GetData())) return fault->Set(c.mOffset, "%s is not 4-byte aligned", what);
    // The product is taken in 64 bits because the count comes from the data: 0x20000000 records of
    // 8 bytes would wrap to 0 in 32 bits and pass. Spare bytes after the records are accepted, and
    // a count of 0 leaves just the alignment test.
    if (u64(count) * size > c.mChunk->GetSize())
        return fault->Set(c.mOffset, "%s holds %u bytes, %u records of %u need more", what, c.mChunk->GetSize(), count, size);
    return true;
}

bool Once(const void* seen, SolidChild c, const char* what, DataFault* fault) {
    return seen ? fault->Set(c.mOffset, "second %s", what) : true;
}

// The display list of one strip: vertex blocks of the solid's format, each
// vertex one u16 index per attribute the format has, every index in range.
bool CheckDisplayList(const u8* p, u32 size, const eSolidPlatInfo& plat, u32 at, DataFault* fault) {
    // The format indexes kVertexFormats unchecked here, so CheckPlatform has to refuse unknown
    // formats before it calls this.
    const SolidData::VertexFormatDesc& f = SolidData::kVertexFormats[plat.mVertexFormat];
    const u32 attributes = SolidData::DisplayListAttributes(f);
    u32 i = 0;
    while (i < size) {
        const u8 op = p[i];
        // A no-op is a single byte with no header or payload, so it is stepped over by one and may
        // stand before, between or after blocks.
        if (op == GxDl::kNop) {
            ++i;
            continue;
        }
        if (!GxDl::IsPrimitive(op)) return fault->Set(at + i, "display list opcode 0x%02X is no primitive", op);
        if ((op & GxDl::kVertexFormatMask) != plat.mVertexFormat)
            return fault->Set(at + i, "display list draws format %u, the solid's is %u", op & GxDl::kVertexFormatMask,
                              plat.mVertexFormat);
        if (size - i < GxDl::kBlockHeaderSize) return fault->Set(at + i, "display list block header is cut");
        u16 count;
        // The count follows the opcode byte and the indices follow the header, so neither need be
        // aligned for a u16. They are copied out instead of read through a pointer.
        std::memcpy(&count, p + i + 1, 2);
        i += GxDl::kBlockHeaderSize;
        // A block of 4 vertices with 3 attributes carries 12 indices, 24 bytes. Because i has
        // already moved past the header, and the header was shown to fit, size - i cannot wrap in
        // the comparison that follows.
        const u64 bytes = u64(count) * attributes * 2;
        if (bytes > size - i) return fault->Set(at + i, "display list block of %u vertices runs past its strip", count);
        for (u32 k = 0; k < count * attributes; ++k) {
            u16 index;
            std::memcpy(&index, p + i + 2 * k, 2);
            // One limit serves every attribute: CheckArray has already shown that each array the
            // format uses holds mNumVertices records, so an index below that count stays inside
            // whichever array it selects.
            if (index >= plat.mNumVertices)
                return fault->Set(at + i + 2 * k, "display list index %u of %u vertices", index, plat.mNumVertices);
        }
        i += u32(bytes);
    }
    return true;
}

bool CheckArray(u32 offset, u32 recordSize, const eSolidPlatInfo& plat, const char* what, u32 at, DataFault* fault) {
    // A record size of 0 means the format lacks this attribute, and the offset must then be
    // kNoArray. For a format that has the attribute, kNoArray is refused instead. So the format
    // and the offsets always agree on which arrays exist.
    if (recordSize == 0) return offset == SolidData::kNoArray ? true : fault->Set(at, "%s array given for a format without it", what);
    if (offset == SolidData::kNoArray) return fault->Set(at, "%s array missing", what);
    if (u64(offset) + u64(recordSize) * plat.mNumVertices > plat.mVertexDataSize)
        return fault->Set(at, "%s array of %u vertices runs past the vertex data", what, plat.mNumVertices);
    return true;
}

// The host platform container: the platform info, the strips and their
// display lists, the arrays and the morph tables against their chunks.
bool CheckPlatform(SolidChild pc, u32 numTextures, u32 numMaterials, DataFault* fault, SolidParts* parts) {
    // The chunks are first collected and then checked, because they may come in any order while
    // the platform info holds the counts that the others are measured against. Chunks with other
    // ids are passed over.
    bChunk* info = nullptr, *strips = nullptr, *data = nullptr, *morphSource = nullptr, *morphed = nullptr, *morphIndex = nullptr;
    u32 infoAt = 0, stripsAt = 0, dataAt = 0;
    const bool ok = ForEachSolidChild(pc.mChunk, pc.mOffset, fault, [&](SolidChild c) {
        bChunk** slot = nullptr;
        switch (c.mChunk->GetID()) {
        case SolidData::kChunkPlatInfo: slot = &info, infoAt = c.mOffset; break;
        case SolidData::kChunkStrips: slot = &strips, stripsAt = c.mOffset; break;
        case SolidData::kChunkVertexData: slot = &data, dataAt = c.mOffset; break;
        case SolidData::kChunkMorphSource: slot = &morphSource; break;
        case SolidData::kChunkMorphed: slot = &morphed; break;
        case SolidData::kChunkMorphIndex: slot = &morphIndex; break;
        default: return true;
        }
        if (*slot) return fault->Set(c.mOffset, "second platform chunk 0x%08X", c.mChunk->GetID());
        *slot = c.mChunk;
        return true;
    });
    if (!ok) return false;
    if (!info) return fault->Set(pc.mOffset, "platform container without its platform info");
    u32 size;
    eSolidPlatInfo* plat = reinterpret_cast<eSolidPlatInfo*>(SolidRounded(info, 16, &size));
    if (size < sizeof(eSolidPlatInfo)) return fault->Set(infoAt, "platform info of %u bytes is cut", size);
    // This has to stay ahead of the kVertexFormats lookup below and of CheckDisplayList, which
    // both use the format as an index.
    if (plat->mVertexFormat >= SolidData::kNumVertexFormats) return fault->Set(infoAt + 8, "vertex format %u unknown", plat->mVertexFormat);
    u32 stripBytes = 0, dataBytes = 0;
    eSolidStrip* stripTable = strips ? reinterpret_cast<eSolidStrip*>(SolidRounded(strips, 16, &stripBytes)) : nullptr;
    u8* vertexData = data ? SolidRounded(data, 32, &dataBytes) : nullptr;
    // A missing strip chunk counts as a table of 0 bytes, so it passes only when the info claims
    // no strips. The loop over the strips then does not run, and strips is not followed while
    // null. The fault is placed at the info when there is no strip chunk to point to.
    if (u64(plat->mNumStrips) * sizeof(eSolidStrip) > stripBytes)
        return fault->Set(strips ? stripsAt : infoAt, "%u strips need more than the strip table's %u bytes", plat->mNumStrips,
                          stripBytes);
    // The claimed size may be smaller than the bytes present, but not larger. From here on
    // mVertexDataSize is the limit the arrays and display lists are held to, so it must be proven
    // first.
    if (plat->mVertexDataSize > dataBytes)
        return fault->Set(data ? dataAt : infoAt, "vertex data of %u bytes claimed, %u present", plat->mVertexDataSize, dataBytes);
    const SolidData::VertexFormatDesc& f = SolidData::kVertexFormats[plat->mVertexFormat];
    if (!CheckArray(plat->mPositionOffset, f.mPositionSize, *plat, "position", infoAt + 12, fault) ||
        !CheckArray(plat->mNormalOffset, f.mNormalSize, *plat, "normal", infoAt + 16, fault) ||
        !CheckArray(plat->mColourOffset, f.mColourSize, *plat, "colour", infoAt + 20, fault) ||
        !CheckArray(plat->mTexCoordOffset, f.mTexCoordSize, *plat, "texture coordinate", infoAt + 24, fault))
        return false;
    // On a later load (after a move) the strips hold offsets again: the unload turned them back.
    for (u32 i = 0; i < plat->mNumStrips; ++i) {
        const eSolidStrip& s = stripTable[i];
        // Offsets in faults include the padding skipped by the rounding: the strip's address is
        // measured from the unrounded payload and 8 is added for the chunk header.
        const u32 at = stripsAt + 8 + u32(reinterpret_cast<u8*>(stripTable + i) - strips->GetData());
        const u32 offset = s.mDisplayList.Raw();
        if (u64(offset) + s.mDisplayListSize > plat->mVertexDataSize)
            return fault->Set(at, "strip %u display list runs past the vertex data", i);
        // kSolidNoTexture marks an unused slot, for the light material as well as for both
        // textures, and is exempt from the range test. Any other value must index the solid's own
        // table: with 3 textures, 0 to 2 pass and 3 is refused.
        if (s.mTexture0 != kSolidNoTexture && s.mTexture0 >= numTextures)
            return fault->Set(at + 8, "strip %u texture %u of %u", i, s.mTexture0, numTextures);
        if (s.mTexture1 != kSolidNoTexture && s.mTexture1 >= numTextures)
            return fault->Set(at + 9, "strip %u texture %u of %u", i, s.mTexture1, numTextures);
        if (s.mLightMaterial != kSolidNoTexture && s.mLightMaterial >= numMaterials)
            return fault->Set(at + 11, "strip %u light material %u of %u", i, s.mLightMaterial, numMaterials);
        if (!CheckDisplayList(vertexData + offset, s.mDisplayListSize, *plat,
                              dataAt + 8 + u32(vertexData - data->GetData()) + offset, fault))
            return false;
    }
    u32 sourceBytes = 0, morphedBytes = 0, indexBytes = 0;
    u8* source = morphSource ? SolidRounded(morphSource, 16, &sourceBytes) : nullptr;
    u8* target = morphed ? SolidRounded(morphed, 16, &morphedBytes) : nullptr;
    u8* index = morphIndex ? SolidRounded(morphIndex, 16, &indexBytes) : nullptr;
    const u32 n = plat->mNumMorphable;
    // All three morph tables are held to the same count. Absent tables count as 0 bytes, so a
    // solid without morphing passes with n = 0, and one with n above 0 needs all of them.
    if (u64(n) * kSolidMorphVertexSize > sourceBytes || u64(n) * kSolidMorphVertexSize > morphedBytes ||
        u64(n) * kSolidMorphIndexSize > indexBytes)
        return fault->Set(infoAt + 36, "%u morphable vertices need more than the morph tables hold", n);
    // Posing writes the first n vertices of the drawing arrays, each from the morph vertex its index entry names.
    if (n > plat->mNumVertices)
        return fault->Set(infoAt + 36, "%u morphable vertices but %u in the drawing arrays", n, plat->mNumVertices);
    for (u32 i = 0; i < n; ++i) {
        u16 v;
        std::memcpy(&v, index + 2 * i, 2);
        if (v >= n) return fault->Set(infoAt + 36, "morph index %u names morph vertex %u of %u", i, v, n);
    }
    // The parts are filled in only after the last check has passed, so a failed platform container
    // leaves them as they were.
    if (parts) {
        parts->mPlatform = pc.mChunk;
        parts->mPlatInfo = plat;
        parts->mStrips = stripTable;
        parts->mVertexData = vertexData;
        parts->mMorphSource = source;
        parts->mMorphed = target;
        parts->mMorphIndex = reinterpret_cast<u16*>(index);
    }
    return true;
}

bool InIndex(const eSolidListHeader* header, u32 hash) {
    // Relies on CheckSolidListHeaderContainer having set mIndex and proven the order; on an
    // unsorted index the search could miss a hash that is there. For hashes 10, 20, 30, a search
    // for 25 tries 20, then 30, then ends with lo = 2 above hi = 1. An empty index starts with hi
    // = -1, so the index pointer is not read.
    const eSolidIndexEntry* index = header->mIndex.Get();
    int lo = 0, hi = int(header->mNumSolids) - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (index[mid].mNameHash == hash) return true;
        if (index[mid].mNameHash < hash) lo = mid + 1;
        else hi = mid - 1;
    }
    return false;
}

} // namespace

bool CheckSolidParts(bChunk* sc, u32 at, const eSolidListHeader* header, DataFault* fault, SolidParts* parts) {
    // Works in two passes. The walk over the children checks what each chunk can show by itself
    // and notes where it is; the tests that compare chunks follow, since the solid header may come
    // after the tables it counts. Results gather in a local that is copied to parts only on
    // success. A null header skips the index test, and a null parts makes this a pure check.
    SolidParts p;
    SolidChild header11{}, textures{}, materials{}, selection{}, sets{}, platform{};
    bChunk* pcaA = nullptr, *pcaB = nullptr;
    SolidChild blocks[SolidParts::kMaxBlocks];
    const bool ok = ForEachSolidChild(sc, at, fault, [&](SolidChild c) {
        u32 size;
        switch (c.mChunk->GetID()) {
        case SolidData::kChunkSolidHeader:
            if (!Once(header11.mChunk, c, "solid header", fault)) return false;
            header11 = c;
            return true;
        case SolidData::kChunkTextureTable:
            if (!Once(textures.mChunk, c, "texture table", fault)) return false;
            textures = c;
            return true;
        case SolidData::kChunkLightMaterialTable:
            if (!Once(materials.mChunk, c, "light material table", fault)) return false;
            materials = c;
            return true;
        case SolidData::kChunkAddressTable: {
            if (!Once(p.mAddressTable, c, "address table", fault) || !Table(c, 1, 4, "address table", fault)) return false;
            u32* t = reinterpret_cast<u32*>(c.mChunk->GetData());
            if (!Table(c, t[0] + 1, 4, "address table", fault)) return false;
            p.mAddressTable = t;
            p.mAddressBase = c.mChunk->GetData() + 4 + 4 * u64(t[0]);
            return true;
        }
        case SolidData::kChunkSmoothingHeader:
            if (!Once(p.mSmoothing, c, "smoothing header", fault) || !Table(c, 1, sizeof(eSmoothingHeader), "smoothing header", fault))
                return false;
            p.mSmoothing = reinterpret_cast<eSmoothingHeader*>(c.mChunk->GetData());
            return true;
        case SolidData::kChunkSmoothingKeys:
            // A count of 0 makes Table test the alignment alone. The table carries no count of its
            // own, so the number of keys is derived from the chunk size, and a tail shorter than
            // one record is left out: 20 bytes give 2 keys. The smooth vertices below work the
            // same way with 12-byte records.
            if (!Once(p.mSmoothingKeys, c, "smoothing key table", fault) || !Table(c, 0, 8, "smoothing key table", fault)) return false;
            p.mSmoothingKeys = c.mChunk->GetData(), p.mNumSmoothingKeys = c.mChunk->GetSize() / 8;
            if (p.mNumSmoothingKeys > 0x7FFF) return fault->Set(c.mOffset, "%u smoothing keys", p.mNumSmoothingKeys);
            return true;
        case SolidData::kChunkSmoothVertices:
            if (!Once(p.mSmoothVertices, c, "smooth vertex table", fault) || !Table(c, 0, 12, "smooth vertex table", fault)) return false;
            p.mSmoothVertices = c.mChunk->GetData(), p.mNumSmoothVertices = c.mChunk->GetSize() / 12;
            if (p.mNumSmoothVertices > 0x7FFF) return fault->Set(c.mOffset, "%u smooth vertices", p.mNumSmoothVertices);
            return true;
        case SolidData::kChunkPositionMarkers:
            if (!Once(p.mMarkers, c, "position marker table", fault)) return false;
            p.mMarkers = reinterpret_cast<ePositionMarker*>(SolidRounded(c.mChunk, 16, &size));
            // The count comes from the bytes left after the rounding, not from the chunk size, so
            // alignment padding is not taken for part of a marker.
            p.mNumMarkers = size / SolidData::kMarkerSize;
            if (p.mNumMarkers > 127) return fault->Set(c.mOffset, "%u position markers, at most 127", p.mNumMarkers);
            return true;
        case SolidData::kChunkMorphTargets:
            if (!Once(p.mMorphTargets, c, "morph target table", fault) ||
                !Table(c, SolidData::kNumMorphTargets, sizeof(eMorphTarget), "morph target table", fault))
                return false;
            p.mMorphTargets = reinterpret_cast<eMorphTarget*>(c.mChunk->GetData());
            return true;
        case SolidData::kChunkSelectionHeader:
            if (!Once(selection.mChunk, c, "selection header", fault) ||
                !Table(c, 1, sizeof(eSolidSelectionHeader), "selection header", fault))
                return false;
            selection = c;
            return true;
        case SolidData::kChunkSelectionSets:
            if (!Once(sets.mChunk, c, "selection set table", fault)) return false;
            sets = c;
            return true;
        case SolidData::kChunkSelectionBlock:
            if (p.mNumSelectionBlocks == SolidParts::kMaxBlocks)
                return fault->Set(c.mOffset, "more than %d selection blocks", SolidParts::kMaxBlocks);
            if (!Table(c, 1, SolidData::kSelectionRecordSize, "selection block", fault)) return false;
            // Blocks are only set aside here. How many records one must hold depends on the
            // selection set it names, and the set table may not have been met yet.
            blocks[p.mNumSelectionBlocks++] = c;
            return true;
        case SolidData::kChunkPcaHeader:
            if (!Once(p.mPca, c, "vertex data header", fault)) return false;
            p.mPca = reinterpret_cast<eSolidPcaHeader*>(SolidRounded(c.mChunk, 16, &size));
            // The minimum size is tested first, so a chunk shorter than that fails before
            // mNumRecords is read. The records are counted from 16 bytes into the header, and the
            // total is formed in 64 bits.
            if (size < SolidData::kPcaHeaderMinSize || 16 + u64(p.mPca->mNumRecords) * SolidData::kPcaRecordSize > size)
                return fault->Set(c.mOffset, "vertex data header of %u bytes is cut", size);
            return true;
        case SolidData::kChunkPcaBlockA:
            if (!Once(pcaA, c, "vertex data block", fault)) return false;
            pcaA = c.mChunk;
            return true;
        case SolidData::kChunkPcaBlockB:
            if (!Once(pcaB, c, "vertex data block", fault)) return false;
            pcaB = c.mChunk;
            return true;
        case SolidData::kChunkPlatform:
            if (!platform.mChunk) platform = c; // the first one met is the solid's
            return true;
        default:
            return true;
        }
    });
    if (!ok) return false;
    if (!header11.mChunk) return fault->Set(at, "solid without its header");
    u32 size;
    eSolid* s = reinterpret_cast<eSolid*>(SolidRounded(header11.mChunk, 16, &size));
    // A size equal to the record is refused too, because the name follows the record directly and
    // needs at least one byte for its terminator.
    if (size <= sizeof(eSolidRecord)) return fault->Set(header11.mOffset, "solid header of %u bytes is cut", size);
    const char* name = reinterpret_cast<const char*>(s) + sizeof(eSolidRecord);
    // GetName hands out this string in place, so its terminator must be found inside the chunk;
    // otherwise a reader of the name would run on into whatever follows.
    if (!std::memchr(name, 0, size - sizeof(eSolidRecord))) return fault->Set(header11.mOffset + 8 + 168, "solid name is not terminated");
    const u32 hash = s->mNameHash;
    if (header && !InIndex(header, hash)) return fault->Set(header11.mOffset + 8 + 16, "solid 0x%08X is not in its list's index", hash);
    const int numTextures = s->mNumTextures, numMaterials = s->mNumLightMaterials;
    // The counts are signed in the record and are cast to u32 below. A negative one would turn
    // into a huge count there, so it has to be refused first.
    if (numTextures < 0 || numMaterials < 0) return fault->Set(header11.mOffset + 8 + 25, "solid table counts are negative");
    if (numTextures > 0 && !textures.mChunk) return fault->Set(at, "solid with %d textures has no texture table", numTextures);
    if (textures.mChunk && !Table(textures, u32(numTextures), 8, "texture table", fault)) return false;
    if (numMaterials > 0 && !materials.mChunk)
        return fault->Set(at, "solid with %d light materials has no light material table", numMaterials);
    if (materials.mChunk && !Table(materials, u32(numMaterials), 8, "light material table", fault)) return false;
    if (textures.mChunk) p.mTextures = reinterpret_cast<eSolidTextureEntry*>(textures.mChunk->GetData());
    if (materials.mChunk) p.mLightMaterials = reinterpret_cast<eSolidLightMaterialEntry*>(materials.mChunk->GetData());
    // Address table offsets stay within the solid container; they are only offsets before the first load.
    if (p.mAddressTable && s->mSwapped == 0) {
        // Offsets in the address table count from the first byte after the table, and must fall
        // before the end of the solid container. With 0x40 bytes between the two, 0x3F is accepted
        // and 0x40 is refused.
        const u8* end = sc->GetData() + sc->GetSize();
        for (u32 i = 0; i < p.mAddressTable[0]; ++i)
            if (p.mAddressTable[1 + i] >= u64(end - p.mAddressBase))
                return fault->Set(at, "address %u (offset 0x%X) lies outside its solid", i, p.mAddressTable[1 + i]);
    }
    if ((pcaA || pcaB) && !p.mPca) return fault->Set(at, "vertex data blocks without their header");
    if (pcaA) p.mPcaA = SolidRounded(pcaA, 16, &size);
    if (pcaB) p.mPcaB = SolidRounded(pcaB, 16, &size);
    // Selection: the sets against their header's count, each block against its set.
    if ((sets.mChunk || p.mNumSelectionBlocks) && !selection.mChunk) return fault->Set(at, "selection sets without their header");
    if (selection.mChunk) {
        p.mSelection = reinterpret_cast<eSolidSelectionHeader*>(selection.mChunk->GetData());
        const u32 numSets = p.mSelection->mNumSets;
        if (numSets > 0 && !sets.mChunk) return fault->Set(selection.mOffset, "%u selection sets missing", numSets);
        if (sets.mChunk) {
            if (!Table(sets, numSets, sizeof(eSolidSelectionSet), "selection set table", fault)) return false;
            p.mSelectionSets = reinterpret_cast<eSolidSelectionSet*>(sets.mChunk->GetData());
        }
        for (int b = 0; b < p.mNumSelectionBlocks; ++b) {
            bChunk* c = blocks[b].mChunk;
            u16 target;
            std::memcpy(&target, c->GetData() + 4, 2);
            // With no sets this refuses any block. With some, the set table is known to be present
            // and long enough from the tests above, so mSelectionSets can be indexed by target
            // without a null test.
            if (target >= numSets)
                return fault->Set(blocks[b].mOffset + 12, "selection block names set %u of %u", target, numSets);
            if (!Table(blocks[b], p.mSelectionSets[target].mNumRecords, SolidData::kSelectionRecordSize, "selection block", fault))
                return false;
            p.mSelectionBlocks[b] = reinterpret_cast<u16*>(c->GetData());
        }
    }
    // Both counts were shown not to be negative above, so the casts keep their values. A solid
    // without a platform container passes, and its platform parts stay as SolidParts initialises
    // them.
    if (platform.mChunk && !CheckPlatform(platform, u32(numTextures), u32(numMaterials), fault, &p)) return false;
    p.mSolid = s;
    if (parts) *parts = p;
    return true;
}

bool CheckSolidContainer(const bChunk* solid, u32 size, const eSolidListHeader* header, DataFault* fault) {
    // A size below 8 must be refused before the header is read, and this also keeps size - 8 from
    // wrapping below. A stream entry of 0x100 bytes can hold a solid of at most 0xF8 payload
    // bytes.
    if (size < 8) return fault->Set(0, "solid container header is cut");
    if (solid->GetID() != SolidData::kChunkSolid) return fault->Set(0, "chunk 0x%08X is no solid container", solid->GetID());
    if (solid->GetSize() > size - 8) return fault->Set(4, "solid container of %u bytes runs past its %u", solid->GetSize(), size);
    // The const is cast away only to share CheckSolidParts, which does not write to the solid.
    // When a header is given, its mIndex must already be set, as the search reads through it.
    return CheckSolidParts(const_cast<bChunk*>(solid), 0, header, fault, nullptr);
}

// A list header container: the header record first, then the index sorted
// by hash and, in stream packs, the entry table, each holding the list's count.
bool CheckSolidListHeaderContainer(bChunk* hc, u32 at, DataFault* fault, eSolidListHeader** out) {
    eSolidListHeader* header = nullptr;
    bChunk* index = nullptr;
    SolidChild indexChild{};
    bool first = true;
    const bool ok = ForEachSolidChild(hc, at, fault, [&](SolidChild c) {
        const u32 id = c.mChunk->GetID();
        // Requiring the header first is what lets the stream entry branch below use header without
        // a null test.
        if (first && id != SolidData::kChunkListHeader) return fault->Set(c.mOffset, "list header container starts with 0x%08X", id);
        first = false;
        if (id == SolidData::kChunkListHeader) {
            if (header) return fault->Set(c.mOffset, "second list header");
            if (!Table(c, 1, sizeof(eSolidListHeader), "list header", fault)) return false;
            header = reinterpret_cast<eSolidListHeader*>(c.mChunk->GetData());
        } else if (id == SolidData::kChunkIndex) {
            if (index) return fault->Set(c.mOffset, "second solid index");
            index = c.mChunk, indexChild = c;
        } else if (id == SolidData::kChunkStreamEntries) {
            if (!Table(c, header->mNumSolids, 24, "stream entry table", fault)) return false;
        }
        return true;
    });
    if (!ok) return false;
    if (!header) return fault->Set(at, "list header container without its header");
    if (header->mNumSolids > 0 && !index) return fault->Set(at, "list of %u solids without its index", header->mNumSolids);
    if (index) {
        if (!Table(indexChild, header->mNumSolids, sizeof(eSolidIndexEntry), "solid index", fault)) return false;
        const eSolidIndexEntry* e = reinterpret_cast<const eSolidIndexEntry*>(index->GetData());
        for (u32 i = 1; i < header->mNumSolids; ++i)
            if (e[i].mNameHash <= e[i - 1].mNameHash)
                return fault->Set(indexChild.mOffset + 8 + 8 * i, "solid index is not sorted by hash");
        // This writes into the list being checked. The pointer is set only once the index is
        // proven to be long enough and sorted, and it must be set before any solid is checked,
        // since InIndex reads it. Without an index it is cleared, so whatever value the loaded
        // data held there is not followed.
        header->mIndex.Set(const_cast<eSolidIndexEntry*>(e));
    } else {
        header->mIndex.SetRaw(0);
    }
    *out = header;
    return true;
}

bool CheckSolidListChunk(const bChunk* list, DataFault* fault) {
    if (list->GetID() != SolidData::kChunkSolidList) return fault->Set(0, "not a solid list chunk");
    eSolidListHeader* header = nullptr;
    return ForEachSolidChild(const_cast<bChunk*>(list), 0, fault, [&](SolidChild c) {
        // Each header container replaces the current header, so a solid is looked up in the index
        // of the nearest one before it. The list is taken as const, yet this step sets mIndex in
        // its header.
        if (c.mChunk->GetID() == SolidData::kChunkListHeaderContainer) return CheckSolidListHeaderContainer(c.mChunk, c.mOffset, fault, &header);
        if (c.mChunk->GetID() != SolidData::kChunkSolid) return true;
        // The order in the list matters: without a header in front there is no index to look the
        // solid up in, and a null header would make CheckSolidParts skip that test silently.
        if (!header) return fault->Set(c.mOffset, "solid before any list header");
        return CheckSolidParts(c.mChunk, c.mOffset, header, fault, nullptr);
    });
}
