// The event-box chunk's loader pair: the records are used in place, each
// accepted box becomes a volume whose event is the record's own stored bytes.
#include "world/track/track_event_boxes.h"

#include "foundation/base/endian.h"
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
using TrackEventBoxData::kRecordAlignment;

namespace {

struct SwapField {
    template <class T>
    void operator()(T& field) { bPlatEndianSwap(field); }
};

TrackEventBox* sTable = nullptr; // the loaded chunk's first record
std::vector<WTrigger*> sBoxes;   // owned; their events point into the table

const char* BundleName() {
    const char* name = bChunkLoadingBundleName();
    return name != nullptr && *name ? name : "(no bundle)";
}

TrackEventBox* Records(bChunk* chunk, unsigned* count) {
    u8* data = chunk->GetData();
    const u32 pad = u32(-reinterpret_cast<uintptr_t>(data)) & (kRecordAlignment - 1);
    *count = 0;
    if (chunk->GetSize() < pad) return nullptr;
    *count = (chunk->GetSize() - pad) / u32(sizeof(TrackEventBox));
    return reinterpret_cast<TrackEventBox*>(data + pad);
}

// Null when the box is sound; otherwise what is wrong with it.
const char* Fault(const TrackEventBox& b) {
    if (b.mEventSize < 4 || b.mEventSize > kMaxEventBytes) return "stored event size out of range";
    u32 key;
    std::memcpy(&key, b.mEvent, sizeof key);
    const EventSys::EventDefinition* def = EventSys::Registry::LookupEvent(EventSys::Hash32(key));
    if (def == nullptr) return "stored event is not a registered event";
    if (def->mFire == nullptr) return "stored event cannot be fired from data";
    if (def->mFlags & EventSys::kEventHasReferences) return "stored event refers to data a box does not carry";
    if (def->mRecordSize != b.mEventSize) return "stored event size differs from its event's record size";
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
    TrackEventBox* records = Records(chunk, &count);
    if (records == nullptr) {
        OSReport("%s @0x%X: event-box chunk 0x%08X refused: payload of %u bytes is shorter than its alignment padding\n",
                 BundleName(), bChunkLoadingBundleOffset(chunk->GetData()), kChunkEventBoxes, chunk->GetSize());
        return 1;
    }
    // A move hands over records already in platform order; the volumes are
    // made again on the records where they now lie.
    const bool moved = ChunkMovementOffset != 0;
    DropBoxes();
    sTable = records;
    SwapField swap;
    for (unsigned i = 0; i < count; ++i) {
        TrackEventBox& b = records[i];
        if (!moved) Fields(swap, b);
        if (const char* fault = Fault(b)) {
            OSReport("%s @0x%X: event box %u refused: %s\n", BundleName(), bChunkLoadingBundleOffset(&b), i, fault);
            continue;
        }
        sBoxes.push_back(MakeVolume(b));
        if (WCollisionAssets::sWCollisionAssets != nullptr) WCollisionAssets::sWCollisionAssets->AddTrigger(sBoxes.back());
    }
    if (!moved)
        OSReport("track: %zu event box%s of %u from %s\n", sBoxes.size(), sBoxes.size() == 1 ? "" : "es", count,
                 BundleName());
    return 1;
}

int UnloaderTrackEventBoxes(bChunk* chunk) {
    if (chunk->GetID() != kChunkEventBoxes) return 0;
    unsigned count = 0;
    // Another bundle's boxes (or none) stay as they are.
    if (Records(chunk, &count) == sTable && sTable != nullptr) DropBoxes();
    return 1;
}
