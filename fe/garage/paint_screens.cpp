// The paint screen: which areas a car offers, the slots and camera of the
// area shown, and how a chosen colour joins (or leaves) the area's preview group.
#include "fe/garage/paint_screens.h"

#include "cars/data/car_slots.h"
#include "cars/rendering/car_paint_part.h"
#include "cars/data/ride_info.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/garage/car_customize.h"
#include "fe/garage/garage_main.h"
#include "fe/garage/part_camera.h"
#include "render/assets/stream_pack.h"

// Points to the screen constructed last. It does not own the screen, and the destructor clears it.
FECustomizePaint* FECustomizePaint::sInstance = nullptr;

namespace {

// Maps an area to the swatch and finish slots it edits. The area for all spokes has the front
// spokes' slots, so the slot alone cannot tell the two apart; code that cares must look at the
// area, as SetupCamera and UpdatePreviewColour do.
constexpr FECustomizePaint::AreaSlots kPaintAreaSlots[] = {
    {FECustomizePaint::kAreaBody, CARSLOTID_BODY_PAINT_SWATCH, CARSLOTID_BODY_PAINT_GROUP},
    {FECustomizePaint::kAreaHood, CARSLOTID_HOOD_PAINT_SWATCH, CARSLOTID_HOOD_PAINT_GROUP},
    {FECustomizePaint::kAreaSpoiler, CARSLOTID_SPOILER_PAINT_SWATCH, CARSLOTID_SPOILER_PAINT_GROUP},
    {FECustomizePaint::kAreaBumperFront, CARSLOTID_BUMPER_FRONT_PAINT_SWATCH, CARSLOTID_BUMPER_FRONT_PAINT_GROUP},
    {FECustomizePaint::kAreaBumperRear, CARSLOTID_BUMPER_REAR_PAINT_SWATCH, CARSLOTID_BUMPER_REAR_PAINT_GROUP},
    {FECustomizePaint::kAreaSkirts, CARSLOTID_SKIRT_PAINT_SWATCH, CARSLOTID_SKIRT_PAINT_GROUP},
    {FECustomizePaint::kAreaSpokesFront, CARSLOTID_WHEEL_SPOKE_FRONT_PAINT_SWATCH, CARSLOTID_WHEEL_SPOKE_FRONT_PAINT_GROUP},
    {FECustomizePaint::kAreaSpokesRear, CARSLOTID_WHEEL_SPOKE_REAR_PAINT_SWATCH, CARSLOTID_WHEEL_SPOKE_REAR_PAINT_GROUP},
    {FECustomizePaint::kAreaSpokesAll, CARSLOTID_WHEEL_SPOKE_FRONT_PAINT_SWATCH, CARSLOTID_WHEEL_SPOKE_FRONT_PAINT_GROUP},
    {FECustomizePaint::kAreaWindowTint, CARSLOTID_WINDOW_TINT_SWATCH, CARSLOTID_WINDOW_TINT_GROUP},
};

// The constructor passes the lengths of these tables as plain numbers, 7 here and 3 for the other
// two, so a changed table needs its count changed there too.
constexpr u32 kPaintBodyGroups[] = {0x2421696Cu, 0x6F64DE4Fu, 0x2488099Fu, 0x667F0EEEu,
                                    0x24C03398u, 0x9EB32602u, 0x23D2F913u};
constexpr u32 kPaintWheelGroups[] = {0x6F64DE4Fu, 0x9EB32602u, 0x2488099Fu};
constexpr u32 kPaintTintGroups[] = {0x5122EF33u, 0x30FC8B5Du, 0x5169076Fu};
constexpr u32 kPaintBodyTitle = 0x1999EB46u, kPaintWheelTitle = 0x183FBFE0u, kPaintTintTitle = 0x19A3B1D7u;
constexpr u32 kPaintTintString = 0xF6630882u, kPaintTintText = 0xAC258B54u, kPaintTintMessage = 0x1E7447B3u;

bool PaintIsBodyFamily(u32 area) {
    return area == FECustomizePaint::kAreaBody || area == FECustomizePaint::kAreaHood ||
           area == FECustomizePaint::kAreaSpoiler || area == FECustomizePaint::kAreaBumperFront ||
           area == FECustomizePaint::kAreaBumperRear || area == FECustomizePaint::kAreaSkirts;
}

// The preview group an area's colour joins; 0 for the window tint, which has none.
u32 PaintGroupKey(u32 area) {
    if (PaintIsBodyFamily(area)) return CarCustomizeManager::kBodyPaintGroup;
    if (area == FECustomizePaint::kAreaSpokesFront || area == FECustomizePaint::kAreaSpokesRear ||
        area == FECustomizePaint::kAreaSpokesAll)
        return CarCustomizeManager::kRimPaintGroup;
    return 0;
}

// Without a package name there is no screen to animate and the call does nothing.
void PaintScript(const char* package, u32 object, const char* script) {
    if (package) FE::Object::SetScript(FE::Object::FindObject(package, object), FEHashUpper(script), true);
}

// The message is dropped when there is no package or the front-end engine does not exist yet.
void PaintQueue(u32 message, const char* package) {
    if (package && cFEng::mInstance) cFEng::Get().QueuePackageMessage(message, package, nullptr);
}

} // namespace

