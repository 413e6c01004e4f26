// Name-hash throughput on short names, the case that dominates (asset, file,
// attribute and event names of 4 to 32 bytes), in bytes per second.
#include "foundation/base/name_hash.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A fixed set of plausible names of the given length.
std::vector<std::string> Names(int length) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789abcdefghijklmnopqrstuvwxyz\\";
    std::vector<std::string> names;
    unsigned seed = 12345;
    for (int n = 0; n < 256; ++n) {
        std::string s;
        for (int i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            s += kAlphabet[(seed >> 16) % (sizeof kAlphabet - 1)];
        }
        names.push_back(s);
    }
    return names;
}

template <unsigned (*Hash)(const char*)>
void HashNames(benchmark::State& state) {
    const std::vector<std::string> names = Names(int(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Hash(names[i].c_str()));
        i = (i + 1) & 255;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

unsigned StringHash32(const char* s) { return stringhash32(s); }
unsigned StringHash(const char* s) { return bStringHash(s); }
unsigned StringHashUpper(const char* s) { return bStringHashUpper(s); }

} // namespace

BENCHMARK(HashNames<StringHash32>)->Name("stringhash32")->Arg(4)->Arg(8)->Arg(12)->Arg(16)->Arg(24)->Arg(32);
BENCHMARK(HashNames<StringHash>)->Name("bStringHash")->Arg(4)->Arg(8)->Arg(12)->Arg(16)->Arg(24)->Arg(32);
BENCHMARK(HashNames<StringHashUpper>)->Name("bStringHashUpper")->Arg(8)->Arg(16)->Arg(32);

BENCHMARK_MAIN();
