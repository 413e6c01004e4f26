// The graphics calls' front end: each call becomes a command in the caller's
// FIFO (or, for vertices, in the display list being recorded); GXFlush hands
// the FIFO to the back end. Nothing here allocates.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <bit>
#include <cstring>
#include <thread>

#include "platform/gx/gx_backend.h"
#include "platform/gx/gx_internal.h"
#include "platform/os_cache.h"
#include "platform/os_report.h"

namespace {

// Turns graphics calls into bytes through sW, the one writer the recording functions share. State
// calls go through Emit and EmitWords into the FIFO; vertex calls go through WriteSpace to the
// open display list, or to the FIFO between GXBegin and GXEnd. GXFlush passes the FIFO to sBackend
// and empties it, on request or when Reserve runs short of room. GXInit has to come first, since
// it sets the FIFO, the owner thread and the cache-store hook. The draw-sync and draw-done calls
// flush, then report progress by token, callback or condition variable.
GxWriter sW;
// Borrowed pointer, null until GxSetBackend is called; the code here tests it before use and does
// not delete it.
GxBackend* sBackend = nullptr;
// The FIFO belongs to the thread that called GXInit; a cache store on any
// other thread only marks every image stale at the next flush.
std::thread::id sOwner;
std::atomic<bool> sForeignStore{false};

constexpr u32 kMinFifo = 64 * 1024;

// Keeps the exact bits of the float: 1.0f is recorded as 0x3F800000.
u32 F(f32 v) { return std::bit_cast<u32>(v); }
u32 Lo(const void* p) { return static_cast<u32>(reinterpret_cast<uintptr_t>(p)); }
// Widened to 64 bits before the shift, because shifting a 32-bit uintptr_t by 32 is undefined. The
// address 0x123456789 splits into Lo 0x23456789 and Hi 1.
u32 Hi(const void* p) { return static_cast<u32>(static_cast<u64>(reinterpret_cast<uintptr_t>(p)) >> 32); }
// Red ends up in the top byte and alpha in the lowest: 0x12, 0x34, 0x56, 0x78 gives 0x12345678.
// Without the cast, a red of 128 or more would be shifted into the sign bit of an int.
u32 PackColor(GXColor c) { return u32(c.r) << 24 | u32(c.g) << 16 | u32(c.b) << 8 | c.a; }

// Flushes when the rest of the FIFO is too short, then tests again, since a request larger than
// the whole FIFO fails even after a flush. GXFlush does nothing while sW.mInBegin is set, so
// callers must not be inside a primitive. The flush moves mWrite back to 0, so take the write
// position after this call.
bool Reserve(u32 bytes) {
    GXFifoObj& f = sW.mFifo;
    if (!f.mBase) return false;
    if (f.mWrite + bytes > f.mSize) GXFlush();
    return f.mWrite + bytes <= f.mSize;
}

// Appends one command: an op byte, a word-count byte, then n words in the machine's own byte
// order. One word makes 2 + 4 = 6 bytes, so words can sit unaligned and are copied with memcpy.
// The count has to fit its byte, so n must not exceed 255. Inside a primitive in the FIFO, a
// command's bytes would land among the vertices, hence the refusal.
void EmitWords(GxOp op, const u32* words, u32 n) {
    if (sW.mInBegin) {
        OSReport("GX: %s inside GXBegin/GXEnd is ignored\n", GxOpName(op));
        return;
    }
    // With no back end a flush throws the FIFO away unread, and GXInit
    // empties it before one is attached: a run that draws nothing keeps none.
    if (!sBackend) return;
    if (!Reserve(2 + 4 * n)) return;
    u8* p = sW.mFifo.mBase + sW.mFifo.mWrite;
    p[0] = static_cast<u8>(op);
    p[1] = static_cast<u8>(n);
    // A word at a time: a copy of constant size compiles to a store, while one
    // of a run-time length goes through the sanitizer's checked memcpy, which
    // took a sanitized race more time than the rest of the recording.
    for (u32 i = 0; i < n; ++i) std::memcpy(p + 2 + 4 * i, &words[i], 4);
    sW.mFifo.mWrite += 2 + 4 * n;
}

template <class... W>
void Emit(GxOp op, W... w) {
    // The trailing 0 keeps the array from having zero length when a command has no arguments, as
    // with ClearVtxDesc; sizeof...(W) leaves it out of the count. Floats must pass through F
    // first, since this cast would convert their value and turn 0.5f into 0.
    const u32 words[] = {static_cast<u32>(w)..., 0};
    EmitWords(op, words, sizeof...(W));
}

void EmitMtx(GxOp op, u32 id, u32 type, const f32* m, u32 n) {
    // Room for two leading words and 16 floats, so n must not exceed 16. A matrix of 12 floats
    // sends 14 words, a command of 58 bytes.
    u32 words[2 + 16];
    words[0] = id;
    words[1] = type;
    for (u32 i = 0; i < n; ++i) words[2 + i] = F(m[i]);
    EmitWords(op, words, 2 + n);
}

// Where n vertex bytes go, in the open display list or the FIFO space GXBegin
// reserved; taken. Null when they are dropped.
u8* WriteSpace(u32 n) {
    if (sW.mDropping) return nullptr;
    if (sW.mList) {
        if (sW.mListWrite + n > sW.mListSize) {
            // The flag stays set until the next GXBeginDisplayList, so GXEndDisplayList fails the
            // list even if later, smaller writes still fit.
            sW.mListOverflow = true;
            return nullptr;
        }
        u8* at = sW.mList + sW.mListWrite;
        sW.mListWrite += n;
        return at;
    }
    GXFifoObj& f = sW.mFifo;
    if (!sW.mInBegin) return nullptr; // stray vertex data outside GXBegin/GXEnd
    if (f.mWrite + n > f.mSize) {
        sW.mBeginExpect = ~0u; // more than GXBegin reserved: GXEnd drops the primitive
        return nullptr;
    }
    u8* at = f.mBase + f.mWrite;
    f.mWrite += n;
    return at;
}

// An element at a time, each copy of constant size (see EmitWords).
template <class T, std::size_t N>
void Write(const T (&v)[N]) {
    u8* at = WriteSpace(sizeof(v));
    if (!at) return;
    for (std::size_t i = 0; i < N; ++i) std::memcpy(at + i * sizeof(T), &v[i], sizeof(T));
}

template <class T>
void WriteValue(T v) {
    const T one[1] = {v};
    Write(one);
}

// On the owner thread the range is recorded in stream order, so draws recorded earlier still run
// ahead of the invalidation. Another thread must not touch sW, which has no lock, so it sets the
// atomic flag and leaves the rest to GXFlush.
void StoreHook(const void* start, u32 size) {
    if (std::this_thread::get_id() != sOwner) {
        sForeignStore.store(true, std::memory_order_release);
        return;
    }
    Emit(GxOp::InvalidateRange, Lo(start), Hi(start), size);
}

} // namespace

