// The track bundle's trigger boxes that carry a stored event (chunk
// 0x00034160): padding up to the payload's first 16-byte boundary, then
// 144-byte records, little-endian in the file and used in place. A car that
// crosses a box fires the box's event through the event registry, as the
// event sequencer's lists do. An event with one text field (a button
// prompt's label) carries the text in the box, behind its record. One definition for the loader, the tools/
// writer and the fuzz target.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

#include <cstddef>

namespace TrackEventBoxData {
constexpr u32 kChunkEventBoxes = 0x00034160;
constexpr u32 kRecordAlignment = 16;
constexpr u32 kMaxEventBytes = 48; // the largest stored record a box carries, key included
} // namespace TrackEventBoxData

struct TrackEventBox {
    bMatrix4 mMatrix;       // placement, render space; its z axis (simulation) is the box's forward
    bVector3 mHalfExtents;  // along the placement's axes, render space; the fourth word is never swapped
    u32 mFlags;             // the trigger's flags and activator mask (low 24 bits)
    u32 mEventSize;         // bytes of the stored record, the registry's record size of its event
    // Where the text of the event's one text field lies in mEvent, past the
    // record (0: the event has no text field). The load points the field at it.
    u32 mTextOffset;
    u32 mUnused;
    u8 mEvent[TrackEventBoxData::kMaxEventBytes]; // the stored record: key, then the fields; then its text
};
static_assert(sizeof(TrackEventBox) == 144 && offsetof(TrackEventBox, mHalfExtents) == 64 &&
              offsetof(TrackEventBox, mFlags) == 80 && offsetof(TrackEventBox, mEvent) == 96);

// The words in the file's byte order, in record order: what a load swaps and
// a writer writes. The stored record's fields keep the event's own widths;
// on this host they are in platform order already.
template <class V>
void Fields(V& v, TrackEventBox& r) {
    v(r.mMatrix);
    v(r.mHalfExtents);
    v(r.mFlags);
    v(r.mEventSize);
    v(r.mTextOffset);
}
