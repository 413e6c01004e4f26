// Raw pose, event, phase and state channels over maps laid out by hand in a
// bank: frame choice and blends, masks, the event cursor, looped phase times,
// bit order of state fields, and the checks that refuse bad op codes, handler
// indices and state fields.
#include "anim/lib/anim_lib_test_support.h"
#include "anim/lib/anim_pool.h"
#include "anim/lib/channel_format.h"
#include "anim/lib/channels.h"
#include "anim/lib/dynamic_loader.h"
#include "anim/lib/raw_channels.h"
#include "tools/anim/anim_bank_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
// The namespaces opened below stay open for this file's tests only, not for
// the files compiled after it in one unity batch.
namespace RawChannelsTests {

using namespace AnimLibTest;
using namespace UqGL4Anim;

// Builds a map byte by byte, with the high byte of each 16- or 32-bit value first whatever the
// host's own order. Calls return the object so that a map reads as one chain. No padding is
// inserted, so a layout that needs alignment must write its own filler.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& u8v(unsigned v) { b.push_back(uint8_t(v)); return *this; }
    Bytes& u16v(unsigned v) { return u8v(v >> 8).u8v(v); }
    Bytes& u32v(uint32_t v) { return u16v(v >> 16).u16v(v & 0xFFFF); }
    Bytes& f(float x) {
        uint32_t v;
        std::memcpy(&v, &x, 4);
        return u32v(v);
    }
};

class RawChannels : public HookFixture {
protected:
    void SetUp() override {
        HookFixture::SetUp();
        ASSERT_TRUE(Initializer::InitInternal(kGamePoolSize, true));
        mPool = MemoryPoolManager::gMemoryManager;
    }
    // The loader goes before the pool is shut down, and the loader's own pool is freed after that;
    // the live block count can be expected to be zero once all three have let go of their memory.
    void TearDown() override {
        mLoader.reset();
        MemoryPoolManager::Shutdown();
        UqGL4::DynamicLoader::gConsPool.FreeMemory();
        EXPECT_EQ(LiveBlocks(), 0);
        HookFixture::TearDown();
    }
    // Each map in its own place in one linked bank; gives their addresses.
    std::vector<AnimMemoryMap*> Link(const std::vector<std::vector<uint8_t>>& maps) {
        // AddRaw gives the offset of each map, which becomes an address once the bank is linked
        // and its base symbol is found. A second call in the same test would replace the loader
        // and both bounds, so a test passes all its maps in one call.
        kltools::AnimBankWriter w;
        std::vector<uint32_t> at;
        for (const auto& m : maps) at.push_back(w.AddRaw(m));
        uint32_t bank = 0;
        std::vector<u8> object = w.Write("bank", &bank);
        u8* p = PlaceAtEnd(object);
        mLoader = std::make_unique<UqGL4::DynamicLoader>(p, unsigned(object.size()), nullptr, "bank.o");
        // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and
        // do not compile in a function that returns one.
        EXPECT_TRUE(mLoader->Loaded());
        mBase = static_cast<u8*>(UqGL4::DynamicLoader::dlsym(mLoader->Index(), "__anim_base"));
        mEnd = mBase + bank;
        std::vector<AnimMemoryMap*> out;
        for (uint32_t a : at) out.push_back(reinterpret_cast<AnimMemoryMap*>(mBase + a));
        return out;
    }
    bool Check(AnimMemoryMap* m, std::string* text = nullptr) {
        DataFault fault;
        // The bounds are those of the whole bank, not of the one map, and kMaxPoseFloats is the
        // first output index that counts as out of range.
        bool ok = CheckAnimMap(m, mBase, mEnd, kMaxPoseFloats, fault);
        if (text) *text = fault.mText;
        return ok;
    }
    MemoryPoolManager* mPool = nullptr;
    std::unique_ptr<UqGL4::DynamicLoader> mLoader;
    u8* mBase = nullptr;
    u8* mEnd = nullptr;
};

