// The outermost memory-card flow: other flows of the front end start it with
// an entry point (the boot-up check, save the profile, autosave the career,
// open the file tree ...); it starts the matching memory-card flow as its
// child, chains a second where the first needs a follow-up, and reports one
// exit code to the flow that started it.
#pragma once
#include "save/flows/mc_state_manager.h"
#include "sim/iface/unplug_error_allowable.h"

namespace Uq::Memcard {

// Makers of the memory-card flows this one starts, for a stand-in to take
// their place; an empty one makes the game's own flow. The outermost flow's
// own maker, when set, takes the place of the console's variant.
struct MCFlowMakers {
    MCStateManager* (*mAutoLoad)(FEStateManager* parent, IMemcardFile* file, int mode) = nullptr;
    MCStateManager* (*mAutosave)(FEStateManager* parent, IMemcardFile* file, int mode) = nullptr;
    MCStateManager* (*mCreate)(FEStateManager* parent, IMemcardFile* file, int mode) = nullptr;
    MCStateManager* (*mTree)(FEStateManager* parent, IMemcardFile* file, int mode) = nullptr;
    class FEMemcardStateManager* (*mMemcard)(FEStateManager* parent, int entryPoint) = nullptr;
};
inline constinit MCFlowMakers gMCFlowMakers;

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
    // The entry points the boot flow starts it with.
    static constexpr int kEntryBootupLoad = 0, kEntryAutosave = 1, kEntryStartupCheck = 4;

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

// The console's variant: the boot load (entry point 0) runs once, after a
// successful card check, and again only to report a card without room;
// otherwise the flow ends at once. Back clears the dialog that is up.
class WiiMemcardStateManager : public FEMemcardStateManager {
public:
    static constexpr int kNoSpaceFirst = 11, kNoSpaceLast = 14;
    static bool sAutoloadComplete;    // the boot load has run
    static bool sBootcheckSuccessful; // the boot card check found a usable card
    // The boot load is switched on: the game does it as it starts (the
    // flows alone, as tests run them, have it off).
    static bool sBootLoadOn;

    using FEMemcardStateManager::FEMemcardStateManager;
    const char* GetFlowName() const override { return "WiiMemcardStateManager"; }
    void ProcessEntryPoint() override;
    void HandleBootupCheckDone(int status, const TovimcIface::BootupCheckResults& results) override;
    void HandlePadBack() override { mDialogUp = false; }
    static bool IsInsufficientSpace();
    // Whether the last entry-point-0 flow ran the base's processing.
    bool RanBaseProcessing() const { return mRanBase; }

private:
    bool mRanBase = false;
};

} // namespace Uq::Memcard

// The names the rest of the game knows the flow by.
using FEMemcardStateManager = Uq::Memcard::FEMemcardStateManager;
using WiiMemcardStateManager = Uq::Memcard::WiiMemcardStateManager;
