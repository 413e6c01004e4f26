// Presenting one frame late and the waits on the graphics processor: the
// display copy of the finished EFB at the start of the next frame, the flip,
// draw-done and draw-sync tokens. The callbacks only store values.
#include "foundation/base/ticker.h"
#include "platform/gx/vi.h"
#include "render/engine/display.h"
#include "render/engine/render_hooks.h"
#include "render/engine/render_internal.h"
#include "render/engine/render_target.h"
#include "render/render_sync.h"

// eBeginScene shows the previous frame before the new one is drawn: VIAdvanceFrame waits for that
// frame's draw-done, copies the EFB to an XFB, flips and moves on to the other XFB. eEndScene
// sends the draw-done that this wait looks for, so the two calls must alternate. The waits read
// e_sync and bDrawDoneEncountered, which the graphics callbacks store.
u32 eMAX_ITERATIONS = 50331648;
bool bESyncError = false, bHangDiagnose = false, bStallWorkaround = false, bDLSaveContext = false;
u16 last_sync_token = 0, e_sync = 0, e_endsync = 0;
volatile bool bDrawDoneEncountered = false;
u32 e_resync = 0, e_keepalive = 0;

namespace {

void* _frameBuffer[2] = {nullptr, nullptr};
int _currentBuffer = 0;
// Flips left until the picture is unblanked: the first scene flips nothing, the second brings this
// to 1 and the third to 0.
int _firstFrame = 2;
bool sFirstScene = true;
unsigned sLastFrameTick = 0;
u16 __sync_token = 0;
int sStall = -1, sSaveContext = -1;
u32 e_retrace_count = 0;
eTraceStep sTrace[kMaxTraceSteps];
int sTraceCount = 0;
bool sTraceOn = false;

constexpr float kKeepAliveMs = 4.0f;

bool InRaceOrFrontEnd() {
    const int state = gRenderHooks.mGameFlowState ? gRenderHooks.mGameFlowState() : 0;
    return state == 6 || state == 3;
}
bool MoviePlaying() { return gRenderHooks.mIsMoviePlaying && gRenderHooks.mIsMoviePlaying(); }

void eCopyDisp(void* xfb, bool clear) {
    if (eGetRenderMode().aa) eSetCopyFilter(9, true);
    else eSetCopyFilter(2, true);
    GXCopyDisp(xfb, clear ? GX_TRUE : GX_FALSE);
}

void VIAdvanceFrame() {
    eWaitDrawDone();
    int target = _currentBuffer;
    // During a movie the target is the XFB that is not on screen, so no retrace wait is needed.
    // Otherwise the buffers alternate, and a target still on screen is waited out.
    if (MoviePlaying()) {
        target = VIGetCurrentFrameBuffer() == _frameBuffer[0] ? 1 : 0;
    } else if (VIGetCurrentFrameBuffer() == _frameBuffer[target]) {
        VIWaitForRetrace();
    }
    // The copy also clears the EFB for the new frame, so it must come before any drawing.
    eCopyDisp(_frameBuffer[target], true);
    GXFlush();
    VISetNextFrameBuffer(_frameBuffer[target]);
    if (_firstFrame > 0 && --_firstFrame == 0) VISetBlack(false);
    VIFlush();
    _currentBuffer = target ^ 1;
}

} // namespace

void SetFrameBuffers(void* first, void* second) {
    _frameBuffer[0] = first;
    _frameBuffer[1] = second;
}
void* FrameBuffer(int index) { return _frameBuffer[index & 1]; }
void* CurrentFrameBuffer() { return _frameBuffer[_currentBuffer]; }
void SetCurrentFrameBuffer(int index) { _currentBuffer = index & 1; }

void SetDefaultScissor() {
    const GXRenderModeObj& m = eGetRenderMode();
    eSetScissor(0, 12, m.fbWidth, m.efbHeight - 24);
}

u32 NextField() { return (VIGetRetraceCount() + 1) & 1; }

void eTrace(const char* step, int view, int value) {
    if (!sTraceOn || sTraceCount >= kMaxTraceSteps) return;
    sTrace[sTraceCount++] = eTraceStep{step, view, value};
}
void eTraceEnable(bool on) {
    sTraceOn = on;
    // Turning the trace off empties it too, so its steps must be read before that.
    sTraceCount = 0;
}
int eTraceCount() { return sTraceCount; }
const eTraceStep* eTraceSteps() { return sTrace; }

