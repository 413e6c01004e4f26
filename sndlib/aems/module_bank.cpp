// Module banks in memory: the check, placement, resolving (relocations on
// data words, interface bindings, constructor clients), module instances
// and the module timer. Nothing in a bank is executed: each class's graph is
// interpreted over its instance data.
#include "sndlib/aems/module_bank.h"

#include "sndlib/aems/module_blocks.h"
#include "sndlib/aems/module_bank_internal.h"
#include "sndlib/aems/module_graph.h"
#include "sndlib/bank/snd_bank.h"
#include "sndlib/csis/csis.h"
#include "sndlib/system/snd_mem.h"
#include "sndlib/system/snd_system.h"

#include <cstring>
#include <initializer_list>
#include <new>

using namespace AemsDef;

namespace {

// Size of the fixed slot table: with this many banks loaded, adding another returns kSndErrNoFree
// until one is removed.
constexpr int kMaxModuleBanks = 16;

struct ModuleInstance;

// Run-time side of one class record. Its address is the constructor client's data pointer, so the
// array holding it must stay put while the bank is loaded.
struct ModuleClassRt {
    ModuleBank* mBank;
    MODULECLASS* mRecord;
    Csis::ClassConstructorClient mConstructor;
    // Counts the instances on mInstances; CreateModuleInstance refuses a new one when this reaches
    // the record's mMaxInstances.
    int mLive;
    ModuleInstance* mInstances; // oldest first
};

// Head of a single allocation laid out as this record, the global clients, the function clients,
// then the instance data. The Csis clients live inside it, so they must all be unsubscribed before
// the block is freed.
struct ModuleInstance {
    // Link in the class's list, which is kept in creation order; the two running links below form
    // a separate list across all classes, newest first.
    ModuleInstance* mNextInClass;
    ModuleInstance* mNextRunning;
    ModuleInstance* mPrevRunning;
    ModuleClassRt* mClass;
    // The game's Csis instance this module instance was made for; the destructor and member-data
    // subscriptions are held on it.
    Csis::Class* mServes;
    Csis::ClassDestructorClient mDestructor;
    Csis::FunctionClient mMemberData;
    Csis::GlobalVariableClient* mGlobalClients; // mGlobalCount of them, behind the instance record
    Csis::FunctionClient* mFunctionClients;     // one per function-received block, behind those
    u32 mFunctionCount;
    // Working copy of the class template. Graph state, global values, member data and the
    // destructor flag are all offsets into it.
    u8* mData;
};

// One loaded bank. A null mBank marks the slot free, and the lookup and the loops over slots test
// that before using the other fields.
struct BankSlot {
    ModuleBank* mBank;
    int mHandle;
    int mClassCount;
    ModuleClassRt* mClasses; // library heap
    char* mName;             // library heap copy, null for none
};

BankSlot sBanks[kMaxModuleBanks];
ModuleInstance* sRunning = nullptr;
int sNextHandle = 1;
Snd::VariableTimerClient sModuleTimer;

// Header fields, fix-up tables and binding entries are read through this byte by byte; class
// records and relocated words are instead read directly in the machine's own order.
u32 Be(const u8* p) { return CsisBe(p, 4); }
u32 Be(const u8* base, u32 at) { return CsisBe(base + at, 4); }

// Scoped hold on the library lock, so that early returns, such as those in CreateModuleInstance,
// release it too.
struct Critical {
    Critical() { SNDSYS_entercritical(); }
    ~Critical() { SNDSYS_leavecritical(); }
    Critical(const Critical&) = delete;
    Critical& operator=(const Critical&) = delete;
};

// Tests that [at, at+len) fits in limit without forming at+len, which could wrap. With limit 100,
// at 90 and len 10 pass, while at 96 and len 8 fail because 8 > 4. The first test keeps the
// subtraction from going below zero.
bool Inside(u64 at, u64 len, u64 limit) { return at <= limit && len <= limit - at; }

// mFirstClass is an offset from the bank's start, so this works on the placed copy as well as on
// the caller's image once the check has accepted it.
MODULECLASS* Classes(ModuleBank* b) { return reinterpret_cast<MODULECLASS*>(reinterpret_cast<u8*>(b) + Be(b->mFirstClass)); }

// ---- instances -----------------------------------------------------------

// The clients below arrive inside Csis calls; the library's lock (the Csis
// mutex itself once vectored) keeps them off a running module timer.
void SetClassDestructor(Csis::Class*, void* data) {
    Critical cs;
    auto* in = static_cast<ModuleInstance*>(data);
    s32 one = 1;
    if (in->mClass->mRecord->mHasDestructor) std::memcpy(in->mData + in->mClass->mRecord->mDestructorFlag, &one, 4);
}
// The source must hold mMemberDataWords words; the destination range was bounded by CheckClasses.
// A null params leaves the template's values in place.
void SetClassData(Csis::Parameter* params, void* data) {
    Critical cs;
    auto* in = static_cast<ModuleInstance*>(data);
    const MODULECLASS* c = in->mClass->mRecord;
    if (params && c->mMemberDataWords) std::memcpy(in->mData + c->mMemberData, params, 4u * c->mMemberDataWords);
}
// Here data is the address of the value word itself, set in CreateModuleInstance, not the
// instance; exactly 4 bytes are written.
void DeliverGlobal(const void* value, void* data) {
    Critical cs;
    std::memcpy(static_cast<u8*>(data), value, 4);
}

MODULEGLOBAL* Globals(ModuleClassRt* c) {
    return reinterpret_cast<MODULEGLOBAL*>(reinterpret_cast<u8*>(c->mBank) + c->mRecord->mGlobals);
}

// Takes the instance off the running list. The test against sRunning keeps the head intact if the
// instance is not on the list, and clearing both links makes a second call harmless.
void UnlinkRunning(ModuleInstance* in) {
    if (in->mPrevRunning)
        in->mPrevRunning->mNextRunning = in->mNextRunning;
    else if (sRunning == in)
        sRunning = in->mNextRunning;
    if (in->mNextRunning) in->mNextRunning->mPrevRunning = in->mPrevRunning;
    in->mNextRunning = in->mPrevRunning = nullptr;
}

// Undoes CreateModuleInstance. The bank memory must still be there, because the graph and the
// global handles are read from it.
void DestroyInstance(ModuleInstance* in) {
    ModuleClassRt* c = in->mClass;
    // Walks the addresses of the links rather than the nodes, so removing the oldest instance
    // needs no special case for the list head.
    for (ModuleInstance** p = &c->mInstances; *p; p = &(*p)->mNextInClass) {
        if (*p != in) continue;
        *p = in->mNextInClass;
        break;
    }
    UnlinkRunning(in);
    const u8* graph = reinterpret_cast<u8*>(c->mBank) + c->mRecord->mGraph;
    // The function handles sit in the graph state inside mData, so these unsubscriptions come
    // before the teardown of that state and before the free.
    for (u32 k = 0; k < in->mFunctionCount; ++k) {
        u8* state = in->mData + ModuleGraphStateOf(graph, kFnFunction, k);
        Csis::Function::UnsubscribeFast(reinterpret_cast<Csis::FunctionHandle*>(state), &in->mFunctionClients[k]);
    }
    TeardownModuleGraph(graph, in->mData);
    MODULEGLOBAL* globals = Globals(c);
    // Global handles belong to the bank and are shared by the class's instances; the clients are
    // this instance's own.
    for (unsigned g = 0; g < c->mRecord->mGlobalCount; ++g) {
        auto* h = reinterpret_cast<Csis::GlobalVariableHandle*>(globals[g].mHandle);
        Csis::GlobalVariable::UnsubscribeFast(h, &in->mGlobalClients[g]);
    }
    // Member data is dropped first: the destructor subscription may be the last thing keeping the
    // Csis instance alive, so it must not be touched afterwards.
    if (in->mServes) {
        if (c->mRecord->mHasMemberData) in->mServes->UnsubscribeMemberDataFast(&in->mMemberData);
        in->mServes->UnsubscribeDestructorFast(&in->mDestructor); // the last reference frees the Csis instance
    }
    --c->mLive;
    SNDMEMI_free(in);
}

// Runs as the constructor client of a class: builds one instance, links it into both lists and
// subscribes its clients. At the instance limit or without memory it returns quietly, and the
// game's object simply has no module behind it.
void CreateModuleInstance(Csis::Class* served, Csis::Parameter*, void* data) {
    Critical cs;
    auto* c = static_cast<ModuleClassRt*>(data);
    const MODULECLASS* r = c->mRecord;
    if (c->mLive >= r->mMaxInstances) return;
    const u8* graph = reinterpret_cast<u8*>(c->mBank) + r->mGraph;
    u32 functions = ModuleGraphCount(graph, kFnFunction);
    // For example, 2 globals and 1 function give the record, two global clients, one function
    // client and mInstanceSize bytes of data, in that order. The pointers set below must follow
    // the same order.
    u32 bytes = sizeof(ModuleInstance) + u32(r->mGlobalCount) * sizeof(Csis::GlobalVariableClient) +
                functions * sizeof(Csis::FunctionClient) + r->mInstanceSize;
    void* mem = SNDMEMI_allocz(int(bytes));
    if (!mem) return;
    auto* in = new (mem) ModuleInstance{};
    in->mClass = c;
    in->mServes = served;
    in->mGlobalClients = reinterpret_cast<Csis::GlobalVariableClient*>(in + 1);
    for (unsigned g = 0; g < r->mGlobalCount; ++g) new (&in->mGlobalClients[g]) Csis::GlobalVariableClient();
    in->mFunctionClients = reinterpret_cast<Csis::FunctionClient*>(in->mGlobalClients + r->mGlobalCount);
    in->mFunctionCount = functions;
    for (u32 k = 0; k < functions; ++k) new (&in->mFunctionClients[k]) Csis::FunctionClient();
    in->mData = reinterpret_cast<u8*>(in->mFunctionClients + functions);
    // The template already has its handles bound by Resolve, so copying it gives the instance's
    // Csis blocks usable handles without looking names up again.
    std::memcpy(in->mData, reinterpret_cast<u8*>(c->mBank) + r->mTemplate, r->mInstanceSize);
    // Appends at the tail, which keeps the oldest-first order that SNDAEMSI_instancedata counts
    // by.
    ModuleInstance** tail = &c->mInstances;
    while (*tail) tail = &(*tail)->mNextInClass;
    *tail = in;
    // Goes in at the head. TimerUpdate walks towards the tail, so an instance created while it
    // runs is first reached on the next tick.
    in->mNextRunning = sRunning;
    if (sRunning) sRunning->mPrevRunning = in;
    sRunning = in;
    // The destructor subscription is what every instance holds on the game's
    // instance, so the module can always learn it was released.
    in->mDestructor.mCallback = SetClassDestructor;
    in->mDestructor.mData = in;
    served->SubscribeDestructorFast(&in->mDestructor);
    MODULEGLOBAL* globals = Globals(c);
    for (unsigned g = 0; g < r->mGlobalCount; ++g) {
        in->mGlobalClients[g].mCallback = DeliverGlobal;
        // Points straight into the instance data, so a delivery lands in the word the graph reads
        // with no lookup.
        in->mGlobalClients[g].mData = in->mData + globals[g].mValueWord;
        Csis::GlobalVariable::SubscribeFast(reinterpret_cast<Csis::GlobalVariableHandle*>(globals[g].mHandle),
                                            &in->mGlobalClients[g]);
    }
    // The same numbering k selects the block's state and its client, here and in DestroyInstance;
    // the two loops must agree.
    for (u32 k = 0; k < functions; ++k) {
        u8* state = in->mData + ModuleGraphStateOf(graph, kFnFunction, k);
        in->mFunctionClients[k].mCallback = CsisFunctionCallback;
        in->mFunctionClients[k].mData = state;
        Csis::Function::SubscribeFast(reinterpret_cast<Csis::FunctionHandle*>(state), &in->mFunctionClients[k]);
    }
    if (r->mHasMemberData) {
        in->mMemberData.mCallback = SetClassData;
        in->mMemberData.mData = in;
        served->SubscribeMemberDataFast(&in->mMemberData);
    }
    ++c->mLive;
}

// The module timer: every running instance's graph once. An instance whose
// game instance was released runs one more tick (its class-destructor block
// outputs 1 then) and ends.
void TimerUpdate(void*) {
    for (ModuleInstance* in = sRunning; in;) {
        ModuleInstance* next = in->mNextRunning;
        const MODULECLASS* r = in->mClass->mRecord;
        // Read before the graph runs, so a release that arrives during the run still leaves the
        // instance one full tick in which its graph sees the flag.
        s32 flag = 0;
        if (r->mHasDestructor) std::memcpy(&flag, in->mData + r->mDestructorFlag, 4);
        bool destroy = RunModuleGraph(reinterpret_cast<u8*>(in->mClass->mBank) + r->mGraph, in->mData);
        // The graph may have destroyed others of the list only through Csis
        // releases, which end instances on their next tick: `next` stays.
        if (flag || destroy) DestroyInstance(in);
        in = next;
    }
}

// Looks for the timer's node in the global list. Resolve asks before pushing, since linking the
// same node twice would corrupt the list.
bool TimerListed() {
    for (CListDNode* n = gVariableTimerList.mHead; n; n = n->mNext)
        if (n == &sModuleTimer) return true;
    return false;
}

int LoadedCount() {
    int n = 0;
    for (const BankSlot& s : sBanks) n += s.mBank != nullptr;
    return n;
}

// Finds a loaded bank by handle. The mBank test is needed because free slots can still compare
// equal to a handle of 0.
BankSlot* Slot(int handle) {
    for (BankSlot& s : sBanks)
        if (s.mBank && s.mHandle == handle) return &s;
    return nullptr;
}

// Handles are stored in the header as 32-bit words; an absent embedded bank was stored as -1,
// which reads back negative and is skipped.
void RemoveEmbedded(ModuleBank* b) {
    for (const u8* h : {b->mPatchHandle, b->mSecondHandle}) {
        s32 handle = s32(Be(h));
        if (handle >= 0) SNDbankremove(handle);
    }
}

} // namespace

