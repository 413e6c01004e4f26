// The two in-race lists of racers in race order: the full-screen list of up
// to 12 rows, whose name column turns to the racer's score and back every
// 2.1 s, and the compact split-screen list of 4 rows with position, name and
// score side by side, refreshed once a second. Both follow the in-game
// leaderboard option (fading in and out as it changes) and end with the
// target-time line, except in the sector shootout.
#pragma once
#include "fe/ingame/hud/race_elements.h"

class FEObject;

class LeaderBoard : public HudLeaderboard {
public:
    static constexpr int kRows = 12;
    static constexpr float kToggleSeconds = 2.1f;
    // The row's name column: names, leaving for the scores, scores, leaving for the names.
    enum ToggleState { kNames = 0, kToScores = 4, kScores = 2, kToNames = 3 };

    // The settings index is the HUD's; the option is read with the player's.
    LeaderBoard(FEngHud* hud, const char* package, int settingsIndex);

    void OnEvent(eHudEvent event) override;
    void Leave();
    void StartNewMode(IPlayer* player, int eventType) override;
    void Update(IPlayer* player) override;

    bool IsShown() const { return mShown; }
    int GetToggleState() const { return mToggleState; }
    int GetRowCount() const { return mRowCount; }
    void SetToggleScores(bool on) { mToggleScores = on; }

private:
    struct Row {
        FEObject* mGroup = nullptr;
        FEObject* mName = nullptr; // the name or the score
        FEObject* mPosition = nullptr;
        FEObject* mVoip = nullptr;
        bool mHasScore = false;
    };
    void ToggleNamesAndScores(unsigned now, float elapsed);
    void TargetLine();

    bool mToggleScores = true;
    bool mShown = false;
    unsigned mShownSince = 0; // world clock, 1/4000 s
    int mToggleState = kNames;
    FEObject* mGroup = nullptr;
    FEObject* mBacking = nullptr;
    FEObject* mTargetLabel = nullptr;
    FEObject* mTargetTime = nullptr;
    FEObject* mTargetBacking = nullptr;
    Row mRows[kRows];
    int mRowCount = 0;
    int mVariant = -1;
};

class LeaderBoard4Up : public HudLeaderboard {
public:
    static constexpr int kRows = 4;
    static constexpr float kRefreshSeconds = 1.0f;
    // The second backing of the compact list, known to the package by this name hash.
    static constexpr u32 kSecondBacking = 0x6F95AD95u;

    LeaderBoard4Up(FEngHud* hud, const char* package);

    void OnEvent(eHudEvent event) override;
    void Leave();
    void StartNewMode(IPlayer* player, int eventType) override;
    void Update(IPlayer* player) override;

    bool IsShown() const { return mShown; }
    int GetRowCount() const { return mRowCount; }

private:
    struct Row {
        FEObject* mGroup = nullptr;
        FEObject* mName = nullptr;
        FEObject* mPosition = nullptr;
        FEObject* mScore = nullptr;
        FEObject* mVoip = nullptr;
    };

    bool mShown = false;
    unsigned mShownSince = 0;
    FEObject* mGroup = nullptr;
    FEObject* mTargetLabel = nullptr;
    FEObject* mTargetTime = nullptr;
    Row mRows[kRows];
    int mRowCount = 0;
    int mVariant = -1;
    unsigned mLastRefresh = 0;
    bool mRefreshed = false; // the first update after showing refreshes at once
};
