#include "fe/engine/fe_font.h"

#include "foundation/base/name_hash.h"

void FEngFont::RenderString(FEngFont* font, View* view, const char* text, unsigned, const bMatrix4*) {
    if (!font || !view || !text) return;
}

FEngFont* FindFont(unsigned) { return nullptr; }

unsigned FEHashUpper(const char* name) { return name ? bStringHashUpper(name) : 0xFFFFFFFFu; }
