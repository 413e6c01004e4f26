// The scroller test packages.
#include "tools/fng/fng_scroller_packages.h"

#include "tools/fng/fng_writer.h"

#include <algorithm>

namespace kltools {

namespace {

// Colours are written as the engine stores them: blue, green, red, alpha.
std::string ColourScript(const char* name, const FngColour& c) {
    // The script attaches to the object written last, so this text must directly follow that
    // object's. kFngGridHighlight {0, 200, 255} comes out as "255 200 0 255". The name goes in
    // twice, once as text and once as a hash.
    return FngFormat("script \"%s\"\n  Sh hash:\"%s\" 1 0 1\ntrack Color 0 1\n  Tb 0 %d %d %d 255\n", name, name, c.mB,
                  c.mG, c.mR);
}

// Has no track line, so it gives the object a script of that name without any keys. Like
// ColourScript, it belongs right after the object that shall own it.
std::string EmptyScript(const char* name) { return FngFormat("script \"%s\"\n  Sh hash:\"%s\" 1 0 0\n", name, name); }

std::string GridImage(int guid, const char* name, unsigned flags, float x, float y, float z, float w, float h,
                  const FngColour& c) {
    // The %.1f matters: the writer tries a token as an integer first, so a position printed as "5"
    // would be stored as the integer 5 and not as the float 5.0. Colours are integers on purpose.
    // Coordinates keep one decimal only.
    return FngFormat("object Image \"%s\"\n  OP %d hash:\"%s\" 0x%x 0\n  field Color %d %d %d 255\n"
                  "  field Position %.1f %.1f %.1f\n  field Size %.1f %.1f 1.0\n",
                  name, guid, name, flags, c.mB, c.mG, c.mR, x, y, z, w, h);
}

} // namespace

std::string FngArrayGridDescription(int columns, int rows, std::initializer_list<int> missing) {
    std::string s = FngFormat("\npackage \"%s\" \"%s\"\ntypes auto\nresource 1 \"GLOBAL\\FE_WHITE.tga\" 1 0\n",
                           kFngArrayGridPackage, kFngArrayGridPackage);
    int guid = 1;
    // The GUID advances in the loop header, so a left-out slot still uses up its number and
    // DATA_ROW_n has GUID n whatever is missing. The pieces below take the fixed GUIDs 100 to 104,
    // so columns * rows has to stay under 100 for the numbers to be unique.
    for (int n = 1; n <= columns * rows; ++n, ++guid) {
        if (std::find(missing.begin(), missing.end(), n) != missing.end()) continue;
        // With 3 columns, slot 5 gives c = 4 % 3 = 1 and r = 4 / 3 = 1, which puts it at x = -200
        // + 130 = -70, y = -60 + 130 = 70.
        const int c = (n - 1) % columns, r = (n - 1) / columns;
        char name[32];
        std::snprintf(name, sizeof name, "DATA_ROW_%d", n);
        s += GridImage(guid, name, 0, kFngGrid.mX0 + kFngGrid.mDx * float(c), kFngGrid.mY0 + kFngGrid.mDy * float(r), 1.5f,
                   kFngGrid.mW, kFngGrid.mH, kFngGridNormal);
        s += ColourScript("INIT", kFngGridNormal) + ColourScript("HIGHLIGHT", kFngGridHighlight) +
             ColourScript("UNHIGHLIGHT", kFngGridNormal) + ColourScript("GREY", kFngGridGrey);
    }
    // The cursor rides over the slots, hidden until shown.
    s += GridImage(100, "CURSOR_POSITION", 0x1, kFngGrid.mX0, kFngGrid.mY0, 1.0f, 20.0f, 20.0f, {255, 255, 255});
    s += EmptyScript("SHOW") + EmptyScript("HIDE");
    const FngRect& b = kFngGridScrollBacking;
    s += GridImage(101, "scrollbar_Backing", 0, b.mX, b.mY, 1.5f, b.mW, b.mH, kFngGridBacking);
    s += EmptyScript("SHOW") + EmptyScript("HIDE");
    // Starts on the backing's own rectangle and differs from it in colour and depth, 1.0 against
    // 1.5.
    s += GridImage(102, "scrollbar_Handle", 0, b.mX, b.mY, 1.0f, b.mW, b.mH, kFngGridHandle);
    s += EmptyScript("SHOW") + EmptyScript("HIDE");
    // The backing is centred at y 5 and 240 long, so top is -115 and bottom 125. The arrows land
    // at -130 and 140; being 20 high, they leave a gap of 5 to the bar.
    const float top = b.mY - b.mH / 2, bottom = b.mY + b.mH / 2;
    s += GridImage(103, "scrollbar_Arrow_1", 0, b.mX, top - 15.0f, 1.5f, 20.0f, 20.0f, kFngGridNormal);
    s += EmptyScript("SHOW") + EmptyScript("HIDE") + EmptyScript("DIM") + EmptyScript("NORMAL");
    s += GridImage(104, "scrollbar_Arrow_2", 0, b.mX, bottom + 15.0f, 1.5f, 20.0f, 20.0f, kFngGridNormal);
    s += EmptyScript("SHOW") + EmptyScript("HIDE") + EmptyScript("DIM") + EmptyScript("NORMAL");
    return s;
}

std::string FngVectorListDescription(int count, bool text, std::initializer_list<const char*> missing) {
    std::string s = FngFormat("\npackage \"%s\" \"%s\"\ntypes auto\nresource 1 \"GLOBAL\\FE_WHITE.tga\" 1 0\n"
                               "resource 2 \"FONT_W\" 2 0\n",
                               kFngVectorListPackage, kFngVectorListPackage);
    // Here a GUID is taken only when an object is written, so numbers run on without gaps and an
    // object's GUID depends on what was left out before it. Find these objects by name, not by
    // number.
    int guid = 1;
    auto left = [&](const std::string& name) {
        for (const char* m : missing)
            if (name == m) return true;
        return false;
    };
    const FngColour white = {255, 255, 255};
    auto image = [&](const std::string& name, float size, const char* scripts) {
        if (left(name)) return;
        s += GridImage(guid++, name.c_str(), 0, 0.0f, 0.0f, 1.2f, size, size, white);
        s += scripts;
    };
    const std::string states = EmptyScript("INIT") + EmptyScript("GREY");
    for (int n = 1; n <= count; ++n) {
        const std::string name = "OPTION_" + std::to_string(n);
        // The text branch below needs this test; the image lambda makes the same one itself,
        // because the book-ends also go through it.
        if (left(name)) continue;
        if (!text) {
            image(name, kFngVectorOption, states.c_str());
            continue;
        }
        s += FngFormat("object String \"%s\"\n  OP %d hash:\"%s\" 0 1\n  field Color 255 255 255 255\n"
                        "  St L\"\"\n  Sb 64\n",
                        name.c_str(), guid++, name.c_str());
        s += states;
    }
    // Makes "OPTION_bookend_top_1", "_top_2", "_bottom_1" and "_bottom_2". They get no scripts,
    // unlike the options.
    for (const char* end : {"top", "bottom"})
        for (int n = 1; n <= 2; ++n) image(FngFormat("OPTION_bookend_%s_%d", end, n), kFngVectorOption, "");
    for (int n = 1; n <= 4; ++n) image(FngFormat("OPTION_bookend_%d", n), kFngVectorOption, "");
    const FngRect& r = kFngVectorRegion;
    if (!left("ICON_SCROLL_REGION"))
        s += GridImage(guid++, "ICON_SCROLL_REGION", 0x1, r.mX, r.mY, 1.9f, r.mW, r.mH, {0, 0, 0});
    // A 1 x 1 image that matters for its colour alone.
    if (!left("OPTION_MASTER")) s += GridImage(guid++, "OPTION_MASTER", 0x1, 0, 0, 1.9f, 1, 1, kFngVectorHighlight);
    for (const char* counter : {"X_OF_TEXT", "OF_X_TEXT"})
        s += FngFormat("object String \"%s\"\n  OP %d hash:\"%s\" 0x1 1\n  St L\"\"\n  Sb 8\n", counter, guid++,
                        counter);
    const std::string arrows = EmptyScript("NORMAL") + EmptyScript("INACTIVE");
    for (const char* arrow : {"TOP_ARROW", "BOTTOM_ARROW", "LEFT_ARROW", "RIGHT_ARROW"})
        s += GridImage(guid++, arrow, 0x1, 0, 0, 1.9f, 1, 1, white) + arrows;
    s += GridImage(guid++, "TUTORIAL_GROUP", 0x1, 0, 0, 1.9f, 1, 1, white) + EmptyScript("SHOW") + EmptyScript("HIDE");
    return s;
}

} // namespace kltools
