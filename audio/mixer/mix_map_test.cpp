/*
 * Builds mix map images in memory, runs them through validation, loading and frame evaluation, and
 * checks the resulting levels, ids and output blocks. A description goes through the writer to
 * become bytes; Image copies those bytes into writable words, and Built loads them into a test
 * mixer and steps it frame by frame. The format tests damage the bytes, or cut them short, and
 * compare the refusal text. The build tests look at pool sizes, shared curves and blocks, and the
 * links reported to the mixer. The frame tests set link inputs, run a frame and then read results,
 * since a new input shows up in the levels after the next frame. Allocation counts and poisoned
 * freed blocks tie these together by showing what a map owns and when it lets go.
 */
#include "audio/mixer/dynamic_mixer.h"
#include "audio/mixer/mix_map.h"
#include "audio/mixer/mix_shape.h"
#include "audio/mixer/mixmap_format.h"
#include "tools/snd/mixmap_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace MixMapFormat;
using kltools::MixMapDesc;

namespace {

// Passed as the map's name with images that live in memory; refusal messages are expected to begin
// with it.
constexpr const char* kFile = "SOUND\\MixMaps\\TEST.mxb";

// Counts live blocks and logs each request's name, so a test can detect allocations by comparing
// names.size() before and after. With hold set, freed blocks stay readable until the allocator
// itself is destroyed.
class CountingAllocator : public Uq::Allocator::ICoreAllocator {
public:
    ~CountingAllocator() override {
        // Blocks freed under hold were kept back from the heap, so they are released here.
        for (auto& [p, n] : held) std::free(p);
    }
    void* Alloc(unsigned long size, const char* name, unsigned) override {
        ++live;
        names.push_back(name);
        // A zero-size request still gets one byte, giving it a real address to count and free. The
        // sizes map keeps the requested size, so poisoning such a block later writes nothing.
        void* p = std::calloc(1, size ? size : 1);
        sizes[p] = size;
        return p;
    }
    // Forwards to the shorter overload, so a block is counted and named once whichever form the
    // caller uses; the last two arguments are ignored.
    void* Alloc(unsigned long size, const char* name, unsigned flags, unsigned, unsigned) override { return Alloc(size, name, flags); }
    void Free(void* p, unsigned long) override {
        // A null pointer must leave the live count alone, or it would drop below the number of
        // blocks really held.
        if (!p) return;
        --live;
        if (!hold) return std::free(p);
        // Kept and poisoned, so that a later write into a freed block shows.
        std::memset(p, kPoison, sizes[p]);
        held.emplace_back(p, sizes[p]);
    }
    // Compares each byte with the poison value. With nothing held it returns true, so a caller
    // must first check that some bytes are held.
    bool HeldUntouched() const {
        for (const auto& [p, n] : held)
            for (size_t i = 0; i < n; ++i)
                if (static_cast<const unsigned char*>(p)[i] != kPoison) return false;
        return true;
    }
    static constexpr unsigned char kPoison = 0xA5;
    int live = 0;
    bool hold = false;
    std::vector<std::string> names;
    std::map<void*, size_t> sizes;
    std::vector<std::pair<void*, size_t>> held;
};

// Stands in for the game side of the mixer: it reports instance counts from a table and records
// the identity of each link offered to it.
class TestMixer : public Velmoro::IDynamicMixer {
public:
    bool ConnectDMixIO(Velmoro::DMixIO* link) override {
        connected.push_back(link->GetDMixID());
        return true;
    }
    // A state missing from the table has zero instances; looking it up with count() first avoids
    // inserting an entry.
    int GetStateCount(int state) override { return counts.count(state) ? counts[state] : 0; }
    void DMixPrintf(const char*, ...) override {}
    std::map<int, int> counts;
    std::vector<uint32_t> connected;
};

// These ids carry no instance number. Loading adds it from bit 11 up, so instance 1 appears as
// 0x800 and instance 2 as 0x1000.
uint32_t Obj(int state, int object, int slot) { return MakeObjectId(kClassSfxObj, state, object, slot); }
uint32_t Ctl(int state, int object, int slot) { return MakeObjectId(kClassSfxCtl, state, object, slot); }

// A writable, word-aligned copy of the image, exactly its size.
struct Image {
    std::vector<int> words;
    size_t bytes;
    // Rounds up to whole words, so 5 bytes take 2 words, with the padding left zero. The true
    // length stays in bytes, which is what the loader is given.
    explicit Image(const std::vector<uint8_t>& b) : words((b.size() + 3) / 4), bytes(b.size()) { std::memcpy(words.data(), b.data(), b.size()); }
    uint32_t Word(size_t off) const { return MixMapFormat::Word(words.data(), off); }
};

// Member order matters: members are destroyed in reverse, so the mixer goes first, while the image
// and the allocator it was given still exist.
struct Built {
    CountingAllocator alloc;
    TestMixer mixer;
    Image image;
    Built(const MixMapDesc& d, std::map<int, int> counts) : image(kltools::WriteMixMap(d)) {
        mixer.counts = std::move(counts);
        Velmoro::IDynamicMixer::MAP_CREATE_PARAMS p;
        p.mNumMapStates = 8;
        p.mAllocator = &alloc;
        mixer.CreateMixer(p);
        // The result is kept instead of asserted so that refusal tests can use this type too.
        // Check ok before calling Map(), which dereferences a pointer that is null when no map is
        // loaded.
        ok = mixer.InitMap(image.words.data(), image.bytes, kFile);
    }
    ZqfMixMap& Map() { return *mixer.GetMaster()->GetMap(); }
    // Searches the loaded map's links by identity, masking the id first. The result is null when
    // the object was given no link, which some tests expect.
    Velmoro::DMixIO* Link(uint32_t id) {
        for (int i = 0; i < Map().GetLinkCount(); ++i)
            if (Map().GetLink(i)->GetDMixID() == (id & kIdentityMask)) return Map().GetLink(i);
        return nullptr;
    }
    void Frame(float dt = 1.0f / 60.0f) { mixer.ProcessMixMap(dt); }
    bool ok = false;
};

// Defaults to a volume channel with one route, to slot 0 with no offset. Kind 1 is pitch and kind
// 2 is cutoff; base is added to the sum of the inputs.
MixMapDesc::MasterCh Master(uint32_t out, std::vector<uint32_t> inputs, int kind = 0, std::vector<uint32_t> routes = {MakeRoute(0, 0)},
                            int base = 0) {
    MixMapDesc::MasterCh m;
    m.output = out;
    m.inputs = std::move(inputs);
    m.kind = kind;
    m.routes = std::move(routes);
    m.base = base;
    return m;
}

// A block packs two 16-bit slots per word, the even slot in the low half. Slot 3 is therefore the
// upper half of block[1]. The cast restores the sign, so unsigned readings need a further cast at
// the call.
int Slot(const uint32_t* block, int slot) { return int16_t((slot & 1) ? block[slot / 2] >> 16 : block[slot / 2] & 0xFFFF); }

// State 0 has at least one record in each section, state 1 is absent and state 2 has a lone pitch
// channel. The corruption cases compute their offsets from this layout and quote its counts, so a
// change here can alter the expected messages.
MixMapDesc FullMap() {
    MixMapDesc d;
    d.mapNumber = 3;
    d.states.resize(3);
    auto& s0 = d.states[0];
    s0.mix.push_back({Obj(0, 1, 2) | (9u << 24), -600, {Obj(0, 1, 3)}});
    MixMapDesc::Ctl3D c;
    c.element = 0;
    MixMapDesc::Variant v;
    v.farD[0] = v.farD[1] = v.farD[2] = v.farD[3] = 100;
    c.variants = {v};
    s0.ctl3D.push_back(c);
    s0.sub.push_back({0, -5000, {MakeId(kClassMixCtl, 0, 0)}});
    // The 3D control must come first in the input list, because validation refuses a 3D input that
    // follows another kind.
    s0.master.push_back(Master(Obj(0, 1, 0), {MakeId(kClass3DCtl, 0, 0), MakeId(kClassChannel, 0, 0) | 0x10000000u}, 0,
                               {MakeRoute(0, 0), MakeRoute(1, 0, 0, true)}));
    MixMapDesc::EvtCtl e;
    e.kind = kEnvADSR;
    e.trigger = Obj(0, 1, 4);
    e.sustainLevel = 20000;
    s0.evt.push_back(e);
    d.states[1].present = false;
    d.states[2].master.push_back(Master(Ctl(2, 0, 0), {Obj(2, 0, 0)}, 1));
    return d;
}

// ---- Format -------------------------------------------------------------------------

TEST(MixMapFormat, WriterRoundTripsThroughTheAccessors) {
    const std::vector<uint8_t> bytes = kltools::WriteMixMap(FullMap());
    char err[256];
    ASSERT_TRUE(Validate(bytes.data(), bytes.size(), kFile, err, sizeof err)) << err;
    // The map number is the image's first word, so the lowest byte of a big-endian 3 is at index
    // 3.
    EXPECT_EQ(bytes[3], 3) << "big-endian map number";
    EXPECT_EQ(Word(bytes.data(), kHeaderStateCount), 3u);
    const size_t table = Word(bytes.data(), kHeaderStateTable);
    EXPECT_EQ(SWord(bytes.data(), table + 4), -1) << "state 1 has no record";
    const size_t rec2 = Word(bytes.data(), table + 8);
    // Two bases are in play: the state table holds offsets from the start of the image, while a
    // record's section offsets count from the record itself.
    const size_t master = rec2 + Word(bytes.data(), rec2 + kStateSectionOffset[kMasterCh]);
    // An absent section is stored as -1, the same mark the state table uses for an absent state.
    EXPECT_EQ(SWord(bytes.data(), rec2 + kStateSectionOffset[kMixCtl]), -1);
    EXPECT_EQ(Word(bytes.data(), master), 1u);
    EXPECT_EQ(Word(bytes.data(), master + kSectionBlocks), 1u);
    EXPECT_EQ(Word(bytes.data(), master + kSectionHeadSize + kMasterOutput), Ctl(2, 0, 0));

    // The text form compiles to the same image as the description it stands for.
    MixMapDesc d;
    std::string error;
    ASSERT_TRUE(kltools::CompileMixMap("map 7\nstate 0\nmaster 0x40000010 -300 0 0:0,1:-100 0x20000000  # volume\n"
                                       "sub 100 -2000 0x40000011\nmix 0x49000012 -600\n",
                                       d, error))
        << error;
    MixMapDesc e;
    e.mapNumber = 7;
    e.states.resize(1);
    // The text line gives output, base, kind, routes and then inputs, so -300 is the base and
    // 1:-100 is a route to slot 1 with offset -100.
    e.states[0].master.push_back(Master(0x40000010, {0x20000000}, 0, {MakeRoute(0, 0), MakeRoute(1, -100)}, -300));
    e.states[0].sub.push_back({100, -2000, {0x40000011}});
    e.states[0].mix.push_back({0x49000012, -600, {}});
    EXPECT_EQ(kltools::WriteMixMap(d), kltools::WriteMixMap(e));
    // The bad route stands on the second line of the text, and the message must count lines from 1
    // and quote the token.
    EXPECT_FALSE(kltools::CompileMixMap("state 0\nmaster 0x40000010 0 0 0-0\n", d, error));
    EXPECT_EQ(error, "line 2: routing '0-0' is not slot:offset");
}

TEST(MixMapFormat, EveryCutIsRefusedNamingFileAndOffset) {
    const std::vector<uint8_t> bytes = kltools::WriteMixMap(FullMap());
    // Starts at an empty image and stops one byte short of the full one, so each proper prefix is
    // tried.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        // Exactly the cut's size, so a read past it trips the sanitizer.
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + long(cut));
        // Zeroed so that a refusal that wrote no message would fail the prefix check below rather
        // than read leftover bytes.
        char err[256] = {};
        EXPECT_FALSE(Validate(part.data(), part.size(), kFile, err, sizeof err)) << cut;
        // rfind with position 0 can match only at the start, which makes this a starts-with test.
        EXPECT_EQ(std::string(err).rfind(std::string(kFile) + " @0x", 0), 0u) << err;
    }
}

