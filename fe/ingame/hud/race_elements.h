// The HUD elements that show the race: race information, split and lap
// times, drift statistics, the leaderboards and the position number. Each keeps its
// command for the whole race, sets it up with the player when a race mode
// starts and runs it on every update; the flashers the commands give go to
// the HUD's generic messages.
#pragma once
#include "data/dal_hud_gauges.h"
#include "data/dal_hud_race_info.h"
#include "data/dal_hud_standings.h"
#include "fe/ingame/hud/hud_element.h"
#include "messages/handler.h"

class MNotifyLapFinished;
class MNotifyRacerFinished;
struct DALRacerView;

class FEngHud;

// A time in seconds as the race timer prints it (rounded to the tick) with
// its format flags, into kHudTimeTextBytes; and a label's localised text.
inline constexpr int kHudTimeTextBytes = 32;
void HudPrintSeconds(char* out, float seconds, int format);
const char* HudLocalisedLabel(const char* name);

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

// The progress and score panel: its seven texts printed every update, its
// lines shown by the race's headers, the split-screen name banner at the
// very start, the lap and best-lap flashers of lap races that time each lap
// (variant 5), and the HUD hidden when a multiplayer race ends for its player.
class HudRaceInformation : public CommandElement<DALRacerCommands::RaceInformationCmd> {
public:
    static constexpr int kNameBanner = 64;
    static constexpr float kBannerSeconds = 1.0f, kNoBestLap = 10000000.0f;
    static constexpr int kTimedLaps = 5;
    HudRaceInformation(FEngHud* hud, const char* package);
    ~HudRaceInformation() override;
    void StartNewMode(IPlayer* player, int eventType) override;
    void Update(IPlayer* player) override;
    void OnLapCompleted(const MNotifyLapFinished& m);
    void OnRacerFinished(const MNotifyRacerFinished& m);
    bool ShowsNameBanner() const { return mShowNameBanner; }
    float GetBestLap() const { return mBestLap; }

protected:
    void Setup(IPlayer* player) override { mCommand.Setup(player, 0); }

private:
    // The racer record of a message's car; false without one.
    bool RacerOfMessage(const void* simable, int& index, DALRacerView& out) const;
    FEObject* mStrings[DALRacerCommands::RaceInformationCmd::kTexts] = {};
    bool mShowNameBanner = true;
    IPlayer* mPlayer = nullptr;
    Verude::HHANDLER mLapHandler = nullptr, mFinishHandler = nullptr;
    float mBestLap = kNoBestLap;
};

// The gap to the car ahead and behind at each split; never in split screen.
class HudSplitTime : public CommandElement<DALRacerCommands::SplitTimeCmd> {
public:
    static constexpr int kLine = 32, kMessage = 96;
    HudSplitTime(FEngHud* hud, const char* package) : CommandElement(hud, package, "HUD_SplitTime") {}
    void Update(IPlayer* player) override;

protected:
    void Setup(IPlayer* player) override;
    bool mSplitScreen = false;
    char mLines[2][kLine] = {};
    char mText[kMessage] = {};
};

class HudLapTime : public CommandElement<DALRacerCommands::LapTimeCmd> {
public:
    HudLapTime(FEngHud* hud, const char* package) : CommandElement(hud, package, "HUD_LapTime") {}
    void Update(IPlayer* player) override;

protected:
    void Setup(IPlayer* player) override;
    void Shown(IPlayer* player) override;
    int mFlashed = 0; // headers flashed so far
};

class HudDriftScores : public CommandElement<DALRacerCommands::DriftRaceScores> {
public:
    HudDriftScores(FEngHud* hud, const char* package) : CommandElement(hud, package, "HUD_DriftScore") {}
};

class HudLeaderboard : public CommandElement<DALRacerCommands::LeaderboardCmd> {
public:
    HudLeaderboard(FEngHud* hud, const char* package, const char* name) : CommandElement(hud, package, name) {}
};

// The position of the player among the racers; the group follows the
// command's previous run, so it lags it by one update.
class HudPosition : public CommandElement<DALRacerCommands::PositionCmd> {
public:
    HudPosition(FEngHud* hud, const char* package);
    void StartNewMode(IPlayer* player, int eventType) override;
    void Update(IPlayer* player) override;

protected:
    void Shown(IPlayer* player) override;
    FEObject* mGroup = nullptr;
    char mLast[DALRacerCommands::PositionCmd::kTextSize] = "-";
};
