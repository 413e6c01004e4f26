// The world service: shared body records, the body connection's velocity
// and acceleration, the effect connection's silence at intensity 0, the
// one-shot effect's culling, and the choice of sound attributes by side.
#include "world/conn/world_conn.h"

#include "audio/world_sound.h"
#include "foundation/base/name_hash.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/sim/sim_service.h"
#include "sim/sim/sim_world_packets.h"
#include "tools/attrib/vault_writer.h"

#include "sim/iface/camera.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using namespace WorldConn;

// The attribute fixture comes up first and goes down last, so the world services live wholly
// inside its lifetime. Locals of a test, references included, are destroyed before TearDown, while
// a server still exists.
class WorldService : public AttribTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        InitServices();
    }
    void TearDown() override {
        RestoreServices();
        Fixture::TearDown();
    }
};

TEST_F(WorldService, TwoReferencesShareOneBodyDeletedAtTheSecondRelease) {
    {
        Reference a(7);
        {
            Reference b(7);
            // Reading both bodies also makes sure both references hold their lock, since a
            // reference locks on its first read at the latest. The count is checked only after
            // that.
            EXPECT_EQ(a.GetBody(), b.GetBody());
            EXPECT_EQ(_Server->CountBodies(), 1u);
            // A body exists here, but no connection or teleport has posed it, so the matrix stays
            // null although GetBody does not.
            EXPECT_EQ(a.GetMatrix(), nullptr) << "no pose given yet";
        }
        // Leaving the inner scope gave back the second lock only. The first still keeps the body.
        EXPECT_EQ(_Server->CountBodies(), 1u);
        // Id 0 means no body: the read locks nothing, so the count after the outer scope is not
        // affected.
        Reference none(0);
        EXPECT_EQ(none.GetBody(), nullptr);
    }
    EXPECT_EQ(_Server->CountBodies(), 0u);
    _Server->UnlockID(99); // no body: nothing
    // A reference outliving its server holds nothing afterwards.
    Reference stale(5);
    RestoreServices();
    InitServices();
    // The new server starts without bodies. This must be read before the next line, because
    // GetBody locks id 5 again and so makes one.
    EXPECT_EQ(_Server->CountBodies(), 0u);
    EXPECT_NE(stale.GetBody(), nullptr) << "locked again under the new server";
}

// A simulation object whose velocity the test sets; it declines while empty.
struct Mover : Sim::IServiceable {
    UMath::Vector3 mVelocity{};
    bool mEmpty = false;
    // Returning false makes the frame an empty one for the connection. The unchecked cast holds
    // because a Mover is opened only under the body service key, whose service packet is
    // Pkt_Body_Service.
    bool OnService(HSIMSERVICE, Sim::Packet* packet) override {
        if (mEmpty) return false;
        static_cast<Pkt_Body_Service*>(packet)->mVelocity = mVelocity;
        return true;
    }
};

// Acceleration is the change of velocity over dt, so it needs a velocity from the frame before.
// The first frame after opening, or after an empty one, has none and must give zero.
TEST_F(WorldService, AccelerationStartsAtZeroAfterEachGapAndSurvivesAStepOfNoTime) {
    Mover mover;
    Pkt_Body_Open open(UMath::Matrix4::kIdentity, 42);
    HSIMSERVICE service = Sim::OpenService(Pkt_Body_Open::kServiceKey, &mover, &open);
    ASSERT_NE(service, nullptr);
    // This reference shares the record that the connection keeps, so the results of each update
    // are read through it without touching the connection.
    Reference r(42);
    ASSERT_NE(r.GetMatrix(), nullptr) << "posed from the open packet";
    // Simulation x is render -y.
    struct Step {
        // The rows form one sequence on one open connection: each result depends on the velocity
        // of the row before, so they cannot be reordered or run alone.
        float vx;   // simulation m/s
        bool empty;
        float dt;
        // In the last row the speed goes from 9 to 10 in 0.25 s, which is 4 along simulation x and
        // therefore -4 along render y.
        float ay;   // render acceleration expected
    } steps[] = {
        {5.0f, false, 0.5f, 0.0f},   // the first serviced frame: age 0
        {6.0f, false, 0.5f, -2.0f},  // (6 - 5) / 0.5 along render -y
        {8.0f, false, 0.0f, -2.0f},  // no time: kept, not divided by zero
        {8.0f, true, 0.5f, 0.0f},    // empty: zeroed, age reset
        {9.0f, false, 0.5f, 0.0f},   // first again
        {10.0f, false, 0.25f, -4.0f},
    };
    for (const Step& s : steps) {
        mover.mVelocity = UMath::Vector3{s.vx, 0.0f, 0.0f};
        mover.mEmpty = s.empty;
        UpdateServices(s.dt);
        EXPECT_FLOAT_EQ(r.GetAcceleration().y, s.ay) << "v " << s.vx << " dt " << s.dt;
    }
    EXPECT_FLOAT_EQ(r.GetVelocity().y, -10.0f);
    Sim::CloseService(service);
    // Closing the service ends the connection and its own reference, leaving the lock of r as the
    // only one.
    EXPECT_EQ(_Server->CountBodies(), 1u) << "the reference still holds it";
}

