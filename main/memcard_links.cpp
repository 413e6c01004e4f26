// The memory-card manager made with the front end, its library texts in the
// front end's current language, and the game's own texts for the banner
// and the save types from the front end's string table.
#include "fe/engine/localize.h"
#include "fe/ui/fe_manager.h"
#include "save/memcard_manager.h"

namespace {

const bool sInstalled = [] {
    gMemcardManagerCalls.mLocalized = [](u32 key) -> const char* {
        return Localize::DoesStringExist(key) ? Localize::GetLocalizedString(key) : nullptr;
    };
    gFEMemcardInit = [] {
        Uq::Memcard::MemcardManager::Init();
        const int language = Localize::GetCurrentLanguage();
        Uq::Memcard::MemcardManager::spInstance->LoadTovimcMessages(language, Localize::GetLanguageName(language));
    };
    return true;
}();

} // namespace
