// The sample disc's resident packages and their chunks.
#include "tools/fng/fng_disc_packages.h"

#include "fe/engine/core/fe_memory.h"
#include "fe/engine/core/fengine.h"
#include "foundation/files/chunk_format.h"
#include "platform/os_arena.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/fng/fng_writer.h"

namespace kltools {

// The message text object is known to code by its hash only (0xEEFFD04F);
// its text is set at run time, in the game's language.
const char* const kFngDiscError = R"(
package "DiscError.fng" "DiscError.fng"
types auto
resource 1 "FRONTEND\TEXTURES\DISCERROR_PANEL.tga" 1 0
resource 2 "FONT_ZQF_BODY" 2 0
object Image "Backdrop"
  OP 1 hash:"Backdrop" 0 0
  field Color 0 0 0 200
  field Position 0.0 0.0 1.0
  field Size 640.0 480.0 1.0
object String #0xEEFFD04F
  OP 2 0xEEFFD04F 0 1
  field Color 255 255 255 255
  field Position 0.0 0.0 0.5
  St L"Please insert the^Kerbline^Game Disc."
  Sb 256
  Sj 1
  Sw 560
)";

// Shaded over the front end's camera takes, in the front end's colour; it
// stays clear until the front-end manager's "SD_GRADIENT" shows it.
const char* const kFngICEGradient = R"(
package "FEICEGradient.fng" "FEICEGradient.fng"
types auto
resource 1 "FRONTEND\TEXTURES\ICE_GRADIENT.tga" 1 0
object Image "Gradient"
  OP 1 hash:"Gradient" 0 0
  field Color 200 230 230 0
  field Position 0.0 160.0 1.0
  field Size 640.0 160.0 1.0
responses
  Mi hash:"SD_GRADIENT"
  MC 1
  Ri 0
  Ru hash:"SHOW"
script "SHOW"
  Sh hash:"SHOW" 1 0 1
track Color 0 1
  Kd 0 200 230 230 255
targets
  Tc 1
  Mt hash:"SD_GRADIENT" 1
)";

bool WriteFngPackageChunk(ChunkWriter& w, const char* description, bool compressed, std::string& error) {
    static FEngine* sTypes = nullptr; // only its type library is used
    if (!sTypes) {
        if (!PlatformArenaIsMapped() && !PlatformArenaInit()) {
            error = "cannot map the arenas for the engine heap";
            return false;
        }
        InitFEngMemoryPool();
        sTypes = new FEngine();
    }
    std::vector<uint8_t> fng;
    if (!WriteFngFromText(description, sTypes->mTypeLib, fng, error)) return false;
    w.AlignNextPayload(4);
    if (compressed)
        w.Chunk(ChunkIds::kFEngPackageB, FngCompressedChunkPayload(fng));
    else
        w.Chunk(ChunkIds::kFEngPackage, FngPlainChunkPayload(fng));
    return true;
}

} // namespace kltools
