// The sculpt screen: its regions and sliders, the slider steps (a held step
// while the player keeps stepping, a tap step after a pause) and the
// wind-tunnel figures.
#include "fe/garage/sculpt_screen.h"

#include "cars/data/car_slots.h"
#include "data/dal_manager.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/core/fe_package.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/fe_package_manager.h"
#include "fe/engine/localize.h"
#include "fe/garage/car_customize.h"
#include "fe/garage/garage_main.h"
#include "fe/garage/part_camera_format.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/fe_state_manager.h"
#include "platform/os_report.h"
#include "foundation/base/name_hash.h"
#include "sim/attrib/attrib.h"

#include <cstdio>

// Turns pad messages into sculpt amounts: a slider step goes into the part, and a preview reset
// then carries it to the garage car. Setup records the part and its regions but builds nothing;
// the next NotificationMessage builds the sliders, provided the garage car is not loading. The
// sliders find their screen and part through sInstance, which the constructor sets and the
// destructor clears. The fast-sculpt and wind-tunnel switches are global state in AutoSculpt, so
// the destructor turns both off.
FE_Autosculpt* FE_Autosculpt::sInstance = nullptr;

namespace {

// Texts are in region order, and the count given to fill in Setup must match the array's length:
// three for a kit, two for wheels and tires.
constexpr u32 kSculptRegionTextsBody[3] = {0xF7DDE573u, 0x3BAC06D4u, 0x9AA275CDu};
constexpr u32 kSculptRegionTextsWheels[2] = {0xD2AA033Du, 0x5898FC7Eu};
constexpr u32 kSculptRegionTextsTires[2] = {0xB10B499Cu, 0x0A6F9EBDu};
constexpr u32 kSculptStatsHeaderTexts[2] = {0x131E9BA6u, 0x8F415DB3u};
constexpr u32 kSculptDragFormat = 0x365745A8u, kSculptMetricFormat = 0x30A6B176u, kSculptSpeedFormat = 0x199F9378u;
constexpr u32 kSculptTitleText = 0x550000E4u, kSculptHeaderString = 0xDC18C4D4u, kSculptHeaderText = 0x8CD6BD6Du;
constexpr u32 kSculptRowHelp = 0x4530BBA3u, kSculptTriggerLeft = 0x7ACB4C10u, kSculptTriggerRight = 0x794EEE23u;
constexpr u32 kSculptBumperButtons[2] = {0x321D4171u, 0x321D4172u};
// These are object GUIDs looked up inside the package, unlike the pair above, which are name
// hashes.
constexpr u32 kSculptBumperButtonIds[2] = {1468, 1666};
constexpr u32 kSculptBarStatNames[2] = {0x865CAF8Du, 0x917A73C4u};

// Without a timer the clock stands at 0, so each step is 0 seconds after the last and takes the
// held step.
int SculptNow() { return gFEManagerCalls.mRealTimer ? gFEManagerCalls.mRealTimer() : 0; }

u32 SculptPadLeft() { return FEHashUpper("PAD_LEFT"); }
u32 SculptPadRight() { return FEHashUpper("PAD_RIGHT"); }
u32 SculptPadUp() { return FEHashUpper("PAD_UP"); }
u32 SculptPadDown() { return FEHashUpper("PAD_DOWN"); }

// A 16-bit step attribute of the "customization" record; the attribute
// system's zero default when the record or the attribute is missing.
float SculptStep(u32 key) {
    const Attrib::Collection* c = Attrib::FindCollection(PartCameraKeys::kFrontEndClass, PartCameraKeys::kCustomization);
    if (c == nullptr) return 0.0f;
    const Attrib::Instance in(c);
    const auto* v = static_cast<const s16*>(in.GetAttributePointer(key, 0));
    // Hundredths become a fraction of the slider's 0 to 1 range: a stored 5 gives 0.05.
    return v ? float(*v) / 100.0f : 0.0f;
}

void SculptHideObject(const char* package, u32 hash) {
    FE::Object::SetVisibility(FE::Object::FindObject(package, hash), false);
}

} // namespace

// ---- The slider ----

AS_Slider::AS_Slider(const unsigned& title, FeCust::SELECTABLE_REGION region, int zone, float value, bool enabled)
    : FESliderWidget(title, enabled, 0), mValue(value), mZone(zone), mRegion(region) {
    LoadIncrementValues();
    // LoadIncrementValues keeps whatever position the slider already has, so the part's amount has
    // to be put in afterwards, with the tap step just read.
    GetSlider().InitValues(0.0f, 1.0f, mTapStep, value);
}

void AS_Slider::LoadIncrementValues() {
    mHeldStep = SculptStep(kHeldStepAttrib);
    mTapStep = SculptStep(kTapStepAttrib);
    // Passing the current value back in changes the step without moving the slider.
    GetSlider().InitValues(0.0f, 1.0f, mTapStep, GetSlider().GetValue());
}