GxWriter& GxGetWriter() { return sW; }
void GxSetBackend(GxBackend* backend) { sBackend = backend; }
GxBackend* GxGetBackend() { return sBackend; }

// ---- set-up

GXFifoObj* GXInit(void* base, u32 size) {
    // The reset comes before the check, so a refused call also discards the earlier FIFO position,
    // open list and vertex layout.
    sW = GxWriter{};
    if (!base || size < kMinFifo) {
        OSReport("GXInit: FIFO of %u bytes refused (at least %u)\n", size, kMinFifo);
        return nullptr;
    }
    // The size is rounded down to a multiple of 32: 65567 bytes are used as 65536. The memory
    // stays the caller's and must last as long as recording goes on.
    sW.mFifo = GXFifoObj{static_cast<u8*>(base), size & ~31u, 0};
    // The largest EFB of the render modes: 640 x 528.
    sW.mEfbWidth = 640;
    sW.mEfbHeight = 528;
    sW.mDispSrcHeight = 528;
    GxLayoutReset(sW.mLayout);
    if (sBackend) sBackend->Reset(sW.mEfbWidth, sW.mEfbHeight);
    // Set before the hook is installed, because StoreHook compares the calling thread with it.
    sOwner = std::this_thread::get_id();
    gOSCacheStoreHook = StoreHook;
    return &sW.mFifo;
}

void GXFlush() {
    GXFifoObj& f = sW.mFifo;
    // Half a primitive must not reach the back end. Returning before the exchange below also keeps
    // the foreign-store flag for the next flush that goes through.
    if (sW.mInBegin) return;
    if (sForeignStore.exchange(false, std::memory_order_acquire) && sBackend) {
        // The same two bytes EmitWords would write for a command without arguments. They run ahead
        // of the recorded stream, so the invalidation covers the draws of this flush too.
        const u8 invalidateAll[2] = {static_cast<u8>(GxOp::InvalidateTexAll), 0};
        sBackend->Execute(invalidateAll, sizeof(invalidateAll));
    }
    if (f.mWrite == 0) return;
    if (sBackend) sBackend->Execute(f.mBase, f.mWrite);
    f.mWrite = 0;
}

void GXAbortFrame() {
    // What was written but not flushed never reaches the back end; a begun
    // primitive ends with it.
    sW.mFifo.mWrite = 0;
    sW.mInBegin = false;
}

void GXSetMisc(GXMiscToken token, u32 value) { Emit(GxOp::Misc, token, value); }

f32 GXGetYScaleFactor(u16 efbHeight, u16 xfbHeight) {
    // Avoids a division by zero. Otherwise 400 lines stretched to 480 give 480 / 400 = 1.2.
    if (efbHeight == 0) return 1.0f;
    return static_cast<f32>(xfbHeight) / static_cast<f32>(efbHeight);
}

