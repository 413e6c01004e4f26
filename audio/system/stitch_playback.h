// Stitched one-shot samples: the stitch banks loaded from bundles (lists by
// stitch type), the stitch wrapper a sound object plays one stitch through,
// its sample players (one per sample, each driving one stitch module
// instance), the request queues started once a frame and the pruning that
// keeps at most 25 samples of a type sounding. The audio system owns the
// one player, made when the sound driver starts.
#pragma once
#include "audio/system/stitch_format.h"
#include "audio/system/csis_bindings.h"
#include "audio/system/sound_parts.h"
#include "foundation/base/plist.h"
#include "platform/os_types.h"

class SlotPool;
struct bChunk;

enum STICH_TYPE : int { STICH_TYPE_COLLISION = 0, STICH_TYPE_WOOSH = 1, STICH_TYPE_2 = 2 };

// What an owner asks of a playing stitch.
struct SND_Params {
    s32 mUnused0 = 0;
    s32 mVolume = 32767; // 0..32767
    s32 mPitch = 4096;   // 4.12 multiplier
    s32 mAzimuth = 0;    // 0..65535
    s32 mUnused4 = 0;
    s32 mWet = 0;        // 0..32767
};

namespace Csis {
// The two stitch module classes share one record.
class StitchSampleBinding : public ModuleBinding<10> {
public:
    enum Param : int { Type, ID, Vol, Pitch, Az, Offset, Filter_DryFX, Filter_WetFX, Filter_LoPass, Filter_HiPass, kCount };
    static const ParameterRange kRanges[kCount];
    void SetType(s32 v) { Set(Type, v); }
    void SetID(s32 v) { Set(ID, v); }
    void SetVol(s32 v) { Set(Vol, v); }
    void SetPitch(s32 v) { Set(Pitch, v); }
    void SetAz(s32 v) { Set(Az, v); }
    void SetOffset(s32 v) { Set(Offset, v); }
    void SetFilter_DryFX(s32 v) { Set(Filter_DryFX, v); }
    void SetFilter_WetFX(s32 v) { Set(Filter_WetFX, v); }
    void SetFilter_LoPass(s32 v) { Set(Filter_LoPass, v); }
    void SetFilter_HiPass(s32 v) { Set(Filter_HiPass, v); }

protected:
    StitchSampleBinding(const s32* values, ClassHandle* handle, const InterfaceId* id)
        : ModuleBinding<10>(kRanges, values, handle, id) {}
};
class AEMS_StichCollision : public StitchSampleBinding {
public:
    explicit AEMS_StichCollision(const s32* values);
};
class AEMS_StichWoosh : public StitchSampleBinding {
public:
    explicit AEMS_StichWoosh(const s32* values);
};
} // namespace Csis

class cStichWrapper;

// One sample of a playing stitch.
class cSampleWarpper {
public:
    enum State : int { kIdle = 0, kQueued = 1, kPlaying = 2 };
    explicit cSampleWarpper(const SND_SampleRef& ref) : mRef(&ref) {}
    ~cSampleWarpper();
    static void* operator new(size_t size) noexcept; // from the sample players' pool; null when full
    static void operator delete(void* p);

    void Initialize() { mState = kQueued; }
    void Play(const SND_Params* p);
    void Update(const SND_Params* p);
    void Destroy();
    // Destroys up to n live players of type T with a priority of at most level; how many.
    static int Prune(STICH_TYPE type, int level, int count);
    static void KillSample(cSampleWarpper* s) { s->Destroy(); }

    int GetState() const { return mState; }
    const SND_SampleRef& GetRef() const { return *mRef; }
    int GetVolume() const { return mVolume; }
    int GetPitch() const { return mPitch; }
    const Csis::StitchSampleBinding* GetInstance() const;

private:
    int mState = kIdle;
    const SND_SampleRef* mRef;
    Csis::AEMS_StichCollision* mCollision = nullptr; // owned
    Csis::AEMS_StichWoosh* mWoosh = nullptr;         // owned
    int mVolume = 0, mPitch = 0;
};

// One playing stitch. The owner reads IsPlaying to learn that it ended and deletes it.
class cStichWrapper {
public:
    explicit cStichWrapper(const SND_Stich& stitch) : mStitch(&stitch) {}
    virtual ~cStichWrapper() { Destroy(); }
    static void* operator new(size_t size) noexcept; // from the wrappers' pool, which grows
    static void operator delete(void* p);

    void Play(int volume, int pitch, int azimuth);
    void Play(const SND_Params* p);
    void Update(const SND_Params* p);
    void Destroy();
    bool IsPlaying() const { return mPlaying; }
    const SND_Stich* GetStitch() const { return mStitch; }
    const SND_Params& GetParams() const { return mParams; }
    cSampleWarpper* GetSample(int i) const { return i >= 0 && i < StitchFormat::kMaxSamples ? mSamples[i] : nullptr; }
    // A bank going away: every sample stops and the stitch is forgotten.
    void Orphan();

private:
    SND_Params mParams;
    const SND_Stich* mStitch;
    bool mPlaying = false;
    cSampleWarpper* mSamples[StitchFormat::kMaxSamples] = {};
};

struct SampleQueueItem {
    cSampleWarpper* mSample = nullptr;
    cStichWrapper* mOwner = nullptr;
    friend bool operator==(const SampleQueueItem& a, const SampleQueueItem& b) {
        return a.mSample == b.mSample && a.mOwner == b.mOwner;
    }
};

class cSTICH_PlayBack : public AudioMemBase {
public:
    static constexpr int kSamplePlayers = 129, kStitchWrappers = 45;
    static constexpr int kMaxQueued = 43, kMaxPlaying = 25;

    cSTICH_PlayBack();
    virtual ~cSTICH_PlayBack();

    // The stitch at `index` of the type's list; an index outside it gives the
    // first; null when the type has none (or the type is not 0..2).
    static const SND_Stich* GetStich(STICH_TYPE type, int index);
    static int GetStichCount(STICH_TYPE type);
    // The sample references of a loaded stitch (they follow its header's chunk).
    static const SND_SampleRef* GetSampleRefs(const SND_Stich& stitch);
    void Update(float dt);
    void DestroyAllStichs();

    static void QueueSampleRequest(const SampleQueueItem& item);
    static void RemoveFromList(const SampleQueueItem& item);
    static int Prune(STICH_TYPE type, int level, int count);

    // The playing set, by sample type.
    static bool AddPlaying(cSampleWarpper* s);
    static void RemovePlaying(cSampleWarpper* s);
    static int GetPlayingCount(int type);
    static cSampleWarpper* GetPlaying(int type, int i);
    static int GetQueuedCount(int type);
    static const SampleQueueItem& GetQueued(int type, int i);

    static cSTICH_PlayBack* Get() { return sInstance; }
    static SlotPool* mSampleRefSlotPool;
    static SlotPool* mStitchSlotPool;
    // Samples started since start-up and refused stitch records (traces and tests).
    static int sSamplesStarted;
    static int sRecordsRefused;

    // The loader's work on one chunk: 1 for a stitch bank container, 0 otherwise.
    static int LoadBank(bChunk* chunk);
    static int UnloadBank(bChunk* chunk);

private:
    bPList<SND_Stich> mStichs[StitchFormat::kTypes];
    static cSTICH_PlayBack* sInstance;
};

// The chunk walker's entries.
int LoaderSoundStichs(bChunk* chunk);
int UnloaderSoundStichs(bChunk* chunk);
