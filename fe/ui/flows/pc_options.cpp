// The PC options screens.
#include "fe/ui/flows/pc_options.h"

#include "fe/engine/fe_object_api.h"

// Binds up to three fixed screen rows to a list of settings that a caller fills. Construction
// builds the row slots and leaves the list empty; options are then added one at a time, and the
// caller asks which setting the cursor is on by its id.
FePCOptions* FePCOptions::mInstance = nullptr;
FePCControlsDialog* FePCControlsDialog::mInstance = nullptr;

PCOptionSlot::PCOptionSlot(const char* package, FEObject* object, int row)
    : ArraySlot(object), mPackage(package), mDataString(FE::String::HashString("SCROLL_DATA_%d", row)),
      mHeaderString(FE::String::HashString("SCROLL_HEADER_%d", row)) {}

FePCOptions::FePCOptions(ScreenConstructorData* data) : ArrayScrollerMenu(data, 1, kRows, true, false) {
    mInstance = this;
    Setup();
}

FePCOptions::~FePCOptions() {
    // If a newer screen has registered itself before this one is destroyed, its pointer must
    // survive.
    if (mInstance == this) mInstance = nullptr;
}

void FePCOptions::Setup() {
    // Slots are built only while there are none, so a repeated Setup empties the data without
    // doubling the rows. Row names count from 1, and a row the package lacks gets no slot.
    if (CountSlots() == 0) {
        char name[32];
        for (int row = 1; row <= kRows; ++row) {
            FE::String::SNPrintf(name, sizeof name, "UNDER_SCROLL_%d", row);
            if (FEObject* under = FE::Object::FindObject(mPackageName, FEHashUpper(name)))
                AddSlot(new PCOptionSlot(mPackageName, under, row));
        }
    }
    ClearData();
    SetInitialPosition(0, -1);
    RefreshHeader();
}

void FePCOptions::SetTitle(u32 languageHash) { FE::String::SetLanguageHash(mPackageName, kTitle, languageHash); }

void FePCOptions::AddOption(int dataId, int value) {
    AddDatum(new PCOptionDatum(dataId, value));
    RefreshHeader();
}

int FePCOptions::GetCurrentDALID() const {
    // The cast holds only while the list's data are PCOptionDatum objects, as AddOption makes
    // them.
    const auto* datum = static_cast<const PCOptionDatum*>(GetCurrentDatum());
    return datum ? datum->mDataId : -1;
}

FePCControlsDialog::~FePCControlsDialog() {
    if (mInstance == this) mInstance = nullptr;
}