// ---- sync: the back end runs each stream when it is flushed, so a token or
// draw done is passed at the flush that sends it, unless the test holds it.
namespace {
GXDrawSyncCallback sSyncCb = nullptr;
GXDrawDoneCallback sDoneCb = nullptr;
// Guards sToken, sDonePending and sDoneReached; GXWaitDrawDone sleeps on sSyncWake with it.
std::mutex sSyncMutex;
std::condition_variable sSyncWake;
bool sHoldDone = false, sHoldSync = false;
// sDoneReached starts true, so a GXWaitDrawDone with no GXSetDrawDone before it returns at once.
bool sDonePending = false, sDoneReached = true;
u16 sToken = 0;
u16 sHeldTokens[64];
u32 sHeldCount = 0;

// The lock is released before the callback runs, since a callback that calls GXReadDrawSync would
// otherwise lock the same non-recursive mutex twice. The token is stored first, so such a callback
// reads the new value.
void PassToken(u16 token) {
    {
        std::lock_guard<std::mutex> lock(sSyncMutex);
        sToken = token;
    }
    if (sSyncCb) sSyncCb(token);
}
// Changes the state under the mutex, then wakes the waiters, then runs the callback unlocked.
// Waiters test sDoneReached under the same mutex, so one cannot miss the change between its test
// and its sleep.
void ReachDone() {
    {
        std::lock_guard<std::mutex> lock(sSyncMutex);
        sDonePending = false;
        sDoneReached = true;
    }
    sSyncWake.notify_all();
    if (sDoneCb) sDoneCb();
}
} // namespace

void GXSetDrawSync(u16 token) {
    Emit(GxOp::DrawSync, token);
    GXFlush();
    if (sHoldSync) {
        // Held tokens are passed in order of arrival on release. From the 65th on, each overwrites
        // the last slot: of tokens 1 to 65, those passed are 1 to 63 and then 65.
        if (sHeldCount < 64) sHeldTokens[sHeldCount++] = token;
        else sHeldTokens[63] = token; // a full queue keeps the newest last
        return;
    }
    PassToken(token);
}
u16 GXReadDrawSync() {
    std::lock_guard<std::mutex> lock(sSyncMutex);
    return sToken;
}
GXDrawSyncCallback GXSetDrawSyncCallback(GXDrawSyncCallback cb) {
    GXDrawSyncCallback old = sSyncCb;
    sSyncCb = cb;
    return old;
}
void GXSetDrawDone() {
    // The flush comes before the state change, so by the time done is reported, Execute has
    // returned for the stream. While held, the state stays pending until GxTestHoldDrawDone(false)
    // completes it.
    GXFlush();
    {
        std::lock_guard<std::mutex> lock(sSyncMutex);
        sDonePending = true;
        sDoneReached = false;
    }
    if (!sHoldDone) ReachDone();
}
void GXWaitDrawDone() {
    std::unique_lock<std::mutex> lock(sSyncMutex);
    // The predicate covers spurious wake-ups and the case where done was reached before the wait.
    // Under a test hold the release has to come from another thread, or this call and GXDrawDone
    // keep blocking.
    sSyncWake.wait(lock, [] { return sDoneReached; });
}
void GXDrawDone() {
    GXSetDrawDone();
    GXWaitDrawDone();
}
GXDrawDoneCallback GXSetDrawDoneCallback(GXDrawDoneCallback cb) {
    GXDrawDoneCallback old = sDoneCb;
    sDoneCb = cb;
    return old;
}
void GxTestHoldDrawDone(bool hold) {
    sHoldDone = hold;
    bool pending;
    {
        std::lock_guard<std::mutex> lock(sSyncMutex);
        // Copied out under the lock so that ReachDone, which takes the same mutex, can be called
        // after it is released.
        pending = sDonePending;
    }
    if (!hold && pending) ReachDone();
}
void GxTestHoldDrawSync(bool hold) {
    sHoldSync = hold;
    if (hold) return;
    for (u32 i = 0; i < sHeldCount; ++i) PassToken(sHeldTokens[i]);
    sHeldCount = 0;
}
bool GxDrawDoneReached() {
    std::lock_guard<std::mutex> lock(sSyncMutex);
    return sDoneReached;
}

// ---- copies

