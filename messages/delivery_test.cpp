// Sending and queueing: registration order, pair and id selection, nesting,
// the postman's copy and name, queue room, and handlers that register and
// destroy handlers while a delivery walks their list.
#include "messages/message.h"

#include "messages/message_kinds.h"
#include "messages/messages_test_util.h"
#include "messages/postman.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

using MessagesTest::Listener;
using MessagesTest::MTestPing;
using MessagesTest::MTestPong;
using Verude::Handler;
using Verude::HHANDLER;
using Verude::kPortFrontend;
using Verude::kPortGameplay;
typedef std::vector<std::string> Log;

namespace {

class Delivery : public MessagesTest::MessageSystemTest {
protected:
    // Listeners named a, b, c ... on "Gameplay", registered in that order.
    void Listen(int count, EventSys::Hash32 port = kPortGameplay) {
        for (int i = 0; i < count; ++i) {
            mListeners.emplace_back(std::string(1, char('a' + mListeners.size())), &mLog);
            mListeners.back().Listen(port);
        }
    }
    void TearDown() override {
        for (Listener& l : mListeners) l.Stop();
        MessageSystemTest::TearDown();
    }
    Listener& L(char name) { return mListeners[name - 'a']; }

    Log mLog;
    std::deque<Listener> mListeners; // stable addresses
};

TEST_F(Delivery, HandlersRunInRegistrationOrderOnlyForTheirPair) {
    Listen(2);
    Listen(1, kPortFrontend); // c
    Listener pong("pong", &mLog);
    HHANDLER h = Handler::Create<MTestPong, Listener, Listener>(&pong, &Listener::OnPong, kPortGameplay, 0);

    MTestPing ping(5);
    ping.Send(kPortGameplay);
    EXPECT_EQ(mLog, (Log{"a:5", "b:5"}));
    EXPECT_EQ(ping.GetPort(), kPortGameplay);

    mLog.clear();
    ping.Send(kPortFrontend);
    EXPECT_EQ(mLog, (Log{"c:5"}));

    mLog.clear();
    ping.Send(EventSys::Hash32("Nobody")); // no pair: nothing, silently
    ping.Send(EventSys::Hash32(0u));
    EXPECT_TRUE(mLog.empty());
    Handler::Destroy(h);
}

TEST_F(Delivery, IdFilterSelectsByTheMessageId) {
    struct Case {
        u32 messageId;
        bool filterOn;
        bool called;
    } cases[] = {
        {0, true, true}, {7, true, false}, {0, false, true}, {7, false, true},
    };
    Listen(1);
    for (const Case& c : cases) {
        Handler::SetIDFilter(L('a').mHandle, c.filterOn);
        MTestPing ping(1);
        ping.SetID(c.messageId);
        mLog.clear();
        ping.Send(kPortGameplay);
        EXPECT_EQ(mLog.size(), c.called ? 1u : 0u) << "id " << c.messageId << " filter " << c.filterOn;
    }
}

TEST_F(Delivery, HandlerRegisteredDuringDeliveryRunsLastInTheSameDelivery) {
    Listen(2);
    Listener late("late", &mLog);
    L('a').mAction = [&](const MTestPing&) {
        if (late.mHandle == nullptr) late.Listen(kPortGameplay);
    };
    MTestPing(1).Send(kPortGameplay);
    EXPECT_EQ(mLog, (Log{"a:1", "b:1", "late:1"}));
    late.Stop();
}

TEST_F(Delivery, NestedSendsFinishBeforeTheHandlerReturns) {
    // a (ping on Gameplay) sends a pong to Gameplay; the pong's handler sends
    // a ping to Frontend, whose handler logs. All before a's call returns.
    Listen(1);
    Listen(1, kPortFrontend); // b
    Listener pong("pong", &mLog);
    pong.mAction = [&](const MTestPing&) { MTestPing(2).Send(kPortFrontend); };
    HHANDLER h = Handler::Create<MTestPong, Listener, Listener>(&pong, &Listener::OnPong, kPortGameplay, 0);
    L('a').mAction = [&](const MTestPing& m) {
        if (m.mValue != 1) return;
        MTestPong().Send(kPortGameplay);
        mLog.push_back("a returns");
    };
    MTestPing(1).Send(kPortGameplay);
    EXPECT_EQ(mLog, (Log{"a:1", "pong", "b:2", "a returns"}));
    Handler::Destroy(h);
}

TEST_F(Delivery, EnqueueDeliversTheQueuedValuesAtTheNextQueue0Flush) {
    Listen(1);
    MTestPing first(1);
    first.Enqueue(kPortGameplay, 0);
    EXPECT_EQ(first.GetPort(), kPortGameplay);
    first.mValue = 99; // after queueing: does not reach the handlers
    MTestPing(2).Enqueue(kPortGameplay, 0);
    EXPECT_TRUE(mLog.empty());
    EXPECT_EQ(EventSys::Flush(0), 2);
    EXPECT_EQ(mLog, (Log{"a:1", "a:2"}));
}

TEST_F(Delivery, QueuedMessagesReachTheHandlersRegisteredAtFlushTime) {
    Listen(2);
    MTestPing(3).Enqueue(kPortGameplay, 0);
    L('a').Stop(); // gone before the flush: not called
    Listener late("late", &mLog);
    late.Listen(kPortGameplay); // registered after queueing: called
    // Queue 1 depends on queue 0: its flush runs the pending postman first.
    EventSys::Flush(1);
    EXPECT_EQ(mLog, (Log{"b:3", "late:3"}));
    late.Stop();
}

TEST_F(Delivery, PostmanTakesSixteenBytesPlusTheCopyAndNamesItsKind) {
    struct Case {
        u32 room; // bytes the queued message takes
        const char* name;
    } cases[] = {{32, "MHubLeaderChanged"}, {48, "Hemes::EPostman"}};
    MHubLeaderChanged hub;
    MTestPing ping(4);
    const Verude::Message* messages[] = {&hub, &ping};
    for (int i = 0; i < 2; ++i) {
        void* at = EventSys::Event::Allocate(sizeof(Verude::EPostman), 0);
        auto* postman = new (at) Verude::EPostman;
        ASSERT_TRUE(postman->Carry(0, *messages[i]));
        EXPECT_EQ(postman->GetSize(), cases[i].room);
        EXPECT_STREQ(postman->GetEventName(), cases[i].name);
        EXPECT_EQ(postman->Print(), reinterpret_cast<u8*>(postman) + cases[i].room);
        EXPECT_EQ(postman->GetMessage()->GetKind(), messages[i]->GetKind());
    }
    EventSys::ClearQueues(0);
}

TEST_F(Delivery, QueueWithoutRoomDropsTheMessage) {
    Listen(1);
    // Fill the queue to 48 bytes short of its end (a record must end before
    // it): two postmen fit there, neither's copy of a 20-byte ping (32 bytes)
    // does. Such postmen run as empty events.
    u32 filled = 0;
    for (void* at; (at = EventSys::Event::Allocate(16, 0)) != nullptr; filled += 16) new (at) Verude::EPostman;
    EventSys::ClearQueues(0);
    int placed = 0;
    for (u32 i = 0; i + 32 < filled; i += 16, ++placed) new (EventSys::Event::Allocate(16, 0)) Verude::EPostman;
    MTestPing(8).Enqueue(kPortGameplay, 0); // a postman without its copy
    MTestPing(9).Enqueue(kPortGameplay, 0); // the same
    MTestPing(10).Enqueue(kPortGameplay, 0); // no room even for the postman
    EXPECT_EQ(EventSys::Flush(0), placed + 2);
    EXPECT_TRUE(mLog.empty());
    MTestPing(11).Enqueue(kPortGameplay, 0); // rewound: room again
    EventSys::Flush(0);
    EXPECT_EQ(mLog, (Log{"a:11"}));
}

// Handlers that destroy handlers of the pair being delivered. Every handler
// registered before the delivery and still registered when its turn comes is
// called once; the walk never reads a released list (the sanitizer build
// checks that).
TEST_F(Delivery, DestroyingHandlersDuringADelivery) {
    struct Case {
        const char* name;
        char actor;          // whose call does the destroying
        const char* victims; // destroyed in this order
        Log calls;
    } cases[] = {
        {"itself", 'b', "b", {"a:1", "b:1", "c:1", "d:1"}},
        {"the next", 'b', "c", {"a:1", "b:1", "d:1"}},
        {"an earlier one", 'c', "a", {"a:1", "b:1", "c:1", "d:1"}},
        {"itself and an earlier one", 'c', "ac", {"a:1", "b:1", "c:1", "d:1"}},
        {"all, last in the list", 'd', "abcd", {"a:1", "b:1", "c:1", "d:1"}},
        {"all from the first", 'a', "dcba", {"a:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mLog.clear();
        Listen(4);
        L(c.actor).mAction = [&](const MTestPing&) {
            for (const char* v = c.victims; *v; ++v) L(*v).Stop();
        };
        MTestPing(1).Send(kPortGameplay);
        EXPECT_EQ(mLog, c.calls);
        for (Listener& l : mListeners) l.Stop();
        mListeners.clear();
    }
}

TEST_F(Delivery, LastHandlerGoneMidDeliveryThenThePairIsMadeAgain) {
    Listen(2);
    Listener fresh("fresh", &mLog);
    L('a').mAction = [&](const MTestPing&) {
        L('a').Stop();
        L('b').Stop(); // the list is empty and out of the table now
        EXPECT_EQ(Verude::System::mObj->GetTable().Count(), 0u);
        fresh.Listen(kPortGameplay); // a new list for the same pair
    };
    MTestPing(1).Send(kPortGameplay);
    EXPECT_EQ(mLog, (Log{"a:1"}));
    mLog.clear();
    L('a').mAction = nullptr;
    MTestPing(2).Send(kPortGameplay);
    EXPECT_EQ(mLog, (Log{"fresh:2"}));
    fresh.Stop();
}

TEST_F(Delivery, NestedDeliveryOfTheSamePairReleasesTheListAfterTheOuterWalk) {
    Listen(3);
    L('a').mAction = [&](const MTestPing& m) {
        if (m.mValue == 1) MTestPing(2).Send(kPortGameplay); // nested, same pair
    };
    L('b').mAction = [&](const MTestPing& m) {
        if (m.mValue != 2) return;
        for (char v : {'a', 'b', 'c'}) L(v).Stop();
    };
    MTestPing(1).Send(kPortGameplay);
    EXPECT_EQ(mLog, (Log{"a:1", "a:2", "b:2"}));
    EXPECT_EQ(Handler::Count(), mHandlersBefore);
}

TEST_F(Delivery, QueuedMessagesFromHandlersRunInTheSameFlush) {
    Listen(1);
    L('a').mAction = [&](const MTestPing& m) {
        if (m.mValue < 3) MTestPing(m.mValue + 1).Enqueue(kPortGameplay, 0);
    };
    MTestPing(1).Enqueue(kPortGameplay, 0);
    EXPECT_EQ(EventSys::Flush(0), 3);
    EXPECT_EQ(mLog, (Log{"a:1", "a:2", "a:3"}));
}

} // namespace
