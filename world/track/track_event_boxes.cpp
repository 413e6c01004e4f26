// The event-box chunk's loader pair: the records are used in place, each
// accepted box becomes a volume whose event is the record's own stored bytes.
#include "world/track/track_event_boxes.h"

#include "foundation/base/endian.h"
#include "foundation/base/ptr32.h"
#include "foundation/files/chunk_format.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/math/coord_sys.h"
#include "platform/os_report.h"
#include "sim/events/event_registry.h"
#include "world/collision/collision_assets.h"
#include "world/collision/world_trigger.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using TrackEventBoxData::kChunkEventBoxes;
using TrackEventBoxData::kMaxEventBytes;

namespace {

struct SwapEventBoxField {
    template <class T>
    void operator()(T& field) { bPlatEndianSwap(field); }
};

TrackEventBox* sTable = nullptr; // the loaded chunk's first record
std::vector<WTrigger*> sBoxes;   // owned; their events point into the table

const char* EventBoxBundleName() {
    const char* name = bChunkLoadingBundleName();
    return name != nullptr && *name ? name : "(no bundle)";
}

TrackEventBox* EventBoxRecords(bChunk* chunk, unsigned* count) {
    u8* data = chunk->GetData();
    const u32 pad = u32(-reinterpret_cast<uintptr_t>(data)) & (TrackEventBoxData::kRecordAlignment - 1);
    *count = 0;
    if (chunk->GetSize() < pad) return nullptr;
    *count = (chunk->GetSize() - pad) / u32(sizeof(TrackEventBox));
    return reinterpret_cast<TrackEventBox*>(data + pad);
}

// The byte offset in the record of the event's one text field; -1 for none,
// -2 for more than one (a box carries one text).
int TextFieldOffset(const EventSys::EventDefinition& def) {
    int at = 4, found = -1;
    for (u32 i = 0; i < def.mFieldCount; ++i) {
        if (def.mFields[i].mKind & EventSys::kFieldKindReference) {
            if (found >= 0) return -2;
            found = at;
        }
        at += def.mFields[i].mSize;
    }
    return found;
}

// Null when the box carries the text its event refers to (or the event
// refers to none); the text lies past the record and ends within the box.
const char* TextFault(const TrackEventBox& b, const EventSys::EventDefinition& def) {
    const bool refers = (def.mFlags & EventSys::kEventHasReferences) != 0;
    if (!refers) return b.mTextOffset == 0 ? nullptr : "text offset given for an event without a text field";
    const int field = TextFieldOffset(def);
    if (field == -2) return "stored event refers to more texts than a box carries";
    if (field < 0 || u32(field) + 4 > b.mEventSize) return "stored event refers to data a box does not carry";
    if (b.mTextOffset < b.mEventSize || b.mTextOffset >= kMaxEventBytes) return "text offset outside the box's text area";
    if (std::memchr(b.mEvent + b.mTextOffset, 0, kMaxEventBytes - b.mTextOffset) == nullptr)
        return "text runs past the box";
    Ptr32<const char> text;
    text.SetRaw(0);
    if (!text.TrySet(reinterpret_cast<const char*>(b.mEvent + b.mTextOffset))) return "text out of 32-bit reach";
    return nullptr;
}

// Points the event's text field at the box's own text, where the record now lies.
void PointTextField(TrackEventBox& b) {
    if (b.mTextOffset == 0) return;
    u32 key;
    std::memcpy(&key, b.mEvent, sizeof key);
    const int field = TextFieldOffset(*EventSys::Registry::LookupEvent(EventSys::Hash32(key)));
    Ptr32<const char> text;
    text.SetRaw(0);
    text.TrySet(reinterpret_cast<const char*>(b.mEvent + b.mTextOffset));
    const u32 word = text.Raw();
    std::memcpy(b.mEvent + field, &word, sizeof word);
}

// Null when the box is sound; otherwise what is wrong with it.
const char* Fault(const TrackEventBox& b) {
    if (b.mEventSize < 4 || b.mEventSize > kMaxEventBytes) return "stored event size out of range";
    u32 key;
    std::memcpy(&key, b.mEvent, sizeof key);
    const EventSys::EventDefinition* def = EventSys::Registry::LookupEvent(EventSys::Hash32(key));
    if (def == nullptr) return "stored event is not a registered event";
    if (def->mFire == nullptr) return "stored event cannot be fired from data";
    if (def->mRecordSize != b.mEventSize) return "stored event size differs from its event's record size";
    if (const char* fault = TextFault(b, *def)) return fault;
    const float h[3] = {b.mHalfExtents.x, b.mHalfExtents.y, b.mHalfExtents.z};
    for (float v : h)
        if (!std::isfinite(v) || v == 0.0f || std::fabs(v) > 1.0e4f) return "half extents not finite, zero or too large";
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(b.mMatrix.Rows()[r][c])) return "placement not finite";
    return nullptr;
}

