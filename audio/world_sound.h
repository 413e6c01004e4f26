// What the world's effects ask of the game audio: sound events made by the
// class of their attributes, the listener's distance and the sound camera's
// state. The collision events (audio/objects) register the impact and scrape
// classes; a class nothing registers makes nothing, and its world effect
// stays silent (it marks its sound as failed).
#pragma once
#include "audio/system/sound_parts.h" // SndCamera
#include "foundation/math/bvector.h"
#include "foundation/ucom/factory.h"
#include "platform/os_types.h"
#include "sim/attrib/attrib.h"

namespace Sound {

// AudioEventParams and AudioEvent: audio/system/sound_states.h.

// Keyed by the attribute class of the sound's attributes.
using AudioEventFactory = UCOM::Factory<const AudioEventParams&, AudioEvent, unsigned long>;

// Metres from the nearer of the two players' view cameras; kNoView without either.
inline constexpr float kNoView = 100000.0f;
float DistanceToView(const bVector3& position);

} // namespace Sound

