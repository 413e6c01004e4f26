// The tuning flow, its screen and slider rows, and the pause menu's way in.
#include "fe/garage/tuning.h"

#include "data/dal_career.h"
#include "data/dal_hub.h"
#include "data/dal_manager.h"
#include "data/dal_race_modes.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/garage/car_customize.h"
#include "fe/ingame/flows/pause_flow.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "foundation/base/name_hash.h"
#include "physics/vehicle/vehicle_format.h"
#include "platform/os_report.h"
#include "save/cardb/car_customization_record.h"
#include "save/cardb/player_car_db.h"
#include "save/fe_career.h"
#include "sim/iface/chassis.h"
#include "sim/iface/engine.h"
#include "sim/iface/player.h"
#include "sim/iface/simable.h"

#include <cmath>
#include <cstdio>

// The live screen, set by its constructor. Slider rows and the flow reach the screen through this
// pointer, and it is null while no screen exists.
FECustomizeTuning* FECustomizeTuning::sInstance = nullptr;
FECustomizeTuningStateManager* FECustomizeTuningStateManager::sInstance = nullptr;

namespace {

u32 TuningPadLeft() { return FEHashUpper("PAD_LEFT"); }
u32 TuningPadRight() { return FEHashUpper("PAD_RIGHT"); }

void TuningScript(const char* package, const char* format, int n, const char* script) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    FE::Object::SetScript(package, FEHashUpper(name), FEHashUpper(script), true);
}

// The raced car drives with the tuned car from the next tick: its engine and
// chassis read the rewritten vehicle. Nothing without a local player, its
// car, the vehicle collection, or either interface.
void TuningApplyToRacedCar(RideInfo& car, u32 vehicleKey) {
    IPlayer* player = IPlayer::First(PLAYER_LOCAL);
    ISimable* simable = player ? player->GetSimable() : nullptr;
    if (simable == nullptr) return;
    // Looked up before the vehicle is built from the key, so an unknown key leaves the raced car
    // as it was.
    if (Attrib::FindCollection(Attrib::Gen::kPVehicleClass, vehicleKey) == nullptr) return;
    IEngine* engine = UCOM::QueryInterface<IEngine>(simable);
    IChassis* chassis = UCOM::QueryInterface<IChassis>(simable);
    // Both interfaces are required before anything is written, so the engine and chassis cannot
    // end up on different tunings.
    if (engine == nullptr || chassis == nullptr) return;
    Attrib::Gen::pvehicle vehicle(vehicleKey, 0);
    // Must come before the two SetAttributes calls, which hand this rewritten vehicle on.
    car.WriteTo(vehicle, true);
    engine->SetAttributes(vehicle);
    chassis->SetAttributes(vehicle);
    if (FEStateManager::sTrace) OSReport("fe: tuning applied to the raced car, ride height %.2f\n", double(car.RideHeight()));
}

FEStateManager* TuningFlowFromPause(FEStateManager* parent, int entryPoint) {
    // Passes no car info: for a nonzero entry point, Start fills in the name, mode and handle from
    // the career car.
    return new FECustomizeTuningStateManager(parent, entryPoint, nullptr);
}
// The pause menu's tuning option starts this flow.
const bool sTuningPauseInstalled = (gFEPauseFlowCalls.mCreateTuningFlow = &TuningFlowFromPause, true);

} // namespace

// ---- Slider rows ----

WMTuningSlider::WMTuningSlider(const unsigned& title, const float& lower, const float& upper, const float& value,
                               const unsigned& label1, const unsigned& label2, u32 slider, const unsigned& description,
                               bool enabled)
    : FESliderWidget(title, enabled, 0), mLeftLockSize(1.0f + lower), mRightLockSize(1.0f - upper), mCursorX(value),
      mFirstEndLabel(label1), mSecondEndLabel(label2), mSlider(slider), mDescription(description) {}

