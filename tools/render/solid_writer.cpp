/*
 * Serialises solid models into nested chunks, either inline as a solid list or as a stream pack
 * with one container per entry. Both routes sort the solids by name hash for the index and build
 * containers with WriteSolidContainer, which writes the optional tables a description fills and
 * then has WritePlatform add the drawable data. WritePlatform first assembles arrays and display
 * lists in its own buffer, because the info chunk ahead of them needs their offsets and size.
 * Padding counts from the writer's start, so that start must itself land on a suitable boundary.
 */
#include "tools/render/solid_writer.h"

#include "foundation/base/name_hash.h"
#include "platform/gx/gx_display_list_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kltools {

namespace {

// The GX opcode for a triangle strip. Its low three bits select the vertex format, so the format
// ORed in must stay within 0..7.
constexpr uint8_t kTriangleStrip = 0x98;

// Call it right after Begin: the zeros then lie inside the open chunk, ahead of its record.
void AlignPayload(ChunkWriter& w, size_t align) {
    while (w.Size() % align != 0) w.Out().U8(0);
}

// Copies the record's memory as it stands, padding included, which is why callers clear records
// with memset before filling them.
template <class T>
void Put(ChunkWriter& w, const T& record) {
    w.Out().Raw(&record, sizeof(T));
}

// Rounds to the nearest step and saturates instead of wrapping. With 11 fraction bits 1.5 becomes
// 3072, while 16.0 would be 32768 and is held at 32767.
int16_t Fixed16(float v, int fraction) {
    const float s = std::round(v * float(1 << fraction));
    return int16_t(std::clamp(s, -32768.0f, 32767.0f));
}
int8_t Fixed8(float v, int fraction) {
    const float s = std::round(v * float(1 << fraction));
    return int8_t(std::clamp(s, -128.0f, 127.0f));
}

// One vertex's attribute in the format's encoding (sizes as the format table says).
void PutPosition(ByteWriter& o, const SolidVertexDesc& v, int format) {
    // Format 3 trades precision for reach: 8 fraction bits cover about -128..128 in steps of
    // 1/256, 11 bits only about -16..16 in steps of 1/2048.
    const int fraction = format == 3 ? 8 : 11;
    for (float c : v.mPosition) {
        if (SolidData::kVertexFormats[format].mPositionSize == 12) o.F32(c);
        else o.S16(Fixed16(c, fraction));
    }
}
void PutNormal(ByteWriter& o, const SolidVertexDesc& v, int format) {
    for (float c : v.mNormal) {
        // With 6 fraction bits a component of 1.0 is stored as 64.
        if (SolidData::kVertexFormats[format].mNormalSize == 12) o.F32(c);
        else o.S8(Fixed8(c, 6));
    }
}
void PutColour(ByteWriter& o, const SolidVertexDesc& v, int format) {
    const uint32_t c = v.mColour;
    // The two-byte form keeps the high four bits of each channel: 0x12345678 becomes the bytes
    // 0x13, 0x57.
    if (SolidData::kVertexFormats[format].mColourSize == 2) {
        o.U8(uint8_t(((c >> 24) & 0xF0) | ((c >> 20) & 0x0F)));
        o.U8(uint8_t(((c >> 8) & 0xF0) | ((c >> 4) & 0x0F)));
        return;
    }
    o.U8(uint8_t(c >> 24)), o.U8(uint8_t(c >> 16)), o.U8(uint8_t(c >> 8)), o.U8(uint8_t(c));
}
void PutUV(ByteWriter& o, const SolidVertexDesc& v, int format) {
    for (float c : v.mUV) {
        if (SolidData::kVertexFormats[format].mTexCoordSize == 8) o.F32(c);
        else o.S16(Fixed16(c, 12));
    }
}

void WritePlatform(ChunkWriter& w, const SolidDesc& s) {
    const int format = s.mVertexFormat;
    const SolidData::VertexFormatDesc& f = SolidData::kVertexFormats[format];
    // The vertex data: the arrays, then each strip's display list, all at 32 bytes.
    ByteWriter data;
    eSolidPlatInfo plat;
    std::memset(&plat, 0, sizeof(plat));
    plat.mNumStrips = uint16_t(s.mStrips.size());
    plat.mNumVertices = uint16_t(s.mVertices.size());
    plat.mVertexFormat = uint8_t(format);
    plat.mNumMorphable = uint16_t(s.mMorphVertices.size());
    // An attribute the format lacks gets kNoArray and no bytes. Otherwise the offset is taken
    // after padding, so it points at the first element.
    auto array = [&](uint8_t size, auto put) -> uint32_t {
        if (size == 0) return SolidData::kNoArray;
        data.Align(32);
        const uint32_t at = uint32_t(data.Size());
        for (const SolidVertexDesc& v : s.mVertices) put(data, v, format);
        return at;
    };
    plat.mPositionOffset = array(f.mPositionSize, PutPosition);
    plat.mNormalOffset = array(f.mNormalSize, PutNormal);
    plat.mColourOffset = array(f.mColourSize, PutColour);
    plat.mTexCoordOffset = array(f.mTexCoordSize, PutUV);
    // Every vertex in a display list carries one index per attribute. The arrays all run in the
    // order of mVertices, so the same index is simply repeated.
    const int attributes = int(SolidData::DisplayListAttributes(f));
    std::vector<eSolidStrip> strips;
    for (const SolidStripDesc& d : s.mStrips) {
        data.Align(32);
        eSolidStrip strip;
        std::memset(&strip, 0, sizeof(strip));
        // An offset from the start of the vertex data, not yet an address; it must be read after
        // the alignment above.
        strip.mDisplayList.SetRaw(uint32_t(data.Size()));
        data.U8(uint8_t(kTriangleStrip | format));
        data.U16(uint16_t(d.mIndices.size()));
        for (uint16_t i : d.mIndices)
            for (int a = 0; a < attributes; ++a) data.U16(i);
        // Filling with no-ops lets the padded size be executed as a whole. Four vertices with
        // three attributes take 3 + 24 = 27 bytes and are padded to 32.
        data.Align(GxDl::kAlignment, GxDl::kNop);
        // Measured before the skin vertices are added, so they begin exactly at the list's offset
        // plus this size and are never part of the commands.
        strip.mDisplayListSize = uint32_t(data.Size()) - strip.mDisplayList.Raw();
        for (const SolidSkinVertexDesc& v : d.mSkin) {
            const eSkinVertex sv = SkinVertex(v);
            data.Raw(&sv, sizeof sv);
        }
        strip.mFlags = d.mFlags;
        plat.mDrawFlags = uint16_t(plat.mDrawFlags | d.mFlags); // what any strip asks of the shading
        // Saturates at 255; the full 16-bit count is in the display list itself.
        strip.mNumVertices = uint8_t(std::min<size_t>(d.mIndices.size(), 255));
        strip.mTexture0 = d.mTexture0;
        strip.mTexture1 = d.mTexture1;
        strip.mLightMaterial = d.mLightMaterial;
        // A new group wherever the drawing state changes: one mesh render draws a group with its first strip's.
        if (!strips.empty()) {
            const eSolidStrip& prev = strips.back();
            // Compares with the previous strip only, so states A, B, A give keys 0, 1, 2. The
            // first strip keeps the zeroed key 0.
            const bool same = prev.mTexture0 == strip.mTexture0 && prev.mTexture1 == strip.mTexture1 &&
                              prev.mLightMaterial == strip.mLightMaterial && prev.mFlags == strip.mFlags;
            strip.mGroupKey = uint8_t(same ? prev.mGroupKey : prev.mGroupKey + 1);
        }
        strips.push_back(strip);
    }
    data.Align(32);
    plat.mVertexDataSize = uint32_t(data.Size());

    w.Begin(SolidData::kChunkPlatform);
    w.Begin(SolidData::kChunkPlatInfo);
    AlignPayload(w, 16);
    Put(w, plat);
    w.End();
    w.Begin(SolidData::kChunkStrips);
    AlignPayload(w, 16);
    for (const eSolidStrip& strip : strips) Put(w, strip);
    w.End();
    w.Begin(SolidData::kChunkVertexData);
    // Offsets inside the data are multiples of 32 from its own start, so they are aligned in the
    // bundle only if the payload starts on such a boundary too.
    AlignPayload(w, 32);
    w.Out().Raw(data.Bytes());
    w.End();
    if (!s.mMorphVertices.empty()) {
        // Both chunks receive the same vertices, so the morphed copy starts out equal to its
        // source.
        for (uint32_t id : {SolidData::kChunkMorphSource, SolidData::kChunkMorphed}) {
            w.Begin(id);
            AlignPayload(w, 16);
            for (const SolidMorphVertexDesc& v : s.mMorphVertices) Put(w, MorphVertexData(v));
            w.End();
        }
        w.Begin(SolidData::kChunkMorphIndex);
        AlignPayload(w, 16);
        // Without an explicit index, morph vertex i maps to vertex i; the loop after this one then
        // has nothing to write.
        if (s.mMorphIndex.empty())
            for (size_t i = 0; i < s.mMorphVertices.size(); ++i) w.Out().U16(uint16_t(i));
        for (uint16_t i : s.mMorphIndex) w.Out().U16(i);
        w.End();
    }
    w.End();
}

} // namespace

