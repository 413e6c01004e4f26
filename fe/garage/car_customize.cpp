// The customisation state, its preview stacks and the shopping carts.
#include "fe/garage/car_customize.h"

#include "cars/data/ride_info.h"
#include "data/dal_manager.h"
#include "fe/garage/garage_main.h"
#include "fe/garage/sculpt_screen.h"
#include "fe/garage/tuning_part.h"
#include "fe/ui/fe_manager.h"
#include "foundation/base/name_hash.h"
#include "physics/vehicle/vehicle_format.h"
#include "save/cardb/car_customization_record.h"
#include "save/cardb/player_car_db.h"
#include "save/cardb/vehicle_stats.h"

#include <algorithm>
#include <memory>

// Runs a garage editing session on one car and blueprint. New parts are previewed on a stack per
// player, move from there into a shopping cart, and reach the saved record at Checkout. The shown
// car is rebuilt by layering the saved blueprint, cart 0, the pending vinyl commands and the top
// preview part, so later layers win over earlier ones. Rebuilds can wait behind a delay that
// UpdateGarageRideInfo counts down. Activate must come before the rest, and DeActivate drops
// uncommitted work. Hooks in sCalls replace the game's own functions where they are set.
bool CarCustomizeManager::isCustomizeManagerActive = false;
bool CarCustomizeManager::g_bTestCareerCustomization = false;

namespace {

// The one set of carts, reached through ShoppingCart::sCarts. Preview code uses the player number
// as the cart index, while pricing, installing and rebuilding the car work on cart 0.
ShoppingCart sGarageCarts[ShoppingCart::kNumCarts] = {ShoppingCart(0), ShoppingCart(1), ShoppingCart(2),
                                                      ShoppingCart(3)};

// Without a timer the time stays at 0, so no time ever passes and a pending delay does not run
// down by itself.
int GarageNowTicks() { return gFEManagerCalls.mRealTimer ? gFEManagerCalls.mRealTimer() : 0; }
int sGarageLastTick = 0;

// Rates the car with the ride's parts on it. A mode outside 0 to 3 is passed as 4, and a vehicle
// key that is not valid gives a rating of 0.
float GaragePerformanceDefault(RideInfo& ride, u32 vehicleKey, int mode) {
    // A private copy takes the ride's parts and tuning; the saved vehicle stays as it is.
    Attrib::Gen::pvehicle vehicle(vehicleKey, 0);
    if (!vehicle.IsValid()) return 0.0f;
    ride.WriteTo(vehicle, true);
    DALVehicleCommands::GetVehiclePerformance command(vehicle, DALVehicleCommands::RaceMode(mode >= 0 && mode <= 3 ? mode : 4));
    command.Execute();
    return command.mRating;
}

bool GarageIsGameModeDefault(int mode) { return FEManager::mInstance != nullptr && FEManager::mInstance->IsGameMode(mode); }
// Adds the amount to the career cash, so a charge is passed as a negative number.
void GarageIncrementCashDefault(int amount) { gTheDALManager.IncrementInt(CarCustomizeManager::kCareerCashId, amount); }
bool GarageSceneExistsDefault() { return FeGarageMain::spInstance != nullptr; }
void GarageShowRideDefault(RideInfo* ride) {
    if (FeGarageMain::spInstance) FeGarageMain::spInstance->SetRideInfo(ride, nullptr, BLUEPRINT_0);
}

} // namespace

