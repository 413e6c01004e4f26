// Delta, keyed and compound channels over maps the bank writer laid out and the
// loader linked: incremental decoding and restarts, clamping, key search and
// blends, 4-bit rows, masks, frame-rate scaling, and the channel map check.
#include "anim/lib/anim_bank.h"
#include "anim/lib/anim_lib_test_support.h"
#include "anim/lib/anim_pool.h"
#include "anim/lib/channel_format.h"
#include "anim/lib/channels.h"
#include "anim/lib/dynamic_loader.h"
#include "tools/anim/anim_bank_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using namespace AnimLibTest;
using namespace UqGL4Anim;
using kltools::AnimBankWriter;
using kltools::DeltaValue;

// Fixture for the channel tests. A test fills an AnimBankWriter, calls Link once, turns the
// offsets the writer returned into evaluators with Make, and gives each one back through
// DeleteFnAnimAux before it ends, because TearDown counts the blocks still live.
class Channels : public HookFixture {
protected:
    void SetUp() override {
        HookFixture::SetUp();
        ASSERT_TRUE(Initializer::InitInternal(kGamePoolSize, true));
        mPool = MemoryPoolManager::gMemoryManager;
    }
    void TearDown() override {
        // The loader goes first, then the pools, so that by the time LiveBlocks is read everything
        // the test set up has been released. The base TearDown stays last because the count comes
        // before it.
        mLoader.reset();
        MemoryPoolManager::Shutdown();
        UqGL4::DynamicLoader::gConsPool.FreeMemory();
        EXPECT_EQ(LiveBlocks(), 0);
        HookFixture::TearDown();
    }
    // Links the writer's object in arena 0 and gives the address of section offset `offset`.
    u8* Link(AnimBankWriter& w) {
        // Write reports where the bank record lies within the section. Together with kBankSize
        // that gives mEnd, so the range handed to the map check stops right behind the bank
        // record.
        uint32_t bank = 0;
        std::vector<u8> object = w.Write("bank", &bank);
        u8* at = PlaceAtEnd(object);
        mLoader = std::make_unique<UqGL4::DynamicLoader>(at, unsigned(object.size()), nullptr, "bank.o");
        EXPECT_TRUE(mLoader->Loaded()) << mLoader->Fault().mText;
        mBase = static_cast<u8*>(UqGL4::DynamicLoader::dlsym(mLoader->Index(), "__anim_base"));
        mEnd = mBase + bank + ChannelFormat::kBankSize;
        return mBase;
    }
    // Needs Link to have run, since offset counts from mBase. The map is checked before anything
    // reads it, as the library expects. Compound maps go through AnimBank::NewFnAnim, the other
    // types straight to the pool.
    FnAnim* Make(uint32_t offset) {
        auto* map = reinterpret_cast<AnimMemoryMap*>(mBase + offset);
        DataFault fault;
        // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and
        // this method returns a pointer.
        EXPECT_TRUE(CheckAnimMap(map, mBase, mEnd, kMaxPoseFloats, fault)) << fault.mText;
        FnAnim* fn = map->GetType() == AnimTypeId::CompoundChannel ? AnimBank::NewFnAnim(map) : mPool->NewFnAnimAux(map);
        EXPECT_NE(fn, nullptr);
        return fn;
    }
    MemoryPoolManager* mPool = nullptr;
    std::unique_ptr<UqGL4::DynamicLoader> mLoader;
    u8* mBase = nullptr;
    u8* mEnd = nullptr;
};

// One value: initial 0, base 0, scale 1, row r adds 2^r, so state s is 2^s - 1
// and any row applied twice or skipped shows.
uint32_t PowersChannel(AnimBankWriter& w, uint16_t frames, unsigned type = AnimTypeId::DeltaLerpChan, uint16_t out = 0) {
    std::vector<std::vector<uint16_t>> rows;
    // F frames need F - 1 rows: ten frames give rows 1, 2, 4 up to 256. Writing r + 1 < frames
    // keeps the loop empty for 0 frames, where frames - 1 would turn into a huge unsigned bound.
    // Up to 17 frames fit; a bit beyond 15 would be lost in the 16-bit cast.
    for (unsigned r = 0; r + 1 < frames; ++r) rows.push_back({uint16_t(1u << r)});
    uint32_t s = w.AddDeltaStream({DeltaValue{0, 1, 0}}, 16, rows);
    return w.AddDeltaChan(type, s, frames, {out});
}

