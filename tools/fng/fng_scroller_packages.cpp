// The scroller test packages.
#include "tools/fng/fng_scroller_packages.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace kltools {

namespace {

std::string GridFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string GridFormat(const char* format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Colours are written as the engine stores them: blue, green, red, alpha.
std::string ColourScript(const char* name, const FngColour& c) {
    return GridFormat("script \"%s\"\n  Sh hash:\"%s\" 1 0 1\ntrack Color 0 1\n  Tb 0 %d %d %d 255\n", name, name, c.mB,
                  c.mG, c.mR);
}

std::string EmptyScript(const char* name) { return GridFormat("script \"%s\"\n  Sh hash:\"%s\" 1 0 0\n", name, name); }

std::string GridImage(int guid, const char* name, unsigned flags, float x, float y, float z, float w, float h,
                  const FngColour& c) {
    return GridFormat("object Image \"%s\"\n  OP %d hash:\"%s\" 0x%x 0\n  field Color %d %d %d 255\n"
                  "  field Position %.1f %.1f %.1f\n  field Size %.1f %.1f 1.0\n",
                  name, guid, name, flags, c.mB, c.mG, c.mR, x, y, z, w, h);
}

} // namespace

std::string FngArrayGridDescription(int columns, int rows, std::initializer_list<int> missing) {
    std::string s = GridFormat("\npackage \"%s\" \"%s\"\ntypes auto\nresource 1 \"GLOBAL\\FE_WHITE.tga\" 1 0\n",
                           kFngArrayGridPackage, kFngArrayGridPackage);
    int guid = 1;
    for (int n = 1; n <= columns * rows; ++n, ++guid) {
        if (std::find(missing.begin(), missing.end(), n) != missing.end()) continue;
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
    s += GridImage(102, "scrollbar_Handle", 0, b.mX, b.mY, 1.0f, b.mW, b.mH, kFngGridHandle);
    s += EmptyScript("SHOW") + EmptyScript("HIDE");
    const float top = b.mY - b.mH / 2, bottom = b.mY + b.mH / 2;
    s += GridImage(103, "scrollbar_Arrow_1", 0, b.mX, top - 15.0f, 1.5f, 20.0f, 20.0f, kFngGridNormal);
    s += EmptyScript("SHOW") + EmptyScript("HIDE") + EmptyScript("DIM") + EmptyScript("NORMAL");
    s += GridImage(104, "scrollbar_Arrow_2", 0, b.mX, bottom + 15.0f, 1.5f, 20.0f, 20.0f, kFngGridNormal);
    s += EmptyScript("SHOW") + EmptyScript("HIDE") + EmptyScript("DIM") + EmptyScript("NORMAL");
    return s;
}

} // namespace kltools