// An area that is not in the table gives kNoSlot twice, which UpdatePreviewColour takes as a sign
// to do nothing.
FECustomizePaint::AreaSlots FECustomizePaint::LookUpArea(u32 area) {
    for (const AreaSlots& a : kPaintAreaSlots)
        if (a.mArea == area) return a;
    return {0, GarageKeys::kNoSlot, GarageKeys::kNoSlot};
}

bool FECustomizePaint::IsInstalled(int slot) {
    // When this hook is set it answers alone, and neither the loader nor the streamer is asked.
    if (sIsInstalled) return sIsInstalled(slot);
    GarageCarLoader* loader = GarageCarLoader::GetInstance();
    RideInfo* ride = loader->GetLoadingRideInfo();
    // The car being loaded goes first because it is the one about to be shown; the current car
    // counts only when no load is under way.
    if (ride == nullptr) ride = loader->GetCurrentRideInfo();
    const DBCarPart* part = ride ? ride->GetPart(slot) : nullptr;
    const u32 model = part ? part->GetModelNameHash(0, 0, 0) : 0;
    // Having the part is not enough: its model must also have an entry in the streaming pack. A
    // slot whose part has no model name hash therefore counts as not installed.
    return model != 0 && StreamingSolidPackLoader.GetStreamingEntry(model) != nullptr;
}

