// The creation of a new profile or career: a free slot is checked for, the
// player is warned about autosave, names a profile on the on-screen keyboard
// and picks a driving-assist level, the file's records start from their
// defaults and the new file is saved. A career asked for while no profile
// is loaded creates the profile first and then goes on with the career.
#pragma once
#include "save/flows/mc_state_manager.h"

namespace Uq::Memcard {

inline constexpr u32 kTextAssistQuestion = 0x2B01FEECu;
inline constexpr u32 kTextAssistOptions[3] = {0xD18E484Eu, 0x8B139859u, 0xDD697FF5u}; // levels 0, 1, 2
inline constexpr u32 kTextSuggestedName = 0xDE2F0F6Fu;
inline constexpr u32 kTextKeyboardTitle = 0x91681B6Cu;
inline constexpr u32 kTextEmptyName = 0x9467F974u;
inline constexpr u32 kTextFirstAutosaveWarning = 0xB398C053u;
inline constexpr u32 kTextSecondAutosaveWarning = 0x23871AE5u;
inline constexpr u32 kTextAutosaveConfirm = 0xEC56D63Eu;
inline constexpr u32 kTextNoFreeCareerSlot = 0x41F38747u;
inline constexpr u32 kTextNoFreeProfileSlot = 0xAD810259u;

// A name the keyboard may hand on: 1 to maxLength letters, digits and "_".
bool IsAcceptableTypedName(const char* name, unsigned maxLength);

class FEMemcardCreateStateManager : public MCStateManager {
public:
    enum : int { kModeAsked = 0, kModeBoot = 1 };
    enum : int {
        kStateAssist = 0,
        kStateFirstWarning = 1,
        kStateSecondWarning = 2,
        kStateAutosaveOff = 3,
        kStateConfirm = 4,
        kStateContinueQuestion = 5,
        kStateNameEntry = 6,
        kStateRestart = 7,
        kStateCreate = 8,
        kStateEmptyName = 9,
        kStateEmptyNameTyped = 10,
        kStateSearch = 11,
        kStateSearchDone = 12,
        kStateNoFreeSlot = 13,
        kStateBackToConfirm = 14,
        kStateBackToContinue = 15,
        kStateSaveOrFinish = 16,
        kStateSaving = 17,
        kStateFindOldEntries = 18,
    };
    static constexpr int kSoundAccept = 17;

    FEMemcardCreateStateManager(FEStateManager* parent, IMemcardFile* file, int mode);
    static FEMemcardCreateStateManager* CreateInstance(FEStateManager* parent, IMemcardFile* file, int mode);
    const char* GetFlowName() const override { return "FEMemcardCreateStateManager"; }

    void Start() override;
    bool HandleIsGameMode(int mode) const override { return mode == 26; }
    void HandleStateChange() override;
    void HandleShowDialog() override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandleButtonPressed(u32 hash) override;
    void HandlePadButton(int button) override;
    void HandlePadBack() override;
    void HandleFindEntriesDone(int status) override;
    void HandleFailed(int result, int status) override;
    void HandleChildFlowDone(int code) override;
    using MCStateManager::ExitFlow;
    void ExitFlow() override;

    virtual bool CanEnableAutosave() const;
    virtual bool ShowAssistDialogInCreateFlow() const { return true; }
    virtual bool ShowAutoSavePromptsInCreateFlow() const;
    virtual bool ShowCreateConfirmation() const { return false; }
    virtual bool ShowContinueWithoutSaving() const { return false; }
    virtual bool SaveInCreateFlow() const;
    virtual bool ShowSecondAutosaveWarning() const { return false; }
    virtual void ResetToDefault();

    u32 GetConfirmCreateMsgHash() const;
    u32 GetContinueWithoutSaving() const;
    u32 GetNoFreeSlotsMsgHash() const;
    int GetMaxNumberOfEntries() const;

    IMemcardFile* GetCurrentFile() const { return mCurrent; }
    bool IsContinuing() const { return mContinuing; }
    const char* GetNameBuffer() const { return mName; }

private:
    bool IsProfile() const { return mCurrent && mCurrent->GetFileSaveType() == 0; }
    bool UsableCard() const;
    void Create();
    void SaveOrFinish();

    IMemcardFile* mCurrent;
    IMemcardFile* mRequested;
    char mName[32] = {};
    bool mContinuing = false;
};

// Runs after a career is created; there are no old entries to look for in
// this game, so it ends at once with 1.
class FEMemcardFindOldEntriesStateManager : public MCStateManager {
public:
    explicit FEMemcardFindOldEntriesStateManager(FEStateManager* parent) : MCStateManager(parent, 0) {}
    static FEMemcardFindOldEntriesStateManager* CreateInstance(FEStateManager* parent);
    const char* GetFlowName() const override { return "FEMemcardFindOldEntriesStateManager"; }
    void Start() override { ExitFlow(kMCExitDone); }
    bool HandleIsGameMode(int mode) const override { return mode == 26; }
    using MCStateManager::ExitFlow;
    void ExitFlow() override;

private:
    bool mMessageKept = false;
};

} // namespace Uq::Memcard
