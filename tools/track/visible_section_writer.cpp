// Visible-section records, written from the runtime's layouts.
#include "tools/track/visible_section_writer.h"

#include <algorithm>
#include <cstring>

namespace kltools {

namespace {

// Builds visible-section records as byte vectors and writes them as chunks nested in one
// container. BoundaryRecord and DrivableRecord produce variable-length records, a fixed part
// followed by points or section numbers, and WriteVisibleSections places them between the
// container's Begin and End. The loading and elevation chunks appear only when their lists have
// entries. An overlay is a separate chunk with its own name and entry list. Structures are cleared
// before they are filled, so unset fields and padding bytes come out as zeros.
template <class T>
void Append(std::vector<uint8_t>& out, const T& v) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), b, b + sizeof v);
}

} // namespace

std::vector<uint8_t> BoundaryRecord(const BoundarySpec& desc) {
    VisibleSectionBoundary b;
    std::memset(&b, 0, sizeof b);
    b.mSectionNumber = s16(desc.mSection);
    b.mNumPoints = s8(desc.mOutline.size());
    for (int i = 0; i < 2; ++i) {
        b.mDepthSection[i] = s16(desc.mDepthSection[i]);
        b.mDepthName[i] = desc.mDepthName[i];
    }
    if (!desc.mOutline.empty()) {
        // The box starts from the first point, not from zero, so an outline far from the origin
        // gets a tight box. An empty outline keeps an all-zero box.
        b.mBBoxMin = b.mBBoxMax = desc.mOutline[0];
        for (const bVector2& p : desc.mOutline) {
            b.mBBoxMin = bVector2(std::min(b.mBBoxMin.x, p.x), std::min(b.mBBoxMin.y, p.y));
            b.mBBoxMax = bVector2(std::max(b.mBBoxMax.x, p.x), std::max(b.mBBoxMax.y, p.y));
        }
    }
    std::vector<uint8_t> out;
    Append(out, b);
    for (const bVector2& p : desc.mOutline) Append(out, p);
    return out;
}

std::vector<uint8_t> DrivableRecord(const DrivableSpec& desc) {
    // A given capacity wins; otherwise the count is rounded up to even, so 5 entries get 6 slots
    // and 4 get 4.
    const int capacity = desc.mCapacity ? desc.mCapacity : int((desc.mVisible.size() + 1) & ~size_t(1));
    std::vector<uint8_t> out(size_t(DrivableScenerySection::RecordSize(capacity)), 0);
    DrivableScenerySection d;
    std::memset(&d, 0, sizeof d);
    d.mSectionNumber = s16(desc.mSection);
    d.mMostVisibleSections = s8(desc.mVisible.size());
    d.mMaxVisibleSections = s8(capacity);
    d.mNumVisibleSections = s16(desc.mVisible.size());
    // Only the 18 bytes before the list are copied; the section numbers follow directly from
    // there.
    std::memcpy(out.data(), &d, 18);
    // Entries past the capacity are not written, and slots without an entry keep the zero the
    // buffer was made with.
    for (size_t i = 0; i < desc.mVisible.size() && int(i) < capacity; ++i) {
        const s16 v = s16(desc.mVisible[i]);
        std::memcpy(out.data() + 18 + 2 * i, &v, 2);
    }
    return out;
}

void WriteVisibleSections(ChunkWriter& w, const VisibleSectionsSpec& desc) {
    // Must come before Begin, because any pad chunk has to stand ahead of the container and not
    // inside it.
    w.AlignNextPayload(VisibleSectionData::kElevPolyAlignment);
    w.Begin(VisibleSectionData::kChunkContainer);

    w.Begin(VisibleSectionData::kChunkRegionHeader);
    w.Out().U32(u32(desc.mLODOffset));
    w.Out().U32(u32(desc.mDrivable.size()));
    // Two bytes per number, so an odd count needs filling up to a whole word: 3 numbers take 6
    // bytes and 2 zeros.
    for (const DrivableSpec& d : desc.mDrivable) w.Out().S16(s16(d.mSection));
    while (w.Out().Size() % 4 != 0) w.Out().U8(0);
    w.End();

    w.Begin(VisibleSectionData::kChunkBoundaries);
    for (const BoundarySpec& b : desc.mBoundaries) w.Out().Raw(BoundaryRecord(b));
    w.End();

    w.Begin(VisibleSectionData::kChunkDrivableSections);
    for (const DrivableSpec& d : desc.mDrivable) w.Out().Raw(DrivableRecord(d));
    w.End();

    if (!desc.mLoading.empty()) {
        w.Begin(VisibleSectionData::kChunkLoadingSections);
        for (const LoadingSpec& l : desc.mLoading) {
            LoadingSection r;
            std::memset(&r, 0, sizeof r);
            // The count is cut to the record's fixed array, so the loop below stays inside it and
            // surplus sections are dropped.
            r.mNumDrivableSections = s16(std::min<size_t>(l.mDrivable.size(), VisibleSectionData::kMaxLoadingDrivable));
            for (int i = 0; i < r.mNumDrivableSections; ++i) r.mDrivableSections[i] = s16(l.mDrivable[size_t(i)]);
            r.mNumExtraSections = s16(std::min<size_t>(l.mExtra.size(), VisibleSectionData::kMaxLoadingExtra));
            for (int i = 0; i < r.mNumExtraSections; ++i) r.mExtraSections[i] = s16(l.mExtra[size_t(i)]);
            w.Out().Raw(&r, sizeof r);
        }
        w.End();
    }

    if (!desc.mElevPolys.empty()) {
        w.Begin(VisibleSectionData::kChunkElevPolys);
        // The triangles start on the first 16-byte boundary of the payload.
        while (w.Out().Size() % VisibleSectionData::kElevPolyAlignment != 0) w.Out().U8(0);
        for (const ElevPolySpec& e : desc.mElevPolys) {
            VisibleSectionBoundary::ElevPoly r;
            std::memset(&r, 0, sizeof r);
            r.mDepthName = e.mDepthName;
            for (int i = 0; i < 3; ++i) r.mVertex[i] = e.mVertex[i];
            w.Out().Raw(&r, sizeof r);
        }
        w.End();
    }
    w.End();
}

void WriteVisibleSectionOverlay(ChunkWriter& w, const std::string& name, const std::vector<OverlayEntrySpec>& entries) {
    w.AlignNextPayload(4);
    w.Begin(VisibleSectionData::kChunkOverlay);
    char n[40] = {};
    // At most 39 characters are copied into the cleared buffer, so a longer name is cut and still
    // ends in a zero.
    std::strncpy(n, name.c_str(), sizeof n - 1);
    w.Out().Raw(std::vector<uint8_t>(8, 0));
    w.Out().Raw(n, sizeof n);
    w.Out().U32(u32(entries.size()));
    for (const OverlayEntrySpec& e : entries) {
        // Six bytes per entry: the add flag, a zero byte, then the two section numbers.
        w.Out().U8(e.mAdd ? 1 : 0);
        w.Out().U8(0);
        w.Out().S16(s16(e.mDrivable));
        w.Out().S16(s16(e.mVisible));
    }
    w.End();
}

} // namespace kltools
