// The sample disc's resident front-end packages, from text descriptions:
// "DiscError.fng" (the global bundle; the disc-error screen, whose text
// object the disc-error task sets) and "FEICEGradient.fng" (the first
// front-end bundle; the camera-take gradient overlay), each written as a
// package chunk by the package writer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

class ChunkWriter;

extern const char* const kFngDiscError;
extern const char* const kFngICEGradient;
// "Autosave_Overlay.fng" (the global bundle): the icon shown over any screen
// while the card is written; it shows on the memory-card flows' message
// 0x1B244EC4 and hides on 0xBE3E422B.
extern const char* const kFngAutosaveOverlay;
// "FeDialog.fng" (the global bundle): the modal message box, its panel sized
// by the message's line count, small and large sets of three buttons.
std::string FngFeDialogDescription();
// "Keyboard.fng" (the global bundle): the on-screen keyboard's 45 keys, their
// labels, shadows and covers, caps lock, space, backspace and done.
std::string FngKeyboardDescription();

// The dialog panel's authored rectangles (screen space, origin at the centre)
// for one to three lines, and the first small button's.
struct FngRect {
    float mX, mY, mW, mH; // centre and size
};
inline constexpr FngRect kFngDialogPanel[3] = {{0, -30, 440, 140}, {0, -20, 440, 170}, {0, -10, 440, 200}};
inline constexpr FngRect kFngDialogSmallButtons[3] = {{-130, 60, 110, 30}, {0, 60, 110, 30}, {130, 60, 110, 30}};
inline constexpr float kFngDialogButtonTextWidth = 100.0f; // the small buttons' label box

// Writes the description as a package chunk (compressed: 0x00030210, else
// 0x00030203). False with error naming the fault. Sets up the engine heap
// the writer's type library needs, once.
bool WriteFngPackageChunk(ChunkWriter& w, const char* description, bool compressed, std::string& error);

} // namespace kltools
