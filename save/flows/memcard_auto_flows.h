// The two memory-card flows the player does not ask for: the load at boot
// (the profile, then the career: each loaded, created when the card has
// none, or picked from the file tree when it has several careers) and the
// autosave after progress (silently with the autosave icon, asking first
// when the library needs autosave switched on, pausing a race while a dialog
// is up).
#pragma once
#include "save/flows/mc_state_manager.h"

namespace Uq::Memcard {

inline constexpr u32 kTextSeveralProfiles = 0x30076B00u;

class FEMemcardAutoLoadStateManager : public MCStateManager {
public:
    static constexpr int kModeBoot = 1;
    enum : int {
        kStateSearching = 0,
        kStateSeveralProfiles = 1,
        kStateCreating = 2,
        kStateLoading = 3,
        kStateTree = 4,
        kStateLeaving = 5,
        kStateTreePending = 6,
    };
    FEMemcardAutoLoadStateManager(FEStateManager* parent, IMemcardFile* file, int mode);
    static FEMemcardAutoLoadStateManager* CreateInstance(FEStateManager* parent, IMemcardFile* file, int mode);
    const char* GetFlowName() const override { return "FEMemcardAutoLoadStateManager"; }

    void Start() override;
    bool HandleIsGameMode(int mode) const override { return mode == 25 && mCurrentState != kStateCreating; }
    void HandleStateChange() override;
    void HandleFindEntriesDone(int status) override;
    void HandleButtonPressed(u32 hash) override;
    void HandlePadBack() override;
    void HandleScreenTick() override;
    void HandleChildFlowDone(int code) override;
    void HandleFailed(int result, int status) override;
    using MCStateManager::ExitFlow;
    void ExitFlow() override;

    IMemcardFile* GetFile() const { return mFile; }
    bool IsTreePending() const { return mTreePending; }

private:
    void LoadFirstEntry();
    IMemcardFile* mFile;
    bool mTreePending = false;
};

class FEMemcardAutoSaveStateManager : public MCStateManager {
public:
    // Modes: 0 the profile, then the career; 1 the career given; 2 the profile given.
    enum : int { kModeBoth = 0, kModeCareer = 1, kModeProfile = 2 };
    enum : int {
        kStateSilent = 0,
        kStateWithMessages = 1,
        kStateAutosaveOff = 2,
        kStateEnableQuestion = 3,
        kStateEnableAfterConsent = 4,
        kStateEnableBeforeLeaving = 5,
        kStateConsented = 6,
        kStateSaveChild = 8,
    };
    static constexpr int kGameFlowRacing = 6;

    FEMemcardAutoSaveStateManager(FEStateManager* parent, IMemcardFile* file, int mode);
    // The console's variant.
    static FEMemcardAutoSaveStateManager* CreateInstance(FEStateManager* parent, IMemcardFile* file, int mode);
    const char* GetFlowName() const override { return "FEMemcardAutoSaveStateManager"; }

    void Start() override;
    virtual void StartAutosaveFlow(bool silent);
    bool HandleIsGameMode(int mode) const override { return mode == 26; }
    void HandleStateChange() override;
    void HandleSaveDone(const char* name) override;
    void HandleFailed(int result, int status) override;
    void HandleFindEntriesDone(int status) override;
    void HandleShowDialog() override;
    void HandleButtonPressed(u32 hash) override;
    void HandlePadBack() override;
    void HandleChildFlowDone(int code) override;
    bool IsPauseNeeded() const override;
    void RequestPause() override;
    using MCStateManager::ExitFlow;
    void ExitFlow() override;

    IMemcardFile* GetFile() const { return mFile; }
    bool IsSilent() const { return mSilent; }

protected:
    void MarkFirstAutosave();
    IMemcardFile* mFile;
    bool mSilent = false;
    bool mUnused = false;
    bool mEnableAsked = false;
};

// Back in the enable question saves normally, with the library's messages,
// after switching the player's autosave off.
class WiiFEMemcardAutoSaveStateManager : public FEMemcardAutoSaveStateManager {
public:
    using FEMemcardAutoSaveStateManager::FEMemcardAutoSaveStateManager;
    const char* GetFlowName() const override { return "WiiFEMemcardAutoSaveStateManager"; }
    void HandlePadBack() override;
};

} // namespace Uq::Memcard