TEST_F(Channels, DeltaChannelDecodesForwardRestartsBackAndClamps) {
    AnimBankWriter w;
    uint32_t c = PowersChannel(w, 10);
    Link(w);
    FnAnim* fn = Make(c);
    float out[12] = {};
    // The order matters, because the channel keeps its state between calls: the first two steps go
    // forward, the third forces a restart, the fourth runs from state 1 to the last state, 9, and
    // the fifth goes back again. At 5.5 the result is state 5, 31, plus half of row 5, 32 / 2 =
    // 16.
    struct {
        float t, want;
    } steps[] = {
        {2.0f, 3.0f},            // rows 0, 1
        {5.5f, 31.0f + 16.0f},   // rows 2-4 applied, row 5 at 0.5
        {1.0f, 1.0f},            // back: from the initial values
        {13.7f, 511.0f},         // F + 3.7: state F - 1 unchanged
        {-3.7f, 0.0f},           // before the start: state 0, no row
    };
    for (const auto& s : steps) {
        ASSERT_TRUE(fn->EvalSQT(s.t, out, nullptr));
        EXPECT_FLOAT_EQ(out[0], s.want) << s.t;
    }
    float length = 0;
    EXPECT_TRUE(fn->GetLength(length));
    // The length is the number of frames, not the index of the last one, 9.
    EXPECT_EQ(length, 10.0f);
    mPool->DeleteFnAnimAux(fn);
}

TEST_F(Channels, FourBitRowsPackTwoValuesPerByte) {
    AnimBankWriter w;
    // The fields of a DeltaValue are base, scale and initial value. The third value has a base
    // other than 0 to show that the base is added once for each row applied.
    uint32_t s = w.AddDeltaStream({DeltaValue{0, 1, 0}, DeltaValue{0, 1, 0}, DeltaValue{0.5f, 2, 10}}, 4, {{1, 2, 3}, {4, 5, 6}});
    uint32_t c = w.AddDeltaChan(AnimTypeId::DeltaLerpChan, s, 3, {0, 1, 2});
    Link(w);
    const u8* stream = mBase + s;
    const u8* rows = stream + ChannelFormat::RowsOffset(3);
    // The first value of a pair takes the low four bits, so 1 and 2 give 0x21. Three values fill
    // 12 bits and the row is rounded up to two bytes, which is why row 1 starts at rows[2].
    EXPECT_EQ(rows[0], 0x21);
    EXPECT_EQ(rows[1], 0x03); // the third value in the low four bits of the second byte
    EXPECT_EQ(rows[2], 0x54);
    FnAnim* fn = Make(c);
    float out[3] = {};
    fn->EvalSQT(2.0f, out, nullptr);
    EXPECT_FLOAT_EQ(out[0], 5.0f);
    EXPECT_FLOAT_EQ(out[1], 7.0f);
    // 10 + 6.5 + 12.5 = 29: the quantised 3 and 6 are each scaled by 2 and get the base 0.5.
    EXPECT_FLOAT_EQ(out[2], 10.0f + (0.5f + 6.0f) + (0.5f + 12.0f));
    mPool->DeleteFnAnimAux(fn);
}

