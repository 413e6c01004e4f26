// The Csis registry: binding by system id, stale handles after a system
// leaves, global variables, class instances and their clients, allocators,
// and the checks on system blocks.
#include "sndlib/csis/csis.h"

#include "tools/snd/csis_system_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using kltools::CsisSystemSpec;

// Blocks and clients live in static storage: the registry's slots are 4 bytes wide.
alignas(8) u8 gBlocks[4][512];
Csis::FunctionClient gFnClients[4];
Csis::ClassConstructorClient gCtor;
Csis::ClassDestructorClient gDtors[2];
Csis::GlobalVariableClient gGlobalClient;

// A core allocator over a static arena that can be told to fail.
class TestCore final : public Uq::Allocator::ICoreAllocator {
public:
    void* Alloc(unsigned long size, const char* name, unsigned) override {
        mLastName = name ? name : "";
        if (mFail || mUsed + size > sizeof(mArena)) return nullptr;
        void* p = mArena + mUsed;
        mUsed += (size + 15) & ~15ul;
        ++mLive;
        return p;
    }
    void* Alloc(unsigned long size, const char* name, unsigned f, unsigned, unsigned) override { return Alloc(size, name, f); }
    void Free(void*, unsigned long) override { --mLive; }
    alignas(16) u8 mArena[4096];
    unsigned long mUsed = 0;
    int mLive = 0;
    bool mFail = false;
    std::string mLastName;
};
TestCore gCore;

void* Place(int slot, const CsisSystemSpec& desc) {
    std::vector<u8> bytes = kltools::WriteCsisSystem(desc);
    EXPECT_LE(bytes.size(), sizeof(gBlocks[slot]));
    std::memcpy(gBlocks[slot], bytes.data(), bytes.size());
    DataFault fault;
    EXPECT_TRUE(Csis::System::CheckBlock(gBlocks[slot], u32(bytes.size()), &fault)) << fault.mText;
    return gBlocks[slot];
}

struct Calls {
    std::vector<std::string> mLog;
};
Calls gCalls;
void Record(Csis::Parameter*, void* data) { gCalls.mLog.push_back(static_cast<const char*>(data)); }

class CsisTest : public ::testing::Test {
protected:
    void SetUp() override {
        Csis::System::ResetForTests();
        gCore = TestCore();
        gCalls = Calls();
        ASSERT_EQ(Csis::System::SetAllocator(&gCore), 0);
        ASSERT_EQ(Csis::System::Init(), 0);
        Csis::System::Lock();
    }
    void TearDown() override {
        Csis::System::Unlock();
        Csis::System::ResetForTests();
    }
};

TEST_F(CsisTest, BindsByNameAndEntryIdPreferringTheMatchingSystem) {
    CsisSystemSpec a{1, {{"Rev", 5}}, {}, {}};
    CsisSystemSpec b{2, {{"Rev", 5}, {"Other", 6}}, {}, {}};
    void* ba = Place(0, a);
    void* bb = Place(1, b);
    Csis::System::Subscribe(ba);
    Csis::System::Subscribe(bb);
    // Subscribe a client to each system's "Rev" through a handle bound to that system.
    const char* tags[2] = {"a", "b"};
    for (int s = 0; s < 2; ++s) {
        Csis::InterfaceId id{"Rev", s16(s + 1), 5};
        Csis::FunctionHandle h;
        ASSERT_EQ(h.SetFast(&id), 0);
        gFnClients[s].mCallback = Record;
        gFnClients[s].mData = const_cast<char*>(tags[s]);
        ASSERT_EQ(Csis::Function::SubscribeFast(&h, &gFnClients[s]), 0);
    }
    struct Case {
        Csis::InterfaceId mId;
        int mResult;
        const char* mReached; // null: the handle stays unbound
    } cases[] = {
        {{"Rev", 1, 5}, 0, "a"},
        {{"Rev", 2, 5}, 0, "b"},
        {{"Rev", 9, 5}, 0, "b"},    // no system 9: any system, latest registered first
        {{"Rev", 1, 6}, -5, nullptr}, // the entry id must match too
        {{"Re", 1, 5}, -5, nullptr},
        {{"Other", 1, 6}, 0, nullptr}, // found in system 2 on the second pass; no client there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mId.mName) + " " + std::to_string(c.mId.mSystemId));
        Csis::FunctionHandle h;
        EXPECT_EQ(h.SetFast(&c.mId), c.mResult);
        gCalls.mLog.clear();
        int call = Csis::Function::CallFast(&h, nullptr);
        if (c.mReached) {
            EXPECT_EQ(call, 0);
            EXPECT_EQ(gCalls.mLog, std::vector<std::string>{c.mReached});
        } else {
            EXPECT_EQ(call, c.mResult == 0 ? Csis::kErrNoSubscriber : Csis::kErrUnbound);
        }
    }
}

