// The memory-card manager made with the front end, its library texts in the
// front end's current language, the game's own texts for the banner and the
// save types from the front end's string table, and the names the save
// files take from the profile and the career record.
#include "fe/engine/localize.h"
#include "fe/ui/flows/boot_flow.h"
#include "fe/ui/fe_manager.h"
#include "foundation/base/setting_registry.h"
#include "platform/nand/nand.h"
#include "save/zqf_memcard.h"
#include "save/flows/fe_memcard_state_manager.h"
#include "save/memcard_manager.h"
#include "save/save_startup.h"

namespace {

using Uq::Memcard::ZqfMemcardInterface;

// The flash stand-in's stop after its N-th written sector (0: never), for the
// power-off runs: --set NandStopAfterSector=1 stops the process inside its
// first save's first sector, where a test kills it.
const SettingRegistration sNandStopAfterSectorSetting("NandStopAfterSector", gNandStopAfterSector, 0, 1 << 20);

const bool sMemcardLinksInstalled = [] {
    gMemcardManagerCalls.mLocalized = [](u32 key) -> const char* {
        return Localize::DoesStringExist(key) ? Localize::GetLocalizedString(key) : nullptr;
    };
    Uq::Memcard::GMemcardFileCalls& files = Uq::Memcard::gMemcardFileCalls;
    files.mGetProfileName = [] { return UserProfile::Get() ? UserProfile::Get()->GetProfileName() : ""; };
    files.mGetCareerName = [] {
        return FE::Career::FECareer::sInstance ? static_cast<const char*>(FE::Career::FECareer::sInstance->mCareerName)
                                               : "";
    };
    gFEMemcardInit = [] {
        Uq::Memcard::MemcardManager::Init();
        const int language = Localize::GetCurrentLanguage();
        Uq::Memcard::MemcardManager::spInstance->LoadTovimcMessages(language, Localize::GetLanguageName(language));
    };
    // Every memory-card flow the front end starts (the boot flow's checks and
    // boot load, the main menu's saves and the file tree, the front-end
    // manager's autosave) is the saved data's memory-card flow.
    gFEFlowCalls.mCreateMemcardFlow = [](FEStateManager* parent, int entryPoint) -> FEStateManager* {
        return Uq::Memcard::FEMemcardStateManager::CreateInstance(parent, entryPoint);
    };
    // The console loads (or, on an empty card, makes) the profile and the
    // career at boot, after its card check.
    WiiMemcardStateManager::sBootLoadOn = true;
    return true;
}();

} // namespace
