// The sample disc's regions: the track table the global bundle carries, and
// the track numbers and directory names it lists.
#pragma once
#include <cstdint>
#include <vector>

namespace kltools {

struct SampleTrack {
    int mNumber;
    const char* mDirectory; // names "TRACKS\<dir>.BUN" and "TRACKS\STREAM<dir>.BUN"
};
// The front end's track 6500, the development race's 6000, the default 7000,
// and 6100: the development circuit again with a shortcut across its first
// bend, the bend its side route, for the race laid out for it (1_3_1).
extern const SampleTrack kSampleTracks[4];
inline constexpr int kSampleSideRouteTrack = 6100;

// A chunk 0x34201 of 408-byte track records (number at 274, directory name at 128).
std::vector<uint8_t> BuildTrackTableChunk();

class ChunkWriter;
// Chunks another disc part adds to the race's global bundle
// (GLOBAL\InGameA.bun), after its own, in the order they were added (the
// sound part's stitch bank); called from static initialisers. False past 8.
using InGameAChunkWriter = void (*)(ChunkWriter& w);
bool AddInGameAChunks(InGameAChunkWriter write);
// Texture packs of the in-game bundle (the engine's fixed textures) and of
// the development track's bundle (its surfaces); written at the writer's
// current place, their data 128-byte aligned from the bundle's start.
void WriteEngineTextures(ChunkWriter& w);
void WriteTrackTextures(ChunkWriter& w);
// The front end's textures: the global bundle's (the disc-error panel, flat
// white) and the first front-end bundle's (the camera takes' gradient).
void WriteFrontEndGlobalTextures(ChunkWriter& w);
void WriteFrontEndTextures(ChunkWriter& w);
// The garage screens' badges and icons (the tier badges "CAR_TIER_0" to
// "CAR_TIER_4", the four race modes' icons and the no-car icon), with the
// race-day hub's bundle that carries those screens.
void WriteGarageScreenTextures(ChunkWriter& w);
// The development track's light materials: "DEFAULT" and the road's.
void WriteTrackLightMaterials(ChunkWriter& w);
// The development track's sun chunk ("MIDDAY" and "SUNSET") and a light pack
// for a section, its lights around (x, y).
void WriteTrackSun(ChunkWriter& w);
void WriteTrackLightPack(ChunkWriter& w, int section, float x, float y);
// The development track's emitter libraries: dust on a trigger sphere at the
// start-finish line (render coordinates: 50 m up the first straight) and a
// smoke effect of the always-resident section. The start line lies in startSection.
inline constexpr float kSampleStartLineEffect[3] = {50.0f, 0.0f, 1.0f};
inline constexpr float kSampleStartLineTriggerRadius = 8.0f;
void WriteTrackEmitterLibraries(ChunkWriter& w, int startSection);

} // namespace kltools
