// The cinematic flasher's state as the pause rules read it: whether its
// package is loading and the state it is in (4: showing its message). No
// cinematic flasher package exists yet, so both stay at rest.
#pragma once

class FENISFlasher {
public:
    static inline bool mPackageIsLoading = false;
    static inline int mCurrentState = 0;
};
