// A player's settings record in the user profile (76 bytes each, one per
// split-screen player). Only the rumble option and the transmission setting
// are read so far; the rest of the record is kept as it stands.
#pragma once
#include "platform/os_types.h"

#include <cstddef>

struct PlayerSettings {
    static constexpr int kTransmissionOffset = 28; // 0 automatic, 1 manual (held by the dynometer)
    static constexpr int kRumbleOffset = 29;

    u8 mBytes[76] = {};

    PlayerSettings() { mBytes[kRumbleOffset] = 1; } // a new profile rumbles
    bool IsRumbleOn() const { return mBytes[kRumbleOffset] != 0; }
    void SetRumbleOn(bool on) { mBytes[kRumbleOffset] = on ? 1 : 0; }
    // Collection keys of the controller sets (attribute class `controller`).
    static constexpr u32 kControllerHud = 0x26190AC6;     // "hud"
    static constexpr u32 kControllerDriving = 0xFB4FDD40; // "config1"
    static constexpr u32 kControllerDrag = 0x5AFEB130;    // "config2"
    static constexpr int kControllerKindHud = 0, kControllerKindDriving = 1;

    // The controller set for a kind of queue: the HUD's, or the driving set,
    // the drag set during a drag race (types 16 to 22); 0 for other kinds.
    // The race type is the caller's (-1 without a race): the record lies below
    // the race status.
    static u32 GetControllerAttribs(int kind, int raceType) {
        if (kind == kControllerKindHud) return kControllerHud;
        if (kind != kControllerKindDriving) return 0;
        return raceType >= 16 && raceType <= 22 ? kControllerDrag : kControllerDriving;
    }
    u8 GetTransmission() const { return mBytes[kTransmissionOffset]; }
    void SetTransmission(u8 setting) { mBytes[kTransmissionOffset] = setting; }
};
static_assert(sizeof(PlayerSettings) == 76);

// The point of view (the driving camera's POV type) a player's saved camera
// setting stands for: 0 bumper, 1 hood, 2 near chase, 3 far chase; any other
// setting is the near chase view.
inline int GetPOVTypeFromPlayerCamera(int type) { return type >= 0 && type <= 3 ? type : 2; }
