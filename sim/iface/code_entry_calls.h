// What the front end's code-entry screen asks of the saved extra items (the
// easter-egg table of the car database) and of the player's garage:
// installed by the layer that owns them; an empty entry answers as stated.
#pragma once

namespace Sim {

struct CodeEntryCalls {
    int (*mCount)() = nullptr;                      // the stored codes; empty: 0
    const char* (*mCode)(int index) = nullptr;      // entry index's code (unlocks item index); empty: null
    void (*mActivateInput)() = nullptr;             // the screen's input is made ready
    bool (*mIsUnlocked)(int item) = nullptr;        // empty: false
    bool (*mActivate)(int item) = nullptr;          // a matched code recorded; false when refused
    void (*mAward)(int item) = nullptr;             // the item's gift, once the activation is confirmed
    bool (*mMaximumCarsReached)() = nullptr;        // the garage is full; empty: false
};
inline constinit CodeEntryCalls gCodeEntryCalls;

} // namespace Sim