void GXSetCopyClear(GXColor color, u32 z) { Emit(GxOp::CopyClear, PackColor(color), z & 0xFFFFFF); }
void GXSetTexCopySrc(u16 left, u16 top, u16 width, u16 height) { Emit(GxOp::TexCopySrc, left, top, width, height); }
void GXSetTexCopyDst(u16 width, u16 height, GXTexFmt format, GXBool halfSize) {
    Emit(GxOp::TexCopyDst, width, height, format, halfSize ? 1 : 0);
}
// The command carries the address of dest, not its contents, so the memory has to be valid when
// the stream is flushed.
void GXCopyTex(void* dest, GXBool clear) { Emit(GxOp::CopyTex, Lo(dest), Hi(dest), clear ? 1 : 0); }
void GXSetDispCopySrc(u16 left, u16 top, u16 width, u16 height) {
    sW.mDispSrcHeight = height;
    Emit(GxOp::DispCopySrc, left, top, width, height);
}
void GXSetDispCopyDst(u16 width, u16 height) { Emit(GxOp::DispCopyDst, width, height); }
u32 GXSetDispCopyYScale(f32 scale) {
    // The negated test catches NaN along with zero and negative scales; a plain scale <= 0 would
    // let NaN through.
    if (!(scale > 0.0f)) scale = 1.0f;
    Emit(GxOp::DispCopyYScale, F(scale));
    // Rounds to the nearest line count, using the height last given to GXSetDispCopySrc (528 after
    // GXInit), so set the source first. 400 lines at 1.2 give 480.
    return static_cast<u32>(sW.mDispSrcHeight * scale + 0.5f);
}
void GXSetDispCopyGamma(GXGamma gamma) {
    if (gamma != GX_GM_1_0) OSReport("GX: display gamma %u is not built; 1.0 is used\n", gamma);
}
void GXCopyDisp(void* dest, GXBool clear) { Emit(GxOp::CopyDisp, Lo(dest), Hi(dest), clear ? 1 : 0); }
void GXSetCopyFilter(GXBool, const u8[12][2], GXBool vf, const u8 vfilter[7]) {
    u32 packed[2] = {0, 0};
    // Seven bytes go four to a word, lowest byte first: entry 5 lands in packed[1] at bits 8 to
    // 15. A null vfilter packs zeros, and the command is then recorded as disabled.
    for (u32 i = 0; i < 7; ++i) packed[i / 4] |= u32(vfilter ? vfilter[i] : 0) << (8 * (i % 4));
    Emit(GxOp::CopyFilter, vf && vfilter ? 1 : 0, packed[0], packed[1]);
}
void GXPixModeSync() {}

void GXClearPixMetric() { Emit(GxOp::ClearPixMetric); }
void GXReadPixMetric(u32* topIn, u32* topOut, u32* bottomIn, u32* bottomOut, u32* clearIn, u32* copyClocks) {
    // Flushed first so that the counts take in the draws recorded so far. Without a back end the
    // results are 0, and null output pointers are skipped.
    GXFlush();
    u32 in = 0, out = 0;
    if (sBackend) sBackend->PixMetrics(in, out);
    if (topIn) *topIn = in;
    if (topOut) *topOut = out;
    if (bottomIn) *bottomIn = out;
    if (bottomOut) *bottomOut = out;
    if (clearIn) *clearIn = 0;
    if (copyClocks) *copyClocks = 0;
}

// ---- render state

void GXSetViewport(f32 left, f32 top, f32 width, f32 height, f32 nearZ, f32 farZ) {
    Emit(GxOp::Viewport, F(left), F(top), F(width), F(height), F(nearZ), F(farZ));
}
void GXSetViewportJitter(f32 left, f32 top, f32 width, f32 height, f32 nearZ, f32 farZ, u32 field) {
    // An odd field shifts the viewport by half a line: a top of 10 becomes 10.5, while an even
    // field leaves it at 10.
    GXSetViewport(left, top + (field & 1 ? 0.5f : 0.0f), width, height, nearZ, farZ);
}
void GXSetScissor(u32 left, u32 top, u32 width, u32 height) { Emit(GxOp::Scissor, left, top, width, height); }
void GXSetPixelFmt(GXPixelFmt pixelFmt, GXZFmt16 zFmt) { Emit(GxOp::PixelFmt, pixelFmt, zFmt); }
void GXSetCullMode(GXCullMode mode) { Emit(GxOp::CullMode, mode); }
void GXSetBlendMode(GXBlendMode mode, GXBlendFactor src, GXBlendFactor dst, GXLogicOp op) {
    Emit(GxOp::BlendMode, mode, src, dst, op);
}
void GXSetAlphaCompare(GXCompare comp0, u8 ref0, GXAlphaOp op, GXCompare comp1, u8 ref1) {
    Emit(GxOp::AlphaCompare, comp0, ref0, op, comp1, ref1);
}
void GXSetZMode(GXBool compareEnable, GXCompare func, GXBool updateEnable) {
    Emit(GxOp::ZMode, compareEnable, func, updateEnable);
}
void GXSetZCompLoc(GXBool beforeTex) { Emit(GxOp::ZCompLoc, beforeTex); }
void GXSetColorUpdate(GXBool enable) { Emit(GxOp::ColorUpdate, enable); }
void GXSetAlphaUpdate(GXBool enable) { Emit(GxOp::AlphaUpdate, enable); }
void GXSetDither(GXBool enable) { Emit(GxOp::Dither, enable); }

// ---- geometry

void GXClearVtxDesc() {
    // sW.mLayout mirrors the vertex state sent to the back end, because GXBegin has to know the
    // vertex size while recording. This function and the next two must keep both sides in step.
    std::memset(sW.mLayout.mDesc, 0, sizeof(sW.mLayout.mDesc));
    Emit(GxOp::ClearVtxDesc);
}