// ---- the check -----------------------------------------------------------

namespace {
// Whether handle is the start of some class's global record. With globals at 200, a count of 3 and
// 12-byte records, 224 is record 2 and passes; 230 is inside a record and 236 is past the last, so
// both fail.
bool GlobalSlot(const u8* p, u32 first, u32 classes, u32 handle) {
    for (u32 i = 0; i < classes; ++i) {
        MODULECLASS c;
        std::memcpy(&c, p + first + i * sizeof(MODULECLASS), sizeof c);
        if (handle >= c.mGlobals && (handle - c.mGlobals) % sizeof(MODULEGLOBAL) == 0 &&
            (handle - c.mGlobals) / sizeof(MODULEGLOBAL) < c.mGlobalCount)
            return true;
    }
    return false;
}
// The class whose template holds the 8 bytes at `handle`, or -1.
int InTemplate(const u8* p, u32 first, u32 classes, u32 handle) {
    for (u32 i = 0; i < classes; ++i) {
        MODULECLASS c;
        std::memcpy(&c, p + first + i * sizeof(MODULECLASS), sizeof c);
        if (handle >= c.mTemplate && u64(handle) + 8 <= u64(c.mTemplate) + c.mInstanceSize) return int(i);
    }
    return -1;
}
} // namespace

