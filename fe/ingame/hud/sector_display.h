// The sector shootout's bar: who owns each of the four sectors, alternating
// with the sector's best score every 2.1 s, tinted by the owner, the player's
// progress marker and current sector, the score hidden for 2.75 s after the
// player breaks a sector record, and the domination points announced once.
#pragma once
#include "data/dal_hud_standings.h"
#include "fe/ingame/hud/hud_element.h"
#include "messages/handler.h"

class FEngHud;
class MNotifyRacerFinished;
class MNotifySectorRecordBroken;

class SectorDisplay : public HudElement {
public:
    static constexpr int kSectors = DALRacerCommands::SectorDisplayCmd::kSectors;
    static constexpr int kSectorRaceVariant = 4;
    static constexpr float kToggleSeconds = 2.1f, kRecordSeconds = 2.75f, kRefreshSeconds = 1.5f;
    static constexpr int kPointsPriority = 1;
    static constexpr int kPointsText = 64;
    // The owner/time toggle: owners shown, leaving to times, times shown, leaving to owners.
    enum { kOwners = 0, kTimes = 1, kToOwners = 2, kToTimes = 3 };

    SectorDisplay(FEngHud* hud, const char* package);
    ~SectorDisplay() override;

    const char* GetDebugName() const override { return "HUD_SectorDisplay"; }
    void StartNewMode(IPlayer* player, int eventType) override;
    void Update(IPlayer* player) override;
    void OnSectorRecordBroken(const MNotifySectorRecordBroken& m);
    void OnRacerFinished(const MNotifyRacerFinished& m);

    int GetToggleState() const { return mToggleState; }
    bool PointsShown() const { return mPointsShown; }
    // The sector (1 to 4) a lap progress fraction lies in.
    static int CurrentSectorOf(float progress);

private:
    bool IsPlayersCar(const void* simable) const;
    void RefreshSectors(float progress);

    FEngHud* mHud; // not owned: the HUD owns the element
    FEObject* mSectorText[kSectors] = {};
    FEObject* mSectorTile[kSectors] = {};
    FEObject* mSectorAnim[kSectors] = {};
    FEObject* mMarker = nullptr;
    float mBarWidth = 0.0f;
    int mToggleState = kOwners;
    unsigned mToggleClock = 0; // 1/4000 s of wall-clock time
    bool mPointsShown = false;
    DALRacerCommands::SectorDisplayCmd mCommand;
    Verude::HHANDLER mFinishHandler = nullptr, mRecordHandler = nullptr;
    unsigned mRecordBrokenAt = 0, mLastRefresh = 0; // world clock, 0: not set
    IPlayer* mPlayer = nullptr; // not owned
    int mRacer = -1;            // the player's race-status index
};
