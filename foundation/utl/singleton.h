// UTL::Singleton: the one live object of a kind, reached without an owner
// (the cinematic, the speech director, the collision dispatcher). mInstance is
// null while none exists.
#pragma once
#include "foundation/utl/registry_cast.h"

namespace UTL {

template <class T>
class Singleton {
public:
    static inline constinit T* mInstance = nullptr;

    static T* Get() { return mInstance; }
    static bool Exists() { return mInstance != nullptr; }

protected:
    // A second live object takes over; the first one leaving then clears nothing.
    Singleton() { mInstance = Detail::RegisteredObject<T>(this); }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;
    ~Singleton() {
        if (mInstance == Detail::RegisteredObject<T>(this)) mInstance = nullptr;
    }
};

} // namespace UTL
