// The photo, camera-request and demonstration commands: the hub titles by
// hub, the assist level a dialog's answer gives the first local player's car,
// and a photo only of a career event's car.
#include "save/dal_demo_commands.h"
#include "save/profile_test_support.h"

#include "data/dal_frontend_source.h"
#include "data/dal_manager.h"
#include "data/dal_test_game.h"
#include "sim/iface/player_test_support.h"
#include "sim/sim/body_test_stubs.h"

#include <map>
#include <string>

namespace {

// Returns null for a hash without a text, the case CopyTitleText turns into an empty string.
struct TitledGame : FakeGame {
    const char* LocalizedString(uint32_t hash) override {
        auto it = mTexts.find(hash);
        return it == mTexts.end() ? nullptr : it->second.c_str();
    }
    std::map<uint32_t, std::string> mTexts;
};

// Offers exactly two buttons, so a hash that is neither of theirs falls through to level 2 in the
// command under test.
struct Dialog : DALFrontEndSource {
    bool DialogButtonHash(int button, unsigned& hash) override {
        if (button < 0 || button > 1) return false;
        hash = mButtons[button];
        return true;
    }
    unsigned mButtons[2] = {0xCFEF68CAu, 0xD8E7E79Eu};
};

// Has to be both an ISimable and a vehicle on one UCOM object, because the command starts from the
// player's simable and queries it for IVehicle.
struct DemoCar : UCOM::Object, ISimable, SimTest::VehicleStub {
    DemoCar() : UCOM::Object(2), ISimable(this), VehicleStub(this) {}
    void Kill() override {}
    IRigidBody* GetRigidBody() override { return nullptr; }
    bool IsRigidBodySimple() const override { return false; }
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    void GetLinearVelocity(UMath::Vector3& v) const override { v = UMath::Vector3::kZero; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = UMath::Vector3::kZero; }
    // Counts the calls and ignores their arguments; the level itself is checked through the
    // data-access manager.
    void SetDriverAidLevel(int, int, bool) override { ++mAidCalls; }
    UMath::Vector3 mPosition = UMath::Vector3::kZero;
    int mAidCalls = 0;
};

class DemoCommands : public ProfileTest::Fixture {
protected:
    void SetUp() override {
        ProfileTest::Fixture::SetUp();
        DALGame::SetSource(&mGame);
        DALFrontEnd::SetSource(&mDialog);
        // Each text is built from its own hash, so a title taken from the wrong constant shows up
        // as a different string. Text() must build it the same way.
        for (uint32_t hash : {DALDemoCommands::kSecondHubTitle, DALDemoCommands::kSecondHubSubtitle,
                              DALDemoCommands::kHubTitle, DALDemoCommands::kHubSubtitle})
            mGame.mTexts[hash] = "text " + std::to_string(hash);
        mGame.AddHub(DALDemoCommands::kDemoHubs[0]);
        mGame.AddHub(DALDemoCommands::kDemoHubs[1]);
        // A hub that exists but is neither demonstration hub, to show that the plain title is the
        // fallback and not tied to the first demonstration hub.
        mGame.AddHub(0x1111u);
    }
    // The sources point at members of this fixture, so they are cleared before those are
    // destroyed. UnserveAll drops the integers the photo test serves, which would otherwise stay
    // in the global manager for later tests.
    void TearDown() override {
        DALFrontEnd::SetSource(nullptr);
        DALGame::SetSource(nullptr);
        gTheDALManager.UnserveAll();
        ProfileTest::Fixture::TearDown();
    }
    static std::string Text(uint32_t hash) { return "text " + std::to_string(hash); }
    TitledGame mGame;
    Dialog mDialog;
};

// Runs the by-key command over known and unknown hubs, then the current-hub command with a text
// too long for its buffer.
TEST_F(DemoCommands, HubTitlesFollowTheHub) {
    using namespace DALDemoCommands;
    struct Case {
        unsigned mHub;
        std::string mTitle, mSubtitle;
    };
    const Case cases[] = {
        {kDemoHubs[1], Text(kSecondHubTitle), Text(kSecondHubSubtitle)},
        {kDemoHubs[0], Text(kHubTitle), Text(kHubSubtitle)},
        {0x1111u, Text(kHubTitle), Text(kHubSubtitle)},
        {0x9999u, "left", "alone"}, // no such hub: both texts untouched
    };
    for (const Case& c : cases) {
        GetHubTitleData title(c.mHub);
        // Filled beforehand so that the unknown hub, 0x9999, can be seen to leave both texts
        // alone, while the other cases must overwrite them.
        std::snprintf(title.mTitle, sizeof title.mTitle, "left");
        std::snprintf(title.mSubtitle, sizeof title.mSubtitle, "alone");
        gTheDALManager.HandleCommand(&title, -1);
        EXPECT_EQ(title.mTitle, c.mTitle) << std::hex << c.mHub;
        EXPECT_EQ(title.mSubtitle, c.mSubtitle) << std::hex << c.mHub;
    }
    // 60 characters against a buffer of 32: 31 survive, followed by the terminator.
    mGame.mTexts[kSecondHubTitle] = std::string(60, 'x');
    // Index 1 is the hub added second in SetUp, kDemoHubs[1], so the second hub's texts are
    // expected.
    mGame.mCurrent = 1;
    GetCurrentHubTitleData current;
    gTheDALManager.HandleCommand(&current, -1);
    EXPECT_EQ(std::string(current.mTitle), std::string(31, 'x')) << "copied with a limit of 32";
    EXPECT_EQ(current.mSubtitle, Text(kSecondHubSubtitle));
}

TEST_F(DemoCommands, TheDialogsButtonChoosesTheAssistLevel) {
    DemoCar car;
    PlayerTest::LocalPlayer player(&car);
    // One case for each outcome: the first button, the second, and a hash that belongs to neither.
    for (auto [hash, level] : {std::pair{mDialog.mButtons[0], 0}, std::pair{mDialog.mButtons[1], 1},
                               std::pair{0x12345678u, 2}}) {
        // The same car serves all three cases, so the count restarts to let each one expect
        // exactly 6.
        car.mAidCalls = 0;
        DALDemoCommands::SetDriverAidsFromDialogOption answer(hash);
        gTheDALManager.HandleCommand(&answer, -1);
        EXPECT_EQ(answer.mLevel, level);
        // Starts at -1, which is none of the levels, so a read that stored nothing could not pass
        // for level 0.
        int stored = -1;
        gTheDALManager.GetInt(5042, stored, 0);
        EXPECT_EQ(stored, level) << "player 0's assist level";
        EXPECT_EQ(car.mAidCalls, 6) << "the six aids of the level reach the car";
    }
}

// The car is served as 7 from the start, so only the career-event flag decides between -1 and 7.
TEST_F(DemoCommands, APhotoIsOfTheCareerEventsCar) {
    gTheDALManager.ServeInt(3015, 0);
    gTheDALManager.ServeInt(6002, 7);
    DALTakePhoto outside;
    gTheDALManager.HandleCommand(&outside, -1);
    EXPECT_EQ(outside.mCarHandle, -1);
    gTheDALManager.ServeInt(3015, 1);
    DALTakePhoto inside;
    gTheDALManager.HandleCommand(&inside, -1);
    EXPECT_EQ(inside.mCarHandle, 7);
    RequestSpectatorView spectator;
    RequestCrashMode crash;
    EXPECT_FALSE(spectator.mAllowed || crash.mAllowed) << "set only when run";
    gTheDALManager.HandleCommand(&spectator, -1);
    gTheDALManager.HandleCommand(&crash, -1);
    EXPECT_TRUE(spectator.mAllowed && crash.mAllowed);
}

} // namespace
