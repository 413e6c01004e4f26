// Test helpers of the career layer: a game-mode root over a small pack (a
// career race day and a hub of another type), the race status, the event and
// its opponents, and a car and a local player as the race reads them.
#pragma once
#include "gameplay/career/kerbline_game.h"
#include "gameplay/gameplay_test_support.h"
#include "gameplay/opponents/gevent.h"
#include "gameplay/opponents/opponents.h"
#include "gameplay/race/race_status.h"
#include "messages/message_system.h"
#include "sim/iface/player.h"
#include "sim/iface/player_test_support.h"
#include "sim/iface/simable.h"
#include "sim/sim/sim_test_support.h"

#include <gtest/gtest.h>

#include <memory>

// Tests set the heats an event runs.
struct GEventTestAccess {
    // Writes both counters straight into the event with no range check, so a test can place it in
    // the second of three heats without running a race. The caller keeps the two numbers
    // consistent.
    static void SetHeats(GEvent& e, int numHeats, int currentHeat) {
        e.mNumHeats = numHeats;
        e.mCurrentHeat = currentHeat;
    }
};

namespace CareerTest {

using GameplayTest::GameplayCollectionSpec;
using GameplayTest::Instance;
using GameplayTest::K;
using GameplayTest::TemplateBinding;

class Car : public UCOM::Object, public ISimable {
public:
    // UCOM::Object stands first in the base list, so it is already constructed when ISimable
    // receives the pointer.
    Car() : UCOM::Object(1), ISimable(this) {}
    void Kill() override {}
    IRigidBody* GetRigidBody() override { return nullptr; }
    bool IsRigidBodySimple() const override { return true; }
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    void GetLinearVelocity(UMath::Vector3& v) const override { v = UMath::Vector3{}; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = UMath::Vector3{}; }
    UMath::Vector3 mPosition{};
};

// A local player (listed while it lives) driving the car.
using Player = PlayerTest::LocalPlayer;

// Race type codes by mode.
inline constexpr int kGripType = 6, kRiredType = 0, kDragType = 16, kDriftType = 23;

// Builds the whole world a career test needs and takes it down again for each test. The pack is
// loaded before the game root starts, and the race status exists before the event does; the
// helpers below rely on all of these being up.
class CareerFixture : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        SimTest::StartEvents();
        Verude::Init();
        kltools::GameplayVaultSpec core;
        core.mName = "gpcore";
        core.mWithDatabase = core.mWithClass = true;
        core.mExtraDefinitions = kltools::GameplayRaceDefinitions();
        for (const auto& d : kltools::GameplayCareerDefinitions()) core.mExtraDefinitions.push_back(d);
        core.mCollections = kltools::GameplayTemplateSpecs();
        // The hub and tier templates go in as collections of their own, because the hubs and the
        // tier made below name them as parents by key.
        for (const char* t : {"hub", "tier"}) {
            GameplayCollectionSpec c = Instance(t, Gameplay::kActivityTemplateKey, TemplateBinding::None);
            c.mIsTemplate = true;
            core.mCollections.push_back(c);
        }
        GameplayCollectionSpec track = Instance("track_a", 0, TemplateBinding::None);
        track.mInts = {{"TrackRegion", 5}};
        core.mCollections.push_back(track);
        GameplayCollectionSpec tracks = Instance("tracks", 0, TemplateBinding::None);
        tracks.mChildren = {K("track_a")};
        core.mCollections.push_back(tracks);
        core.mCollections.push_back(Hub("hub_career", HubKeys::kHubTypeCareer));
        core.mCollections.push_back(Hub("hub_other", 1));
        GameplayCollectionSpec tier = Instance("tier_1", K("tier"), TemplateBinding::Activity);
        // The tier refers to both hubs, so a walk through tier_1 meets a hub of the career type
        // and one that is not.
        tier.mReferences = {{"Hubs", {K("hub_career"), K("hub_other")}, true}};
        core.mCollections.push_back(tier);