// Two bones: bone 0 a translation, bone 1 a quaternion; frame k translates by k.
std::vector<uint8_t> RawPose(unsigned frames, unsigned badCode = 2) {
    Bytes m;
    m.u16v(0).u16v(0x1234).u32v(4).u32v(7).u32v(frames);
    // The code goes into both entries, so the default 2 gives a map that passes and 3 gives one
    // that is refused.
    for (int t = 0; t < 2; ++t) m.u32v(1).u32v(badCode).u32v(1).u32v(0);
    // Seven floats per frame: translation (k, 2k, 0), then quaternion (0, 0, 0, 1).
    for (unsigned k = 0; k < frames; ++k) m.f(float(k)).f(2.0f * float(k)).f(0).f(0).f(0).f(0).f(1);
    return m.b;
}

TEST_F(RawChannels, RawPoseChoosesFramesAndBlends) {
    auto maps = Link({RawPose(10), RawPose(10, 3)});
    ASSERT_TRUE(Check(maps[0]));
    std::string text;
    EXPECT_FALSE(Check(maps[1], &text)); // op codes stay codes: 3 refuses the bank
    EXPECT_NE(text.find("op code 3"), std::string::npos) << text;
    FnAnim* fn = mPool->NewFnAnimAux(maps[0]);
    ASSERT_NE(fn, nullptr);
    float sqt[24] = {};
    // 12 lies past the last frame and holds frame 9, -1 holds frame 0, and 3.25 blends frames 3
    // and 4 to 3.25. 9.0 lands exactly on the last frame, where there is no next frame to blend
    // with.
    for (auto [t, want] : {std::pair{12.0f, 9.0f}, {-1.0f, 0.0f}, {3.25f, 3.25f}, {9.0f, 9.0f}}) {
        ASSERT_TRUE(fn->EvalSQT(t, sqt, nullptr));
        EXPECT_FLOAT_EQ(sqt[kSQTTranslation], want) << t;
        EXPECT_FLOAT_EQ(sqt[kSQTTranslation + 1], 2 * want) << t;
        // Each bone takes 12 floats in the output, so bone 1 starts at 12; +3 is the quaternion's
        // w.
        EXPECT_FLOAT_EQ(sqt[12 + kSQTRotation + 3], 1.0f);
    }
    static_cast<FnRawPoseChannel*>(fn)->SetInterpolate(false);
    fn->EvalSQT(3.25f, sqt, nullptr);
    EXPECT_FLOAT_EQ(sqt[kSQTTranslation], 3.0f);
    // Bone 0 masked out: untouched, while bone 1 still reads its own values.
    float masked[24];
    // No frame holds -9, so a slot that still has it was not written.
    for (float& v : masked) v = -9.0f;
    BoneMask mask{};
    mask.mWords[0] = 0b10;
    fn->EvalSQT(5.0f, masked, &mask);
    EXPECT_EQ(masked[kSQTTranslation], -9.0f);
    EXPECT_FLOAT_EQ(masked[12 + kSQTRotation + 3], 1.0f);
    // Bone 1 is selected, but its data is a rotation alone, so its translation slot keeps the old
    // value.
    EXPECT_EQ(masked[12 + kSQTTranslation], -9.0f);
    mPool->DeleteFnAnimAux(fn);
}

TEST_F(RawChannels, RawLinearBlendsItsFloats) {
    Bytes m;
    // Two floats per key and four keys, followed by the output index of each float: 5 and the last
    // valid one.
    m.u16v(2).u16v(0).u16v(2).u16v(4).u16v(5).u16v(kMaxPoseFloats - 1);
    for (int k = 0; k < 4; ++k) m.f(float(k)).f(10.0f * float(k));
    Bytes wide;
    // One float aimed at index kMaxPoseFloats, one past the end. The 0 after it brings the header
    // to 12 bytes, so the key data starts on a multiple of 4.
    wide.u16v(2).u16v(0).u16v(1).u16v(1).u16v(kMaxPoseFloats).u16v(0).f(0);
    auto maps = Link({m.b, wide.b});
    ASSERT_TRUE(Check(maps[0]));
    EXPECT_FALSE(Check(maps[1]));
    FnAnim* fn = mPool->NewFnAnimAux(maps[0]);
    ASSERT_NE(fn, nullptr);
    std::vector<float> out(kMaxPoseFloats, 0.0f);
    // Halfway between keys 1 and 2: 1 and 2 give 1.5, 10 and 20 give 15. Time 7 below is past the
    // last key and holds key 3.
    fn->Eval(0.0f, 1.5f, out.data());
    EXPECT_FLOAT_EQ(out[5], 1.5f);
    EXPECT_FLOAT_EQ(out[kMaxPoseFloats - 1], 15.0f);
    fn->Eval(0.0f, 7.0f, out.data());
    EXPECT_FLOAT_EQ(out[5], 3.0f);
    mPool->DeleteFnAnimAux(fn);
}

