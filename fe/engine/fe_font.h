// What the renderer and the cars ask of the front end's fonts and names: a
// font by name hash, a string drawn in 3D, and the upper-case name hash
// (from the engine core).
// No font is loaded by name yet: FindFont answers null and a null font
// draws nothing.
#pragma once
#include "fe/engine/core/fe_list.h"
#include "foundation/math/bvector.h"

class View;

struct FEngFont {
    unsigned mNameHash;
    // Draws text in the view, placed by matrix, in colour (0xAARRGGBB); nothing for a null font or text.
    static void RenderString(FEngFont* font, View* view, const char* text, unsigned colour, const bMatrix4* matrix);
};

FEngFont* FindFont(unsigned nameHash);
