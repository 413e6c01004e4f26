// The race day's repair screen: up to five cars with their damage bars and
// costs, repaired one at a time with a repair marker (a total-repair marker
// for a wreck) or, in a career hub, with cash. The flow fills it and acts on
// its choices.
#pragma once
#include "fe/ui/menu_screen.h"

class FeForcedCarRepairScreen : public MenuScreen {
public:
    static constexpr int kRows = 5;
    static constexpr u32 kPadAccept = 0x406415E3, kPadUp = 0x72619778, kPadDown = 0x911C0A4B;
    struct Car {
        u32 mName = 0;
        int mLevel = 0; // 0 intact .. 3 wrecked
        u32 mHandle = 0;
        int mCost = 0;
        bool mCanUseMarker = false, mCanPayCash = false;
    };
    struct Data {
        int mCount = 0; // 0..kRows
        Car mCars[kRows];
        int mCash = 0, mTotalCost = 0;
        int mHighlight = 1; // 1-based; 1 after every refresh
        int mRepairMarkers = 0, mTotalRepairMarkers = 0;
        u32 mSubtitle = 0; // 0: none
        u32 mTitle = 0;
    };

    static FeForcedCarRepairScreen* mInstance;
    static MenuScreen* Create(ScreenConstructorData* data) { return new FeForcedCarRepairScreen(data); }
    explicit FeForcedCarRepairScreen(ScreenConstructorData* data);
    ~FeForcedCarRepairScreen() override;

    void HideCashElements();
    void HideTotalRepairMarkers();
    void RefreshDisplay();
    void HighlightOption();
    void UpdateButtonCallouts();
    void MoveHighlightUp();
    void MoveHighlightDown();
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;

    Data& GetData() { return mData; }
    const Car& Highlighted() const { return mData.mCars[mData.mHighlight - 1]; }
    bool IsCashHidden() const { return mCashHidden; }

private:
    Data mData;
    bool mCashHidden = false;
};