// DeActivate returns early when no session is active, so stacks, carts and commands are cleared
// again here by hand. ActivateForRecord with null then drops both record pointers and resets the
// blueprint and open layer. The hooks go back to empty last.
void CarCustomizeManager::ResetForTests() {
    gCarCustomizeManager.DeActivate();
    for (int p = 0; p < CarCustomizeManager::kNumPlayers; ++p) gCarCustomizeManager.ClearPreviewPartStack(p);
    ShoppingCart::ClearAllCarts();
    gCarCustomizeManager.GetVinylCommands().Clear();
    gCarCustomizeManager.GetCurrentPartHelper().Reset();
    gCarCustomizeManager.ActivateForRecord(nullptr, -1, BLUEPRINT_0);
    CarCustomizeManager::isCustomizeManagerActive = false;
    CarCustomizeManager::g_bTestCareerCustomization = false;
    CarCustomizeManager::sCalls = CarCustomizeManager::Calls{};
    sGarageLastTick = 0;
    AutoSculpt::mHighlightEnabled = AutoSculpt::mHighlightRenderAllEnabled = 0;
}

CarCustomizeManager gCarCustomizeManager;
CarCustomizeManager::Calls CarCustomizeManager::sCalls;
ShoppingCart* ShoppingCart::sCarts = sGarageCarts;

// ---- Vinyl commands ----

void VinylCommandInvoker::ExecuteCommands(RideInfo* ride) {
    // Runs in the order the commands were added. The same list serves the preview on a ride and
    // the final write to the record, so both show the same edits.
    for (Command* c : mCommands) c->Execute(ride);
}
void VinylCommandInvoker::ExecuteCommands(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) {
    for (Command* c : mCommands) c->Execute(record, blueprint);
}
void VinylCommandInvoker::Clear() {
    // The invoker owns its commands. The list is emptied after the deletes so no dangling pointer
    // can be run later.
    for (Command* c : mCommands) delete c;
    mCommands.clear();
}

// ---- Current part ----

void CurrentPartHelper::Reset() {
    // Deletes just mOwned; the pointers in mParts are dropped without deleting, as the helper does
    // not own them.
    delete mOwned;
    mOwned = nullptr;
    for (ISelectablePart*& p : mParts) p = nullptr;
}

// The first filled entry wins, so the order of mParts decides when several are set.
ISelectablePart* CurrentPartHelper::GetCurrentPart() const {
    for (ISelectablePart* p : mParts)
        if (p) return p;
    return nullptr;
}

// ---- The manager ----

CarCustomizeManager::~CarCustomizeManager() {
    for (int p = 0; p < kNumPlayers; ++p) ClearPreviewPartStack(p);
    mCurrentPart.Reset();
}

// Does nothing while a session is active, so changing car or blueprint needs DeActivate first. An
// unknown handle still opens a session, with no car record, a vehicle key of 0 and a car type of
// -1.
void CarCustomizeManager::Activate(u32 carHandle, BLUEPRINT_NUMBER blueprint) {
    if (isCustomizeManagerActive) return;
    mCarRecord = CarDB::ActiveDatabase().GetCarRecordByHandle(carHandle);
    mBlueprint = blueprint;
    mTestRecord = nullptr;
    mTestCarType = -1;
    isCustomizeManagerActive = true;
    mVehicleKey = mCarRecord ? mCarRecord->mVehicleKey : 0;
    // -1 means no open layer; RenderCustomCar opens a layer only from 0 up.
    mOpenLayer = -1;
    mOpenLayerIsDecal = false;
}

// Opens a session on a bare record with no car behind it. Unlike Activate it replaces a session
// already running, and a null record ends with the manager inactive. Previews and carts are left
// as they are.
void CarCustomizeManager::ActivateForRecord(FECarCustomizationRecord* record, int carType, BLUEPRINT_NUMBER blueprint) {
    mCarRecord = nullptr;
    mTestRecord = record;
    mTestCarType = carType;
    mBlueprint = blueprint;
    mVehicleKey = 0;
    mOpenLayer = -1;
    mOpenLayerIsDecal = false;
    isCustomizeManagerActive = record != nullptr;
}

// Ends the session without saving: previews, carts and vinyl commands are thrown away. Checkout
// must have run before this for the changes to be kept.
void CarCustomizeManager::DeActivate() {
    if (!isCustomizeManagerActive) return;
    isCustomizeManagerActive = false;
    ClearPreviewPartStack(0);
    ShoppingCart::ClearAllCarts();
    mVinylCommands.Clear();
    mBlueprint = BLUEPRINT_0;
}

