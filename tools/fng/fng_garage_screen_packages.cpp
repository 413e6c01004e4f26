// The garage packages' descriptions, laid out in the 640 x 480 space around
// the centre. Groups and images show and hide by their colour's alpha.
#include "tools/fng/fng_garage_screen_packages.h"

#include "tools/fng/fng_menu_packages.h"
#include "tools/fng/fng_writer.h"

#include <cstring>
#include <initializer_list>

namespace kltools {

// Named apart: the package writers share unity batches.
namespace garage_screens_fng {

constexpr unsigned kWhite = 0xFFFFFF, kPanel = 0x202838, kBar = 0x40A0E0, kBacking = 0x303848;

struct Writer {
    std::string s;
    int guid = 1;

    // The field's order: blue, green, red, alpha.
    static std::string Colour(unsigned rgb, int alpha) {
        return FngFormat("%u %u %u %d", rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF, alpha);
    }
    // flags 0x10000000: a button of the package.
    int Object(const char* kind, const char* name, unsigned hash, int resource, int parent, unsigned flags = 0) {
        const int id = guid++;
        if (name) s += FngFormat("object %s \"%s\"\n  OP %d hash:\"%s\" 0x%X %d\n", kind, name, id, name, flags, resource);
        else s += FngFormat("object %s #0x%08X\n  OP %d 0x%08X 0x%X %d\n", kind, hash, id, hash, flags, resource);
        if (parent) s += FngFormat("  PA %d\n", parent);
        return id;
    }
    void ColourScript(const char* name, unsigned rgb, int alpha) {
        s += FngFormat("script \"%s\"\n  Sh hash:\"%s\" 1 0 1\ntrack Color 0 1\n  Kd 0 %s\n", name, name, Colour(rgb, alpha).c_str());
    }
    void EmptyScript(const char* name) { s += FngFormat("script \"%s\"\n  Sh hash:\"%s\" 1 0 0\n", name, name); }
    // Show and hide by alpha, in the object's own colour.
    void ShowHide(unsigned rgb) {
        ColourScript("SHOW", rgb, 255);
        ColourScript("HIDE", rgb, 0);
    }
    void Highlights(unsigned rgb) {
        ColourScript("HIGHLIGHT", kWhite, 255);
        ColourScript("HIGHLIGHT_IDLE", 0xC0C0C0, 255);
        ColourScript("UNHIGHLIGHT", rgb, 255);
        ColourScript("GREY", 0x505050, 255);
    }
    int Group(const char* name, unsigned hash, int parent) {
        const int id = Object("Group", name, hash, 0xFFFF, parent);
        s += "  field Color " + Colour(kWhite, 255) + "\n  field Size 1.0 1.0 1.0\n";
        ShowHide(kWhite);
        return id;
    }
    // A group at a place of its own, hidden (alpha 0) until its "SHOW".
    int HiddenGroup(unsigned hash, int parent, float x, float y) {
        const int id = Object("Group", nullptr, hash, 0xFFFF, parent);
        s += "  field Color " + Colour(kWhite, 0) +
             FngFormat("\n  field Position %.1f %.1f 0.0\n  field Size 1.0 1.0 1.0\n", double(x), double(y));
        ShowHide(kWhite);
        return id;
    }
    int Quad(const char* name, unsigned hash, int parent, float x, float y, float w, float h, unsigned rgb, float z = 1.0f,
             unsigned flags = 0) {
        const int id = Object("Image", name, hash, 0, parent, flags);
        s += FngFormat("  field Color %s\n  field Position %.1f %.1f %.1f\n  field Size %.1f %.1f 1.0\n",
                       Colour(rgb, 255).c_str(), double(x), double(y), double(z), double(w), double(h));
        return id;
    }
    int Text(const char* name, unsigned hash, int parent, float x, float y, int chars = 64, int justify = 0x5) {
        const int id = Object("String", name, hash, 1, parent);
        s += FngFormat("  field Color 255 255 255 255\n  field Position %.1f %.1f 0.5\n  St L\"\"\n  Sb %d\n  Sj 0x%X\n",
                       double(x), double(y), chars, justify);
        return id;
    }
    // Position scripts "<prefix><n><suffix>" for n = 1..count, x0 + step x (n - 1) across.
    void PositionScripts(const char* prefix, const char* suffix, int count, float x0, float y0, float dx, float dy) {
        for (int n = 1; n <= count; ++n) {
            const std::string name = FngFormat("%s%d%s", prefix, n, suffix);
            s += FngFormat("script \"%s\"\n  Sh hash:\"%s\" 1 0 1\ntrack Position 0 1\n  Tb 0 %.1f %.1f 1.0\n", name.c_str(),
                           name.c_str(), double(x0 + dx * float(n - 1)), double(y0 + dy * float(n - 1)));
        }
    }
    void Head(const char* package) {
        s = FngFormat("package \"%s\" \"%s\"\ntypes auto\nresource 1 \"GLOBAL\\FE_WHITE.tga\" 1 0\n"
                      "resource 2 \"FONT_ZQF_BODY\" 2 0\n",
                      package, package);
    }
    // The package's main group: its "Init" turns the pads on and completes the entry.
    void EntryScript() {
        constexpr unsigned kEnableInput = 0x59BED120, kEngineCommand = 0xFFFFFFFAu, kToGame = 0xFFFFFFFFu;
        s += FngFormat("script \"Init\"\n  Sh hash:\"Init\" 2 0 0\n  EV 0x%08X 0x%08X 0 0x%08X 0x%08X 1\n", kEnableInput,
                       kEngineCommand, UpperHash("ENTER_COMPLETE"), kToGame);
    }
    static unsigned UpperHash(const char* n) {
        unsigned h = 0xFFFFFFFFu;
        for (const char* c = n; *c; ++c) h = h * 33u + unsigned(*c >= 'a' && *c <= 'z' ? *c - 32 : *c);
        return h;
    }
    // Leaves end at once; the pads and the buttons reach the screen; the
    // listed package messages are heard (and so kept in the trace).
    void Responses(std::initializer_list<const char*> heard = {}) {
        s += "package-responses\n";
        for (const char* leave : {"LEAVE_BACK", "LEAVE_ACCEPT"})
            s += FngFormat("  Mi hash:\"%s\"\n  MC 1\n  Ri 2\n  Ru hash:\"EXIT_COMPLETE\"\n", leave);
        for (const char* pad : {"PAD_UP", "PAD_DOWN", "PAD_LEFT", "PAD_RIGHT", "PAD_ACCEPT", "PAD_BACK", "PAD_LTRIGGER",
                                "PAD_RTRIGGER", "PAD_BUTTON0", "PAD_BUTTON1", "PAD_BUTTON2", "PAD_BUTTON3", "PAD_BUTTON4",
                                "PAD_BUTTON5"})
            s += FngFormat("  Mi hash:\"%s\"\n  MC 1\n  Ri 2\n  Ru hash:\"%s\"\n", pad, pad);
        for (const char* m : heard) s += FngFormat("  Mi hash:\"%s\"\n  MC 1\n  Ri 2\n  Ru hash:\"%s\"\n", m, m);
    }