// Moves x one kStep towards a bound and stops at the bound. Any direction other than left or right
// makes no move, but still passes through the clean-up of values near zero at the end.
float WMTuningSlider::Step(float x, float lower, float upper, int direction) {
    if (direction > 0 && x < upper) {
        // A step that would cross zero lands on it, so the neutral setting can always be reached.
        // If kStep were 0.1, x = -0.04 would go to 0 and not to 0.06.
        x = (x > -kStep && x < 0.0f) ? 0.0f : x + kStep;
        if (x >= upper) x = upper;
    } else if (direction < 0 && x > lower) {
        x = (x > 0.0f && x < kStep) ? 0.0f : x - kStep;
        if (x <= lower) x = lower;
    }
    // Repeated float additions rarely return to exactly 0; anything within 0.001 of it is made 0.
    if (x > -0.001f && x < 0.001f) x = 0.0f;
    return x;
}

// Handles one message for the row: reads the cursor, passes its value to the slider and the part,
// then takes the step and redraws. It depends on Draw having run once, since that is where the
// bounds and the cursor's scale are worked out.
void WMTuningSlider::Act(const char* package, u32 message) {
    (void)package;
    // Falls back on the stored position when the package has no cursor object.
    float cx = mCursorX, cy = 0.0f;
    if (mSliderCursor) FE::Object::GetCenter(mSliderCursor, cx, cy);
    float x = cx / mHalfWidth;
    GetSlider().SetValue(x);
    UpdateSlider(message);
    FECustomizeTuning* screen = FECustomizeTuning::sInstance;
    if (IsRideHeight() && screen && screen->GetPart()) {
        // The value before this message's step: the next message carries the step.
        screen->GetPart()->SetRideHeight((1.0f + x) * 0.5f);
        if (screen->IsPreview()) screen->GetPart()->Preview(true);
    }
    if (message == TuningPadRight()) x = Step(x, mLowerBound, mUpperBound, 1);
    else if (message == TuningPadLeft()) x = Step(x, mLowerBound, mUpperBound, -1);
    else x = Step(x, mLowerBound, mUpperBound, 0);
    // Back from slider units to package coordinates, the form in which mCursorX is kept after the
    // first Draw.
    mCursorX = x * mHalfWidth;
    Draw();
}

void WMTuningSlider::Draw() {
    // The first draw converts the row from its -1..1 range to the package's coordinates. The
    // lock-out bars' centres mark the ends of the track. With centres at -80 and 120, the half
    // width is 100 and the origin 20, so a value of 0.5 puts the cursor at 70, and a full range of
    // -1..1 gets the bounds -0.8 and 1.2.
    if (!mDrawn) {
        float lx = -1.0f, rx = 1.0f, y = 0.0f;
        if (mLeftLockOut) FE::Object::GetCenter(mLeftLockOut, lx, y);
        if (mRightLockOut) FE::Object::GetCenter(mRightLockOut, rx, y);
        const float half = (std::fabs(lx) + std::fabs(rx)) * 0.5f;
        // A package without its bars keeps the unit scale.
        if (half > 0.0f) mHalfWidth = half;
        mOrigin = mHalfWidth + (mLeftLockOut ? lx : -mHalfWidth);
        // Recovers the limits from the lock sizes the constructor stored: a lower limit of -0.6
        // became a size of 0.4, and 0.4 - 1 gives -0.6 again.
        const float lower = mLeftLockSize - 1.0f, upper = 1.0f - mRightLockSize;
        // Overwrites the value with a coordinate, so it may happen once per row. Without mDrawn,
        // each redraw would scale and shift the cursor again.
        mCursorX = mCursorX * mHalfWidth + mOrigin;
        mLowerBound = lower + mOrigin / mHalfWidth;
        mUpperBound = upper + mOrigin / mHalfWidth;
        GetSlider().InitValues(mLowerBound, mUpperBound, kStep, mCursorX);
        mDrawn = true;
    }
    FESliderWidget::Draw();
    // The lock size serves directly as the bar's horizontal scale: 0 for a limit at the end of the
    // track, larger as the range narrows.
    if (mLeftLockOut) FE::Object::SetScaleX(mLeftLockOut, mLeftLockSize);
    if (mRightLockOut) FE::Object::SetScaleX(mRightLockOut, mRightLockSize);
    FE::String::SetLanguageHash(mLeftData, mFirstEndLabel);
    FE::String::SetLanguageHash(mRightData, mSecondEndLabel);
    if (mSliderCursor) {
        float cx = 0.0f, cy = 0.0f;
        // Read for the height alone; the cursor keeps its vertical place and moves sideways.
        FE::Object::GetCenter(mSliderCursor, cx, cy);
        FE::Object::SetCenter(mSliderCursor, mCursorX, cy);
    }
}

