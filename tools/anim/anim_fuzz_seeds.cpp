// Writes seed objects for the relocatable object loader's fuzz target, made
// with the same writer as the tests.
#include "anim/lib/elf_format.h"
#include "tools/anim/elf_object_writer.h"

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
    if (argc != 2) {
        std::fprintf(stderr, "usage: anim_fuzz_seeds <dir>\n");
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
    return 0;
}
