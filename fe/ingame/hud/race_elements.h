// The HUD elements that show the race: race information, split and lap
// times, the tachometer and staging meter, drag and drift statistics, the
// leaderboards, the position number and the sector display. Each keeps its
// command for the whole race, sets it up with the player when a race mode
// starts and runs it on every update; the flashers the commands give go to
// the HUD's generic messages.
#pragma once
#include "data/dal_hud_gauges.h"
#include "data/dal_hud_race_info.h"
#include "data/dal_hud_standings.h"
#include "fe/ingame/hud/hud_element.h"

class FEngHud;

// One element over one command; Shown() reacts to what the update gave.
template <class Command>
class CommandElement : public HudElement {
public:
    CommandElement(FEngHud* hud, const char* package, const char* name)
        : HudElement(package), mHud(hud), mName(name) {}
    void StartNewMode(IPlayer* player, int) override { Setup(player); }
    void Update(IPlayer* player) override;
    const char* GetDebugName() const override { return mName; }
    Command& GetCommand() { return mCommand; }

protected:
    virtual void Setup(IPlayer* player) {
        if constexpr (requires { mCommand.SetupNewRaceMode(player, 0); }) mCommand.SetupNewRaceMode(player, 0);
    }
    virtual void Shown(IPlayer*) {}

    FEngHud* mHud; // not owned: the HUD owns the element
    const char* mName;
    Command mCommand;
};

class HudRaceInformation : public CommandElement<DALRacerCommands::RaceInformationCmd> {
public:
    HudRaceInformation(FEngHud* hud, const char* package) : CommandElement(hud, package, "HUD_RaceInfo") {}

protected:
    void Setup(IPlayer* player) override { mCommand.Setup(player, 0); }
};

class HudSplitTime : public CommandElement<DALRacerCommands::SplitTimeCmd> {
public:
    HudSplitTime(FEngHud* hud, const char* package) : CommandElement(hud, package, "HUD_SplitTime") {}

protected:
    void Setup(IPlayer* player) override { mCommand.Setup(player, 0); }
    void Shown(IPlayer* player) override;
};

class HudLapTime : public CommandElement<DALRacerCommands::LapTimeCmd> {
public:
    HudLapTime(FEngHud* hud, const char* package) : CommandElement(hud, package, "HUD_LapTime") {}

protected:
    void Setup(IPlayer* player) override;
    void Shown(IPlayer* player) override;
    int mFlashed = 0; // headers flashed so far
};

class HudTach : public CommandElement<DALRacerCommands::TachCmd> {
public:
    HudTach(FEngHud* hud, const char* package) : CommandElement(hud, package, "HUD_Tach") {}
};

class HudStaging : public CommandElement<DALRacerCommands::StagingTachCmd> {
public:
    HudStaging(FEngHud* hud, const char* package) : CommandElement(hud, package, "HUD_Staging") {}

protected:
    void Shown(IPlayer* player) override;
};

class HudDragStats : public CommandElement<DALRacerCommands::DragRaceExtraStats> {
public:
    HudDragStats(FEngHud* hud, const char* package) : CommandElement(hud, package, "HUD_DragStats") {}

protected:
    void Setup(IPlayer* player) override { mCommand.mPlayer = player; }
};

class HudDriftScores : public CommandElement<DALRacerCommands::DriftRaceScores> {
public:
    HudDriftScores(FEngHud* hud, const char* package) : CommandElement(hud, package, "HUD_DriftScore") {}
};

class HudLeaderboard : public CommandElement<DALRacerCommands::LeaderboardCmd> {
public:
    HudLeaderboard(FEngHud* hud, const char* package, const char* name) : CommandElement(hud, package, name) {}
};

class HudPosition : public CommandElement<DALRacerCommands::PositionCmd> {
public:
    HudPosition(FEngHud* hud, const char* package) : CommandElement(hud, package, "HUD_PositionIndicator") {}

protected:
    void Shown(IPlayer* player) override;
    char mLast[DALRacerCommands::PositionCmd::kTextSize] = "-";
};

class HudSectorDisplay : public CommandElement<DALRacerCommands::SectorDisplayCmd> {
public:
    HudSectorDisplay(FEngHud* hud, const char* package) : CommandElement(hud, package, "HUD_SectorDisplay") {}
};
