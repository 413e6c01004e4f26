// Test set-up of the script runtime: a runtime whose buffers come from the
// pooled heap and whose compression-buffer requests are recorded, a fixture
// that starts it as the gameplay activity does (runtime, post office,
// bindery, built-in bindings, snapshot), and compiled scripts run in it.
#pragma once
#include "foundation/memory/heap.h"
#include "luavm/lauxlib.h"
#include "messages/messages_test_util.h"
#include "script/runtime/lua_bindery.h"
#include "script/runtime/lua_post_office.h"
#include "script/runtime/lua_runtime.h"
#include "script/runtime/script_gameplay_calls.h"
#include "tools/luac50/luac50.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ScriptTest {

class TestRuntime : public LuaRuntimeBase {
public:
    using LuaRuntimeBase::LuaRuntimeBase;
    void* AllocateMemoryPool(u32 size) override { return bMalloc(int(size), 0); }
    void* AllocateSnapshotCompressionBuffer(u32 size) override {
        mCompressionRequests.push_back(size);
        return mRefuseCompressionBuffer ? nullptr : LuaRuntimeBase::AllocateSnapshotCompressionBuffer(size);
    }

    std::vector<u32> mCompressionRequests;
    bool mRefuseCompressionBuffer = false;
};

// The script's error text, or "" when it ran.
inline std::string Run(lua_State* L, const std::string& source) {
    std::vector<uint8_t> chunk;
    std::string error;
    if (!Luac50Compile(source, "=test", chunk, error)) return "compile: " + error;
    if (luaL_loadbuffer(L, reinterpret_cast<const char*>(chunk.data()), chunk.size(), "test") != 0 ||
        lua_pcall(L, 0, 0, 0) != 0) {
        std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(no message)";
        lua_pop(L, 1);
        return text.empty() ? "(error)" : text;
    }
    return "";
}

// A runtime started as the game starts it, on the console's pool size, with
// the event and message systems running underneath.
class ScriptFixture : public MessagesTest::MessageSystemTest {
protected:
    static constexpr u32 kPoolSize = LuaRuntimeBase::kDefaultPoolSize;

    void SetUp() override {
        MessageSystemTest::SetUp();
        StartBeforeScripts();
        Script::gGameplayCalls = Script::GameplayCalls{};
        mRuntime = new TestRuntime(kPoolSize, LuaRuntimeBase::kDefaultResetMargin);
        LuaRuntimeBase::Start(mRuntime);
        LuaPostOffice::Init();
        LuaBindery::Init();
        BindForTest(State());
        LuaBindery::BindToGameCode(State());
        mRuntime->TakeResetSnapshot();
    }
    void TearDown() override {
        LuaBindery::Shutdown();
        LuaPostOffice::Shutdown();
        delete mRuntime;
        LuaRuntimeBase::mObj = nullptr;
        Script::gGameplayCalls = Script::GameplayCalls{};
        StopAfterScripts();
        MessageSystemTest::TearDown();
    }
    // Bindings a test adds before the snapshot.
    virtual void BindForTest(lua_State*) {}
    // Game objects that exist before the script state (the race status, the
    // event), made once the message system runs, as in the game: made before
    // it, their handlers would be registered only when an earlier test of the
    // process had started it. Stopped before the fixture checks that no
    // handler is left.
    virtual void StartBeforeScripts() {}
    virtual void StopAfterScripts() {}

    lua_State* State() const { return mRuntime->GetState(); }
    std::string Run(const std::string& source) { return ScriptTest::Run(State(), source); }
    // The global's type after a raw read (no on-demand lookup).
    int RawGlobalType(const char* name) {
        lua_pushstring(State(), name);
        lua_rawget(State(), LUA_GLOBALSINDEX);
        const int type = lua_type(State(), -1);
        lua_pop(State(), 1);
        return type;
    }
    float GlobalNumber(const char* name) {
        lua_getglobal(State(), name);
        const float n = lua_tonumber(State(), -1);
        lua_pop(State(), 1);
        return n;
    }

    TestRuntime* mRuntime = nullptr;
};

} // namespace ScriptTest