TEST_F(Channels, KeyedChannelFindsKeyAndBlends) {
    AnimBankWriter w;
    // Keys on frames 0, 10, 30 with values 0, 10, 30.
    uint32_t s = w.AddDeltaStream({DeltaValue{0, 1, 0}}, 8, {{10}, {20}});
    // Only the keys after the first are listed, as key 0 is always on frame 0. The stream rows are
    // the differences between neighbouring keys, hence 10 and 20 for the values 10 and 30.
    uint32_t c = w.AddKeyChan(AnimTypeId::KeyLerpChan, s, {10, 30}, {0});
    // One key: constant.
    uint32_t s1 = w.AddDeltaStream({DeltaValue{0, 1, 7}}, 8, {});
    uint32_t one = w.AddKeyChan(AnimTypeId::KeyLerpChan, s1, {}, {0});
    Link(w);
    auto* fn = static_cast<FnKeyDeltaChan*>(Make(c));
    // Frame 20 lies between key 1 on frame 10 and key 2 on frame 30, so the blend below is (20 -
    // 10) / (30 - 10) = 0.5, and 10 + 0.5 * 20 = 20.
    EXPECT_EQ(fn->FindLowerKey(20.0f), 1);
    float out[1] = {};
    // 45 and -2 lie outside the keys and give the last and first key's value. The times go up and
    // down on purpose, so the kept state has to be both advanced and restarted.
    for (auto [t, want] : {std::pair{20.0f, 20.0f}, {5.0f, 5.0f}, {30.0f, 30.0f}, {45.0f, 30.0f}, {10.0f, 10.0f}, {-2.0f, 0.0f}}) {
        ASSERT_TRUE(fn->EvalSQT(t, out, nullptr));
        EXPECT_FLOAT_EQ(out[0], want) << t;
    }
    float length = 0;
    fn->GetLength(length);
    // One more than the last key's frame, 30, matching the frame count that a delta channel
    // reports.
    EXPECT_EQ(length, 31.0f);
    FnAnim* constant = Make(one);
    for (float t : {-1.0f, 0.0f, 3.5f, 100.0f}) {
        // Cleared on each pass, so that a call that wrote nothing could not pass on the 7 left by
        // the previous one.
        out[0] = 0;
        ASSERT_TRUE(constant->EvalSQT(t, out, nullptr));
        EXPECT_EQ(out[0], 7.0f) << t;
    }
    mPool->DeleteFnAnimAux(fn);
    mPool->DeleteFnAnimAux(constant);
}

TEST_F(Channels, KeyedQuaternionsBlendNormalised) {
    AnimBankWriter w;
    // Key 0 identity, key 1 (0, 0, 0.6, 0.8): halfway (0, 0, 0.3, 0.9) normalised.
    uint32_t s = w.AddDeltaStream({DeltaValue{0, 1, 0}, DeltaValue{0, 1, 0}, DeltaValue{0, 0.1f, 0}, DeltaValue{-0.2f, 1, 1}}, 8,
                                  {{0, 0, 6, 0}});
    // One output entry covers the four stream values of the quaternion. The row takes z to 0 + 6 *
    // 0.1 = 0.6 and w to 1 - 0.2 = 0.8, and frame 2 of 4 is halfway between the keys.
    uint32_t c = w.AddKeyChan(AnimTypeId::KeyQuatChan, s, {4}, {kSQTRotation});
    Link(w);
    FnAnim* fn = Make(c);
    float sqt[12] = {};
    ASSERT_TRUE(fn->EvalSQT(2.0f, sqt, nullptr));
    // The blended z and w have length sqrt(0.09 + 0.81), about 0.949, so a blend without
    // normalising would give 0.3 instead of about 0.316 and fail.
    const float len = std::sqrt(0.3f * 0.3f + 0.9f * 0.9f);
    EXPECT_NEAR(sqt[kSQTRotation + 2], 0.3f / len, 1e-5f);
    EXPECT_NEAR(sqt[kSQTRotation + 3], 0.9f / len, 1e-5f);
    mPool->DeleteFnAnimAux(fn);
}

TEST_F(Channels, MaskedBonesStayUntouched) {
    AnimBankWriter w;
    uint32_t s = w.AddDeltaStream({DeltaValue{1, 0, 0}, DeltaValue{1, 0, 100}}, 8, {{0, 0}, {0, 0}, {0, 0}});
    // With base 1 and scale 0 each row adds exactly 1 whatever its bits. The outputs are float
    // indices: 0 is in bone 0, and 2 * 12 is the first float of bone 2.
    uint32_t c = w.AddDeltaChan(AnimTypeId::DeltaLerpChan, s, 4, {0, 2 * 12});
    Link(w);
    FnAnim* fn = Make(c);
    float sqt[3 * 12];
    // -5 cannot come out of this stream, so any write to a masked bone shows.
    for (float& f : sqt) f = -5.0f;
    BoneMask mask{};
    // Bit n of the mask words selects bone n, so only bone 2 is evaluated.
    mask.mWords[0] = 1u << 2;
    ASSERT_TRUE(fn->EvalSQT(3.0f, sqt, &mask));
    EXPECT_EQ(sqt[0], -5.0f);
    EXPECT_FLOAT_EQ(sqt[24], 103.0f);
    // Unmasked afterwards: the state restarts and both bones are written.
    ASSERT_TRUE(fn->EvalSQT(2.0f, sqt, nullptr));
    // Bone 0 was left out of the masked call, so its value has to be built from its initial 0 plus
    // two rows.
    EXPECT_FLOAT_EQ(sqt[0], 2.0f);
    EXPECT_FLOAT_EQ(sqt[24], 102.0f);
    mPool->DeleteFnAnimAux(fn);
}