eMorphVertexData MorphVertexData(const SolidMorphVertexDesc& v) {
    eMorphVertexData d;
    std::memset(&d, 0, sizeof(d));
    // Rounded as the drawn arrays are (Fixed16), so a shape posed back to its
    // base lands on the very vertices the model was drawn with unposed.
    auto clamp16 = [](float x) { return int16_t(std::clamp(std::round(x), -32768.0f, 32767.0f)); };
    for (int i = 0; i < 3; ++i) d.mPosition[i] = clamp16(v.mPosition[i] * SolidData::kMorphPositionScale);
    for (int i = 0; i < 2; ++i) d.mUV[i] = clamp16(v.mUV[i] * SolidData::kMorphUVScale);
    for (int i = 0; i < 3; ++i) d.mNormal[i] = int8_t(std::clamp(v.mNormal[i] * SolidData::kMorphNormalScale, -128.0f, 127.0f));
    return d;
}

eSkinVertex SkinVertex(const SolidSkinVertexDesc& v) {
    eSkinVertex sv;
    std::memset(&sv, 0, sizeof sv);
    for (int c = 0; c < 3; ++c) sv.mPosition[c] = v.mPosition[c];
    for (int c = 0; c < 2; ++c) {
        uint32_t bits;
        std::memcpy(&bits, &sv.mPosition[c], 4);
        // The bone number replaces the low 8 mantissa bits of x (first bone) and y (second bone),
        // which shifts the coordinate only slightly: 1.0 with bone 5 goes from 0x3F800000 to
        // 0x3F800005. z stays exact.
        bits = (bits & ~0xFFu) | v.mBones[c];
        std::memcpy(&sv.mPosition[c], &bits, 4);
    }
    for (int c = 0; c < 3; ++c) sv.mNormal[c] = int8_t(std::clamp(std::round(v.mNormal[c] * 64.5f), -128.0f, 127.0f));
    // Maps 0..1 onto 0..255, so 0.5 is stored as 128; values outside are clamped.
    sv.mWeight = uint8_t(std::clamp(std::round(v.mWeight * 255.0f), 0.0f, 255.0f));
    for (int c = 0; c < 2; ++c) sv.mUV[c] = Fixed16(v.mUV[c], 12);
    return sv;
}

