#include "fe/engine/fe_font.h"

void FEngFont::RenderString(FEngFont* font, View* view, const char* text, unsigned, const bMatrix4*) {
    if (!font || !view || !text) return;
}

FEngFont* FindFont(unsigned) { return nullptr; }
