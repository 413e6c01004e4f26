// The sample disc's resident packages and their chunks.
#include "tools/fng/fng_disc_packages.h"

#include "fe/engine/core/fe_memory.h"
#include "fe/engine/core/fengine.h"
#include "foundation/files/chunk_format.h"
#include "foundation/memory/heap.h"
#include "platform/os_arena.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/fng/fng_writer.h"

#include <cstdio>

namespace kltools {

// The message text object is known to code by its hash only (0xEEFFD04F);
// its text is set at run time, in the game's language.
const char* const kFngDiscError = R"(
package "DiscError.fng" "DiscError.fng"
types auto
resource 1 "FRONTEND\TEXTURES\DISCERROR_PANEL.tga" 1 0
resource 2 "FONT_ZQF_BODY" 2 0
object Image "Backdrop"
  OP 1 hash:"Backdrop" 0 0
  field Color 0 0 0 200
  field Position 0.0 0.0 1.0
  field Size 640.0 480.0 1.0
object String #0xEEFFD04F
  OP 2 0xEEFFD04F 0 1
  field Color 255 255 255 255
  field Position 0.0 0.0 0.5
  St L"Please insert the^Kerbline^Game Disc."
  Sb 256
  Sj 1
  Sw 560
)";

// Shaded over the front end's camera takes, in the front end's colour; it
// stays clear until the front-end manager's "SD_GRADIENT" shows it.
const char* const kFngICEGradient = R"(
package "FEICEGradient.fng" "FEICEGradient.fng"
types auto
resource 1 "FRONTEND\TEXTURES\ICE_GRADIENT.tga" 1 0
object Image "Gradient"
  OP 1 hash:"Gradient" 0 0
  field Color 200 230 230 0
  field Position 0.0 160.0 1.0
  field Size 640.0 160.0 1.0
responses
  Mi hash:"SD_GRADIENT"
  MC 1
  Ri 0
  Ru hash:"SHOW"
script "SHOW"
  Sh hash:"SHOW" 1 0 1
track Color 0 1
  Kd 0 200 230 230 255
targets
  Tc 1
  Mt hash:"SD_GRADIENT" 1
)";

// A disc in the lower right corner, clear until it is shown.
const char* const kFngAutosaveOverlay = R"(
package "Autosave_Overlay.fng" "Autosave_Overlay.fng"
types auto
object Image "AutosaveIcon"
  OP 1 hash:"AutosaveIcon" 0 0
  field Color 255 255 255 0
  field Position 250.0 180.0 1.0
  field Size 40.0 40.0 1.0
responses
  Mi 0x1B244EC4
  MC 1
  Ri 0
  Ru hash:"SHOW"
  Mi 0xBE3E422B
  MC 1
  Ri 0
  Ru hash:"HIDE"
script "SHOW"
  Sh hash:"SHOW" 1 0 1
track Color 0 1
  Kd 0 255 255 255 255
script "HIDE"
  Sh hash:"HIDE" 1 0 1
track Color 0 1
  Kd 0 255 255 255 0
targets
  Tc 2
  Mt 0x1B244EC4 1
  Mt 0xBE3E422B 1
)";

// The panel takes its size from "SET_1" to "SET_3"; the buttons highlight by
// the colour of their group (white, else grey); the small set's label box is
// 100 wide. Objects known to the code by hash only carry those hashes.
// A leave (back or accept) is over at once: the flow hears EXIT_COMPLETE and pops the screen.
const char* const kFngLeaveResponses = R"(  Mi hash:"LEAVE_BACK"
  MC 1
  Ri 2
  Ru hash:"EXIT_COMPLETE"
  Mi hash:"LEAVE_ACCEPT"
  MC 1
  Ri 2
  Ru hash:"EXIT_COMPLETE"
)";

const char* const kFngFeDialogHead = R"(
package "FeDialog.fng" "FeDialog.fng"
types auto
resource 1 "GLOBAL\FE_WHITE.tga" 1 0
resource 2 "FONT_ZQF_BODY" 2 0
buttons 6
object Image "DIALOG_BACKDROP"
  OP 1 hash:"DIALOG_BACKDROP" 0 0
  field Color 0 0 0 160
  field Position 0.0 0.0 2.0
  field Size 640.0 480.0 1.0
object Image "DIALOG_PANEL"
  OP 2 hash:"DIALOG_PANEL" 0 0
  field Color 120 60 40 255
  field Position 0.0 -30.0 1.5
  field Size 440.0 140.0 1.0
