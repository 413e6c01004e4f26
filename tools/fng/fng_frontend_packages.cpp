// The root's sample packages, as text descriptions for the package writer.
// The chyrons' hexadecimal objects and messages are known to code by those
// values only: a size message fades the banner, its texts and the icon in
// ("ACTIVE"), the slide-out message fades the banner out and tells the rest
// ("CHYRON_OUT"); the chyron code starts "HIDE" and "ACTIVE" on the icons.
#include "tools/fng/fng_frontend_packages.h"

namespace kltools {

// The banner (guid 2), three text lines (3 to 5) and seven icons (10 to 16) start at alpha 0. A
// size message reaches only 2 to 5 through the target table and runs their "ACTIVE". To leave, the
// banner answers 0x835C45E8 by running its own "HIDE" and sending "CHYRON_OUT", whose target row
// lists every part, so an object missing from that row would stay lit. Tc must match the number of
// Mt rows, and MC the Ri/Ru pairs that follow it. Colour tracks write all four channels, so a new
// tint must go into the base colour and both scripts.
const char* const kFngVibelist = R"(
package "VIBELIST.fng" "VIBELIST.fng"
types auto
resource 1 "FRONTEND\TEXTURES\FE_WHITE.tga" 1 0
resource 2 "FONT_ZQF_BODY" 2 0
object Group "Group"
  OP 1 hash:"Group" 0 0
object Image #0x418C7FF8
  OP 2 0x418C7FF8 0 0
  field Color 0 0 0 0
  field Position 0.0 -180.0 1.0
  field Size 400.0 56.0 1.0
responses
  Mi 0x57521F29
  MC 1
  Ri 0
  Ru hash:"ACTIVE"
  Mi 0x57520493
  MC 1
  Ri 0
  Ru hash:"ACTIVE"
  Mi 0x73D17048
  MC 1
  Ri 0
  Ru hash:"ACTIVE"
  Mi hash:"CHYRON_OUT"
  MC 1
  Ri 0
  Ru hash:"HIDE"
  Mi 0x835C45E8
  MC 2
  Ri 0
  Ru hash:"HIDE"
  Ri 1
  Ru hash:"CHYRON_OUT"
  Rt 0xFFFFFFFC
script "HIDE"
  Sh hash:"HIDE" 1 0 1
track Color 0 1
  Kd 0 0 0 0 0
script "ACTIVE"
  Sh hash:"ACTIVE" 1 0 1
track Color 0 1
  Kd 0 0 0 0 160
object String #0xA6D27C83
  OP 3 0xA6D27C83 0 1
  field Color 255 255 255 0
  field Position -120.0 -204.0 0.5
  St L""
  Sb 300
responses
  Mi 0x57521F29
  MC 1
  Ri 0
  Ru hash:"ACTIVE"
  Mi 0x57520493
  MC 1
  Ri 0
  Ru hash:"ACTIVE"
  Mi 0x73D17048
  MC 1
  Ri 0
  Ru hash:"ACTIVE"
  Mi hash:"CHYRON_OUT"
  MC 1
  Ri 0
  Ru hash:"HIDE"
script "HIDE"
  Sh hash:"HIDE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 0
script "ACTIVE"
  Sh hash:"ACTIVE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 255
object String #0x11DB9E17
  OP 4 0x11DB9E17 0 1
  field Color 200 200 200 0
  field Position -120.0 -186.0 0.5
  St L""
  Sb 300
responses
  Mi 0x57521F29
  MC 1
  Ri 0
  Ru hash:"ACTIVE"
  Mi 0x57520493
  MC 1
  Ri 0
  Ru hash:"ACTIVE"
  Mi 0x73D17048
  MC 1
  Ri 0
  Ru hash:"ACTIVE"
  Mi hash:"CHYRON_OUT"
  MC 1
  Ri 0
  Ru hash:"HIDE"
script "HIDE"
  Sh hash:"HIDE" 1 0 1
track Color 0 1
  Kd 0 200 200 200 0
script "ACTIVE"
  Sh hash:"ACTIVE" 1 0 1
track Color 0 1
  Kd 0 200 200 200 255
object String #0x48097852
  OP 5 0x48097852 0 1
  field Color 200 200 200 0
  field Position -120.0 -168.0 0.5
  St L""
  Sb 300
responses
  Mi 0x57521F29
  MC 1
  Ri 0
  Ru hash:"ACTIVE"
  Mi 0x57520493
  MC 1
  Ri 0
  Ru hash:"ACTIVE"
  Mi 0x73D17048
  MC 1
  Ri 0
  Ru hash:"ACTIVE"
  Mi hash:"CHYRON_OUT"
  MC 1
  Ri 0
  Ru hash:"HIDE"
script "HIDE"
  Sh hash:"HIDE" 1 0 1
track Color 0 1
  Kd 0 200 200 200 0
script "ACTIVE"
  Sh hash:"ACTIVE" 1 0 1
track Color 0 1
  Kd 0 200 200 200 255
object Image "Chyron_Connection_Icon"
  OP 10 hash:"Chyron_Connection_Icon" 0 0
  field Color 255 255 255 0
  field Position -176.0 -180.0 0.5
  field Size 24.0 24.0 1.0
responses
  Mi hash:"CHYRON_OUT"
  MC 1
  Ri 0
  Ru hash:"HIDE"
script "HIDE"
  Sh hash:"HIDE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 0
script "ACTIVE"
  Sh hash:"ACTIVE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 255
object Image "Chyron_noConnection_Icon"
  OP 11 hash:"Chyron_noConnection_Icon" 0 0
  field Color 255 255 255 0
  field Position -176.0 -180.0 0.5
  field Size 24.0 24.0 1.0
responses
  Mi hash:"CHYRON_OUT"
  MC 1
  Ri 0
  Ru hash:"HIDE"
script "HIDE"
  Sh hash:"HIDE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 0
script "ACTIVE"
  Sh hash:"ACTIVE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 255
object Image "Chyron_Message_Icon"
  OP 12 hash:"Chyron_Message_Icon" 0 0
  field Color 255 255 255 0
  field Position -176.0 -180.0 0.5
  field Size 24.0 24.0 1.0
responses
  Mi hash:"CHYRON_OUT"
  MC 1
  Ri 0
  Ru hash:"HIDE"
script "HIDE"
  Sh hash:"HIDE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 0
script "ACTIVE"
  Sh hash:"ACTIVE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 255
object Image "Chyron_Game_Icon"
  OP 13 hash:"Chyron_Game_Icon" 0 0
  field Color 255 255 255 0
  field Position -176.0 -180.0 0.5
  field Size 24.0 24.0 1.0
responses
  Mi hash:"CHYRON_OUT"
  MC 1
  Ri 0
  Ru hash:"HIDE"
script "HIDE"
  Sh hash:"HIDE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 0
script "ACTIVE"
  Sh hash:"ACTIVE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 255
object Image "Chyron_Chat_Icon"
  OP 14 hash:"Chyron_Chat_Icon" 0 0
  field Color 255 255 255 0
  field Position -176.0 -180.0 0.5
  field Size 24.0 24.0 1.0
responses
  Mi hash:"CHYRON_OUT"
  MC 1
  Ri 0
  Ru hash:"HIDE"
script "HIDE"
  Sh hash:"HIDE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 0
script "ACTIVE"
  Sh hash:"ACTIVE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 255
object Image "Chyron_NoChat_Icon"
  OP 15 hash:"Chyron_NoChat_Icon" 0 0
  field Color 255 255 255 0
  field Position -176.0 -180.0 0.5
  field Size 24.0 24.0 1.0
responses
  Mi hash:"CHYRON_OUT"
  MC 1
  Ri 0
  Ru hash:"HIDE"
script "HIDE"
  Sh hash:"HIDE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 0
script "ACTIVE"
  Sh hash:"ACTIVE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 255
object Image "Chyron_Reward_Icon"
  OP 16 hash:"Chyron_Reward_Icon" 0 0
  field Color 255 255 255 0
  field Position -176.0 -180.0 0.5
  field Size 24.0 24.0 1.0
responses
  Mi hash:"CHYRON_OUT"
  MC 1
  Ri 0
  Ru hash:"HIDE"
script "HIDE"
  Sh hash:"HIDE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 0
script "ACTIVE"
  Sh hash:"ACTIVE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 255
targets
  Tc 4
  Mt 0x57521F29 2 3 4 5
  Mt 0x57520493 2 3 4 5
  Mt 0x73D17048 2 3 4 5
  Mt hash:"CHYRON_OUT" 2 3 4 5 10 11 12 13 14 15 16
)";

