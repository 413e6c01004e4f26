// The generated module bindings of game audio: for every sound-module class
// the game uses, its identifier (name, event-system id, class number), its
// global class handle, and a binding object that owns one module instance
// and the instance's parameter record, each parameter clamped by its setter.
// The handles are looked up per bank group once a phase's sound data is in.
#pragma once
#include "audio/system/csis_class_table.h"
#include "platform/os_types.h"
#include "sndlib/csis/csis.h"

namespace Csis {

#define KL_CSIS_DECLARE(name, system, number, group) \
    extern const InterfaceId name##Id;               \
    extern ClassHandle g##name##Handle;
KL_GAME_AUDIO_CLASSES(KL_CSIS_DECLARE)
#undef KL_CSIS_DECLARE

constexpr int kGameAudioClassCount = 33;

// Every class of the table, in its order (for tools and tests).
struct GameAudioClass {
    const InterfaceId* mId;
    ClassHandle* mHandle;
    const char* mGroup;
};
extern const GameAudioClass kGameAudioClasses[kGameAudioClassCount];

// Each sets its group's handles in the table's order; the OR of the results.
int CacheHandlesFE_AEMS();
int CacheHandlesENVIRO_AEMS();
int CacheHandlesAEMS_AUDIO_CG();
int CacheHandlesENGINES_AEMS2();
int CacheHandlesMAIN_AEMS();
int CacheHandleFX_TURBO_01();
int CacheHandleAEMS_StichCollision();
int CacheHandleAEMS_StichWoosh();
// Every handle back to unbound (a test's start; the systems went).
void ResetHandlesForTests();

// One parameter: its inclusive range.
struct ParameterRange {
    const char* mName;
    s32 mMin, mMax;
};

// The pattern every binding follows: the instance first, then the record.
// Created and freed through the interface's allocator (the module slot pool).
template <int N>
class ModuleBinding {
public:
    static constexpr int kParameters = N;
    static void* operator new(size_t size) { return System::Alloc(unsigned(size)); }
    static void operator delete(void* block) { System::Free(block); }

    ModuleBinding(const ModuleBinding&) = delete;
    ModuleBinding& operator=(const ModuleBinding&) = delete;
    ~ModuleBinding() {
        if (mInstance) mInstance->Release();
    }
    // The module instance's reference count; 0 without an instance.
    int GetRefCount() const {
        int n = 0;
        if (!mInstance || mInstance->GetRefCount(&n) < 0) return 0;
        return n;
    }
    // Hands the whole record to the module, when there is an instance.
    int CommitMemberData() { return mInstance ? mInstance->SetMemberData(reinterpret_cast<Parameter*>(mRecord)) : -1; }
    bool HasInstance() const { return mInstance != nullptr; }
    s32 Get(int i) const { return mRecord[i]; }
    const s32* GetRecord() const { return mRecord; }

protected:
    ModuleBinding(const ParameterRange* ranges, const s32* values, ClassHandle* handle, const InterfaceId* id)
        : mRanges(ranges) {
        for (int i = 0; i < N; ++i) Set(i, values[i]);
        Create(handle, id);
    }
    void Set(int i, s32 value) {
        const ParameterRange& r = mRanges[i];
        mRecord[i] = value < r.mMin ? r.mMin : value > r.mMax ? r.mMax : value;
    }

private:
    // A stale or empty handle (the bank was not yet in when the handles were
    // cached) is looked up again once; a second failure leaves no instance.
    void Create(ClassHandle* handle, const InterfaceId* id) {
        Parameter* record = reinterpret_cast<Parameter*>(mRecord);
        if (Class::CreateInstance(handle, record, &mInstance) >= 0) return;
        mInstance = nullptr;
        if (handle->Set(id) < 0) return;
        if (Class::CreateInstance(handle, record, &mInstance) < 0) mInstance = nullptr;
    }

    Class* mInstance = nullptr; // owned reference; null when creation failed
    s32 mRecord[N] = {};        // what the module reads
    const ParameterRange* mRanges;
};

// The menu one-shots: a trigger number plays its sample once.
extern const ParameterRange kMenuSampleParameters[5];

// Both menu one-shot classes have the same record.
class MenuSampleBinding : public ModuleBinding<5> {
public:
    void SetId(s32 v) { Set(0, v); }
    void SetVolume(s32 v) { Set(1, v); }
    void SetPitch(s32 v) { Set(2, v); }
    void SetAzimuth(s32 v) { Set(3, v); }
    void SetDestroy(s32 v) { Set(4, v); }

protected:
    MenuSampleBinding(const s32* values, ClassHandle* handle, const InterfaceId* id)
        : ModuleBinding<5>(kMenuSampleParameters, values, handle, id) {}
};

class PlayFrontEndSample : public MenuSampleBinding {
public:
    PlayFrontEndSample(s32 id, s32 volume, s32 pitch, s32 azimuth, s32 destroy);
};

class PlayCommonSample : public MenuSampleBinding {
public:
    PlayCommonSample(s32 id, s32 volume, s32 pitch, s32 azimuth, s32 destroy);
};

} // namespace Csis
