// Anim bank chunks: alignment of the object in the payload, the slot pool and
// the loaded list, name lookup and the name-hash search across banks, the
// evaluator factory and in-place slots, and refusal of banks whose maps reach
// outside their object.
#include "anim/lib/anim_bank.h"
#include "anim/lib/anim_lib_test_support.h"
#include "anim/lib/anim_pool.h"
#include "anim/lib/channel_format.h"
#include "anim/lib/channels.h"
#include "anim/lib/dynamic_loader.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_format.h"
#include "tools/anim/anim_bank_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <string>
#include <vector>

namespace {

using namespace AnimLibTest;
using namespace UqGL4Anim;
using kltools::AnimBankWriter;
using kltools::DeltaValue;

// Builds anim bank objects with AnimBankWriter, wraps them as chunks and drives them through the
// loader pair, then checks the loaded list, the name lookups and the function objects that result.
// The Banks fixture starts the anim pool and registers the bank type before a test; afterwards it
// unloads the chunks recorded in mLoaded and checks that no block is still allocated. SmallBank
// supplies clips whose value equals the frame number, so expected results can be read off the
// time. Later tests write map bytes by hand, spoil banks to provoke refusals, and walk a bundle
// from the sample disc.
constexpr int kChunkBytes = 2048;
// One buffer more than there are slots, which gives the slot test a place for the bank that must
// be refused. 2048 is a multiple of 16, so every buffer starts on a 16-byte boundary, as Load's
// offsets assume.
alignas(16) u8 gChunks[kAnimBankSlots + 1][kChunkBytes]; // below 4 GB in this non-PIE program

// TearDown unloads whatever is in mLoaded, so a test that unloads chunks by hand must clear the
// list or they are unloaded twice.
class Banks : public HookFixture {
protected:
    void SetUp() override {
        HookFixture::SetUp();
        ASSERT_TRUE(Initializer::InitInternal(kGamePoolSize, true));
    }
    void TearDown() override {
        for (bChunk* c : mLoaded) UnloaderUqGLAnimations(c);
        EXPECT_EQ(FirstLoadedAnimBank(), nullptr);
        EXPECT_FALSE(AnimBankSlotPoolExists());
        // The block count can reach 0 only after the banks, the pool manager and the constructor
        // pool have given their memory back, so it is checked after these. The base TearDown
        // removes the counting hooks and must stay last, otherwise these frees would bypass the
        // counter.
        MemoryPoolManager::Shutdown();
        UqGL4::DynamicLoader::gConsPool.FreeMemory();
        EXPECT_EQ(LiveBlocks(), 0);
        HookFixture::TearDown();
    }
    // The object in chunk n, its payload 8 bytes past a 16-byte boundary, then loaded.
    bChunk* Load(const std::vector<u8>& object, int n) {
        EXPECT_LE(object.size() + 16, size_t(kChunkBytes));
        auto* chunk = reinterpret_cast<bChunk*>(gChunks[n]);
        chunk->mID = kChunkAnimBank;
        // The size covers the 8 padding bytes too. With the buffer at offset 0, the header ends at
        // 8, the padding at 16, and the object starts there: a 100-byte object gives mSize 108 and
        // takes 116 bytes of the buffer.
        chunk->mSize = uint32_t(8 + object.size());
        std::memcpy(chunk->GetData() + 8, object.data(), object.size());
        // A result of 1 means the id was recognised, not that the bank was accepted, so this holds
        // for refused objects as well; tests look at the loaded list for the outcome.
        EXPECT_EQ(LoaderUqGLAnimations(chunk), 1);
        mLoaded.push_back(chunk);
        return chunk;
    }
    std::vector<bChunk*> mLoaded;
};

// Gives each name its own channel over one shared delta stream. The stream starts at 0 and adds 1
// per frame, so the default 3 frames need two delta rows and evaluate to 0, 1, 2. frames must be
// at least 1, because frames - 1 sizes the row vector.
std::vector<u8> SmallBank(std::vector<std::string> names, uint16_t frames = 3) {
    AnimBankWriter w;
    uint32_t s = w.AddDeltaStream({DeltaValue{0, 1, 0}}, 8, std::vector<std::vector<uint16_t>>(frames - 1, {1}));
    for (const auto& n : names) w.AddAnim(n, w.AddDeltaChan(AnimTypeId::DeltaLerpChan, s, frames, {0}));
    return w.Write("bank");
}

int LoadedCount() {
    int n = 0;
    for (CAnimBank* b = FirstLoadedAnimBank(); b; b = b->mNext) ++n;
    return n;
}

TEST_F(Banks, ObjectLinksAtTheFirstAlignedAddressOfThePayload) {
    bChunk* chunk = Load(SmallBank({"door_open"}), 0);
    CAnimBank* b = FirstLoadedAnimBank();
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->GetLoader(), nullptr);
    EXPECT_EQ(reinterpret_cast<u8*>(b->GetLoader()->Index()->mHeader), chunk->GetData() + 8);
    ASSERT_NE(b->GetBank(), nullptr);
    EXPECT_EQ(b->GetInterface()->GetNumAnims(), 1);
    EXPECT_STREQ(b->GetInterface()->GetAnimName(0), "door_open");
    // Other ids are not ours; an empty payload and an unknown chunk are ours and do nothing.
    bChunk other{0x00E34011, 0};
    EXPECT_EQ(LoaderUqGLAnimations(&other), 0);
    EXPECT_EQ(UnloaderUqGLAnimations(&other), 0);
    // Header and padding fill the 16 bytes, so the first aligned payload address is already the
    // payload's end and no object remains. The count of 1 at the end is the bank loaded at the
    // start of the test.
    alignas(16) u8 empty[16] = {};
    auto* e = reinterpret_cast<bChunk*>(empty);
    e->mID = kChunkAnimBank;
    e->mSize = 8; // only the padding
    EXPECT_EQ(LoaderUqGLAnimations(e), 1);
    EXPECT_EQ(UnloaderUqGLAnimations(e), 1);
    EXPECT_EQ(LoadedCount(), 1);
}