// The one-line form of the banner above: guids 4 and 5 are absent, so the target rows skip from 3
// to 10, while the shared objects keep the same guids, hashes, places and scripts. A change to the
// shared message handling has to be made in both descriptions to keep them alike. The seven icons
// share one 24 by 24 spot centred at (-176, -180), so two active at once would overlap. Sizes
// spread from the centre: the banner covers x -200 to 200 and y -208 to -152, which leaves the
// icon inside its left end, spanning x -188 to -164.
const char* const kFngChyron = R"(
package "FeChyron.fng" "FeChyron.fng"
types auto
resource 1 "FRONTEND\TEXTURES\FE_WHITE.tga" 1 0
resource 2 "FONT_ZQF_BODY" 2 0
object Group "Group"
  OP 1 hash:"Group" 0 0
object Image #0x418C7FF8
  OP 2 0x418C7FF8 0 0
  field Color 0 0 0 0
  field Position 0.0 -180.0 1.0
  field Size 400.0 56.0 1.0
responses
  Mi 0x57521F29
  MC 1
  Ri 0
  Ru hash:"ACTIVE"
  Mi 0x57520493
  MC 1
  Ri 0
  Ru hash:"ACTIVE"
  Mi 0x73D17048
  MC 1
  Ri 0
  Ru hash:"ACTIVE"
  Mi hash:"CHYRON_OUT"
  MC 1
  Ri 0
  Ru hash:"HIDE"
  Mi 0x835C45E8
  MC 2
  Ri 0
  Ru hash:"HIDE"
  Ri 1
  Ru hash:"CHYRON_OUT"
  Rt 0xFFFFFFFC
