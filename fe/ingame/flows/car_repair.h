// Repairing the car after a damaging race and before a restart: the damage
// dialog ("FeDamageDialog.fng": the damage meter, the player's markers and
// cash, the repair cost and up to three buttons) and the two flows that ask
// whether to repair a damaged or a totalled car. Both flows end with 0 (go
// on: repaired, or on without a repair) or 1 (cancelled); the caller keeps
// the damage record, the flows only read it and repair through it.
#pragma once
#include "fe/ui/fe_state_manager.h"
#include "fe/ui/menu_screen.h"

namespace DALCareerCommands {
class CarDamageInfoFromRace;
}

class FeDamageDialog : public MenuScreen {
public:
    static constexpr const char* kPackage = "FeDamageDialog.fng";
    static constexpr u32 kCashFormat = 0xE97F5CFC, kCountFormat = 0xD6245D5C;
    static const u32 sButtonHashes[3];
    static u32 GetButtonHash(int i) { return i >= 0 && i < 3 ? sButtonHashes[i] : 0; }

    explicit FeDamageDialog(ScreenConstructorData* data);
    ~FeDamageDialog() override;
    void Setup();
    void SetDialogTitle(u32 key);
    void SetDialogText(u32 key);
    void SetRepairDisplayTitle(u32 key);
    void SetCashDisplayTitle(u32 key);
    void SetRepairCost(int cash);
    void SetCashDisplay(int cash);
    void SetNumberOfRepairMarkers(int count);
    void SetNumberOfTotaledMarkers(int count);
    void SetButtonLabel(int button, u32 key);
    // 0 none of the three bars filled, 3 all; other levels change nothing.
    void SetDamageLevel(int level);
    // Button 0 goes; buttons 1 and 2 remain, 1 current.
    void SetTwoButtonDialog();
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    int NotifySoundMessage(u32 message, int trigger) override;

    bool IsTwoButtonDialog() const { return mTwoButtons; }
    u32 GetRememberedButton() const { return mRememberedButton; }
    static FeDamageDialog* mInstance;

private:
    void RememberCurrent();
    u32 mRememberedButton = 0;
    bool mTwoButtons = false;
};

// The small dialog that asks whether to save the race's ghost: it shares the
// damage dialog's move sounds; the flow that pushes it acts on its buttons.
class FeSaveShadowDialog : public MenuScreen {
public:
    static constexpr const char* kPackage = "FeSaveShadowDialog.fng";
    explicit FeSaveShadowDialog(ScreenConstructorData* data);
    ~FeSaveShadowDialog() override;
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    static FeSaveShadowDialog* spInstance;

private:
    u32 mRememberedButton = 0;
};

// Strings of the repair flows and dialog.
namespace CarRepairText {
inline constexpr u32 kDialogTitle = 0x6505C08E, kCashTitle = 0xBD60322E, kRepairTitle = 0x8B26110A;
inline constexpr u32 kBodyText = 0xEA58BE45;
inline constexpr u32 kLeave = 0xB47A4D43, kUseMarker = 0x4363604B, kPayCash = 0xAAB50668;
inline constexpr u32 kNoRepairPossible = 0xE1B1F11E, kUseTotaledMarker = 0x9CDA7F0D, kNoTotaledMarker = 0xAED642CE;
} // namespace CarRepairText

class FixDamagedCarStateManager : public FEStateManager {
public:
    static constexpr int kStateDialog = 1, kStateGoToDialog = 3, kStateAsk = 5, kStateCannotRepair = 6;
    static constexpr int kStateCancelled = 7, kStateDone = 8;
    FixDamagedCarStateManager(FEStateManager* parent, DALCareerCommands::CarDamageInfoFromRace* damage);
    const char* GetFlowName() const override { return "FixDamagedCarStateManager"; }
    void Start() override;
    bool CanRepairCar() const;
    void HandleStateChange() override;
    void HandleShowDialog() override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandleButtonPressed(u32 button) override;
    bool IsMarkerOnly() const { return mMarkerOnly; }
    bool IsCashOnly() const { return mCashOnly; }

private:
    void HandleDamageDialogConstructed();
    void HandleDamageButtonPressed(u32 button);
    void Finish(int state, int code);
    DALCareerCommands::CarDamageInfoFromRace* mDamage; // not owned
    bool mMarkerOnly = false;
    bool mCashOnly = false;
};

class FixTotaledCarStateManager : public FEStateManager {
public:
    static constexpr int kStateAsk = 1, kStateNoMarker = 2, kStateGoToDialog = 3, kStateDialog = 5;
    static constexpr int kStateDone = 6, kStateCancelled = 7;
    FixTotaledCarStateManager(FEStateManager* parent, DALCareerCommands::CarDamageInfoFromRace* damage);
    const char* GetFlowName() const override { return "FixTotaledCarStateManager"; }
    void Start() override;
    void HandleStateChange() override;
    void HandleShowDialog() override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandleButtonPressed(u32 button) override;

private:
    void Finish(int state, int code);
    DALCareerCommands::CarDamageInfoFromRace* mDamage; // not owned
    bool mMarkerOnly = false;
    [[maybe_unused]] bool mCashOnly = false;
};

// The damage dialog's texts of a damage record, shared by both flows.
void SetDamageDialogTexts(FeDamageDialog& dialog, const DALCareerCommands::CarDamageInfoFromRace& damage);