TEST_F(Banks, NamesAreFoundByBinarySearchAndByHashInLoadOrder) {
    // The names go in unsorted and come out in table order, door_open 0, flag_wave 1, idle_loop 2,
    // which the binary search relies on.
    Load(SmallBank({"idle_loop", "door_open", "flag_wave"}), 0);
    Load(SmallBank({"flag_wave", "zebra"}), 1);
    AnimBank* first = FirstLoadedAnimBank()->GetBank();
    AnimBank* second = FirstLoadedAnimBank()->mNext->GetBank();
    EXPECT_EQ(first->GetAnimIndex("door_open"), 0);
    EXPECT_EQ(first->GetAnimIndex("flag_wave"), 1);
    EXPECT_EQ(first->GetAnimIndex("idle_loop"), 2);
    // The absent names miss in different places: "aaa" and the empty name before the first entry,
    // "zzz" after the last, "e" between door_open and flag_wave.
    for (const char* absent : {"aaa", "zzz", "e", ""}) EXPECT_EQ(first->GetAnimIndex(absent), -1) << absent;

    AnimBank* bank = nullptr;
    int index = -1;
    ASSERT_TRUE(GetAnimFromBankByNamehash(bStringHash("flag_wave"), &bank, &index));
    EXPECT_EQ(bank, first); // the bank loaded first
    EXPECT_EQ(index, 1);
    ASSERT_TRUE(GetAnimFromBankByNamehash(bStringHash("zebra"), &bank, &index));
    EXPECT_EQ(bank, second);
    EXPECT_FALSE(GetAnimFromBankByNamehash(bStringHash("missing"), &bank, &index));

    // The clips of this bank share one stream and frame count, so whichever entry index names,
    // frame 2 evaluates to 2.
    FnAnim* fn = MemoryPoolManager::gMemoryManager->NewFnAnimAux(first->GetAnim(index));
    ASSERT_NE(fn, nullptr);
    float out[1] = {};
    EXPECT_TRUE(fn->EvalSQT(2.0f, out, nullptr));
    EXPECT_FLOAT_EQ(out[0], 2.0f);
    MemoryPoolManager::gMemoryManager->DeleteFnAnimAux(fn);
}

