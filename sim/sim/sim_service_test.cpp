// Services: connections made through the factory by the packet's class, the
// owner filling the packets, status and closing, one-shot requests, and the
// service count of simulation objects.
#include "sim/sim/sim_object.h"
#include "sim/sim/sim_service.h"

#include <gtest/gtest.h>

namespace {

constexpr UCrc32 kTestConnClass{"TestRenderConn"};
constexpr UCrc32 kOneShotClass{"TestOneShot"};

// Opening packet: names the connection class; the connection copies the id.
class OpenPacket : public Sim::Packet {
public:
    explicit OpenPacket(UCrc32 connectionClass, u32 id = 0) : mClass(connectionClass), mId(id) {}
    UCrc32 ConnectionClass() override { return mClass; }
    u32 Type() override { return stringhash32("OpenPacket"); }
    u32 Size() override { return sizeof(*this); }
    UCrc32 mClass;
    u32 mId;
};

// The packet the connection asks its owner to fill.
class DrawPacket : public Sim::Packet {
public:
    UCrc32 ConnectionClass() override { return kTestConnClass; }
    u32 Type() override { return stringhash32("DrawPacket"); }
    u32 Size() override { return sizeof(*this); }
    int mValue = -1; // -1 = left empty
};

// Stays after closing, so a test can look at it; deleted by the test.
class TestConn : public Sim::Connection {
public:
    explicit TestConn(const Sim::ConnectionData& data)
        : Connection(data), mName(data.mName), mId(static_cast<OpenPacket*>(data.mPacket)->mId) {
        sLast = this;
    }
    static Sim::Connection* Construct(const Sim::ConnectionData& data) { return new TestConn(data); }

    // What the render side does each frame.
    DrawPacket Update() {
        DrawPacket p;
        mAnswered = Service(&p);
        return p;
    }
    void ForgetOwner() { mOwner = nullptr; }

    UCrc32 mName;
    u32 mId;
    int mCloses = 0;
    int mStatus = 1;
    bool mAnswered = false;
    static inline TestConn* sLast = nullptr;

protected:
    void OnClose() override { ++mCloses; }
    int OnStatusCheck() override { return mStatus; }
};

const Sim::ConnectionFactory::Prototype sTestConn(kTestConnClass, &TestConn::Construct);

class Drawn : public Sim::Object {
public:
    Drawn() : Sim::Object(0) {}
    bool OnService(HSIMSERVICE service, Sim::Packet* packet) override {
        mLastService = service;
        if (!mAnswer) return false;
        static_cast<DrawPacket*>(packet)->mValue = mValue;
        return true;
    }
    HSIMSERVICE mLastService = nullptr;
    bool mAnswer = true;
    int mValue = 42;
};

TEST(Services, OpenServiceMakesAConnectionOfThePacketsClassAndTheOwnerFillsItsPackets) {
    Drawn owner;
    OpenPacket open(kTestConnClass, 77);
    const int before = UTL::Countable<Sim::Connection>::_mCount;
    const HSIMSERVICE service = Sim::OpenService(UCrc32("SomeService"), &owner, &open);
    ASSERT_NE(service, nullptr);
    TestConn* conn = TestConn::sLast;
    EXPECT_EQ(service, conn->GetHandle()); // the handle is the connection
    EXPECT_EQ(conn->mId, 77u);             // read from the packet while built
    EXPECT_EQ(conn->mName, UCrc32("SomeService"));
    EXPECT_EQ(UTL::Countable<Sim::Connection>::_mCount, before + 1);

    DrawPacket filled = conn->Update();
    EXPECT_TRUE(conn->mAnswered);
    EXPECT_EQ(filled.mValue, 42);
    EXPECT_EQ(owner.mLastService, service);

    owner.mAnswer = false; // an owner that declines leaves the packet empty
    DrawPacket empty = conn->Update();
    EXPECT_FALSE(conn->mAnswered);
    EXPECT_EQ(empty.mValue, -1);

    conn->ForgetOwner(); // a connection without owner gets false
    owner.mAnswer = true;
    DrawPacket orphan = conn->Update();
    EXPECT_FALSE(conn->mAnswered);
    EXPECT_EQ(orphan.mValue, -1);

    delete conn;
    EXPECT_EQ(UTL::Countable<Sim::Connection>::_mCount, before);
}

TEST(Services, UnknownConnectionClassGivesANullService) {
    Drawn owner;
    OpenPacket open(UCrc32("NoSuchConn"));
    EXPECT_EQ(Sim::OpenService(UCrc32("x"), &owner, &open), nullptr);
}

TEST(Services, StatusAndClosing) {
    EXPECT_EQ(Sim::CheckService(nullptr), -1);
    Sim::CloseService(nullptr); // nothing happens

    Drawn owner;
    OpenPacket open(kTestConnClass);
    const HSIMSERVICE service = Sim::OpenService(UCrc32("x"), &owner, &open);
    TestConn* conn = TestConn::sLast;
    conn->mStatus = 7;
    EXPECT_EQ(Sim::CheckService(service), 7);
    Sim::CloseService(service);
    Sim::CloseService(service);
    EXPECT_EQ(conn->mCloses, 1); // closing twice calls OnClose once
    EXPECT_TRUE(conn->IsClosed());
    EXPECT_EQ(Sim::CheckService(service), -1);
    delete conn;
}

TEST(Services, ObjectServiceCountFollowsOpenAndClose) {
    Drawn owner;
    OpenPacket bad(UCrc32("NoSuchConn"));
    EXPECT_EQ(owner.OpenService(UCrc32("x"), &bad), nullptr);
    EXPECT_EQ(owner.GetServiceCount(), 0); // a failed open changes nothing

    OpenPacket open(kTestConnClass);
    const HSIMSERVICE service = owner.OpenService(UCrc32("x"), &open);
    ASSERT_NE(service, nullptr);
    TestConn* conn = TestConn::sLast;
    EXPECT_EQ(conn->GetOwner(), static_cast<Sim::IServiceable*>(&owner));
    EXPECT_EQ(owner.GetServiceCount(), 1);
    EXPECT_EQ(owner.CheckService(service), 1);

    owner.CloseService(nullptr);
    EXPECT_EQ(owner.GetServiceCount(), 1);
    owner.CloseService(service);
    EXPECT_EQ(owner.GetServiceCount(), 0);
    EXPECT_EQ(conn->mCloses, 1);
    EXPECT_EQ(owner.CheckService(service), -1);
    delete conn;
}

struct OneShotLog {
    int mCalls = 0;
    Sim::Packet* mPacket = nullptr;
};
OneShotLog gOneShot;
int* OneShot(Sim::Packet* packet) {
    ++gOneShot.mCalls;
    gOneShot.mPacket = packet;
    return nullptr;
}

TEST(Services, SendServiceGoesToTheOneShotFactoryOfThePacketsClass) {
    const Sim::OneShotFactory::Prototype proto(kOneShotClass, &OneShot);
    gOneShot = OneShotLog{};
    const int before = UTL::Countable<Sim::Connection>::_mCount;
    OpenPacket packet(kOneShotClass);
    Sim::SendService(UCrc32("ignored"), &packet);
    EXPECT_EQ(gOneShot.mCalls, 1);
    EXPECT_EQ(gOneShot.mPacket, &packet);
    EXPECT_EQ(UTL::Countable<Sim::Connection>::_mCount, before); // nothing kept

    OpenPacket other(UCrc32("NoOneShot"));
    Sim::SendService(UCrc32("ignored"), &other);
    EXPECT_EQ(gOneShot.mCalls, 1);
}

} // namespace
