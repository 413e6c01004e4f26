// The car render connection against a fake simulation that serves scripted
// packets: which open packets make a connection, the registry of six, skin
// slots, hiding on a frame without service, the driver name, the glass
// bursts of lights and damage zones, and the distance the car's effects reach.
#include "cars/rendering/car_render_conn.h"

#include "cars/car_hooks.h"
#include "cars/data/car_slots.h"
#include "cars/data/ride_info.h"
#include "cars/rendering/car_render_attrib.h"
#include "cars/rendering/car_render_info.h"
#include "cars/rendering/tire_effects.h"
#include "cars/rendering/vehicle_effects.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "render/assets/defrag_fixer.h"
#include "render/assets/solid.h"
#include "render/assets/solid_format.h"
#include "render/effects/effects_test_support.h"
#include "render/effects/sprite_sparks.h"
#include "render/effects/zorb_effect.h"
#include "render/assets/stream_pack.h"
#include "render/engine/display.h"
#include "render/engine/view.h"
#include "render/shading/light_material.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/iface/nis_test_support.h"
#include "tools/attrib/vault_writer.h"
#include "tools/cars/car_info_writer.h"
#include "world/conn/world_conn.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The world service runs throughout, as it does while a region is loaded: the
// bodies the connections follow are its records.
const bool sWorldService = (WorldConn::InitServices(), true);

using RenderConn::Pkt_Car_Open;
using RenderConn::Pkt_Car_Service;

constexpr u32 kPlainKey = 0xA1u, kSkinnedKey = 0xA2u;

// The glass bursts' emitter groups every car takes from the default record.
constexpr u32 kRearGlassGroup = 0x6100u, kSideGlassGroupB = 0x6200u, kSideGlassGroupC = 0x6300u, kLightGlassGroup = 0x6400u;

constexpr u32 kBoostContrail = 0xE3ABCC2Du, kPlainContrail = stringhash32("contrail");

// The "skinned" ecar flag for the second car type; the default record's glass groups.
std::vector<uint8_t> ECarVault() {
    kltools::VaultWriter v("db");
    v.AddDatabase(1, {{"bool", 1}, {"Attrib::RefSpec", 12}});
    kltools::AttribClassSpec ecar;
    ecar.mKey = stringhash32("ecar");
    Attrib::Definition flag{};
    flag.mKey = 0xD9102C65u;
    flag.mType = stringhash32("bool");
    flag.mSize = 1;
    ecar.mDefinitions.push_back(flag);
    using namespace CarRenderAttrib;
    for (u32 key : {kRearWindowGlassEffect, kSideWindowGlassEffectB, kSideWindowGlassEffectC, kLightGlassEffect})
        ecar.mDefinitions.push_back(kltools::DefinitionOf(key, stringhash32("Attrib::RefSpec"), 0, 12, Attrib::kDefArray));
    v.AddClass(ecar);
    kltools::AttribCollectionSpec desc;
    desc.mKey = stringhash32("skinned");
    desc.mClass = ecar.mKey;
    desc.mEntries.push_back(kltools::AttribEntrySpec::Inline(0xD9102C65u, stringhash32("bool"), 1u));
    v.AddCollection(desc);
    kltools::AttribCollectionSpec fallback;
    fallback.mKey = stringhash32("default");
    fallback.mClass = ecar.mKey;
    for (const auto& [key, group] : {std::pair{kRearWindowGlassEffect, kRearGlassGroup}, std::pair{kSideWindowGlassEffectB, kSideGlassGroupB},
                                     std::pair{kSideWindowGlassEffectC, kSideGlassGroupC}, std::pair{kLightGlassEffect, kLightGlassGroup}}) {
        const u32 words[3] = {stringhash32("emittergroup"), group, 0};
        std::vector<uint8_t> bytes(sizeof words);
        std::memcpy(bytes.data(), words, sizeof words);
        fallback.mEntries.push_back(kltools::AttribEntrySpec::ArrayOf(key, stringhash32("Attrib::RefSpec"), 12, 1, bytes));
    }
    v.AddCollection(fallback);
    // The contrails' spark effects, without emitters: what is started is what counts here.
    kltools::AttribClassSpec spark;
    spark.mKey = kSparkEffectClassKey;
    spark.mDefinitions.push_back(kltools::DefinitionOf(kSparkEffectEmittersKey, stringhash32("Attrib::RefSpec"), 0, 12, Attrib::kDefArray, 4));
    v.AddClass(spark);
    for (u32 key : {kBoostContrail, kPlainContrail}) {
        kltools::AttribCollectionSpec trail;
        trail.mKey = key;
        trail.mClass = spark.mKey;
        v.AddCollection(trail);
    }
    return kltools::WriteVaultPack({v.Build()});
}

// The simulation's side: fills each packet by the script, or declines.
class FakeCar : public Sim::IServiceable {
public:
    bool OnService(HSIMSERVICE, Sim::Packet* packet) override {
        if (!mServe) return false;
        if (mFill) mFill(*static_cast<Pkt_Car_Service*>(packet));
        return true;
    }
    bool mServe = true;
    std::function<void(Pkt_Car_Service&)> mFill;
};

