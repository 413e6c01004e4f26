// Controller button glyphs over the controller configurations' records.
#include "fe/ui/fe_button_glyphs.h"

#include "fe/engine/localize.h"
#include "foundation/base/name_hash.h"
#include "input/action_id.h"
#include "input/controller_format.h"
#include "input/input_device.h"
#include "render/assets/texture_pack.h"

#include <cstdio>

namespace FEButtonGlyphs {

// Turns glyph indices and actions into texture hashes, and buttons into the string hashes of
// action names. An action's lookup goes from the configuration's collection through the action's
// input records to a button name, whose position in the button table is then the index into this
// one. The first seventeen entries of the two tables must therefore keep the same order. The
// reverse lookup walks the actions until one of their records names the button.
const char* const TextureStringNames[kNumGlyphs] = {
    "R1",          "LEFT_ANALOG",     "L1",       "TRIANGLE",         "CIRCLE",            "CROSS",        "SQUARE",
    "DPAD_UP",     "DPAD_LEFT",       "DPAD_RIGHT", "DPAD_DOWN",      "L2",                "R2",           "SELECT",
    "RIGHT_ANALOG_UP", "RIGHT_ANALOG_DOWN", "START", "RIGHT_ANALOG",  "R3",                "L1_LOADING",   "R1_LOADING",
    "L3",          "PC_KEY_ESC",      "PC_KEY_SPC", "R3",             "PC_KEY_M",
};

// NC_C and NC_Z stand here twice. A search by name stops at the first, so NC_Z gives 12 and shows
// R2, never 14.
const char* const Button_Action_Hashes_REVOLUTION[kNumButtons] = {
    "RC_PLUS", "none", "RC_MINUS", "RC_1", "RC_A", "RC_2", "RC_B", "RC_U", "RC_L",
    "RC_R",    "RC_D", "NC_C",     "NC_Z", "NC_C", "NC_Z", "none", "none",
};

} // namespace FEButtonGlyphs

namespace {

constexpr int kGlyphMexican = 10, kGlyphSpanish = 4; // Mexican Spanish shows Spain's drawings

u32 GlyphConfigCollection(int config) {
    if (config == 0) return Attrib::StringToKey("config1");
    if (config == 1) return Attrib::StringToKey("config2");
    return 0;
}

// A remote in the wheel lies the other way round: its cross turns a quarter.
int RemapGlyphForWheel(int index) {
    switch (index) {
    case 8: return 9;
    case 9: return 11;
    case 10: return 8;
    case 11: return 10;
    default: return index;
    }
}

} // namespace

u32 FindButtonTextureForLanguage(int glyph) {
    if (glyph < 0 || glyph >= FEButtonGlyphs::kNumGlyphs) return 0;
    const char* name = FEButtonGlyphs::TextureStringNames[glyph];
    int language = Localize::GetCurrentLanguage();
    // Language 0 takes the plain name without looking for a drawing of its own.
    if (language == 0) return bStringHash(name);
    if (language == kGlyphMexican) language = kGlyphSpanish;
    char localised[64];
    std::snprintf(localised, sizeof localised, "%s_%s", name, Localize::GetLanguageName(language));
    const u32 hash = bStringHash(localised);
    // Only the localised texture is looked up: in French, glyph 4 tries CIRCLE_FRENCH and falls
    // back to CIRCLE. The plain hash is returned even if no such texture is loaded.
    return GetTextureInfo(hash, false, false) ? hash : bStringHash(name);
}

u32 FindButtonTextureHashForAction(int config, u32 actionKey, int port) {
    return SearchButtonTextureByAction(GlyphConfigCollection(config), actionKey, port);
}

u32 SearchButtonTextureByAction(const u32& collection, const u32& actionKey, int port) {
    const Attrib::Gen::controller config(collection, 0);
    if (!config.IsValid()) return 0;
    (void)IsJoystickTypeWheel(port); // asked, as the console's did, without effect
    const unsigned records = config.NumInputs(actionKey);
    for (unsigned r = 0; r < records; ++r) {
        ControllerDataRecord record;
        // A record that cannot be read is passed over, and the action's next one is tried.
        if (!config.Input(actionKey, r, record)) continue;
        for (int index = 0; index < FEButtonGlyphs::kNumButtons; ++index) {
            const char* button = FEButtonGlyphs::Button_Action_Hashes_REVOLUTION[index];
            if (!button || Attrib::StringToKey(button) != record.mInputName.GetHash()) continue;
            // Changing the loop counter does no harm, since the next line returns. RC_L is found
            // at 8, becomes 9 and so shows DPAD_RIGHT.
            if (config.RequiredDeviceMask() == 1) index = RemapGlyphForWheel(index);
            return FindButtonTextureForLanguage(index);
        }
    }
    return 0;
}

u32 SearchControllerButtonName(const u32& collection, const u32& buttonKey) {
    const Attrib::Gen::controller config(collection, 0);
    if (!config.IsValid()) return 0;
    // Ids are tried in rising order, so a button bound to several actions gets the lowest id's
    // name, whatever order the records were written in.
    for (int action = 0; action < kNumActionIDs; ++action) {
        const char* name = getActionIDString(action);
        if (!name) continue;
        const Attrib::Key key = Attrib::StringToKey(name);
        const unsigned records = config.NumInputs(key);
        for (unsigned r = 0; r < records; ++r) {
            ControllerDataRecord record;
            // Hashing the name with the hash of CTRL_ as the starting value equals hashing the
            // joined string, so no buffer is needed.
            if (config.Input(key, r, record) && record.mInputName.GetHash() == buttonKey)
                return bStringHash(name, bStringHash("CTRL_"));
        }
    }
    return 0;
}

u32 FindButtonNameHashForFEString(int config, int buttonIndex, int) {
    if (buttonIndex < 0 || buttonIndex >= FEButtonGlyphs::kNumButtons) return 0;
    const char* button = FEButtonGlyphs::Button_Action_Hashes_REVOLUTION[buttonIndex];
    if (!button) return 0;
    const u32 buttonKey = Attrib::StringToKey(button);
    const u32 hash = SearchControllerButtonName(GlyphConfigCollection(config), buttonKey);
    // An action that is bound but has no string in the language data also falls through to the
    // HUD's set. The HUD's result is returned without that test.
    if (hash != 0 && Localize::DoesStringExist(hash)) return hash;
    return SearchControllerButtonName(Attrib::StringToKey("hud"), buttonKey);
}