namespace {
// The class records against the module part; run again once relocations
// have been applied, since they may land anywhere past the header.
bool CheckClasses(const u8* p, u32 module, u32 first, u32 classes, DataFault* fault) {
    const auto* cls = reinterpret_cast<const MODULECLASS*>(p + first);
    for (u32 i = 0; i < classes; ++i) {
        MODULECLASS c;
        std::memcpy(&c, &cls[i], sizeof c);
        u32 rec = first + i * u32(sizeof(MODULECLASS));
        if (c.mTemplate % 4 || !Inside(c.mTemplate, c.mInstanceSize, module))
            return SetDataFault(fault, rec + 16, "class %u template outside the module part", i);
        if (c.mGraph % 4 || !Inside(c.mGraph, c.mGraphSize, module))
            return SetDataFault(fault, rec + 24, "class %u graph outside the module part", i);
        if (c.mGlobals % 4 || !Inside(c.mGlobals, u64(c.mGlobalCount) * sizeof(MODULEGLOBAL), module))
            return SetDataFault(fault, rec + 32, "class %u globals outside the module part", i);
        for (u32 g = 0; g < c.mGlobalCount; ++g) {
            MODULEGLOBAL mg;
            std::memcpy(&mg, p + c.mGlobals + g * sizeof(MODULEGLOBAL), sizeof mg);
            // mValueWord is an offset into the instance data, not the bank, hence the limit of
            // mInstanceSize; the destructor and member-data offsets below follow the same rule.
            if (mg.mValueWord % 4 || !Inside(mg.mValueWord, 4, c.mInstanceSize))
                return SetDataFault(fault, c.mGlobals + g * 12 + 8, "class %u global %u word outside the instance", i, g);
        }
        if (c.mHasDestructor && (c.mDestructorFlag % 4 || !Inside(c.mDestructorFlag, 4, c.mInstanceSize)))
            return SetDataFault(fault, rec + 36, "class %u destructor word outside the instance", i);
        // The word count is capped before the range test, and the whole run must fit: 3 words at
        // offset 24 need an instance of at least 36 bytes.
        if (c.mHasMemberData && (c.mMemberData % 4 || c.mMemberDataWords > kMaxMemberDataWords ||
                                 !Inside(c.mMemberData, 4ull * c.mMemberDataWords, c.mInstanceSize)))
            return SetDataFault(fault, rec + 40, "class %u member data outside the instance", i);
    }
    // Loading writes the header, the class handles and the global handles; a
    // graph or template lying under them would change after it was checked.
    auto overlaps = [](u64 a, u64 alen, u64 b, u64 blen) { return alen && blen && a < b + blen && b < a + alen; };
    auto written = [&](u64 at, u64 len) {
        if (overlaps(at, len, 0, sizeof(ModuleBank)) || overlaps(at, len, first, u64(classes) * sizeof(MODULECLASS)))
            return true;
        for (u32 k = 0; k < classes; ++k) {
            MODULECLASS o;
            std::memcpy(&o, &cls[k], sizeof o);
            if (overlaps(at, len, o.mGlobals, u64(o.mGlobalCount) * sizeof(MODULEGLOBAL))) return true;
        }
        return false;
    };
    for (u32 i = 0; i < classes; ++i) {
        MODULECLASS c;
        std::memcpy(&c, &cls[i], sizeof c);
        u32 rec = first + i * u32(sizeof(MODULECLASS));
        if (written(c.mGraph, c.mGraphSize))
            return SetDataFault(fault, rec + 24, "class %u graph lies under the header, classes or globals", i);
        if (written(c.mTemplate, c.mInstanceSize))
            return SetDataFault(fault, rec + 16, "class %u template lies under the header, classes or globals", i);
    }
    for (u32 i = 0; i < classes; ++i) {
        MODULECLASS c;
        std::memcpy(&c, &cls[i], sizeof c);
        u32 rec = first + i * u32(sizeof(MODULECLASS));
        // Bindings write handles into templates: no template may share bytes
        // with a graph or another template, whose checks those bytes would change.
        for (u32 k = 0; k < classes; ++k) {
            MODULECLASS o;
            std::memcpy(&o, &cls[k], sizeof o);
            // A template is compared with its own class's graph too, but not with itself, hence
            // the k != i on the second half alone.
            if (overlaps(c.mTemplate, c.mInstanceSize, o.mGraph, o.mGraphSize) ||
                (k != i && overlaps(c.mTemplate, c.mInstanceSize, o.mTemplate, o.mInstanceSize)))
                return SetDataFault(fault, rec + 16, "class %u template shares bytes with class %u's graph or template", i, k);
        }
    }
    return true;
}
} // namespace

