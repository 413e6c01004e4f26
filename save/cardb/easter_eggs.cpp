/*
 * Looks up a button sequence in a fixed table and turns the match into an unlocked mark, a bit in
 * the career's and profile's masks, and a gift. FindCode gives a table index and
 * NewActivateEasterEgg takes it to record the unlock. AwardEasterEggActivated is a separate step
 * that takes an item number and hands out cash, cars or repair markers, so a caller that wants the
 * gift has to make both calls. The marks live in the table itself, and Activate reloads those of
 * items 2 to 15 from the career's mask. The install function at the end routes the front end's
 * code-entry calls to the one global object.
 */
#include "save/cardb/easter_eggs.h"

#include "data/dal_career.h"
#include "data/dal_game_source.h"
#include "data/dal_manager.h"
#include "sim/attrib/attrib.h"
#include "input/action_queue.h"
#include "save/cardb/player_car_db.h"
#include "save/cardb/vehicle_commands.h"
#include "sim/iface/code_entry_calls.h"
#include "save/fe_career.h"
#include "save/unlock_system.h"
#include "save/user_profile.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/presentation_calls.h"

#include <cstring>

// Read when the first EasterEggs::Activate() picks the input map; a change after that does not
// reach the queues already made.
bool bEnableRightStickInFrontend = false;

using FE::Career::FECareer;

namespace {

// Our own codes, one an item, in the screen's button letters (up, down,
// left, right, 1, 2, A, B, plus, minus). None is the start of another, so a
// sequence matches at most one.
EasterEggs::Entry sEasterEggTable[EasterEggs::kItems] = {
    {"UUDDLRLR21", 0, 0, 0, 0, 1, 1},  {"ABAB1212UD", 1, 0, 0, 0, 1, 1},  {"1UR2DLAB+-", 2, 0, 0, 0, 1, 1},
    {"LLRR11UU22", 3, 0, 0, 0, 1, 1},  {"2A2B2U2D2L", 4, 0, 0, 0, 1, 1},  {"RRLLDDUUAB", 5, 0, 0, 0, 1, 1},
    {"+++---1A2B", 6, 0, 0, 0, 1, 1},  {"D1D2D1D2AA", 7, 0, 0, 0, 1, 1},  {"U1U2U1U2BB", 8, 0, 0, 0, 1, 1},
    {"L1L2L1L2AB", 9, 0, 0, 0, 1, 1},  {"R1R2R1R2BA", 10, 0, 0, 0, 1, 1}, {"AABB12LRUD", 11, 0, 0, 0, 1, 1},
    {"BBAA21RLDU", 12, 0, 0, 0, 1, 1}, {"-+-+ULDR12", 13, 0, 0, 0, 1, 1}, {"DURLDURLA1", 14, 0, 0, 0, 1, 1},
    {"12AB12ABUU", 15, 0, 0, 0, 1, 1}, {"B2A1LURDB2", 16, 0, 0, 0, 1, 1},
};

FEPlayerCarDB* CarDatabase() {
    UserProfile* profile = UserProfile::Get();
    return profile ? profile->GetPlayerCarDB() : nullptr;
}

// Does nothing for a null record or without a game source, so a gift whose car cannot be found is
// skipped quietly.
void MakeCustomizableCar(FECarRecord* record) {
    DALGameSource* g = DALGame::GetSource();
    if (record != nullptr && g != nullptr) g->CreateCustomizableCar(record->mHandle, 0);
}

void MakePresetCar(u32 presetKey) {
    FEPlayerCarDB* db = CarDatabase();
    MakeCustomizableCar(db ? db->GetPresetCarRecord(presetKey) : nullptr);
}

void MakeStockCar(u32 vehicleKey) {
    FEPlayerCarDB* db = CarDatabase();
    MakeCustomizableCar(db ? db->GetStockCarRecord(vehicleKey) : nullptr);
}

void GiveFreeRepairs() {
    DALGameSource* g = DALGame::GetSource();
    if (g == nullptr) return;
    for (int i = 0; i < EasterEggs::kFreeRepairMarkers; ++i) g->AddPlayerMarker(EasterEggs::kFreeRepairMarker);
}

void AddCash(int amount) { gTheDALManager.IncrementInt(DALCareer::kCash, amount); }

} // namespace

EasterEggs gEasterEggs;

// The table is pointed to, not copied: marks set through the object change sEasterEggTable and
// last as long as the program.
EasterEggs::EasterEggs() : mTable(sEasterEggTable), mCount(kItems) {}

EasterEggs::~EasterEggs() {
    // The delete binds tighter than the comma, so the queue is freed first and its slot, held by
    // reference, is then nulled.
    for (ActionQueue*& q : mQueues) delete q, q = nullptr;
}

void EasterEggs::Activate() {
    if (mQueuesCreated) return;
    mQueuesCreated = 1;
    const Attrib::Key map = bEnableRightStickInFrontend ? kRightStickInputMap : Attrib::StringToKey("fe");
    for (int port = 0; port < 2; ++port) {
        mQueues[port] = new ActionQueue(port, map, "movie q", false);
        mQueues[port]->Enable(true);
    }
    mCodeEntryActive = 1;
    mActivated = 0;
    mLastValue = 0;
    ClearButtons();
    // Without a career the mask counts as 0, which clears the marks of items 2 to 15.
    const u32 mask = FECareer::sInstance ? FECareer::sInstance->mUnlockMask : 0;
    // Items 0 and 1 keep the marks they have, and 16 has no bit to read. The shift comes before
    // the and: a mask of 0x8004 marks items 2 and 15 and unmarks 3 to 14.
    for (int item = 2; item < kMaskedItems; ++item)
        SetUnlockedField(EasterEggsItem(item), (mask >> item & 1u) != 0);
}

