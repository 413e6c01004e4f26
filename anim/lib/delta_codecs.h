// The quantised delta codecs: rotations (DeltaQ, DeltaQFast, DeltaSingleQ) and
// float channels (DeltaF3, DeltaF1) stored as bins of a physical key and small
// per-frame deltas. Each object keeps its running sum so that playing forward
// costs one frame of deltas; its working buffers come from the anim pool.
#pragma once
#include "anim/lib/fn_anim.h"

namespace UqGL4Anim {

class FnDeltaQ : public FnAnimMemoryMap {
public:
    FnDeltaQ() : FnAnimMemoryMap(AnimTypeId::DeltaQ) {}
};
class FnDeltaQFast : public FnAnimMemoryMap {
public:
    FnDeltaQFast() : FnAnimMemoryMap(AnimTypeId::DeltaQFast) {}
};
class FnDeltaSingleQ : public FnAnimMemoryMap {
public:
    FnDeltaSingleQ() : FnAnimMemoryMap(AnimTypeId::DeltaSingleQ) {}
};
class FnDeltaF3 : public FnAnimMemoryMap {
public:
    FnDeltaF3() : FnAnimMemoryMap(AnimTypeId::DeltaF3) {}
};
class FnDeltaF1 : public FnAnimMemoryMap {
public:
    FnDeltaF1() : FnAnimMemoryMap(AnimTypeId::DeltaF1) {}
};

} // namespace UqGL4Anim
