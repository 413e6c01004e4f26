/*
 * Holds the garage scene's package description as one raw string, whose black cover shows and
 * hides by alpha alone.
 */
#include "tools/fng/fng_garage_packages.h"

namespace kltools {

// Each script has a single Color key, alpha last, so the cover switches between 255 and 0 without
// a fade.
const char* const kFngGarageMain = R"(
package "FeGarageMain.fng" "FeGarageMain.fng"
types auto
resource 1 "FRONTEND\TEXTURES\FE_WHITE.tga" 1 0
object Image "BLACK_POLY_FRAME"
  OP 1 hash:"BLACK_POLY_FRAME" 0 0
  field Color 0 0 0 0
  field Position 0.0 0.0 1.0
  field Size 640.0 480.0 1.0
script "SHOW"
  Sh hash:"SHOW" 1 0 1
track Color 0 1
  Kd 0 0 0 0 255
script "HIDE"
  Sh hash:"HIDE" 1 0 1
track Color 0 1
  Kd 0 0 0 0 0
)";

} // namespace kltools
