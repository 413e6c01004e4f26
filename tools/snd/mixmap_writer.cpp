// Writes mix-map images through the runtime's format accessors, so the
// mixer's reader and this writer cannot disagree on a field.
#include "tools/snd/mixmap_writer.h"

#include "audio/mixer/mixmap_format.h"

#include "tools/common/byte_writer.h"

#include <sstream>

namespace kltools {

namespace {

// Builds mix-map images from a MixMapDesc, which is either parsed from text by CompileMixMap or
// filled in directly. WriteMixMap appends 32-bit words to one growing buffer. Offsets not yet
// known are written as placeholders and patched by position once their target is reached, so the
// order of writes is the layout of the file. BuildSampleMixMap chains the parser and the writer
// over the embedded text, and WriteSampleMixMaps stores the result under two names.
// BuildEveryElementMixMap skips the text, which has no keywords for 3D controllers or envelopes.
struct Out {
    std::vector<uint8_t> bytes;
    size_t Put(uint32_t w) {
        const size_t at = bytes.size();
        bytes.resize(at + 4);
        MixMapFormat::SetWord(bytes.data(), at, w);
        return at;
    }
    void Set(size_t at, uint32_t w) { MixMapFormat::SetWord(bytes.data(), at, w); }
    size_t Here() const { return bytes.size(); }
};

// The range is kept as 16-bit two's complement below a four-bit scale count: -600 with two scales
// gives 0x0002FDA8. A record can therefore state at most 15 scales.
uint32_t RangeWord(int range, size_t scales) { return (uint32_t(range) & 0xFFFF) | (uint32_t(scales & 15) << 16); }

// A section starts with four words: the record count, the block count (used by the master section
// alone) and two zeros.
size_t Head(Out& o, size_t count, uint32_t blocks = 0) {
    const size_t at = o.Put(uint32_t(count));
    o.Put(blocks);
    o.Put(0);
    o.Put(0);
    return at;
}

} // namespace

// State offsets in the table count from the start of the image, but section offsets count from the
// start of their state's record. Nothing is range-checked here: fields are masked to their width,
// so callers must pass values that fit.
std::vector<uint8_t> WriteMixMap(const MixMapDesc& d) {
    Out o;
    o.Put(d.mapNumber);
    o.Put(uint32_t(d.states.size()));
    o.Put(uint32_t(MixMapFormat::kHeaderSize));
    const size_t table = o.Here();
    // The table is filled with -1 first, since the records it points at come later and vary in
    // length. Absent states simply keep that value.
    for (size_t s = 0; s < d.states.size(); ++s) o.Put(0xFFFFFFFFu);
    for (size_t s = 0; s < d.states.size(); ++s) {
        const MixMapDesc::State& st = d.states[s];
        // An absent state takes no record but keeps its table slot, so later states stay at their
        // own index.
        if (!st.present) continue;
        const size_t rec = o.Here();
        o.Set(table + 4 * s, uint32_t(rec));
        // The state record is a zero word and six section offsets, all -1 until mark() patches the
        // ones that have records.
        for (int k = 0; k < 7; ++k) o.Put(k == 0 ? 0 : 0xFFFFFFFFu);
        // Must run before the section's first word is written, because it takes the current end of
        // the buffer as the section's start.
        auto mark = [&](int section) { o.Set(rec + MixMapFormat::kStateSectionOffset[section], uint32_t(o.Here() - rec)); };
        const int si = int(s);
        if (!st.mix.empty()) {
            mark(MixMapFormat::kMixCtl);
            Head(o, st.mix.size());
            for (const auto& m : st.mix) {
                o.Put(m.key);
                o.Put(RangeWord(m.range, m.scales.size()));
                for (uint32_t id : m.scales) o.Put(id);
            }
        }
        if (!st.ctl3D.empty()) {
            mark(MixMapFormat::k3DCtl);
            Head(o, st.ctl3D.size());
            for (const auto& c : st.ctl3D) {
                // The variant count shares the id word in bits 24-27. The element number comes
                // from the description here, whereas envelopes are numbered by their place in the
                // list.
                o.Put(MixMapFormat::MakeId(MixMapFormat::kClass3DCtl, si, c.element) | (uint32_t(c.variants.size() & 15) << 24));
                for (const auto& v : c.variants) {
                    o.Put((uint32_t(v.camera & 15) << 24) | (uint32_t(v.distanceSel & 15) << 12) | (uint32_t(v.azimuthSel & 15) << 8));
                    // The speed fills the low half, and the four direction kinds go into the bit
                    // positions the format header gives for each direction.
                    uint32_t w4 = uint32_t(v.soundSpeed) & 0xFFFF;
                    for (int dir = 0; dir < 4; ++dir) w4 |= uint32_t(v.kinds[dir] & 15) << MixMapFormat::kDirectionKindShift[dir];
                    o.Put(w4);
                    // Near and far distances share a word, 15 bits each: near 5 and far 50 give
                    // 0x00320005.
                    for (int dir = 0; dir < 4; ++dir) o.Put((uint32_t(v.nearD[dir]) & 0x7FFF) | ((uint32_t(v.farD[dir]) & 0x7FFF) << 16));
                }
            }
        }
        if (!st.sub.empty()) {
            mark(MixMapFormat::kSubCh);
            Head(o, st.sub.size());
            for (const auto& c : st.sub) {
                o.Put(0x10000000u | (uint32_t(c.inputs.size() & 0xFF) << 16) | (uint32_t(si) << 8));
                // The lower bound is stored as 16-bit two's complement, so the default -10000
                // becomes 0xD8F0, while the upper bound keeps only 15 bits.
                o.Put((uint32_t(c.upper & 0x7FFF) << 16) | (uint32_t(c.lower + 65536) & 0xFFFF));
                for (uint32_t id : c.inputs) o.Put(id);
            }
        }
        if (!st.master.empty()) {
            mark(MixMapFormat::kMasterCh);
            uint32_t blocks = 0, prev = 0;
            for (size_t e = 0; e < st.master.size(); ++e) {
                // A block is a run of neighbouring channels with the same output. The sample's
                // state 1 has two channels on 0x40010000 and counts one block; the same output met
                // again after another would count anew. The test for e == 0 lets a first output of
                // 0 open a block too.
                if (e == 0 || st.master[e].output != prev) ++blocks;
                prev = st.master[e].output;
            }
            Head(o, st.master.size(), blocks);
            for (const auto& c : st.master) {
                o.Put((uint32_t(c.inputs.size() & 0xFF) << 16) | (uint32_t(si) << 8));
                o.Put(uint32_t(c.base & 0xFFFF) << 16);
                o.Put(c.output);
                for (uint32_t id : c.inputs) o.Put(id);
            }
            // Routing is a second pass over the same channels, in the same order and without a
            // section head. A reader has to pair it with the master records by position, so both
            // loops must walk the list alike.
            mark(MixMapFormat::kRouting);
            for (const auto& c : st.master) {
                o.Put((uint32_t(c.routes.size() & 0xFF)) | (uint32_t(c.kind & 15) << 24));
                for (uint32_t w : c.routes) o.Put(w);
            }
        }
        if (!st.evt.empty()) {
            mark(MixMapFormat::kEvtCtl);
            Head(o, st.evt.size());
            for (size_t e = 0; e < st.evt.size(); ++e) {
                const auto& v = st.evt[e];
                o.Put(MixMapFormat::MakeId(MixMapFormat::kClassEvtCtl, si, int(e)) | (uint32_t(v.kind & 15) << 24) | (v.hold ? MixMapFormat::kEvtHold : 0) |
                      (v.gainMode ? MixMapFormat::kEvtGainMode : 0) | (v.retrigger ? MixMapFormat::kEvtRetrigger : 0));
                o.Put(RangeWord(v.range, v.scales.size()));
                o.Put(v.trigger);
                o.Put((uint32_t(v.attack) & 0xFFF) | (uint32_t(v.attackKind & 15) << 12));
                // This word depends on the envelope kind. With decay 2, decay kind 8 and sustain
                // 4, an ADSR envelope writes 0x00048002; the other kinds write just the sustain,
                // 0x00000004, and their decay is dropped.
                if (v.kind == MixMapFormat::kEnvADSR)
                    o.Put((uint32_t(v.decay) & 0xFFF) | (uint32_t(v.decayKind & 15) << 12) | ((uint32_t(v.sustain) & 0xFFF) << 16));
                else
                    o.Put(uint32_t(v.sustain) & 0xFFF);
                // Only ADSR has a sustain level, in the upper half: level 16000 with release 5 and
                // release kind 8 gives 0x3E808005.
                o.Put((uint32_t(v.release) & 0xFFF) | (uint32_t(v.releaseKind & 15) << 12) |
                      (v.kind == MixMapFormat::kEnvADSR ? uint32_t(v.sustainLevel & 0xFFFF) << 16 : 0));
                for (uint32_t id : v.scales) o.Put(id);
            }
        }
    }
    return o.bytes;
}

// Elements are added to whatever desc already holds. On failure, error names the line and desc
// keeps what was read before it; on success error is left untouched.
bool CompileMixMap(const std::string& text, MixMapDesc& desc, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    // Points into desc.states, which a state line may reallocate. That branch sets the pointer
    // again straight after the resize, so it must stay the only place that grows the vector.
    MixMapDesc::State* st = nullptr;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    // Base 0 accepts decimal, 0x hexadecimal and, after a leading zero, octal. The length test
    // rejects trailing characters such as "12x"; empty or out-of-range text makes stol throw,
    // which also counts as no number.
    auto num = [](const std::string& s, long& v) {
        try {
            size_t used = 0;
            v = std::stol(s, &used, 0);
            return used == s.size();
        } catch (...) {
            return false;
        }
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (auto h = line.find('#'); h != std::string::npos) line.resize(h);
        std::istringstream ws(line);
        std::vector<std::string> w;
        for (std::string t; ws >> t;) w.push_back(t);
        if (w.empty()) continue;
        std::vector<long> v(w.size(), 0);
        // Numbers are parsed before the keyword is looked at, so v[i] matches w[i] in every branch
        // below. Word 4 of a master line is exempt, being a slot:offset list that the master
        // branch splits itself.
        for (size_t i = 1; i < w.size(); ++i)
            if (w[0] != "master" || i != 4)
                if (!num(w[i], v[i])) return fail("'" + w[i] + "' is not a number");
        if (w[0] == "map" && w.size() == 2) {
            desc.mapNumber = uint32_t(v[1]);
        } else if (w[0] == "state" && w.size() == 2) {
            if (v[1] < 0 || v[1] >= MixMapFormat::kMaxStates) return fail("state outside 0..7");
            // States skipped over are filled in as absent, since a default State would be present.
            // If "state 3" comes first, the vector gets four entries, of which 0 to 2 stay absent.
            if (desc.states.size() <= size_t(v[1])) desc.states.resize(size_t(v[1]) + 1, MixMapDesc::State{false, {}, {}, {}, {}, {}});
            // Naming a state a second time reopens it, and further elements are appended to its
            // lists.
            st = &desc.states[size_t(v[1])];
            st->present = true;
        } else if (!st) {
            return fail("element before any state");
        } else if (w[0] == "master" && w.size() >= 5) {
            MixMapDesc::MasterCh m;
            m.output = uint32_t(v[1]);
            m.base = int(v[2]);
            m.kind = int(v[3]);
            std::istringstream rs(w[4]);
            // "2:0,3:-600" becomes two routes, slot 2 at offset 0 and slot 3 at -600. An empty
            // item between two commas has no colon and fails the line.
            for (std::string r; std::getline(rs, r, ',');) {
                const auto colon = r.find(':');
                long slot, off;
                if (colon == std::string::npos || !num(r.substr(0, colon), slot) || !num(r.substr(colon + 1), off))
                    return fail("routing '" + r + "' is not slot:offset");
                m.routes.push_back(MixMapFormat::MakeRoute(int(slot), int(off)));
            }
            for (size_t i = 5; i < w.size(); ++i) m.inputs.push_back(uint32_t(v[i]));
            st->master.push_back(m);
        } else if (w[0] == "sub" && w.size() >= 3) {
            MixMapDesc::SubCh c;
            c.upper = int(v[1]);
            c.lower = int(v[2]);
            for (size_t i = 3; i < w.size(); ++i) c.inputs.push_back(uint32_t(v[i]));
            st->sub.push_back(c);
        } else if (w[0] == "mix" && w.size() >= 3) {
            MixMapDesc::MixCtl c;
            c.key = uint32_t(v[1]);
            c.range = int(v[2]);
            for (size_t i = 3; i < w.size(); ++i) c.scales.push_back(uint32_t(v[i]));
            st->mix.push_back(c);
        } else {
            // A known keyword with too few words also ends up here, such as a mix line without its
            // range.
            return fail("unknown or short line '" + w[0] + "'");
        }
    }
    return true;
}

} // namespace kltools

