// Scripted activities over a small gameplay vault: states entered through the
// event queue, handlers run from their chunks, deliveries sharing the message
// table, filters, and variables kept across heap resets and destruction.
#include "gameplay/gameplay_test_support.h"
#include "gameplay/manager/saved_gameplay_format.h"
#include "gameplay/objects/activities.h"
#include "gameplay/objects/lua_attributes.h"

#include "foundation/codec/compressed_block.h"
#include "luavm/lauxlib.h"
#include "luavm/lua.h"
#include "messages/message_kinds.h"
#include "messages/message_system.h"
#include "script/runtime/lua_bindery.h"
#include "script/runtime/lua_post_office.h"
#include "script/runtime/lua_runtime.h"
#include "script/runtime/script_gameplay_calls.h"
#include "sim/sim/sim_test_support.h"
#include "tools/luac50/luac50.h"

#include <cstdio>

namespace {

using namespace GameplayTest;
using Kind = kltools::GameplayAttributeDef::Kind;

// Uses EXPECT because ASSERT returns without a value and cannot be used in a function that returns
// one.
std::vector<uint8_t> Compile(const std::string& source) {
    std::vector<uint8_t> chunk;
    std::string error;
    EXPECT_TRUE(Luac50Compile(source, "=handler", chunk, error)) << error;
    return chunk;
}

// Must build the same name as GHandler::FunctionName. If the two differ, the chunk defines a
// global the handler never looks up, and its body silently does not run.
std::string FunctionOf(const char* handler) {
    char name[16];
    std::snprintf(name, sizeof name, "h_%08X", K(handler));
    return name;
}

// A handler: state, activity it was written for, message kind and Lua body.
GameplayCollectionSpec Handler(const char* name, const char* state, u32 activity, u32 kind, const std::string& body) {
    // The three keys are the ones activities.h defines for a handler's state, activity and message
    // kind. An empty body adds no bytecode at all, which gives a handler that Attach refuses.
    GameplayCollectionSpec h = Instance(name, Gameplay::kHandlerTemplateKey, TemplateBinding::Handler);
    h.mInts = {{"0x918C796E", int32_t(K(state))}, {"0x857FE432", int32_t(activity)}, {"0x9E8910EF", int32_t(kind)}};
    if (!body.empty()) h.mBlobs = {{"bytecode", Compile("function " + FunctionOf(name) + "(a, m, v) " + body + " end")}};
    return h;
}

// The answers FakeQuery gives, indexed by the number stored in the filter block; a test sets them
// before each delivery.
u32 sQueryResult[2];
bool FakeQuery(UCOM::IUnknown*, UCOM::IUnknown*, const void* parameters, unsigned, void* out) {
    // The parameters arrive with the 4-byte query id in front, so the number that Filter wrote at
    // block offset 12 is found here at offset 4.
    u32 which;
    std::memcpy(&which, static_cast<const u8*>(parameters) + 4, 4);
    const u32 r = which < 2 ? sQueryResult[which] : 0;
    std::memcpy(out, &r, 4);
    return true;
}
EventSys::Query::QueryFunction LookupFake(unsigned) { return &FakeQuery; }

// A filter block: copies nothing, asks FakeQuery for answer `which`.
std::vector<uint8_t> Filter(u32 which) {
    // Zero source, destination and count pass the bounds checks for a message of any size. The 16
    // bytes leave a query of 8: the id and one parameter.
    std::vector<uint8_t> b(16, 0);
    const u32 id = 0x1234u;
    std::memcpy(&b[8], &id, 4);
    std::memcpy(&b[12], &which, 4);
    return b;
}

// A handler whose chunk is exactly `bytes` long uncompressed, stored LZ-compressed.
GameplayCollectionSpec BigHandler(const char* name, size_t bytes) {
    // Belongs to act2 in s_next, a state no test puts act2 into, so this handler runs only where a
    // test attaches it by hand.
    GameplayCollectionSpec h = Handler(name, "s_next", K("act2"), Gameplay::kMStateEnter, "");
    std::string pad(bytes / 2, 'x');
    std::vector<uint8_t> chunk;
    // Compiles, measures and corrects the padding by the difference. If 2048 characters gave a
    // chunk of 2150 bytes, the next try would use 3994 and land on 4096, as long as the rest of
    // the chunk keeps its size.
    for (int i = 0; i < 8 && chunk.size() != bytes; ++i) {
        chunk = Compile("function " + FunctionOf(name) + "(a, m, v) big = '" + pad + "' end");
        pad.resize(pad.size() + bytes - chunk.size());
    }
    EXPECT_EQ(chunk.size(), bytes);
    std::vector<uint8_t> packed(LZGetMaxCompressedSize(unsigned(chunk.size())));
    // The buffer starts at the largest size compression may need and is then cut to the length
    // LZCompress returns, so the blob has no tail of unused bytes.
    packed.resize(LZCompress(chunk.data(), unsigned(chunk.size()), packed.data()));
    h.mBlobs = {{"bytecode", packed}};
    return h;
}

class ActivityTest : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        SimTest::StartEvents();
        Verude::Init();
        // InstallScriptCalls leaves filled slots alone, so the table is emptied first to get this
        // test's calls.
        Script::gGameplayCalls = Script::GameplayCalls{};
        GActivity::InstallScriptCalls();
        LuaRuntime::Init(2 * LuaRuntimeBase::kDefaultPoolSize, 2 * LuaRuntimeBase::kDefaultResetMargin);
        LuaPostOffice::Init();
        LuaBindery::Init();
        LuaBindery::BindToGameCode(L());
        LuaAttributes::BindAccessors(L());
        // Taken after the bindings are in place and before any handler has run: a later ResetHeap
        // drops what the handlers defined, yet scripts can still use the bound calls.
        LuaRuntimeBase::mObj->TakeResetSnapshot();

