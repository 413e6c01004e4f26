// The cinematic activity's own cars for a scene, over a vault of characters
// and one of scene, car and preset-ride records: a hub scene's open slots take
// the rides of the hub's opponents, and a career race dresses the scene's cars
// in the skins its record lists. The cars go to the factory as test cars; the
// ride each would get is logged by the ride hook.
#include "anim/anim_chooser.h"
#include "anim/anim_player.h"
#include "anim/cinematics/anim_directory.h"
#include "anim/nis_activity.h"
#include "anim/vehicle_test_support.h"
#include "gameplay/objects/characters.h"
#include "gameplay/opponents/opponent_pickers.h"
#include "gameplay/opponents/opponents.h"
#include "gameplay/opponents/opponents_test_support.h"
#include "gameplay/race/race_parameters.h"
#include "gameplay/race/race_status.h"
#include "messages/message_system.h"
#include "physics/vehicle/pvehicle.h"
#include "sim/iface/nis.h"
#include "sim/sim/sim_test_support.h"
#include "tools/attrib/vault_writer.h"
#include "tools/common/byte_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using AnimTest::FakeCar;
using GameplayTest::LowObject;

constexpr u32 kNISClass = 0x8E6342C8, kPVehicleClass = 0x4A97EC8F, kPresetRideClass = 0x27E73952;
constexpr u32 kRaceCars = 0x47FDAE32, kExtraCars = 0x9604791E, kSkins = 0x8BEE9B53;
constexpr u32 kPlaceholder = 0x398E2CC3;
constexpr u32 kAlice = stringhash32("char_alice"), kBob = stringhash32("char_bob");

u32 CarKey(const char* name) { return Attrib::StringToKey(name); }
u32 Ride(const char* name) { return Attrib::StringHash32(name); }

// A reference of the scene's car lists: an empty class is a bare key.
struct Ref {
    u32 mClass, mKey;
};

// pvehicle records cara..card; presetrides ride_alice (on carc) and ride_bob
// (on card); the hub scene lists the race's car, a placeholder and carb, and
// the intro lists three race cars with two skins (a zero between) and carb.
kltools::BuiltVault SceneVault() {
    const u32 refType = stringhash32("Attrib::RefSpec");
    kltools::VaultWriter v("scenes");
    for (u32 cls : {kNISClass, kPVehicleClass, kPresetRideClass}) {
        kltools::AttribClassSpec c;
        c.mKey = cls;
        v.AddClass(c);
    }
    const auto ref = [](kltools::ByteWriter& w, const Ref& r) { w.U32(r.mClass), w.U32(r.mKey), w.U32(0); };
    for (const char* car : {"cara", "carb", "carc", "card"}) {
        kltools::AttribCollectionSpec c;
        c.mKey = CarKey(car);
        c.mClass = kPVehicleClass;
        v.AddCollection(c);
    }
    for (auto [ride, car] : {std::pair{"ride_alice", "carc"}, std::pair{"ride_bob", "card"}}) {
        kltools::AttribCollectionSpec c;
        c.mKey = Ride(ride);
        c.mClass = kPresetRideClass;
        kltools::ByteWriter carType;
        ref(carType, {kPVehicleClass, CarKey(car)});
        c.mEntries.push_back(kltools::AttribEntrySpec::Value(stringhash32("CarType"), refType, carType.Take()));
        v.AddCollection(c);
    }
    const auto scene = [&](const char* name, std::vector<Ref> race, std::vector<Ref> extra, std::vector<u32> skins) {
        kltools::AttribCollectionSpec c;
        c.mKey = Attrib::StringToKey(name);
        c.mClass = kNISClass;
        kltools::ByteWriter r, e, s;
        for (const Ref& x : race) ref(r, x);
        for (const Ref& x : extra) ref(e, x);
        for (u32 skin : skins) s.U32(skin);
        c.mEntries.push_back(kltools::AttribEntrySpec::ArrayOf(kRaceCars, refType, 12, u16(race.size()), r.Take()));
        c.mEntries.push_back(kltools::AttribEntrySpec::ArrayOf(kExtraCars, refType, 12, u16(extra.size()), e.Take()));
        if (!skins.empty())
            c.mEntries.push_back(
                kltools::AttribEntrySpec::ArrayOf(kSkins, stringhash32("int"), 4, u16(skins.size()), s.Take()));
        v.AddCollection(c);
    };
    scene("hubscene", {{kPVehicleClass, CarKey("cara")}}, {{0, kPlaceholder}, {kPVehicleClass, CarKey("carb")}}, {});
    scene("introscene",
          {{kPVehicleClass, CarKey("cara")}, {kPVehicleClass, CarKey("carb")}, {kPresetRideClass, Ride("ride_alice")}},
          {{kPVehicleClass, CarKey("carb")}}, {0x11, 0, 0x33});
    return v.Build();
}

