// The race-start shot's class and collection of the sample vault.
#include "tools/attrib/camera_shot_writer.h"

#include "tools/attrib/camera_writer.h"
#include "tools/common/byte_writer.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace kltools {

// Adds two classes to the vault, each with a single "default" collection. The race-start shot is
// filled in as a struct and copied whole, with its yaw beside it as an entry by key. The shake is
// written word by word because it opens with two curves, whose knot tables AppendTentCurve places
// in the vault's data while noting their pointer slots in mLayoutPointers.
void AddSampleCameraShots(VaultWriter& v) {
    const uint32_t kDefault = stringhash32("default");
    const uint32_t floatType = stringhash32("float");
    const SampleRaceStartShot& s = kSampleRaceStartShot;
    AttribClassSpec raceStart;
    raceStart.mKey = Attrib::Gen::kCameraRaceStartClass;
    raceStart.mLayoutSize = sizeof(Attrib::Gen::CameraRaceStartLayout);
    v.AddClass(raceStart);
    Attrib::Gen::CameraRaceStartLayout layout{};
    layout.Roll = s.mRoll;
    layout.Along = s.mAlong;
    layout.Pitch = s.mPitch;
    layout.Across = s.mAcross;
    layout.Height = s.mHeight;
    layout.Fov = s.mFov;
    AttribCollectionSpec collection;
    collection.mKey = kDefault;
    collection.mClass = raceStart.mKey;
    collection.mLayout.resize(sizeof layout);
    std::memcpy(collection.mLayout.data(), &layout, sizeof layout);
    collection.mEntries.push_back(AttribEntrySpec::Float(Attrib::Gen::CameraKeys::LOOK_YAW, floatType, s.mYaw));
    v.AddCollection(collection);

    const SampleTrackCarShake& k = kSampleTrackCarShake;
    AttribClassSpec shakeClass;
    shakeClass.mKey = Attrib::Gen::kCameraTrackCarShakeClass;
    shakeClass.mLayoutSize = sizeof(Attrib::Gen::CameraTrackCarShakeLayout);
    v.AddClass(shakeClass);
    AttribCollectionSpec shake;
    shake.mKey = kDefault;
    shake.mClass = shakeClass.mKey;
    ByteWriter w;
    AppendTentCurve(v, w, shake.mLayoutPointers, 0, k.mLiftSeconds, k.mLift);
    // The base is where this curve starts in the layout: the first one took 0x2C (44) bytes. With
    // the sample figures it peaks at 0.5 m after 2 s.
    AppendTentCurve(v, w, shake.mLayoutPointers, 0x2C, k.mSwaySeconds, k.mSway);
    // Zero words run from the end of the two curves (2 * 0x2C = 0x58) up to Enable, so that the
    // next word lands on that field.
    for (unsigned i = 0x58; i < offsetof(Attrib::Gen::CameraTrackCarShakeLayout, Enable); i += 4) w.U32(0);
    w.U32(1); // enabled
    shake.mLayout = w.Take();
    // Taking the array by reference keeps its length, so sizeof f is 8 bytes, not a pointer's
    // size.
    auto floats = [](const float (&f)[2]) {
        std::vector<uint8_t> bytes(sizeof f);
        std::memcpy(bytes.data(), f, sizeof f);
        return bytes;
    };
    namespace K = Attrib::Gen::CameraKeys;
    shake.mEntries.push_back(AttribEntrySpec::ArrayOf(K::SHAKE_FREQUENCY, floatType, 4, 2, floats(k.mFrequency)));
    shake.mEntries.push_back(AttribEntrySpec::ArrayOf(K::SHAKE_AMPLITUDE, floatType, 4, 2, floats(k.mAmplitude)));
    v.AddCollection(shake);
}

} // namespace kltools
