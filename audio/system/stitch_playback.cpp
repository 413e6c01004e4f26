// Stitched one-shot samples: banks, wrappers, sample players, the request
// queues started once a frame, and pruning.
#include "audio/system/stitch_playback.h"

#include "audio/system/audio_memory.h"
#include "audio/system/uqx_sound.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/math/bmath.h"
#include "foundation/memory/slot_pool.h"
#include "platform/os_report.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Csis {

// The order here is the order of the value array cSampleWarpper::Play fills in, so an entry moved
// in one must be moved in the other.
const ParameterRange StitchSampleBinding::kRanges[kCount] = {
    {"Type", 0, 16},          {"ID", 0, 1023},         {"Vol", 0, 32767},         {"Pitch", 0, 8192},
    {"Az", 0, 65536},         {"Offset", 0, 4000},     {"Filter_DryFX", 0, 32767}, {"Filter_WetFX", 0, 32767},
    {"Filter_LoPass", 0, 25000}, {"Filter_HiPass", 0, 25000},
};

AEMS_StichCollision::AEMS_StichCollision(const s32* values)
    : StitchSampleBinding(values, &gAEMS_StichCollisionHandle, &AEMS_StichCollisionId) {}
AEMS_StichWoosh::AEMS_StichWoosh(const s32* values) : StitchSampleBinding(values, &gAEMS_StichWooshHandle, &AEMS_StichWooshId) {}

} // namespace Csis

SlotPool* cSTICH_PlayBack::mSampleRefSlotPool = nullptr;
SlotPool* cSTICH_PlayBack::mStitchSlotPool = nullptr;
cSTICH_PlayBack* cSTICH_PlayBack::sInstance = nullptr;
int cSTICH_PlayBack::sSamplesStarted = 0;
// Goes up once for a bank that LoadBank stops reading, however many records are left out after
// that point.
int cSTICH_PlayBack::sRecordsRefused = 0;

namespace {

constexpr int kTypes = StitchFormat::kTypes;
// Indexed by the type of the owner's stitch, whereas sPlaying below is indexed by the sample's own
// type. A woosh sample inside a collision stitch waits under 0 and plays under 1.
SampleQueueItem sQueue[kTypes][cSTICH_PlayBack::kMaxQueued];
int sQueued[kTypes] = {};
// Kept without gaps and in starting order: AddPlaying appends and RemovePlaying closes the hole,
// so the longest running sample of a type comes first.
cSampleWarpper* sPlaying[kTypes][cSTICH_PlayBack::kMaxPlaying];
int sPlayingCount[kTypes] = {};

bool ValidType(int t) { return t >= 0 && t < kTypes; }

template <class T>
T* NewStitchModule(const s32* values) {
    // Memory comes from the Csis allocator and the object is built in place, so it must be let go
    // through DeleteStitchModule, not a plain delete. A failed allocation gives null and no
    // constructor runs.
    void* place = Csis::System::Alloc(unsigned(sizeof(T)));
    return place ? ::new (place) T(values) : nullptr;
}
template <class T>
void DeleteStitchModule(T*& m) {
    // The pointer is taken by reference and cleared at the end, which makes a second call on the
    // same member do nothing.
    if (!m) return;
    m->~T();
    Csis::System::Free(m);
    m = nullptr;
}

} // namespace

// ---- Sample players ---------------------------------------------------------------------------

void* cSampleWarpper::operator new(size_t) noexcept {
    // Being noexcept, a null return makes the whole new expression null without running the
    // constructor. cStichWrapper::Play relies on this when the pool has no slot left.
    return cSTICH_PlayBack::mSampleRefSlotPool ? bMalloc(cSTICH_PlayBack::mSampleRefSlotPool) : nullptr;
}
void cSampleWarpper::operator delete(void* p) {
    if (p && cSTICH_PlayBack::mSampleRefSlotPool) bFree(cSTICH_PlayBack::mSampleRefSlotPool, p);
}

cSampleWarpper::~cSampleWarpper() { Destroy(); }

const Csis::StitchSampleBinding* cSampleWarpper::GetInstance() const {
    if (mCollision) return mCollision;
    return mWoosh;
}