// The group slot passed in chooses between the body, wheel and tint set-up. The slots given to the
// base are only a start, because RefreshSlot at the end replaces them with those of the selected
// area.
FECustomizePaint::FECustomizePaint(ScreenConstructorData* data, int swatchSlot, int groupSlot)
    : FeColourChooser(data, swatchSlot, groupSlot, 0), mSlots{swatchSlot, groupSlot},
      mAreaToggle(FEButtonMultiToggle::kCategoryToggleId, true, 0) {
    mAreaToggle.SetPackage(mPackageName);
    if (mPackageName) mAreaToggle.SetTextObject(FE::Object::FindObject(mPackageName, kAreaToggleText));
    sInstance = this;
    PaintScript(mPackageName, kBodyObject, "SHOW");
    PaintScript(mPackageName, kWheelObject, "HIDE");
    PaintQueue(FEHashUpper("ISWII"), mPackageName);
    u32 areas[8] = {};
    int count = 0;
    // The tint groups are the starting value, and the last branch below leaves them in place.
    const u32* groups = kPaintTintGroups;
    int groupCount = 3;
    if (groupSlot == CARSLOTID_BODY_PAINT_GROUP) {
        SetTitle(kPaintBodyTitle);
        groups = kPaintBodyGroups, groupCount = 7;
        areas[count++] = kAreaBody;
        // A carbon part is not offered as an area to paint; the same test guards the bumpers and
        // skirts.
        if (!gCarCustomizeManager.IsPreviewPartCarbon(CARSLOTID_HOOD)) areas[count++] = kAreaHood;
        // The paintability query answers true for a part that cannot be painted.
        if (IsInstalled(CARSLOTID_SPOILER) && !gCarCustomizeManager.IsPreviewPartPaintable(CARSLOTID_SPOILER))
            areas[count++] = kAreaSpoiler;
        if (!gCarCustomizeManager.IsPreviewPartCarbon(CARSLOTID_BUMPER_FRONT)) areas[count++] = kAreaBumperFront;
        if (!gCarCustomizeManager.IsPreviewPartCarbon(CARSLOTID_BUMPER_REAR)) areas[count++] = kAreaBumperRear;
        // The left skirt is asked for both sides, as the skirts are a single area.
        if (!gCarCustomizeManager.IsPreviewPartCarbon(CARSLOTID_SKIRT_LEFT)) areas[count++] = kAreaSkirts;
    } else if (groupSlot == CARSLOTID_WHEEL_PAINT_GROUP) {
        SetTitle(kPaintWheelTitle);
        PaintScript(mPackageName, kBodyObject, "HIDE");
        PaintScript(mPackageName, kWheelObject, "SHOW");
        groups = kPaintWheelGroups;
        areas[count++] = kAreaSpokesFront;
        areas[count++] = kAreaSpokesRear;
        areas[count++] = kAreaSpokesAll;
    } else {
        SetTitle(kPaintTintTitle);
        if (mPackageName) FE::String::SetLanguageHash(mPackageName, kPaintTintString, kPaintTintText);
        PaintScript(mPackageName, kBodyObject, "HIDE");
        PaintScript(mPackageName, kWheelObject, "HIDE");
        PaintQueue(kPaintTintMessage, mPackageName);
        areas[count++] = kAreaWindowTint;
    }
    // Groups and areas must be in the toggles before RefreshSlot, which reads the selected area to
    // find its slots.
    SetGroupHashes(groups, groupCount);
    SetFilterHashes(areas, count);
    RefreshSlot();
}

FECustomizePaint::~FECustomizePaint() {
    // A newer screen may have taken the pointer over already, and then it must stay.
    if (sInstance == this) sInstance = nullptr;
    delete mBackup;
}

void FECustomizePaint::Setup(u32 areaId, u32 groupId, FeCust::ColourPartData* colour) {
    // The toggles move first because RefreshSlot works from the selected area. The given colour
    // goes in last, or RefreshSlot would overwrite it with the one in preview.
    mAreaToggle.SetToHash(areaId);
    mCategoryToggle.SetToHash(groupId);
    RefreshSlot();
    FeColourChooser::Setup(colour, -1.0f, -1.0f, -1.0f);
}

bool FECustomizePaint::IsBodyArea() const { return GetFilterHash() == kAreaBody; }

