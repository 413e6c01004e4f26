// The save-data singletons and switches.
#include "save/save_startup.h"

#include "foundation/base/setting_registry.h"

int IsMemcardEnabled = 1;
bool UnlockAllThings = false;
static SettingRegistration sMemcardSetting("IsMemcardEnabled", IsMemcardEnabled, 0, 1);
static SettingRegistration sUnlockSetting("UnlockAllThings", UnlockAllThings);

namespace {
UserProfile sProfile;
FE::Career::FECareer sCareer;
UnlockSystem sUnlocks;
} // namespace

UserProfile* UserProfile::mObj = nullptr;
void UserProfile::Init() { mObj = &sProfile; }

FE::Career::FECareer* FE::Career::FECareer::mObj = nullptr;
void FE::Career::FECareer::CreateInstance() { mObj = &sCareer; }

UnlockSystem* UnlockSystem::mObj = nullptr;
void UnlockSystem::Init() { mObj = &sUnlocks; }
