// The sample disc's garage scene package "FeGarageMain.fng" (front-end
// bundle): the scene's black cover "BLACK_POLY_FRAME", clear until the scene
// runs its "SHOW" script (black) and back on "HIDE". The car and the camera
// are the scene's own; the package draws nothing else.
#pragma once

namespace kltools {

extern const char* const kFngGarageMain;

} // namespace kltools