// Brings the chooser in line with the selected area: slots first, then a starting colour, then
// camera, preview and backup. The starting colour is the paint in preview, or else the one the car
// wears.
void FECustomizePaint::RefreshSlot() {
    const AreaSlots a = LookUpArea(GetFilterHash());
    mSwatchSlot = a.mSwatchSlot;
    mGroupSlot = a.mGroupSlot;
    // The hue parts are reused from area to area, so each must be moved to the new swatch slot
    // before it is previewed.
    for (int i = 0; i < mHueCount; ++i) mHueList[i]->SetSlot(mSwatchSlot);
    FeCust::ColourPartData colour;
    gCarCustomizeManager.GetPreviewPaint(mSwatchSlot, mGroupSlot, &colour, 0);
    if (colour.mPart.IsValid()) {
        FeColourChooser::Setup(&colour, -1.0f, -1.0f, -1.0f);
    } else {
        FeColourChooser::Setup(0);
        RideInfo* ride = GarageCarLoader::GetInstance()->GetCurrentRideInfo();
        // Paint slot 0 is the body's, so an area without a previewed paint starts from the body
        // colour.
        if (const CarPaintPart* paint = ride ? ride->GetCustomPaintInfo(0) : nullptr) {
            const DBCarPart* swatch = nullptr;
            float s = -1.0f, v = -1.0f;
            paint->GetCarPartColor(nullptr, &swatch, &s, &v);
            if (swatch != nullptr && swatch->IsValid()) {
                DBCarPart hue(*swatch);
                FeColourChooser::Setup(&hue, s, v);
            }
        }
    }
    // The camera key is built from the slot set above. The backup comes last, so it holds the
    // preview as this area starts out, before the player changes anything.
    SetupCamera();
    UpdatePreviewColour();
    BackupColour();
}

void FECustomizePaint::SetupCamera() {
    // All spokes share the front spokes' slot, so a key made from the slot would give the front
    // view; -1 keeps the two apart.
    mCameraKey = GetFilterHash() == kAreaSpokesAll ? FECustomizePaintCameraKey(-1) : FECustomizePaintCameraKey(mSwatchSlot);
}

// Returns the chooser's own hue part, updated in place and not a copy. Callers must not delete it,
// and the next call changes it again.
PaintSelectablePart* FECustomizePaint::GetSelectedPart() {
    PaintSelectablePart* part = GetHue(int(mBar.GetCurrentValue()));
    if (part == nullptr) return nullptr;
    const FeCust::ColourPartData colour = FeColourChooser::GetSelectedColour();
    part->SetIndices(colour.mSaturation, colour.mBrightness);
    DBCarPart group;
    // When the finish is not found, the part keeps the group it had before.
    if (GetGroupHash() != 0 && PaintSelectablePart::GetGroupPart(group, GetGroupHash(), mGroupSlot))
        part->SetGroup(mGroupSlot, group);
    return part;
}

// The base fills in hue and steps; the finish is added here as the secondary part.
FeCust::ColourPartData FECustomizePaint::GetSelectedColour() {
    FeCust::ColourPartData colour = FeColourChooser::GetSelectedColour();
    PaintSelectablePart::GetGroupPart(colour.mSecondaryPart, GetGroupHash(), mGroupSlot);
    return colour;
}

