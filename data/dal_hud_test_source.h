// A settable race for the HUD commands' tests: the race source with texts
// that name their hash, racer classes and opponents; a HUD source whose
// player cars, estimates and sectors the test sets and which records every
// flasher and control change; a timer printing that shows its ticks and
// flags, and a brace formatter. The fixture installs and removes them all.
#pragma once
#include "data/dal_hud_source.h"
#include "data/dal_manager.h"
#include "data/dal_race_test_source.h"
#include "data/dal_text_calls.h"
#include "sim/iface/player_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace HudFakes {

struct HudRace : TestRaceSource {
    std::map<uint32_t, std::string> mTexts; // a hash without an entry reads "#XXXXXXXX"
    std::map<uint32_t, std::string> mShown; // what LocalizedString handed out (kept alive)
    std::set<uint32_t> mExisting;           // DoesStringExist
    std::vector<int> mClasses;              // class group by index; 0 beyond
    std::map<int, int> mOpponentOf;         // racer index -> opponent id
    std::map<int, float> mTargetTimes;      // opponent id -> target time
    std::map<int, int> mGrid;               // opponent id -> grid number
    std::map<int, int> mFeatured;           // racer index -> value under the featured key
    float mEventBest = 0.0f;

    const char* LocalizedString(uint32_t hash) override {
        auto it = mTexts.find(hash);
        if (it != mTexts.end()) return it->second.c_str();
        char name[16];
        std::snprintf(name, sizeof name, "#%08X", hash);
        return (mShown[hash] = name).c_str();
    }
    bool DoesStringExist(uint32_t hash) override { return mExisting.count(hash) != 0; }
    int RacerClassGroup(int i) override { return i >= 0 && i < int(mClasses.size()) ? mClasses[size_t(i)] : 0; }
    bool RacerOpponentId(int i, int& id) override {
        auto it = mOpponentOf.find(i);
        if (it == mOpponentOf.end()) return false;
        id = it->second;
        return true;
    }
    float OpponentTargetTime(int id) override { return mTargetTimes.count(id) ? mTargetTimes[id] : 0.0f; }
    int OpponentGridNumber(int id) override { return mGrid.count(id) ? mGrid[id] : 0; }
    bool RacerAttribInt(int i, uint32_t key, int& value) override {
        if (key != 0xC2D5790C || !mFeatured.count(i)) return false;
        value = mFeatured[i];
        return true;
    }
    float EventRaceResult() override { return mEventBest; }
};

struct HudSpy : DALHudSource {
    std::map<const IPlayer*, int> mRacerOf;
    std::map<const IPlayer*, DALHudCar> mCars;
    std::map<std::pair<int, int>, float> mAhead; // (a, b) -> estimate
    int mOwners[4] = {-1, -1, -1, -1};
    float mBestPoints[4] = {};
    bool mChallenge = false;
    bool mStagingTimer = false;
    float mStagingLeft = 0.0f;
    unsigned mClock = 0;
    int mCheckpoints = 0;
    float mWindowWidth = 0.0f, mWindowCentre = 0.0f;
    std::vector<float> mWindowAsked; // the drag boost of each boost-window question
    std::map<int, DALHudMatchupCar> mMatchup;
    struct Flash {
        std::string mText;
        unsigned mScript;
        int mPriority;
        const IPlayer* mPlayer;
    };
    std::vector<Flash> mFlashes;
    std::vector<std::string> mControls; // "zero", "block", "release" in call order