// The test flag wins over the game mode. Otherwise game mode 0 is the one taken as career.
bool CarCustomizeManager::IsCareerMode() const {
    if (g_bTestCareerCustomization) return true;
    return sCalls.mIsGameMode ? sCalls.mIsGameMode(0) : GarageIsGameModeDefault(0);
}

// The record set by ActivateForRecord has priority; without it the car's customisation record is
// looked up afresh on each call.
FECarCustomizationRecord* CarCustomizeManager::GetTuningCarRecord() const {
    if (mTestRecord) return mTestRecord;
    return mCarRecord ? CarDB::ActiveDatabase().GetCustomizationRec(*mCarRecord) : nullptr;
}

int CarCustomizeManager::GetCarType() const {
    if (mTestRecord) return mTestCarType;
    return mCarRecord ? mCarRecord->GetType() : -1;
}

// False when there is no record, no such blueprint, or nothing found in the slot. A true result
// still needs IsValid on the part, as the callers here test.
bool CarCustomizeManager::GetInstalledPart(int slot, DBCarPart& out) const {
    const FECarCustomizationRecord* record = GetTuningCarRecord();
    const VehicleCustomizations* bp = record ? record->GetBlueprint(mBlueprint) : nullptr;
    return bp != nullptr && bp->GetInstalledPart(slot, record->GetCarType(), out);
}

// Tells three cases apart: 0 means no part is installed, kUnnamedPart means a part whose name hash
// is 0 or 0xFFFFFFFF, and another value is the name itself. Callers can therefore test for an
// empty slot with 0.
u32 CarCustomizeManager::GetCarPartNameHashFromRecord(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint,
                                                      int slot) {
    const VehicleCustomizations* bp = record ? record->GetBlueprint(blueprint) : nullptr;
    DBCarPart part;
    if (bp == nullptr || !bp->GetInstalledPart(slot, record->GetCarType(), part) || !part.IsValid()) return 0;
    const u32 hash = part.GetAppliedAttributeUParam(bStringHash("LANGUAGEHASH"), 0);
    return hash == 0 || hash == 0xFFFFFFFFu ? GarageKeys::kUnnamedPart : hash;
}

u32 CarCustomizeManager::GetActualInstalledCarPartHash(int slot) const {
    return GetCarPartNameHashFromRecord(GetTuningCarRecord(), mBlueprint, slot);
}

// Stock parts count as owned, and so do parts already on the current blueprint. GetCartTotal
// relies on this to leave such parts out of the sum.
bool CarCustomizeManager::IsPartInInventory(ISelectablePart* part) const {
    if (part == nullptr) return false;
    if (part->GetIsStock()) return true;
    FECarCustomizationRecord* record = GetTuningCarRecord();
    return part->GetIsInInventory(record) || part->GetIsInstalled(record, mBlueprint);
}

// A part waiting in cart 0 counts as installed here, although the saved record does not have it
// yet.
bool CarCustomizeManager::IsPartInstalled(ISelectablePart* part) const {
    if (part == nullptr) return false;
    if (ShoppingCart::sCarts[0].IsPartInShoppingCart(part)) return true;
    return part->GetIsInstalled(GetTuningCarRecord(), mBlueprint);
}

// The part the player currently sees in a slot: the top of the preview stack first, then the
// player's cart. Null means the saved blueprint decides, and the callers fall back to it.
ISelectablePart* CarCustomizeManager::SeenPart(int slot, int player) const {
    ISelectablePart* top = GetTopPart(player);
    if (top && top->GetSlotId() == slot) return top;
    if (!Valid(player)) return nullptr;
    ShoppingCartItem* item = ShoppingCart::sCarts[player].IsPartTypeInCart(slot);
    return item ? item->GetPart() : nullptr;
}

