// Module banks: added from memory and resolved against Csis, instances made
// by the game's class instances up to the class maximum, the module timer
// present exactly while a bank is loaded, unbound interfaces, refusals.
#include "sndlib/aems/module_bank.h"

#include "sndlib/aems/module_blocks.h"
#include "sndlib/csis/csis.h"
#include "sndlib/system/snd_mem.h"
#include "sndlib/system/snd_system.h"
#include "tools/snd/csis_system_writer.h"
#include "tools/snd/module_bank_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using kltools::ModuleBankSpec;
using kltools::ModuleClassSpec;

namespace {

alignas(16) u8 gHeap[1 << 16];
alignas(8) u8 gSystem[256];
alignas(16) u8 gBankImage[4096];
alignas(16) u8 gPlace[4096];

// Csis takes its memory from the sound library's heap here, which ties the two lifetimes: SetUp
// starts the heap before Csis, and TearDown resets Csis before it gives the heap up.
class CoreArena final : public Uq::Allocator::ICoreAllocator {
public:
    void* Alloc(unsigned long size, const char*, unsigned) override { return SNDMEMI_allocz(int(size)); }
    void* Alloc(unsigned long size, const char* n, unsigned f, unsigned, unsigned) override { return Alloc(size, n, f); }
    void Free(void* p, unsigned long) override { SNDMEMI_free(p); }
};
CoreArena gModuleBankCore;

// One class: a class-data block feeding a counter's input and a
// global-variable block, then the class-destructor block. Instance layout:
struct Inst {
    s32 mDestructor;    // class-destructor block record
    s32 mMemberData;    // class-data block record
    s32 mGlobal;        // global-variable block record
    // Starts at byte 12, after three one-word records, and takes 24 bytes, so the outputs begin at
    // 36.
    AemsDef::COUNTERSTATE mCounter;
    // One output word per graph node, in node order: class destructor, class data, global
    // variable, counter.
    s32 mOutputs[4];
};

// Builds the class whose instance data is Inst. Each offset given to the graph and to the class
// record must match that struct, since the loader checks them against the instance size and not
// against the fields' meaning.
ModuleClassSpec EngineClass(const std::string& className, u16 max) {
    ModuleClassSpec c;
    c.mClass = {className, 7, 1};
    c.mMaxInstances = max;
    Inst t{};
    // Range 0..3, count 0, step 1, clock 1. The input of -1 is only a starting value, because the
    // wire replaces it before the counter runs.
    t.mCounter = {0, 3, 0, 1, {}, 1, -1};
    c.mTemplate.resize(sizeof t);
    std::memcpy(c.mTemplate.data(), &t, sizeof t);
    u16 out = offsetof(Inst, mOutputs);
    // Node fields are function, state offset, state size, output offset, first wire and wire
    // count. The single wire belongs to the counter and copies the output of node 1, the class
    // data, into mInput; node 1 comes earlier in run order, so the counter sees the same tick's
    // value.
    c.mGraph = kltools::WriteModuleGraph(sizeof(Inst),
                                         {{AemsDef::kFnClassDestructor, 0, 4, out, 0, 0},
                                          {AemsDef::kFnClassData, 4, 4, u16(out + 4), 0, 0},
                                          {AemsDef::kFnGlobalVariable, 8, 4, u16(out + 8), 0, 0},
                                          {AemsDef::kFnCounter, offsetof(Inst, mCounter), sizeof(AemsDef::COUNTERSTATE), u16(out + 12), 0, 1}},
                                         {{1, offsetof(AemsDef::COUNTERSTATE, mInput)}});
    // Values of Rpm are delivered to instance offset 8, which is mGlobal, the word the
    // global-variable block reads.
    c.mGlobals = {{{"Rpm", 7, 2}, 8}};
    c.mHasDestructor = true;
    c.mDestructorFlag = 0;
    c.mMemberDataWords = 1;
    c.mMemberData = 4;
    return c;
}

std::vector<u8> EngineBank(u16 max = 2, const std::string& className = "Engine") {
    ModuleBankSpec desc;
    desc.mClasses = {EngineClass(className, max)};
    return kltools::WriteModuleBank(desc);
}

void* PlaceElsewhere(AemsDef::ModuleBank*, int size, int) { return size <= int(sizeof gPlace) ? gPlace : nullptr; }
void* PlaceNowhere(AemsDef::ModuleBank*, int, int) { return nullptr; }

// SetUp empties the timer list, so any node found here was put there by the test's own banks.
bool TimerListed() {
    int n = 0;
    for (CListDNode* p = gVariableTimerList.mHead; p; p = p->mNext) ++n;
    return n > 0;
}

} // namespace