// Shows the selected colour, or with undo takes the last one back. A colour joins the preview
// group of its family, body or rims; an area without a group is previewed by itself.
void FECustomizePaint::UpdatePreviewColour(bool delayed, bool undo) {
    // An area the table does not know has no slot: nothing to show.
    if (mSwatchSlot == GarageKeys::kNoSlot) return;
    PaintSelectablePart* part = GetSelectedPart();
    if (part == nullptr) return;
    // The body colour takes the side mirrors with it. Other areas have to clear the secondary
    // slots, because the same hue part may still carry the mirrors from an earlier visit to the
    // body.
    if (IsBodyArea()) part->SetSecondarySlots(CARSLOTID_SIDE_MIRROR_PAINT_SWATCH, CARSLOTID_SIDE_MIRROR_PAINT_GROUP);
    else part->SetSecondarySlots(GarageKeys::kNoSlot, GarageKeys::kNoSlot);
    const u32 area = GetFilterHash();
    const u32 key = PaintGroupKey(area);
    if (key == 0) {
        part->Preview(delayed);
        return;
    }
    // The cast gives null both when nothing is stored under the key and when the entry is no
    // group; either way a new group is started.
    auto* group = dynamic_cast<GroupSelectablePart*>(gCarCustomizeManager.GetGroupSelectablePart(key));
    if (group == nullptr) {
        GroupSelectablePart first(key);
        first.AddPart(part);
        // The area had no colour in a group before, so taking it back means removing a part and
        // not restoring the backup.
        mRevertToBackup = false;
        first.Preview(delayed);
        return;
    }
    if (undo) {
        // A group pushed for all spokes is removed whole, which uncovers what lay below it.
        // Otherwise the last part goes, and that is the newest one because AddPart puts a
        // replacement at the end too.
        if (mGroupPushed) {
            delete gCarCustomizeManager.PopTopPart(0);
            mGroupPushed = false;
        } else {
            delete group->PopPart();
        }
        return;
    }
    // The rear spokes get a part of their own, made from the front one and deleted below; the
    // group keeps copies of both.
    if (area == kAreaSpokesAll) {
        PaintSelectablePart* rear =
            part->GetEquivalentPart(CARSLOTID_WHEEL_SPOKE_REAR_PAINT_SWATCH, CARSLOTID_WHEEL_SPOKE_REAR_PAINT_GROUP);
        if (mGroupPushed) {
            group->AddPart(part);
            group->AddPart(rear);
            group->Preview(delayed);
        } else {
            // The first colour for all spokes goes on the stack as a separate group, so one undo
            // removes front and rear together. Later colours replace the parts inside that group.
            mGroupPushed = true;
            GroupSelectablePart both(key);
            both.AddPart(rear);
            both.AddPart(part);
            mRevertToBackup = false;
            // The local group ends with this block, so the stack is given a copy.
            gCarCustomizeManager.PushPart(both.CopyPart(), 0);
            gCarCustomizeManager.ResetPreview(delayed);
        }
        delete rear;
        return;
    }
    // False means the part was appended, and popping it is enough to undo. True means it replaced
    // an older colour that is now gone from the group, so the flag is left as it was and the
    // backup can still bring that colour back.
    if (!group->AddPart(part)) mRevertToBackup = false;
    group->Preview(delayed);
}

// Copies the top of the preview stack, since later colours change that group in place. With an
// empty stack the earlier backup stays.
void FECustomizePaint::BackupColour() {
    ISelectablePart* top = gCarCustomizeManager.GetTopPart(0);
    if (top == nullptr) return;
    delete mBackup;
    mBackup = top->CopyPart();
}

// There are two ways back: if this area only added something, undo removes it; if it replaced a
// colour, the saved top is restored.
void FECustomizePaint::RevertColour() {
    if (!mRevertToBackup) {
        UpdatePreviewColour(false, true);
        return;
    }
    // Without a backup the top goes: the stack never holds an empty entry.
    if (mBackup) gCarCustomizeManager.ReplaceTopPart(mBackup->CopyPart(), 0);
    else gCarCustomizeManager.PopPart(0);
    // The stack was changed directly, so the preview has to be rebuilt from it.
    gCarCustomizeManager.ResetPreview(false);
}

void FECustomizePaint::HideApplyPaintButton(bool hide) {
    if (mPackageName) FE::Object::SetVisibility(FE::Object::FindObject(mPackageName, kApplyButton), !hide);
}

void FECustomizePaint::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    const ColourChooserMessages& m = ChooserMsg();
    // The right trigger is treated as button 1 from here on, in the base class too.
    if (message == m.mRTrigger) message = m.mButton1;
    // With fewer than two areas there is nothing to switch to, so the message only goes to the
    // base.
    if ((message == m.mButton0 || message == m.mButton1) && mAreaToggle.GetCount() >= 2) {
        // Reverting must come before the toggle moves, because the undo works on the area and
        // slots still selected. After the move it would act on the new area.
        RevertColour();
        mAreaToggle.Act(mPackageName, message);
        // Each area starts by trusting its backup. This has to be set before RefreshSlot, whose
        // preview may clear it again when it adds a part.
        mRevertToBackup = true;
        RefreshSlot();
    }
    FeColourChooser::NotificationMessage(message, object, param1, param2);
}
