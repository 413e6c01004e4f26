// The camera-track effect channels: each handler reads the take's current
// values after evaluation and writes the camera record or calls the effect
// owners through the installed calls.
#include "camera/ice_user/ice_user_channels.h"

#include "camera/director/camera_director.h"
#include "camera/ice_user/ice_user.h"
#include "sim/iface/camera.h"

#include <cmath>

// Turns the current values of a take into fades, lenses, overlays, focus, frozen scenes, sun and
// smoke. Handlers that write the camera reach its record through ChannelCamera and do nothing when
// there is none; the others go through hooks that may be null. UpdateFrameBegin serves events,
// freezes and smoke, UpdateFrameEnd the picture settings. Several handlers remember what they last
// did, so that a tag or overlay is not repeated each frame, and their OnRelease undoes effects
// that would outlast the take.
const ICE::User::IceOverlay ICE::User::gIceOverlays[6] = {
    {0, "<NONE>"}, {1, "FLASHERS.fng"}, {2, "DOTS.fng"}, {3, "DUX.fng"}, {4, "WINGS.fng"}, {5, "Transition_01.fng"},
};

Camera* ICE::User::ChannelCamera() {
    ICECameraMover* mover = TheICEManager.GetCameraMover();
    if (!mover || !mover->GetCamera()) return nullptr;
    // The engine knows its camera by interface, and the game's record exists only inside
    // User_ICECamera. Another kind of camera gives null here.
    auto* wrapper = dynamic_cast<User_ICECamera*>(mover->GetCamera());
    return wrapper ? wrapper->mCamera : nullptr;
}

namespace {

float DescMin(int e) { return TheICEElementManager.GetElementDescByID(e)->GetValueFloat(0); }
float DescMax(int e) { return TheICEElementManager.GetElementDescByID(e)->GetValueFloat(1); }

} // namespace

void ICEUserChannelLens::UpdateFrameEnd(ICETake* take, float) {
    ICECameraMover* mover = TheICEManager.GetCameraMover();
    if (!mover || !mover->GetCamera()) return;
    // The auxiliary length is held to the limits of LENS_LENGTH too, not to limits of its own.
    float lens = take->GetValueFloat(take->GetValueInt(ICE::LENS_OVERRIDE) != 0 ? ICE::LENS_LENGTH_AUX : ICE::LENS_LENGTH);
    lens = ICE::Clamp(lens, DescMin(ICE::LENS_LENGTH), DescMax(ICE::LENS_LENGTH));
    mover->GetCamera()->SetFieldOfView(ICE::ConvertLensLengthToFovAngle(lens));
    float nearClip = ICE::Clamp(take->GetValueFloat(ICE::NEAR_CLIP), DescMin(ICE::NEAR_CLIP), DescMax(ICE::NEAR_CLIP));
    // The near plane is not part of the engine's camera interface as used here, so it goes
    // straight to the record. A negative value leaves the plane as it was.
    if (Camera* c = ICE::User::ChannelCamera(); c && nearClip >= 0.0f) c->SetNearZ(nearClip);
}

void ICEUserChannelFade::Clear() {
    if (Camera* c = ICE::User::ChannelCamera()) c->SetFadeColor(0, 0, 0, 0);
}

