// The memory-card manager made with the front end, its library texts in the
// front end's current language, the game's own texts for the banner and the
// save types from the front end's string table, and the names the save
// files take from the profile and the career record.
#include "fe/engine/localize.h"
#include "fe/ui/flows/boot_flow.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/flows/fe_memcard_flow.h"
#include "save/zqf_memcard.h"
#include "save/flows/fe_memcard_state_manager.h"
#include "save/memcard_manager.h"
#include "save/save_startup.h"

namespace {

using Uq::Memcard::ZqfMemcardInterface;

// The manager's results as the front end's memory-card flow hears them: the
// card check's and a failure's reach the live flow; the library's messages
// are not shown yet, and the other results need flows not built yet. Each
// result ends its task, so the next one runs.
class FrontEndMemcardResults final : public Uq::Memcard::IMCStateManager {
public:
    void OnShowMessage(const char16_t*, u32, const char16_t* const*) override { Done(); }
    void OnClearMessage() override { Done(); }
    void OnBootupCheckDone(int status, const TovimcIface::BootupCheckResults&) override {
        if (FEMemcardStateManager* flow = FEMemcardStateManager::sInstance) flow->OnBootupCheckDone(status, 0);
        Done();
    }
    void OnSaveCheckDone(int, int) override { Done(); }
    void OnSaveDone(const char*) override { Done(); }
    void OnLoadDone(const char*) override { Done(); }
    void OnDeleteDone(const char*) override { Done(); }
    void OnFindEntriesDone(int) override { Done(); }
    void OnFailed(int result, int status) override {
        if (FEMemcardStateManager* flow = FEMemcardStateManager::sInstance) flow->OnFailed(result, status);
        Done();
    }
    void OnCardChanged(int, int) override { Done(); }
    void OnCardChecked(const TovimcIface::CardInfo&) override { Done(); }
    void OnCardRemoved() override { Done(); }
    void OnSetAutosaveDone(int, int, int) override { Done(); }
    void OnSetActiveCardDone(int, int) override { Done(); }
    void OnSetMonitorDone(int, int) override { Done(); }

private:
    static void Done() { ZqfMemcardInterface::TaskDone(); }
};
FrontEndMemcardResults sFrontEndMemcardResults;

Uq::Memcard::MemcardManager* Manager() { return Uq::Memcard::MemcardManager::spInstance; }

const bool sFlowInstalled = [] {
    FEMemcardFlowCalls& f = gFEMemcardFlowCalls;
    f.mEnabled = [] { return Manager() != nullptr && Uq::Memcard::MemcardManager::IsMemcardEnabled(); };
    f.mResultCode = [] { return Manager() ? Manager()->GetLastStatus() : 0; };
    f.mOnStartFlow = [] {
        if (Manager()) Manager()->ShowMessages(true);
    };
    f.mBootupCheck = [] { return Manager() && Manager()->BootupCheck(); };
    f.mOnExitFlow = [] {
        if (Manager()) Manager()->OnExitFlow();
    };
    f.mSetActive = [](bool active) {
        if (ZqfMemcardInterface* game = ZqfMemcardInterface::sInstance)
            game->SetMCStateManager(active ? &sFrontEndMemcardResults : nullptr);
    };
    return true;
}();

const bool sInstalled = [] {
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
    // The front end's memory-card checks and operations (the boot flow's
    // start-up check is entry 4) are the saved data's memory-card flow.
    gFEFlowCalls.mCreateMemcardFlow = [](FEStateManager* parent, int entryPoint) -> FEStateManager* {
        return Uq::Memcard::FEMemcardStateManager::CreateInstance(parent, entryPoint);
    };
    return true;
}();

} // namespace
