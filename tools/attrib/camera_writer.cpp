// The camera and ecar classes and collections of the sample vault.
#include "tools/attrib/camera_writer.h"
#include "tools/attrib/attrib_type_keys.h"
#include "tools/attrib/car_render_writer.h"

#include "tools/common/byte_writer.h"

#include <cmath>
#include <cstring>

namespace kltools {

namespace {

using Attrib::Gen::CameraLayout;

// Adds ten classes to the vault, the number kCameraAttribClassCount states, with their sample
// collections. AddSampleCameras drives it all: eight behaviour classes, then the camera class with
// one collection per PovSpec, then ecar, whose sample car refers to those views. A layout is
// either a struct copied by CameraBytes or, where it holds curves or in-place arrays, a run of
// words from a ByteWriter; other values go in as entries by key. TentCurve puts knot tables in the
// vault's data and notes where the layout points to them. Collections name each other by hashed
// string, so both sides must use the same constant.
constexpr uint32_t kDefault = stringhash32("default");

// Copies the items' memory as it stands, so T must be a plain record with the layout the reader
// expects. The count check keeps memcpy away from the null pointer an empty vector may give.
template <class T>
std::vector<uint8_t> CameraBytes(const T* items, size_t count) {
    std::vector<uint8_t> out(sizeof(T) * count);
    if (count) std::memcpy(out.data(), items, out.size());
    return out;
}

// A reaction that is the same at every speed.
CameraReactionRecord Constant(float value) { return {0, 0.0f, {value, value}, 0.0f, {value, value}}; }

// Packs the records into one array entry. The count is narrowed to 16 bits, so a list may hold at
// most 65535 records.
AttribEntrySpec Reactions(uint32_t key, const std::vector<CameraReactionRecord>& records) {
    return AttribEntrySpec::ArrayOf(key, stringhash32(Attrib::Gen::kCameraReactionType), sizeof(CameraReactionRecord),
                                    uint16_t(records.size()), CameraBytes(records.data(), records.size()));
}

// The same packing as Reactions for the other record type; the type key and the element size have
// to change together.
AttribEntrySpec RiredReactions(uint32_t key, const std::vector<CameraRiredReactionRecord>& records) {
    return AttribEntrySpec::ArrayOf(key, stringhash32(Attrib::Gen::kCameraRiredReactionType),
                                    sizeof(CameraRiredReactionRecord), uint16_t(records.size()),
                                    CameraBytes(records.data(), records.size()));
}

// A reference is 12 bytes: the class key, the collection's hashed name and a zero word. It holds
// keys only, so the target collection can be added to the vault later than the reference is built.
std::vector<uint8_t> CameraRefBytes(uint32_t classKey, const char* collection) {
    ByteWriter w;
    w.U32(classKey);
    w.U32(stringhash32(collection));
    w.U32(0);
    return w.Take();
}

// One row of the table in AddSampleCameras. Rows are filled by position, so a new field belongs at
// the end with a default, or the existing rows shift.
struct PovSpec {
    const char* mName;
    // The distance counts backwards from the car, so a negative one lies ahead: the bumper view's
    // -1.8 is 1.8 m forward.
    float mDistance, mHeight, mPitch, mFov;
    // With mHood and mSecondInside both false the view is an outside one, and CameraCollection
    // then gives it look-ahead and the four behaviour references.
    bool mHood, mSecondInside, mSnap;
    bool mVibration = false;
    bool mAccelPullBack = false; // the Position reaction also follows the longitudinal acceleration
    float mLateral = 0.0f;       // metres to the side (LateralOffset)
    float mYaw = 0.0f;           // degrees the look turns in (LookYaw); written only when not 0
};

// Turns a row into a camera collection. Blend times, damping and the direction figures come from
// kSampleChaseCamera for every view; the row supplies the offsets, angles and switches.
AttribCollectionSpec CameraCollection(const PovSpec& pov) {
    const SampleChaseCamera& c = kSampleChaseCamera;
    // Value-initialised, so a field not set below is zero in the vault.
    CameraLayout layout{};
    layout.UpBlend = c.mUpBlend;
    layout.Snap = pov.mSnap;
    layout.EyeBlend = c.mEyeBlend;
    layout.LookBlend = c.mLookBlend;
    layout.LookAhead = !pov.mHood && !pov.mSecondInside;
    layout.LateralOffset = pov.mLateral;
    layout.Hood = pov.mHood;
    layout.SecondInside = pov.mSecondInside;
    layout.FovBlend = c.mFovBlend;
    layout.VerticalDamping = c.mVerticalDamping;
    AttribCollectionSpec desc;
    desc.mKey = stringhash32(pov.mName);
    desc.mClass = Attrib::Gen::kCameraClass;
    desc.mParent = kDefault;
    desc.mLayout = CameraBytes(&layout, 1);
    using namespace Attrib::Gen::CameraKeys;
    desc.mEntries.push_back(Reactions(FOV, {Constant(pov.mFov)}));
    // The first record holds the fixed distance. With the pull-back a second one goes from 0 m at
    // input 0 to 1 m at input 20, beside the near view's fixed 5 m.
    std::vector<CameraReactionRecord> position = {Constant(pov.mDistance)};
    if (pov.mAccelPullBack)
        position.push_back({3, 0.0f, {0.0f, 0.0f}, c.mAccelInput, {c.mAccelPullBack, c.mAccelPullBack}});
    desc.mEntries.push_back(Reactions(POSITION, position));
    desc.mEntries.push_back(Reactions(HEIGHT, {Constant(pov.mHeight)}));
    desc.mEntries.push_back(Reactions(PITCH, {Constant(pov.mPitch)}));
    if (pov.mYaw != 0.0f) desc.mEntries.push_back(AttribEntrySpec::Float(LOOK_YAW, stringhash32("float"), pov.mYaw));
    // The record reads as two pairs of speed and value: 0 percent at 0 mph, 100 percent at 40 mph.
    desc.mEntries.push_back(RiredReactions(DIRECTION_LOCK, {{0.0f, 0.0f, c.mLockSpeed, 100.0f}}));
    // Both pairs carry the same 0.3 s, so the duration does not depend on speed.
    desc.mEntries.push_back(RiredReactions(DIRECTION_DURATION, {{0.0f, c.mDirectionBlend, 0.0f, c.mDirectionBlend}}));
    // Outside views only, which includes the drag staging view as well as the two chase views.
    if (!pov.mHood && !pov.mSecondInside) {
        desc.mEntries.push_back(AttribEntrySpec::Value(NOS, kRefType, CameraRefBytes(Attrib::Gen::kCameraNosClass, kSampleNos)));
        desc.mEntries.push_back(
            AttribEntrySpec::Value(BRAKING, kRefType, CameraRefBytes(Attrib::Gen::kCameraBrakingClass, kSampleBraking)));
        desc.mEntries.push_back(AttribEntrySpec::Value(
            GEAR_CHANGE, kRefType, CameraRefBytes(Attrib::Gen::kCameraGearChangeClass, kSampleGearChange)));
        desc.mEntries.push_back(
            AttribEntrySpec::Value(IMPACT, kRefType, CameraRefBytes(Attrib::Gen::kCameraImpactClass, kSampleImpact)));
    }
    if (pov.mVibration) {
        desc.mEntries.push_back(
            AttribEntrySpec::Value(VIBRATION, kRefType, CameraRefBytes(Attrib::Gen::kCameraVibrationClass, kSampleVibration)));
    }
    return desc;
}

// A tent curve (0 at both ends, peak half way) at the writer's end, its three
// tables' pointer slots recorded at base + 16, 24, 32.
constexpr float kTent[3] = {0.0f, 1.0f, 0.0f}, kFlat[3] = {1.0f, 1.0f, 1.0f};
void TentCurve(VaultWriter& v, ByteWriter& w, std::vector<std::pair<uint32_t, uint32_t>>& pointers, uint32_t base,
               float duration, float peak, const float (&knotsY)[3] = kTent) {
    static const float knotsX[3] = {0.0f, 0.5f, 1.0f}, knotsY2[3] = {0.0f, 0.0f, 0.0f};
    w.F32(0.0f);
    w.F32(duration); // the curve's x range end: the duration
    w.F32(0.0f);
    w.F32(peak);
    // Each header is a pointer slot, left zero here, followed by the knot count 3. A different
    // number of knots means changing this count along with the tables.
    for (int table = 0; table < 3; ++table) w.U32(0), w.U32(3); // flat second derivatives: straight segments
    w.U32(0); // loaded data owns the arrays
    // The ranges fill bytes 0 to 15, so the three slots follow at 16, 24 and 32. Each is paired
    // with the value AddData returns for its table: x, y, then second derivatives.
    pointers.push_back({base + 16, v.AddData(knotsX, sizeof knotsX)});
    pointers.push_back({base + 24, v.AddData(knotsY, sizeof(float) * 3)});
    pointers.push_back({base + 32, v.AddData(knotsY2, sizeof knotsY2)});
}

// A class read only by offset, with a default and one sample collection.
template <class Layout>
void AddBehaviorClass(VaultWriter& v, uint32_t classKey, const char* sampleName, const Layout& sample) {
    // The class gets no definitions, only a size taken from the struct, so the struct's field
    // offsets are the whole contract with the reader.
    AttribClassSpec c;
    c.mKey = classKey;
    c.mLayoutSize = sizeof(Layout);
    v.AddClass(c);
    AttribCollectionSpec fallback;
    fallback.mKey = kDefault;
    fallback.mClass = classKey;
    // resize fills the new bytes with zero, which leaves Enable at 0.
    fallback.mLayout.resize(sizeof(Layout)); // switched off
    v.AddCollection(fallback);
    AttribCollectionSpec desc;
    desc.mKey = stringhash32(sampleName);
    desc.mClass = classKey;
    desc.mParent = kDefault;
    desc.mLayout = CameraBytes(&sample, 1);
    v.AddCollection(desc);
}

} // namespace

// Gives other writers the tent form of TentCurve, which is local to this file; the knots stay at
// their default of 0, 1, 0.
void AppendTentCurve(VaultWriter& v, ByteWriter& w, std::vector<std::pair<uint32_t, uint32_t>>& pointers,
                     uint32_t base, float duration, float peak) {
    TentCurve(v, w, pointers, base, duration, peak);
}

// Within each block the class is added before its collections, and the curve tables before the
// collection whose layout points at them. A class added or removed here must be matched in
// kCameraAttribClassCount.
void AddSampleCameras(VaultWriter& v) {
    Attrib::Gen::CameraNosLayout nos{};
    nos.RampOut = kSampleNosFigures.mRampOut;
    nos.RampIn = kSampleNosFigures.mRampIn;
    nos.MinSpeed = kSampleNosFigures.mMinSpeed;
    nos.PullBack = kSampleNosFigures.mPullBack;
    nos.FovAdd = kSampleNosFigures.mFovAdd;
    // Needed because the struct starts zeroed: without it the sample would be switched off like
    // the default.
    nos.Enable = true;
    AddBehaviorClass(v, Attrib::Gen::kCameraNosClass, kSampleNos, nos);
    Attrib::Gen::CameraBrakingLayout braking{};
    braking.MinSpeed = kSampleBrakingFigures.mMinSpeed;
    braking.LookDrop = kSampleBrakingFigures.mLookDrop;
    braking.EyeRise = kSampleBrakingFigures.mEyeRise;
    braking.Enable = true;
    braking.Threshold = kSampleBrakingFigures.mThreshold;
    AddBehaviorClass(v, Attrib::Gen::kCameraBrakingClass, kSampleBraking, braking);

    // The gear change's curve: three knots, flat second derivatives (straight segments).
    const SampleGearChange& g = kSampleGearChangeFigures;
    AttribClassSpec gearClass;
    gearClass.mKey = Attrib::Gen::kCameraGearChangeClass;
    gearClass.mLayoutSize = sizeof(Attrib::Gen::CameraGearChangeLayout);
    v.AddClass(gearClass);
    AttribCollectionSpec gearDefault;
    gearDefault.mKey = kDefault;
    gearDefault.mClass = gearClass.mKey;
    gearDefault.mLayout.resize(sizeof(Attrib::Gen::CameraGearChangeLayout));
    v.AddCollection(gearDefault);
    ByteWriter w;
    AttribCollectionSpec gear;
    // Must come first in the writer, since its base is 0. The words after it then fall at 0x2C
    // (zero), 0x30 (fade-out speed) and 0x34 (enabled).
    TentCurve(v, w, gear.mLayoutPointers, 0, g.mDuration, g.mPeak);
    w.U32(0);
    w.F32(g.mFadeOutSpeed);
    w.U32(1); // enabled
    gear.mKey = stringhash32(kSampleGearChange);
    gear.mClass = gearClass.mKey;
    gear.mParent = kDefault;
    gear.mLayout = w.Take();
    v.AddCollection(gear);

    const SampleImpact& im = kSampleImpactFigures;
    AttribClassSpec impactClass;
    impactClass.mKey = Attrib::Gen::kCameraImpactClass;
    impactClass.mLayoutSize = sizeof(Attrib::Gen::CameraImpactLayout);
    v.AddClass(impactClass);
    AttribCollectionSpec impactDefault;
    impactDefault.mKey = kDefault;
    impactDefault.mClass = impactClass.mKey;
    impactDefault.mLayout.resize(sizeof(Attrib::Gen::CameraImpactLayout));
    v.AddCollection(impactDefault);
    ByteWriter iw;
    AttribCollectionSpec impact;
    TentCurve(v, iw, impact.mLayoutPointers, 0, im.mSideDuration, im.mSidePeak);
    // The second curve starts right behind the first one's 0x2C bytes. Together they end at 0x58,
    // so the minimum speed lies at 0x5C, the enable word at 0x60 and the threshold at 0x64.
    TentCurve(v, iw, impact.mLayoutPointers, 0x2C, im.mUpDuration, im.mUpPeak);
    iw.U32(0);
    iw.F32(im.mMinSpeed);
    iw.U32(1); // enabled
    iw.F32(im.mThreshold);
    impact.mKey = stringhash32(kSampleImpact);
    impact.mClass = impactClass.mKey;
    impact.mParent = kDefault;
    impact.mLayout = iw.Take();
    v.AddCollection(impact);

    // The vibration: flat curves (the same at every speed), switched on.
    const SampleVibration& vb = kSampleVibrationFigures;
    AttribClassSpec vibrationClass;
    vibrationClass.mKey = Attrib::Gen::kCameraVibrationClass;
    vibrationClass.mLayoutSize = sizeof(Attrib::Gen::CameraVibrationLayout);
    v.AddClass(vibrationClass);
    AttribCollectionSpec vibrationDefault;
    vibrationDefault.mKey = kDefault;
    vibrationDefault.mClass = vibrationClass.mKey;
    vibrationDefault.mLayout.resize(sizeof(Attrib::Gen::CameraVibrationLayout));
    v.AddCollection(vibrationDefault);
    ByteWriter vw;
    AttribCollectionSpec vibration;
    // The order is the order of the curves in the layout: amplitude before frequency for terrain,
    // speed and noise in turn.
    const float flats[6] = {vb.mTerrainAmplitude, vb.mTerrainFrequency, vb.mSpeedAmplitude,
                            vb.mSpeedFrequency,   vb.mNoiseAmplitude,   vb.mNoiseFrequency};
    // The curves are back to back, at 0, 0x2C, 0x58 and so on up to 0xDC, and end at 0x108. With
    // every y knot at 1 the curve stays at its peak value over the whole range of 0 to 200.
    for (int i = 0; i < 6; ++i) TentCurve(v, vw, vibration.mLayoutPointers, uint32_t(i * 0x2C), 200.0f, flats[i], kFlat);
    vw.U32(0);
    // The array is stored in the layout itself, not in the vault's data, so it needs no pointer
    // slot. Its two elements are 4 bytes each.
    vw.Raw(ArrayBytes(0, 4, 2, FloatBytes({vb.mDamage[0], vb.mDamage[1]})));
    vw.F32(vb.mAmplitudeScale);
    vw.F32(vb.mRevLimitAmplitude);
    vw.F32(vb.mRevLimitFrequency);
    vw.F32(vb.mNosAmplitude);
    vw.F32(vb.mNosFrequency);
    vw.U32(1); // enabled
    vw.U32(0);
    // The braking and acceleration figures come after the enable word, apart from the other
    // amplitudes. The fields are placed by order alone, so moving one of these calls moves every
    // value behind it.
    vw.F32(vb.mBrakingAmplitude);
    vw.F32(vb.mBrakingFrequency);
    vw.F32(vb.mAccelAmplitude);
    vw.F32(vb.mAccelFrequency);
    vibration.mKey = stringhash32(kSampleVibration);
    vibration.mClass = vibrationClass.mKey;
    vibration.mParent = kDefault;
    vibration.mLayout = vw.Take();
    v.AddCollection(vibration);

    AttribClassSpec dodgeClass;
    dodgeClass.mKey = Attrib::Gen::kCameraDodgeClass;
    dodgeClass.mLayoutSize = sizeof(Attrib::Gen::CameraDodgeLayout);
    v.AddClass(dodgeClass);
    Attrib::Gen::CameraDodgeLayout dodge{};
    // Here the default itself is switched on, unlike those of the classes above, because it is the
    // only collection the behaviour reads.
    dodge.Enable = true;
    dodge.ClosingStart = kSampleDodgeFigures.mClosingStart;
    dodge.ClosingFull = kSampleDodgeFigures.mClosingFull;
    dodge.MinDistance = kSampleDodgeFigures.mMinDistance;
    dodge.MaxDistance = kSampleDodgeFigures.mMaxDistance;
    dodge.FullDistance = kSampleDodgeFigures.mFullDistance;
    AttribCollectionSpec dodgeDefault;
    dodgeDefault.mKey = kDefault;
    dodgeDefault.mClass = dodgeClass.mKey;
    dodgeDefault.mLayout = CameraBytes(&dodge, 1);
    v.AddCollection(dodgeDefault);

    // The drift swing: six in-place arrays of two floats, element 0 used.
    const SampleDrift& dr = kSampleDriftFigures;
    AttribClassSpec driftClass;
    driftClass.mKey = Attrib::Gen::kCameraDriftClass;
    driftClass.mLayoutSize = sizeof(Attrib::Gen::CameraDriftLayout);
    v.AddClass(driftClass);
    ByteWriter dw;
    // The list is in layout order. Every figure becomes a two-element array with 0 as its second
    // element, so mStart is stored as {20, 0}.
    for (float first : {dr.mStart, dr.mFull, dr.mTimeAhead, dr.mMinAhead, dr.mBlend, dr.mComponent})
        dw.Raw(ArrayBytes(0, 4, 2, FloatBytes({first, 0.0f})));
    dw.U32(0);
    dw.F32(dr.mHeight);
    dw.U32(1); // enabled
    AttribCollectionSpec driftDefault;
    driftDefault.mKey = kDefault;
    driftDefault.mClass = driftClass.mKey;
    driftDefault.mLayout = dw.Take();
    v.AddCollection(driftDefault);

    // The corner look-ahead: attributes by key, no layout.
    const SampleCorner& co = kSampleCornerFigures;
    // mLayoutSize is left alone, as every figure of this class is an entry found by its key.
    AttribClassSpec cornerClass;
    cornerClass.mKey = Attrib::Gen::kCameraCornerClass;
    v.AddClass(cornerClass);
    AttribCollectionSpec cornerDefault;
    cornerDefault.mKey = kDefault;
    cornerDefault.mClass = cornerClass.mKey;
    {
        namespace K = Attrib::Gen::CornerKeys;
        const uint32_t floatType = stringhash32("float");
        cornerDefault.mEntries.push_back(AttribEntrySpec::ArrayOf(
            K::DISTANCES, floatType, 4, 4,
            FloatBytes({co.mDistances[0], co.mDistances[1], co.mDistances[2], co.mDistances[3]})));
        // Keys and values are paired here so that one loop can add them; the order has no bearing
        // on the lookup by key.
        const std::pair<uint32_t, float> scalars[] = {
            {K::SPEED_MIN, co.mSpeedMin},         {K::SPEED_MAX, co.mSpeedMax},
            {K::ANGLE_START, co.mAngleStart},     {K::ANGLE_FULL, co.mAngleFull},
            {K::YAW_SPEED_START, co.mYawSpeedStart}, {K::YAW_SPEED_FULL, co.mYawSpeedFull},
            {K::MAX_YAW, co.mMaxYaw},             {K::YAW_STIFFNESS, co.mStiffness},
            {K::MAX_YAW_RATE, co.mMaxYawRate}};
        for (const auto& [key, value] : scalars) cornerDefault.mEntries.push_back(AttribEntrySpec::Float(key, floatType, value));
    }
    v.AddCollection(cornerDefault);

    AttribClassSpec camera;
    camera.mKey = Attrib::Gen::kCameraClass;
    // The definitions come from the shared field table, so a field's name, type, offset and size
    // are not repeated here. Only layout fields are defined; FOV, POSITION and the other keyed
    // attributes get no definition.
    for (const Attrib::Gen::CameraLayoutField& f : Attrib::Gen::kCameraLayoutFields) {
        Attrib::Definition d{};
        d.mKey = stringhash32(f.mName);
        d.mType = stringhash32(f.mType);
        d.mOffset = f.mOffset;
        d.mSize = f.mSize;
        // Marks the value as stored in the layout at mOffset, as opposed to an entry by key.
        d.mFlags = Attrib::kDefInLayout;
        camera.mDefinitions.push_back(d);
    }
    camera.mLayoutSize = sizeof(CameraLayout);
    v.AddClass(camera);

    // The default: zero blend times and no reactions.
    AttribCollectionSpec fallback;
    fallback.mKey = kDefault;
    fallback.mClass = camera.mKey;
    fallback.mLayout.resize(sizeof(CameraLayout));
    v.AddCollection(fallback);

    const SampleChaseCamera& c = kSampleChaseCamera;
    // The staging row works out its yaw from the offsets it also uses, turning radians into
    // degrees: atan(1.6 / 4.5) is about 19.57 degrees. Changing either offset therefore keeps the
    // view aimed at the car's centre line.
    const SampleDragStagingCamera& ds = kSampleDragStagingFigures;
    const PovSpec povs[] = {
        {kSampleBumperCamera, -1.8f, 0.6f, 0.0f, 80.0f, false, true, true},
        {kSampleHoodCamera, -0.4f, 1.2f, 2.0f, 78.0f, true, false, true},
        {kSampleCloseCamera, c.mDistance, c.mHeight, c.mPitch, c.mFov, false, false, false, false, true},
        {kSampleFarCamera, 8.0f, 2.6f, 6.0f, 70.0f, false, false, false, true},
        // Cut to, not blended into: the staging view starts where it belongs.
        {kSampleDragStagingCamera, ds.mDistance, ds.mHeight, ds.mPitch, ds.mFov, false, false, true, false, false,
         ds.mLateral, float(std::atan(ds.mLateral / ds.mDistance) * 57.29577951308232)},
    };
    // The collections take their keys from the row names, the same constants the ecar references
    // below are hashed from.
    for (const PovSpec& p : povs) v.AddCollection(CameraCollection(p));

    AttribClassSpec ecar;
    ecar.mKey = Attrib::Gen::kECarClass;
    Attrib::Definition hood{};
    hood.mKey = stringhash32("HoodCamera");
    hood.mType = kRefType;
    hood.mOffset = 0;
    // The one definition spans the whole layout: HoodCamera is all that ECarLayout holds.
    hood.mSize = sizeof(Attrib::Gen::ECarLayout);
    hood.mFlags = Attrib::kDefInLayout;
    ecar.mDefinitions.push_back(hood);
    ecar.mLayoutSize = sizeof(Attrib::Gen::ECarLayout);
    // Has to run before AddClass, so that the class goes into the vault with the renderer's
    // attributes among its definitions.
    AddECarRenderDefinitions(ecar); // the car renderer's attributes share the class
    v.AddClass(ecar);

    AttribCollectionSpec ecarDefault;
    ecarDefault.mKey = kDefault;
    ecarDefault.mClass = ecar.mKey;
    ecarDefault.mLayout.resize(sizeof(Attrib::Gen::ECarLayout));
    v.AddCollection(ecarDefault);

    AttribCollectionSpec car;
    car.mKey = stringhash32(kSampleECarName);
    car.mClass = ecar.mKey;
    car.mParent = kDefault;
    // The hood view is the layout itself, a bare 12-byte reference; the other views are entries by
    // key.
    car.mLayout = CameraRefBytes(Attrib::Gen::kCameraClass, kSampleHoodCamera);
    using namespace Attrib::Gen::ECarKeys;
    car.mEntries.push_back(AttribEntrySpec::Value(POV_BUMPER, kRefType, CameraRefBytes(Attrib::Gen::kCameraClass, kSampleBumperCamera)));
    car.mEntries.push_back(AttribEntrySpec::Value(POV_OUTSIDE_CLOSE, kRefType, CameraRefBytes(Attrib::Gen::kCameraClass, kSampleCloseCamera)));
    car.mEntries.push_back(AttribEntrySpec::Value(POV_OUTSIDE_FAR, kRefType, CameraRefBytes(Attrib::Gen::kCameraClass, kSampleFarCamera)));
    // Without a staging view the drag race's staging would take the empty
    // default camera: its eye on the car's centre, looking nowhere.
    for (uint32_t key : {POV_5, POV_5_SPLIT})
        car.mEntries.push_back(AttribEntrySpec::Value(key, kRefType, CameraRefBytes(Attrib::Gen::kCameraClass, kSampleDragStagingCamera)));
    // Adds the render values to the same collection, so it comes before AddCollection. The
    // matching definitions were added to the class above.
    AddECarRenderEntries(car, SampleECarRender());
    v.AddCollection(car);
}

} // namespace kltools
