// Looping world effects: opening with the effect's parameters, keeping the
// service across moves, reopening on a new effect, second collection or value,
// stopping, holding, and one-shot effects.
#include "sim/sim/sim_effect.h"

#include "sim/sim/sim_service.h"
#include "sim/sim/sim_world_packets.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const Attrib::Collection* C(uintptr_t n) { return reinterpret_cast<const Attrib::Collection*>(n); }

UMath::Vector3 V(float x, float y, float z) { return UMath::Vector3{x, y, z}; }

// The world side of a looping effect: remembers what opened it and deletes
// itself once closed (the connection's own choice).
class EffectConn : public Sim::Connection {
public:
    explicit EffectConn(const Sim::ConnectionData& data) : Connection(data), mName(data.mName) {
        // Copied by value because the opening packet is a local of Effect::Set, gone by the time a
        // test reads mOpen.
        mOpen = *static_cast<WorldConn::Pkt_Effect_Open*>(data.mPacket);
        sLive.push_back(this);
        ++sOpens;
    }
    ~EffectConn() override { std::erase(sLive, this); }
    static Sim::Connection* Construct(const Sim::ConnectionData& data) { return new EffectConn(data); }

    // What the world does each frame.
    bool Update(WorldConn::Pkt_Effect_Service& packet) { return Service(&packet); }

    UCrc32 mName;
    // Placeholder arguments; the constructor body overwrites them.
    WorldConn::Pkt_Effect_Open mOpen{nullptr, nullptr, 0, nullptr, 0};
    static inline std::vector<EffectConn*> sLive;
    static inline int sOpens = 0;
    static inline int sCloses = 0;

protected:
    void OnClose() override {
        ++sCloses;
        // Has to stay the last statement, since no member may be used afterwards.
        // Connection::Close allows it by setting mClosed first and touching nothing once OnClose
        // returns.
        delete this;
    }
    int OnStatusCheck() override { return 1; }
};

struct SentEffect {
    int mCalls = 0;
    WorldConn::Pkt_Effect_Send mPacket{UMath::Vector3{}, 0, UMath::Vector3{}, nullptr, nullptr, nullptr, 0};
};
// Global because OneShotEffect is registered as a plain function and has no fixture to write to.
SentEffect gSent;
int* OneShotEffect(Sim::Packet* packet) {
    ++gSent.mCalls;
    gSent.mPacket = *static_cast<WorldConn::Pkt_Effect_Send*>(packet);
    return nullptr;
}

class EffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        EffectConn::sOpens = EffectConn::sCloses = 0;
        gSent = SentEffect{};
    }
    // Runs after the test body, when its local effects are already destroyed and have closed their
    // services. A connection still listed here means one was left open.
    void TearDown() override { EXPECT_TRUE(EffectConn::sLive.empty()); }

    // Records a failure unless exactly one connection is live, but still returns, with null for an
    // empty list so that front isn't called on it.
    static EffectConn* Only() {
        EXPECT_EQ(EffectConn::sLive.size(), 1u);
        return EffectConn::sLive.empty() ? nullptr : EffectConn::sLive.front();
    }

    // The registrations last as long as these members, and gtest builds a new fixture for each
    // test.
    const Sim::ConnectionFactory::Prototype mConn{WorldConn::Pkt_Effect_Open::kConnectionClass, &EffectConn::Construct};
    const Sim::OneShotFactory::Prototype mOneShot{WorldConn::Pkt_Effect_Send::kConnectionClass, &OneShotEffect};
};

TEST_F(EffectTest, SetOpensAWorldEffectServiceWithTheEffectsParameters) {
    Sim::Effect effect(0x04000005, C(0x100));
    effect.Set(C(0x200), V(1, 2, 3), V(0, 1, 0), C(0x300), true, 9);
    EffectConn* conn = Only();
    ASSERT_NE(conn, nullptr);
    EXPECT_TRUE(effect.IsPlaying());
    EXPECT_EQ(effect.GetService(), conn->GetHandle());
    EXPECT_EQ(conn->mName, UCrc32(0x998C21C0u));
    EXPECT_EQ(conn->GetOwner(), static_cast<Sim::IServiceable*>(&effect));
    EXPECT_EQ(conn->mOpen.mEffect, C(0x200));
    EXPECT_EQ(conn->mOpen.mOwnerAttributes, C(0x100));
    EXPECT_EQ(conn->mOpen.mOwnerWorldID, 0x04000005u);
    EXPECT_EQ(conn->mOpen.mSecond, C(0x300));
    EXPECT_EQ(conn->mOpen.mValue, 9u);

    WorldConn::Pkt_Effect_Service packet;
    ASSERT_TRUE(conn->Update(packet));
    EXPECT_EQ(packet.mPosition.x, 1.0f);
    EXPECT_EQ(packet.mPosition.z, 3.0f);
    EXPECT_EQ(packet.mDirection.y, 1.0f);
    EXPECT_TRUE(packet.mFlag);
}

