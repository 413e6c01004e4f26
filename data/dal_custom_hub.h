// The race-day editor's commands as the gameplay layer runs them: every race,
// the tracks the player may use, the races on a track, and the profile's
// preset cars. The race catalogue and the profile live above this layer, so
// they answer through a registered source; with none registered every list is
// empty and no profile exists.
#pragma once
#include <set>

namespace DALCustomHubCommands {

struct Source {
    void (*mAllRaces)(std::set<unsigned long>& out) = nullptr;
    // The track keys the player has unlocked among the races' tracks.
    void (*mUnlockedTracks)(std::set<unsigned long>& out, const std::set<unsigned long>& races) = nullptr;
    // The races on the track; type -1 = of any type.
    void (*mFilteredRaces)(std::set<unsigned long>& out, const std::set<unsigned long>& races, unsigned long track,
                           int type) = nullptr;
    // Whether the first user profile exists, and whether its car database
    // knows the handle as a preset car.
    bool (*mHasProfile)() = nullptr;
    bool (*mIsPresetCar)(unsigned long car) = nullptr;
};

// The source the commands ask; a null one stops answering.
void SetSource(const Source* source);
const Source* GetSource();

void GetAllRaces(std::set<unsigned long>& out);
void GetUnlockedTracks(std::set<unsigned long>& out, const std::set<unsigned long>& races);
void GetFilteredRaces(std::set<unsigned long>& out, const std::set<unsigned long>& races, unsigned long track,
                      int type);
bool HasFirstProfile();
bool IsPresetCar(unsigned long car);

} // namespace DALCustomHubCommands
