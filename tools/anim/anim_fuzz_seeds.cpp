// Writes seed objects for the relocatable object loader's fuzz target, made
// with the same writer as the tests.
#include "anim/lib/elf_format.h"
#include "tools/anim/anim_bank_writer.h"
#include "anim/lib/fn_anim.h"
#include "tools/anim/delta_codec_writer.h"
#include "tools/anim/elf_object_writer.h"

#include <cmath>

#include <cstdio>
#include <string>
#include <vector>

namespace {
// The directory must already exist, since fopen creates only the file. When the open fails nothing
// is written and the run carries on to the next seed.
void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}
} // namespace

int main(int argc, char** argv) {
    // The count includes the program's name: 3 means the loader and codec directories, 4 adds the
    // bank directory.
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: anim_fuzz_seeds <loader dir> <codec dir> [<bank dir>]\n");
        return 1;
    }
    // One 32-byte section: a bank symbol over its first 16 bytes, then four words at 16, 20, 24
    // and 28 that each take a relocation. The last one ends exactly at byte 32, so a shorter
    // section would leave it outside.
    kltools::ElfObjectWriter w;
    int data = w.AddSection(".data", std::vector<uint8_t>(32, 0));
    w.AddSymbol("__AnimationBank:::bank", data, 0, 16);
    int local = w.AddSymbol("local", data, 16, 4);
    // Section index 0 is ELF's undefined section, which makes this symbol an import for the loader
    // to resolve.
    int imported = w.AddSymbol("resolved", 0, 0);
    w.AddReloc(data, 16, local, UqGL4::kRelocWord32);
    w.AddReloc(data, 20, imported, UqGL4::kRelocWord32);
    w.AddReloc(data, 24, local, UqGL4::kRelocHi16);
    w.AddReloc(data, 28, local, UqGL4::kRelocJump26);
    Write(std::string(argv[1]) + "/bank.o", w.Write());

    // With no section, symbol or relocation added, this is the smallest object the writer gives.
    kltools::ElfObjectWriter empty;
    Write(std::string(argv[1]) + "/empty.o", empty.Write());

    // Imports that the target's runtime allocator makes, one of them twice.
    kltools::ElfObjectWriter alloc;
    // Three words, one for each relocation below.
    int words = alloc.AddSection(".data", std::vector<uint8_t>(12, 0));
    int made = alloc.AddSymbol("__FuzzPool:::RUNTIME_ALLOC::made", 0, 0);
    int kept = alloc.AddSymbol("__FuzzPool:::RUNTIME_ALLOC::kept", 0, 0);
    alloc.AddReloc(words, 0, made, UqGL4::kRelocWord32);
    alloc.AddReloc(words, 4, made, UqGL4::kRelocLo16);
    alloc.AddReloc(words, 8, kept, UqGL4::kRelocWord32);
    Write(std::string(argv[1]) + "/alloc.o", alloc.Write());

    // Codec maps: a type-selector byte, then the map with its pointer slots as offsets.
    auto codec = [&](const char* name, uint8_t selector, const kltools::CodecMap& map) {
        // The selector shifts the map by one byte in the file, while the offsets in its pointer
        // slots still count from the map's own start.
        std::vector<uint8_t> bytes{selector};
        bytes.insert(bytes.end(), map.mBytes.begin(), map.mBytes.end());
        Write(std::string(argv[2]) + "/" + name, bytes);
    };
    kltools::DeltaQDesc q;
    kltools::RotationTrack t;
    t.mBone = 3;
    // Unit quaternions turning about x: at k = 8 the key is (0.8, 0, 0, 0.6).
    for (int k = 0; k < 9; ++k) t.mKeys.push_back({0.1f * k, 0.0f, 0.0f, std::sqrt(1.0f - 0.01f * k * k)});
    q.mAnimated.push_back(t);
    q.mConstant.push_back({1, {0, 0, 0, 1}});
    q.mKeyTimes = {2, 4, 6, 8, 10, 12, 14, 16};
    codec("q", 0, kltools::WriteDeltaQ(q));
    // The same keys and times go through the second layout, so the two seeds differ only in their
    // encoding.
    q.mFast = true;
    codec("qfast", 1, kltools::WriteDeltaQ(q));
    kltools::DeltaSingleQDesc s;
    kltools::SingleTrack st;
    st.mAxis = 1;
    // The second component stays at 0.9, so its deltas are all zero and its stored range comes
    // from padding alone.
    for (int k = 0; k < 7; ++k) st.mKeys.push_back({0.05f * k, 0.9f});
    s.mAnimated.push_back(st);
    codec("single", 2, kltools::WriteDeltaSingleQ(s));
    kltools::DeltaFDesc f;
    kltools::FloatTrack ft;
    ft.mOutput = 20;
    // One rising, one constant and one falling component. The one-component map below reads only
    // the first.
    for (int k = 0; k < 6; ++k) ft.mKeys.push_back({float(k), 1.0f, -float(k)});
    f.mAnimated.push_back(ft);
    f.mConstant.push_back({40, {1, 2, 3}});
    codec("f3", 3, kltools::WriteDeltaF(f));
    f.mComponents = 1;
    codec("f1", 4, kltools::WriteDeltaF(f));
    if (argc == 4) {
        // Anim banks with a map of each kind the bank writer lays out.
        using kltools::DeltaValue;
        using namespace UqGL4Anim;
        // This w hides the object writer of the same name outside the block.
        kltools::AnimBankWriter w;
        // Three rows of steps serve four frames, because the first frame is the start value. The
        // channels below share this one stream.
        uint32_t s4 = w.AddDeltaStream({DeltaValue{0, 1, 0}, DeltaValue{0, 0.5f, 1}, DeltaValue{0, 1, 2}, DeltaValue{0, 1, 3}}, 4,
                                       {{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 1, 1, 1}});
        uint32_t d = w.AddDeltaChan(AnimTypeId::DeltaLerpChan, s4, 4, {0, 12, 24, 36});
        uint32_t dq = w.AddDeltaChan(AnimTypeId::DeltaQuatChan, s4, 4, {4});
        uint32_t k = w.AddKeyChan(AnimTypeId::KeyLerpChan, s4, {3, 9, 20}, {8, 9, 10, 20});
        uint32_t kq = w.AddKeyChan(AnimTypeId::KeyQuatChan, s4, {2, 5, 6}, {16});
        uint32_t in = w.AddInPlaceMap(AnimTypeId::StatelessQ, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0});
        uint32_t attrs = w.AddAttributes({{1, 30u << 24}});
        // A compound refers to maps by the values their Add calls returned, so its parts must be
        // added first.
        uint32_t c = w.AddCompound(attrs, 20, {d, k, in});
        w.AddAnim("delta", d);
        w.AddAnim("deltaq", dq);
        w.AddAnim("key", k);
        w.AddAnim("keyq", kq);
        w.AddAnim("compound", c);
        // f still has mComponents set to 1 here, so the bank holds the one-component map.
        w.AddAnim("codec", w.AddCodecMap(kltools::WriteDeltaF(f)));
        Write(std::string(argv[3]) + "/bank.o", w.Write("bank"));
    }
    return 0;
}
