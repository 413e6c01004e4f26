// The GL back end: runs the command stream on OpenGL 3.3 core into an
// off-screen EFB (colour RGBA8, depth 24 bits). The context it draws with is
// a seam: the headless EGL one here (tests, benchmarks), a window's later.
// This header names no GL or EGL type, so any folder may include it.
#pragma once
#include <memory>

#include "platform/gx/gx.h"
#include "platform/gx/gx_backend.h"

// A GL 3.3 core context the executor can make current on the calling thread.
class GxGlContext {
  public:
    virtual ~GxGlContext() = default;
    virtual bool MakeCurrent() = 0;
    virtual const char* Describe() const = 0; // renderer and version, for logs
};

// Rasteriser threads for a headless context: the CPUs left idle by the load
// (the run queue's one-minute average), at most eight, and none when fewer
// than two are idle: each of the frame's passes waits for the last, so on a
// crowded machine the threads only add their wake-ups (CI runs thirty drawn
// tests at once), while on a quiet one they share each pass's tiles.
u32 GxHeadlessRasteriserThreads(u32 cpus, double load);

// A context without any window: EGL's surfaceless platform, else a 1x1
// pbuffer on the default display. Mesa's software renderer is enough.
class GxEglHeadless final : public GxGlContext {
  public:
    // Null when no context could be made; error then says why. Mesa's
    // software rasteriser gets GxHeadlessRasteriserThreads of the CPUs this
    // process may run on and the load average (LP_NUM_THREADS), unless the
    // environment already sets a count.
    static std::unique_ptr<GxEglHeadless> Create(char* error, u32 errorSize);
    ~GxEglHeadless() override;
    bool MakeCurrent() override;
    const char* Describe() const override { return mDescription; }

  private:
    GxEglHeadless() = default;
    void* mDisplay = nullptr;
    void* mContext = nullptr;
    void* mSurface = nullptr; // null on the surfaceless platform
    char mDescription[192] = {};
};

class GxGlExecutor final : public GxBackend {
  public:
    // The context must outlive the executor and be current while it runs.
    explicit GxGlExecutor(GxGlContext& context);
    ~GxGlExecutor() override;
    // Creates the EFB, buffers and caches; false (with the reason) on failure.
    bool Init(u32 efbWidth, u32 efbHeight, char* error, u32 errorSize);

    void Reset(u32 efbWidth, u32 efbHeight) override;
    void Execute(const u8* stream, u32 size) override;
    u16 DrawSyncToken() const override;
    void PixMetrics(u32& topIn, u32& topOut) override;

    // Fills the whole EFB (colour and 24-bit depth), as a copy with clear does.
    void ClearEfb(GXColor color, u32 depth);
    // EFB read-back, origin top-left: rgba 4 bytes a pixel; depth 24-bit values.
    void ReadColor(u32 x, u32 y, u32 width, u32 height, u8* rgba);
    void ReadDepth(u32 x, u32 y, u32 width, u32 height, u32* depth);

    // Code that draws with GL on the same context between flushes (copies,
    // presentation) calls this after, so GL state is set again in full.
    void ForgetGlState();

    // The GPU-side image of a copy's destination (texture copy or XFB): its
    // GL texture (0: no copy went there) and size. Line 0 is row 0. A display
    // copy's filter runs at its first reading, here, with GL state of its own
    // (framebuffers, viewport, masks): call it before setting up a drawing.
    u32 CopyTexture(const void* dest, u32* width, u32* height) const;
    // Reads that image back (tests, screenshots): false when no copy of that
    // size went to dest.
    bool ReadCopy(const void* dest, u32 width, u32 height, u8* rgba);

    u32 ProgramsCompiled() const;
    u32 TexturesUploaded() const; // textures decoded and uploaded
    // Invalidated textures whose memory was hashed again at their next use
    // (each decoded again only when its memory had changed).
    u32 TexturesChecked() const;
    // Prints each pass (up to each copy) with its draws, vertices, textures
    // decoded and checked, programs compiled and time, and each frame's sum.
    // Tracing waits for the GL work at each pass end, so it slows the frame.
    void SetTracePasses(bool on);
    // Off: the stream still runs (its state, loads and invalidations are
    // kept) but draws draw nothing and copies copy nothing, so a run draws
    // only the frames it looks at. A copy's clear still clears, so the EFB is
    // as the next drawn frame expects it; a copy passed over leaves its
    // destination's last picture until it is made again. On at first.
    void SetDrawing(bool on);
    // On: a set-up's constants reach its fragment shader as flat outputs of
    // the vertex shader, which the software rasteriser sets up once a
    // triangle where it fetches a fragment shader's uniforms for every eight
    // pixels. Init turns it off for a driver passing too few varying
    // components for them all; the fragment shaders then read the uniforms.
    // Set-ups drawn after a change get programs of the new kind.
    void SetFlatConstants(bool on);
    bool FlatConstants() const;
    u32 Refusals() const; // refused commands, blocks and lists since Init
    // For the presentation and copy code: the EFB's framebuffer and colour texture.
    u32 EfbFramebuffer() const;
    u32 EfbColorTexture() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> mImpl;
};
