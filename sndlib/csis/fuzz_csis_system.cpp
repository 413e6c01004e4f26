// Fuzz target: the system block check on any bytes; blocks it accepts are
// registered, every entry is bound by its own name and exercised, and the
// block is unregistered again.
#include "sndlib/csis/csis.h"

#include <cstdint>
#include <cstring>

namespace {
alignas(8) u8 gBlock[1 << 16]; // static: the registry's slots are 4 bytes wide

class Arena final : public Uq::Allocator::ICoreAllocator {
public:
    void* Alloc(unsigned long size, const char*, unsigned) override { return size <= sizeof(mSlot) ? mSlot : nullptr; }
    void* Alloc(unsigned long size, const char* n, unsigned f, unsigned, unsigned) override { return Alloc(size, n, f); }
    void Free(void*, unsigned long) override {}
    alignas(16) u8 mSlot[256];
};
Arena gArena;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > sizeof(gBlock)) return 0;
    if (!Csis::System::IsInited()) {
        Csis::System::SetAllocator(&gArena);
        Csis::System::Init();
    }
    // At the end of the buffer, so a read past the block trips the sanitizer.
    u8* block = gBlock + sizeof(gBlock) - (size & ~size_t(3));
    if (size & 3) return 0;
    std::memcpy(block, data, size);
    DataFault fault;
    if (!Csis::System::CheckBlock(block, static_cast<u32>(size), &fault)) return 0;
    Csis::System::Lock();
    Csis::System::Subscribe(block);
    auto* b = reinterpret_cast<CsisSystemBlock*>(block);
    s16 system = static_cast<s16>(CsisBe(b->mSystemId, 2));
    for (unsigned i = 0; i < CsisBe(b->mFunctionCount, 2); ++i) {
        CsisFunctionEntry& e = b->mFunctions.Get()[i];
        Csis::InterfaceId id{e.mName.Get(), system, static_cast<s16>(CsisBe(e.mEntryId, 2))};
        Csis::FunctionHandle h;
        if (h.SetFast(&id) == 0) Csis::Function::CallFast(&h, nullptr);
    }
    for (unsigned i = 0; i < CsisBe(b->mClassCount, 2); ++i) {
        CsisClassEntry& e = b->mClasses.Get()[i];
        Csis::InterfaceId id{e.mName.Get(), system, static_cast<s16>(CsisBe(e.mEntryId, 2))};
        Csis::ClassHandle h;
        Csis::Class* c = nullptr;
        if (h.SetFast(&id) == 0 && Csis::Class::CreateInstanceFast(&h, nullptr, &c) == 0) c->ReleaseFast();
    }
    for (unsigned i = 0; i < CsisBe(b->mGlobalCount, 2); ++i) {
        CsisGlobalEntry& e = b->mGlobals.Get()[i];
        Csis::InterfaceId id{e.mName.Get(), system, static_cast<s16>(CsisBe(e.mEntryId, 2))};
        Csis::GlobalVariableHandle h;
        s32 v = static_cast<s32>(i);
        if (h.SetFast(&id) == 0) Csis::GlobalVariable::SetFast(&h, &v);
    }
    Csis::System::Unsubscribe(block);
    Csis::System::Unlock();
    return 0;
}
