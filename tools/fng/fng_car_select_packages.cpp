// The car choice and king packages: every object their screens name, with
// the scripts their code runs (highlights colour, SHOW and HIDE show and
// hide, the POS_n scripts move the step marker under step n).
#include "tools/fng/fng_car_select_packages.h"

#include "tools/fng/fng_writer.h"

#include <cstdio>

namespace kltools {

namespace {

// Builds the text descriptions of the car choice, king, career and race-day packages by appending
// lines to one string. Each public function makes its own CarSelectWriter, calls Head first, adds
// its objects, ends with Responses and returns the string. Order carries meaning: field, text,
// parent and script lines belong to the object line before them, so a script call has to follow
// its object with no other object in between. StatBars and RaceDayRow add sets of objects that two
// screens share, and Numbered fills in the names that carry a number.
struct CarSelectWriter {
    std::string s;
    // Ids start at 1, so 0 is free to mean "no parent" in Image. Head's INPUT_ON takes id 1.
    int guid = 1;
    // Assigns the string instead of appending to it, so any text written earlier is lost: call it
    // once, before every other method. The ids are not reset.
    void Head(const char* name) {
        s = FngFormat("package \"%s\" \"%s\"\ntypes auto\nresource 1 \"FRONTEND\\TEXTURES\\FE_WHITE.tga\" 1 0\n"
                      "resource 2 \"FONT_ZQF_BODY\" 2 0\n",
                      name, name);
        // The first object's "Init" turns the pads on and tells the screen its entry is complete.
        constexpr unsigned kEnableInput = 0x59BED120, kEngineCommand = 0xFFFFFFFAu, kToGame = 0xFFFFFFFFu;
        constexpr unsigned kEnterComplete = 0x5B481ED5;
        Named("Image", "INPUT_ON", 0x1, 0);
        // The EV line pairs each message with its receiver: kEnableInput goes to kEngineCommand
        // and kEnterComplete to kToGame. Keep the four values in this order.
        s += FngFormat("script \"Init\"\n  Sh hash:\"Init\" 2 0 0\n  EV 0x%08X 0x%08X 0 0x%08X 0x%08X 1\n", kEnableInput,
                       kEngineCommand, kEnterComplete, kToGame);
    }
    // Opens an object whose key is the hash of its name, and returns its id. The caller needs the
    // id only to attach children with a PA line.
    int Named(const char* kind, const char* name, unsigned flags, int resource) {
        const int id = guid++;
        s += FngFormat("object %s \"%s\"\n  OP %d hash:\"%s\" 0x%X %d\n", kind, name, id, name, flags, resource);
        return id;
    }
    // Like Named, for an object known by its hash alone: the number stands both in the object line
    // and as the key, and no name is hashed.
    int Hashed(const char* kind, unsigned hash, unsigned flags, int resource) {
        const int id = guid++;
        s += FngFormat("object %s #0x%08X\n  OP %d 0x%08X 0x%X %d\n", kind, hash, id, hash, flags, resource);
        return id;
    }
    void Field(const std::string& f) { s += "  field " + f + "\n"; }
    // A script without a track: its name can be found and run, but it sets no colour or position.
    // The last number of the Sh line is 0 here and 1 in the scripts that add a track.
    void Script(const char* name) { s += FngFormat("script \"%s\"\n  Sh hash:\"%s\" 1 0 0\n", name, name); }
    // One colour key at time 0, so the change is immediate. The channels go out as blue, green,
    // red: kLit {230, 140, 30} becomes "30 140 230 255". The key sets alpha as well, so a
    // translucent or hidden object must pass its own alpha or it turns opaque.
    void ColorScript(const char* name, const int rgb[3], int alpha = 255) {
        s += FngFormat("script \"%s\"\n  Sh hash:\"%s\" 1 0 1\ntrack Color 0 1\n  Tb 0 %d %d %d %d\n", name, name, rgb[2],
                       rgb[1], rgb[0], alpha);
    }
    // The key replaces the whole position, so y and z must be given again even where only x
    // changes.
    void PositionScript(const char* name, float x, float y, float z) {
        s += FngFormat("script \"%s\"\n  Sh hash:\"%s\" 1 0 1\ntrack Position 0 1\n  Tb 0 %.1f %.1f %.2f\n", name, name, x,
                       y, z);
    }
    // The position is the middle of the box: x 0 with width 620 covers -310 to 310. y grows
    // downwards, and a larger z lies further back.
    void Box(float x, float y, float z, float w, float h, const int rgb[3], int alpha = 255) {
        Field(FngFormat("Color %d %d %d %d", rgb[2], rgb[1], rgb[0], alpha));
        Field(FngFormat("Position %.1f %.1f %.2f", x, y, z));
        Field(FngFormat("Size %.1f %.1f 1.0", w, h));
    }
    void TextAt(float x, float y, int chars = 64) {
        Field("Color 255 255 255 255");
        Field(FngFormat("Position %.1f %.1f 1.00", x, y));
        s += FngFormat("  St L\" \"\n  Sb %d\n", chars); // a blank until the screen sets it
    }
    void Image(const char* name, float x, float y, float z, float w, float h, const int rgb[3], int alpha = 255,
               int parent = 0) {
        Named("Image", name, 0, 0);
        // The PA line goes between the object line and its fields, which is why the parent is
        // handled here and not in Box.
        if (parent) s += FngFormat("  PA %d\n", parent);
        Box(x, y, z, w, h, rgb, alpha);
    }
    void ImageHash(unsigned hash, float x, float y, float z, float w, float h, const int rgb[3], int alpha = 255) {
        Hashed("Image", hash, 0, 0);
        Box(x, y, z, w, h, rgb, alpha);
    }
    // Resource 1 is the font and the images' 0 is the white texture: the index counts from zero in
    // the order Head lists them.
    void Text(const char* name, float x, float y) {
        Named("String", name, 0, 1);
        TextAt(x, y);
    }
    void TextHash(unsigned hash, float x, float y) {
        Hashed("String", hash, 0, 1);
        TextAt(x, y);
    }
    // Both scripts are without tracks. Where the change must come from the alpha, the toggle
    // groups of the event records use ColorScript under the same two names instead.
    void ShowHide() {
        Script("SHOW");
        Script("HIDE");
    }
    // Answers both leave messages with EXIT_COMPLETE at once, as no leave animation has to finish
    // first, and passes each pad message on under its own name. It opens a new section of the
    // text, so it comes after the last object.
    void Responses() {
        s += "package-responses\n";
        for (const char* leave : {"LEAVE_BACK", "LEAVE_ACCEPT"})
            s += FngFormat("  Mi hash:\"%s\"\n  MC 1\n  Ri 2\n  Ru hash:\"EXIT_COMPLETE\"\n", leave);
        for (const char* pad : {"PAD_UP", "PAD_DOWN", "PAD_LEFT", "PAD_RIGHT", "PAD_ACCEPT", "PAD_BACK", "PAD_START",
                                "PAD_LTRIGGER", "PAD_RTRIGGER", "PAD_BUTTON4", "PAD_BUTTON5"})
            s += FngFormat("  Mi hash:\"%s\"\n  MC 1\n  Ri 2\n  Ru hash:\"%s\"\n", pad, pad);
    }
};

// Colours are held as red, green, blue; Box and ColorScript turn them round when they write.
const int kPanel[3] = {30, 30, 44}, kIcon[3] = {90, 90, 110}, kLit[3] = {230, 140, 30}, kWhite[3] = {255, 255, 255},
          kBar[3] = {40, 200, 60}, kBacking[3] = {60, 60, 70};

// Writes into the caller's buffer and returns that same buffer, so the name lasts until the next
// call with it. That is enough here, because the writer copies the name into its string at once.
// Use it once per argument list, and keep the buffer large enough: snprintf cuts a longer name
// short, which would give another hash.
const char* Numbered(const char* format, int n, char* out, int size) {
    std::snprintf(out, size_t(size), format, n);
    return out;
}

// The three bars with their level and name strings, from (x, y) down.
void StatBars(CarSelectWriter& w, float x, float y) {
    char name[32];
    for (int i = 1; i <= 3; ++i) {
        // Rows are 24 apart: from y = -55 they stand at -55, -31 and -7.
        const float row = y + 24.0f * float(i - 1);
        w.Image(Numbered("STATS_BACKING_%d", i, name, sizeof name), x, row, 1.9f, 120.0f, 10.0f, kBacking);
        // Same box as the backing but at z 1.8 against 1.9, so the bar is drawn in front of it.
        w.Image(Numbered("STATS_BAR_%d", i, name, sizeof name), x, row, 1.8f, 120.0f, 10.0f, kBar);
        w.Text(Numbered("STATS_LEVEL_%d", i, name, sizeof name), x + 70.0f, row - 6.0f);
        w.Text(Numbered("STATS_HEADER_%d", i, name, sizeof name), x - 130.0f, row - 6.0f);
    }
}

} // namespace

std::string FngCarSelectDescription() {
    CarSelectWriter w;
    w.Head("Car_Select.fng");
    char name[32];
    // The strip of steps along the top.
    w.Image("STEP_STRIP", 0.0f, kFngCarSelectStepY, 4.0f, 620.0f, 56.0f, kPanel, 200);
    for (int n = 1; n <= 5; ++n) {
        // Gives x = -200, -140, -80, -20 and 40 for steps 1 to 5. The POS_n scripts below repeat
        // this formula and must change with it.
        const float x = kFngCarSelectStepX0 + kFngCarSelectStepPitch * float(n - 1);
        // The id is kept so that the icon can name this group as its parent.
        const int group = w.Named("Group", Numbered("EVENT_ICON_GROUP_%d", n, name, sizeof name), 0x1, 0);
        w.Script("SHOW");
        w.Image(Numbered("EVENT_ICON_%d", n, name, sizeof name), x, kFngCarSelectStepY, 3.0f, 36.0f, 36.0f, kIcon, 255,
                group);
        w.ColorScript("HIGHLIGHT", kLit);
        w.ColorScript("UNHIGHLIGHT", kIcon);
        // Placed on its own, like the text after it: only the icon is a child of the group. The
        // two colour scripts that follow belong to this bar, not to the icon.
        w.Image(Numbered("UNDER_EVENT_%d", n, name, sizeof name), x, kFngCarSelectStepY + 24.0f, 3.0f, 40.0f, 4.0f, kIcon);
        w.ColorScript("HIGHLIGHT", kLit);
        w.ColorScript("UNHIGHLIGHT", kIcon);
        w.Text(Numbered("CAR_TYPE_DATA_%d", n, name, sizeof name), x - 28.0f, kFngCarSelectStepY + 30.0f);
    }
    // The marker under the current step, moved by POS_n.
    w.ImageHash(0xB54D4550u, kFngCarSelectStepX0, kFngCarSelectStepY - 24.0f, 2.5f, 40.0f, 4.0f, kLit);
    // POS_1 equals the marker's starting place, so the marker is right for step 1 before any
    // script has run.
    for (int n = 1; n <= 5; ++n)
        w.PositionScript(Numbered("POS_%d", n, name, sizeof name),
                         kFngCarSelectStepX0 + kFngCarSelectStepPitch * float(n - 1), kFngCarSelectStepY - 24.0f, 2.5f);
    // The race modes' drop-downs and the bonus one (placed by POS_n too).
    for (unsigned dropDown : {0x48A0C5A4u, 0xBD9A874Bu, 0x49D13770u, 0x05F0FCE3u, 0xEBE8CFBCu}) {
        // Alpha 0 keeps this small box unseen, and the POS_n scripts set only its position, so
        // moving it never reveals it.
        w.ImageHash(dropDown, 0.0f, kFngCarSelectStepY, 3.5f, 4.0f, 4.0f, kPanel, 0);
        for (int n = 1; n <= 5; ++n)
            w.PositionScript(Numbered("POS_%d", n, name, sizeof name),
                             kFngCarSelectStepX0 + kFngCarSelectStepPitch * float(n - 1), kFngCarSelectStepY, 3.5f);
    }
    // The chooser along the bottom: the step's title, picture, car, arrows and count.
    w.Image("CHOOSER_PANEL", 0.0f, 170.0f, 4.0f, 620.0f, 110.0f, kPanel, 200);
    // This string and the next share one spot and would overprint if the screen filled both at
    // once.
    w.TextHash(0x679B3495u, -290.0f, 122.0f);
    w.TextHash(0xF453F317u, -290.0f, 122.0f);
    w.ImageHash(0xBA661EC7u, -250.0f, 180.0f, 3.0f, 48.0f, 48.0f, kIcon);
    for (const char* icon : {"MODE_ICON_GRIP", "MODE_ICON_DRIFT", "MODE_ICON_DRAG", "MODE_ICON_RIRED"}) {
        w.Image(icon, -250.0f, 180.0f, 2.9f, 1.0f, 1.0f, kIcon, 0);
        // Alpha 0 in both scripts, as in the image itself: with the default 255, a highlight would
        // show a one-unit dot in front of the step's picture.
        w.ColorScript("HIGHLIGHT", kLit, 0);
        w.ColorScript("UNHIGHLIGHT", kIcon, 0);
    }
    w.ImageHash(0xE1222BB1u, -250.0f, 180.0f, 2.9f, 1.0f, 1.0f, kIcon, 0);
    w.ColorScript("HIGHLIGHT", kLit, 0);
    w.ColorScript("UNHIGHLIGHT", kIcon, 0);
    w.ImageHash(0x321D416Fu, 0.0f, 170.0f, 3.0f, 200.0f, 30.0f, kBacking);
    // Leaves the slot in the kBacking colour it was created with, since it has no track.
    w.Script("INIT");
    w.ColorScript("HIGHLIGHT", kLit);
    w.ColorScript("UNHIGHLIGHT", kBacking);
    w.TextHash(0x41C46A4Fu, -90.0f, 162.0f);
    for (const char* arrow : {"LEFT_ARROW", "RIGHT_ARROW"}) {
        // The first letter picks the side. The car slot spans -100 to 100, so arrows 16 wide at
        // -120 and 120 stand 12 clear of it.
        w.Image(arrow, arrow[0] == 'L' ? -120.0f : 120.0f, 170.0f, 3.0f, 16.0f, 16.0f, kLit);
        w.ColorScript("NORMAL", kLit);
        w.ColorScript("DISABLE", kIcon);
    }
    w.TextHash(0x5E74C695u, -20.0f, 196.0f);
    // The own/preset toggle and the prompts.
    w.ImageHash(0xF40E4E73u, 230.0f, 130.0f, 3.0f, 90.0f, 20.0f, kBacking);
    w.ShowHide();
    w.TextHash(0x900B24F3u, 190.0f, 124.0f);
    w.ImageHash(0x9F34B537u, 230.0f, 200.0f, 3.0f, 90.0f, 20.0f, kBacking);
    w.ShowHide();
    w.ImageHash(0xB960C19Au, 230.0f, -140.0f, 3.0f, 90.0f, 20.0f, kBacking);
    w.ShowHide();
    w.TextHash(0xB98DB047u, 190.0f, -146.0f);
    // The statistics panel on the right: tier, mode icon, blueprint button and bars.
    w.ImageHash(0xC4F177A1u, 230.0f, -40.0f, 4.0f, 170.0f, 150.0f, kPanel, 200);
    w.Hashed("Group", 0x92F83B2Du, 0, 0);
    w.ShowHide();
    w.ImageHash(0x1B4D866Fu, 190.0f, -95.0f, 3.0f, 32.0f, 32.0f, kWhite);
    w.ImageHash(0x3C12EF41u, 270.0f, -95.0f, 3.0f, 32.0f, 32.0f, kWhite);
    w.ImageHash(0x4F617281u, 230.0f, 20.0f, 3.0f, 80.0f, 14.0f, kBacking);
    w.ShowHide();
    w.TextHash(0x612ACF56u, 196.0f, 14.0f);
    StatBars(w, 240.0f, -55.0f);
    w.Responses();
    return w.s;
}

// Only the exact name "FEKingFlow.fng" gives the intro layout; any other string gets the rewards
// layout under the name passed in. The name must not be null. In the intro, the fifteen event
// names form three blocks of five over the same places: names 1, 6 and 11 all stand at (-280,
// 140), and name 4 starts the second column at (-140, 140).
std::string FngKingFlowDescription(const char* packageName) {
    CarSelectWriter w;
    w.Head(packageName);
    char name[32];
    const bool intro = std::string(packageName) == "FEKingFlow.fng";
    if (intro) {
        // The streamed background fills the screen behind the panels.
        w.Image("KING_BACKGROUND", 0.0f, 0.0f, 5.0f, 640.0f, 480.0f, kWhite);
        w.Image("KING_PANEL", 0.0f, 150.0f, 4.0f, 600.0f, 150.0f, kPanel, 200);
        w.Text("KING_TITLE", -280.0f, 84.0f);
        w.Text("KING_BODY", -280.0f, 110.0f);
        for (const char* emblem : {"SHOWDOWN_EMBLEM_1", "SHOWDOWN_EMBLEM_2", "KING_EMBLEM"}) {
            // The three emblems share one place and start at alpha 0, so none is seen until its
            // SHOW or FADE script runs.
            w.Image(emblem, 250.0f, -170.0f, 3.0f, 64.0f, 64.0f, kLit, 0);
            w.ColorScript("SHOW", kLit);
            // A faded emblem stays faintly visible: it turns to the icon colour at alpha 90, not
            // 0.
            w.ColorScript("FADE", kIcon, 90);
        }
        // Five event names a king (11 on) or a showdown (1 and 6 on) fills.
        for (int n = 1; n <= 15; ++n)
            w.Text(Numbered("EVENT_%02d", n, name, sizeof name), -280.0f + 140.0f * float(((n - 1) % 5) / 3),
                   140.0f + 20.0f * float((n - 1) % 5 % 3));
    } else {
        w.Image("REWARD_PANEL", -200.0f, 0.0f, 4.0f, 220.0f, 300.0f, kPanel, 200);
        w.Text("CAR_TYPE_DATA", -290.0f, -130.0f);
        w.Text("CASH_DATA", -290.0f, -100.0f);
        w.Image("CAR_TIER", -260.0f, -60.0f, 3.0f, 32.0f, 32.0f, kWhite);
        w.Image("MODE_ICON", -200.0f, -60.0f, 3.0f, 32.0f, 32.0f, kWhite);
        // With x = -180 the headers start at -310, the panel's left edge, and the levels at -110,
        // just inside its right edge at -90.
        StatBars(w, -180.0f, 0.0f);
        w.ImageHash(0xEE048814u, -200.0f, 120.0f, 3.0f, 120.0f, 20.0f, kLit);
        w.ShowHide();
    }
    w.Responses();
    return w.s;
}

std::string FngCareerOverviewDescription() {
    CarSelectWriter w;
    w.Head("FECareerOverview.fng");
    w.ImageHash(0x420F6CE7u, 0.0f, -120.0f, 4.0f, 256.0f, 128.0f, kWhite);
    w.Text("PERCENT_DATA", -200.0f, 20.0f);
    // Width and middle both come from the header's two edges: -200 and 200 give width 400 and
    // middle 0. Moving an edge there moves the bar and its end marker together.
    const float width = kFngOverviewBarRight - kFngOverviewBarLeft;
    w.Image("PROGRESS_BAR", kFngOverviewBarLeft + width * 0.5f, 60.0f, 3.0f, width, 16.0f, kBar);
    w.Image("PROGRESS_BAR_END", kFngOverviewBarRight, 60.0f, 2.0f, 8.0f, 24.0f, kLit);
    w.Responses();
    return w.s;
}

std::string FngMarkerManagementDescription() {
    CarSelectWriter w;
    w.Head("FEMarkerManagement.fng");
    // Three kinds have a count, but only the first two have a price and arrows, so the loops below
    // run to 3 and to 2. Column i stands at -200 + 150 * i in both.
    const char* counts[3] = {"REPAIR_COUNT_DATA", "TOTALLED_COUNT_DATA", "FREE_CAR_COUNT_DATA"};
    for (int i = 0; i < 3; ++i) w.Text(counts[i], -200.0f + 150.0f * float(i), -40.0f);
    const char* prices[2] = {"REPAIR_PRICE_DATA", "TOTALLED_PRICE_DATA"};
    const char* arrows[2][2] = {{"REPAIR_ARROW_UP", "REPAIR_ARROW_DOWN"}, {"TOTALLED_ARROW_UP", "TOTALLED_ARROW_DOWN"}};
    for (int i = 0; i < 2; ++i) {
        w.Text(prices[i], -200.0f + 150.0f * float(i), 0.0f);
        for (int a = 0; a < 2; ++a) {
            // The first index is the kind, the second the direction: up (a = 0) at y -60 and down
            // (a = 1) at -20, on either side of the count at -40.
            w.Image(arrows[i][a], -150.0f + 150.0f * float(i), -60.0f + 40.0f * float(a), 3.0f, 16.0f, 16.0f, kIcon);
            w.ColorScript("HIGHLIGHT", kLit);
            w.ColorScript("UNHIGHLIGHT", kIcon);
        }
    }
    w.Text("TOTAL_DATA", -200.0f, 60.0f);
    w.Responses();
    return w.s;
}

std::string FngEventRecordsDescription() {
    CarSelectWriter w;
    w.Head("FeEventRecords.fng");
    char name[32];
    w.Text("TITLE_DATA", -280.0f, -200.0f);
    w.Text("SUBTITLE_DATA", -280.0f, -176.0f);
    // Each toggle's caption and value show and hide with its group: the
    // statistics screens, which have no toggles, would otherwise show texts
    // no one set.
    const unsigned captions[2] = {0x6FBADA12u, 0xBF19E393u};
    for (int g = 1; g <= 2; ++g) {
        // 0xFFFF matches neither of the two resources Head lists; the group has no picture of its
        // own and only carries its children.
        const int group = w.Named("Group", Numbered("TOGGLE_GROUP_%d", g, name, sizeof name), 0, 0xFFFF);
        w.Field("Color 255 255 255 255");
        w.Field("Size 1.0 1.0 1.0");
        // SHOW and HIDE differ only in alpha, 255 against 0, on the group's own colour.
        w.ColorScript("SHOW", kWhite, 255);
        w.ColorScript("HIDE", kWhite, 0);
        // Written step by step because TextHash takes no parent: the PA line has to come after the
        // object line and before the fields that TextAt adds.
        w.Hashed("String", captions[g - 1], 0, 1);
        w.s += FngFormat("  PA %d\n", group);
        w.TextAt(-280.0f + 280.0f * float(g - 1), -150.0f);
        w.Named("String", Numbered("TOGGLE_%d_DATA", g, name, sizeof name), 0, 1);
        w.s += FngFormat("  PA %d\n", group);
        w.TextAt(-200.0f + 280.0f * float(g - 1), -130.0f);
    }
    w.Image("TOGGLE_BUTTON_GROUP", 0.0f, -110.0f, 3.0f, 300.0f, 12.0f, kIcon);
    w.Image("TRACK_MAP", 180.0f, 40.0f, 3.0f, 200.0f, 200.0f, kWhite);
    w.Image("ScrollBar", 290.0f, 40.0f, 3.0f, 8.0f, 240.0f, kIcon);
    w.ShowHide();
    // An unseen 1 by 1 image that is there for its scripts, SET_1 to SET_11. Their number matches
    // the eleven rows built below, so change both loops together.
    w.ImageHash(0xCE839865u, 0.0f, 0.0f, 9.0f, 1.0f, 1.0f, kPanel, 0);
    for (int n = 1; n <= 11; ++n) w.Script(Numbered("SET_%d", n, name, sizeof name));
    for (int n = 1; n <= 11; ++n) {
        // Rows run from y = -90 to 130 in steps of 22; bars 20 high leave a gap of 2.
        const float y = -90.0f + 22.0f * float(n - 1);
        w.Image(Numbered("ROW_%d", n, name, sizeof name), -100.0f, y, 4.0f, 360.0f, 20.0f, kPanel, 200);
        // Both scripts repeat the row's alpha of 200, so a highlight changes the colour and not
        // how much shows through.
        w.ColorScript("HIGHLIGHT", kLit, 200);
        w.ColorScript("UNHIGHLIGHT", kPanel, 200);
        char data[32];
        std::snprintf(data, sizeof data, "COLUMN_1_DATA_%d", n);
        w.Text(data, -270.0f, y - 8.0f);
        std::snprintf(data, sizeof data, "COLUMN_2_DATA_%d", n);
        w.Text(data, 0.0f, y - 8.0f);
    }
    w.Responses();
    return w.s;
}

namespace {

// A row of the race-day screens: its bar, value and the two arrows.
void RaceDayRow(CarSelectWriter& w, int row, float y) {
    char name[40];
    w.Image(Numbered("UNDER_SCROLL_%d", row, name, sizeof name), 120.0f, y, 3.5f, 240.0f, 20.0f, kPanel, 200);
    w.ColorScript("HIGHLIGHT", kLit, 200);
    w.ColorScript("UNHIGHLIGHT", kPanel, 200);
    w.Text(Numbered("SCROLL_DATA_%d", row, name, sizeof name), 30.0f, y - 8.0f);
    // The value has the same two script names as its bar but without tracks, so its text stays
    // white while the bar changes colour.
    w.Script("HIGHLIGHT");
    w.Script("UNHIGHLIGHT");
    for (const char* arrow : {"SCROLL_ARROW_LEFT_%d", "SCROLL_ARROW_RIGHT_%d"}) {
        // Index 13 is the first letter after "SCROLL_ARROW_" in the format string, L or R. A
        // changed prefix needs a new index, or both arrows land on the right.
        w.Image(Numbered(arrow, row, name, sizeof name), arrow[13] == 'L' ? 10.0f : 230.0f, y, 3.0f, 12.0f, 12.0f, kIcon);
        w.ColorScript("ACTIVE", kLit);
        w.ColorScript("INACTIVE", kIcon);
    }
}

} // namespace

std::string FngRaceDayCreationDescription() {
    CarSelectWriter w;
    w.Head("FE_RaceDayCreation.fng");
    char name[40];
    w.Text("TITLE_PLAY_MODE", -290.0f, -210.0f);
    w.Text("TITLE_TEXT", -290.0f, -186.0f);
    w.Text("SLOT_NAME", -290.0f, -162.0f);
    for (int n = 1; n <= 5; ++n) {
        // Five tabs 44 apart and 36 wide, with middles from x = -260 to -84.
        w.Image(Numbered("SLOT_%d_SUB", n, name, sizeof name), -260.0f + 44.0f * float(n - 1), -120.0f, 3.0f, 36.0f,
                36.0f, kIcon);
        w.ColorScript("FILLED", kBar);
        w.ColorScript("AVAILABLE", kIcon);
    }
    for (const char* arrow : {"SLOT_ARROW_LEFT", "SLOT_ARROW_RIGHT"}) {
        // Index 11 is the letter after "SLOT_ARROW_", which picks the side as in RaceDayRow.
        w.Image(arrow, arrow[11] == 'L' ? -290.0f : 0.0f, -60.0f, 3.0f, 16.0f, 16.0f, kIcon);
        w.ColorScript("HIGHLIGHT", kLit);
        w.ColorScript("UNHIGHLIGHT", kIcon);
    }
    w.Image("SLOT_ICON", -145.0f, -60.0f, 3.0f, 96.0f, 96.0f, kWhite);
    w.Script("HIGHLIGHT");
    // The frame is 8 larger than the icon and lies behind it (z 3.1 against 3.0), so a border of 4
    // shows on each side. It starts lit, and UNHIGHLIGHT clears it through alpha 0.
    w.Image("SLOT_HIGHLIGHT", -145.0f, -60.0f, 3.1f, 104.0f, 104.0f, kLit, 120);
    w.ColorScript("HIGHLIGHT", kLit, 120);
    w.ColorScript("UNHIGHLIGHT", kLit, 0);
    w.Text("PLAY_MODE_DATA", 10.0f, -150.0f);
    // The four rows stand at y = -110, -80, -50 and -20.
    for (int r = 1; r <= 4; ++r) RaceDayRow(w, r, -110.0f + 30.0f * float(r - 1));
    w.Text("DESCRIPTION_TEXT", -290.0f, 40.0f);
    w.Text("HELP_TEXT", -290.0f, 200.0f);
    w.Image("BUTTON5_HELP", 200.0f, 206.0f, 3.0f, 120.0f, 16.0f, kBacking);
    w.ShowHide();
    w.Image("DEFINE_EVENTS_BUTTON", 120.0f, 90.0f, 3.0f, 240.0f, 24.0f, kPanel, 200);
    w.ShowHide();
    w.ColorScript("HIGHLIGHT", kLit, 200);
    w.ColorScript("UNHIGHLIGHT", kPanel, 200);
    w.Text("DEFINE_EVENTS_TEXT", 30.0f, 82.0f);
    w.Script("HIGHLIGHT");
    w.Script("UNHIGHLIGHT");
    w.Named("Group", "EVENT_LIST", 0x1, 0);
    w.ShowHide();
    for (int n = 1; n <= 8; ++n) {
        const int group = w.Named("Group", Numbered("EVENT_GROUP_%d", n, name, sizeof name), 0x1, 0);
        w.ShowHide();
        // Icons 28 wide at a pitch of 34 run from x = 10 to 248. Each is a child of its own
        // EVENT_GROUP_n, while its highlight scripts sit on the icon itself.
        w.Image(Numbered("EVENT_ICON_%d", n, name, sizeof name), 10.0f + 34.0f * float(n - 1), 130.0f, 3.0f, 28.0f, 28.0f,
                kIcon, 255, group);
        w.ColorScript("HIGHLIGHT", kLit);
        w.ColorScript("UNHIGHLIGHT", kIcon);
    }
    w.Text("EVENT_NAME", 10.0f, 150.0f);
    w.Image("TRACK_PREVIEW", -145.0f, 120.0f, 3.0f, 128.0f, 72.0f, kWhite);
    w.Responses();
    return w.s;
}

std::string FngRaceDayDefineEventsDescription() {
    CarSelectWriter w;
    w.Head("FE_RaceDayDefineEvents_NEW.fng");
    char name[40];
    w.Text("TRACK_NAME", -290.0f, -210.0f);
    w.Text("DIFFICULTY_DATA", -290.0f, -186.0f);
    w.Text("REPAIR_MARKERS_DATA", -290.0f, -162.0f);
    w.Named("Group", "EVENT_LIST", 0x1, 0);
    // The DELAY_n and STATIC_n scripts belong to EVENT_LIST, so both loops must stay before the
    // first EVENT_GROUP_n object. Their count follows the nine lines.
    for (int n = 1; n <= 9; ++n) w.Script(Numbered("DELAY_%d", n, name, sizeof name));
    for (int n = 1; n <= 9; ++n) w.Script(Numbered("STATIC_%d", n, name, sizeof name));
    for (int n = 1; n <= 9; ++n) {
        const float y = -130.0f + 26.0f * float(n - 1);
        const int group = w.Named("Group", Numbered("EVENT_GROUP_%d", n, name, sizeof name), 0x1, 0);
        // The group answers to all five names without tracks; the visible colours come from the
        // bar's own HIGHLIGHT, UNHIGHLIGHT and EDIT scripts below.
        for (const char* script : {"SHOW", "HIDE", "HIGHLIGHT", "UNHIGHLIGHT", "EDIT"}) w.Script(script);
        w.Image(Numbered("EVENTS_HIGHLIGHT_%d", n, name, sizeof name), -160.0f, y, 3.5f, 260.0f, 22.0f, kPanel, 200,
                group);
        w.ColorScript("HIGHLIGHT", kLit, 200);
        w.ColorScript("UNHIGHLIGHT", kPanel, 200);
        w.ColorScript("EDIT", kBar, 200);
        w.Text(Numbered("EVENT_LIST_DATA_%d", n, name, sizeof name), -280.0f, y - 8.0f);
        w.Script("HIGHLIGHT");
        w.Script("UNHIGHLIGHT");
    }
    w.Named("Group", "SAVE_RACE_DAY_GROUP", 0x1, 0);
    w.ShowHide();
    w.Image("SAVE_RACE_DAY", -160.0f, 110.0f, 3.0f, 260.0f, 24.0f, kPanel, 200);
    for (int n = 1; n <= 9; ++n)
        w.PositionScript(Numbered("ITEM_%d", n, name, sizeof name), -160.0f, -130.0f + 26.0f * float(n), 3.0f);
    // Starts at alpha 0, so the frame is unseen until HIGHLIGHT raises it to 160.
    w.Image("SAVE_RACE_DAY_FRAME", -160.0f, 110.0f, 3.1f, 264.0f, 28.0f, kLit, 0);
    w.ColorScript("HIGHLIGHT", kLit, 160);
    w.ColorScript("UNHIGHLIGHT", kLit, 0);
    w.Text("SAVE_RACE_DAY_TEXT", -280.0f, 102.0f);
    w.Script("HIGHLIGHT");
    w.Script("UNHIGHLIGHT");
    for (const char* panel : {"MODE_OPTIONS_1", "MODE_OPTIONS_2"}) {
        w.Named("Group", panel, 0x1, 0);
        w.Script("APPEAR");
        w.Script("LEAVE");
    }
    for (int m = 1; m <= 4; ++m) {
        // Here EVENT_ICON_GROUP_n is an image that takes the highlight colour itself, whereas in
        // the car choice package the same name is a group.
        w.Image(Numbered("EVENT_ICON_GROUP_%d", m, name, sizeof name), 20.0f + 60.0f * float(m - 1), -120.0f, 3.0f,
                40.0f, 40.0f, kIcon);
        w.ColorScript("HIGHLIGHT", kLit);
        w.ColorScript("UNHIGHLIGHT", kIcon);
        // Stands 26 below its icon at the same x and width, always in the lit colour; it has SHOW
        // and HIDE scripts instead of a colour change.
        w.Image(Numbered("MODE_YELLOW_HIGHLIGHT_%d", m, name, sizeof name), 20.0f + 60.0f * float(m - 1), -94.0f, 3.0f,
                40.0f, 4.0f, kLit);
        w.ShowHide();
    }
    // Three rows at y = -60, -30 and 0, with the same object names as on the creation screen. The
    // names do not clash, because each description is a package of its own.
    for (int r = 1; r <= 3; ++r) RaceDayRow(w, r, -60.0f + 30.0f * float(r - 1));
    for (const char* text : {"TYPE_COUNTER", "TYPE_NAME", "RACE_COUNTER", "RACE_NAME", "LENGTH_COUNTER", "LENGTH_VALUE",
                             "LENGTH_CAPTION"})
        w.Text(text, 20.0f, 40.0f);
    w.Text("NO_RACES", 20.0f, 80.0f);
    w.ShowHide();
    w.Image("BUTTON5_HELP", 200.0f, 206.0f, 3.0f, 120.0f, 16.0f, kBacking);
    w.ShowHide();
    w.Image("TRACK_PREVIEW", 150.0f, 150.0f, 3.0f, 128.0f, 72.0f, kWhite);
    w.Responses();
    return w.s;
}

} // namespace kltools
