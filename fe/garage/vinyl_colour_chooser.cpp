// The vinyl colour chooser: a layer's colour areas on the category toggle,
// each area's colour shown on the grid and written back into the layer's
// part, which the garage car then previews.
#include "fe/garage/vinyl_colour_chooser.h"

#include "cars/data/car_slots.h"
#include "fe/engine/fe_object_api.h"
#include "fe/garage/garage_main.h"
#include "fe/garage/vinyl_part.h"
#include "fe/garage/vinyl_transform.h"
#include "foundation/base/name_hash.h"

// Ties the base colour chooser to one layer's part: the category index picks a colour area, and
// the selected colour is written into that area and previewed. SetupForLayer has to supply a part
// first, since both overrides return at once while mPart is null. The constructor and destructor
// also switch the garage's zoom and free camera flags.
FeVinylColourChooser* FeVinylColourChooser::sInstance = nullptr;

namespace {

void VinylChooserHide(const char* package, u32 object) {
    if (package) FE::Object::SetVisibility(FE::Object::FindObject(package, object), false);
}

} // namespace

FeVinylColourChooser::FeVinylColourChooser(ScreenConstructorData* data)
    : FeColourChooser(data, CARSLOTID_BODY_PAINT_SWATCH, GarageKeys::kNoSlot, FEHashUpper("VINYL")) {
    sInstance = this;
    if (FeGarageMain* garage = FeGarageMain::spInstance) {
        garage->mZoomAllowed = false;
        garage->mFreeCamera = true;
    }
    VinylChooserHide(mPackageName, kCareerOnlyObject);
    VinylChooserHide(mPackageName, kApplyButton);
    VinylScreens::Queue(mPackageName, kTintMessage);
    VinylScreens::Queue(mPackageName, FEHashUpper("ISWII"));
    VinylScreens::Queue(mPackageName, FEHashUpper("VINYL_PAINT"));
}

FeVinylColourChooser::~FeVinylColourChooser() {
    // The placement screen, when it is already up, has the camera as it wants it.
    FeGarageMain* garage = FeGarageMain::spInstance;
    // The flags go back to fixed values; what they held before the constructor ran is not kept.
    if (garage && FeVinylTransform::sInstance == nullptr) {
        garage->mZoomAllowed = true;
        garage->mFreeCamera = false;
    }
    // A chooser destroyed after a newer one was built must not clear the newer one's pointer.
    if (sInstance == this) sInstance = nullptr;
}

void FeVinylColourChooser::SetupForLayer(VinylSelectablePart* part, bool decal) {
    mPart = part;
    if (part == nullptr) return;
    VinylScreens::SetText(mPackageName, FEHashUpper("TITLE_DATA"),
                          decal ? bStringHash("CUST_DECALS_COLOUR_TITLE") : kVinylTitle);
    u32 areas[VinylSelectablePart::kMaxNumberOfVinylColourAreas] = {};
    int count = 0;
    while (count < VinylSelectablePart::kMaxNumberOfVinylColourAreas) {
        const u32 h = part->GetColourHash(count);
        // The first 0 or 0xFFFFFFFF ends the list: hashes 5, 9, 0, 7 give a count of 2.
        if (h == 0 || h == 0xFFFFFFFFu) break;
        areas[count++] = h;
    }
    SetGroupHashes(areas, count);
    if (part->GetNumberOfColourAreas() < 2) VinylScreens::Queue(mPackageName, kSingleAreaMessage);
    // With a stale mLastArea, the next UpdatePreviewColour call would only record the area and
    // drop its colour.
    mLastArea = GetCurrentArea();
    OnCategoryChanged();
}

void FeVinylColourChooser::UpdatePreviewColour() {
    if (mPart == nullptr) return;
    const int area = GetCurrentArea();
    // Going from area 0 to 1, one call stores 1 and leaves the part alone; the next writes into
    // area 1.
    if (area != mLastArea) {
        mLastArea = area;
        return;
    }
    mPart->SetColorData(area, GetSelectedColour());
    mPart->Preview(true);
}

void FeVinylColourChooser::OnCategoryChanged() {
    if (mPart == nullptr) return;
    const int area = GetCurrentArea();
    FeCust::ColourPartData colour;
    mPart->GetColorData(area, &colour);
    if (colour.mPart.IsValid()) {
        Setup(&colour, -1.0f, -1.0f, -1.0f);
        return;
    }
    // Any component GetDefaultColour leaves untouched reaches Setup as -1, the same value passed
    // alongside a stored colour.
    float h = -1.0f, s = -1.0f, v = -1.0f;
    mPart->GetDefaultColour(area, h, s, v);
    Setup(nullptr, h, s, v);
}