TEST_F(WorldService, ATeleportSetsThePoseAndStopsTheBody) {
    // Held through the send so that the pose can be read afterwards. Id 8 below has no such
    // holder.
    Reference r(3);
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    // The fourth row is the position. Simulation (1, 2, 3) becomes render (3, -1, 2): x from z, y
    // from -x, z from y.
    m.v3 = UMath::Vector4{1.0f, 2.0f, 3.0f, 1.0f};
    Pkt_Body_Send send(m, 3);
    Sim::SendService(Pkt_Body_Open::kServiceKey, &send);
    ASSERT_NE(r.GetMatrix(), nullptr);
    EXPECT_FLOAT_EQ(r.GetMatrix()->v3.x, 3.0f); // render x is simulation z
    EXPECT_FLOAT_EQ(r.GetMatrix()->v3.y, -1.0f);
    EXPECT_FLOAT_EQ(r.GetMatrix()->v3.z, 2.0f);
    Pkt_Body_Send alone(m, 8);
    Sim::SendService(Pkt_Body_Open::kServiceKey, &alone);
    // FindID only looks the id up. Asking through a Reference would lock it and make the very body
    // whose absence is tested.
    EXPECT_EQ(_Server->FindID(8), nullptr) << "nobody holds it: made and deleted again";
}

// Sounds made through the factory under the test's attribute class.
constexpr u32 kTestSoundClass = 0x5E5E0001u;
// Counts the sounds made, not those alive. It is shared by the tests, so each one sets it to 0
// before it counts.
int gSounds = 0;
struct CountedSound : Sound::AudioEvent {
    // The object comes from new in MakeSound, so a release must end it here, and the pointer is
    // dead afterwards.
    void Release() override { delete this; }
    void Update(float, const bVector3&, const bVector3&, const bVector3&) override {}
};
Sound::AudioEvent* MakeSound(const Sound::AudioEventParams&) {
    ++gSounds;
    return new CountedSound;
}
const Sound::AudioEventFactory::Prototype sSound(kTestSoundClass, &MakeSound);

// An effects collection: sound within 40 m, particles within 20 m (none to make),
// and the sound attributes by side, each a collection of the test's sound class.
struct EffectVault {
    // Keeps the pack loaded while the collection pointers below are in use, so a test must keep
    // its EffectVault for as long as it uses them.
    std::unique_ptr<AttribTest::LoadedPack> mPack;
    const Attrib::Collection* mEffect = nullptr;
    const Attrib::Collection* mSilent = nullptr;

