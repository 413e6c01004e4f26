// The HUD package description: the groups and objects the HUD and its built
// elements find by name, laid out in the 640 x 480 space around the centre.
#include "tools/fng/fng_hud_packages.h"

#include "tools/fng/fng_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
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
std::string HudColourScript(const char* name, unsigned rgb, int alpha) {
    return std::string("script \"") + name + "\"\n  Sh hash:\"" + name + "\" 1 0 1\ntrack Color 0 1\n  Kd 0 " +
           Colour(rgb, alpha) + "\n";
}

std::string HudObject(const char* kind, const char* name, int guid, int parent, const std::string& fields,
                   int resource = 0xFFFF) {
    char s[256];
    std::snprintf(s, sizeof s, "object %s \"%s\"\n  OP %d hash:\"%s\" 0 %d\n", kind, name, guid, name, resource);
    std::string out = s;
    if (parent > 0) out += "  PA " + std::to_string(parent) + "\n";
    return out + fields;
}

// Justification bits: 0x1 centred across, 0x2 right-aligned, 0x4 centred down (0x5: centred on the point).
std::string Text(const char* name, int guid, int parent, float x, float y, unsigned justify = 0x5) {
    char f[160];
    std::snprintf(f, sizeof f, "  field Color 255 255 255 255\n  field Position %.1f %.1f 0.5\n  St L\"\"\n  Sb 96\n  Sj 0x%X\n",
                  double(x), double(y), justify);
    return HudObject("String", name, guid, parent, f, 1);
}

// As Object, for an object the game knows only by its name hash.
std::string HashObject(const char* kind, unsigned hash, int guid, int parent, const std::string& fields,
                       int resource = 0xFFFF) {
    std::string out = FngFormat("object %s #0x%08X\n  OP %d 0x%08X 0 %d\n", kind, hash, guid, hash, resource);
    if (parent > 0) out += "  PA " + std::to_string(parent) + "\n";
    return out + fields;
}

std::string Quad(const char* name, int guid, int parent, unsigned rgb, float x, float y, float w, float h) {
    return HudObject("Image", name, guid, parent,
                  FngFormat("  field Color %s\n  field Position %.1f %.1f 1.0\n  field Size %.1f %.1f 1.0\n",
                            Colour(rgb, 255).c_str(), double(x), double(y), double(w), double(h)),
                  0);
}

