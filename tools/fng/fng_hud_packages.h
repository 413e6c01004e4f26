// The sample disc's HUD packages ("HUD_SingleRace.fng", "HUD_SingleRaceDrag.fng",
// "HUD_Player1.fng", "HUD_Player2.fng"), one description shape for all four:
// the main group and mirror fader, the count group with its quad and the
// "321_GO" text (scripts THREE, TWO, ONE, HIDE), the go group with its quad
// (SHOW), the screen-wide "FADE_TO_BLACK" (APPEAR, HIDE), both message panels,
// the race information's progress and score lines and the position group. The quads are solid colours that a
// screenshot can be probed for.
#pragma once
#include <string>

namespace kltools {

// The count quad's and the go quad's colours (0xRRGGBB), opaque.
inline constexpr unsigned kHudCountQuadColour = 0xFF8000;
inline constexpr unsigned kHudGoQuadColour = 0x00E040;
// The quads behind the race information and the position (probed in screenshots).
inline constexpr unsigned kHudRaceInfoQuadColour = 0x1830A0;
inline constexpr unsigned kHudPositionQuadColour = 0x207860; // not a paint, glass or sky colour
// The solid texture the quads use, in the HUD texture packs.
inline constexpr const char* kHudSolidTexture = "HUD_SOLID";

std::string FngHudDescription(const char* packageName);
// "HUD_NISFlashers.fng": the staging, crash, intro, matchup and outro
// captions in groups hidden until their SHOW script.
std::string FngNISFlasherDescription();

} // namespace kltools
