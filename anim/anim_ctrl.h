// Clip control: a controller owns up to four evaluators from anim banks,
// keeps the playback time in frames (30 a second) through the play modes,
// and poses its skeleton at most once per rendered frame; the clip manager
// maps a timeline onto the clips cut from one controller's animation.
#pragma once
#include "anim/cinematics/anim_clip_segment.h"
#include "anim/skeleton/anim_skeleton.h"
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

namespace UqGL4Anim {
class FnAnim;
struct AnimBank;
} // namespace UqGL4Anim

// Evaluation of the translation, rotation and scale slots (1: on).
extern int Anim_Apply_Trans;
extern int Anim_Apply_Rots;
extern int Anim_Apply_Scales;

// The renderer's frame number (eFrameCounter), installed from above; null reads 0.
extern int (*gAnimFrameCounter)();

constexpr int kAnimCtrlSlots = 64;
constexpr float kAnimFramesPerSecond = 30.0f;

class CAnimCtrl {
public:
    enum Flags : u32 {
        kCorrectCharacters = 0x1,
        kPlayForward = 0x8,
        kPingPong = 0x10,
        kLoop = 0x20,
        kLoopRange = 0x40,
        kStartDelay = 0x80,
        kCycleDelay = 0x100,
    };
    enum Slot { kTranslations = 0, kRotations = 1, kScales = 2, kSpare = 3, kSlots = 4 };

    CAnimCtrl() { Clear(); }
    ~CAnimCtrl() { Purge(); }
    CAnimCtrl(const CAnimCtrl&) = delete;
    CAnimCtrl& operator=(const CAnimCtrl&) = delete;

    // From the controller pool: null (reported once) when all 64 are in use.
    static CAnimCtrl* Create();
    static void* operator new(size_t, void* slot) { return slot; }
    static void operator delete(void* p);

    void Clear();
    void Cleanup(); // purges the pose part and returns every evaluator to the anim pool
    void Purge() {
        Cleanup();
        Clear();
    }

    bool CreateFnAnimFromBank(UqGL4Anim::AnimBank* bank, int animIndex, int slot);
    bool CreateFnAnimFromNamehash(unsigned nameHash, int slot);
    void SetLoopRange(unsigned startFrame, unsigned endFrame);
    // True when a play-once animation reached its end in this call.
    bool AdvanceAnimTime(float dt);
    // True when nothing was done because this frame was posed already.
    bool UpdateAnimPose(bool force);
    void CorrectCharacters();

    u32 mPingPongDirection; // 0 forward, 1 backward
    float mStartDelayTime;  // accumulated, seconds
    float mCycleDelayTime;  // accumulated, seconds
    CAnimPart mPart;
    u32 mFlags;
    int mLoopStartFrame, mLoopEndFrame;
    float mLoopStartTime, mLoopEndTime; // frames x rate
    UqGL4Anim::FnAnim* mFnAnim[kSlots]; // from the anim pool, owned
    float mRate;
    float mLength;      // frames, from the last evaluator created
    float mCurrentTime; // frames
    float mStartDelay, mCycleDelay; // seconds
    float mPosedTime;
    int mPosedFrame;
    int mHasAnimation;
};

class CAnimCtrlManager {
public:
    enum ClipMode { kSequential = 0, kLoopActive = 1, kIntroThenLoop = 2, kRandom = 3 };

    CAnimCtrlManager();
    ~CAnimCtrlManager() { Purge(); }
    CAnimCtrlManager(const CAnimCtrlManager&) = delete;
    CAnimCtrlManager& operator=(const CAnimCtrlManager&) = delete;

    // Room for capacity clips (library memory, freed by Purge); false when it cannot be had.
    bool AllocateClips(int capacity);
    void Init();
    void Purge();
    void AddClipSegment(CAnimClipSegment* clip);
    CAnimClipSegment* GetActiveClip() const;
    void TriggerClip(int i);
    float FindAssociatedClip(float t, int& index) const;
    void SetEvalTime(float frames);
    void SetEvalTimeInSeconds(float t);
    bool AdvanceAnimTime(float dt);
    void SetRandomTime();
    float HandleSceneSkipped();

    CAnimClipSegment** mClips = nullptr; // the array is owned (library memory); the clips are the owner's
    int mClipCount = 0;
    int mClipCapacity = 0;
    CAnimCtrl* mCtrl = nullptr; // owned
    float mEvalTime = 0.0f;     // seconds
    int mActiveClip = -1;
    bMatrix4 mMatrix;
    int mClipMode = kSequential;
    bool mPastTheEnd = false;  // the timeline ran past its last clip: the clips are finished
    bool mLoopClip = false;    // set by a scene looping its flag girl; read by nothing here
};

// Creates the controller pool (start-up).
void InitAnimCtrlPool();
int CountAnimCtrls();
// Tests only: forgets the pool before the heap it lives in is reset.
void AnimCtrlsResetForTests();
