// Scripts and the message system both ways: posting every shape of argument
// by a kind's class name, the tables scripts receive, the key table's search
// and the handlers the post office owns.
#include "script/runtime/message_bindings.h"
#include "script/runtime/script_test_support.h"
#include "sim/iface/simable.h"

#include <cstring>
#include <map>

namespace ScriptTest {
namespace {

// Queue buffers below 4 GB, as the game's allocator gives them: queued
// messages hold 4-byte addresses of the texts copied into their entries.
class LowAllocator : public EventSys::IAllocator {
public:
    void* Alloc(u32 size, const char*) override { return size != 0 ? bMalloc(int(size), 0) : nullptr; }
    void Free(void* block, u32, const char*) override { if (block != nullptr) bFree(block); }
};
LowAllocator sLowAllocator;

class BindingSimable : public UCOM::Object, public ISimable {
public:
    BindingSimable() : UCOM::Object(1), ISimable(this) {}
    const UMath::Vector3& GetPosition() const override { return UMath::Vector3::kZero; }
    IRigidBody* GetRigidBody() override { return nullptr; }
    void GetLinearVelocity(UMath::Vector3& v) const override { v = UMath::Vector3::kZero; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = UMath::Vector3::kZero; }
    bool IsRigidBodySimple() const override { return false; }
    void Kill() override {}
    u32 Key() { return UTL::HandleToKey(GetInstanceHandle()); }
};

GRuntimeInstance* const kBindingInstance = reinterpret_cast<GRuntimeInstance*>(0x5000);
constexpr u32 kBindingInstanceKey = 0xC0FFEE01;
bool sInstanceLive = true;

// One value of a received table, as the test reads it.
struct Seen {
    int mType = LUA_TNIL;
    float mNumber = 0;
    std::string mText;
    bool mFlag = false;
    std::string mMetatable; // of a userdata: the registered name it matches, if one of ours
    std::vector<u8> mBytes;  // of a userdata
};

// What one activity was handed: the message's bytes and its table.
struct Received {
    u32 mKind = 0;
    std::vector<u8> mBytes;
    const Verude::Message* mMessage = nullptr; // its address only: gone after the delivery
    std::map<std::string, Seen> mTable;
    const char* mTextAddress = nullptr; // of MNotifyTimer's Name
};
std::vector<Received> sBindingsReceived;

std::string MetatableOf(lua_State* L, int idx) {
    static const char* const kNames[] = {Script::kSimableMetatable, Script::kRuntimeInstanceMetatable,
                                         Script::kWrapperMetatable, Script::kSpeechEventMetatable,
                                         Script::kCarStateMetatable};
    for (const char* name : kNames) {
        u32 word;
        if (Script::ReadBoxWord(L, idx, name, &word)) return name;
    }
    return "";
}

void ReceiveBinding(GActivity*, LuaMessageDeliveryInfo* d) {
    Received r;
    r.mKind = d->mKind;
    r.mMessage = d->mMessage;
    const u8* bytes = reinterpret_cast<const u8*>(d->mMessage);
    r.mBytes.assign(bytes, bytes + d->mMessage->GetSize());
    if (d->mKind == MNotifyTimer::kKind) r.mTextAddress = static_cast<const MNotifyTimer*>(d->mMessage)->GetName();
    d->BuildMessageTable();
    lua_State* L = d->mState;
    const int table = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        Seen s;
        s.mType = lua_type(L, -1);
        if (s.mType == LUA_TNUMBER) s.mNumber = lua_tonumber(L, -1);
        if (s.mType == LUA_TSTRING) s.mText = lua_tostring(L, -1);
        if (s.mType == LUA_TBOOLEAN) s.mFlag = lua_toboolean(L, -1) != 0;
        if (s.mType == LUA_TUSERDATA) {
            s.mMetatable = MetatableOf(L, -1);
            const u8* data = static_cast<const u8*>(lua_touserdata(L, -1));
            s.mBytes.assign(data, data + lua_userdatalen(L, -1));
        }
        r.mTable[lua_tostring(L, -2)] = s;
        lua_pop(L, 1);
    }
    // Scripts keep what they receive; the test keeps the table as a global.
    lua_pushstring(L, "received");
    lua_pushvalue(L, table);
    lua_settable(L, LUA_GLOBALSINDEX);
    sBindingsReceived.push_back(std::move(r));
}

char sActivity;

class MessageBindings : public ScriptFixture {
protected:
    EventSys::IAllocator* QueueAllocator() override { return &sLowAllocator; }
    void SetUp() override {
        sBindingsReceived.clear();
        sInstanceLive = true;
        ScriptFixture::SetUp();
        Script::gGameplayCalls.mHandleMessage = ReceiveBinding;
        Script::gGameplayCalls.mFindInstance = [](u32 key) {
            return key == kBindingInstanceKey && sInstanceLive ? kBindingInstance : nullptr;
        };
        Script::gGameplayCalls.mInstanceKey = [](const GRuntimeInstance* i) { return i == kBindingInstance ? kBindingInstanceKey : 0u; };
    }
    void Listen(u32 kind) { LuaPostOffice::fObj->RegisterHandler(kind, reinterpret_cast<GActivity*>(&sActivity)); }
    // Runs the script, then the flush of queue 0 that delivers its posts.
    void Post(const std::string& source) {
        ASSERT_EQ(Run(source), "");
        EventSys::Flush(0);
    }
    template <class M>
    const M& As(const Received& r) {
        EXPECT_EQ(r.mKind, M::kKind);
        EXPECT_EQ(r.mBytes.size(), sizeof(M));
        return *reinterpret_cast<const M*>(r.mBytes.data());
    }
};

TEST_F(MessageBindings, AScriptPostsByClassNameThroughQueueZero) {
    Listen(MHideHUD::kKind);
    ASSERT_EQ(Run("MHideHUD(\"Gameplay\", true, 2)"), "");
    EXPECT_TRUE(sBindingsReceived.empty()) << "a script's post is always queued";
    EventSys::Flush(0);
    ASSERT_EQ(sBindingsReceived.size(), 1u);
    const MHideHUD& m = As<MHideHUD>(sBindingsReceived[0]);
    EXPECT_EQ(m.GetPort().GetValue(), 0x20D60DBFu);
    EXPECT_EQ(m.GetID(), 0u);
    EXPECT_TRUE(m.GetShowFlashers());
    EXPECT_EQ(m.GetSettingsIndex(), 2);
    EXPECT_EQ(sBindingsReceived[0].mTable.size(), 2u);
    EXPECT_TRUE(sBindingsReceived[0].mTable["ShowFlashers"].mFlag);
    EXPECT_EQ(sBindingsReceived[0].mTable["SettingsIndex"].mNumber, 2.0f);

    // A wrong count of arguments posts nothing and raises nothing.
    sBindingsReceived.clear();
    Post("MHideHUD(\"Gameplay\", true) MHideHUD(\"Gameplay\", true, 2, 5) MHideHUD()");
    EXPECT_TRUE(sBindingsReceived.empty());

    Listen(MEnteringGameplay::kKind);
    Post("MEnteringGameplay(\"Gameplay\")");
    ASSERT_EQ(sBindingsReceived.size(), 1u);
    EXPECT_EQ(sBindingsReceived[0].mKind, MEnteringGameplay::kKind);
    EXPECT_TRUE(sBindingsReceived[0].mTable.empty());
    EXPECT_EQ(RawGlobalType("received"), LUA_TTABLE);
}

TEST_F(MessageBindings, ArgumentsConvertByTheFieldsDeclaredType) {
    for (u32 kind : {MFreezeCamera::kKind, MNotifyAbandoned::kKind, MHubEventStart::kKind, MNotifyTimer::kKind,
                     MTriggerEnter::kKind, MStartHurryUpTimer::kKind})
        Listen(kind);
    struct Case {
        const char* mScript;
        std::function<void(const Received&)> mCheck;
    };
    const Case cases[] = {
        {"MFreezeCamera('Gameplay', 0)", [&](const Received& r) { EXPECT_TRUE(As<MFreezeCamera>(r).GetIsFrozen()); }},
        {"MFreezeCamera('Gameplay', nil)", [&](const Received& r) { EXPECT_FALSE(As<MFreezeCamera>(r).GetIsFrozen()); }},
        {"MNotifyAbandoned('Gameplay', -2.7)", [&](const Received& r) { EXPECT_EQ(As<MNotifyAbandoned>(r).GetReason(), -2); }},
        {"MNotifyAbandoned('Gameplay', 3e10)",
         [&](const Received& r) { EXPECT_EQ(As<MNotifyAbandoned>(r).GetReason(), 2147483647); }},
        {"MNotifyAbandoned('Gameplay', 'x')", [&](const Received& r) { EXPECT_EQ(As<MNotifyAbandoned>(r).GetReason(), 0); }},
        {"MNotifyAbandoned('Gameplay', '7')", [&](const Received& r) { EXPECT_EQ(As<MNotifyAbandoned>(r).GetReason(), 7); }},
        {"MHubEventStart('Gameplay', -1)", [&](const Received& r) { EXPECT_EQ(As<MHubEventStart>(r).GetEventIndex(), 0u); }},
        {"MHubEventStart('Gameplay', 5e9)",
         [&](const Received& r) { EXPECT_EQ(As<MHubEventStart>(r).GetEventIndex(), 4294967295u); }},
        {"MStartHurryUpTimer('Gameplay', 1.5)",
         [&](const Received& r) { EXPECT_EQ(As<MStartHurryUpTimer>(r).GetCountdownTime(), 1.5f); }},
        {"MNotifyTimer('Gameplay', 12)", [&](const Received& r) { EXPECT_STREQ(As<MNotifyTimer>(r).GetName(), "12"); }},
        {"MNotifyTimer('Gameplay', {})",
         [&](const Received& r) {
             EXPECT_EQ(r.mTextAddress, nullptr);
             EXPECT_EQ(r.mTable.count("Name"), 0u);
         }},
        {"MTriggerEnter('Gameplay', 123, nil)",
         [&](const Received& r) {
             EXPECT_EQ(As<MTriggerEnter>(r).GetSender(), 0u);
             EXPECT_EQ(As<MTriggerEnter>(r).GetElement(), nullptr);
             EXPECT_TRUE(r.mTable.empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mScript);
        sBindingsReceived.clear();
        Post(c.mScript);
        ASSERT_EQ(sBindingsReceived.size(), 1u);
        c.mCheck(sBindingsReceived[0]);
    }
}

TEST_F(MessageBindings, APortIsAnyNameAndOnlyGameplayReachesScripts) {
    Listen(MFreezeCamera::kKind);
    std::vector<u32> frontend;
    static std::vector<u32>* sFrontend;
    sFrontend = &frontend;
    Verude::HHANDLER h = Verude::Handler::Create<MFreezeCamera>(
        [](const MFreezeCamera& m) { sFrontend->push_back(m.GetPort().GetValue()); }, Verude::kPortFrontend, 0);
    Post("MFreezeCamera('Frontend', true) MFreezeCamera({}, true)");
    Verude::Handler::Destroy(h);
    EXPECT_EQ(frontend, (std::vector<u32>{0x4B505784u}));
    EXPECT_TRUE(sBindingsReceived.empty()) << "a scriptable kind on Frontend reaches no script";

    // Sent at once with an id: the scripts' handlers accept every id.
    MFreezeCamera m(true);
    m.SetID(7);
    m.Send(Verude::kPortGameplay);
    EXPECT_EQ(sBindingsReceived.size(), 1u);
}

TEST_F(MessageBindings, TextsTravelInTheQueueEntryNotTheScriptHeap) {
    Listen(MNotifyTimer::kKind);
    ASSERT_EQ(Run("local a = 'la' MNotifyTimer('Gameplay', a .. 'p')"), "");
    // The post's string is gone with the reset, and new strings take its place.
    mRuntime->ResetHeap();
    ASSERT_EQ(Run("local t = {} for i = 1, 50 do t[i] = 'xyz' .. i end"), "");
    EventSys::Flush(0);
    ASSERT_EQ(sBindingsReceived.size(), 1u);
    EXPECT_EQ(sBindingsReceived[0].mTable["Name"].mText, "lap");
    // The text lies behind the message's copy in the same queue entry.
    const char* message = reinterpret_cast<const char*>(sBindingsReceived[0].mMessage);
    EXPECT_GE(sBindingsReceived[0].mTextAddress, message + sizeof(MNotifyTimer));
    EXPECT_LT(sBindingsReceived[0].mTextAddress, message + 64);

    // A text longer than the queue's room arrives as no text, never as the script's own.
    sBindingsReceived.clear();
    Post("local s = 'x' for i = 1, 15 do s = s .. s end MNotifyTimer('Gameplay', s)");
    ASSERT_EQ(sBindingsReceived.size(), 1u);
    EXPECT_EQ(sBindingsReceived[0].mTextAddress, nullptr);
    EXPECT_EQ(sBindingsReceived[0].mTable.count("Name"), 0u);
}

TEST_F(MessageBindings, TablesHoldEveryFieldAScriptCanUse) {
    for (u32 kind : {MSpawnCop::kKind, MNotifyRacePlacement::kKind, MNotifyRacerReady::kKind, MHubCarChanged::kKind,
                     MPlayJukeboxSong::kKind, MAIEngineRev::kKind, MNotifySpeechStatus::kKind, MNotifyFinished::kKind})
        Listen(kind);

    const UMath::Vector3 pos{1, 2, 3};
    MSpawnCop(pos, pos, "copcar", true, false).Send(Verude::kPortGameplay);
    ASSERT_EQ(sBindingsReceived.size(), 1u);
    auto& cop = sBindingsReceived[0].mTable;
    EXPECT_EQ(cop.size(), 3u);
    EXPECT_EQ(cop["VehicleName"].mText, "copcar");
    EXPECT_TRUE(cop["InPursuit"].mFlag);
    EXPECT_EQ(cop["RoadBlock"].mType, LUA_TBOOLEAN);
    EXPECT_EQ(cop.count("InitialPos") + cop.count("InitialVec"), 0u);

    // Numbers are 4-byte floats; a live object and a live instance give boxes
    // that hold the handle and the key.
    BindingSimable racer;
    sBindingsReceived.clear();
    MNotifyRacePlacement(kBindingInstanceKey, racer.GetInstanceHandle(), 16777217).Send(Verude::kPortGameplay);
    ASSERT_EQ(sBindingsReceived.size(), 1u);
    auto& placement = sBindingsReceived[0].mTable;
    EXPECT_EQ(placement["Placing"].mNumber, 16777216.0f);
    EXPECT_EQ(placement["Racer"].mMetatable, Script::kSimableMetatable);
    EXPECT_EQ(placement["Activity"].mMetatable, Script::kRuntimeInstanceMetatable);
    u32 word;
    std::memcpy(&word, placement["Activity"].mBytes.data(), 4);
    EXPECT_EQ(word, kBindingInstanceKey);
    std::memcpy(&word, placement["Racer"].mBytes.data(), 4);
    EXPECT_EQ(word, racer.Key());

    // A kept object box goes back as an object-handle argument; anything else is the null handle.
    sBindingsReceived.clear();
    Post("MNotifyRacerReady('Gameplay', received.Racer) MNotifyRacerReady('Gameplay', 5)");
    ASSERT_EQ(sBindingsReceived.size(), 2u);
    EXPECT_EQ(As<MNotifyRacerReady>(sBindingsReceived[0]).GetRacer(), racer.GetInstanceHandle());
    EXPECT_EQ(As<MNotifyRacerReady>(sBindingsReceived[1]).GetRacer(), nullptr);
    // An instance box looks its key up at each use: once the instance is gone it reads nil.
    sInstanceLive = false;
    sBindingsReceived.clear();
    MNotifyFinished(kBindingInstanceKey).Send(Verude::kPortGameplay);
    ASSERT_EQ(sBindingsReceived.size(), 1u);
    EXPECT_EQ(sBindingsReceived[0].mTable.count("Sender"), 0u);

    // The handle of a removed object reads nil.
    HSIMABLE gone;
    {
        BindingSimable removed;
        gone = removed.GetInstanceHandle();
    }
    sBindingsReceived.clear();
    MNotifyRacerReady(gone).Send(Verude::kPortGameplay);
    ASSERT_EQ(sBindingsReceived.size(), 1u);
    EXPECT_EQ(sBindingsReceived[0].mTable.count("Racer"), 0u);
}

TEST_F(MessageBindings, WrappedValuesAndReferencesTravelAsBoxes) {
    for (u32 kind : {MHubCarChanged::kKind, MPlayJukeboxSong::kKind, MAIEngineRev::kKind, MNotifySpeechStatus::kKind})
        Listen(kind);
    MHubCarChanged(0x1234, 1).Send(Verude::kPortGameplay);
    MPlayJukeboxSong(0x0000000100000002ull).Send(Verude::kPortGameplay);
    MHubCarChanged(0, 1).Send(Verude::kPortGameplay);
    ASSERT_EQ(sBindingsReceived.size(), 3u);
    auto& car = sBindingsReceived[0].mTable["CarHandle"];
    EXPECT_EQ(car.mMetatable, Script::kWrapperMetatable);
    EXPECT_EQ(car.mBytes, (std::vector<u8>{0x34, 0x12, 0, 0}));
    auto& song = sBindingsReceived[1].mTable["AttribKey"];
    EXPECT_EQ(song.mMetatable, Script::kWrapperMetatable);
    EXPECT_EQ(song.mBytes, (std::vector<u8>{1, 0, 0, 0, 2, 0, 0, 0})) << "high word first";
    EXPECT_EQ(sBindingsReceived[2].mTable.count("CarHandle"), 0u) << "a zero value is nil";

    // Back again: the box or a number; a text gives 0, never its address.
    ASSERT_EQ(Run("song = received"), "");
    sBindingsReceived.clear();
    Post("MHubCarChanged('Gameplay', 77, 0) MHubCarChanged('Gameplay', 'car', 0)");
    ASSERT_EQ(sBindingsReceived.size(), 2u);
    EXPECT_EQ(As<MHubCarChanged>(sBindingsReceived[0]).GetCarHandle(), 77u);
    EXPECT_EQ(As<MHubCarChanged>(sBindingsReceived[1]).GetCarHandle(), 0u);
    MPlayJukeboxSong(0x0000000100000002ull).Send(Verude::kPortGameplay);
    sBindingsReceived.clear();
    Post("MPlayJukeboxSong('Gameplay', received.AttribKey) MPlayJukeboxSong('Gameplay', 9)");
    ASSERT_EQ(sBindingsReceived.size(), 2u);
    EXPECT_EQ(As<MPlayJukeboxSong>(sBindingsReceived[0]).GetAttribKey(), 0x0000000100000002ull);
    EXPECT_EQ(As<MPlayJukeboxSong>(sBindingsReceived[1]).GetAttribKey(), 9u);

    // References: a box of the address under the type's name, nil when null;
    // scripts cannot make one, so a post carries a null reference.
    auto* state = reinterpret_cast<UqX_CarState*>(0x6000);
    sBindingsReceived.clear();
    MAIEngineRev(3, state, 4).Send(Verude::kPortGameplay);
    MNotifySpeechStatus(nullptr).Send(Verude::kPortGameplay);
    ASSERT_EQ(sBindingsReceived.size(), 2u);
    EXPECT_EQ(sBindingsReceived[0].mTable["CarState"].mMetatable, Script::kCarStateMetatable);
    EXPECT_EQ(sBindingsReceived[0].mTable["CarState"].mBytes, (std::vector<u8>{0x00, 0x60, 0, 0}));
    EXPECT_TRUE(sBindingsReceived[1].mTable.empty());
    sBindingsReceived.clear();
    Post("MAIEngineRev('Gameplay', 1, received, 2)");
    ASSERT_EQ(sBindingsReceived.size(), 1u);
    EXPECT_EQ(As<MAIEngineRev>(sBindingsReceived[0]).GetCarState(), nullptr);
}

// Every scriptable kind's key, from the catalogue.
#define KL_TEST_KEY_Scripted(Name) Name::kKind,
#define KL_TEST_KEY_Unscripted(Name)
#define KL_TEST_KEY(Name, Scripting, ...) KL_MESSAGE_CAT(KL_TEST_KEY_, Scripting)(Name)
const u32 kScriptableKeys[] = {KL_MESSAGE_CATALOGUE(KL_TEST_KEY)};

TEST(MessageKeys, EveryScriptableKeyIsFoundByHalvingAndNothingElse) {
    ASSERT_EQ(std::size(kScriptableKeys), 150u);
    const GMessageKey* rows = Script::BuiltInMessageKeys();
    const u32 n = Script::kScriptableMessageCount;
    for (u32 key : kScriptableKeys) {
        u32 comparisons = 0;
        const GMessageKey* row = Script::SearchMessageKeys(rows, n, key, &comparisons);
        ASSERT_NE(row, nullptr) << std::hex << key;
        EXPECT_EQ(row->mKey, key);
        EXPECT_NE(row->mPostFunction, nullptr);
        EXPECT_LE(comparisons, 8u);
        EXPECT_EQ(FindMessageKey(key), row);
    }
    EXPECT_EQ(FindMessageKey(0x3E6F1C02)->mPostFunction, &MNotifyLapFinished_PostMessage_LuaBinding);
    std::vector<u32> misses = {MNotifyCarDamage::kKind, MNotifyCollision::kKind};
    if (rows[0].mKey > 0) misses.push_back(rows[0].mKey - 1);
    if (rows[n - 1].mKey < 0xFFFFFFFFu) misses.push_back(rows[n - 1].mKey + 1);
    misses.push_back(0xFFFFFFFFu);
    for (u32 i = 1; i < n; ++i)
        if (rows[i].mKey - rows[i - 1].mKey > 1) misses.push_back(rows[i - 1].mKey + 1);
    for (u32 key : misses) {
        u32 comparisons = 0;
        EXPECT_EQ(Script::SearchMessageKeys(rows, n, key, &comparisons), nullptr) << std::hex << key;
        EXPECT_LE(comparisons, 8u);
        EXPECT_EQ(FindMessageKey(key), nullptr);
    }
}

TEST_F(MessageBindings, ThePostOfficeOwnsOneHandlerPerKindOnGameplay) {
    const VerudeHandlerVector& handles = LuaPostOffice::fObj->GetHandlers();
    ASSERT_EQ(handles.size(), 150u);
    for (Verude::HHANDLER h : handles) EXPECT_NE(h, nullptr);
    const u32 live = Verude::Handler::Count();
    LuaPostOffice::Shutdown();
    EXPECT_EQ(Verude::Handler::Count(), live - 150);
    LuaPostOffice::Init();
    EXPECT_EQ(Verude::Handler::Count(), live);
}

} // namespace
} // namespace ScriptTest