// An explicit hash wins and 0 means none. Record, sort order and index all get the hash from here,
// so they can't disagree.
uint32_t SolidNameHash(const SolidDesc& s) { return s.mNameHash ? s.mNameHash : bStringHash(s.mName.c_str()); }

void WriteSolidContainer(ChunkWriter& w, const SolidDesc& s) {
    w.Begin(SolidData::kChunkSolid);
    w.Begin(SolidData::kChunkSolidHeader);
    AlignPayload(w, 16);
    eSolidRecord r;
    std::memset(&r, 0, sizeof(r));
    r.mFlags = s.mFlags;
    r.mNameHash = SolidNameHash(s);
    // Stored as signed bytes, so a solid may have at most 127 textures and 127 light materials.
    r.mNumTextures = int8_t(s.mTextures.size());
    r.mNumLightMaterials = int8_t(s.mLightMaterials.size());
    for (int i = 0; i < 3; ++i) r.mBBoxMin[i] = s.mMin[i], r.mBBoxMax[i] = s.mMax[i];
    // Elements 0, 5, 10 and 15 are the diagonal of a 4x4 matrix; 12 to 14 then take the position.
    for (int i = 0; i < 4; ++i) r.mPivot[i * 5] = 1.0f;
    for (int i = 0; i < 3; ++i) r.mPivot[12 + i] = s.mPivot[i];
    Put(w, r);
    w.Out().CString(s.mName);
    w.Out().Align(4);
    w.End();
    if (!s.mTextures.empty()) {
        w.Begin(SolidData::kChunkTextureTable);
        for (const std::string& t : s.mTextures) w.Out().U32(bStringHash(t.c_str())), w.Out().U32(0);
        w.End();
    }
    if (!s.mLightMaterials.empty()) {
        w.Begin(SolidData::kChunkLightMaterialTable);
        for (const std::string& m : s.mLightMaterials) w.Out().U32(bStringHash(m.c_str())), w.Out().U32(0);
        w.End();
    }
    if (!s.mMarkers.empty()) {
        w.Begin(SolidData::kChunkPositionMarkers);
        AlignPayload(w, 16);
        for (const SolidMarkerDesc& d : s.mMarkers) {
            ePositionMarker m;
            std::memset(&m, 0, sizeof(m));
            m.mNameHash = d.mNameHash != 0 ? d.mNameHash : bStringHash(d.mName.c_str());
            m.mIntParam = d.mIntParam;
            m.mFloatParam = d.mFloatParam;
            for (int i = 0; i < 4; ++i) m.mMatrix[i * 5] = 1.0f;
            for (int i = 0; i < 3; ++i) m.mMatrix[12 + i] = d.mPosition[i];
            // Has to follow the identity loop, since it overwrites the third row, including the 1
            // at element 10.
            for (int i = 0; i < 3; ++i) m.mMatrix[8 + i] = d.mZAxis[i];
            Put(w, m);
        }
        w.End();
    }
    if (!s.mSelectionSets.empty()) {
        eSolidSelectionHeader h;
        std::memset(&h, 0, sizeof(h));
        h.mNumSets = uint16_t(s.mSelectionSets.size());
        w.Chunk(SolidData::kChunkSelectionHeader, &h, sizeof(h));
        w.Begin(SolidData::kChunkSelectionSets);
        for (const auto& set : s.mSelectionSets) w.Out().U16(0), w.Out().U16(uint16_t(set.size())), w.Out().U32(0);
        w.End();
        for (size_t i = 0; i < s.mSelectionSets.size(); ++i) {
            w.Begin(SolidData::kChunkSelectionBlock);
            // The third value of a set's first row is replaced by the set's own index: in set 1,
            // {1, 2, 0, 4, 5} goes out as 1, 2, 1, 4, 5.
            for (size_t r = 0; r < s.mSelectionSets[i].size(); ++r)
                for (int k = 0; k < 5; ++k) w.Out().U16(r == 0 && k == 2 ? uint16_t(i) : s.mSelectionSets[i][r][k]);
            // A row is 10 bytes, so an odd number of rows needs 2 more.
            w.Out().Align(4);
            w.End();
        }
    }
    // Either list brings all three chunks, so the keys or the vertices chunk may be empty.
    if (!s.mSmoothKeys.empty() || !s.mSmoothVertices.empty()) {
        eSmoothingHeader h;
        std::memset(&h, 0, sizeof(h));
        w.Chunk(SolidData::kChunkSmoothingHeader, &h, sizeof(h));
        std::vector<SolidSmoothKeyDesc> keys = s.mSmoothKeys;
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.mKey < b.mKey; });
        w.Begin(SolidData::kChunkSmoothingKeys);
        for (const SolidSmoothKeyDesc& k : keys) {
            eSmoothingKey r{k.mKey, k.mGroup, {}};
            for (int i = 0; i < 3; ++i) r.mNormal[i] = int8_t(std::clamp(std::round(k.mNormal[i] * 127.0f), -127.0f, 127.0f));
            Put(w, r);
        }
        w.End();
        w.Begin(SolidData::kChunkSmoothVertices);
        for (const eSmoothVertex& v : s.mSmoothVertices) Put(w, v);
        w.End();
    }
    if (!s.mMorphTargets.empty()) {
        w.Begin(SolidData::kChunkMorphTargets);
        // The table has a fixed length: missing targets get hash 0, and names past
        // kNumMorphTargets are not written.
        for (int i = 0; i < SolidData::kNumMorphTargets; ++i) {
            eMorphTarget t;
            std::memset(&t, 0, sizeof(t));
            t.mNameHash = size_t(i) < s.mMorphTargets.size() ? s.mMorphTargets[size_t(i)] : 0;
            Put(w, t);
        }
        w.End();
    }
    if (s.mPlatform) WritePlatform(w, s);
    w.End();
}

