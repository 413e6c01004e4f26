// Photo mode as the cameras see it: its state manager exists while photo mode
// runs. Photo mode itself (its screens and the pad's drive of the orbit
// camera) comes with the in-race front end.
#pragma once

class FEPhotoModeStateManager {
public:
    // Non-null while photo mode runs.
    static inline FEPhotoModeStateManager* sInstance = nullptr;
};
