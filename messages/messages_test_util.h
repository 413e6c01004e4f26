// Test set-up of the message system: an event allocator over malloc (so the
// sanitizers see every block) that checks sizes and tags on release, and a
// fixture that starts the event system with the message system once.
#pragma once
#include "messages/handler.h"
#include "messages/message_system.h"
#include "sim/events/event.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace MessagesTest {

// Kinds of the tests (the registry knows none of them).
struct MTestPing : Verude::Message {
    static constexpr u32 kKind = 0x1234ABCD;
    explicit MTestPing(int value = 0) : Message(kKind, sizeof(MTestPing)), mValue(value) {}
    int mValue;
};
static_assert(sizeof(MTestPing) == 20);

struct MTestPong : Verude::Message {
    static constexpr u32 kKind = 0x0BADF00D;
    MTestPong() : Message(kKind, sizeof(MTestPong)) {}
};

// A listener that logs its name (and the ping's value) and then runs its action.
struct Listener {
    explicit Listener(std::string name, std::vector<std::string>* log) : mName(std::move(name)), mLog(log) {}
    void OnPing(const MTestPing& m) {
        mLog->push_back(mName + ":" + std::to_string(m.mValue));
        if (mAction) mAction(m);
    }
    void OnPong(const MTestPong&) {
        mLog->push_back(mName);
        if (mAction) mAction(MTestPing(-1));
    }
    Verude::HHANDLER Listen(EventSys::Hash32 port) {
        mHandle = Verude::Handler::Create<MTestPing, Listener, Listener>(this, &Listener::OnPing, port, 0);
        return mHandle;
    }
    void Stop() { Verude::Handler::Destroy(mHandle); }

    std::string mName;
    std::vector<std::string>* mLog;
    std::function<void(const MTestPing&)> mAction;
    Verude::HHANDLER mHandle = nullptr;
};

class MallocAllocator : public EventSys::IAllocator {
public:
    struct Block {
        u32 mSize;
        std::string mTag;
    };

    void* Alloc(u32 size, const char* name) override {
        if (mRefuse || size == 0) return nullptr;
        void* block = std::malloc(size);
        mLive[block] = Block{size, name != nullptr ? name : ""};
        return block;
    }
    void Free(void* block, u32 size, const char* name) override {
        if (block == nullptr) return;
        auto it = mLive.find(block);
        if (it == mLive.end()) {
            ADD_FAILURE() << "free of an unknown block (" << (name ? name : "") << ")";
            return;
        }
        EXPECT_EQ(it->second.mSize, size) << it->second.mTag;
        EXPECT_EQ(it->second.mTag, name != nullptr ? name : "");
        mLive.erase(it);
        std::free(block);
    }

    // Live blocks carrying `tag`.
    int LiveWith(const std::string& tag) const {
        int n = 0;
        for (const auto& [block, info] : mLive) n += info.mTag == tag;
        return n;
    }

    std::map<void*, Block> mLive;
    bool mRefuse = false;
};

inline MallocAllocator& Allocator() {
    static MallocAllocator sAllocator; // never destroyed before the system object's last use
    return sAllocator;
}

// Starts the queues (16,384 bytes each, queue 1 depending on queue 0) and the
// message system for each test; every test must leave no handler behind.
class MessageSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventSys::InitParameters p;
        p.mAllocator = QueueAllocator();
        p.mBufferSizes[0] = 16384;
        p.mBufferSizes[1] = 16384;
        p.mStartMessages = true;
        EventSys::Init(&p);
        EventSys::SetQueueDependancy(1, 0);
        ASSERT_NE(Verude::System::mObj, nullptr);
        mHandlersBefore = Verude::Handler::Count();
    }
    void TearDown() override {
        EventSys::Flush(1);
        EXPECT_EQ(Verude::Handler::Count(), mHandlersBefore) << "a test left handlers registered";
        EXPECT_EQ(Verude::System::mObj->GetTable().Count(), 0u);
        EXPECT_TRUE(Verude::System::mObj->GetPortKeyMap().empty());
    }

    // Where the queues' buffers come from; tests whose queued records keep
    // 4-byte addresses into the queue need memory below 4 GB.
    virtual EventSys::IAllocator* QueueAllocator() { return &Allocator(); }

    u32 mHandlersBefore = 0;
};

} // namespace MessagesTest
