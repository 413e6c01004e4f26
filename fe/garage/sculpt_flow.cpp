// The body-sculpting flow: the states by slot, the wind-tunnel zones and
// their switching, and what Accept and Back leave in the cart.
#include "fe/garage/sculpt_flow.h"

#include "cars/data/car_slots.h"
#include "cars/data/ride_info.h"
#include "fe/engine/fe_package_manager.h"
#include "fe/garage/car_customize.h"
#include "fe/garage/garage_main.h"
#include "fe/garage/sculpt_part.h"
#include "fe/garage/sculpt_screen.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_sound.h"

#include <memory>

// Runs the sculpt screen in two modes, fixed at construction by mFromMenu. From a part list, Start
// opens the state of the top preview part, and Accept carts that part while Back drops it. From
// the menu, the constructor finds the sculptable zones, the triggers step mCurrentZone through
// them, and ResetWindTunnelScreen previews the zone's part and then sets the screen up for it.
// Both modes share preview stack 0 and cart 0: a part is worked on while on the stack, then popped
// and given to the cart.
FEAutosculptStateManager* FEAutosculptStateManager::sInstance = nullptr;

// Indexed by zone number, 0 to 2. The last column has to agree with GetAutosculptState for the
// same slot, and with the states 0, 4 and 6 that SwitchZone accepts.
const FEAutosculptStateManager::WindTunnelData FEAutosculptStateManager::kWindTunnelData[kNumWindTunnelZones] = {
    {AutoSculpt::REGION_BUMPER_FRONT, 0xF7DDE573u, CARSLOTID_BUMPER_FRONT, 0},
    {AutoSculpt::REGION_HOOD, 0x7F99970Cu, CARSLOTID_HOOD, 4},
    {AutoSculpt::REGION_SPOILER, 0xA8E69AE0u, CARSLOTID_SPOILER, 6},
};

namespace {

// The preview ride lives only for the operation that builds it.
std::unique_ptr<RideInfo> SculptFlowPreviewRide() {
    auto ride = std::make_unique<RideInfo>();
    ride->Init(gCarCustomizeManager.GetCarType(), 0, 0, 0, 0, nullptr);
    gCarCustomizeManager.CreatePreviewRideInfo(ride.get());
    return ride;
}

FE_Autosculpt* SculptScreen() { return FE_Autosculpt::sInstance; }

ShoppingCart& SculptCart() { return ShoppingCart::sCarts[0]; }

} // namespace

FEAutosculptStateManager::FEAutosculptStateManager(FEStateManager* parent, const DALVehicleCommands::CarInfo* car,
                                                   bool fromMenu)
    : FEStateManager(parent), mFromMenu(fromMenu) {
    if (car) mCarInfo = *car;
    sInstance = this;
    // Opened from a part list, the flow has no zones: mCurrentZone stays -1 and mZoneCount 0.
    if (!fromMenu) return;
    auto ride = SculptFlowPreviewRide();
    for (int z = 0; z < kNumWindTunnelZones; ++z) {
        mZoneSculptable[z] = IsZoneAutosculptable(ride.get(), z);
        if (!mZoneSculptable[z]) continue;
        // The first sculptable zone is the one shown first. With only hood and spoiler sculptable,
        // mCurrentZone becomes 1 and mZoneCount 2.
        if (mCurrentZone < 0) mCurrentZone = z;
        ++mZoneCount;
    }
}

FEAutosculptStateManager::~FEAutosculptStateManager() {
    if (sInstance == this) sInstance = nullptr;
}

// ---- Zones ----

const DBCarPart* FEAutosculptStateManager::GetWindTunnelPart(RideInfo* ride, int slot) {
    const DBCarPart* part = nullptr;
    // A cart item hides the ride's part even when it holds no part itself; the result is then
    // null, with no fallback to the ride.
    if (ShoppingCartItem* item = SculptCart().IsPartTypeInCart(slot)) part = item->GetPart() ? item->GetPart()->GetPart() : nullptr;
    else if (ride) part = ride->GetPart(slot);
    return part && part->IsValid() ? part : nullptr;
}

