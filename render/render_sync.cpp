// The renderer's waits and fix-ups, installed in the chunk walker at start-up.
#include "render/render_sync.h"

#include "foundation/files/chunk_walk.h"
#include "render/engine/display.h"

unsigned char WaitUntilRenderingDoneDisabled = 0;
unsigned char WaitForFrameBufferSwapDisabled = 0;
int AllowDuplicateSolids = 0;

namespace {
int sWaits = 0;
int sFixUps = 0;
bool sDuplicateTextureWarning = true;

// Initialising this constant runs the lambda, so the hooks go in during static initialisation
// without an explicit call.
const bool sRenderSyncInstalled = [] {
    bChunkRendererHooks hooks;
    hooks.mFixUpTables = [] {
        // Counted before the work, and only when the walker calls the hook.
        ++sFixUps;
        eFixUpTables();
    };
    hooks.mWaitUntilRenderingDone = &eWaitUntilRenderingDone;
    bChunkSetRendererHooks(hooks);
    return true;
}();
} // namespace

// The suppressing switches are not tested here, so the caller must call this only for a wait that
// goes ahead.
void NoteRenderingWait() { ++sWaits; }
int eGetNumRenderingWaits() { return sWaits; }

void SetDuplicateTextureWarning(bool on) { sDuplicateTextureWarning = on; }
bool GetDuplicateTextureWarning() { return sDuplicateTextureWarning; }

int eGetNumTableFixUps() { return sFixUps; }
