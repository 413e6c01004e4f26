// The development track: the description beside this file, built with the defaults.
#include "tools/track/dev_track.h"

#include "tools/track/track_collision.h"

#include <fstream>
#include <sstream>

namespace kltools {

const char* DevelopmentCircuitPath() { return KL_TRACK_SOURCE_DIR "/dev_circuit.txt"; }

bool AppendDevelopmentTrack(ChunkWriter& w, BuiltTrack* built, std::string* error, const TrackBuildOptions& options) {
    std::ifstream in(DevelopmentCircuitPath());
    if (!in) {
        *error = std::string(DevelopmentCircuitPath()) + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<CircuitPoint> points;
    std::string fault;
    if (!ParseCircuit(text.str(), &points, &fault) || !BuildCircuit(points, options, built, &fault)) {
        *error = std::string(DevelopmentCircuitPath()) + ": " + fault;
        return false;
    }
    WriteBuiltTrack(w, *built);
    // The world map opens the collision world; the packs and the island stream with the sections.
    WriteWorldMapChunk(w, BuildTrackCollision(*built).mMap);
    return true;
}

} // namespace kltools