// Named, not anonymous: the tests' classes derive from the fixture.
namespace module_bank_test {

class ModuleBankTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SNDMEMI_init(gHeap, sizeof gHeap), 1);
        Csis::System::ResetForTests();
        Csis::System::SetAllocator(&gModuleBankCore);
        Csis::System::Init();
        // The ids must agree with EngineClass: system 7, class 1, global 2. The initial 1500 is
        // what a new instance shows for Rpm before anyone sets it.
        std::vector<u8> sys = kltools::WriteCsisSystem({7, {}, {{"Engine", 1}}, {{"Rpm", 2, 1500}}});
        std::memcpy(gSystem, sys.data(), sys.size());
        Csis::System::Lock();
        Csis::System::Subscribe(gSystem);
        Csis::System::Unlock();
        // Detaches the timers already listed, so that Tick serves only the module timer and
        // TimerListed sees nothing else.
        mSavedTimers = gVariableTimerList.mHead;
        gVariableTimerList.mHead = nullptr;
    }
    void TearDown() override {
        // Banks go first, while the test's timer list, Csis and the heap still exist; only then
        // may the saved list head overwrite the current one.
        SNDAEMSI_restore();
        gVariableTimerList.mHead = mSavedTimers;
        Csis::System::ResetForTests();
        SNDMEMI_restore();
    }
    // Without a place function the bank stays in gBankImage and is used there. The next call
    // overwrites that buffer, so a bank added this way must be removed before another is added.
    int Add(const std::vector<u8>& image, SNDAEMSPLACEFN place = nullptr, DataFault* fault = nullptr) {
        std::memcpy(gBankImage, image.data(), image.size());
        return SNDAEMS_addmodulebank(reinterpret_cast<AemsDef::ModuleBank*>(gBankImage), u32(image.size()), "FX_TEST", 5, place,
                                     fault);
    }
    void Tick() {
        ++gVariableTimerTick;
        SNDSYSI_variabletimerservice();
    }
    CListDNode* mSavedTimers = nullptr;
};

} // namespace module_bank_test
using module_bank_test::ModuleBankTest;