TEST_F(Channels, CompoundScalesTimesByItsFrameRate) {
    AnimBankWriter w;
    // 39 rows of 1 make the value equal to the frame number, so the outputs show directly which
    // frame the compound asked its children for.
    std::vector<std::vector<uint16_t>> ones(39, std::vector<uint16_t>{1});
    uint32_t s = w.AddDeltaStream({DeltaValue{0, 1, 0}}, 8, ones);
    uint32_t a = w.AddDeltaChan(AnimTypeId::DeltaLerpChan, s, 40, {0});
    uint32_t b = w.AddDeltaChan(AnimTypeId::DeltaLerpChan, s, 40, {1});
    // A byte-sized read takes the top byte of the value word, hence the shift by 24 for the rate.
    // Entry 9 holds 1 in its lowest byte and therefore reads as 0 below.
    uint32_t attrs = w.AddAttributes({{0, 7}, {kAttributeFrameRate, 30u << 24}, {9, 1}});
    uint32_t c = w.AddCompound(attrs, 45, {a, b});
    Link(w);
    FnAnim* fn = Make(c);
    float out[2] = {};
    ASSERT_TRUE(fn->EvalSQT(0.5f, out, nullptr)); // frames, until told otherwise
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    fn->UseFPS(true);
    EXPECT_EQ(static_cast<FnCompoundChannel*>(fn)->FramesPerSecond(), 30u);
    ASSERT_TRUE(fn->EvalSQT(0.5f, out, nullptr));
    EXPECT_FLOAT_EQ(out[0], 15.0f);
    EXPECT_FLOAT_EQ(out[1], 15.0f);
    float length = 0;
    fn->GetLength(length);
    // The compound's own 45 frames over 30 per second; the 40 frames of its children do not enter
    // into it.
    EXPECT_FLOAT_EQ(length, 1.5f);
    unsigned char v = 0;
    EXPECT_TRUE(fn->GetAttribute(9, v));
    EXPECT_EQ(v, 0);
    EXPECT_FALSE(fn->GetAttribute(5, v));
    int before = int(mPool->GetFreePoolSizeAux());
    mPool->DeleteFnAnimAux(fn);
    // Deleting the compound must not leave the pool with less free space than before.
    EXPECT_GE(int(mPool->GetFreePoolSizeAux()), before);
}