// ---- The screen ----

FECustomizeTuning::FECustomizeTuning(ScreenConstructorData* data)
    : ArrayWidgetMenu(data, kVisibleRows), mSounds(stringhash32("options_slider")),
      mStats(data->mPackageName, 3, 0.0f, 0.25f) {
    sInstance = this;
}

FECustomizeTuning::~FECustomizeTuning() {
    // Cleared only if it still points here, so destroying an old screen after a new one was built
    // does not hide the new one.
    if (sInstance == this) sInstance = nullptr;
}

// Gives the screen its car and part and shows the suspension group. It takes ownership of part but
// copies *car, so the caller may free the car afterwards. With preview false, each header refresh
// also applies the tuning to the raced car.
void FECustomizeTuning::Setup(TuningSelectablePart* part, RideInfo* car, unsigned long carTypeKey,
                              DALVehicleCommands::CarInfo info, bool preview) {
    mPreview = preview;
    if (car) mWorkCar = *car;
    mCarTypeKey = u32(carTypeKey);
    mRaceMode = info.mMode;
    mPart.reset(part);
    if (preview && mPart) mPart->Preview(true);
    // The baseline for the change figures, measured on the working car before this part is
    // installed on a copy. It has to exist before SetupSliders, whose RefreshHeader compares
    // against it.
    mBaseStats = std::make_unique<DALVehicleCommands::GetSliderStats>(&mWorkCar, mCarTypeKey, mRaceMode);
    gTheDALManager.HandleCommand(mBaseStats.get(), -1);
    FE::String::SetLanguageHash(mPackageName, kHeadingObject, kGroupHeadings[0]);
    // Needs mPart in place, since without a part no rows are built.
    SetupSliders(TuningSelectablePart::kSuspension);
    mStats.Setup(info);
}

void FECustomizeTuning::SetTuningGroup(int group) {
    // All four slots are dimmed first, so one at most stays lit. Group 0 lights TUNING_SLOT_1. A
    // group outside 0..3 returns after this and keeps the heading and rows as they were.
    for (int n = 1; n <= 4; ++n) TuningScript(mPackageName, "TUNING_SLOT_%d", n, "UNHIGHLIGHT");
    TuningScript(mPackageName, "TUNING_SLOT_%d", group + 1, "HIGHLIGHT");
    if (group < 0 || group > 3) return;
    FE::String::SetLanguageHash(mPackageName, kHeadingObject, kGroupHeadings[group]);
    SetupSliders(TuningSelectablePart::SliderType(group));
}

// Throws away the current rows and builds those of the group from the part's stored values.
// Positions not yet stored in the part are lost, so callers that want to keep them run
// StoreSliderValues first.
void FECustomizeTuning::SetupSliders(TuningSelectablePart::SliderType group) {
    ClearData();
    mCurrentGroup = group;
    cFEng::Get().QueuePackageMessage(FEHashUpper(group == TuningSelectablePart::kBrakes ? "SET_3" : "SET_4"),
                                     mPackageName, nullptr);
    // Matches the selection, which is set to row 0 once the rows exist.
    TuningScript(mPackageName, "WIDGET_HIGHLIGHT_%d", 1, "HIGHLIGHT");
    for (int n = 2; n <= 4; ++n) TuningScript(mPackageName, "WIDGET_HIGHLIGHT_%d", n, "UNHIGHLIGHT");
    if (mPart == nullptr) return;
    // With 5 gears, drivetrain indices 0 to 4 and 6 get a row and 5 is skipped.
    const int gears = mPart->GetNumGears(mWorkCar);
    const int count = TuningSelectablePart::GetNumTuningSliders(group);
    for (int i = 0; i < count; ++i) {
        // Gear sliders beyond the car's gears are left out; index 6 always stays.
        if (group == TuningSelectablePart::kDrivetrain && i >= gears && i != 6) continue;
        float value = 0.0f, lower = 0.0f, upper = 0.0f;
        const FETuningSliderRecord r = mPart->GetTuningSlider(value, lower, upper, group, i);
        // Ride height is held in the part as 0..1 and shown on a -1..1 slider, so 0.75 appears at
        // 0.5. StoreSliderValues applies the inverse, (1 + x) / 2.
        if (r.mTitle == TuningKeys::kRideHeightTitle) value = 2.0f * mPart->GetRideHeight() - 1.0f;
        AddDatum(new SliderWidgetDatum(new WMTuningSlider(r.mTitle, lower, upper, value, r.mFirstEndLabel,
                                                          r.mSecondEndLabel, r.mSliderKey, r.mDescription, true)));
    }
    SetInitialPosition(0, -1);
    RefreshHeader();
}