void cSampleWarpper::Play(const SND_Params* p) {
    // A sample that already has a module is left alone; it does not restart.
    if (mCollision || mWoosh) return;
    const SND_Params defaults;
    if (!p) p = &defaults;
    // A 26th sample of a type is not started: the playing list holds 25.
    if (!cSTICH_PlayBack::AddPlaying(this)) {
        // The idle state lets the wrapper's next Update delete this player and free its slot.
        mState = kIdle;
        return;
    }
    mVolume = mRef->mVolume;
    // The variation is only ever subtracted, and a negative range counts by its magnitude. mVolume
    // keeps the varied value before the caller's volume is applied, so Update can scale it again
    // without drawing a new random number.
    if (mRef->mVolumeRange != 0) mVolume -= bRandom(std::abs(int(mRef->mVolumeRange)), &SoundRandomSeed);
    mPitch = mRef->mPitch;
    if (mRef->mPitchRange != 0) mPitch -= bRandom(std::abs(int(mRef->mPitchRange)), &SoundRandomSeed);
    // Volumes are 15-bit fractions: 16384 by 16384 gives 8192, and full by full gives 32766, not
    // 32767.
    const int volume = (mVolume * p->mVolume) >> 15;
    // The modifier is a 4.12 multiplier (4096 keeps the recorded pitch); 0 asks for none.
    const int modifier = p->mPitch > 0 ? p->mPitch : 4096;
    const int pitch = int(s64(mPitch) * modifier / 4096);
    // Adding a full turn first keeps the remainder from going negative for asked angles down to
    // -65536: -16384 with a recorded 0 gives 49152. Past the top it wraps, so 60000 plus 10000
    // gives 4464.
    const int azimuth = (p->mAzimuth + 65536 + mRef->mAzimuth) % 65536;
    // Ten values in the order of kRanges. Dry level and low pass are fixed at the top of their
    // ranges and high pass at the bottom.
    const std::array<s32, 10> values{s32(mRef->mType), s32(mRef->mID), volume, pitch, azimuth, s32(mRef->mOffset), 32767,
                                     p->mWet, 25000, 0};
    // Type 2 passes ValidType but has no module class, so it leaves both pointers null and takes
    // the same way out as a failed allocation.
    if (mRef->mType == 0) mCollision = NewStitchModule<Csis::AEMS_StichCollision>(values.data());
    else if (mRef->mType == 1) mWoosh = NewStitchModule<Csis::AEMS_StichWoosh>(values.data());
    const Csis::StitchSampleBinding* made = GetInstance();
    if (!made) {
        // The place in the playing list was taken before the module was made, so it has to be
        // given back here.
        cSTICH_PlayBack::RemovePlaying(this);
        mState = kIdle;
        return;
    }
    ++cSTICH_PlayBack::sSamplesStarted;
    mState = made->GetRefCount() >= 2 ? kPlaying : kIdle;
    if (mState == kIdle) Destroy();
}

// Does nothing for a sample that has no module yet, such as one still waiting in the queue. A
// module whose reference count has fallen to 1 or less is treated as finished and destroyed.
void cSampleWarpper::Update(const SND_Params* p) {
    Csis::StitchSampleBinding* m = mCollision ? static_cast<Csis::StitchSampleBinding*>(mCollision) : mWoosh;
    if (!m || !p) return;
    m->SetAz((p->mAzimuth + mRef->mAzimuth + 65536) % 65536);
    m->SetVol((p->mVolume * mVolume) >> 15);
    m->SetPitch(mPitch);
    m->SetFilter_WetFX(p->mWet);
    m->CommitMemberData();
    if (m->GetRefCount() <= 1) Destroy();
}

// Leaves the request queue alone: whoever destroys a queued sample must take its request out as
// well, as cStichWrapper::Destroy and cSTICH_PlayBack::Prune do. The state is cleared last because
// the test before it needs the old value. RemovePlaying ignores a sample that is not listed.
void cSampleWarpper::Destroy() {
    DeleteStitchModule(mCollision);
    DeleteStitchModule(mWoosh);
    if (mState == kPlaying || mState == kQueued) cSTICH_PlayBack::RemovePlaying(this);
    mState = kIdle;
}