// Picks the entry a parts menu should highlight, which may be a part not bought yet.
u32 CarCustomizeManager::GetPartHashToSelect(int slot, int player) const {
    if (ISelectablePart* seen = SeenPart(slot, player)) return seen->GetHALIDHash();
    return GetActualInstalledCarPartHash(slot);
}

bool CarCustomizeManager::IsPreviewPartCarbon(int slot) const {
    if (ISelectablePart* seen = SeenPart(slot, 0)) return seen->IsCarbon();
    DBCarPart installed;
    // Carbon is bit 0 of the paint bits: a value of 3 has it set, a value of 2 does not.
    return GetInstalledPart(slot, installed) && installed.IsValid() && (installed.mPaintBits & 1) != 0;
}

bool CarCustomizeManager::IsPreviewPartPaintable(int slot) const {
    ISelectablePart* top = GetTopPart(0);
    if (top && top->GetSlotId() == slot && top->GetPart()) return top->GetPart()->IsNotPaintable();
    ShoppingCartItem* item = ShoppingCart::sCarts[0].IsPartTypeInCart(slot);
    if (item && item->GetPart() && item->GetPart()->GetPart()) return item->GetPart()->GetPart()->IsNotPaintable();
    DBCarPart installed;
    return GetInstalledPart(slot, installed) && installed.IsValid() && installed.IsNotPaintable();
}

// Finds the part of a kind being edited. If it is not on top of the stack but sits in the cart,
// its Preview is called and whatever is then on top is returned.
ISelectablePart* CarCustomizeManager::GetGroupSelectablePart(u32 groupKey) {
    ISelectablePart* top = GetTopPart(0);
    if (top && top->CartComparisonValue() == groupKey) return top;
    // The cart is asked by kind only, so a probe needs nothing but the kind.
    struct KindProbe : StandardSelectablePart {
        // Built without a record and with kNoSlot. It lives on the stack for this call; the cart
        // search reads its comparison value and keeps no pointer to it.
        explicit KindProbe(u32 kind) : StandardSelectablePart(nullptr, GarageKeys::kNoSlot), mKind(kind) {}
        u32 CartComparisonValue() override { return mKind; }
        u32 mKind;
    } probe(groupKey);
    ShoppingCartItem* item = ShoppingCart::sCarts[0].IsPartTypeInCart(&probe);
    if (item == nullptr || item->GetPart() == nullptr) return nullptr;
    item->GetPart()->Preview(true);
    return GetTopPart(0);
}

// ---- Preview stacks ----

bool CarCustomizeManager::PushPart(ISelectablePart* part, int player) {
    // On true the stack owns the part and will delete it. On false nothing was taken, and the part
    // still belongs to the caller.
    if (part == nullptr || !Valid(player)) return false;
    mPreviewStacks[player].push_back(part);
    return true;
}

// Removes and deletes the top part, unlike PopTopPart, which hands it over.
void CarCustomizeManager::PopPart(int player) {
    if (!Valid(player) || mPreviewStacks[player].empty()) return;
    delete mPreviewStacks[player].back();
    mPreviewStacks[player].pop_back();
}

// The caller becomes the owner of the returned part and must delete it or pass it on, as
// AddCurrentPartToCart does.
ISelectablePart* CarCustomizeManager::PopTopPart(int player) {
    if (!Valid(player) || mPreviewStacks[player].empty()) return nullptr;
    ISelectablePart* top = mPreviewStacks[player].back();
    if (top != nullptr) mPreviewStacks[player].pop_back();
    return top;
}

bool CarCustomizeManager::ReplaceTopPart(ISelectablePart* part, int player) {
    if (!Valid(player)) {
        delete part; // the caller handed it over
        return true;
    }
    std::vector<ISelectablePart*>& stack = mPreviewStacks[player];
    // Replacing the top with itself must stop here, or the part would be deleted and then pushed
    // back as a dangling pointer.
    if (!stack.empty() && stack.back() == part) return true;
    if (!stack.empty()) {
        delete stack.back();
        stack.pop_back();
    }
    stack.push_back(part);
    return true;
}