    EffectVault() {
        kltools::VaultWriter v("db");
        // The sizes declared here have to agree with the byte vectors built below: 12 for a
        // reference, 16 for a vector.
        v.AddDatabase(2, {{"float", 4}, {"Attrib::RefSpec", 12}, {"UMath::Vector4", 16}});
        kltools::AttribClassSpec effects;
        effects.mKey = stringhash32("effects");
        v.AddClass(effects);
        kltools::AttribClassSpec sounds;
        sounds.mKey = kTestSoundClass;
        v.AddClass(sounds);
        const u32 kFloat = stringhash32("float"), kRef = stringhash32("Attrib::RefSpec"), kVec = stringhash32("UMath::Vector4");
        // These collections hold no entries. Only their keys matter, as the targets that the side
        // references name.
        for (const char* side : {"DEFAULT", "FRONT", "REAR", "TOP", "BOTTOM", "SIDE"}) {
            kltools::AttribCollectionSpec c;
            c.mKey = stringhash32(side);
            c.mClass = kTestSoundClass;
            v.AddCollection(c);
        }
        auto collection = [&](u32 key, bool silent) {
            kltools::AttribCollectionSpec c;
            c.mKey = key;
            c.mClass = effects.mKey;
            c.mEntries.push_back(kltools::AttribEntrySpec::Float(0x98DBA438u, kFloat, 40.0f));
            c.mEntries.push_back(kltools::AttribEntrySpec::Float(0x1A2F2B1Bu, kFloat, 20.0f));
            for (const char* side : {"DEFAULT", "FRONT", "REAR", "TOP", "BOTTOM", "SIDE"}) {
                // The class key goes into bytes 0 to 3 and the collection key into bytes 4 to 7.
                // The last four bytes stay zero.
                std::vector<uint8_t> ref(12, 0);
                const u32 cls = kTestSoundClass, col = stringhash32(side);
                std::memcpy(ref.data(), &cls, 4);
                std::memcpy(ref.data() + 4, &col, 4);
                c.mEntries.push_back(kltools::AttribEntrySpec::Value(stringhash32((std::string("AudioFX_") + side).c_str()), kRef, ref));
            }
            // Four zero coefficients make SolveEffectQuadratic return 0 for every x. The other
            // collection leaves both entries out.
            if (silent) {
                std::vector<uint8_t> zero(16, 0);
                c.mEntries.push_back(kltools::AttribEntrySpec::Value(0xA9402C33u, kVec, zero));
                c.mEntries.push_back(kltools::AttribEntrySpec::Value(0x15E6552Fu, kVec, zero));
            }
            v.AddCollection(c);
        };
        collection(stringhash32("hit"), false);
        collection(stringhash32("silent"), true);
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({v.Build()}), "db");
        // Both lookups need the pack loaded by the line before, as that is where the collections
        // come from.
        mEffect = Attrib::FindCollection(effects.mKey, stringhash32("hit"));
        mSilent = Attrib::FindCollection(effects.mKey, stringhash32("silent"));
    }
};

TEST_F(WorldService, AOneShotBeyondBothCullDistancesIsDroppedSaveItsSoundInCameraState3) {
    EffectVault vault;
    ASSERT_NE(vault.mEffect, nullptr);
    struct Case {
        float metres; // from the listener, simulation z = render x
        int camState;
        // 30 m lies beyond the particle distance of 20 but inside the sound distance of 40, so a
        // sound is made. 100 m is beyond both and passes only in state 3, whose limit the last two
        // rows place between 149 and 160 m.
        int sounds;
    } cases[] = {{30.0f, 0, 1}, {100.0f, 0, 0}, {100.0f, 3, 1}, {149.0f, 3, 1}, {160.0f, 3, 0}};
    // View 1's camera at the origin hears them.
    static Camera* sView = [] {
        static Camera c;
        bMatrix4 m;
        m.v0 = bVector4(1.0f, 0.0f, 0.0f, 0.0f);
        m.v1 = bVector4(0.0f, 1.0f, 0.0f, 0.0f);
        m.v2 = bVector4(0.0f, 0.0f, 1.0f, 0.0f);
        m.v3 = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
        c.SetCameraMatrix(m, 1.0f);
        return &c;
    }();
    SndCamera::sViewCamera = [](int view) { return view == 1 ? sView : nullptr; };
    for (const Case& c : cases) {
        SndCamera::m_CurCamState[0] = c.camState;
        gSounds = 0;
        Pkt_Effect_Send send(UMath::Vector3{0.0f, 0.0f, c.metres}, 0, UMath::Vector3{0.0f, 0.5f, 0.0f}, vault.mEffect,
                             nullptr, nullptr, 0);
        Sim::SendService(Pkt_Effect_Open::kConnectionClass, &send);
        EXPECT_EQ(gSounds, c.sounds) << c.metres << " m, camera state " << c.camState;
    }
    // The hook and the camera state are static and would otherwise carry over into later tests.
    SndCamera::Reset();
}