// Kills up to count playing samples whose priority is at or below level, the longest running
// first, and returns how many it chose.
int cSampleWarpper::Prune(STICH_TYPE type, int level, int count) {
    if (!ValidType(type) || count <= 0) return 0;
    cSampleWarpper* chosen[cSTICH_PlayBack::kMaxPlaying];
    int n = 0;
    for (int i = 0; i < sPlayingCount[type] && n < count; ++i) {
        cSampleWarpper* s = sPlaying[type][i];
        if (s->mState != kIdle && s->mRef->mPriority <= level) chosen[n++] = s;
    }
    // Choosing is finished before the first kill, since a sample leaving the playing list shifts
    // the ones after it down.
    for (int i = 0; i < n; ++i) KillSample(chosen[i]);
    return n;
}

// ---- Stitch wrappers ----------------------------------------------------------------------------

void* cStichWrapper::operator new(size_t) noexcept {
    return cSTICH_PlayBack::mStitchSlotPool ? bOMalloc(cSTICH_PlayBack::mStitchSlotPool) : nullptr;
}
void cStichWrapper::operator delete(void* p) {
    if (p && cSTICH_PlayBack::mStitchSlotPool) bFree(cSTICH_PlayBack::mStitchSlotPool, p);
}

void cStichWrapper::Play(int volume, int pitch, int azimuth) {
    mParams.mVolume = volume;
    mParams.mPitch = pitch;
    mParams.mAzimuth = azimuth;
    // The other overload assigns its argument to mParams and then scales it, so it is given a
    // copy. The wet level stays as mParams had it.
    const SND_Params p = mParams;
    Play(&p);
}

// Only queues the samples; they start in the next cSTICH_PlayBack::Update. Slot i of mSamples
// belongs to reference i, and an occupied slot is skipped, so playing again fills the gaps without
// restarting what is there. A null p keeps the parameters already stored.
void cStichWrapper::Play(const SND_Params* p) {
    if (!mStitch) return;
    const int type = mStitch->mType;
    if (p) {
        mParams = *p;
        // Rounds down by up to one step: 32767 becomes 32766 and 16384 becomes 16383.
        mParams.mVolume = (mParams.mVolume * 32767) >> 15;
    }
    const SND_SampleRef* refs = cSTICH_PlayBack::GetSampleRefs(*mStitch);
    // The count is a byte and could read as high as 255; the limit bounds the index into mSamples.
    const int samples = std::min(int(mStitch->mNumSamples), StitchFormat::kMaxSamples);
    for (int i = 0; i < samples && refs; ++i) {
        if (mSamples[i]) continue;
        cSampleWarpper* s = new cSampleWarpper(refs[i]);
        if (!s) continue; // every sample player is taken: this sample is left out
        s->Initialize();
        // Tested before queueing because QueueSampleRequest drops a request silently when full,
        // and the player would then sit in mSamples with nothing to start it.
        if (!ValidType(type) || sQueued[type] >= cSTICH_PlayBack::kMaxQueued) {
            delete s; // a 44th request of a type is not queued
            continue;
        }
        mSamples[i] = s;
        cSTICH_PlayBack::QueueSampleRequest({s, this});
    }
    mPlaying = true;
    if (!ValidType(type)) return;
    // Counts what would be playing if the whole queue started: 20 playing and 8 queued make 28, so
    // 3 must go. Levels rise from 0, and at each one waiting requests go before sounding samples.
    // Requests just added can be dropped too. Priorities above 10 are never pruned here, so some
    // excess may remain for AddPlaying to turn away.
    int excess = sQueued[type] + sPlayingCount[type] - cSTICH_PlayBack::kMaxPlaying;
    for (int level = 0; excess > 0 && level <= 10; ++level) {
        excess -= cSTICH_PlayBack::Prune(STICH_TYPE(type), level, excess);
        excess -= cSampleWarpper::Prune(STICH_TYPE(type), level, excess);
    }
}

// A null p repeats the last parameters. mPlaying is worked out afresh from the samples that are
// not idle, and idle ones are deleted here, which returns their slots to the pool.
void cStichWrapper::Update(const SND_Params* p) {
    if (!mPlaying) return;
    if (p) mParams = *p;
    mPlaying = false;
    for (cSampleWarpper*& s : mSamples) {
        if (!s) continue;
        s->Update(&mParams);
        if (s->GetState() != cSampleWarpper::kIdle) {
            mPlaying = true;
        } else {
            delete s;
            s = nullptr;
        }
    }
}