// The styles gameplay, the HUD and the race scripts show their messages in.
// Each one fades the panel in, holds it and fades it out, so a message's
// script ends with the panel hidden again and the panel frees its record.
std::string MessageStyleScripts() {
    static const unsigned kStyles[] = {
        0xA2B7D07Cu, // "ZOOMINWHITE": race information and false starts
        0xC83CE988u, // the hurry-up timer's looping message
        0x81227A7Au, 0x816D25B5u, // the two level messages
        0xFE276C77u, 0x9BDDDB6Bu, // a checkpoint; a sector record missed
        0x9847B3E3u, // the scripts' extended flasher
    };
    // By name, with the tint the name promises: the split times (red when a car is ahead of
    // the player, green when the player leads), the staging messages, the crew's prompt.
    static const struct {
        const char* mName;
        unsigned mTint;
    } kNamedStyles[] = {{"ZOOMIN", 0xFFFFFF},        {"SECTORPOINTS", 0xFFFFFF}, {"SECTORPOINTS_WIDE", 0xFFFFFF},
                        {"REDGREEN", 0xFF6060},      {"GREENRED", 0x60FF60},     {"FADEINYELLOW", 0xFFE640},
                        {"PULSETUTORIAL", 0xFFFFFF}};
    auto track = [](unsigned tint) {
        const std::string c = FngFormat("%u %u %u", tint >> 16, (tint >> 8) & 0xFF, tint & 0xFF);
        return FngFormat("track Color 0 2000\n  Kd 0 %s 0 150 %s 255 1700 %s 255 2000 %s 0\n", c.c_str(), c.c_str(),
                         c.c_str(), c.c_str());
    };
    std::string s = HudColourScript("HIDE", 0xFFFFFF, 0);
    for (unsigned style : kStyles) s += FngFormat("script\n  Sh 0x%08X 2000 0 1\n", style) + track(0xFFFFFF);
    for (const auto& style : kNamedStyles)
        s += FngFormat("script \"%s\"\n  Sh hash:\"%s\" 2000 0 1\n", style.mName, style.mName) + track(style.mTint);
    return s;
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
    // The full list, in the left column between the race information above
    // and the rev ring below: the target-time line on top, then twelve rows
    // of position, name (or score) and voice icon, 15 units apart (the
    // sample races' six racers fill the band; more would reach the ring).
    // Wider than the race information: the target line's label and a time of minutes need the room.
    constexpr float kListTop = -64.0f, kLine = 15.0f, kLeft = -305.0f, kRight = -140.0f;
    auto lineY = [&](int line) { return kListTop + kLine * (float(line) + 0.5f); }; // line 0: the target time
    s += HudObject("Group", "LEADERBOARDGROUP", 2000, 1, "  field Color 255 255 255 0\n");
    s += HudColourScript("HIDE", 0xFFFFFF, 0) + FadeScript("FADEIN", 250, 255) + FadeScript("FADEOUT", 250, 0);
    // The backing hangs from the list's top edge, so "POS<n>" (n/13 of its
    // height) covers the first n lines: the target line and the racers.
    s += HudObject("Group", "LBBACKING_BOTTOM", 2001, 2000,
                FngFormat("  field Color 255 255 255 255\n  field Position %.1f %.1f 0.0\n  field Size 1.0 1.0 1.0\n",
                          double((kLeft + kRight) * 0.5f - 2.5f), double(kListTop)));
    for (int n = 1; n <= 13; ++n)
        s += FngFormat("script \"POS%d\"\n  Sh hash:\"POS%d\" 1 0 1\ntrack Size 0 1\n  Tb 0 1.0 %.4f 1.0\n", n, n,
                       double(n) / 13.0);
    s += HudObject("Image", "LB_BACKING_QUAD", 2002, 2001,
                "  field Color " + Colour(kHudBoardBackingColour, 255) +
                    FngFormat("\n  field Position 0.0 %.1f 1.9\n  field Size %.1f %.1f 1.0\n", double(6.5f * kLine),
                              double(kRight - kLeft + 15.0f), double(13.0f * kLine)),
                0);
    // The rows: white, the player's own in yellow; the voice icon only online.
    const std::string rowColours = FngFormat("script\n  Sh 0x%08X 1 0 1\ntrack Color 0 1\n  Kd 0 255 255 255 255\n",
                                             kHudBoardNormalScript) +
                                   FngFormat("script\n  Sh 0x%08X 1 0 1\ntrack Color 0 1\n  Kd 0 64 230 255 255\n",
                                             kHudBoardPlayerScript);
    for (int i = 1; i <= 12; ++i) {
        const int g = 2010 + i * 5;
        const float y = lineY(i);
        s += HudObject("Group", FngFormat("RACER_%d", i).c_str(), g, 2000, "  field Color 255 255 255 255\n");
        s += FadeScript("LEAVE", 150, 0, "APPEAR") + FadeScript("APPEAR", 150, 255);
        s += Text(FngFormat("POSITION_%d", i).c_str(), g + 1, g, kLeft, y, 0x4) + rowColours;
        s += Text(FngFormat("RACER_POSITION_%d", i).c_str(), g + 2, g, kLeft + 22.0f, y, 0x4) + rowColours;
        s += Quad(FngFormat("VOIP_ICON_RACER_%d", i).c_str(), g + 3, g, 0xFFFFFF, kRight - 4.0f, y, 8.0f, 8.0f);
        s += HudColourScript("VOIP_UNAVAILABLE", 0xFFFFFF, 0);
        s += FngFormat("script\n  Sh 0x%08X 1 0 1\ntrack Color 0 1\n  Kd 0 255 255 255 0\n", kHudBoardVoipHideScript);
    }
    // The target-time line: its label left, the time right, green ahead and red behind.
    const std::string aheadBehind = HudColourScript("AHEAD", 0x40E060, 255) + HudColourScript("BEHIND", 0xFF5040, 255);
    s += Quad("BASEPOLY_6", 2080, 2000, kHudBoardBackingColour, (kLeft + kRight) * 0.5f - 2.5f, lineY(0),
              kRight - kLeft + 15.0f, kLine);
    // The label at two thirds of the text size, so a long one leaves the time its room.
    std::string label = Text("RACER_POSITION_13", 2081, 2000, kLeft, lineY(0), 0x4);
    label.insert(label.find("  St "), "  field Size 0.66 0.66 1.0\n");
    s += label + aheadBehind;
    s += Text("RACER_POSITION_14", 2082, 2000, kRight, lineY(0), 0x6) + aheadBehind;
    // The compact list: four rows of position, name, score and voice icon.
    s += HudObject("Group", "LEADERBOARD4UPGROUP", 2100, 1, "  field Color 255 255 255 0\n");
    s += HudColourScript("HIDE", 0xFFFFFF, 0) + FadeScript("FADEIN", 250, 255) + FadeScript("FADEOUT", 250, 0);
    for (int b = 0; b < 2; ++b) {
        const int g = 2101 + b;
        s += b == 0 ? HudObject("Group", "LBBACKING_BOTTOM_4UP", g, 2100, "  field Color 255 255 255 255\n")
                    : HashObject("Group", kHudBoardSecondBacking, g, 2100, "  field Color 255 255 255 255\n");
        s += HudColourScript("HIDE", 0xFFFFFF, 0);
        for (int n = 1; n <= 4; ++n)
            s += FngFormat("script \"POS%d\"\n  Sh hash:\"POS%d\" 1 0 1\ntrack Color 0 1\n  Kd 0 255 255 255 255\n", n, n);
    }
    for (int i = 1; i <= 4; ++i) {
        const int g = 2105 + i * 6;
        const float y = -218.0f + float(i - 1) * 18.0f;
        s += HudObject("Group", FngFormat("RACER_4UP_%d", i).c_str(), g, 2100, "  field Color 255 255 255 255\n");
        s += Text(FngFormat("POSITION_4UP_%d", i).c_str(), g + 1, g, 170.0f, y);
        s += Text(FngFormat("RACER_POSITION_4UP_%d", i).c_str(), g + 2, g, 220.0f, y);
        s += Text(FngFormat("RACER_SCORE_4UP_%d", i).c_str(), g + 3, g, 280.0f, y);
        s += Quad(FngFormat("VOIP_ICON_RACER_4UP_%d", i).c_str(), g + 4, g, 0xFFFFFF, 150.0f, y, 8.0f, 8.0f);
    }
    s += Text("RACER_POSITION_15", 2140, 2100, 220.0f, -140.0f);
    s += Text("RACER_POSITION_16", 2141, 2100, 280.0f, -140.0f);
    // The drift panel: multiplier, header, banner, meter, angle and partner distance.
    s += HudObject("Group", "X_MULTIPLIER_FLASHER", 2200, 1, "  field Color 255 255 255 0\n");
    s += FadeScript("APPEAR", 200, 255) + FadeScript("WIN_LEAVE", 400, 0) + FadeScript("LOSE_LEAVE", 200, 0);
    s += Text("MULTIPLIER1", 2201, 2200, 200.0f, -60.0f);
    s += HudObject("Group", "HEADERSECONDARY_DRIFT", 2202, 1, "  field Color 255 255 255 0\n");
    s += FadeScript("APPEAR", 200, 255) + HudColourScript("HIDE", 0xFFFFFF, 0);
    s += Text("HEADERSECONDARY_DRIFT1", 2203, 2202, 200.0f, -80.0f);
    // The perfect-entry banner: hidden until it zooms in, then it pulses until it leaves.
    s += HudObject("String", "HEADERSECONDARY_DRIFT2", 2204, 1,
                "  field Color 255 255 255 0\n  field Position 0.0 -140.0 0.5\n  St L\"\"\n  Sb 96\n  Sj 0x5\n", 1);
    s += "script \"ZOOMINBLUE\"\n  Sh hash:\"ZOOMINBLUE\" 600 0 1\n  Sc hash:\"PULSEYELLOW\"\n"
         "track Color 0 600\n  Kd 0 96 160 255 0 600 96 160 255 255\n";
    s += FngFormat("script \"PULSEYELLOW\"\n  Sh hash:\"PULSEYELLOW\" 1 0 1\ntrack Color 0 1\n  Kd 0 255 230 64 255\n");
    s += FadeScript("LEAVE", 250, 0) + HudColourScript("HIDE", 0xFFFFFF, 0);
    s += FadeScript("ZOOMINBLUE", 500, 255, "PULSEYELLOW") + FadeScript("PULSEYELLOW", 1500, 128) +
         FadeScript("LEAVE", 250, 0);
    s += HudObject("Group", "DRIFT_METER", 2205, 1, "  field Color 255 255 255 255\n");
    s += HudObject("MultiImage", "DRIFT_METER_COLOR", 2206, 2205,
                "  field Color 255 255 255 255\n  field Position 0.0 200.0 1.0\n  field Size 200.0 16.0 1.0\n", 0);
    const unsigned zones[] = {0xE02020, 0xF08020, 0xF0E020, 0x20E040, 0x2080F0};
    const char* zoneNames[] = {"RED_ZONE", "ORANGE_ZONE", "YELLOW_ZONE", "GREEN_ZONE", "BLUE_ZONE"};
    for (int z = 0; z < 5; ++z) s += HudColourScript(zoneNames[z], zones[z], 255);
    s += HudObject("Group", "DRIFT_ANGLE_GROUP", 2207, 1, "  field Color 255 255 255 255\n");
    s += Text("DRIFT_ANGLE", 2208, 2207, -60.0f, 180.0f);
    s += HudObject("Group", "DRIFT_DIST_TO_FRIEND_GROUP", 2209, 1, "  field Color 255 255 255 255\n");
    s += Text("DRIFT_DIST_TO_FRIEND", 2210, 2209, 60.0f, 180.0f);
    // The minimap: its base (the map texture arrives at run time), the
    // templates of the car and checkpoint icons, the arrow, the finish
    // image and the three colour swatches.
    s += HudObject("Group", "MINIMAP_MASTER_GROUP", 2300, 1, "  field Color 255 255 255 255\n");
    s += HudObject("Image", "MINIMAP_BASE", 2301, 2300,
                FngFormat("  field Color 255 255 255 255\n  field Position %.1f %.1f 1.5\n  field Size %.1f %.1f 1.0\n",
                          double(kHudMinimapCentreX), double(kHudMinimapCentreY), double(kHudMinimapSize),
                          double(kHudMinimapSize)),
                0);
    s += HudColourScript("SHOW", 0xFFFFFF, 255);
    s += HashObject("Image", kHudMinimapCarTemplate, 2302, 2300,
                    "  field Color 255 255 255 255\n  field Position 0.0 0.0 1.2\n  field Size 6.0 6.0 1.0\n", 0);
    s += HudObject("Image", "MINIMAP_ICON_CHECKPOINT", 2303, 2300,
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

constexpr float kRingX = -220.0f, kRingY = 150.0f, kRingRadius = 70.0f;

// The car gauges, at their own object numbers (from 6000): the rev ring
// with its gear, speed, unit, lights, shift zone and ready banner, the drag
// staging meter, the drag statistics, the nitrous bar (a dial in the drag
// HUD), the boost pieces and the wheel.
std::string CarGauges(bool drag) {
    std::string s;
    auto pieceScripts = [] {
        std::string p = HudColourScript("ACTIVE", kHudRevPieceLitColour, 255) + HudColourScript("INACTIVE", kHudRevPieceUnlitColour, 255);
        p += HudColourScript("ACTIVE GREEN", kHudRevPieceGreenLit, 255) + HudColourScript("INACTIVE GREEN", kHudRevPieceGreenUnlit, 255);
        p += HudColourScript("ACTIVE RED", kHudRevPieceRedLit, 255) + HudColourScript("INACTIVE RED", kHudRevPieceRedUnlit, 255);
        return p + HudColourScript("OFF", 0x000000, 0);
    };
    // The rev ring in the lower left, the first 41 pieces shown unlit, the
    // rest hidden until a long ring lights them.
    s += HudObject("Group", "MAIN_TAC_GAUGE", 6000, 1, "  field Color 255 255 255 255\n");
    for (int i = 0; i < 55; ++i) {
        float x = 0.0f, y = 0.0f;
        HudRevPieceCentre(i, x, y);
        s += HudObject("Image", FngFormat("REVPIECE_%d", i + 1).c_str(), 6001 + i, 6000,
                    FngFormat("  field Color %s\n  field Position %.1f %.1f 1.0\n  field Size 5.0 5.0 1.0\n",
                              Colour(kHudRevPieceUnlitColour, i < 41 ? 255 : 0).c_str(), double(x), double(y)),
                    0);
        s += pieceScripts();
    }
    s += Text("GEAR_GROUP", 6060, 6000, kRingX, kRingY - 10.0f);
    s += Text("RIRED_TEXT", 6061, 6000, kRingX, kRingY + 15.0f);
    s += Text("KMH_GROUP", 6062, 6000, kRingX, kRingY + 35.0f);
    const char* lights[] = {"DRIVERASSIST_LIGHT_ABS", "DRIVERASSIST_LIGHT_ESC", "DRIVERASSIST_LIGHT_TC"};
    for (int i = 0; i < 3; ++i) {
        s += Quad(lights[i], 6063 + i, 6000, 0x404040, kRingX - 30.0f + 30.0f * float(i), kRingY + 78.0f, 8.0f, 8.0f);
        s += HudColourScript("ON", 0xF0A020, 255) + HudColourScript("OFF", 0x404040, 255);
    }
    // The drag races' shift window (the tachometer takes it only in those races).
    // Unseen until its scripts give it a colour: the other races never do.
    s += HudObject("Group", "SHIFT_ZONE_GROUP", 6070, 6000, "  field Color 255 255 255 0\n");
    s += HudColourScript("ACTIVE GREEN", kHudRevPieceGreenLit, 255) + HudColourScript("INACTIVE GREEN", kHudRevPieceGreenUnlit, 255);
    s += HudObject("MultiImage", "SHIFT_ZONE", 6071, 6070,
                FngFormat("  field Color 255 255 255 255\n  field Position %.1f %.1f 1.2\n  field Size 12.0 12.0 1.0\n",
                          double(kRingX), double(kRingY - 40.0f)),
                0);
    // The drag start's ready banner, hidden until SHOW, gone again 1.5 s later.
    s += HudObject("Group", "READY_GROUP", 6075, 1, "  field Color 255 255 255 0\n");
    s += FadeScript("SHOW", 1500, 255, "HIDE") + HudColourScript("HIDE", 0xFFFFFF, 0);
    s += Text("FONT_ZQF_FX", 6076, 6075, 0.0f, -80.0f);

    // The staging meter: a row of 41 pieces across the lower middle, the
    // window marker above it, the grip bar and its labels below.
    s += HudObject("Group", "DRAGSTAGINGGROUP", 6100, 1, "  field Color 255 255 255 255\n");
    for (int n = 1; n <= 41; ++n) {
        s += Quad(FngFormat("STAGING_REVPIECE_%d", n).c_str(), 6100 + n, 6100, kHudRevPieceUnlitColour,
                  kHudStagingPieceX + float(n - 1) * kHudStagingPieceStep, kHudStagingPieceY, kHudStagingPieceW,
                  kHudStagingPieceH);
        s += pieceScripts();
    }
    s += HudObject("MultiImage", "GRIPWINDOWGROWTH", 6150, 6100,
                FngFormat("  field Color 255 255 255 128\n  field Position 0.0 %.1f 1.3\n  field Size 16.0 16.0 1.0\n",
                          double(kHudStagingPieceY - 22.0f)),
                0);
    s += HashObject("Image", kHudStagingGripBar, 6151, 6100,
                    FngFormat("  field Color 240 160 32 255\n  field Position -100.0 %.1f 1.0\n  field Size 0.0 6.0 1.0\n",
                              double(kHudStagingPieceY + 18.0f)),
                    0);
    s += Text("FONT_ZQF_MENU", 6152, 6100, -140.0f, kHudStagingPieceY + 18.0f);
    s += Text("FONT_ZQF_MENU_1", 6153, 6100, -60.0f, kHudStagingPieceY + 18.0f);
    s += Text("FONT_ZQF_MENU_2", 6154, 6100, -110.0f, kHudStagingPieceY + 18.0f);

    // The drag statistics on the right, hidden until SHOW; each line hidden until its HIGHLIGHT.
    s += HudObject("Group", "GROUP_12", 6200, 1, "  field Color 255 255 255 0\n");
    s += HudColourScript("SHOW", 0xFFFFFF, 255) + HudColourScript("HIDE", 0xFFFFFF, 0);
    for (int i = 1; i <= 6; ++i) {
        const int g = 6200 + i * 3;
        const float y = -100.0f + float(i - 1) * 18.0f;
        s += HudObject("Group", FngFormat("DRAG_STAT_%d", i).c_str(), g, 6200, "  field Color 255 255 255 255\n");
        s += HudColourScript("HIDE", 0xFFFFFF, 0) + FadeScript("HIGHLIGHT", 300, 255);
        s += Text(FngFormat("DRAG_STAT_HEADER_%d", i).c_str(), g + 1, g, 200.0f, y);
        s += Text(FngFormat("DRAG_STAT_VALUE_%d", i).c_str(), g + 2, g, 280.0f, y);
    }

    // Nitrous: the charge bar (a multi-image turned by its pivot in the drag
    // HUD) and the shot count.
    s += HudObject("Group", "NOS_GAUGE", 6300, 1, "  field Color 255 255 255 255\n");
    s += HudObject(drag ? "MultiImage" : "Image", "NOS_CHARGE_BAR", 6301, 6300,
                "  field Color 32 160 240 255\n  field Position -120.0 228.0 1.0\n  field Size 60.0 6.0 1.0\n" +
                    std::string(drag ? "  field Pivot 0.0 90.0 0.0\n" : ""),
                0);
    s += HudColourScript("DIM", 0xA06020, 255) + HudColourScript("GLOW", 0xF0A020, 255) + HudColourScript("EMPTY", 0x404040, 255);
    s += HashObject("String", kHudNitrousCount, 6302, 6300,
                    "  field Color 255 255 255 255\n  field Position -80.0 228.0 0.5\n  St L\"\"\n  Sb 96\n  Sj 0x5\n", 1);
    if (drag) s += HudObject("Group", "NOS_GAUGE_2", 6303, 1, "  field Color 255 255 255 255\n");

    // Boost: 16 pieces in a short column beside the ring.
    s += HudObject("Group", "BOOSTGROUP", 6400, 1, "  field Color 255 255 255 255\n");
    for (int n = 1; n <= 16; ++n) {
        s += Quad(FngFormat("BOOSTPIECE_%d", n).c_str(), 6400 + n, 6400, kHudRevPieceUnlitColour, -130.0f,
                  210.0f - float(n) * 5.0f, 6.0f, 4.0f);
        s += HudColourScript("ACTIVE", kHudRevPieceLitColour, 255) + HudColourScript("INACTIVE", kHudRevPieceUnlitColour, 255);
    }

    // The wheel attachment's picture and its centre mark.
    s += HudObject("Group", "STEERING_WHEEL_GROUP", 6500, 1, "  field Color 255 255 255 255\n");
    s += Quad("HUD_WII_STEERING_WHEEL", 6501, 6500, 0xC0C0C0, 0.0f, 200.0f, 24.0f, 24.0f);
    s += HudColourScript("INIT", 0xC0C0C0, 255) + HudColourScript("OUT_OF_RANGE", 0xC0C0C0, 64);
    s += Quad("HIGHLIGHT_BAR_ARROWHEAD", 6502, 1, 0xF0F0F0, 0.0f, 184.0f, 6.0f, 6.0f);
    s += HudColourScript("ON", 0xF0F0F0, 255) + HudColourScript("OFF", 0xF0F0F0, 0) + HudColourScript("OUT_OF_RANGE", 0xF0F0F0, 0);
    return s;
}

// The turn arrow, the sector bar, the wrong-way warning and the debug lines,
// at their own object numbers (from 3000).
std::string TurnSectorsWrongWayAndDebug() {
    std::string s;
    // The arrow: hidden until a fade-in, its inner image tinted by the turn's level.
    s += HudObject("Group", "TURN_INDICATOR_GROUP", 3000, 1, "  field Color 255 255 255 255\n");
    s += HashObject("Group", kHudTurnArrowObject, 3001, 3000, "  field Color 255 255 255 0\n");
    s += HudColourScript("HIDE", 0xFFFFFF, 0) + FadeScript("LEFT_FADEIN", 250, 255) + FadeScript("RIGHT_FADEIN", 250, 255) +
         FadeScript("LEFT_FADEOUT", 250, 0) + FadeScript("RIGHT_FADEOUT", 250, 0);
    s += Quad("TURN_INDICATOR_INNER", 3002, 3001, 0xFFFFFF, 0.0f, -60.0f, 40.0f, 40.0f);
    s += HudColourScript("GREEN", 0x20E040, 255) + HudColourScript("YELLOW", 0xF0E020, 255) + HudColourScript("RED", 0xE02020, 255);
    s += Quad("TURN_INDICATOR_OUTER", 3003, 3001, 0xFFFFFF, 0.0f, -60.0f, 48.0f, 48.0f);
    // The sector bar: the backing whose width the marker moves across, four
    // tiles in their owners' colours with their texts, and the marker.
    s += HudObject("Group", "SECTORSHOOTOUT", 3100, 1, "  field Color 255 255 255 255\n");
    s += HudObject("Image", "BACKING_TINT", 3101, 3100,
                FngFormat("  field Color %s\n  field Position 0.0 -165.0 1.6\n  field Size %.1f 18.0 1.0\n",
                          Colour(kHudBoardBackingColour, 160).c_str(), double(kHudSectorBarWidth)),
                0);
    for (int i = 1; i <= 4; ++i) {
        const int g = 3100 + i * 4;
        const float x = -kHudSectorBarWidth * 0.5f + kHudSectorBarWidth * (float(i) - 0.5f) / 4.0f;
        s += HudObject("Group", FngFormat("SS_ANIM_GROUP_%d", i).c_str(), g, 3100, "  field Color 255 255 255 255\n");
        s += FadeScript("LEAVE", 150, 0, "APPEAR") + FadeScript("APPEAR", 150, 255);
        s += Quad(FngFormat("SECTOR%d", i).c_str(), g + 1, g, 0x808080, x, -165.0f, kHudSectorBarWidth / 4.0f - 2.0f, 16.0f);
        for (unsigned tint : {kHudSectorOwnScript, kHudSectorOtherScript})
            s += FngFormat("script\n  Sh 0x%08X 1 0 1\ntrack Color 0 1\n  Kd 0 %s\n", tint,
                           Colour(tint == kHudSectorOwnScript ? 0x2080F0 : 0xE04020, 255).c_str());
        s += Text(FngFormat("SECTORTEXT%d", i).c_str(), g + 2, g, x, -165.0f);
        s += HudColourScript("NORMAL", 0xFFFFFF, 255) + HudColourScript("CURRENT_POSITION", 0xF0E020, 255);
    }
    s += Quad("POSITION_MARKER", 3130, 3100, 0xFFFFFF, 0.0f, -165.0f, 3.0f, 24.0f);
    // The wrong-way warning: its solid quad hidden until SHOW, half seen once dimmed.
    s += HudObject("Group", "WRONGWAY_CONTROLLER", 3200, 1, "  field Color 255 255 255 0\n");
    s += HudColourScript("HIDE", 0xFFFFFF, 0) + HudColourScript("SHOW", 0xFFFFFF, 255) + HudColourScript("DIM", 0xFFFFFF, 110);
    // Low on the screen, below the car (whose paint it is not to be taken for).
    s += Quad("WRONGWAY_QUAD", 3201, 3200, kHudWrongWayQuadColour, 0.0f, 170.0f, 160.0f, 36.0f);
    // Ten lines of development text down the left side.
    s += HudObject("Group", "GAMEPLAY_DEBUG_GROUP", 3300, 1, "  field Color 255 255 255 255\n");
    for (int i = 1; i <= 10; ++i)
        s += Text(FngFormat("DEBUG_TEXT_%d", i).c_str(), 3300 + i, 3300, -250.0f, 20.0f + float(i - 1) * 14.0f);
    return s;
}

} // namespace

void HudRevPieceCentre(int i, float& x, float& y) {
    const double a = (225.0 - double(i) * 270.0 / 54.0) * 3.14159265358979 / 180.0;
    x = kRingX + kRingRadius * float(std::cos(a));
    y = kRingY - kRingRadius * float(std::sin(a));
}

std::string FngHudDescription(const char* packageName) {
    std::string s = std::string("package \"") + packageName + "\" \"" + packageName + "\"\ntypes auto\n";
    s += std::string("resource 0 \"") + kHudSolidTexture + "\" 1 0\n";
    s += "resource 1 \"FONT_ZQF_BODY\" 2 0\n";
    s += HudObject("Group", "MAIN_GROUP", 1, 0, "  field Color 255 255 255 255\n  field Size 1.0 1.0 1.0\n");
    s += HudObject("Image", "MIRROR_FADER", 2, 1,
                "  field Color 0 0 0 0\n  field Position 0.0 -200.0 1.0\n  field Size 8.0 8.0 1.0\n", 0);
    // The count: its group shows (alpha 255) on THREE, TWO and ONE and hides on HIDE.
    s += HudObject("Group", "321_GO_GROUP", 3, 1, "  field Color 255 255 255 0\n");
    s += HudColourScript("THREE", 0xFFFFFF, 255) + HudColourScript("TWO", 0xFFFFFF, 255) + HudColourScript("ONE", 0xFFFFFF, 255) +
         HudColourScript("HIDE", 0xFFFFFF, 0);
    s += HudObject("Image", "321_GO_QUAD", 4, 3,
                "  field Color " + Colour(kHudCountQuadColour, 255) +
                    "\n  field Position 0.0 -100.0 1.0\n  field Size 80.0 80.0 1.0\n",
                0);
    s += Text("321_GO", 5, 3, 0.0f, -100.0f);
    // The go sign: hidden until SHOW, which holds it while the cars get away and then fades it,
    // so it does not sit over the road for the whole race.
    s += HudObject("Group", "GO_GROUP", 6, 1, "  field Color 255 255 255 0\n");
    s += FadeScript("SHOW", 2500, 255, "GO_FADE") + FadeScript("GO_FADE", 400, 0) + HudColourScript("HIDE", 0xFFFFFF, 0);
    s += HudObject("Image", "GO_QUAD", 7, 6,
                "  field Color " + Colour(kHudGoQuadColour, 255) +
                    "\n  field Position 0.0 -100.0 1.0\n  field Size 120.0 60.0 1.0\n",
                0);
    // The fade to black over the whole screen: APPEAR takes half a second.
    s += HudObject("Image", "FADE_TO_BLACK", 18, 1,
                "  field Color 0 0 0 0\n  field Position 0.0 0.0 0.2\n  field Size 640.0 480.0 1.0\n", 0);
    s += "script \"APPEAR\"\n  Sh hash:\"APPEAR\" 600 0 1\ntrack Color 0 600\n  Kd 0 0 0 0 0 600 0 0 0 255\n";
    s += HudColourScript("HIDE", 0x000000, 0);
    // The message panels.
    // The message panels: hidden until a message's style script shows them, so
    // an empty panel never reads as a missing label.
    s += HudObject("Group", "GENERICMESSAGEPRIMARY1", 8, 1, "  field Color 255 255 255 0\n");
    s += MessageStyleScripts();
    // The hurry message's looping pulses, slow and fast.
    s += FadeScript("PULSEBLUE", 1000, 255) + FadeScript("PULSERED", 500, 255);
    s += Text("HEADER1", 9, 8, 0.0f, -40.0f);
    s += Text("SUBHEADER_1", 10, 8, 0.0f, -20.0f);
    s += Text("SUBHEADER_2", 11, 8, 0.0f, 0.0f);
    s += HudObject("Group", "MASTER_FLASHER_ICON_GROUP", 12, 8, "  field Color 255 255 255 255\n");
    s += HudObject("Image", "FLASHER_ICON1", 13, 12,
                "  field Color 255 255 255 255\n  field Position -120.0 -20.0 1.0\n  field Size 32.0 32.0 1.0\n", 0);
    s += HudObject("Image", "MAINFLASHER_PULSE1", 14, 12,
                "  field Color 255 255 255 128\n  field Position -120.0 -20.0 1.1\n  field Size 40.0 40.0 1.0\n", 0);
    s += HudObject("Group", "GENERICMESSAGESECONDARY1", 15, 1, "  field Color 255 255 255 0\n");
    s += MessageStyleScripts();
    s += Text("HEADERSECONDARY1", 16, 15, 0.0f, 120.0f);
    s += Text("SUBHEADERSECONDARY_1", 17, 15, 0.0f, 140.0f);
    s += RaceListsDriftAndMinimap();
    // The race information in the top left corner (below the top eighth, the
    // sky the race pictures are checked for) over its solid quad: two
    // progress lines (header, left and right value) and three scores (header, value).
    s += HudObject("Group", "RACEINFORMATIONGROUP", 20, 1, "  field Color 255 255 255 255\n");
    s += HudObject("Image", "RACEINFO_QUAD", 21, 20,
                "  field Color " + Colour(kHudRaceInfoQuadColour, 255) +
                    "\n  field Position -226.0 -124.0 1.0\n  field Size 168.0 110.0 1.0\n",
                0);
    s += HudObject("Group", "PRIMARY_PROGRESS", 22, 20, "  field Color 255 255 255 255\n");
    s += Text("PRIMARY_PROGRESS_HEADER", 23, 22, -270.0f, -160.0f);
    s += Text("PRIMARY_PROGRESS_LEFT_STRING", 24, 22, -200.0f, -160.0f);
    s += Text("PRIMARY_PROGRESS_RIGHT_STRING", 25, 22, -165.0f, -160.0f);
    // The right value's unit: "laps" for lap races, "percent" for the others.
    s += HudColourScript("laps", 0xFFFFFF, 255) + HudColourScript("percent", 0xFFFFFF, 255);
    s += HudObject("Group", "SECONDARY_PROGRESS", 26, 20, "  field Color 255 255 255 255\n");
    s += Text("SECONDARY_PROGRESS_HEADER", 27, 26, -270.0f, -140.0f);
    s += Text("SECONDARY_PROGRESS_LEFT_STRING", 28, 26, -200.0f, -140.0f);
    s += Text("SECONDARY_PROGRESS_RIGHT_STRING", 29, 26, -165.0f, -140.0f);
    s += HudObject("Group", "PRIMARY_SCORE", 30, 20, "  field Color 255 255 255 255\n");
    s += Text("PRIMARY_SCORE_HEADER", 31, 30, -270.0f, -115.0f);
    s += Text("PRIMARY_SCORE_STRING", 32, 30, -185.0f, -115.0f);
    s += HudColourScript("INIT", 0xFFFFFF, 255);
    s += HudColourScript("RED", 0xFF2020, 255); // the staging time running out
    s += HudObject("Group", "SECONDARY_SCORE", 33, 20, "  field Color 255 255 255 255\n");
    s += Text("SECONDARY_SCORE_HEADER", 34, 33, -270.0f, -95.0f);
    s += Text("SECONDARY_SCORE_STRING", 35, 33, -185.0f, -95.0f);
    s += HudObject("Group", "TERTIARY_SCORE", 36, 20, "  field Color 255 255 255 255\n");
    s += Text("TERTIARY_SCORE_HEADER", 37, 36, -270.0f, -75.0f);
    s += Text("TERTIARY_SCORE_STRING", 38, 36, -185.0f, -75.0f);
    // The position in the top right corner: "CURRENT_POSITION" of "TOTAL_POSITION".
    s += HudObject("Group", "POSITIONGROUP", 40, 1, "  field Color 255 255 255 255\n");
    s += HudObject("Image", "POSITION_QUAD", 41, 40,
                "  field Color " + Colour(kHudPositionQuadColour, 255) +
                    FngFormat("\n  field Position %.1f %.1f 1.0\n  field Size %.1f %.1f 1.0\n", double(kHudPositionQuadX),
                              double(kHudPositionQuadY), double(kHudPositionQuadW), double(kHudPositionQuadH)),
                0);
    s += Text("CURRENT_POSITION", 42, 40, 230.0f, -150.0f);
    s += HudObject("Image", "POSITION_SEPARATOR", 43, 40,
                "  field Color 255 255 255 255\n  field Position 250.0 -150.0 0.9\n  field Size 3.0 24.0 1.0\n", 0);
    s += Text("TOTAL_POSITION", 44, 40, 270.0f, -150.0f);
    // The car gauges: the single-player HUDs only.
    const bool dragHud = std::strcmp(packageName, "HUD_SingleRaceDrag.fng") == 0;
    if (dragHud || std::strcmp(packageName, "HUD_SingleRace.fng") == 0) s += CarGauges(dragHud);
    s += TurnSectorsWrongWayAndDebug();
    return s;
}

std::string FngNISFlasherDescription() {
    const char* name = "HUD_NISFlashers.fng";
    std::string s = std::string("package \"") + name + "\" \"" + name + "\"\ntypes auto\n";
    s += std::string("resource 0 \"") + kHudSolidTexture + "\" 1 0\n";
    s += "resource 1 \"FONT_ZQF_BODY\" 2 0\n";
    s += HudObject("Group", "NIS_FLASHERS", 1, 0, "  field Color 255 255 255 255\n");
    // Each flasher's group: hidden until SHOW, gone again on HIDE.
    int guid = 2;
    auto group = [&](const char* groupName, const std::vector<const char*>& texts, float y) {
        const int id = guid++;
        std::string g = HudObject("Group", groupName, id, 1, "  field Color 255 255 255 0\n");
        g += HudColourScript("SHOW", 0xFFFFFF, 255) + HudColourScript("HIDE", 0xFFFFFF, 0);
        float line = y;
        for (const char* text : texts) {
            g += Text(text, guid++, id, 0.0f, line);
            g += HudColourScript("SHOW", 0xFFFFFF, 255) + HudColourScript("HIDE", 0xFFFFFF, 0);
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
