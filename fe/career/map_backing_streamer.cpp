/*
 * Streams in the one texture a map screen shows behind its hubs, and places that map by pan and
 * zoom. The constructor registers the streamer in sInstance and asks the pool for space; the
 * pool's callback starts the texture load, and the load's callback sets the picture, shows the
 * slide group and tells the owner. Both callbacks go through sInstance, so it has to be set before
 * the first request and cleared before the destructor waits. Separately, four curves hold zoom and
 * pan, and UpdateMap copies their current values to the slide group.
 */
#include "fe/career/map_backing_streamer.h"

#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_object_api.h"
#include "render/assets/stream_pack.h"

#include <cstdint>

// The initializers are positional, so they must stay in the order of the struct's members. The
// default loader drops the priority it is handed; an installed one receives mPriority.
FEMapStreamerCalls gFEMapStreamerCalls = {
    nullptr, nullptr, nullptr, nullptr, nullptr,
    [](u32 hash, void (*done)(void*), void* param, int) { eLoadStreamingTexture(&hash, 1, done, param, 0, -1); },
    [](u32 hash) { eUnloadStreamingTexture(&hash, 1); },
    nullptr,
};

FEMapStreamer* FEMapStreamer::sInstance = nullptr;

namespace {
// The hash itself travels in the pointer, which is never dereferenced. MapLoadCallback casts it
// back, so a late callback holds no pointer to a streamer that may be gone.
void* TextureParam(u32 hash) { return reinterpret_cast<void*>(uintptr_t(hash)); }
} // namespace

FEMapStreamer::FEMapStreamer(FEGroup* slideGroup, FEImage* background, u32 textureHash, void (*callback)(void*),
                             void* argument)
    : mSlideGroup(slideGroup), mBackground(background), mZoom{{0, 1.0f}, {0, 1.0f}}, mPan{{0, 1.0f}, {0, 1.0f}},
      mRequestedTexture(textureHash), mCallback(callback), mCallbackArgument(argument) {
    // Set before space is asked for: MakeSpaceInPoolCallback ignores a streamer that is not
    // sInstance, and the pool may answer from inside the call.
    sInstance = this;
    for (tCubic1D& c : mZoom) c.val = c.valDesired = 1.0f;
    for (tCubic1D& c : mPan) c.val = c.valDesired = 0.5f;
    UpdateMap();
    // The map with its hubs stays hidden until its picture is in.
    if (mSlideGroup) FE::Object::SetVisibility(mSlideGroup, false);
    if (gFEMapStreamerCalls.mDisableZoneSwitching) gFEMapStreamerCalls.mDisableZoneSwitching(kZoneReason);
    // Without a pool call the load starts here. If the load call is empty too, the owner's
    // callback runs before this constructor returns, so its argument must be ready by then.
    if (gFEMapStreamerCalls.mMakeSpaceInPool) gFEMapStreamerCalls.mMakeSpaceInPool(kPoolBytes, &MakeSpaceInPoolCallback, this);
    else SetMapPackLoaded();
}

FEMapStreamer::~FEMapStreamer() {
    // A load still under way must land before its space is given back; its
    // callback then finds no streamer and does nothing.
    if (sInstance == this) sInstance = nullptr;
    if (gFEMapStreamerCalls.mWaitForCurrentLoadingToComplete) gFEMapStreamerCalls.mWaitForCurrentLoadingToComplete();
    if (gFEMapStreamerCalls.mEnableZoneSwitching) gFEMapStreamerCalls.mEnableZoneSwitching();
    if (gFEMapStreamerCalls.mRefreshLoading) gFEMapStreamerCalls.mRefreshLoading();
    // Still 0 when the pool never answered, in which case no load was started and there is nothing
    // to release.
    if (mCurrentTexture && gFEMapStreamerCalls.mUnloadTexture) gFEMapStreamerCalls.mUnloadTexture(mCurrentTexture);
}

void FEMapStreamer::MakeSpaceInPoolCallback(void* streamer) {
    if (streamer != nullptr && streamer == sInstance) sInstance->SetMapPackLoaded();
}