TEST_F(CsisTest, HandlesGoStaleWhenTheirSystemLeavesAndStayStaleWhenItReturns) {
    void* block = Place(0, CsisSystemSpec{3, {{"Hit", 1}}, {{"Engine", 2}}, {{"Speed", 3, 0}}});
    Csis::System::Subscribe(block);
    Csis::InterfaceId fid{"Hit", 3, 1}, cid{"Engine", 3, 2}, gid{"Speed", 3, 3};
    Csis::FunctionHandle f;
    Csis::ClassHandle c;
    Csis::GlobalVariableHandle g;
    ASSERT_EQ(f.SetFast(&fid), 0);
    ASSERT_EQ(c.SetFast(&cid), 0);
    ASSERT_EQ(g.SetFast(&gid), 0);
    gFnClients[0].mCallback = Record;
    gFnClients[0].mData = const_cast<char*>("hit");
    ASSERT_EQ(Csis::Function::SubscribeFast(&f, &gFnClients[0]), 0);
    EXPECT_EQ(Csis::Function::CallFast(&f, nullptr), 0);

    Csis::System::Unsubscribe(block);
    s32 value = 7;
    Csis::Class* inst = reinterpret_cast<Csis::Class*>(1);
    EXPECT_EQ(Csis::Function::CallFast(&f, nullptr), Csis::kErrUnbound);
    EXPECT_EQ(f.mKey, Csis::kErrUnbound);
    EXPECT_EQ(Csis::Class::CreateInstanceFast(&c, nullptr, &inst), Csis::kErrUnbound);
    EXPECT_EQ(inst, nullptr);
    EXPECT_EQ(Csis::GlobalVariable::SetFast(&g, &value), Csis::kErrUnbound);
    EXPECT_EQ(gCalls.mLog.size(), 1u);

    // Registered again, the block has new keys: old handles must bind again.
    Place(0, CsisSystemSpec{3, {{"Hit", 1}}, {{"Engine", 2}}, {{"Speed", 3, 0}}});
    Csis::System::Subscribe(block);
    Csis::FunctionHandle unbound;
    EXPECT_EQ(unbound.Valid(), Csis::kErrUnbound);
    EXPECT_EQ(f.Valid(), Csis::kErrUnbound);
    ASSERT_EQ(f.SetFast(&fid), 0);
    EXPECT_EQ(Csis::Function::CallFast(&f, nullptr), Csis::kErrNoSubscriber);
}

void SeeValue(const void* value, void* data) {
    s32 v;
    std::memcpy(&v, value, 4);
    static_cast<std::vector<s32>*>(data)->push_back(v);
}

TEST_F(CsisTest, GlobalVariablesCallTheirClientsOnlyOnChange) {
    Csis::System::Subscribe(Place(0, CsisSystemSpec{4, {}, {}, {{"Rpm", 1, 900}}}));
    Csis::InterfaceId id{"Rpm", 4, 1};
    Csis::GlobalVariableHandle g;
    ASSERT_EQ(g.SetFast(&id), 0);
    std::vector<s32> seen;
    gGlobalClient.mCallback = SeeValue;
    gGlobalClient.mData = &seen;
    ASSERT_EQ(Csis::GlobalVariable::SubscribeFast(&g, &gGlobalClient), 0); // told the current value at once
    for (s32 v : {900, 2500, 2500, -1}) EXPECT_EQ(Csis::GlobalVariable::SetFast(&g, &v), 0);
    EXPECT_EQ(seen, (std::vector<s32>{900, 2500, -1}));
    ASSERT_EQ(Csis::GlobalVariable::UnsubscribeFast(&g, &gGlobalClient), 0);
    s32 v = 5;
    EXPECT_EQ(Csis::GlobalVariable::SetFast(&g, &v), 0);
    EXPECT_EQ(seen.size(), 3u);
}

// The constructor subscribes two destructor clients; the first to run
// unsubscribes itself, which must not cut the walk short.
void OnDestroy(Csis::Class* c, void* data) {
    gCalls.mLog.push_back(static_cast<const char*>(data));
    if (std::string(static_cast<const char*>(data)) == "self") c->UnsubscribeDestructorFast(&gDtors[0]);
}
void OnCreate(Csis::Class* c, Csis::Parameter*, void*) {
    gCalls.mLog.push_back("ctor");
    gDtors[1] = Csis::ClassDestructorClient();
    gDtors[1].mCallback = OnDestroy;
    gDtors[1].mData = const_cast<char*>("other");
    gDtors[0] = Csis::ClassDestructorClient();
    gDtors[0].mCallback = OnDestroy;
    gDtors[0].mData = const_cast<char*>("self");
    c->SubscribeDestructorFast(&gDtors[1]);
    c->SubscribeDestructorFast(&gDtors[0]); // at the head: runs first
}

