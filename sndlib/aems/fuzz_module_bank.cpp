// Fuzz target: the module bank loader on any bytes. Banks it accepts are
// resolved against a registered system, every class is asked for instances,
// the module timer runs a few ticks over them, and the bank is removed.
#include "sndlib/aems/module_bank.h"

#include "sndlib/csis/csis.h"
#include "sndlib/system/snd_mem.h"
#include "sndlib/system/snd_system.h"

#include <cstdint>
#include <cstring>

namespace {
// Static: the loader's 4-byte slots need addresses below 4 GB.
alignas(16) u8 gImage[1 << 16];
alignas(16) u8 gHeap[1 << 18];
// The system the seeds' classes, globals and functions bind to ("Hit" 7/3,
// "Engine" 7/1, "Rpm" 7/2).
alignas(8) u8 gSystem[] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 7, 0, 0, // header: 1 function, 1 class, 1 global, system 7
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // filled in at registration
    0, 0, 0, 0, 0, 0, 0, 80, 0, 3, 0, 0,                         // function entry: name at 80, id 3
    0, 0, 0, 0, 0, 0, 0, 84, 0, 1, 0, 0,                         // class entry: name at 84, id 1
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 91, 0, 2, 0, 0,             // global entry: name at 91, id 2
    'H', 'i', 't', 0, 'E', 'n', 'g', 'i', 'n', 'e', 0, 'R', 'p', 'm', 0, 0,
};

class HeapCore final : public Uq::Allocator::ICoreAllocator {
public:
    void* Alloc(unsigned long size, const char*, unsigned) override { return SNDMEMI_allocz(int(size)); }
    void* Alloc(unsigned long size, const char* n, unsigned f, unsigned, unsigned) override { return Alloc(size, n, f); }
    void Free(void* p, unsigned long) override { SNDMEMI_free(p); }
};
HeapCore gCore;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > sizeof(gImage) || size % 4) return 0;
    if (!Csis::System::IsInited()) {
        SNDMEMI_init(gHeap, sizeof gHeap);
        Csis::System::SetAllocator(&gCore);
        Csis::System::Init();
        Csis::System::Lock();
        Csis::System::Subscribe(gSystem);
        Csis::System::Unlock();
    }
    // At the end of the buffer, so a read past the bank trips the sanitizer.
    u8* image = gImage + sizeof(gImage) - size;
    std::memcpy(image, data, size);
    DataFault fault;
    int h = SNDAEMS_addmodulebank(reinterpret_cast<AemsDef::ModuleBank*>(image), u32(size), "FUZZ", 0, nullptr, &fault);
    if (h <= 0) return 0;
    Csis::InterfaceId id{"Engine", 7, 1}, gid{"Rpm", 7, 2}, fid{"Hit", 7, 3};
    Csis::ClassHandle cls;
    Csis::GlobalVariableHandle rpm;
    Csis::FunctionHandle hit;
    cls.Set(&id);
    rpm.SetFast(&gid);
    hit.Set(&fid);
    Csis::Class* made[3] = {};
    // As many parameter words as a class may keep (the loader's bound): the
    // game's parameter records are never longer, so a class may read them all.
    s32 params[AemsDef::kMaxMemberDataWords] = {1, 2, 3};
    for (auto*& c : made) Csis::Class::CreateInstance(&cls, reinterpret_cast<Csis::Parameter*>(params), &c);
    for (int t = 0; t < 4; ++t) {
        s32 v = t * 1000;
        Csis::GlobalVariable::Set(&rpm, &v);
        params[0] = t;
        Csis::Function::Call(&hit, reinterpret_cast<Csis::Parameter*>(params)); // to the modules' function blocks
        if (t == 2 && made[0]) made[0]->Release(), made[0] = nullptr;
        ++gVariableTimerTick;
        SNDSYSI_variabletimerservice();
    }
    SNDAEMS_removemodulebank(h);
    for (Csis::Class* c : made)
        if (c) c->Release();
    return 0;
}