class CarRenderConns : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        mExpectNoLeaks = false; // the car loader's rides outlive a test
        elInit();
        eInitModels();
        InitCarRenderPools();
        kltools::ChunkWriter w;
        kltools::WriteCarTypesChunk(w, {{"NONE", "n", 0xA0u, 0, 0, 0, 0, false},
                                        {"PLAIN", "p", kPlainKey, 1, 0, 0, 0, false},
                                        {"SKINNED", "s", kSkinnedKey, 2, 0, 0, 0, false}});
        mTypes = std::make_unique<LoadedBundle>(w.Take(), "GLOBAL\\GLOBALB.BUN");
        mVault = std::make_unique<AttribTest::LoadedPack>(ECarVault(), "db");
        VehicleRenderConn::sOpenSkinSlots = 0x3FFFFFFFu;
    }
    void TearDown() override {
        for (CarRenderConn* c : mConns) delete c;
        mConns.clear();
        mVault.reset();
        mTypes.reset();
        AttribTest::Fixture::TearDown();
    }
    CarRenderConn* Open(u32 key, u32 worldId = 7, int usage = CARRENDERUSAGE_PLAYER) {
        Pkt_Car_Open open(key, worldId, usage, nullptr, nullptr, false, false, nullptr);
        const Sim::ConnectionData data{&mCar, &open, RenderConn::kCarServiceKey};
        auto* c = static_cast<CarRenderConn*>(CarRenderConn::Construct(data));
        if (c) mConns.push_back(c);
        return c;
    }
    CarRenderConn* Served(u32 key = kPlainKey) {
        CarRenderConn* c = Open(key);
        if (c == nullptr) return nullptr;
        c->FinishLoadingForTests();
        c->Fetch(1.0f / 60.0f);
        return c;
    }
    FakeCar mCar;
    std::vector<CarRenderConn*> mConns;
    std::unique_ptr<LoadedBundle> mTypes;
    std::unique_ptr<AttribTest::LoadedPack> mVault;
};

TEST_F(CarRenderConns, OnlyAKnownCarTypeOpensAConnectionAndOnlySixLive) {
    EXPECT_EQ(Open(0x12345678u), nullptr);
    EXPECT_EQ(VehicleRenderConn::GetNumConnections(), 0);
    for (int i = 0; i < 6; ++i) ASSERT_NE(Open(kPlainKey, 10 + i), nullptr) << i;
    EXPECT_TRUE(VehicleRenderConn::IsRegistryFull());
    EXPECT_EQ(Open(kPlainKey, 99), nullptr); // refused, not overrunning the registry
    EXPECT_EQ(VehicleRenderConn::Find(13), mConns[3]);
    delete mConns[3];
    mConns.erase(mConns.begin() + 3);
    EXPECT_EQ(VehicleRenderConn::Find(13), nullptr);
    EXPECT_NE(Open(kPlainKey, 99), nullptr); // room again
}

TEST_F(CarRenderConns, MovedMemoryIsRepairedInTheMarkersOfLoadedCarsOfTheType) {
    InstallCarRenderConn();
    ePositionMarker before[2]{}, after[2]{};
    CarRenderConn* plain = Served(kPlainKey);
    CarRenderConn* skinned = Served(kSkinnedKey);
    CarRenderConn* loading = Open(kPlainKey, 30);
    ASSERT_TRUE(plain && skinned && loading);
    ASSERT_NE(plain->GetCarType(), skinned->GetCarType());
    plain->GetRenderInfo()->SetMarkerForTests(0, &before[0]);
    skinned->GetRenderInfo()->SetMarkerForTests(0, &before[1]);
    ASSERT_NE(gStreamPackHooks.mRefreshAllRenderInfo, nullptr) << "the loader and compaction call it";
    gDefragFixer.Init();
    ASSERT_TRUE(gDefragFixer.Add(before, sizeof(before), reinterpret_cast<intptr_t>(after) - reinterpret_cast<intptr_t>(before)));
    gStreamPackHooks.mRefreshAllRenderInfo(plain->GetCarType());
    EXPECT_EQ(plain->GetRenderInfo()->GetMarker(0), &after[0]);
    EXPECT_EQ(skinned->GetRenderInfo()->GetMarker(0), &before[1]) << "another car type";
    gStreamPackHooks.mRefreshAllRenderInfo(0);
    EXPECT_EQ(skinned->GetRenderInfo()->GetMarker(0), &after[1]);
    EXPECT_EQ(plain->GetRenderInfo()->GetMarker(0), &after[0]) << "outside every range now: unchanged";
    gDefragFixer.Init();
}

TEST_F(CarRenderConns, ASkinnedCarTakesTheLowestFreeSkinSlotOrNone) {
    CarRenderConn* first = Open(kSkinnedKey);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSkinSlot(), 1);
    EXPECT_EQ(Open(kPlainKey)->GetSkinSlot(), 0);
    VehicleRenderConn::sOpenSkinSlots &= ~0x3Eu; // slots 2 to 6 taken elsewhere
    CarRenderConn* late = Open(kSkinnedKey);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->GetSkinSlot(), 0);
    EXPECT_EQ(late->GetState(), VehicleRenderConn::STATE_LOADING); // loads on without a skin
    // Closing the first gives its slot back.
    delete first;
    mConns.erase(mConns.begin());
    EXPECT_NE(VehicleRenderConn::sOpenSkinSlots & 1u, 0u);
}

