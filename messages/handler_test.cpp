// Handlers: handles, the record a registration keeps, counting, removal,
// list growth, id filters, the member form through a base class, memory
// and its tags, a full port table and the listing.
#include "messages/handler.h"

#include "messages/message_kinds.h"
#include "messages/messages_test_util.h"

#include "foundation/base/bprintf.h"
#include "platform/os_report.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using MessagesTest::Listener;
using MessagesTest::MTestPing;
using Verude::Handler;
using Verude::HandleNumber;
using Verude::HHANDLER;
using Verude::kPortGameplay;
using Verude::System;
typedef std::vector<std::string> Log;

namespace {

class Handlers : public MessagesTest::MessageSystemTest {};

// Shared by the tests of this file, so each test that reads it clears it first.
std::vector<int> sHubCalls;
void OnHub(const MHubLeaderChanged& m) { sHubCalls.push_back(int(m.GetSize())); }

TEST_F(Handlers, HandlesCountUpFromTheCounterAndAreNeverReused) {
    Log log;
    Listener a("a", &log), b("b", &log);
    // Read instead of assumed to be 1, since the counter is static and earlier tests in the same
    // process advance it.
    const u32 next = Handler::mKeyNext;
    EXPECT_GE(next, 1u);
    EXPECT_EQ(HandleNumber(a.Listen(kPortGameplay)), next);
    a.Stop();
    // Stopping a does not give its number back: if next is 5, a had 5, b gets 6 and the counter
    // ends at 7.
    EXPECT_EQ(HandleNumber(b.Listen(kPortGameplay)), next + 1);
    EXPECT_EQ(Handler::mKeyNext, next + 2);
    b.Stop();
}

TEST_F(Handlers, CreateKeepsTheRecordAndDestroyRemovesThePair) {
    const u32 count = Handler::Count();
    HHANDLER h = Handler::Create<MHubLeaderChanged>(&OnHub, kPortGameplay, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Handler::Count(), count + 1);
    // Built from port and kind just as _AddToPort builds it, so it finds the list that Create
    // made.
    const u64 key = System::CreateKey(kPortGameplay, EventSys::Hash32(0xFE0718B6u));
    Verude::PortMessage* list = System::mObj->FindPortMessage(key);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count(), 1u);
    const Handler& record = (*list)[0];
    EXPECT_EQ(record.GetKind(), 0xFE0718B6u);
    EXPECT_EQ(record.GetHandle(), h);
    EXPECT_EQ(record.GetFilterID(), 0u);
    EXPECT_FALSE(record.GetAcceptAll()); // the filter is on from creation
    // The first registration already makes room for eight records.
    EXPECT_EQ(list->Room(), 8u);
    const System::PortKeyMap& map = System::mObj->GetPortKeyMap();
    ASSERT_EQ(map.count(h), 1u);
    EXPECT_EQ(map.at(h).mKey, key);
    EXPECT_EQ(map.at(h).mList, list);

    sHubCalls.clear();
    MHubLeaderChanged().Send(kPortGameplay);
    EXPECT_EQ(sHubCalls, std::vector<int>{16});

    Handler::Destroy(h);
    EXPECT_EQ(Handler::Count(), count);
    // The only handler is gone, so the pair left the table and its list was released. From here
    // on, list and record dangle and must not be read.
    EXPECT_EQ(System::mObj->FindPortMessage(key), nullptr);
    MHubLeaderChanged().Send(kPortGameplay);
    EXPECT_EQ(sHubCalls.size(), 1u); // reaches nobody now

    // The handle is no longer in the map, so Destroy and SetIDFilter return at the lookup; null
    // returns even earlier.
    Handler::Destroy(h); // twice, and null: nothing
    Handler::Destroy(nullptr);
    Handler::SetIDFilter(h, false);
    EXPECT_EQ(Handler::Count(), count);
}

