// The save-data switches and the unlock singleton.
#include "save/save_startup.h"

#include "foundation/base/setting_registry.h"
#include "save/binary_savables.h"

// Holds two global switches, registers each by name as a setting, and creates the front end's
// saved records in a fixed order, marker manager last.
int IsMemcardEnabled = 1;
bool UnlockAllThings = false;
static SettingRegistration sMemcardSetting("IsMemcardEnabled", IsMemcardEnabled, 0, 1);
static SettingRegistration sUnlockSetting("UnlockAllThings", UnlockAllThings);

void MakeFrontEndSavedRecords() {
    FE::Stats::FEStats::CreateInstance();
    Uq::Memcard::MakeBinarySavables();
    FEMarkerManager::Init();
}