TEST_F(CarRenderConns, AFrameWithoutServiceHidesTheCarUntilServedAgain) {
    mCar.mFill = [](Pkt_Car_Service& p) { p.mDriverName = "Kestrel"; };
    CarRenderConn* c = Served();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetState(), VehicleRenderConn::STATE_UPDATED);
    EXPECT_FALSE(c->IsHidden());
    EXPECT_STREQ(c->GetDriverName(), "Kestrel");
    EXPECT_EQ(c->DriverNameAlphaAt(30.0f), 207);
    mCar.mServe = false;
    c->Fetch(1.0f / 60.0f);
    EXPECT_TRUE(c->IsHidden());
    EXPECT_NE(c->GetFlags() & CarRenderConn::FLAG_HIDDEN, 0u);
    EXPECT_EQ(c->DriverNameAlphaAt(30.0f), -1); // no names for a hidden car
    EXPECT_EQ(c->GetAnimation().mAnimTime, 0.0f);
    mCar.mServe = true;
    c->Fetch(1.0f / 60.0f);
    EXPECT_FALSE(c->IsHidden());
}

TEST_F(CarRenderConns, GlassBurstsFollowLightChangesAndFirstDamageOfAZone) {
    CarRenderConn* c = Served();
    ASSERT_NE(c, nullptr);
    c->SeenForTests(10.0f); // near enough for its effects
    const struct {
        u32 mLightsDamaged, mZoneDamage;
        int mBursts; // fired by this frame
    } frames[] = {
        {0x8u, 0, 1},                  // left brake light broken
        {0x8u, 0, 0},                  // unchanged
        {0x0u, 0, 1},                  // repaired: also a change
        {0x0u, 1u << 3, 1},            // rear zone 0 -> 1: the rear window once
        {0x0u, 2u << 3, 0},            // more rear damage: already broken
        {0x0u, (2u << 3) | (1u << 6), 2}, // the left zone: two groups
        {0x3u, (2u << 3) | (1u << 6) | (3u << 9), 4}, // both headlights and the right zone
    };
    for (const auto& f : frames) {
        mCar.mFill = [&](Pkt_Car_Service& p) {
            p.mLightsDamaged = f.mLightsDamaged;
            p.mZoneDamage = f.mZoneDamage;
        };
        const int before = c->GetNumBurstsFired();
        c->Fetch(1.0f / 60.0f);
        EXPECT_EQ(c->GetNumBurstsFired() - before, f.mBursts) << std::hex << f.mLightsDamaged << " " << f.mZoneDamage;
    }
}

// The particle system running, with the default record's glass groups defined.
class CarGlassBursts : public CarRenderConns {
protected:
    void SetUp() override {
        CarRenderConns::SetUp();
        EnableParticleSystem = true;
        IsInNIS = false;
        gEmitterSystem.InitPools();
        for (u32 g : {kRearGlassGroup, kSideGlassGroupB, kSideGlassGroupC, kLightGlassGroup}) {
            gEmitterSystem.DefineEmitterData(g + 1, EffectsTest::Emitter(10.0f));
            gEmitterSystem.DefineZorbEffect(g, {g + 1}, 100.0f);
        }
    }
    void TearDown() override {
        gEmitterSystem.Shutdown();
        CarRenderConns::TearDown();
    }
    // The effects fired since `before` effects lived: (group, position) each.
    static std::vector<std::pair<u32, bVector3>> FiredSince(int before) {
        std::vector<std::pair<u32, bVector3>> fired;
        int i = 0;
        for (bNode* n = gEmitterSystem.Effects().GetHead(); n != gEmitterSystem.Effects().EndOfList(); n = n->GetNext(), ++i) {
            if (i < before) continue;
            const auto* e = static_cast<const ZorbEffect*>(n);
            EXPECT_NE(e->mFlags & VehicleRenderConn::Effect::kSelfUpdating, 0u) << "the particle system ends it";
            fired.push_back({e->GetGroup() ? e->GetGroup()->mKey : 0u, e->GetPosition()});
        }
        return fired;
    }
};

// A burst is a one-shot effect of the car's group at each marker of its
// position, fired the frame the glass breaks; a position without markers
// fires nothing.
TEST_F(CarGlassBursts, ABurstFiresTheCarsGroupAtEachMarkerOfItsPosition) {
    CarRenderConn* c = Served();
    ASSERT_NE(c, nullptr);
    c->SeenForTests(10.0f); // near enough for its effects
    // Two markers on the rear window, one at the left brake light; the left
    // side window has none.
    ePositionMarker markers[3] = {};
    const float at[3][3] = {{-1.8f, 0.3f, 1.0f}, {-1.8f, -0.3f, 1.0f}, {-2.1f, 0.6f, 0.7f}};
    for (int i = 0; i < 3; ++i) {
        for (int d = 0; d < 4; ++d) markers[i].mMatrix[d * 5] = 1.0f;
        for (int d = 0; d < 3; ++d) markers[i].mMatrix[12 + d] = at[i][d];
    }
    c->GetRenderInfo()->AddEmitterPositionForTests(13, &markers[0]);
    c->GetRenderInfo()->AddEmitterPositionForTests(13, &markers[1]);
    c->GetRenderInfo()->AddEmitterPositionForTests(22, &markers[2]);
    const struct {
        u32 mLightsDamaged, mZoneDamage;
        std::vector<std::pair<u32, int>> mFired; // group, marker
    } frames[] = {
        {0, 1u << 3, {{kRearGlassGroup, 0}, {kRearGlassGroup, 1}}}, // the rear window breaks
        {0, 2u << 3, {}},                                            // already broken
        {0x8u, 2u << 3, {{kLightGlassGroup, 2}}},                    // the left brake light
        {0x8u, (2u << 3) | (1u << 6), {}},                           // the left window: no markers
    };
    for (const auto& f : frames) {
        mCar.mFill = [&](Pkt_Car_Service& p) {
            p.mLightsDamaged = f.mLightsDamaged;
            p.mZoneDamage = f.mZoneDamage;
        };
        const int before = gEmitterSystem.GetEffectCount();
        c->Fetch(1.0f / 60.0f);
        const auto fired = FiredSince(before);
        ASSERT_EQ(fired.size(), f.mFired.size()) << std::hex << f.mLightsDamaged << " " << f.mZoneDamage;
        for (size_t i = 0; i < fired.size(); ++i) {
            EXPECT_EQ(fired[i].first, f.mFired[i].first);
            const float* m = at[f.mFired[i].second];
            EXPECT_NEAR(fired[i].second.x, m[0], 1e-5f);
            EXPECT_NEAR(fired[i].second.y, m[1], 1e-5f);
            EXPECT_NEAR(fired[i].second.z, m[2], 1e-5f);
        }
    }
}