script "HIDE"
  Sh hash:"HIDE" 1 0 1
track Color 0 1
  Kd 0 0 0 0 0
script "ACTIVE"
  Sh hash:"ACTIVE" 1 0 1
track Color 0 1
  Kd 0 0 0 0 160
object String #0xA6D27C83
  OP 3 0xA6D27C83 0 1
  field Color 255 255 255 0
  field Position -120.0 -204.0 0.5
  St L""
  Sb 300
responses
  Mi 0x57521F29
  MC 1
  Ri 0
  Ru hash:"ACTIVE"
  Mi 0x57520493
  MC 1
  Ri 0
  Ru hash:"ACTIVE"
  Mi 0x73D17048
  MC 1
  Ri 0
  Ru hash:"ACTIVE"
  Mi hash:"CHYRON_OUT"
  MC 1
  Ri 0
  Ru hash:"HIDE"
script "HIDE"
  Sh hash:"HIDE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 0
script "ACTIVE"
  Sh hash:"ACTIVE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 255
object Image "Chyron_Connection_Icon"
  OP 10 hash:"Chyron_Connection_Icon" 0 0
  field Color 255 255 255 0
  field Position -176.0 -180.0 0.5
  field Size 24.0 24.0 1.0
responses
  Mi hash:"CHYRON_OUT"
  MC 1
  Ri 0
  Ru hash:"HIDE"
script "HIDE"
  Sh hash:"HIDE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 0
script "ACTIVE"
  Sh hash:"ACTIVE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 255
object Image "Chyron_noConnection_Icon"
  OP 11 hash:"Chyron_noConnection_Icon" 0 0
  field Color 255 255 255 0
  field Position -176.0 -180.0 0.5
  field Size 24.0 24.0 1.0