responses
  Mi hash:"SET_1"
  MC 1
  Ri 0
  Ru hash:"SET_1"
  Mi hash:"SET_2"
  MC 1
  Ri 0
  Ru hash:"SET_2"
  Mi hash:"SET_3"
  MC 1
  Ri 0
  Ru hash:"SET_3"
script "SET_1"
  Sh hash:"SET_1" 1 0 2
track Position 0 1
  Tb 0 0.0 -30.0 1.5
track Size 0 1
  Tb 0 440.0 140.0 1.0
script "SET_2"
  Sh hash:"SET_2" 1 0 2
track Position 0 1
  Tb 0 0.0 -20.0 1.5
track Size 0 1
  Tb 0 440.0 170.0 1.0
script "SET_3"
  Sh hash:"SET_3" 1 0 2
track Position 0 1
  Tb 0 0.0 -10.0 1.5
track Size 0 1
  Tb 0 440.0 200.0 1.0
object String "MAIN_STRING"
  OP 3 hash:"MAIN_STRING" 0 1
  field Color 255 255 255 255
  field Position 0.0 -40.0 1.0
  St L""
  Sb 512
  Sj 0x15
  Sw 400
object String "TEXT_ENTRY"
  OP 4 hash:"TEXT_ENTRY" 0x1 1
  field Color 255 255 255 255
  field Position 0.0 -40.0 1.0
  St L""
  Sb 160
  Sj 0x5
  Sw 360
object Image "BLINKER"
  OP 5 hash:"BLINKER" 0x1 0
  field Position 0.0 -40.0 1.0
  field Size 2.0 16.0 1.0
object Image #0xBEB8E38B
  OP 6 0xBEB8E38B 0x1 0
)" R"(script "BUTTONS"
  Sh hash:"BUTTONS" 1 0 0
script "NO_BUTTONS"
  Sh hash:"NO_BUTTONS" 1 0 0
object Image "LEAVE_HANDLER"
  OP 7 hash:"LEAVE_HANDLER" 0x1 0
script "HIDE"
  Sh hash:"HIDE" 1 0 0
script "EXIT_STATIC"
  Sh hash:"EXIT_STATIC" 1 0 0
object Image #0x1126C511
  OP 8 0x1126C511 0x1 0
script "POS1"
  Sh hash:"POS1" 1 0 0
script "POS2"
  Sh hash:"POS2" 1 0 0
script "POS3"
  Sh hash:"POS3" 1 0 0
object Image #0x794DE656
  OP 9 0x794DE656 0 0
  field Color 70 30 20 255
  field Position 0.0 60.0 1.4
  field Size 420.0 40.0 1.0
object Image #0x86C5C568
  OP 10 0x86C5C568 0x1 0
  field Color 70 30 20 255
  field Position 0.0 60.0 1.4
  field Size 420.0 110.0 1.0
script "APPEAR"
  Sh hash:"APPEAR" 1 0 0
object String "BUTTON_TEXT_1"
  OP 11 hash:"BUTTON_TEXT_1" 0x1 1
  St L""
  Sb 64
  Sw 100
)";

namespace {

// A button: a group (its colour the highlight) holding its back and its label.
std::string DialogButton(int guid, int index, bool large, const FngRect& r, float textWidth) {
    const char* set = large ? "LARGE" : "SMALL";
    std::string s = FngFormat(R"(object Group "BUTTON_%d_%s"
  OP %d hash:"BUTTON_%d_%s" 0x10000001 0xFFFF
  field Color 120 120 120 255
  field Position %.1f %.1f 0.0
  field Size 1.0 1.0 1.0
responses
  Mi hash:"BUTTON_PRESSED"
  MC 1
  Ri 2
  Ru hash:"BUTTON_PRESSED"
  Mi hash:"BUTTON_HIGHLIGHT"
  MC 1
  Ri 0
  Ru hash:"HIGHLIGHT"
  Mi hash:"BUTTON_UNHIGHLIGHT"
  MC 1
  Ri 0
  Ru hash:"UNHIGHLIGHT"
script "HIGHLIGHT"
  Sh hash:"HIGHLIGHT" 1 0 1
track Color 0 1
  Tb 0 255 255 255 255
script "UNHIGHLIGHT"
  Sh hash:"UNHIGHLIGHT" 1 0 1
track Color 0 1
  Tb 0 120 120 120 255
)", index, set, guid, index, set, r.mX, r.mY);
    s += FngFormat(R"(object Image "BUTTON_BACK_%d_%s"
  OP %d hash:"BUTTON_BACK_%d_%s" 0 0
  PA %d
  field Color 255 160 0 255
  field Position 0.0 0.0 1.2
  field Size %.1f %.1f 1.0
object String "BUTTON_LABEL_%d_%s"
  OP %d hash:"BUTTON_LABEL_%d_%s" 0 1
  PA %d
  field Color 255 255 255 255
  field Position 0.0 0.0 1.1
  St L""
  Sb 64
  Sj 0x5
  Sw %d
)", index, set, guid + 1, index, set, guid, r.mW, r.mH, index, set, guid + 2, index, set, guid, int(textWidth));
    return s;
}

} // namespace