void AS_Slider::OnAttributeChange(u32 key) {
    if (key == kHeldStepAttrib || key == kTapStepAttrib) LoadIncrementValues();
}

void AS_Slider::SetSlider(float v) {
    if (mBarImage == nullptr) return;
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
    FE::Object::GetTopLeftUV(mBarImage, u0, v0);
    FE::Object::GetBottomRightUV(mBarImage, u1, v1);
    // The window on the texture stays one unit wide and slides left as the value grows: 0 shows u
    // from 1 to 2, 0.25 from 0.75 to 1.75, and 1 from 0 to 1. The v coordinates are read first so
    // that they can be written back unchanged.
    FE::Object::SetTopLeftUV(mBarImage, 1.0f - v, v0);
    FE::Object::SetBottomRightUV(mBarImage, 2.0f - v, v1);
    mBarImage->mFlags |= FE::kFlagRebuild;
}

void AS_Slider::Show() {
    FESliderWidget::Show();
    // Takes the value back from the slider after the base class has shown it, so the bar and
    // mValue agree with it.
    mValue = GetSlider().GetValue();
    SetSlider(mValue);
}

// Left and right change the amount; up, down and the highlight message leave it alone and move the
// highlight and camera key to this zone. Without a screen or a part nothing happens, not even the
// redraw.
void AS_Slider::Act(const char* package, u32 message) {
    (void)package;
    FE_Autosculpt* screen = FE_Autosculpt::sInstance;
    AutosculptSelectablePart* part = screen ? screen->GetPart() : nullptr;
    if (part == nullptr) return;
    if (message == SculptPadLeft() || message == SculptPadRight()) {
        const int now = SculptNow();
        // Ticks are 1/4000 s: 440 ticks make 0.11 s and take the held step, 520 make 0.13 s and
        // take the tap step. The last step time belongs to this slider and starts at 0, so moving
        // to a fresh row normally begins with a tap step.
        const float dt = 0.00025f * float(now - mLastStepTime);
        const float step = dt <= sRepeatTime ? mHeldStep : mTapStep;
        mLastStepTime = now;
        // The step must be in the slider before UpdateSlider applies the message.
        GetSlider().InitValues(0.0f, 1.0f, step, GetSlider().GetValue());
        UpdateSlider(message);
        mValue = GetSlider().GetValue();
        SetSlider(mValue);
        // The fast mode and the new amount both have to be in place before the preview is reset,
        // since the reset is what brings them to the car.
        AutoSculpt::SetFastSculptOnOff(true);
        part->SetSculptZoneAmount(mZone, mValue, mRegion);
        if (FEStateManager::sTrace) OSReport("fe: sculpt: region %d zone %d at %.2f\n", int(mRegion), mZone, double(mValue));
        gCarCustomizeManager.ResetPreview(false);
    } else if (message == SculptPadUp() || message == SculptPadDown() || message == kHighlightMessage) {
        part->HighlightZone(mZone, mRegion);
        screen->SetCameraKey(part->GetCameraKey(mRegion, mZone));
        AutoSculpt::SetFastSculptOnOff(true);
        gCarCustomizeManager.ResetPreview(false);
    }
    Draw();
}

// ---- The screen ----

FE_Autosculpt::FE_Autosculpt(ScreenConstructorData* data)
    : ArrayWidgetMenu(data, kRows), mGarage(FeGarageMain::spInstance),
      mStats(std::make_unique<FECustomizeStatsWidget>(mPackageName, 2, 0.0f, 1.0f)) {
    sInstance = this;
    // Fills STATS_HEADER_5 and STATS_HEADER_6.
    for (int i = 0; i < 2; ++i)
        FE::String::SetLanguageHash(mPackageName, FE::String::HashString("STATS_HEADER_%d", 5 + i),
                                    kSculptStatsHeaderTexts[i]);
    Script(kWindTunnelPanel, "APPEAR");
    Script(kTitleBar, "HIDE");
    AutoSculpt::SetWindTunnelOnOff(false);
    gCarCustomizeManager.ResetPreview(true);
    // Paired with the pop in the destructor, so the slider sounds last as long as the screen.
    if (FESound::mInstance) FESound::mInstance->PushSoundTemplate(Attrib::StringToKey("options_slider"));
}

FE_Autosculpt::~FE_Autosculpt() {
    // A newer screen may already have registered itself; it must stay registered when the older
    // one goes.
    if (sInstance == this) sInstance = nullptr;
    AutoSculpt::SetWindTunnelOnOff(false);
    AutoSculpt::SetFastSculptOnOff(false);
    mStats.reset();
    if (FESound::mInstance) FESound::mInstance->PopSoundTemplate();
}