TEST_F(CarRenderConns, HiddenPartsFollowTheSlotTheNameNames) {
    InstallCarRenderConn();
    InitializeCarSlotIDNamesTable();
    const struct {
        const char* mName;
        int mSlot; // -1: no bit changes
    } cases[] = {{"HOOD", CARSLOTID_HOOD}, {"NO_SUCH_PART", -1}, {"HOOD_NOT", -1},
                 {"BADGING_BUMPER_SET_FRONT", -1}}; // slot 0 is never hidden
    ASSERT_EQ(GetCarSlotIDFromName("BADGING_BUMPER_SET_FRONT"), 0);
    for (const auto& c : cases) {
        Pkt_Car_Service packet(true, 0.0f);
        Pkt_Car_Service untouched(true, 0.0f);
        packet.HidePart(UCrc32(c.mName));
        if (c.mSlot < 0) {
            EXPECT_EQ(std::memcmp(packet.mVisibleParts, untouched.mVisibleParts, sizeof packet.mVisibleParts), 0) << c.mName;
        } else {
            EXPECT_FALSE(packet.IsPartVisible(UCrc32(c.mName))) << c.mName;
            EXPECT_EQ((packet.mVisibleParts[c.mSlot / 32] >> (c.mSlot % 32)) & 1u, 0u) << c.mName;
        }
    }
}

TEST_F(CarRenderConns, ShiftEventsRockTheBodyOnlyOnceLoaded) {
    CarRenderConn* c = Open(kPlainKey);
    ASSERT_NE(c, nullptr);
    c->HandleEvent(VehicleRenderConn::UP_SHIFT);
    EXPECT_EQ(c->GetAnimation().mShiftPhase, 0.0f); // not loaded yet
    c->FinishLoadingForTests();
    c->HandleEvent(VehicleRenderConn::DOWN_SHIFT);
    EXPECT_EQ(c->GetAnimation().mShiftPhase, -1.0f);
    c->HandleEvent(VehicleRenderConn::MISSED_SHIFT);
    EXPECT_NE(c->GetFlags() & CarRenderConn::FLAG_MISS_SHIFT, 0u);
    c->SeenForTests(10.0f); // near enough for its effects
    c->Fetch(1.0f / 60.0f);
    EXPECT_EQ(c->GetFlags() & CarRenderConn::FLAG_MISS_SHIFT, 0u); // one burst, then cleared
}

// A camera mover of a given point of view, following the car of a world id.
class PovMover : public ICameraMover {
public:
    PovMover(int view, u32 anchor, bool outside, bool showsCar) : ICameraMover(CM_NONE_TYPE, view, nullptr) {
        mAnchor.mWorldID = anchor;
        mOutside = outside;
        mShowsCar = showsCar;
    }
    CameraAnchor* GetAnchor() const override { return const_cast<CameraAnchor*>(&mAnchor); }
    bool IsOutsidePOV() const override { return mOutside; }
    bool IsRenderCarPOV() const override { return mShowsCar; }
    void Enable() override {}
    void Disable() override {}

private:
    CameraAnchor mAnchor;
    bool mOutside = true, mShowsCar = true;
};

TEST_F(CarRenderConns, EachViewsPointOfViewLeavesOutTheCarItRidesIn) {
    CarRenderConn* c = Served();
    ASSERT_NE(c, nullptr);
    const u32 self = c->GetWorldID(), other = self + 1;
    ASSERT_NE(self, 0u);
    const struct {
        int mDrawnIn, mMoverOn; // the view drawn and the view whose mover is set up
        u32 mAnchor;
        bool mOutside, mShowsCar;
        bool mLeftOut;
    } cases[] = {
        {EVIEW_PLAYER1, EVIEW_PLAYER1, self, false, false, true},   // in the car, the car hidden
        {EVIEW_PLAYER1, EVIEW_PLAYER1, self, false, true, false},   // a bumper view that shows it
        {EVIEW_PLAYER1, EVIEW_PLAYER1, other, false, false, false}, // another car's camera
        {EVIEW_PLAYER1_REFLECTION, EVIEW_PLAYER1, self, false, true, true},
        {EVIEW_PLAYER1_REFLECTION, EVIEW_PLAYER1, self, true, true, false}, // chased from outside
        {EVIEW_PLAYER2_REFLECTION, EVIEW_PLAYER2, self, false, true, true},
        {EVIEW_PLAYER2_REFLECTION, EVIEW_PLAYER1, self, false, true, false}, // player 1's car is not player 2's
        {EVIEW_ENVMAP0F, EVIEW_PLAYER1, self, true, true, true},
        {EVIEW_ENVMAP0D, EVIEW_PLAYER1, other, true, true, false},
        {EVIEW_PLAYER1_RVM, EVIEW_PLAYER1_RVM, self, true, true, true},
        {EVIEW_PLAYER1_RVM, EVIEW_PLAYER1_RVM, other, true, true, false},
    };
    for (const auto& k : cases) {
        PovMover mover(k.mMoverOn, k.mAnchor, k.mOutside, k.mShowsCar);
        View::sViews[k.mMoverOn].AttachGameCameraMover(&mover);
        EXPECT_EQ(c->IsLeftOutOfView(&View::sViews[k.mDrawnIn]), k.mLeftOut)
            << k.mDrawnIn << " " << k.mMoverOn << " " << (k.mAnchor == self) << k.mOutside << k.mShowsCar;
        if (k.mDrawnIn == EVIEW_PLAYER1_RVM) { EXPECT_EQ(VehicleRenderConn::sRearViewMirrorAnchor, k.mAnchor); }
        View::sViews[k.mMoverOn].UnattachGameCameraMover(&mover);
    }
    EXPECT_FALSE(c->IsLeftOutOfView(&View::sViews[EVIEW_PLAYER1])); // no mover: nothing is left out
}

