// The sample disc's animated tree menus, from text descriptions: the main
// menu "FeMainMenu.fng" and the language choice "LS_LangSelect.fng" share
// one layout (nine rows with their label, base, highlight bar and markers,
// the look-ahead column, the options column with its drop-down and slider,
// the title and its backing, the nav-bar markers), and the scripts whose
// events send the menu its row-reveal, delay and transition messages.
#pragma once
#include <string>

namespace kltools {

// Rows' screen-space centres and size (origin at the screen's centre).
inline constexpr float kFngMenuRowX = -150.0f, kFngMenuRowY0 = -110.0f, kFngMenuRowPitch = 36.0f;
inline constexpr float kFngMenuRowW = 260.0f, kFngMenuRowH = 30.0f;
inline constexpr float kFngMenuPreviewX = 150.0f;
// The bar colours: a highlighted row, a row that is not, the row base.
inline constexpr int kFngMenuHighlight[3] = {230, 140, 30}, kFngMenuUnhighlight[3] = {70, 70, 80};

// packageName: "FeMainMenu.fng", "LS_LangSelect.fng" (which also carries
// the object the language screen hides), "FePauseMain.fng" (with the race
// dimmed behind it and its Y-button help line) or "FECustomizationMenu.fng"
// (with the garage's statistics, cash and look-ahead panel).
std::string FngAnimMenuDescription(const char* packageName);

// "Splash.fng": the title over its backdrop, the background movie's object
// with its framing scripts, the groups this platform hides, the licence
// line and the press-start prompt (a bar under its text) the boot flow shows.
std::string FngSplashDescription();
// The prompt bar's centre and colour (screen space).
inline constexpr float kFngSplashPromptY = 150.0f;
inline constexpr int kFngSplashPrompt[3] = {230, 140, 30};

// The loading screens "Loading.fng" (its text and bar), "Loading_Tips.fng"
// (the tip's pictures, title, text and continue prompt) and
// "Loading_Controller_Rev.fng" (the controller picture and its button labels,
// the objects the controller configuration screens drive), over one backdrop.
std::string FngLoadingDescription(const char* packageName);

// "FePressStart.fng": the second player's prompt over a panel.
std::string FngPressStartDescription();

// "FeControllerConfig_Rev.fng": the controller picture (two image objects in
// its groups, shown once the streamed picture is in) on the left, the
// seventeen button labels with their button glyphs on the right, the title,
// the front-end and in-race show groups.
std::string FngControllerConfigDescription();
inline constexpr float kFngControllerPictureX = -150.0f, kFngControllerPictureY = 0.0f;
inline constexpr float kFngControllerPictureW = 200.0f, kFngControllerPictureH = 260.0f;

// "FeStrapScreen_Rev.fng": the wrist-strap notice over black, its image
// "NOTICE" (bound to the streamed notice texture, clear until "APPEAR", clear
// again on "LEAVE") across the screen and the logo "ZQF07_LOGO" in its corner.
std::string FngStrapScreenDescription();
inline constexpr float kFngStrapNoticeW = 640.0f, kFngStrapNoticeH = 448.0f;
inline constexpr float kFngStrapLogoX = 250.0f, kFngStrapLogoY = 190.0f, kFngStrapLogoW = 64.0f, kFngStrapLogoH = 32.0f;

// "FePCOptions.fng": its title and the first `rows` (at most three) option
// rows, each an "UNDER_SCROLL_<n>" bar with its header and data strings.
std::string FngPCOptionsDescription(int rows = 3);

// "Credits.fng": a dark backdrop and the hidden template line the credits
// screen clones; each roll script carries a line from under the screen to
// over its top in kFngCreditsRollTime (1/1200 s), says a new line may start
// after kFngCreditsSpawnTime and says it is done at its end. The headings'
// scripts colour the line. Either start message lets the first line go.
std::string FngCreditsDescription();
inline constexpr int kFngCreditsRollTime = 14400, kFngCreditsSpawnTime = 720;
inline constexpr float kFngCreditsLineX = -200.0f, kFngCreditsStartY = 250.0f, kFngCreditsEndY = -270.0f;

// "FEJukebox.fng": the header caption, icon and play state, and three song
// rows (a bar with its index, title, artist, album and state texts).
std::string FngJukeboxDescription();

// "FE_CodeEntry.fng": the title, the two choice buttons with their texts and
// the object hidden while a code is typed.
std::string FngCodeEntryDescription();

// "Tree.fng": a panel and its title, for the option-tree skeleton flow.
std::string FngTreeDescription();

// "Tutorial_Intro.fng" (false) or "Tutorial_Try.fng" (true): the layout
// object with its "Small", "Medium" and "Large" scripts and the title and
// body boxes of each layout, their widths given; the introduction's title
// line and watch prompt, or the try prompt.
std::string FngTutorialDescription(bool tryScreen);

// "TutorialEndstate.fng": the summary's title, four page tabs with their
// highlight bars, and the page's header and text.
std::string FngTutorialEndstateDescription();

} // namespace kltools
