// End to end inside one process: a compiled chunk run on the script runtime,
// started as gameplay starts it, posts a message by its class name, and the
// next flush of queue 0 hands its table to an activity registered with the
// post office. The gameplay vault's scripts take this path.
#include "script/runtime/message_bindings.h"
#include "script/runtime/script_test_support.h"

#include <string>

namespace {

class LowAllocator : public EventSys::IAllocator {
public:
    void* Alloc(u32 size, const char*) override { return size != 0 ? bMalloc(int(size), 0) : nullptr; }
    void Free(void* block, u32, const char*) override { if (block != nullptr) bFree(block); }
};
LowAllocator sLowAllocator;

std::vector<std::string> sNames;
char sActivity;

class ScriptMessages : public ScriptTest::ScriptFixture {
protected:
    EventSys::IAllocator* QueueAllocator() override { return &sLowAllocator; }
};

TEST_F(ScriptMessages, AScriptsPostReachesARegisteredActivityAtTheNextFlush) {
    sNames.clear();
    Script::gGameplayCalls.mHandleMessage = [](GActivity* a, LuaMessageDeliveryInfo* d) {
        EXPECT_EQ(a, reinterpret_cast<GActivity*>(&sActivity));
        d->BuildMessageTable();
        lua_pushstring(d->mState, "Name");
        lua_gettable(d->mState, -2);
        sNames.push_back(lua_tostring(d->mState, -1) ? lua_tostring(d->mState, -1) : "(nil)");
        lua_pop(d->mState, 1);
    };
    LuaPostOffice::fObj->RegisterHandler(MNotifyTimer::kKind, reinterpret_cast<GActivity*>(&sActivity));

    ASSERT_EQ(Run("function Lap() MNotifyTimer(\"Gameplay\", \"lap\") end Lap()"), "");
    EXPECT_TRUE(sNames.empty());
    EventSys::Flush(0);
    EXPECT_EQ(sNames, (std::vector<std::string>{"lap"}));
    EXPECT_EQ(RawGlobalType("MNotifyTimer"), LUA_TFUNCTION) << "the name is looked up once";
}

} // namespace
