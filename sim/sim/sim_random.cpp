// The simulation's random generator and the single instance behind Sim::GetRandom.
#include "sim/sim/sim_random.h"

#include "foundation/memory/fast_mem.h"
#include "sim/sim/sim_calls.h"

namespace {
const char kRandomName[] = "SimRandom";

SimRandom* sRandom = nullptr; // owned; made on first use

// Deletes the instance at program exit.
struct Holder {
    ~Holder() { delete sRandom; }
};

const bool sRandomInstalled = (Sim::gPartCalls.mResetRandom = [] { Sim::GetRandom()->Reset(); }, true);
} // namespace

void* SimRandom::operator new(std::size_t size) { return gFastMem.Alloc(unsigned(size), kRandomName); }
void SimRandom::operator delete(void* p, std::size_t size) { gFastMem.Free(p, unsigned(size), kRandomName); }

void SimRandom::Reset() {
    mState = kSeed;
    mLastProduct = 0;
    mDraws = 0;
    for (u32 n = mMultiplier % 50; n != 0; --n) SimRandom_Generate();
}

unsigned SimRandom::SimRandom_Generate() {
    const u32 product = mState * mMultiplier; // modulo 2^32
    ++mDraws;
    mLastProduct = product;
    mState = product & 0xFFFFu;
    return (product >> 8) & 0xFFFFu;
}

namespace Sim {
SimRandom* GetRandom() {
    static Holder sHolder;
    if (sRandom == nullptr) sRandom = new SimRandom();
    return sRandom;
}

void RandomResetForTests() {
    delete sRandom;
    sRandom = nullptr;
}
} // namespace Sim
