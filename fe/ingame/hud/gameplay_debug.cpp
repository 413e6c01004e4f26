// The debug lines: text put into the line's string object unformatted.
#include "fe/ingame/hud/gameplay_debug.h"

#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_object_api.h"

#include <cstring>

// Looks up DEBUG_TEXT_1 to DEBUG_TEXT_10 for indices 0 to 9 and blanks each one, so SetString can
// later write a line by index.
GameplayDebug::GameplayDebug(const char* package) : HudElement(package) {
    RegisterGroup(FEHashUpper("GAMEPLAY_DEBUG_GROUP"));
    for (int i = 0; i < kLines; ++i) {
        mLines[i] = FE::Object::FindObject(package, FE::String::HashString("DEBUG_TEXT_%d", i + 1));
        SetString(i, "");
    }
}

void GameplayDebug::SetString(int line, const char* text) {
    // The type check makes the downcast to FEString below valid; a line whose object was not found
    // is skipped.
    if (line < 0 || line >= kLines || !mLines[line] || mLines[line]->mType != FE_String) return;
    const char* shown = text ? text : "";
    FE::String::DoFEngPrintf(static_cast<FEString*>(mLines[line]), shown, int(std::strlen(shown)));
}
