// The module bindings the engine sound objects drive: the bank engine `CAR`
// and the transmission whine `CAR_TRANNY`, each parameter clamped to its
// range when set (constructor order as the module reads them).
#pragma once
#include "audio/system/csis_bindings.h"

#include <new>
#include <utility>

namespace Csis {

// A binding in the interface's allocator: null when the allocation fails
// (rule 1 of the sound objects: the object's pointer then stays null).
template <class T, class... Args>
T* NewBinding(Args&&... args) {
    void* place = System::Alloc(unsigned(sizeof(T)));
    return place ? ::new (place) T(std::forward<Args>(args)...) : nullptr;
}

class CAR : public ModuleBinding<26> {
public:
    enum Param : int {
        Car_class, RPM, TRQ_ENG, TORQUE, VOL_ENG, VOL_EXH, TRQ_LFO_AMP, TRQ_LFO_FREQ, RPMLFO_AMP, RPM_LFO_FREQ,
        VOL_LFO_AMP, VOL_LFO_FREQ, SPU_or_EE, FX_DRY, FX_AMOUNT, COMMON_PARAMETERS_AZIMUTH,
        COMMON_PARAMETERS_PITCH_OFFSET, COMMON_PARAMETERS_ROTATION, TWEAKERS_XOVER_IDLE_2_LO,
        TWEAKERS_XOVER_LO_2_MID, TWEAKERS_XOVER_MID_2_HI, FILTERS_FILTER, FILTERS_FILTER_RND, FILTERS_FILTER_Dist,
        FILTERS_FILTER_Trig, MAX_RPM, kCount
    };
    static const ParameterRange kRanges[kCount];
    // Every parameter 0 but the car class and the bank flag.
    CAR(s32 carClass, s32 spuOrEE);
    void SetParam(Param p, s32 v) { Set(p, v); }
};

class CAR_TRANNY : public ModuleBinding<9> {
public:
    enum Param : int {
        Car_class, Magnitude, VOL, AZIMUTH, PITCH_OFFSET, REVERB_AND_FILTERS_LoPass, REVERB_AND_FILTERS_Wet,
        REVERB_AND_FILTERS_Dry, Single_Shot, kCount
    };
    static const ParameterRange kRanges[kCount];
    CAR_TRANNY(s32 carClass, s32 loPass, s32 dry, s32 pitchOffset = 0);
    void SetParam(Param p, s32 v) { Set(p, v); }
};

// The common effects' one-shots: ID chooses the effect.
class FX_UVES : public ModuleBinding<6> {
public:
    enum Param : int { ID, Volume, Width, Pitch_Offset, Intensity, Stop, kCount };
    static const ParameterRange kRanges[kCount];
    explicit FX_UVES(s32 id); // every other parameter 0
    void SetParam(Param p, s32 v) { Set(p, v); }
};

// The photo camera's beep and whine.
class FX_Camera : public ModuleBinding<8> {
public:
    enum Param : int { ID, Volume, Width, Pitch_Offset, Cam_beep, Cam_beep_Volume, Cam_whine, Cam_whine_Volume, kCount };
    static const ParameterRange kRanges[kCount];
    FX_Camera(s32 id, s32 volume); // every other parameter 0
    void SetParam(Param p, s32 v) { Set(p, v); }
};

} // namespace Csis