// Validates in dependency order: the header, the class table's place, the embedded banks, then the
// fix-up tables and finally the class records. Later steps read through offsets that earlier ones
// have bounded.
bool SNDAEMSI_checkmodulebank(const void* bank, u32 size, DataFault* fault) {
    const u8* p = static_cast<const u8*>(bank);
    if (!p || size < sizeof(ModuleBank)) return SetDataFault(fault, 0, "module bank of %u bytes has no 92-byte header", size);
    // Relocated words hold 32-bit addresses, so the end of the bank must be expressible in 32
    // bits.
    if (!Ptr32<const u8>::Fits(p + size)) return SetDataFault(fault, 0, "module bank lies above 4 GB");
    const auto* b = static_cast<const ModuleBank*>(bank);
    u32 total = Be(b->mTotalSize), module = Be(b->mModuleSize);
    // From here offsets are held against total or module rather than size, which is sound because
    // module <= total <= size.
    if (total > size) return SetDataFault(fault, 20, "total size %u exceeds the %u bytes held", total, size);
    if (module < sizeof(ModuleBank) || module > total)
        return SetDataFault(fault, 24, "module part size %u outside the %u-byte bank", module, total);
    u32 classes = CsisBe(b->mClassCount, 2), first = Be(b->mFirstClass);
    if (first % 4 || !Inside(first, u64(classes) * sizeof(MODULECLASS), module))
        return SetDataFault(fault, 28, "%u classes at 0x%X outside the module part", classes, first);
    // Two pairs of offset and length, at 32/36 and 40/44. An offset of 0 means that bank is
    // absent.
    for (int k = 0; k < 2; ++k) {
        u32 at = k ? 40 : 32;
        u32 off = Be(p, at), len = Be(p, at + 4);
        if (!off) continue;
        if (off < module || !Inside(off, len, total) || off % 4)
            return SetDataFault(fault, at, "embedded bank 0x%X+%u outside the bank", off, len);
        SNDBANKFAULT bf;
        if (!SNDBANK_check(p + off, len, &bf))
            return SetDataFault(fault, off, "embedded bank refused: %s", bf.mText[0] ? bf.mText : "bad bank");
    }
    // The fix-up tables: counts first, then every entry.
    auto table = [&](u32 field, u32 entrySize, u32& count, u32& at) {
        at = Be(p, field);
        // Behind the module part, where no relocation can change them.
        if (at % 4 || at < module || !Inside(at, 4, total))
            return SetDataFault(fault, field, "table at 0x%X outside the bank's fix-up part", at);
        s32 n = s32(Be(p, at));
        if (n < 0 || !Inside(at + 4, u64(n) * entrySize, total))
            return SetDataFault(fault, at, "table count %d runs past the bank", n);
        count = u32(n);
        at += 4;
        return true;
    };
    // Both are reused for all three tables; each call to table resets them.
    u32 n, at;
    if (!table(48, 4, n, at)) return false;
    for (u32 i = 0; i < n; ++i, at += 4) {
        u32 off = Be(p, at);
        if (!Inside(off, 8, module)) return SetDataFault(fault, at, "call fix-up at 0x%X outside the module part", off);
        // The index is split over two 16-bit reads, at +0 and +4 of the 8-byte site: 0 and 5 give
        // 5, while a nonzero high part gives at least 65536.
        u32 index = (CsisBe(p + off, 2) << 16) | CsisBe(p + off + 4, 2);
        if (index >= kFnCount) return SetDataFault(fault, off, "call fix-up to function %u of %u", index, u32(kFnCount));
    }
    if (!table(52, 4, n, at)) return false;
    for (u32 i = 0; i < n; ++i, at += 4) {
        u32 off = Be(p, at);
        // Class records say where the bindings go: no relocation may move them.
        bool inClasses = off >= first && off - first < u64(classes) * sizeof(MODULECLASS);
        if (off % 4 || off < sizeof(ModuleBank) || inClasses || !Inside(off, 4, module))
            return SetDataFault(fault, at, "relocation at 0x%X outside the module part's data", off);
        // Before relocation the word is an offset into the module part, in machine order. It must
        // be below module so that adding the base later yields an address inside it.
        u32 target;
        std::memcpy(&target, p + off, 4);
        if (target >= module) return SetDataFault(fault, off, "relocated word 0x%X points outside the module part", target);
    }
    if (!table(56, kBindingSize, n, at)) return false;
    for (u32 i = 0; i < n; ++i, at += kBindingSize) {
        u32 handle = Be(p, at), id = Be(p, at + 4);
        if (handle % 4 || !Inside(handle, 8, module))
            return SetDataFault(fault, at, "binding handle at 0x%X outside the module part", handle);
        // Bindings write handles: only into the handle slots of class records
        // and class globals, never over data the checks rest on.
        // A handle inside a template is a block's (checked against the graph
        // once relocated).
        u8 kind = p[at + 8];
        // Only membership matters at this stage; whether the offset is the handle of a block of
        // the right kind is settled by BindingsOnSlots once graphs have been checked.
        bool inTemplate = InTemplate(p, first, classes, handle) >= 0;
        if (kind == kBindClass && !inTemplate &&
            !(handle >= first && (handle - first) % sizeof(MODULECLASS) == 0 &&
              (handle - first) / sizeof(MODULECLASS) < classes))
            return SetDataFault(fault, at, "class binding at 0x%X is no class record's handle", handle);
        if (kind != kBindClass && kind != kBindGlobalVariable && !inTemplate)
            return SetDataFault(fault, at, "function binding at 0x%X is no block's handle", handle);
        if (kind == kBindGlobalVariable && !inTemplate && !GlobalSlot(p, first, classes, handle))
            return SetDataFault(fault, at, "global binding at 0x%X is no class global's handle", handle);
        // An id record is two 16-bit numbers followed by a name. Five bytes are the least, and the
        // search demands a terminating zero before the module part ends, so later string reads
        // stay inside.
        if (!Inside(id, 5, module) || !std::memchr(p + id + 4, 0, module - id - 4))
            return SetDataFault(fault, at + 4, "binding id record at 0x%X outside the module part", id);
    }
    // This pass sees the words before relocation; SNDAEMSI_addwithhandle repeats it on the placed
    // bank afterwards.
    return CheckClasses(p, module, first, classes, fault);
}