namespace kltools {

namespace {

// The main state's master-volume controller (0) turns the user's volume
// options into attenuations (0 full, 32767 silent) and the game-state
// controller (1) the control states' sound groups: falling curves make them
// levels, which every main-state sound's channel and the cars' engines add up.
// Sound group 11 is the post-race screen's alone: the results page holds the
// world, every car's audio state at its last speed and revs, so the cars'
// engines (which would sing on at the revs the page froze) and the player
// car's running noises (the wind, the body noise, the tyres' rolls and
// squeals) and a pass held half-way (its drive-by's woosh) fall silent under
// it; the announcer and the rest of the mix go on.
// The music state's object hears the music volumes; the other managers' states
// are present, their objects' channels coming with them.
constexpr const char* kSampleMixMap = R"(
state 0
mix 0x68000004 -10000             # 0: car volume, controller 0 input 4
mix 0x68000003 -10000             # 1: sound-effects volume, input 3
mix 0x68000006 -10000             # 2: paused, input 6
mix 0x68000010 -600               # 3: game state, controller 1 input 0 (sound group 0)
mix 0x68000002 -10000             # 4: speech volume, input 2
mix 0x68000000 -10000             # 5: front-end music volume, input 0
mix 0x68000001 -10000             # 6: in-game music volume, input 1
mix 0x6800001B -10000             # 7: the post-race screen, controller 1 input 11 (sound group 11)
master 0x40000000 0 0 0:0,1:0,14:0 0x00000004 0x00000003   # speech: its playing level, the announcer's and the others'
master 0x40000030 0 0 0:0,2:0,3:0,4:0 0x00000001 0x00000003   # common sounds: the camera's and the three effects
master 0x40000040 0 0 0:0 0x00000001              # the cut-scene stream
master 0x40000060 0 0 0:0,1:0,2:0 0x00000001      # front-end HUD: the common and the front-end menu players' levels
state 1
master 0x40010000 0 0 0:0,2:0,4:0 0x00000005   # the music's levels in the front end's states, under its music volume
master 0x40010000 0 0 1:0,5:0 0x00000006       # and in game (songs and stingers, the score), under the in-game one
state 2
master 0x40020020 0 0 0:0,2:0,3:0 0x00000000 0x00000002 0x00000007   # the player car's engine: car volume, pause, the results page
master 0x400200E0 0 0 1:0 0x00000001 0x00000002            # its pre-collision woosh: effects volume, pause
master 0x40020070 0 0 4:0,5:0 0x00000001 0x00000002 0x00000007   # its skids' forward layer, front and rear wheels
master 0x40020070 0 1 20:0,21:50,22:100,23:150             # each wheel's squeal half a semitone above the one before
master 0x40020080 -600 0 2:0,3:-600,6:0,7:-600 0x00000001 0x00000002 0x00000007   # its rolling tyres and rumble strips, the right side 6 dB down
master 0x40020100 0 0 2:0,3:0 0x00000001 0x00000002        # its gear changes up and down
master 0x40020120 -1200 0 2:0,3:-600 0x00000001 0x00000002 0x00000007   # its body noise 12 dB down, the right side 6 dB further
master 0x40020090 0 0 0:-1200 0x00000001 0x00000002 0x00000007   # its wind noise's plain wind 12 dB down, under the engine at speed (no slipstream, buffet, damage or rumble layers)
master 0x40020040 0 0 1:-1200,2:-1200 0x00000001 0x00000002   # its nitrous hiss and purge, 12 dB under the engine
master 0x40020030 0 0 1:-1200,2:-1200 0x00000001 0x00000002   # its blower and blow-off valve, 12 dB under the engine
master 0x40020110 0 0 1:-1200,3:-1200 0x00000001 0x00000002   # its damaged engine and failing radiator, 12 dB under it
state 3
master 0x40030010 0 0 0:0,2:0,3:0 0x00000000 0x00000002 0x00000007   # each heard AI car's engine, quiet under the results page too
state 4
state 5
state 6
master 0x40060000 0 0 3:0,4:0,5:0,6:0,7:0,8:0,10:0,11:0,12:0 0x00000001 0x00000002   # each collision's impact or scrape
state 7
master 0x40070000 0 0 1:0,2:0,3:0,4:0,5:0,6:0,7:0,8:0,9:0,10:0,15:-1200 0x00000001 0x00000002 0x00000007   # each drive-by's woosh, and its send to the reverb 12 dB down (a pile of cones' wooshes and their echoes stays under full scale)
)";

} // namespace