void GXSetVtxDesc(GXAttr attr, GXAttrType type) {
    if (attr < kGxAttrFirst || attr >= kGxAttrFirst + kGxAttrCount) return;
    sW.mLayout.mDesc[attr - kGxAttrFirst] = static_cast<u8>(type);
    Emit(GxOp::VtxDesc, attr, type);
}

void GXSetVtxAttrFmt(GXVtxFmt fmt, GXAttr attr, GXCompCnt cnt, GXCompType type, u8 frac) {
    // Both indices are checked before use, since they address fixed arrays in the layout; a call
    // out of range changes nothing and records nothing.
    if (fmt >= GX_MAX_VTXFMT || attr < kGxAttrFirst || attr >= kGxAttrFirst + kGxAttrCount) return;
    sW.mLayout.mFormat[fmt][attr - kGxAttrFirst] = GxAttrFormat{static_cast<u8>(cnt), static_cast<u8>(type), frac};
    Emit(GxOp::VtxAttrFmt, fmt, attr, cnt, type, frac);
}

void GXSetArray(GXAttr attr, const void* base, u8 stride, u32 byteSize) {
    // Records where the elements are and how far apart, not the elements themselves, so the array
    // has to stay in place for the draws that index it.
    Emit(GxOp::Array, attr, Lo(base), Hi(base), stride, byteSize);
}

void GXInvalidateVtxCache() {}

void GXBegin(GXPrimitive prim, GXVtxFmt fmt, u16 nverts) {
    if (sW.mInBegin) OSReport("GXBegin: the previous GXBegin was not ended\n");
    // Sized from the current layout, so descriptors and formats must be set before GXBegin. With
    // 16-byte vertices, nverts 3 expects 48 bytes.
    const u32 vertexBytes = GxVertexSize(sW.mLayout, fmt & 7) * nverts;
    // The format takes the low three bits of the primitive byte. The vertex count follows low byte
    // first: 300 is 0x012C and is written as 0x2C, 0x01.
    const u8 header[GxDl::kBlockHeaderSize] = {static_cast<u8>(prim | (fmt & 7)), static_cast<u8>(nverts & 0xFF),
                                               static_cast<u8>(nverts >> 8)};
    // Cleared even if the last primitive was left open, because Reserve below may need a flush,
    // and GXFlush refuses while this is set.
    sW.mInBegin = false;
    sW.mDropping = false;
    sW.mBeginExpect = vertexBytes;
    if (sW.mList) {
        Write(header);
        sW.mBeginAt = sW.mListWrite;
        sW.mInBegin = true;
        return;
    }
    const u32 need = GxDl::kBlockHeaderSize + vertexBytes;
    // Header and vertices are reserved in one go, since no flush can make room once the primitive
    // has begun.
    if (!Reserve(need)) {
        OSReport("GXBegin: %u vertices (%u bytes) do not fit the FIFO; dropped\n", nverts, need);
        sW.mDropping = true;
        // Set for a dropped primitive too, so that the matching GXEnd clears mDropping. Until then
        // WriteSpace discards the vertex data.
        sW.mInBegin = true;
        return;
    }
    std::memcpy(sW.mFifo.mBase + sW.mFifo.mWrite, header, sizeof(header));
    sW.mFifo.mWrite += sizeof(header);
    sW.mBeginAt = sW.mFifo.mWrite;
    sW.mInBegin = true;
}

void GXEnd() {
    if (!sW.mInBegin) return;
    sW.mInBegin = false;
    if (sW.mDropping) {
        sW.mDropping = false;
        return;
    }
    // A reference, so that the rewind below moves the real write position, in the list or in the
    // FIFO.
    u32& at = sW.mList ? sW.mListWrite : sW.mFifo.mWrite;
    const u32 written = at - sW.mBeginAt;
    if (written != sW.mBeginExpect) {
        OSReport("GXEnd: %u bytes of vertices written, %u expected; primitive dropped\n", written, sW.mBeginExpect);
        // Steps back over the header as well as the vertices. A header left behind would announce
        // a vertex count that the bytes after it do not match.
        at = sW.mBeginAt - GxDl::kBlockHeaderSize;
    }
}