responses
  Mi hash:"CHYRON_OUT"
  MC 1
  Ri 0
  Ru hash:"HIDE"
script "HIDE"
  Sh hash:"HIDE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 0
script "ACTIVE"
  Sh hash:"ACTIVE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 255
object Image "Chyron_Message_Icon"
  OP 12 hash:"Chyron_Message_Icon" 0 0
  field Color 255 255 255 0
  field Position -176.0 -180.0 0.5
  field Size 24.0 24.0 1.0
responses
  Mi hash:"CHYRON_OUT"
  MC 1
  Ri 0
  Ru hash:"HIDE"
script "HIDE"
  Sh hash:"HIDE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 0
script "ACTIVE"
  Sh hash:"ACTIVE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 255
object Image "Chyron_Game_Icon"
  OP 13 hash:"Chyron_Game_Icon" 0 0
  field Color 255 255 255 0
  field Position -176.0 -180.0 0.5
  field Size 24.0 24.0 1.0
responses
  Mi hash:"CHYRON_OUT"
  MC 1
  Ri 0
  Ru hash:"HIDE"
script "HIDE"
  Sh hash:"HIDE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 0
script "ACTIVE"
  Sh hash:"ACTIVE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 255
object Image "Chyron_Chat_Icon"
  OP 14 hash:"Chyron_Chat_Icon" 0 0
  field Color 255 255 255 0
  field Position -176.0 -180.0 0.5
  field Size 24.0 24.0 1.0
responses
  Mi hash:"CHYRON_OUT"
  MC 1
  Ri 0
  Ru hash:"HIDE"
script "HIDE"
  Sh hash:"HIDE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 0
script "ACTIVE"
  Sh hash:"ACTIVE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 255
object Image "Chyron_NoChat_Icon"
  OP 15 hash:"Chyron_NoChat_Icon" 0 0
  field Color 255 255 255 0
  field Position -176.0 -180.0 0.5
  field Size 24.0 24.0 1.0
responses
  Mi hash:"CHYRON_OUT"
  MC 1
  Ri 0
  Ru hash:"HIDE"
script "HIDE"
  Sh hash:"HIDE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 0
script "ACTIVE"
  Sh hash:"ACTIVE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 255
object Image "Chyron_Reward_Icon"
  OP 16 hash:"Chyron_Reward_Icon" 0 0
  field Color 255 255 255 0
  field Position -176.0 -180.0 0.5
  field Size 24.0 24.0 1.0
responses
  Mi hash:"CHYRON_OUT"
  MC 1
  Ri 0
  Ru hash:"HIDE"
script "HIDE"
  Sh hash:"HIDE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 0
script "ACTIVE"
  Sh hash:"ACTIVE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 255
targets
  Tc 4
  Mt 0x57521F29 2 3
  Mt 0x57520493 2 3
  Mt 0x73D17048 2 3
  Mt hash:"CHYRON_OUT" 2 3 10 11 12 13 14 15 16
)";

// Four packages that differ only in name: index 0 is "loading_boot.fng" and index i from 1 to 3 is
// "loading_boot_" followed by i + 1, so index 2 gives "loading_boot_3.fng". The commas between the
// literals matter: without one, the compiler joins two neighbours into a single string and leaves
// the last entry null. The opaque backdrop fills the 640 by 480 screen, and the bar's smaller
// depth (0.5 against 1.0) puts it in front. The bar spans x -160 to 160 and y 196 to 204. With no
// scripts or responses, nothing in the description itself moves or hides it, and a layout change
// must be repeated in all four.
const char* const kFngLoadingBoot[4] = {
    R"(
package "loading_boot.fng" "loading_boot.fng"
types auto
resource 1 "FRONTEND\TEXTURES\FE_WHITE.tga" 1 0
object Image "Backdrop"
  OP 1 hash:"Backdrop" 0 0
  field Color 0 0 0 255
  field Position 0.0 0.0 1.0
  field Size 640.0 480.0 1.0
object Image "Bar"
  OP 2 hash:"Bar" 0 0
  field Color 255 255 255 255
  field Position 0.0 200.0 0.5
  field Size 320.0 8.0 1.0
)",
    R"(
