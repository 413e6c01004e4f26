// Mix-map images (.mxb) from a description: the sample disc's maps and the
// mixer's test fixtures. Fields go through audio/mixer/mixmap_format.h.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

struct MixMapDesc {
    struct MixCtl {
        uint32_t key = 0; // input id with the curve kind in bits 24-27
        int range = 0;    // hundredths of a dB: < 0 depth, >= 0 boost
        std::vector<uint32_t> scales;
    };
    struct Variant {
        int camera = 0, distanceSel = 0, azimuthSel = 0, soundSpeed = 0;
        int kinds[4] = {8, 8, 8, 8};      // by direction: azimuth 0, 1/4, 1/2, 3/4
        int nearD[4] = {}, farD[4] = {}; // in input units / 100
    };
    struct Ctl3D {
        int element = 0;
        std::vector<Variant> variants;
    };
    struct SubCh {
        int upper = 0, lower = -10000;
        std::vector<uint32_t> inputs;
    };
    struct MasterCh {
        int base = 0;
        uint32_t output = 0; // class 2 or 3 id
        std::vector<uint32_t> inputs; // 3D inputs first
        int kind = 0;                 // 0/4 volume, 1 pitch, 2 cutoff, 3 plain
        std::vector<uint32_t> routes; // MixMapFormat::MakeRoute
    };
    struct EvtCtl {
        int kind = 0; // 0 AR, 1 ASR, 2 none, 3 ADSR, 4 LFO
        bool hold = false, gainMode = false, retrigger = false;
        int range = 0;
        uint32_t trigger = 0;
        int attack = 0, attackKind = 8, decay = 0, decayKind = 8, sustain = 0, release = 0, releaseKind = 8, sustainLevel = 0;
        std::vector<uint32_t> scales;
    };
    struct State {
        bool present = true;
        std::vector<MixCtl> mix;
        std::vector<Ctl3D> ctl3D;
        std::vector<SubCh> sub;
        std::vector<MasterCh> master;
        std::vector<EvtCtl> evt;
    };
    uint32_t mapNumber = 0;
    std::vector<State> states;
};

// The big-endian image; sections without records are written absent (-1).
std::vector<uint8_t> WriteMixMap(const MixMapDesc& desc);

// A small text description, one element per line ('#' starts a comment):
//   map <number>
//   state <index>                       (following lines belong to it)
//   master <output-id> <base> <kind> <slot>:<offset>[,...] [input-id ...]
//   sub <upper> <lower> <input-id> ...
//   mix <key> <range> [scale-id ...]
// Ids are hexadecimal (0x...). Returns false with `error` "line N: fault".
bool CompileMixMap(const std::string& text, MixMapDesc& desc, std::string& error);

} // namespace kltools

namespace kltools {
// The sample disc's two maps (one player, two players) under SOUND\MixMaps\.
std::vector<uint8_t> BuildSampleMixMap(int map);
bool WriteSampleMixMaps(const std::string& root);
// A map with every element kind, envelope kind and routing form (a fuzz seed).
std::vector<uint8_t> BuildEveryElementMixMap();
} // namespace kltools
