// The vault and vault-pack writer.
#include "tools/attrib/vault_writer.h"

#include "tools/common/byte_writer.h"

#include <algorithm>
#include <cstring>

namespace kltools {

namespace {

// Writes a record field by field, in platform (little-endian) order, through
// the format's own field list. Pointer slots are written as stored (0).
struct Put {
    ByteWriter& mW;
    void operator()(uint32_t& v) { mW.U32(v); }
    void operator()(uint16_t& v) { mW.U16(v); }
    void operator()(uint8_t& v) { mW.U8(v); }
    template <class T>
    void operator()(Ptr32<T>& p) {
        mW.U32(p.Raw());
    }
};

// The record is taken by value because Put binds its fields to non-const references; callers can
// therefore pass temporaries.
template <class R>
void PutRecord(ByteWriter& w, R record) {
    Put put{w};
    Attrib::Fields(put, record);
}

// Clears every byte, padding included, so a field the caller leaves alone is written as 0. Pointer
// slots depend on this, as they must stay 0 until a fix-up sets them.
template <class R>
R Zeroed() {
    R r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    return r;
}

// Pads with zeros up to the next multiple: size 5 with alignment 4 grows to 8, and 8 stays 8. The
// alignment must not be 0, since it is a divisor.
void AlignVector(std::vector<uint8_t>& v, size_t alignment) {
    while (v.size() % alignment) v.push_back(0);
}

} // namespace

// ---- Entries ----

AttribEntrySpec AttribEntrySpec::Inline(uint32_t key, uint32_t type, uint32_t word) {
    AttribEntrySpec e;
    e.mKey = key, e.mType = type, e.mFlags = Attrib::kEntryInline, e.mKind = Kind::Inline, e.mWord = word;
    return e;
}

// Keeps the float's bit pattern rather than converting its value: 1.0f is stored as the word
// 0x3F800000.
AttribEntrySpec AttribEntrySpec::Float(uint32_t key, uint32_t type, float value) {
    uint32_t word;
    std::memcpy(&word, &value, 4);
    return Inline(key, type, word);
}

// The entry has the inline flag, yet its bytes go to the data part: the entry's own word becomes
// the pointer to the text. The closing zero is added here, so text should not bring its own.
AttribEntrySpec AttribEntrySpec::Text(uint32_t key, uint32_t type, std::string_view text) {
    AttribEntrySpec e;
    e.mKey = key, e.mType = type, e.mFlags = Attrib::kEntryInline, e.mKind = Kind::InlinePointer;
    e.mBytes.assign(text.begin(), text.end());
    e.mBytes.push_back(0);
    return e;
}

Attrib::Definition DefinitionOf(uint32_t key, uint32_t type, uint16_t offset, uint16_t size, uint8_t flags,
                                uint16_t maxCount) {
    Attrib::Definition d{};
    d.mKey = key;
    d.mType = type;
    d.mOffset = offset;
    d.mSize = size;
    d.mMaxCount = maxCount;
    d.mFlags = flags;
    return d;
}

// With no flags set, the entry's word is a pointer to these bytes, which AddCollection places in
// the data part.
AttribEntrySpec AttribEntrySpec::Value(uint32_t key, uint32_t type, std::vector<uint8_t> bytes) {
    AttribEntrySpec e;
    e.mKey = key, e.mType = type, e.mFlags = 0, e.mKind = Kind::Data, e.mBytes = std::move(bytes);
    return e;
}

// The offset is written into the entry as given and gets no fix-up, so it must be relative to the
// start of the collection's layout block.
AttribEntrySpec AttribEntrySpec::InLayout(uint32_t key, uint32_t type, uint32_t offset, bool isArray) {
    AttribEntrySpec e;
    e.mKey = key, e.mType = type, e.mKind = Kind::Layout, e.mWord = offset;
    e.mFlags = uint8_t(Attrib::kEntryLayout | (isArray ? Attrib::kEntryArray : 0));
    return e;
}

AttribEntrySpec AttribEntrySpec::ArrayOf(uint32_t key, uint32_t type, uint16_t elementSize, uint16_t capacity,
                                         const std::vector<uint8_t>& elements) {
    // The array header gets type index 0; the element type is known from the entry's own type key.
    AttribEntrySpec e = Value(key, type, ArrayBytes(0, elementSize, capacity, elements));
    e.mFlags = Attrib::kEntryArray;
    return e;
}

// Two 12-byte elements with capacity 4 make an 8-byte header, 24 bytes of elements and 24 zero
// bytes, 56 in all. The capacity must be no smaller than the count, because elements beyond it are
// still written.
std::vector<uint8_t> ArrayBytes(uint16_t typeIndex, uint16_t elementSize, uint16_t capacity,
                                const std::vector<uint8_t>& elements) {
    ByteWriter w;
    const bool aligned = elementSize >= 16;
    // Only whole elements count: 26 bytes of 12-byte elements give 2.
    const uint16_t count = uint16_t(elementSize ? elements.size() / elementSize : 0);
    w.U16(capacity);
    w.U16(count);
    w.U16(elementSize);
    w.U16(uint16_t(typeIndex | (aligned ? Attrib::kArrayAligned : 0)));
    // Stretches the header from 8 to 16 bytes, so that elements of 16 bytes or more start on a
    // 16-byte boundary whenever the array itself does.
    if (aligned) w.Fill(0, 8);
    w.Raw(elements);
    const size_t total = (aligned ? 16 : 8) + size_t(capacity) * elementSize;
    if (w.Size() < total) w.Fill(0, total - w.Size());
    return w.Take();
}

std::vector<uint8_t> FloatBytes(const std::vector<float>& values) {
    ByteWriter w;
    for (float f : values) w.F32(f);
    return w.Take();
}

// ---- Vault ----

uint32_t VaultWriter::AddData(const void* bytes, size_t size, size_t alignment) {
    AlignVector(mData, alignment ? alignment : 1);
    // Read after the padding, so the offset is that of the first real byte.
    const uint32_t at = uint32_t(mData.size());
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    mData.insert(mData.end(), p, p + size);
    return at;
}

// Strings are packed without alignment, each closed by one zero byte; an empty one takes just that
// byte.
uint32_t VaultWriter::AddString(std::string_view text) {
    const uint32_t at = AddData(text.data(), text.size(), 1);
    mData.push_back(0);
    return at;
}

// Only queues the export. Its place in the description part is settled in Build, so the pointer
// slots stay relative to loadData until then.
void VaultWriter::AddRawExport(uint32_t key, uint32_t type, std::vector<uint8_t> loadData,
                               std::vector<std::pair<uint32_t, uint32_t>> pointers) {
    mExports.push_back(PendingExport{key, type, std::move(loadData), std::move(pointers)});
}

void VaultWriter::AddDatabase(uint32_t numClasses, const std::vector<AttribTypeSpec>& types) {
    uint32_t names = 0;
    for (size_t i = 0; i < types.size(); ++i) {
        const uint32_t at = AddString(types[i].mName);
        // Only the first name is linked, so the names must follow one another unbroken in the data
        // part. AddString's lack of padding ensures that, provided nothing else is added between
        // them.
        if (i == 0) names = at;
    }
    ByteWriter w;
    auto d = Zeroed<Attrib::DatabaseLoadData>();
    d.mNumClasses = numClasses;
    d.mNumTypes = uint32_t(types.size());
    PutRecord(w, d);
    // The sizes directly follow the record, in the same order as the names.
    for (const AttribTypeSpec& t : types) w.U32(t.mSize);
    std::vector<std::pair<uint32_t, uint32_t>> pointers;
    if (!types.empty()) pointers.push_back({offsetof(Attrib::DatabaseLoadData, mTypeNames), names});
    AddRawExport(0, stringhash32(Attrib::kDatabaseLoadDataName), w.Take(), pointers);
}

void VaultWriter::AddClass(const AttribClassSpec& desc) {
    std::vector<Attrib::Definition> defs = desc.mDefinitions;
    // Sorts a copy by ascending key, leaving the caller's list as it was. Equal keys are both
    // kept.
    std::sort(defs.begin(), defs.end(), [](const Attrib::Definition& a, const Attrib::Definition& b) { return a.mKey < b.mKey; });
    ByteWriter dw;
    for (Attrib::Definition d : defs) PutRecord(dw, d);
    const uint32_t defsAt = AddData(dw.Data(), dw.Size(), 16);
    uint32_t staticAt = 0;
    if (!desc.mStaticRecord.empty()) staticAt = AddData(desc.mStaticRecord.data(), desc.mStaticRecord.size(), 16);
    unsigned keyed = 0;
    // Counts the definitions that lie in the layout and are also reachable by key; this is the
    // default for the table's slot count. A class without definitions, such as the sun-and-sky
    // one, counts 0 and gets 1 slot.
    for (const Attrib::Definition& d : defs)
        if ((d.mFlags & Attrib::kDefInLayout) && !(d.mFlags & Attrib::kDefLayoutUnkeyed)) ++keyed;

    auto c = Zeroed<Attrib::ClassLoadData>();
    c.mKey = desc.mKey;
    c.mNumCollections = desc.mCollectionSlots;
    c.mNumDefinitions = uint32_t(defs.size());
    c.mStaticSize = uint32_t(desc.mStaticRecord.size());
    c.mLayoutSize = desc.mLayoutSize;
    c.mTableRotation = desc.mTableRotation;
    c.mTableSlots = desc.mTableSlots ? desc.mTableSlots : uint16_t(keyed ? keyed : 1);
    ByteWriter w;
    PutRecord(w, c);
    std::vector<std::pair<uint32_t, uint32_t>> pointers;
    // An empty list gets no fix-up, so its slot loads as null instead of pointing at whatever
    // comes next in the data part.
    if (!defs.empty()) pointers.push_back({offsetof(Attrib::ClassLoadData, mDefinitions), defsAt});
    if (!desc.mStaticRecord.empty()) pointers.push_back({offsetof(Attrib::ClassLoadData, mStaticData), staticAt});
    AddRawExport(desc.mKey, stringhash32(Attrib::kClassLoadDataName), w.Take(), pointers);
}

void VaultWriter::AddCollection(const AttribCollectionSpec& desc) {
    // Collects each type key once, in order of first use; entries then refer to a type by its
    // index in this list.
    std::vector<uint32_t> types;
    for (const AttribEntrySpec& e : desc.mEntries)
        if (std::find(types.begin(), types.end(), e.mType) == types.end()) types.push_back(e.mType);

    uint32_t layoutAt = 0;
    if (!desc.mLayout.empty()) layoutAt = AddData(desc.mLayout.data(), desc.mLayout.size(), 16);
    // A slot is relative to the layout block, so the block's offset is added: slot 8 in a block at
    // 64 becomes 72. Slots that do not fit wholly inside the block are dropped.
    for (const auto& [slot, target] : desc.mLayoutPointers)
        if (!desc.mLayout.empty() && slot + 4 <= desc.mLayout.size()) mDataPointers.push_back({layoutAt + slot, target});

    auto c = Zeroed<Attrib::CollectionLoadData>();
    c.mKey = desc.mKey;
    c.mClass = desc.mClass;
    c.mParent = desc.mParent;
    c.mTableSlots = desc.mTableSlots ? desc.mTableSlots : uint32_t(desc.mEntries.size());
    c.mTableRotation = desc.mTableRotation;
    c.mNumEntries = uint32_t(desc.mEntries.size());
    c.mNumTypes = uint16_t(types.size());
    ByteWriter w;
    PutRecord(w, c);
    for (uint32_t t : types) w.U32(t);
    std::vector<std::pair<uint32_t, uint32_t>> pointers;
    if (!desc.mLayout.empty()) pointers.push_back({offsetof(Attrib::CollectionLoadData, mLayout), layoutAt});
    for (const AttribEntrySpec& e : desc.mEntries) {
        // Must be worked out before the entry is written, while the writer's size is still the
        // offset at which the entry will start.
        const uint32_t wordAt = uint32_t(w.Size()) + offsetof(Attrib::CollectionEntry, mValue);
        auto entry = Zeroed<Attrib::CollectionEntry>();
        entry.mKey = e.mKey;
        // The search cannot fail, because the list was filled from these same entries.
        entry.mTypeIndex = uint16_t(std::find(types.begin(), types.end(), e.mType) - types.begin());
        entry.mFlags = e.mFlags;
        if (e.mKind == AttribEntrySpec::Kind::Inline || e.mKind == AttribEntrySpec::Kind::Layout) {
            entry.mValue = e.mWord;
        } else {
            // Values of 16 bytes or more are aligned to 16, which vectors and arrays with the long
            // header need; a 12-byte reference gets 4.
            const uint32_t at = AddData(e.mBytes.data(), e.mBytes.size(), e.mBytes.size() >= 16 ? 16 : 4);
            // Both ends of such a link are relative to the value. For a value placed at 32, the
            // link 4 -> 8 becomes 36 -> 40.
            for (const auto& [slot, target] : e.mPointers) mDataPointers.push_back({at + slot, at + target});
            pointers.push_back({wordAt, at});
        }
        PutRecord(w, entry);
    }
    AddRawExport(desc.mKey, stringhash32(Attrib::kCollectionLoadDataName), w.Take(), pointers);
}

// Works on copies and leaves the writer unchanged, so it can be called again, also after more has
// been added.
BuiltVault VaultWriter::Build() const {
    BuiltVault out;
    out.mName = mName;
    out.mData = mData;
    AlignVector(out.mData, 16);

    ByteWriter d;
    d.U32(Attrib::kVaultTagVers);
    // Chunk sizes include the 8 bytes of tag and size; here two version words make 16.
    d.U32(16);
    d.U32(mVersion[0]);
    d.U32(mVersion[1]);

    out.mDepChunkOffset = uint32_t(d.Size());
    d.U32(Attrib::kVaultTagDepN);
    d.U32(uint32_t(8 + 4 + 4 * (2 + mExtraDependencies.size())));
    d.U32(uint32_t(2 + mExtraDependencies.size()));
    // The vault's own two parts come first, in the order of VaultPart's values, because fix-ups
    // name a part by its index in this list.
    d.U32(stringhash32((mName + ".vlt").c_str()));
    d.U32(stringhash32((mName + ".bin").c_str()));
    for (const std::string& dep : mExtraDependencies) d.U32(stringhash32(dep.c_str()));

    // The load data, 16-aligned, inside DatN.
    ByteWriter dat;
    // Offsets of the exports within the DatN payload; they become offsets in the part once
    // datStart is added.
    std::vector<uint32_t> at;
    for (const PendingExport& e : mExports) {
        dat.Align(16);
        at.push_back(uint32_t(dat.Size()));
        dat.Raw(e.mBytes);
    }
    dat.Align(16);

    out.mExpChunkOffset = uint32_t(d.Size());
    d.U32(Attrib::kVaultTagExpN);
    d.U32(uint32_t(8 + 4 + 16 * mExports.size()));
    d.U32(uint32_t(mExports.size()));
    const size_t exportEntries = d.Size();
    for (size_t i = 0; i < mExports.size(); ++i) {
        auto e = Zeroed<Attrib::ExportEntry>();
        PutRecord(d, e); // offsets patched below, once DatN's place is known
    }
    // DatN's payload starts 16-aligned inside the part.
    d.U32(Attrib::kVaultTagDatN);
    const size_t datSizeAt = d.Reserve32();
    while ((d.Size() % 16) != 0) d.U32(0);
    // As this is a multiple of 16, load data aligned inside the payload is aligned in the part
    // too. With one export and no extra dependency, the chunks before end at 64, the DatN header
    // at 72, and the payload starts at 80.
    const uint32_t datStart = uint32_t(d.Size());
    d.Raw(dat.Bytes());
    // The size runs from the tag, 4 bytes before the size word, so it includes the padding ahead
    // of the payload.
    d.Patch32(datSizeAt, uint32_t(d.Size() - (datSizeAt - 4)));
    for (size_t i = 0; i < mExports.size(); ++i) {
        // The four words patched here, key, type, size and offset, must keep to the field order of
        // ExportEntry, and 16 to its size.
        const size_t base = exportEntries + 16 * i;
        d.Patch32(base + 0, mExports[i].mKey);
        d.Patch32(base + 4, mExports[i].mType);
        d.Patch32(base + 8, uint32_t(mExports[i].mBytes.size()));
        d.Patch32(base + 12, datStart + at[i]);
        out.mExports.push_back({mExports[i].mKey, mExports[i].mType, datStart + at[i], uint32_t(mExports[i].mBytes.size())});
    }

    // Turns slots relative to an export into offsets in the description part; the targets are
    // already data-part offsets.
    for (size_t i = 0; i < mExports.size(); ++i)
        for (const auto& [slot, target] : mExports[i].mPointers)
            out.mRelocs.push_back({VaultPart::Description, datStart + at[i] + slot, VaultPart::Data, target});
    for (const auto& [slot, target] : mDataPointers)
        out.mRelocs.push_back({VaultPart::Data, slot, VaultPart::Data, target});

    // This chunk comes last because its records need the final place of every export.
    out.mPtrChunkOffset = uint32_t(d.Size());
    d.U32(Attrib::kVaultTagPtrN);
    const size_t ptrSizeAt = d.Reserve32();
    // Pointer records do not say which part their slot is in; the base record before them does.
    // The relocations are therefore grouped by part, and a part without any gets no base record.
    for (VaultPart base : {VaultPart::Description, VaultPart::Data}) {
        bool chosen = false;
        for (const VaultReloc& r : out.mRelocs) {
            if (r.mFromPart != base) continue;
            if (!chosen) {
                auto f = Zeroed<Attrib::PointerFixup>();
                f.mKind = Attrib::kFixupBase;
                f.mBlock = uint16_t(base);
                PutRecord(d, f);
                chosen = true;
            }
            auto f = Zeroed<Attrib::PointerFixup>();
            f.mOffset = r.mFromOffset;
            f.mKind = Attrib::kFixupPointer;
            f.mBlock = uint16_t(r.mToPart);
            f.mValue = r.mToOffset;
            PutRecord(d, f);
        }
    }
    // These follow the last group, so a base record written before them is still in force unless
    // they bring their own.
    for (const Attrib::PointerFixup& f : mExtraFixups) PutRecord(d, f);
    PutRecord(d, Zeroed<Attrib::PointerFixup>()); // the end record
    d.Patch32(ptrSizeAt, uint32_t(d.Size() - (ptrSizeAt - 4)));
    out.mDescription = d.Take();
    return out;
}

// ---- Pack ----

std::vector<uint8_t> WriteVaultPack(const std::vector<BuiltVault>& vaults) {
    // The names are gathered first, since their total size decides where the first part can start.
    ByteWriter names;
    std::vector<uint32_t> nameAt;
    for (const BuiltVault& v : vaults) {
        nameAt.push_back(uint32_t(names.Size()));
        names.CString(v.mName);
    }
    const uint32_t namesOffset = uint32_t(sizeof(Attrib::VaultPackHeader) + vaults.size() * sizeof(Attrib::VaultPackEntry));
    // Rounds up to a multiple of 16: 33 becomes 48, and 32 stays 32.
    uint32_t at = uint32_t((namesOffset + names.Size() + 15) / 16 * 16);
    std::vector<Attrib::VaultPackEntry> entries;
    for (size_t i = 0; i < vaults.size(); ++i) {
        Attrib::VaultPackEntry e{};
        e.mNameOffset = nameAt[i];
        e.mDataSize = uint32_t(vaults[i].mData.size());
        // Each vault's data part comes before its description. These offsets are planned here and
        // not checked later, so the writing loop below must keep the same order and alignment.
        e.mDataOffset = at;
        at = (at + e.mDataSize + 15) / 16 * 16;
        e.mDescSize = uint32_t(vaults[i].mDescription.size());
        e.mDescOffset = at;
        at = (at + e.mDescSize + 15) / 16 * 16;
        entries.push_back(e);
    }
    ByteWriter w;
    Attrib::VaultPackHeader h{0, uint32_t(vaults.size()), namesOffset, uint32_t(names.Size())};
    PutRecord(w, h);
    for (const Attrib::VaultPackEntry& e : entries) PutRecord(w, e);
    w.Raw(names.Bytes());
    for (size_t i = 0; i < vaults.size(); ++i) {
        w.Align(16);
        w.Raw(vaults[i].mData);
        w.Align(16);
        w.Raw(vaults[i].mDescription);
    }
    // Pads the end as well, so the pack's size is a multiple of 16.
    w.Align(16);
    return w.Take();
}

} // namespace kltools
