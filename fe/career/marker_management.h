// The marker shop on "FEMarkerManagement.fng": the repair, totalled-car and
// free-car markers held, and a cart of repair and totalled-car markers
// bought for career cash in one checkout, after which the career is saved.
#pragma once
#include "fe/ui/fe_state_manager.h"
#include "fe/ui/menu_screen.h"

class FEMarkerManagementStateManager : public FEStateManager {
public:
    enum State : int {
        kStateBuilding = 0, kStateRepair = 1, kStateTotalled = 2, kStateFreeCar = 3, kStateLeaveDialog = 4,
        kStateBuyDialog = 5, kStateNoCashDialog = 6, kStateMemcard = 7,
    };
    static constexpr const char* kPackage = "FEMarkerManagement.fng";
    static constexpr int kRepairKind = 15, kTotalledKind = 16, kFreeCarKind = 17;
    static constexpr unsigned kRepairPrice = 5000, kTotalledPrice = 10000;
    // Held plus in the cart of one kind stops below this.
    static constexpr unsigned kMostOfAKind = 25;
    static constexpr int kDalCash = 6005, kMemcardSave = 18;
    static constexpr u32 kTextLeave = 0x08E23BAD, kTextBuy = 0xE0DA7A89, kTextNoCash = 0xA48915BA;
    static constexpr u32 kPriceFormat = 0xF070F6B8, kTotalFormat = 0x40F7F28D;
    static constexpr int kSoundAccept = 1, kSoundBack = 2, kSoundRemove = 5, kSoundAdd = 6, kSoundLeft = 7,
                         kSoundRight = 8, kSoundCannotRemove = 20, kSoundCannotAdd = 21;

    FEMarkerManagementStateManager(FEStateManager* parent, int entry);
    ~FEMarkerManagementStateManager() override;
    static FEStateManager* Create(FEStateManager* parent, int entry) { return new FEMarkerManagementStateManager(parent, entry); }
    const char* GetFlowName() const override { return "FEMarkerManagementStateManager"; }

    void Start() override;
    void HandleButtonPressed(u32 hash) override;
    void HandleChildFlowDone(int code) override;
    void HandlePadAccept() override;
    void HandlePadBack() override;
    void HandlePadDown() override;
    void HandlePadLeft(u32 hash) override;
    void HandlePadUp() override;
    void HandlePadRight(u32 hash) override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandleShowDialog() override;
    void HandleStateChange() override;

    void RefreshHeaders();
    void SelectNextMarkerType();
    void SelectPrevMarkerType();
    void AddRepairMarker();
    void RemoveRepairMarker();
    void AddTotalledMarker();
    void RemoveTotalledMarker();
    bool IsShoppingCartEmpty() const { return mRepairToBuy == 0 && mTotalledToBuy == 0; }
    unsigned GetPurchaseTotal() const { return mRepairToBuy * kRepairPrice + mTotalledToBuy * kTotalledPrice; }
    // False, buying nothing, when the cash does not cover the cart.
    bool DoCheckout();

    unsigned GetRepairToBuy() const { return mRepairToBuy; }
    unsigned GetTotalledToBuy() const { return mTotalledToBuy; }
    int GetCash() const { return mCash; }

    static FEMarkerManagementStateManager* mInstance;

private:
    // One kind's side of the cart: what Add and Remove change and show.
    struct Kind {
        unsigned& mToBuy;
        int mHeld;
        unsigned mPrice;
        int mKind;
    };
    Kind RepairKind() { return {mRepairToBuy, mRepairHeld, kRepairPrice, kRepairKind}; }
    Kind TotalledKind() { return {mTotalledToBuy, mTotalledHeld, kTotalledPrice, kTotalledKind}; }
    void AddMarker(Kind kind);
    void RemoveMarker(Kind kind);
    void RefreshKind(const Kind& kind);
    void UpdateArrows(const Kind& kind);
    void ReturnTo(int state);

    int mReturnState = kStateRepair;
    unsigned mRepairToBuy = 0, mTotalledToBuy = 0;
    int mRepairHeld = 0, mTotalledHeld = 0, mFreeCarHeld = 0;
    int mCash = 0;
};

class FEMarkerManagement : public MenuScreen {
public:
    static constexpr u32 kClearIcons[3] = {0xBC24242B, 0xBC24242C, 0xBC24242D};
    static constexpr u32 kSelectKind[3] = {0xB0C92A68, 0xB0C92A69, 0xB0C92A6A};
    // The package's objects: per kind (repair, totalled, free car) its count,
    // the two sold kinds' price lines and arrows, and the cart's total.
    static constexpr const char* kCountText[3] = {"REPAIR_COUNT_DATA", "TOTALLED_COUNT_DATA", "FREE_CAR_COUNT_DATA"};
    static constexpr const char* kPriceText[2] = {"REPAIR_PRICE_DATA", "TOTALLED_PRICE_DATA"};
    static constexpr const char* kUpArrow[2] = {"REPAIR_ARROW_UP", "TOTALLED_ARROW_UP"};
    static constexpr const char* kDownArrow[2] = {"REPAIR_ARROW_DOWN", "TOTALLED_ARROW_DOWN"};
    static constexpr const char* kTotalText = "TOTAL_DATA";

    explicit FEMarkerManagement(ScreenConstructorData* data);
    ~FEMarkerManagement() override;
    static MenuScreen* Create(ScreenConstructorData* data) { return new FEMarkerManagement(data); }
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override {
        MenuScreen::NotificationMessage(message, object, param1, param2);
    }

    void ClearSelectedIcons();
    void UpdateRepairMarkerArrows(bool up, bool down) { UpdateArrows(0, up, down); }
    void UpdateTotalledMarkerArrows(bool up, bool down) { UpdateArrows(1, up, down); }
    void UpdateArrows(int kind, bool up, bool down);

    static FEMarkerManagement* mInstance;
};