// A car's effects run only within 80 m of a player's camera: its tyres' (a
// locked wheel's skid and smoke timer) at 80 m whatever the cops' lights, its
// glass bursts at 80 m times the render modifier the lights lower. A
// cinematic, or a player's camera on the car, keeps them at any distance.
TEST_F(CarRenderConns, CarEffectsRunWithinEightyMetresOfAPlayersCamera) {
    enum Kind { kTyres, kRearWindow, kSideWindow, kLampGlass };
    enum Reach { kDistance, kCinematic, kAnchor };
    const struct {
        Kind mKind;
        float mDistance; // m from the camera, as drawing last measured it
        float mModifier; // Render::RenderModifier
        Reach mReach;
        bool mRuns;
    } cases[] = {
        {kTyres, 79.0f, 1.0f, kDistance, true},       {kTyres, 80.0f, 1.0f, kDistance, true},
        {kTyres, 81.0f, 1.0f, kDistance, false},      {kRearWindow, 79.0f, 1.0f, kDistance, true},
        {kRearWindow, 80.0f, 1.0f, kDistance, true},  {kRearWindow, 81.0f, 1.0f, kDistance, false},
        {kSideWindow, 79.0f, 1.0f, kDistance, true},  {kSideWindow, 80.0f, 1.0f, kDistance, true},
        {kSideWindow, 81.0f, 1.0f, kDistance, false}, {kLampGlass, 79.0f, 1.0f, kDistance, true},
        {kLampGlass, 80.0f, 1.0f, kDistance, true},   {kLampGlass, 81.0f, 1.0f, kDistance, false},
        // Four cops' lights or more (the modifier's floor): the bursts reach 20 m, the tyres still 80.
        {kTyres, 79.0f, 0.25f, kDistance, true},      {kLampGlass, 20.0f, 0.25f, kDistance, true},
        {kLampGlass, 21.0f, 0.25f, kDistance, false}, {kRearWindow, 21.0f, 0.25f, kDistance, false},
        {kTyres, 500.0f, 1.0f, kCinematic, true},     {kRearWindow, 500.0f, 1.0f, kCinematic, true},
        {kTyres, 500.0f, 1.0f, kAnchor, true},        {kLampGlass, 500.0f, 1.0f, kAnchor, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << k.mKind << " at " << k.mDistance << " m, modifier " << k.mModifier
                                        << ", reach " << k.mReach);
        mCar.mFill = nullptr; // a new car, undamaged
        CarRenderConn* c = Served();
        ASSERT_NE(c, nullptr);
        c->SeenForTests(k.mDistance);
        Render::RenderModifier = k.mModifier;
        std::unique_ptr<NISTest::Cinematic> cinematic;
        if (k.mReach == kCinematic) cinematic = std::make_unique<NISTest::Cinematic>();
        PovMover mover(EVIEW_PLAYER1, k.mReach == kAnchor ? c->GetWorldID() : 0u, true, true);
        View::sViews[EVIEW_PLAYER1].AttachGameCameraMover(&mover);
        mCar.mFill = [&](Pkt_Car_Service& p) {
            if (k.mKind == kTyres) {
                p.mOnGround = 0xF;
                for (int i = 0; i < 4; ++i) p.mLoad[i] = 1000.0f, p.mSlipRatio[i] = -1.0f, p.mToleratedSlipRatio[i] = 0.1f;
            }
            if (k.mKind == kRearWindow) p.mZoneDamage = 1u << 3;
            if (k.mKind == kSideWindow) p.mZoneDamage = 1u << 6;
            if (k.mKind == kLampGlass) p.mLightsDamaged = 0x1u;
        };
        const int before = c->GetNumBurstsFired();
        c->Fetch(1.0f / 60.0f);
        View::sViews[EVIEW_PLAYER1].UnattachGameCameraMover(&mover);
        Render::RenderModifier = 1.0f;
        if (k.mKind == kTyres) {
            EXPECT_EQ(c->GetTires()->mLastSkidIntensity[0] > 0.0f, k.mRuns);
            EXPECT_EQ(c->GetTires()->mSlipTime[0] > 0.0f, k.mRuns);
        } else {
            EXPECT_EQ(c->GetNumBurstsFired() - before, k.mRuns ? (k.mKind == kSideWindow ? 2 : 1) : 0);
        }
        mConns.pop_back();
        delete c;
    }
}

