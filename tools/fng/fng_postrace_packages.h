// The sample disc's post-race packages: the rewards page (one-player,
// split-screen and race-day layouts), the results and statistics tables,
// the multi-class standings, the series player list, the plain split-screen
// rewards screen, and the damage dialog. Every object the code names is
// there; each table row and each layout group is a solid quad that a
// screenshot can be probed for, with its texts over it.
#pragma once
#include <string>

namespace kltools {

// The race-day layout's quad (in "GROUP_4") and the one-player layout's, 0xRRGGBB.
inline constexpr unsigned kFngRewardsDDayQuadColour = 0x2080FF;
inline constexpr unsigned kFngRewardsSingleQuadColour = 0x30A040;
// Where the race-day quad lies (centre, 640 x 480 space around the screen centre).
inline constexpr float kFngRewardsDDayQuadX = 0.0f, kFngRewardsDDayQuadY = -40.0f;

// The matchup screen's rows: at rest, and the two local players' highlight.
inline constexpr unsigned kFngMatchupRowColour = 0x283048;
inline constexpr unsigned kFngMatchupPlayer1Colour = 0x3060D0;
inline constexpr unsigned kFngMatchupPlayer2Colour = 0xD06030;

// "FEPostRaceRewards.fng", "FePostRaceRewards_Split.fng", "FePostRaceResults.fng",
// "DEMO_FEWiiPostRaceResults.fng", "FePostRaceStats.fng", "FePostRaceMultiClass.fng",
// "FePostRacePlayerList.fng", "FeDamageDialog.fng", "FeEventMatchup.fng", "FePracticeMenu.fng",
// "TotaledOverlay.fng", "SpectatorOverlay.fng" (with the full leaderboard's
// rows) or "FePhotoMode.fng". tableRows: the table
// rows a table package carries (0: the page's own number); a test may give
// fewer. An unknown name gives "".
std::string FngPostRaceDescription(const char* packageName, int tableRows = 0);

// The packages of the post-race bundle, in the order they are written.
inline constexpr const char* kFngPostRacePackages[] = {
    "FEPostRaceRewards.fng", "FePostRaceRewards_Split.fng", "FePostRaceResults.fng", "FePostRaceStats.fng",
    "FePostRaceMultiClass.fng", "FePostRacePlayerList.fng", "FeDamageDialog.fng", "FeEventMatchup.fng",
};

// The packages the post-race bundle carries after those: the demo's results
// and the practice menu.
inline constexpr const char* kFngPostRaceMorePackages[] = {"DEMO_FEWiiPostRaceResults.fng", "FePracticeMenu.fng"};
// The race's own overlays, in the in-game bundle ("GLOBAL\InGameA.bun").
inline constexpr const char* kFngInGameOverlayPackages[] = {"TotaledOverlay.fng", "SpectatorOverlay.fng"};

// Solid colours of the practice menu, the overlays and photo mode, 0xRRGGBB.
inline constexpr unsigned kFngPracticePanelColour = 0x283040, kFngPracticeButtonColour = 0xC07000;
inline constexpr unsigned kFngTotaledQuadColour = 0xC02818, kFngSpectatorQuadColour = 0x186898;
inline constexpr unsigned kFngSpectatorBoardColour = 0x202028, kFngPhotoModeBarColour = 0x101820;

} // namespace kltools