TEST_F(Handlers, RemovingTheMiddleKeepsTheOrderOfTheRest) {
    Log log;
    // Growing a deque at its end does not move its elements, so registered listeners keep their
    // addresses. A vector would move them when it reallocates.
    std::deque<Listener> l;
    for (const char* n : {"a", "b", "c"}) l.emplace_back(n, &log).Listen(kPortGameplay);
    l[1].Stop();
    MTestPing(1).Send(kPortGameplay);
    EXPECT_EQ(log, (Log{"a:1", "c:1"}));
    l[0].Stop();
    l[2].Stop();
}

TEST_F(Handlers, NinthRegistrationDoublesTheRoom) {
    Log log, expect;
    std::deque<Listener> l;
    for (int i = 0; i < 9; ++i) {
        l.emplace_back(std::to_string(i), &log).Listen(kPortGameplay);
        expect.push_back(std::to_string(i) + ":3");
    }
    const Verude::PortMessage* list =
        System::mObj->FindPortMessage(System::CreateKey(kPortGameplay, EventSys::Hash32(MTestPing::kKind)));
    ASSERT_NE(list, nullptr);
    // Eight records fill the first array; the ninth takes the room from 8 to 16, and the send
    // below shows that order and contents survived the move.
    EXPECT_EQ(list->Room(), 16u);
    MTestPing(3).Send(kPortGameplay);
    EXPECT_EQ(log, expect);
    for (Listener& x : l) x.Stop();
}

// The member function of a base class that is not the object's first base,
// so calling it needs the object's address adjusted.
struct Padding {
    virtual ~Padding() = default;
    int mPad[5] = {};
};
struct AdapterBase {
    void OnPing(const MTestPing& m) { mSeen.push_back(m.mValue); }
    std::vector<int> mSeen;
};
// Padding comes first and is not empty, so the AdapterBase part lies at a non-zero offset.
// MemberHandler stores an Adapter pointer, and its call through the member pointer adds that
// offset; without it OnPing would write into the wrong bytes.
struct Adapter : Padding, AdapterBase {};

TEST_F(Handlers, MemberOfABaseClassIsCalledOnTheObject) {
    Adapter adapter;
    HHANDLER h = Handler::Create<MTestPing, Adapter, AdapterBase>(&adapter, &AdapterBase::OnPing, kPortGameplay, 0);
    MTestPing(6).Send(kPortGameplay);
    EXPECT_EQ(adapter.mSeen, std::vector<int>{6});
    Handler::Destroy(h);
}

TEST_F(Handlers, IdFilterSwitchesOffAndOn) {
    Log log;
    Listener a("a", &log);
    a.Listen(kPortGameplay);
    // Sends one ping with id 0 and one with id 7, each carrying its id as its value, so the log
    // shows which ids got through.
    auto sendBoth = [&] {
        log.clear();
        for (u32 id : {0u, 7u}) {
            MTestPing m{static_cast<int>(id)};
            m.SetID(id);
            m.Send(kPortGameplay);
        }
        return log;
    };
    EXPECT_EQ(sendBoth(), (Log{"a:0"}));
    Handler::SetIDFilter(a.mHandle, false);
    EXPECT_EQ(sendBoth(), (Log{"a:0", "a:7"}));
    Handler::SetIDFilter(a.mHandle, true);
    EXPECT_EQ(sendBoth(), (Log{"a:0"}));
    Handler::SetIDFilter(nullptr, false); // nothing
    a.Stop();
}