namespace {

TEST_F(ModuleBankTest, InstancesFollowTheGameUpToTheClassMaximumAndEndWhenReleased) {
    int h = Add(EngineBank(2), PlaceElsewhere);
    ASSERT_GT(h, 0);
    auto* placed = reinterpret_cast<AemsDef::ModuleBank*>(gPlace);
    EXPECT_EQ(s32(CsisBe(placed->mHandle, 4)), h);
    EXPECT_EQ(s32(CsisBe(placed->mPatchHandle, 4)), -1); // no embedded banks: none registered
    EXPECT_EQ(s32(CsisBe(placed->mSecondHandle, 4)), -1);

    Csis::InterfaceId id{"Engine", 7, 1};
    Csis::ClassHandle cls;
    ASSERT_EQ(cls.Set(&id), 0);
    Csis::Class* inst[3] = {};
    s32 member = 2;
    // All three creations succeed, because the class maximum limits module instances and not the
    // game's. inst[0] comes first and so owns module instance 0, which is read below.
    for (auto*& c : inst) ASSERT_EQ(Csis::Class::CreateInstance(&cls, reinterpret_cast<Csis::Parameter*>(&member), &c), 0);
    EXPECT_EQ(SNDAEMSI_liveinstances(h, 0), 2); // the third game instance has no module behind it

    // Member data and the global reach the instance; the graph runs per tick.
    Tick();
    auto* data = reinterpret_cast<Inst*>(SNDAEMSI_instancedata(h, 0, 0));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->mOutputs[1], 2);
    EXPECT_EQ(data->mOutputs[2], 1500);
    EXPECT_EQ(data->mOutputs[3], 2); // the counter passes its in-range input
    Csis::InterfaceId gid{"Rpm", 7, 2};
    Csis::GlobalVariableHandle rpm;
    ASSERT_EQ(rpm.SetFast(&gid), 0);
    s32 v = 4200;
    Csis::GlobalVariable::Set(&rpm, &v);
    member = 9;
    // Only inst[0] gets the new member data, whereas the global set above reaches every instance
    // that follows it.
    inst[0]->SetMemberData(reinterpret_cast<Csis::Parameter*>(&member));
    Tick();
    EXPECT_EQ(data->mOutputs[2], 4200);
    EXPECT_EQ(data->mOutputs[3], 1); // 9 is outside 0..3: the count steps

    // Released by the game, the instance runs one more tick and ends; a new one can take its place.
    inst[0]->Release();
    // Release only raises the class-destructor word; the instance stays live until the next tick
    // has run its graph.
    EXPECT_EQ(SNDAEMSI_liveinstances(h, 0), 2);
    Tick();
    // The count drops to 1 although inst[2] still exists: a game instance made while the class was
    // full does not get the freed place later.
    EXPECT_EQ(SNDAEMSI_liveinstances(h, 0), 1);
    Csis::Class* again = nullptr;
    ASSERT_EQ(Csis::Class::CreateInstance(&cls, reinterpret_cast<Csis::Parameter*>(&member), &again), 0);
    EXPECT_EQ(SNDAEMSI_liveinstances(h, 0), 2);

    // Removing the bank ends its instances; the game's instances stay its own.
    EXPECT_EQ(SNDAEMS_removemodulebank(h), 0);
    // A removed handle is dead, so a second removal is an error and not a silent success.
    EXPECT_EQ(SNDAEMS_removemodulebank(h), kSndErrHandle);
    Csis::Class* none = nullptr;
    ASSERT_EQ(Csis::Class::CreateInstance(&cls, nullptr, &none), 0); // no constructor client now
    // inst[0] is left out because it was released above.
    for (Csis::Class* c : {inst[1], inst[2], again, none}) c->Release();
}

TEST_F(ModuleBankTest, TheModuleTimerRunsExactlyWhileABankIsLoaded) {
    EXPECT_FALSE(TimerListed());
    int a = Add(EngineBank());
    ASSERT_GT(a, 0);
    EXPECT_TRUE(TimerListed());
    ASSERT_EQ(SNDAEMS_removemodulebank(a), 0);
    EXPECT_FALSE(TimerListed());
    // The first bank was removed, so its buffer may be reused, but its handle number is not given
    // out again.
    int b = Add(EngineBank());
    EXPECT_GT(b, a); // handles count up
    EXPECT_TRUE(TimerListed());
}

