// The script heap's reset against a plain copy of the same bytes: the game's
// pool (twice the console's size on this host) with a bound state grown to
// about 50 KB, reset from its compressed snapshot. reset_vs_copy is the
// ratio of the two times per reset (above 1: the reset is slower).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "luavm/lauxlib.h"
#include "script/runtime/lua_bindery.h"
#include "script/runtime/lua_runtime.h"
#include "tools/luac50/luac50.h"

namespace {

// Starts the runtime with the built-in bindings and a bound state of some size.
void StartRuntime() {
    if (LuaRuntimeBase::mObj != nullptr) return;
    LuaRuntime::Init(2 * LuaRuntimeBase::kDefaultPoolSize, 2 * LuaRuntimeBase::kDefaultResetMargin);
    lua_State* L = LuaRuntimeBase::mObj->GetState();
    LuaBindery::BindToGameCode(L);
    std::vector<uint8_t> chunk;
    std::string error;
    Luac50Compile("config = {} for i = 1, 120 do config[i] = {name = 'entry ' .. i, value = i * 3} end",
                  "=bench", chunk, error);
    luaL_loadbuffer(L, reinterpret_cast<const char*>(chunk.data()), chunk.size(), "bench");
    lua_pcall(L, 0, 0, 0);
    LuaRuntimeBase::mObj->TakeResetSnapshot();
}

double SecondsPer(int n, void (*step)(std::vector<uint8_t>&), std::vector<uint8_t>& copy) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) step(copy);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n;
}

void ResetOnce(std::vector<uint8_t>&) { LuaRuntimeBase::mObj->ResetHeap(); }
void CopyOnce(std::vector<uint8_t>& copy) {
    LuaRuntimeBase& r = *LuaRuntimeBase::mObj;
    std::memcpy(r.GetPoolStart(), copy.data(), r.GetSnapshotUsed());
    benchmark::ClobberMemory();
}

void BM_ResetHeap(benchmark::State& state) {
    StartRuntime();
    for (auto _ : state) LuaRuntimeBase::mObj->ResetHeap();
    state.counters["bytes"] = double(LuaRuntimeBase::mObj->GetSnapshotUsed());
    state.counters["snapshot_bytes"] = double(LuaRuntimeBase::mObj->GetSnapshotBytes());
}
BENCHMARK(BM_ResetHeap);

void BM_PlainCopy(benchmark::State& state) {
    StartRuntime();
    LuaRuntimeBase& r = *LuaRuntimeBase::mObj;
    std::vector<uint8_t> copy(r.GetPoolStart(), r.GetPoolStart() + r.GetSnapshotUsed());
    for (auto _ : state) CopyOnce(copy);
    state.counters["bytes"] = double(r.GetSnapshotUsed());
}
BENCHMARK(BM_PlainCopy);

void BM_ResetVsCopy(benchmark::State& state) {
    StartRuntime();
    LuaRuntimeBase& r = *LuaRuntimeBase::mObj;
    std::vector<uint8_t> copy(r.GetPoolStart(), r.GetPoolStart() + r.GetSnapshotUsed());
    double reset = 0, plain = 0;
    for (auto _ : state) {
        reset += SecondsPer(20, ResetOnce, copy);
        plain += SecondsPer(20, CopyOnce, copy);
    }
    state.counters["reset_vs_copy"] = plain > 0 ? reset / plain : 0;
}
BENCHMARK(BM_ResetVsCopy);

} // namespace

BENCHMARK_MAIN();
