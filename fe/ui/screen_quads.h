// The console's own screens (the Home-button menu, the strap notices) draw
// textured quads straight in screen space, outside the front-end engine.
#pragma once
#include "platform/os_types.h"

namespace ScreenQuads {

// An orthographic projection of 640 x height, identity transforms, and the
// one vertex format those quads use (position, colour, one texture
// coordinate, all direct) lit by the vertex colour through one texture
// stage: the caller sets the stage's inputs, blend and textures.
void SetUpTextured(f32 height);

} // namespace ScreenQuads
