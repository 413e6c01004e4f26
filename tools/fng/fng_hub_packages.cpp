// The race-day packages' descriptions: objects named as the hub code finds
// them, each a small image or text at its place on the 640 x 480 screen.
#include "tools/fng/fng_hub_packages.h"

#include "tools/fng/fng_menu_packages.h"
#include "tools/fng/fng_writer.h"

#include <cstdio>
#include <cstring>

namespace kltools {

namespace {

std::string HubHead(const char* name) {
    return std::string("package \"") + name + "\" \"" + name + "\"\ntypes auto\n";
}

std::string HubImage(const std::string& name, float x, float y) {
    char s[256];
    std::snprintf(s, sizeof s, "object Image \"%s\"\n  OP 1 hash:\"%s\" 0 0\n  field Position %.1f %.1f 1.0\n", name.c_str(),
                  name.c_str(), x, y);
    return s;
}

// Leave messages answered with "EXIT_COMPLETE" to the game, as an exit script's end does.
const char* const kHubResponses = R"(package-responses
  Mi hash:"LEAVE_BACK"
  MC 1
  Ri 2
  Ru hash:"EXIT_COMPLETE"
  Mi hash:"LEAVE_ACCEPT"
  MC 1
  Ri 2
  Ru hash:"EXIT_COMPLETE"
)";

std::string HubBackdrop() {
    std::string s = HubHead("FEHubBackdrop.fng");
    s += HubImage("WIDESCREEN_FRAME", 0.0f, 0.0f);
    for (int g = 1; g <= 2; ++g) {
        s += HubImage("IMAGE_" + std::to_string(g), 0.0f, 0.0f);
        for (int r = 1; r <= 2; ++r)
            for (int c = 1; c <= 4; ++c)
                s += HubImage("IMAGE_" + std::to_string(g) + "_" + std::to_string(r) + "_" + std::to_string(c),
                              -240.0f + 160.0f * float(c - 1), -60.0f + 120.0f * float(r - 1));
    }
    return s + kHubResponses;
}

std::string HubProgress() {
    std::string s = HubHead("FEHubProgress.fng");
    for (const char* name : {"PROGRESS_TITLE", "PROGRESS_WIN_TO_GO", "PROGRESS_DOMINATE_TO_GO", "PROGRESS_SCORE",
                             "PROGRESS_BEST"})
        s += HubImage(name, 0.0f, 0.0f);
    return s + kHubResponses;
}

// The white texture and the body font, as the other front-end packages declare them.
std::string HubHeadWithText(const char* name) {
    return FngFormat("package \"%s\" \"%s\"\ntypes auto\nresource 1 \"FRONTEND\\TEXTURES\\FE_WHITE.tga\" 1 0\n"
                     "resource 2 \"FONT_ZQF_BODY\" 2 0\n",
                     name, name);
}

struct HubWriter {
    std::string s;
    int guid = 1;
    int Object(const char* kind, unsigned hash, int resource) {
        const int id = guid++;
        s += FngFormat("object %s #0x%08X\n  OP %d 0x%08X 0x0 %d\n", kind, hash, id, hash, resource);
        return id;
    }
    void Text(unsigned hash, float x, float y) {
        Object("String", hash, 1);
        s += "  field Color 255 255 255 255\n";
        s += FngFormat("  field Position %.1f %.1f 1.00\n", x, y);
        s += "  St L\"\"\n  Sb 96\n";
    }
    void Image(unsigned hash, float x, float y, float w, float h, int alpha = 255) {
        Object("Image", hash, 0);
        s += FngFormat("  field Color 255 255 255 %d\n", alpha);
        s += FngFormat("  field Position %.1f %.1f 2.00\n", x, y);
        s += FngFormat("  field Size %.1f %.1f 1.0\n", w, h);
    }
    void NamedImage(const std::string& name, float x, float y, float w, float h) {
        s += FngFormat("object Image \"%s\"\n  OP %d hash:\"%s\" 0x0 0\n", name.c_str(), guid++, name.c_str());
        s += "  field Color 255 255 255 255\n";
        s += FngFormat("  field Position %.1f %.1f 2.00\n  field Size %.1f %.1f 1.0\n", x, y, w, h);
    }
    void NamedText(const std::string& name, float x, float y) {
        s += FngFormat("object String \"%s\"\n  OP %d hash:\"%s\" 0x0 1\n", name.c_str(), guid++, name.c_str());
        s += FngFormat("  field Color 255 255 255 255\n  field Position %.1f %.1f 1.00\n  St L\"\"\n  Sb 96\n", x, y);
    }
    void Script(const char* name, int length = 1) { s += FngFormat("script \"%s\"\n  Sh hash:\"%s\" %d 0 0\n", name, name, length); }
    // A screen the player answers: the first object's "Init" script turns
    // the pads on and tells the screen its entry is complete, and the pad
    // messages go on to the screen (without them no press reaches it).
    void EnableInput() {
        constexpr unsigned kEnableInput = 0x59BED120, kEngineCommand = 0xFFFFFFFAu, kToGame = 0xFFFFFFFFu;
        constexpr unsigned kEnterComplete = 0x5B481ED5; // "ENTER_COMPLETE"
        s += FngFormat("object Image \"INPUT_ON\"\n  OP %d hash:\"INPUT_ON\" 0x0 0\n", guid++);
        s += FngFormat("script \"Init\"\n  Sh hash:\"Init\" 2 0 0\n  EV 0x%08X 0x%08X 0 0x%08X 0x%08X 1\n", kEnableInput,
                       kEngineCommand, kEnterComplete, kToGame);
    }
    static std::string PadResponses() {
        std::string r;
        for (const char* pad : {"PAD_UP", "PAD_DOWN", "PAD_LEFT", "PAD_RIGHT", "PAD_ACCEPT", "PAD_BACK", "PAD_START"})
            r += FngFormat("  Mi hash:\"%s\"\n  MC 1\n  Ri 2\n  Ru hash:\"%s\"\n", pad, pad);
        return r;
    }
    // A script whose end tells the screen its animation is over.
    void AnimationScript(const char* name, int length) {
        s += FngFormat("script \"%s\"\n  Sh hash:\"%s\" %d 0 0\n  EV hash:\"ANIMATION_DONE\" 0xFFFFFFFF %d\n", name, name,
                       length, length);
    }
};

// The celebration: the record's two lines and its banner, the won title,
// the cash pair and the won and dominated banners. Each banner's script
// plays for a second (the engine's 1,200 units) and ends on ANIMATION_DONE.
std::string HubCelebration() {
    constexpr int kAnimationLength = 1200;
    HubWriter w;
    w.s = HubHeadWithText("FESdominate.fng");
    w.Text(0x7CF2326A, -200.0f, -120.0f);
    w.Text(0x25E5E34E, -200.0f, -90.0f);
    w.Text(0x96792F81, -200.0f, -60.0f);
    w.Text(0xD51E0499, -200.0f, 60.0f);
    w.Text(0x94B19B49, -200.0f, 90.0f);
    w.Image(0x87E1B5F2, 0.0f, 0.0f, 320.0f, 40.0f);
    w.AnimationScript("ANIMATE", kAnimationLength);
    for (unsigned banner : {0xD19C3C5Fu, 0x555823E0u}) {
        w.Image(banner, 0.0f, 0.0f, 320.0f, 40.0f);
        w.AnimationScript("SHOW", kAnimationLength);
    }
    return w.s + kHubResponses;
}

// The marker choice: five cards in a row with the scroller's scripts, the
// title and the marker's text, and the row's group.
std::string HubMarkerSelection() {
    HubWriter w;
    w.s = HubHeadWithText("FEMarkerSelection.fng");
    w.EnableInput();
    w.Text(0x2BD9F6BD, -200.0f, -150.0f);
    w.Text(0x94AF4029, -200.0f, 120.0f);
    w.Image(0x07533C97, 0.0f, 0.0f, 600.0f, 120.0f, 0);
    w.Script("SHOW");
    for (int c = 1; c <= 5; ++c) {
        w.NamedImage(FngFormat("MARKER_%d", c), -240.0f + 120.0f * float(c - 1), 0.0f, 96.0f, 96.0f);
        for (const char* script : {"INIT", "GREY", "HIGHLIGHT", "UNHIGHLIGHT"}) w.Script(script);
    }
    return w.s + kHubResponses + HubWriter::PadResponses();
}

// The repair screen: five rows of the car's name, cost, damage header, three
// damage bars and the highlight under it; the title, subtitle, cash and
// marker counts; the marker and cash callouts.
std::string HubForcedCarRepair() {
    HubWriter w;
    w.s = HubHeadWithText("FEHubForcedCarRepair.fng");
    w.EnableInput();
    for (const char* name : {"TITLE_DATA", "CASH_DATA"}) w.NamedText(name, -200.0f, name[0] == 'T' ? -180.0f : -150.0f);
    for (unsigned text : {0x6D8ECB28u, 0xDE6AD890u, 0xC42A3B34u, 0x1B473D73u, 0x92C47D2Eu, 0xF6630882u, 0xBC000461u})
        w.Text(text, 150.0f, -150.0f);
    for (unsigned group : {0xF1C4C53Bu, 0xB56CC5D9u, 0x52C9F98Du, 0xA76BA526u, 0x76558FC3u}) {
        w.Image(group, 0.0f, 200.0f, 40.0f, 20.0f);
        for (const char* script : {"SHOW", "HIDE", "INIT"}) w.Script(script);
    }
    for (int h = 1; h <= 5; ++h) {
        const float y = -100.0f + 50.0f * float(h - 1);
        w.NamedText(FngFormat("CAR_DATA_%d", h), -240.0f, y);
        for (const char* script : {"HIGHLIGHT", "UNHIGHLIGHT"}) w.Script(script);
        w.NamedText(FngFormat("COST_%d_DATA", h), 160.0f, y);
        w.NamedText(FngFormat("DAMAGE_HEADER_%d", h), -20.0f, y);
        w.NamedImage(FngFormat("UNDER_HIGHLIGHT_%d", h), 0.0f, y, 600.0f, 40.0f);
        for (const char* script : {"HIGHLIGHT", "UNHIGHLIGHT"}) w.Script(script);
        for (int bar = 1; bar <= 3; ++bar) {
            w.NamedImage(FngFormat("DAMAGE_BAR_%d_%d", h, bar), 40.0f + 24.0f * float(bar), y, 20.0f, 12.0f);
            for (const char* script : {"FILLED", "UNFILLED"}) w.Script(script);
        }
    }
    return w.s + kHubResponses + HubWriter::PadResponses();
}

// The reward car choice: the title, each entry's name and maker's logo, and
// the six performance bars (three an entry) with their levels and names.
std::string HubSelectRewardCar() {
    HubWriter w;
    w.s = HubHeadWithText("FE_SelectRewardCar.fng");
    w.EnableInput();
    w.NamedText("TITLE_DATA", -200.0f, -180.0f);
    for (int i = 1; i <= 2; ++i) {
        const float x = i == 1 ? -160.0f : 160.0f;
        w.NamedText(FngFormat("DATA_CAR_%d", i), x - 60.0f, -120.0f);
        w.NamedImage(FngFormat("CAR_LOGO_%d", i), x, -60.0f, 64.0f, 64.0f);
    }
    for (int row = 1; row <= 6; ++row) {
        const float x = row <= 3 ? -160.0f : 160.0f, y = 20.0f + 40.0f * float((row - 1) % 3);
        w.NamedImage(FngFormat("STATS_BACKING_%d", row), x, y, 200.0f, 12.0f);
        w.NamedImage(FngFormat("STATS_BAR_%d", row), x, y, 200.0f, 12.0f);
        w.NamedText(FngFormat("STATS_LEVEL_%d", row), x - 120.0f, y);
        w.NamedText(FngFormat("STATS_HEADER_%d", row), x - 100.0f, y - 16.0f);
    }
    return w.s + kHubResponses + HubWriter::PadResponses();
}

} // namespace

std::string FngHubDescription(const char* packageName) {
    if (packageName == nullptr) return "";
    if (std::strcmp(packageName, "FEHubBackdrop.fng") == 0) return HubBackdrop();
    if (std::strcmp(packageName, "FEHubOnline.fng") == 0) return FngAnimMenuDescription(packageName);
    if (std::strcmp(packageName, "FEHubProgress.fng") == 0) return HubProgress();
    if (std::strcmp(packageName, "FESdominate.fng") == 0) return HubCelebration();
    if (std::strcmp(packageName, "FEMarkerSelection.fng") == 0) return HubMarkerSelection();
    if (std::strcmp(packageName, "FEHubForcedCarRepair.fng") == 0) return HubForcedCarRepair();
    if (std::strcmp(packageName, "FE_SelectRewardCar.fng") == 0) return HubSelectRewardCar();
    return "";
}

} // namespace kltools
