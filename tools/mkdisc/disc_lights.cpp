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
    WriteLightPack(w, SampleSectionLightPack(section, x, y));
}

} // namespace kltools
