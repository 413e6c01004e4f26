// The engine module bindings' ranges and their creation.
#include "audio/sfx/sfx_modules.h"

namespace Csis {

// Each binding hands its base class a table of parameter ranges, an array of start values, and the
// module's handle and id. The constructor's arguments fill a temporary start struct whose array
// begins all zero, and only the named entries are overwritten. That array lives just until the
// base constructor returns. Rows must keep the order of the Param enum, since SetParam passes the
// enum value on as the index, and a new parameter also changes the count given to ModuleBinding.
const ParameterRange CAR::kRanges[CAR::kCount] = {
    {"Car_class", 0, 99},
    {"RPM", 0, 10000},
    {"TRQ_ENG", 0, 1024},
    {"TORQUE", 0, 1024},
    {"VOL_ENG", -32767, 0},
    {"VOL_EXH", -32767, 0},
    {"TRQ_LFO_AMP", 0, 1024},
    {"TRQ_LFO_FREQ", 0, 1024},
    {"RPMLFO_AMP", 0, 1024},
    {"RPM_LFO_FREQ", 0, 1024},
    {"VOL_LFO_AMP", 0, 32767},
    {"VOL_LFO_FREQ", 0, 4096},
    {"SPU_or_EE", 0, 2},
    {"FX_DRY", -32767, 0},
    {"FX_AMOUNT", 0, 32767},
    {"COMMON_PARAMETERS_AZIMUTH", 0, 65536},
    {"COMMON_PARAMETERS_PITCH_OFFSET", -16383, 16383},
    {"COMMON_PARAMETERS_ROTATION", 0, 1024},
    {"TWEAKERS_XOVER_IDLE_2_LO", -10000, 10000},
    {"TWEAKERS_XOVER_LO_2_MID", -10000, 10000},
    {"TWEAKERS_XOVER_MID_2_HI", -10000, 10000},
    {"FILTERS_FILTER", 0, 25000},
    {"FILTERS_FILTER_RND", 0, 25000},
    {"FILTERS_FILTER_Dist", 0, 1024},
    {"FILTERS_FILTER_Trig", 0, 1},
    {"MAX_RPM", 0, 32767},
};

namespace {
// Zero lies inside every CAR range but does not mean the same in each: it is the top of VOL_ENG,
// VOL_EXH and FX_DRY, which run from -32767 to 0, and the bottom of RPM.
struct CarStart {
    s32 mValues[CAR::kCount] = {};
    CarStart(s32 carClass, s32 spu) {
        mValues[CAR::Car_class] = carClass;
        mValues[CAR::SPU_or_EE] = spu;
    }
};
// The arguments come in another order than the parameters, so each is stored by name. Magnitude,
// VOL, the wet send and Single_Shot stay 0 until SetParam changes them.
struct TrannyStart {
    s32 mValues[CAR_TRANNY::kCount] = {};
    TrannyStart(s32 carClass, s32 loPass, s32 dry, s32 pitchOffset) {
        mValues[CAR_TRANNY::Car_class] = carClass;
        mValues[CAR_TRANNY::PITCH_OFFSET] = pitchOffset;
        mValues[CAR_TRANNY::REVERB_AND_FILTERS_LoPass] = loPass;
        mValues[CAR_TRANNY::REVERB_AND_FILTERS_Dry] = dry;
    }
};
} // namespace

CAR::CAR(s32 carClass, s32 spuOrEE) : ModuleBinding<26>(kRanges, CarStart(carClass, spuOrEE).mValues, &gCARHandle, &CARId) {}

const ParameterRange CAR_TRANNY::kRanges[CAR_TRANNY::kCount] = {
    {"Car_class", 0, 60},
    {"Magnitude", 0, 10000},
    {"VOL", 0, 32787},
    {"AZIMUTH", 0, 65536},
    {"PITCH_OFFSET", -16383, 16383},
    {"REVERB_AND_FILTERS_LoPass", 0, 25000},
    {"REVERB_AND_FILTERS_Wet", 0, 32767},
    {"REVERB_AND_FILTERS_Dry", 0, 32767},
    {"Single_Shot", 0, 1},
};

CAR_TRANNY::CAR_TRANNY(s32 carClass, s32 loPass, s32 dry, s32 pitchOffset)
    : ModuleBinding<9>(kRanges, TrannyStart(carClass, loPass, dry, pitchOffset).mValues, &gCAR_TRANNYHandle, &CAR_TRANNYId) {}

const ParameterRange FX_UVES::kRanges[FX_UVES::kCount] = {
    {"ID", 0, 32767}, {"Volume", 0, 32767}, {"Width", -11999, 16384},
    {"Pitch_Offset", -16383, 16383}, {"Intensity", 0, 32767}, {"Stop", 0, 1},
};

namespace {
// Volume starts at 0 here, while CameraStart takes it as an argument.
struct UvesStart {
    s32 mValues[FX_UVES::kCount] = {};
    explicit UvesStart(s32 id) { mValues[FX_UVES::ID] = id; }
};
struct CameraStart {
    s32 mValues[FX_Camera::kCount] = {};
    CameraStart(s32 id, s32 volume) {
        mValues[FX_Camera::ID] = id;
        mValues[FX_Camera::Volume] = volume;
    }
};
} // namespace

FX_UVES::FX_UVES(s32 id) : ModuleBinding<6>(kRanges, UvesStart(id).mValues, &gFX_UVESHandle, &FX_UVESId) {}

// The first four rows match FX_UVES; from index 4 on the two enums differ, so their Param values
// are not interchangeable.
const ParameterRange FX_Camera::kRanges[FX_Camera::kCount] = {
    {"ID", 0, 32767},       {"Volume", 0, 32767},          {"Width", -11999, 16384}, {"Pitch_Offset", -16383, 16383},
    {"Cam_beep", 0, 1},     {"Cam_beep_Volume", 0, 32767}, {"Cam_whine", 0, 1},      {"Cam_whine_Volume", 0, 32767},
};

FX_Camera::FX_Camera(s32 id, s32 volume)
    : ModuleBinding<8>(kRanges, CameraStart(id, volume).mValues, &gFX_CameraHandle, &FX_CameraId) {}

} // namespace Csis
