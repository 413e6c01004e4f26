// The vault pack and the description part of a vault: pack header and entries,
// the chunks of a description part, pointer fix-up records and export entries.
// The loader (vault.cpp), the pack writer of tools/ and the fuzz target use
// these definitions. The pack header and entries are little-endian on disc;
// the parts are in platform order and used in place.
#pragma once
#include "platform/os_types.h"

#include <cstddef>

namespace Attrib {

// A chunk tag: four characters, the first in the most significant byte.
constexpr u32 VaultTag(const char (&s)[5]) {
    return u32(u8(s[0])) << 24 | u32(u8(s[1])) << 16 | u32(u8(s[2])) << 8 | u32(u8(s[3]));
}
inline constexpr u32 kVaultTagVers = VaultTag("Vers");
inline constexpr u32 kVaultTagDepN = VaultTag("DepN");
inline constexpr u32 kVaultTagPtrN = VaultTag("PtrN");
inline constexpr u32 kVaultTagExpN = VaultTag("ExpN");
inline constexpr u32 kVaultTagDatN = VaultTag("DatN");
static_assert(kVaultTagVers == 0x56657273u && kVaultTagDepN == 0x4465704Eu && kVaultTagPtrN == 0x5074724Eu &&
              kVaultTagExpN == 0x4578704Eu && kVaultTagDatN == 0x4461744Eu);

struct VaultPackHeader {
    u32 mUnused;
    u32 mNumVaults;
    u32 mNamesOffset; // from the start of the image
    u32 mNamesSize;
};
static_assert(sizeof(VaultPackHeader) == 16);

template <class V>
void Fields(V& v, VaultPackHeader& h) {
    v(h.mUnused); v(h.mNumVaults); v(h.mNamesOffset); v(h.mNamesSize);
}

struct VaultPackEntry {
    u32 mNameOffset; // from the start of the names block
    u32 mDataSize;
    u32 mDescSize;
    u32 mDataOffset; // from the start of the image
    u32 mDescOffset;
};
static_assert(sizeof(VaultPackEntry) == 20 && offsetof(VaultPackEntry, mDescOffset) == 16);

template <class V>
void Fields(V& v, VaultPackEntry& e) {
    v(e.mNameOffset); v(e.mDataSize); v(e.mDescSize); v(e.mDataOffset); v(e.mDescOffset);
}

// Every chunk of a description part starts so; mSize counts these 8 bytes.
struct VaultChunkHeader {
    u32 mTag;
    u32 mSize;
};
static_assert(sizeof(VaultChunkHeader) == 8);

template <class V>
void Fields(V& v, VaultChunkHeader& c) {
    v(c.mTag); v(c.mSize);
}

// Fix-up kinds.
inline constexpr u16 kFixupEnd = 0;      // ends the list (so does any kind above kFixupExport)
inline constexpr u16 kFixupNull = 1;     // writes 0
inline constexpr u16 kFixupBase = 2;     // the block becomes the current base; writes nothing
inline constexpr u16 kFixupPointer = 3;  // writes block start + value
inline constexpr u16 kFixupExport = 4;   // writes the export data of export key value of the block's vault

struct PointerFixup {
    u32 mOffset; // of the 4-byte field, from the current base
    u16 mKind;
    u16 mBlock;
    u32 mValue;
};
static_assert(sizeof(PointerFixup) == 12 && offsetof(PointerFixup, mBlock) == 6);

template <class V>
void Fields(V& v, PointerFixup& f) {
    v(f.mOffset); v(f.mKind); v(f.mBlock); v(f.mValue);
}

struct ExportEntry {
    u32 mKey;    // key of the class or collection it creates
    u32 mType;   // key of the load data's type name
    u32 mSize;   // of the load data
    u32 mOffset; // of the load data, from the start of the description part
};
static_assert(sizeof(ExportEntry) == 16);

template <class V>
void Fields(V& v, ExportEntry& e) {
    v(e.mKey); v(e.mType); v(e.mSize); v(e.mOffset);
}

// A block's size word holds 24 bits of size under an 8-bit flags byte.
inline constexpr u32 kVaultBlockMaxSize = 0xFFFFFFu;
// Vault names are at most this many characters (the part names add ".bin"/".vlt").
inline constexpr unsigned kVaultNameMax = 67;

} // namespace Attrib