// ---- adding, resolving, removing -----------------------------------------

namespace {
// What loading writes after the checks (the header, class records, globals)
// and the templates, which bindings write: the data blocks read lies elsewhere.
struct Areas {
    const u8* mBase;
    u32 mFirst, mClasses;
};
// Guard callback for CheckModuleGraph: true when a range touches bytes that loading writes or a
// template. It reads the class records of the placed bank, so ctx must outlive the graph checks.
bool WrittenOrTemplate(const void* ctx, u64 at, u64 len) {
    const auto* a = static_cast<const Areas*>(ctx);
    auto overlaps = [&](u64 b, u64 blen) { return len && blen && at < b + blen && b < at + len; };
    if (overlaps(0, sizeof(ModuleBank)) || overlaps(a->mFirst, u64(a->mClasses) * sizeof(MODULECLASS))) return true;
    const auto* cls = reinterpret_cast<const MODULECLASS*>(a->mBase + a->mFirst);
    for (u32 i = 0; i < a->mClasses; ++i)
        if (overlaps(cls[i].mGlobals, u64(cls[i].mGlobalCount) * sizeof(MODULEGLOBAL)) ||
            overlaps(cls[i].mTemplate, cls[i].mInstanceSize))
            return true;
    return false;
}

// The Csis blocks' handle slots of a class's template, by the graph.
constexpr u16 kHandleBlocks[] = {kFnCallFunction, kFnFunction, kFnControlClass, kFnSetGlobalVariable};

// A binding into a template must land on the handle of a block of its kind.
bool BindingsOnSlots(const u8* base, const u8* tables, u32 classes, DataFault* fault) {
    u32 first = Be(base, 28);
    const auto* cls = reinterpret_cast<const MODULECLASS*>(base + first);
    u32 at = Be(tables, 56), n = Be(tables, at);
    for (u32 i = 0; i < n; ++i) {
        const u8* e = tables + at + 4 + i * kBindingSize;
        int k = InTemplate(base, first, classes, Be(e));
        if (k < 0) continue;
        if (!ModuleGraphHandleSlot(base + cls[k].mGraph, Be(e) - cls[k].mTemplate, e[8]))
            return SetDataFault(fault, at + 4 + i * kBindingSize, "binding at 0x%X is no handle of a block of its kind",
                                Be(e));
    }
    return true;
}

// `tables`: the image the fix-up tables were checked in (the caller's).
void Resolve(ModuleBank* b, const u8* tables, BankSlot& slot) {
    u8* base = reinterpret_cast<u8*>(b);
    // Every handle slot starts unbound; the bindings bind what the systems offer.
    MODULECLASS* cls = Classes(b);
    for (int i = 0; i < slot.mClassCount; ++i) {
        new (cls[i].mClassHandle) Csis::ClassHandle();
        auto* g = reinterpret_cast<MODULEGLOBAL*>(base + cls[i].mGlobals);
        for (u32 k = 0; k < cls[i].mGlobalCount; ++k) new (g[k].mHandle) Csis::GlobalVariableHandle();
        // Every kind's handle has the same layout: an unbound one of any will do.
        const u8* graph = base + cls[i].mGraph;
        for (u16 fn : kHandleBlocks)
            for (u32 k = 0, nk = ModuleGraphCount(graph, fn); k < nk; ++k)
                new (base + cls[i].mTemplate + ModuleGraphStateOf(graph, fn, k)) Csis::FunctionHandle();
    }
    u32 at = Be(tables, 56);
    u32 n = Be(tables, at);
    for (u32 i = 0; i < n; ++i) {
        const u8* e = tables + at + 4 + i * kBindingSize;
        u8* handle = base + Be(e);
        // The name is read from the placed copy, not the caller's image.
        const u8* id = base + Be(e + 4);
        Csis::InterfaceId iid{reinterpret_cast<const char*>(id + 4), s16(CsisBe(id, 2)), s16(CsisBe(id + 2, 2))};
        // A name no registered system offers leaves the handle unbound: calls through it return -3.
        switch (e[8]) {
        case kBindGlobalVariable: {
            auto* h = new (handle) Csis::GlobalVariableHandle();
            h->SetFast(&iid);
            break;
        }
        case kBindClass: {
            auto* h = new (handle) Csis::ClassHandle();
            h->SetFast(&iid);
            break;
        }
        default: {
            auto* h = new (handle) Csis::FunctionHandle();
            h->SetFast(&iid);
            break;
        }
        }
    }
    MODULECLASS* classes = Classes(b);
    for (int i = 0; i < slot.mClassCount; ++i) {
        ModuleClassRt& c = slot.mClasses[i];
        c.mConstructor.mCallback = CreateModuleInstance;
        c.mConstructor.mData = &c;
        Csis::Class::SubscribeConstructorFast(reinterpret_cast<Csis::ClassHandle*>(classes[i].mClassHandle), &c.mConstructor);
    }
    // Covers the first bank as well as one added after the last removal took the timer off the
    // list.
    if (!TimerListed()) {
        sModuleTimer.mCallback = TimerUpdate;
        gVariableTimerList.Push(&sModuleTimer);
    }
}
} // namespace