WTrigger* MakeVolume(const TrackEventBox& b) {
    bMatrix4 sim;
    bVector3 simHalf;
    CoordSys::RenderToSim(sim, b.mMatrix);
    CoordSys::RenderToSim(simHalf, b.mHalfExtents);
    UMath::Matrix4 m;
    static_assert(sizeof m == sizeof sim);
    std::memcpy(&m, &sim, sizeof m);
    const UMath::Vector3 half{std::fabs(simHalf.x), std::fabs(simHalf.y), std::fabs(simHalf.z)};
    // The record owns the event: the volume never frees it.
    return new WTrigger(m, half, reinterpret_cast<const EventSys::StaticData*>(b.mEvent),
                        (b.mFlags & WTrigger::kTriggerFlagBits) | WTrigger::kTriggerExternallyOwned);
}

void DropBoxes() {
    for (WTrigger* t : sBoxes) {
        if (WCollisionAssets::sWCollisionAssets != nullptr) WCollisionAssets::sWCollisionAssets->RemoveTrigger(t);
        delete t;
    }
    sBoxes.clear();
    sTable = nullptr;
}

const bChunkLoader sEventBoxLoader(kChunkEventBoxes, &LoaderTrackEventBoxes, &UnloaderTrackEventBoxes);

const bool sBoxesToCollision =
    (WCollisionAssets::gTrackTriggers = WTrackTriggerReader{&GetNumTrackEventBoxes, &GetTrackEventBox}, true);

} // namespace

int GetNumTrackEventBoxes() { return int(sBoxes.size()); }
WTrigger* GetTrackEventBox(int index) {
    return index >= 0 && index < int(sBoxes.size()) ? sBoxes[size_t(index)] : nullptr;
}

int LoaderTrackEventBoxes(bChunk* chunk) {
    if (chunk->GetID() != kChunkEventBoxes) return 0;
    unsigned count = 0;
    TrackEventBox* records = EventBoxRecords(chunk, &count);
    if (records == nullptr) {
        OSReport("%s @0x%X: event-box chunk 0x%08X refused: payload of %u bytes is shorter than its alignment padding\n",
                 EventBoxBundleName(), bChunkLoadingBundleOffset(chunk->GetData()), kChunkEventBoxes, chunk->GetSize());
        return 1;
    }
    // A move hands over records already in platform order; the volumes are
    // made again on the records where they now lie.
    const bool moved = ChunkMovementOffset != 0;
    DropBoxes();
    sTable = records;
    SwapEventBoxField swap;
    for (unsigned i = 0; i < count; ++i) {
        TrackEventBox& b = records[i];
        if (!moved) Fields(swap, b);
        if (const char* fault = Fault(b)) {
            OSReport("%s @0x%X: event box %u refused: %s\n", EventBoxBundleName(), bChunkLoadingBundleOffset(&b), i, fault);
            continue;
        }
        PointTextField(b);
        sBoxes.push_back(MakeVolume(b));
        if (WCollisionAssets::sWCollisionAssets != nullptr) WCollisionAssets::sWCollisionAssets->AddTrigger(sBoxes.back());
    }
    if (!moved)
        OSReport("track: %zu event box%s of %u from %s\n", sBoxes.size(), sBoxes.size() == 1 ? "" : "es", count,
                 EventBoxBundleName());
    return 1;
}

int UnloaderTrackEventBoxes(bChunk* chunk) {
    if (chunk->GetID() != kChunkEventBoxes) return 0;
    unsigned count = 0;
    // Another bundle's boxes (or none) stay as they are.
    if (EventBoxRecords(chunk, &count) == sTable && sTable != nullptr) DropBoxes();
    return 1;
}
