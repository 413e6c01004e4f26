// The save-data singletons and switches.
#include "save/save_startup.h"

int IsMemcardEnabled = 1;
bool UnlockAllThings = false;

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