// The front wheels turn with the simulation's steering, at the steering rate
// up to the lock, and the drawn state keeps the angle; the rear wheels never turn.
TEST_F(CarRenderConns, TheFrontWheelsTurnWithTheSteering) {
    CarRenderConn* c = Served();
    ASSERT_NE(c, nullptr);
    PovMover mover(EVIEW_PLAYER1, c->GetWorldID(), true, true); // the chase camera's car steers in view
    View::sViews[EVIEW_PLAYER1].AttachGameCameraMover(&mover);
    CarAnim::Params& params = c->GetAnimationParams();
    params.mSteerRate = 600.0f; // degrees a second: 10 a frame at 60 Hz
    params.mMaxTireSteer = 30.0f;
    float steering = 0.0f;
    mCar.mFill = [&](Pkt_Car_Service& p) { p.mSteering[0] = p.mSteering[1] = steering; };
    auto turn = [&](int wheel) { // the wheel's heading about z, radians
        const bMatrix4& m = c->GetPose().mWheelSteering[wheel];
        return std::atan2(m.v0.y, m.v0.x);
    };
    constexpr float kDeg = 3.14159265f / 180.0f;
    const struct {
        float mSteering;
        int mFrames;
        float mTurn; // degrees
    } steps[] = {{0.2f, 1, 10.0f}, {0.2f, 10, 0.2f / kDeg}, {-1.0f, 30, -30.0f}, {0.0f, 10, 0.0f}};
    for (const auto& k : steps) {
        steering = k.mSteering;
        for (int i = 0; i < k.mFrames; ++i) c->Fetch(1.0f / 60.0f);
        SCOPED_TRACE(k.mSteering);
        for (int w : {0, 1}) EXPECT_NEAR(turn(w), k.mTurn * kDeg, 1e-4f);
        for (int w : {2, 3}) EXPECT_NEAR(turn(w), 0.0f, 1e-6f);
        // The drawn state takes the angle as a frame begins: settled, it is the wheels'.
        if (k.mFrames > 1) {
            EXPECT_NEAR(double(s16(c->GetRenderInfo()->mSteerAngles[0])), turn(0) * 10430.378, 2.0);
        }
    }
    View::sViews[EVIEW_PLAYER1].UnattachGameCameraMover(&mover);
}

// A car's ecar record gives its drawn animation: the values it has replace
// the connection's, those it lacks are left (0 on a new connection: that
// motion is off), and a missing record changes nothing.
TEST(CarRenderConnParams, TheEcarRecordsAnimationValuesAreReadAndTheMissingOnesKept) {
    using namespace CarRenderAttrib;
    kltools::VaultWriter v("db");
    v.AddDatabase(1, {{"float", 4}});
    kltools::AttribClassSpec ecar;
    ecar.mKey = kECarClass;
    for (u32 key : {kMaxTireSteer, kSteerRired, kShiftAngle, kEngineVibrationMin})
        ecar.mDefinitions.push_back(kltools::DefinitionOf(key, stringhash32("float"), 0, 4, Attrib::kDefArray));
    v.AddClass(ecar);
    kltools::AttribCollectionSpec car;
    car.mKey = stringhash32("steered");
    car.mClass = ecar.mKey;
    for (const auto& [key, value] : {std::pair{kMaxTireSteer, 35.0f}, std::pair{kSteerRired, 600.0f}, std::pair{kShiftAngle, 2.5f}}) {
        std::vector<uint8_t> bytes(4);
        std::memcpy(bytes.data(), &value, 4);
        car.mEntries.push_back(kltools::AttribEntrySpec::ArrayOf(key, stringhash32("float"), 4, 1, bytes));
    }
    v.AddCollection(car);
    AttribTest::LoadedPack vault(kltools::WriteVaultPack({v.Build()}), "db");
    ASSERT_NE(vault.mVault, nullptr) << Attrib::GetVaultLoadFault();
    const Attrib::Collection* record = Attrib::FindCollection(kECarClass, stringhash32("steered"));
    ASSERT_NE(record, nullptr);

    CarAnim::Params p;
    p.mEngineVibrationMin = 0.4f; // defined by the class, not in the record: kept
    p.mRoadNoise = 1.5f;          // not even defined: kept
    CarRenderConn::ReadAnimationParams(record, &p);
    EXPECT_EQ(p.mMaxTireSteer, 35.0f);
    EXPECT_EQ(p.mSteerRate, 600.0f);
    EXPECT_EQ(p.mShiftAngle, 2.5f);
    EXPECT_EQ(p.mEngineVibrationMin, 0.4f);
    EXPECT_EQ(p.mRoadNoise, 1.5f);
    EXPECT_EQ(p.mShiftRate, 0.0f);
    CarAnim::Params none;
    none.mMaxTireSteer = 12.0f;
    CarRenderConn::ReadAnimationParams(nullptr, &none);
    EXPECT_EQ(none.mMaxTireSteer, 12.0f);
}