void GXPosition3f32(f32 x, f32 y, f32 z) {
    const f32 v[3] = {x, y, z};
    Write(v);
}
void GXPosition2f32(f32 x, f32 y) {
    const f32 v[2] = {x, y};
    Write(v);
}
void GXPosition3s16(s16 x, s16 y, s16 z) {
    const s16 v[3] = {x, y, z};
    Write(v);
}
void GXPosition1x16(u16 index) { WriteValue(index); }
void GXPosition1x8(u8 index) { WriteValue(index); }
// The stream has no attribute tags, so three floats are the same 12 bytes for a normal as for a
// position. The order of the vertex calls has to follow the layout.
void GXNormal3f32(f32 x, f32 y, f32 z) { GXPosition3f32(x, y, z); }
void GXNormal3s8(s8 x, s8 y, s8 z) {
    const s8 v[3] = {x, y, z};
    Write(v);
}
void GXNormal1x16(u16 index) { WriteValue(index); }
void GXNormal1x8(u8 index) { WriteValue(index); }
void GXColor4u8(u8 r, u8 g, u8 b, u8 a) {
    const u8 v[4] = {r, g, b, a};
    Write(v);
}
// The u8 parameters keep the low byte of each shifted value: 0x11223344 is written as 0x11, 0x22,
// 0x33, 0x44 on any machine. GXColor1u16 instead writes its value in the machine's own byte order.
void GXColor1u32(u32 rgba) { GXColor4u8(rgba >> 24, rgba >> 16, rgba >> 8, rgba); }
void GXColor1u16(u16 rgba4) { WriteValue(rgba4); }
void GXColor1x16(u16 index) { WriteValue(index); }
void GXColor1x8(u8 index) { WriteValue(index); }
void GXTexCoord2f32(f32 s, f32 t) { GXPosition2f32(s, t); }
void GXTexCoord2s16(s16 s, s16 t) {
    const s16 v[2] = {s, t};
    Write(v);
}
void GXTexCoord1x16(u16 index) { WriteValue(index); }
void GXTexCoord1x8(u8 index) { WriteValue(index); }

void GXBeginDisplayList(void* list, u32 size) {
    if (sW.mList) OSReport("GXBeginDisplayList: a list is already open\n");
    // From here vertex calls write to the caller's memory, while state commands still go to the
    // FIFO. A null list leaves vertices going to the FIFO as well.
    sW.mList = static_cast<u8*>(list);
    sW.mListSize = list ? size : 0;
    sW.mListWrite = 0;
    sW.mListOverflow = false;
}

// Pads the list with no-op bytes up to the alignment and returns the padded size, the length to
// give GXCallDisplayList. With an alignment of 32, 70 bytes would become 96. It returns 0 if no
// list is open, if a write overflowed, or if the memory ends before the aligned size is reached.
u32 GXEndDisplayList() {
    if (!sW.mList) return 0;
    while (sW.mListWrite % GxDl::kAlignment != 0 && sW.mListWrite < sW.mListSize) sW.mList[sW.mListWrite++] = GxDl::kNop;
    const bool ok = !sW.mListOverflow && sW.mListWrite % GxDl::kAlignment == 0;
    const u32 size = sW.mListWrite;
    sW.mList = nullptr;
    if (!ok) {
        OSReport("GXEndDisplayList: the list overflowed its %u bytes\n", sW.mListSize);
        return 0;
    }
    return size;
}

// Records the address and length, so the list must still hold its bytes when the FIFO is flushed.
void GXCallDisplayList(const void* list, u32 nbytes) { Emit(GxOp::CallDisplayList, Lo(list), Hi(list), nbytes); }

// ---- matrices

void GXSetProjection(const Mtx44 m, GXProjectionType type) { EmitMtx(GxOp::Projection, 0, type, &m[0][0], 16); }
void GXLoadPosMtxImm(const Mtx m, u32 id) { EmitMtx(GxOp::PosMtx, id, 0, &m[0][0], 12); }
void GXLoadNrmMtxImm(const Mtx m, u32 id) { EmitMtx(GxOp::NrmMtx, id, 0, &m[0][0], 12); }
void GXSetCurrentMtx(u32 id) { Emit(GxOp::CurrentMtx, id); }
void GXLoadTexMtxImm(const Mtx m, u32 id, GXTexMtxType type) { EmitMtx(GxOp::TexMtx, id, type, &m[0][0], 12); }

// ---- textures

void GXInitTexObj(GXTexObj* obj, const void* image, u16 width, u16 height, GXTexFmt format, GXTexWrapMode wrapS,
                  GXTexWrapMode wrapT, GXBool mipmap) {
    // Zeroes the fields not set below, such as mTlut and mLodBias, and any padding, as
    // GXLoadTexObj copies raw bytes. Call this before GXInitTexObjLOD, whose values it would wipe.
    std::memset(obj, 0, sizeof(*obj));
    obj->mImage = image;
    obj->mWidth = width;
    obj->mHeight = height;
    obj->mFormat = format;
    obj->mWrapS = static_cast<u8>(wrapS);
    obj->mWrapT = static_cast<u8>(wrapT);
    obj->mMipmap = mipmap;
    obj->mMinFilter = mipmap ? GX_LIN_MIP_LIN : GX_LINEAR;
    obj->mMagFilter = GX_LINEAR;
    obj->mMaxLod = mipmap ? 10.0f : 0.0f;
    obj->mEdgeLod = GX_FALSE;
}

void GXInitTexObjCI(GXTexObj* obj, const void* image, u16 width, u16 height, GXTexFmt format, GXTexWrapMode wrapS,
                    GXTexWrapMode wrapT, GXBool mipmap, u32 tlut) {
    GXInitTexObj(obj, image, width, height, format, wrapS, wrapT, mipmap);
    // Set last, because GXInitTexObj zeroes the whole object.
    obj->mTlut = tlut;
}

