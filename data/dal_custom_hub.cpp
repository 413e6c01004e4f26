// The race-day editor's commands, asked of the registered source.
#include "data/dal_custom_hub.h"

namespace DALCustomHubCommands {

namespace {
const Source* sSource = nullptr;
} // namespace

void SetSource(const Source* source) { sSource = source; }
const Source* GetSource() { return sSource; }

void GetAllRaces(std::set<unsigned long>& out) {
    out.clear();
    if (sSource && sSource->mAllRaces) sSource->mAllRaces(out);
}

void GetUnlockedTracks(std::set<unsigned long>& out, const std::set<unsigned long>& races) {
    out.clear();
    if (sSource && sSource->mUnlockedTracks) sSource->mUnlockedTracks(out, races);
}

void GetFilteredRaces(std::set<unsigned long>& out, const std::set<unsigned long>& races, unsigned long track,
                      int type) {
    out.clear();
    if (sSource && sSource->mFilteredRaces) sSource->mFilteredRaces(out, races, track, type);
}

bool HasFirstProfile() { return sSource && sSource->mHasProfile && sSource->mHasProfile(); }

bool IsPresetCar(unsigned long car) { return sSource && sSource->mIsPresetCar && sSource->mIsPresetCar(car); }

} // namespace DALCustomHubCommands
