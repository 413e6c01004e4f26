// The engine-bank mapping's cases as one table: engines that fit keep their
// banks, a cop engine is kept back when cops can appear, a family shares the
// more important engine's bank, a stray engine folds onto a drawn one, and a
// departing car's engine leaves unless another car or the cops still need it.
#include "audio/system/sound_states.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

using M = CSTATEMGR_CarState;

// Engines by key: priority and family. The cars' engines are their world ids.
std::map<u32, std::pair<float, int>> sEngines;
bool sCops = false;
int sDraw = 0;

struct Mapping : ::testing::Test {
    void SetUp() override {
        M::ResetCarBanks();
        M::CopsCanBeInGame = true;
        sEngines.clear();
        sCops = false;
        sDraw = 0;
        M::sEnginePriority = [](u32 e) { return sEngines[e].first; };
        M::sEngineFamily = [](u32 e) { return sEngines[e].second; };
        M::sCarEngine = [](const UqX_CarState& c) { return c.mWorldID; };
        M::sSetCarEngine = [](UqX_CarState& c, u32 e) { c.mWorldID = e; };
        M::sCopsPossible = [] { return sCops; };
        M::sRandom = [](int range) { return sDraw % range; };
    }
    void TearDown() override { M::ResetCarBanks(); }
    // Commits cars of these engines (AI racers), newly arrived.
    void Commit(std::vector<u32> engines) {
        const size_t first = mCars.size();
        for (u32 e : engines) {
            mCars.push_back(std::make_unique<UqX_CarState>());
            mCars.back()->mContext = 1;
            mCars.back()->mWorldID = e;
        }
        std::vector<CarSoundConnEntry> list;
        for (size_t i = 0; i < mCars.size(); ++i) list.push_back({mCars[i].get(), i < first, true});
        M::ResolveCarBanks(list.data(), int(list.size()));
    }
    std::vector<u32> Final() const { return {M::FinalEngines, M::FinalEngines + M::NumFinalEngines}; }
    std::vector<u32> Plays() const {
        std::vector<u32> out;
        for (const auto& c : mCars) out.push_back(c->mWorldID);
        return out;
    }
    std::vector<std::unique_ptr<UqX_CarState>> mCars;
};

TEST_F(Mapping, TheCasesOfTheMapping) {
    const u32 cop1 = M::kV8CopEngines[1]; // the draw of 1 of 4
    const struct Case {
        const char* mName;
        bool mCops;
        std::vector<std::pair<u32, std::pair<float, int>>> mEngines; // key, {priority, family}
        std::vector<std::vector<u32>> mCommits;
        std::vector<u32> mFinal, mPlays;
    } cases[] = {
        {"three engines without cops keep their own", false,
         {{1, {1, 1}}, {2, {2, 2}}, {3, {3, 3}}}, {{1, 2, 3}}, {1, 2, 3}, {1, 2, 3}},
        {"with cops two engines fit", true, {{1, {1, 1}}, {2, {2, 2}}}, {{1, 2}}, {1, 2}, {1, 2}},
        {"with cops a third reserves the cop engine and the reduction runs", true,
         {{1, {1, 1}}, {2, {2, 2}}, {3, {3, 3}}}, {{1, 2, 3}}, {cop1, 3, 2}, {cop1, 2, 3}},
        {"four engines, two of a family: both play the more important", false,
         {{1, {1, 7}}, {2, {5, 7}}, {3, {3, 3}}, {4, {4, 4}}}, {{1, 2, 3, 4}}, {2, 4, 3}, {2, 2, 3, 4}},
        {"two of a family fit and keep their own", false, {{1, {1, 7}}, {2, {2, 7}}}, {{1, 2}}, {1, 2}, {1, 2}},
        {"a fourth engine of no chosen family folds onto a drawn one", false,
         {{1, {1, 1}}, {2, {2, 2}}, {3, {3, 3}}, {4, {4, 4}}}, {{1, 2, 3}, {4}}, {1, 2, 3}, {1, 2, 3, 2}},
        {"a fourth engine of a chosen family folds onto it", false,
         {{1, {1, 1}}, {2, {2, 2}}, {3, {3, 3}}, {4, {4, 3}}}, {{1, 2, 3}, {4}}, {1, 2, 3}, {1, 2, 3, 3}},
        {"nothing chosen to fold onto: the engines keep their own", false,
         {{1, {1, 1}}, {2, {2, 2}}, {3, {3, 3}}, {4, {4, 4}}}, {{1, 2, 3, 4}}, {4, 3, 2, 1}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SetUp();
        mCars.clear();
        sCops = c.mCops;
        sDraw = 1;
        for (const auto& [key, pf] : c.mEngines) sEngines[key] = pf;
        for (const auto& commit : c.mCommits) Commit(commit);
        EXPECT_EQ(Final(), c.mFinal) << c.mName;
        EXPECT_EQ(Plays(), c.mPlays) << c.mName;
    }
}

TEST_F(Mapping, ADepartingCarTakesItsEngineUnlessAnotherOrTheCopsNeedIt) {
    sEngines = {{1, {1, 1}}, {2, {2, 2}}, {3, {3, 3}}};
    sCops = true;
    Commit({1, 2, 3, 3});
    const u32 cop = M::kV8CopEngines[0];
    ASSERT_EQ(Final(), (std::vector<u32>{cop, 3, 2}));
    // Car 0's engine 1 was folded onto a chosen one: it plays that one now.
    const u32 played = mCars[0]->mWorldID;
    EXPECT_TRUE(played == cop || played == 3 || played == 2);
    M::DestroyCar(mCars[2].get()); // one of the two playing 3
    EXPECT_EQ(Final(), (std::vector<u32>{cop, 3, 2})) << "the other still plays it";
    M::DestroyCar(mCars[3].get());
    EXPECT_EQ(Final(), (std::vector<u32>{cop, 2})) << "the last car playing 3 took it";
    // A car playing the reserved cop engine leaves: it stays while cops can come.
    UqX_CarState copCar;
    copCar.mContext = 2;
    copCar.mWorldID = cop;
    M::DestroyCar(&copCar);
    EXPECT_EQ(Final(), (std::vector<u32>{cop, 2}));
    UqX_CarState player; // context 0: not the mapping's
    player.mContext = 0;
    player.mWorldID = 2;
    M::DestroyCar(&player);
    EXPECT_EQ(Final(), (std::vector<u32>{cop, 2}));
}

} // namespace
