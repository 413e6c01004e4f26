// The headless GL context: EGL on Mesa's surfaceless platform, or a pbuffer on
// the default display where that platform is missing.
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>

#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gx/gx_gl.h"
#include "platform/host_messages.h"

namespace {

const EGLint kContextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                  EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
const EGLint kConfigAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                 EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};

bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    }
    return false;
}

// Mesa reads its rasteriser thread count when the display initialises; a
// count the user set wins.
constexpr u32 kMostRasteriserThreads = 8; // past eight the race's passes, each waiting for the last, gain nothing

} // namespace

u32 GxHeadlessRasteriserThreads(u32 cpus, double load) {
    const double idle = static_cast<double>(cpus) - load;
    if (idle < 2.0) return 0;
    const u32 threads = static_cast<u32>(idle);
    return threads < kMostRasteriserThreads ? threads : kMostRasteriserThreads;
}

std::unique_ptr<GxEglHeadless> GxEglHeadless::Create(char* error, u32 errorSize) {
    if (!std::getenv("LP_NUM_THREADS")) {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        const u32 cpus = sched_getaffinity(0, sizeof(allowed), &allowed) == 0 ? static_cast<u32>(CPU_COUNT(&allowed)) : 1;
        double load = static_cast<double>(cpus); // unknown: as if every CPU were busy
        getloadavg(&load, 1);
        char count[16];
        std::snprintf(count, sizeof(count), "%u", GxHeadlessRasteriserThreads(cpus, load));
        setenv("LP_NUM_THREADS", count, 0);
    }
    PlatformQuietHostMessages quiet; // EGL and Mesa report the platforms they try
    std::unique_ptr<GxEglHeadless> ctx(new GxEglHeadless());
    EGLDisplay display = EGL_NO_DISPLAY;
    bool surfaceless = false;
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay && HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) {
            surfaceless = true;
        } else {
            display = EGL_NO_DISPLAY;
        }
    }
    if (display == EGL_NO_DISPLAY) {
        display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
            std::snprintf(error, errorSize, "EGL: no display (surfaceless or default), error 0x%x", eglGetError());
            return nullptr;
        }
    }
    ctx->mDisplay = display;
    if (!eglBindAPI(EGL_OPENGL_API)) {
        std::snprintf(error, errorSize, "EGL: desktop OpenGL is not offered, error 0x%x", eglGetError());
        return nullptr;
    }
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (!eglChooseConfig(display, kConfigAttribs, &config, 1, &configs) || configs == 0) {
        std::snprintf(error, errorSize, "EGL: no pbuffer configuration for OpenGL, error 0x%x", eglGetError());
        return nullptr;
    }
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, kContextAttribs);
    if (context == EGL_NO_CONTEXT) {
        std::snprintf(error, errorSize, "EGL: no OpenGL 3.3 core context, error 0x%x", eglGetError());
        return nullptr;
    }
    ctx->mContext = context;
    if (!surfaceless) {
        const EGLint pbuffer[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        ctx->mSurface = eglCreatePbufferSurface(display, config, pbuffer);
        if (ctx->mSurface == EGL_NO_SURFACE) {
            std::snprintf(error, errorSize, "EGL: no pbuffer surface, error 0x%x", eglGetError());
            return nullptr;
        }
    }
    if (!ctx->MakeCurrent()) {
        std::snprintf(error, errorSize, "EGL: the context cannot be made current, error 0x%x", eglGetError());
        return nullptr;
    }
    // The thread count is the one Mesa took: it reads it once, at its first display.
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::snprintf(ctx->mDescription, sizeof(ctx->mDescription), "%s, %s (%s, rasteriser threads %s)",
                  reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                  reinterpret_cast<const char*>(glGetString(GL_VERSION)), surfaceless ? "surfaceless" : "pbuffer",
                  threads && *threads ? threads : "as Mesa counts");
    return ctx;
}

GxEglHeadless::~GxEglHeadless() {
    PlatformQuietHostMessages quiet;
    if (!mDisplay) return;
    eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (mSurface) eglDestroySurface(mDisplay, mSurface);
    if (mContext) eglDestroyContext(mDisplay, mContext);
    // The display is not terminated: EGL displays are shared by the whole
    // process (a later Create gets the same one back), and terminating unloads
    // the driver, whose allocations then look leaked to LeakSanitizer.
}

bool GxEglHeadless::MakeCurrent() {
    if (eglGetCurrentContext() == mContext) return true;
    return eglMakeCurrent(mDisplay, mSurface, mSurface, mContext) == EGL_TRUE;
}