TEST(MixMapFormat, CorruptFieldsAreRefused) {
    const std::vector<uint8_t> good = kltools::WriteMixMap(FullMap());
    const size_t table = Word(good.data(), kHeaderStateTable);
    const size_t rec0 = Word(good.data(), table);
    const size_t mix = rec0 + Word(good.data(), rec0 + kStateSectionOffset[kMixCtl]);
    const size_t c3d = rec0 + Word(good.data(), rec0 + kStateSectionOffset[k3DCtl]);
    const size_t master = rec0 + Word(good.data(), rec0 + kStateSectionOffset[kMasterCh]);
    const size_t evt = rec0 + Word(good.data(), rec0 + kStateSectionOffset[kEvtCtl]);
    // Each case overwrites one word at an absolute offset and names a piece of the message it must
    // cause. For example, the table is 12 bytes because it has 3 states of 4 bytes each.
    const struct { size_t at; uint32_t value; const char* fault; } cases[] = {
        {kHeaderStateCount, 9, "@0x4: state count 9 outside 0..8"},
        {kHeaderStateTable, 0x7FFFFFF0, "state table of 12 bytes runs past the end"},
        {table, 0x7FFFFFF0, "state record of 28 bytes runs past the end"},
        {table, 2, "state 0 record offset 0x2 is not a record"},
        {rec0 + kStateSectionOffset[kMixCtl], 0x100000, "mix-control of 16 bytes runs past the end"},
        {mix, 256, "mix-control section count 256 outside 0..255"},
        {mix + kSectionHeadSize, 0x0B000000, "curve kind 11"},
        {mix + kSectionHeadSize + kMixCtlScales, Obj(9, 0, 0), "names map state 9"},
        {mix + kSectionHeadSize + kMixCtlScales, Obj(0, 0, 0) | 0x800, "carries an instance number"},
        {c3d + kSectionHeadSize, MakeId(kClass3DCtl, 0, 0), "3D control has no camera variant"},
        {master + kSectionBlocks, 2, "master section counts 2 output blocks, its records 1"},
        {master + kSectionHeadSize + kMasterOutput, 0, "names no sound object or controller"},
        {rec0 + kStateSectionOffset[kRouting], 0xFFFFFFFF, "master channels without routing lists"},
        {evt + kSectionHeadSize, MakeId(kClassEvtCtl, 0, 0) | (5u << 24), "envelope kind 5"},
    };
    for (const auto& c : cases) {
        // Starts from the good image again for each case, so that faults do not pile up and hide
        // one another.
        std::vector<uint8_t> bad = good;
        SetWord(bad.data(), c.at, c.value);
        char err[256] = {};
        EXPECT_FALSE(Validate(bad.data(), bad.size(), kFile, err, sizeof err)) << c.fault;
        EXPECT_NE(std::string(err).find(c.fault), std::string::npos) << c.fault << " / " << err;
        EXPECT_EQ(std::string(err).rfind(kFile, 0), 0u) << err;
    }
    std::vector<uint8_t> bad = good;
    // Swaps the channel's two inputs. Both ids are valid alone and just their order is refused,
    // which takes two writes and so does not fit the table above.
    SetWord(bad.data(), master + kSectionHeadSize + kMasterInputs, MakeId(kClassChannel, 0, 0));
    SetWord(bad.data(), master + kSectionHeadSize + kMasterInputs + 4, MakeId(kClass3DCtl, 0, 0));
    char err[256] = {};
    EXPECT_FALSE(Validate(bad.data(), bad.size(), kFile, err, sizeof err));
    EXPECT_NE(std::string(err).find("3D input after other inputs"), std::string::npos) << err;
}

