// The window-tint list: its options and the one it starts on.
#include "fe/garage/window_tint.h"

#include "cars/data/car_slots.h"
#include "fe/engine/fe_object_api.h"
#include "fe/garage/car_customize.h"
#include "fe/garage/selectable_part.h"
#include "fe/ui/widgets/scroll_option.h"

// Fills the scroller with one option per tint part and picks the option it opens on. The
// constructor runs Setup, which takes the parts from sListTints or the slot's own list, works out
// the start index, then hands each part to an option. The flow reaches the live screen through
// sInstance.
FeVisualWindowTint* FeVisualWindowTint::sInstance = nullptr;

FeVisualWindowTint::FeVisualWindowTint(ScreenConstructorData* data)
    : VectorScrollerMenu(data, kScrollType2, 106, -8.0f, 4) {
    sInstance = this;
    Setup();
}

FeVisualWindowTint::~FeVisualWindowTint() {
    // A newer screen may have registered itself meanwhile; its pointer must survive.
    if (sInstance == this) sInstance = nullptr;
}

int FeVisualWindowTint::InitialIndex(bTList<ISelectablePart>& parts, u32 selected) {
    int i = 0;
    for (ISelectablePart* p = parts.GetHead(); p != parts.EndOfList(); p = p->GetNext(), ++i)
        if (p->GetHALIDHash() == selected) return i;
    return 0;
}

void FeVisualWindowTint::Setup() {
    if (!gCarCustomizeManager.IsCareerMode())
        FE::Object::SetVisibility(FE::Object::FindObject(mPackageName, kCareerOnlyObject), false);
    bTList<ISelectablePart> parts;
    // Car type -1: the car being customised.
    if (sListTints) sListTints(parts);
    else StandardSelectablePart::GetPartsList(CARSLOTID_WINDOW_TINT, parts, 0, -1);
    // Must run before the loop below, which empties parts as it builds the options.
    const int initial = InitialIndex(parts, gCarCustomizeManager.GetPartHashToSelect(CARSLOTID_WINDOW_TINT, 0));
    while (ISelectablePart* part = parts.RemoveHead())
        AddOption(new CarPartTextOption(part->GetHALIDHash(), 0, part, true, false, true));
    FinishAddingOptions();
    SetInitialOption(initial);
    mScroller.ResetOptions();
    RefreshHeader();
}
