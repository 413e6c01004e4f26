// Spawner packs from their descriptions (see spawner_writer.h).
#include "tools/track/spawner_writer.h"

#include "world/props/spawner_format.h"

#include <cstring>

namespace kltools {

void WriteSpawnerPack(ChunkWriter& w, const SpawnerPackDesc& desc) {
    w.Begin(Props::kSpawnerPackChunk);
    // The padding counts as payload, so it goes in after Begin. The outer remainder makes it
    // nothing when the size is already on the boundary.
    w.Out().Fill(0, (Props::kSpawnerPackAlign - w.Size() % Props::kSpawnerPackAlign) % Props::kSpawnerPackAlign);
    Props::SpawnerPack header;
    // Clears the whole struct, padding bytes included, since Raw writes its memory as it stands;
    // fields not set below stay zero.
    std::memset(&header, 0, sizeof header);
    header.mSection = desc.mSection;
    // Has to match the number of records the loop writes; an empty list gives a header alone, with
    // count 0.
    header.mNumSpawners = s16(desc.mSpawners.size());
    w.Out().Raw(&header, sizeof header);
    for (const SpawnerDesc& d : desc.mSpawners) {
        Props::Spawner s;
        std::memset(&s, 0, sizeof s);
        s.mOrientation = UMath::Vector4{d.mOrientation[0], d.mOrientation[1], d.mOrientation[2], d.mOrientation[3]};
        s.mPosition = UMath::Vector3{d.mPosition[0], d.mPosition[1], d.mPosition[2]};
        s.mNameKey = d.mNameKey;
        s.mCollisionKey = d.mCollisionKey;
        s.mType = d.mType;
        s.mOverrideIndex = d.mOverrideIndex;
        s.mFlags = d.mFlags;
        s.mSpawnerID = d.mSpawnerID;
        s.mExclusionMask = d.mExclusionMask;
        s.mScenerySection = d.mScenerySection;
        s.mSceneryInstance = d.mSceneryInstance;
        w.Out().Raw(&s, sizeof s);
    }
    w.End();
}

} // namespace kltools
