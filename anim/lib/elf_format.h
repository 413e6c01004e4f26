// The relocatable ELF32 object that carries animation data: the layouts of its
// header, section headers, symbols and relocation entries, as the loader reads
// them and the tools/ writer writes them. ELF structures are little-endian.
#pragma once
#include "platform/os_types.h"

#include <cstddef>

namespace UqGL4 {

struct Elf32Header {
    u8 e_ident[16];
    u16 e_type;
    u16 e_machine;
    u32 e_version;
    u32 e_entry;
    u32 e_phoff;
    u32 e_shoff;
    u32 e_flags;
    u16 e_ehsize;
    u16 e_phentsize;
    u16 e_phnum;
    u16 e_shentsize;
    u16 e_shnum;
    u16 e_shstrndx;
};
static_assert(sizeof(Elf32Header) == 52 && offsetof(Elf32Header, e_shoff) == 32 && offsetof(Elf32Header, e_shnum) == 48);

struct Elf32SectionHeader {
    u32 sh_name;
    u32 sh_type;
    u32 sh_flags;
    u32 sh_addr;
    u32 sh_offset;
    u32 sh_size;
    u32 sh_link;
    u32 sh_info;
    u32 sh_addralign;
    u32 sh_entsize;
};
static_assert(sizeof(Elf32SectionHeader) == 40 && offsetof(Elf32SectionHeader, sh_offset) == 16);

struct Elf32Symbol {
    u32 st_name;
    u32 st_value;
    u32 st_size;
    u8 st_info;
    u8 st_other; // reused by the loader: where the symbol's address came from (SymbolSource)
    u16 st_shndx;
};
static_assert(sizeof(Elf32Symbol) == 16 && offsetof(Elf32Symbol, st_shndx) == 14);

struct Elf32Rel {
    u32 r_offset;
    u32 r_info; // symbol index << 8 | relocation type
};
static_assert(sizeof(Elf32Rel) == 8);

constexpr u32 kSectionSymTab = 2;
constexpr u32 kSectionStrTab = 3;
constexpr u32 kSectionRel = 9;

// MIPS relocation numbering; every other type only has its word converted.
constexpr u32 kRelocWord32 = 2;
constexpr u32 kRelocJump26 = 4;
constexpr u32 kRelocHi16 = 5;
constexpr u32 kRelocLo16 = 6;

constexpr u32 RelSymbol(u32 info) { return info >> 8; }
constexpr u32 RelType(u32 info) { return info & 0xFF; }
constexpr u32 RelInfo(u32 symbol, u32 type) { return symbol << 8 | (type & 0xFF); }
static_assert(RelSymbol(RelInfo(3, 2)) == 3 && RelType(RelInfo(3, 2)) == 2);

// A symbol type of 4 (file) or above relocates with S = 0.
constexpr u8 kSymTypeFirstWithoutAddress = 4;

// Typed symbols: "__" type ":::" name, rewritten in place to name NUL 0x7F type NUL.
constexpr char kTypedPrefix[] = "__";
constexpr char kTypedSeparator[] = ":::";
constexpr u8 kTypeMarker = 0x7F;
constexpr unsigned kMaxTypeNameLength = 131;

constexpr char kSymTabName[] = ".symtab";
constexpr char kStrTabName[] = ".strtab";

} // namespace UqGL4
