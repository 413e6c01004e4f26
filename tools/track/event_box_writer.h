// Writes the track's trigger boxes with stored events (chunk 0x00034160)
// from plain descriptions: the runtime's own records, little-endian, after the
// padding that puts them on a 16-byte boundary.
#pragma once
#include "platform/os_types.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/track/track_builder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

struct TrackEventBoxDesc {
    // Simulation space: the centre, the way a car crosses it (the box's
    // forward, level), and the half extents across, up and along.
    float mCentre[3] = {0, 0, 0};
    float mForward[2] = {0, 1}; // x, z
    float mHalfExtents[3] = {1, 1, 1};
    u32 mFlags = 0;
    std::vector<uint8_t> mEvent; // the stored record: key, then the fields
    // The text of the event's one text field, carried behind the record; the
    // field's word is written as 0 and pointed at the text when the box loads.
    std::string mText;
};

// False, with nothing written, when a stored record is empty or, with its
// text, longer than a box carries.
bool WriteTrackEventBoxes(ChunkWriter& w, const std::vector<TrackEventBoxDesc>& boxes);

// The sample track's boxes stand across the back straight, this far into it
// from its first point, the whole road wide, for cars going the circuit's way.
constexpr int kSampleEventBoxPoint = 20; // the back straight's first centreline point
constexpr float kSampleEventBoxAt = 30.0f;
constexpr float kSampleEventBoxPush = 60.0f; // m/s^2 forward for one step
// The place of a sample box (no flags, no event); all zero without the point.
TrackEventBoxDesc SampleTrackEventBoxPlace(const BuiltTrack& track);
// A box the whole road wide, `along` metres past centreline point `point`
// toward the next, for cars going the circuit's way; all zero without them.
TrackEventBoxDesc SampleTrackBoxAt(const BuiltTrack& track, int point, float along);
// The crew prompt's boxes: one just past the start line (the straight's
// second point, where the grid's front car stands a metre short) shows the
// prompt, one early on the back straight, past the first bend, takes it down.
constexpr int kSamplePromptOnPoint = 1;
constexpr float kSamplePromptOnAt = 4.0f;
constexpr int kSamplePromptOffPoint = kSampleEventBoxPoint;
constexpr float kSamplePromptOffAt = 10.0f;
constexpr const char kSamplePromptText[] = "HUD_PROMPT_CREW";
// The pit entry's box: across the loop at the service road's junction, in
// the pit entry's zone; all zero for a track without the junction.
TrackEventBoxDesc SamplePitEntryBoxPlace(const BuiltTrack& track);

} // namespace kltools
