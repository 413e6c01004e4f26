// The career map packages: every object the map screen, the tree menu and
// the not-eligible notice name, with the scripts their code runs. A hub's
// state scripts colour its dot and show or hide its highlight ring; the map
// backing image stays white so the streamed picture shows as it is.
#include "tools/fng/fng_career_map_packages.h"

#include "tools/fng/fng_menu_packages.h"
#include "tools/fng/fng_writer.h"

#include <cstdio>
#include <cstring>

namespace kltools {

namespace {

struct MapWriter {
    std::string s;
    int guid = 1;
    int Object(const char* kind, const char* name, unsigned flags, int resource, int parent = 0) {
        const int id = guid++;
        s += FngFormat("object %s \"%s\"\n  OP %d hash:\"%s\" 0x%X %d\n", kind, name, id, name, flags, resource);
        if (parent) s += FngFormat("  PA %d\n", parent);
        return id;
    }
    int ObjectHash(const char* kind, unsigned hash, unsigned flags, int resource, int parent = 0) {
        const int id = guid++;
        s += FngFormat("object %s #0x%08X\n  OP %d 0x%08X 0x%X %d\n", kind, hash, id, hash, flags, resource);
        if (parent) s += FngFormat("  PA %d\n", parent);
        return id;
    }
    void Field(const std::string& f) { s += "  field " + f + "\n"; }
    void Script(const char* name) { s += FngFormat("script \"%s\"\n  Sh hash:\"%s\" 1 0 0\n", name, name); }
    // A script that sets the object's colour (the field's order: blue, green, red, alpha).
    void ColorScript(const char* name, const int rgb[3], int alpha = 255) {
        s += FngFormat("script \"%s\"\n  Sh hash:\"%s\" 1 0 1\ntrack Color 0 1\n  Tb 0 %d %d %d %d\n", name, name, rgb[2],
                       rgb[1], rgb[0], alpha);
    }
    int Group(const char* name, float x, float y, int parent) {
        const int id = Object("Group", name, 0, 0, parent);
        Field(FngFormat("Position %.1f %.1f 0.0", x, y));
        return id;
    }
    int Image(const char* name, float x, float y, float z, float w, float h, const int rgb[3], int parent,
              unsigned flags = 0, int alpha = 255) {
        const int id = Object("Image", name, flags, 0, parent);
        Field(FngFormat("Color %d %d %d %d", rgb[2], rgb[1], rgb[0], alpha));
        Field(FngFormat("Position %.1f %.1f %.2f", x, y, z));
        Field(FngFormat("Size %.1f %.1f 1.0", w, h));
        return id;
    }
    void Text(const char* name, float x, float y, int parent = 0) {
        Object("String", name, 0, 1, parent);
        Field("Color 255 255 255 255");
        Field(FngFormat("Position %.1f %.1f 1.00", x, y));
        s += "  St L\"\"\n  Sb 64\n";
    }
    void TextHash(unsigned hash, float x, float y, int parent) {
        ObjectHash("String", hash, 0, 1, parent);
        Field("Color 255 255 255 255");
        Field(FngFormat("Position %.1f %.1f 0.50", x, y));
        s += "  St L\"\"\n  Sb 96\n";
    }
    int ImageHash(unsigned hash, float x, float y, float z, float w, float h, const int rgb[3], int parent, int alpha = 255) {
        const int id = ObjectHash("Image", hash, 0, 0, parent);
        Field(FngFormat("Color %d %d %d %d", rgb[2], rgb[1], rgb[0], alpha));
        Field(FngFormat("Position %.1f %.1f %.2f", x, y, z));
        Field(FngFormat("Size %.1f %.1f 1.0", w, h));
        return id;
    }
    // A colour script named by its hash alone.
    void ColorScriptHash(unsigned hash, const int rgb[3], int alpha = 255) {
        s += FngFormat("script \"FILLED\"\n  Sh 0x%08X 1 0 1\ntrack Color 0 1\n  Tb 0 %d %d %d %d\n", hash, rgb[2], rgb[1],
                       rgb[0], alpha);
    }
    // "SHOW" and "HIDE" as full and clear white: on a group they show or hide everything in it.
    void ShowHide() {
        const int white[3] = {255, 255, 255};
        ColorScript("SHOW", white);
        ColorScript("HIDE", white, 0);
    }
};

// The first object's "Init" script turns the pads on and tells the screen its entry is complete.
void EnableInput(MapWriter& w) {
    constexpr unsigned kEnableInput = 0x59BED120, kEngineCommand = 0xFFFFFFFAu, kToGame = 0xFFFFFFFFu;
    constexpr unsigned kEnterComplete = 0x5B481ED5; // "ENTER_COMPLETE"
    w.Object("Image", "INPUT_ON", 0x1, 0);
    w.s += FngFormat("script \"Init\"\n  Sh hash:\"Init\" 2 0 0\n  EV 0x%08X 0x%08X 0 0x%08X 0x%08X 1\n", kEnableInput,
                     kEngineCommand, kEnterComplete, kToGame);
}

// A leave is over at once; the pad messages (the triggers too) go on to the
// screen. The remote has no fifth button: its minus toggles the hub details.
void Responses(MapWriter& w) {
    w.s += "package-responses\n";
    w.s += "  Mi hash:\"PAD_BUTTON2\"\n  MC 1\n  Ri 2\n  Ru hash:\"PAD_BUTTON4\"\n";
    for (const char* leave : {"LEAVE_BACK", "LEAVE_ACCEPT"})
        w.s += FngFormat("  Mi hash:\"%s\"\n  MC 1\n  Ri 2\n  Ru hash:\"EXIT_COMPLETE\"\n", leave);
    for (const char* pad : {"PAD_UP", "PAD_DOWN", "PAD_LEFT", "PAD_RIGHT", "PAD_ACCEPT", "PAD_BACK", "PAD_START",
                            "PAD_LTRIGGER", "PAD_RTRIGGER", "PAD_BUTTON4", "PAD_BUTTON5"})
        w.s += FngFormat("  Mi hash:\"%s\"\n  MC 1\n  Ri 2\n  Ru hash:\"%s\"\n", pad, pad);
}

const char* Named(const char* format, int n, char* out, int size) {
    std::snprintf(out, size_t(size), format, n);
    return out;
}

void Hub(MapWriter& w, const FngMapPlace& place, int panGroup) {
    char name[32];
    const int key = w.Group(Named("HUB_KEY_%02d", place.mIndex, name, sizeof name), place.mX, place.mY, panGroup);
    const float size = float(kFngMapHubSize);
    // The ring behind the dot: shown only while the hub is highlighted.
    const int clear[3] = {0, 0, 0};
    w.Image(Named("HUB_HIGHLIGHT_%02d", place.mIndex, name, sizeof name), 0.0f, 0.0f, 2.5f, size + 12.0f, size + 12.0f,
            kFngMapHubSelected, key, 0, 0);
    for (const char* sel : {"UNLOCK_SEL", "LOCK_SEL", "WIN_SEL", "DOMINATE_SEL"}) w.ColorScript(sel, kFngMapHubSelected);
    for (const char* off : {"UNLOCK", "LOCK", "WIN", "DOMINATE", "HIDE", "UNLOCK_ANI", "WIN_ANI", "DOMINATE_ANI"})
        w.ColorScript(off, clear, 0);
    w.Image(Named("HUB_%02d", place.mIndex, name, sizeof name), 0.0f, 0.0f, 2.0f, size, size, kFngMapHubLocked, key);
    w.ColorScript("UNLOCK", kFngMapHubUnlocked);
    w.ColorScript("UNLOCK_SEL", kFngMapHubUnlocked);
    w.ColorScript("LOCK", kFngMapHubLocked);
    w.ColorScript("LOCK_SEL", kFngMapHubLocked);
    w.ColorScript("WIN", kFngMapHubWon);
    w.ColorScript("WIN_SEL", kFngMapHubWon);
    w.ColorScript("DOMINATE", kFngMapHubWon);
    w.ColorScript("DOMINATE_SEL", kFngMapHubWon);
    w.ColorScript("HIDE", kFngMapHubLocked, 0);
    // The unlock celebration's looks: a hub revealed unlocked, a hub just won or dominated.
    w.ColorScript("UNLOCK_ANI", kFngMapHubUnlocked);
    w.ColorScript("WIN_ANI", kFngMapHubWon);
    w.ColorScript("DOMINATE_ANI", kFngMapHubWon);
    w.Object("Image", Named("HUB_MOUSETARGET_%02d", place.mIndex, name, sizeof name), 0x1, 0, key);
    // The lock a hub shown in advance carries.
    const int lock[3] = {200, 200, 200};
    w.Image(Named("LOCK_%02d", place.mIndex, name, sizeof name), 0.0f, -size * 0.5f - 6.0f, 1.5f, 8.0f, 8.0f, lock, key, 0x1);
    w.Script("SHOW");
    w.Script("HIDE");
}

// The popup beside the selected hub: the short window's three panels and
// texts, and the details panel with the event grid, the highlighted event's
// name, length, icon and track picture, the track record and the two rows of
// progress segments. The pointer points at the hub's height.
void Popup(MapWriter& w, int main) {
    const int panel[3] = {24, 28, 44}, field[3] = {150, 150, 160}, lit[3] = {240, 150, 20}, off[3] = {60, 60, 70},
              filled[3] = {40, 200, 60}, white[3] = {255, 255, 255};
    // A little right of the middle, clear of the hubs' part of the screen.
    const int position = w.ObjectHash("Group", 0xE88B4C52u, 0, 0, main);
    w.Field("Position 20.0 0.0 0.0");
    char name[32];
    for (const FngMapPlace& place : kFngCareerMapPlaces) w.Script(Named("PREV_POS_%02d", place.mIndex, name, sizeof name));
    for (const FngMapPlace& place : kFngRaceDayMapPlaces) w.Script(Named("PREV_POS_%02d", place.mIndex, name, sizeof name));
    w.Image("INFOBOX_POINTER", 2.0f, 0.0f, 0.9f, 10.0f, 10.0f, lit, position);
    // The short window: one of three panels by the hub's kind, its texts on top.
    for (unsigned p : {0x356E9C6Au, 0x63969463u, 0xE7F68E6Au}) {
        w.ImageHash(p, 142.0f, -190.0f, 1.0f, 290.0f, 66.0f, panel, position, 0);
        w.ColorScript("SHOW", panel, 230);
        w.ColorScript("HIDE", panel, 0);
    }
    w.TextHash(0xC99562B5u, 4.0f, -216.0f, position); // hub name
    w.TextHash(0x292792F3u, 4.0f, -200.0f, position); // organiser
    w.TextHash(0x66538A30u, 4.0f, -184.0f, position); // state
    // (No line for what the details button does: its text is another screen's.)
    w.TextHash(0x4D329226u, 180.0f, -216.0f, position); // kind
    w.TextHash(0xC43E719Eu, 180.0f, -200.0f, position); // reward or mode
    // The details.
    const int info = w.Group("INFO_PANEL_GROUP", 142.0f, -18.0f, position);
    w.ShowHide();
    w.Image("INFO_BACKING", 0.0f, 0.0f, 1.0f, 290.0f, 250.0f, panel, info, 0, 230);
    for (int i = 1; i <= 8; ++i) {
        const float x = -105.0f + 70.0f * float((i - 1) % 4), y = -95.0f + 50.0f * float((i - 1) / 4);
        w.Image(Named("RACE_BACKING%d", i, name, sizeof name), x, y, 0.9f, 60.0f, 42.0f, field, info);
        w.ColorScript("NORMAL", field);
        w.ColorScript("HIGHLIGHT", lit);
        w.Image(Named("MODE_ICON%d", i, name, sizeof name), x, y, 0.8f, 22.0f, 22.0f, white, info);
        w.ColorScript("NORMAL", white);
        w.ColorScript("HIGHLIGHT", lit);
        w.ColorScript("HIDE", white, 0);
    }
    w.TextHash(0xECB3BFC0u, -135.0f, -40.0f, info); // event name
    w.TextHash(0x072353F8u, -135.0f, -24.0f, info); // laps and length
    w.ImageHash(0x08007B4Cu, 120.0f, -32.0f, 0.8f, 22.0f, 22.0f, white, info);
    const int raceway = w.Group("RACEWAY_INFO", 0.0f, 0.0f, info);
    w.ShowHide();
    w.ImageHash(0x588C893Au, -70.0f, 30.0f, 0.8f, 140.0f, 70.0f, white, raceway);
    w.TextHash(0xA05CD9FCu, 5.0f, 0.0f, raceway);  // record holder
    w.TextHash(0x30A0F138u, 5.0f, 16.0f, raceway); // record
    const int map = w.Group("MAP_INFO", 0.0f, 0.0f, info);
    w.ShowHide();
    // The counts' texts sit in the groups the popup shows for showdown and
    // king tiers; hidden until a hub of such a tier is shown.
    const struct {
        unsigned mGroup, mText;
        float mY;
    } counts[] = {{0xECCA2ED5u, 0x420872B6u, 40.0f}, {0x982B1D98u, 0x34558E99u, 56.0f}, {0xF70439EBu, 0xD7898A9Cu, 40.0f}};
    for (const auto& c : counts) {
        const int group = w.ObjectHash("Group", c.mGroup, 0, 0, map);
        w.Field("Color 255 255 255 0");
        w.Field("Position 0.0 0.0 0.0");
        w.ShowHide();
        w.TextHash(c.mText, 5.0f, c.mY, group);
    }
    for (int row = 1; row <= 2; ++row)
        for (int i = 1; i <= 13; ++i) {
            char segment[16];
            std::snprintf(segment, sizeof segment, "ROW%d_%d", row, i);
            w.Image(segment, 5.0f + 9.0f * float(i - 1), 80.0f + 14.0f * float(row - 1), 0.8f, 7.0f, 10.0f, off, map, 0, 0);
            w.ColorScriptHash(0x4F90CF9Bu, filled);
            w.ColorScript("INACTIVE", off);
            w.ColorScript("HIDE", off, 0);
        }
}

} // namespace

std::string FngCareerMapDescription(const char* packageName) {
    MapWriter w;
    w.s = FngFormat("package \"%s\" \"%s\"\ntypes auto\nresource 1 \"FRONTEND\\TEXTURES\\FE_WHITE.tga\" 1 0\n"
                    "resource 2 \"FONT_ZQF_BODY\" 2 0\n",
                    packageName, packageName);
    EnableInput(w);
    const int white[3] = {255, 255, 255}, dim[3] = {0, 0, 0}, arrow[3] = {230, 140, 30}, off[3] = {70, 70, 80};
    const int main = w.Group("TAG_MAIN_GROUP", 0.0f, 0.0f, 0);
    w.Script("INIT");
    w.Script("FADE_IN");
    // The whole map moves and scales with the slide group; the backing fills it.
    const int slide = w.Group("MAP_SLIDE_GROUP", 0.0f, 0.0f, main);
    w.Image("MAP_BACKGROUND", 0.0f, 0.0f, 5.0f, kFngMapWidth, kFngMapHeight, white, slide);
    int panGroups[4] = {};
    for (int n = 1; n <= 4; ++n) {
        char name[16];
        panGroups[n - 1] = w.Group(Named("PAN_GROUP_%d", n, name, sizeof name), kFngMapPanGroupX[n - 1], kFngMapPanGroupY, slide);
    }
    for (const FngMapPlace& place : kFngCareerMapPlaces) Hub(w, place, panGroups[place.mPanGroup - 1]);
    if (std::string(packageName) == "FERaceDayHubMap.fng")
        for (const FngMapPlace& place : kFngRaceDayMapPlaces) Hub(w, place, panGroups[place.mPanGroup - 1]);
    // Over the map: the dim panel, the tier arrows and the title.
    w.Image("DIM_PANEL", 0.0f, 200.0f, 1.2f, 640.0f, 80.0f, dim, main, 0, 120);
    w.Script("SHOW");
    for (const char* tier : {"L1", "R1"}) {
        w.Image(tier, tier[0] == 'L' ? -290.0f : 290.0f, 200.0f, 1.0f, 24.0f, 24.0f, off, main);
        w.ColorScript("ENABLE", arrow);
        w.ColorScript("DISABLE", off);
    }
    Popup(w, main);
    Responses(w);
    return w.s;
}

std::string FngHubNotEligibleDescription() {
    MapWriter w;
    w.s = "package \"FEHubNotEligible.fng\" \"FEHubNotEligible.fng\"\ntypes auto\n"
          "resource 1 \"FRONTEND\\TEXTURES\\FE_WHITE.tga\" 1 0\nresource 2 \"FONT_ZQF_BODY\" 2 0\n";
    EnableInput(w);
    const int panel[3] = {40, 40, 56}, icon[3] = {90, 90, 90}, eligible[3] = {40, 200, 60};
    w.Image("NOTICE_PANEL", 0.0f, 0.0f, 4.0f, 420.0f, 220.0f, panel, 0);
    // The notice's text, whose line count sizes the panel.
    w.ObjectHash("String", 0xDACD79D0u, 0, 1);
    w.Field("Color 255 255 255 255");
    w.Field("Position -190.0 -90.0 1.00");
    w.s += "  St L\"\"\n  Sb 64\n";
    for (int n = 1; n <= 4; ++n) {
        char name[32];
        w.Text(Named("MODE_%d_DATA", n, name, sizeof name), -150.0f, -40.0f + 30.0f * float(n - 1));
        w.Script("SHOW");
    }
    const char* const icons[4] = {"MODE_ICON_GRIP", "MODE_ICON_DRIFT", "MODE_ICON_DRAG", "MODE_ICON_RIRED"};
    for (int m = 0; m < 4; ++m) {
        w.Image(icons[m], -120.0f + 80.0f * float(m), 80.0f, 3.0f, 30.0f, 30.0f, icon, 0);
        w.ColorScript("ELIGIBLE", eligible);
    }
    Responses(w);
    return w.s;
}

std::string FngHubTreeDescription() { return FngAnimMenuDescription("FEHubTree.fng"); }

} // namespace kltools
