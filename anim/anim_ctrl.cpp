// The animation controller: evaluators from anim banks, the play modes over
// a time in frames, and the once-a-frame pose.
#include "anim/anim_ctrl.h"

#include "anim/lib/anim_bank.h"
#include "anim/lib/anim_pool.h"
#include "anim/lib/fn_anim.h"
#include "foundation/memory/slot_pool.h"
#include "platform/os_report.h"

#include <cmath>

// Controllers live in a fixed pool, and each one keeps its own playback time in frames. The create
// calls fill its evaluator slots and set its length, AdvanceAnimTime moves mCurrentTime through
// delays, looping or ping-pong, and UpdateAnimPose evaluates the slots at that time and turns the
// result into matrices. Advancing and posing meet only in mCurrentTime, so a time written directly
// is posed just as well as one reached by advancing. The three apply switches are shared by all
// controllers.
int Anim_Apply_Trans = 1;
int Anim_Apply_Rots = 1;
int Anim_Apply_Scales = 1;
int (*gAnimFrameCounter)() = nullptr;

namespace {
SlotPool* sAnimCtrlSlotPool = nullptr;
bool sFullReported = false;

int FrameCounter() { return gAnimFrameCounter ? gAnimFrameCounter() : 0; }
} // namespace

void InitAnimCtrlPool() {
    if (sAnimCtrlSlotPool) return;
    sAnimCtrlSlotPool = bNewSlotPool(sizeof(CAnimCtrl), kAnimCtrlSlots, "AnimCtrlSlotPool", 0);
    sAnimCtrlSlotPool->ClearFlag(SLOTPOOL_DEFAULT_FLAGS);
}

void AnimCtrlsResetForTests() {
    // The pool is dropped, not freed. A controller deleted after this runs its destructor, but
    // operator delete finds no pool and leaves the slot alone.
    sAnimCtrlSlotPool = nullptr;
    sFullReported = false;
}

int CountAnimCtrls() { return sAnimCtrlSlotPool ? sAnimCtrlSlotPool->CountAllocatedSlots() : 0; }

CAnimCtrl* CAnimCtrl::Create() {
    if (!sAnimCtrlSlotPool) InitAnimCtrlPool();
    // A full pool is caught before bMalloc is asked, so running out gives null and one report. The
    // report stays off until the test reset.
    void* slot = sAnimCtrlSlotPool->IsFull() ? nullptr : bMalloc(sAnimCtrlSlotPool);
    if (!slot) {
        if (!sFullReported) OSReport("AnimCtrlSlotPool: all %d controllers are in use; the animation is not made\n", kAnimCtrlSlots);
        sFullReported = true;
        return nullptr;
    }
    return new (slot) CAnimCtrl();
}

void CAnimCtrl::operator delete(void* p) {
    if (p && sAnimCtrlSlotPool) bFree(sAnimCtrlSlotPool, p);
}

// Evaluator pointers are only forgotten here, not given back, so on a controller in use Cleanup
// must run first, as Purge does. The pose part is left as it is.
void CAnimCtrl::Clear() {
    mPingPongDirection = 0;
    mStartDelayTime = mCycleDelayTime = 0.0f;
    mFlags = 0;
    mLoopStartFrame = mLoopEndFrame = 0;
    mLoopStartTime = mLoopEndTime = 0.0f;
    for (auto*& fn : mFnAnim) fn = nullptr;
    mRate = 1.0f;
    mLength = 0.0f;
    mCurrentTime = 0.0f;
    mStartDelay = mCycleDelay = 0.0f;
    mPosedTime = 0.0f;
    // No frame yet: the first request poses, whatever the frame counter says.
    mPosedFrame = -1;
    mHasAnimation = 0;
}

void CAnimCtrl::Cleanup() {
    mPart.Purge();
    for (auto*& fn : mFnAnim) {
        if (fn && UqGL4Anim::MemoryPoolManager::gMemoryManager) UqGL4Anim::MemoryPoolManager::gMemoryManager->DeleteFnAnimAux(fn);
        fn = nullptr;
    }
}

bool CAnimCtrl::CreateFnAnimFromBank(UqGL4Anim::AnimBank* bank, int animIndex, int slot) {
    if (!bank || slot < 0 || slot >= kSlots) return false;
    // A slot filled twice gives its first evaluator back rather than lose it.
    if (mFnAnim[slot] && UqGL4Anim::MemoryPoolManager::gMemoryManager)
        UqGL4Anim::MemoryPoolManager::gMemoryManager->DeleteFnAnimAux(mFnAnim[slot]);
    mFnAnim[slot] = bank->NewFnAnim(animIndex);
    if (!mFnAnim[slot]) return false;
    // Each successful slot overwrites the length, so with several slots the last one filled
    // decides where playback ends.
    mFnAnim[slot]->GetLength(mLength);
    mHasAnimation = 1;
    return true;
}

bool CAnimCtrl::CreateFnAnimFromNamehash(unsigned nameHash, int slot) {
    UqGL4Anim::AnimBank* bank = nullptr;
    int index = -1;
    if (!GetAnimFromBankByNamehash(nameHash, &bank, &index)) return false;
    return CreateFnAnimFromBank(bank, index, slot);
}

