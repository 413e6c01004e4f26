// The ELF32 relocatable object writer.
#include "tools/anim/elf_object_writer.h"

#include "tools/common/byte_writer.h"

namespace kltools {

using namespace UqGL4;

// Gathers sections, symbols and relocations in memory, then Write lays them out as one ELF32 file
// with little-endian tables. The constructor adds the null section and null symbol that ELF
// reserves at index 0, so the indices AddSection and AddSymbol return are the final ones in the
// file and can be passed on to AddSymbol and AddReloc. User sections keep their order in the
// header table, followed by the symbol table, the two string tables and the REL sections. Write
// also refills mLayout, which GetLayout exposes.
ElfObjectWriter::ElfObjectWriter() {
    mSections.push_back({"", 0, {}, {}});
    mSymbols.push_back({"", 0, 0, 0, 0});
}

int ElfObjectWriter::AddSection(const std::string& name, std::vector<uint8_t> bytes, uint32_t type) {
    mSections.push_back({name, type, std::move(bytes), {}});
    return static_cast<int>(mSections.size() - 1);
}

int ElfObjectWriter::AddSymbol(const std::string& name, int section, uint32_t value, uint32_t size, uint8_t info) {
    mSymbols.push_back({name, section, value, size, info});
    return static_cast<int>(mSymbols.size() - 1);
}

// at() throws std::out_of_range for a section index that does not exist, negative ones included,
// since the cast makes them huge. The symbol index and type share the single r_info word.
void ElfObjectWriter::AddReloc(int section, uint32_t offset, int symbol, uint32_t type) {
    mSections.at(static_cast<size_t>(section)).mRels.push_back({offset, RelInfo(static_cast<uint32_t>(symbol), type)});
}

// Matches the header count Write produces: mSections already holds the null section, and 3 stands
// for the symbol, string and section-name tables. One user section with relocations gives 2 + 3 +
// 1 = 6.
int ElfObjectWriter::SectionCount() const {
    int n = static_cast<int>(mSections.size()) + 3;
    for (const Section& s : mSections) n += s.mRels.empty() ? 0 : 1;
    return n;
}

std::vector<uint8_t> ElfObjectWriter::Write() const {
    ByteWriter w(Endian::Little);
    // The file header is reserved as zeros and patched at the end, because the section table's
    // offset and count are known only then.
    w.Fill(0, sizeof(Elf32Header));
    // Clearing the layout keeps a second Write from appending to the mRelOffset entries of the
    // first.
    mLayout = {};
    mLayout.mSectionOffset.assign(mSections.size(), 0);

    // Names first, so that the tables can be written in one pass.
    std::string strtab(1, '\0');
    std::vector<uint32_t> symName;
    for (const Sym& s : mSymbols) {
        // Offset 0 is the leading NUL, so unnamed symbols read as the empty string. A first symbol
        // "abc" gets offset 1 and the next one 5.
        symName.push_back(s.mName.empty() ? 0 : static_cast<uint32_t>(strtab.size()));
        if (!s.mName.empty()) strtab += s.mName + '\0';
    }
    std::string shstrtab(1, '\0');
    auto addName = [&](const std::string& n) {
        uint32_t at = static_cast<uint32_t>(shstrtab.size());
        shstrtab += n + '\0';
        return at;
    };

    std::vector<Elf32SectionHeader> headers(1);
    // Starting at 1 behind the blank header keeps header indices equal to mSections indices, which
    // symbols and sh_info rely on.
    for (size_t i = 1; i < mSections.size(); ++i) {
        w.Align(4);
        mLayout.mSectionOffset[i] = static_cast<uint32_t>(w.Size());
        w.Raw(mSections[i].mBytes);
        Elf32SectionHeader h{};
        h.sh_name = addName(mSections[i].mName);
        h.sh_type = mSections[i].mType;
        h.sh_offset = mLayout.mSectionOffset[i];
        h.sh_size = static_cast<uint32_t>(mSections[i].mBytes.size());
        h.sh_addralign = 4;
        headers.push_back(h);
    }
    // Both indices are fixed before the headers are pushed, so the symbol table must be the next
    // header and the string table the one straight after it.
    const uint32_t symtabIndex = static_cast<uint32_t>(headers.size());
    const uint32_t strtabIndex = symtabIndex + 1;
    w.Align(4);
    mLayout.mSymTab = static_cast<uint32_t>(w.Size());
    for (size_t i = 0; i < mSymbols.size(); ++i) {
        const Sym& s = mSymbols[i];
        w.U32(symName[i]);
        w.U32(s.mValue);
        w.U32(s.mSize);
        w.U8(s.mInfo);
        w.U8(0);
        w.U16(static_cast<uint16_t>(s.mSection));
    }
    Elf32SectionHeader sym{};
    sym.sh_name = addName(kSymTabName);
    sym.sh_type = kSectionSymTab;
    sym.sh_offset = mLayout.mSymTab;
    sym.sh_size = static_cast<uint32_t>(mSymbols.size() * sizeof(Elf32Symbol));
    sym.sh_link = strtabIndex;
    sym.sh_entsize = sizeof(Elf32Symbol);
    headers.push_back(sym);

    mLayout.mStrTab = static_cast<uint32_t>(w.Size());
    w.Raw(strtab.data(), strtab.size());
    Elf32SectionHeader str{};
    str.sh_name = addName(kStrTabName);
    str.sh_type = kSectionStrTab;
    str.sh_offset = mLayout.mStrTab;
    str.sh_size = static_cast<uint32_t>(strtab.size());
    headers.push_back(str);

    // Section names: the REL names are added before the table is written.
    Elf32SectionHeader names{};
    names.sh_name = addName(".shstrtab");
    names.sh_type = kSectionStrTab;
    const uint32_t namesIndex = static_cast<uint32_t>(headers.size());
    // Pushed without offset or size to claim its index; both are filled in once the REL names have
    // been added.
    headers.push_back(names);
    for (size_t i = 1; i < mSections.size(); ++i) {
        if (mSections[i].mRels.empty()) continue;
        Elf32SectionHeader rel{};
        rel.sh_name = addName(".rel" + mSections[i].mName);
        rel.sh_type = kSectionRel;
        rel.sh_link = symtabIndex;
        // For a REL section sh_link names the symbol table and sh_info the section being patched.
        rel.sh_info = static_cast<uint32_t>(i);
        rel.sh_entsize = sizeof(Elf32Rel);
        headers.push_back(rel);
    }
    headers[namesIndex].sh_offset = static_cast<uint32_t>(w.Size());
    headers[namesIndex].sh_size = static_cast<uint32_t>(shstrtab.size());
    w.Raw(shstrtab.data(), shstrtab.size());

    // This pass skips the same sections in the same order as the one that made the REL headers, so
    // relHeader stays in step with them.
    size_t relHeader = namesIndex + 1;
    for (size_t i = 1; i < mSections.size(); ++i) {
        if (mSections[i].mRels.empty()) continue;
        w.Align(4);
        mLayout.mRelOffset.push_back(static_cast<uint32_t>(w.Size()));
        headers[relHeader].sh_offset = static_cast<uint32_t>(w.Size());
        headers[relHeader].sh_size = static_cast<uint32_t>(mSections[i].mRels.size() * sizeof(Elf32Rel));
        for (const Elf32Rel& r : mSections[i].mRels) {
            w.U32(r.r_offset);
            w.U32(r.r_info);
        }
        ++relHeader;
    }

    w.Align(4);
    mLayout.mSectionTable = static_cast<uint32_t>(w.Size());
    for (const Elf32SectionHeader& h : headers) {
        w.U32(h.sh_name);
        w.U32(h.sh_type);
        w.U32(h.sh_flags);
        w.U32(h.sh_addr);
        w.U32(h.sh_offset);
        w.U32(h.sh_size);
        w.U32(h.sh_link);
        w.U32(h.sh_info);
        w.U32(h.sh_addralign);
        w.U32(h.sh_entsize);
    }

    // After the magic come 32-bit class, little-endian data and version 1; the other bytes are
    // zero.
    static const uint8_t kIdent[16] = {0x7F, 'E', 'L', 'F', 1, 1, 1};
    for (size_t i = 0; i < 16; ++i) w.Patch8(i, kIdent[i]);
    w.Patch16(offsetof(Elf32Header, e_type), 1);   // relocatable
    w.Patch16(offsetof(Elf32Header, e_machine), 8); // MIPS numbering of the relocations
    w.Patch32(offsetof(Elf32Header, e_version), 1);
    w.Patch32(offsetof(Elf32Header, e_shoff), mLayout.mSectionTable);
    w.Patch16(offsetof(Elf32Header, e_ehsize), sizeof(Elf32Header));
    w.Patch16(offsetof(Elf32Header, e_shentsize), sizeof(Elf32SectionHeader));
    w.Patch16(offsetof(Elf32Header, e_shnum), static_cast<uint16_t>(headers.size()));
    w.Patch16(offsetof(Elf32Header, e_shstrndx), static_cast<uint16_t>(namesIndex));
    return w.Take();
}

} // namespace kltools