TEST_F(EffectTest, SameParametersAtANewPositionKeepTheServiceAndReportTheNewPosition) {
    Sim::Effect effect(1, C(0x100));
    effect.Set(C(0x200), V(1, 0, 0), V(0, 0, 1), C(0x300), false, 4);
    const HSIMSERVICE service = effect.GetService();
    // Position, direction and flag all change, but Set compares only effect, second collection and
    // value, so the handle stays.
    effect.Set(C(0x200), V(5, 6, 7), V(1, 0, 0), C(0x300), true, 4);
    EXPECT_EQ(effect.GetService(), service);
    EXPECT_EQ(EffectConn::sOpens, 1);
    EXPECT_EQ(EffectConn::sCloses, 0);

    WorldConn::Pkt_Effect_Service packet;
    ASSERT_TRUE(Only()->Update(packet));
    EXPECT_EQ(packet.mPosition.y, 6.0f);
    EXPECT_EQ(packet.mDirection.x, 1.0f);
    EXPECT_TRUE(packet.mFlag);
}

TEST_F(EffectTest, ANewEffectSecondCollectionOrValueReopensTheService) {
    struct Case {
        const char* what;
        const Attrib::Collection* effect;
        const Attrib::Collection* second;
        unsigned value;
    };
    const Case cases[] = {
        {"effect", C(0x201), C(0x300), 4},
        {"second collection", C(0x200), C(0x301), 4},
        {"second collection to none", C(0x200), nullptr, 4},
        {"value", C(0x200), C(0x300), 5},
    };
    for (const Case& c : cases) {
        // Called by hand because all cases share one test. Without it the second case would count
        // 4 opens and 3 closes instead of 2 and 1, as the first case's effect also closes its
        // service when it leaves the loop body.
        SetUp();
        Sim::Effect effect(1, C(0x100));
        effect.Set(C(0x200), V(1, 0, 0), V(0, 0, 1), C(0x300), false, 4);
        effect.Set(c.effect, V(2, 0, 0), V(0, 0, 1), c.second, false, c.value);
        EXPECT_EQ(EffectConn::sOpens, 2) << c.what;
        EXPECT_EQ(EffectConn::sCloses, 1) << c.what;
        // The first connection deleted itself when closed, so only the reopened one is listed.
        EffectConn* conn = Only();
        ASSERT_NE(conn, nullptr) << c.what;
        EXPECT_EQ(effect.GetService(), conn->GetHandle()) << c.what;
        EXPECT_EQ(conn->mOpen.mEffect, c.effect) << c.what;
        EXPECT_EQ(conn->mOpen.mSecond, c.second) << c.what;
        EXPECT_EQ(conn->mOpen.mValue, c.value) << c.what;
    }
}

TEST_F(EffectTest, NullEffectStopsAPlayingEffect) {
    Sim::Effect effect(1, C(0x100));
    effect.Set(C(0x200), V(1, 0, 0), V(0, 0, 1), nullptr, false, 0);
    ASSERT_TRUE(effect.IsPlaying());
    // The 9s show whether a stopping Set stores its position; the check below still finds 1.
    effect.Set(nullptr, V(9, 9, 9), V(0, 0, 1), nullptr, false, 0);
    EXPECT_FALSE(effect.IsPlaying());
    EXPECT_EQ(effect.GetEffect(), nullptr);
    EXPECT_EQ(EffectConn::sCloses, 1);
    EXPECT_EQ(effect.GetPosition().x, 1.0f); // a stopping Set stores nothing
    effect.Stop();                            // stopped: nothing more happens
    EXPECT_EQ(EffectConn::sCloses, 1);
}

