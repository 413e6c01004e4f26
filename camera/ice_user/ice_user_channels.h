// The camera-track effect channels: the 13 handlers that turn a take's lens,
// fade, letter box, focus, event tags, overlays, freeze, lens flare, anchor
// freeze and smoke channels into camera, screen and world effects.
#pragma once
#include "camera/ice/ice_manager.h"
#include "foundation/memory/heap_object.h"
#include "sim/iface/ice_interfaces.h"

class Camera;

namespace ICE::User {

// What the effect channels drive outside the cameras, installed by the
// subsystems that own it; an entry left empty is skipped.
struct EffectCalls {
    void (*mFireEventTag)(unsigned tag) = nullptr; // to the running cinematic
    void (*mPushOverlay)(const char* package) = nullptr;
    void (*mPopOverlay)(const char* package) = nullptr;
    bool (*mIsOverlayPushed)(const char* package) = nullptr;
    void (*mFreezeScene)(bool frameLocked, int frame) = nullptr; // the cinematic scene and the crowd
    bool (*mHasFreezeScene)() = nullptr;
    void (*mSetLensFlare)(float blend, float scale) = nullptr;
    void (*mOverrideSun)(float latitude, float sunV, float flareV) = nullptr;
    void (*mReleaseSun)() = nullptr;
    void (*mKillEmitters)() = nullptr;
    // Posts the loading screen's off event (ELoadingScreenOff) with its request.
    void (*mLoadingScreenOff)(int request) = nullptr;
};
// An overlay takes the loading screen down with this request before it shows.
constexpr int kOverlayLoadingScreenRequest = 10;
inline constinit EffectCalls gEffectCalls;

// The tyre effect switches of the car rendering.
struct SmokeSwitches {
    bool mSmoke = true, mSlip = true, mSlide = true, mDrive = true;
    float mMaxTimeSlippingToEmitSmoke = 0.0f;
};
inline SmokeSwitches gSmokeSwitches;
// The car rendering's own switches, read when the smoke channel saves them
// and written whenever it changes them; installed by the program, empty: the
// channel keeps its copy only.
struct SmokeSwitchCalls {
    void (*mRead)(SmokeSwitches& out) = nullptr;
    void (*mWrite)(const SmokeSwitches& in) = nullptr;
    // Clears the car rendering's cinematic smoke override (NISSmokeOverride) as a take is released.
    void (*mClearNISSmokeOverride)() = nullptr;
};
inline constinit SmokeSwitchCalls gSmokeSwitchCalls;

struct IceOverlay {
    unsigned char mId;
    const char* mPackage;
};
extern const IceOverlay gIceOverlays[6];

// The camera behind the registered mover's camera wrapper; null without one.
Camera* ChannelCamera();

} // namespace ICE::User

class ICEUserChannelLens : public ICEChannelHandler, public bHeapObject {
public:
    void UpdateFrameEnd(ICETake* take, float dt) override;
};

class ICEUserChannelFade : public ICEChannelHandler, public bHeapObject {
public:
    void Init() override { Clear(); }
    void OnRelease() override { Clear(); }
    void UpdateFrameEnd(ICETake* take, float dt) override;

private:
    static void Clear();
};

class ICEUserChannelLetterBox : public ICEChannelHandler, public bHeapObject {
public:
    void Init() override { Set(0.0f); }
    void OnRelease() override { Set(0.0f); }
    void UpdateFrameEnd(ICETake* take, float dt) override;

    float mScale = 0.125f;

private:
    static void Set(float amount);
};

class ICEUserChannelEvents : public ICEChannelHandler, public bHeapObject {
public:
    void OnTakeStart() override;
    void OnTakeChange() override { mLastInterval = ICEChannel::kNone; }
    void OnRelease() override;
    void UpdateFrameBegin(ICETake* take, float dt) override;
    void TriggerEvents(ICETake* take, unsigned short from, unsigned short to);
    void FireEventTag(unsigned tag);

    unsigned short mLastInterval = ICEChannel::kNone;
    unsigned mLastTag = 0;
};

class ICEUserChannelOverlays : public ICEChannelHandler, public bHeapObject {
public:
    void Init() override { HideOverlay(); }
    void OnTakeChange() override { mLastValue = 0; }
    void OnRelease() override { HideOverlay(); }
    void UpdateFrameEnd(ICETake* take, float dt) override;
    void ShowOverlay(unsigned char id);
    void HideOverlay();
    static int GetOverlayIndex(unsigned char id);

    int mLastValue = 0;
    unsigned char mShown = 0; // bits 0-6 the overlay, bit 7 a hide asked while its package was not up
    unsigned char mHideMask = 0x80;
    unsigned char mIdMask = 0x7F;
};

class ICEUserChannelFocus : public ICEChannelHandler, public bHeapObject {
public:
    void Init() override { Write(0, 0, 0, 0); }
    void OnRelease() override { Write(0, 0, 0, 0); }
    void UpdateFrameEnd(ICETake* take, float dt) override;
    static void Write(float focal, float depth, float falloff, float intensity);
};

class ICEUserChannelRawFocus : public ICEChannelHandler, public bHeapObject {
public:
    void Init() override { ICEUserChannelFocus::Write(0, 0, 0, 0); }
    void OnRelease() override { ICEUserChannelFocus::Write(0, 0, 0, 0); }
    void UpdateFrameEnd(ICETake* take, float dt) override;
};

class ICEUserChannelFreezeBomb : public ICEChannelHandler, public bHeapObject {
public:
    void OnTakeSetup() override;
    void OnTakeChange() override { UpdateFrameBegin(TheICEManager.GetCameraTake(), 0.0f); }
    void OnRelease() override;
    void UpdateFrameBegin(ICETake* take, float dt) override;

    bool mScene = false; // a cinematic scene is held
};

class ICEUserChannelLensFlare : public ICEChannelHandler, public bHeapObject {
public:
    void OnRelease() override;
    void UpdateFrameEnd(ICETake* take, float dt) override;
    // Degrees onto the 16-bit angle grid, wrapped to one turn.
    static float QuantiseDegrees(float degrees);
};

// Colour and graduated filter channels have no effect.
class ICEUserChannelColour : public ICEChannelHandler, public bHeapObject {};
class ICEUserChannelGradFilter : public ICEChannelHandler, public bHeapObject {};

class ICEUserChannelAnchorFreeze : public ICEChannelHandler, public bHeapObject {
public:
    void OnRelease() override;
    void UpdateFrameBegin(ICETake* take, float dt) override;
};

class ICEUserChannelSmoke : public ICEChannelHandler, public bHeapObject {
public:
    void Init() override;
    void OnRelease() override;
    void UpdateFrameBegin(ICETake* take, float dt) override;

    ICE::User::SmokeSwitches mSaved;
};
