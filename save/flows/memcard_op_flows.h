// The four single-operation memory-card flows: each carries out one
// operation on one save file (write, read, delete, switch the library's
// autosave on) and reports an exit code to the flow that started it.
#pragma once
#include "save/flows/mc_state_manager.h"

namespace Uq::Memcard {

// The texts of the flows' own dialogs, by their localised string keys.
inline constexpr u32 kTextLoadRejected = 0x8838942Du;      // the loaded data was rejected
inline constexpr u32 kTextWrongVersion = 0x99C1B48Au;      // the file is of another game version
inline constexpr u32 kTextReplaceCareer = 0xCDD5243Du;     // loading replaces the career in use
inline constexpr u32 kTextReplaceProfile = 0x2FA2E96Cu;    // loading replaces the profile in use
inline constexpr u32 kTextEnableAutosave = 0xB33794E9u;    // the question before switching autosave on
inline constexpr u32 kTextAutosaveOff = 0xB04DA4ADu;       // autosave stays off
inline constexpr u32 kTextDeleteCareer = 0xA75CA37Fu;
inline constexpr u32 kTextDeleteProfile = 0xA3182F3Eu;
inline constexpr u32 kTextDeleteOther = 0xD65F8C24u;

// Writes the file. States: 2 saving, 3 leaving, 4 autosave being switched
// off, 5 the enable-autosave step running.
class FEMemcardSaveStateManager : public MCStateManager {
public:
    enum : int { kStateSaving = 2, kStateLeaving = 3, kStateAutosaveOff = 4, kStateEnableAutosave = 5 };
    FEMemcardSaveStateManager(FEStateManager* parent, IMemcardFile* file, int mode);
    static FEMemcardSaveStateManager* CreateInstance(FEStateManager* parent, IMemcardFile* file, int mode);
    const char* GetFlowName() const override { return "FEMemcardSaveStateManager"; }

    void Start() override;
    bool HandleIsGameMode(int mode) const override { return mode == 26; }
    void HandleSetMonitorDone(int status, int monitor) override;
    void HandleSetAutosaveDone(int result, int status, int autosave) override;
    void HandleSaveDone(const char* name) override;
    void HandleFailed(int result, int status) override;
    void HandleCardRemoved() override;
    void HandleCardChanged(int result, int status) override;
    void HandleChildFlowDone(int code) override;
    void HandleStateChange() override;
    void HandleButtonPressed(u32 hash) override;
    using MCStateManager::ExitFlow;
    void ExitFlow() override;
    virtual bool ShowDestructiveSavePromt() const { return false; }

    bool IsSaveStarted() const { return mSaveStarted; }

private:
    void CardGone();
    IMemcardFile* mFile;
    bool mSaveStarted = false;
};

// Reads the file; mode 2 reads its header only, silently. States: 0 the
// loaded data was rejected, 1 wrong game version, 2 the question before
// replacing the data in use, 5 loading, 6 leaving, 7 monitoring being set,
// 8 the enable-autosave step running.
class FEMemcardLoadStateManager : public MCStateManager {
public:
    enum : int {
        kStateRejected = 0,
        kStateWrongVersion = 1,
        kStateReplaceQuestion = 2,
        kStateLoading = 5,
        kStateLeaving = 6,
        kStateMonitor = 7,
        kStateEnableAutosave = 8,
    };
    static constexpr int kModeHeaderOnly = 2;
    FEMemcardLoadStateManager(FEStateManager* parent, IMemcardFile* file, int mode);
    const char* GetFlowName() const override { return "FEMemcardLoadStateManager"; }

    void Start() override;
    bool HandleIsGameMode(int mode) const override { return mode == 25; }
    void HandleShowDialog() override;
    void HandleButtonPressed(u32 hash) override;
    void HandlePadBack() override;
    void HandleStateChange() override;
    void HandleSetMonitorDone(int status, int monitor) override;
    void HandleLoadDone(const char* name) override;
    void HandleChildFlowDone(int code) override;
    void HandleFailed(int result, int status) override;
    void HandleCardRemoved() override;
    void HandleCardChanged(int result, int status) override;
    using MCStateManager::ExitFlow;
    void ExitFlow() override;
    virtual bool ShowDestructiveLoadPromt() const;
    virtual u32 GetDestructiveLoadHash() const;

    bool IsLoadStarted() const { return mLoadStarted; }

private:
    void CardGone();
    IMemcardFile* mFile;
    bool mLoadStarted = false;
};

// Deletes the file (the file tree asks the player first). States: 0
// deleting, 1 the confirmation question, 2 leaving.
class FEMemcardDeleteStateManager : public MCStateManager {
public:
    enum : int { kStateDeleting = 0, kStateConfirm = 1, kStateLeaving = 2 };
    FEMemcardDeleteStateManager(FEStateManager* parent, IMemcardFile* file, int mode);
    const char* GetFlowName() const override { return "FEMemcardDeleteStateManager"; }

    void Start() override;
    bool HandleIsGameMode(int mode) const override { return mode == 24; }
    void HandleStateChange() override;
    void HandleShowDialog() override;
    void HandleButtonPressed(u32 hash) override;
    void HandlePadBack() override;
    void HandleDeleteDone(const char* name) override;
    void HandleFailed(int result, int status) override;
    void HandleCardRemoved() override;
    void HandleCardChanged(int result, int status) override;
    using MCStateManager::ExitFlow;
    void ExitFlow() override;
    virtual bool ShowDeleteConfirmation() const { return false; }
    virtual u32 GetDeleteHash() const;

    bool IsDeleteStarted() const { return mDeleteStarted; }

private:
    void CardGone();
    bool mDeleteStarted = false;
    IMemcardFile* mFile;
};

// Switches the library's autosave on: mode 0 quietly when it is wanted,
// mode 1 after asking, mode 2 at once. States: 0 the question, 1 switching
// on quietly, 2 the notice that autosave is off, 3 switching on after consent.
class FEMemcardEnableAutosaveStateManager : public MCStateManager {
public:
    enum : int { kStateQuestion = 0, kStateQuiet = 1, kStateOffNotice = 2, kStateConsented = 3 };
    FEMemcardEnableAutosaveStateManager(FEStateManager* parent, IMemcardFile* file, int mode);
    static FEMemcardEnableAutosaveStateManager* CreateInstance(FEStateManager* parent, IMemcardFile* file, int mode);
    const char* GetFlowName() const override { return "FEMemcardEnableAutosaveStateManager"; }

    void Start() override;
    void HandleStateChange() override;
    void HandleShowDialog() override;
    void HandleButtonPressed(u32 hash) override;
    void HandlePadBack() override;
    void HandleSetAutosaveDone(int result, int status, int autosave) override;
    void HandleFailed(int result, int status) override;

private:
    IMemcardFile* mFile; // null: every save file
};

} // namespace Uq::Memcard