TEST_F(CarRenderConns, ContrailsFollowNitrousForThePlayerAndTheirAmountForOthers) {
    const struct {
        int mUsage;
        bool mNitrous;
        float mAmount;
        bool mOn;
        float mAmountOut;
    } cases[] = {
        {CARRENDERUSAGE_PLAYER, true, 0.0f, true, 0.0f},
        {CARRENDERUSAGE_PLAYER, true, 0.6f, true, 0.6f},
        {CARRENDERUSAGE_PLAYER, false, 0.0f, false, 0.0f}, // standing: neither nitrous nor speed
        {CARRENDERUSAGE_AI_RACER, true, 0.0f, false, 0.0f}, // another car without an amount is never asked
        {CARRENDERUSAGE_AI_RACER, true, 0.6f, true, 0.6f},
        {CARRENDERUSAGE_AI_RACER, false, 0.6f, false, 0.0f}, // an amount wants a moving car
    };
    u32 worldId = 20;
    for (const auto& k : cases) {
        CarRenderConn* c = Open(kPlainKey, worldId++, k.mUsage);
        ASSERT_NE(c, nullptr);
        c->FinishLoadingForTests();
        mCar.mFill = [&](Pkt_Car_Service& p) {
            p.mNOS = k.mNitrous;
            p.mContrailAmount = k.mAmount;
        };
        c->Fetch(1.0f / 60.0f);
        c->Fetch(1.0f / 60.0f);
        EXPECT_EQ(c->AreContrailsOn(), k.mOn) << k.mUsage << " " << k.mNitrous << " " << k.mAmount;
        EXPECT_FLOAT_EQ(c->GetContrailAmount(), k.mAmountOut);
        mConns.pop_back();
        delete c;
    }
}

// A contrail is a spark effect started at the car in a player view with a
// mover: the boost trail with an amount, faster and at 0.8 to 0.9; else, seen
// from outside, the plain trail at the car's speed.
TEST_F(CarRenderConns, ContrailsStartTheirSparkEffectInPlayerViewsWithAMover) {
    constexpr int kNone = -1, kInside = 0, kOutside = 1;
    const struct {
        int mView, mMover;
        bool mNitrous;
        float mAmount, mSpeed;
        u32 mStarted; // 0: nothing
        float mVelocityScale, mIntensity;
    } cases[] = {
        {EVIEW_PLAYER1, kOutside, true, 0.0f, 30.0f, kPlainContrail, 1.0f, 0.14f},
        {EVIEW_PLAYER1, kOutside, false, 0.0f, 1073.0f, kPlainContrail, 1.0f, 20.0f}, // speed alone, at the top
        {EVIEW_PLAYER2, kOutside, true, 0.0f, 5.0f, kPlainContrail, 1.0f, 0.001f},
        {EVIEW_PLAYER1, kOutside, true, 0.6f, 30.0f, kBoostContrail, 2.5f, 0.9f},
        {EVIEW_PLAYER2, kInside, true, 0.6f, 5.0f, kBoostContrail, 2.5f, 0.8f},
        {EVIEW_PLAYER1, kInside, true, 0.0f, 30.0f, 0, 0.0f, 0.0f},  // the plain trail is not seen from inside
        {EVIEW_PLAYER1, kNone, true, 0.6f, 30.0f, 0, 0.0f, 0.0f},    // no mover
        {EVIEW_PLAYER1_RVM, kOutside, true, 0.6f, 30.0f, 0, 0.0f, 0.0f},
        {EVIEW_PLAYER1, kOutside, false, 0.0f, 10.0f, 0, 0.0f, 0.0f}, // off: slow, no nitrous
        // The car's own amount is 0 (no behaviour sets one): from 23 m/s its speed alone starts the plain trail.
        {EVIEW_PLAYER1, kOutside, false, 0.0f, 23.0f, kPlainContrail, 1.0f, 0.001f},
        {EVIEW_PLAYER1, kOutside, false, 0.0f, 22.9f, 0, 0.0f, 0.0f},
        {EVIEW_PLAYER1, kOutside, false, 0.0f, 48.0f, kPlainContrail, 1.0f, 0.5f},
    };
    u32 worldId = 40;
    for (const auto& k : cases) {
        const u32 id = worldId++;
        CarRenderConn* c = Open(kPlainKey, id, CARRENDERUSAGE_PLAYER);
        ASSERT_NE(c, nullptr);
        c->FinishLoadingForTests();
        mCar.mFill = [&](Pkt_Car_Service& p) {
            p.mNOS = k.mNitrous;
            p.mContrailAmount = k.mAmount;
        };
        c->Fetch(1.0f / 60.0f); // the first read locks the body
        WorldConn::Server::Body* body = WorldConn::_Server->FindID(id);
        ASSERT_NE(body, nullptr);
        bIdentity(&body->mMatrix);
        body->mMatrix.v3 = bVector4(5.0f, 6.0f, 0.5f, 1.0f);
        body->mVelocity = bVector3(0.0f, k.mSpeed, 0.0f);
        body->mPosed = true;
        c->Fetch(1.0f / 60.0f);
        PovMover mover(k.mView, 999u, k.mMover == kOutside, true);
        if (k.mMover != kNone) View::sViews[k.mView].AttachGameCameraMover(&mover);
        ClearXenonEmitters();
        c->Draw(&View::sViews[k.mView], 0, 0);
        if (k.mMover != kNone) View::sViews[k.mView].UnattachGameCameraMover(&mover);
        const char* what = k.mStarted == kBoostContrail ? "boost" : k.mStarted ? "plain" : "none";
        if (k.mStarted == 0) {
            EXPECT_EQ(NumPendingXenonEffects(), 0) << k.mView << " " << k.mMover << " " << k.mSpeed;
        } else {
            ASSERT_EQ(NumPendingXenonEffects(), 1) << what << " " << k.mView << " " << k.mSpeed;
            const XenonEffectDef* d = GetPendingXenonEffect(0);
            EXPECT_EQ(d->mEffect, gEmitterSystem.GetXenonEffect(Attrib::FindCollection(kSparkEffectClassKey, k.mStarted))) << what;
            EXPECT_NEAR(d->mIntensity, k.mIntensity, 1e-5f) << what << " " << k.mSpeed;
            EXPECT_FLOAT_EQ(d->mVelocity.y, k.mSpeed * k.mVelocityScale) << what;
            EXPECT_FLOAT_EQ(d->mMatrix.v3.x, 5.0f);
            EXPECT_FLOAT_EQ(d->mMatrix.v3.y, 6.0f);
        }
        ClearXenonEmitters();
        mConns.pop_back();
        delete c;
    }
}