void GXInitTexObjLOD(GXTexObj* obj, GXTexFilter minFilter, GXTexFilter magFilter, f32 minLod, f32 maxLod, f32 lodBias,
                     GXBool biasClamp, GXBool edgeLod, GXAnisotropy maxAniso) {
    obj->mMinFilter = static_cast<u8>(minFilter);
    obj->mMagFilter = static_cast<u8>(magFilter);
    obj->mMinLod = minLod;
    obj->mMaxLod = maxLod;
    obj->mLodBias = lodBias;
    obj->mBiasClamp = biasClamp;
    obj->mEdgeLod = edgeLod;
    obj->mMaxAniso = static_cast<u8>(maxAniso);
}

void GXInitTlutObj(GXTlutObj* obj, const void* data, GXTlutFmt format, u16 entries) {
    obj->mData = data;
    obj->mFormat = format;
    obj->mEntries = entries;
}

void GXLoadTlut(const GXTlutObj* obj, u32 tlut) {
    Emit(GxOp::LoadTlut, tlut, Lo(obj->mData), Hi(obj->mData), obj->mFormat, obj->mEntries);
}

void GXLoadTexObj(const GXTexObj* obj, GXTexMapID map) {
    static_assert(sizeof(GXTexObj) % 4 == 0);
    u32 words[1 + sizeof(GXTexObj) / 4];
    words[0] = map;
    // The object itself is copied into the stream, so the caller may change or reuse it
    // afterwards. The image is not copied: mImage travels as a pointer.
    std::memcpy(words + 1, obj, sizeof(GXTexObj));
    EmitWords(GxOp::LoadTexObj, words, 1 + sizeof(GXTexObj) / 4);
}

void GXInvalidateTexAll() { Emit(GxOp::InvalidateTexAll); }
void GXSetZTexture(GXZTexOp op, GXTexFmt fmt, u32 bias) { Emit(GxOp::ZTexture, op, fmt, bias); }

// ---- texture environment

void GXSetNumTevStages(u8 n) { Emit(GxOp::NumTevStages, n); }
void GXSetTevOrder(GXTevStageID stage, GXTexCoordID coord, GXTexMapID map, GXChannelID color) {
    Emit(GxOp::TevOrder, stage, coord, map, color);
}
void GXSetTevColorIn(GXTevStageID stage, GXTevColorArg a, GXTevColorArg b, GXTevColorArg c, GXTevColorArg d) {
    Emit(GxOp::TevColorIn, stage, a, b, c, d);
}
void GXSetTevAlphaIn(GXTevStageID stage, GXTevAlphaArg a, GXTevAlphaArg b, GXTevAlphaArg c, GXTevAlphaArg d) {
    Emit(GxOp::TevAlphaIn, stage, a, b, c, d);
}
void GXSetTevColorOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp, GXTevRegID out) {
    Emit(GxOp::TevColorOp, stage, op, bias, scale, clamp, out);
}
void GXSetTevAlphaOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp, GXTevRegID out) {
    Emit(GxOp::TevAlphaOp, stage, op, bias, scale, clamp, out);
}
void GXSetTevColor(GXTevRegID reg, GXColor c) { Emit(GxOp::TevColor, reg, c.r, c.g, c.b, c.a); }
void GXSetTevColorS10(GXTevRegID reg, GXColorS10 c) {
    // Shares its op with GXSetTevColor. A negative component is sign-extended, so -1 is recorded
    // as 0xFFFFFFFF and reads back as -1 when taken as signed.
    Emit(GxOp::TevColor, reg, static_cast<u32>(c.r), static_cast<u32>(c.g), static_cast<u32>(c.b), static_cast<u32>(c.a));
}
void GXSetTevKColor(GXTevKColorID id, GXColor c) { Emit(GxOp::TevKColor, id, c.r, c.g, c.b, c.a); }
// The colour and alpha selectors share one op; the second word tells them apart, 0 here and 1 in
// GXSetTevKAlphaSel.
void GXSetTevKColorSel(GXTevStageID stage, GXTevKColorSel sel) { Emit(GxOp::TevKSel, stage, 0, sel); }
void GXSetTevKAlphaSel(GXTevStageID stage, GXTevKAlphaSel sel) { Emit(GxOp::TevKSel, stage, 1, sel); }
void GXSetTevSwapMode(GXTevStageID stage, GXTevSwapSel rasSel, GXTevSwapSel texSel) {
    Emit(GxOp::TevSwapMode, stage, rasSel, texSel);
}
void GXSetTevSwapModeTable(GXTevSwapSel table, GXTevColorChan red, GXTevColorChan green, GXTevColorChan blue,
                           GXTevColorChan alpha) {
    Emit(GxOp::TevSwapTable, table, red, green, blue, alpha);
}