void eBeginScene() {
    const unsigned now = bGetTicker();
    if (sFirstScene) {
        sFirstScene = false;
    } else {
        VIAdvanceFrame();
    }
    sLastFrameTick = now;
    const GXRenderModeObj& m = eGetRenderMode();
    if (m.field_rendering) GXSetViewportJitter(0.0f, 0.0f, m.fbWidth, m.efbHeight, 0.0f, 1.0f, NextField());
    else GXSetViewport(0.0f, 0.0f, m.fbWidth, m.efbHeight, 0.0f, 1.0f);
    GXFlush();
    SetDefaultScissor();
    eStallWorkaround(bStallWorkaround);
    eDLSaveContext(bDLSaveContext);
    if (InRaceOrFrontEnd() && !MoviePlaying()) eSetPixelFormat(1, 0);
    eRecalculateOthographicProjection(false, nullptr, nullptr, 0.0f); // only when the widescreen option changed
}

void eEndScene() {
    e_endsync = eEmitSync(false);
    // The clear in the next display copy obeys these write masks, so colour, alpha and Z writes
    // are turned back on here.
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetColorUpdate(GX_TRUE);
    GXSetAlphaUpdate(GX_TRUE);
    eSendDrawDone(true);
}

void eWaitUntilRenderingDone() {
    if (WaitUntilRenderingDoneDisabled) return;
    NoteRenderingWait();
    // This counter is separate from last_sync_token. It steps after the wait, so the next call
    // waits for a new value.
    GXSetDrawSync(__sync_token);
    while (GXReadDrawSync() != __sync_token) {
    }
    ++__sync_token;
}

u16 eEmitSync(bool flush) {
    ++last_sync_token;
    GXSetDrawSync(last_sync_token);
    if (flush) GXFlush();
    return last_sync_token;
}

void eSendDrawDone(bool flush) {
    // Cleared before the command goes out: in the other order a quick callback could be wiped and
    // the wait would run to its poll budget.
    bDrawDoneEncountered = false;
    GXSetDrawDone();
    if (flush) GXFlush();
}

bool eIsDrawDone() { return bDrawDoneEncountered; }

bool IsSyncValid() { return e_sync == last_sync_token || GXReadDrawSync() == last_sync_token; }

bool KeepAlive() {
    const u16 token = eEmitSync(true);
    const unsigned start = bGetTicker();
    // The ticker may be a virtual clock that stands still while this spins: the
    // poll budget of the draw-done wait bounds the spin as well.
    for (u32 polls = 0; e_sync != token && polls < eMAX_ITERATIONS; ++polls) {
        const float ms = bGetTickerDifference(start, bGetTicker());
        if (ms >= kKeepAliveMs || ms < 0.0f) break;
    }
    // The draw-sync register decides, whether the loop ended by the callback, the time limit or
    // the poll budget.
    return GXReadDrawSync() == token;
}

void eWaitRetrace(unsigned count) {
    // Zero waits for the next retrace; a count that is no longer current, such as 7 when the
    // counter is at 9, returns at once.
    e_retrace_count = count != 0 ? count : VIGetRetraceCount();
    // The host's video interface passes retraces when waited on, not by itself.
    while (VIGetRetraceCount() == e_retrace_count) VIWaitForRetrace();
}

void eWaitDrawDone() {
    u32 polls = 0;
    while (!eIsDrawDone()) {
        ++polls;
        // With a budget of 16 the sixteenth failed poll ends the wait; with bESyncError set the
        // first one does.
        if (polls < eMAX_ITERATIONS && !bESyncError) continue;
        if (IsSyncValid()) ++e_resync;
        else if (KeepAlive()) ++e_keepalive;
        return;
    }
}

void eStallWorkaround(bool on) {
    // sStall starts at -1, so the first call writes the setting whichever value it gets.
    if (sStall == int(on)) return;
    sStall = on;
    GXSetMisc(GX_MT_XF_FLUSH, on ? 8 : 0);
}

void eDLSaveContext(bool on) {
    if (sSaveContext == int(on)) return;
    sSaveContext = on;
    GXSetMisc(GX_MT_DL_SAVE_CONTEXT, on ? 1 : 0);
}
