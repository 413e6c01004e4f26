// The window a run shows its video in: an SDL2 window with an OpenGL 3.3 core
// context the GL executor draws with, and the presenter that scales the shown
// XFB into it (4:3 or 16:9 by the SC aspect setting, bars black, all black
// while blanked) and holds each retrace to the field rate. Closing the window
// is the power button. This header names no SDL or GL type.
#pragma once
#include <memory>

#include "platform/gx/gx_gl.h"
#include "platform/gx/vi.h"

class GxWindow final : public GxGlContext, public ViPresenter {
  public:
    // Null when no window can be made (no display, no GL 3.3 core); error then
    // holds one line saying why.
    static std::unique_ptr<GxWindow> Create(char* error, u32 errorSize);
    ~GxWindow() override;

    bool MakeCurrent() override;
    const char* Describe() const override { return mDescription; }

    // The executor whose copies the presenter shows; set before the first retrace.
    void SetExecutor(GxGlExecutor* executor) { mExecutor = executor; }
    void Present(const void* xfb, u32 width, u32 lines, u32 retraceCount) override;
    void WaitRetrace() override;

    // Where a shown frame of width x lines lands in a window of windowWidth x
    // windowHeight for the aspect: the largest centred rectangle of that shape.
    struct Rect {
        int mX, mY, mWidth, mHeight;
    };
    static Rect Letterbox(int windowWidth, int windowHeight, u8 aspect);

  private:
    GxWindow() = default;
    void* mWindow = nullptr;
    void* mContext = nullptr;
    u32 mReadFbo = 0;
    GxGlExecutor* mExecutor = nullptr;
    s64 mNextRetraceNs = 0;
    char mDescription[160] = {};
};