TEST_F(Banks, SlotPoolLivesWhileABankIsLoadedAndRefusesAnEightySecond) {
    for (int i = 0; i < kAnimBankSlots; ++i) Load(SmallBank({"clip" + std::to_string(i)}), i);
    EXPECT_EQ(LoadedCount(), kAnimBankSlots);
    Load(SmallBank({"one_too_many"}), kAnimBankSlots);
    EXPECT_EQ(LoadedCount(), kAnimBankSlots); // nothing half-registered
    EXPECT_FALSE(GetAnimFromBankByNamehash(bStringHash("one_too_many"), nullptr, nullptr));
    // The refused chunk is in mLoaded too, so unloading it has to be harmless to the others.
    // Removing the last bank drops the slot pool, and the load that follows must build it anew.
    for (bChunk* c : mLoaded) UnloaderUqGLAnimations(c);
    mLoaded.clear();
    EXPECT_FALSE(AnimBankSlotPoolExists());
    Load(SmallBank({"again"}), 0);
    EXPECT_TRUE(AnimBankSlotPoolExists());
    EXPECT_TRUE(GetAnimFromBankByNamehash(bStringHash("again"), nullptr, nullptr));
}

TEST_F(Banks, FactoryGivesCompoundsAndInPlaceObjectsWithoutWritingPointers) {
    AnimBankWriter w;
    uint32_t s = w.AddDeltaStream({DeltaValue{0, 1, 0}}, 8, {{1}, {1}});
    uint32_t d = w.AddDeltaChan(AnimTypeId::DeltaLerpChan, s, 3, {0});
    // The body starts at map offset 4, so the 1 at index 17 is the low byte of the big-endian
    // field at offset 20, which the next test sets to its number of keys.
    uint32_t q = w.AddInPlaceMap(AnimTypeId::StatelessQ, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0});
    uint32_t c = w.AddCompound(0, 3, {d, q});
    w.AddAnim("compound", c);
    w.AddAnim("stateless", q);
    Load(w.Write("bank"), 0);
    AnimBank* bank = FirstLoadedAnimBank()->GetBank();
    ASSERT_NE(bank, nullptr);
    FnAnim* stateless = bank->NewFnAnim(bank->GetAnimIndex("stateless"));
    ASSERT_NE(stateless, nullptr);
    EXPECT_EQ(stateless->GetType(), AnimTypeId::StatelessQ);
    // An in-place map has one object, made when its bank was prepared, so a second request returns
    // the same pointer. Its users do not delete it, unlike the compound below.
    EXPECT_EQ(bank->NewFnAnim(bank->GetAnimIndex("stateless")), stateless);
    // Nothing is written into the slot: the object lives in the pool.
    EXPECT_EQ(ReadNative32(reinterpret_cast<u8*>(bank->GetAnim(bank->GetAnimIndex("stateless"))) - 24), 0u);
    FnAnim* compound = bank->NewFnAnim(bank->GetAnimIndex("compound"));
    ASSERT_NE(compound, nullptr);
    float out[1] = {};
    EXPECT_TRUE(compound->EvalSQT(1.0f, out, nullptr));
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    MemoryPoolManager::gMemoryManager->DeleteFnAnimAux(compound);
    // The absent name gives index -1, which GetAnim answers with a null map, and no object is
    // made.
    EXPECT_EQ(bank->NewFnAnim(bank->GetAnimIndex("missing")), nullptr);
}

