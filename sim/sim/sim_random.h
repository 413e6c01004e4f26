// The simulation's deterministic random generator: one object, reset whenever
// a simulation starts or shuts down, so every run draws the same sequence
// (replays of captured runs depend on it).
#pragma once
#include "platform/os_types.h"

#include <cstddef>

class SimRandom {
public:
    static constexpr u32 kSeed = 0xF874AF01u;
    static constexpr u32 kMultiplier = 123456789u; // 0x075BCD15

    SimRandom() { Reset(); }

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    // Back to the seed, then (multiplier mod 50) = 39 draws thrown away.
    void Reset();
    // 0 to 65,535: bits 8-23 of state x multiplier; the low 16 bits of the
    // product become the next state.
    unsigned SimRandom_Generate();
    unsigned Generate() { return SimRandom_Generate(); }

    u32 GetState() const { return mState; }
    u32 GetLastProduct() const { return mLastProduct; }
    u32 GetDraws() const { return mDraws; }

private:
    u32 mState = kSeed;
    u32 mLastProduct = 0;
    u32 mMultiplier = kMultiplier; // fixed at construction, never changed
    u32 mDraws = 0;
};
static_assert(sizeof(SimRandom) == 16);

namespace Sim {
// Made on first use (from gFastMem) and destroyed at program exit.
SimRandom* GetRandom();
// Tests only: deletes the generator while the heap that made it is still
// there, before a fixture resets it; the next GetRandom makes a fresh one.
void RandomResetForTests();
} // namespace Sim
