// The second player's claim of a controller: "FePressStart.fng" waits for
// start or button 5 on a pad other than the first player's, records that
// pad as the second player's port, and its flow hands back 1 when a second
// player joined (button 5) or 0 when the first player backed out.
#pragma once
#include "fe/ui/fe_state_manager.h"
#include "fe/ui/menu_screen.h"

class FePressStart : public MenuScreen {
public:
    static constexpr const char* kPackage = "FePressStart.fng";
    static constexpr u32 kMessageText = 0xDA3876DB;
    explicit FePressStart(ScreenConstructorData* data);
    ~FePressStart() override;
    static FePressStart* sInstance;
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    int NotifySoundMessage(u32, int trigger) override { return trigger; }
    void Setup();
    void RefreshHeader() {}
    int mPlayer = 1; // the player the claimed port goes to
};

class FEPressStartStateManager : public FEStateManager {
public:
    using FEStateManager::FEStateManager;
    const char* GetFlowName() const override { return "FEPressStartStateManager"; }
    void Start() override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandlePadBack() override;
    void HandlePadButton(int button) override;
};
