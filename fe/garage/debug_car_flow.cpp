// The debug car browser: cars and presets, slots, parts and kits, body kits,
// the pads, the backup and the per-frame tweaks.
#include "fe/garage/debug_car_flow.h"

#include "cars/data/car_slots.h"
#include "cars/data/preset_ride_format.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_object_api.h"
#include "fe/garage/debug_car_screen.h"
#include "fe/garage/garage_flow_calls.h"
#include "fe/garage/garage_main.h"
#include "fe/ui/flows/boot_flow.h"
#include "foundation/base/bstring.h"
#include "physics/vehicle/vehicle_format.h"
#include "platform/nand/nand.h"
#include "sim/attrib/database.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// The ten paint slots every kit shows with a plain custom paint, in this order.
constexpr unsigned char kDebugCarPaintSlots[10] = {0, 4, 5, 6, 7, 8, 10, 9, 1, 2};

// A hook, when set, decides alone. Otherwise a vehicle is usable if its collection can be found in
// the attribute database.
bool DebugCarUsable(u32 vehicle) {
    if (gFEGarageFlowCalls.mDebugCarUsableVehicle) return gFEGarageFlowCalls.mDebugCarUsableVehicle(vehicle);
    return Attrib::FindCollection(Attrib::Gen::kPVehicleClass, vehicle) != nullptr;
}