void cStichWrapper::Destroy() {
    for (cSampleWarpper*& s : mSamples) {
        if (!s) continue;
        // Without this the queue would keep a pointer to a deleted player, and the next
        // cSTICH_PlayBack::Update would call Play on it.
        if (s->GetState() == cSampleWarpper::kQueued && mStitch) cSTICH_PlayBack::RemoveFromList({s, this});
        delete s;
        s = nullptr;
    }
    mPlaying = false;
}

void cStichWrapper::Orphan() {
    // Must come before the stitch is forgotten, because Destroy takes requests out of the queue
    // only while mStitch is set. Afterwards Play returns at once.
    Destroy();
    mStitch = nullptr;
}

// ---- The player ----------------------------------------------------------------------------------

cSTICH_PlayBack::cSTICH_PlayBack() {
    sInstance = this;
    for (int t = 0; t < kTypes; ++t) sQueued[t] = sPlayingCount[t] = 0;
    mSampleRefSlotPool = bNewSlotPool(sizeof(cSampleWarpper), kSamplePlayers, "SampleWrapper SlotPool", AudioMemoryPool);
    mStitchSlotPool = bNewSlotPool(sizeof(cStichWrapper), kStitchWrappers, "Stitch SlotPool", AudioMemoryPool);
    // Both carry the expandable flag; sample players are taken without growing.
    for (SlotPool* pool : {mSampleRefSlotPool, mStitchSlotPool}) {
        pool->ClearFlag(SLOTPOOL_DEFAULT_FLAGS);
        pool->SetFlag(SLOTPOOL_EXPANDABLE | SLOTPOOL_FLAG_4);
    }
}

cSTICH_PlayBack::~cSTICH_PlayBack() {
    // Has to run before the pools are deleted, since the wrappers and their sample players live in
    // them.
    DestroyAllStichs();
    if (sInstance != this) return;
    sInstance = nullptr;
    bDeleteSlotPool(mSampleRefSlotPool);
    bDeleteSlotPool(mStitchSlotPool);
    mSampleRefSlotPool = mStitchSlotPool = nullptr;
}

// An index out of range falls back to the first stitch: with five loaded, 7 gives number 0. Null
// comes back only without a player, for a bad type or for an empty list. The list is walked from
// its head, so the cost grows with the index.
const SND_Stich* cSTICH_PlayBack::GetStich(STICH_TYPE type, int index) {
    if (!sInstance || !ValidType(type)) return nullptr;
    bPList<SND_Stich>& list = sInstance->mStichs[type];
    const int n = list.CountElements();
    if (n == 0) return nullptr;
    if (index < 0 || index >= n) index = 0;
    bPNode* node = list.GetHead();
    for (int i = 0; i < index; ++i) node = node->GetNext();
    return bPList<SND_Stich>::GetObject(node);
}

int cSTICH_PlayBack::GetStichCount(STICH_TYPE type) {
    return sInstance && ValidType(type) ? sInstance->mStichs[type].CountElements() : 0;
}

// Works by address alone, so the stitch must be the record inside its loaded bank; a copy of the
// struct would lead to unrelated memory.
const SND_SampleRef* cSTICH_PlayBack::GetSampleRefs(const SND_Stich& stitch) {
    // The header is its chunk's payload, and the references the next chunk's.
    const auto* header = reinterpret_cast<const bChunk*>(reinterpret_cast<const u8*>(&stitch) - sizeof(bChunk));
    return reinterpret_cast<const SND_SampleRef*>(header->GetNext()->GetData());
}

void cSTICH_PlayBack::Update(float) {
    for (int t = 0; t < kTypes; ++t)
        while (sQueued[t] > 0) {
            // Taken from the end, so requests A, B, C start as C, B, A, and the newest get the
            // free places first. The item is copied and the count lowered before Play runs. A
            // request that cannot start is not put back.
            const SampleQueueItem item = sQueue[t][--sQueued[t]];
            item.mSample->Play(&item.mOwner->GetParams());
        }
}

