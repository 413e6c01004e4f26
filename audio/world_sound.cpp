// The world sounds' distance from the players' views.
#include "audio/world_sound.h"

#include "sim/iface/camera.h"

#include <cmath>
#include <initializer_list>

namespace Sound {

// The nearer of the two players' view cameras.
float DistanceToView(const bVector3& p) {
    float best = -1.0f;
    for (int view : {1, 2}) {
        const Camera* c = SndCamera::sViewCamera ? SndCamera::sViewCamera(view) : nullptr;
        if (!c) continue;
        const bVector3& at = c->GetPosition();
        const float d = std::sqrt(DistSqrdBetween(&p, &at));
        if (best < 0.0f || d < best) best = d;
    }
    return best < 0.0f ? kNoView : best;
}

} // namespace Sound