        kltools::GameplayVaultSpec core;
        core.mName = "gpcore";
        core.mWithDatabase = core.mWithClass = true;
        core.mExtraDefinitions = {{"0xE4542E9B", Kind::Byte},  {"0xA0697302", Kind::Int}, {"0x918C796E", Kind::Int},
                                  {"0x857FE432", Kind::Int},   {"0x9E8910EF", Kind::Int}, {"0x0D038CFA", Kind::Byte},
                                  {"FilterBlocks", Kind::BlobArray}, {"bytecode", Kind::Blob},
                                  {"Speed", Kind::Float}, {"Names", Kind::TextArray}, {"Targets", Kind::ReferenceArray},
                                  {"Blobby", Kind::Blob}, {"Keys", Kind::StringKeyArray}};
        core.mCollections = kltools::GameplayTemplateSpecs();
        // The template that the states and most handlers name. act, act2 and keep derive from it
        // and so share the same machine, each with its own variables.
        GameplayCollectionSpec act_t = Instance("act_t", Gameplay::kActivityTemplateKey, TemplateBinding::None);
        act_t.mIsTemplate = true;
        GameplayCollectionSpec act = Instance("act", K("act_t"), TemplateBinding::Activity);
        GameplayCollectionSpec act2 = Instance("act2", K("act_t"), TemplateBinding::Activity);
        GameplayCollectionSpec keep = Instance("keep", K("act_t"), TemplateBinding::Activity);
        // Sets the persistent byte, so keep alone saves its variables when it is destroyed.
        keep.mBytes = {{"0xE4542E9B", 1}};
        act.mFloats = {{"Speed", 2.5f}};
        act.mTextArrays = {{"Names", {"one", "two", "three"}}};
        // The second target names no instance, so a script reading it gets nil.
        act.mReferences = {{"Targets", {K("act2"), 0x1234u}, true}};
        act.mBlobs = {{"Blobby", {1, 2, 3}}};
        act.mStringKeyArrays = {{"Keys", {"alpha", ""}}};
        core.mCollections.insert(core.mCollections.end(), {act_t, act, act2, keep});
        for (const char* s : {"initial", "next", "done"}) {
            GameplayCollectionSpec st = Instance((std::string("s_") + s).c_str(), Gameplay::kStateTemplateKey,
                                                 TemplateBinding::State);
            // GetStateByName, the "done" test and the saved state hash go by this short name, not
            // by the collection name.
            st.mShortName = s;
            st.mInts = {{"0xA0697302", int32_t(K("act_t"))}};
            core.mCollections.push_back(st);
        }
        const u32 enter = Gameplay::kMStateEnter, exit = Gameplay::kMStateExit;
        const u32 entering = stringhash32("MEnteringGameplay");
        // Counts in the activity's variables and logs in a global. A heap reset loses the log but
        // not the count, which lets a test tell the two apart.
        core.mCollections.push_back(Handler("h_enter", "s_initial", K("act_t"), enter,
                                            "v.enters = (v.enters or 0) + 1; log = (log or '') .. 'enter;'"));
        core.mCollections.push_back(Handler("h_exit", "s_initial", K("act_t"), exit, "log = (log or '') .. 'exit;'"));
        core.mCollections.push_back(Handler("h_next", "s_next", K("act_t"), enter, "log = (log or '') .. 'next;'"));
        // Every activity: records what it was handed, fails for act2 after recording.
        core.mCollections.push_back(Handler("h_msg", "s_initial", K("act_t"), entering,
                                            "n = (n or 0) + 1; if n == 1 then ba, ma, va = a, m, v "
                                            "else bb, mb, vb = a, m, v end; v.count = (v.count or 0) + 1; "
                                            "if n == 2 then error('boom') end"));
        // Sits among the handlers for the same message to show that one without a function does
        // not stop the delivery.
        core.mCollections.push_back(Handler("h_none", "s_initial", K("act_t"), entering, "")); // no chunk
        GameplayCollectionSpec after = Handler("h_after", "s_initial", K("act_t"), entering, "after = (after or 0) + 1");
        core.mCollections.push_back(after);
        // Names act itself rather than the template, so act2 and keep do not take it up.
        GameplayCollectionSpec filtered = Handler("h_filtered", "s_next", K("act"), entering, "passed = (passed or 0) + 1");
        filtered.mBlobArrays = {{"FilterBlocks", {Filter(0), Filter(1)}}};
        filtered.mBytes = {{"0x0D038CFA", 1}};
        core.mCollections.push_back(filtered);
        // The same two filters without the every-filter byte, so one passing filter is enough.
        GameplayCollectionSpec any = Handler("h_any", "s_next", K("act"), entering, "anyp = (anyp or 0) + 1");
        any.mBlobArrays = {{"FilterBlocks", {Filter(0), Filter(1)}}};
        core.mCollections.push_back(any);
        core.mCollections.push_back(BigHandler("h_4096", 4096));
        core.mCollections.push_back(BigHandler("h_4097", 4097));
        Load({kltools::BuildGameplayVault(core)}, {"gpcore"});
        // Comes before the objects are created, because each activity's constructor asks the
        // manager for its saved block.
        mManager.AllocateObjectStateStorage();
        ASSERT_TRUE(Vault(0).CreateGameplayObjects());
        mManager.ConnectRuntimeInstances();
        GHandler::sLookupQuery = &LookupFake;
        LuaAttributes::Init(); // the type table of the loaded database
    }
    void TearDown() override {
        // Objects go while the script runtime and the post office still exist: their destructors
        // save variables, unregister handlers and remove functions from the Lua state.
        for (auto& s : mVaults) s->mVault.DestroyGameplayObjects();
        // A change still queued here names objects that are already gone, so it can no longer
        // enter a state.
        EventSys::ClearQueues(-1);
        LuaAttributes::Shutdown();
        LuaBindery::Shutdown();
        LuaPostOffice::Shutdown();
        LuaRuntime::Shutdown();
        Script::gGameplayCalls = Script::GameplayCalls{};
        // The lookup is a static shared by all handlers; left in place, the fake would answer
        // filters in later tests.
        GHandler::sLookupQuery = &EventSys::Query::LookupQueryFunc;
        Fixture::TearDown();
    }
    static lua_State* L() { return LuaRuntimeBase::mObj->GetState(); }
    static GActivity* A(const char* name) { return GRuntimeInstance::FindObject<GActivity>(K(name)); }
    static GState* S(const char* name) { return GRuntimeInstance::FindObject<GState>(K(name)); }
    // Gives the global as text, so a count of 2 reads "2". A global that is missing, or is neither
    // string nor number, reads as an empty string.
    static std::string Global(const char* name) {
        lua_pushstring(L(), name);
        lua_rawget(L(), LUA_GLOBALSINDEX);
        std::string s = lua_isstring(L(), -1) ? lua_tostring(L(), -1) : "";
        lua_pop(L(), 1);
        return s;
    }
    static void Deliver() { MEnteringGameplay().Send(Verude::kPortGameplay); }
};

