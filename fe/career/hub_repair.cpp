// The repair screen's display: the marker counts, the rows' names, costs and
// damage bars, the highlight with its callouts and the pad's moves.
#include "fe/career/hub_repair.h"

#include "fe/career/hub_internal.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_sound.h"

// The flow reaches the screen through this pointer and does nothing while it is null.
FeForcedCarRepairScreen* FeForcedCarRepairScreen::mInstance = nullptr;

namespace {

constexpr u32 kRepairTextCash = 0xE97F5CFC, kRepairDamageHeader = 0x62C864E4;
constexpr u32 kRepairMarkerCount = 0xDE6AD890, kRepairTotalMarkerCount = 0xC42A3B34, kRepairTotalMarkers = 0xB56CC5D9;
constexpr u32 kRepairSubtitle = 0x6D8ECB28, kRepairSubtitleGroup = 0xF1C4C53B;
constexpr u32 kRepairCalloutGroup = 0x52C9F98D, kRepairMarkerCallout = 0xA76BA526, kRepairCashCallout = 0x76558FC3;

// Prints an amount with the language's cash text, or as a bare number when that text is missing.
// An object the package lacks is skipped.
void RepairCashText(const char* package, u32 object, int amount) {
    const char* format = Localize::GetLocalizedString(kRepairTextCash);
    if (FEObject* o = HubFE::Find(package, object))
        FE::String::Printf(o, format ? format : "{0:d}", {FE::String::LocArg::Int(amount)});
}

} // namespace

FeForcedCarRepairScreen::FeForcedCarRepairScreen(ScreenConstructorData* data) : MenuScreen(data) {
    mInstance = this;
    for (u32 o : {0x1B473D73u, 0x92C47D2Eu}) HubFE::Label(mPackageName, o, 0x0F63CBE1);
    for (u32 o : {0xF6630882u, 0xBC000461u}) HubFE::Label(mPackageName, o, 0xBB59947E);
}

FeForcedCarRepairScreen::~FeForcedCarRepairScreen() {
    // Cleared only by the registered screen, so destroying an older one doesn't unregister a newer
    // one.
    if (mInstance == this) mInstance = nullptr;
}

// Must come before RefreshDisplay, which skips the cash total once mCashHidden is set. Nothing in
// this class clears the flag, so it holds for the screen's life.
void FeForcedCarRepairScreen::HideCashElements() {
    for (const char* m : {"HIDE_CASH_ELEMENTS", "DAMAGE_BAR_POS_2"})
        cFEng::Get().QueuePackageMessage(HubFE::Hash(m), mPackageName, nullptr);
    mCashHidden = true;
}

void FeForcedCarRepairScreen::HideTotalRepairMarkers() { HubFE::Script(mPackageName, kRepairTotalMarkers, "HIDE"); }

// Shows whatever the flow has put in mData, so the data must be complete before the call. It also
// puts the highlight back on row 1.
void FeForcedCarRepairScreen::RefreshDisplay() {
    const char* p = mPackageName;
    cFEng::Get().QueuePackageMessage(HubFE::Hashf("SET_%d", mData.mCount), p, nullptr);
    HubFE::Number(p, kRepairMarkerCount, mData.mRepairMarkers);
    HubFE::Number(p, kRepairTotalMarkerCount, mData.mTotalRepairMarkers);
    HubFE::Label(p, HubFE::Hash("TITLE_DATA"), mData.mTitle);
    if (mData.mSubtitle != 0) {
        HubFE::Label(p, kRepairSubtitle, mData.mSubtitle);
        HubFE::Script(p, kRepairSubtitleGroup, "SHOW");
    } else {
        HubFE::Script(p, kRepairSubtitleGroup, "HIDE");
    }
    if (!mCashHidden) RepairCashText(p, HubFE::Hash("CASH_DATA"), mData.mCash);
    // Row objects count from 1 and mCars from 0. The second bound keeps a count above kRows from
    // reading past the array.
    for (int h = 1; h <= mData.mCount && h <= kRows; ++h) {
        const Car& car = mData.mCars[h - 1];
        HubFE::Label(p, HubFE::Hashf("CAR_DATA_%d", h), car.mName);
        RepairCashText(p, HubFE::Hashf("COST_%d_DATA", h), car.mCost);
        HubFE::Label(p, HubFE::Hashf("DAMAGE_HEADER_%d", h), kRepairDamageHeader);
        // A level outside 0 to 3 leaves the three bars as they were; name and cost are already set
        // by then.
        if (car.mLevel < 0 || car.mLevel > 3) continue;
        // Bars fill from the first up to the level: level 2 gives FILLED, FILLED, UNFILLED.
        for (int bar = 1; bar <= 3; ++bar)
            HubFE::Script(p, HubFE::Hashf("DAMAGE_BAR_%d_%d", h, bar), bar <= car.mLevel ? "FILLED" : "UNFILLED");
    }
    mData.mHighlight = 1;
    HighlightOption();
}

void FeForcedCarRepairScreen::HighlightOption() {
    // Runs over all the rows, even those beyond mCount, so the row highlighted before is reset
    // without having to be remembered.
    for (int row = 1; row <= kRows; ++row) {
        const char* script = row == mData.mHighlight ? "HIGHLIGHT" : "UNHIGHLIGHT";
        HubFE::Script(mPackageName, HubFE::Hashf("UNDER_HIGHLIGHT_%d", row), script);
        HubFE::Script(mPackageName, HubFE::Hashf("CAR_DATA_%d", row), script);
    }
    UpdateButtonCallouts();
}

// Shows the ways to pay that the highlighted car's flags allow. With no cars, Highlighted gives
// the default first entry, whose flags are both false, so both callouts are hidden.
void FeForcedCarRepairScreen::UpdateButtonCallouts() {
    const Car& car = Highlighted();
    const char* p = mPackageName;
    if (car.mCanUseMarker && car.mCanPayCash) {
        HubFE::Script(p, kRepairCalloutGroup, "INIT");
        HubFE::Script(p, kRepairMarkerCallout, "SHOW");
        HubFE::Script(p, kRepairCashCallout, "SHOW");
    } else if (car.mCanUseMarker) {
        HubFE::Script(p, kRepairCashCallout, "HIDE");
        HubFE::Script(p, kRepairMarkerCallout, "SHOW");
    } else {
        HubFE::Script(p, kRepairMarkerCallout, "HIDE");
        HubFE::Script(p, kRepairCashCallout, car.mCanPayCash ? "SHOW" : "HIDE");
    }
}

void FeForcedCarRepairScreen::MoveHighlightUp() {
    if (mData.mHighlight < 2) return FESound::Play(21);
    --mData.mHighlight;
    HighlightOption();
    FESound::Play(6);
}

void FeForcedCarRepairScreen::MoveHighlightDown() {
    // An empty list is blocked here too, as the highlight of 1 is already above a count of 0.
    if (mData.mHighlight >= mData.mCount) return FESound::Play(20);
    ++mData.mHighlight;
    HighlightOption();
    FESound::Play(5);
}

void FeForcedCarRepairScreen::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    switch (message) {
    case kPadAccept:
        // The option sent is the 0-based row, one less than the highlight.
        if (FEStateManager* root = FEStateManager::GetRoot())
            root->OnOptionSelected(u32(mData.mHighlight - 1), FEStateManager::kGenericButton);
        return;
    case kPadUp: MoveHighlightUp(); return;
    case kPadDown: MoveHighlightDown(); return;
    default: MenuScreen::NotificationMessage(message, object, param1, param2); return;
    }
}
