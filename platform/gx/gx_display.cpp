// The display: frame buffers live in memory the process owns (the copies
// into them are GPU-side), and screenshots read the shown XFB back. Headless
// the retrace is virtual; in a window it waits for the field rate and the
// window shows the XFB. Buffers are made at open; a frame allocates nothing.
#include "platform/gx/gx_display.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/gx/gx.h"
#include "platform/gx/gx_gl.h"
#include "platform/gx/gx_png.h"
#include "platform/gx/gx_window.h"
#include "platform/gx/vi.h"
#include "platform/os_report.h"

namespace {

constexpr u32 kFifoSize = 512 * 1024;
constexpr u32 kXfbBytes = 640 * 576 * 2; // the largest XFB, two bytes a pixel
// GX takes its FIFO and frame buffers on 32-byte boundaries, hence the alignment here and on the
// XFBs.
alignas(32) u8 sFifo[kFifoSize];
alignas(32) u8 sXfb[2][kXfbBytes];

// Counts presented frames, tells the executor which frames to draw, and writes every mEvery-th
// drawn one as a PNG.
struct Screenshots final : ViPresenter {
    GxGlExecutor* mExecutor = nullptr;
    u32 mEvery = 0;
    std::string mDir;
    std::vector<u8> mPixels;
    std::string mPath;
    u32 mPresented = 0, mWritten = 0;
    // Set by the first failed write. It stops further shots, while counting and the drawing switch
    // carry on.
    bool mFailed = false;
    std::vector<std::pair<u32, u32>> mDrawFrames;
    size_t mNextRange = 0;

    // Whether the frame presented as `shown` is drawn; asked in rising order.
    bool Drawn(u32 shown) {
        // mNextRange only moves forward, so the stretches must be in ascending order. With 10-20
        // and 50-60, asking for 21 moves to the second stretch and gives false, because 50 > 21.
        if (mDrawFrames.empty()) return true;
        while (mNextRange < mDrawFrames.size() && mDrawFrames[mNextRange].second < shown) ++mNextRange;
        return mNextRange < mDrawFrames.size() && mDrawFrames[mNextRange].first <= shown;
    }

    void Present(const void* xfb, u32 width, u32 lines, u32) override {
        ++mPresented;
        // Asked before the question about the next frame, which may move mNextRange past a stretch
        // that ends at this one.
        const bool drawn = Drawn(mPresented);
        // What the back end gets from here on is shown at the next retrace.
        mExecutor->SetDrawing(Drawn(mPresented + 1));
        // mPresented is already raised, so with mEvery 60 the first shot is frame 60, named
        // frame_000060.png.
        if (!drawn || mEvery == 0 || mPresented % mEvery != 0 || mFailed) return;
        mPixels.resize(size_t(width) * lines * 4);
        // Blanked, or nothing copied yet: the video shows black.
        if (!xfb || !mExecutor->ReadCopy(xfb, width, lines, mPixels.data())) std::memset(mPixels.data(), 0, mPixels.size());
        char name[32];
        std::snprintf(name, sizeof(name), "/frame_%06u.png", mPresented);
        mPath = mDir;
        mPath += name;
        char error[600];
        if (!GxWritePng(mPath.c_str(), mPixels.data(), width, lines, error, sizeof(error))) {
            OSReport("screenshots: %s; no more are written\n", error);
            mFailed = true;
            return;
        }
        ++mWritten;
    }
};

// What a retrace shows goes to the window (when there is one), then to the screenshots.
struct Presenters final : ViPresenter {
    GxWindow* mWindow = nullptr;
    Screenshots* mShots = nullptr;
    void Present(const void* xfb, u32 width, u32 lines, u32 retraceCount) override {
        if (mWindow) mWindow->Present(xfb, width, lines, retraceCount);
        mShots->Present(xfb, width, lines, retraceCount);
    }
    // Headless this returns at once, so nothing here paces the run.
    void WaitRetrace() override {
        if (mWindow) mWindow->WaitRetrace();
    }
};

// Members are destroyed in reverse order, so on a failed open the executor goes before the context
// it refers to. mPresenters and mShots hold plain pointers into this object, which therefore must
// not be moved once they are set.
struct Display {
    std::unique_ptr<GxWindow> mWindow;
    std::unique_ptr<GxEglHeadless> mHeadless;
    std::unique_ptr<GxGlExecutor> mExecutor;
    u32 mCurrent = 0;
    bool mFirst = true;
    Screenshots mShots;
    Presenters mPresenters;
};
// Null means closed. It is set as the last step of a successful open, so a failed one leaves it
// null.
Display* sDisplay = nullptr;

const GXRenderModeObj& DisplayMode() { return GXNtsc480IntDf; }

bool PrepareDirectory(const std::string& dir, char* error, u32 errorSize) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    struct stat st;
    // The result of stat decides, not ec. A directory that already exists passes, and ec only
    // supplies the reason in the message.
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::snprintf(error, errorSize, "screenshot directory %s cannot be made (%s)", dir.c_str(),
                      ec ? ec.message().c_str() : "not a directory");
        return false;
    }
    // Creating a file in a directory needs both write and search permission on it.
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        std::snprintf(error, errorSize, "screenshot directory %s is not writable", dir.c_str());
        return false;
    }
    return true;
}

} // namespace

