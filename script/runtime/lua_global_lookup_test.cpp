// Globals resolved on demand: event names fire events under the registry's
// checks, message names find their posting functions, other names go to the
// binders or read as nil.
#include "script/runtime/message_keys.h"
#include "script/runtime/script_test_support.h"
#include "sim/events/event_registry.h"

namespace ScriptTest {
namespace {

using namespace EventSys::FieldType;

// Every firing of a test event: its key and its field bytes.
struct Fired {
    u32 mKey;
    std::vector<u8> mFields;
};
std::vector<Fired> sFired;

// Bytes counts the fields only, without the 4-byte key in front. The bytes are copied because
// LuaEventBinding builds each record in one static buffer that the next firing overwrites.
template <u32 Bytes>
EventSys::Event* Record(const EventSys::StaticData* record, const EventSys::DynamicData*) {
    sFired.push_back({record->GetEventKey(), std::vector<u8>(record->GetFields(), record->GetFields() + Bytes)});
    return nullptr;
}

const EventSys::EventFieldDescription kTwoFields[] = {{kF32, stringhash32("mSpeed"), 0, 4},
                                                      {kI16, stringhash32("mCount"), 0, 2}};
// The record size of 10 is the 4-byte key plus fields of 4 and 2 bytes; Record<6> leaves the key
// out.
const EventSys::EventDefinition kScriptable = {stringhash32("ELookupTestTwo"), "ELookupTestTwo",
                                               EventSys::kEventFireable | EventSys::kEventScriptable, &Record<6>,
                                               2, kTwoFields, 10};
const EventSys::EventDefinition kCodeOnly = {stringhash32("ELookupTestCodeOnly"), "ELookupTestCodeOnly",
                                             EventSys::kEventFireable, &Record<6>, 2, kTwoFields, 10};
// Fields are packed in this order without padding, at offsets 0, 4, 5, 9, 13 and 21, ending at 29;
// the offsets read in the conversion test depend on it.
const EventSys::EventFieldDescription kAllFields[] = {
    {kU32, 1, 0, 4}, {kU8, 2, 0, 1}, {kHash32, 3, 0, 4}, {kText, 4, EventSys::kFieldKindReference, 4},
    {kF64, 5, 0, 8}, {kU64, 6, 0, 8}};
const EventSys::EventDefinition kAll = {stringhash32("ELookupTestAll"), "ELookupTestAll",
                                        EventSys::kEventScriptable, &Record<29>, 6, kAllFields, 33};
// ConvertField has no case for this type key, so the call is dropped although its one argument
// matches the field count.
const EventSys::EventFieldDescription kVectorField[] = {{0x12345678, 1, 0, 12}};
const EventSys::EventDefinition kVector = {stringhash32("ELookupTestVector"), "ELookupTestVector",
                                           EventSys::kEventScriptable, &Record<12>, 1, kVectorField, 16};
const EventSys::EventRegistration sRegistrations[] = {EventSys::EventRegistration(kScriptable),
                                                      EventSys::EventRegistration(kCodeOnly),
                                                      EventSys::EventRegistration(kAll),
                                                      EventSys::EventRegistration(kVector)};

template <class T>
T FieldAt(const Fired& f, u32 at) {
    // Copied with memcpy because packed fields can be misaligned, such as the u32 at offset 5.
    T v;
    std::memcpy(&v, f.mFields.data() + at, sizeof v);
    return v;
}

int sPosted = 0;
std::string sPostName;
int PostTestMessage(lua_State* L) {
    ++sPosted;
    sPostName = lua_tostring(L, lua_upvalueindex(1));
    return 0;
}
const GMessageKey kOneRow[] = {{stringhash32("MLookupTest"), PostTestMessage}};

class Binder : public UCOM::Object, public ILuaBindable {
public:
    Binder(const char* name, float value) : UCOM::Object(1), ILuaBindable(this), mName(name), mValue(value) {}
    void BindStaticMethods(lua_State*) override {}
    // Returns the number of values pushed; 0 passes the name on to the next binder. The name is at
    // index 2 because the globals table is at index 1.
    int DoCustomLookup(lua_State* L) override {
        const char* key = lua_tostring(L, 2);
        if (key == nullptr || std::strcmp(key, mName) != 0) return 0;
        lua_pushnumber(L, mValue);
        return 1;
    }
    const char* mName;
    float mValue;
};

class GlobalLookup : public ScriptFixture {
protected:
    void SetUp() override {
        sFired.clear();
        sPosted = 0;
        // The table is in place before the base fixture's set-up and removed after its tear-down,
        // so lookups made in either still find the row.
        Script::SetMessageKeyTable(kOneRow, 1);
        ScriptFixture::SetUp();
    }
    void TearDown() override {
        ScriptFixture::TearDown();
        Script::SetMessageKeyTable(nullptr, 0);
    }
};

TEST_F(GlobalLookup, OtherUndefinedNamesAreNilAndNotStored) {
    // MNoSuchMessage has no row in kOneRow, so it falls through to the binders and then to nil;
    // HandleGlobalIndex itself stores a global only in its E and M branches.
    ASSERT_EQ(Run("a = undefinedName b = MNoSuchMessage c = _G"), "");
    EXPECT_EQ(RawGlobalType("a"), LUA_TNIL);
    EXPECT_EQ(RawGlobalType("undefinedName"), LUA_TNIL);
    EXPECT_EQ(RawGlobalType("MNoSuchMessage"), LUA_TNIL);
}

TEST_F(GlobalLookup, EventNamesFireOnlyDefinedScriptableEventsWithTheirFieldCount) {
    // A name starting with E resolves to a function without asking the registry. The registry is
    // consulted when the function is called, so an unknown event is a silent call, not a script
    // error.
    ASSERT_EQ(Run("f = ENoSuchEvent ENoSuchEvent(1, 2)"), "");
    EXPECT_EQ(RawGlobalType("f"), LUA_TFUNCTION);
    EXPECT_EQ(RawGlobalType("ENoSuchEvent"), LUA_TFUNCTION) << "stored as a global";
    EXPECT_TRUE(sFired.empty());

    // Three wrong argument counts, one event not open to scripts, and one field type that cannot
    // be converted.
    const char* const silent[] = {"ELookupTestTwo(1)", "ELookupTestTwo(1, 2, 3)", "ELookupTestTwo()",
                                  "ELookupTestCodeOnly(1, 2)", "ELookupTestVector(1)"};
    for (const char* call : silent) ASSERT_EQ(Run(call), "") << call;
    EXPECT_TRUE(sFired.empty());

    // 70000 - 65536 = 4464. The string '3' becomes a number through lua_tonumber, and -1.9 is cut
    // toward zero to -1.
    ASSERT_EQ(Run("ELookupTestTwo(2.5, 70000) ELookupTestTwo('3', -1.9)"), "");
    ASSERT_EQ(sFired.size(), 2u);
    EXPECT_EQ(sFired[0].mKey, kScriptable.mKey);
    EXPECT_EQ(FieldAt<float>(sFired[0], 0), 2.5f);
    EXPECT_EQ(FieldAt<u16>(sFired[0], 4), 4464u) << "the low 16 bits of 70000";
    EXPECT_EQ(FieldAt<float>(sFired[1], 0), 3.0f);
    EXPECT_EQ(FieldAt<s16>(sFired[1], 4), -1);
}

TEST_F(GlobalLookup, EventFieldsConvertByTheirType) {
    // Negative numbers become 0 in the unsigned 32-bit and 64-bit fields, while the 8-bit field
    // keeps the low byte: 300 - 256 = 44. The concatenation makes the script build its text at run
    // time.
    ASSERT_EQ(Run("ELookupTestAll(-4, 300, 'Gameplay', 'finish' .. 'line', 0.25, -8)"), "");
    ASSERT_EQ(sFired.size(), 1u);
    const Fired& f = sFired[0];
    EXPECT_EQ(FieldAt<u32>(f, 0), 0u);
    EXPECT_EQ(FieldAt<u8>(f, 4), 300 & 0xFF);
    EXPECT_EQ(FieldAt<u32>(f, 5), stringhash32("Gameplay"));
    EXPECT_EQ(FieldAt<double>(f, 13), 0.25);
    EXPECT_EQ(FieldAt<u64>(f, 21), 0u);

    // The text reaches the event as a copy outside the script heap, which a reset leaves alone.
    const char* text = reinterpret_cast<const char*>(uintptr_t(FieldAt<u32>(f, 9)));
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(mRuntime->InPool(text));
    mRuntime->ResetHeap();
    EXPECT_STREQ(text, "finishline");
    ASSERT_EQ(Run("ELookupTestAll(1, 1, '', 'finishline', 0, 0)"), "");
    EXPECT_EQ(reinterpret_cast<const char*>(uintptr_t(FieldAt<u32>(sFired[1], 9))), text) << "one copy per text";
    EXPECT_EQ(FieldAt<u32>(sFired[1], 5), 0u) << "an empty name hashes to 0";
}

TEST_F(GlobalLookup, MessageNamesBecomeTheirPostingFunctionOnFirstRead) {
    EXPECT_EQ(RawGlobalType("MLookupTest"), LUA_TNIL);
    ASSERT_EQ(Run("MLookupTest('Gameplay')"), "");
    EXPECT_EQ(sPosted, 1);
    EXPECT_EQ(sPostName, "MLookupTest");
    EXPECT_EQ(RawGlobalType("MLookupTest"), LUA_TFUNCTION);
    // The closure was stored by the first read, so the reset drops it and the next read goes
    // through HandleGlobalIndex again.
    mRuntime->ResetHeap();
    EXPECT_EQ(RawGlobalType("MLookupTest"), LUA_TNIL) << "made after the snapshot";
    ASSERT_EQ(Run("MLookupTest('Gameplay')"), "");
    EXPECT_EQ(sPosted, 2);
}

TEST_F(GlobalLookup, OtherNamesGoToTheBindersInRegistrationOrder) {
    // Two binders claim GHub; the one constructed first answers, hence 1 and not 2.
    Binder first("GHub", 1.0f);
    Binder second("GHub", 2.0f);
    Binder tier("GTier", 3.0f);
    ASSERT_EQ(Run("hub = GHub tier = GTier none = GRaceParameters"), "");
    EXPECT_EQ(GlobalNumber("hub"), 1.0f);
    EXPECT_EQ(GlobalNumber("tier"), 3.0f);
    EXPECT_EQ(RawGlobalType("none"), LUA_TNIL);
    EXPECT_EQ(RawGlobalType("GHub"), LUA_TNIL) << "answered at every read, never stored";
}

} // namespace
} // namespace ScriptTest