    // Three statistic rows: name (far enough left that the longest ends before
    // the backing), bar on its backing, level number.
    void StatRows(int parent, float x, float y, int rows = 3) {
        for (int n = 1; n <= rows; ++n) {
            const float ry = y + 26.0f * float(n - 1);
            Text(FngFormat("STATS_HEADER_%d", n).c_str(), 0, parent, x - 240.0f, ry, 32, 0x4);
            Quad(FngFormat("STATS_BACKING_%d", n).c_str(), 0, parent, x + 40.0f, ry, 160.0f, 14.0f, kBacking, 1.5f);
            Quad(FngFormat("STATS_BAR_%d", n).c_str(), 0, parent, x + 40.0f, ry, 160.0f, 10.0f, kBar, 1.0f);
            Text(FngFormat("STATS_LEVEL_%d", n).c_str(), 0, parent, x + 140.0f, ry, 8);
        }
    }
};

std::string BlueprintSummary() {
    Writer w;
    w.Head("FEBlueprint_Summary.fng");
    const int main = w.Group("MAIN_GROUP", 0, 0);
    w.EntryScript();
    w.Quad("PANEL", 0, main, 0.0f, 0.0f, 600.0f, 440.0f, kPanel, 2.0f);
    w.Text("CAR_TITLE_DATA", 0, main, 0.0f, -200.0f);
    w.Quad("MODE_ICON", 0, main, -260.0f, -200.0f, 24.0f, 24.0f, kWhite);
    w.Quad("CAR_TIER", 0, main, 260.0f, -200.0f, 32.0f, 32.0f, kWhite);
    w.Text("TOGGLE_DATA_1", 0, main, 0.0f, -172.0f);
    w.Text("PC_TOGGLE_DATA_1", 0, main, 0.0f, 200.0f);
    w.Text("HORSEPOWER_DATA", 0, main, -150.0f, -146.0f, 48);
    w.Text("TORQUE_DATA", 0, main, 150.0f, -146.0f, 48);
    for (int n = 1; n <= 11; ++n) {
        const float y = -116.0f + 20.0f * float(n - 1);
        w.Text(FngFormat("HEADER_DATA_%d", n).c_str(), 0, main, -280.0f, y, 64, 0x4);
        w.Text(FngFormat("DATA_%d", n).c_str(), 0, main, 20.0f, y, 64, 0x4);
    }
    w.StatRows(main, 100.0f, 120.0f);
    w.Responses({"STATS_ON", "STATS_OFF"});
    return w.s;
}

std::string CarsBlueprints() {
    Writer w;
    w.Head("FECarsBlueprints.fng");
    const int main = w.Group("MAIN_GROUP", 0, 0);
    w.EntryScript();
    w.Text("TITLE_DATA", 0, main, 0.0f, -210.0f);
    w.s += "  SH 0x389E1E86\n"; // the garage's own title; applying a blueprint sets its own
    const int filter = w.Group("FILTER_GROUP", 0, main);
    w.Text("MODE_FILTER_DATA", 0, filter, 0.0f, -186.0f);
    for (int n = 1; n <= 6; ++n) {
        w.Quad(FngFormat("MODE_ICON_%d", n).c_str(), 0, filter, -150.0f + 60.0f * float(n - 1), -160.0f, 20.0f, 20.0f, 0x808080);
        w.Highlights(0x808080);
    }
    w.Quad("FILTER_HIGHLIGHT", 0, filter, -150.0f, -146.0f, 24.0f, 4.0f, kWhite);
    w.PositionScripts("POS", "A", 6, -150.0f, -146.0f, 60.0f, 0.0f);
    w.Group(nullptr, 0x0A0C8AC1, main);
    w.Quad(nullptr, 0x3BC40C9C, main, 250.0f, -210.0f, 16.0f, 16.0f, 0x808080);
    w.EmptyScript("NOTONLINE");
    const int car = w.Group(nullptr, 0xBA8854E0, main);
    w.Text("CAR_TYPE_DATA", 0, car, 0.0f, -120.0f);
    w.Text("MODE_TYPE_DATA", 0, car, 0.0f, -100.0f);
    w.Quad("CAR_LOGO", 0, car, -200.0f, -110.0f, 40.0f, 40.0f, kWhite);
    w.Text("NUMBER_OF_DATA", 0, car, 200.0f, -110.0f, 16);
    w.Quad("LEFT_ARROW", 0, car, -260.0f, -110.0f, 12.0f, 20.0f, kWhite);
    w.ShowHide(kWhite);
    w.Quad("RIGHT_ARROW", 0, car, 260.0f, -110.0f, 12.0f, 20.0f, kWhite);
    w.ShowHide(kWhite);
    w.Quad("CAR_TIER", 0, car, 230.0f, -150.0f, 28.0f, 28.0f, kWhite);
    w.Text("CASH_DATA", 0, main, 220.0f, -186.0f, 24);
    for (int n = 1; n <= 3; ++n) {
        const float y = -60.0f + 30.0f * float(n - 1);
        w.Quad(FngFormat("UNDER_TEXT_%d", n).c_str(), 0, main, 0.0f, y, 300.0f, 24.0f, kBacking, 1.5f);
        w.Highlights(kBacking);
        w.Text(FngFormat("BLUEPRINT_DATA_%d", n).c_str(), 0, main, 0.0f, y);
        w.Highlights(kWhite);
    }
    w.Quad("CHECKMARK", 0, main, -170.0f, -60.0f, 12.0f, 12.0f, 0x40E040);
    w.PositionScripts("POS", "", 3, -170.0f, -60.0f, 0.0f, 30.0f);
    w.Quad("CURSOR_POSITION", 0, main, 170.0f, -60.0f, 12.0f, 12.0f, kWhite);
    w.ShowHide(kWhite);
    w.PositionScripts("POS", "", 3, 170.0f, -60.0f, 0.0f, 30.0f);
    // The slot's notice (locked, damaged) on its backing: one group the screen
    // shows and hides, hidden until a notice is set.
    const int notice = w.HiddenGroup(0xA934550F, main, 0.0f, 40.0f);
    w.Quad("NOTICE_BACKING", 0, notice, 0.0f, 0.0f, 200.0f, 20.0f, 0x803030);
    w.Text(nullptr, 0xB79423A7, notice, 0.0f, 0.0f);
    w.Text(nullptr, 0x1B473D72, main, 0.0f, 190.0f);
    const int damage = w.Group("DAMAGE_METER_GROUP", 0, main);
    w.Text("DAMAGE_HEADER_1", 0, damage, -120.0f, 70.0f, 32);
    for (int n = 1; n <= 3; ++n) {
        w.Quad(FngFormat("DAMAGE_BAR_%d", n).c_str(), 0, damage, -40.0f + 50.0f * float(n - 1), 70.0f, 40.0f, 12.0f, 0x404040);
        w.ColourScript("FILLED", 0xE03020, 255);
        w.ColourScript("UNFILLED", 0x404040, 255);
    }
    w.Quad(nullptr, 0x9DD95AA8, main, 150.0f, -60.0f, 120.0f, 110.0f, kPanel);
    w.ShowHide(kPanel);
    w.PositionScripts("POS", "", 3, 150.0f, -60.0f, 0.0f, 30.0f);
    for (int k = 1; k <= 5; ++k) {
        const float y = -100.0f + 20.0f * float(k - 1);
        w.Quad(FngFormat("OPTION_HIGHLIGHT_%d", k).c_str(), 0, main, 150.0f, y, 116.0f, 18.0f, kBacking, 0.8f);
        w.Highlights(kBacking);
        w.Text(FngFormat("OPTION_DATA_%d", k).c_str(), 0, main, 150.0f, y, 32);
        w.s += "  SH 0x881F8EFA\n"; // empty until the menu gives the row an item
        w.Highlights(kWhite);
    }
    for (const char* help : {"HELP_SELECT_GROUP_1", "HELP_SELECT_GROUP_3", "HELP_SELL_CAR", "CHANGE_MODE"})
        w.Group(help, 0, main);
    w.Group(nullptr, 0x320CBCCB, main);
    w.StatRows(main, 60.0f, 120.0f);
    w.Responses({"BLUEPRINT_OFF", "NO_BLUEPRINT", "OPTION_SET_1", "OPTION_SET_2", "OPTION_SET_3", "OPTION_SET_4",
                 "OPTION_SET_5"});
    return w.s;
}

std::string RepairDialog() {
    Writer w;
    w.Head("FEGarageRepairDialog.fng");
    const int main = w.Group("MAIN_GROUP", 0, 0);
    w.EntryScript();
    w.Quad("PANEL", 0, main, 0.0f, 0.0f, 460.0f, 260.0f, kPanel, 2.0f);
    w.Text(nullptr, 0x2BD9F6BD, main, 0.0f, -110.0f);
    w.Text("REPAIR_COST_LABEL", 0, main, -120.0f, -80.0f, 32);
    w.Text("REPAIR_COST_DATA", 0, main, 120.0f, -80.0f, 24);
    w.Text(nullptr, 0x96792F80, main, -120.0f, -56.0f, 32);
    w.Text("REPAIR_MARKER_DATA", 0, main, 120.0f, -56.0f, 12);
    w.Text(nullptr, 0x94B51F10, main, -120.0f, -32.0f, 32);
    w.Text("TOTAL_MARKER_DATA", 0, main, 120.0f, -32.0f, 12);
    w.Text(nullptr, 0x96792F81, main, -120.0f, -8.0f, 32);
    w.Text("CASH_AVAILABLE_DATA", 0, main, 120.0f, -8.0f, 24);
    for (int n = 1; n <= 3; ++n) {
        const float x = -150.0f + 150.0f * float(n - 1);
        w.Quad(FngFormat("MARKER_%d", n).c_str(), 0, main, x, 70.0f, 40.0f, 40.0f, 0x808080);
        w.Text(FngFormat("BUTTON_%d_LABEL", n).c_str(), 0, main, x, 100.0f, 32);
    }
    w.Responses({"UNHIGHLIGHT_MARKER_1", "UNHIGHLIGHT_MARKER_2", "UNHIGHLIGHT_MARKER_3", "HIGHLIGHT_MARKER_1",
                 "HIGHLIGHT_MARKER_2", "HIGHLIGHT_MARKER_3", "DISABLE_1", "DISABLE_2", "DISABLE_3"});
    return w.s;
}

std::string MyCars() {
    Writer w;
    w.Head("FeMyCarsManager.fng");
    const int main = w.Group("MAIN_GROUP", 0, 0);
    w.EntryScript();
    for (int n = 1; n <= 5; ++n) {
        w.Quad(FngFormat("EVENT_ICON_%d", n).c_str(), 0, main, -240.0f + 120.0f * float(n - 1), 0.0f, 64.0f, 64.0f, kWhite);
        w.ColourScript("INIT", 0xA0A0A0, 255);
        w.Highlights(0xA0A0A0);
    }
    for (const char* bar : {"ACCELERATION", "TOPSPEED", "HANDLING"}) w.Quad(bar, 0, main, 0.0f, 80.0f, 160.0f, 10.0f, kBar);
    w.Responses();
    return w.s;
}

std::string ModeSelect() {
    Writer w;
    w.Head("FE_ModeSelect.fng");
    w.s += "buttons 4\n";
    const int main = w.Group("MAIN_GROUP", 0, 0);
    w.EntryScript();
    // The question sits on its own panel below the car lot's figures (which
    // end about 60 below the centre), each button named by its mode above it:
    // a highlighted button turns white, so a label on it would vanish.
    w.Quad("PANEL", 0, main, 0.0f, 125.0f, 600.0f, 130.0f, kPanel, 2.0f);
    w.Text(nullptr, 0x14D27F66, main, 0.0f, 78.0f);
    const unsigned buttons[4] = {0x260C2FB0, 0x213135D7, 0xD223FF01, 0xE53C9F6F};
    const unsigned modeTexts[4] = {0x94E293B4, 0x30FEBFBB, 0x94E0ED80, 0xA43F4555};
    for (int b = 0; b < 4; ++b) {
        const float x = -180.0f + 120.0f * float(b);
        w.Text(FngFormat("MODE_NAME_%d", b + 1).c_str(), 0, main, x, 104.0f, 16);
        w.s += FngFormat("  SH 0x%08X\n", modeTexts[b]);
        w.Quad(nullptr, buttons[b], main, x, 132.0f, 100.0f, 36.0f, 0x406080, 1.0f, 0x10000000);
        // A press reaches the screen; the highlight follows the current button.
        w.s += "responses\n  Mi hash:\"BUTTON_PRESSED\"\n  MC 1\n  Ri 2\n  Ru hash:\"BUTTON_PRESSED\"\n"
               "  Mi hash:\"BUTTON_HIGHLIGHT\"\n  MC 1\n  Ri 0\n  Ru hash:\"HIGHLIGHT\"\n"
               "  Mi hash:\"BUTTON_UNHIGHLIGHT\"\n  MC 1\n  Ri 0\n  Ru hash:\"UNHIGHLIGHT\"\n";
        w.Highlights(0x406080);
        w.ColourScript("INACTIVE", 0x303030, 255);
    }
    w.Quad(nullptr, 0x96D847AB, main, -60.0f, 158.0f, 100.0f, 6.0f, 0xE03020);
    w.ShowHide(0xE03020);
    w.Responses();
    return w.s;
}

std::string CarLot() {
    Writer w;
    w.Head("FECarLot.fng");
    const int main = w.Group("MAIN_GROUP", 0, 0);
    w.EntryScript();
    w.Text("CAR_TYPE_DATA", 0, main, 0.0f, -200.0f);
    w.Quad(nullptr, 0xB270D4A5, main, -240.0f, -200.0f, 40.0f, 40.0f, kWhite);
    w.Text("CASH_DATA", 0, main, 200.0f, -170.0f, 24);
    w.Text(nullptr, 0x612ACF56, main, 100.0f, -170.0f, 24);
    w.Text(nullptr, 0x281E2E87, main, 200.0f, -150.0f, 24);
    w.Text(nullptr, 0x7D5ABBC0, main, 100.0f, -150.0f, 24);
    w.Text(nullptr, 0x7D7FFAD9, main, 0.0f, -120.0f, 32);
    // Six rows of caption and figure: power, torque and top speed, then the
    // drive train (its caption the fourth) and the two times.
    auto row = [](unsigned r) { return -60.0f + 22.0f * float(r); };
    w.Text(nullptr, 0x8ACE2709, main, 150.0f, row(3), 32);
    for (unsigned i = 0; i < 5; ++i) {
        w.Text(nullptr, 0x7767EBC4 + i, main, -150.0f, row(i), 32);
        w.Text(nullptr, 0x8ACE270A + i, main, 150.0f, row(i < 3 ? i : i + 1), 48);
    }
    w.Text(nullptr, 0x7767EBC9, main, -150.0f, row(5), 32);
    // What the car lot flow marks on the shown car: its drift icon, tier,
    // lock, the buy help and its place in the list.
    w.Quad("MODE_ICON_DRIFT", 0, main, -240.0f, -150.0f, 24.0f, 24.0f, kWhite);
    w.ColourScript("ACTIVE", kWhite, 255);
    w.ColourScript("INACTIVE", 0x505050, 255);
    w.Quad("CAR_TIER_1", 0, main, 240.0f, -200.0f, 32.0f, 32.0f, kWhite);
    w.Quad("LOCK_ICON", 0, main, 240.0f, -120.0f, 24.0f, 24.0f, 0xE0C040);
    w.ShowHide(0xE0C040);
    const int help = w.Group("HELP_SELECT_GROUP_1", 0, main);
    w.Text("HELP_SELECT_TEXT", 0, help, 0.0f, 200.0f, 32);
    w.s += "  SH 0x4DD8AA5B\n"; // "CARLOT_HELP_BUY": nothing sets the help line's text
    w.Text("NUMBER_OF_DATA", 0, main, 0.0f, 180.0f, 16);
    w.Responses();
    return w.s;
}

std::string Showcase() {
    Writer w;
    w.Head("FeShowcase.fng");
    const int main = w.Group("MAIN_GROUP", 0, 0);
    w.EntryScript();
    w.Quad("PANEL", 0, main, 0.0f, 0.0f, 200.0f, 60.0f, kPanel);
    w.Responses();
    return w.s;
}

// The window tints' option row: five text options across the scroll region,
// the arrows, the title and the object shown only in a career.
std::string WindowTint() {
    Writer w;
    w.Head("FeVisualWindowTint.fng");
    const int main = w.Group("MAIN_GROUP", 0, 0);
    w.EntryScript();
    w.Text("TITLE", 0, main, 0.0f, -120.0f);
    w.Quad("ICON_SCROLL_REGION", 0, main, 0.0f, 0.0f, 500.0f, 40.0f, kPanel, 2.0f);
    w.Quad("OPTION_MASTER", 0, main, 0.0f, 0.0f, 10.0f, 10.0f, kBar, 1.9f);
    for (int n = 1; n <= 5; ++n) {
        w.Text(FngFormat("OPTION_%d", n).c_str(), 0, main, 0.0f, 0.0f, 32);
        w.EmptyScript("INIT");
        w.EmptyScript("GREY");
    }
    for (const char* arrow : {"LEFT_ARROW", "RIGHT_ARROW"}) {
        w.Quad(arrow, 0, main, arrow[0] == 'L' ? -270.0f : 270.0f, 0.0f, 10.0f, 14.0f, kWhite);
        w.ColourScript("NORMAL", kWhite, 255);
        w.ColourScript("INACTIVE", 0x505050, 255);
    }
    w.Quad(nullptr, 0xC35E41CF, main, 0.0f, 60.0f, 200.0f, 20.0f, kBacking);
    w.Responses();
    return w.s;
}

// The paint screen: the title, the hue bar (its base, selector and value),
// the 14 x 9 swatch grid with its cursor, the group and area toggles' texts,
// the apply button, the body and wheel help objects, the tint's note and the
// object shown only in a career.
std::string Paint() {
    Writer w;
    w.Head("FEPaint.fng");
    const int main = w.Group("MAIN_GROUP", 0, 0);
    w.EntryScript();
    w.Text("TITLE_DATA", 0, main, 0.0f, -200.0f);
    w.Quad("BASE_COLOURBAR", 0, main, 0.0f, -150.0f, 480.0f, 16.0f, kBacking);
    w.Quad("SELECTOR_COLOURBAR", 0, main, 0.0f, -150.0f, 6.0f, 22.0f, kWhite, 0.9f);
    w.ShowHide(kWhite);
    w.Text("VALUE_COLOURBAR", 0, main, 270.0f, -150.0f, 8);
    for (int i = 0; i < 126; ++i)
        w.Quad(FngFormat("COLOUR_SWATCH_%d", i + 1).c_str(), 0, main, -195.0f + 30.0f * float(i % 14),
               -110.0f + 26.0f * float(i / 14), 26.0f, 22.0f, kPanel, 1.0f, 0x10000000);
    w.Quad("CURSOR_POSITION", 0, main, -195.0f, -110.0f, 30.0f, 26.0f, kWhite, 1.1f);
    w.ShowHide(kWhite);
    w.Text(nullptr, 0xD03E7117u, main, -120.0f, 130.0f, 32); // the finish
    w.Text(nullptr, 0xBDD29FDEu, main, 120.0f, 130.0f, 32);  // the area
    w.ColourScript("SHOW_CATEGORY", kWhite, 255);
    w.ColourScript("HIDE_CATEGORY", kWhite, 0);
    w.Text(nullptr, 0xF6630882u, main, 0.0f, 160.0f, 64);    // the tint's note
    w.Quad(nullptr, 0x6DBAAF8Cu, main, 0.0f, 190.0f, 160.0f, 20.0f, kBar); // apply
    for (unsigned help : {0x32105229u, 0x8ACFA9D9u}) {
        w.Quad(nullptr, help, main, 200.0f, 190.0f, 120.0f, 20.0f, kBacking);
        w.ShowHide(kBacking);
    }
    w.Quad(nullptr, 0xC35E41CF, main, -200.0f, 190.0f, 120.0f, 20.0f, kBacking);
    w.Responses({"ISWII", "SHOW_CATEGORY", "HIDE_CATEGORY"});
    return w.s;
}

// The debug car browser's panel: seven rows of labels and values, the part
// and preset strings and the help panel with its six commands.
std::string DebugCarCustomize() {
    Writer w;
    w.Head("UI_DebugCarCustomize.fng");
    const int main = w.Group("MAIN_GROUP", 0, 0);
    w.EntryScript();
    for (unsigned i = 0; i < 7; ++i) {
        const float y = -160.0f + 24.0f * float(i);
        w.Text(nullptr, 0x036DB742 + i, main, -250.0f, y, 32, 0x4);
        w.Text(FngFormat("OPT_%u", i + 1).c_str(), 0, main, -100.0f, y, 32, 0x4);
        w.Text(FngFormat("VAL_%u", i + 1).c_str(), 0, main, 100.0f, y, 64, 0x4);
    }
    for (unsigned label : {0xD28B9316u, 0xBF8BFF42u, 0xB271B295u, 0xDD51C8B0u, 0x03E40717u})
        w.Text(nullptr, label, main, -250.0f, 40.0f, 32, 0x4);
    for (unsigned value : {0x03E40712u, 0x03E40714u, 0x03E40715u, 0x03E40716u, 0xB1027477u, 0xEFFE7224u, 0xD6D32016u,
                           0x06A81554u})
        w.Text(nullptr, value, main, 100.0f, 40.0f, 64, 0x4);
    const int help = w.Group(nullptr, 0x17B1F254, main);
    for (unsigned i = 0; i < 6; ++i) w.Text(nullptr, 0x243F4B37 + i, i == 0 ? main : help, 200.0f, 120.0f + 18.0f * float(i), 32, 0x4);
    w.Responses();
    return w.s;
}

// Four slider rows between their lock bars (a bar's centre marks an end of
// the scale), the group tabs, the lock marks and the statistics.
std::string CustomizeTuning() {
    Writer w;
    w.Head("FECustomization_TUNING.fng");
    const int main = w.Group("MAIN_GROUP", 0, 0);
    w.EntryScript();
    w.Quad("PANEL", 0, main, 0.0f, 0.0f, 600.0f, 440.0f, kPanel, 2.0f);
    w.Text(nullptr, 0x2FAD414Eu, main, 0.0f, -200.0f);
    for (int n = 1; n <= 4; ++n) {
        w.Quad(FngFormat("TUNING_SLOT_%d", n).c_str(), 0, main, -150.0f + 100.0f * float(n - 1), -176.0f, 90.0f, 16.0f, kBacking);
        w.Highlights(kBacking);
    }
    for (int n = 1; n <= 4; ++n) {
        const float y = -120.0f + 50.0f * float(n - 1);
        w.Quad(FngFormat("WIDGET_HIGHLIGHT_%d", n).c_str(), 0, main, 0.0f, y, 560.0f, 44.0f, kBacking, 1.8f);
        w.Highlights(kBacking);
        w.Text(FngFormat("OPTION_NAME_%d", n).c_str(), 0, main, -200.0f, y - 10.0f, 32, 0x4);
        w.Quad(FngFormat("LEFT_LOCKOUT_%d", n).c_str(), 0, main, -100.0f, y + 8.0f, 100.0f, 8.0f, 0x603030);
        w.Quad(FngFormat("RIGHT_LOCKOUT_%d", n).c_str(), 0, main, 100.0f, y + 8.0f, 100.0f, 8.0f, 0x603030);
        w.Quad(FngFormat("SLIDER_CURSOR_%d", n).c_str(), 0, main, 0.0f, y + 8.0f, 6.0f, 14.0f, kWhite, 0.5f);
        w.Text(FngFormat("SLIDER_LEFT_DATA_%d", n).c_str(), 0, main, -180.0f, y + 8.0f, 24);
        w.Text(FngFormat("SLIDER_RIGHT_DATA_%d", n).c_str(), 0, main, 180.0f, y + 8.0f, 24);
        w.Quad(FngFormat("LEFT_ARROW_%d", n).c_str(), 0, main, -220.0f, y + 8.0f, 10.0f, 14.0f, kWhite);
        w.ColourScript("INACTIVE", 0x505050, 255);
        w.Quad(FngFormat("RIGHT_ARROW_%d", n).c_str(), 0, main, 220.0f, y + 8.0f, 10.0f, 14.0f, kWhite);
        w.ColourScript("INACTIVE", 0x505050, 255);
        const int lock = w.Group(FngFormat("LOCK_GROUP_%d", n).c_str(), 0, main);
        w.Quad(FngFormat("LOCK_ICON_%d", n).c_str(), 0, lock, 250.0f, y, 16.0f, 16.0f, 0xE0C040);
    }
    const int help = w.Group("LOCK_HELP", 0, main);
    w.Text("LOCK_HELP_TEXT", 0, help, 0.0f, 90.0f);
    w.StatRows(main, 100.0f, 130.0f);
    for (int n = 1; n <= 3; ++n) w.Text(FngFormat("STATS_DELTA_%d", n).c_str(), 0, main, 260.0f, 130.0f + 26.0f * float(n - 1), 8);
    w.Quad("CAR_TIER", 0, main, 260.0f, -200.0f, 32.0f, 32.0f, kWhite);
    w.Responses({"SET_3", "SET_4"});
    return w.s;
}

// Ten rows of figures, the statistics and the four objects the dyno hides.
std::string Dyno() {
    Writer w;
    w.Head("FEDyno.fng");
    const int main = w.Group("MAIN_GROUP", 0, 0);
    w.EntryScript();
    w.Quad("PANEL", 0, main, 0.0f, 0.0f, 600.0f, 440.0f, kPanel, 2.0f);
    for (int n = 1; n <= 10; ++n) {
        const float y = -170.0f + 22.0f * float(n - 1);
        w.Text(FngFormat("HEADER_DATA_%d", n).c_str(), 0, main, -280.0f, y, 64, 0x4);
        w.Text(FngFormat("DATA_%d", n).c_str(), 0, main, 20.0f, y, 64, 0x4);
    }
    for (unsigned hidden : {0x82F7F8A7u, 0x18531358u, 0x2E9FFD15u, 0x6BB32446u})
        w.Quad(nullptr, hidden, main, 260.0f, 180.0f, 12.0f, 12.0f, kBacking);
    w.StatRows(main, 100.0f, 110.0f);
    for (int n = 1; n <= 3; ++n) w.Text(FngFormat("STATS_DELTA_%d", n).c_str(), 0, main, 260.0f, 110.0f + 26.0f * float(n - 1), 8);
    w.Quad("CAR_TIER", 0, main, 260.0f, -200.0f, 32.0f, 32.0f, kWhite);
    w.Responses({"LOADING", "LOADING_DONE", "SET_5", "SET_6", "SET_7"});
    return w.s;
}

// Four rows of name, stage and price under their masters, the title, icon,
// logo, help line and cash, the package statistics' rows and the car's statistics.
std::string CustomizePartList() {
    Writer w;
    w.Head("FECustomizePart_LIST.fng");
    const int main = w.Group("MAIN_GROUP", 0, 0);
    w.EntryScript();
    w.Quad("PANEL", 0, main, 0.0f, 0.0f, 600.0f, 440.0f, kPanel, 2.0f);
    w.Text("TITLE_DATA", 0, main, 0.0f, -200.0f);
    w.Quad("PART_ICON", 0, main, -260.0f, -200.0f, 32.0f, 32.0f, kWhite);
    w.Quad("MANUFACTURER_LOGO", 0, main, 240.0f, -150.0f, 64.0f, 32.0f, kWhite);
    w.Text("CASH_DATA", 0, main, 200.0f, -200.0f, 24);
    w.Text("SELECT_HELP", 0, main, 0.0f, 200.0f);
    w.Text("CAR_TYPE_DATA", 0, main, -200.0f, 70.0f, 32, 0x4);
    w.Text("MODE_TYPE_DATA", 0, main, -200.0f, 90.0f, 32, 0x4);
    w.Quad("MODE_ICON_GRIP", 0, main, -260.0f, 90.0f, 16.0f, 16.0f, kWhite);
    w.Quad("CAR_TIER", 0, main, 260.0f, 70.0f, 32.0f, 32.0f, kWhite);
    for (int n = 1; n <= 4; ++n) {
        const float y = -150.0f + 44.0f * float(n - 1);
        const int master = w.Group(FngFormat("LIST_MASTER_%d", n).c_str(), 0, main);
        w.Quad(FngFormat("UNDER_OPTION_%d", n).c_str(), 0, master, -40.0f, y, 400.0f, 38.0f, kBacking, 1.8f, 0x10000000);
        w.Highlights(kBacking);
        w.ColourScript("INIT", kBacking, 255);
        w.Text(FngFormat("LIST_DATA_%d", n).c_str(), 0, master, -230.0f, y - 8.0f, 48, 0x4);
        w.Text(FngFormat("LIST_STAGE_DATA_%d", n).c_str(), 0, master, -230.0f, y + 8.0f, 32, 0x4);
        w.Text(FngFormat("PART_PRICE_DATA_%d", n).c_str(), 0, master, 120.0f, y, 24);
        w.Text(FngFormat("PART_STAT_HEADER_%d", n).c_str(), 0, main, 200.0f, y - 8.0f, 24);
        w.Text(FngFormat("PART_STAT_DATA_%d", n).c_str(), 0, main, 200.0f, y + 8.0f, 24);
    }
    w.StatRows(main, 100.0f, 130.0f);
    for (int n = 1; n <= 3; ++n) w.Text(FngFormat("STATS_DELTA_%d", n).c_str(), 0, main, 260.0f, 130.0f + 26.0f * float(n - 1), 8);
    w.Responses();
    return w.s;
}

// The vinyl layer list: six rows (a header and the layer's name each), the
// cash and the price of the layer work, and two panels the screen hides.
std::string VinylsLayerList() {
    Writer w;
    w.Head("FEVinylsLayerList.fng");
    const int main = w.Group("MAIN_GROUP", 0, 0);
    w.EntryScript();
    w.Quad("PANEL", 0, main, -180.0f, 0.0f, 260.0f, 360.0f, kPanel, 2.0f);
    w.Text("TITLE_DATA", 0, main, -180.0f, -160.0f);
    w.Text("CASH_DATA", 0, main, -180.0f, 150.0f, 24);
    w.Text(nullptr, 0x20C83C31u, main, -180.0f, 170.0f, 24);
    for (int n = 1; n <= 6; ++n) {
        const float y = -120.0f + 40.0f * float(n - 1);
        const int master = w.Group(FngFormat("LIST_MASTER_%d", n).c_str(), 0, main);
        w.Quad(FngFormat("LIST_BACKING_%d", n).c_str(), 0, master, -180.0f, y, 240.0f, 34.0f, kBacking, 1.8f, 0x10000000);
        w.Highlights(kBacking);
        w.ColourScript("INIT", kBacking, 255);
        w.Text(FngFormat("LIST_HEADER_%d", n).c_str(), 0, master, -280.0f, y, 8, 0x4);
        w.Text(FngFormat("LIST_DATA_%d", n).c_str(), 0, master, -160.0f, y, 32, 0x4);
    }
    for (unsigned hidden : {0x3A2AABBAu, 0x3F8644CAu}) {
        w.Quad(nullptr, hidden, main, 200.0f, 180.0f, 120.0f, 20.0f, kBacking);
        w.ShowHide(kBacking);
    }
    w.Responses();
    return w.s;
}

// The vinyl choice: the title, the vinyl's number in its group, its group,
// the region it is placed on, the black-or-white prompt and the object shown
// only in a career.
std::string VinylSelect() {
    Writer w;
    w.Head("FEVinylSelect.fng");
    const int main = w.Group("MAIN_GROUP", 0, 0);
    w.EntryScript();
    w.Quad("PANEL", 0, main, 0.0f, 180.0f, 560.0f, 90.0f, kPanel, 2.0f);
    w.Text("TITLE_DATA", 0, main, 0.0f, 145.0f);
    w.Text(nullptr, 0x3460C78Fu, main, -150.0f, 170.0f, 32);
    w.Text(nullptr, 0x84DFD1CAu, main, 150.0f, 170.0f, 16);
    w.Text(nullptr, 0x9149E0D2u, main, 0.0f, 195.0f, 32);
    w.Text(nullptr, 0x25E4706Bu, main, 0.0f, 215.0f, 32);
    w.Quad(nullptr, 0xC35E41CFu, main, 200.0f, 215.0f, 120.0f, 16.0f, kBacking);
    w.Responses();
    return w.s;
}

// The vinyl placement: the title and help, the mirror's state and toggle,
// and the four tools, three highlighted objects each.
std::string VinylModify() {
    Writer w;
    w.Head("FeVinylModify.fng");
    const int main = w.Group("MAIN_GROUP", 0, 0);
    w.EntryScript();
    w.Quad("PANEL", 0, main, 0.0f, 190.0f, 560.0f, 70.0f, kPanel, 2.0f);
    w.Text("TITLE_DATA", 0, main, 0.0f, 160.0f);
    w.Text(nullptr, 0x1F1DBE76u, main, 0.0f, 180.0f, 32);
    w.Text(nullptr, 0xA08E01D7u, main, 0.0f, 215.0f, 48);
    w.Text(nullptr, 0x7A287ED2u, main, 220.0f, 180.0f, 16);
    w.Quad(nullptr, 0x4530BBA4u, main, 220.0f, 200.0f, 40.0f, 16.0f, kBacking);
    w.ShowHide(kBacking);
    const unsigned tools[4][3] = {{0x700CCDB9u, 0x2A34D81Bu, 0x6AEEBC0Cu},
                                  {0xC3EB496Au, 0xD76A21ACu, 0xDDE0661Du},
                                  {0xE3F1D2B1u, 0x92911E13u, 0x936D3E04u},
                                  {0x874EF2BCu, 0x5974E8BEu, 0x673C662Fu}};
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 3; ++i) {
            w.Quad(nullptr, tools[t][i], main, -210.0f + 60.0f * float(t), 185.0f + 8.0f * float(i), 50.0f, 6.0f, kBacking);
            w.Highlights(kBacking);
        }
    w.Responses();
    return w.s;
}

// The sculpt screen: three slider rows whose bar texture slides with the
// value, the region switcher and title, the zone indicators and their
// layout, the wind-tunnel panel with two statistic bars and two figures,
// the trigger hints and the bumper buttons the wind-tunnel view hides.
std::string Autosculpt() {
    Writer w;
    w.Head("FE_Autosculpt.fng");
    const int main = w.Group("MAIN_GROUP", 0, 0);
    w.EntryScript();
    w.Quad("PANEL", 0, main, 0.0f, 120.0f, 600.0f, 200.0f, kPanel, 2.0f);
    // Only the wind tunnel names the title and the help line; a part sculpted
    // from its list shows these.
    w.Text("TITLE_DATA", 0, main, 0.0f, 25.0f);
    w.s += "  SH hash:\"SAMPLE_SCULPT_TITLE\"\n";
    w.Text(nullptr, 0xDC18C4D4u, main, 0.0f, 40.0f);
    w.s += "  SH hash:\"SAMPLE_SCULPT_HELP\"\n";
    w.Group(nullptr, 0x26D5CA82u, main);
    const int switcher = w.Group(nullptr, 0xC1DE8600u, main);
    w.s += FngFormat("script \"S%08X\"\n  Sh 0x%08X 1 0 0\n", 0x001B20C3u, 0x001B20C3u);
    w.EmptyScript("POS1");
    // The region's title inside the group the screen hides for a part without regions.
    const int regionTitle = w.Group(nullptr, 0x9A9A801Eu, switcher);
    w.Text(nullptr, 0x21754A54u, regionTitle, 0.0f, 55.0f);
    w.s += "  SH 0x881F8EFA\n"; // empty until the screen names the region or the zone
    for (unsigned trigger : {0x7ACB4C10u, 0x794EEE23u, 0x4530BBA3u})
        w.Quad(nullptr, trigger, main, trigger == 0x7ACB4C10u ? -280.0f : 280.0f, 55.0f, 16.0f, 12.0f, kWhite);
    for (unsigned bumper : {0x321D4171u, 0x321D4172u}) w.Quad(nullptr, bumper, main, 0.0f, 220.0f, 16.0f, 12.0f, kWhite);
    const int sliders = w.Group(nullptr, 0x13D7DA50u, main);
    w.Group(nullptr, 0x72BFBBC5u, main);
    w.Group(nullptr, 0x34102662u, sliders);
    for (unsigned layout : {0x03B0111Bu, 0x03B0111Cu, 0x03B0111Du})
        w.s += FngFormat("script \"S%08X\"\n  Sh 0x%08X 1 0 0\n", layout, layout);
    for (unsigned i = 0; i < 3; ++i) w.Group(nullptr, 0xF85A401Du + i, sliders);
    for (int n = 1; n <= 3; ++n) {
        // Below the title lines with room for the highlight's frame.
        const float y = 84.0f + 40.0f * float(n - 1);
        w.Quad(FngFormat("WIDGET_HIGHLIGHT_%d", n).c_str(), 0, sliders, 0.0f, y, 560.0f, 34.0f, kBacking, 1.8f);
        w.Highlights(kBacking);
        w.Text(FngFormat("OPTION_NAME_%d", n).c_str(), 0, sliders, -200.0f, y, 32, 0x4);
        w.Quad(FngFormat("UV_SLIDER_BAR_%d", n).c_str(), 0, sliders, 80.0f, y, 240.0f, 10.0f, kBar, 1.0f);
        w.Quad(FngFormat("LEFT_ARROW_%d", n).c_str(), 0, sliders, -60.0f, y, 10.0f, 14.0f, kWhite);
        w.ColourScript("INACTIVE", 0x505050, 255);
        w.Quad(FngFormat("RIGHT_ARROW_%d", n).c_str(), 0, sliders, 220.0f, y, 10.0f, 14.0f, kWhite);
        w.ColourScript("INACTIVE", 0x505050, 255);
    }
    const int tunnel = w.Group(nullptr, 0xC4F177A1u, main);
    w.EmptyScript("APPEAR");
    w.StatRows(tunnel, 100.0f, -200.0f, 2); // the two the screen's statistics widget fills
    w.Text("STATS_HEADER_5", 0, tunnel, -200.0f, -130.0f, 32, 0x4);
    w.Text("STATS_HEADER_6", 0, tunnel, -200.0f, -110.0f, 32, 0x4);
    w.Text(nullptr, 0x5F1268DBu, tunnel, 100.0f, -130.0f, 32, 0x4);
    w.Text(nullptr, 0x5F1268DCu, tunnel, 100.0f, -110.0f, 32, 0x4);
    w.Responses({"SHOW_SLIDERS"});
    return w.s;
}

} // namespace garage_screens_fng

