/*
 * Builds the camera collections of the garage and the customisation lists and hands them to a
 * VaultWriter. Camera set-ups, and the screens that refer to them, become collections of one
 * class, each with a 60-byte layout and a few attributes beside it. The customisation arrays point
 * into that class by class key and camera key. Every such link is a hash of the camera's name made
 * by FeCameraKey, so a link holds only while both sides spell the name alike, apart from case. The
 * sample functions fill in the descriptions and pass them through the same general functions.
 */
#include "tools/attrib/fe_cameras_writer.h"

#include <cctype>
#include <cstddef>
#include <cstring>

namespace kltools {

namespace {
constexpr uint32_t kFeCameraFloatType = stringhash32("float");
constexpr uint32_t kFeCameraByteType = stringhash32("u8");
constexpr uint32_t kFeCameraLayoutSize = 60;

// Lower-cases its own copy before hashing, so "main_0_FeMainMenu" and "main_0_femainmenu" give the
// same key. The cast to unsigned char is needed because tolower is undefined for negative values
// other than EOF.
uint32_t FeCameraKey(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return stringhash32(s.c_str());
}
std::vector<uint8_t> FeCameraFloat(float f) {
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &f, 4);
    return b;
}
// Copies four raw bytes whatever the value's type, so it serves floats, ints and keys alike. There
// is no bounds check: the caller must size the vector to at least at + 4 beforehand.
void PutFeCameraWord(std::vector<uint8_t>& layout, size_t at, const void* value) { std::memcpy(layout.data() + at, value, 4); }
} // namespace