bool GxDisplayOpen(const GxDisplayOptions& options, char* error, u32 errorSize) {
    // A second open succeeds without looking at its options; the first display stays as it is.
    if (sDisplay) return true;
    if (options.mScreenshotEvery > 0 && !PrepareDirectory(options.mScreenshotDir, error, errorSize)) return false;
    auto d = std::make_unique<Display>();
    GxGlContext* context = nullptr;
    if (options.mWindow) {
        // A missing window is not fatal, so its reason goes to a local buffer and error stays
        // untouched.
        char why[300];
        d->mWindow = GxWindow::Create(why, sizeof(why));
        if (d->mWindow) context = d->mWindow.get();
        else OSReport("display: %s; running headless\n", why);
    }
    if (!context) {
        d->mHeadless = GxEglHeadless::Create(error, errorSize);
        if (!d->mHeadless) return false;
        context = d->mHeadless.get();
    }
    d->mExecutor = std::make_unique<GxGlExecutor>(*context);
    const GXRenderModeObj& mode = DisplayMode();
    if (!d->mExecutor->Init(640, 528, error, errorSize)) return false;
    d->mExecutor->SetTracePasses(options.mTracePasses);
    // Installed before GXInit, which gives the back end its EFB size through Reset.
    GxSetBackend(d->mExecutor.get());
    if (!GXInit(sFifo, kFifoSize)) {
        std::snprintf(error, errorSize, "the graphics FIFO cannot be set up");
        // The executor dies with d on return, so the back end pointer must be cleared first.
        GxSetBackend(nullptr);
        return false;
    }
    // Opaque black and the farthest 24-bit depth: what the EFB holds after each copy that clears.
    GXSetCopyClear(GXColor{0, 0, 0, 255}, 0xFFFFFF);
    GXSetDispCopySrc(0, 0, mode.fbWidth, mode.efbHeight);
    GXSetDispCopyDst(mode.fbWidth, mode.xfbHeight);
    GXSetDispCopyYScale(GXGetYScaleFactor(mode.efbHeight, mode.xfbHeight));
    GXSetCopyFilter(mode.aa, mode.sample_pattern, GX_TRUE, mode.vfilter);
    GXFlush();
    VIInit();
    VIConfigure(&mode);
    d->mShots.mExecutor = d->mExecutor.get();
    d->mShots.mEvery = options.mScreenshotEvery;
    d->mShots.mDir = options.mScreenshotDir;
    d->mShots.mDrawFrames = options.mDrawFrames;
    // Present only decides for the frame after it, so frame 1 has to be decided here.
    d->mExecutor->SetDrawing(d->mShots.Drawn(1));
    // Reserved at the mode's full size, so the resize in Present does not allocate for frames up
    // to that size.
    d->mShots.mPixels.reserve(size_t(mode.fbWidth) * mode.xfbHeight * 4);
    d->mPresenters.mShots = &d->mShots;
    if (d->mWindow) d->mWindow->SetExecutor(d->mExecutor.get());
    d->mPresenters.mWindow = d->mWindow.get();
    // Present uses mShots and its executor unchecked, so both are set before this call.
    ViSetPresenter(&d->mPresenters);
    OSReport("display: %s, %s\n", d->mWindow ? "window" : "headless", context->Describe());
    // Ownership passes to sDisplay, and GxDisplayClose deletes it.
    sDisplay = d.release();
    return true;
}

bool GxDisplayIsOpen() { return sDisplay != nullptr; }
bool GxDisplayIsWindowed() { return sDisplay && sDisplay->mWindow; }

void GxDisplayAdvanceFrame() {
    Display* d = sDisplay;
    if (!d) return;
    void* xfb = sXfb[d->mCurrent];
    GXCopyDisp(xfb, GX_TRUE);
    // Pushes the copy out to the back end before the retrace that shows this buffer.
    GXFlush();
    VISetNextFrameBuffer(xfb);
    if (d->mFirst) {
        VISetBlack(false);
        d->mFirst = false;
    }
    VIFlush();
    VIWaitForRetrace();
    // The buffer just handed to the video is left alone next time; the index goes 0, 1, 0.
    d->mCurrent ^= 1;
}

// The counts live in the Display, so they read 0 after a close and start again with the next open.
u32 GxDisplayFramesPresented() { return sDisplay ? sDisplay->mShots.mPresented : 0; }
u32 GxDisplayScreenshotsWritten() { return sDisplay ? sDisplay->mShots.mWritten : 0; }

void GxDisplayClose() {
    if (!sDisplay) return;
    // The video interface and the command stream hold plain pointers into the display, so both are
    // detached before anything is freed.
    ViSetPresenter(nullptr);
    GxSetBackend(nullptr);
    // The executor's GL objects go while its context still exists.
    sDisplay->mExecutor.reset();
    delete sDisplay;
    sDisplay = nullptr;
}
