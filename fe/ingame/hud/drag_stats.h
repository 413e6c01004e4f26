// A drag race's timing statistics, each printed and highlighted once as it
// becomes known, the overheating warning, and what befell the player's lane
// partner when that racer is out by a false start or a blown engine.
#pragma once
#include "fe/ingame/hud/race_elements.h"

class MNotifyRacerFinished;

class DragStats : public CommandElement<DALRacerCommands::DragRaceExtraStats> {
public:
    static constexpr int kStats = DALRacerCommands::DragRaceExtraStats::kTimers;
    static constexpr int kFalseStart = 1034, kBlownEngine = 74;
    static constexpr int kMessage = 96;
    static constexpr unsigned kOverheatingLabel = 0x61AB741Fu, kOwnOutLabel = 0x751C3445u, kOwnOutScript = 0xC83CE988u,
                              kPartnerBlownLabel = 0x66C214ABu;

    DragStats(FEngHud* hud, const char* package);
    ~DragStats() override;
    void StartNewMode(IPlayer* player, int eventType) override;
    void Update(IPlayer* player) override;
    // Prints every statistic known now and not shown before, running script on it.
    void PrintAll(unsigned script);
    void OnRacerFinished(const MNotifyRacerFinished& m);

    unsigned GetShownStats() const { return mShownStats; }
    // The grid number of the racer that shares a lane pair with grid.
    static int LanePartner(int grid);

private:
    FEObject* mStatObjects[kStats] = {};
    FEObject* mValueObjects[kStats] = {};
    Verude::HHANDLER mFinishHandler = nullptr;
    unsigned mShownStats = 0;
    IPlayer* mPlayer = nullptr;
    int mRacerIndex = -1; // the player's racer record; -1 none
};