// What the factory made and the ride each car was given, by slot key.
struct Made {
    u32 mSlot, mVehicle, mPreset, mSkin;
    FakeCar* mCar;
};
std::vector<Made> sMade;
Made sPending; // the ride hook runs before the factory

ISimable* MakeCar(Sim::Param p) {
    const VehicleParams& params = *static_cast<const VehicleParams*>(p.mSource);
    EXPECT_EQ(params.mAttributes.GetCollection(), sPending.mVehicle) << "the ride is the car's own";
    sPending.mCar = new FakeCar;
    sMade.push_back(sPending);
    return sPending.mCar;
}

class PrepareVehicles : public GameplayTest::Fixture {
protected:
    void SetUp() override {
        GameplayTest::Fixture::SetUp();
        if (Sim::Exists()) Sim::Shutdown();
        SimTest::StartEvents();
        mInstalledCalls = SimTest::InstalledCalls::Take();
        Verude::Init();
        Sim::gMainCalls.mCountLocalPlayers = [] { return 1; };
        AnimDirectory::Clear();
        CAnimCandidateData::Clear();
        CAnimPlayer::Clear();

        std::vector<kltools::GameplayCollectionSpec> c = kltools::GameplayTemplateSpecs();
        c.push_back(OpponentTest::Character("char_alice", 0, 0, 2, {"ride_alice"}));
        c.push_back(OpponentTest::Character("char_bob", 0, 0, 2, {"ride_bob"}));
        c.push_back(OpponentTest::PoolOf({kAlice, kBob}));
        kltools::GameplayVaultSpec v;
        v.mName = "gpcore";
        v.mWithDatabase = v.mWithClass = true;
        v.mExtraDefinitions = OpponentTest::CharacterDefinitions();
        v.mCollections = c;
        Load({kltools::BuildGameplayVault(v), SceneVault()}, {"gpcore", "scenes"});
        GOpponentManager::Init();
        GOpponentManager::Get().GetOfflinePicker()->SetupHubOpponents(nullptr);

        static AnimDirectory directory{};
        directory = AnimDirectory{};
        directory.mSceneCount = 2;
        directory.mScenes[0].mNameHash = bStringHash("HubScene");
        directory.mScenes[0].mFlags = 1;
        directory.mScenes[1].mNameHash = bStringHash("IntroScene");
        directory.mScenes[1].mFlags = 1;
        TheAnimDirectory = &directory;
        gNISRuntimeHooks.mSceneCarRide = [](u32 vehicle, u32 preset, u32 skin) -> const RideInfo* {
            sPending = {0, vehicle, preset, skin, nullptr};
            return nullptr;
        };
        Sim::Init(UCrc32(SimTest::kTopActivityName), false);
    }
    void TearDown() override {
        gNISRuntimeHooks.mSceneCarRide = nullptr;
        TheAnimDirectory = nullptr;
        Sim::Shutdown();
        EventSys::ClearQueues(-1);
        mInstalledCalls.Restore();
        mCars.clear();
        GOpponentManager::Shutdown();
        GameplayTest::Fixture::TearDown();
    }

    // Loads the scene with the race's car in the first slot; each made car
    // is given its slot key, and the activity is released with its cars.
    std::vector<Made> Prepare(int type, const char* scene) {
        const UCOM::Factory<Sim::Param, ISimable, UCrc32>::Prototype factory(UCrc32("PVehicle"), &MakeCar);
        sMade.clear();
        FakeCar raceCar(true);
        Sim::ActivityFactory::CreateInstance(UCrc32("NISActivity"), Sim::Param());
        NISActivity* nis = static_cast<NISActivity*>(UTL::Singleton<INIS>::Get());
        EXPECT_TRUE(nis->AddCar(stringhash32("car1"), &raceCar, false));
        nis->Load(type, scene, 0, true);
        for (Made& m : sMade)
            for (int slot = 2; slot <= 8; ++slot) {
                char key[8];
                std::snprintf(key, sizeof key, "car%d", slot);
                if (nis->GetCar(stringhash32(key)) == static_cast<IVehicle*>(m.mCar)) m.mSlot = u32(slot);
            }
        EXPECT_EQ(nis->GetGameCarCount(), 1 + int(sMade.size()));
        nis->Release();
        Sim::QueueEvents(Sim::kTickStep); // the release is carried out on the next frame
        EventSys::Flush(1);
        EventSys::Flush(0);
        for (const Made& m : sMade) EXPECT_EQ(m.mCar->mKills, 1) << "a car made for the scene goes with it";
        EXPECT_EQ(raceCar.mKills, 0) << "the race's car is handed back";
        for (const Made& m : sMade) mCars.emplace_back(m.mCar);
        return std::exchange(sMade, {});
    }

