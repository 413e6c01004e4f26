// The HUD package description: the groups and objects the HUD and its built
// elements find by name, laid out in the 640 x 480 space around the centre.
#include "tools/fng/fng_hud_packages.h"

#include <cstdio>
#include <vector>

namespace kltools {

namespace {

// "field Color" takes blue, green, red, alpha.
std::string Colour(unsigned rgb, int alpha) {
    char s[64];
    std::snprintf(s, sizeof s, "%u %u %u %d", rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF, alpha);
    return s;
}

// A one-key script setting the object's colour (its alpha shows or hides a group).
std::string ColourScript(const char* name, unsigned rgb, int alpha) {
    return std::string("script \"") + name + "\"\n  Sh hash:\"" + name + "\" 1 0 1\ntrack Color 0 1\n  Kd 0 " +
           Colour(rgb, alpha) + "\n";
}

std::string Object(const char* kind, const char* name, int guid, int parent, const std::string& fields,
                   int resource = 0xFFFF) {
    char s[256];
    std::snprintf(s, sizeof s, "object %s \"%s\"\n  OP %d hash:\"%s\" 0 %d\n", kind, name, guid, name, resource);
    std::string out = s;
    if (parent > 0) out += "  PA " + std::to_string(parent) + "\n";
    return out + fields;
}

std::string Text(const char* name, int guid, int parent, float x, float y) {
    char f[160];
    std::snprintf(f, sizeof f, "  field Color 255 255 255 255\n  field Position %.1f %.1f 0.5\n  St L\"\"\n  Sb 96\n  Sj 0x5\n",
                  double(x), double(y));
    return Object("String", name, guid, parent, f, 1);
}

} // namespace

std::string FngHudDescription(const char* packageName) {
    std::string s = std::string("package \"") + packageName + "\" \"" + packageName + "\"\ntypes auto\n";
    s += std::string("resource 0 \"") + kHudSolidTexture + "\" 1 0\n";
    s += "resource 1 \"FONT_ZQF_BODY\" 2 0\n";
    s += Object("Group", "MAIN_GROUP", 1, 0, "  field Color 255 255 255 255\n  field Size 1.0 1.0 1.0\n");
    s += Object("Image", "MIRROR_FADER", 2, 1,
                "  field Color 0 0 0 0\n  field Position 0.0 -200.0 1.0\n  field Size 8.0 8.0 1.0\n", 0);
    // The count: its group shows (alpha 255) on THREE, TWO and ONE and hides on HIDE.
    s += Object("Group", "321_GO_GROUP", 3, 1, "  field Color 255 255 255 0\n");
    s += ColourScript("THREE", 0xFFFFFF, 255) + ColourScript("TWO", 0xFFFFFF, 255) + ColourScript("ONE", 0xFFFFFF, 255) +
         ColourScript("HIDE", 0xFFFFFF, 0);
    s += Object("Image", "321_GO_QUAD", 4, 3,
                "  field Color " + Colour(kHudCountQuadColour, 255) +
                    "\n  field Position 0.0 -100.0 1.0\n  field Size 80.0 80.0 1.0\n",
                0);
    s += Text("321_GO", 5, 3, 0.0f, -100.0f);
    // The go sign: hidden until SHOW.
    s += Object("Group", "GO_GROUP", 6, 1, "  field Color 255 255 255 0\n");
    s += ColourScript("SHOW", 0xFFFFFF, 255) + ColourScript("HIDE", 0xFFFFFF, 0);
    s += Object("Image", "GO_QUAD", 7, 6,
                "  field Color " + Colour(kHudGoQuadColour, 255) +
                    "\n  field Position 0.0 -100.0 1.0\n  field Size 120.0 60.0 1.0\n",
                0);
    // The fade to black over the whole screen: APPEAR takes half a second.
    s += Object("Image", "FADE_TO_BLACK", 18, 1,
                "  field Color 0 0 0 0\n  field Position 0.0 0.0 0.2\n  field Size 640.0 480.0 1.0\n", 0);
    s += "script \"APPEAR\"\n  Sh hash:\"APPEAR\" 600 0 1\ntrack Color 0 600\n  Kd 0 0 0 0 0 600 0 0 0 255\n";
    s += ColourScript("HIDE", 0x000000, 0);
    // The message panels.
    s += Object("Group", "GENERICMESSAGEPRIMARY1", 8, 1, "  field Color 255 255 255 255\n");
    s += Text("HEADER1", 9, 8, 0.0f, -40.0f);
    s += Text("SUBHEADER_1", 10, 8, 0.0f, -20.0f);
    s += Text("SUBHEADER_2", 11, 8, 0.0f, 0.0f);
    s += Object("Group", "MASTER_FLASHER_ICON_GROUP", 12, 8, "  field Color 255 255 255 255\n");
    s += Object("Image", "FLASHER_ICON1", 13, 12,
                "  field Color 255 255 255 255\n  field Position -120.0 -20.0 1.0\n  field Size 32.0 32.0 1.0\n", 0);
    s += Object("Image", "MAINFLASHER_PULSE1", 14, 12,
                "  field Color 255 255 255 128\n  field Position -120.0 -20.0 1.1\n  field Size 40.0 40.0 1.0\n", 0);
    s += Object("Group", "GENERICMESSAGESECONDARY1", 15, 1, "  field Color 255 255 255 255\n");
    s += Text("HEADERSECONDARY1", 16, 15, 0.0f, 120.0f);
    s += Text("SUBHEADERSECONDARY_1", 17, 15, 0.0f, 140.0f);
    // The race information in the top left corner (below the top eighth, the
    // sky the race pictures are checked for) over its solid quad: two
    // progress lines (header, left and right value) and three scores (header, value).
    s += Object("Group", "RACEINFORMATIONGROUP", 20, 1, "  field Color 255 255 255 255\n");
    s += Object("Image", "RACEINFO_QUAD", 21, 20,
                "  field Color " + Colour(kHudRaceInfoQuadColour, 255) +
                    "\n  field Position -235.0 -124.0 1.0\n  field Size 150.0 110.0 1.0\n",
                0);
    s += Object("Group", "PRIMARY_PROGRESS", 22, 20, "  field Color 255 255 255 255\n");
    s += Text("PRIMARY_PROGRESS_HEADER", 23, 22, -270.0f, -160.0f);
    s += Text("PRIMARY_PROGRESS_LEFT_STRING", 24, 22, -200.0f, -160.0f);
    s += Text("PRIMARY_PROGRESS_RIGHT_STRING", 25, 22, -165.0f, -160.0f);
    // The right value's unit: "laps" for lap races, "percent" for the others.
    s += ColourScript("laps", 0xFFFFFF, 255) + ColourScript("percent", 0xFFFFFF, 255);
    s += Object("Group", "SECONDARY_PROGRESS", 26, 20, "  field Color 255 255 255 255\n");
    s += Text("SECONDARY_PROGRESS_HEADER", 27, 26, -270.0f, -140.0f);
    s += Text("SECONDARY_PROGRESS_LEFT_STRING", 28, 26, -200.0f, -140.0f);
    s += Text("SECONDARY_PROGRESS_RIGHT_STRING", 29, 26, -165.0f, -140.0f);
    s += Object("Group", "PRIMARY_SCORE", 30, 20, "  field Color 255 255 255 255\n");
    s += Text("PRIMARY_SCORE_HEADER", 31, 30, -270.0f, -115.0f);
    s += Text("PRIMARY_SCORE_STRING", 32, 30, -185.0f, -115.0f);
    s += ColourScript("INIT", 0xFFFFFF, 255);
    s += Object("Group", "SECONDARY_SCORE", 33, 20, "  field Color 255 255 255 255\n");
    s += Text("SECONDARY_SCORE_HEADER", 34, 33, -270.0f, -95.0f);
    s += Text("SECONDARY_SCORE_STRING", 35, 33, -185.0f, -95.0f);
    s += Object("Group", "TERTIARY_SCORE", 36, 20, "  field Color 255 255 255 255\n");
    s += Text("TERTIARY_SCORE_HEADER", 37, 36, -270.0f, -75.0f);
    s += Text("TERTIARY_SCORE_STRING", 38, 36, -185.0f, -75.0f);
    // The position in the top right corner: "CURRENT_POSITION" of "TOTAL_POSITION".
    s += Object("Group", "POSITIONGROUP", 40, 1, "  field Color 255 255 255 255\n");
    s += Object("Image", "POSITION_QUAD", 41, 40,
                "  field Color " + Colour(kHudPositionQuadColour, 255) +
                    "\n  field Position 250.0 -150.0 1.0\n  field Size 100.0 44.0 1.0\n",
                0);
    s += Text("CURRENT_POSITION", 42, 40, 230.0f, -150.0f);
    s += Object("Image", "POSITION_SEPARATOR", 43, 40,
                "  field Color 255 255 255 255\n  field Position 250.0 -150.0 0.9\n  field Size 3.0 24.0 1.0\n", 0);
    s += Text("TOTAL_POSITION", 44, 40, 270.0f, -150.0f);
    return s;
}

std::string FngNISFlasherDescription() {
    const char* name = "HUD_NISFlashers.fng";
    std::string s = std::string("package \"") + name + "\" \"" + name + "\"\ntypes auto\n";
    s += std::string("resource 0 \"") + kHudSolidTexture + "\" 1 0\n";
    s += "resource 1 \"FONT_ZQF_BODY\" 2 0\n";
    s += Object("Group", "NIS_FLASHERS", 1, 0, "  field Color 255 255 255 255\n");
    // Each flasher's group: hidden until SHOW, gone again on HIDE.
    int guid = 2;
    auto group = [&](const char* groupName, const std::vector<const char*>& texts, float y) {
        const int id = guid++;
        std::string g = Object("Group", groupName, id, 1, "  field Color 255 255 255 0\n");
        g += ColourScript("SHOW", 0xFFFFFF, 255) + ColourScript("HIDE", 0xFFFFFF, 0);
        float line = y;
        for (const char* text : texts) {
            g += Text(text, guid++, id, 0.0f, line);
            g += ColourScript("SHOW", 0xFFFFFF, 255) + ColourScript("HIDE", 0xFFFFFF, 0);
            line += 20.0f;
        }
        return g;
    };
    s += group("PRE_STAGING_GROUP", {"PRE_STAGING_TEXT"}, -60.0f);
    s += group("PRE_STAGING_GROUP_P2", {"PRE_STAGING_TEXT_P2"}, 60.0f);
    s += group("POST_STAGING_GROUP", {"POST_STAGING", "POST_STAGING_SHADOW", "POST_STAGING_P2", "POST_STAGING_2P2"}, -60.0f);
    s += group("CRASH_GROUP", {"CRASH_1", "CRASH_2", "CRASH_3", "CRASH_4"}, -60.0f);
    s += group("INTRO_GROUP", {"INTRO_RACER_NAME", "HORSEPOWER", "INTRO_TARGET_CAPTION", "INTRO_TARGET"}, 60.0f);
    s += group("MATCHUP_GROUP", {"MATCHUP_HEAT", "MATCHUP_NAME_1", "MATCHUP_CAR_1", "MATCHUP_NAME_2", "MATCHUP_CAR_2"}, 40.0f);
    s += group("OUTRO_GROUP", {"OUTRO_CAPTION", "OUTRO_RESULT"}, -60.0f);
    return s;
}

} // namespace kltools
