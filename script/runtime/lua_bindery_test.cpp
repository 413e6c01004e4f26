// The binding framework: argument and result conversions of the thunks,
// boxes and their metatables, methods, and the built-in bindings.
#include "foundation/math/bmath.h"
#include "platform/os_report.h"
#include "script/runtime/lua_builtin_bindings.h"
#include "script/runtime/script_test_support.h"

namespace ScriptTest {
namespace {

// What the bound test functions received.
unsigned sUnsigned;
int sInt;
float sFloat;
std::string sText;
bool sTextNull;
GRuntimeInstance* sInstance;
ISimable* sSimable;
std::vector<std::pair<std::string, float>> sTimers;

// Instances are opaque here: a distinct address, and the key the map knows it by.
char sInstanceObject;
GRuntimeInstance* const kInstance = reinterpret_cast<GRuntimeInstance*>(&sInstanceObject);
// Not 0, which the key hook in SetUp answers for any other instance.
constexpr u32 kInstanceKey = 0x00C0FFEE;

void TakeUnsigned(unsigned v) { sUnsigned = v; }
void TakeInt(int v) { sInt = v; }
void TakeTextAndFloat(const char* t, float f) {
    // Null is noted apart, since sText shows it the same way as an empty text.
    sTextNull = t == nullptr;
    sText = t ? t : "";
    sFloat = f;
}
void TakeInstance(GRuntimeInstance* i) { sInstance = i; }
void TakeSimable(ISimable* s) { sSimable = s; }
GRuntimeInstance* GetInstance(int which) { return which == 0 ? nullptr : kInstance; }
// Not owned: the test that sets it deletes the object and clears this before asking again.
ISimable* sSimableToGive;
ISimable* GetSimable() { return sSimableToGive; }
// The signed operand wraps, so adding -1 takes one off.
unsigned AddUnsigned(unsigned a, int b) { return a + unsigned(b); }
const char* Name(bool some) { return some ? "named" : nullptr; }

class Counter {
public:
    void Add(int n) { mTotal += n; }
    int Total() { return mTotal; }
    int mTotal = 0;
};
// Lives as long as the program, because the box made by BindSingleton holds its bare address.
Counter sCounter;

// The least an ISimable needs: the physics answers are zero, null or false, and the tests use only
// its identity and lifetime.
class Simable : public UCOM::Object, public ISimable {
public:
    Simable() : UCOM::Object(1), ISimable(this) {}
    const UMath::Vector3& GetPosition() const override { return UMath::Vector3::kZero; }
    IRigidBody* GetRigidBody() override { return nullptr; }
    void GetLinearVelocity(UMath::Vector3& v) const override { v = UMath::Vector3::kZero; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = UMath::Vector3::kZero; }
    bool IsRigidBodySimple() const override { return false; }
    void Kill() override {}
};

class Bindery : public ScriptFixture {
protected:
    void SetUp() override {
        // No case expects 99, so a native that was never reached shows up as a wrong value.
        sUnsigned = 99;
        sInt = 99;
        sFloat = 99.0f;
        sText.clear();
        sInstance = nullptr;
        sSimable = nullptr;
        sTimers.clear();
        sSimableToGive = nullptr;
        // Assigned in place, so the counter starts at 0 and keeps its address.
        sCounter = Counter{};
        ScriptFixture::SetUp();
        Script::gGameplayCalls.mFindInstance = [](u32 key) { return key == kInstanceKey ? kInstance : nullptr; };
        Script::gGameplayCalls.mInstanceKey = [](const GRuntimeInstance* i) { return i == kInstance ? kInstanceKey : 0u; };
        Script::gGameplayCalls.mSetTimer = [](const char* n, float s) { sTimers.emplace_back(n ? n : "(null)", s); };
    }
    void BindForTest(lua_State* L) override {
        BindVoidFunction(L, "U", &TakeUnsigned, "T");
        BindVoidFunction(L, "I", &TakeInt, "T");
        BindVoidFunction(L, "SF", &TakeTextAndFloat, "T");
        BindVoidFunction(L, "TakeInstance", &TakeInstance, "T");
        BindVoidFunction(L, "TakeSimable", &TakeSimable, "T");
        BindFunction(L, "GetInstance", &GetInstance, "T");
        BindFunction(L, "GetSimable", &GetSimable, "T");
        // The null table makes this a plain global: scripts call Add, not T.Add.
        BindFunction(L, "Add", &AddUnsigned, nullptr);
        BindFunction(L, "Name", &Name, "T");
        // Making the box also creates the "Counter" metatable; the two bindings below find that
        // same table by name and add their methods to it.
        BindSingleton(L, "TheCounter", &sCounter, "Counter");
        BindVoidMethod(L, "Counter", "Add", &Counter::Add);
        BindMethod(L, "Counter", "Total", &Counter::Total);
    }
};

TEST_F(Bindery, NumbersConvertByTheNativeType) {
    struct Case {
        const char* mCall;
        unsigned mUnsigned;
        int mInt;
    };
    // Each row gives the script, then what the unsigned and the int native must receive. 5e9
    // exceeds both ranges and stops at each upper limit, -3e9 stops at the lowest int, '7' is read
    // as a number, 'x' and a missing argument give 0.
    const Case cases[] = {
        {"T.U(-5) T.I(-5.9)", 0, -5},      {"T.U(5.9) T.I(5.9)", 5, 5},
        {"T.U(5e9) T.I(5e9)", 0xFFFFFFFFu, 0x7FFFFFFF}, {"T.U('7') T.I('x')", 7, 0},
        {"T.U() T.I(-3e9)", 0, int(0x80000000u)},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run(c.mCall), "") << c.mCall;
        EXPECT_EQ(sUnsigned, c.mUnsigned) << c.mCall;
        EXPECT_EQ(sInt, c.mInt) << c.mCall;
    }
    // The thunk reads one slot per native parameter, so the third argument is ignored; the number
    // 12 arrives as the text "12".
    ASSERT_EQ(Run("T.SF(12, 2.5, 'extra')"), "");
    EXPECT_EQ(sText, "12");
    EXPECT_EQ(sFloat, 2.5f);
    // A table has no text form, so the native gets null, and the float that was not passed reads
    // as 0.
    ASSERT_EQ(Run("T.SF({})"), "");
    EXPECT_TRUE(sTextNull);
    EXPECT_EQ(sFloat, 0.0f);
    ASSERT_EQ(Run("sum = Add(4000000000, -1) n1 = T.Name(true) n2 = T.Name(false)"), "");
    // At this size a float moves in steps of 256, so the literal carries the same rounding as the
    // script's number.
    EXPECT_EQ(GlobalNumber("sum"), 3999999999.0f);
    EXPECT_EQ(RawGlobalType("n1"), LUA_TSTRING);
    EXPECT_EQ(RawGlobalType("n2"), LUA_TNIL);
}

TEST_F(Bindery, GameSetTimerWithOnlyItsNamePassesZero) {
    // The first call leaves out the seconds, and the thunk turns the empty slot into 0 instead of
    // failing.
    ASSERT_EQ(Run("Game.SetTimer('x') Game.SetTimer('y', 3)"), "");
    EXPECT_EQ(sTimers, (std::vector<std::pair<std::string, float>>{{"x", 0.0f}, {"y", 3.0f}}));
}

TEST_F(Bindery, RuntimeInstanceBoxesHoldTheKeyAndAreNewEachTime) {
    ASSERT_EQ(Run("none = T.GetInstance(0) a = T.GetInstance(1) b = T.GetInstance(1)"), "");
    EXPECT_EQ(RawGlobalType("none"), LUA_TNIL);
    // Pushed in this order, b is on top at -1 and a lies below it at -2.
    lua_getglobal(State(), "a");
    lua_getglobal(State(), "b");
    ASSERT_EQ(lua_type(State(), -1), LUA_TUSERDATA);
    EXPECT_EQ(lua_userdatalen(State(), -1), 4u);
    EXPECT_FALSE(lua_rawequal(State(), -1, -2)) << "two boxes of one instance are two values";
    u32 word;
    std::memcpy(&word, lua_touserdata(State(), -1), 4);
    EXPECT_EQ(word, kInstanceKey);
    lua_pop(State(), 2);

    ASSERT_EQ(Run("T.TakeInstance(a)"), "");
    EXPECT_EQ(sInstance, kInstance);
    // Anything but a box with the "GRuntimeInstance" metatable gives null.
    const char* const others[] = {"T.TakeInstance(nil)", "T.TakeInstance({})", "T.TakeInstance(TheCounter)",
                                  "T.TakeInstance(12)"};
    for (const char* call : others) {
        // Set to a real instance before each call, so a null afterwards proves the native ran and
        // was given null. TheCounter is the telling case: its box is also a 4-byte userdata, and
        // only the metatable sets it apart.
        sInstance = kInstance;
        ASSERT_EQ(Run(call), "") << call;
        EXPECT_EQ(sInstance, nullptr) << call;
    }
}

TEST_F(Bindery, ASimableBoxOfADestroyedObjectPassesNull) {
    auto* car = new Simable();
    sSimableToGive = car;
    ASSERT_EQ(Run("car = T.GetSimable() T.TakeSimable(car)"), "");
    EXPECT_EQ(sSimable, car);
    // The script's global still holds the box with the old handle; the next call has to find no
    // object behind it.
    delete car;
    ASSERT_EQ(Run("T.TakeSimable(car)"), "");
    EXPECT_EQ(sSimable, nullptr);
    // Cleared before the script asks again, as making a box reads the handle from the object,
    // which is deleted by now.
    sSimableToGive = nullptr;
    ASSERT_EQ(Run("gone = T.GetSimable()"), "");
    EXPECT_EQ(RawGlobalType("gone"), LUA_TNIL);
}

TEST_F(Bindery, MethodsRunOnTheObjectOfTheirBox) {
    // The colon puts the box in slot 1 and the argument in slot 2. 4.5 is cut to 4, so the total
    // is 3 + 4 = 7.
    ASSERT_EQ(Run("TheCounter:Add(3) TheCounter:Add(4.5) total = TheCounter:Total()"), "");
    EXPECT_EQ(sCounter.mTotal, 7);
    EXPECT_EQ(GlobalNumber("total"), 7.0f);
    // A call without a box of the class reaches no object and returns nothing.
    ASSERT_EQ(Run("local m = TheCounter.Total wrong = m({}) m(T.GetInstance(1)) TheCounter.Add(nil, 5)"), "");
    // The thunk returns no values at all for a missing object, which the assignment turns into
    // nil.
    EXPECT_EQ(RawGlobalType("wrong"), LUA_TNIL);
    // Still 7, so the Add called with nil in place of the box never reached the counter.
    EXPECT_EQ(sCounter.mTotal, 7);
}

TEST_F(Bindery, TableRandomizeDrawsInTheStatedOrder) {
    const unsigned seed = bDefaultSeed;
    // An empty table, a table of one and a value that is no table at all.
    ASSERT_EQ(Run("e = {} Table.Randomize(e) one = {'a'} Table.Randomize(one) Table.Randomize(5)"), "");
    EXPECT_EQ(bDefaultSeed, seed) << "0 or 1 elements draw nothing";
    ASSERT_EQ(Run("only = one[1]"), "");

    // n rounds; in each, position j = 1 .. n-1 swaps with k = bRandom(n) + 1.
    std::vector<int> expect = {10, 20, 30, 40};
    // A copy of the seed: the model below draws the numbers the script will draw without using
    // them up.
    unsigned state = bDefaultSeed;
    const int n = int(expect.size());
    // With 4 elements this makes 4 rounds of 3 draws, 12 in all.
    for (int round = 0; round < n; ++round)
        for (int j = 1; j < n; ++j) {
            const int k = bRandom(n, &state) + 1;
            // Positions count from 1 as in the script, hence the -1 on both. With the list still
            // in order, j = 1 and k = 3 swap 10 and 30.
            if (k != j) std::swap(expect[j - 1], expect[k - 1]);
        }
    ASSERT_EQ(Run("t = {10, 20, 30, 40} Table.Randomize(t) a, b, c, d = t[1], t[2], t[3], t[4]"), "");
    // Ending on the same seed shows that the script drew as often as the model, even where a draw
    // moved nothing.
    EXPECT_EQ(bDefaultSeed, state);
    EXPECT_EQ((std::vector<int>{int(GlobalNumber("a")), int(GlobalNumber("b")), int(GlobalNumber("c")),
                                int(GlobalNumber("d"))}),
              expect);
}

// At namespace scope because the sink below is a lambda without captures.
std::string sReported;

TEST_F(Bindery, DebugPrintWritesToTheConsole) {
    sReported.clear();
    PlatformReportSink old = PlatformSetReportSink([](const char* text) { sReported += text; });
    const std::string r = Run("Debug.Print('lap ' .. 3) Debug.Assert(false, 'x') Debug.PrintInstance(nil) "
                              "LuaDebug.ExecuteLine('a', 2) next = Platform.IsNextGen()");
    // The old sink goes back before the first ASSERT, which would leave the test on failure with
    // the sink still in place.
    PlatformSetReportSink(old);
    ASSERT_EQ(r, "");
    // The whole text is compared, so it also shows that the failed Debug.Assert, PrintInstance and
    // ExecuteLine report nothing.
    EXPECT_EQ(sReported, "script: lap 3\n");
    lua_getglobal(State(), "next");
    // The type is checked too, because nil would also convert to false.
    EXPECT_TRUE(lua_isboolean(State(), -1) && !lua_toboolean(State(), -1));
    lua_pop(State(), 1);
}

} // namespace
} // namespace ScriptTest
