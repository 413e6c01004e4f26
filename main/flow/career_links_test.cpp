// A new career asks the code-entry unlocks for what it is entitled to through
// the career's service calls: with the program's links installed, an item
// entered before the career starts gives the new career its cash.
#include "data/dal_career.h"
#include "data/dal_manager.h"
#include "data/dal_test_game.h"
#include "gameplay/career/career.h"
#include "save/cardb/easter_eggs.h"
#include "save/fe_career.h"
#include "save/profile_test_support.h"

namespace {

class CareerLinks : public ProfileTest::Fixture {};

TEST_F(CareerLinks, ANewCareerTakesTheCodeEntryGifts) {
    ASSERT_NE(gCareerServiceCalls.mRestoreEntitledEggs, nullptr) << "installed by the program's links";
    FakeGame game;
    DALGame::SetSource(&game);
    FE::Career::FECareer::CreateInstance();
    const int item = 2;
    ASSERT_TRUE(gEasterEggs.NewActivateEasterEgg(gEasterEggs.GetEasterEggIndex(EasterEggsItem(item))));
    game.mRecord.mCash = 0;
    gCareerServiceCalls.mRestoreEntitledEggs();
    int cash = 0;
    EXPECT_TRUE(gTheDALManager.GetInt(DALCareer::kCash, cash));
    EXPECT_EQ(cash, 10000);
    gEasterEggs.SetUnlockedField(EasterEggsItem(item), false);
    delete FE::Career::FECareer::sInstance;
    DALGame::SetSource(nullptr);
}

} // namespace
