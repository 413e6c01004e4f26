// The outermost memory-card flow: other flows of the front end start it with
// an entry point (the boot-up check, save the profile, autosave the career,
// open the file tree ...); it starts the matching memory-card flow as its
// child, chains a second where the first needs a follow-up, and reports one
// exit code to the flow that started it.
#pragma once
#include "save/flows/mc_state_manager.h"
#include "sim/iface/unplug_error_allowable.h"

namespace Uq::Memcard {

// The memory-card flows this one starts that are built with the auto-load,
// autosave, creation and file-tree flows. Each maker answers a new flow; an
// empty one stands in with a flow that leaves with code 2 at once. The
// outermost flow's own maker makes the console's variant of it.
struct MCFlowMakers {
    MCStateManager* (*mAutoLoad)(FEStateManager* parent, IMemcardFile* file, int mode) = nullptr;
    MCStateManager* (*mAutosave)(FEStateManager* parent, IMemcardFile* file, int mode) = nullptr;
    MCStateManager* (*mCreate)(FEStateManager* parent, IMemcardFile* file, int mode) = nullptr;
    MCStateManager* (*mTree)(FEStateManager* parent, IMemcardFile* file, int mode) = nullptr;
    class FEMemcardStateManager* (*mMemcard)(FEStateManager* parent, int entryPoint) = nullptr;
};
inline constinit MCFlowMakers gMCFlowMakers;

// A memory-card flow that is not built yet: it leaves with code 2 at once.
class MCUnbuiltStateManager : public MCStateManager {
public:
    MCUnbuiltStateManager(FEStateManager* parent, const char* name, int mode)
        : MCStateManager(parent, mode), mName(name) {}
    const char* GetFlowName() const override { return mName; }
    void Start() override { ExitFlow(kMCExitFailed); }

private:
    const char* mName;
};

class FEMemcardStateManager : public MCStateManager, public IUnplugErrorAllowable {
public:
    // The states say which child runs or what the flow waits for.
    enum : int {
        kStateBootupCheck = 0,
        kStateAutoLoad = 1,
        kStateAutosave = 2,
        kStateCreateCareer = 3,
        kStateCreateProfile = 4,
        kStateSaveProfile = 8,
        kStateSaveCareer = 9,
        kStateMainMenuChild = 11,
        kStateHubTree = 14,
        kStateEnableAutosave = 16,
        kStateIdle = 17,
        kStateFindCareers = 18,
        kStateLeaveAfterDialog = 19,
    };
    static constexpr u32 kTextSearching = 0x1F2BF631u; // shown while the card is searched

    FEMemcardStateManager(FEStateManager* parent, int entryPoint);
    ~FEMemcardStateManager() override;
    // The console's variant (the installed maker's), else this flow itself.
    static FEMemcardStateManager* CreateInstance(FEStateManager* parent, int entryPoint);
    static FEMemcardStateManager* sInstance;
    const char* GetFlowName() const override { return "FEMemcardStateManager"; }

    void Start() override;
    virtual bool IsUnplugMessageAllowed() override { return OnUnplugMessageAllowed(); }
    virtual void ProcessEntryPoint();
    virtual bool ShowAutosaveOverwriteConfirmDialog() const { return false; }

    void HandleStateChange() override;
    void HandleButtonPressed(u32 hash) override;
    void HandleFlowDone() override;
    void HandleChildFlowDone(int code) override;
    void HandleBootupCheckDone(int status, const TovimcIface::BootupCheckResults& results) override;
    void HandleCardChecked(const TovimcIface::CardInfo&) override {}
    void HandleFailed(int result, int status) override;
    void HandleSetActiveCardDone(int result, int status) override;
    void HandleFindEntriesDone(int status) override;
    using MCStateManager::ExitFlow;
    void ExitFlow() override;

protected:
    IMemcardFile* Profile() const;
    IMemcardFile* Career() const;
    bool IsAutosaveOn() const { return Services().GetAutosaveOption() != 0; }
    void PushAutoLoad(IMemcardFile* file, int mode, int state);
    void PushAutosave(IMemcardFile* file, int mode, int state);
    void PushCreate(IMemcardFile* file, int mode, int state);
    void PushSave(IMemcardFile* file, int state);
    void PushTree(IMemcardFile* file, int mode, int state);
    void SaveProfileOrCreate();
};

} // namespace Uq::Memcard
