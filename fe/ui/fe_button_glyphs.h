// Controller button glyphs: for a glyph index, or for an action of a player's
// controller configuration, the texture that shows the button in the current
// language, and the localised name of the action a button performs.
#pragma once
#include "platform/os_types.h"

namespace FEButtonGlyphs {
constexpr int kNumGlyphs = 26;
constexpr int kNumButtons = 17;
// Glyph texture names by glyph index (bStringHash keys; "NAME_LANGUAGE" for a language's own drawing).
extern const char* const TextureStringNames[kNumGlyphs];
// The remote's and nunchuk's button names by glyph index (attribute keys).
extern const char* const Button_Action_Hashes_REVOLUTION[kNumButtons];
constexpr u32 kRequiredDeviceMaskKey = 0x34D61147;
} // namespace FEButtonGlyphs

// The glyph's texture hash in the current language: its own drawing when the
// front end holds one, else the plain glyph.
u32 FindButtonTextureForLanguage(int glyph);
// Config 0 searches "config1", 1 "config2", any other collection key 0.
u32 FindButtonTextureHashForAction(int config, u32 actionKey, int port);
// The glyph of the first button the action's records name, or 0.
u32 SearchButtonTextureByAction(const u32& collection, const u32& actionKey, int port);
// The string hash of "CTRL_" and the lowest action bound to the button, or 0.
u32 SearchControllerButtonName(const u32& collection, const u32& buttonKey);
// The localised name of the action the button performs in the player's
// configuration, else its name in the HUD's set; 0 when none.
u32 FindButtonNameHashForFEString(int config, int buttonIndex, int port);
