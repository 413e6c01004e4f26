// The repair choice: its labels, values and the selection across open options.
#include "fe/garage/repair_dialog.h"

#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"

// Drives the on-screen repair choice: the constructor labels the package, the setters store and
// print the numbers, and Init turns those numbers into open options and a first selection.
// Scrolling moves over the open options, and each selection ends in SelectIcon, which sends
// numbered messages to the package. The setters have to run before Init, which reads the stored
// counts and amounts. mInstance names the dialog constructed last.
FECustomizeRepairDialog* FECustomizeRepairDialog::mInstance = nullptr;

namespace {

struct RepairDialogLabel {
    u32 mObject;
    u32 mText;
};

void RepairShowMoney(const char* package, const char* name, int value) {
    // When no localized format comes back, the bare number is printed instead.
    const char* format = Localize::GetLocalizedString(FECustomizeRepairDialog::kMoneyFormat);
    FE::String::Printf(FE::String::FindString(package, FEHashUpper(name)), format ? format : "{0:d}",
                       {FE::String::LocArg::Int(value)});
}

void RepairShowCount(const char* package, const char* name, int value) {
    // Twelve bytes hold the longest int, "-2147483648": 11 characters and the terminator.
    char text[12];
    FE::String::LocSNPrintf(text, sizeof text, "{0:d}", {FE::String::LocArg::Int(value)});
    FE::String::Printf(FE::String::FindString(package, FEHashUpper(name)), "{0:s}", {FE::String::LocArg::Text(text)});
}

} // namespace

FECustomizeRepairDialog::FECustomizeRepairDialog(ScreenConstructorData* data) : MenuScreen(data) {
    mInstance = this;
    const RepairDialogLabel labels[] = {
        {0x2BD9F6BD, 0xC58D2B61},
        {FEHashUpper("REPAIR_COST_LABEL"), 0x8B26110A},
        {0x96792F80, 0x664C9A61},
        {0x94B51F10, 0xF6B3F520},
        {0x96792F81, 0xBD60322E},
        {FEHashUpper("BUTTON_1_LABEL"), 0x8710442F},
        {FEHashUpper("BUTTON_2_LABEL"), 0xAE9D7B85},
        {FEHashUpper("BUTTON_3_LABEL"), 0xDA99270A},
    };
    for (const RepairDialogLabel& l : labels) FE::String::SetLanguageHash(FE::String::FindString(mPackageName, l.mObject), l.mText);
}

FECustomizeRepairDialog::~FECustomizeRepairDialog() {
    // If a newer dialog was constructed before this one goes, mInstance already names the newer
    // one and has to stay.
    if (mInstance == this) mInstance = nullptr;
}

void FECustomizeRepairDialog::SetCash(int cash) {
    mCash = cash;
    RepairShowMoney(mPackageName, "CASH_AVAILABLE_DATA", cash);
}

void FECustomizeRepairDialog::SetRepairCost(int cost) {
    mRepairCost = cost;
    RepairShowMoney(mPackageName, "REPAIR_COST_DATA", cost);
}

void FECustomizeRepairDialog::SetNumRepairMarkers(int n) {
    mRepairMarkers = n;
    RepairShowCount(mPackageName, "REPAIR_MARKER_DATA", n);
}

void FECustomizeRepairDialog::SetNumTotalledMarkers(int n) {
    mTotalledMarkers = n;
    RepairShowCount(mPackageName, "TOTAL_MARKER_DATA", n);
}

void FECustomizeRepairDialog::Init(int damageLevel) {
    mDamageLevel = damageLevel;
    // A marker opens only for its own kind of damage. At damage level 3 with one repair marker and
    // no total-repair marker, both tests fail and cash is selected.
    if (mRepairMarkers != 0 && damageLevel != kWrecked) {
        mCurrentOption = kRepairMarker;
        mAvailable[kRepairMarker] = true;
    } else if (mTotalledMarkers != 0 && damageLevel == kWrecked) {
        mCurrentOption = kTotalledMarker;
        mAvailable[kTotalledMarker] = true;
    } else {
        // Cash is selected here even when it cannot be paid, so the selected option may be closed;
        // IsOptionAvailable tells the two cases apart.
        mCurrentOption = kCash;
    }
    // Cash equal to the cost is enough, and cash can be open beside a marker option.
    if (mCash >= mRepairCost) mAvailable[kCash] = true;
    SelectIcon(mCurrentOption);
    DisableIcons();
}

void FECustomizeRepairDialog::Scroll(int step) {
    // At most one full turn: with no open option the search would never end,
    // so the selection then stays where it was.
    int option = mCurrentOption;
    for (int tries = 0; tries < kOptions; ++tries) {
        // Adding kOptions keeps the remainder from going negative: a left step from 0 gives (0 - 1
        // + 3) % 3 = 2. The third try is the starting option itself.
        option = (option + step + kOptions) % kOptions;
        if (mAvailable[option]) {
            mCurrentOption = option;
            break;
        }
    }
    SelectIcon(mCurrentOption);
}

void FECustomizeRepairDialog::ScrollLeft() { Scroll(-1); }
void FECustomizeRepairDialog::ScrollRight() { Scroll(1); }

void FECustomizeRepairDialog::SelectIcon(int option) {
    // The clamp keeps the message number within 1 to 3. Options count from 0 and the package's
    // markers from 1, so kCash (2) sends HIGHLIGHT_MARKER_3.
    if (option < 0) option = 0;
    if (option > kOptions - 1) option = kOptions - 1;
    for (int i = 1; i <= kOptions; ++i)
        cFEng::Get().QueuePackageMessage(FE::String::HashString("UNHIGHLIGHT_MARKER_%d", i), mPackageName, nullptr);
    cFEng::Get().QueuePackageMessage(FE::String::HashString("HIGHLIGHT_MARKER_%d", option + 1), mPackageName, nullptr);
    DisableIcons();
}

void FECustomizeRepairDialog::DisableIcons() {
    for (int i = 0; i < kOptions; ++i)
        if (!mAvailable[i]) cFEng::Get().QueuePackageMessage(FE::String::HashString("DISABLE_%d", i + 1), mPackageName, nullptr);
}