    SimTest::InstalledCalls mInstalledCalls;
    std::vector<std::unique_ptr<FakeCar>> mCars;
};

// Slot 2 holds the placeholder and slot 4 lies past both lists (a hub scene
// has at least four), so they take an opponent's ride each, every opponent
// once, and with none left a slot stays empty; slot 3's own car is kept.
TEST_F(PrepareVehicles, AHubScenesOpenSlotsTakeEachOpponentsRideOnceAndThenStayEmpty) {
    struct Case {
        std::vector<u32> mCharacters; // those with a runtime object, so the hub can ask them
        std::vector<u32> mOpenSlots;  // the slots filled from them
    } cases[] = {{{kAlice, kBob}, {2, 4}}, {{kBob}, {2}}, {{}, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mCharacters.size());
        std::vector<std::unique_ptr<LowObject<GCharacter>>> characters;
        for (u32 key : c.mCharacters) characters.push_back(std::make_unique<LowObject<GCharacter>>(key));
        std::vector<u32> presets, expected, openSlots;
        bool keptOwn = false;
        for (const Made& m : Prepare(NIS::kHUB, "HubScene")) {
            if (m.mSlot == 3) {
                keptOwn = m.mVehicle == CarKey("carb") && m.mPreset == 0;
                continue;
            }
            openSlots.push_back(m.mSlot);
            presets.push_back(m.mPreset);
            const u32 carOfRide = m.mPreset == Ride("ride_alice") ? CarKey("carc") : CarKey("card");
            EXPECT_EQ(m.mVehicle, carOfRide) << "a preset ride is made on its car type";
        }
        EXPECT_TRUE(keptOwn) << "slot 3 keeps the record's car";
        for (u32 key : c.mCharacters) expected.push_back(Ride(key == kAlice ? "ride_alice" : "ride_bob"));
        std::sort(presets.begin(), presets.end());
        std::sort(expected.begin(), expected.end());
        std::sort(openSlots.begin(), openSlots.end());
        EXPECT_EQ(presets, expected) << "each opponent's ride once";
        EXPECT_EQ(openSlots, c.mOpenSlots);
    }
}

// A scene's cars wear the skin of their slot only in a career race; a zero
// entry or a slot past the list wears none. The preset ride's slot is made
// on its car type with the preset's own build.
TEST_F(PrepareVehicles, OnlyACareerRaceDressesTheScenesCarsInTheSkinsOfTheirSlots) {
    struct Case {
        const char* mName;
        std::optional<int> mContext; // no race status when empty
        u32 mSkin3;                  // slot 3's skin: the third entry
    } cases[] = {{"career", GRace::kRaceContext_Career, 0x33},
                 {"another context", GRace::kRaceContext_Career + 1, 0},
                 {"no race", std::nullopt, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        std::unique_ptr<GRaceStatus> status;
        if (c.mContext) {
            status = std::make_unique<GRaceStatus>();
            status->SetRaceContext(*c.mContext);
        }
        const std::vector<Made> made = Prepare(NIS::kIntro, "IntroScene");
        ASSERT_EQ(made.size(), 3u);
        const struct {
            u32 mSlot, mVehicle, mPreset, mSkin;
        } expected[] = {
            {2, CarKey("carb"), 0, 0}, {3, CarKey("carc"), Ride("ride_alice"), c.mSkin3}, {4, CarKey("carb"), 0, 0}};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(made[i].mSlot, expected[i].mSlot) << i;
            EXPECT_EQ(made[i].mVehicle, expected[i].mVehicle) << "slot " << expected[i].mSlot;
            EXPECT_EQ(made[i].mPreset, expected[i].mPreset) << "slot " << expected[i].mSlot;
            EXPECT_EQ(made[i].mSkin, expected[i].mSkin) << "slot " << expected[i].mSlot;
        }
    }
}

} // namespace
