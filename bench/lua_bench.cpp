// The script VM against Debian's lua5.1 on the same small scripts (recursive
// calls, numeric loops, table reads and writes, string building), written in
// the common subset of Lua 5.0 and 5.1. Each benchmark times whole runs in a
// fresh state (open, load, run, close) in processor time and reports the
// fastest (ours_ms), lua5.1's fastest run of the same script (lua51_ms, timed
// by lua5.1 itself) and their ratio (below 1: faster than lua5.1). Without lua5.1 on the
// path only our times are reported. Every value stays an integer below 2^24,
// so float and double arithmetic print the same checksum.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "luavm/lauxlib.h"
#include "tools/luac50/luac50.h"

namespace {

struct Script {
    const char* mName;
    const char* mSource;
};

const Script kScripts[] = {
    {"recursive_calls",
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
     "print(fib(27))\n"},
    {"numeric_loops",
     "local a, b = 0, 1\n"
     "for i = 1, 4000000 do\n"
     "  a = a + b * 2 - 1 b = b + 1\n"
     "  if b > 100 then b = 1 end\n"
     "  if a > 1000000 then a = a - 1000000 end\n"
     "end\n"
     "local n, i = 0, 0\n"
     "while i < 1000000 do i = i + 1 if i > 500000 then n = n + 1 end end\n"
     "print(a, b, n)\n"},
    {"table_reads_writes",
     "local t = {}\n"
     "for i = 1, 100000 do t[i] = i end\n"
     "local s = 0\n"
     "for r = 1, 20 do\n"
     "  for i = 1, 100000 do s = s + t[i] if s > 1000000 then s = s - 1000000 end end\n"
     "end\n"
     "local o = {x = 1, y = 2, z = 3}\n"
     "for i = 1, 1000000 do o.x = o.y + o.z o.y = o.z - o.x + 1 o.z = i - o.y end\n"
     "local h = {}\n"
     "for i = 1, 20000 do h['k' .. i] = i end\n"
     "local hs = 0\n"
     "for r = 1, 5 do for i = 1, 20000 do hs = hs + h['k' .. i] if hs > 1000000 then hs = hs - 1000000 end end end\n"
     "print(s, o.x, o.y, o.z, hs)\n"},
    {"string_building",
     "local total = 0\n"
     "for j = 1, 400 do\n"
     "  local s = ''\n"
     "  for i = 1, 100 do s = s .. i .. ',' end\n"
     "  if s ~= '' then total = total + 1 end\n"
     "end\n"
     "local words = {}\n"
     "for i = 1, 30000 do words[i] = 'w' .. i .. '_' .. (i * 3) end\n"
     "print(total, words[30000])\n"},
};

int Print(lua_State* L) {
    std::string* out = static_cast<std::string*>(lua_touserdata(L, lua_upvalueindex(1)));
    for (int i = 1; i <= lua_gettop(L); ++i) {
        if (i > 1) out->push_back('\t');
        if (lua_type(L, i) == LUA_TNUMBER) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.14g", static_cast<double>(lua_tonumber(L, i)));
            out->append(buf);
        } else {
            const char* s = lua_tostring(L, i);
            out->append(s ? s : "?");
        }
    }
    out->push_back('\n');
    return 0;
}

// One run in a fresh state; returns what the script printed, or the error.
std::string RunOurs(const std::vector<uint8_t>& chunk) {
    std::string out;
    lua_State* L = lua_open();
    lua_pushstring(L, "print");
    lua_pushlightuserdata(L, &out);
    lua_pushcclosure(L, Print, 1);
    lua_settable(L, LUA_GLOBALSINDEX);
    int status = luaL_loadbuffer(L, reinterpret_cast<const char*>(chunk.data()), chunk.size(), "=bench");
    if (status == 0) status = lua_pcall(L, 0, 0, 0);
    if (status != 0) out = std::string("error: ") + lua_tostring(L, -1);
    lua_close(L);
    return out;
}

bool HaveLua51() { return std::system("command -v lua5.1 > /dev/null 2>&1") == 0; }

struct Lua51Run {
    double mSeconds = 0;  // processor time of one run
    std::string mOutput;
};

// lua5.1 runs the script once for its output, then `reps` times with print
// silenced, timing each with its own processor clock (no start-up counted);
// the fastest run counts, as for ours (the machine may be busy).
constexpr const char* kLua51Driver =
    "local f = assert(loadfile(arg[1]))\n"
    "f()\n"
    "print = function() end\n"
    "local reps = tonumber(arg[2])\n"
    "local best = 1e30\n"
    "for i = 1, reps do\n"
    "  collectgarbage()\n"  // each run starts clean, as ours does in a fresh state
    "  local t0 = os.clock() f() local t = os.clock() - t0\n"
    "  if t < best then best = t end\n"
    "end\n"
    "io.stderr:write(string.format('%.9f', best))\n";

std::string ReadFile(const std::filesystem::path& p) {
    std::stringstream text;
    text << std::ifstream(p).rdbuf();
    return text.str();
}

Lua51Run RunLua51(const Script& s, int reps) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path();
    std::string stem = std::string("kerbline_lua_bench_") + s.mName;
    fs::path script = dir / (stem + ".lua");
    fs::path driver = dir / (stem + "_driver.lua");
    fs::path output = dir / (stem + ".out");
    fs::path timing = dir / (stem + ".time");
    std::ofstream(script) << s.mSource;
    std::ofstream(driver) << kLua51Driver;
    std::string command = "lua5.1 " + driver.string() + " " + script.string() + " " + std::to_string(reps) + " > " +
                          output.string() + " 2> " + timing.string();
    Lua51Run r;
    if (std::system(command.c_str()) == 0) {
        r.mOutput = ReadFile(output);
        r.mSeconds = std::atof(ReadFile(timing).c_str());
    }
    for (const fs::path& p : {script, driver, output, timing}) fs::remove(p);
    return r;
}

void BM_Script(benchmark::State& state, const Script& s) {
    std::vector<uint8_t> chunk;
    std::string error;
    if (!Luac50Compile(s.mSource, "=bench", chunk, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::string ours = RunOurs(chunk);
    if (ours.rfind("error", 0) == 0) {
        state.SkipWithError(ours.c_str());
        return;
    }
    double best = 1e30;
    for (auto _ : state) {
        std::clock_t start = std::clock();
        benchmark::DoNotOptimize(RunOurs(chunk));
        double t = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        state.SetIterationTime(t);
        best = t < best ? t : best;
    }
    double mine = best;
    state.counters["ours_ms"] = mine * 1e3;
    if (!HaveLua51()) {
        state.SetLabel("lua5.1 not found: no comparison");
        return;
    }
    int reps = mine > 0 ? static_cast<int>(1.0 / mine) + 1 : 10;
    Lua51Run ref = RunLua51(s, reps < 3 ? 3 : reps);
    if (ref.mSeconds <= 0) {
        state.SetLabel("lua5.1 failed: no comparison");
        return;
    }
    state.counters["lua51_ms"] = ref.mSeconds * 1e3;
    state.counters["ratio"] = mine / ref.mSeconds;
    state.SetLabel(ref.mOutput == ours ? "same output as lua5.1" : "OUTPUT DIFFERS from lua5.1");
}

const bool sRegistered = [] {
    for (const Script& s : kScripts) {
        benchmark::RegisterBenchmark((std::string("BM_Lua/") + s.mName).c_str(), BM_Script, s)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
