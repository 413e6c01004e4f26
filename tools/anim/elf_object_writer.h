// Writes ELF32 relocatable objects as the animation library loads them: user
// sections, ".symtab", ".strtab", ".shstrtab" and one REL section per relocated
// section, over the runtime's layouts in anim/lib/elf_format.h.
#pragma once
#include "anim/lib/elf_format.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

class ElfObjectWriter {
public:
    ElfObjectWriter();

    // Section contents are written as given (the caller writes them big-endian,
    // with each relocated word's addend little-endian). Returns the section index.
    int AddSection(const std::string& name, std::vector<uint8_t> bytes, uint32_t type = 1);
    // section 0: an undefined (imported) symbol. info: binding << 4 | type. Returns the symbol index.
    int AddSymbol(const std::string& name, int section, uint32_t value, uint32_t size = 0, uint8_t info = 0x11);
    void AddReloc(int section, uint32_t offset, int symbol, uint32_t type);

    std::vector<uint8_t> Write() const;

    // Where things land in the written object (valid for the last Write).
    struct Layout {
        std::vector<uint32_t> mSectionOffset; // by section index
        uint32_t mSectionTable = 0;
        uint32_t mSymTab = 0, mStrTab = 0;
        std::vector<uint32_t> mRelOffset; // by relocated section, in AddSection order
    };
    const Layout& GetLayout() const { return mLayout; }
    int SectionCount() const;

private:
    struct Section {
        std::string mName;
        uint32_t mType;
        std::vector<uint8_t> mBytes;
        std::vector<UqGL4::Elf32Rel> mRels;
    };
    struct Sym {
        std::string mName;
        int mSection;
        uint32_t mValue, mSize;
        uint8_t mInfo;
    };
    std::vector<Section> mSections; // index 0 is the null section
    std::vector<Sym> mSymbols;      // index 0 is the null symbol
    mutable Layout mLayout;
};

} // namespace kltools
