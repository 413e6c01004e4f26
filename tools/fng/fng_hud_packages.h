// The sample disc's HUD packages ("HUD_SingleRace.fng", "HUD_SingleRaceDrag.fng",
// "HUD_Player1.fng", "HUD_Player2.fng"), one description shape for all four:
// the main group and mirror fader, the count group with its quad and the
// "321_GO" text (scripts THREE, TWO, ONE, HIDE), the go group with its quad
// (SHOW), the screen-wide "FADE_TO_BLACK" (APPEAR, HIDE), both message panels,
// both leaderboards, the drift panel, the minimap, the race information's
// progress and score lines, the position group, the turn arrow, the sector
// bar, the wrong-way warning and the debug lines. The quads are solid colours that a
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
// The position quad's centre and size: a known rectangle to find the package's place in a picture by.
inline constexpr float kHudPositionQuadX = 250.0f, kHudPositionQuadY = -150.0f, kHudPositionQuadW = 100.0f,
                       kHudPositionQuadH = 44.0f;
// The solid texture the quads use, in the HUD texture packs.
inline constexpr const char* kHudSolidTexture = "HUD_SOLID";

// The leaderboards' backing colour; the second backing of the compact list and
// the minimap objects the HUD knows by name hash only.
inline constexpr unsigned kHudBoardBackingColour = 0x202028;
inline constexpr unsigned kHudBoardSecondBacking = 0x6F95AD95u;
// The leaderboard rows' colour scripts (another racer, the player) and the voice icon's hidden one.
inline constexpr unsigned kHudBoardNormalScript = 0x6EBBFB68u, kHudBoardPlayerScript = 0xEC2DD763u,
                          kHudBoardVoipHideScript = 0x0016A259u;
inline constexpr unsigned kHudMinimapPlayerArrow = 0xB32FCC0Eu, kHudMinimapCarTemplate = 0xFD82C857u,
                          kHudMinimapFinish = 0xE926598Au;
inline constexpr unsigned kHudMinimapFinishedSwatch = 0x00EC8F7Au, kHudMinimapHumanSwatch = 0x69BB9F9Au,
                          kHudMinimapOtherClassSwatch = 0x66C12A18u;
// Where the minimap's base sits (its centre, around the screen centre) and its side.
inline constexpr float kHudMinimapCentreX = 230.0f, kHudMinimapCentreY = 130.0f, kHudMinimapSize = 160.0f;

// The car gauges of the single-player HUDs. Every rev piece of the rev ring
// and of the staging meter is a solid quad whose scripts set one colour each:
// "ACTIVE" and "INACTIVE" the two below, the green window's and the red
// zone's pair their own, "OFF" none (alpha 0).
inline constexpr unsigned kHudRevPieceLitColour = 0x40F0E0;
inline constexpr unsigned kHudRevPieceUnlitColour = 0x503070;
inline constexpr unsigned kHudRevPieceGreenLit = 0x20F020, kHudRevPieceGreenUnlit = 0x105818;
inline constexpr unsigned kHudRevPieceRedLit = 0xF02020, kHudRevPieceRedUnlit = 0x601010;
// The centre of rev ring piece i (0 to 54) around the screen centre: 55
// places on three quarters of a circle, from the lower left round the top.
void HudRevPieceCentre(int i, float& x, float& y);
// The staging meter's 41 pieces in a row: piece n's centre is at
// (kHudStagingPieceX + (n - 1) x kHudStagingPieceStep, kHudStagingPieceY)
// around the screen centre, each kHudStagingPieceW x kHudStagingPieceH.
inline constexpr float kHudStagingPieceX = -160.0f, kHudStagingPieceStep = 8.0f, kHudStagingPieceY = 90.0f,
                       kHudStagingPieceW = 6.0f, kHudStagingPieceH = 14.0f;
// The staging meter's grip bar, known by its name hash.
inline constexpr unsigned kHudStagingGripBar = 0x9E778B78u;
// The nitrous shot count, known by its name hash.
inline constexpr unsigned kHudNitrousCount = 0xF38D034Bu;
// The turn arrow's object (known by its name hash), the sector bar's width and
// its tiles' owner scripts (the player's own and another racer's), and the
// wrong-way warning's quad colour (probed in screenshots).
inline constexpr unsigned kHudTurnArrowObject = 0xBB319784u;
inline constexpr float kHudSectorBarWidth = 240.0f;
inline constexpr unsigned kHudSectorOwnScript = 0x36AEE17Cu, kHudSectorOtherScript = 0xB7747541u;
inline constexpr unsigned kHudWrongWayQuadColour = 0xC81E78; // not a paint, glass or sky colour

std::string FngHudDescription(const char* packageName);
// "HUD_NISFlashers.fng": the staging, crash, intro, matchup and outro
// captions in groups hidden until their SHOW script.
std::string FngNISFlasherDescription();

} // namespace kltools