TEST(MixMapFormat, ARefusedMapBuildsNothingAndPlayGoesOn) {
    MixMapDesc d = FullMap();
    std::vector<uint8_t> bytes = kltools::WriteMixMap(d);
    SetWord(bytes.data(), kHeaderStateCount, 40);
    CountingAllocator alloc;
    TestMixer mixer;
    Velmoro::IDynamicMixer::MAP_CREATE_PARAMS p;
    p.mNumMapStates = 8;
    p.mAllocator = &alloc;
    mixer.CreateMixer(p);
    Image image(bytes);
    EXPECT_FALSE(mixer.InitMap(image.words.data(), image.bytes, kFile));
    EXPECT_FALSE(mixer.HasMap());
    EXPECT_STREQ(mixer.GetLastError(), "SOUND\\MixMaps\\TEST.mxb @0x4: state count 40 outside 0..8");
    // A frame with no map loaded must still run, and it must connect no links.
    mixer.ProcessMixMap(1.0f / 60.0f);
    EXPECT_TRUE(mixer.connected.empty());
}

TEST(MixMapBuild, AMapWhosePoolsWouldExplodeIsRefused) {
    // References multiply by instances: 255 channels of 255 inputs over 32 x 32 instances.
    MixMapDesc d;
    d.states.resize(2);
    // Each input names an object of state 1, so it expands to 32 references. That makes 255 x 255
    // x 32 x 32 = 66,585,600 in all, and the loader must refuse the total before building the map.
    MixMapDesc::SubCh wide{0, -10000, std::vector<uint32_t>(255, Obj(1, 0, 0))};
    d.states[0].sub.assign(255, wide);
    d.states[1].master.push_back(Master(Obj(1, 0, 0), {}));
    Built b(d, {{0, 40}, {1, 32}}); // 40 is beyond the five-bit instance field: 32 are built
    EXPECT_FALSE(b.ok);
    EXPECT_FALSE(b.mixer.HasMap());
    EXPECT_NE(std::string(b.mixer.GetLastError()).find("TEST.mxb @0x0: the map's elements need"), std::string::npos)
        << b.mixer.GetLastError();
    // The two blocks left are the master and the snapshot mixer from CreateMixer, so the refused
    // load returned whatever it took.
    EXPECT_EQ(b.alloc.live, 2) << "nothing of the map stays allocated";
}

