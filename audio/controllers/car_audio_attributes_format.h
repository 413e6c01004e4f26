// The keys of the car audio attributes the controllers read: the shift
// pattern, the engine audio and the turbo sounds. Shared by the controllers
// and the sample disc's writer; every attribute missing from a collection
// reads 0 (an empty curve evaluates to 0).
#pragma once
#include "foundation/base/name_hash.h"

#include <cstdint>

namespace ShiftPatternKeys {
inline constexpr uint32_t kClass = stringhash32("shiftpattern");
inline constexpr uint32_t kShiftPattern = stringhash32("ShiftPattern");         // 3 curves over shift progress: rpm x, throttle, load
inline constexpr uint32_t kDownShiftPattern = stringhash32("DownShiftPattern"); // the same for down-shifts
inline constexpr uint32_t kBlendTime = stringhash32("BlendTime");               // 4 floats, s: up in, up out, down in, down out
inline constexpr uint32_t kShiftTimeExtra = stringhash32("ShiftTimeExtra");     // 2 floats, s: up, down
inline constexpr uint32_t kBlipWobbleFreqLow = stringhash32("BlipWobbleFreqLow");
inline constexpr uint32_t kBlipWobbleFreqHigh = stringhash32("BlipWobbleFreqHigh");
inline constexpr uint32_t kBlipWobbleRPMAmp = stringhash32("BlipWobbleRPMAmp");
inline constexpr uint32_t kBlipWobbleOutAmp = stringhash32("BlipWobbleOutAmp");
inline constexpr uint32_t kBlipWobbleDuration = stringhash32("BlipWobbleDuration");
inline constexpr uint32_t kBogFreqLow = stringhash32("BogFreqLow");
inline constexpr uint32_t kBogFreqHigh = stringhash32("BogFreqHigh");
inline constexpr uint32_t kBogRPMAmp = stringhash32("BogRPMAmp");
inline constexpr uint32_t kBogOutAmp = stringhash32("BogOutAmp");
inline constexpr uint32_t kBlipThreshold = stringhash32("BlipThreshold");
inline constexpr uint32_t kBlipPivotRPM = stringhash32("BlipPivotRPM");
inline constexpr uint32_t kBogMaxRPM = stringhash32("BogMaxRPM");
inline constexpr uint32_t kBogMinLoad = stringhash32("BogMinLoad");
// The single floats, in the order the sample writer lists them.
inline constexpr uint32_t kFloats[] = {kBlipWobbleFreqLow, kBlipWobbleFreqHigh, kBlipWobbleRPMAmp, kBlipWobbleOutAmp,
                                       kBlipWobbleDuration, kBogFreqLow, kBogFreqHigh, kBogRPMAmp, kBogOutAmp,
                                       kBlipThreshold, kBlipPivotRPM, kBogMaxRPM, kBogMinLoad};
} // namespace ShiftPatternKeys

namespace EngineAudioKeys {
inline constexpr uint32_t kClass = stringhash32("engineaudio");
inline constexpr uint32_t kEngineMixCode = stringhash32("EngineMixCode"); // int; its low 16 bits go to the mix
inline constexpr uint32_t kRPMCurve = stringhash32("RPMCurve");           // curve: the local car's rpm shaped, 0..1
inline constexpr uint32_t kMixRPMLow = stringhash32("MixRPMLow");         // float
inline constexpr uint32_t kMixRPMHigh = stringhash32("MixRPMHigh");
inline constexpr uint32_t kWindowFadeIn = stringhash32("WindowFadeIn");
inline constexpr uint32_t kWindowFadeOut = stringhash32("WindowFadeOut");
inline constexpr uint32_t kOnAccelRange = stringhash32("OnAccelRange");
inline constexpr uint32_t kOffAccelRange = stringhash32("OffAccelRange");
inline constexpr uint32_t kOnLayer1Min = stringhash32("OnLayer1Min");
inline constexpr uint32_t kOnLayer1Max = stringhash32("OnLayer1Max");
inline constexpr uint32_t kOnLayer2Min = stringhash32("OnLayer2Min");
inline constexpr uint32_t kOnLayer2Max = stringhash32("OnLayer2Max");
inline constexpr uint32_t kOffLayer1Min = stringhash32("OffLayer1Min");
inline constexpr uint32_t kOffLayer1Max = stringhash32("OffLayer1Max");
inline constexpr uint32_t kOffLayer2Min = stringhash32("OffLayer2Min");
inline constexpr uint32_t kOffLayer2Max = stringhash32("OffLayer2Max");
inline constexpr uint32_t kOffLayer3Min = stringhash32("OffLayer3Min");
inline constexpr uint32_t kOffLayer3Max = stringhash32("OffLayer3Max");
inline constexpr uint32_t kWindowRPMLow = stringhash32("WindowRPMLow"); // int
inline constexpr uint32_t kWindowRPMHigh = stringhash32("WindowRPMHigh");
inline constexpr uint32_t kLayer1Volume = stringhash32("Layer1Volume");
inline constexpr uint32_t kLayer2Volume = stringhash32("Layer2Volume");
inline constexpr uint32_t kLayer3Volume = stringhash32("Layer3Volume");
inline constexpr uint32_t kOffLayer1Volume = stringhash32("OffLayer1Volume");
inline constexpr uint32_t kOffCutoff = stringhash32("OffCutoff"); // Hz
inline constexpr uint32_t kFloats[] = {kMixRPMLow,   kMixRPMHigh,   kWindowFadeIn, kWindowFadeOut, kOnAccelRange,
                                       kOffAccelRange, kOnLayer1Min, kOnLayer1Max, kOnLayer2Min,  kOnLayer2Max,
                                       kOffLayer1Min, kOffLayer1Max, kOffLayer2Min, kOffLayer2Max,  kOffLayer3Min,
                                       kOffLayer3Max};
inline constexpr uint32_t kInts[] = {kEngineMixCode, kWindowRPMLow,   kWindowRPMHigh, kLayer1Volume,
                                     kLayer2Volume,  kLayer3Volume,   kOffLayer1Volume, kOffCutoff};
} // namespace EngineAudioKeys

namespace TurboSFXKeys {
inline constexpr uint32_t kClass = 0x2B7B1FC4u; // "turbosfx"
inline constexpr uint32_t kSpoolTime = stringhash32("SpoolTime");               // 2 floats, s: at full rpm, at zero rpm
inline constexpr uint32_t kSpoolLoad = stringhash32("SpoolLoad");               // 2 floats
inline constexpr uint32_t kSpoolMinThrottle = stringhash32("SpoolMinThrottle"); // float
inline constexpr uint32_t kSpoolMinRPM = stringhash32("SpoolMinRPM");           // float
inline constexpr uint32_t kBlowOffThreshold = stringhash32("BlowOffThreshold"); // 2 floats
inline constexpr uint32_t kBoostTime = stringhash32("BoostTime");               // 2 floats, s
inline constexpr uint32_t kPairs[] = {kSpoolTime, kSpoolLoad, kBlowOffThreshold, kBoostTime};
} // namespace TurboSFXKeys