void ICEUserChannelFade::UpdateFrameEnd(ICETake* take, float) {
    Camera* c = ICE::User::ChannelCamera();
    if (!c) return;
    // The take stores a percentage: 25 gives an alpha of 0.25, and 130 is held at 1.
    float a = ICE::Clamp(take->GetValueFloat(ICE::FADE) * 0.01f, 0.0f, 1.0f);
    static constexpr float kColours[5][3] = {{0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    int colour = take->GetValueInt(ICE::FADE_TO_COLOR);
    if (colour < 0 || colour > 4) return; // any other colour keeps the fade as it was
    c->SetFadeColor(kColours[colour][0], kColours[colour][1], kColours[colour][2], a);
}

void ICEUserChannelLetterBox::Set(float amount) {
    if (Camera* c = ICE::User::ChannelCamera()) c->SetLetterBox(amount);
}

void ICEUserChannelLetterBox::UpdateFrameEnd(ICETake* take, float) {
    // The clamp comes before the scale, so mScale itself is not limited: 100 percent with a scale
    // of 0.5 gives 0.5.
    Set(mScale * ICE::Clamp(take->GetValueFloat(ICE::LETTERBOX) * 0.01f, 0.0f, 1.0f));
}

void ICEUserChannelEvents::OnTakeStart() {}

void ICEUserChannelEvents::UpdateFrameBegin(ICETake* take, float) {
    // A take at its start forgets the last tag and interval, so a replay fires its first tag
    // again.
    if (take->GetParameter() <= 0.0f) {
        mLastTag = 0;
        mLastInterval = ICEChannel::kNone;
    }
    unsigned short c = take->GetChannel(ICE::CHANNEL_TAG).mCurrent;
    if (c == ICEChannel::kNone) return;
    // On the first update there is no earlier interval, so the range is the current one alone and
    // its tag still fires.
    if (mLastInterval == ICEChannel::kNone) mLastInterval = c;
    TriggerEvents(take, mLastInterval, c);
    mLastInterval = c;
}

void ICEUserChannelEvents::TriggerEvents(ICETake* take, unsigned short from, unsigned short to) {
    if (!take || from == ICEChannel::kNone || to == ICEChannel::kNone) return;
    // Both ends are included, so a long frame that jumps from interval 2 to 5 misses no tag
    // between them. The counter is wider than the interval type so that it can pass the largest
    // value of to.
    for (unsigned k = from; k <= to; ++k) {
        unsigned tag = static_cast<unsigned>(take->GetValueInt(ICE::EVENT_TAG, static_cast<unsigned short>(k)));
        // The starting interval was visited last frame, and the remembered tag stops it firing
        // twice. Tags 7, 7, 0, 7 fire at the first and the last: the zero in between clears the
        // memory.
        if (tag != 0 && tag != mLastTag) FireEventTag(tag);
        mLastTag = tag;
    }
}

void ICEUserChannelEvents::FireEventTag(unsigned tag) {
    if (ICE::User::gEffectCalls.mFireEventTag) ICE::User::gEffectCalls.mFireEventTag(tag);
}

void ICEUserChannelEvents::OnRelease() {
    ICETake* take = TheICEManager.GetCameraTake();
    if (take) {
        unsigned short k = take->GetChannel(ICE::CHANNEL_TAG).mIntervals;
        if (k > 0) {
            // A take cut short still fires the tags it had not reached, up to its last interval.
            // If no interval was ever current, TriggerEvents returns without firing.
            TriggerEvents(take, mLastInterval, static_cast<unsigned short>(k - 1));
            // One past the last interval, so a second release gets an empty range and fires
            // nothing.
            mLastInterval = k;
        }
    }
    if (ICE::User::gSmokeSwitchCalls.mClearNISSmokeOverride) ICE::User::gSmokeSwitchCalls.mClearNISSmokeOverride();
}

int ICEUserChannelOverlays::GetOverlayIndex(unsigned char id) {
    // The position in the table is searched rather than assumed from the id. An unknown id falls
    // back to entry 0.
    for (int i = 0; i < 6; ++i)
        if (ICE::User::gIceOverlays[i].mId == id) return i;
    return 0;
}

void ICEUserChannelOverlays::UpdateFrameEnd(ICETake* take, float) {
    // Forgetting the value at the take's start lets a replay show the same overlay again.
    if (take->GetParameter() <= 0.0f) mLastValue = 0;
    int v = take->GetValueInt(ICE::OVERLAY);
    if (v > 0 && v != mLastValue) {
        // Hiding must come first: ShowOverlay refuses while an overlay is up and not marked for
        // hiding. The comparison with the last value keeps this from running each frame.
        HideOverlay();
        ShowOverlay(static_cast<unsigned char>(v));
    } else if (v == 0) {
        HideOverlay();
    }
    mLastValue = v;
}

void ICEUserChannelOverlays::ShowOverlay(unsigned char id) {
    if (id == 0) return;
    if ((mShown & mIdMask) != 0 && (mShown & mHideMask) == 0) return;
    if (ICE::User::gEffectCalls.mLoadingScreenOff)
        ICE::User::gEffectCalls.mLoadingScreenOff(ICE::User::kOverlayLoadingScreenRequest);
    mShown = id;
    if (ICE::User::gEffectCalls.mPushOverlay)
        ICE::User::gEffectCalls.mPushOverlay(ICE::User::gIceOverlays[GetOverlayIndex(id)].mPackage);
}

void ICEUserChannelOverlays::HideOverlay() {
    unsigned char id = mShown & mIdMask;
    if (id == 0) return;
    const char* package = ICE::User::gIceOverlays[GetOverlayIndex(id)].mPackage;
    const ICE::User::EffectCalls& calls = ICE::User::gEffectCalls;
    if (calls.mIsOverlayPushed && calls.mIsOverlayPushed(package)) {
        if (calls.mPopOverlay) calls.mPopOverlay(package);
        mShown = 0;
    } else {
        // The package is not on screen yet, so its id stays, marked for hiding. While the take's
        // value is 0, HideOverlay runs each frame and pops the package once it is reported as
        // pushed.
        mShown |= mHideMask;
    }
}

void ICEUserChannelFocus::Write(float focal, float depth, float falloff, float intensity) {
    Camera* c = ICE::User::ChannelCamera();
    if (!c) return;
    c->SetFocalDistance(focal);
    c->SetDepthOfField(depth);
    c->SetBlur(falloff, intensity);
}

void ICEUserChannelFocus::UpdateFrameEnd(ICETake* take, float) {
    int aperture = take->GetValueInt(ICE::APERTURE);
    // Apertures outside 0 to 36 switch the effect off by writing zeros.
    if (aperture < 0 || aperture >= 37) {
        Write(0, 0, 0, 0);
        return;
    }
    float f = take->GetValueFloat(ICE::LENS_LENGTH);
    float s = take->GetValueFloat(ICE::FOCAL_DISTANCE) * 1000.0f;
    // Keeps the subject at least 1 beyond the focal length, so the s - f divisor below cannot
    // reach zero.
    if (s < f + 1.0f) s = f + 1.0f;
    float n = ICE::ConvertApertureNumberToFStop(static_cast<float>(aperture));
    const float coc = 0.03f;
    // The hyperfocal distance, from which the near and far limits of sharpness follow. For f = 50,
    // n = 2 and s = 5000, h is about 41717, the limits are about 4469 and 5674, and the record
    // gets a focal distance of 5.07 and a depth of 1.2.
    float h = f * f / (n * coc) + f;
    float nearD = s * (h - f) / (h + s - 2.0f * f);
    // A subject at or beyond the hyperfocal distance is sharp to infinity, where the formula would
    // divide by zero or turn negative. A very large number stands for that.
    float farD = h - s > 1e-8f ? s * (h - f) / (h - s) : 1e8f;
    if (farD < nearD) farD = nearD + 1.0f;
    float focal = (nearD + farD) / 2.0f / 1000.0f;
    float depth = (farD - nearD) / 1000.0f;
    float falloff = 1.0f + (f / (s - f)) * (f / n);
    Write(focal > 0.0f ? focal : 0.0f, depth > 0.0f ? depth : 0.0f, falloff, 3.0f);
}

void ICEUserChannelRawFocus::UpdateFrameEnd(ICETake* take, float) {
    // Without the override nothing is written, so the focus already in the record stays.
    if (take->GetValueInt(ICE::RAWFOCUS_OVERRIDE) == 0) return;
    float n = take->GetValueFloat(ICE::NEAR_FOCUS), f = take->GetValueFloat(ICE::FAR_FOCUS);
    float focal = std::fmax(0.0f, (n + f) / 2.0f), depth = std::fmax(0.0f, f - n);
    float falloff = 2.0f * take->GetValueFloat(ICE::BLUR_FALLOFF);
    float intensity = 3.0f * take->GetValueFloat(ICE::BLUR_INTENSITY);
    if (intensity < 3.0f) {
        if (intensity <= 0.001f) {
            focal = depth = falloff = intensity = 0.0f;
        } else {
            if (depth <= 0.001f) depth = focal;
            // Weak blur is also expressed as a deeper sharp zone. Near 10 and far 20 give a depth
            // of 10; a take intensity of 0.5 becomes 1.5, and the depth grows to 10 * 3 / 1.5 =
            // 20. A depth near zero starts from the focal distance instead, since scaling zero
            // would change nothing.
            depth = depth * 3.0f / intensity;
        }
    }
    ICEUserChannelFocus::Write(focal, depth, falloff, intensity);
}

void ICEUserChannelFreezeBomb::OnTakeSetup() {
    mScene = ICE::User::gEffectCalls.mHasFreezeScene && ICE::User::gEffectCalls.mHasFreezeScene();
}

void ICEUserChannelFreezeBomb::UpdateFrameBegin(ICETake* take, float) {
    // Asked again each frame, so a scene that appears or goes after the take's setup is noticed.
    OnTakeSetup();
    if (!mScene || !take) return;
    if (take->GetValueInt(ICE::FREEZE_ACTIVE) == 0) {
        if (ICE::User::gEffectCalls.mFreezeScene) ICE::User::gEffectCalls.mFreezeScene(false, 0);
        return;
    }
    int frame = take->GetValueInt(ICE::FREEZE_FRAME);
    if (frame == 0) {
        const ICEChannel& ch = take->GetChannel(ICE::CHANNEL_FREEZE);
        float start, end;
        ch.GetIntervalBracket(ch.mCurrent, &start, &end);
        float length = take->GetData() ? take->GetData()->mLength : 0.0f;
        // Zero means no frame was chosen, so it is worked out from the interval's start at 30
        // frames a second: a start of 0.5 in a take of length 4 gives frame 60.
        frame = static_cast<int>(30.0f * start * length);
        // Stored in the take, where later frames and later plays read it.
        ICEValue v;
        v.i = frame;
        if (ch.mCurrent != ICEChannel::kNone) take->SetValue(ICE::FREEZE_FRAME, ch.mCurrent, v);
    }
    if (ICE::User::gEffectCalls.mFreezeScene) ICE::User::gEffectCalls.mFreezeScene(true, frame);
}

void ICEUserChannelFreezeBomb::OnRelease() {
    if (ICE::User::gEffectCalls.mFreezeScene) ICE::User::gEffectCalls.mFreezeScene(false, 0);
    mScene = false;
}

float ICEUserChannelLensFlare::QuantiseDegrees(float degrees) {
    // Degrees become steps of 1/65536 turn, rounded toward zero: 1 degree is 182 steps and comes
    // back as about 0.9998. The product must fit an int, so the input has to stay below 32768
    // degrees in size.
    int a = static_cast<int>(65536.0f * degrees) / 360;
    // The remainder of a negative number is negative in C++, hence the added turn: -90 degrees is
    // -16384, then 49152, which reads as 270.
    a = ((a % 65536) + 65536) % 65536;
    return static_cast<float>(a) * 360.0f / 65536.0f;
}

void ICEUserChannelLensFlare::UpdateFrameEnd(ICETake* take, float) {
    const ICE::User::EffectCalls& calls = ICE::User::gEffectCalls;
    if (take->GetValueInt(ICE::LENSFLARE_OVERRIDE) == 0) {
        // With the override off, the neutral flare and the game's own sun are restored on every
        // update, not just at the change.
        OnRelease();
        return;
    }
    if (calls.mSetLensFlare)
        calls.mSetLensFlare(take->GetValueFloat(ICE::LENSFLARE_BLEND), take->GetValueFloat(ICE::LENSFLARE_SCALE));
    if (calls.mOverrideSun)
        calls.mOverrideSun(QuantiseDegrees(take->GetValueFloat(ICE::LENSFLARE_LAT)),
                           take->GetValueFloat(ICE::LENSFLARE_SUNV),
                           QuantiseDegrees(take->GetValueFloat(ICE::LENSFLARE_FLAREV)));
}

void ICEUserChannelLensFlare::OnRelease() {
    if (ICE::User::gEffectCalls.mSetLensFlare) ICE::User::gEffectCalls.mSetLensFlare(1.0f, 1.0f);
    if (ICE::User::gEffectCalls.mReleaseSun) ICE::User::gEffectCalls.mReleaseSun();
}

void ICEUserChannelAnchorFreeze::UpdateFrameBegin(ICETake* take, float) {
    CameraAI::ICEAnchorFreeze(take->GetValueInt(ICE::ANCHOR_FREEZE_ACTIVE) != 0);
}

// Lifts the freeze even if the take ended while it was active.
void ICEUserChannelAnchorFreeze::OnRelease() { CameraAI::ICEAnchorFreeze(false); }

namespace {
void PublishSmokeSwitches() {
    if (ICE::User::gSmokeSwitchCalls.mWrite) ICE::User::gSmokeSwitchCalls.mWrite(ICE::User::gSmokeSwitches);
}
} // namespace

void ICEUserChannelSmoke::Init() {
    if (ICE::User::gSmokeSwitchCalls.mRead) ICE::User::gSmokeSwitchCalls.mRead(ICE::User::gSmokeSwitches);
    // This copy is what inactive intervals and the release put back, so Init must run before
    // either.
    mSaved = ICE::User::gSmokeSwitches;
}

void ICEUserChannelSmoke::OnRelease() {
    ICE::User::gSmokeSwitches = mSaved;
    PublishSmokeSwitches();
}

void ICEUserChannelSmoke::UpdateFrameBegin(ICETake* take, float) {
    ICE::User::SmokeSwitches& s = ICE::User::gSmokeSwitches;
    if (take->GetValueInt(ICE::SMOKE_ACTIVE) == 0) {
        s = mSaved;
        PublishSmokeSwitches();
        return;
    }
    if (take->GetValueInt(ICE::SMOKE_EMITTER) == 0) {
        s.mSmoke = s.mSlip = s.mSlide = s.mDrive = false;
    } else {
        // Heat decides the first switch alone; the other three are on whenever the emitter is.
        s.mSmoke = take->GetValueInt(ICE::SMOKE_HEAT) != 0;
        s.mSlip = s.mSlide = s.mDrive = true;
    }
    s.mMaxTimeSlippingToEmitSmoke = take->GetValueFloat(ICE::SMOKE_LIMIT);
    PublishSmokeSwitches();
    // Comes after publishing, so the new switches are already in force when the running emitters
    // are killed.
    if (take->GetValueInt(ICE::SMOKE_KILL) != 0 && ICE::User::gEffectCalls.mKillEmitters)
        ICE::User::gEffectCalls.mKillEmitters();
}