// ---- Build -----------------------------------------------------------------------------

TEST(MixMapBuild, AbsentStatesSectionsAndInstancesAddNothing) {
    MixMapDesc d;
    d.states.resize(3);
    // Gives each state one master channel, so the zero capacity checked below comes from the three
    // ways of switching a state off, not from an empty description.
    for (auto& s : d.states) s.master.push_back(Master(Obj(0, 1, 0), {}));
    d.states[1].master[0].output = Obj(1, 1, 0);
    d.states[2].master[0].output = Obj(2, 1, 0);
    std::vector<uint8_t> bytes = kltools::WriteMixMap(d);
    const size_t table = Word(bytes.data(), kHeaderStateTable);
    SetWord(bytes.data(), table, 0xFFFFFFFF);                      // state 0: no record
    const size_t rec1 = Word(bytes.data(), table + 4);
    // Differs from -1 on purpose: any negative section offset has to count as absent, not just the
    // value the writer emits.
    SetWord(bytes.data(), rec1 + kStateSectionOffset[kMasterCh], 0x80000000); // state 1: a negative section offset
    CountingAllocator alloc;
    TestMixer mixer;
    mixer.counts = {{0, 2}, {1, 2}, {2, 0}}; // state 2: zero live instances
    Velmoro::IDynamicMixer::MAP_CREATE_PARAMS p;
    p.mNumMapStates = 8;
    p.mAllocator = &alloc;
    mixer.CreateMixer(p);
    Image image(bytes);
    ASSERT_TRUE(mixer.InitMap(image.words.data(), image.bytes, kFile)) << mixer.GetLastError();
    ZqfMixMap& map = *mixer.GetMaster()->GetMap();
    EXPECT_EQ(map.GetStateCopies(0), 0);
    // State 1 still has its record and so gets two copies; it is the missing section that leaves
    // them without channels.
    EXPECT_EQ(map.GetStateCopies(1), 2);
    EXPECT_EQ(map.GetCapacity(ZqfMixMap::kPoolMasterChs), 0);
    EXPECT_EQ(map.GetLinkCount(), 0);
    EXPECT_TRUE(mixer.connected.empty());
}