std::string FngGarageScreenDescription(const char* packageName) {
    if (packageName == nullptr) return "";
    const auto is = [&](const char* n) { return std::strcmp(packageName, n) == 0; };
    if (is("FEBlueprint_Summary.fng")) return garage_screens_fng::BlueprintSummary();
    if (is("FECarsBlueprints.fng")) return garage_screens_fng::CarsBlueprints();
    if (is("FEGarageRepairDialog.fng")) return garage_screens_fng::RepairDialog();
    if (is("FeMyCarsManager.fng")) return garage_screens_fng::MyCars();
    if (is("FE_ModeSelect.fng")) return garage_screens_fng::ModeSelect();
    if (is("FECarLot.fng")) return garage_screens_fng::CarLot();
    if (is("FeShowcase.fng")) return garage_screens_fng::Showcase();
    if (is("FECustomization_TUNING.fng")) return garage_screens_fng::CustomizeTuning();
    if (is("FEDyno.fng")) return garage_screens_fng::Dyno();
    if (is("FECustomizationMenu.fng")) return FngAnimMenuDescription("FECustomizationMenu.fng");
    if (is("FECustomizePart_LIST.fng")) return garage_screens_fng::CustomizePartList();
    if (is("FeVisualWindowTint.fng")) return garage_screens_fng::WindowTint();
    if (is("FEPaint.fng")) return garage_screens_fng::Paint();
    if (is("UI_DebugCarCustomize.fng")) return garage_screens_fng::DebugCarCustomize();
    if (is("FE_Autosculpt.fng")) return garage_screens_fng::Autosculpt();
    if (is("FEVinylsLayerList.fng")) return garage_screens_fng::VinylsLayerList();
    if (is("FEVinylSelect.fng")) return garage_screens_fng::VinylSelect();
    if (is("FeVinylModify.fng")) return garage_screens_fng::VinylModify();
    return "";
}

} // namespace kltools