TEST_F(ActivityTest, RunEntersInitialThroughTheQueueAndResumesWithoutEntering) {
    GActivity* a = A("act");
    ASSERT_NE(a, nullptr);
    a->Run();
    EXPECT_EQ(a->GetCurrentState(), nullptr) << "the change waits for its event";
    EventSys::Flush(0);
    EXPECT_EQ(a->GetCurrentState(), S("s_initial"));
    EXPECT_EQ(Global("log"), "enter;");
    // Called directly, so it takes effect at once without a flush.
    a->EnterState(S("s_initial"));
    EXPECT_EQ(Global("log"), "enter;") << "the current state again: no exit, no enter";
    a->Suspend();
    EXPECT_EQ(a->GetRegisteredState(), nullptr);
    a->Run();
    EXPECT_EQ(a->GetRegisteredState(), S("s_initial"));
    EventSys::Flush(0);
    EXPECT_EQ(Global("log"), "enter;") << "resuming registers again without MStateEnter";
    // The exit handler belongs to s_initial and runs before s_next is entered, hence "exit;" ahead
    // of "next;".
    a->EnterState(S("s_next"));
    EXPECT_EQ(Global("log"), "enter;exit;next;");
}

// A race started over: whatever state it was in and whatever its script
// counted, it enters the state asked for (an unknown name: "initial") with
// none of the old run's variables.
TEST_F(ActivityTest, RestartInStartsOverInTheNamedStateWithTheOldVariablesDropped) {
    GActivity* a = A("act");
    const struct {
        const char* mName;
        const char* mState;
        double mEnters; // what the initial state's entry counted in this run
    } cases[] = {{"initial", "s_initial", 1.0}, {"next", "s_next", 0.0}, {"no such state", "s_initial", 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        // Clears what the previous case left, so that Run enters "initial" again and counts from
        // nothing.
        a->Reset();
        a->Run();
        EventSys::Flush(0);
        // Moves away from "initial" first, so the first and last cases show a real entry rather
        // than a state that never changed.
        a->EnterState(S("s_next"));
        ASSERT_TRUE(a->RestartIn(c.mName));
        EXPECT_EQ(a->GetCurrentState(), nullptr) << "the old state is gone at once, the new one waits for its event";
        EventSys::Flush(0);
        EXPECT_TRUE(a->IsRunning());
        EXPECT_EQ(a->GetCurrentState(), S(c.mState));
        EXPECT_EQ(a->GetRegisteredState(), S(c.mState));
        a->PushActivityVars(L());
        lua_pushstring(L(), "enters");
        lua_gettable(L(), -2);
        // The first run had counted 1 as well, so keeping the old variables would give 2 here. In
        // s_next nothing sets the field, and lua_tonumber turns its nil into 0.
        EXPECT_EQ(lua_tonumber(L(), -1), c.mEnters);
        lua_settop(L(), 0);
    }
}

TEST_F(ActivityTest, OneMessageTwoActivitiesOwnBoxesAndVariablesSharedTable) {
    A("act")->Run();
    A("act2")->Run();
    EventSys::Flush(0);
    // The height is compared after the delivery: the message table, the boxes and the variables
    // must all be off the stack again, even though one handler failed.
    const int height = lua_gettop(L());
    Deliver();
    EXPECT_EQ(lua_gettop(L()), height);
    lua_State* s = L();
    // Pushed in this order, ba is at -6 and vb at -1, so each pair compared below lies side by
    // side.
    for (const char* g : {"ba", "bb", "ma", "mb", "va", "vb"}) lua_getglobal(s, g);
    EXPECT_FALSE(lua_rawequal(s, -6, -5)) << "each activity its own box";
    EXPECT_TRUE(lua_istable(s, -4));
    EXPECT_TRUE(lua_rawequal(s, -4, -3)) << "one message table for both";
    EXPECT_FALSE(lua_rawequal(s, -2, -1)) << "each its own variables";
    lua_settop(s, height);
    EXPECT_EQ(Global("after"), "2") << "the error of the second run was logged and delivery went on";
}

TEST_F(ActivityTest, FiltersEveryOrAny) {
    GActivity* a = A("act");
    a->Run();
    EventSys::Flush(0);
    a->EnterState(S("s_next"));
    const struct {
        u32 first, second;
        const char* every;
        const char* any;
    } cases[] = {{1, 1, "1", "1"}, {1, 0, "1", "2"}, {0, 0, "1", "2"}, {0, 1, "1", "3"}};
    // The counters carry over from case to case. Answers 1 and 0 leave "passed" at 1 but raise
    // "anyp" to 2; 0 and 0 change neither; 0 and 1 raise "anyp" to 3.
    for (const auto& c : cases) {
        sQueryResult[0] = c.first, sQueryResult[1] = c.second;
        Deliver();
        EXPECT_EQ(Global("passed"), c.every) << c.first << c.second;
        EXPECT_EQ(Global("anyp"), c.any) << c.first << c.second;
    }
}

TEST_F(ActivityTest, VariablesSurviveResetsAndPersistentOnesDestruction) {
    GActivity* a = A("act");
    a->Run();
    EventSys::Flush(0);
    // Saves the variables of act to its block and clears them, which is why they count as not
    // loaded until the next state change reads them back.
    LuaRuntimeBase::mObj->ResetHeap();
    EXPECT_FALSE(a->AreVarsLoaded());
    a->EnterState(S("s_next"));
    // The second entry into s_initial raises enters from the restored 1 to 2; without the saved
    // block it would be 1.
    a->EnterState(S("s_initial"));
    EXPECT_EQ(Global("log"), "exit;next;enter;") << "globals went with the reset, chunks ran again";
    a->PushActivityVars(L());
    lua_pushstring(L(), "enters");
    lua_gettable(L(), -2);
    EXPECT_EQ(lua_tonumber(L(), -1), 2.0f) << "kept through the reset";
    lua_pop(L(), 2);

    // A persistent activity keeps its variables past its own end.
    GActivity* k = A("keep");
    k->Run();
    EventSys::Flush(0);
    // The destructor writes the block while the activity is still running, so the running flag is
    // expected below. The pointer k is dead from here until it is looked up again.
    Vault(0).DestroyGameplayObjects();
    const u8* block = static_cast<const u8*>(mManager.GetObjectStateBlock(K("keep")));
    ASSERT_NE(block, nullptr);
    const u32 hash = stringhash32("initial");
    EXPECT_EQ(block[0], u8(hash >> 24));
    EXPECT_EQ(block[3], u8(hash));
    EXPECT_EQ(block[5], GActivity::kVarFlagRunning);
    ASSERT_TRUE(Vault(0).CreateGameplayObjects());
    mManager.ConnectRuntimeInstances();
    k = A("keep");
    // The constructor found the state by its hash. The count of 1 below confirms that no enter
    // handler ran on the way.
    EXPECT_EQ(k->GetCurrentState(), S("s_initial")) << "restored without messages";
    k->PushActivityVars(L());
    lua_pushstring(L(), "enters");
    lua_gettable(L(), -2);
    EXPECT_EQ(lua_tonumber(L(), -1), 1.0f);
    lua_settop(L(), 0);

    // A finished activity saves its state and no variables.
    k->EnterState(S("s_done"));
    // Saving again may replace the block, so the pointer is fetched anew before it is read.
    k->SerializeVars(false);
    block = static_cast<const u8*>(mManager.GetObjectStateBlock(K("keep")));
    EXPECT_EQ(mManager.GetObjectStateBlockSize(K("keep")), 8u);
    EXPECT_EQ(block[5] & GActivity::kVarFlagDone, GActivity::kVarFlagDone);
    EXPECT_EQ(block[6] | block[7], 0);
}

TEST_F(ActivityTest, ChunksUpToAPageDecompressOnTheStack) {
    // One byte on either side of kStackChunkBytes: 4096 must still use the stack (1), 4097 the
    // heap (2).
    for (auto [name, where] : {std::pair{"h_4096", 1}, std::pair{"h_4097", 2}}) {
        GHandler* h = GRuntimeInstance::FindObject<GHandler>(K(name));
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(h->Attach(L())) << name;
        EXPECT_EQ(GHandler::sLastChunkBuffer, where) << name;
        // Attach succeeded, so the function existed until now; a nil global afterwards can only
        // come from Detach.
        h->Detach(L());
        lua_getglobal(L(), FunctionOf(name).c_str());
        EXPECT_TRUE(lua_isnil(L(), -1)) << "detaching takes the function away";
        lua_pop(L(), 1);
    }
}

TEST_F(ActivityTest, ScriptsReadAttributesArraysAndConnections) {
    // Two boxes are pushed for the same instance so the script can check that they compare equal,
    // and one for act2 that must differ.
    LuaAttributes::PushInstance(L(), A("act"));
    lua_setglobal(L(), "box");
    LuaAttributes::PushInstance(L(), A("act"));
    lua_setglobal(L(), "same");
    LuaAttributes::PushInstance(L(), A("act2"));
    lua_setglobal(L(), "other");
    // The local function s turns nil and booleans into text, since Lua cannot join those with
    // "..".
    const std::vector<uint8_t> chunk = Compile(
        "local v = box.Names; r = ''; "
        "local function s(x) if x == nil then return 'nil' elseif x == true then return 'true' elseif x == false then return 'false' "
        "else return x end end; "
        "r = r .. s(box.Speed) .. ',' .. s(v.Count) .. ',' .. s(v[1]) .. ',' .. s(v[0]) .. ',' .. s(v[-3]) .. ','"
        " .. s(v[4]) .. ',' .. s(v[2.7]) .. ',' .. s(v['3']) .. ',' .. s(box.Nothing) .. ',' .. s(box.Blobby); "
        "box.Speed = 5; r = r .. ',' .. s(box.Speed) .. ',' .. s(box.Targets[1] == other) .. ',' .. s(box.Targets[2])"
        " .. ',' .. s(box == same) .. ',' .. s(box == other) .. ',' .. s(box.Names == same.Names)"
        " .. ',[' .. s(box.Keys[1]) .. '|' .. s(box.Keys[2]) .. '|' .. s(box.Keys[3]) .. ']'");
    ASSERT_EQ(luaL_loadbuffer(L(), reinterpret_cast<const char*>(chunk.data()), chunk.size(), "test"), 0);
    ASSERT_EQ(lua_pcall(L(), 0, 0, 0), 0) << lua_tostring(L(), -1);
    // Indexes 0, -3 and 4 give nil, 2.7 is cut to 2 and '3' counts as 3. Speed still reads 2.5
    // after the script assigns 5, so the assignment does not reach the attribute. A blob reads as
    // nil, like a missing attribute.
    EXPECT_EQ(Global("r"), "2.5,3,one,nil,nil,nil,two,three,nil,nil,2.5,true,nil,true,false,true,[alpha||]");
}

} // namespace