void FE_Autosculpt::Script(u32 object, const char* script) const { Script(object, FEHashUpper(script)); }
void FE_Autosculpt::Script(u32 object, u32 script) const { FE::Object::SetScript(mPackageName, object, script, true); }

// A part without a region list, such as a hood or a wide-body kit, is sculpted through region 0.
FeCust::SELECTABLE_REGION FE_Autosculpt::GetRegion() const {
    return mRegionCount > 0 ? mRegions[mCurrentRegion] : FeCust::SELECTABLE_REGION_0;
}

// Clearing mSlidersBuilt makes the next message rebuild the rows. With a null part the screen
// stays without sliders and NotificationMessage ignores its input.
void FE_Autosculpt::Setup(AutosculptSelectablePart* part, unsigned zoneText) {
    mZoneText = zoneText;
    mSlidersBuilt = false;
    mPart = part;
    mRegionCount = 0;
    if (part == nullptr) return;
    // A zone text means the wind tunnel has already chosen the zone, so no region list is made and
    // the triggers do not switch regions here.
    if (zoneText == 0) {
        const int slot = part->GetSlotId();
        auto fill = [&](const u32* texts, int count) {
            mRegionCount = count;
            for (int i = 0; i < count; ++i) {
                mRegions[i] = FeCust::SELECTABLE_REGION(i);
                mRegionTexts[i] = texts[i];
            }
        };
        if (slot == CARSLOTID_BODY && !part->IsWidebodyKit()) fill(kSculptRegionTextsBody, 3);
        else if (slot == CARSLOTID_WHEEL_FRONT || slot == CARSLOTID_WHEEL_REAR) fill(kSculptRegionTextsWheels, 2);
        else if (slot == CARSLOTID_TIRE_FRONT || slot == CARSLOTID_TIRE_REAR) fill(kSculptRegionTextsTires, 2);
    }
    // A region kept from an earlier set-up may lie past a shorter list.
    if (mCurrentRegion >= mRegionCount && mRegionCount > 0) mCurrentRegion = 0;
    // GetRegion reads the count and the current index, so both must be settled first.
    part->HighlightZone(0, GetRegion());
    AutoSculpt::SetFastSculptOnOff(false);
    gCarCustomizeManager.ResetPreview(false);
}

void FE_Autosculpt::PopulateSliders() {
    // Old rows go first; otherwise a rebuild would add to them.
    ClearData();
    FeCust::SELECTABLE_REGION region = FeCust::SELECTABLE_REGION_0;
    if (mRegionCount > 0) {
        // The part's default region applies to the first build alone, so a rear wheel opens on
        // region 1 but a later trigger choice is kept.
        if (!mBuiltOnce && mPart) {
            const int wanted = mPart->GetDefaultSelectableRegion();
            for (int i = 0; i < mRegionCount; ++i)
                if (mRegions[i] == wanted) mCurrentRegion = i;
        }
        region = mRegions[mCurrentRegion];
        Script(kRegionSwitcher, kSwitcherScript);
        Script(kRegionTitle, "SHOW");
        FE::String::SetLanguageHash(mPackageName, kRegionTitleText, mRegionTexts[mCurrentRegion]);
    } else if (mZoneText != 0) {
        Script(kRegionTitle, "SHOW");
        FE::String::SetLanguageHash(mPackageName, kRegionTitleText, mZoneText);
    } else {
        Script(kRegionSwitcher, "POS1");
        Script(kRegionTitle, "HIDE");
    }
    const int zones = mPart ? mPart->GetValidZones(region) : 0;
    FE::Object::SetVisibility(FE::Object::FindObject(mPackageName, kSliderPanel), zones > 0);
    Script(kEmptyNote, "HIDE");
    // One, two and three zones pick entries 0, 1 and 2; no zones and more than three also pick
    // entry 2.
    Script(kZoneLayout, kLayoutScripts[zones <= 0 || zones >= 3 ? 2 : zones - 1]);
    // With no zones all three indicators are shown, although the slider panel is hidden.
    for (int i = 0; i < 3; ++i) Script(kZoneIndicators[i], zones <= 0 || i < zones ? "SHOW" : "HIDE");
    for (int i = 0; i < zones; ++i) {
        const unsigned title = FE::String::HashString("CUST_AUTOSCULPT_ZONE%d", i + 1);
        AddSliderOption(new AS_Slider(title, region, i, mPart->GetSculptZoneAmount(i, region), true));
    }
    SetInitialPosition(0, -1);
    RefreshHeader();
    const bool tunnel = mPart && mPart->IsWindTunnelable(region);
    FE::Object::SetVisibility(FE::Object::FindObject(mPackageName, kWindTunnelPanel), tunnel);
    // Tells the selected row to highlight its zone and set the camera key, without changing its
    // amount.
    if (auto* row = static_cast<WidgetDatum*>(GetCurrentDatum()); row && row->mEnabled && row->mWidget)
        row->mWidget->Act(mPackageName, AS_Slider::kHighlightMessage);
    cFEng::Get().QueuePackageMessage(bStringHash("SHOW_SLIDERS"), mPackageName, nullptr);
    mBuiltOnce = true;
    if (FEStateManager::sTrace)
        OSReport("fe: sculpt screen: slot %d, region %d of %d, %d zones\n", mPart ? mPart->GetSlotId() : -1, int(region),
                 mRegionCount, zones);
}

