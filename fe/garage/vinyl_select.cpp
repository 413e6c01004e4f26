// The vinyl choice: groups, regions, the previewed vinyl, black and white
// decals and the region camera.
#include "fe/garage/vinyl_select.h"

#include "cars/data/car_slots.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_object_api.h"
#include "fe/garage/car_customize.h"
#include "fe/garage/vinyl_commands.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/fe_state_manager.h"
#include "foundation/base/name_hash.h"
#include "save/cardb/car_records.h"

// Lets the player pick a vinyl or decal for the car and previews the choice at once. Setup sorts
// the offered parts into group lists that this screen owns; the group, vinyl and region indices
// then say what is highlighted and where it goes. Pad messages move those indices, black or white
// is reapplied where the highlighted part changed, and RefreshScreen writes the texts and previews
// the part. Until Setup has filled the groups there is nothing to highlight, and the refresh
// leaves the screen as it was.
FeVinylSelection* FeVinylSelection::sInstance = nullptr;

namespace {

constexpr int kSelectSoundLeft = 7, kSelectSoundRight = 8, kSelectRefusedLeft = 22, kSelectRefusedRight = 23,
              kSelectRegionNext = 9, kSelectRegionPrevious = 10, kSelectGroupNext = 14, kSelectGroupPrevious = 13;

// An installed hook takes precedence over the car record. The result is 0 when the record or its
// maker name is missing.
u32 CustomisedMakerHash() {
    if (gVinylScreenCalls.mManufacturerHash) return gVinylScreenCalls.mManufacturerHash();
    const FECarRecord* record = gCarCustomizeManager.GetCarRecord();
    const char* name = record ? record->GetManufacturerName() : nullptr;
    return name ? FEHashUpper(name) : 0;
}

u32 CustomisedCarHash() {
    if (gVinylScreenCalls.mCarHash) return gVinylScreenCalls.mCarHash();
    const int type = gCarCustomizeManager.GetCarType();
    const char* name = type >= 0 ? GetCarTypeName(type) : nullptr;
    return name ? FEHashUpper(name) : 0;
}

} // namespace

FeVinylSelection::FeVinylSelection(ScreenConstructorData* data) : MenuScreen(data) {
    // Marked invalid first, so that without a vinyl paint for this car type IsMonoDecal stays
    // false and black and white are not offered.
    mVinylPaint.mValid = 0;
    sInstance = this;
    if (!gCarCustomizeManager.IsCareerMode() && !CarCustomizeManager::g_bTestCareerCustomization)
        FE::Object::SetVisibility(FE::Object::FindObject(mPackageName, kCareerOnlyObject), false);
    const int type = gCarCustomizeManager.GetCarType();
    if (type >= 0)
        if (const DBCarPart* paint =
                CarPartDB.GetFirstCarPart("FeVinylSelection-CarPart", type, CARSLOTID_VINYL_PAINT, 0, -1))
            mVinylPaint = *paint;
    mRegionCount = VinylSelectablePart::GetTotalNumRegions();
    VinylScreens::Queue(mPackageName, bStringHash("PLATFORM_WII"));
}

FeVinylSelection::~FeVinylSelection() {
    // A newer screen may already have taken over the pointer, and clearing it regardless would
    // lose that one.
    if (sInstance == this) sInstance = nullptr;
}

bTList<VinylSelectablePart>& FeVinylSelection::CurrentGroup() {
    // mGroupIndex counts through the non-empty groups and mGroupOrder turns it into a slot of
    // mGroups. With no groups, slot 0 is returned, which is then an empty list.
    return mGroups[mGroupCount > 0 ? mGroupOrder[mGroupIndex] : 0];
}

// Walks the current group to position mVinylIndex. Null means the group is empty or the index lies
// past its end; a returned part still belongs to the group.
VinylSelectablePart* FeVinylSelection::GetHighlighted() {
    bTList<VinylSelectablePart>& g = CurrentGroup();
    int i = 0;
    for (VinylSelectablePart* p = g.GetHead(); p != g.EndOfList(); p = static_cast<VinylSelectablePart*>(p->GetNext()), ++i)
        if (i == mVinylIndex) return p;
    return nullptr;
}