TEST_F(Banks, StatelessRotationsEvaluateTheirChainedVectorsOnTheSameKey) {
    // Writes the low bytes of v in big-endian order: 0x7F00 with bytes 2 becomes 7F 00. Callers
    // subtract 4 from map offsets because their vectors hold the map from offset 4 on.
    auto be = [](std::vector<u8>& b, size_t at, u32 v, int bytes) {
        for (int k = 0; k < bytes; ++k) b[at + size_t(k)] = u8(v >> (8 * (bytes - 1 - k)));
    };
    auto bef = [&](std::vector<u8>& b, size_t at, float f) {
        u32 v;
        std::memcpy(&v, &f, 4);
        be(b, at, v, 4);
    };
    AnimBankWriter w;
    uint32_t bones = w.AddRaw({2, 0, 0, 0});
    // A big-endian float index into the pose: bone 2 times 12 floats plus 8 is 32, where that
    // bone's translation starts.
    uint32_t outputs = w.AddRaw({0, 2 * 12 + 8, 0, 0});
    std::vector<u8> f3(4 + 20 + 32 + 12 - 4, 0); // body from offset 4
    be(f3, 16 - 4, 2, 2);
    f3[18 - 4] = 1;
    // Scales for x, y and z; the four floats in front of them stay 0. The stored triples (2, 4, 6)
    // and (4, 4, 4) therefore decode to (1, 4, 12) and (2, 4, 8).
    bef(f3, 24 + 16 - 4, 0.5f), bef(f3, 24 + 20 - 4, 1.0f), bef(f3, 24 + 24 - 4, 2.0f);
    const int triples[2][3] = {{2, 4, 6}, {4, 4, 4}};
    for (int k = 0; k < 2; ++k)
        for (int c = 0; c < 3; ++c) be(f3, 56 + 6 * k + 2 * c - 4, u32(triples[k][c]), 2);
    uint32_t f3map = w.AddInPlaceMap(AnimTypeId::StatelessF3, f3);
    w.SetPointer(f3map + 12, outputs);
    std::vector<u8> q(24 + 16 - 4, 0);
    be(q, 20 - 4, 2, 2);
    q[22 - 4] = 1;
    const u32 halves[2][4] = {{0, 0, 0, 0x7F00}, {0x7E00, 0, 0, 0x7E00}}; // (0, 0, 0, 1) and (0.5, 0, 0, 0.5)
    for (int k = 0; k < 2; ++k)
        for (int c = 0; c < 4; ++c) be(q, 24 + 8 * k + 2 * c - 4, halves[k][c], 2);
    uint32_t qmap = w.AddInPlaceMap(AnimTypeId::StatelessQ, q);
    w.SetPointer(qmap + 12, bones);
    // The translation map has no name in the bank. It is reached through this pointer at offset
    // 16, which InitAnimMemoryMapAux follows to give it an object of its own.
    w.SetPointer(qmap + 16, f3map);
    w.AddAnim("stateless", qmap);
    Load(w.Write("bank"), 0);
    AnimBank* bank = FirstLoadedAnimBank()->GetBank();
    ASSERT_NE(bank, nullptr);
    FnAnim* fn = bank->NewFnAnim(0);
    ASSERT_NE(fn, nullptr);
    // Room for three bones of 12 floats, since the maps write to bone 2, which takes floats 24 to
    // 35.
    std::vector<float> sqt(36, 0.0f);
    // Halfway between the keys, x is (1 + 2) / 2 = 1.5 and z is (12 + 8) / 2 = 10; the rotation is
    // (0.25, 0, 0, 0.75), whose length is not 1.
    ASSERT_TRUE(fn->EvalSQT(0.5f, sqt.data(), nullptr));
    const float* r = sqt.data() + 24 + kSQTRotation;
    EXPECT_FLOAT_EQ(r[0], 0.25f); // between keys: unnormalised
    EXPECT_FLOAT_EQ(r[3], 0.75f);
    const float* t = sqt.data() + 24 + kSQTTranslation;
    EXPECT_FLOAT_EQ(t[0], 1.5f);
    EXPECT_FLOAT_EQ(t[1], 4.0f);
    EXPECT_FLOAT_EQ(t[2], 10.0f);
    ASSERT_TRUE(fn->EvalSQT(1.0f, sqt.data(), nullptr)); // on a key: no blend
    EXPECT_FLOAT_EQ(r[0], 0.5f);
    EXPECT_FLOAT_EQ(t[2], 8.0f);
}

TEST_F(Banks, BankReachingOutsideItsObjectIsRefusedWithTheOffset) {
    // text is the part of the fault message the case must provoke, and it also decides when spoil
    // runs: the in-place case adds its map before any other data, while the others need the offset
    // of the finished channel.
    struct Case {
        const char* name;
        void (*spoil)(AnimBankWriter&, uint32_t map);
        const char* text;
    } cases[] = {
        {"stream past the end", [](AnimBankWriter& w, uint32_t m) { w.SetPointer(m + ChannelFormat::kDeltaData, 0x100000); },
         "outside its bank"},
        {"in-place slot before the section",
         [](AnimBankWriter& w, uint32_t) { w.AddAnim("raw", w.AddRaw({0, AnimTypeId::StatelessF3, 0, 0})); }, "in-place object slot"},
        {"unknown type", [](AnimBankWriter& w, uint32_t m) { w.Bytes()[m + 1] = 99; }, "unknown anim type"},
    };
    for (const Case& c : cases) {
        AnimBankWriter w;
        // The raw map goes first so that its slot would lie before the section.
        if (c.text == std::string("in-place object slot")) c.spoil(w, 0);
        uint32_t s = w.AddDeltaStream({DeltaValue{0, 1, 0}}, 8, {{1}});
        uint32_t m = w.AddDeltaChan(AnimTypeId::DeltaLerpChan, s, 2, {0});
        w.AddAnim("clip", m);
        if (c.text != std::string("in-place object slot")) c.spoil(w, m);
        std::vector<u8> object = w.Write("bank");
        alignas(16) static u8 bytes[kChunkBytes];
        std::memcpy(bytes, object.data(), object.size());
        // The record is initialised directly first because it exposes the fault text, which the
        // chunk loader's result does not. It works on the copy in bytes, so object is still
        // unlinked for the load that follows.
        CZqfAnimBank record(nullptr);
        EXPECT_FALSE(record.Initialize(reinterpret_cast<char*>(bytes), int(object.size()))) << c.name;
        EXPECT_NE(std::string(record.Fault().mText).find(c.text), std::string::npos) << c.name << ": " << record.Fault().mText;
        EXPECT_NE(std::string(record.Fault().mText).find("@0x"), std::string::npos) << record.Fault().mText;
        EXPECT_EQ(record.GetLoader(), nullptr);
        // Through the chunk loader: nothing registered, no pool left behind.
        Load(object, 0);
        mLoaded.clear();
        EXPECT_EQ(FirstLoadedAnimBank(), nullptr) << c.name;
        EXPECT_FALSE(AnimBankSlotPoolExists());
    }
}

