// The HUD package description: the groups and objects the HUD and its built
// elements find by name, laid out in the 640 x 480 space around the centre.
#include "tools/fng/fng_hud_packages.h"

#include "tools/fng/fng_writer.h"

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

// As Object, for an object the game knows only by its name hash.
std::string HashObject(const char* kind, unsigned hash, int guid, int parent, const std::string& fields,
                       int resource = 0xFFFF) {
    std::string out = FngFormat("object %s #0x%08X\n  OP %d 0x%08X 0 %d\n", kind, hash, guid, hash, resource);
    if (parent > 0) out += "  PA " + std::to_string(parent) + "\n";
    return out + fields;
}

std::string Quad(const char* name, int guid, int parent, unsigned rgb, float x, float y, float w, float h) {
    return Object("Image", name, guid, parent,
                  FngFormat("  field Color %s\n  field Position %.1f %.1f 1.0\n  field Size %.1f %.1f 1.0\n",
                            Colour(rgb, 255).c_str(), double(x), double(y), double(w), double(h)),
                  0);
}

// A script of the given length (ms) that sets the alpha at once and holds it, chained when next is given.
std::string FadeScript(const char* name, int ms, int toAlpha, const char* next = nullptr) {
    std::string s = FngFormat("script \"%s\"\n  Sh hash:\"%s\" %d 0 1\n", name, name, ms);
    if (next) s += FngFormat("  Sc hash:\"%s\"\n", next);
    return s + FngFormat("track Color 0 %d\n  Kd 0 255 255 255 %d\n", ms, toAlpha);
}