TEST_F(Channels, MapCheckRefusesWhatLiesOutside) {
    AnimBankWriter w;
    uint32_t s = w.AddDeltaStream({DeltaValue{0, 1, 0}}, 8, {{1}, {1}});
    uint32_t good = w.AddDeltaChan(AnimTypeId::DeltaLerpChan, s, 3, {0});
    uint32_t longer = w.AddDeltaChan(AnimTypeId::DeltaLerpChan, s, 300, {0});          // rows past the end
    // Outputs count from 0, so kMaxPoseFloats is the first index outside the buffer.
    uint32_t wide = w.AddDeltaChan(AnimTypeId::DeltaLerpChan, s, 3, {uint16_t(kMaxPoseFloats)}); // output outside
    uint32_t flat = w.AddKeyChan(AnimTypeId::KeyLerpChan, s, {5, 5}, {0});              // keys must rise
    uint32_t self = w.AddCompound(0, 1, {0});
    // The compound's offset is known only once it has been added, so its child pointer is set to
    // itself afterwards. The bounded depth of the check is what ends the descent.
    w.SetPointer(self + ChannelFormat::kCompoundChildren, self); // contains itself
    uint32_t inplace = w.AddRaw({0, AnimTypeId::StatelessQ, 0, 0});                     // slot bytes before the section
    Link(w);
    DataFault fault;
    EXPECT_TRUE(CheckAnimMap(reinterpret_cast<AnimMemoryMap*>(mBase + good), mBase, mEnd, kMaxPoseFloats, fault)) << fault.mText;
    for (uint32_t bad : {longer, wide, flat, self}) {
        // A fresh fault for each map, so that Failed() cannot be true because of the one before.
        fault = DataFault();
        EXPECT_FALSE(CheckAnimMap(reinterpret_cast<AnimMemoryMap*>(mBase + bad), mBase, mEnd, kMaxPoseFloats, fault)) << bad;
        EXPECT_TRUE(fault.Failed());
    }
    fault = DataFault();
    // The range starts at the map itself, which puts the slot bytes in front of it outside. The
    // text is compared too, to show that the map was refused for this reason and no other.
    EXPECT_FALSE(CheckAnimMap(reinterpret_cast<AnimMemoryMap*>(mBase + inplace), mBase + inplace, mEnd, kMaxPoseFloats, fault));
    EXPECT_NE(std::string(fault.mText).find("in-place object slot"), std::string::npos) << fault.mText;
}

} // namespace

