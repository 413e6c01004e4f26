// The clip manager: a timeline in seconds mapped onto the clips cut from one
// controller's animation, switched in sequence, in a loop, intro then loop, or at random.
#include "anim/anim_ctrl.h"

#include "anim/lib/uqgl4_memory.h"
#include "foundation/math/bmath.h"

#include <cmath>
#include <cstring>

namespace {
// A clip without length yields 0, since fmod by zero would give NaN. Otherwise 2.5 seconds in a
// 1-second clip is 0.5.
float Modulo(float t, float duration) { return duration > 0.0f ? std::fmod(t, duration) : 0.0f; }
// The 0.99 keeps the product below count: with four clips it stays under 3.96, so the highest
// index is 3.
int RandomClip(int count) { return int(std::floor(bRandom(0.99f) * float(count))); }
} // namespace

CAnimCtrlManager::CAnimCtrlManager() { bIdentity(&mMatrix); }

bool CAnimCtrlManager::AllocateClips(int capacity) {
    // A second call is refused, so the array already held is neither lost nor resized.
    if (mClips || capacity <= 0) return false;
    mClips = static_cast<CAnimClipSegment**>(UqGL4Internal::UqGL4Malloc(unsigned(capacity) * sizeof(CAnimClipSegment*), "clips"));
    if (!mClips) return false;
    mClipCapacity = capacity;
    mClipCount = 0;
    return true;
}

void CAnimCtrlManager::AddClipSegment(CAnimClipSegment* clip) {
    // The array is sized for every clip; one more than that is dropped, not written past its end.
    if (!mClips || !clip || mClipCount >= mClipCapacity) return;
    // Just the pointer is stored; Purge frees the array but doesn't delete the clips.
    mClips[mClipCount++] = clip;
}

CAnimClipSegment* CAnimCtrlManager::GetActiveClip() const {
    if (mActiveClip < 0 || mActiveClip >= mClipCount) return nullptr;
    return mClips[mActiveClip];
}

// Switches from one clip to another and can't start from idle: without an active clip it moves the
// controller to its end. An index past the last clip wraps to 0, so with one clip TriggerClip(1)
// restarts it.
void CAnimCtrlManager::TriggerClip(int i) {
    if (mClipCount < 0 || i < 0) return;
    if (i >= mClipCount) i = 0;
    if (GetActiveClip()) {
        mActiveClip = i;
        CAnimClipSegment* clip = GetActiveClip();
        // In sequence mode the time runs over the whole timeline, so a start frame of 90 means 3
        // seconds; the other modes count from the clip's own start.
        mEvalTime = clip && mClipMode == kSequential ? float(clip->mStartFrame) / 30.0f : 0.0f;
    }
    if (!GetActiveClip()) {
        mActiveClip = -1;
        if (mCtrl) mCtrl->mCurrentTime = mCtrl->mLength;
    }
}

// Returns the summed length of the clips before the match. On a miss index is left alone, so the
// caller presets it to -1.
float CAnimCtrlManager::FindAssociatedClip(float t, int& index) const {
    float before = 0.0f;
    for (int i = 0; i < mClipCount; ++i) {
        if (mClips[i]->InClipSegment(t)) {
            index = i;
            return before;
        }
        before += mClips[i]->Duration();
    }
    return before;
}

void CAnimCtrlManager::SetEvalTimeInSeconds(float t) {
    mEvalTime = t;
    float local = 0.0f;
    CAnimClipSegment* clip = GetActiveClip();
    if (!clip) return;
    switch (mClipMode) {
    case kSequential: {
        int found = -1;
        float before = FindAssociatedClip(t, found);
        if (found >= 0) {
            mActiveClip = found;
            local = t - before;
        } else {
            mPastTheEnd = true;
            // Holds the active clip at its end.
            local = clip->Duration();
        }
        break;
    }
    case kLoopActive: local = Modulo(t, clip->Duration()); break;
    case kIntroThenLoop:
    case kRandom:
        // TriggerClip sets mEvalTime back to 0, so the code below reads that and not t. The
        // overshoot is dropped: 1.2 seconds into a 1-second clip restarts at 0.
        if (t > clip->Duration()) TriggerClip(mClipMode == kRandom ? RandomClip(mClipCount) : 1);
        clip = GetActiveClip();
        local = clip ? Modulo(mEvalTime, clip->Duration()) : 0.0f;
        break;
    default: break;
    }
    clip = GetActiveClip();
    if (!clip) return;
    // Moves from clip time to the controller's animation: 0.5 seconds into a clip whose first
    // frame is 60 is 2.5 seconds, or frame 75 at rate 1.
    local += float(clip->mFirstFrame) / 30.0f;
    if (mCtrl) mCtrl->mCurrentTime = local * mCtrl->mRate * 30.0f;
}

bool CAnimCtrlManager::AdvanceAnimTime(float dt) {
    mEvalTime += dt;
    if (!mCtrl) return false;
    if (mClipCount > 0) {
        SetEvalTimeInSeconds(mEvalTime);
        // The time is already set, so passing dt here would advance it twice.
        return mCtrl->AdvanceAnimTime(0.0f);
    }
    return mCtrl->AdvanceAnimTime(dt);
}

void CAnimCtrlManager::SetEvalTime(float frames) {
    if (!mCtrl) return;
    // This value stands when no clip is active; otherwise the next call maps the time onto a clip
    // and overwrites it.
    mCtrl->mCurrentTime = frames;
    SetEvalTimeInSeconds(frames / 30.0f / mCtrl->mRate);
}

void CAnimCtrlManager::Init() {
    mEvalTime = 0.0f;
    // Must come before SetRandomTime, because TriggerClip needs an active clip to switch from.
    if (mClipCount > 0) mActiveClip = 0;
    SetEvalTimeInSeconds(0.0f);
    SetRandomTime();
}

void CAnimCtrlManager::SetRandomTime() {
    if (mClipMode != kRandom || mClipCount <= 0) return;
    TriggerClip(RandomClip(mClipCount));
    // TriggerClip has just zeroed the time, so the random advance becomes the starting point
    // within the clip.
    if (CAnimClipSegment* clip = GetActiveClip()) AdvanceAnimTime(bRandom(clip->Duration()));
}

float CAnimCtrlManager::HandleSceneSkipped() {
    TriggerClip(1);
    CAnimClipSegment* clip = GetActiveClip();
    // -1 tells the caller that there is no clip to skip to.
    return clip ? float(clip->mStartFrame) / 30.0f : -1.0f;
}

void CAnimCtrlManager::Purge() {
    mActiveClip = -1;
    mEvalTime = 0.0f;
    if (mCtrl) {
        mCtrl->Cleanup();
        delete mCtrl;
        mCtrl = nullptr;
    }
    // The size must equal the one allocated, so the capacity is cleared after this.
    if (mClips) UqGL4Internal::UqGL4Free(mClips, unsigned(mClipCapacity) * sizeof(CAnimClipSegment*));
    mClips = nullptr;
    mClipCount = mClipCapacity = 0;
}