void AddFECameras(VaultWriter& v, const std::vector<FEScreenCameraDesc>& screens,
                  const std::vector<FECameraSetupDesc>& cameras, bool defaultCollection) {
    AttribClassSpec c;
    c.mKey = kFECamerasClass;
    c.mLayoutSize = kFeCameraLayoutSize;
    // The extra one leaves room for the "default" collection and is counted even when that is not
    // written. Fewer than 4 gives 4 slots, otherwise twice the count: the sample's 7 screens and 8
    // cameras make 16, so 32 slots.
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
        // The reference takes two words, the class key at 0 and the camera's key at 4. The rest of
        // a screen's layout stays zero, as its own figures go in the entries below.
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
        // A set-up's layout opens with the reference a screen set-up keeps; a
        // camera set-up names itself there, so the keys the part, paint and
        // vinyl screens hold frame the car as screen set-ups without free
        // camera, orbit or turntable.
        PutFeCameraWord(r.mLayout, 0, &c.mKey);
        PutFeCameraWord(r.mLayout, 4, &r.mKey);
        // The offsets are those noted beside the fields of FECameraSetupDesc. Words 8 and 52 are
        // not written and keep the zero from the assign above.
        PutFeCameraWord(r.mLayout, 12, &cam.mDutch);
        PutFeCameraWord(r.mLayout, 16, &cam.mOscillations);
        PutFeCameraWord(r.mLayout, 20, &cam.mTilt);
        PutFeCameraWord(r.mLayout, 24, &cam.mDistance);
        PutFeCameraWord(r.mLayout, 28, &cam.mHeading);
        // The focus is stored back to front, z at 32, y at 36 and x at 40. The default focus {0,
        // 0, 0.5} therefore puts 0.5 at offset 32.
        PutFeCameraWord(r.mLayout, 40, &cam.mFocus[0]);
        PutFeCameraWord(r.mLayout, 36, &cam.mFocus[1]);
        PutFeCameraWord(r.mLayout, 32, &cam.mFocus[2]);
        PutFeCameraWord(r.mLayout, 44, &cam.mFieldOfView);
        PutFeCameraWord(r.mLayout, 48, &cam.mDamping);
        PutFeCameraWord(r.mLayout, 56, &cam.mDuration);
        // These two have no place in the layout and are written as attributes of their own.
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
    // Only what differs from the defaults of FECameraSetupDesc is set here and below; this one
    // keeps heading 30 and field of view 50, for instance.
    orbit.mTilt = 105.0f;
    orbit.mDistance = 10.0f;
    orbit.mFocus[1] = 3.5f;
    orbit.mFocus[2] = -1.4f;
    // Copied once the figures above are set, so it shares the tilt of 105 and the focus. Only the
    // name and the distance, 10.25 against 10, differ.
    FECameraSetupDesc wide = orbit;
    wide.mName = "garage_cam_main_ws";
    wide.mDistance = 10.25f;
    FECameraSetupDesc career{"garage_cam_career"};
    career.mHeading = 300.0f;
    // The part lists' framings: in close at the car's front, its rear, its
    // wheels, its cabin and under its hood.
    FECameraSetupDesc front{kSampleFrontCamera};
    front.mHeading = 20.0f, front.mDistance = 5.0f, front.mTilt = 100.0f;
    FECameraSetupDesc rear{kSampleRearCamera};
    rear.mHeading = 200.0f, rear.mDistance = 5.0f, rear.mTilt = 100.0f;
    FECameraSetupDesc side{kSampleSideCamera};
    side.mHeading = 90.0f, side.mDistance = 5.5f, side.mTilt = 92.0f;
    FECameraSetupDesc wheels{"garage_cam_part_wheels"};
    wheels.mHeading = 60.0f, wheels.mDistance = 6.0f, wheels.mTilt = 90.0f;
    FECameraSetupDesc cabin{"garage_cam_part_cabin"};
    cabin.mHeading = 120.0f, cabin.mDistance = 4.0f, cabin.mTilt = 110.0f;
    // Each screen names a camera from the second list. The wheels and cabin cameras have no screen
    // here; they are reached by their own names, which works because a camera's layout refers to
    // itself.
    AddFECameras(v,
                 {{"main_0_FeMainMenu", "garage_cam_main", true, 0.0f, 0.05f},
                  {"main_0_FeMainMenu_WS", "garage_cam_main_ws", true, 0.0f, 0.05f},
                  {"career_0_FeMainMenu", "garage_cam_career", true, 0.0f, 0.05f},
                  {"CarPosition_Main", "garage_cam_main", false, 0.0f, 0.0f},
                  {kSampleFrontZones, kSampleFrontCamera, false, 0.0f, 0.05f},
                  {kSampleRearZones, kSampleRearCamera, false, 0.0f, 0.05f},
                  {kSampleSideZones, kSampleSideCamera, false, 0.0f, 0.05f}},
                 {orbit, wide, career, front, rear, side, wheels, cabin}, true);
}

namespace {
void AddVinylCustomization(AttribCollectionSpec& c, const VinylCustomizationDesc& d) {
    using namespace VinylCustomizationKeys;
    // The price is copied as a four-byte integer; the hold time and angles go through the float
    // helper.
    std::vector<uint8_t> price(4);
    std::memcpy(price.data(), &d.mLayerPrice, 4);
    c.mEntries.push_back(AttribEntrySpec::Value(kLayerPrice, stringhash32(kIntTypeName), price));
    c.mEntries.push_back(AttribEntrySpec::Value(kHoldTime, kFeCameraFloatType, FeCameraFloat(d.mHoldTime)));
    for (int i = 0; i < 4; ++i)
        c.mEntries.push_back(AttribEntrySpec::Value(kAngleKeys[i], kFeCameraFloatType, FeCameraFloat(d.mAngles[i])));
    // Builds one array attribute from pairs of region hash and camera name. Both the region list
    // and the single full body camera use it, so the two share one element format.
    auto cameras = [](uint32_t key, const std::vector<std::pair<uint32_t, std::string>>& list) {
        std::vector<uint8_t> elements(sizeof(VinylRegionCameraEntry) * list.size(), 0);
        for (size_t i = 0; i < list.size(); ++i) {
            const uint32_t camera = FeCameraKey(list[i].second);
            const size_t at = sizeof(VinylRegionCameraEntry) * i;
            PutFeCameraWord(elements, at + offsetof(VinylRegionCameraEntry, mRegionNameHash), &list[i].first);
            PutFeCameraWord(elements, at + offsetof(VinylRegionCameraEntry, mCameraClass), &kFECamerasClass);
            PutFeCameraWord(elements, at + offsetof(VinylRegionCameraEntry, mCameraKey), &camera);
        }
        AttribEntrySpec e = AttribEntrySpec::Value(
            key, stringhash32(kRegionEntryTypeName),
            ArrayBytes(0, sizeof(VinylRegionCameraEntry), uint16_t(list.size()), elements));
        // Value takes the bytes as given, so the flag that marks them as an array has to be set by
        // hand.
        e.mFlags = Attrib::kEntryArray;
        return e;
    };
    c.mEntries.push_back(cameras(kRegionCameras, d.mRegionCameras));
    // The full body camera is an array of one element with region hash 0. An empty name writes no
    // attribute, while the region array above is written even when its list is empty.
    if (!d.mFullBodyCamera.empty()) c.mEntries.push_back(cameras(kFullBodyCamera, {{0u, d.mFullBodyCamera}}));
}
} // namespace

