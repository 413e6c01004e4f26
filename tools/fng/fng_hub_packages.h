// The sample disc's race-day packages, from text descriptions: the backdrop
// with its two groups of 2 x 4 picture tiles, the hub screen (the animated
// menu with the hub's cash, score bar, damage bars and event markers), the
// hub progress screen, the celebration (its banners' scripts end on
// "ANIMATION_DONE"), the marker choice's five cards, the reward car's two
// entries and the repair screen's rows; each answers its leave messages at once.
#pragma once
#include <string>

namespace kltools {

// The packages of the hub's bundle ("GLOBAL\InGameHub.bun"), in the order they are written.
inline constexpr const char* kFngHubPackages[] = {
    "FEHubBackdrop.fng",     "FEHubOnline.fng",          "FEHubProgress.fng",       "FESdominate.fng",
    "FEMarkerSelection.fng", "FE_SelectRewardCar.fng", "FEHubForcedCarRepair.fng",
};

// One of kFngHubPackages; "" for another name.
std::string FngHubDescription(const char* packageName);

} // namespace kltools