ISelectablePart* CarCustomizeManager::GetTopPart(int player) const {
    return Valid(player) && !mPreviewStacks[player].empty() ? mPreviewStacks[player].back() : nullptr;
}

// Deletes the parts as well as the entries, so pointers taken earlier from GetTopPart are no
// longer good.
bool CarCustomizeManager::ClearPreviewPartStack(int player) {
    if (!Valid(player)) return true;
    for (ISelectablePart* p : mPreviewStacks[player]) delete p;
    mPreviewStacks[player].clear();
    return true;
}

// Puts a copy on the stack, so changes to the new top leave the part below untouched and PopPart
// brings it back. Fails on an empty stack, or if the copy comes back null.
bool CarCustomizeManager::PushClonePart(int player) {
    ISelectablePart* top = GetTopPart(player);
    if (top == nullptr) return false;
    return PushPart(top->CopyPart(), player);
}

// ---- Tuning ----

TuningSelectablePart* CarCustomizeManager::InitTuningSliders() {
    // Returns a new tuning part that the caller owns, so slider moves do not alter the one in the
    // cart. Sliders continue from a tuning part already in cart 0, if there is one; the search
    // stops at the first.
    TuningSelectablePart* held = nullptr;
    for (int i = 0; i < ShoppingCart::sCarts[0].GetNumItems() && held == nullptr; ++i)
        held = dynamic_cast<TuningSelectablePart*>(ShoppingCart::sCarts[0].GetItem(i)->GetPart());
    std::unique_ptr<TuningSelectablePart> made;
    if (held == nullptr) {
        // With a car the part is made from the car record, otherwise from the bare customisation
        // record. The unique_ptr frees this helper on return, after the copy has been made from
        // it.
        made.reset(mCarRecord ? new TuningSelectablePart(mCarRecord, mBlueprint)
                              : new TuningSelectablePart(GetTuningCarRecord(), mBlueprint));
        made->Preview(true);
        held = made.get();
    }
    auto* copy = new TuningSelectablePart(held);
    auto ride = std::make_unique<RideInfo>();
    ride->Init(GetCarType(), 0, 0, 0, 0, nullptr);
    // The ranges are taken from the car with the cart's parts installed, not just the saved ones.
    CreateShoppingCartRideInfo(ride.get());
    copy->SetRanges(ride.get());
    return copy;
}

// ---- The shown car ----

void CarCustomizeManager::CreateShoppingCartRideInfo(RideInfo* ride) const {
    // The saved parts go in first, so cart items installed after them take their place. With no
    // record the ride keeps what Init gave it plus the cart.
    if (const FECarCustomizationRecord* record = GetTuningCarRecord()) record->WriteRecordIntoRide(mBlueprint, ride);
    ShoppingCart::sCarts[0].InstallAllItems(ride);
}

void CarCustomizeManager::CreatePreviewRideInfo(RideInfo* ride) const {
    if (ride == nullptr) return;
    CreateShoppingCartRideInfo(ride);
    // Vinyl edits come after record and cart because they change layers these have set, and the
    // top preview part goes on last so it is the one seen. Parts lower in the stack are not
    // installed.
    const_cast<VinylCommandInvoker&>(mVinylCommands).ExecuteCommands(ride);
    if (ISelectablePart* top = GetTopPart(0)) top->Install(ride);
}

// Returns -1 when there is no record.
float CarCustomizeManager::GetInstalledRegionSculptValue(int region, int zone) const {
    const FECarCustomizationRecord* record = GetTuningCarRecord();
    return record ? record->GetSculptZoneAmount(mBlueprint, region, zone) : -1.0f;
}

