// Pads and the mouse as the engine keeps them: each pad's button bits of this
// frame and the last, with how long each bit has been held, and the pointer's
// position, buttons and hold times. The engine reads them each update and
// turns them into messages for the packages they drive.
#pragma once
#include "fe/engine/core/fe_types.h"

// Pad bits the engine knows (the host maps its controllers onto them).
enum FEPadBit : u32 {
    FEPad_Up = 0,
    FEPad_Down = 1,
    FEPad_Left = 2,
    FEPad_Right = 3,
    FEPad_Accept = 4,
    FEPad_Back = 5,
    FEPad_Start = 6,
    FEPad_LTrigger = 7,
    FEPad_RTrigger = 8,
    FEPad_Button0 = 9, // to FEPad_Button0 + 9
    FEPad_NumBits = 19,
};

// The pointer messages a mouse-aware object gets.
inline constexpr u32 FEMsg_MouseEnter = 0x13F4BD45;
inline constexpr u32 FEMsg_MouseOver = 0xB30D0683;
inline constexpr u32 FEMsg_MouseExit = 0xB30793C1;
inline constexpr u32 FEMsg_MouseLeftPressed = 0xF459B307;
inline constexpr u32 FEMsg_MouseLeftHeld = 0x1E646B2E;
inline constexpr u32 FEMsg_MouseLeftReleased = 0x7EABCA56;
inline constexpr u32 FEMsg_MouseRightPressed = 0xCE59C3DA;
inline constexpr u32 FEMsg_MouseRightHeld = 0x0DA2F4E1;
inline constexpr u32 FEMsg_MouseRightReleased = 0x98ADF589;
inline constexpr u32 FEMsg_MouseWheelUp = 0x1301F220;
inline constexpr u32 FEMsg_MouseWheelDown = 0xDB3DAEF3;

struct FEJoyPad {
    void Reset() { *this = FEJoyPad{}; }
    // A bit set now counts on from its old hold time when it was set before,
    // from 0 when it is new; bits not set keep their time.
    void Update(u32 buttons, u32 deltaTime);
    bool WasPressed(u32 mask) const { return (Buttons & mask) == mask && (PrevButtons & mask) != mask; }
    bool WasHeld(u32 mask) const { return (Buttons & mask) == mask && (PrevButtons & mask) == mask; }
    bool WasReleased(u32 mask) const { return (Buttons & mask) != mask && (PrevButtons & mask) == mask; }
    // The smallest hold time among the mask's bits; 0xFFFFFFFF for none.
    u32 HeldFor(u32 mask) const;
    // Not below 0.
    void DecrementHold(u32 mask, u32 amount);

    u32 PrevButtons = 0;
    u32 Buttons = 0;
    u32 HoldTime[32] = {};
};

struct FEMouseInfo;

struct FEMouse {
    void Reset() { *this = FEMouse{}; }
    void Update(const FEMouseInfo& info, u32 deltaTime);

    s32 X = 0;
    s32 Y = 0;
    s32 Wheel = 0;
    u16 PrevMouseButtons = 0;
    u16 MouseButtons = 0; // bit 0 left, bit 1 right, bit 2 a third button
    u32 MouseHoldTime[3] = {};
    u8 mUnused = 0;
    u8 Moved = 0;
};