// Null when there is no datum at that index or when its widget is not a tuning slider, so callers
// must test the result.
WMTuningSlider* FECustomizeTuning::GetRow(int i) {
    auto* d = dynamic_cast<WidgetDatum*>(GetDatumAt(i));
    return d ? dynamic_cast<WMTuningSlider*>(d->mWidget) : nullptr;
}

WMTuningSlider* FECustomizeTuning::GetCurrentRow() {
    auto* d = dynamic_cast<WidgetDatum*>(GetCurrentDatum());
    return d ? dynamic_cast<WMTuningSlider*>(d->mWidget) : nullptr;
}

// Copies the position of every slider row into the part, then refreshes the statistics. It runs
// after each left or right press, before a group change, and before the flow leaves the screen.
void FECustomizeTuning::StoreSliderValues() {
    if (mPart) {
        for (int i = 0; i < CountData(); ++i) {
            WMTuningSlider* row = GetRow(i);
            if (row == nullptr) continue;
            mPart->SetTuning(row->GetRef(), row->GetCursorPos());
            // The row's press set the ride height from the value before its
            // step; the stored row is the value shown, so the ride height
            // follows it. Without this a single step is saved in the slider
            // but not in the ride height the screen opens on next time, and
            // that screen's back writes the step away.
            if (!row->IsRideHeight()) continue;
            const float height = (1.0f + row->GetCursorPos()) * 0.5f;
            // An unchanged height skips the write and the preview. Most calls do not touch the
            // ride height row, and they would otherwise repeat the preview for nothing.
            if (height == mPart->GetRideHeight()) continue;
            mPart->SetRideHeight(height);
            if (mPreview) mPart->Preview(true);
        }
    }
    RefreshHeader();
}

// Recomputes everything that depends on the tuned car: bars, changes, tier, the raced car when not
// previewing, and the lock markers.
void FECustomizeTuning::RefreshHeader() {
    ArrayWidgetMenu::RefreshHeader();
    if (mPart == nullptr) return;
    // The tuning goes onto a fresh copy each time. Installed on mWorkCar itself, it would alter
    // the car that the baseline stands for, and successive refreshes would build on one another.
    auto car = std::make_unique<RideInfo>(mWorkCar);
    mPart->Install(car.get());
    DALVehicleCommands::GetSliderStats stats(car.get(), mCarTypeKey, mRaceMode);
    gTheDALManager.HandleCommand(&stats, -1);
    for (unsigned i = 0; i < 3; ++i) {
        const auto& now = stats.mBars[i];
        // Without a baseline the row is compared with itself and its change is 0.
        const auto& base = mBaseStats ? mBaseStats->mBars[i] : now;
        // One level is worth a full bar of 0.25, so the change counts levels and fill together.
        // Going from level 2 with fill 0.125 to level 3 with fill 0.0625 gives 0.25 + 0.0625 -
        // 0.125 = 0.1875, which the row writes as "+75".
        const float change = 0.25f * float(now.mLevel - base.mLevel) + now.mFill - base.mFill;
        mStats.SetValue(i, now.mLabel, unsigned(now.mLevel), now.mFill, change);
    }
    DALVehicleCommands::GetTierForCustomizableCar tier(car.get(), mCarTypeKey, mRaceMode);
    gTheDALManager.HandleCommand(&tier, -1);
    mStats.SetTier(u8(tier.mTier));
    if (!mPreview) TuningApplyToRacedCar(*car, mCarTypeKey);
    // Screen rows count from 1 while data counts from the top index: with a top index of 2,
    // LOCK_GROUP_1 stands for datum 2. A screen row without a datum is skipped and keeps its last
    // script.
    for (int r = 1; r <= kVisibleRows; ++r)
        if (WMTuningSlider* row = GetRow(GetTopIndex() + r - 1))
            TuningScript(mPackageName, "LOCK_GROUP_%d", r, row->IsLocked() ? "SHOW" : "HIDE");
    WMTuningSlider* current = GetCurrentRow();
    if (current == nullptr) return;
    FE::Object::SetScript(mPackageName, FEHashUpper("LOCK_HELP"), FEHashUpper(current->IsLocked() ? "SHOW" : "HIDE"), true);
    // The loop above does not touch a row without a datum, so a lock shown there by the previous
    // group could remain. For brakes the fourth is hidden explicitly.
    if (mCurrentGroup == TuningSelectablePart::kBrakes) TuningScript(mPackageName, "LOCK_GROUP_%d", 4, "HIDE");
    if (GetCurrentIndex() == 0) {
        FE::Object::SetScript(mPackageName, FEHashUpper("RIGHT_ARROW_4"), FEHashUpper("INACTIVE"), true);
        FE::Object::SetScript(mPackageName, FEHashUpper("LEFT_ARROW_4"), FEHashUpper("INACTIVE"), true);
    }
}

