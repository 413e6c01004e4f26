// Draws the boot-time wrist-strap notices from our own text with FreeType
// (DejaVu Sans from the system's fonts) at build time, as palette files of
// one intensity image each; mkstrapnotices compresses and embeds them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

inline constexpr int kStrapNoticeWidth = 640, kStrapNoticeHeight = 448;

// The notice's lines for a console language 1..6 (English, German, French,
// Spanish, Italian, Dutch); the first is the heading.
std::vector<std::string> StrapNoticeText(int consoleLanguage);
// The notice drawn white on black, opaque RGBA of kStrapNoticeWidth x
// kStrapNoticeHeight (the front end's notice textures are made from it).
bool DrawStrapNoticeRgba(int consoleLanguage, std::vector<uint8_t>& rgba, std::string& error);
// The notice drawn white on black, I4 (kStrapNoticeWidth x kStrapNoticeHeight),
// as a palette file. False with the fault in error.
bool DrawStrapNotice(int consoleLanguage, std::vector<uint8_t>& palette, std::string& error);

} // namespace kltools
