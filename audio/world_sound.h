// What the world's effects ask of the game audio: sound events made by the
// class of their attributes, the listener's distance and the sound camera's
// state. No event class registers itself yet, so the factory makes nothing
// and a world effect stays silent (it marks its sound as failed).
#pragma once
#include "audio/system/sound_parts.h" // SndCamera
#include "foundation/math/bvector.h"
#include "foundation/ucom/factory.h"
#include "platform/os_types.h"
#include "sim/attrib/attrib.h"

namespace Sound {

struct AudioEventParams {
    bVector3 mPosition;  // render space
    bVector3 mDirection; // render space
    bVector3 mVelocity;  // render space, m/s
    float mIntensity;    // 0..1
    Attrib::RefSpec mAttributes;
    u32 mWorldID;        // of the owner
    u32 mValue;          // passed through from the effect
};

// A playing world sound. Release lets it finish on its own.
class AudioEvent {
public:
    virtual ~AudioEvent() = default;
    virtual void Release() = 0;
    virtual void Update(float intensity, const bVector3& position, const bVector3& direction, const bVector3& velocity) = 0;
};

// Keyed by the attribute class of the sound's attributes.
using AudioEventFactory = UCOM::Factory<const AudioEventParams&, AudioEvent, unsigned long>;

// Metres from the nearer of the two players' view cameras; kNoView without either.
inline constexpr float kNoView = 100000.0f;
float DistanceToView(const bVector3& position);

} // namespace Sound