bool FEAutosculptStateManager::IsZoneAutosculptable(RideInfo* ride, int zone) {
    if (zone < 0 || zone >= kNumWindTunnelZones || FeGarageMain::spInstance == nullptr) return false;
    const WindTunnelData& d = kWindTunnelData[zone];
    return GetWindTunnelPart(ride, int(d.mSlot)) != nullptr && AutoSculpt::GetActiveZoneNum(int(d.mRegion)) != 0;
}

bool FEAutosculptStateManager::HasAutosculptableParts() {
    auto ride = SculptFlowPreviewRide();
    for (int z = 0; z < kNumWindTunnelZones; ++z)
        if (IsZoneAutosculptable(ride.get(), z)) return true;
    return false;
}

int FEAutosculptStateManager::GetAutosculptState(int slot) {
    switch (slot) {
    // A body kit shares state 0 with the front bumper, which is the first of the kit's regions.
    case CARSLOTID_BODY:
    case CARSLOTID_BUMPER_FRONT: return 0;
    case CARSLOTID_BUMPER_REAR: return 1;
    case CARSLOTID_SKIRT_LEFT: return 2;
    case CARSLOTID_EXHAUST: return 3;
    case CARSLOTID_HOOD: return 4;
    case CARSLOTID_ROOFSCOOP: return 5;
    case CARSLOTID_SPOILER: return 6;
    case CARSLOTID_WHEEL_FRONT: return 7;
    case CARSLOTID_WHEEL_REAR: return 8;
    case CARSLOTID_ROOF: return 9;
    default: return -1;
    }
}

// ---- Screens ----

void FEAutosculptStateManager::Start() {
    if (FEManager::mInstance) FEManager::mInstance->SetRichPresence(1);
    // Menu mode starts in state 0 whichever zone comes first; ResetWindTunnelScreen later changes
    // to the zone's own state.
    int state = 0;
    if (!mFromMenu)
        if (ISelectablePart* top = gCarCustomizeManager.GetTopPart(0)) state = GetAutosculptState(top->GetSlotId());
    Push(kPackage, state);
}

void FEAutosculptStateManager::HandleScreenConstructed(MenuScreen*) {
    if (mCurrentState == 0 && mFromMenu) {
        ResetWindTunnelScreen();
        // Wind-tunnel mode needs at least two zones, since with one there is nothing to switch to.
        if (FE_Autosculpt* screen = SculptScreen()) screen->SetWindTunnelMode(mZoneCount > 1);
        return;
    }
    // 0 to 9 are the states GetAutosculptState can give, leaving out its -1.
    if (mCurrentState >= 0 && mCurrentState <= 9) SetupAutosculptScreen(0);
}

void FEAutosculptStateManager::SetupAutosculptScreen(u32 zoneHash) {
    // Done before the screen is looked up, so the preview is reset even when there is no screen.
    gCarCustomizeManager.ResetPreview(false);
    FE_Autosculpt* screen = SculptScreen();
    if (screen == nullptr) return;
    // The cast gives null when the top part is null or of another type, and Setup is then handed
    // null.
    screen->Setup(dynamic_cast<AutosculptSelectablePart*>(gCarCustomizeManager.GetTopPart(0)), zoneHash);
    if (mFromMenu && mZoneCount == 1) screen->HideBumperButtons();
}