void GXSetNumIndStages(u8 n) { Emit(GxOp::NumIndStages, n); }
void GXSetIndTexOrder(GXIndTexStageID stage, GXTexCoordID coord, GXTexMapID map) {
    Emit(GxOp::IndTexOrder, stage, coord, map);
}
void GXSetIndTexCoordScale(GXIndTexStageID, GXIndTexScale, GXIndTexScale) {}
void GXSetIndTexMtx(GXIndTexMtxID id, const f32 offset[2][3], s8 scaleExp) {
    // The six offsets go row by row as float bits. A negative scaleExp is sign-extended: -2 is
    // recorded as 0xFFFFFFFE.
    Emit(GxOp::IndTexMtx, id, F(offset[0][0]), F(offset[0][1]), F(offset[0][2]), F(offset[1][0]), F(offset[1][1]),
         F(offset[1][2]), static_cast<u32>(static_cast<s32>(scaleExp)));
}
void GXSetTevIndirect(GXTevStageID stage, GXIndTexStageID indStage, GXIndTexFormat format, GXIndTexBiasSel bias,
                      GXIndTexMtxID mtx, GXIndTexWrap wrapS, GXIndTexWrap wrapT, GXBool addPrev, GXBool /*utcLod*/,
                      GXIndTexAlphaSel /*alphaSel*/) {
    Emit(GxOp::TevIndirect, stage, indStage, format, bias, mtx, wrapS, wrapT, addPrev);
}
// Has no op of its own: it records a TevIndirect with matrix and wraps off and addPrev false,
// which replaces what an earlier GXSetTevIndirect gave the stage.
void GXSetTevDirect(GXTevStageID stage) {
    GXSetTevIndirect(stage, GX_INDTEXSTAGE0, GX_ITF_8, GX_ITB_NONE, GX_ITM_OFF, GX_ITW_OFF, GX_ITW_OFF, GX_FALSE,
                     GX_FALSE, GX_ITBA_OFF);
}
// The matrix is off and addPrev is on, so the stage adds no offset of its own and carries on with
// the previous stage's.
void GXSetTevIndRepeat(GXTevStageID stage) {
    GXSetTevIndirect(stage, GX_INDTEXSTAGE0, GX_ITF_8, GX_ITB_NONE, GX_ITM_OFF, GX_ITW_0, GX_ITW_0, GX_TRUE, GX_FALSE,
                     GX_ITBA_OFF);
}

// ---- texture-coordinate generation and lighting

void GXSetNumTexGens(u8 n) { Emit(GxOp::NumTexGens, n); }
void GXSetTexCoordGen2(GXTexCoordID dst, GXTexGenType type, GXTexGenSrc src, u32 mtx, GXBool normalize, u32 postMtx) {
    Emit(GxOp::TexCoordGen, dst, type, src, mtx, normalize, postMtx);
}
void GXSetNumChans(u8 n) { Emit(GxOp::NumChans, n); }
void GXSetChanCtrl(GXChannelID chan, GXBool enable, GXColorSrc ambSrc, GXColorSrc matSrc, u32 lightMask,
                   GXDiffuseFn diffFn, GXAttnFn attnFn) {
    Emit(GxOp::ChanCtrl, chan, enable, ambSrc, matSrc, lightMask, diffFn, attnFn);
}
void GXSetChanAmbColor(GXChannelID chan, GXColor color) { Emit(GxOp::ChanAmbColor, chan, PackColor(color)); }
void GXSetChanMatColor(GXChannelID chan, GXColor color) { Emit(GxOp::ChanMatColor, chan, PackColor(color)); }

// The GXInitLight calls fill the caller's object and record nothing. A change takes effect when
// GXLoadLightObjImm copies the whole object, so set each field before loading.
void GXInitLightPos(GXLightObj* light, f32 x, f32 y, f32 z) {
    light->mPos[0] = x;
    light->mPos[1] = y;
    light->mPos[2] = z;
}
void GXInitLightDir(GXLightObj* light, f32 nx, f32 ny, f32 nz) {
    light->mDir[0] = nx;
    light->mDir[1] = ny;
    light->mDir[2] = nz;
}
void GXInitLightColor(GXLightObj* light, GXColor color) { light->mColor = color; }
void GXInitLightAttn(GXLightObj* light, f32 a0, f32 a1, f32 a2, f32 k0, f32 k1, f32 k2) {
    light->mA[0] = a0;
    light->mA[1] = a1;
    light->mA[2] = a2;
    light->mK[0] = k0;
    light->mK[1] = k1;
    light->mK[2] = k2;
}
void GXLoadLightObjImm(const GXLightObj* light, GXLightID id) {
    static_assert(sizeof(GXLightObj) % 4 == 0);
    // Turns a one-bit light id into its index: 0x04 gives 2. The extra bit 0x100 caps the result
    // at 8, so an id of 0 gives 8 and not 32.
    const u32 index = static_cast<u32>(std::countr_zero(static_cast<u32>(id) | 0x100u));
    u32 words[1 + sizeof(GXLightObj) / 4];
    words[0] = index;
    std::memcpy(words + 1, light, sizeof(GXLightObj));
    EmitWords(GxOp::Light, words, 1 + sizeof(GXLightObj) / 4);
}