TEST_F(ModuleBankTest, AnInterfaceNoSystemOffersStaysUnboundAndHarmless) {
    // The system offers only "Engine", so the binding finds nothing. The load still succeeds: an
    // unresolved interface is not a fault in the bank.
    int h = Add(EngineBank(2, "NoSuchClass"));
    ASSERT_GT(h, 0);
    auto* bank = reinterpret_cast<AemsDef::ModuleBank*>(gBankImage);
    // The header's class offset is big-endian, while the record it leads to is in host order and
    // can be read as a struct.
    auto* rec = reinterpret_cast<AemsDef::MODULECLASS*>(gBankImage + CsisBe(bank->mFirstClass, 4));
    auto* handle = reinterpret_cast<Csis::ClassHandle*>(rec->mClassHandle);
    // Starts as a non-null dummy, so the null check below proves that the failing call clears the
    // pointer.
    Csis::Class* c = reinterpret_cast<Csis::Class*>(1);
    EXPECT_EQ(Csis::Class::CreateInstanceFast(handle, nullptr, &c), Csis::kErrUnbound);
    EXPECT_EQ(c, nullptr);
    Tick();
    EXPECT_EQ(SNDAEMSI_liveinstances(h, 0), 0);
}

TEST_F(ModuleBankTest, RefusesBanksThatReachOutsideThemselves) {
    std::vector<u8> good = EngineBank();
    // Header words: 28 is the first class offset, 52 the relocation table and 56 the binding
    // table.
    const u32 first = CsisBe(&good[28], 4);
    const u32 rel = CsisBe(&good[52], 4), bind = CsisBe(&good[56], 4);
    // Each case overwrites one word of a fresh copy of the good bank. The word at 8 spans two
    // unused bytes and the class count, so 0x400 means 1024 records of 44 bytes, 45056 in all. As
    // each refusal returns the same code, the fault text is what shows that the intended check
    // caught it.
    struct Case {
        const char* mWhat;
        u32 mAt;     // big-endian word to overwrite
        u32 mValue;
        int mResult;
        const char* mFault;
    } cases[] = {
        {"total past the image", 20, 0x10000, kSndErrArg, "exceeds"},
        {"classes past the module part", 8, 0x00000400, kSndErrArg, "classes"}, // count 0x400 at offset 10
        {"bindings table inside the module part", 56, 100, kSndErrArg, "fix-up part"},
        {"binding count past the bank", bind, 1000, kSndErrArg, "count"},
        {"binding handle outside", bind + 4, 0xFFFF0, kSndErrArg, "handle"},
        {"relocation count negative", rel, 0x80000000u, kSndErrArg, "count"},
        {"embedded bank outside", 32, 0xFFFF00, kSndErrArg, "embedded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        std::vector<u8> b = good;
        CsisPutBe(&b[c.mAt], c.mValue, 4);
        DataFault fault;
        EXPECT_EQ(Add(b, nullptr, &fault), c.mResult);
        EXPECT_NE(std::string(fault.mText).find(c.mFault), std::string::npos) << fault.mText;
    }
    // Host-order class fields: a graph larger than its instance, client words
    // outside the instance, a block this build cannot run.
    struct ClassCase {
        // These breaks are made in the spec before writing, so the rest of the bank stays
        // consistent. Inst has 52 bytes: a global word at 52 is just past the end, and 13 words of
        // member data from offset 4 would reach 56. Byte 8 of the graph follows its 8-byte header
        // and is the low byte of the first node's function index on a little-endian host; kFnCount
        // is one past the last valid index.
        const char* mWhat;
        void (*mBreak)(ModuleClassSpec&);
        const char* mFault;
    } classCases[] = {
        {"instance too small for the graph", [](ModuleClassSpec& c) { c.mTemplate.resize(16); }, "exceeds"},
        {"global word past the instance", [](ModuleClassSpec& c) { c.mGlobals[0].mValueWord = sizeof(Inst); }, "outside the instance"},
        {"member data past the instance", [](ModuleClassSpec& c) { c.mMemberDataWords = sizeof(Inst) / 4; }, "member data"},
        {"unknown block", [](ModuleClassSpec& c) { c.mGraph[8] = AemsDef::kFnCount; }, "cannot run"},
    };
    for (const ClassCase& c : classCases) {
        SCOPED_TRACE(c.mWhat);
        ModuleBankSpec desc;
        desc.mClasses = {EngineClass("Engine", 1)};
        c.mBreak(desc.mClasses[0]);
        DataFault fault;
        EXPECT_EQ(Add(kltools::WriteModuleBank(desc), nullptr, &fault), kSndErrArg);
        EXPECT_NE(std::string(fault.mText).find(c.mFault), std::string::npos) << fault.mText;
    }
    // Loading writes the header, class handles and global handles: a graph or
    // template placed under them would change after its check.
    struct Overlap {
        const char* mWhat;
        // Byte offset within MODULECLASS: 16 is mTemplate, 24 is mGraph.
        u32 mField;  // class record field to move
        u32 mOnto;   // offset it moves to
    } overlaps[] = {{"graph over the header", 24, 0}, {"template over the header", 16, 0},
                    {"graph over the class records", 24, first}, {"template over the class records", 16, first}};
    for (const Overlap& o : overlaps) {
        SCOPED_TRACE(o.mWhat);
        std::vector<u8> b = good;
        // Copied in host order, unlike the header words above, because class records are not
        // big-endian.
        std::memcpy(&b[first + o.mField], &o.mOnto, 4);
        DataFault fault;
        EXPECT_EQ(Add(b, nullptr, &fault), kSndErrArg);
        EXPECT_NE(std::string(fault.mText).find("lies under"), std::string::npos) << fault.mText;
    }
    DataFault fault;
    // The image is the undamaged one, so the missing place is the only reason left to refuse it.
    EXPECT_EQ(Add(good, PlaceNowhere, &fault), kSndErrMemory);
}

} // namespace