// Hands out positive handles, so they cannot be confused with the negative error codes. After
// 0x7FFFFFFF the next one is 1.
int SNDAEMSI_nexthandle() {
    int handle = sNextHandle;
    sNextHandle = sNextHandle >= 0x7FFFFFFF ? 1 : sNextHandle + 1;
    return handle;
}

int SNDAEMS_addmodulebank(ModuleBank* bank, u32 size, const char* name, int value, SNDAEMSPLACEFN place,
                          DataFault* fault) {
    return SNDAEMSI_addwithhandle(bank, size, name, value, place, fault, SNDAEMSI_nexthandle());
}

// Does the whole load under a handle chosen by the caller. What can fail comes before the slot is
// filled, and failures after the embedded banks are registered go through undo.
int SNDAEMSI_addwithhandle(ModuleBank* bank, u32 size, const char* name, int value, SNDAEMSPLACEFN place,
                           DataFault* fault, int handle) {
    if (!SNDAEMSI_checkmodulebank(bank, size, fault)) return kSndErrArg;
    BankSlot* slot = nullptr;
    for (BankSlot& s : sBanks)
        if (!s.mBank && !slot) slot = &s;
    if (!slot) return kSndErrNoFree;

    // -1 stands for no bank, both for undo here and for RemoveEmbedded later, which reads these
    // values back from the header.
    int embedded[2] = {-1, -1};
    u32 moduleSize = Be(bank->mModuleSize);
    for (int k = 0; k < 2; ++k) {
        u32 off = Be(k ? bank->mSecondBank : bank->mPatchBank);
        if (!off) continue;
        // Embedded banks are registered from the caller's image, before placement; if the second
        // is refused, the first is taken back.
        int r = SNDbankadd(&embedded[k], reinterpret_cast<BANKVER5*>(reinterpret_cast<u8*>(bank) + off));
        if (r < 0) {
            if (embedded[0] >= 0) SNDbankremove(embedded[0]);
            return r;
        }
    }
    // Space for the headers of the embedded banks that were registered, sized by their full
    // lengths in the image.
    u32 extra = (embedded[0] >= 0 ? Be(bank->mPatchBankSize) : 0) + (embedded[1] >= 0 ? Be(bank->mSecondBankSize) : 0);
    // With no place function the bank is used where it lies, and the copying below is skipped.
    auto* placed = static_cast<ModuleBank*>(place ? place(bank, int(moduleSize + extra), int(Be(bank->mTotalSize))) : bank);
    // Takes back the embedded registrations; the failure paths from here on must call it.
    auto undo = [&] {
        for (int e : embedded)
            if (e >= 0) SNDbankremove(e);
    };
    if (!placed || !Ptr32<u8>::Fits(reinterpret_cast<u8*>(placed) + moduleSize + extra)) {
        undo();
        return kSndErrMemory;
    }
    u8* base = reinterpret_cast<u8*>(placed);
    if (placed != bank) {
        // The fix-up tables stay behind in the caller's image: read them there.
        std::memmove(base, bank, moduleSize);
        u32 behind = moduleSize;
        // Header copies are packed one after another behind the module part, moving on by each
        // header's own size.
        for (int e : embedded) {
            if (e < 0) continue;
            int hs = SNDbankheadersize(e);
            SNDbankheadercopy(base + behind, e);
            behind += u32(hs > 0 ? hs : 0);
        }
    }
    const u8* tables = reinterpret_cast<const u8*>(bank);
    u32 relAt = Be(tables, 52), relCount = Be(tables, relAt);
    // Turns offsets into addresses: a word of 0x120 in a bank placed at 0x10000000 becomes
    // 0x10000120. It uses the placed base, so the bank cannot be moved after this.
    for (u32 i = 0; i < relCount; ++i) {
        u32 off = Be(tables, relAt + 4 + 4 * i);
        u32 word;
        std::memcpy(&word, base + off, 4);
        word += u32(reinterpret_cast<uintptr_t>(base));
        std::memcpy(base + off, &word, 4);
    }
    // Graphs are checked once their table pointers are addresses.
    MODULECLASS* classes = Classes(placed);
    int count = int(CsisBe(placed->mClassCount, 2));
    // Relocation may have altered words that the first pass relied on, so the records are
    // validated again before graphs are read through them.
    if (!CheckClasses(base, moduleSize, Be(placed->mFirstClass), u32(count), fault)) {
        undo();
        return kSndErrArg;
    }
    const Areas areas{base, Be(placed->mFirstClass), u32(count)};
    const ModuleDataGuard guard{WrittenOrTemplate, &areas};
    for (int i = 0; i < count; ++i) {
        const MODULECLASS& c = classes[i];
        if (!CheckModuleGraph(base + c.mGraph, c.mGraphSize, base + c.mTemplate, c.mInstanceSize, base, moduleSize,
                              fault, &guard)) {
            // The graph check reports offsets from the graph's start; adding mGraph turns them
            // into offsets from the bank's start.
            if (fault) fault->mOffset += c.mGraph;
            undo();
            return kSndErrArg;
        }
        // Words the instance's clients write must not reach what a block's bounds rest on.
        auto writable = [&](u32 word) { return ModuleGraphWordWritable(base + c.mGraph, base + c.mTemplate, word); };
        bool ok = !c.mHasDestructor || writable(c.mDestructorFlag);
        for (u32 w = 0; ok && c.mHasMemberData && w < c.mMemberDataWords; ++w) ok = writable(c.mMemberData + 4 * w);
        const auto* globals = reinterpret_cast<const MODULEGLOBAL*>(base + c.mGlobals);
        for (u32 g = 0; ok && g < c.mGlobalCount; ++g) ok = writable(globals[g].mValueWord);
        if (!ok) {
            SetDataFault(fault, Be(placed->mFirstClass) + u32(i) * sizeof(MODULECLASS),
                         "class %d: a client word lies on a block's layout", i);
            undo();
            return kSndErrArg;
        }
    }
    if (!BindingsOnSlots(base, tables, u32(count), fault)) {
        undo();
        return kSndErrArg;
    }
    // At least one record is allocated even for a bank without classes, so a null result means the
    // allocation failed.
    auto* rt = static_cast<ModuleClassRt*>(SNDMEMI_allocz(int(sizeof(ModuleClassRt) * (count ? count : 1))));
    char* nameCopy = nullptr;
    if (name && *name) {
        nameCopy = static_cast<char*>(SNDMEMI_allocz(int(std::strlen(name) + 1)));
        if (nameCopy) std::strcpy(nameCopy, name);
    }
    if (!rt || (name && *name && !nameCopy)) {
        if (rt) SNDMEMI_free(rt);
        undo();
        return kSndErrMemory;
    }
    // Built in their final array, because Resolve hands the address of each element to Csis.
    for (int i = 0; i < count; ++i) new (&rt[i]) ModuleClassRt{placed, &classes[i], {}, 0, nullptr};

    // From here nothing can fail. The lock covers filling the slot and resolving, so the timer
    // does not see a half-loaded bank.
    Critical cs;
    *slot = BankSlot{placed, handle, count, rt, nameCopy};
    CsisPutBe(placed->mHandle, u32(handle), 4);
    CsisPutBe(placed->mPatchHandle, u32(embedded[0]), 4);
    CsisPutBe(placed->mSecondHandle, u32(embedded[1]), 4);
    CsisPutBe(placed->mValue, u32(value), 4);
    Resolve(placed, tables, *slot);
    return handle;
}