std::string FngFeDialogDescription() {
    std::string s = kFngFeDialogHead;
    int guid = 20;
    for (int i = 0; i < 3; ++i, guid += 3)
        s += DialogButton(guid, i + 1, false, kFngDialogSmallButtons[i], kFngDialogButtonTextWidth);
    for (int i = 0; i < 3; ++i, guid += 3) {
        const FngRect r{0.0f, 30.0f + 35.0f * float(i), 300.0f, 30.0f};
        s += DialogButton(guid, i + 1, true, r, 290.0f);
    }
    // Entered at once: the package takes the pads' input and the screen hears
    // ENTER_COMPLETE (and highlights its first button).
    s += "package-responses\n  Mi hash:\"ENTER\"\n  MC 2\n  Ri 257\n  Ru 1\n  Ri 2\n  Ru hash:\"ENTER_COMPLETE\"\n";
    s += kFngLeaveResponses;
    // The panel hears the size messages the screen sends the package.
    s += "targets\n  Tc 3\n  Mt hash:\"SET_1\" 2\n  Mt hash:\"SET_2\" 2\n  Mt hash:\"SET_3\" 2\n";
    return s;
}

namespace {
FEngine* sTypes = nullptr; // only its type library is used; on the engine heap
} // namespace

bool WriteFngPackageChunk(ChunkWriter& w, const char* description, bool compressed, std::string& error) {
    if (!sTypes) {
        if (!PlatformArenaIsMapped() && !PlatformArenaInit()) {
            error = "cannot map the arenas for the engine heap";
            return false;
        }
        InitFEngMemoryPool();
        sTypes = new FEngine();
        // A test's heap reset takes the engine's memory with it: the next
        // package makes another. The old one is kept listed, never used again.
        bMemoryAddResetHookForTests([] {
            static auto* sRetired = new std::vector<FEngine*>; // never freed: the leak check still sees them
            if (sTypes) sRetired->push_back(sTypes);
            sTypes = nullptr;
        });
    }
    std::vector<uint8_t> fng;
    if (!WriteFngFromText(description, sTypes->mTypeLib, fng, error)) return false;
    w.AlignNextPayload(4);
    if (compressed)
        w.Chunk(ChunkIds::kFEngPackageB, FngCompressedChunkPayload(fng));
    else
        w.Chunk(ChunkIds::kFEngPackage, FngPlainChunkPayload(fng));
    return true;
}

} // namespace kltools