namespace {

// A class driving Csis from its graph: the member data goes to a global
// (clamped), a call of "Hit" makes it call "Beep" once, it makes one "Child"
// instance and releases it when a call of "Kill" destroys the module.
struct CsisInst {
    s32 mMemberData;
    // The parameter words a function block keeps follow its record directly, so mHitParam must
    // stay right behind mHit. mKill keeps none and has no such word.
    AemsDef::FUNCTIONSTATE mHit;
    s32 mHitParam;
    AemsDef::FUNCTIONSTATE mKill;
    AemsDef::CALLFUNCTIONSTATE mBeep;
    // The order is fixed by the block's layout: the limits pair, the trigger, then the parameter.
    s32 mBeepLimits[2], mBeepTrigger, mBeepParam;
    AemsDef::SETGLOBALSTATE mSet;
    AemsDef::CONTROLCLASSSTATE mChild;
    // No limits come before these words, since mClamp is 0 for the child; create, release and the
    // parameter follow the record at once.
    s32 mChildCreate, mChildRelease, mChildParam;
    AemsDef::DESTROYSTATE mDestroy;
    s32 mOut[7];
};
// The call and control-class records consist of bytes only, so the compiler would not align them
// by itself, yet node state offsets have to be multiples of 4.
static_assert(offsetof(CsisInst, mBeep) % 4 == 0 && offsetof(CsisInst, mSet) % 4 == 0 &&
              offsetof(CsisInst, mChild) % 4 == 0 && offsetof(CsisInst, mDestroy) % 4 == 0);

ModuleClassSpec CsisClass() {
    ModuleClassSpec c;
    c.mClass = {"Engine", 7, 1};
    c.mMaxInstances = 1;
    CsisInst t{};
    t.mHit.mParamWords = 1;
    t.mBeep.mClamp = 1;
    t.mBeep.mParamCount = 1;
    t.mBeepLimits[0] = 0, t.mBeepLimits[1] = 10;
    // Lies outside the limits 0..10 on purpose, so that the call must deliver 10.
    t.mBeepParam = 50;
    // -1 cannot equal a value clamped to 0..5000, so the first value counts as new and is sent.
    t.mSet.mMin = 0, t.mSet.mMax = 5000, t.mSet.mLastSent = -1;
    t.mChild.mParamCount = 1;
    // Stays 1 for good, as no wire writes it; the test relies on this making one child and not one
    // per tick.
    t.mChildCreate = 1;
    t.mChildParam = 3;
    c.mTemplate.resize(sizeof t);
    std::memcpy(c.mTemplate.data(), &t, sizeof t);
    auto at = [](size_t off) { return u16(off); };
    u16 out = at(offsetof(CsisInst, mOut));
    // State sizes include the trailing words: 12 + 4 for Hit, 12 + 8 + 4 + 4 = 28 for Beep, 20 +
    // 12 = 32 for the child. Wires in order: Hit's output to Beep's trigger at record offset 20,
    // the member data to the global's input, Kill's output to the destroy flag. Each source node
    // stands before its reader, so a signal passes through within one tick.
    c.mGraph = kltools::WriteModuleGraph(
        sizeof(CsisInst),
        {{AemsDef::kFnClassData, 0, 4, out, 0, 0},
         {AemsDef::kFnFunction, at(offsetof(CsisInst, mHit)), 16, u16(out + 4), 0, 0},
         {AemsDef::kFnFunction, at(offsetof(CsisInst, mKill)), 12, u16(out + 8), 0, 0},
         {AemsDef::kFnCallFunction, at(offsetof(CsisInst, mBeep)), 28, u16(out + 12), 0, 1},
         {AemsDef::kFnSetGlobalVariable, at(offsetof(CsisInst, mSet)), 24, u16(out + 16), 1, 1},
         {AemsDef::kFnControlClass, at(offsetof(CsisInst, mChild)), 32, u16(out + 20), 2, 0},
         {AemsDef::kFnDestroy, at(offsetof(CsisInst, mDestroy)), 4, u16(out + 24), 2, 1}},
        {{1, at(offsetof(CsisInst, mBeepTrigger) - offsetof(CsisInst, mBeep))},
         {0, offsetof(AemsDef::SETGLOBALSTATE, mInput)},
         {2, 0}});
    c.mMemberDataWords = 1;
    c.mMemberData = 0;
    // Each entry gives the handle's instance offset, the binding kind and the interface. Kind 2
    // means a function, as does any value other than the two named kinds.
    c.mHandles = {{at(offsetof(CsisInst, mHit)), 2, {"Hit", 7, 3}},
                  {at(offsetof(CsisInst, mKill)), 2, {"Kill", 7, 5}},
                  {at(offsetof(CsisInst, mBeep)), 2, {"Beep", 7, 4}},
                  {at(offsetof(CsisInst, mSet)), AemsDef::kBindGlobalVariable, {"Rpm", 7, 2}},
                  {at(offsetof(CsisInst, mChild)), AemsDef::kBindClass, {"Child", 7, 6}}};
    return c;
}

alignas(8) u8 gCsisSystem[512];
std::vector<s32> gBeeps, gRpms;
int gChildren = 0, gChildrenGone = 0;
// The test never unsubscribes these clients, so they must outlive its body until TearDown resets
// Csis.
Csis::FunctionClient gBeepClient;
Csis::GlobalVariableClient gRpmClient;
Csis::ClassConstructorClient gChildCtor;
Csis::ClassDestructorClient gChildDtor;

} // namespace

