// Builds attribute vaults and vault packs of any content: a data part holding
// definitions, layout blocks, values and names, and a description part with
// its Vers, DepN, PtrN, ExpN and DatN chunks. Pointers are written as 0 and
// set by PtrN fix-ups when the vault loads; the same relocations are returned
// so that tests can resolve load data in memory without the loader.
// Layouts come from sim/attrib/attrib_format.h and vault_format.h.
#pragma once
#include "sim/attrib/attrib_format.h"
#include "sim/attrib/vault_format.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kltools {

// The two parts of a vault, as block indices of its fix-ups.
enum class VaultPart : uint8_t { Description = 0, Data = 1 };

// A 4-byte pointer slot at mFrom (part, offset) that must hold the address of mTo.
struct VaultReloc {
    VaultPart mFromPart;
    uint32_t mFromOffset;
    VaultPart mToPart;
    uint32_t mToOffset;
};

struct AttribTypeSpec {
    std::string mName;
    uint32_t mSize;
};

// One entry of a collection's own table.
struct AttribEntrySpec {
    enum class Kind { Inline, InlinePointer, Layout, Data };
    uint32_t mKey = 0;
    uint32_t mType = 0;   // type key
    uint8_t mFlags = 0;   // entry flags (Attrib::kEntry*); set by the helpers
    Kind mKind = Kind::Inline;
    uint32_t mWord = 0;   // Inline: the value; Layout: the offset in the layout block
    std::vector<uint8_t> mBytes; // InlinePointer: bytes the word points at; Data: the value (or array)
    std::vector<std::pair<uint32_t, uint32_t>> mPointers; // Data: slots in mBytes -> offsets in mBytes

    static AttribEntrySpec Inline(uint32_t key, uint32_t type, uint32_t word);
    static AttribEntrySpec Float(uint32_t key, uint32_t type, float value);
    static AttribEntrySpec Text(uint32_t key, uint32_t type, std::string_view text); // inline pointer to the text
    static AttribEntrySpec Value(uint32_t key, uint32_t type, std::vector<uint8_t> bytes);
    static AttribEntrySpec InLayout(uint32_t key, uint32_t type, uint32_t offset, bool isArray);
    // An Attrib::Array of elementSize-byte elements (the bytes of count of
    // them) with room for capacity; elementSize 0 is not supported here.
    static AttribEntrySpec ArrayOf(uint32_t key, uint32_t type, uint16_t elementSize, uint16_t capacity,
                                   const std::vector<uint8_t>& elements);
};

// The bytes of an Attrib::Array: header, then elements, then room up to capacity.
std::vector<uint8_t> ArrayBytes(uint16_t typeIndex, uint16_t elementSize, uint16_t capacity,
                                const std::vector<uint8_t>& elements);
std::vector<uint8_t> FloatBytes(const std::vector<float>& values);

// A field definition by raw keys (several exist only as hashes).
Attrib::Definition DefinitionOf(uint32_t key, uint32_t type, uint16_t offset, uint16_t size, uint8_t flags,
                                uint16_t maxCount = 0);

struct AttribClassSpec {
    uint32_t mKey = 0;
    uint32_t mCollectionSlots = 4;
    std::vector<Attrib::Definition> mDefinitions; // sorted by the writer
    uint32_t mLayoutSize = 0;
    std::vector<uint8_t> mStaticRecord;            // empty: none
    uint16_t mTableRotation = 0;
    uint16_t mTableSlots = 0;                      // 0: as many as keyed layout fields (at least 1)
};

struct AttribCollectionSpec {
    uint32_t mKey = 0;
    uint32_t mClass = 0;
    uint32_t mParent = 0;
    uint32_t mTableSlots = 0;                      // 0: as many as entries
    uint32_t mTableRotation = 0;
    std::vector<uint8_t> mLayout;                  // empty: no layout block
    // 4-byte slots in mLayout -> data-part offsets they must address (AddString, AddData).
    std::vector<std::pair<uint32_t, uint32_t>> mLayoutPointers;
    std::vector<AttribEntrySpec> mEntries;
};

// Where the writer put things, for tests that change single fields.
struct BuiltVault {
    std::string mName; // without ".bin" / ".vlt"
    std::vector<uint8_t> mData;
    std::vector<uint8_t> mDescription;
    std::vector<VaultReloc> mRelocs;
    struct Export {
        uint32_t mKey, mType, mOffset, mSize; // offset in the description part
    };
    std::vector<Export> mExports;
    uint32_t mPtrChunkOffset = 0;  // of the PtrN chunk header in the description part
    uint32_t mExpChunkOffset = 0;
    uint32_t mDepChunkOffset = 0;
};

class VaultWriter {
public:
    explicit VaultWriter(std::string name) : mName(std::move(name)) {}

    void AddDatabase(uint32_t numClasses, const std::vector<AttribTypeSpec>& types);
    void AddClass(const AttribClassSpec& desc);
    void AddCollection(const AttribCollectionSpec& desc);
    // An export with given load data; pointers lists slots in it -> data-part offsets.
    void AddRawExport(uint32_t key, uint32_t type, std::vector<uint8_t> loadData,
                      std::vector<std::pair<uint32_t, uint32_t>> pointers = {});
    // Bytes in the data part (aligned); returns their offset.
    uint32_t AddData(const void* bytes, size_t size, size_t alignment = 4);
    uint32_t AddString(std::string_view text);
    void SetVersion(uint32_t a, uint32_t b) { mVersion[0] = a, mVersion[1] = b; }
    // A further DepN entry (the key of name; "" gives key 0); block 2 is the first.
    void AddDependency(const std::string& name) { mExtraDependencies.push_back(name); }
    // Fix-up records written after the generated ones, before the end record.
    void AddFixup(const Attrib::PointerFixup& f) { mExtraFixups.push_back(f); }

    BuiltVault Build() const;

private:
    struct PendingExport {
        uint32_t mKey, mType;
        std::vector<uint8_t> mBytes;
        std::vector<std::pair<uint32_t, uint32_t>> mPointers; // slot in mBytes -> data offset
    };

    std::string mName;
    std::vector<uint8_t> mData;
    std::vector<std::pair<uint32_t, uint32_t>> mDataPointers; // slot in data -> data offset
    std::vector<PendingExport> mExports;
    std::vector<std::string> mExtraDependencies;
    std::vector<Attrib::PointerFixup> mExtraFixups;
    uint32_t mVersion[2] = {1, 0};
};

// A pack of vaults: header, 20-byte entries, names, then the parts (16-aligned).
std::vector<uint8_t> WriteVaultPack(const std::vector<BuiltVault>& vaults);

} // namespace kltools