TEST_F(Banks, TheSampleDiscInGameBundleHoldsTheClipBank) {
    std::ifstream in(std::string(KL_SAMPLE_DISC) + "/GLOBAL/InGameA.bun", std::ios::binary);
    std::vector<uint8_t> bundle((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bundle.empty()) << "no sample disc at " << KL_SAMPLE_DISC;
    alignas(16) static u8 chunkBytes[16 * 1024];
    bool found = false;
    for (size_t at = 0; at + 8 <= bundle.size();) {
        uint32_t id, size;
        std::memcpy(&id, bundle.data() + at, 4);
        std::memcpy(&size, bundle.data() + at + 4, 4);
        // The loop condition guarantees 8 bytes at this position, so the subtraction cannot wrap,
        // and a size running past the bundle stops the test before it is used.
        ASSERT_LE(size, bundle.size() - at - 8);
        if (id == kChunkAnimBank) {
            // Where the bundle put it relative to a 16-byte boundary.
            size_t shift = at % 16;
            ASSERT_LE(shift + 8 + size, sizeof chunkBytes);
            // Where the object starts in the payload depends on the address, so the copy keeps the
            // chunk's place relative to 16: one found at 0x1238 goes to offset 8 of the buffer.
            std::memcpy(chunkBytes + shift, bundle.data() + at, 8 + size);
            auto* chunk = reinterpret_cast<bChunk*>(chunkBytes + shift);
            EXPECT_EQ(LoaderUqGLAnimations(chunk), 1);
            mLoaded.push_back(chunk);
            found = true;
        }
        at += 8 + size;
    }
    ASSERT_TRUE(found);
    ASSERT_NE(FirstLoadedAnimBank(), nullptr) << "the clip bank was refused";
    for (const char* clip : kltools::kSampleClips) {
        AnimBank* bank = nullptr;
        int index = -1;
        ASSERT_TRUE(GetAnimFromBankByNamehash(bStringHash(clip), &bank, &index)) << clip;
        AnimMemoryMap* map = bank->GetAnim(index);
        FnAnim* fn = map->GetType() == AnimTypeId::CompoundChannel ? AnimBank::NewFnAnim(map)
                                                                   : MemoryPoolManager::gMemoryManager->NewFnAnimAux(map);
        ASSERT_NE(fn, nullptr) << clip;
        std::vector<float> sqt(kMaxPoseFloats, 0.0f);
        EXPECT_TRUE(fn->EvalSQT(5.0f, sqt.data(), nullptr)) << clip;
        if (std::string(clip) == "door_open") {
            // 0.7071 is both the sine and the cosine of 45 degrees, so at frame 40 the first bone
            // has made a quarter turn about its second axis.
            fn->EvalSQT(40.0f, sqt.data(), nullptr);
            EXPECT_NEAR(sqt[kSQTRotation + 1], 0.70710678f, 1e-4f);
            EXPECT_NEAR(sqt[kSQTRotation + 3], 0.70710678f, 1e-4f);
        }
        MemoryPoolManager::gMemoryManager->DeleteFnAnimAux(fn);
    }
}

} // namespace