namespace {

using namespace UqGL4Anim;

// A sound event channel laid out by hand in memory below 4 GB: events at the
// given times, all on dictionary entry 0 (handler 1, two parameters of 3 and 6
// bits starting at 10 and -5) with packed bits 5 and 33.
struct CsisFixture {
    alignas(4) u8 mBytes[512] = {};
    unsigned mAt = 0;
    // Hands out zeroed bytes, rounded up to a multiple of 4 to keep later blocks aligned. It
    // neither rewinds nor checks the end: a Build with n events uses 64 + 8n of the 512 bytes.
    u8* Take(unsigned n) {
        u8* p = mBytes + mAt;
        mAt += (n + 3) & ~3u;
        return p;
    }
    static void BE16(u8* p, unsigned v) { p[0] = u8(v >> 8), p[1] = u8(v); }
    // Passing v whole for the low half works because BE16 keeps only the low 16 bits.
    static void BE32(u8* p, u32 v) { BE16(p, v >> 16), BE16(p + 2, v); }
    // Pointers are stored as 32-bit addresses in the host's byte order, unlike the big-endian
    // numbers around them. A target above 4 GB would be cut off.
    static void Ptr(u8* p, const void* target) {
        u32 a = u32(reinterpret_cast<uintptr_t>(target));
        std::memcpy(p, &a, 4);
    }
    // paramCount changes only the count written in the dictionary; starts, widths and packed bits
    // are always laid out for two parameters.
    const CsisEventChannel* Build(std::vector<float> times, unsigned paramCount = 2) {
        u8* starts = Take(8);
        BE32(starts, 10);
        BE32(starts + 4, u32(-5));
        u8* widths = Take(4);
        widths[0] = 3, widths[1] = 6;
        u8* dict = Take(24);
        Ptr(dict + 4, starts);
        Ptr(dict + 8, widths);
        // The only entry starts at byte 12, right behind the CsisDictionary header: handler
        // number, parameter count, then the extra value that comes back as mExtra.
        BE32(dict + 12, 1);
        BE16(dict + 16, paramCount);
        BE16(dict + 18, 0xABCD);
        BE32(dict + 20, 0);
        u8* offsets = Take(2);
        u8* packed = Take(2);
        // Bits are packed from the lowest up: 5 | 33 << 3 = 0x10D, stored low byte first. The
        // 6-bit value crosses into the second byte.
        packed[0] = 0x0D, packed[1] = 0x01;
        u8* ch = Take(20 + 8 * unsigned(times.size()));
        BE32(ch + 4, u32(times.size()));
        Ptr(ch + 8, dict);
        Ptr(ch + 12, offsets);
        Ptr(ch + 16, packed);
        for (size_t i = 0; i < times.size(); ++i) {
            u32 bits;
            std::memcpy(&bits, &times[i], 4);
            // Each event takes 8 bytes and its time is in the second four; the first four stay
            // zero.
            BE32(ch + 20 + 8 * i + 4, bits);
        }
        mChannel = ch;
        return reinterpret_cast<const CsisEventChannel*>(ch);
    }
    u8* mChannel = nullptr;
};
CsisFixture gCsis[3]; // static: below 4 GB

// Copies the parameters, so a test can look at them after Eval has returned, and notes the event's
// own time rather than the time passed to the handler.
struct Recorder : EventHandler {
    std::vector<float> mTimes;
    CsisParams mLast{};
    void HandleEvent(const EventRecord& e, float, void* context) override {
        mTimes.push_back(e.mTime);
        mLast = *static_cast<CsisParams*>(context);
    }
};

TEST(CsisEvents, FireWhenCrossedAgainWhileTimeStandsStillAndOnWrap) {
    const CsisEventChannel* ch = gCsis[0].Build({0.0f, 2.0f, 4.0f});
    DataFault fault;
    ASSERT_TRUE(CheckCsisEventChannel(gCsis[0].mChannel, gCsis[0].mBytes, gCsis[0].mBytes + sizeof gCsis[0].mBytes, fault)) << fault.mText;
    Recorder rec;
    EventHandler* handlers[2] = {nullptr, &rec};
    // index and last are the cursor that Eval carries from call to call, so all calls below have
    // to share them.
    int index = 0;
    float last = 0;
    int user = 0;
    // The end of the interval counts: the event at 2.0 fires, while the one at 0.0 lies before
    // 0.5.
    ch->Eval(0.5f, 2.0f, index, last, handlers, 2, &user);
    EXPECT_EQ(rec.mTimes, std::vector<float>({2.0f}));
    EXPECT_EQ(rec.mLast.mCount, 2);
    EXPECT_EQ(rec.mLast.mExtra, 0xABCD);
    EXPECT_EQ(rec.mLast.mUser, &user);
    EXPECT_EQ(rec.mLast.mValues[0], 15); // 10 + 5
    EXPECT_EQ(rec.mLast.mValues[1], 28); // -5 + 33
    // With no time passing, the event exactly at 2.0 fires on every call, three more times here.
    for (int i = 0; i < 3; ++i) ch->Eval(2.0f, 2.0f, index, last, handlers, 2, &user);
    EXPECT_EQ(rec.mTimes, std::vector<float>({2.0f, 2.0f, 2.0f, 2.0f}));
    rec.mTimes.clear();
    // The event at 4.0 was already behind 4.5, so only the one at 0.0 is crossed by the wrap.
    ch->Eval(4.5f, 0.0f, index, last, handlers, 2, &user); // wrapped from the end to 0
    EXPECT_EQ(rec.mTimes, std::vector<float>({0.0f}));
    // A handler number outside the caller's table fires nothing.
    rec.mTimes.clear();
    // The interval covers the events at 2.0 and 4.0, but the table is passed with one entry and
    // the events name handler 1.
    ch->Eval(1.0f, 4.0f, index, last, handlers, 1, &user);
    EXPECT_TRUE(rec.mTimes.empty());
}

TEST(CsisEvents, NoEventsFireNothingAndTooManyParametersAreRefused) {
    const CsisEventChannel* none = gCsis[1].Build({});
    Recorder rec;
    EventHandler* handlers[2] = {nullptr, &rec};
    int index = 0;
    float last = 0;
    // Both paths are tried with an empty list: time moving on, and time standing still.
    none->Eval(0.0f, 10.0f, index, last, handlers, 2, nullptr);
    none->Eval(10.0f, 10.0f, index, last, handlers, 2, nullptr);
    EXPECT_TRUE(rec.mTimes.empty());
    // One parameter more than CsisParams::mValues can hold, so the channel has to be refused
    // before anything decodes it.
    gCsis[2].Build({1.0f}, kMaxCsisParams + 1);
    DataFault fault;
    EXPECT_FALSE(CheckCsisEventChannel(gCsis[2].mChannel, gCsis[2].mBytes, gCsis[2].mBytes + sizeof gCsis[2].mBytes, fault));
    EXPECT_NE(std::string(fault.mText).find("more parameters"), std::string::npos) << fault.mText;
}

} // namespace