// Both maps have the same states and differ in the map number alone. A compile error yields an
// empty vector and its text is dropped.
std::vector<uint8_t> BuildSampleMixMap(int map) {
    MixMapDesc desc;
    std::string error;
    if (!CompileMixMap(kSampleMixMap, desc, error)) return {};
    desc.mapNumber = uint32_t(map);
    return WriteMixMap(desc);
}

bool WriteSampleMixMaps(const std::string& root) {
    const char* names[2] = {"MAPOUTPUTCIRCUIT.mxb", "MAPOUTPUTTWOCIRC.mxb"};
    for (int map = 0; map < 2; ++map) {
        const std::vector<uint8_t> bytes = BuildSampleMixMap(map);
        // The empty test keeps a failed build from being written as an empty file. The loop stops
        // at the first failure, so the first map may already be on disk when this returns false.
        if (bytes.empty() || !WriteFileBytes(root + "/SOUND/MixMaps/" + names[map], bytes)) return false;
    }
    return true;
}

// Three states cover the table's cases: state 0 holds all the element kinds, state 1 is absent,
// and state 2 refers back to state 0.
std::vector<uint8_t> BuildEveryElementMixMap() {
    MixMapDesc d;
    d.states.resize(3);
    auto obj = [](int state, int object, int slot) { return MixMapFormat::MakeObjectId(MixMapFormat::kClassSfxObj, state, object, slot); };
    auto& s0 = d.states[0];
    // The same input appears twice with curve kind 2 in bits 24-27: once as a depth with two
    // scales, then as a boost with none.
    s0.mix.push_back({obj(0, 1, 2) | (2u << 24), -600, {obj(0, 1, 3), obj(2, 0, 1)}});
    s0.mix.push_back({obj(0, 1, 2) | (2u << 24), 300, {}});
    MixMapDesc::Variant v0, v1;
    for (int k = 0; k < 4; ++k) {
        v0.farD[k] = 100 + 10 * k;
        v1.nearD[k] = 5;
        v1.farD[k] = 50;
        v0.kinds[k] = k;
    }
    v0.soundSpeed = 340;
    v1.camera = 2;
    v1.distanceSel = 1;
    v1.azimuthSel = 1;
    s0.ctl3D.push_back({0, {v0, v1}});
    s0.sub.push_back({0, -5000, {MixMapFormat::MakeId(MixMapFormat::kClassMixCtl, 0, 0), MixMapFormat::MakeId(MixMapFormat::kClassEvtCtl, 0, 1)}});
    MixMapDesc::MasterCh m;
    m.output = obj(0, 1, 0);
    // The 3D input comes first, as the description requires. The added 0x10000000 is the bit
    // WriteMixMap sets in sub-channel records, so this id names sub channel 0 and not master
    // channel 0.
    m.inputs = {MixMapFormat::MakeId(MixMapFormat::kClass3DCtl, 0, 0), MixMapFormat::MakeId(MixMapFormat::kClassChannel, 0, 0) | 0x10000000u, MixMapFormat::MakeId(MixMapFormat::kClassMixCtl, 0, 1)};
    m.routes = {MixMapFormat::MakeRoute(0, 0), MixMapFormat::MakeRoute(1, 0, 0, true), MixMapFormat::MakeRoute(2, -300, 0)};
    s0.master.push_back(m);
    // m is reused, so these channels keep the first one's output, and all four form a single
    // block. Their routes go to slots 4, 5 and 6.
    for (int kind = 1; kind <= 3; ++kind) {
        m.kind = kind;
        m.inputs = {MixMapFormat::MakeId(MixMapFormat::kClassEvtCtl, 0, 0)};
        m.routes = {MixMapFormat::MakeRoute(kind + 3, 100)};
        s0.master.push_back(m);
    }
    // Kind 2 is left out because the description lists it as no envelope. Hold, gain mode,
    // retrigger and the sign of the range vary with the kind, so each flag is seen both set and
    // clear.
    for (int kind : {0, 1, 3, 4}) {
        MixMapDesc::EvtCtl e;
        e.kind = kind;
        e.hold = kind != 0;
        e.retrigger = kind == 0;
        e.gainMode = kind == 1;
        e.range = kind == 3 ? 600 : -1200;
        e.trigger = obj(0, 2, 0);
        e.attack = 3;
        e.decay = 2;
        e.sustain = 4;
        e.release = 5;
        e.sustainLevel = 16000;
        e.scales = {obj(0, 2, 1)};
        s0.evt.push_back(e);
    }
    d.states[1].present = false;
    MixMapDesc::MasterCh m2;
    m2.output = MixMapFormat::MakeObjectId(MixMapFormat::kClassSfxCtl, 2, 0, 0);
    // The second input is master channel 0 of state 0, which makes this a reference across states.
    m2.inputs = {obj(2, 0, 0), MixMapFormat::MakeId(MixMapFormat::kClassChannel, 0, 0)};
    m2.kind = 1;
    m2.routes = {MixMapFormat::MakeRoute(0, 0)};
    d.states[2].master.push_back(m2);
    return WriteMixMap(d);
}

} // namespace kltools