TEST_F(ModuleBankTest, CsisBlocksCallSetCreateAndReleaseThroughTheirBoundHandles) {
    Csis::System::Lock();
    // The new system uses id 7 as well, so the one from SetUp is taken out before it goes in.
    Csis::System::Unsubscribe(gSystem);
    std::vector<u8> sys = kltools::WriteCsisSystem(
        {7, {{"Hit", 3}, {"Beep", 4}, {"Kill", 5}}, {{"Engine", 1}, {"Child", 6}}, {{"Rpm", 2, 0}}});
    ASSERT_LE(sys.size(), sizeof gCsisSystem);
    std::memcpy(gCsisSystem, sys.data(), sys.size());
    Csis::System::Subscribe(gCsisSystem);
    Csis::System::Unlock();
    ModuleBankSpec desc;
    desc.mClasses = {CsisClass()};
    DataFault fault;
    int h = Add(kltools::WriteModuleBank(desc), nullptr, &fault);
    ASSERT_GT(h, 0) << fault.mText;

    gBeeps.clear(), gRpms.clear(), gChildren = gChildrenGone = 0;
    Csis::InterfaceId beep{"Beep", 7, 4}, hit{"Hit", 7, 3}, kill{"Kill", 7, 5}, rpm{"Rpm", 7, 2}, child{"Child", 7, 6},
        engine{"Engine", 7, 1};
    Csis::FunctionHandle beepH, hitH, killH;
    Csis::GlobalVariableHandle rpmH;
    Csis::ClassHandle childH, engineH;
    // The results are joined with a bitwise or, which is 0 only if each handle was resolved.
    ASSERT_EQ(beepH.Set(&beep) | hitH.Set(&hit) | killH.Set(&kill) | rpmH.SetFast(&rpm) | childH.Set(&child) |
                  engineH.Set(&engine),
              0);
    gBeepClient.mCallback = [](Csis::Parameter* p, void*) { gBeeps.push_back(*reinterpret_cast<s32*>(p)); };
    Csis::Function::Subscribe(&beepH, &gBeepClient);
    gRpmClient.mCallback = [](const void* v, void*) { gRpms.push_back(*static_cast<const s32*>(v)); };
    Csis::GlobalVariable::SubscribeFast(&rpmH, &gRpmClient);
    // The destructor client is attached to the child as it is constructed, so its release can be
    // counted. One shared client is enough because only one child is expected.
    gChildCtor.mCallback = [](Csis::Class* c, Csis::Parameter*, void*) {
        ++gChildren;
        gChildDtor.mCallback = [](Csis::Class*, void*) { ++gChildrenGone; };
        c->SubscribeDestructorFast(&gChildDtor);
    };
    Csis::Class::SubscribeConstructorFast(&childH, &gChildCtor);

    Csis::Class* game = nullptr;
    s32 member = 2500;
    ASSERT_EQ(Csis::Class::CreateInstance(&engineH, reinterpret_cast<Csis::Parameter*>(&member), &game), 0);
    ASSERT_EQ(SNDAEMSI_liveinstances(h, 0), 1);
    Tick();
    // The second tick repeats the same inputs, to show that neither the global is sent nor the
    // child made again.
    Tick();
    EXPECT_EQ(gRpms, (std::vector<s32>{0, 2500})) << "the initial value, then the member data once";
    EXPECT_EQ(gChildren, 1) << "one child while the module keeps it";
    EXPECT_TRUE(gBeeps.empty());

    s32 param = 7;
    ASSERT_EQ(Csis::Function::Call(&hitH, reinterpret_cast<Csis::Parameter*>(&param)), 0);
    Tick();
    // The call is seen in the first tick only; this one proves that the trigger does not stay set
    // and call Beep twice.
    Tick();
    EXPECT_EQ(gBeeps, (std::vector<s32>{10})) << "called once, its parameter clamped to 0..10";
    EXPECT_EQ(reinterpret_cast<CsisInst*>(SNDAEMSI_instancedata(h, 0, 0))->mHitParam, 7);

    member = 9000;
    game->SetMemberData(reinterpret_cast<Csis::Parameter*>(&member));
    Tick();
    EXPECT_EQ(gRpms.back(), 5000);

    // A null parameter is fine here because mKill keeps no parameter words.
    ASSERT_EQ(Csis::Function::Call(&killH, nullptr), 0);
    Tick();
    EXPECT_EQ(SNDAEMSI_liveinstances(h, 0), 0) << "the destroy block ended the module";
    EXPECT_EQ(gChildrenGone, 1) << "its child released with it";
    EXPECT_EQ(Csis::Function::Call(&hitH, nullptr), Csis::kErrNoSubscriber) << "its subscriptions went with it";
    // The module ended itself, but the game's instance did not end with it and is still released
    // by its owner.
    game->Release();
}
