// The development track's sun records and scene lights: a sun chunk with the
// midday and sunset records, and a light pack for the resident section (two
// point lights, a spot and a blended ambient zone around a point of it).
#include "tools/mkdisc/disc_regions.h"
#include "tools/render/light_pack_writer.h"
#include "tools/render/sun_writer.h"

namespace kltools {

void WriteTrackSun(ChunkWriter& w) {
    const float midday[3] = {-16384.0f, 0.0f, 7000.0f}, sunset[3] = {-12000.0f, 9000.0f, 2500.0f};
    WriteSunChunk(w, {MakeSunInfo("MIDDAY", midday), MakeSunInfo("SUNSET", sunset)});
}

void WriteTrackLightPack(ChunkWriter& w, int section, float x, float y) {
    const float warm[3] = {x + 6.0f, y, 4.0f}, cool[3] = {x - 6.0f, y + 3.0f, 4.0f}, spot[3] = {x, y - 8.0f, 6.0f},
                zone[3] = {x, y, 0.0f};
    LightPackDesc pack;
    pack.mSection = uint32_t(section);
    pack.mLights = {MakeLight(2, warm, 4.0f, 14.0f, 255, 190, 120), MakeLight(2, cool, 4.0f, 12.0f, 120, 160, 255),
                    MakeLight(3, spot, 3.0f, 16.0f, 255, 255, 230), MakeLight(0, zone, 10.0f, 30.0f, 40, 40, 60, 0.5f)};
    pack.mLights[2].mDirection[1] = 0.6f, pack.mLights[2].mDirection[2] = -0.8f;
    pack.mLights[2].mConeAngle = 1.2f;
    pack.mLights[3].mBlendMode = 2;
    WriteLightPack(w, pack);
}

} // namespace kltools