namespace kltools {

namespace {

// A key or special button: a flat back and, for a key, its label and shadow
// strings and its cover; pressing it tells the screen `message`.
std::string KeyboardButton(int guid, const std::string& name, float x, float y, float w, const char* message) {
    return FngFormat(R"(object Image "%s"
  OP %d hash:"%s" 0x10000000 0
  field Color 90 90 90 255
  field Position %.1f %.1f 1.3
  field Size %.1f 34.0 1.0
responses
  Mi hash:"BUTTON_PRESSED"
  MC 1
  Ri 2
  Ru %s
  Mi hash:"BUTTON_HIGHLIGHT"
  MC 1
  Ri 0
  Ru hash:"HIGHLIGHT"
  Mi hash:"BUTTON_UNHIGHLIGHT"
  MC 1
  Ri 0
  Ru hash:"UNHIGHLIGHT"
script "HIGHLIGHT"
  Sh hash:"HIGHLIGHT" 1 0 1
track Color 0 1
  Tb 0 0 200 255 255
script "UNHIGHLIGHT"
  Sh hash:"UNHIGHLIGHT" 1 0 1
track Color 0 1
  Tb 0 90 90 90 255
)", name.c_str(), guid, name.c_str(), x, y, w, message);
}

} // namespace

// The keyboard: the panel's first frame highlights the first key and turns
// the package's input on (an engine command, as the menus do); the package
// hands the pad's buttons to the screen, which types, moves the cursor,
// accepts or cancels.
std::string FngKeyboardDescription() {
    std::string s = R"(
package "Keyboard.fng" "Keyboard.fng"
types auto
resource 1 "FRONTEND\TEXTURES\FE_WHITE.tga" 1 0
resource 2 "FONT_ZQF_BODY" 2 0
buttons 49
object Image "KEYBOARD_PANEL"
  OP 1 hash:"KEYBOARD_PANEL" 0 0
  field Color 70 30 20 240
  field Position 0.0 0.0 2.0
  field Size 620.0 400.0 1.0
script "Init"
  Sh hash:"Init" 1 0 0
  EV 0x1B3909AA 100 0 0x59BED120 0xFFFFFFFA 0
object String #0x42ADB44C
  OP 2 0x42ADB44C 0 1
  field Color 255 255 255 255
  field Position 0.0 -170.0 1.0
  St L""
  Sb 64
  Sj 0x5
object String #0x59C69891
  OP 3 0x59C69891 0 1
  field Color 255 255 255 255
  field Position 0.0 -145.0 1.0
  St L""
  Sb 64
  Sj 0x5
object Image #0xEB8B1E5A
  OP 4 0xEB8B1E5A 0x1 0
script "SHOW"
  Sh hash:"SHOW" 1 0 0
object String #0xB24E8648
  OP 5 0xB24E8648 0 1
  field Color 255 255 255 255
  field Position -280.0 -110.0 1.0
  St L""
  Sb 160
  Sw 560
object Image #0xA2DEEF46
  OP 6 0xA2DEEF46 0 0
  field Position -280.0 -110.0 1.0
  field Size 2.0 16.0 1.0
script "BLINK"
  Sh hash:"BLINK" 1 0 0
script "HIDE"
  Sh hash:"HIDE" 1 0 0
object String #0xDE045B21
  OP 7 0xDE045B21 0 1
  field Color 255 255 255 255
  field Position -280.0 140.0 1.0
  St L""
  Sb 32
object Image "L1_CENTER"
  OP 8 hash:"L1_CENTER" 0 0xFFFF
  field Position 200.0 150.0 1.0
  field Size 24.0 24.0 1.0
)";
    int guid = 100;
    for (int key = 1; key <= 45; ++key, guid += 4) {
        const float x = -266.0f + 38.0f * float((key - 1) % 15), y = -50.0f + 44.0f * float((key - 1) / 15);
        char name[48];
        std::snprintf(name, sizeof name, "KEY_%.2d", key);
        s += KeyboardButton(guid, name, x, y, 34.0f, "hash:\"BUTTON_PRESSED\"");
        s += FngFormat(R"(object String "KEYNUM_SHADOW_%.2d"
  OP %d hash:"KEYNUM_SHADOW_%.2d" 0 1
  field Color 0 0 0 255
  field Position %.1f %.1f 1.2
  St L""
  Sb 4
  Sj 0x5
object String "KEYNUM_%.2d"
  OP %d hash:"KEYNUM_%.2d" 0 1
  field Color 255 255 255 255
  field Position %.1f %.1f 1.1
  St L""
  Sb 4
  Sj 0x5
object Image "KEY_%.2d DISABLE"
  OP %d hash:"KEY_%.2d DISABLE" 0 0
  field Color 0 0 0 0
  field Position %.1f %.1f 1.0
  field Size 34.0 34.0 1.0
script "SHOW"
  Sh hash:"SHOW" 1 0 1
track Color 0 1
  Tb 0 0 0 0 190
script "HIDE"
  Sh hash:"HIDE" 1 0 1
track Color 0 1
  Tb 0 0 0 0 0
)", key, guid + 1, key, x + 1.0f, y + 1.0f, key, guid + 2, key, x, y, key, guid + 3, key, x, y);
    }
    // Caps lock, space, backspace and done along the bottom.
    s += KeyboardButton(400, "KEY_CAPS", -200.0f, 90.0f, 110.0f, "0xD7AD0DD9");
    s += KeyboardButton(401, "KEY_SPACE", -60.0f, 90.0f, 150.0f, "0xC1A6F000");
    s += KeyboardButton(402, "KEY_BACKSPACE", 90.0f, 90.0f, 130.0f, "hash:\"BACKSPACE\"");
    // Done is the start button's accept: the flow hears it, then the text is handed on.
    s += KeyboardButton(403, "KEY_DONE", 220.0f, 90.0f, 110.0f, "hash:\"PAD_START\"");
    s += std::string("package-responses\n") + kFngLeaveResponses;
    for (const char* pad : {"PAD_BACK", "PAD_START", "PAD_BUTTON5", "PAD_LTRIGGER", "PAD_RTRIGGER", "PAD_UP", "PAD_DOWN",
                            "PAD_LEFT", "PAD_RIGHT"})
        s += FngFormat("  Mi hash:\"%s\"\n  MC 1\n  Ri 2\n  Ru hash:\"%s\"\n", pad, pad);
    return s;
}

} // namespace kltools