int EasterEggs::GetEasterEggIndex(EasterEggsItem item) const {
    for (int i = 0; i < mCount; ++i)
        if (mTable[i].mItem == item) return i;
    return -1;
}

bool EasterEggs::IsEasterEggUnlocked(EasterEggsItem item) const {
    const int i = GetEasterEggIndex(item);
    return i >= 0 && mTable[i].mUnlocked != 0;
}

void EasterEggs::SetUnlockedField(EasterEggsItem item, bool unlocked) {
    const int i = GetEasterEggIndex(item);
    if (i >= 0) mTable[i].mUnlocked = unlocked ? 1 : 0;
}

void EasterEggs::ClearGroup(u32 group) {
    // Group 0 means no group; without this return, activating an ungrouped item would clear the
    // marks of all ungrouped rows.
    if (group == 0) return;
    for (int i = 0; i < mCount; ++i)
        if (mTable[i].mGroup == group) mTable[i].mUnlocked = 0;
}

void EasterEggs::ClearNonPersistent() {
    for (int i = 0; i < mCount; ++i)
        if (mTable[i].mPersistent == 0) mTable[i].mUnlocked = 0;
}

bool EasterEggs::NewActivateEasterEgg(int index) {
    // The Part leaves the index unchecked; the screen's match is an index of this table.
    if (index < 0 || index >= mCount) return false;
    Entry& e = mTable[index];
    if (e.mEnabled == 0) return false;
    // The range check keeps the shift within the recorded bits; item 16 skips this block but is
    // still marked below.
    if (e.mItem >= 0 && e.mItem < kMaskedItems) {
        if (FECareer* career = FECareer::sInstance) {
            career->mUnlockMask |= 1u << e.mItem;
            // The profile receives the career's whole mask, not just the new bit, so bits the
            // career lacks are dropped from the profile. RestoreEntitledEggs therefore copies the
            // profile's mask to the career before it activates anything.
            if (UserProfile* profile = UserProfile::Get()) profile->SetActivatedUnlockMask(career->mUnlockMask);
        }
    }
    mActivated = 1;
    mLastValue = e.mValue;
    Sim::Call(sOnEasterEggActivated, int(e.mItem));
    // Clearing comes before marking, so the item's own mark survives the clearing of its group.
    ClearGroup(e.mGroup);
    // The sound and the unlock-everything flag follow only a change from unmarked to marked; the
    // masks and the report above are repeated on each activation.
    const bool was = e.mUnlocked != 0;
    e.mUnlocked = 1;
    if (!was) {
        Sim::Call(Sim::gPresentationCalls.mPlayUISound, kMenuSoundActivated);
        if (e.mItem == 0) UnlockAllThings = true;
    }
    return true;
}

void EasterEggs::AwardEasterEggActivated(EasterEggsItem item) {
    switch (int(item)) {
    case 2: case 10: case 12: case 13: AddCash(10000); break;
    case 4: MakePresetCar(kPresetCarItem4); break;
    case 5:
        MakeStockCar(kStockCarItem5);
        GiveFreeRepairs();
        break;
    case 7: AddCash(2000); break;
    case 8: AddCash(4000); break;
    case 9: AddCash(8000); break;
    case 11: MakePresetCar(kPresetCarItem11); break;
    case 14: GiveFreeRepairs(); break;
    case 15: MakeStockCar(kStockCarItem15); break;
    default: break; // the rows without a gift, and no item past 16
    }
}

void EasterEggs::RestoreEntitledEggs() {
    FECareer* career = FECareer::sInstance;
    UserProfile* profile = UserProfile::Get();
    if (career && profile) career->mUnlockMask = profile->GetActivatedUnlockMask();
    // The table's marks decide who is entitled, not the mask copied above. Marked items make no
    // sound here, but their gifts are given again: items 2 and 7 add 10000 + 2000 = 12000 cash.
    for (int item = 2; item <= kEasterEggLast; ++item) {
        if (!IsEasterEggUnlocked(EasterEggsItem(item))) continue;
        NewActivateEasterEgg(GetEasterEggIndex(EasterEggsItem(item)));
        AwardEasterEggActivated(EasterEggsItem(item));
    }
}

int EasterEggs::FindCode(const char* pressed) const {
    if (pressed == nullptr) return -1;
    // The comparison runs through the terminator, so the first nine letters of a ten-letter code
    // do not match it.
    for (int i = 0; i < mCount; ++i)
        if (std::strncmp(mTable[i].mCode, pressed, kCodeSize) == 0) return i;
    return -1;
}

void InstallEasterEggCodeEntryCalls() {
    Sim::CodeEntryCalls& c = Sim::gCodeEntryCalls;
    c.mCount = [] { return gEasterEggs.GetCount(); };
    c.mCode = [](int index) -> const char* {
        return index >= 0 && index < gEasterEggs.GetCount() ? gEasterEggs.GetTable()[index].mCode : nullptr;
    };
    c.mActivateInput = [] { gEasterEggs.Activate(); };
    c.mIsUnlocked = [](int item) { return gEasterEggs.IsEasterEggUnlocked(EasterEggsItem(item)); };
    // The argument goes on as a table index, while the calls around it take an item number; the
    // two agree because row n of the table holds item n.
    c.mActivate = [](int item) { return gEasterEggs.NewActivateEasterEgg(item); };
    c.mAward = [](int item) { gEasterEggs.AwardEasterEggActivated(EasterEggsItem(item)); };
    c.mMaximumCarsReached = [] {
        DALVehicleCommands::MaximumPurchasedCarsReached limit;
        gTheDALManager.HandleCommand(&limit, -1);
        return limit.mReached;
    };
}
