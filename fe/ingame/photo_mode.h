// Photo mode as the cameras see it: its state manager exists while photo mode
// runs. Photo mode itself (its screens and the pad's drive of the orbit
// camera) comes with the in-race front end.
#pragma once
#include "platform/os_types.h"

class FEPhotoModeStateManager {
public:
    // Non-null while photo mode runs.
    static inline FEPhotoModeStateManager* sInstance = nullptr;
};

// The photo-mode screen's package messages: its widescreen and standard
// layouts and its start.
// FEHashUpper of "SET_WIDESCREEN", "SET_STANDARD" and "START".
extern const u32 kPhotoModeWideScreen;
extern const u32 kPhotoModeStandardScreen;
extern const u32 kPhotoModeStartMessage;