void cSTICH_PlayBack::DestroyAllStichs() {
    // Nothing may point into a bank once it goes: every live wrapper lets
    // its samples go and forgets its stitch; its owner deletes it.
    if (mStitchSlotPool)
        for (int i = 0;; ++i) {
            // Orphan does not free the wrapper itself, so the allocated slots keep their numbering
            // while this loop counts up.
            auto* w = static_cast<cStichWrapper*>(mStitchSlotPool->GetAllocatedSlot(i));
            if (!w) break;
            w->Orphan();
        }
    for (int t = 0; t < kTypes; ++t) {
        sQueued[t] = 0;
        while (mStichs[t].RemoveHead()) {
        }
    }
}

void cSTICH_PlayBack::QueueSampleRequest(const SampleQueueItem& item) {
    // A request without an owner or a stitch gets type -1 and is dropped by the next test.
    const int t = item.mOwner && item.mOwner->GetStitch() ? item.mOwner->GetStitch()->mType : -1;
    if (!ValidType(t) || sQueued[t] >= kMaxQueued) return;
    sQueue[t][sQueued[t]++] = item;
}

void cSTICH_PlayBack::RemoveFromList(const SampleQueueItem& item) {
    for (int t = 0; t < kTypes; ++t)
        for (int i = 0; i < sQueued[t]; ++i)
            if (sQueue[t][i] == item) {
                // Closes the gap and keeps the order: with 5 queued and a match at 1, the 3 items
                // after it move down.
                std::memmove(&sQueue[t][i], &sQueue[t][i + 1], sizeof(SampleQueueItem) * size_t(sQueued[t] - i - 1));
                --sQueued[t];
                return;
            }
}

int cSTICH_PlayBack::Prune(STICH_TYPE type, int level, int count) {
    if (!ValidType(type) || count <= 0) return 0;
    int removed = 0;
    // The index advances only past an item that stays, because after a removal the next item has
    // slid into the same place. Older requests are looked at first.
    for (int i = 0; i < sQueued[type] && removed < count;) {
        SampleQueueItem& item = sQueue[type][i];
        if (item.mSample->GetRef().mPriority <= level) {
            // Fetched before the move, which overwrites the slot that item refers to.
            cSampleWarpper* s = item.mSample;
            std::memmove(&sQueue[type][i], &sQueue[type][i + 1], sizeof(SampleQueueItem) * size_t(sQueued[type] - i - 1));
            --sQueued[type];
            s->Destroy(); // stays in its wrapper until the wrapper's next update
            ++removed;
        } else {
            ++i;
        }
    }
    return removed;
}

// Returns false when the type's list is full or the type is invalid, and the caller must then not
// start the sample.
bool cSTICH_PlayBack::AddPlaying(cSampleWarpper* s) {
    const int t = s->GetRef().mType;
    if (!ValidType(t) || sPlayingCount[t] >= kMaxPlaying) return false;
    sPlaying[t][sPlayingCount[t]++] = s;
    return true;
}

void cSTICH_PlayBack::RemovePlaying(cSampleWarpper* s) {
    const int t = s->GetRef().mType;
    if (!ValidType(t)) return;
    for (int i = 0; i < sPlayingCount[t]; ++i)
        if (sPlaying[t][i] == s) {
            for (int j = i + 1; j < sPlayingCount[t]; ++j) sPlaying[t][j - 1] = sPlaying[t][j];
            --sPlayingCount[t];
            return;
        }
}

int cSTICH_PlayBack::GetPlayingCount(int type) { return ValidType(type) ? sPlayingCount[type] : 0; }
cSampleWarpper* cSTICH_PlayBack::GetPlaying(int type, int i) {
    return ValidType(type) && i >= 0 && i < sPlayingCount[type] ? sPlaying[type][i] : nullptr;
}
int cSTICH_PlayBack::GetQueuedCount(int type) { return ValidType(type) ? sQueued[type] : 0; }
// Unlike its neighbours it does no checking: type must be 0 to 2 and i below GetQueuedCount(type).
const SampleQueueItem& cSTICH_PlayBack::GetQueued(int type, int i) { return sQueue[type][i]; }

// ---- Banks -----------------------------------------------------------------------------------------