package "loading_boot_2.fng" "loading_boot_2.fng"
types auto
resource 1 "FRONTEND\TEXTURES\FE_WHITE.tga" 1 0
object Image "Backdrop"
  OP 1 hash:"Backdrop" 0 0
  field Color 0 0 0 255
  field Position 0.0 0.0 1.0
  field Size 640.0 480.0 1.0
object Image "Bar"
  OP 2 hash:"Bar" 0 0
  field Color 255 255 255 255
  field Position 0.0 200.0 0.5
  field Size 320.0 8.0 1.0
)",
    R"(
package "loading_boot_3.fng" "loading_boot_3.fng"
types auto
resource 1 "FRONTEND\TEXTURES\FE_WHITE.tga" 1 0
object Image "Backdrop"
  OP 1 hash:"Backdrop" 0 0
  field Color 0 0 0 255
  field Position 0.0 0.0 1.0
  field Size 640.0 480.0 1.0
object Image "Bar"
  OP 2 hash:"Bar" 0 0
  field Color 255 255 255 255
  field Position 0.0 200.0 0.5
  field Size 320.0 8.0 1.0
)",
    R"(
package "loading_boot_4.fng" "loading_boot_4.fng"
types auto
resource 1 "FRONTEND\TEXTURES\FE_WHITE.tga" 1 0
object Image "Backdrop"
  OP 1 hash:"Backdrop" 0 0
  field Color 0 0 0 255
  field Position 0.0 0.0 1.0
  field Size 640.0 480.0 1.0
object Image "Bar"
  OP 2 hash:"Bar" 0 0
  field Color 255 255 255 255
  field Position 0.0 200.0 0.5
  field Size 320.0 8.0 1.0
)",
};

// Only the bar, at the same place, size and depth as in the boot loading packages, but with no
// backdrop, so the description does not black out what is drawn behind it. The bar is therefore
// object 1 here, not 2. The last number on its OP line picks the resource counting from zero, so 0
// means "resource 1", the white texture; putting another resource ahead of it would mean changing
// that index. It starts opaque and has no script to fade it, so its visibility is not controlled
// by any message in this description.
const char* const kFngTrackStreamerLoading = R"(
package "trackStreamerLoading.fng" "trackStreamerLoading.fng"
types auto
resource 1 "FRONTEND\TEXTURES\FE_WHITE.tga" 1 0
object Image "Bar"
  OP 1 hash:"Bar" 0 0
  field Color 255 255 255 255
  field Position 0.0 200.0 0.5
  field Size 320.0 8.0 1.0
)";

// The boot's black screen under its movies; it leaves at once when asked.
const char* const kFngBlackScreen = R"(
package "FeBlackScreen.fng" "FeBlackScreen.fng"
types auto
resource 1 "FRONTEND\TEXTURES\FE_WHITE.tga" 1 0
object Image "Backdrop"
  OP 1 hash:"Backdrop" 0 0
  field Color 0 0 0 255
  field Position 0.0 0.0 1.0
  field Size 640.0 480.0 1.0
package-responses
  Mi hash:"LEAVE_BACK"
  MC 1
  Ri 2
  Ru hash:"EXIT_COMPLETE"
  Mi hash:"LEAVE_ACCEPT"
  MC 1
  Ri 2
  Ru hash:"EXIT_COMPLETE"
)";

// Leaving by either handshake ends at once: the screens' flows pop them.
#define KL_FNG_LEAVES_AT_ONCE                                                                                          \
    "package-responses\n"                                                                                              \
    "  Mi hash:\"LEAVE_BACK\"\n"                                                                                       \
    "  MC 1\n"                                                                                                         \
    "  Ri 2\n"                                                                                                         \
    "  Ru hash:\"EXIT_COMPLETE\"\n"                                                                                    \
    "  Mi hash:\"LEAVE_ACCEPT\"\n"                                                                                     \
    "  MC 1\n"                                                                                                         \
    "  Ri 2\n"                                                                                                         \
    "  Ru hash:\"EXIT_COMPLETE\"\n"

