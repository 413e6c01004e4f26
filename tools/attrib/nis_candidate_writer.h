// Cinematic scene candidates written as the scene chooser reads them
// (anim/cinematics/nis_candidate_format.h): one class per kind, its
// collections keyed by their names. The database must list the types "int",
// "bool", "char*" and "u8".
#pragma once
#include "tools/attrib/vault_writer.h"

#include <string>
#include <vector>

namespace kltools {

struct NISCandidateDesc {
    std::string mKey;   // the collection's name ("_default" for the fallback)
    std::string mScene;
    bool mEnabled = true;
    int mRacerCount = 5; // any number of racers
    int mTrackType = 2;  // any track
    int mCameraTrack = 0;
    int mLinkedCountdown = -1;
    bool mOnline = false;
    bool mPlayerWon = true;
    std::vector<int> mRaceTypes = {11}; // any race
    std::vector<int> mOrgs = {7};       // any organising body
    std::vector<int> mHeatLevels;
};

// Adds the class (by name) and its candidates.
void AddNISCandidates(VaultWriter& v, const char* className, const std::vector<NISCandidateDesc>& candidates);

// The sample disc's: the sample track's intro for any race but the wheelie
// race, which has its own, any racer count.
inline constexpr unsigned kSampleNISCandidateClassCount = 1;
inline constexpr int kSampleWheelieRaceType = 7; // the sample wheelie race's variant
void AddSampleNISCandidates(VaultWriter& v);

// The generic camera groups (`nis_generic_cameras`): the sample disc's one,
// naming the generic camera group of the in-game bundle's camera sets.
inline constexpr unsigned kSampleGenericCameraClassCount = 1;
void AddGenericCameras(VaultWriter& v, const std::vector<std::string>& cameraNames);
void AddSampleGenericCameras(VaultWriter& v);

// The front end's camera takes (`feicecameras`), each collection keyed by its
// take's name; the sample disc's one is the garage's opening take.
struct FEICECameraDesc {
    std::string mName;
    float mSwitchTime = 0.0f; // seconds
    int mCarPosition = 0;
    float mEnterTime = 0.0f; // seconds into the take the menu enters; 0: none written
};
inline constexpr unsigned kSampleFEICECameraClassCount = 1;
inline constexpr const char* kSampleFEICECamera = "garage_opening_shot";
void AddFEICECameras(VaultWriter& v, const std::vector<FEICECameraDesc>& takes);
void AddSampleFEICECameras(VaultWriter& v);

} // namespace kltools
