// The module classes' identifiers and handles, the handle caching per bank
// group, and the menu one-shot bindings.
#include "audio/system/csis_bindings.h"

#include <array>

namespace Csis {

// One class list is expanded into the identifiers and handles here and into the table below, so a
// new row in the list yields all three under one name and in one order. The handles are globals:
// the caching functions fill them ahead of time, and the bindings create their instances through
// them.
#define KL_CSIS_DEFINE(name, system, number, group)                   \
    const InterfaceId name##Id = {#name, s16(system), s16(number)}; \
    ClassHandle g##name##Handle;
KL_GAME_AUDIO_CLASSES(KL_CSIS_DEFINE)
#undef KL_CSIS_DEFINE

const GameAudioClass kGameAudioClasses[kGameAudioClassCount] = {
#define KL_CSIS_ROW(name, system, number, group) {&name##Id, &g##name##Handle, #group},
    KL_GAME_AUDIO_CLASSES(KL_CSIS_ROW)
#undef KL_CSIS_ROW
};

namespace {
// The OR of Set over the classes of one group, in the table's order.
int CacheGroup(const char* group) {
    // A failed Set is negative, and its sign bit survives the OR, so the result is negative if any
    // class failed. The loop still goes on to the rest.
    int result = 0;
    for (const GameAudioClass& c : kGameAudioClasses) {
        const char* a = c.mGroup;
        const char* b = group;
        while (*a && *a == *b) ++a, ++b;
        // Compares text, not pointers. Equal only when both strings ended together: "FE" against
        // "FE_AEMS" stops at the terminator and '_' and does not match.
        if (*a == *b) result |= c.mHandle->Set(c.mId);
    }
    return result;
}
} // namespace

int CacheHandlesFE_AEMS() { return CacheGroup("FE_AEMS"); }
int CacheHandlesENVIRO_AEMS() { return CacheGroup("ENVIRO_AEMS"); }
int CacheHandlesAEMS_AUDIO_CG() { return CacheGroup("AEMS_AUDIO_CG"); }
int CacheHandlesENGINES_AEMS2() { return CacheGroup("ENGINES_AEMS2"); }
int CacheHandlesMAIN_AEMS() { return CacheGroup("MAIN_AEMS"); }
int CacheHandleFX_TURBO_01() { return gFX_TURBO_01Handle.Set(&FX_TURBO_01Id); }
int CacheHandleAEMS_StichCollision() { return gAEMS_StichCollisionHandle.Set(&AEMS_StichCollisionId); }
int CacheHandleAEMS_StichWoosh() { return gAEMS_StichWooshHandle.Set(&AEMS_StichWooshId); }

void ResetHandlesForTests() {
    for (const GameAudioClass& c : kGameAudioClasses) *c.mHandle = ClassHandle();
}

// The order is the record's: MenuSampleBinding's setters address these by index 0 to 4. Bindings
// keep a pointer to the table.
const ParameterRange kMenuSampleParameters[5] = {
    {"Id", 0, 2000}, {"Volume", 0, 32767}, {"Pitch", 0, 8191}, {"Azimuth", 0, 65535}, {"Destroy", 0, 1}};

// The temporary array lives until the base constructor returns, which has by then copied the
// values, clamped, into the record.
PlayFrontEndSample::PlayFrontEndSample(s32 id, s32 volume, s32 pitch, s32 azimuth, s32 destroy)
    : MenuSampleBinding(std::array<s32, 5>{id, volume, pitch, azimuth, destroy}.data(), &gPlayFrontEndSampleHandle,
                        &PlayFrontEndSampleId) {}

PlayCommonSample::PlayCommonSample(s32 id, s32 volume, s32 pitch, s32 azimuth, s32 destroy)
    : MenuSampleBinding(std::array<s32, 5>{id, volume, pitch, azimuth, destroy}.data(), &gPlayCommonSampleHandle,
                        &PlayCommonSampleId) {}

} // namespace Csis