u32 FeVinylSelection::RegionText(int region) const {
    if (mRegionCount <= 0) return 0;
    // The texts start at kStartRegion, so the region is shifted and wrapped. With 10 regions,
    // region 5 gives 10, which wraps to text 0, and region 4 gives 9, the last text.
    int i = mRegionCount + region - kStartRegion;
    if (i >= mRegionCount) i %= mRegionCount;
    return i >= 0 && i < kNumRegionTexts ? kRegionTexts[i] : 0;
}

void FeVinylSelection::Setup(int region, bool decal) {
    mDecal = decal;
    if (region < 0) return;
    VinylScreens::SetText(mPackageName, FEHashUpper("TITLE_DATA"), decal ? kDecalTitle : kVinylTitle);
    ISelectablePart* top = gCarCustomizeManager.GetTopPart(0);
    const u32 topId = top ? top->GetHALIDHash() : 0;
    bTList<VinylSelectablePart> list;
    VinylSelectablePart::GetPartsList(region, list, CustomisedMakerHash(), CustomisedCarHash(), decal, -1);
    int selectedGroup = -1;
    // Each part leaves the temporary list here and is either deleted or handed to a group, which
    // then owns it.
    while (VinylSelectablePart* p = list.RemoveHead()) {
        const int g = p->GetGroupNumber();
        if (g < 0 || g >= kNumGroups) {
            delete p;
            continue;
        }
        if (topId != 0 && p->GetHALIDHash() == topId && selectedGroup < 0) {
            selectedGroup = g;
            // Taken before AddTail, so the count is the position this part is about to get: with
            // three parts already in the group, the index is 3.
            mVinylIndex = mGroups[g].CountElements();
            FeCust::ColourPartData colour;
            if (auto* vinyl = dynamic_cast<VinylSelectablePart*>(top)) vinyl->GetColorData(0, &colour);
            // A top decal that is already white opens as white. Otherwise mBlack would still be
            // true and SetBlackWhiteIfDecal below would turn it black.
            if (decal && !p->IsVinylColourable() && colour.mBrightness == kWhiteBrightness &&
                colour.mSaturation == kMonoSaturation)
                mBlack = false;
        }
        mGroups[g].AddTail(p);
    }
    mGroupCount = 0;
    mGroupIndex = 0;
    for (int g = 0; g < kNumGroups; ++g) {
        if (mGroups[g].IsEmpty()) continue;
        // If groups 2, 5 and 9 hold vinyls and 5 is the selected one, mGroupOrder starts 2, 5, 9
        // and mGroupIndex becomes 1. Without a match it stays 0.
        if (g == selectedGroup) mGroupIndex = mGroupCount;
        mGroupOrder[mGroupCount++] = u8(g);
    }
    SetVinylRegionCamera();
    SetBlackWhiteIfDecal(mBlack);
    RefreshScreen();
}

// A true result also guarantees that GetHighlighted is not null, which SetBlackWhiteIfDecal relies
// on.
bool FeVinylSelection::IsMonoDecal() {
    VinylSelectablePart* v = GetHighlighted();
    return mDecal && v != nullptr && !v->IsVinylColourable() && mVinylPaint.IsValid();
}

void FeVinylSelection::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    MenuScreen::NotificationMessage(message, object, param1, param2);
    const int n = CurrentGroup().CountElements();
    if (message == FEHashUpper("PAD_LEFT") || message == FEHashUpper("PAD_RIGHT")) {
        const bool left = message == FEHashUpper("PAD_LEFT");
        // With one vinyl or none there is nowhere to step, and returning here keeps the modulo
        // below from dividing by 0.
        if (n < 2) {
            FESound::Play(left ? kSelectRefusedLeft : kSelectRefusedRight);
            return;
        }
        FESound::Play(left ? kSelectSoundLeft : kSelectSoundRight);
        // Adding n first keeps the operand from going negative: with n = 4, left from 0 gives 3
        // and right from 3 gives 0.
        mVinylIndex = left ? (mVinylIndex + n - 1) % n : (mVinylIndex + 1) % n;
        SetBlackWhiteIfDecal(mBlack);
        RefreshScreen();
        return;
    }
    if (FEStateManager::IsReleaseHash(message)) return;
    constexpr int kRegionNextButton = 1, kBlackWhiteButton = 5;
    switch (int(FEStateManager::TranslateFEButtonHash(message))) {
    case FEStateManager::kLTrigger:
    case kRegionNextButton:
        // A region change keeps the same vinyl highlighted, so black or white need not be
        // reapplied.
        ChangeRegion(true);
        RefreshScreen();
        return;
    case FEStateManager::kPadButton0:
        ChangeRegion(false);
        RefreshScreen();
        return;
    case FEStateManager::kRTrigger:
        ChangeGroup(true);
        SetBlackWhiteIfDecal(mBlack);
        RefreshScreen();
        return;
    case kBlackWhiteButton:
        if (!IsMonoDecal()) return;
        mBlack = !mBlack;
        SetBlackWhiteIfDecal(mBlack);
        RefreshScreen();
        return;
    default: return;
    }
}

