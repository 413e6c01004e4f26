// The race-line writers: the table records and the headerless race-line file.
#include "tools/track/race_line_writer.h"

#include <cstring>

namespace kltools {
namespace {

// Serialises race lines with the low byte first, whatever the host's byte order. The file holds
// three point blocks and then three height blocks with no counts of its own, so a reader needs the
// RaceLineRecord made from the same polylines to find where each block ends.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void PutF32(std::vector<uint8_t>& out, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(out, v);
}
void PutPoints(std::vector<uint8_t>& out, const std::vector<bVector2>& pts) {
    for (const bVector2& p : pts) {
        PutF32(out, p.x);
        PutF32(out, p.y);
    }
}
void PutHeights(std::vector<uint8_t>& out, const std::vector<float>& h, size_t n) {
    // The height count follows the points: three points with two heights get a 0 for the third,
    // and surplus heights are dropped.
    for (size_t i = 0; i < n; ++i) PutF32(out, i < h.size() ? h[i] : 0.0f);
}

} // namespace

WRaceLineInfo RaceLineRecord(uint32_t key, const RaceLinePolylines& line) {
    return WRaceLineInfo{key, uint32_t(line.mLineA.size()), uint32_t(line.mLineB.size()), uint32_t(line.mBest.size())};
}

std::vector<uint8_t> BuildRaceLineFile(const RaceLinePolylines& line) {
    std::vector<uint8_t> out;
    PutPoints(out, line.mLineA);
    PutPoints(out, line.mLineB);
    PutPoints(out, line.mBest);
    PutHeights(out, line.mHeightA, line.mLineA.size());
    PutHeights(out, line.mHeightB, line.mLineB.size());
    PutHeights(out, line.mHeightBest, line.mBest.size());
    return out;
}

std::vector<uint8_t> RaceLineTablePayload(const std::vector<WRaceLineInfo>& records) {
    std::vector<uint8_t> out;
    // Each record is copied because the callback takes its words by non-const reference, while the
    // vector is const.
    for (WRaceLineInfo r : records) RaceLineFormat::Fields([&](uint32_t& w) { PutU32(out, w); }, r);
    return out;
}

void WriteRaceLineTableChunk(ChunkWriter& w, const std::vector<WRaceLineInfo>& records) {
    w.Chunk(RaceLineFormat::kChunkRaceLineTable, RaceLineTablePayload(records));
}

} // namespace kltools
