// My cars: picking a slot, the dialog, leaving with or without a save.
#include "fe/garage/my_cars_flow.h"

#include "data/dal_career.h"
#include "data/dal_manager.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/localize.h"
#include "fe/garage/car_select_flow.h"
#include "fe/garage/garage_flow_calls.h"
#include "fe/garage/garage_main.h"
#include "fe/ingame/photo_mode.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/flows/boot_flow.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "save/cardb/player_car_db.h"

#include <cstring>

// Runs the owned-cars screen as a state machine in which mCurrentState decides what an input, a
// dialog answer or a finished child flow means. Start saves the car database into mSnapshot before
// it pushes the list, and Back in the list weighs a fresh save against it to choose the
// memory-card flow or a plain exit. A pick is stored in mSelected, which also decides later
// whether a sound is muted.
FEMyCarsStateManager::FEMyCarsStateManager(FEStateManager* parent, int entryPoint) : FEStateManager(parent, entryPoint) {}

FEMyCarsStateManager::~FEMyCarsStateManager() {
    // Runs however the flow ends, so the garage goes back to the career's car whichever one was
    // picked here.
    int car = 0;
    gTheDALManager.GetInt(DALCareer::kCar, car);
    if (FeGarageMain::spInstance) FeGarageMain::spInstance->SetRideInfo(u32(car), BLUEPRINT_0);
}

void FEMyCarsStateManager::Start() {
    if (FEManager::mInstance) FEManager::mInstance->SetRichPresence(1);
    mSnapshot = std::make_unique<u8[]>(CarDB::kBlockSize);
    // Taken before a child flow can open, so edits made inside one count as changes.
    CarDB::ActiveDatabase().SaveBlock(mSnapshot.get());
    Push(kPackage, kStateList);
}

bool FEMyCarsStateManager::HasCarDatabaseChanged() const {
    if (mSnapshot == nullptr) return false;
    auto now = std::make_unique<u8[]>(CarDB::kBlockSize);
    CarDB::ActiveDatabase().SaveBlock(now.get());
    return std::memcmp(now.get(), mSnapshot.get(), CarDB::kBlockSize) != 0;
}

void FEMyCarsStateManager::HandleOptionSelected(u32 handle, int pad) {
    mSelected = handle;
    const bool noCar = handle == kNoCar;
    switch (pad) {
    case FEStateManager::kGenericButton:
        // Passing mCurrentState gives the child no state of its own, so its end reaches the
        // default branch of HandleChildFlowDone.
        if (noCar) SwitchChildManager(new FECarSelectStateManager(this, 0), mCurrentState, 1);
        else SwitchChildManager(FEGarageCreateCustomize(this, 0, false, false), mCurrentState, 1);
        return;
    case 5:
        if (!noCar) ShowDialog(kStateDialog);
        return;
    case 1:
        if (!noCar)
            SwitchChildManager(new FEPhotoModeStateManager(this, FEPhotoModeStateManager::kEntryShowcase, handle),
                               kStatePhotoMode, 1);
        return;
    default: return;
    }
}

void FEMyCarsStateManager::HandleShowDialog() {
    if (mCurrentState == kStateDialog) FEDialogScreen::ShowOkCancel(Localize::GetLocalizedString(kTextDialog));
}

void FEMyCarsStateManager::HandleButtonPressed(u32 hash) {
    if (mCurrentState != kStateDialog) return;
    // Button 1 confirms and sends the message before the dialog closes; any other button just
    // returns to the list.
    if (hash == FEDialogScreen::GetButtonHash(1)) {
        cFEng::Get().QueueGameMessage(0x82252400, nullptr, 0xFF);
        PopForward(kStateList);
        return;
    }
    PopBack(kStateList);
}

void FEMyCarsStateManager::HandlePadBack() {
    switch (mCurrentState) {
    case kStateList: {
        const bool changed = HasCarDatabaseChanged();
        // Dropped after the comparison: without a snapshot HasCarDatabaseChanged returns false and
        // the save would not be offered.
        mSnapshot.reset();
        if (changed) PushChildManager(FECreateMemcardFlow(this, kMemcardSave), kStateMemcard);
        else Exit(true);
        return;
    }
    case kStatePhotoMode: SwitchBack(kPackage, kStateList, 1); return;
    case kStateDialog: PopBack(kStateList); return;
    default: return;
    }
}

void FEMyCarsStateManager::HandleChildFlowDone(int) {
    switch (mCurrentState) {
    case kStateMemcard: Exit(true); return;
    case kStatePhotoMode: Push(kPackage, kStateList); return;
    default:
        // A child may have left the list's package up, and then a second push is not wanted.
        if (!cFEng::Get().IsPackagePushed(kPackage)) cFEng::Get().QueuePackagePush(kPackage, 0);
        return;
    }
}

void FEMyCarsStateManager::HandleEvent(int event) {
    if (event == 0) cFEng::Get().QueuePackageMessage(kCarShownMessage, nullptr, nullptr);
}

int FEMyCarsStateManager::HandleNotifySound(u32 message, int trigger) {
    return mSelected == kNoCar && message == kQuietWithoutCar ? -1 : trigger;
}
