// The blueprint garage's repair choice ("FEGarageRepairDialog.fng"): repair
// a damaged car with a repair marker, a wreck with a total-repair marker, or
// either with cash. The garage flow fills it, moves its selection and reads
// the chosen option back; the repair itself is the flow's.
#pragma once
#include "fe/ui/menu_screen.h"

class FECustomizeRepairDialog : public MenuScreen {
public:
    static constexpr const char* kPackage = "FEGarageRepairDialog.fng";
    static constexpr u32 kMoneyFormat = 0xE97F5CFC;
    enum Option : int { kRepairMarker = 0, kTotalledMarker = 1, kCash = 2, kOptions = 3 };
    static constexpr int kWrecked = 3;

    explicit FECustomizeRepairDialog(ScreenConstructorData* data);
    ~FECustomizeRepairDialog() override;

    void SetCash(int cash);
    void SetRepairCost(int cost);
    void SetNumRepairMarkers(int n);
    void SetNumTotalledMarkers(int n);
    // After the four setters: which options are open and which is selected first.
    void Init(int damageLevel);
    // One step, on past options that are not open (wrapping); with none open
    // the selection stays where it was.
    void ScrollLeft();
    void ScrollRight();
    void SelectIcon(int option);
    void DisableIcons();

    int GetCurrentOption() const { return mCurrentOption; }
    bool IsOptionAvailable(int option) const { return option >= 0 && option < kOptions && mAvailable[option]; }

    static FECustomizeRepairDialog* mInstance;

private:
    void Scroll(int step);
    int mCurrentOption = 0;
    int mCash = 0;
    int mRepairCost = 0;
    int mRepairMarkers = 0;
    int mTotalledMarkers = 0;
    int mDamageLevel = 0;
    bool mAvailable[kOptions] = {};
};
