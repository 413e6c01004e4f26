// The SDL window and its presenter. The window's own events (close, resize)
// are taken here; key and controller events stay queued for the pad layer.
#define GL_GLEXT_PROTOTYPES 1
#include "platform/gx/gx_window.h"

#include <GL/glcorearb.h>
#include <SDL.h>

#include <time.h>

#include <cstdio>
#include <cstring>

#include "platform/host_messages.h"
#include "platform/os_power.h"
#include "platform/pad/pad_host.h"

namespace {

s64 MonotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return s64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The field rate of the TV format the video interface answers with.
s64 FieldNs() { return VIGetTvFormat() == VI_PAL ? 20000000 : 16683350; }

SDL_Window* AsWindow(void* w) { return static_cast<SDL_Window*>(w); }

} // namespace

std::unique_ptr<GxWindow> GxWindow::Create(char* error, u32 errorSize) {
    PlatformQuietHostMessages quiet; // SDL's video back ends and Mesa try their displays aloud
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::snprintf(error, errorSize, "no display (%s)", SDL_GetError());
        return nullptr;
    }
    // SDL falls back on drivers that show nothing to anyone: without a real
    // display the run is headless, on its repeatable clock.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
        std::strcmp(driver, "evdev") == 0) {
        std::snprintf(error, errorSize, "no display (SDL has only its %s video driver)", driver ? driver : "no");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    std::unique_ptr<GxWindow> w(new GxWindow());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    const int width = SCGetAspectRatio() == SC_ASPECT_RATIO_16x9 ? 854 : 640;
    SDL_Window* window = SDL_CreateWindow("Kerbline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, 480,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::snprintf(error, errorSize, "no window (%s)", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    w->mWindow = window;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        std::snprintf(error, errorSize, "no OpenGL 3.3 core context in a window (%s)", SDL_GetError());
        return nullptr; // the destructor closes the window
    }
    w->mContext = context;
    // Pacing is the retrace's own (WaitRetrace), so swaps never wait on the host's refresh.
    SDL_GL_SetSwapInterval(0);
    glGenFramebuffers(1, &w->mReadFbo);
    std::snprintf(w->mDescription, sizeof(w->mDescription), "%s, %s (window, %s)",
                  reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                  reinterpret_cast<const char*>(glGetString(GL_VERSION)), SDL_GetCurrentVideoDriver());
    return w;
}

GxWindow::~GxWindow() {
    PlatformQuietHostMessages quiet;
    if (mContext) {
        MakeCurrent();
        if (mReadFbo) glDeleteFramebuffers(1, &mReadFbo);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(mContext));
    }
    if (mWindow) SDL_DestroyWindow(AsWindow(mWindow));
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool GxWindow::MakeCurrent() {
    if (SDL_GL_GetCurrentContext() == mContext) return true;
    return SDL_GL_MakeCurrent(AsWindow(mWindow), static_cast<SDL_GLContext>(mContext)) == 0;
}

GxWindow::Rect GxWindow::Letterbox(int windowWidth, int windowHeight, u8 aspect) {
    const int num = aspect == SC_ASPECT_RATIO_16x9 ? 16 : 4, den = aspect == SC_ASPECT_RATIO_16x9 ? 9 : 3;
    if (windowWidth <= 0 || windowHeight <= 0) return Rect{0, 0, 0, 0};
    Rect r{0, 0, windowWidth, windowHeight};
    if (s64(windowWidth) * den > s64(windowHeight) * num) {
        r.mWidth = int(s64(windowHeight) * num / den);
        r.mX = (windowWidth - r.mWidth) / 2;
    } else {
        r.mHeight = int(s64(windowWidth) * den / num);
        r.mY = (windowHeight - r.mHeight) / 2;
    }
    return r;
}

void GxWindow::Present(const void* xfb, u32 width, u32 lines, u32) {
    // The window's own events; closing it presses the power button.
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_QUIT, SDL_SYSWMEVENT) > 0) {
        if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
            PlatformPressPowerButton();
    }
    // Without the host back end nobody reads the keys: they would only pile up.
    if (PlatformPadGetBackEnd() != PadBackEnd::kHost) SDL_FlushEvents(SDL_KEYDOWN, SDL_LASTEVENT);
    if (!MakeCurrent()) return;
    // First: a display copy still waiting for its reader runs here, with GL state of its own.
    u32 tw = 0, th = 0;
    const u32 texture = xfb && mExecutor ? mExecutor->CopyTexture(xfb, &tw, &th) : 0;
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(AsWindow(mWindow), &ww, &wh);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, ww, wh);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (texture && tw == width && th == lines) {
        const Rect r = Letterbox(ww, wh, SCGetAspectRatio());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, mReadFbo);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        // Line 0 is the top: the window's rows count from the bottom.
        glBlitFramebuffer(0, 0, GLint(width), GLint(lines), r.mX, r.mY + r.mHeight, r.mX + r.mWidth, r.mY,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    SDL_GL_SwapWindow(AsWindow(mWindow));
    if (mExecutor) {
        glBindFramebuffer(GL_FRAMEBUFFER, mExecutor->EfbFramebuffer());
        mExecutor->ForgetGlState();
    }
}

void GxWindow::WaitRetrace() {
    const s64 now = MonotonicNs();
    const s64 field = FieldNs();
    // Far behind (a stall, a debugger): start counting fields again from now.
    if (mNextRetraceNs == 0 || now - mNextRetraceNs > 4 * field) mNextRetraceNs = now;
    while (true) {
        const s64 left = mNextRetraceNs - MonotonicNs();
        if (left <= 0) break;
        timespec ts{time_t(left / 1000000000), long(left % 1000000000)};
        nanosleep(&ts, nullptr);
    }
    mNextRetraceNs += field;
}