TEST_F(CsisTest, ClassInstancesLiveWhileReferencedAndWalkDestructorsSafely) {
    Csis::System::Subscribe(Place(0, CsisSystemSpec{5, {}, {{"Skid", 1}}, {}}));
    Csis::InterfaceId id{"Skid", 5, 1};
    Csis::ClassHandle h;
    ASSERT_EQ(h.SetFast(&id), 0);
    gCtor.mCallback = OnCreate;
    ASSERT_EQ(Csis::Class::SubscribeConstructorFast(&h, &gCtor), 0);

    gCore.mFail = true;
    Csis::Class* inst = nullptr;
    EXPECT_EQ(Csis::Class::CreateInstanceFast(&h, nullptr, &inst), Csis::kErrAlloc);
    EXPECT_EQ(inst, nullptr);
    EXPECT_TRUE(gCalls.mLog.empty()); // no client hears of an instance that was not made
    gCore.mFail = false;

    ASSERT_EQ(Csis::Class::CreateInstanceFast(&h, nullptr, &inst), 0);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(gCore.mLastName, "CsisAlloc");
    int refs = 0;
    inst->GetRefCount(&refs);
    EXPECT_EQ(refs, 3);
    EXPECT_EQ(inst->ReleaseFast(), 0);
    EXPECT_EQ(gCalls.mLog, (std::vector<std::string>{"ctor", "self", "other"}));
    inst->GetRefCount(&refs);
    EXPECT_EQ(refs, 1); // "other" still holds it
    EXPECT_EQ(gCore.mLive, 2); // the instance and the general-allocator adaptor
    inst->UnsubscribeDestructorFast(&gDtors[1]);
    EXPECT_EQ(gCore.mLive, 1);
}

// A general allocator that records what it is asked.
class TestGeneral final : public Uq::Allocator::IAllocator {
public:
    void* Alloc(unsigned long size, const Uq::TagValuePair& hints) override {
        mName = hints.mTag == Uq::kTagName ? reinterpret_cast<const char*>(hints.mValue) : "";
        return gCore.Alloc(size, "", 0);
    }
    void Free(void* p, unsigned long size) override { gCore.Free(p, size); }
    int AddRef() override { return 1; }
    int Release() override { return 0; }
    std::string mName;
};

TEST_F(CsisTest, AllocatorsAreSetBeforeInitAndAdaptedToEachOther) {
    EXPECT_EQ(Csis::System::SetAllocator(&gCore), Csis::kErrInited);

    Csis::System::Unlock();
    Csis::System::ResetForTests();
    TestGeneral general;
    ASSERT_EQ(Csis::System::SetAllocator(&general), 0);
    ASSERT_EQ(Csis::System::Init(), 0);
    ASSERT_NE(Csis::CoreAllocator(), nullptr);
    void* p = Csis::System::Alloc(24);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(general.mName, "CsisAlloc");
    Csis::System::Free(p);
    EXPECT_EQ(gCore.mLive, 0); // the first Init's adaptor went back when the registry was reset
    Csis::System::Lock();
}

TEST(CsisBlockCheck, RefusesBlocksWhoseTablesOrNamesLieOutside) {
    std::vector<u8> good = kltools::WriteCsisSystem(CsisSystemSpec{1, {{"Fn", 1}}, {{"Cl", 2}}, {{"Gv", 3, 0}}});
    struct Case {
        const char* mWhat;
        u32 mAt;   // byte to overwrite (or the size to cut to when mValue < 0)
        int mValue;
        u64 mOffset;
        const char* mFault;
    } cases[] = {
        {"short header", 39, -1, 0, "shorter than its 40-byte header"},
        {"counts past the end", 15, 200, 10, "need"},
        {"function name outside", 40 + 4, 0x7F, 44, "outside"},
        {"global name outside", 40 + 24 + 8, 0x10, 72, "outside"},
        {"name unterminated", u32(good.size()) - 4, -1, 0, ""},
    };
    alignas(8) static u8 buf[512];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        std::vector<u8> b = good;
        if (c.mValue < 0)
            b.resize(c.mAt);
        else
            b[c.mAt] = u8(c.mValue);
        std::memcpy(buf, b.data(), b.size());
        DataFault fault;
        bool ok = Csis::System::CheckBlock(buf, u32(b.size()), &fault);
        if (std::string(c.mWhat) == "name unterminated") {
            // the cut takes the last name's terminator (or the whole name): refused either way
            EXPECT_FALSE(ok);
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(fault.mOffset, c.mOffset);
        EXPECT_NE(std::string(fault.mText).find(c.mFault), std::string::npos) << fault.mText;
    }
}

} // namespace