// The hold time and the angle limits are left at the defaults, 3 and 45, 135, 225 and 315.
VinylCustomizationDesc SampleVinylCustomization() {
    VinylCustomizationDesc d;
    d.mLayerPrice = 150;
    d.mRegionCameras = {{bStringHash("REGION_HOOD"), "garage_cam_part_front"},
                        {bStringHash("REGION_DOOR_LEFT"), "garage_cam_part_side"},
                        {bStringHash("REGION_DOOR_RIGHT"), "garage_cam_part_side"}};
    d.mFullBodyCamera = "garage_cam_part_side";
    return d;
}

namespace {
// One array of camera elements: the array, then the slot names; the writer links each element's name.
AttribEntrySpec FeCameraArray(uint32_t arrayKey, const std::vector<PartCameraDesc>& cameras) {
    // The narrowed count sizes the buffer and bounds both loops, so the elements and the stored
    // count agree.
    const uint16_t n = uint16_t(cameras.size());
    std::vector<uint8_t> elements(sizeof(PartCameraEntry) * n, 0);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t key = FeCameraKey(cameras[i].mCamera);
        PutFeCameraWord(elements, sizeof(PartCameraEntry) * i + offsetof(PartCameraEntry, mCameraClass), &kFECamerasClass);
        PutFeCameraWord(elements, sizeof(PartCameraEntry) * i + offsetof(PartCameraEntry, mCameraKey), &key);
    }
    std::vector<uint8_t> bytes = ArrayBytes(0, sizeof(PartCameraEntry), n, elements);
    // The size of what ArrayBytes puts before the elements, found by subtraction. It must be taken
    // before the names are appended, since they make the buffer grow.
    const uint32_t header = uint32_t(bytes.size() - elements.size());
    AttribEntrySpec e = AttribEntrySpec::Value(arrayKey, stringhash32(PartCameraKeys::kEntryTypeName), {});
    for (size_t i = 0; i < n; ++i) {
        // Each pair holds the offset of the element's name field and the offset of the name
        // itself. The name's offset is the buffer's size at this moment, so the pair has to be
        // recorded before the name is appended. "HOOD" takes 5 bytes with its zero, so the next
        // name starts 5 further on.
        e.mPointers.push_back({uint32_t(header + sizeof(PartCameraEntry) * i + offsetof(PartCameraEntry, mSlotName)),
                               uint32_t(bytes.size())});
        bytes.insert(bytes.end(), cameras[i].mSlotName.begin(), cameras[i].mSlotName.end());
        bytes.push_back(0);
    }
    // The entry was made with no bytes and gets them only now, when all the names are in.
    e.mBytes = std::move(bytes);
    e.mFlags = Attrib::kEntryArray;
    return e;
}
} // namespace