        // The image is kept in a member because the manager is handed its raw data pointer, here
        // and again in SetPackImage. It is declared before mManager, so it is also destroyed after
        // it.
        mImage.Assign(kltools::BuildGameplayPack({kltools::BuildGameplayVault(core)}));
        mManager = std::make_unique<GManager>();
        // Both static pointers must name the same manager before it is initialised. Nothing here
        // clears them on destruction, so TearDown sets them to null by hand.
        GManagerBase::mObj = GManager::mObj = mManager.get();
        mManager->InitializeInternalData();
        ASSERT_TRUE(mManager->InitializeVaultsFromImage(mImage.Data(), mImage.Size(), "GLOBAL\\GAMEPLAY.BIN"));
        mManager->SetPackImage(mImage.Data());
        mManager->CreateInstanceMap(64, 64);
        GKerblineGame::Init();
        mGame = GKerblineGame::Get();
        ASSERT_NE(mGame, nullptr);
        mStatus = std::make_unique<GRaceStatus>();
        GEvent::Init();
    }
    // Undoes SetUp from the users down to the data: event, opponents and race status go first,
    // then the game root, and the vaults they were built over last.
    void TearDown() override {
        GEvent::Shutdown();
        GOpponentManager::Get().RemoveAllOpponents();
        mStatus.reset();
        EventSys::ClearQueues(-1);
        if (mManager) mManager->ReleaseInstanceMap();
        GKerblineGame::Shutdown();
        if (mManager) {
            // Objects are destroyed in every vault before DestroyVaults runs, so no vault goes
            // away while another still has live gameplay objects.
            for (unsigned i = 0; i < mManager->GetNumVaults(); ++i) mManager->GetVault(i)->DestroyGameplayObjects();
            mManager->DestroyVaults();
            mManager.reset();
        }
        GManagerBase::mObj = nullptr;
        GManager::mObj = nullptr;
        AttribTest::Fixture::TearDown();
    }
    // The collection name doubles as the hub_id text, so a test can compare either. The thresholds
    // rise in steps: a score of 1500 lies past the win mark and short of the dominate mark.
    static GameplayCollectionSpec Hub(const char* name, int type) {
        GameplayCollectionSpec h = Instance(name, K("hub"), TemplateBinding::Activity);
        h.mTexts = {{"hub_id", name}};
        h.mInts = {{"HubType", type}, {"WinThreshold", 1000}, {"DominateThreshold", 2000}, {"RecordThreshold", 3000}};
        h.mReferences = {{"Track", {K("track_a")}, false}};
        return h;
    }
    // A null name clears the current hub instead of looking one up.
    void MakeHubCurrent(const char* name) { mGame->SetCurrentHub(name ? mGame->GetHub(K(name)) : nullptr); }
    // Starts from default figures at each call, so only the type differs from a fresh
    // GRaceFigures; Race(kDragType) hands over type 16.
    void Race(int type) {
        GRaceFigures f;
        f.mType = type;
        mStatus->SetRaceFigures(f);
    }
    // A racer of the car, driven by a new opponent (human or computer) in the event.
    GRacerInfo* AddRacer(Car& car, bool human, unsigned id) {
        // The racer comes from the race status and the opponent from the opponent manager; the
        // link between them is made before the opponent joins the event.
        GRacerInfo* r = mStatus->AddSimablePlayer(&car);
        GOpponent* o = human ? GOpponentManager::Get().CreateLocalHumanOpponent("human", int(id))
                             : GOpponentManager::Get().CreateAIOpponent("computer", int(id));
        r->SetOpponent(o);
        GEvent::Get()->AddOpponent(o);
        return r;
    }
    static void SetHeats(int numHeats, int currentHeat) { GEventTestAccess::SetHeats(*GEvent::Get(), numHeats, currentHeat); }

    AttribTest::LowBytes mImage;
    std::unique_ptr<GManager> mManager;
    // Not owned: GKerblineGame::Init and Shutdown control its life, so it must not be used after
    // TearDown.
    GKerblineGame* mGame = nullptr;
    std::unique_ptr<GRaceStatus> mStatus;
};

} // namespace CareerTest
