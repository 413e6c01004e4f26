// The picture of the city behind the career and race-day maps: one large
// texture streamed in when a map screen opens and released when it closes,
// in space borrowed from the track streamer's pool (whose zone switching is
// held off meanwhile so the world does not take the space back). The
// streamer also owns the pan and zoom that place the map on screen and eases
// them to the targets the map screen sets.
#pragma once
#include "foundation/math/bvector.h"
#include "foundation/math/cubic_seek.h"
#include "platform/os_types.h"

class FEGroup;
class FEImage;

// What the streamer asks of the track streamer and the texture streamer,
// installed by the program. Empty pool calls: the pool is ready at once and
// the zones are left alone; empty texture calls: the render streamer's.
struct FEMapStreamerCalls {
    void (*mDisableZoneSwitching)(const char* reason) = nullptr;
    void (*mEnableZoneSwitching)() = nullptr;
    // Asks for bytes of the pool; ready runs (with param) once they are free.
    void (*mMakeSpaceInPool)(int bytes, void (*ready)(void*), void* param) = nullptr;
    void (*mWaitForCurrentLoadingToComplete)() = nullptr;
    void (*mRefreshLoading)() = nullptr;
    // Starts the load of one texture; done runs with param once it is in.
    void (*mLoadTexture)(u32 hash, void (*done)(void*), void* param, int priority) = nullptr;
    void (*mUnloadTexture)(u32 hash) = nullptr;
    // The front end's wall-clock seconds of the frame just run; empty: 1/60.
    float (*mFrameSeconds)() = nullptr;
};
extern FEMapStreamerCalls gFEMapStreamerCalls;

class FEMapStreamer {
public:
    static constexpr int kPoolBytes = 0x30000;
    static constexpr int kPriority = 7;
    static constexpr float kScreenW = 640.0f, kScreenH = 480.0f;
    static constexpr const char* kZoneReason = "FEMapStreamer";

    FEMapStreamer(FEGroup* slideGroup, FEImage* background, u32 textureHash, void (*callback)(void*), void* argument);
    virtual ~FEMapStreamer();
    FEMapStreamer(const FEMapStreamer&) = delete;
    FEMapStreamer& operator=(const FEMapStreamer&) = delete;

    // Advances pan and zoom by the frame's time, then places the map.
    void UpdateAnimation();
    void UpdateAnimation(float seconds);
    void UpdateMap();

    void GetZoom(bVector2& zoom) const { zoom = bVector2(mZoom[0].val, mZoom[1].val); }
    // The pan relative to where the package placed the map: pan - (0.5, 0.5).
    void GetPan(bVector2& pan) const { pan = bVector2(mPan[0].val - 0.5f, mPan[1].val - 0.5f); }
    void ZoomTo(const bVector2& zoom);
    void PanTo(const bVector2& pan);
    void SetZoom(const bVector2& zoom);
    void SetPan(const bVector2& pan);
    void SetZoomRired(float seconds) { mZoom[0].duration = mZoom[1].duration = seconds; }
    void SetPanRired(float seconds) { mPan[0].duration = mPan[1].duration = seconds; }
    // True while any of the four curves is on its way.
    bool IsMoving() const;

    // The pool's space is free: the texture load starts.
    void SetMapPackLoaded();
    // A texture arrived.
    void SetMapLoaded(u32 texture);
    static void MakeSpaceInPoolCallback(void* streamer);
    static void MapLoadCallback(void* texture);

    bool IsLoading() const { return mLoading; }
    u32 GetCurrentTexture() const { return mCurrentTexture; }
    u32 GetRequestedTexture() const { return mRequestedTexture; }

    static FEMapStreamer* sInstance;

private:
    void StartLoad();

    bool mLoading = false;
    int mPriority = kPriority;
    FEGroup* mSlideGroup;
    FEImage* mBackground;
    u32 mCurrentTexture = 0;
    tCubic1D mZoom[2];
    tCubic1D mPan[2];
    u32 mRequestedTexture;
    void (*mCallback)(void*);
    void* mCallbackArgument;
};