// The subtitles over a movie: the text centred near the bottom of the
// picture, in front of it, and the dark box behind the text, which waits off
// screen (top edge 6,000) until a line brings it under the text. The text
// starts hidden, so a movie without subtitles shows neither.
#define KL_FNG_SUBTITLES(textGuid, fontIndex, backingGuid, whiteIndex)                                                 \
    "object Image \"SUBTITLES_BACKING\"\n"                                                                             \
    "  OP " #backingGuid " hash:\"SUBTITLES_BACKING\" 0 " #whiteIndex "\n"                                             \
    "  field Color 0 0 0 160\n"                                                                                        \
    "  field Position 0.0 6015.0 0.4\n"                                                                                \
    "  field Size 600.0 30.0 1.0\n"                                                                                    \
    "object String \"SUBTITLES_TEXT\"\n"                                                                               \
    "  OP " #textGuid " hash:\"SUBTITLES_TEXT\" 1 " #fontIndex "\n"                                                    \
    "  field Color 255 255 255 255\n"                                                                                  \
    "  field Position 0.0 140.0 0.3\n"                                                                                 \
    "  St L\"\"\n"                                                                                                     \
    "  Sb 300\n"                                                                                                       \
    "  Sj 0x5\n"

// The movie screen: a black backdrop and the movie object, framed by
// "WS_MOVIE" (widescreen, the full frame) or "STANDARD_LETTERBOX" (4:3, bars),
// and the movie's subtitles in front of it.
const char* const kFngAnyMovie = R"(
package "FEAnyMovie.fng" "FEAnyMovie.fng"
types auto
resource 1 "FRONTEND\TEXTURES\FE_WHITE.tga" 1 0
resource 2 "movie" 4 0
resource 3 "FONT_ZQF_BODY" 2 0
object Image "Backdrop"
  OP 1 hash:"Backdrop" 0 0
  field Color 0 0 0 255
  field Position 0.0 0.0 1.0
  field Size 640.0 480.0 1.0
object Movie "movie"
  OP 2 hash:"movie" 0 1
  field Position 0.0 0.0 0.5
  field Size 640.0 360.0 1.0
script "WS_MOVIE"
  Sh hash:"WS_MOVIE" 1 0 1
track Size 0 1
  Kd 0 640.0 480.0 1.0
script "STANDARD_LETTERBOX"
  Sh hash:"STANDARD_LETTERBOX" 1 0 1
track Size 0 1
  Kd 0 640.0 360.0 1.0
)" KL_FNG_SUBTITLES(4, 2, 3, 0) KL_FNG_LEAVES_AT_ONCE;

// The subtitles over a cinematic: the same text line and box as the movie
// screen's.
const char* const kFngSubtitler = R"(
package "FESubtitler.fng" "FESubtitler.fng"
types auto
resource 1 "FONT_ZQF_BODY" 2 0
resource 2 "FRONTEND\TEXTURES\FE_WHITE.tga" 1 0
)" KL_FNG_SUBTITLES(1, 0, 2, 1) KL_FNG_LEAVES_AT_ONCE;

// The controller-unplugged message: a dimmed panel and its text "MSG_TEXT".
const char* const kFngControllerUnplugged = R"(
package "ControllerUnplugged.fng" "ControllerUnplugged.fng"
types auto
resource 1 "FRONTEND\TEXTURES\FE_WHITE.tga" 1 0
resource 2 "FONT_ZQF_BODY" 2 0
object Image "Panel"
  OP 1 hash:"Panel" 0 0
  field Color 0 0 0 192
  field Position 0.0 0.0 1.0
  field Size 440.0 140.0 1.0
object String #0x3CF6E6CA
  OP 2 0x3CF6E6CA 0 1
  field Color 255 255 255 255
  field Position 0.0 0.0 0.5
  St L""
  Sb 300
)" KL_FNG_LEAVES_AT_ONCE;

#undef KL_FNG_LEAVES_AT_ONCE
#undef KL_FNG_SUBTITLES

} // namespace kltools
