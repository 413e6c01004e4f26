// The career map's packages on the sample disc, from text descriptions:
// "FEHubMap.fng" and "FERaceDayHubMap.fng" (the map's backing picture in its
// slide group, the pan groups with the hubs' key groups, each hub drawn as a
// dot with its highlight ring and its lock, the tier arrows, the dim panel
// and the main group's fade; the hub popup with its short window, event grid,
// track picture and progress segments), "FEHubNotEligible.fng" (the notice with its
// mode lines and icons), and the tree menu "FEHubTree.fng" (the main menu's
// animated tree layout).
#pragma once
#include <string>

namespace kltools {

// A hub's spot: its two-digit map index and where its key group stands in
// which pan group (pan groups sit side by side across the map).
struct FngMapPlace {
    int mIndex;
    int mPanGroup;
    float mX, mY; // inside the pan group
};

// The career map's places: the sample career's tier (indices 1 and 2), the
// king tier's hub (3), the second tier's hub (4) and the garage (99). The
// map's stick takes a hub only within a few degrees of the push: the sample
// hub (1), the challenge (2) and the second tier's hub (4) stand in one row,
// each nearer than the stick's reach to the next, so right steps from one
// to the next (over the challenge while it is locked) and left back.
inline constexpr FngMapPlace kFngCareerMapPlaces[] = {
    {1, 3, -40.0f, 10.0f}, {2, 3, 0.0f, 10.0f}, {3, 4, 60.0f, -40.0f}, {4, 4, -200.0f, 10.0f}, {99, 1, 0.0f, 40.0f}};
// The race-day map's places: the five custom race-day slots (indices 16-20)
// in a row, 40 units apart, so the stick steps from one to the next.
inline constexpr FngMapPlace kFngRaceDayMapPlaces[] = {
    {16, 3, -80.0f, 60.0f}, {17, 3, -40.0f, 60.0f}, {18, 3, 0.0f, 60.0f}, {19, 3, 40.0f, 60.0f}, {20, 3, 80.0f, 60.0f}};
// The pan groups' centres on the map (screen units, group n at index n - 1):
// each where its pan target brings it to the middle of the screen.
inline constexpr float kFngMapPanGroupX[4] = {-550.0f, -224.0f, -128.0f, 115.0f};
inline constexpr float kFngMapPanGroupY = 0.0f;
inline constexpr float kFngMapWidth = 1440.0f, kFngMapHeight = 480.0f;

// The colours the hub scripts give the dot: unlocked, locked, highlighted, won.
inline constexpr int kFngMapHubUnlocked[3] = {40, 120, 230}, kFngMapHubLocked[3] = {90, 90, 90};
inline constexpr int kFngMapHubSelected[3] = {240, 150, 20}, kFngMapHubWon[3] = {40, 200, 60};
inline constexpr int kFngMapHubSize = 24;

// packageName: "FEHubMap.fng" or "FERaceDayHubMap.fng".
std::string FngCareerMapDescription(const char* packageName);
std::string FngHubNotEligibleDescription();
std::string FngHubTreeDescription();

} // namespace kltools
