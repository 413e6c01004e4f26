// The challenge's reward car choice: two entries, each with the car's name,
// its maker's logo and its three performance bars; the one picked gets the
// reward-car marker.
#pragma once
#include "fe/garage/stat_widget.h"
#include "fe/ui/menu_screen.h"

#include <memory>

class FEHubChallengeCarRewardScreen : public MenuScreen {
public:
    static constexpr u32 kPadAccept = 0x406415E3, kPadUp = 0x72619778, kPadDown = 0x911C0A4B;

    static FEHubChallengeCarRewardScreen* sInstance;
    static MenuScreen* Create(ScreenConstructorData* data) { return new FEHubChallengeCarRewardScreen(data); }
    explicit FEHubChallengeCarRewardScreen(ScreenConstructorData* data);
    ~FEHubChallengeCarRewardScreen() override;

    // Entry i (0, 1): the car, its name and logo, its executed stats (owned from here on).
    void SetEntry(int i, u32 car, u32 name, u32 logo, std::unique_ptr<DALVehicleCommands::GetSliderStats> stats);
    void SetRaceMode(DALVehicleCommands::RaceMode mode) { mRaceMode = mode; }
    void Refresh();
    void Highlight();
    void MoveHighlightUp();
    void MoveHighlightDown();
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;

    u32 GetCar(int i) const { return i == 1 ? mCars[1] : mCars[0]; }
    int GetHighlight() const { return mHighlight; }
    DALVehicleCommands::RaceMode GetRaceMode() const { return mRaceMode; }

private:
    int mHighlight = 0;
    std::unique_ptr<DALVehicleCommands::GetSliderStats> mStats[2];
    u32 mLogos[2] = {}, mNames[2] = {}, mCars[2] = {};
    DALVehicleCommands::RaceMode mRaceMode = DALVehicleCommands::RaceMode::Grip;
    FECustomizeStatsWidget mStatsWidget;
    int mLogoIcons[2] = {}; // FEStreamedIcon handles; 0 none
};