void FECustomizeTuning::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    // The base class sees the message first, so the rows are stored after it has dealt with the
    // press.
    ArrayWidgetMenu::NotificationMessage(message, object, param1, param2);
    if (message == FEHashUpper("PAD_LTRIGGER")) FESound::Play(13);
    else if (message == FEHashUpper("PAD_RTRIGGER")) FESound::Play(14);
    else if (message == TuningPadLeft() || message == TuningPadRight()) StoreSliderValues();
    // Until the cursor has left row 0 once, the fourth highlight is not touched here. From then
    // on, each message that finds the cursor on row 0 dims it.
    if (GetCurrentIndex() == 0) {
        if (mLeftFirstRow) TuningScript(mPackageName, "WIDGET_HIGHLIGHT_%d", 4, "UNHIGHLIGHT");
    } else {
        mLeftFirstRow = true;
    }
}

// ---- The flow ----

FECustomizeTuningStateManager::FECustomizeTuningStateManager(FEStateManager* parent, int entryPoint,
                                                             DALVehicleCommands::CarInfo* info)
    : FEStateManager(parent, entryPoint), mEntry(entryPoint) {
    if (info) mCarInfo = *info;
    sInstance = this;
}

FECustomizeTuningStateManager::~FECustomizeTuningStateManager() {
    if (sInstance == this) sInstance = nullptr;
}

// Chooses between two sources for the car. Entry 0 opens the screen at once and leaves the car to
// gCarCustomizeManager. Any other entry looks up the current career car and fills in mCarRecord,
// mCarInfo and mBlueprint, or shows the cannot-tune dialog.
void FECustomizeTuningStateManager::Start() {
    if (mEntry == 0) {
        Push(FECustomizeTuning::kPackage, kStateTuning);
        return;
    }
    int handle = -1;
    gTheDALManager.GetInt(DALCareer::kCar, handle);
    mCarRecord = CarDB::ActiveDatabase().GetCarRecordByHandle(u32(handle));
    // A handle that matches no car and a preset car are refused alike, before anything is read
    // from the record.
    if (mCarRecord == nullptr || (mCarRecord->mFlags & kPresetFlag) != 0) {
        ShowDialog(kStateCannotTune);
        return;
    }
    int careerHub = 0;
    gTheDALManager.GetInt(DALHub::kIsCareerHub, careerHub);
    using FE::Career::FECareer;
    // The numbering runs opposite to the flag: a flag of 0 selects kHubType1, and any other value
    // kHubType0.
    const FECareer::eHubType hubType = careerHub == 0 ? FECareer::kHubType1 : FECareer::kHubType0;
    // Searches slots 0 to 4 for the car to find its name hash and stops at the first match.
    // Without a career or a match, the name hash keeps its earlier value, and tuning still goes
    // ahead.
    if (FECareer::sInstance)
        for (int slot = 0; slot <= 4; ++slot)
            if (FECareer::sInstance->GetCarHandle(0, hubType, slot) == u32(handle)) {
                mCarInfo.mNameHash = FECareer::sInstance->GetCarNameHash(0, hubType, slot);
                break;
            }
    mCarInfo.mMode = RaceModes::VehicleRaceModeFromInt(mCarRecord->GetMode());
    mCarInfo.mHandle = u32(handle);
    DALVehicleCommands::GetActiveBlueprintNumber active{u32(handle)};
    gTheDALManager.HandleCommand(&active, -1);
    // Stored ahead of the range check below, but used only from the tuning state, which is not
    // entered unless the number is 0, 1 or 2.
    mBlueprint = BLUEPRINT_NUMBER(active.mNumber);
    // No active blueprint is a car that cannot be tuned: blueprint 3 is never written.
    if (active.mNumber < 0 || active.mNumber > 2 || CarDB::ActiveDatabase().GetCustomizationRec(*mCarRecord) == nullptr) {
        ShowDialog(kStateCannotTune);
        return;
    }
    Push(FECustomizeTuning::kPackage, kStateTuning);
}

