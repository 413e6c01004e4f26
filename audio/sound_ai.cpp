// The speech layer's list of cars.
#include "audio/sound_ai.h"

// Keeps the known cars packed at the front of a fixed array, so that lookups scan mCount entries
// and attaching appends.
SoundAI* SoundAI::sObj = nullptr;

void SoundAI::Create() {
    if (sObj == nullptr) sObj = new SoundAI;
}

void SoundAI::Destroy() {
    delete sObj;
    sObj = nullptr;
}

void SoundAI::Attach(UCOM::IUnknown* car) {
    if (car == nullptr || IsAttached(car) || mCount == kMaxCars) return;
    mCars[mCount++] = car;
}

void SoundAI::Detach(UCOM::IUnknown* car) {
    for (int i = 0; i < mCount; ++i) {
        if (mCars[i] != car) continue;
        // The last car fills the hole: detaching A from A, B, C leaves C, B.
        mCars[i] = mCars[--mCount];
        mCars[mCount] = nullptr;
        return;
    }
}

bool SoundAI::IsAttached(const UCOM::IUnknown* car) const {
    for (int i = 0; i < mCount; ++i)
        if (mCars[i] == car) return true;
    return false;
}