void CarCustomizeManager::EnableAutosculptHighlighting(bool on) const {
    const bool scene = sCalls.mSceneExists ? sCalls.mSceneExists() : GarageSceneExistsDefault();
    if (scene) AutoSculpt::mHighlightEnabled = on ? 1 : 0;
}

void CarCustomizeManager::EnableAllHoodHighlights(bool on) const {
    const bool scene = sCalls.mSceneExists ? sCalls.mSceneExists() : GarageSceneExistsDefault();
    if (!scene) return;
    AutoSculpt::SetHighlightSelection(12, 0); // the hood
    AutoSculpt::mHighlightRenderAllEnabled = on ? 1 : 0;
}

// Counts on a freshly built preview car, so layers added by pending vinyl commands are included.
// Each call builds a whole ride, which makes it costly to call in a loop.
int CarCustomizeManager::GetNumVinylLayers(bool decal) const {
    auto ride = std::make_unique<RideInfo>();
    ride->Init(GetCarType(), 0, 0, 0, 0, nullptr);
    CreatePreviewRideInfo(ride.get());
    return decal ? ride->GetNumDecalLayers() : ride->GetNumVinylLayers();
}

// Reads one attribute of a layer on the preview car. An empty layer gives kUnnamedPart, while a
// part that lacks the attribute gives the default 0.
u32 CarCustomizeManager::LayerHash(int layer, bool decal, const char* attribute) const {
    auto ride = std::make_unique<RideInfo>();
    ride->Init(GetCarType(), 0, 0, 0, 0, nullptr);
    CreatePreviewRideInfo(ride.get());
    const DBCarPart* part = decal ? ride->GetDecalPart(layer) : ride->GetVinylPart(layer);
    if (part == nullptr || !part->IsValid()) return GarageKeys::kUnnamedPart;
    return part->GetAppliedAttributeUParam(bStringHash(attribute), 0);
}

u32 CarCustomizeManager::GetVinylLayerNameHash(int layer, bool decal) const {
    return LayerHash(layer, decal, "VINYLLANGUAGEHASH");
}
u32 CarCustomizeManager::GetVinylLayerGroupHash(int layer, bool decal) const {
    return LayerHash(layer, decal, "GROUPLANGUAGEHASH");
}