// The name goes to the front end's font through the hook: 1.4 m above the
// body, facing the camera, full alpha near, and not at all at 56 m.
TEST_F(CarRenderConns, ADriverNameIsDrawnAboveTheCarUntilItFadesOut) {
    struct Drawn {
        std::string mName;
        unsigned mColour;
        bMatrix4 mMatrix;
    };
    static std::vector<Drawn> sDrawn;
    sDrawn.clear();
    const CarHooks saved = gCarHooks;
    gCarHooks.mDrawName = [](View*, const char* name, unsigned colour, const bMatrix4* m) { sDrawn.push_back({name, colour, *m}); };
    mCar.mFill = [](Pkt_Car_Service& p) { p.mDriverName = "Kestrel"; };
    CarRenderConn* c = Served();
    ASSERT_NE(c, nullptr);
    const bVector4 body = c->GetPose().mBody.v3;
    Camera camera;
    View& view = View::sViews[EVIEW_PLAYER1];
    Camera* before = view.mCamera;
    view.mCamera = &camera;
    for (float away : {10.0f, 56.0f}) {
        bMatrix4 m;
        bIdentity(&m);
        m.v3 = bVector4(-(body.x + away), -body.y, -(body.z + 1.4f), 1.0f); // the eye `away` m along x
        camera.SetCameraMatrix(m, 0.0f);
        c->RenderDriverName(&view);
    }
    view.mCamera = before;
    gCarHooks = saved;
    ASSERT_EQ(sDrawn.size(), 1u) << "drawn at 10 m, faded out at 56 m";
    EXPECT_EQ(sDrawn[0].mName, "Kestrel");
    EXPECT_EQ(sDrawn[0].mColour, 0x808000FFu);
    EXPECT_FLOAT_EQ(sDrawn[0].mMatrix.v3.x, body.x);
    EXPECT_FLOAT_EQ(sDrawn[0].mMatrix.v3.y, body.y);
    EXPECT_FLOAT_EQ(sDrawn[0].mMatrix.v3.z, body.z + 1.4f);
    EXPECT_FLOAT_EQ(sDrawn[0].mMatrix.v1.z, 0.015f) << "upright, at 0.015 m a pixel";
    EXPECT_FLOAT_EQ(sDrawn[0].mMatrix.v2.x, 1.0f) << "facing the camera";
    EXPECT_FLOAT_EQ(sDrawn[0].mMatrix.v0.y, 0.015f) << "text x along the camera's right: read left to right";
}

TEST_F(CarRenderConns, NamesAreDrawnInPlayerOnesViewOnlyWithTheOptionOnOutsideCinematicsAndPauses) {
    static int sDrawn;
    static bool sPaused, sOptionOn;
    const CarHooks saved = gCarHooks;
    gCarHooks.mDrawName = [](View*, const char*, unsigned, const bMatrix4*) { ++sDrawn; };
    gCarHooks.mGameIsPaused = [] { return sPaused; };
    gCarHooks.mNamesAboveOn = [] { return sOptionOn; };
    mCar.mFill = [](Pkt_Car_Service& p) { p.mDriverName = "Kestrel"; };
    CarRenderConn* c = Served();
    ASSERT_NE(c, nullptr);
    const bVector4 body = c->GetPose().mBody.v3;
    Camera camera;
    bMatrix4 m;
    bIdentity(&m);
    m.v3 = bVector4(-(body.x + 10.0f), -body.y, -(body.z + 1.4f), 1.0f);
    camera.SetCameraMatrix(m, 0.0f);
    View* views[] = {&View::sViews[EVIEW_PLAYER1], &View::sViews[EVIEW_PLAYER2]};
    Camera* before[] = {views[0]->mCamera, views[1]->mCamera};
    for (View* v : views) v->mCamera = &camera;
    struct Case {
        const char* mName;
        int mView;
        bool mPaused, mOptionOn, mCinematic, mPlaying;
        int mDrawn;
    } const cases[] = {
        {"player 1, option on", 0, false, true, false, false, 1},
        {"player 2's view", 1, false, true, false, false, 0},
        {"option off", 0, false, false, false, false, 0},
        {"paused", 0, true, true, false, false, 0},
        {"a playing cinematic", 0, false, true, true, true, 0},
        {"a cinematic loaded, not playing", 0, false, true, true, false, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mName);
        sDrawn = 0, sPaused = k.mPaused, sOptionOn = k.mOptionOn;
        std::unique_ptr<NISTest::Cinematic> nis;
        if (k.mCinematic) nis = std::make_unique<NISTest::Cinematic>(k.mPlaying);
        VehicleRenderConn::RenderNames(views[k.mView]);
        EXPECT_EQ(sDrawn, k.mDrawn);
    }
    for (int i = 0; i < 2; ++i) views[i]->mCamera = before[i];
    gCarHooks = saved;
}

} // namespace