namespace {

// The saved record takes a running persistent activity's variables as they
// are now, keeps them loaded, and a later session's activity resumes from them.
TEST_F(ActivityTest, TheSavedRecordCarriesAPersistentActivitysCurrentVariables) {
    GActivity* k = A("keep");
    k->Run();
    EventSys::Flush(0); // enters = 1
    std::vector<u8> record(SavedGameplay::kRecordSize);
    // Taken while the activity runs, with its variables still in the Lua heap, so saving has to
    // collect them first.
    ASSERT_TRUE(mManager.SerializeGameplayData(record.data(), unsigned(record.size())));
    EXPECT_TRUE(k->AreVarsLoaded()) << "saved without clearing";
    EXPECT_EQ(CareerBytes::GetU32(record.data() + SavedGameplay::kNumBlocksAt), 1u) << "only the persistent one";
    EXPECT_EQ(CareerBytes::GetU32(record.data() + 128), K("keep"));

    Vault(0).DestroyGameplayObjects();
    // Destroying keep has just written its block again. Dropping that leaves the record as the one
    // source the variables can come back from.
    mManager.ResetAllGameplayData();
    ASSERT_EQ(mManager.GetObjectStateBlock(K("keep")), nullptr);
    // Must come before the objects are created: the new activity reads its block in the
    // constructor.
    ASSERT_TRUE(mManager.DeserializeGameplayData(record.data(), unsigned(record.size())))
        << GManager::GetSavedGameplayFault();
    ASSERT_TRUE(Vault(0).CreateGameplayObjects());
    mManager.ConnectRuntimeInstances();
    k = A("keep");
    EXPECT_EQ(k->GetCurrentState(), S("s_initial"));
    k->PushActivityVars(L());
    lua_pushstring(L(), "enters");
    lua_gettable(L(), -2);
    EXPECT_EQ(lua_tonumber(L(), -1), 1.0f);
    lua_settop(L(), 0);
}

} // namespace