TEST(MixMapBuild, ReferencesExpandAndCurvesShare) {
    MixMapDesc d;
    d.states.resize(3);
    // Two controls on one key and a scale naming state 2's three instances.
    d.states[0].mix.push_back({Obj(0, 1, 2) | (8u << 24), -600, {Obj(2, 0, 1)}});
    d.states[0].mix.push_back({Obj(0, 1, 2) | (8u << 24), 300, {}});
    d.states[0].master.push_back(Master(Obj(0, 1, 0), {MakeId(kClassMixCtl, 0, 0)}));
    d.states[0].master.push_back(Master(Obj(0, 1, 0), {MakeId(kClassMixCtl, 0, 1)}, 0, {MakeRoute(1, 0)}));
    d.states[0].master.push_back(Master(Obj(0, 2, 0), {}));
    d.states[2].master.push_back(Master(Obj(2, 0, 0), {}));
    Built b(d, {{0, 2}, {2, 3}});
    ASSERT_TRUE(b.ok) << b.mixer.GetLastError();
    ZqfMixMap& map = b.Map();
    const auto* s0 = map.GetMixMapProc(0, 0);
    ASSERT_NE(s0, nullptr);
    // One scale in the description becomes three, one for each instance of state 2, and their
    // instance numbers run 0, 1, 2.
    ASSERT_EQ(s0->mix[0].nScales, 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(IdInstance(s0->mix[0].scales[k].id), k);
    const size_t rec0 = b.image.Word(b.image.Word(kHeaderStateTable));
    const size_t mix = rec0 + b.image.Word(rec0 + kStateSectionOffset[kMixCtl]);
    // The description lists one scale, so the 3 in the top byte was written into the image by the
    // load. This is why a map needs a writable image, and a fresh one for each load.
    EXPECT_EQ(b.image.Word(mix + kSectionHeadSize + kMixCtlRange) >> 24, 3u);
    // One curve per key and instance.
    EXPECT_EQ(s0->mix[0].curve, s0->mix[1].curve);
    EXPECT_NE(s0->mix[0].curve, map.GetMixMapProc(0, 1)->mix[0].curve);
    // Two controls in two instances would need four curves; sharing one per key and instance
    // brings that down to two.
    EXPECT_EQ(map.GetCurveCapacity(8), 2);
    // Consecutive channels on one output share its block, which starts enabled and clear.
    EXPECT_EQ(s0->master[0].block, s0->master[1].block);
    EXPECT_NE(s0->master[1].block, s0->master[2].block);
    EXPECT_NE(s0->master[0].block, map.GetMixMapProc(0, 1)->master[0].block);
    for (int w = 0; w < 15; ++w) EXPECT_EQ(s0->master[2].block[w], 0u);
    EXPECT_EQ(s0->master[2].block[15], 1u);
    // Every pool is used to exactly its counted size.
    for (int p = 0; p < ZqfMixMap::kPoolCount; ++p) {
        if (p == ZqfMixMap::kPoolInputBlocks) continue; // one block per linked object that is read: outputs need none
        EXPECT_EQ(map.GetUsed(ZqfMixMap::Pool(p)), map.GetCapacity(ZqfMixMap::Pool(p))) << ZqfMixMap::kPoolNames[p];
    }
    // One connection per new link, each identity once.
    std::set<uint32_t> ids(b.mixer.connected.begin(), b.mixer.connected.end());
    // The set drops duplicates and the vector keeps them, so equal sizes prove that no identity
    // was connected twice.
    EXPECT_EQ(ids.size(), b.mixer.connected.size());
    EXPECT_EQ(int(b.mixer.connected.size()), map.GetLinkCount());
    EXPECT_TRUE(ids.count(Obj(0, 1, 0) | 0x800)) << "instance 1's output object";
    EXPECT_TRUE(ids.count(Obj(2, 0, 0) | 0x1000)) << "state 2's instance 2";
    // The build's blocks are the named pools, all freed with the map.
    const int before = b.alloc.live;
    b.mixer.DestroyMap();
    EXPECT_LT(b.alloc.live, before);
    EXPECT_EQ(b.alloc.live, 2) << "the master and the snapshot mixer";
}

TEST(MixMapBuild, AChannelOnlyObjectIsLinkedWhileThereIsRoom) {
    MixMapDesc d;
    d.states.resize(1);
    // A curve reading a 3D control is counted as an identity but never linked: one spare link.
    d.states[0].mix.push_back({MakeId(kClass3DCtl, 0, 0x10) | (8u << 24), -600, {}});
    d.states[0].master.push_back(Master(Obj(0, 1, 0), {Obj(0, 5, 3), Obj(0, 6, 3)}));
    Built b(d, {{0, 1}});
    ASSERT_TRUE(b.ok);
    ASSERT_NE(b.Link(Obj(0, 5, 0)), nullptr) << "the first channel-only object took the spare link";
    EXPECT_EQ(b.Link(Obj(0, 6, 0)), nullptr) << "no room left for the second";
    b.Link(Obj(0, 5, 0))->SetDMixInput(3, -700);
    b.Frame();
    // Inputs sum to -700 + 0: an input without a link adds nothing and does not silence the
    // channel.
    EXPECT_EQ(b.Map().GetMixMapProc(0, 0)->master[0].level, -700) << "the unlinked input reads 0";
}

// ---- Frame -------------------------------------------------------------------------------

TEST(MixMapFrame, ChannelsMixAndRoute) {
    MixMapDesc d;
    d.states.resize(1);
    auto& s = d.states[0];
    s.mix.push_back({0xC0000000u | (9u << 24), -600, {}}); // dummy input through a rising curve
    s.mix.push_back({Obj(0, 2, 5) | (8u << 24), -600, {}}); // links object 2, whose slots the channels read
    // The bounds are 200 above and -3000 below. The two inputs of 150 sum to 300, so the clamp has
    // something to cut.
    s.sub.push_back({200, -3000, {Obj(0, 2, 0), Obj(0, 2, 1)}});
    s.master.push_back(Master(Obj(0, 1, 0), {Obj(0, 2, 2), Obj(0, 2, 3)}, 0, {MakeRoute(0, 0), MakeRoute(3, -200)}, -100));
    s.master.push_back(Master(Obj(0, 3, 0), {MakeId(kClassChannel, 0, 0) | 0x10000000u}, 1, {MakeRoute(0, 0)}));
    // Follows the pitch channel on the same output, so both write one shared block; their routes
    // use different slots, 0 against 1 and 2, and do not overwrite each other.
    s.master.push_back(Master(Obj(0, 3, 0), {MakeId(kClassChannel, 0, 0) | 0x10000000u}, 2, {MakeRoute(1, 0), MakeRoute(2, -20000)}));
    // The level is 0, so the slots would hold the bare route offsets. They come out as 2400 and
    // -4800, showing that the pitch range is applied per slot after the offset is added.
    s.master.push_back(Master(Obj(0, 4, 0), {Obj(0, 2, 4)}, 1, {MakeRoute(0, 5000), MakeRoute(1, -9000)}));
    Built b(d, {{0, 1}});
    ASSERT_TRUE(b.ok);
    auto* in = b.Link(Obj(0, 2, 0));
    ASSERT_NE(in, nullptr);
    in->SetDMixInput(0, 150);
    in->SetDMixInput(1, 150);
    in->SetDMixInput(2, -300);
    in->SetDMixInput(3, -10000); // a master input at exactly -10000 silences the channel
    b.Frame();
    const auto* si = b.Map().GetMixMapProc(0, 0);
    EXPECT_EQ(*si->mix[0].curve->input, 0) << "the dummy reads 0";
    EXPECT_EQ(si->mix[0].curve->gain, 0);
    EXPECT_EQ(si->sub[0].value, 200) << "clamped to the upper bound";
    // The sum is -100 - 300 - 10000 = -10400, and the level stops at -10000.
    EXPECT_EQ(si->master[0].level, -10000);
    const uint32_t* out1 = b.Link(Obj(0, 1, 0))->GetOutputBlock();
    EXPECT_EQ(Slot(out1, 0), 0);
    in->SetDMixInput(3, -200);
    b.Frame();
    // Base -100 plus inputs -300 and -200 gives -600. Slot 0 converts that directly, and slot 3
    // first adds its route offset of -200, giving -800.
    EXPECT_EQ(si->master[0].level, -600);
    EXPECT_EQ(Slot(out1, 0), ZqfMixShape::GetQ15FromHundredthsdB(-600));
    EXPECT_EQ(Slot(out1, 3), ZqfMixShape::GetQ15FromHundredthsdB(-800));
    // Pitch and cutoff stay in range.
    const uint32_t* out3 = b.Link(Obj(0, 3, 0))->GetOutputBlock();
    EXPECT_EQ(Slot(out3, 0), 200);
    EXPECT_EQ(uint16_t(Slot(out3, 1)), 25000);
    EXPECT_GE(uint16_t(Slot(out3, 2)), 0);
    EXPECT_LT(uint16_t(Slot(out3, 2)), 100);
    in->SetDMixInput(4, 0);
    b.Frame();
    const uint32_t* out4 = b.Link(Obj(0, 4, 0))->GetOutputBlock();
    EXPECT_EQ(Slot(out4, 0), 2400);
    EXPECT_EQ(Slot(out4, 1), -4800);
    // A disabled block: level -10000, only the first routing slot written.
    Velmoro::DMixIO* link1 = b.Link(Obj(0, 1, 0));
    link1->TurnOffMixOutput();
    // Saved before the frame, because a disabled block must keep the old value in the slots after
    // its first route.
    const int slot3 = Slot(out1, 3);
    b.Frame();
    EXPECT_EQ(si->master[0].level, -10000);
    EXPECT_EQ(Slot(out1, 0), -10000) << "the first slot gets the silent pattern";
    EXPECT_EQ(Slot(out1, 3), slot3);
    EXPECT_EQ(link1->GetDMixOutput(3, Velmoro::DMX_VOLUME), slot3);
}

// The envelopes share one trigger, slot 0 of object 2, so a single input drives them together and
// their differences come from the arguments alone. In gain mode an idle envelope reads -10000.
MixMapDesc::EvtCtl Envelope(int kind, int attack, int sustain, int release, bool hold = false, bool retrigger = false) {
    MixMapDesc::EvtCtl e;
    e.kind = kind;
    e.gainMode = true;
    e.hold = hold;
    e.retrigger = retrigger;
    e.trigger = Obj(0, 2, 0);
    e.attack = attack;
    e.sustain = sustain;
    e.release = release;
    e.attackKind = 9;
    e.releaseKind = 0;
    return e;
}

TEST(MixMapFrame, Envelopes) {
    MixMapDesc d;
    d.states.resize(1);
    d.states[0].evt.push_back(Envelope(kEnvAR, 0, 0, 6));
    d.states[0].evt.push_back(Envelope(kEnvASR, 6, 0, 6, true));
    d.states[0].evt.push_back(Envelope(kEnvAR, 1, 0, 6, false, true));
    d.states[0].master.push_back(Master(Obj(0, 1, 0), {MakeId(kClassEvtCtl, 0, 0)}));
    Built b(d, {{0, 1}});
    ASSERT_TRUE(b.ok);
    auto* trig = b.Link(Obj(0, 2, 0));
    ASSERT_NE(trig, nullptr);
    const auto* si = b.Map().GetMixMapProc(0, 0);
    // Phases as the checks below use them: 0 idle, 1 attack, 3 sustain, 4 release. The references
    // stay usable across frames because evaluation updates these records in place.
    const auto& ar = si->evt[0];
    const auto& asr = si->evt[1];
    const auto& re = si->evt[2];
    b.Frame(0.01f);
    EXPECT_EQ(ar.level, -10000) << "idle in gain mode";
    EXPECT_EQ(asr.level, -10000);
    trig->SetDMixInput(0, 1);
    b.Frame(0.02f); // past the one-unit attack
    EXPECT_EQ(ar.value, 32767) << "attack 0 reaches full at once";
    EXPECT_EQ(ar.phase, 4);
    trig->SetDMixInput(0, 0);
    b.Frame(0.05f);
    EXPECT_LT(ar.value, 32767);
    EXPECT_GT(ar.value, 0);
    EXPECT_EQ(re.phase, 4) << "its one-unit attack is over too";
    // Taken before the trigger rises again, to prove that the new attack starts at the current
    // value and does not drop to 0 first.
    const int released = re.value;
    EXPECT_GT(released, 0);
    trig->SetDMixInput(0, 1); // retrigger during release climbs from where it is
    // A very short frame, so the envelope is caught in its attack before it can finish.
    b.Frame(0.001f);
    EXPECT_EQ(re.phase, 1);
    EXPECT_GE(re.value, released);
    b.Frame(0.2f);
    EXPECT_EQ(re.phase, 4) << "a held retrigger at the attack's end releases instead of bouncing";
    // This envelope has retrigger off, so the second rise during its release was ignored and it
    // ran on to idle.
    EXPECT_EQ(ar.phase, 0) << "released after TR";
    // ASR with hold: full while held, released on the first zero.
    for (int i = 0; i < 30; ++i) b.Frame(0.02f);
    EXPECT_EQ(asr.phase, 3);
    EXPECT_EQ(asr.value, 32767);
    trig->SetDMixInput(0, 0);
    b.Frame(0.001f);
    EXPECT_EQ(asr.phase, 4);
    for (int i = 0; i < 10; ++i) b.Frame(0.02f);
    EXPECT_EQ(asr.phase, 0);
}

TEST(MixMapFrame, PositionalControls) {
    MixMapDesc d;
    d.states.resize(1);
    // The two variants differ in far distance, 100 against 50, so the same position gives a
    // different gain and shows which variant was used.
    MixMapDesc::Variant cam0, cam2;
    for (int k = 0; k < 4; ++k) {
        cam0.farD[k] = 100;
        cam2.farD[k] = 50;
    }
    cam2.camera = 2;
    d.states[0].ctl3D.push_back({0, {cam0, cam2}});
    d.states[0].master.push_back(Master(Obj(0, 1, 0), {MakeId(kClass3DCtl, 0, 0)}, 0, {MakeRoute(0, 0), MakeRoute(1, 0, 0, true)}));
    Built b(d, {{0, 1}});
    ASSERT_TRUE(b.ok);
    Velmoro::DMixIO* ctl = b.Link(Ctl(0, 0, 0));
    ASSERT_NE(ctl, nullptr);
    auto& c = b.Map().GetMixMapProc(0, 0)->c3d[0];
    b.Frame();
    // Bit 0 of slot 15 is the control's on switch; while it is clear the control stays silent
    // whatever its distance.
    EXPECT_EQ(c.level, -10000) << "slot 15 bit 0 clear";
    EXPECT_EQ(c.gain, 0);
    EXPECT_EQ(c.pitch, 0);
    ctl->SetDMixInput(15, 1);
    // Distances are given in hundredths of a unit. With a far distance of 100 this is 0.25 of the
    // range, and with 50 it is 0.5, which is where pair25 and pair50 come from.
    ctl->SetDMixInput(1, 2500); // 25 units
    // The gain calculation sees the angle as 123, without the 0x4000, while the routed slot passes
    // the full value through.
    ctl->SetDMixInput(3, 0x4000 + 123);
    b.Frame();
    const int pair25[2] = {int(32767.0f * 0.25f), int(32767.0f * 0.25f)};
    EXPECT_EQ(c.gain, ZqfMixShape::GetAzimShapeOutput(eMIX_LIN_FALL, eMIX_LIN_FALL, pair25, 123));
    const uint32_t* out = b.Link(Obj(0, 1, 0))->GetOutputBlock();
    EXPECT_EQ(Slot(out, 1), 0x4000 + 123) << "bit 31 routes the azimuth";
    EXPECT_EQ(Slot(out, 0), ZqfMixShape::GetQ15FromHundredthsdB(c.level));
    b.mixer.SetCameraState(2);
    b.Frame();
    const int pair50[2] = {int(32767.0f * 0.5f), int(32767.0f * 0.5f)};
    EXPECT_EQ(c.gain, ZqfMixShape::GetAzimShapeOutput(eMIX_LIN_FALL, eMIX_LIN_FALL, pair50, 123)) << "camera 2's variant";
    b.mixer.SetCameraState(5);
    b.Frame();
    // Camera 5 has no variant of its own, so the gain must return to the camera 0 figure and not
    // stay at camera 2's.
    EXPECT_EQ(c.gain, ZqfMixShape::GetAzimShapeOutput(eMIX_LIN_FALL, eMIX_LIN_FALL, pair25, 123)) << "no variant for camera 5: state 0's";
}

// ---- The face --------------------------------------------------------------------------------

TEST(DynamicMixer, LinkReadingsAndTeardown) {
    uint32_t out[16] = {};
    // The upper half of word 0 is slot 1, and the low half of word 1 is slot 2. A volume reading
    // of 0x8123 drops the top bit and gives 0x0123; a plain reading returns the 16 bits unsigned.
    out[0] = uint32_t(uint16_t(-1200)) << 16;
    out[1] = 0x00008123;
    Velmoro::DMixIO io(1);
    // Read before the block is attached, since a link without a block must answer 0.
    EXPECT_EQ(io.GetDMixOutput(1, Velmoro::DMX_PITCH), 0) << "no block";
    io.SetDMixOutputPtr(out);
    EXPECT_EQ(io.GetDMixOutput(1, Velmoro::DMX_PITCH), 2048);
    EXPECT_EQ(io.GetDMixOutput(1, Velmoro::DMX_PRESET_TYPE(5)), 0);
    EXPECT_EQ(io.GetDMixOutput(2, Velmoro::DMX_VOLUME), 0x0123);
    EXPECT_EQ(io.GetDMixOutput(2, Velmoro::DMX_PLAIN), 0x8123);
    int in[16] = {};
    Velmoro::DMix3DIO io3;
    io3.SetDMixInputPtr(in);
    io3.SetDMixInput(0, 12.345f);
    io3.SetDMixInput(2, 12.9f);
    // Slot 0 is scaled by 100 and cut to an integer, so 12.345 becomes 1234. Slot 2 is cut without
    // scaling, so 12.9 becomes 12.
    EXPECT_EQ(in[0], 1234);
    EXPECT_EQ(in[2], 12);

    Built b(FullMap(), {{0, 1}, {2, 1}});
    ASSERT_TRUE(b.ok);
    // The frame allocates nothing: the allocator sees no request over 600 frames.
    const size_t requests = b.alloc.names.size();
    for (int i = 0; i < 600; ++i) b.Frame();
    EXPECT_EQ(b.alloc.names.size(), requests);
    EXPECT_EQ(b.Map().GetFrames(), 600);
    // The block addresses must be collected now, because after DestroyMap there is no map left to
    // ask for its links.
    std::vector<uint32_t*> blocks;
    for (int i = 0; i < b.Map().GetLinkCount(); ++i)
        if (b.Map().GetLink(i)->GetOutputBlock()) blocks.push_back(b.Map().GetLink(i)->GetOutputBlock());
    ASSERT_FALSE(blocks.empty());
    // Output blocks belong to the map's pools: freed blocks are kept poisoned,
    // and frames after the teardown must leave every byte of them as it is.
    b.alloc.hold = true;
    b.mixer.DestroyMap();
    EXPECT_FALSE(b.mixer.HasMap());
    EXPECT_EQ(b.mixer.GetMaster()->GetMap(), nullptr);
    size_t poolBytes = 0;
    for (const auto& [p, n] : b.alloc.held) poolBytes += n;
    // Without held bytes HeldUntouched() would pass while checking nothing.
    ASSERT_GT(poolBytes, 0u);
    // A block is 16 words, or 64 bytes, and must fit completely within one freed allocation, so
    // both its start and its end are compared.
    for (uint32_t* block : blocks) {
        bool inside = false;
        for (const auto& [p, n] : b.alloc.held)
            inside |= reinterpret_cast<unsigned char*>(block) >= static_cast<unsigned char*>(p) &&
                      reinterpret_cast<unsigned char*>(block + 16) <= static_cast<unsigned char*>(p) + n;
        EXPECT_TRUE(inside) << "every output block lies in a freed pool";
    }
    for (int i = 0; i < 5; ++i) b.Frame();
    EXPECT_TRUE(b.alloc.HeldUntouched()) << "a frame after DestroyMap wrote into the freed map";
    // The same mixer builds the next map, and evaluates it again.
    b.alloc.hold = false;
    Image next(kltools::WriteMixMap(FullMap()));
    ASSERT_TRUE(b.mixer.InitMap(next.words.data(), next.bytes, kFile));
    b.Frame();
    // The count restarts at 1, so the frame total belongs to the map and not to the mixer.
    EXPECT_EQ(b.Map().GetFrames(), 1);
    // The local next is destroyed before b, so the map is taken down here, while its image still
    // exists.
    b.mixer.DestroyMap();
}

} // namespace