void AddCustomizationPartCameras(VaultWriter& v, const std::vector<PartCameraDesc>& cameras,
                                 const std::vector<PartCameraDesc>& paintCameras, SculptStepsDesc steps,
                                 const VinylCustomizationDesc* vinyl) {
    AttribCollectionSpec c;
    c.mKey = PartCameraKeys::kCustomization;
    c.mClass = PartCameraKeys::kFrontEndClass;
    c.mEntries.push_back(FeCameraArray(PartCameraKeys::kPartCamera, cameras));
    // An empty paint list leaves the attribute out, whereas the part camera array is always
    // written.
    if (!paintCameras.empty()) c.mEntries.push_back(FeCameraArray(PartCameraKeys::kPaintCamera, paintCameras));
    // The sculpt screen reads the two steps by their keys alone.
    const std::pair<uint32_t, int16_t> stepEntries[2] = {{0x2120C056u, steps.mHeld}, {0x863A8D57u, steps.mTap}};
    // Going through uint16_t keeps a negative step from spreading its sign into the upper half of
    // the word: -1 becomes 0x0000FFFF. A step of 0 writes no attribute, and the sample's 10 and 5
    // write both.
    for (const auto& [key, value] : stepEntries)
        if (value != 0) c.mEntries.push_back(AttribEntrySpec::Inline(key, stringhash32("int16"), uint16_t(value)));
    // Null means no vinyl attributes. The figures are copied into the entries, so the description
    // need only last for this call.
    if (vinyl) AddVinylCustomization(c, *vinyl);
    v.AddCollection(c);
}

void AddSampleCustomizationPartCameras(VaultWriter& v) {
    const VinylCustomizationDesc vinyl = SampleVinylCustomization();
    AddCustomizationPartCameras(v, {{"ENGINE_PACKAGE", "garage_cam_part_front"},
                                    {"DRIVETRAIN_PACKAGE", "garage_cam_part_side"},
                                    {"FORCED_INDUCTION_PACKAGE", "garage_cam_part_front"},
                                    {"SUSPENSION_PACKAGE", "garage_cam_part_wheels"},
                                    {"BRAKE_ROTOR_FRONT", "garage_cam_part_wheels"},
                                    {"TIRE_PACKAGE", "garage_cam_part_wheels"},
                                    {"NITROUS_PACKAGE", "garage_cam_part_rear"},
                                    {"BODY", "garage_cam_part_side"},
                                    {"HOOD", "garage_cam_part_front"},
                                    {"SPOILER", "garage_cam_part_rear"},
                                    {"ROOFSCOOP", "garage_cam_part_front"},
                                    {"WHEEL_FRONT", "garage_cam_part_wheels"},
                                    {"WHEEL_REAR", "garage_cam_part_wheels"},
                                    {PartCameraKeys::kAllWheels, "garage_cam_part_side"},
                                    {"EXHAUST", "garage_cam_part_rear"},
                                    {"ROLL_CAGE", "garage_cam_part_cabin"},
                                    {"SEAT_LEFT", "garage_cam_part_cabin"}},
                                   // The paint screen frames each painted area; the spokes together from the side.
                                   {{"BODY_PAINT_SWATCH", "garage_cam_part_side"},
                                    {"HOOD_PAINT_SWATCH", "garage_cam_part_front"},
                                    {"SPOILER_PAINT_SWATCH", "garage_cam_part_rear"},
                                    {"BUMPER_FRONT_PAINT_SWATCH", "garage_cam_part_front"},
                                    {"BUMPER_REAR_PAINT_SWATCH", "garage_cam_part_rear"},
                                    {"SKIRT_PAINT_SWATCH", "garage_cam_part_side"},
                                    {"WHEEL_SPOKE_FRONT_PAINT_SWATCH", "garage_cam_part_wheels"},
                                    {"WHEEL_SPOKE_REAR_PAINT_SWATCH", "garage_cam_part_wheels"},
                                    {PartCameraKeys::kAllSpokesPaint, "garage_cam_part_side"},
                                    {"WINDOW_TINT_SWATCH", "garage_cam_part_side"}},
                                   kSampleSculptSteps, &vinyl);
}

} // namespace kltools
