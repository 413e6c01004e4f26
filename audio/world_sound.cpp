// The world sounds' least form: a listener position and the sound camera state.
#include "audio/world_sound.h"

#include <cmath>

namespace Sound {
namespace {
bVector3 sListener(0.0f, 0.0f, 0.0f);
} // namespace

void SetListenerPosition(const bVector3& position) { sListener = position; }

float DistanceToView(const bVector3& p) {
    const float dx = p.x - sListener.x, dy = p.y - sListener.y, dz = p.z - sListener.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace Sound