int cSTICH_PlayBack::LoadBank(bChunk* chunk) {
    if (chunk->GetID() != StitchFormat::kBankChunk) return 0;
    u8* const begin = chunk->GetData();
    const size_t size = chunk->GetSize();
    // A child chunk at `at` whose header and payload both lie inside the container.
    const auto inside = [&](size_t at) {
        // The first test keeps the unsigned subtraction from wrapping round to a huge size when at
        // lies past the end.
        if (at > size || size - at < sizeof(bChunk)) return false;
        const auto* c = reinterpret_cast<const bChunk*>(begin + at);
        return c->GetSize() <= size - at - sizeof(bChunk);
    };
    const char* fault = nullptr;
    size_t at = 0, record = 0;
    while (at < size) {
        if (!inside(at)) {
            fault = "a chunk running past the stitch bank's end";
            break;
        }
        auto* c = reinterpret_cast<bChunk*>(begin + at);
        // A child of another kind ends the walk quietly and is not counted as a fault.
        if (c->GetID() != StitchFormat::kHeaderChunk) break;
        record = at;
        const size_t refsAt = at + sizeof(bChunk) + c->GetSize();
        const auto* h = reinterpret_cast<SND_Stich*>(c->GetData());
        // The size is tested first because the later tests read fields of the header.
        if (c->GetSize() < sizeof(SND_Stich)) fault = "a stitch header shorter than 20 bytes";
        else if (reinterpret_cast<uintptr_t>(h) % 4 != 0) fault = "a stitch header off its 4-byte alignment";
        else if (!ValidType(h->mType)) fault = "a stitch type outside 0..2";
        else if (h->mNumSamples > StitchFormat::kMaxSamples) fault = "a stitch of more than 18 samples";
        else if (!inside(refsAt)) fault = "a stitch header without its sample references";
        if (fault) break;
        auto* refs = reinterpret_cast<bChunk*>(begin + refsAt);
        // Three samples need 60 bytes and the full 18 need 360; a longer chunk is accepted.
        if (refs->GetSize() < sizeof(SND_SampleRef) * h->mNumSamples) fault = "sample references shorter than 20 bytes a sample";
        else if (reinterpret_cast<uintptr_t>(refs->GetData()) % 4 != 0) fault = "sample references off their 4-byte alignment";
        if (!fault) {
            const auto* r = reinterpret_cast<const SND_SampleRef*>(refs->GetData());
            for (int i = 0; i < h->mNumSamples && !fault; ++i)
                if (!ValidType(r[i].mType)) fault = "a sample type outside 0..2";
        }
        if (fault) break;
        // Added only once both chunks have passed every test. The list holds the address inside
        // the bank, so the chunk must stay in memory while listed, and the order of records sets
        // the index GetStich takes. Without a player the bank is checked but nothing is listed.
        if (sInstance) sInstance->mStichs[h->mType].AddTail(const_cast<SND_Stich*>(h));
        // Steps over both chunks by their stated sizes, so padding after the samples is skipped
        // too.
        at = refsAt + sizeof(bChunk) + refs->GetSize();
    }
    if (fault) {
        ++sRecordsRefused;
        OSReport("%s @0x%X: stitch bank: %s; the records from there are left out\n", bChunkLoadingBundleName(),
                 bChunkLoadingBundleOffset(begin + record), fault);
    }
    return 1;
}

int cSTICH_PlayBack::UnloadBank(bChunk* chunk) {
    if (chunk->GetID() != StitchFormat::kBankChunk) return 0;
    // Empties the lists of all types, not just this chunk's records, and silences every wrapper.
    if (IsSoundEnabled && sInstance) sInstance->DestroyAllStichs();
    return 1;
}

int LoaderSoundStichs(bChunk* chunk) { return cSTICH_PlayBack::LoadBank(chunk); }
int UnloaderSoundStichs(bChunk* chunk) { return cSTICH_PlayBack::UnloadBank(chunk); }

namespace {
// Built during static initialisation, so the two functions are handed over without a call from
// elsewhere in the code here.
bChunkFallback sStitchLoader(kFallbackSoundStichs, &LoaderSoundStichs, &UnloaderSoundStichs);
} // namespace
