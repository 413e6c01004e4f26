// The post office: who receives a delivery, in which order, and what
// registrations made during a delivery change.
#include "script/runtime/script_test_support.h"

#include <functional>

namespace ScriptTest {
namespace {

constexpr u32 kKind = 0x3E6F1C02; // MNotifyLapFinished

// Activities are opaque to the post office; distinct addresses stand for them.
char sActivities[4];
// The pointers are compared and turned back into indexes, never dereferenced, so one char of
// storage each is enough. `i` must stay within 0 to 3.
GActivity* Activity(int i) { return reinterpret_cast<GActivity*>(&sActivities[i]); }

std::vector<int> sReceived;
std::function<void(GActivity*, LuaMessageDeliveryInfo*)> sOnReceive;
int sTablesBuilt = 0;

// Takes the place of the gameplay hook that RouteMessage calls. The index is recorded before
// sOnReceive runs, so a delivery nested in the callback is listed after its outer one.
void Receive(GActivity* a, LuaMessageDeliveryInfo* d) {
    sReceived.push_back(int(reinterpret_cast<char*>(a) - sActivities));
    if (sOnReceive) sOnReceive(a, d);
}

void BuildTable(lua_State* L, const Verude::Message*) {
    ++sTablesBuilt;
    lua_newtable(L);
}

class PostOffice : public ScriptFixture {
protected:
    // The recording variables are static and outlive a test. A leftover sOnReceive could also hold
    // references to locals of a finished test, so it is emptied before the next delivery.
    void SetUp() override {
        ScriptFixture::SetUp();
        sReceived.clear();
        sOnReceive = nullptr;
        sTablesBuilt = 0;
        Script::gGameplayCalls.mHandleMessage = Receive;
    }
    // The record lives exactly as long as this call: by the time it returns, the destructor has
    // popped any table and lowered the depth. The message may be null because BuildTable ignores
    // it.
    void Deliver(u32 kind = kKind) {
        LuaMessageDeliveryInfo d(kind, nullptr, BuildTable);
        LuaPostOffice::fObj->RouteMessage(&d);
    }
    LuaPostOffice& Office() { return *LuaPostOffice::fObj; }
};

TEST_F(PostOffice, AKindWithoutRegistrantsRunsNothing) {
    const int top = lua_gettop(State());
    Deliver();
    EXPECT_TRUE(sReceived.empty());
    EXPECT_EQ(sTablesBuilt, 0);
    EXPECT_EQ(Office().FindActivities(kKind), nullptr) << "the delivery made the kind an entry (and allocated)";
    EXPECT_EQ(lua_gettop(State()), top);
    // RouteMessage returned early, yet the depth is balanced because the record's constructor and
    // destructor do the counting.
    EXPECT_EQ(mRuntime->GetDeliveryDepth(), 0);
}

TEST_F(PostOffice, ActivitiesReceiveInRegistrationOrderAndShareOneTable) {
    Office().RegisterHandler(kKind, Activity(2));
    Office().RegisterHandler(kKind, Activity(0));
    Office().RegisterHandler(kKind, Activity(2)); // listed once
    // A neighbouring kind has its own list, so index 1 must be absent from the result below.
    Office().RegisterHandler(kKind + 1, Activity(1));
    EXPECT_EQ(Office().FindActivities(kKind)->size(), 2u);
    const int top = lua_gettop(State());
    sOnReceive = [&](GActivity*, LuaMessageDeliveryInfo* d) {
        EXPECT_EQ(d->mState, State());
        EXPECT_EQ(d->mKind, kKind);
        d->BuildMessageTable();
        // The second call stops at mTableBuilt, which is why the stack is only one higher.
        d->BuildMessageTable();
        EXPECT_EQ(lua_gettop(State()), top + 1);
        EXPECT_EQ(mRuntime->GetDeliveryDepth(), 1);
    };
    Deliver();
    EXPECT_EQ(sReceived, (std::vector<int>{2, 0}));
    EXPECT_EQ(sTablesBuilt, 1) << "one table per delivery";
    EXPECT_EQ(lua_gettop(State()), top) << "the table is popped with the record";

    Office().UnregisterHandler(kKind, Activity(2));
    sReceived.clear();
    Deliver();
    EXPECT_EQ(sReceived, (std::vector<int>{0}));
}

TEST_F(PostOffice, RegistrationsMadeDuringADeliveryCountFromTheNextOne) {
    Office().RegisterHandler(kKind, Activity(0));
    Office().RegisterHandler(kKind, Activity(1));
    // The first leaves and brings in a third; the one that left still hears this one.
    sOnReceive = [&](GActivity* a, LuaMessageDeliveryInfo*) {
        if (a != Activity(0)) return;
        Office().UnregisterHandler(kKind, Activity(0));
        Office().UnregisterHandler(kKind, Activity(1));
        Office().RegisterHandler(kKind, Activity(3));
    };
    // The copy holds 0 and 1 while the live list shrinks to nothing and then gains 3. The second
    // delivery copies that list, so only 3 hears it.
    Deliver();
    EXPECT_EQ(sReceived, (std::vector<int>{0, 1}));
    sReceived.clear();
    Deliver();
    EXPECT_EQ(sReceived, (std::vector<int>{3}));
}

// The depth goes 1, 2 and back to 1. The inner record builds no table, so its destructor must pop
// nothing; otherwise it would remove the outer table from the shared stack.
TEST_F(PostOffice, ANestedDeliveryRunsInsideTheOuterOne) {
    Office().RegisterHandler(kKind, Activity(0));
    Office().RegisterHandler(kKind + 1, Activity(1));
    sOnReceive = [&](GActivity* a, LuaMessageDeliveryInfo* d) {
        if (a == Activity(0)) {
            d->BuildMessageTable();
            Deliver(kKind + 1);
            EXPECT_EQ(mRuntime->GetDeliveryDepth(), 1);
        } else {
            EXPECT_EQ(mRuntime->GetDeliveryDepth(), 2);
        }
    };
    Deliver();
    EXPECT_EQ(sReceived, (std::vector<int>{0, 1}));
    EXPECT_EQ(sTablesBuilt, 1);
}

TEST_F(PostOffice, MoreRecipientsThanTheStackCopyHolds) {
    // 40 is more than the 32 slots of the stack array, so this delivery takes the heap copy.
    std::vector<char> many(40);
    for (char& c : many) Office().RegisterHandler(kKind, reinterpret_cast<GActivity*>(&c));
    Deliver();
    EXPECT_EQ(sReceived.size(), 40u);
}

} // namespace
} // namespace ScriptTest