// The racer lists, the drift panel and the minimap, at their own object numbers (from 2000).
std::string RaceListsDriftAndMinimap() {
    std::string s;
    // The full list: twelve rows of position, name (or score) and voice icon, then the target-time line.
    s += Object("Group", "LEADERBOARDGROUP", 2000, 1, "  field Color 255 255 255 0\n");
    s += ColourScript("HIDE", 0xFFFFFF, 0) + FadeScript("FADEIN", 250, 255) + FadeScript("FADEOUT", 250, 0);
    s += Object("Group", "LBBACKING_BOTTOM", 2001, 2000, "  field Color 255 255 255 255\n  field Size 1.0 1.0 1.0\n");
    for (int n = 1; n <= 13; ++n)
        s += FngFormat("script \"POS%d\"\n  Sh hash:\"POS%d\" 1 0 1\ntrack Size 0 1\n  Tb 0 1.0 %.4f 1.0\n", n, n,
                       double(n) / 13.0);
    // Translucent: it lies under the rows.
    s += Object("Image", "LB_BACKING_QUAD", 2002, 2001,
                "  field Color " + Colour(kHudBoardBackingColour, 80) +
                    "\n  field Position -240.0 -110.0 1.9\n  field Size 150.0 234.0 1.0\n",
                0);
    for (int i = 1; i <= 12; ++i) {
        const int g = 2010 + i * 5;
        const float y = -218.0f + float(i - 1) * 18.0f;
        s += Object("Group", FngFormat("RACER_%d", i).c_str(), g, 2000, "  field Color 255 255 255 255\n");
        s += FadeScript("LEAVE", 150, 0, "APPEAR") + FadeScript("APPEAR", 150, 255);
        s += Text(FngFormat("POSITION_%d", i).c_str(), g + 1, g, -300.0f, y);
        s += Text(FngFormat("RACER_POSITION_%d", i).c_str(), g + 2, g, -230.0f, y);
        s += Quad(FngFormat("VOIP_ICON_RACER_%d", i).c_str(), g + 3, g, 0xFFFFFF, -180.0f, y, 8.0f, 8.0f);
        s += ColourScript("VOIP_UNAVAILABLE", 0xFFFFFF, 0);
    }
    s += Quad("BASEPOLY_6", 2080, 2000, kHudBoardBackingColour, -240.0f, 20.0f, 150.0f, 18.0f);
    s += Text("RACER_POSITION_13", 2081, 2000, -270.0f, 20.0f);
    s += Text("RACER_POSITION_14", 2082, 2000, -200.0f, 20.0f);
    // The compact list: four rows of position, name, score and voice icon.
    s += Object("Group", "LEADERBOARD4UPGROUP", 2100, 1, "  field Color 255 255 255 0\n");
    s += ColourScript("HIDE", 0xFFFFFF, 0) + FadeScript("FADEIN", 250, 255) + FadeScript("FADEOUT", 250, 0);
    for (int b = 0; b < 2; ++b) {
        const int g = 2101 + b;
        s += b == 0 ? Object("Group", "LBBACKING_BOTTOM_4UP", g, 2100, "  field Color 255 255 255 255\n")
                    : HashObject("Group", kHudBoardSecondBacking, g, 2100, "  field Color 255 255 255 255\n");
        s += ColourScript("HIDE", 0xFFFFFF, 0);
        for (int n = 1; n <= 4; ++n)
            s += FngFormat("script \"POS%d\"\n  Sh hash:\"POS%d\" 1 0 1\ntrack Color 0 1\n  Kd 0 255 255 255 255\n", n, n);
    }
    for (int i = 1; i <= 4; ++i) {
        const int g = 2105 + i * 6;
        const float y = -218.0f + float(i - 1) * 18.0f;
        s += Object("Group", FngFormat("RACER_4UP_%d", i).c_str(), g, 2100, "  field Color 255 255 255 255\n");
        s += Text(FngFormat("POSITION_4UP_%d", i).c_str(), g + 1, g, 170.0f, y);
        s += Text(FngFormat("RACER_POSITION_4UP_%d", i).c_str(), g + 2, g, 220.0f, y);
        s += Text(FngFormat("RACER_SCORE_4UP_%d", i).c_str(), g + 3, g, 280.0f, y);
        s += Quad(FngFormat("VOIP_ICON_RACER_4UP_%d", i).c_str(), g + 4, g, 0xFFFFFF, 150.0f, y, 8.0f, 8.0f);
    }
    s += Text("RACER_POSITION_15", 2140, 2100, 220.0f, -140.0f);
    s += Text("RACER_POSITION_16", 2141, 2100, 280.0f, -140.0f);
    // The drift panel: multiplier, header, banner, meter, angle and partner distance.
    s += Object("Group", "X_MULTIPLIER_FLASHER", 2200, 1, "  field Color 255 255 255 0\n");
    s += FadeScript("APPEAR", 200, 255) + FadeScript("WIN_LEAVE", 400, 0) + FadeScript("LOSE_LEAVE", 200, 0);
    s += Text("MULTIPLIER1", 2201, 2200, 200.0f, -60.0f);
    s += Object("Group", "HEADERSECONDARY_DRIFT", 2202, 1, "  field Color 255 255 255 0\n");
    s += FadeScript("APPEAR", 200, 255) + ColourScript("HIDE", 0xFFFFFF, 0);
    s += Text("HEADERSECONDARY_DRIFT1", 2203, 2202, 200.0f, -80.0f);
    s += Text("HEADERSECONDARY_DRIFT2", 2204, 1, 0.0f, -140.0f);
    s += FadeScript("ZOOMINBLUE", 500, 255, "PULSEYELLOW") + FadeScript("PULSEYELLOW", 1500, 128) +
         FadeScript("LEAVE", 250, 0);
    s += Object("Group", "DRIFT_METER", 2205, 1, "  field Color 255 255 255 255\n");
    s += Object("MultiImage", "DRIFT_METER_COLOR", 2206, 2205,
                "  field Color 255 255 255 255\n  field Position 0.0 200.0 1.0\n  field Size 200.0 16.0 1.0\n", 0);
    const unsigned zones[] = {0xE02020, 0xF08020, 0xF0E020, 0x20E040, 0x2080F0};
    const char* zoneNames[] = {"RED_ZONE", "ORANGE_ZONE", "YELLOW_ZONE", "GREEN_ZONE", "BLUE_ZONE"};
    for (int z = 0; z < 5; ++z) s += ColourScript(zoneNames[z], zones[z], 255);
    s += Object("Group", "DRIFT_ANGLE_GROUP", 2207, 1, "  field Color 255 255 255 255\n");
    s += Text("DRIFT_ANGLE", 2208, 2207, -60.0f, 180.0f);
    s += Object("Group", "DRIFT_DIST_TO_FRIEND_GROUP", 2209, 1, "  field Color 255 255 255 255\n");
    s += Text("DRIFT_DIST_TO_FRIEND", 2210, 2209, 60.0f, 180.0f);
    // The minimap: its base (the map texture arrives at run time), the
    // templates of the car and checkpoint icons, the arrow, the finish
    // image and the three colour swatches.
    s += Object("Group", "MINIMAP_MASTER_GROUP", 2300, 1, "  field Color 255 255 255 255\n");
    s += Object("Image", "MINIMAP_BASE", 2301, 2300,
                FngFormat("  field Color 255 255 255 255\n  field Position %.1f %.1f 1.5\n  field Size %.1f %.1f 1.0\n",
                          double(kHudMinimapCentreX), double(kHudMinimapCentreY), double(kHudMinimapSize),
                          double(kHudMinimapSize)),
                0);
    s += ColourScript("SHOW", 0xFFFFFF, 255);
    s += HashObject("Image", kHudMinimapCarTemplate, 2302, 2300,
                    "  field Color 255 255 255 255\n  field Position 0.0 0.0 1.2\n  field Size 6.0 6.0 1.0\n", 0);
    s += Object("Image", "MINIMAP_ICON_CHECKPOINT", 2303, 2300,
                "  field Color 255 255 0 255\n  field Position 0.0 0.0 1.3\n  field Size 5.0 5.0 1.0\n", 0);
    s += HashObject("Image", kHudMinimapPlayerArrow, 2304, 2300,
                    "  field Color 0 255 255 255\n  field Position 0.0 0.0 1.1\n  field Size 8.0 8.0 1.0\n", 0);
    s += HashObject("Image", kHudMinimapFinish, 2305, 2300,
                    "  field Color 255 255 255 255\n  field Position 0.0 0.0 1.25\n  field Size 7.0 7.0 1.0\n", 0);
    const unsigned swatches[] = {kHudMinimapFinishedSwatch, kHudMinimapHumanSwatch, kHudMinimapOtherClassSwatch};
    const char* swatchColours[] = {"128 128 128 255", "0 200 255 255", "255 64 64 255"};
    for (int i = 0; i < 3; ++i)
        s += HashObject("Image", swatches[i], 2306 + i, 2300,
                        std::string("  field Color ") + swatchColours[i] +
                            "\n  field Position 0.0 0.0 1.0\n  field Size 1.0 1.0 1.0\n",
                        0);
    return s;
}

