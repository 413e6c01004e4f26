// The sample disc's camera-track sets.
#include "tools/ice/sample_cameras.h"

#include "camera/ice/ice_math.h"
#include "foundation/base/name_hash.h"
#include "tools/anim/anim_scene_writer.h"

namespace kltools {

IceTakeSpec SampleIntroTake() {
    // Track 0 of the intro: behind the grid and rising over the scene's 3 s,
    // faded in from black, letter-boxed, the flag girl's tag at the half and
    // the "DUX" overlay over its second half.
    IceTakeSpec take = IceSimpleTake(ICE::CHANNEL_MAIN, 1, 2, 3.0f);
    take.mValues[ICE::EYE_X] = {{.f = 14.0f}, {.f = 10.0f}};
    take.mValues[ICE::EYE_Y] = {{.f = -4.0f}, {.f = -3.0f}};
    take.mValues[ICE::EYE_Z] = {{.f = 2.0f}, {.f = 4.0f}};
    take.mValues[ICE::LENS_LENGTH] = {{.f = 35.0f}, {.f = 35.0f}};
    take.mCounts[ICE::CHANNEL_FADE] = {1, 2};
    take.mValues[ICE::FADE] = {{.i = 100}, {.i = 0}};
    take.mValues[ICE::FADE_TO_COLOR] = {{.i = 1}};
    take.mCounts[ICE::CHANNEL_LETTERBOX] = {1, 2};
    take.mValues[ICE::LETTERBOX] = {{.i = 100}, {.i = 100}};
    take.mCounts[ICE::CHANNEL_TAG] = {2, 0};
    take.mValues[ICE::EVENT_TAG] = {{.i = 0}, {.i = int(bStringHash("FlagGirlStart"))}};
    take.mCounts[ICE::CHANNEL_OVERLAY] = {2, 0};
    take.mValues[ICE::OVERLAY] = {{.i = 0}, {.i = 3}};
    return take;
}

std::vector<IceSetSpec> SampleIceSets() {
    // One shake group per shake type, in shake-type order; each a looping shake take.
    IceSetSpec shake{kIceShakeChunk, {}};
    const char* const types[] = {"Default", "Jog", "Still", "WalkFast", "WalkSlow"};
    float amplitude = 0.02f;
    for (const char* t : types) {
        IceTakeSpec take = IceSimpleTake(ICE::CHANNEL_SHAKE_DATA, 3, 4, 2.0f);
        for (int e = ICE::SHAKE_QUAT_X; e <= ICE::SHAKE_POS_Z; ++e)
            take.mValues[e] = {{.f = 0.0f}, {.f = amplitude}, {.f = -amplitude}, {.f = 0.0f}};
        amplitude += 0.02f;
        shake.mGroups.push_back({0x0003B202u, ICE::StringHash(t), {take}});
    }
    // A generic camera: two shots circling the origin, cut in the middle.
    IceTakeSpec shot = IceSimpleTake(ICE::CHANNEL_MAIN, 2, 4, 6.0f);
    shot.mKeyIndices[ICE::CHANNEL_MAIN] = {};
    shot.mBoundaries[ICE::CHANNEL_MAIN] = {32768};
    shot.mValues[ICE::EYE_X] = {{.f = -6.0f}, {.f = -4.0f}, {.f = 4.0f}, {.f = 6.0f}};
    shot.mValues[ICE::EYE_Z] = {{.f = 2.0f}, {.f = 2.5f}, {.f = 3.0f}, {.f = 2.0f}};
    shot.mValues[ICE::LENS_LENGTH] = {{.f = 24.0f}, {.f = 35.0f}, {.f = 50.0f}, {.f = 24.0f}};
    IceSetSpec generic{kIceGenericChunk, {{0x0003B202u, ICE::StringHash(kSampleGenericCamera), {shot}}}};
    // The wheelie race's intro is shot as the other.
    return {shake,
            generic,
            {kIceIntroChunk,
             {{0x0003B202u, bStringHash(kSampleIntroSceneName), {SampleIntroTake()}},
              {0x0003B202u, bStringHash(kSampleWheelieIntroSceneName), {SampleIntroTake()}}}}};
}

} // namespace kltools