// Uses a fresh writer, so alignment inside counts from the container's first byte and not from its
// later place.
std::vector<uint8_t> SolidContainerBytes(const SolidDesc& s) {
    ChunkWriter w;
    WriteSolidContainer(w, s);
    return w.Take();
}

namespace {
// The pointers refer into the caller's list, which must outlive them and not be resized. Solids of
// equal hash keep their list order.
std::vector<const SolidDesc*> ByHash(const SolidListDesc& list) {
    std::vector<const SolidDesc*> sorted;
    for (const SolidDesc& s : list.mSolids) sorted.push_back(&s);
    std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return SolidNameHash(*a) < SolidNameHash(*b); });
    return sorted;
}
eSolidListHeader HeaderRecord(size_t numSolids) {
    eSolidListHeader h;
    std::memset(&h, 0, sizeof(h));
    h.mNumSolids = uint32_t(numSolids);
    return h;
}
std::vector<uint8_t> IndexPayload(const std::vector<const SolidDesc*>& sorted) {
    ByteWriter o;
    for (const SolidDesc* s : sorted) o.U32(SolidNameHash(*s)), o.U32(0);
    return o.Bytes();
}
} // namespace

void WriteSolidList(ChunkWriter& w, const SolidListDesc& list) {
    const std::vector<const SolidDesc*> sorted = ByHash(list);
    w.AlignNextPayload(32);
    w.Begin(SolidData::kChunkSolidList);
    w.Begin(SolidData::kChunkListHeaderContainer);
    const eSolidListHeader h = HeaderRecord(sorted.size());
    w.Chunk(SolidData::kChunkListHeader, &h, sizeof(h));
    w.Chunk(SolidData::kChunkIndex, IndexPayload(sorted));
    w.End();
    // Containers follow the list's order while the index is sorted, so an index position doesn't
    // tell which container comes at that place.
    for (const SolidDesc& s : list.mSolids) WriteSolidContainer(w, s);
    w.End();
}