void CAnimCtrl::SetLoopRange(unsigned startFrame, unsigned endFrame) {
    mFlags |= kLoopRange;
    mLoopStartFrame = int(startFrame);
    mLoopEndFrame = int(endFrame);
    // The times are fixed with the rate of this moment: frames 10 to 40 at rate 2 become 20 to 80.
    // A later change of mRate does not move them, so set the rate first.
    mLoopStartTime = float(startFrame) * mRate;
    mLoopEndTime = float(endFrame) * mRate;
}

namespace {
// One step of a delay; accumulated is in seconds. The step that crosses the delay moves time by its excess only.
void RunDelay(float& accumulated, float delay, float step, float rate, float& current) {
    // With a 1 s delay at rate 1, 0.8 s gathered and a step of 12 frames, held is 24 + 12 = 36
    // against a limit of 30. Time moves by 6 and 1.2 s is stored, which makes the caller's test
    // fail next time and lets normal play begin.
    float held = accumulated * kAnimFramesPerSecond * rate + step;
    float limit = kAnimFramesPerSecond * delay;
    if (held > limit) current += std::fmod(held - limit, limit);
    accumulated = held / rate / kAnimFramesPerSecond;
}
} // namespace

bool CAnimCtrl::AdvanceAnimTime(float dt) {
    float step = kAnimFramesPerSecond * dt * mRate;
    float start = 0.0f, end = mLength;
    if (mFlags & kLoopRange) start = mLoopStartTime, end = mLoopEndTime;
    float width = end - start;

    // The chosen mode is written back to mFlags: forward beats ping-pong, and a controller with
    // neither flag becomes a forward one for later calls too.
    if ((mFlags & kPlayForward) && (mFlags & kPingPong)) mFlags &= ~kPingPong;
    if (!(mFlags & (kPlayForward | kPingPong))) mFlags |= kPlayForward;

    // The gathered seconds are scaled by the rate but the delay is not, so at rate 2 a 1 s delay
    // is spent after 0.5 s. While this branch returns, the cycle delay gathers nothing; the two
    // run one after the other.
    if ((mFlags & kStartDelay) && mStartDelayTime * kAnimFramesPerSecond * mRate < kAnimFramesPerSecond * mStartDelay &&
        mCurrentTime < end) {
        RunDelay(mStartDelayTime, mStartDelay, step, mRate, mCurrentTime);
        return false;
    }
    if ((mFlags & kCycleDelay) && mCycleDelayTime * kAnimFramesPerSecond * mRate < kAnimFramesPerSecond * mCycleDelay &&
        mCurrentTime < end) {
        RunDelay(mCycleDelayTime, mCycleDelay, step, mRate, mCurrentTime);
        return false;
    }

    if (mFlags & kPlayForward) {
        mCurrentTime += step;
        // Landing exactly on the end is not yet the end. Play-once reports true on the step that
        // would pass it, and again on each later step that would.
        if (mCurrentTime <= end) return false;
        if (mFlags & kLoop) {
            // A zero-width range has nowhere to loop to: it stays at its start.
            mCurrentTime = width > 0.0f ? std::fmod(mCurrentTime, width) : start;
            // A new pass begins, so the cycle delay has to be waited out again.
            mCycleDelayTime = 0.0f;
            return false;
        }
        mCurrentTime = end;
        return true;
    }
    if (mPingPongDirection == 0) {
        mCurrentTime += step;
        if (mCurrentTime > end) {
            // The overshoot is reflected: with the end at 60, a time of 61 becomes 59 and play
            // turns back. The start is clamped instead, and only there is the cycle delay rearmed,
            // once per round trip. Ping-pong never reports an end.
            mCurrentTime = end - (mCurrentTime - end);
            mPingPongDirection = 1;
        }
    } else {
        mCurrentTime -= step;
        if (mCurrentTime < start) {
            mCurrentTime = start;
            mPingPongDirection = 0;
            mCycleDelayTime = 0.0f;
        }
    }
    return false;
}

bool CAnimCtrl::UpdateAnimPose(bool force) {
    int frame = FrameCounter();
    // A time changed after this frame's pose shows only with force. With no frame counter
    // installed the number stays 0, so after the first pose only forced requests do any work.
    if (!force && mPosedFrame == frame) return true;
    mPosedFrame = frame;
    mPosedTime = mCurrentTime;
    float* sqt = mPart.mSQT;
    if (!sqt) return false;
    // All three evaluators write into the same SQT buffer at the same time value, and must be done
    // before the skeleton turns it into matrices. The spare slot is not evaluated.
    const int order[3][2] = {{kRotations, Anim_Apply_Rots}, {kScales, Anim_Apply_Scales}, {kTranslations, Anim_Apply_Trans}};
    for (const auto& o : order)
        if (o[1] && mFnAnim[o[0]]) mFnAnim[o[0]]->EvalSQT(mCurrentTime, sqt, nullptr);
    const CAnimSkeleton* skeleton = mPart.mSkeleton;
    if (skeleton && skeleton->GetSkeleton() && mPart.mMatrices)
        skeleton->GetSkeleton()->PoseSQTToGlobal(sqt, mPart.mMatrices, nullptr);
    CorrectCharacters();
    return false;
}

// The skeleton chunks carry no per-bone correction matrices in the library's
// layout, so correcting a character leaves its matrices as posed.
void CAnimCtrl::CorrectCharacters() {}