void CarCustomizeManager::RenderCustomCar() {
    // A ride is large: the rebuilt car is made on the heap, once per rebuild, never per frame.
    auto ride = std::make_unique<RideInfo>();
    ride->Init(GetCarType(), 0, 0, 0, 0, nullptr);
    CreatePreviewRideInfo(ride.get());
    // The sculpt screen's wind-tunnel figures follow every rebuild of the car it sculpts.
    if (FE_Autosculpt* sculpt = FE_Autosculpt::sInstance) {
        // Computed from the preview ride, so the figures include changes not yet bought.
        DALVehicleCommands::GetWindTunnelCarStats stats(ride.get(), mVehicleKey);
        stats.Execute();
        const float* v = stats.mValues;
        sculpt->UpdateWindTunnelStats(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
    }
    // Done after all parts are on, so the layer is opened on the finished car.
    if (mOpenLayer >= 0) {
        if (mOpenLayerIsDecal) ride->OpenDecalLayer(mOpenLayer);
        else ride->OpenVinylLayer(mOpenLayer);
    }
    // The ride is freed when this function returns, so the pointer handed over is good only during
    // the call.
    if (sCalls.mShowRide) sCalls.mShowRide(ride.get());
    else GarageShowRideDefault(ride.get());
}

void CarCustomizeManager::UpdateGarageRideInfo(bool force) {
    const int now = GarageNowTicks();
    const int elapsed = now - sGarageLastTick;
    // Stored before the early return, so time spent with nothing pending is not charged to the
    // next delay.
    sGarageLastTick = now;
    if (!isCustomizeManagerActive || mPartLoadDelay == 0 || mPartLoadDelay == kDelayStopped) return;
    // Time that stands still or runs backwards leaves the delay alone. With 30 left, 10 elapsed
    // ticks leave 20; a further 25 would give -5, which is held at 0 and triggers the rebuild.
    mPartLoadDelay = elapsed > 0 ? std::max(0, mPartLoadDelay - elapsed) : mPartLoadDelay;
    if (mPartLoadDelay == 0 || force) {
        // A forced update cancels the rest of the wait, so the same change is not rebuilt a second
        // time.
        mPartLoadDelay = 0;
        RenderCustomCar();
    }
}

void CarCustomizeManager::StartPartLoadDelay() {
    // The wait runs from now, not from whenever the garage last ticked.
    mPartLoadDelay = kPartLoadDelayTicks;
    sGarageLastTick = GarageNowTicks();
}

void CarCustomizeManager::ResetPreview(bool delayed) {
    const bool scene = sCalls.mSceneExists ? sCalls.mSceneExists() : GarageSceneExistsDefault();
    if (!scene) return;
    // The delay must be started even for an immediate rebuild, because UpdateGarageRideInfo
    // ignores a call when none is pending. With delayed false the call below forces it through at
    // once.
    StartPartLoadDelay();
    UpdateGarageRideInfo(!delayed);
}

// ---- Carts ----

void ShoppingCart::AddPartToCart(ISelectablePart* part, bool replace) {
    if (part == nullptr) return;
    // Looked up before the new item is added. Afterwards, a kind not yet in the cart would find
    // the new item itself and remove it again.
    ShoppingCartItem* older = IsPartTypeInCart(part);
    mItems.push_back(new ShoppingCartItem(part));
    // Without replace both items stay, and later searches by kind return the older one, as it
    // comes first.
    if (replace && older) RemoveFromCart(older);
}

// Moves the part without copying: PopTopPart gives up ownership. On an empty stack it returns
// null, which AddPartToCart ignores.
void ShoppingCart::AddCurrentPartToCart() { AddPartToCart(gCarCustomizeManager.PopTopPart(0), true); }

// Compares item pointers, not kinds. After a true result the item is gone and must not be used.
bool ShoppingCart::RemoveFromCart(ShoppingCartItem* item) {
    if (item == nullptr) return false;
    const auto at = std::find(mItems.begin(), mItems.end(), item);
    // An item the cart does not hold is someone else's: it is left alone.
    if (at == mItems.end()) return false;
    mItems.erase(at);
    delete item;
    return true;
}

// Parts are of one kind when their comparison values match. The first match in cart order is
// returned.
ShoppingCartItem* ShoppingCart::IsPartTypeInCart(ISelectablePart* part) const {
    if (part == nullptr) return nullptr;
    const u32 kind = part->CartComparisonValue();
    for (ShoppingCartItem* item : mItems)
        if (item->GetPart() && item->GetPart()->CartComparisonValue() == kind) return item;
    return nullptr;
}

ShoppingCartItem* ShoppingCart::IsPartTypeInCart(int slot) const {
    for (ShoppingCartItem* item : mItems)
        if (item->GetPart() && item->GetPart()->GetSlotId() == slot) return item;
    return nullptr;
}

// Differs from the slot search above in asking the part itself, so a package that covers several
// slots is found by one of them.
ShoppingCartItem* ShoppingCart::IsPartSlotInPackage(int slot) const {
    for (ShoppingCartItem* item : mItems)
        if (item->GetPart() && item->GetPart()->IsSlotInPackage(slot)) return item;
    return nullptr;
}

// True if an item equals the part, or if a package in the cart contains it. A part with no
// DBCarPart can match by equality only.
bool ShoppingCart::IsPartInShoppingCart(ISelectablePart* part) const {
    if (part == nullptr) return false;
    DBCarPart* handle = part->GetPart();
    for (ShoppingCartItem* item : mItems) {
        ISelectablePart* held = item->GetPart();
        if (held == nullptr) continue;
        if (part->IsEqualTo(held) || (handle && held->IsPartInPackage(*handle))) return true;
    }
    return false;
}

// Sums active items the player does not own yet. With an active part at 500, an owned one at 300
// and an inactive one at 200, the total is 500.
int ShoppingCart::GetCartTotal(int) const {
    int total = 0;
    for (ShoppingCartItem* item : mItems)
        if (item->IsActive() && item->GetPart() && !gCarCustomizeManager.IsPartInInventory(item->GetPart()))
            total += item->GetPart()->GetPrice();
    return total;
}

bool ShoppingCart::InstallAllItems(RideInfo* ride) const {
    // Installs in cart order, so if two items touch the same slot the later one decides. Inactive
    // items are skipped.
    for (ShoppingCartItem* item : mItems)
        if (item->IsActive() && item->GetPart()) item->GetPart()->Install(ride);
    return true;
}

void ShoppingCart::Checkout() {
    CarCustomizeManager& m = gCarCustomizeManager;
    if (!CarCustomizeManager::IsCustomizeManagerActive()) return;
    FECarCustomizationRecord* record = m.GetTuningCarRecord();
    const BLUEPRINT_NUMBER blueprint = m.GetBlueprint();
    const int mode = record ? record->GetMode() : 0;
    const FECarRecord* car = m.GetCarRecord();
    const u32 vehicleKey = car ? car->mVehicleKey : 0;
    // Rates the car from saved data, never from the cart. It is called once before and once after
    // the parts are written, and the difference is what the purchase changed.
    auto figure = [&] {
        auto ride = std::make_unique<RideInfo>();
        ride->Init(m.GetCarType(), 0, 0, 0, 0, nullptr);
        if (car) CarDB::ActiveDatabase().BuildRideForPlayer(car->mHandle, 0, ride.get(), blueprint);
        else if (record) record->WriteRecordIntoRide(blueprint, ride.get());
        return CarCustomizeManager::sCalls.mPerformance ? CarCustomizeManager::sCalls.mPerformance(*ride, vehicleKey, mode)
                                                        : GaragePerformanceDefault(*ride, vehicleKey, mode);
    };
    // Must be taken before the loop below writes to the record, or the difference would come out
    // as zero.
    const float before = figure();
    const bool career = m.IsCareerMode();
    for (ShoppingCartItem* item : mItems) {
        ISelectablePart* part = item->GetPart();
        if (!item->IsActive() || part == nullptr) continue;
        // The price is read now: a part already owned costs nothing.
        if (career) {
            const int price = part->GetPrice();
            if (CarCustomizeManager::sCalls.mIncrementCash) CarCustomizeManager::sCalls.mIncrementCash(-price);
            else GarageIncrementCashDefault(-price);
        }
        part->Install(record, blueprint);
    }
    DeleteCartElements();
    // The vinyl commands were only previewed until now. They are written after the parts and
    // cleared, so a second checkout does not apply them twice.
    m.GetVinylCommands().ExecuteCommands(record, blueprint);
    m.GetVinylCommands().Clear();
    const float after = figure();
    if (record && blueprint >= 0 && blueprint < FECarCustomizationRecord::kNumBlueprints) {
        // Stores the change, not the rating: 612.5 before and 640 after gives 27.5. The range test
        // above keeps the blueprint number inside the array.
        record->mPerformanceDelta[blueprint] = after - before;
        // With no car record the key is 0 and the tier is left as it was.
        if (vehicleKey != 0) record->UpdateBlueprintTier(blueprint, vehicleKey);
    }
}

// Pointers to items obtained from the cart searches are dead after this.
void ShoppingCart::DeleteCartElements() {
    for (ShoppingCartItem* item : mItems) delete item;
    mItems.clear();
}

void ShoppingCart::ClearAllCarts() {
    for (ShoppingCart& cart : sGarageCarts) cart.DeleteCartElements();
}
