// The track's fountain table (see fountain_writer.h).
#include "tools/track/fountain_writer.h"

#include "foundation/math/coord_sys.h"
#include "sim/iface/fountain_table_format.h"
#include "tools/track/track_builder.h"
#include "tools/track/track_props.h"

#include <cstring>

namespace kltools {

// Packs fountain positions into one table chunk: a header with version and count, then three
// floats, 12 bytes, per position. The payload is sized by the positions passed, not by the count,
// so the two may differ. SampleFountains supplies positions already converted to the render space
// the table holds.
void WriteFountainTable(ChunkWriter& w, const std::vector<bVector3>& positions, u32 count) {
    std::vector<uint8_t> payload(sizeof(FountainTableHeader) + positions.size() * 12);
    const FountainTableHeader h{FountainChunks::kVersion, count};
    std::memcpy(payload.data(), &h, sizeof h);
    for (size_t i = 0; i < positions.size(); ++i) {
        const float xyz[3] = {positions[i].x, positions[i].y, positions[i].z};
        std::memcpy(payload.data() + sizeof h + i * 12, xyz, 12);
    }
    w.Chunk(FountainChunks::kTable, payload);
}

std::vector<bVector3> SampleFountains(const BuiltTrack& track) {
    std::vector<bVector3> out;
    StartStraight st;
    if (!FindStartStraight(track, &st)) return out;
    const CircuitPoint& a = track.mPoints[0];
    const float dx = st.mDX, dz = st.mDZ, len = st.mLength;
    const float side = a.mWidth * 0.5f + 15.0f;
    for (float along : {0.0f, len * 0.5f}) {
        // The vector (dz, -dx) is the straight's direction turned a quarter turn, so a 12 m road
        // puts both points 21 m from its centreline.
        const bVector3 sim(a.mX + dx * along + dz * side, a.mHeight, a.mZ + dz * along - dx * side);
        bVector3 render;
        CoordSys::SimToRender(render, sim);
        out.push_back(render);
    }
    return out;
}

} // namespace kltools