// The owner of a looping effect: a constant strength 1 effect vector.
struct Scraper : Sim::IServiceable {
    bool OnService(HSIMSERVICE, Sim::Packet* packet) override {
        static_cast<Pkt_Effect_Service*>(packet)->mDirection = UMath::Vector3{0.0f, 1.0f, 0.0f};
        return true;
    }
};

TEST_F(WorldService, AnEffectOfIntensityZeroLeavesNoTrace) {
    EffectVault vault;
    Scraper owner;
    gSounds = 0;
    // The first effect has zero coefficients. The second has none, but is opened without a
    // surface, so there is no class to make its looping sound under.
    for (const Attrib::Collection* effect : {vault.mSilent, vault.mEffect}) {
        Pkt_Effect_Open open(effect, nullptr, 0, nullptr, 0);
        HSIMSERVICE service = Sim::OpenService(Pkt_Effect_Open::kConnectionClass, &owner, &open);
        ASSERT_NE(service, nullptr);
        for (int i = 0; i < 3; ++i) UpdateServices(1.0f / 60.0f);
        auto* conn = static_cast<WorldEffectConn*>(Sim::Connection::FromHandle(service));
        EXPECT_EQ(conn->GetParticles(), nullptr);
        EXPECT_EQ(conn->GetSound(), nullptr);
        // Tells a sound that was never asked for from one that was tried and could not be made.
        // Both would leave GetSound null.
        EXPECT_FALSE(conn->HasSoundFailed()) << "nothing was even tried";
        // Closing deletes the connection, so conn must not be used after this line.
        Sim::CloseService(service);
    }
    EXPECT_EQ(gSounds, 0) << "the looping sound is made under the surface's class, which makes nothing here";
}

TEST_F(WorldService, TheSoundAttributesFollowTheSideTheEffectFaces) {
    EffectVault vault;
    const Attrib::Instance effects(vault.mEffect);
    bMatrix4 owner;
    bIdentity(&owner);
    struct Case {
        // With an identity owner, x is forward and z is up. The side chosen is the one the
        // direction points away from: forward gives REAR, up gives BOTTOM.
        bVector3 direction;
        const char* side;
    } cases[] = {{{1, 0, 0}, "REAR"}, {{-1, 0, 0}, "FRONT"}, {{0, 0, -1}, "TOP"}, {{0, 0, 1}, "BOTTOM"}, {{0, 1, 0}, "SIDE"}};
    for (const Case& c : cases) {
        const Attrib::RefSpec* r = ChooseAudioAttributes(effects, &owner, &c.direction);
        ASSERT_NE(r, nullptr) << c.side;
        EXPECT_EQ(r->GetCollectionKey(), stringhash32(c.side)) << c.side;
    }
    // A direction alone is not enough: without the owner's matrix there are no axes to compare it
    // with.
    const Attrib::RefSpec* r = ChooseAudioAttributes(effects, nullptr, &cases[0].direction);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetCollectionKey(), stringhash32("DEFAULT"));
}

// Levels count from 0 while the names count from 1, so level 6 is IMPACT_7 and level 7 is the
// first one beyond.
TEST(DamageZones, NamesAndStimuliByLevel) {
    EXPECT_STREQ(DamageZone::GetSystemName(1).GetString(), "DZ_REAR");
    EXPECT_STREQ(DamageZone::GetSystemName(9).GetString(), "DZ_BOTTOM");
    EXPECT_TRUE(DamageZone::GetSystemName(10).IsEmpty());
    EXPECT_EQ(DamageZone::GetDamageStimulus(0), stringhash32("DAMAGE_1"));
    EXPECT_EQ(DamageZone::GetImpactStimulus(6), stringhash32("IMPACT_7"));
    EXPECT_EQ(DamageZone::GetImpactStimulus(7), 0u);
}

} // namespace