TEST_F(Handlers, MemoryComesFromTheEventAllocatorUnderItsTags) {
    MessagesTest::MallocAllocator& memory = MessagesTest::Allocator();
    EXPECT_EQ(memory.LiveWith("Verude::System"), 1);
    EXPECT_EQ(memory.LiveWith("Verude::System::TablePolicy"), 1);
    // Taken as a baseline, as the fixture may already hold blocks under these tags.
    const int lists = memory.LiveWith("Verude::PortMessage");
    const int stl = memory.LiveWith("EventSequencer::stl");
    Log log;
    Listener a("a", &log), b("b", &log);
    a.Listen(kPortGameplay);
    EXPECT_EQ(memory.LiveWith("Verude::PortMessage"), lists + 1);
    EXPECT_EQ(memory.LiveWith("EventSequencer::stl"), stl + 2); // the list's array, a handle-map node
    b.Listen(kPortGameplay);
    // The second handler joins the existing pair, so no new list is made. Its record fits in the
    // array's room for eight, leaving one more map node: an array and two nodes make three.
    EXPECT_EQ(memory.LiveWith("Verude::PortMessage"), lists + 1);
    EXPECT_EQ(memory.LiveWith("EventSequencer::stl"), stl + 3);
    a.Stop();
    b.Stop();
    EXPECT_EQ(memory.LiveWith("Verude::PortMessage"), lists);
    EXPECT_EQ(memory.LiveWith("EventSequencer::stl"), stl);
}

TEST_F(Handlers, FullPortTableRefusesANewPair) {
    // Distinct ports until the table (grown only to keep chains short) is full.
    std::vector<HHANDLER> handles;
    const u32 count = Handler::Count();
    HHANDLER refused = nullptr;
    // The bound only ends the loop if the table never refuses; the assertion on refused then
    // reports it.
    for (u32 port = 1; port < 2000; ++port) {
        HHANDLER h = Handler::Create<MHubLeaderChanged>(&OnHub, EventSys::Hash32(port), 0);
        if (h == nullptr) {
            // Create returned null, but the record had already taken a number, so the refused
            // handle is the one just below the counter.
            refused = Verude::HandleFromNumber(Handler::mKeyNext - 1);
            break;
        }
        handles.push_back(h);
    }
    const System::PortTable& table = System::mObj->GetTable();
    ASSERT_NE(refused, nullptr) << "the table never filled";
    EXPECT_EQ(table.Count(), table.Capacity());
    EXPECT_EQ(Handler::Count(), count + handles.size());
    // _AddToPort returned before writing its map entry, so the refused handle leaves no trace
    // there.
    EXPECT_EQ(System::mObj->GetPortKeyMap().count(refused), 0u);
    // An existing pair still takes handlers.
    HHANDLER extra = Handler::Create<MHubLeaderChanged>(&OnHub, EventSys::Hash32(1u), 0);
    EXPECT_NE(extra, nullptr);
    sHubCalls.clear();
    MHubLeaderChanged().Send(EventSys::Hash32(1u));
    // Port 1 was the first pair made in the loop. Its list is found without adding to the table,
    // so both that first handler and the extra one are called.
    EXPECT_EQ(sHubCalls.size(), 2u);
    Handler::Destroy(extra);
    for (HHANDLER h : handles) Handler::Destroy(h);
}

std::string sReported;
// Appends, so a listing reported in several pieces still ends up as one text.
void Capture(const char* text) { sReported += text; }

TEST_F(Handlers, PrintListsPairsAndHandlers) {
    HHANDLER h = Handler::Create<MHubLeaderChanged>(&OnHub, kPortGameplay, 0);
    // With the filter off, the handler's line must end in "any id".
    Handler::SetIDFilter(h, false);
    const bool oldEnable = EnableReleasePrintf;
    EnableReleasePrintf = true;
    PlatformReportSink oldSink = PlatformSetReportSink(Capture);
    sReported.clear();
    Handler::Print();
    // The sink and the print switch are global, so both are put back before the checks.
    PlatformSetReportSink(oldSink);
    EnableReleasePrintf = oldEnable;
    const std::string handle = std::to_string(HandleNumber(h));
    // Searches for the text instead of comparing the whole report, so other listed pairs do not
    // matter. The handle number depends on what ran before, so it is taken from h.
    EXPECT_NE(sReported.find("Verude pair 0xaea8513e02d1cf7d: 1 handler(s)\n"
                             "  MHubLeaderChanged (0xfe0718b6) handle " + handle + " id 0 any id\n"),
              std::string::npos)
        << sReported;
    Handler::Destroy(h);
}

} // namespace