void FeVinylSelection::ChangeRegion(bool next) {
    VinylSelectablePart* v = GetHighlighted();
    if (v && v->IsFullBody()) return;
    if (mRegionCount < 1) return;
    if (next) {
        FESound::Play(kSelectRegionNext);
        mRegion = (mRegion + 1) % mRegionCount;
    } else {
        FESound::Play(kSelectRegionPrevious);
        mRegion = mRegion - 1 < 0 ? mRegionCount - 1 : mRegion - 1;
    }
    SetVinylRegionCamera();
}

void FeVinylSelection::ChangeGroup(bool next) {
    if (mGroupCount < 1) return;
    if (next) {
        FESound::Play(kSelectGroupNext);
        mGroupIndex = (mGroupIndex + 1) % mGroupCount;
    } else {
        FESound::Play(kSelectGroupPrevious);
        mGroupIndex = mGroupIndex - 1 < 0 ? mGroupCount - 1 : mGroupIndex - 1;
    }
    // The old index may lie past the end of the new group. Reset it before the camera call, which
    // looks at the highlighted part.
    mVinylIndex = 0;
    SetVinylRegionCamera();
}

void FeVinylSelection::SetVinylRegionCamera() {
    VinylSelectablePart* v = GetHighlighted();
    if (v && !v->IsFullBody()) {
        if (!VinylCustomization::RegionCamera(VinylSelectablePart::GetRegionNameHash(mRegion), mCameraKey)) return;
        VinylScreens::Queue(mPackageName, FEHash("NOT_FULL_BODY"));
        return;
    }
    // Also reached when nothing is highlighted.
    if (!VinylCustomization::FullBodyCamera(mCameraKey)) return;
    VinylScreens::Queue(mPackageName, FEHash("FULL_BODY"));
}

void FeVinylSelection::RefreshScreen() {
    const int n = CurrentGroup().CountElements();
    VinylSelectablePart* v = GetHighlighted();
    if (n == 0 || v == nullptr) return;
    FE::String::Printf(mPackageName, kCountString, "{0:d}/{1:d}",
                       {FE::String::LocArg::Int(mVinylIndex + 1), FE::String::LocArg::Int(n)});
    VinylScreens::SetText(mPackageName, kGroupString, v->GetGroupNameHash());
    // Mirror and region quad are set before the preview is requested; a full-body vinyl gets no
    // quad.
    v->SetMirror(v->GetDefaultMirror());
    if (!v->IsFullBody()) v->SetVinylQuad(mRegion);
    v->PreviewCurrentPart(true);
    VinylScreens::SetText(mPackageName, kRegionString, RegionText(mRegion));
    if (IsMonoDecal()) {
        VinylScreens::SetText(mPackageName, kColourPrompt, FEHash(mBlack ? "COMMON_BLACK" : "COMMON_WHITE"));
        VinylScreens::Queue(mPackageName, FEHash("DECAL_HELP"));
    } else {
        VinylScreens::Queue(mPackageName, FEHash("NORMAL_HELP"));
    }
}

void FeVinylSelection::SetBlackWhiteIfDecal(bool black) {
    if (!IsMonoDecal()) return;
    FeCust::ColourPartData c;
    c.mSaturation = kMonoSaturation;
    c.mBrightness = black ? kBlackBrightness : kWhiteBrightness;
    c.mPart = mVinylPaint;
    VinylSelectablePart* v = GetHighlighted();
    for (int a = 0; a < VinylSelectablePart::kMaxNumberOfVinylColourAreas; ++a) v->SetColorData(a, c);
}
