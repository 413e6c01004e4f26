// An animation's sound-event channel evaluated over a Csis handler: each
// crossed event calls the bound function with its decoded parameters, and a
// function whose system left and came back is reached again.
#include "audio/anim_sound_events.h"

#include "tools/snd/csis_system_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Static: the channel's pointer slots and Csis's hold 32 bits.
alignas(8) u8 sSystem[256];
alignas(4) u8 sChannel[128];

class ArenaCore final : public Uq::Allocator::ICoreAllocator {
public:
    void* Alloc(unsigned long size, const char*, unsigned) override {
        if (mUsed + size > sizeof mArena) return nullptr;
        void* p = mArena + mUsed;
        mUsed += (size + 15) & ~15ul;
        return p;
    }
    void* Alloc(unsigned long size, const char* n, unsigned f, unsigned, unsigned) override { return Alloc(size, n, f); }
    void Free(void*, unsigned long) override {}
    alignas(16) u8 mArena[2048];
    unsigned long mUsed = 0;
};
ArenaCore sCore;

void Be16(u8* p, unsigned v) { p[0] = u8(v >> 8), p[1] = u8(v); }
void Be32(u8* p, u32 v) { Be16(p, v >> 16), Be16(p + 2, v); }
void Ptr(u8* p, const void* target) {
    u32 a = u32(reinterpret_cast<uintptr_t>(target));
    std::memcpy(p, &a, 4);
}

// Events at 1 and 3 on handler 0, one 8-bit parameter from 100: packed 5, so 105.
const UqGL4Anim::CsisEventChannel* BuildChannel() {
    std::memset(sChannel, 0, sizeof sChannel);
    u8* starts = sChannel;          // 1 start value
    u8* widths = sChannel + 4;      // 1 width
    u8* dict = sChannel + 8;        // 12-byte header + one 12-byte entry
    u8* offsets = sChannel + 32;    // one 16-bit offset
    u8* packed = sChannel + 36;
    u8* ch = sChannel + 40;
    Be32(starts, 100);
    widths[0] = 8;
    Ptr(dict + 4, starts);
    Ptr(dict + 8, widths);
    Be32(dict + 12, 0);  // handler 0
    Be16(dict + 16, 1);  // one parameter
    packed[0] = 5;
    Be32(ch + 4, 2);
    Ptr(ch + 8, dict);
    Ptr(ch + 12, offsets);
    Ptr(ch + 16, packed);
    for (int i = 0; i < 2; ++i) {
        float t = 1.0f + 2.0f * float(i);
        u32 bits;
        std::memcpy(&bits, &t, 4);
        Be32(ch + 20 + 8 * i + 4, bits);
    }
    return reinterpret_cast<const UqGL4Anim::CsisEventChannel*>(ch);
}

std::vector<s32> sHeard;
Csis::FunctionClient sClient;

void Register() {
    std::vector<u8> sys = kltools::WriteCsisSystem({40, {{"FootStep", 3}}, {}, {}});
    std::memcpy(sSystem, sys.data(), sys.size());
    Csis::System::Lock();
    Csis::System::Subscribe(sSystem);
    Csis::System::Unlock();
    Csis::InterfaceId id{"FootStep", 40, 3};
    Csis::FunctionHandle h;
    ASSERT_EQ(h.Set(&id), 0);
    sClient.mCallback = [](Csis::Parameter* p, void*) { sHeard.push_back(*reinterpret_cast<s32*>(p)); };
    ASSERT_EQ(Csis::Function::Subscribe(&h, &sClient), 0);
}

TEST(AnimCsisEvents, EventsCallTheBoundFunctionWithTheirParameters) {
    Csis::System::ResetForTests();
    sCore.mUsed = 0;
    Csis::System::SetAllocator(&sCore);
    ASSERT_EQ(Csis::System::Init(), 0);
    sHeard.clear();
    Register();
    static const Csis::InterfaceId kFootStep{"FootStep", 40, 3};
    AnimCsisEventHandler handler(&kFootStep);
    UqGL4Anim::EventHandler* table[1] = {&handler};
    const UqGL4Anim::CsisEventChannel* ch = BuildChannel();
    int index = 0;
    float last = 0.0f;
    ch->Eval(0.0f, 2.0f, index, last, table, 1, nullptr);
    EXPECT_EQ(sHeard, (std::vector<s32>{105})) << "the event at 1 with its decoded parameter";
    EXPECT_EQ(handler.LastResult(), 0);

    // The system leaves and registers again: the handle goes stale and is bound anew.
    Csis::System::Lock();
    Csis::System::Unsubscribe(sSystem);
    Csis::System::Unlock();
    Register();
    ch->Eval(2.0f, 4.0f, index, last, table, 1, nullptr);
    EXPECT_EQ(sHeard, (std::vector<s32>{105, 105}));

    Csis::System::Lock();
    Csis::System::Unsubscribe(sSystem);
    Csis::System::Unlock();
    index = 0, last = 0.0f; // played again from the start
    ch->Eval(0.0f, 2.0f, index, last, table, 1, nullptr);
    EXPECT_EQ(sHeard.size(), 2u) << "no function to reach: dropped";
    EXPECT_EQ(handler.LastResult(), Csis::kErrUnbound);
    Csis::System::ResetForTests();
}

} // namespace