struct RawEventRecorder : EventHandler {
    std::vector<float> mTimes;
    // Keeps the event's own time, not the evaluation time, so the list shows which events fired,
    // in what order and how often.
    void HandleEvent(const EventRecord& e, float, void*) override { mTimes.push_back(e.mTime); }
};

TEST_F(RawChannels, EventsFireAsTheCursorCrossesThem) {
    Bytes m;
    m.u16v(1).u16v(0).u32v(3);
    for (float t : {1.0f, 2.0f, 3.0f}) m.u32v(1).f(t).f(0).f(0);
    Bytes none;
    none.u16v(1).u16v(0).u32v(0);
    Bytes bad;
    // Handler indices run from 0 to kEventHandlerTableSize - 1; this one is the first beyond the
    // table.
    bad.u16v(1).u16v(0).u32v(1).u32v(kEventHandlerTableSize).f(1).f(0).f(0);
    auto maps = Link({m.b, none.b, bad.b});
    ASSERT_TRUE(Check(maps[0]));
    ASSERT_TRUE(Check(maps[1]));
    EXPECT_FALSE(Check(maps[2]));
    RawEventRecorder rec;
    EventHandler* handlers[kEventHandlerTableSize] = {};
    handlers[1] = &rec;
    auto* fn = static_cast<FnRawEventChannel*>(mPool->NewFnAnimAux(maps[0]));
    ASSERT_NE(fn, nullptr);
    struct {
        float p, t;
        std::vector<float> fired;
    } steps[] = {{0.5f, 2.0f, {1, 2}}, {2.0f, 2.5f, {}}, {2.5f, 0.5f, {3}}, {2.0f, 2.0f, {2}}, {2.0f, 2.0f, {2}}};
    // The steps share one channel and its cursor, so their order matters. The interval excludes
    // its start and includes its end: 0.5 to 2 fires 1 and 2, then 2 to 2.5 does not fire 2 again.
    // Going from 2.5 back to 0.5 counts as a wrap, which fires 3 and leaves the cursor at 0, since
    // 0.5 is before the first event. Equal times fire the event at exactly that time, on every
    // call.
    for (size_t i = 0; i < std::size(steps); ++i) {
        rec.mTimes.clear();
        fn->EvalEvent(steps[i].p, steps[i].t, handlers, nullptr);
        EXPECT_EQ(rec.mTimes, steps[i].fired) << i;
        if (i == 2) { EXPECT_EQ(fn->Cursor(), 0); }
    }
    auto* empty = mPool->NewFnAnimAux(maps[1]);
    rec.mTimes.clear();
    empty->EvalEvent(0.0f, 5.0f, handlers, nullptr);
    // Equal times are a case of their own, so the empty list is tried with them as well as with a
    // forward step.
    empty->EvalEvent(5.0f, 5.0f, handlers, nullptr);
    EXPECT_TRUE(rec.mTimes.empty());
    mPool->DeleteFnAnimAux(fn);
    mPool->DeleteFnAnimAux(empty);
}

