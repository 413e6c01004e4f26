// The race-start shot's class and collection of the sample vault.
#include "tools/attrib/camera_shot_writer.h"

#include <cstring>

namespace kltools {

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
}

} // namespace kltools
