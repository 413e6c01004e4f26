// Fuzz target: a track event-box chunk from arbitrary bytes. The first byte
// places the payload that far past a 16-byte boundary (its low four bits) and
// says whether the collision world is open (bit 4); the rest is the payload.
// It is loaded, its volumes read, loaded again as a moved chunk and unloaded.
#include "foundation/files/chunk_format.h"
#include "foundation/files/chunk_walk.h"
#include "world/collision/collision_assets.h"
#include "world/collision/world_trigger.h"
#include "world/track/track_event_boxes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    alignas(16) static unsigned char sBuffer[32 + 65536];
    if (size < 1 || size - 1 > sizeof sBuffer - 32) return 0;
    const size_t payloadAt = 16 + (data[0] & 15u);
    const bool world = (data[0] & 16u) != 0;
    const uint32_t id = TrackEventBoxData::kChunkEventBoxes, length = uint32_t(size - 1);
    unsigned char* header = sBuffer + payloadAt - sizeof(bChunk);
    std::memcpy(header, &id, 4);
    std::memcpy(header + 4, &length, 4);
    std::memcpy(sBuffer + payloadAt, data + 1, size - 1);
    bChunk* chunk = reinterpret_cast<bChunk*>(header);
    if (world) WCollisionAssets::Init(nullptr, nullptr);
    LoaderTrackEventBoxes(chunk);
    float sum = 0.0f;
    for (int i = 0; i < GetNumTrackEventBoxes(); ++i) {
        const WTrigger* t = GetTrackEventBox(i);
        sum += t->mRadius + t->mCentre[1] + float(t->HasEvent(0u));
    }
    ChunkMovementOffset = 16;
    LoaderTrackEventBoxes(chunk);
    ChunkMovementOffset = 0;
    UnloaderTrackEventBoxes(chunk);
    if (world) WCollisionAssets::Shutdown();
    volatile float sink = sum; // keeps the reads
    (void)sink;
    return 0;
}
