// Writes seed objects for the relocatable object loader's fuzz target, made
// with the same writer as the tests.
#include "anim/lib/elf_format.h"
#include "tools/anim/delta_codec_writer.h"
#include "tools/anim/elf_object_writer.h"

#include <cmath>

#include <cstdio>
#include <string>
#include <vector>

namespace {
void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: anim_fuzz_seeds <loader dir> <codec dir>\n");
        return 1;
    }
    kltools::ElfObjectWriter w;
    int data = w.AddSection(".data", std::vector<uint8_t>(32, 0));
    w.AddSymbol("__AnimationBank:::bank", data, 0, 16);
    int local = w.AddSymbol("local", data, 16, 4);
    int imported = w.AddSymbol("resolved", 0, 0);
    w.AddReloc(data, 16, local, UqGL4::kRelocWord32);
    w.AddReloc(data, 20, imported, UqGL4::kRelocWord32);
    w.AddReloc(data, 24, local, UqGL4::kRelocHi16);
    w.AddReloc(data, 28, local, UqGL4::kRelocJump26);
    Write(std::string(argv[1]) + "/bank.o", w.Write());

    kltools::ElfObjectWriter empty;
    Write(std::string(argv[1]) + "/empty.o", empty.Write());

    // Codec maps: a type-selector byte, then the map with its pointer slots as offsets.
    auto codec = [&](const char* name, uint8_t selector, const kltools::CodecMap& map) {
        std::vector<uint8_t> bytes{selector};
        bytes.insert(bytes.end(), map.mBytes.begin(), map.mBytes.end());
        Write(std::string(argv[2]) + "/" + name, bytes);
    };
    kltools::DeltaQDesc q;
    kltools::RotationTrack t;
    t.mBone = 3;
    for (int k = 0; k < 9; ++k) t.mKeys.push_back({0.1f * k, 0.0f, 0.0f, std::sqrt(1.0f - 0.01f * k * k)});
    q.mAnimated.push_back(t);
    q.mConstant.push_back({1, {0, 0, 0, 1}});
    q.mKeyTimes = {2, 4, 6, 8, 10, 12, 14, 16};
    codec("q", 0, kltools::WriteDeltaQ(q));
    q.mFast = true;
    codec("qfast", 1, kltools::WriteDeltaQ(q));
    kltools::DeltaSingleQDesc s;
    kltools::SingleTrack st;
    st.mAxis = 1;
    for (int k = 0; k < 7; ++k) st.mKeys.push_back({0.05f * k, 0.9f});
    s.mAnimated.push_back(st);
    codec("single", 2, kltools::WriteDeltaSingleQ(s));
    kltools::DeltaFDesc f;
    kltools::FloatTrack ft;
    ft.mOutput = 20;
    for (int k = 0; k < 6; ++k) ft.mKeys.push_back({float(k), 1.0f, -float(k)});
    f.mAnimated.push_back(ft);
    f.mConstant.push_back({40, {1, 2, 3}});
    codec("f3", 3, kltools::WriteDeltaF(f));
    f.mComponents = 1;
    codec("f1", 4, kltools::WriteDeltaF(f));
    return 0;
}