void FECustomizeTuningStateManager::HandleScreenConstructed(MenuScreen*) {
    FECustomizeTuning* screen = FECustomizeTuning::sInstance;
    // Dialogs are ignored here: the set-up is for the tuning screen alone, and a repeat would
    // rebuild its part and rows.
    if (mCurrentState != kStateTuning || screen == nullptr) return;
    auto car = std::make_unique<RideInfo>();
    if (mEntry == 0) {
        CarCustomizeManager& m = gCarCustomizeManager;
        car->Init(m.GetCarType(), CarRenderUsage(0), 0, 0, 0, nullptr);
        // Adds the shopping cart's parts to the car, so the statistics start from the car as it is
        // being put together in the garage.
        m.CreateShoppingCartRideInfo(car.get());
        const FECarRecord* record = m.GetCarRecord();
        // Preview mode: changes show on the garage car and reach the cart on leaving, while the
        // raced car is left alone.
        screen->Setup(m.InitTuningSliders(), car.get(), record ? record->mVehicleKey : 0, mCarInfo, true);
        return;
    }
    car->Init(mCarRecord->GetType(), CarRenderUsage(0), 0, 0, 0, nullptr);
    FECarCustomizationRecord* record = CarDB::ActiveDatabase().GetCustomizationRec(*mCarRecord);
    // The saved blueprint goes into the car before SetRanges reads it below, and the ranges must
    // be set before Setup asks the part for its sliders.
    if (record) record->WriteRecordIntoRide(mBlueprint, car.get());
    // What the screen opens on, straight from the record: a later boot shows
    // whether the saved career kept an earlier step.
    const VehicleCustomizations* bp = record ? record->GetBlueprint(mBlueprint) : nullptr;
    if (FEStateManager::sTrace && bp)
        TuningSelectablePart::ForEachSlider([&](const FETuningSliderRecord& r) {
            if (r.mTitle == TuningKeys::kRideHeightTitle)
                OSReport("fe: tuning read from blueprint %d: ride height slider %.2f\n", int(mBlueprint),
                         double(bp->GetTuningValue(Attrib::RefSpec(r.mSliderClass, r.mSliderKey))));
        });
    auto* part = new TuningSelectablePart(mCarRecord, mBlueprint);
    part->SetRanges(car.get());
    screen->Setup(part, car.get(), mCarRecord->mVehicleKey, mCarInfo, false);
}

// Writes the part into the active blueprint of the car's record. Used on leaving the screen and
// after a reset, both for a nonzero entry. Start has already turned away a car without a
// customization record.
void FECustomizeTuningStateManager::InstallIntoRecord(TuningSelectablePart* part) {
    if (part == nullptr || mCarRecord == nullptr) return;
    FECarCustomizationRecord* record = CarDB::ActiveDatabase().GetCustomizationRec(*mCarRecord);
    part->Install(record, mBlueprint);
    // What the record now holds, read back: the saved car is what a later race builds.
    const VehicleCustomizations* bp = record ? record->GetBlueprint(mBlueprint) : nullptr;
    if (FEStateManager::sTrace && bp)
        TuningSelectablePart::ForEachSlider([&](const FETuningSliderRecord& r) {
            if (r.mTitle == TuningKeys::kRideHeightTitle)
                OSReport("fe: tuning written into blueprint %d: ride height slider %.2f\n", int(mBlueprint),
                         double(bp->GetTuningValue(Attrib::RefSpec(r.mSliderClass, r.mSliderKey))));
        });
}