    int RacerIndexOf(const IPlayer* p) override { return mRacerOf.count(p) ? mRacerOf[p] : -1; }
    bool Car(const IPlayer* p, DALHudCar& out) override {
        auto it = mCars.find(p);
        if (it == mCars.end()) return false;
        out = it->second;
        return true;
    }
    bool BoostWindow(const IPlayer*, float boost, float& w, float& c) override {
        mWindowAsked.push_back(boost);
        w = mWindowWidth;
        c = mWindowCentre;
        return true;
    }
    void ZeroGasAndBrake(const IPlayer*) override { mControls.push_back("zero"); }
    void BlockInput(const IPlayer*, bool block) override { mControls.push_back(block ? "block" : "release"); }
    bool MatchupCar(int i, DALHudMatchupCar& out) override {
        auto it = mMatchup.find(i);
        if (it == mMatchup.end()) return false;
        out = it->second;
        return true;
    }
    bool EstimateTimeAhead(int a, int b, float& t) override {
        auto it = mAhead.find({a, b});
        if (it == mAhead.end()) return false;
        t = it->second;
        return true;
    }
    int NumCheckpoints() override { return mCheckpoints; }
    int SectorOwner(int i) override { return i >= 0 && i < 4 ? mOwners[i] : -1; }
    float SectorBestPoints(int i) override { return i >= 0 && i < 4 ? mBestPoints[i] : 0.0f; }
    bool CurrentHubIsChallenge() override { return mChallenge; }
    bool TimerTimeRemaining(const char* name, float& left) override {
        if (!mStagingTimer || std::string(name) != "staging") return false;
        left = mStagingLeft;
        return true;
    }
    unsigned WorldTimer() override { return mClock; }
    void ShowFlasher(const char* text, unsigned script, int priority, const IPlayer* p, bool) override {
        mFlashes.push_back({text ? text : "", script, priority, p});
    }
};

// "T<ticks>/F<flags>": a test reads the timer value a command printed.
inline void PrintTicks(int ticks, int flags, char* out) { std::snprintf(out, 32, "T%d/F%d", ticks, flags); }

// Expands {N:d}, {N:s}, {N:f.D} (D decimals) from the argument list; other text is copied.
inline void FormatBraces(char* buffer, int size, const char* format, const DALFormatArg* args, int count) {
    std::string out;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '{') {
            out += *p;
            continue;
        }
        const char* end = std::strchr(p, '}');
        if (end == nullptr) break;
        const int n = std::atoi(p + 1);
        const char* colon = std::strchr(p, ':');
        char piece[64] = "";
        if (n >= 0 && n < count && colon != nullptr && colon < end) {
            const DALFormatArg& a = args[n];
            if (a.mKind == DALFormatArg::kText)
                std::snprintf(piece, sizeof piece, "%s", a.mText ? a.mText : "");
            else if (a.mKind == DALFormatArg::kInt)
                std::snprintf(piece, sizeof piece, "%d", a.mInt);
            else
                std::snprintf(piece, sizeof piece, "%.*f", colon[2] == '.' ? std::atoi(colon + 3) : 2, a.mDecimal);
        }
        out += piece;
        p = end;
    }
    std::snprintf(buffer, size_t(size), "%s", out.c_str());
}

// The race of a test: the racers it adds, the first one the player's,
// driven by mPlayer; metric units; every source installed.
class HudRaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        gTheDALManager.Init();
        DALRace::SetSource(&mRace);
        DALHud::SetSource(&mHud);
        mSavedText = gDALTextCalls;
        gDALTextCalls.mPrintTime = &PrintTicks;
        gDALTextCalls.mFormat = &FormatBraces;
        gTheDALManager.ServeInt(5052, 1);
        mHud.mRacerOf[&mPlayer] = 0;
    }
    void TearDown() override {
        gDALTextCalls = mSavedText;
        DALHud::SetSource(nullptr);
        DALRace::SetSource(nullptr);
        gTheDALManager.UnserveAll();
        gTheDALManager.ReleaseInterfaces();
    }
    DALRacerView& Player() { return mRace.mRacers[0]; }

    HudRace mRace;
    HudSpy mHud;
    PlayerTest::LocalPlayer mPlayer{nullptr};
    DALTextCalls mSavedText;
};

} // namespace HudFakes