void FEAutosculptStateManager::ResetWindTunnelScreen() {
    // With no sculptable zone mCurrentZone is still -1 and must not index the table.
    if (mCurrentZone < 0 || mCurrentZone >= kNumWindTunnelZones) return;
    const WindTunnelData& d = kWindTunnelData[mCurrentZone];
    auto ride = SculptFlowPreviewRide();
    const int slot = int(d.mSlot);
    if (slot != CARSLOTID_BUMPER_FRONT) {
        // A carted part is previewed with the amounts it already carries; otherwise a temporary
        // part is made from the ride's part and filled with the installed amounts.
        if (ShoppingCartItem* item = SculptCart().IsPartTypeInCart(slot)) {
            if (item->GetPart()) item->GetPart()->Preview(true);
        } else {
            AutosculptSelectablePart part(ride->GetPart(slot), slot);
            AutosculptSelectablePart::GetAutosculptValues(&part, false);
            part.Preview(true);
        }
    } else {
        // The front bumper is sculpted through the kit the car wears.
        const int kitType = ride->LastKitType();
        const int kitNum = int(ride->LastKitIndex());
        bTList<ISelectablePart> kits;
        // Car type -1 selects the car being customised, so the kits come with its amounts. The
        // listed objects belong to this function, which deletes each one.
        AutosculptSelectablePart::GetPartsList(CARSLOTID_BODY, kits, 0, -1, false, GarageKeys::kNoSlot);
        while (ISelectablePart* p = kits.RemoveHead()) {
            auto* kit = static_cast<AutosculptSelectablePart*>(p);
            // Kept in a local because the kit is deleted before the loop decides whether to stop.
            // The kits left after a match are freed by the second loop.
            const bool match = kit->GetKitType() == kitType && kit->GetKitNum() == kitNum;
            if (match) {
                AutosculptSelectablePart::GetAutosculptValues(kit, false);
                kit->Preview(true);
            }
            delete p;
            if (match) break;
        }
        while (ISelectablePart* p = kits.RemoveHead()) delete p;
    }
    // This has to follow the preview, because the screen is set up from the part now on top of the
    // stack.
    SetupAutosculptScreen(d.mZoneHash);
    ChangeState(int(d.mState));
}

// ---- Input ----

void FEAutosculptStateManager::SwitchZone(int step) {
    const int s = mCurrentState;
    if ((s != 0 && s != 4 && s != 6) || !mFromMenu || mZoneCount <= 1) return;
    // The current sculpt goes to the cart before the zone changes, as the next preview replaces
    // the top part. Coming back to the zone then finds it in the cart.
    SculptCart().AddPartToCart(gCarCustomizeManager.PopTopPart(0), true);
    for (int tries = 0; tries < kNumWindTunnelZones; ++tries) {
        // With front bumper and spoiler sculptable, a right step from 0 tries 1, skips it and
        // stops at 2. At least two zones are sculptable here, so three tries are enough to reach
        // another one.
        mCurrentZone = (mCurrentZone + step + kNumWindTunnelZones) % kNumWindTunnelZones;
        if (mZoneSculptable[mCurrentZone]) break;
    }
    ResetWindTunnelScreen();
}

void FEAutosculptStateManager::HandleLTrigger() { SwitchZone(-1); }
void FEAutosculptStateManager::HandleRTrigger() { SwitchZone(1); }

void FEAutosculptStateManager::HandlePadAccept() {
    // In the wind-tunnel view Accept does nothing: sculpts are carted by switching zones or by
    // Back.
    if (mFromMenu) return;
    AutoSculpt::SetWindTunnelOnOff(false);
    SculptCart().AddPartToCart(gCarCustomizeManager.PopTopPart(0), true);
    // The accepted part has already been popped, so clearing the stack does not touch it.
    gCarCustomizeManager.ClearPreviewPartStack(0);
    Exit(0, true);
    FESound::Play("SOUND_CUST_INSTALL");
}

void FEAutosculptStateManager::HandlePadBack() {
    AutoSculpt::SetWindTunnelOnOff(false);
    if (mFromMenu) {
        // The wind-tunnel view keeps what was sculpted.
        SculptCart().AddPartToCart(gCarCustomizeManager.PopTopPart(0), true);
    } else {
        // The sculpt is dropped: the garage car takes its old shape back at once.
        AutoSculpt::SetFastSculptOnOff(true);
        // The reset flag and fast sculpting are raised around this single ResetPreview and lowered
        // straight after it, so later previews run without them.
        if (FeGarageMain* garage = FeGarageMain::spInstance) garage->mSculptReset = true;
        gCarCustomizeManager.ResetPreview(false);
        if (FeGarageMain* garage = FeGarageMain::spInstance) garage->mSculptReset = false;
        AutoSculpt::SetFastSculptOnOff(false);
        // Popped without going to the cart, which is what discards the sculpt.
        gCarCustomizeManager.PopPart(0);
    }
    Exit(1, true);
    FESound::Play(2);
}

int FEAutosculptStateManager::HandleNotifySound(u32 message, int trigger) {
    return message == kSilentMessage ? -1 : trigger;
}