std::vector<uint8_t> SolidStreamPackFile(const SolidListDesc& list) {
    const std::vector<const SolidDesc*> sorted = ByHash(list);
    StreamPackDesc pack;
    pack.mHeaderId = SolidData::kChunkListHeaderContainer;
    pack.mTableId = StreamPackData::kSolidEntryTable;
    eSolidListHeader h = HeaderRecord(sorted.size());
    // Reads h by reference at each call, so a second call picks up the resource fields set in
    // between.
    auto children = [&] {
        std::vector<uint8_t> record(sizeof(h));
        std::memcpy(record.data(), &h, sizeof(h));
        return std::vector<StreamPackChild>{{SolidData::kChunkListHeader, record}, {SolidData::kChunkIndex, IndexPayload(sorted)}};
    };
    pack.mChildren = children();
    for (const SolidDesc* s : sorted) pack.mEntries.push_back({SolidNameHash(*s), SolidContainerBytes(*s)});
    if (!list.mResourceRegion.empty()) {
        pack.mTrailer = list.mResourceRegion;
        // The offset is worked out with the children and entries already in place. Rebuilding the
        // children afterwards changes values only, not sizes, so it still holds.
        h.mResourceOffset = StreamPackTrailerOffset(pack);
        h.mResourceSize = uint32_t(list.mResourceRegion.size());
        pack.mChildren = children();
    }
    return StreamPackFile(pack);
}

} // namespace kltools