namespace {
// Takes the list head until it is empty; DestroyInstance unlinks it, which is what moves the loop
// on.
void DestroyAll(BankSlot& s) {
    for (int i = 0; i < s.mClassCount; ++i)
        while (s.mClasses[i].mInstances) DestroyInstance(s.mClasses[i].mInstances);
}
} // namespace

// Order matters: constructors go first so that no new instance appears, then the instances, which
// still need the graphs, then the embedded banks, whose handles are read from the header. The
// bank's own memory is not freed here and can be reused by its owner afterwards.
int SNDAEMS_removemodulebank(int handle) {
    BankSlot* s = Slot(handle);
    if (!s) return kSndErrHandle;
    Critical cs;
    MODULECLASS* classes = Classes(s->mBank);
    for (int i = 0; i < s->mClassCount; ++i)
        Csis::Class::UnsubscribeConstructorFast(reinterpret_cast<Csis::ClassHandle*>(classes[i].mClassHandle),
                                                &s->mClasses[i].mConstructor);
    DestroyAll(*s);
    RemoveEmbedded(s->mBank);
    if (s->mName) SNDMEMI_free(s->mName);
    SNDMEMI_free(s->mClasses);
    *s = BankSlot{};
    // Looks at the slots after this one was cleared, so removing the last bank also stops the
    // timer.
    if (LoadedCount() == 0) Snd::Util::RemoveVariableTimerClient(&sModuleTimer);
    return 0;
}

// The banks stay loaded with their constructors subscribed, so the game can create new instances
// straight afterwards.
void SNDAEMSI_stopmodulebanks() {
    Critical cs;
    for (BankSlot& s : sBanks)
        if (s.mBank) DestroyAll(s);
}

// Removing clears the slot in place and the table does not move, so it can be done while walking
// it.
void SNDAEMSI_restore() {
    for (BankSlot& s : sBanks)
        if (s.mBank) SNDAEMS_removemodulebank(s.mHandle);
}

int SNDAEMSI_liveinstances(int handle, int cls) {
    BankSlot* s = Slot(handle);
    if (!s || cls < 0 || cls >= s->mClassCount) return kSndErrHandle;
    return s->mClasses[cls].mLive;
}

// Steps k links from the oldest instance: 0 gives the oldest, and a k past the end gives null. The
// pointer is valid until that instance is destroyed.
u8* SNDAEMSI_instancedata(int handle, int cls, int k) {
    BankSlot* s = Slot(handle);
    if (!s || cls < 0 || cls >= s->mClassCount) return nullptr;
    ModuleInstance* in = s->mClasses[cls].mInstances;
    while (in && k-- > 0) in = in->mNextInClass;
    return in ? in->mData : nullptr;
}
