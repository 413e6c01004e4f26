// The vinyl placement screen: its step table, the camera quadrant, the tools,
// the mirror and the timed return to full-quality drawing.
#include "fe/garage/vinyl_transform.h"

#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_object_api.h"
#include "fe/garage/garage_main.h"
#include "fe/garage/vinyl_colour_chooser.h"
#include "fe/garage/vinyl_commands.h"
#include "fe/garage/vinyl_part.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/fe_state_manager.h"
#include "foundation/base/name_hash.h"
#include "sim/iface/photo_camera.h"

// Turns pad presses into placement steps for one vinyl part. A press looks up its step in a table
// by camera quadrant, tool and direction, so the same button can give a different step once the
// garage camera has orbited; the triggers change the tool. Each move puts the part into fast mode,
// and the update message takes it out again when input has rested longer than the hold time.
// SetupForLayer has to supply the part first, since direction presses change nothing without one.
FeVinylTransform* FeVinylTransform::sInstance = nullptr;

namespace {

// Packs the type into the top four bits and the step into the next four. A step of -1 is kept as
// 0xF, so type 5 with step -1 becomes 0x5F000000.
constexpr u32 VinylTransformStep(int type, int step) { return (u32(type) & 0xFu) << 28 | (u32(step) & 0xFu) << 24; }

// One tool's four directions: up, down, left, right.
struct VinylToolSteps {
    u32 mSteps[4];
};
constexpr VinylToolSteps VinylSteps(int t0, int s0, int t1, int s1, int t2, int s2, int t3, int s3) {
    return {{VinylTransformStep(t0, s0), VinylTransformStep(t1, s1), VinylTransformStep(t2, s2), VinylTransformStep(t3, s3)}};
}
// The quadrant decides which type a direction drives and with which sign: up is step 1 of type 0
// in quadrant 0, but step 1 of type 1 in quadrant 4.
constexpr VinylToolSteps kVinylMoveQ0 = VinylSteps(0, 1, 0, -1, 1, -1, 1, 1), kVinylMoveQ1 = VinylSteps(0, -1, 0, 1, 1, 1, 1, -1),
                    kVinylMoveQ3 = VinylSteps(1, -1, 1, 1, 0, -1, 0, 1), kVinylMoveQ4 = VinylSteps(1, 1, 1, -1, 0, 1, 0, -1);
constexpr VinylToolSteps kVinylScaleQ0 = VinylSteps(5, 1, 5, -1, 6, -1, 6, 1), kVinylScaleQ3 = VinylSteps(6, 1, 6, -1, 5, -1, 5, 1);
// Up and left share a step, as do down and right. One set serves all quadrants, so rotation does
// not depend on the camera.
constexpr VinylToolSteps kVinylRotateSteps = VinylSteps(2, -1, 2, 1, 2, -1, 2, 1);
constexpr VinylToolSteps kVinylSkewQ0 = VinylSteps(4, -1, 4, 1, 3, 1, 3, -1), kVinylSkewQ2 = VinylSteps(3, -1, 3, 1, 4, 0, 4, 0),
                    kVinylSkewQ3 = VinylSteps(3, 1, 3, -1, 4, -1, 4, 1);

// Tool highlight objects, three per tool.
constexpr u32 kToolObjects[FeVinylTransform::kNumTools][3] = {{0x700CCDB9u, 0x2A34D81Bu, 0x6AEEBC0Cu},
                                                               {0xC3EB496Au, 0xD76A21ACu, 0xDDE0661Du},
                                                               {0xE3F1D2B1u, 0x92911E13u, 0x936D3E04u},
                                                               {0x874EF2BCu, 0x5974E8BEu, 0x673C662Fu}};

int VinylTransformNowTicks() { return gFEManagerCalls.mRealTimer ? gFEManagerCalls.mRealTimer() : 0; }

} // namespace

