// Sim::Effect: the simulation side of a looping world effect (sparks, scrapes,
// tyre smoke). While it plays it holds a world effect service and hands its
// current position and direction to each service call.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/math/umath.h"
#include "foundation/utl/countable.h"
#include "platform/os_types.h"
#include "sim/sim/sim_serviceable.h"

#include <cstddef>

namespace Attrib {
class Collection;
}

namespace Sim {

// The service name of world effects.
inline constexpr UCrc32 kWorldEffectService{0x998C21C0u};

class Effect : public IServiceable, public UTL::Countable<Effect> {
public:
    Effect(unsigned ownerWorldID, const Attrib::Collection* ownerAttributes);
    virtual ~Effect(); // stops the effect
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    // A null effect stops it. A different effect, second collection or value
    // stops it first, so that it reopens with them; otherwise an open service
    // carries the new position and direction at its next call. The flag counts
    // only for an effect with owner attributes.
    void Set(const Attrib::Collection* effect, const UMath::Vector3& position, const UMath::Vector3& direction,
             const Attrib::Collection* second, bool flag, unsigned value);
    // Closes the service and forgets it and the effect; nothing when stopped.
    void Stop();
    // A one-shot effect; nothing for a null effect.
    static void Fire(const Attrib::Collection* effect, const UMath::Vector3& position,
                     const UMath::Vector3& direction, unsigned ownerWorldID, const Attrib::Collection* second,
                     const Attrib::Collection* third, unsigned value);

    // Only for its own service and while not held.
    bool OnService(HSIMSERVICE service, Packet* packet) override;

    // While held the effect answers no service call (its owner sets and clears it).
    void SetHeld(bool held) { mHeld = held; }
    bool IsHeld() const { return mHeld; }
    bool IsPlaying() const { return mService != nullptr; }
    HSIMSERVICE GetService() const { return mService; }
    const Attrib::Collection* GetEffect() const { return mEffect; }
    const UMath::Vector3& GetPosition() const { return mPosition; }
    const UMath::Vector3& GetDirection() const { return mDirection; }

private:
    UMath::Vector3 mPosition{};
    [[maybe_unused]] float mPad = 0.0f; // keeps the direction 16-byte aligned as in the packet
    UMath::Vector3 mDirection{};
    HSIMSERVICE mService = nullptr; // null while not playing
    u32 mOwnerWorldID;
    const Attrib::Collection* mSecond = nullptr;
    const Attrib::Collection* mEffect = nullptr; // the one playing
    bool mHeld = false;
    bool mFlag = false;
    const Attrib::Collection* mOwnerAttributes;
    u32 mValue = 0;
};

} // namespace Sim