// The turn arrow, the sector bar, the wrong-way warning and the debug lines,
// at their own object numbers (from 3000).
std::string TurnSectorsWrongWayAndDebug() {
    std::string s;
    // The arrow: hidden until a fade-in, its inner image tinted by the turn's level.
    s += Object("Group", "TURN_INDICATOR_GROUP", 3000, 1, "  field Color 255 255 255 255\n");
    s += HashObject("Group", kHudTurnArrowObject, 3001, 3000, "  field Color 255 255 255 0\n");
    s += ColourScript("HIDE", 0xFFFFFF, 0) + FadeScript("LEFT_FADEIN", 250, 255) + FadeScript("RIGHT_FADEIN", 250, 255) +
         FadeScript("LEFT_FADEOUT", 250, 0) + FadeScript("RIGHT_FADEOUT", 250, 0);
    s += Quad("TURN_INDICATOR_INNER", 3002, 3001, 0xFFFFFF, 0.0f, -60.0f, 40.0f, 40.0f);
    s += ColourScript("GREEN", 0x20E040, 255) + ColourScript("YELLOW", 0xF0E020, 255) + ColourScript("RED", 0xE02020, 255);
    s += Quad("TURN_INDICATOR_OUTER", 3003, 3001, 0xFFFFFF, 0.0f, -60.0f, 48.0f, 48.0f);
    // The sector bar: the backing whose width the marker moves across, four
    // tiles in their owners' colours with their texts, and the marker.
    s += Object("Group", "SECTORSHOOTOUT", 3100, 1, "  field Color 255 255 255 255\n");
    s += Object("Image", "BACKING_TINT", 3101, 3100,
                FngFormat("  field Color %s\n  field Position 0.0 -165.0 1.6\n  field Size %.1f 18.0 1.0\n",
                          Colour(kHudBoardBackingColour, 160).c_str(), double(kHudSectorBarWidth)),
                0);
    for (int i = 1; i <= 4; ++i) {
        const int g = 3100 + i * 4;
        const float x = -kHudSectorBarWidth * 0.5f + kHudSectorBarWidth * (float(i) - 0.5f) / 4.0f;
        s += Object("Group", FngFormat("SS_ANIM_GROUP_%d", i).c_str(), g, 3100, "  field Color 255 255 255 255\n");
        s += FadeScript("LEAVE", 150, 0, "APPEAR") + FadeScript("APPEAR", 150, 255);
        s += Quad(FngFormat("SECTOR%d", i).c_str(), g + 1, g, 0x808080, x, -165.0f, kHudSectorBarWidth / 4.0f - 2.0f, 16.0f);
        for (unsigned tint : {kHudSectorOwnScript, kHudSectorOtherScript})
            s += FngFormat("script\n  Sh 0x%08X 1 0 1\ntrack Color 0 1\n  Kd 0 %s\n", tint,
                           Colour(tint == kHudSectorOwnScript ? 0x2080F0 : 0xE04020, 255).c_str());
        s += Text(FngFormat("SECTORTEXT%d", i).c_str(), g + 2, g, x, -165.0f);
        s += ColourScript("NORMAL", 0xFFFFFF, 255) + ColourScript("CURRENT_POSITION", 0xF0E020, 255);
    }
    s += Quad("POSITION_MARKER", 3130, 3100, 0xFFFFFF, 0.0f, -165.0f, 3.0f, 24.0f);
    // The wrong-way warning: its solid quad hidden until SHOW, half seen once dimmed.
    s += Object("Group", "WRONGWAY_CONTROLLER", 3200, 1, "  field Color 255 255 255 0\n");
    s += ColourScript("HIDE", 0xFFFFFF, 0) + ColourScript("SHOW", 0xFFFFFF, 255) + ColourScript("DIM", 0xFFFFFF, 110);
    // Low on the screen, below the car (whose paint it is not to be taken for).
    s += Quad("WRONGWAY_QUAD", 3201, 3200, kHudWrongWayQuadColour, 0.0f, 170.0f, 160.0f, 36.0f);
    // Ten lines of development text down the left side.
    s += Object("Group", "GAMEPLAY_DEBUG_GROUP", 3300, 1, "  field Color 255 255 255 255\n");
    for (int i = 1; i <= 10; ++i)
        s += Text(FngFormat("DEBUG_TEXT_%d", i).c_str(), 3300 + i, 3300, -250.0f, 20.0f + float(i - 1) * 14.0f);
    return s;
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
    // The hurry message's looping pulses, slow and fast.
    s += FadeScript("PULSEBLUE", 1000, 255) + FadeScript("PULSERED", 500, 255);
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
    s += RaceListsDriftAndMinimap();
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
    s += TurnSectorsWrongWayAndDebug();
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