// The message that finds the sliders unbuilt is used up by building them: a PAD_RIGHT arriving
// then does not step. Until the car has loaded, messages are dropped.
void FE_Autosculpt::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    const bool loading = mGarage != nullptr && mGarage->GetCarState() == 0;
    if (!loading && !mSlidersBuilt && mPart) {
        if (!gCarCustomizeManager.IsPartInstalled(mPart) && !mBuiltOnce) {
            // A part new to the car starts from the car's own shape, once per screen.
            if (ISelectablePart* top = gCarCustomizeManager.GetTopPart(0)) top->ResetAutosculptValues();
            if (ISelectablePart* current = gCarCustomizeManager.GetCurrentPartHelper().GetCurrentPart())
                current->Preview(false);
        }
        // Comes after the reset above, because each slider reads its amount from the part when it
        // is made.
        PopulateSliders();
        mSlidersBuilt = true;
        return;
    }
    if (!mSlidersBuilt) return;
    ArrayWidgetMenu::NotificationMessage(message, object, param1, param2);
    if (message == FEHashUpper("PAD_RTRIGGER")) {
        FESound::Play(14);
        if (mRegionCount > 0) {
            // Both triggers wrap: with three regions, right from 2 goes to 0 and left from 0 goes
            // to 2. Setup then clears the built flag, so the new region's sliders appear with the
            // next message.
            mCurrentRegion = (mCurrentRegion + 1) % mRegionCount;
            Setup(mPart, mZoneText);
        }
    } else if (message == FEHashUpper("PAD_LTRIGGER")) {
        FESound::Play(13);
        if (mRegionCount > 0) {
            mCurrentRegion = mCurrentRegion == 0 ? mRegionCount - 1 : mCurrentRegion - 1;
            Setup(mPart, mZoneText);
        }
    }
}

float FE_Autosculpt::ShownTopSpeed(float s7) {
    // Starts at 0 so that an option which is not filled in leaves the speed unconverted.
    int units = 0;
    gTheDALManager.GetInt(Localize::kSpeedometerUnitsOption, units);
    return units == 1 ? s7 * kMilesToKilometres : s7;
}

void FE_Autosculpt::UpdateWindTunnelStats(float s1, float s2, float, float, float s5, float, float s7, float, float) {
    if (mStats) {
        mStats->SetValue(0, kSculptBarStatNames[0], 0, s1);
        mStats->SetValue(1, kSculptBarStatNames[1], 0, s2);
    }
    FE::String::Printf(mPackageName, kDragText, Localize::GetLocalizedString(kSculptDragFormat),
                       {FE::String::LocArg::Decimal(double(s5))});
    // The format must be chosen by the same test as in ShownTopSpeed, or the number and its unit
    // would disagree.
    int units = 0;
    gTheDALManager.GetInt(Localize::kSpeedometerUnitsOption, units);
    FE::String::Printf(mPackageName, kSpeedText,
                       Localize::GetLocalizedString(units == 1 ? kSculptMetricFormat : kSculptSpeedFormat),
                       {FE::String::LocArg::Decimal(double(ShownTopSpeed(s7)))});
}

void FE_Autosculpt::HideBumperButtons() {
    for (u32 hash : kSculptBumperButtons) SculptHideObject(mPackageName, hash);
    // If the package cannot be found, the GUID buttons are skipped; the two named ones have been
    // dealt with already.
    FEPackage* package = FEPackageManager::mInstance ? FEPackageManager::mInstance->FindPackage(mPackageName) : nullptr;
    for (u32 id : kSculptBumperButtonIds)
        if (package) FE::Object::SetVisibility(package->FindObjectByGUID(id), false);
}

void FE_Autosculpt::SetWindTunnelMode(bool switching) {
    FE::String::SetLanguageHash(mPackageName, FEHashUpper("TITLE_DATA"), kSculptTitleText);
    FE::String::SetLanguageHash(mPackageName, kSculptHeaderString, kSculptHeaderText);
    SculptHideObject(mPackageName, kSculptRowHelp);
    // The title, header and row help are handled in both modes; the trigger hints are hidden just
    // when there is no other zone to switch to.
    if (switching) return;
    SculptHideObject(mPackageName, kSculptTriggerLeft);
    SculptHideObject(mPackageName, kSculptTriggerRight);
}