namespace {
constexpr FeVinylTransform::QuadrantSteps VinylQuadrant(const VinylToolSteps& move, const VinylToolSteps& scale, const VinylToolSteps& skew) {
    FeVinylTransform::QuadrantSteps q{};
    // This order defines the tool numbers: move 0, scale 1, rotate 2, skew 3. kToolObjects has to
    // follow it, and skew must stay last because SetupForLayer drops the last tool for
    // non-deformable parts.
    const VinylToolSteps* tools[FeVinylTransform::kNumTools] = {&move, &scale, &kVinylRotateSteps, &skew};
    for (int t = 0; t < FeVinylTransform::kNumTools; ++t)
        for (int d = 0; d < FeVinylTransform::kNumDirections; ++d) q.mTools[t][d] = tools[t]->mSteps[d];
    return q;
}
} // namespace

// Rows are indexed by the value QuadrantOf returns, so the two must change together.
const FeVinylTransform::QuadrantSteps FeVinylTransform::stateTable[kNumQuadrants] = {
    VinylQuadrant(kVinylMoveQ0, kVinylScaleQ0, kVinylSkewQ0), VinylQuadrant(kVinylMoveQ1, kVinylScaleQ0, kVinylSkewQ0), VinylQuadrant(kVinylMoveQ1, kVinylScaleQ0, kVinylSkewQ2),
    VinylQuadrant(kVinylMoveQ3, kVinylScaleQ3, kVinylSkewQ3), VinylQuadrant(kVinylMoveQ4, kVinylScaleQ3, kVinylSkewQ3),
};

FeVinylTransform::FeVinylTransform(ScreenConstructorData* data) : MenuScreen(data) {
    sInstance = this;
    mGarage = FeGarageMain::spInstance;
    LoadHoldValue();
    // Needed before Setup, which works out the first quadrant from these angles.
    LoadCameraAngles();
    mLastMoveTime = 0;
    Setup();
    VinylScreens::Queue(mPackageName, bStringHash("ISWII"));
}

// Undoes the camera settings made in Setup, provided the garage remembered at construction is
// still the current one; otherwise mGarage may point at one that is gone.
FeVinylTransform::~FeVinylTransform() {
    // The colour chooser, when it is already up again, has the camera as it wants it.
    if (mGarage && mGarage == FeGarageMain::spInstance && FeVinylColourChooser::sInstance == nullptr) {
        mGarage->mFreeCamera = false;
        mGarage->mZoomAllowed = true;
    }
    if (sInstance == this) sInstance = nullptr;
}

void FeVinylTransform::Setup() {
    VinylScreens::SetText(mPackageName, 0xA08E01D7u, 0xEB1E6E98u);
    if (mGarage) {
        mGarage->mZoomAllowed = false;
        mGarage->mFreeCamera = true;
    }
    UpdateCameraState();
}

void FeVinylTransform::LoadHoldValue() { VinylCustomization::HoldTime(mHoldTime); }
void FeVinylTransform::LoadCameraAngles() { VinylCustomization::Angles(mAngles); }

void FeVinylTransform::OnAttributeChange(const Attrib::Collection*, u32 key) {
    if (key == VinylCustomization::kHoldTime) {
        LoadHoldValue();
        return;
    }
    for (u32 k : VinylCustomization::kAngleKeys)
        if (k == key) LoadCameraAngles();
}

int FeVinylTransform::QuadrantOf(float theta, const float a[4]) {
    if (theta < a[1]) return 3;
    if (theta < a[2]) return 0;
    if (theta < a[3]) return 4;
    if (theta < a[0]) return 1;
    return 3;
}

// The hook's angle takes precedence over the garage camera's; with neither, the angle counts as 0.
void FeVinylTransform::UpdateCameraState() {
    float theta = 0.0f;
    if (gVinylScreenCalls.mCameraAngle) theta = gVinylScreenCalls.mCameraAngle();
    else if (const FeGarageMain* garage = FeGarageMain::spInstance; garage && garage->GetCameraMover())
        theta = garage->GetCameraMover()->GetOrbitAngle();
    mQuadrant = QuadrantOf(theta, mAngles);
}