void FECustomizeTuningStateManager::HandlePadBack() {
    FECustomizeTuning* screen = FECustomizeTuning::sInstance;
    switch (mCurrentState) {
    case kStateTuning:
        if (screen) {
            // Picks up the rows' final positions before the part is saved or put in the cart.
            screen->StoreSliderValues();
            if (mEntry == 0) {
                // The cart call takes no argument and works on the current part, so the preview is
                // renewed just before it.
                if (screen->GetPart()) screen->GetPart()->Preview(true);
                ShoppingCart::sCarts[0].AddCurrentPartToCart();
            } else {
                InstallIntoRecord(screen->GetPart());
            }
        }
        Exit(true);
        return;
    case kStateCannotTune: Exit(true); return;
    case kStateHelp: PopBack(kStateTuning); return;
    case kStateReset:
        PopBack(kStateTuning);
        FESound::Play(2);
        return;
    default: return;
    }
}

void FECustomizeTuningStateManager::HandleButtonPressed(u32 button) {
    switch (mCurrentState) {
    case kStateCannotTune: Exit(true); return;
    case kStateHelp: PopForward(kStateTuning); return;
    case kStateReset: {
        FECustomizeTuning* screen = FECustomizeTuning::sInstance;
        // Button 1 confirms the reset; any other choice falls through to closing the dialog with
        // nothing changed.
        if (button == FEDialogScreen::GetButtonHash(1) && screen && screen->GetPart()) {
            screen->GetPart()->EmptyTuningValues();
            if (mEntry == 0) screen->GetPart()->Preview(false);
            else InstallIntoRecord(screen->GetPart());
            // Rebuilds the rows from the emptied part. StoreSliderValues must not run before this,
            // because the rows still hold the old positions and would write them back.
            screen->SetTuningGroup(mCurrentGroup);
        }
        PopForward(kStateTuning);
        FESound::Play(1);
        return;
    }
    default: return;
    }
}

void FECustomizeTuningStateManager::HandlePadButton(int button) {
    // Keeps the help and reset dialogs from being opened on top of another dialog.
    if (mCurrentState != kStateTuning) return;
    if (button == 4) {
        FECustomizeTuning* screen = FECustomizeTuning::sInstance;
        WMTuningSlider* row = screen ? screen->GetCurrentRow() : nullptr;
        // A group without a row has no help of its own to show.
        if (row == nullptr) return;
        // Set before ShowDialog, because HandleShowDialog reads mHelpText for its message.
        mHelpText = row->GetDescription();
        ShowDialog(kStateHelp);
    } else if (button == 5) {
        FESound::Play(12);
        ShowDialog(kStateReset);
    }
}

void FECustomizeTuningStateManager::ChangeGroup(int step) {
    // Wraps around the four groups; the added 4 keeps the sum from going negative for steps down
    // to -4. From group 3 a step of 1 gives 8 % 4 = 0.
    mCurrentGroup = (mCurrentGroup + step + 4) % 4;
    if (FECustomizeTuning* screen = FECustomizeTuning::sInstance) {
        // The order matters: SetTuningGroup clears the rows, and with them any position not yet in
        // the part.
        screen->StoreSliderValues();
        screen->SetTuningGroup(mCurrentGroup);
    }
}

// Three steps forward among four groups is one step back: from group 0 it gives 7 % 4 = 3.
void FECustomizeTuningStateManager::HandleLTrigger() { ChangeGroup(3); }
void FECustomizeTuningStateManager::HandleRTrigger() { ChangeGroup(1); }

// Supplies the dialog for the current state. The reset asks yes or no, since HandleButtonPressed
// acts on the choice; the other two just need acknowledging.
void FECustomizeTuningStateManager::HandleShowDialog() {
    switch (mCurrentState) {
    case kStateCannotTune: FEDialogScreen::ShowOk(Localize::GetLocalizedString(kCannotTuneText)); return;
    case kStateHelp: FEDialogScreen::ShowOk(Localize::GetLocalizedString(mHelpText)); return;
    case kStateReset: FEDialogScreen::ShowYesNo(Localize::GetLocalizedString(kResetText)); return;
    default: return;
    }
}
