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
// The front end's track 6500, the development race's 6000 and the default 7000.
extern const SampleTrack kSampleTracks[3];

// A chunk 0x34201 of 408-byte track records (number at 274, directory name at 128).
std::vector<uint8_t> BuildTrackTableChunk();

} // namespace kltools