void FeVinylTransform::SetupForLayer(VinylSelectablePart* part, bool decal) {
    mDecal = decal;
    if (part == nullptr) return;
    // Set before SetMirror, which returns at once while mPart is null.
    mPart = part;
    SetMirror(part->GetMirror());
    mMirrorToggleShown = part->GetDefaultMirror() || decal;
    // Where the player cannot toggle the mirror it is forced off, even if the part came in
    // mirrored.
    if (!mMirrorToggleShown) SetMirror(false);
    FE::Object::SetScript(mPackageName, kMirrorObject, FEHashUpper(mMirrorToggleShown ? "SHOW" : "HIDE"), true);
    if (part->IsNonDeformable()) {
        // Shortens the cycle in UpdateTransformState, so the triggers step through tools 0 to 2
        // and pass over skew.
        mToolCount = kNumTools - 1;
        VinylScreens::Queue(mPackageName, kNonDeformableMessage);
    }
    VinylScreens::SetText(mPackageName, FEHashUpper("TITLE_DATA"), decal ? 0xDD9F2124u : 0x4324DFFDu);
    VinylScreens::SetText(mPackageName, 0x1F1DBE76u, decal ? 0x9C3BF103u : 0x41DDBD5Cu);
}

void FeVinylTransform::SetMirror(bool on) {
    if (mPart == nullptr) return;
    mMirror = on;
    VinylScreens::SetText(mPackageName, kMirrorString, on ? kMirrorOn : kMirrorOff);
    mPart->SetMirror(on);
    mPart->Preview(false);
}

void FeVinylTransform::ToggleMirror() {
    if (mPart == nullptr) return;
    if (mDecal || mPart->GetDefaultMirror()) SetMirror(!mMirror);
}

void FeVinylTransform::UpdateTransformState(bool next) {
    const int n = mToolCount;
    // Adding n keeps the operand from going negative: with n = 3, stepping back from tool 0 gives
    // 2.
    mTool = next ? (mTool + 1) % n : (mTool + n - 1) % n;
    HighlightTransform(mTool);
}

// Sets a script on the objects of all tools, so the previous highlight goes out without having to
// be remembered.
void FeVinylTransform::HighlightTransform(int tool) {
    for (int t = 0; t < kNumTools; ++t)
        for (u32 object : kToolObjects[t])
            FE::Object::SetScript(mPackageName, object, FEHashUpper(t == tool ? "HIGHLIGHT" : "UNHIGHLIGHT"), true);
}

void FeVinylTransform::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    MenuScreen::NotificationMessage(message, object, param1, param2);
    // Same order as the arguments of VinylSteps, because d indexes the step table directly.
    static const u32 kDirections[kNumDirections] = {FEHashUpper("PAD_UP"), FEHashUpper("PAD_DOWN"),
                                                    FEHashUpper("PAD_LEFT"), FEHashUpper("PAD_RIGHT")};
    for (int d = 0; d < kNumDirections; ++d) {
        if (message != kDirections[d]) continue;
        if (mPart == nullptr) return;
        FESound::Play("SOUND_MODIFY_VINYL");
        mMoving = true;
        mPart->SetFastVinyl(true);
        mLastMoveTime = int(kTicksPerSecond * (0.00025f * float(VinylTransformNowTicks())) + 0.5f);
        // Worked out anew for each press, as the free camera may have turned since the last one.
        // In quadrant 0 with the move tool, down then reads 0x0F000000, which is type 0 with step
        // -1.
        UpdateCameraState();
        const u32 entry = stateTable[mQuadrant].mTools[mTool][d];
        mPart->SetTransformData(EntryType(entry), EntryStep(entry));
        return;
    }
    if (message == kUpdateMessage) {
        if (!mMoving || mPart == nullptr) return;
        // Both tick counts are scaled by 0.00025, so 4000 ticks count as 1.0. A last move at 8000
        // and a clock at 10000 give 0.5 to compare with mHoldTime.
        const float idle = 0.00025f * float(VinylTransformNowTicks()) - 0.00025f * float(mLastMoveTime);
        if (idle <= mHoldTime) return;
        // Cleared so that leaving fast mode and the preview happen once after a run of moves, not
        // on each later update.
        mMoving = false;
        mPart->SetFastVinyl(false);
        mPart->Preview(false);
        return;
    }
    if (FEStateManager::IsReleaseHash(message)) return;
    const FEStateManager::ePadButton b = FEStateManager::TranslateFEButtonHash(message);
    if (b != FEStateManager::kLTrigger && b != FEStateManager::kRTrigger) return;
    FESound::Play(8);
    UpdateTransformState(b == FEStateManager::kRTrigger);
}
