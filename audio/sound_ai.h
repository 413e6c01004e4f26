// SoundAI: the speech layer's list of the cars it may talk about. The AI of
// every car attaches the car when it is built and detaches it when it goes.
// Speech is not built yet: the singleton exists only once made, and it keeps
// the cars it knows, nothing more.
#pragma once
#include "foundation/ucom/ucom.h"

class SoundAI {
public:
    static constexpr int kMaxCars = 16;

    // The singleton; null until Create.
    static SoundAI* Get() { return sObj; }
    static void Create();
    static void Destroy();

    // A car already known, a full list or a null car changes nothing.
    void Attach(UCOM::IUnknown* car);
    void Detach(UCOM::IUnknown* car);
    bool IsAttached(const UCOM::IUnknown* car) const;
    int GetNumAttached() const { return mCount; }

private:
    static SoundAI* sObj; // owned

    UCOM::IUnknown* mCars[kMaxCars] = {}; // not owned
    int mCount = 0;
};