void FEMapStreamer::MapLoadCallback(void* texture) {
    if (sInstance) sInstance->SetMapLoaded(u32(reinterpret_cast<uintptr_t>(texture)));
}

void FEMapStreamer::StartLoad() {
    mLoading = true;
    if (gFEMapStreamerCalls.mLoadTexture)
        gFEMapStreamerCalls.mLoadTexture(mCurrentTexture, &MapLoadCallback, TextureParam(mCurrentTexture), mPriority);
    else
        SetMapLoaded(mCurrentTexture);
}

// The current texture is recorded before the load begins, so the destructor knows what to unload.
void FEMapStreamer::SetMapPackLoaded() {
    mCurrentTexture = mRequestedTexture;
    StartLoad();
}

void FEMapStreamer::SetMapLoaded(u32 texture) {
    if (texture != mRequestedTexture) {
        // A picture asked for earlier: drop it and ask for the right one.
        if (gFEMapStreamerCalls.mUnloadTexture) gFEMapStreamerCalls.mUnloadTexture(texture);
        // Must be updated before StartLoad: with an empty load call StartLoad comes straight back
        // here with mCurrentTexture, and only a match ends the recursion. The owner's callback
        // waits for the matching texture.
        mCurrentTexture = mRequestedTexture;
        if (mSlideGroup) FE::Object::SetVisibility(mSlideGroup, false);
        StartLoad();
        return;
    }
    // The owner is told last, when IsLoading is already false and the map is textured and visible.
    mLoading = false;
    if (mBackground) FE::Image::SetTextureHash(mBackground, texture);
    if (mSlideGroup) FE::Object::SetVisibility(mSlideGroup, true);
    if (mCallback) mCallback(mCallbackArgument);
}

// Only moves the targets; the map itself follows as UpdateAnimation steps the curves. SetZoom and
// SetPan jump there instead.
void FEMapStreamer::ZoomTo(const bVector2& zoom) {
    mZoom[0].SetValDesired(zoom.x);
    mZoom[1].SetValDesired(zoom.y);
}

void FEMapStreamer::PanTo(const bVector2& pan) {
    mPan[0].SetValDesired(pan.x);
    mPan[1].SetValDesired(pan.y);
}

void FEMapStreamer::SetZoom(const bVector2& zoom) {
    ZoomTo(zoom);
    for (tCubic1D& c : mZoom) c.Snap();
    UpdateMap();
}

void FEMapStreamer::SetPan(const bVector2& pan) {
    PanTo(pan);
    for (tCubic1D& c : mPan) c.Snap();
    UpdateMap();
}

bool FEMapStreamer::IsMoving() const {
    for (const tCubic1D* c : {&mZoom[0], &mZoom[1], &mPan[0], &mPan[1]})
        if (c->state != tCubic1D::kIdle) return true;
    return false;
}

void FEMapStreamer::UpdateAnimation() {
    UpdateAnimation(gFEMapStreamerCalls.mFrameSeconds ? gFEMapStreamerCalls.mFrameSeconds() : 1.0f / 60.0f);
}

void FEMapStreamer::UpdateAnimation(float seconds) {
    for (tCubic1D* c : {&mZoom[0], &mZoom[1], &mPan[0], &mPan[1]}) cPoint::SplineSeek(c, seconds, 0.0f, 0.0f);
    UpdateMap();
}

// Pan 0.5 is the neutral position, as the centre is offset by the screen size times (pan - 0.5). A
// pan of (0.75, 0.25) gives 640 * 0.25 = 160 and 480 * -0.25 = -120. Nothing is placed unless both
// the background and the group exist.
void FEMapStreamer::UpdateMap() {
    if (mBackground == nullptr || mSlideGroup == nullptr) return;
    bVector2 zoom, pan;
    GetZoom(zoom);
    pan = bVector2(mPan[0].val, mPan[1].val);
    FE::Object::SetCenter(mSlideGroup, kScreenW * (pan.x - 0.5f), kScreenH * (pan.y - 0.5f));
    FE::Object::SetScaleX(mSlideGroup, zoom.x);
    FE::Object::SetScaleY(mSlideGroup, zoom.y);
}
