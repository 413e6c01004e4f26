#include "tools/attrib/fe_cameras_writer.h"

#include <cctype>
#include <cstring>

namespace kltools {

namespace {
constexpr uint32_t kFeCameraFloatType = stringhash32("float");
constexpr uint32_t kFeCameraByteType = stringhash32("u8");
constexpr uint32_t kFeCameraLayoutSize = 60;

uint32_t FeCameraKey(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return stringhash32(s.c_str());
}
std::vector<uint8_t> FeCameraFloat(float f) {
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &f, 4);
    return b;
}
void PutFeCameraWord(std::vector<uint8_t>& layout, size_t at, const void* value) { std::memcpy(layout.data() + at, value, 4); }
} // namespace

void AddFECameras(VaultWriter& v, const std::vector<FEScreenCameraDesc>& screens,
                  const std::vector<FECameraSetupDesc>& cameras, bool defaultCollection) {
    AttribClassSpec c;
    c.mKey = kFECamerasClass;
    c.mLayoutSize = kFeCameraLayoutSize;
    const size_t n = screens.size() + cameras.size() + 1;
    c.mCollectionSlots = uint32_t(n < 4 ? 4 : n * 2);
    c.mTableSlots = 4;
    v.AddClass(c);
    if (defaultCollection) {
        AttribCollectionSpec d;
        d.mKey = stringhash32("default");
        d.mClass = c.mKey;
        d.mLayout.assign(kFeCameraLayoutSize, 0);
        v.AddCollection(d);
    }
    for (const FEScreenCameraDesc& s : screens) {
        AttribCollectionSpec r;
        r.mKey = FeCameraKey(s.mName);
        r.mClass = c.mKey;
        r.mLayout.assign(kFeCameraLayoutSize, 0);
        const uint32_t camera = FeCameraKey(s.mCamera);
        PutFeCameraWord(r.mLayout, 0, &c.mKey);
        PutFeCameraWord(r.mLayout, 4, &camera);
        r.mEntries.push_back(AttribEntrySpec::Inline(0x998DD0DBu, kFeCameraByteType, s.mFreeCamera ? 1 : 0));
        r.mEntries.push_back(AttribEntrySpec::Value(0x428779C3u, kFeCameraFloatType, FeCameraFloat(s.mOrbitSpeed)));
        r.mEntries.push_back(AttribEntrySpec::Value(0x9FB9550Au, kFeCameraFloatType, FeCameraFloat(s.mTurntableSpeed)));
        v.AddCollection(r);
    }
    for (const FECameraSetupDesc& cam : cameras) {
        AttribCollectionSpec r;
        r.mKey = FeCameraKey(cam.mName);
        r.mClass = c.mKey;
        r.mLayout.assign(kFeCameraLayoutSize, 0);
        PutFeCameraWord(r.mLayout, 12, &cam.mDutch);
        PutFeCameraWord(r.mLayout, 16, &cam.mOscillations);
        PutFeCameraWord(r.mLayout, 20, &cam.mTilt);
        PutFeCameraWord(r.mLayout, 24, &cam.mDistance);
        PutFeCameraWord(r.mLayout, 28, &cam.mHeading);
        PutFeCameraWord(r.mLayout, 40, &cam.mFocus[0]);
        PutFeCameraWord(r.mLayout, 36, &cam.mFocus[1]);
        PutFeCameraWord(r.mLayout, 32, &cam.mFocus[2]);
        PutFeCameraWord(r.mLayout, 44, &cam.mFieldOfView);
        PutFeCameraWord(r.mLayout, 48, &cam.mDamping);
        PutFeCameraWord(r.mLayout, 56, &cam.mDuration);
        r.mEntries.push_back(AttribEntrySpec::Value(0x70ACBC17u, kFeCameraFloatType, FeCameraFloat(cam.mFocalDistance)));
        r.mEntries.push_back(AttribEntrySpec::Value(0xB581D591u, kFeCameraFloatType, FeCameraFloat(cam.mDepthOfField)));
        v.AddCollection(r);
    }
}

void AddSampleFECameras(VaultWriter& v) {
    // The main menu's framing: the car seen from a little above and well
    // back, its cabin standing whole over the menu's open top right (its
    // sills behind the second column), so brought in it grows there rather
    // than rising out of the picture; the wide screen's a little further out.
    FECameraSetupDesc orbit{"garage_cam_main"};
    orbit.mTilt = 105.0f;
    orbit.mDistance = 10.0f;
    orbit.mFocus[1] = 3.5f;
    orbit.mFocus[2] = -1.4f;
    FECameraSetupDesc wide = orbit;
    wide.mName = "garage_cam_main_ws";
    wide.mDistance = 10.25f;
    FECameraSetupDesc career{"garage_cam_career"};
    career.mHeading = 300.0f;
    AddFECameras(v,
                 {{"main_0_FeMainMenu", "garage_cam_main", true, 0.0f, 0.05f},
                  {"main_0_FeMainMenu_WS", "garage_cam_main_ws", true, 0.0f, 0.05f},
                  {"career_0_FeMainMenu", "garage_cam_career", true, 0.0f, 0.05f},
                  {"CarPosition_Main", "garage_cam_main", false, 0.0f, 0.0f}},
                 {orbit, wide, career}, true);
}

} // namespace kltools