// Every collection of the class; the keys order them, as the collections keep no names.
std::vector<u32> DebugCarKeys(u32 classKey, bool preset) {
    std::vector<u32> keys;
    const Attrib::Database* db = Attrib::Database::Get();
    const Attrib::Class* cls = db != nullptr ? db->GetClass(classKey) : nullptr;
    // With no database or no such class the list is simply empty, and the browser then works with
    // a vehicle key of 0.
    if (cls == nullptr) return keys;
    for (Attrib::Key k = cls->GetFirstCollection(); k != 0; k = cls->GetNextCollection(k)) {
        u32 vehicle = k;
        if (preset) {
            // A preset is judged by the vehicle it refers to, but it is the preset's own key that
            // goes into the list. An invalid preset gives vehicle 0 and is left out.
            const Attrib::Gen::presetride ride(Attrib::Key(k), 0);
            vehicle = ride.IsValid() ? ride.GetLayout().CarType.mCollection : 0;
        }
        if (vehicle != 0 && DebugCarUsable(vehicle)) keys.push_back(k);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Row 1 hashes "OPT_1", the name of its option on the screen. Row() compares the focused option's
// hash with these.
u32 DebugCarRowHash(int row) {
    char name[16];
    std::snprintf(name, sizeof name, "OPT_%d", row);
    return FEHashUpper(name);
}

} // namespace

// Two rides are kept: mRide is the one being edited and shown, and mBackup is the copy it is
// compared with to tell whether anything changed.
FEDebugCarStateManager::FEDebugCarStateManager(FEStateManager* parent, int entryPoint)
    : FEStateManager(parent, entryPoint), mRide(std::make_unique<RideInfo>()), mBackup(std::make_unique<RideInfo>()) {}

FEDebugCarStateManager::~FEDebugCarStateManager() = default;

// Without the hook the browser is not allowed, so it stays off by default. Callers have to expect
// null.
FEStateManager* FEDebugCarStateManager::CreateIfAllowed(FEStateManager* parent) {
    const bool allowed = gFEGarageFlowCalls.mDebugCarBrowserAllowed && gFEGarageFlowCalls.mDebugCarBrowserAllowed();
    return allowed ? new FEDebugCarStateManager(parent, 0) : nullptr;
}

void FEDebugCarStateManager::Start() { Push(kPackage, 0); }

void FEDebugCarStateManager::SetLists(std::vector<u32> vehicles, std::vector<u32> presets) {
    // The car and preset indices are left as they are. SetCurrentCar reads a car index past the
    // end of the new list as 0.
    mVehicles = std::move(vehicles);
    mPresets = std::move(presets);
}

void FEDebugCarStateManager::HandleScreenConstructed(MenuScreen*) {
    mRide->GetAutoSculpt().Reset();
    // The lists must be filled before the car is set, because SetCurrentCar takes the vehicle key
    // from them.
    SetLists(DebugCarKeys(Attrib::Gen::kPVehicleClass, false), DebugCarKeys(Attrib::Gen::kPresetRideClass, true));
    SetCurrentCar(mCarIndex);
    if (FeGarageMain::spInstance) FeGarageMain::spInstance->PlayICECam("FEICECAM_DEBGCAR");
    // State 1 is the one in which TickVinyls redraws the car after a vinyl change.
    ChangeState(1);
}

// The type is found through the vehicle's MODEL string, whose hash is looked up in the part
// database. A missing vehicle or string is looked up as an empty name.
int FEDebugCarStateManager::CarType() const {
    const Attrib::Collection* vehicle = Attrib::FindCollection(Attrib::Gen::kPVehicleClass, mVehicleKey);
    const char* model = "";
    if (vehicle != nullptr) {
        const Attrib::Instance in(vehicle);
        const auto* key = static_cast<const Attrib::StringKey*>(in.GetAttributePointer(Attrib::StringHash32("MODEL"), 0));
        if (key != nullptr && key->GetString() != nullptr) model = key->GetString();
    }
    return int(CarPartDB.GetCarType(bStringHash(model)));
}

void FEDebugCarStateManager::PrintValue(int row, const char* text) const {
    char name[16];
    std::snprintf(name, sizeof name, "VAL_%d", row);
    // The text goes in as an argument of a fixed format, so its own characters are not read as
    // formatting.
    FE::String::Printf(kPackage, FEHashUpper(name), "{0:s}", {FE::String::LocArg::Text(text)});
}

void FEDebugCarStateManager::ShowRide() {
    if (FeGarageMain::spInstance) FeGarageMain::spInstance->SetRideInfo(mRide.get(), nullptr, BLUEPRINT_0);
}

// ---- Cars and presets ----

void FEDebugCarStateManager::SetCurrentCar(int index) {
    const int n = int(mVehicles.size());
    // An index outside the list falls back to the first car, and an empty list gives key 0.
    // mCarIndex itself is not changed here.
    const int i = index >= 0 && index < n ? index : 0;
    mVehicleKey = n > 0 ? mVehicles[size_t(i)] : 0;
    char vehicleName[16];
    std::snprintf(vehicleName, sizeof vehicleName, "%08X", mVehicleKey);
    // An index of -1 means no preset is being browsed, so the car gets stock parts and a random
    // paint. Otherwise the ride is built from mPresetKey, which therefore has to be set before
    // this call.
    if (mPresetIndex == -1) {
        mRide->Init(CarType(), CarRenderUsage(0), 0, 0, 0, nullptr);
        mRide->SetRandomPaint();
        mRide->SetStockParts();
        if (FeDebugCarCustomizeScreen::sInstance) FeDebugCarCustomizeScreen::sInstance->RefreshPresetRideData(vehicleName, "None");
    } else {
        const Attrib::Gen::presetride preset(Attrib::Key(mPresetKey), 0);
        mRide->Init(preset, CarRenderUsage(0), 0, 0, 0, nullptr);
        PrintValue(1, vehicleName);
    }
    // The backup is taken before JumpToCarSlot, which may fit the slot's first part. The
    // comparison therefore starts from the car as it was built.
    BackupRideInfo();
    ShowRide();
    JumpToCarSlot(mSlot);
}

void FEDebugCarStateManager::ScrollNextCar() {
    // While a preset is shown the car row does nothing. Next wraps round: with 3 cars, index 2
    // goes to 0.
    if (mPresetIndex != -1 || mVehicles.empty()) return;
    mCarIndex = (mCarIndex + 1) % int(mVehicles.size());
    SetCurrentCar(mCarIndex);
}

void FEDebugCarStateManager::ScrollPrevCar() {
    if (mPresetIndex != -1 || mVehicles.empty()) return;
    // The size is added before the step back so the remainder is not negative: with 3 cars, index
    // 0 gives (0 + 3 - 1) % 3 = 2.
    mCarIndex = (mCarIndex + int(mVehicles.size()) - 1) % int(mVehicles.size());
    SetCurrentCar(mCarIndex);
}

// Returns false for an index out of range or an invalid preset, which the scrolling methods use to
// step on to the next one. They set mPresetIndex first, since SetCurrentCar goes by it.
bool FEDebugCarStateManager::JumpToPresetRide(int index) {
    if (index < 0 || index >= int(mPresets.size())) return false;
    const Attrib::Gen::presetride preset(Attrib::Key(mPresets[size_t(index)]), 0);
    if (!preset.IsValid()) return false;
    mPresetKey = mPresets[size_t(index)];
    const u32 vehicle = preset.GetLayout().CarType.mCollection;
    const auto found = std::find(mVehicles.begin(), mVehicles.end(), vehicle);
    // The car index itself stays: leaving the presets goes on from it.
    if (found != mVehicles.end()) SetCurrentCar(int(found - mVehicles.begin()));
    char names[2][16];
    std::snprintf(names[0], sizeof names[0], "%08X", vehicle);
    std::snprintf(names[1], sizeof names[1], "%08X", mPresetKey);
    if (FeDebugCarCustomizeScreen::sInstance) FeDebugCarCustomizeScreen::sInstance->RefreshPresetRideData(names[0], names[1]);
    return true;
}

void FEDebugCarStateManager::ScrollNextPresetRide() {
    // Going forward, the presets are followed by plain cars. With 2 presets the index runs -1, 0,
    // 1 and then -1 again with the next car. With none, last is -1 and each step just moves to the
    // next car.
    const int last = int(mPresets.size()) - 1;
    ++mPresetIndex;
    if (mPresetIndex > last) {
        // The index has to be -1 before the car is scrolled, because ScrollNextCar does nothing
        // while a preset is shown.
        mPresetIndex = -1;
        ScrollNextCar();
        return;
    }
    while (mPresetIndex <= last && !JumpToPresetRide(mPresetIndex)) ++mPresetIndex;
    mPresetIndex = std::min(mPresetIndex, last);
}

void FEDebugCarStateManager::ScrollPrevPresetRide() {
    const int last = int(mPresets.size()) - 1;
    // Going back from the first preset returns to the plain cars, one car earlier. Going back from
    // a plain car enters the presets at the last one.
    if (mPresetIndex == 0) {
        mPresetIndex = -1;
        ScrollPrevCar();
        return;
    }
    if (mPresetIndex == -1) {
        mPresetIndex = last;
        if (last >= 0) JumpToPresetRide(last);
        return;
    }
    --mPresetIndex;
    while (mPresetIndex > 0 && !JumpToPresetRide(mPresetIndex)) --mPresetIndex;
    // The loop above stops at 0 without trying it, so the first preset is shown here.
    if (mPresetIndex == 0) JumpToPresetRide(0);
    mPresetIndex = std::min(mPresetIndex, last);
}

// ---- Slots, parts and kits ----

void FEDebugCarStateManager::JumpToCarSlot(int slot) {
    mSlot = slot;
    mCurrentPart = mRide->GetPart(slot);
    // The saved part is what the slot returns to if nothing is accepted. It starts as the part
    // already on the ride.
    mSavedPart = mRide->GetPart(slot);
    mPartIndex = mKitIndex = 0;
    const int type = CarType();
    mPartCount = CarPartDB.GetNumCarParts(type, slot, 0, -1);
    mKitCount = CarPartDB.GetNumCarKits(type, slot, 0);
    unsigned entry = 0, part = 0, kit = 0;
    if (mSavedPart.IsValid()) {
        // This finds where the fitted part stands in the lists, so scrolling goes on from it. If
        // it is not found, both indices stay 0.
        if (CarPartDB.FindPartIndex(mSavedPart, type, entry, part, kit)) {
            if (mPartCount > 0) mPartIndex = int(part);
            if (mKitCount > 0) mKitIndex = int(kit);
        }
    } else {
        // An empty slot shows its first part at once. mSavedPart stays empty, so that part is not
        // kept unless it is accepted.
        JumpToFirstPart();
    }
    const char* name = GetCarSlotNameFromID(slot);
    PrintValue(2, name ? name : "");
    RefreshPartData();
}

void FEDebugCarStateManager::ScrollNextCarSlot() {
    // The saved part is put back before the slot is left, so parts that were only looked at do not
    // stay on the car.
    mRide->SetPart(mSlot, &mSavedPart, true);
    JumpToCarSlot((mSlot + 1) % kNumSlots);
}

void FEDebugCarStateManager::ScrollPrevCarSlot() {
    mRide->SetPart(mSlot, &mSavedPart, true);
    // Adding kNumSlots before the step back keeps the remainder positive, so slot 0 goes to the
    // last slot.
    JumpToCarSlot((mSlot + kNumSlots - 1) % kNumSlots);
}

void FEDebugCarStateManager::FetchPart() {
    const int type = CarType();
    const int slotIndex = CarPartDB.GetSlotIndex(type, mSlot);
    if (slotIndex == -1) return; // no parts for this car: the part shown stays
    DBCarPart part;
    CarPartDB.GetPartByIndex(part, type, unsigned(slotIndex), unsigned(mPartIndex), unsigned(mKitIndex), mSlot);
    // JumpToKit writes the kit number through the pointer, so it is given this local part and not
    // a shared record.
    JumpToKit(&part);
}

void FEDebugCarStateManager::JumpToFirstKit() {
    mKitIndex = 0;
    FetchPart();
}
void FEDebugCarStateManager::JumpToLastKit() {
    mKitIndex = mKitCount - 1;
    FetchPart();
}
void FEDebugCarStateManager::JumpToFirstPart() {
    mPartIndex = 0;
    // A jump to another part starts again at its first kit, because the kit index belonged to the
    // part before it.
    JumpToFirstKit();
}
void FEDebugCarStateManager::JumpToLastPart() {
    mPartIndex = mPartCount - 1;
    JumpToFirstKit();
}

void FEDebugCarStateManager::ScrollNextPart() {
    if (++mPartIndex >= mPartCount) return JumpToFirstPart();
    // The number of kits depends on the part, so it is counted again before the kit index is
    // checked. Going from kit index 2 to a part with 2 kits starts at 0, while a part with 3 or
    // more keeps index 2.
    mKitCount = CarPartDB.GetNumCarKits(CarType(), mSlot, unsigned(mPartIndex));
    if (mKitIndex >= mKitCount) JumpToFirstKit();
    else FetchPart();
}

void FEDebugCarStateManager::ScrollPrevPart() {
    // Stepping back from the first part goes round to the last one. Otherwise the kit index is
    // kept if the new part has that many kits.
    if (--mPartIndex < 0) return JumpToLastPart();
    mKitCount = CarPartDB.GetNumCarKits(CarType(), mSlot, unsigned(mPartIndex));
    if (mKitIndex >= mKitCount) JumpToFirstKit();
    else FetchPart();
}

void FEDebugCarStateManager::ScrollNextKit() {
    if (++mKitIndex >= mKitCount) JumpToFirstKit();
    else FetchPart();
}

void FEDebugCarStateManager::ScrollPrevKit() {
    if (--mKitIndex < 0) JumpToLastKit();
    else FetchPart();
}

void FEDebugCarStateManager::RefreshWorkingRide() {
    // The paints are set up again on each refresh, before the ride is shown, so a newly fitted
    // part appears with the same plain paint as the rest.
    for (unsigned char paint : kDebugCarPaintSlots) mRide->SetUpCustomPaint(paint, 0.0f, 0.0f);
    ShowRide();
}

void FEDebugCarStateManager::JumpToKit(DBCarPart* part) {
    // The kit is written into the caller's part, so a caller must pass a copy it may change.
    if (part != nullptr) part->mKit = u16(mKitIndex);
    mCurrentPart = part;
    RefreshPartData();
    // An empty part is shown in the texts but not fitted, so the ride keeps what it has.
    if (mCurrentPart.IsValid()) mRide->SetPart(mSlot, &mCurrentPart, true);
    RefreshWorkingRide();
}

void FEDebugCarStateManager::RefreshPartData() {
    mKitCount = CarPartDB.GetNumCarKits(CarType(), mSlot, unsigned(mPartIndex));
    mCurrentPart.mKit = u16(mKitIndex);
    // These stand when there is no valid part. The screen then gets the name "INVALID", a null car
    // type and a null material.
    std::string partName = "INVALID", carTypeName, partText;
    const char* material = nullptr;
    if (mCurrentPart.IsValid()) {
        const char* byId = GetCarPartNameFromID(mCurrentPart.GetPartID());
        partName = byId ? byId : "";
        const CarTypeInfo* type = GetCarTypeInfoFromHash(mCurrentPart.GetCarTypeNameHash());
        carTypeName = type != nullptr ? std::to_string(mCurrentPart.GetCarTypeNameHash()) : partName;
        // The low three bits of the paint bits choose one of the material names; the higher bits
        // are not read here.
        material = kMaterialNames[mCurrentPart.mPaintBits & 7];
    }
    // The part's own name is used if it has one. Otherwise the text is made from its id's name and
    // the kit index, such as "INVALID 0" for an empty part at kit 0.
    if (const char* own = mCurrentPart.IsValid() ? mCurrentPart.GetName() : nullptr) {
        partText = own;
    } else {
        char text[96];
        std::snprintf(text, sizeof text, "%s %d", partName.c_str(), mKitIndex);
        partText = text;
    }
    if (FeDebugCarCustomizeScreen::sInstance)
        FeDebugCarCustomizeScreen::sInstance->RefreshPartData(mPartIndex + 1, mPartCount, mKitIndex + 1, mKitCount,
                                                              partText.c_str(), partName.c_str(),
                                                              mCurrentPart.IsValid() ? carTypeName.c_str() : nullptr,
                                                              material);
}

// ---- Body kits ----

void FEDebugCarStateManager::ScrollBodyKitType(int direction) {
    // Adding 3 first keeps the result within 0 to 2 in both directions: from 0, a step of -1 gives
    // 2.
    mKitTypeIndex = (mKitTypeIndex + 3 + direction) % 3;
    RefreshBodyKitName();
}

void FEDebugCarStateManager::ScrollBodyKitNumber(int direction) {
    const int count = CarPartDB.GetNumCarBodyKits(CarType(), kKitTypes[mKitTypeIndex]);
    // With no kits of this type the number is left alone, which also avoids dividing by zero.
    if (count > 0) mKitNumber = (mKitNumber + count + direction) % count;
    RefreshBodyKitName();
}

void FEDebugCarStateManager::RefreshBodyKitName() {
    const KIT_TYPE type = kKitTypes[mKitTypeIndex];
    const int count = CarPartDB.GetNumCarBodyKits(CarType(), type);
    // The number may come from another car or type with more kits, so one past the end goes back
    // to the first.
    if (mKitNumber >= count) mKitNumber = 0;
    // Types 0 and 1 are both put back to their kit 0 before the chosen kit goes on, so a kit
    // picked earlier under another type does not stay on the car.
    mRide->CreateRideForKit(KIT_TYPE(0), 0, false);
    mRide->CreateRideForKit(KIT_TYPE(1), 0, false);
    mRide->CreateRideForKit(type, unsigned(mKitNumber), false);
    RefreshPartData();
    RefreshWorkingRide();
    const int art = std::max(0, mRide->GetArtIndexForKit(type, unsigned(mKitNumber)));
    PrintValue(6, kKitTypeNames[mKitTypeIndex]);
    char place[48];
    // The number is shown counted from 1. Kit number 2 of 5 with art 0 reads "(0:3 / 5)".
    std::snprintf(place, sizeof place, "(%d:%d / %d)", art, mKitNumber + 1, count);
    PrintValue(7, place);
}

// ---- Backup and saving ----

void FEDebugCarStateManager::BackupRideInfo() {
    // The backup is started as the same car type and then takes over the ride's part in every
    // slot, so HasRideInfoChanged finds no difference straight afterwards.
    mBackup->Init(CarType(), CarRenderUsage(0), 0, 0, 0, nullptr);
    for (int slot = 0; slot < kNumSlots; ++slot) mBackup->SetCarPart(slot, mRide->GetPart(slot));
}

bool FEDebugCarStateManager::HasRideInfoChanged() const {
    for (int slot = 0; slot < kNumSlots; ++slot) {
        const DBCarPart* a = mRide->GetPart(slot);
        const DBCarPart* b = mBackup->GetPart(slot);
        // Two empty slots count as equal, and one filled against one empty counts as a change. The
        // parts themselves are compared only when both are valid.
        const bool aValid = a != nullptr && a->IsValid(), bValid = b != nullptr && b->IsValid();
        if (aValid != bValid || (aValid && *a != *b)) return true;
    }
    return false;
}

void FEDebugCarStateManager::SaveCustomizationData() {
    if (HasRideInfoChanged()) BackupRideInfo();
}

// One line per filled slot ("slot collection kit paint"), after the preset's
// key; the save store writes a whole new file and then puts it in place.
bool FEDebugCarStateManager::DumpForPreset() const {
    std::string text;
    char line[64];
    std::snprintf(line, sizeof line, "preset %08X vehicle %08X\n", mPresetKey, mVehicleKey);
    text += line;
    for (int slot = 0; slot < kNumSlots; ++slot) {
        const DBCarPart* part = mRide->GetPart(slot);
        if (part == nullptr || !part->IsValid()) continue;
        std::snprintf(line, sizeof line, "%d %08X %u %u\n", slot, part->mCollection, part->mKit, part->mPaintBits);
        text += line;
    }
    // The result is not looked at; whether the dump can go on is decided by the open below.
    NANDCreate(kDumpFile, kNandOwnerRead | kNandOwnerWrite, 0);
    NANDFileInfo file{};
    static u8 sDumpBuffer[kNandBlockSize];
    if (NANDSafeOpen(kDumpFile, &file, kNandWrite, sDumpBuffer, sizeof sDumpBuffer) != kNandOk) return false;
    // Writing fewer bytes than asked for counts as a failure.
    const bool written = NANDWrite(&file, text.data(), u32(text.size())) == s32(text.size());
    // The close comes first in the condition so that it runs even after a failed write and the
    // file is not left open.
    return NANDSafeClose(&file) == kNandOk && written;
}

// ---- Pads ----

void FEDebugCarStateManager::Row(u32 row, int d) {
    // A negative step goes back and any other goes forward. The two body kit rows take the step
    // itself, and a row that matches none does nothing.
    if (row == DebugCarRowHash(1)) d < 0 ? ScrollPrevCar() : ScrollNextCar();
    else if (row == DebugCarRowHash(2)) d < 0 ? ScrollPrevCarSlot() : ScrollNextCarSlot();
    else if (row == DebugCarRowHash(3)) d < 0 ? ScrollPrevPresetRide() : ScrollNextPresetRide();
    else if (row == DebugCarRowHash(4)) ScrollBodyKitType(d);
    else if (row == DebugCarRowHash(5)) d < 0 ? ScrollPrevPart() : ScrollNextPart();
    else if (row == DebugCarRowHash(6)) d < 0 ? ScrollPrevKit() : ScrollNextKit();
    else if (row == DebugCarRowHash(7)) ScrollBodyKitNumber(d);
}

// Accepting makes the part on show the saved one, so it stays when the slot is left.
void FEDebugCarStateManager::HandlePadAccept() { mSavedPart = &mCurrentPart; }

void FEDebugCarStateManager::HandlePadButton(int button) {
    switch (button) {
    case 0:
        SaveCustomizationData();
        DumpForPreset();
        return;
    case 1:
        // A part that was not accepted is taken off before the save, so the backup and the save
        // flow see the accepted car.
        mRide->SetPart(mSlot, &mSavedPart, true);
        SaveCustomizationData();
        PushChildManager(FECreateMemcardFlow(this, kMemcardSave), 1);
        return;
    // With the saved part empty, the next slot change or back hands SetPart an empty part for this
    // slot.
    case 4: mSavedPart = nullptr; return;
    case 5:
        // The step works on the low three bits and drops the others, so the value runs from 1 to
        // 8: 7 gives 8, and 8 gives 0 + 1 = 1. A value of 8 shows material name 0.
        mCurrentPart.mPaintBits = u16((mCurrentPart.mPaintBits & 7) + 1);
        JumpToKit(&mCurrentPart);
        return;
    default: return;
    }
}

void FEDebugCarStateManager::HandlePadBack() {
    // Leaving works like changing slot: the accepted part goes back on first, and the backup is
    // brought up to date before the exit.
    mRide->SetPart(mSlot, &mSavedPart, true);
    SaveCustomizationData();
    Exit(true);
}

// ---- The frame's tweaks ----

void FEDebugCarStateManager::TickVinyls() {
    // The layer number can be changed from outside at any time, so each frame first brings it down
    // to the ride's layer count and then below the maximum.
    VinylNumLayers = mRide->GetNumVinylLayers();
    if (VinylCurrentLayer > VinylNumLayers) VinylCurrentLayer = VinylNumLayers;
    if (VinylCurrentLayer >= RideInfo::GetMaxVinylLayers()) VinylCurrentLayer = RideInfo::GetMaxVinylLayers() - 1;
    if (VinylCurrentLayer != LastVinylLayer && VinylCurrentLayer < VinylNumLayers) LastVinylLayer = VinylCurrentLayer;
    // Only a layer inside the count is opened and written.
    if (VinylCurrentLayer >= 0 && VinylCurrentLayer < VinylNumLayers) {
        // The open layer is closed first, so the ride moves cleanly to the layer now chosen.
        mRide->CloseVinylLayer();
        mRide->OpenVinylLayer(VinylCurrentLayer);
    }
    // The ride is shown again only when the checksum of its layers changes, not every frame. In
    // other states the new checksum is not stored, so the change is still picked up once state 1
    // returns.
    const u32 checksum = mRide->GetRasterizationAllLayersChecksum();
    if (checksum != VinylLayersChecksum && mCurrentState == 1) {
        ShowRide();
        VinylLayersChecksum = checksum;
    }
}

void FEDebugCarStateManager::HandleScreenTick() {
    // These variables are requests that are cleared once served. They are taken in the order car,
    // slot, part, because the slot is opened on the new car and the part is looked for in the new
    // slot.
    if (CarDebugSetCar >= 0) {
        SetCurrentCar(CarDebugSetCar);
        CarDebugSetCar = -1;
    }
    if (CarDebugSetSlot >= 0) {
        JumpToCarSlot(CarDebugSetSlot);
        CarDebugSetSlot = -1;
    }
    if (CarDebugSetPart >= 1) {
        // Counted from 1 with no part; each step takes the slot's next part.
        const int target = CarDebugSetPart;
        int count = 1;
        DBCarPart* part = nullptr;
        while (count < target && (part = CarPartDB.GetNextCarPart("debug car", part, CarType(), mSlot, 0, -1)) != nullptr)
            ++count;
        // If the slot runs out of parts before the target is reached, nothing changes and the part
        // on show stays.
        if (count == target) {
            mPartIndex = target - 1;
            DBCarPart copy; // the database's own record stays as it is
            if (part != nullptr) copy = *part;
            JumpToKit(part != nullptr ? &copy : nullptr);
        }
        // The request is cleared even when the part was not found, so the search is not repeated
        // every frame.
        CarDebugSetPart = 0;
    }
    TickVinyls();
}