TEST_F(EffectTest, HeldEffectAnswersNoServiceCallAndLeavesThePacket) {
    Sim::Effect effect(1, C(0x100));
    effect.Set(C(0x200), V(1, 2, 3), V(0, 0, 1), nullptr, true, 0);
    effect.SetHeld(true);
    WorldConn::Pkt_Effect_Service packet;
    // A marker unlike the effect's own position, so that any write by a refused call would show.
    packet.mPosition = V(-1, -1, -1);
    EXPECT_FALSE(Only()->Update(packet));
    EXPECT_EQ(packet.mPosition.x, -1.0f);
    EXPECT_FALSE(packet.mFlag);

    // Holding doesn't close the service, so the same connection gets its answer again without
    // another Set.
    effect.SetHeld(false);
    EXPECT_TRUE(Only()->Update(packet));
    EXPECT_EQ(packet.mPosition.x, 1.0f);
}

TEST_F(EffectTest, ServiceCallsForAnotherServiceAreRefused) {
    Sim::Effect effect(1, C(0x100));
    effect.Set(C(0x200), V(1, 2, 3), V(0, 0, 1), nullptr, true, 0);
    WorldConn::Pkt_Effect_Service packet;
    // The packet's address serves as a non-null handle that differs from the effect's own.
    EXPECT_FALSE(effect.OnService(reinterpret_cast<HSIMSERVICE>(&packet), &packet));
    EXPECT_FALSE(packet.mFlag);
    effect.Stop();
    EXPECT_FALSE(effect.OnService(nullptr, &packet)); // stopped: no service of its own
}

TEST_F(EffectTest, FlagCountsOnlyWithOwnerAttributes) {
    Sim::Effect effect(1, nullptr);
    effect.Set(C(0x200), V(1, 2, 3), V(0, 0, 1), nullptr, true, 0);
    WorldConn::Pkt_Effect_Service packet;
    // The call itself succeeds; only the flag is dropped, since Set turned true into false for
    // want of owner attributes.
    ASSERT_TRUE(Only()->Update(packet));
    EXPECT_FALSE(packet.mFlag);
}

TEST_F(EffectTest, DestructorStopsTheEffect) {
    {
        // The inner scope destroys the effect before the close is counted.
        Sim::Effect effect(1, C(0x100));
        effect.Set(C(0x200), V(1, 2, 3), V(0, 0, 1), nullptr, false, 0);
    }
    EXPECT_EQ(EffectConn::sCloses, 1);
}

TEST_F(EffectTest, WithoutAWorldEffectConnectionTheEffectStaysStoppedUntilOneOpens) {
    Sim::Effect effect(1, C(0x100));
    {
        // A later prototype for the class that makes nothing hides the test one.
        const Sim::ConnectionFactory::Prototype none(WorldConn::Pkt_Effect_Open::kConnectionClass,
                                                     [](const Sim::ConnectionData&) -> Sim::Connection* {
                                                         return nullptr;
                                                     });
        // OpenService yields null here, yet Set has already stored the effect and its parameters.
        effect.Set(C(0x200), V(1, 2, 3), V(0, 0, 1), nullptr, false, 0);
        EXPECT_FALSE(effect.IsPlaying());
    }
    // Repeats the same arguments after the hiding prototype is gone. Nothing differs from the
    // stored values, so it is the null mService alone that makes Set open.
    effect.Set(C(0x200), V(1, 2, 3), V(0, 0, 1), nullptr, false, 0);
    EXPECT_TRUE(effect.IsPlaying());
}

TEST_F(EffectTest, FireSendsAOneShotEffectUnlessTheEffectIsNull) {
    Sim::Effect::Fire(nullptr, V(1, 2, 3), V(0, 1, 0), 7, C(0x300), C(0x400), 11);
    EXPECT_EQ(gSent.mCalls, 0);

    Sim::Effect::Fire(C(0x200), V(1, 2, 3), V(0, 1, 0), 7, C(0x300), C(0x400), 11);
    // Stops the test here if nothing was sent, as the checks below would only read the placeholder
    // packet.
    ASSERT_EQ(gSent.mCalls, 1);
    const WorldConn::Pkt_Effect_Send& p = gSent.mPacket;
    EXPECT_EQ(p.mPosition.y, 2.0f);
    EXPECT_EQ(p.mOwnerWorldID, 7u);
    EXPECT_EQ(p.mDirection.y, 1.0f);
    EXPECT_EQ(p.mEffect, C(0x200));
    EXPECT_EQ(p.mSecond, C(0x300));
    EXPECT_EQ(p.mThird, C(0x400));
    EXPECT_EQ(p.mValue, 11u);
    EXPECT_TRUE(EffectConn::sLive.empty()); // no connection is made
}

} // namespace
