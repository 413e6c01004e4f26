// The cinematic scene candidates of the attribute database, as the scene
// chooser reads them and the tools write them: one class per kind of moment
// (each with a "_default" collection), the fields keyed by name.
#pragma once
#include "foundation/base/name_hash.h"

namespace NISCandidateKeys {

inline constexpr const char kRaceStartClass[] = "nis_data_race_start";
inline constexpr const char kRaceEndClass[] = "nis_data_race_end";
inline constexpr const char kArrestClass[] = "nis_data_arrest";
inline constexpr const char kHubClass[] = "nis_data_hub";
inline constexpr const char kHubChallengeClass[] = "nis_data_hub_challenge";
inline constexpr const char kHubPinkslipClass[] = "nis_data_hub_pinkslip";
inline constexpr const char kDefaultCollection[] = "_default";

// Field keys; the type of each in brackets.
inline constexpr unsigned kSceneName = stringhash32("scene_name");           // char*
inline constexpr unsigned kTrackType = stringhash32("track_type");           // int: 0, 1 or 2 (any)
inline constexpr unsigned kOnline = stringhash32("online");                  // bool
inline constexpr unsigned kRacerCount = stringhash32("racer_count");         // int: code 0 to 5
inline constexpr unsigned kEnabled = stringhash32("enabled");                // bool
inline constexpr unsigned kCameraTrack = stringhash32("camera_track");       // u8
inline constexpr unsigned kLinkedCountdown = stringhash32("linked_countdown"); // u8 holding an s8
inline constexpr unsigned kRaceType = 0xF1031646;                            // "race_type", int array
inline constexpr unsigned kOrg = stringhash32("org");                        // int array
inline constexpr unsigned kPlayerWon = stringhash32("player_won");           // bool
inline constexpr unsigned kHeatLevel = stringhash32("heat_level");           // u8 array

inline constexpr int kAnyRaceType = 11;
inline constexpr int kAnyOrgBody = 7;
inline constexpr int kAnyTrackType = 2;
inline constexpr int kAnyRacerCount = 5;

} // namespace NISCandidateKeys