TEST_F(RawChannels, LoopedPhaseMapsTimesIntoItsFrames) {
    Bytes m;
    m.u16v(14).u16v(0).u16v(11).u16v(7).u8v(2 | 8).u8v(0).u16v(0);
    for (int k = 0; k < 11; ++k) m.u8v(unsigned(k * 10));
    auto maps = Link({m.b});
    ASSERT_TRUE(Check(maps[0]));
    auto* fn = static_cast<FnPhaseChan*>(mPool->NewFnAnimAux(maps[0]));
    ASSERT_NE(fn, nullptr);
    // Eleven frames loop with a period of 10, since the range is [0, N - 1]: 12 becomes 2 and -3
    // becomes 7.
    EXPECT_EQ(fn->MapTime(12.0f), 2.0f);
    EXPECT_EQ(fn->MapTime(-3.0f), 7.0f);
    float out = 0;
    fn->Eval(0.0f, 12.5f, &out);
    // 12.5 loops to 2.5, between samples 20 and 30, which gives 25. A byte spans 360 degrees from
    // -180, so the result is about -144.7.
    EXPECT_NEAR(out, 25.0f * 360.0f / 255.0f - 180.0f, 1e-4f);
    EXPECT_EQ(fn->GetPhaseChan(), reinterpret_cast<const PhaseChan*>(maps[0]));
    mPool->DeleteFnAnimAux(fn);
}

TEST_F(RawChannels, StateFieldsTakeBitsFromTheTopAndStayInTheRecord) {
    // Fields: 1 bit -> 0, 1 bit -> 1, 2 bits -> 6, 4 bits -> 7 (a whole byte used),
    // then one byte -> 2 and 16 bits -> bytes 4-5.
    Bytes m;
    // Two keys, six fields and 8 bytes per key, counting the 4-byte time.
    m.u16v(16).u16v(0).u16v(30).u16v(2).u8v(6).u8v(8);
    // The top three bits choose the packed size, the next two hold the bytes written less one, and
    // the low bits are the offset in the state.
    m.u16v(0u << 13 | 0).u16v(0u << 13 | 1).u16v(1u << 13 | 6).u16v(2u << 13 | 7).u16v(3u << 13 | 2).u16v(4u << 13 | 1u << 11 | 4);
    m.u16v(0); // keys start on a multiple of 4
    // 0xA5 is 1, 0, 10, 0101 from the top bit down, giving 1, 0, 2 and 5.
    m.f(0.0f).u8v(0xA5).u8v(0x11).u16v(0x0203);
    m.f(10.0f).u8v(0x40).u8v(0x22).u16v(0x0405);
    Bytes over;
    // 78 + 4 is 82, past the end of the 80-byte state.
    over.u16v(16).u16v(0).u16v(30).u16v(1).u8v(1).u8v(8).u16v(3u << 11 | 78); // 4 bytes at 78
    over.f(0).u32v(0);
    auto maps = Link({m.b, over.b});
    ASSERT_TRUE(Check(maps[0]));
    std::string text;
    EXPECT_FALSE(Check(maps[1], &text));
    EXPECT_NE(text.find("80-byte"), std::string::npos) << text;
    auto* fn = mPool->NewFnAnimAux(maps[0]);
    ASSERT_NE(fn, nullptr);
    State s{};
    // States are held, not blended: time 3 gives the key at 0 unchanged.
    ASSERT_TRUE(fn->EvalState(3.0f, &s));
    EXPECT_EQ(s.mBytes[0], 1); // bit 7
    EXPECT_EQ(s.mBytes[1], 0); // bit 6
    EXPECT_EQ(s.mBytes[6], 2);
    EXPECT_EQ(s.mBytes[7], 5);
    EXPECT_EQ(s.mBytes[2], 0x11);
    u16 v;
    std::memcpy(&v, s.mBytes + 4, 2);
    EXPECT_EQ(v, 0x0203);
    ASSERT_TRUE(fn->EvalState(12.0f, &s));
    EXPECT_EQ(s.mBytes[0], 0);
    EXPECT_EQ(s.mBytes[1], 1);
    // The previous call left the channel on the second key, so this one has to search backwards.
    ASSERT_TRUE(fn->EvalState(5.0f, &s)); // back
    EXPECT_EQ(s.mBytes[2], 0x11);
    struct SecondBit : StateTest {
        bool Test(const State& st) const override { return st.mBytes[1] == 1; }
    } test;
    float found = -1;
    EXPECT_TRUE(fn->FindTime(test, 0.0f, found));
    EXPECT_EQ(found, 10.0f);
    // The key at 10 passes the test, yet a search starting at 10 does not report it: the match
    // must lie after the start time.
    EXPECT_FALSE(fn->FindTime(test, 10.0f, found));
    mPool->DeleteFnAnimAux(fn);
}

} // namespace RawChannelsTests
} // namespace
