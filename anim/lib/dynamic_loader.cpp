// Linking of one relocatable object: header and section checks, the symbol
// index, relocation, constructors and destructors, and symbol enumeration.
#include "anim/lib/dynamic_loader.h"

#include "anim/lib/elf_format.h"
#include "anim/lib/uqgl4_memory.h"
#include "foundation/base/endian.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace UqGL4 {

using UqGL4Internal::UqGL4Free;
using UqGL4Internal::UqGL4Malloc;

// Links a relocatable 32-bit object where it lies in memory and gives access to its symbols by
// name and by type. The constructor runs Initialize, which checks the headers, rewrites typed
// names, builds the hash index and adds it to the hashhead list, then Resolve, which patches the
// relocated words and runs the constructors registered for symbol types. Imports are searched for
// in the other listed objects, the caller's resolver, the symbol pool and the runtime allocators,
// in that order. The list and the three pools are shared by all loaders. Destruction takes the
// index down first and then destroys the constructed objects.
HashPointer* hashhead = nullptr;
SymbolPool DynamicLoader::gSymbolPool;
ConstructorPool DynamicLoader::gConsPool;
RuntimeAllocConstructorPool DynamicLoader::gRuntimeAllocConsPool;

namespace {

constexpr char kEmpty[] = "";

// Copied bytewise because a relocation may point at any byte offset, while a direct u32 read needs
// an aligned address.
u32 LoadWord(const u8* p) {
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}

void StoreWord(u8* p, u32 v) { std::memcpy(p, &v, 4); }

bool Aligned4(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 3) == 0; }

// Ranges are half open, so neighbours do not overlap: 0 + 52 and 52 + 40 merely touch. An empty
// range overlaps nothing. The 64-bit sums of 32-bit offsets and sizes cannot wrap.
bool Overlap(u64 a, u64 aSize, u64 b, u64 bSize) { return aSize && bSize && a < b + bSize && b < a + aSize; }

// The string at offset inside a table, when the table holds its terminator.
const char* TableString(const char* table, unsigned tableSize, u32 offset) {
    if (!table || offset >= tableSize) return nullptr;
    // Without this search a last string lacking its NUL would let strlen or strcmp run past the
    // table.
    if (!std::memchr(table + offset, 0, tableSize - offset)) return nullptr;
    return table + offset;
}

template <class T>
T* Allocate(unsigned count, const char* label) {
    // An object without symbols still gets a one-element array, so null means just one thing to
    // the callers: no memory. Release uses the same minimum when it gives the sizes back.
    if (count == 0) count = 1;
    return static_cast<T*>(UqGL4Malloc(count * sizeof(T), label));
}

// "__Type:::name" becomes "name" NUL 0x7F "Type" NUL; the bytes left over are cleared.
bool RewriteTypedName(char* s, size_t length, bool& tooLong) {
    tooLong = false;
    if (length < 2 || std::memcmp(s, kTypedPrefix, 2) != 0) return false;
    const char* sep = std::strstr(s + 2, kTypedSeparator);
    if (!sep) return false;
    size_t typeLength = static_cast<size_t>(sep - (s + 2));
    // The type is held in a fixed buffer while the name moves over it. Too long a type is reported
    // apart from "not a typed name", since the caller fails on the first and ignores the second.
    if (typeLength > kMaxTypeNameLength) {
        tooLong = true;
        return false;
    }
    char type[kMaxTypeNameLength + 1];
    std::memcpy(type, s + 2, typeLength);
    const char* name = sep + 3;
    size_t nameLength = length - static_cast<size_t>(name - s);
    // Source and destination can overlap when the name is longer than what stood before it, hence
    // memmove.
    std::memmove(s, name, nameLength);
    s[nameLength] = '\0';
    s[nameLength + 1] = static_cast<char>(kTypeMarker);
    std::memcpy(s + nameLength + 2, type, typeLength);
    size_t used = nameLength + 2 + typeLength;
    std::memset(s + used, 0, length + 1 - used);
    return true;
}

} // namespace

DynamicLoader::DynamicLoader(void* payload, unsigned size, ResolverFn resolver, const char* fileName)
    : mPayload(static_cast<u8*>(payload)), mPayloadSize(size), mResolver(resolver), mFileName(fileName ? fileName : "object") {
    // A failure at either stage gives the index back at once and leaves the reason in the fault.
    // Objects already made for imports stay recorded until the destructor runs.
    if (Initialize() && Resolve()) return;
    Release();
}

// Release comes first, so the object can no longer be found through hashhead while its contents
// are destroyed. The destructor lists hold their own pointers and do not need the index; the
// payload belongs to the caller and is not freed here.
DynamicLoader::~DynamicLoader() {
    Release();
    RunDestructors();
}

// Returns either a loaded object or null with the fault filled in, so the caller has no
// half-linked loader to deal with.
DynamicLoader* DynamicLoader::Create(void* payload, unsigned size, ResolverFn resolver, const char* fileName, DataFault& fault) {
    void* memory = UqGL4Malloc(sizeof(DynamicLoader), "UqGL4::DynamicLoader");
    if (!memory) {
        fault.Set(0, "%s: no memory for its loader", fileName ? fileName : "object");
        return nullptr;
    }
    DynamicLoader* loader = new (memory) DynamicLoader(payload, size, resolver, fileName);
    if (loader->Loaded()) return loader;
    // The fault is a member of the loader and must be copied out before Destroy.
    fault = loader->Fault();
    Destroy(loader);
    return nullptr;
}

// Counterpart of Create: the memory came from UqGL4Malloc, so the destructor is called by hand and
// the block returned with its size. A loader made in another way must not be passed here. Null is
// accepted.
void DynamicLoader::Destroy(DynamicLoader* loader) {
    if (!loader) return;
    loader->~DynamicLoader();
    UqGL4Free(loader, sizeof(DynamicLoader));
}

// Formats the text first and then puts the file name and offset before it. The result is passed
// straight on as the failing return value by the callers.
bool DynamicLoader::Fail(u64 offset, const char* format, ...) {
    char text[DataFault::kTextSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return mFault.Set(offset, "%s @0x%llx: %s", mFileName, static_cast<unsigned long long>(offset), text);
}

bool DynamicLoader::Initialize() {
    // Headers, symbols and relocations are read through pointers cast into the payload, so its
    // start must be aligned; the offset checks further down rely on that.
    if (!mPayload || !Aligned4(mPayload)) return Fail(0, "object not 4-byte aligned in memory");
    // Relocation writes addresses into 32-bit words and imports are kept as u32, so the object's
    // whole range has to fit.
    if (reinterpret_cast<uintptr_t>(mPayload) + mPayloadSize > 0xFFFFFFFFu)
        return Fail(0, "object lies above 4 GB: its addresses do not fit 32 bits");
    if (mPayloadSize < sizeof(Elf32Header)) return Fail(0, "object of %u bytes is shorter than its header", mPayloadSize);

    void* indexMemory = UqGL4Malloc(sizeof(HashPointer), "UqGL4::HashPointer");
    if (!indexMemory) return Fail(0, "no memory for the symbol index");
    // Braces clear the index, so Release can tell from null pointers what has been allocated when
    // a later check fails.
    mIndex = new (indexMemory) HashPointer{};
    HashPointer& ix = *mIndex;
    ix.mOwner = this;
    ix.mHeader = reinterpret_cast<Elf32Header*>(mPayload);
    // Structures are little-endian as the host is: the conversions change nothing here.
    Elf32Header& h = *ix.mHeader;
    bPlatEndianSwap(&h.e_shoff);
    bPlatEndianSwap(&h.e_shnum);
    bPlatEndianSwap(&h.e_shstrndx);

    // Computed in 64 bits: an offset near 4 GB plus the table size would wrap in 32 bits and pass
    // the size check.
    const u64 tableEnd = u64(h.e_shoff) + u64(h.e_shnum) * sizeof(Elf32SectionHeader);
    if (h.e_shnum == 0) return Fail(offsetof(Elf32Header, e_shnum), "object has no sections");
    if (h.e_shentsize != sizeof(Elf32SectionHeader))
        return Fail(offsetof(Elf32Header, e_shentsize), "section header size %u, not 40", h.e_shentsize);
    if ((h.e_shoff & 3) != 0 || tableEnd > mPayloadSize)
        return Fail(offsetof(Elf32Header, e_shoff), "section table at 0x%x (%u headers) outside the %u-byte object", h.e_shoff,
                    h.e_shnum, mPayloadSize);
    if (h.e_shstrndx >= h.e_shnum) return Fail(offsetof(Elf32Header, e_shstrndx), "section name table %u of %u", h.e_shstrndx, h.e_shnum);

    ix.mSectionCount = h.e_shnum;
    ix.mSections = reinterpret_cast<Elf32SectionHeader*>(mPayload + h.e_shoff);
    ix.mSectionData = Allocate<u8*>(ix.mSectionCount, "UqGL4::section data");
    if (!ix.mSectionData) return Fail(0, "no memory for the section table");

    for (unsigned i = 0; i < ix.mSectionCount; ++i) {
        Elf32SectionHeader& s = ix.mSections[i];
        u64 at = h.e_shoff + u64(i) * sizeof(Elf32SectionHeader);
        bPlatEndianSwap(&s); // the ten words
        ix.mSectionData[i] = nullptr;
        // A section of type 0 keeps a null data pointer. Later steps use that null to refuse it as
        // a relocation target or as the home of a symbol.
        if (s.sh_type == 0) continue;
        if (u64(s.sh_offset) + s.sh_size > mPayloadSize)
            return Fail(at + offsetof(Elf32SectionHeader, sh_offset), "section %u (0x%x + %u bytes) outside the %u-byte object", i,
                        s.sh_offset, s.sh_size, mPayloadSize);
        ix.mSectionData[i] = mPayload + s.sh_offset;
    }

    const Elf32SectionHeader& names = ix.mSections[h.e_shstrndx];
    const char* nameTable = reinterpret_cast<const char*>(ix.mSectionData[h.e_shstrndx]);
    int symtab = -1;
    int strtab = -1;
    for (unsigned i = 0; i < ix.mSectionCount; ++i) {
        Elf32SectionHeader& s = ix.mSections[i];
        u64 at = h.e_shoff + u64(i) * sizeof(Elf32SectionHeader);
        if (s.sh_type != kSectionRel && s.sh_type != kSectionSymTab && s.sh_type != kSectionStrTab) continue;
        const char* name = TableString(nameTable, names.sh_size, s.sh_name);
        if (!name) return Fail(at, "section %u name at 0x%x outside the section name table", i, s.sh_name);
        // Resolve uses sh_link and sh_info as indices without testing them again, so both are
        // settled here: the link must be a symbol table and the target a section with bytes.
        if (s.sh_type == kSectionRel) {
            if (s.sh_link >= ix.mSectionCount || ix.mSections[s.sh_link].sh_type != kSectionSymTab)
                return Fail(at + offsetof(Elf32SectionHeader, sh_link), "relocation section %u links section %u, not a symbol table", i,
                            s.sh_link);
            if (s.sh_info == 0 || s.sh_info >= ix.mSectionCount || !ix.mSectionData[s.sh_info])
                return Fail(at + offsetof(Elf32SectionHeader, sh_info), "relocation section %u targets section %u, which has no bytes", i,
                            s.sh_info);
            if ((s.sh_offset & 3) != 0) return Fail(at + offsetof(Elf32SectionHeader, sh_offset), "relocation section %u not aligned", i);
        } else if (s.sh_type == kSectionSymTab) {
            if (s.sh_link >= ix.mSectionCount || ix.mSections[s.sh_link].sh_type != kSectionStrTab)
                return Fail(at + offsetof(Elf32SectionHeader, sh_link), "symbol table %u links section %u, not a string table", i, s.sh_link);
            // Other symbol tables are only checked for their link. The one with this name is
            // indexed, the last if there are several.
            if (std::strcmp(name, kSymTabName) == 0) {
                if ((s.sh_offset & 3) != 0) return Fail(at + offsetof(Elf32SectionHeader, sh_offset), "symbol table not aligned");
                symtab = static_cast<int>(i);
            }
        } else if (std::strcmp(name, kStrTabName) == 0) {
            strtab = static_cast<int>(i);
        }
    }

    if (symtab >= 0) {
        ix.mSymbols = reinterpret_cast<Elf32Symbol*>(ix.mSectionData[symtab]);
        // Whole entries are counted; bytes left over at the end of the section are ignored.
        ix.mSymbolCount = static_cast<int>(ix.mSections[symtab].sh_size / sizeof(Elf32Symbol));
    }
    // Must come before the string table is rewritten below, which is the first step that changes
    // bytes of unknown extent.
    if (!CheckOverlaps(symtab, strtab)) return false;
    if (strtab >= 0) {
        const Elf32SectionHeader& s = ix.mSections[strtab];
        char* table = reinterpret_cast<char*>(ix.mSectionData[strtab]);
        ix.mStringTable = table;
        ix.mStringTableSize = s.sh_size;
        // Only a string whose terminator lies inside the table is rewritten.
        for (unsigned at = 0; at < s.sh_size;) {
            const void* end = std::memchr(table + at, 0, s.sh_size - at);
            if (!end) break;
            size_t length = static_cast<size_t>(static_cast<const char*>(end) - (table + at));
            bool tooLong;
            RewriteTypedName(table + at, length, tooLong);
            if (tooLong) return Fail(s.sh_offset + at, "typed symbol name with a type longer than %u characters", kMaxTypeNameLength);
            // Steps over the original length, so the marker and type just written inside that span
            // are not scanned as strings of their own.
            at += static_cast<unsigned>(length) + 1;
        }
    }
    if (ix.mSymbolCount > 0 && !ix.mStringTable) return Fail(0, "symbols without a %s section", kStrTabName);

    // -1 ends a chain, since 0 is a valid symbol index.
    for (s32& b : ix.mBuckets) b = -1;
    unsigned count = static_cast<unsigned>(ix.mSymbolCount);
    ix.mChain = Allocate<s32>(count, "UqGL4::dynamic symbols");
    ix.mDefined = Allocate<u8>(count, "UqGL4::dynamic symbols 2");
    ix.mImportAddress = Allocate<u32>(count, "UqGL4::dynamic imports");
    if (!ix.mChain || !ix.mDefined || !ix.mImportAddress) return Fail(0, "no memory for the index of %u symbols", count);

    for (int i = 0; i < ix.mSymbolCount; ++i) {
        Elf32Symbol& sym = ix.mSymbols[i];
        u64 at = ix.mSections[symtab].sh_offset + u64(i) * sizeof(Elf32Symbol);
        bPlatEndianSwap(&sym.st_name);
        bPlatEndianSwap(&sym.st_value);
        bPlatEndianSwap(&sym.st_size);
        bPlatEndianSwap(&sym.st_shndx);
        // The field is used from here on to record where an import was found, so whatever the
        // object stored there has to be cleared first.
        sym.st_other = kSourceNone;
        ix.mImportAddress[i] = 0;
        const char* name = TableString(ix.mStringTable, ix.mStringTableSize, sym.st_name);
        if (!name) return Fail(at, "symbol %d name at 0x%x outside the string table", i, sym.st_name);
        // Section 0 means undefined in ELF. An index past the table, such as the reserved 0xFFF1
        // in an object with fewer sections, also counts as not defined here, and a relocation
        // against it is looked up as an import.
        bool defined = sym.st_shndx > 0 && sym.st_shndx < ix.mSectionCount;
        if (defined) {
            const Elf32SectionHeader& home = ix.mSections[sym.st_shndx];
            // The whole extent of the symbol must fit its section. This lets dlsym and GetSymbol
            // add st_value to the section's address without a check.
            if (!ix.mSectionData[sym.st_shndx] || u64(sym.st_value) + sym.st_size > home.sh_size)
                return Fail(at, "symbol \"%s\" (0x%x + %u bytes) outside its section %u", name, sym.st_value, sym.st_size, sym.st_shndx);
        }
        unsigned hash = elfhash(name);
        // New symbols go to the front of their chain. When a name is defined twice, dlsym meets
        // the later entry first.
        ix.mChain[i] = ix.mBuckets[hash];
        ix.mBuckets[hash] = i;
        ix.mDefined[i] = defined ? 1 : 0;
    }

    // Linked only after every check has passed, so other loaders do not see an unfinished index.
    // The newest object goes to the front, and its definitions are therefore found before those of
    // older ones.
    ix.mNext = hashhead;
    ix.mPrev = nullptr;
    if (hashhead) hashhead->mPrev = mIndex;
    hashhead = mIndex;
    return true;
}

// The string table is rewritten and relocated words are written in place: neither
// may land on the structures already checked (header, section table, symbols,
// names, relocations), or a later read would trust bytes that changed.
bool DynamicLoader::CheckOverlaps(int symtab, int strtab) {
    const HashPointer& ix = *mIndex;
    // Sections whose contents are read again after the first write: relocation tables, the indexed
    // symbols and the string table.
    auto structural = [&](unsigned i) {
        u32 type = ix.mSections[i].sh_type;
        return type == kSectionRel || static_cast<int>(i) == symtab || static_cast<int>(i) == strtab;
    };
    // Tests section i against the file header, the section table and the structural sections other
    // than itself.
    auto clash = [&](unsigned i, u64 at, u64 size) {
        const Elf32SectionHeader& s = ix.mSections[i];
        if (Overlap(s.sh_offset, s.sh_size, 0, sizeof(Elf32Header)) ||
            Overlap(s.sh_offset, s.sh_size, ix.mHeader->e_shoff, u64(ix.mSectionCount) * sizeof(Elf32SectionHeader)))
            return true;
        for (unsigned j = 0; j < ix.mSectionCount; ++j)
            if (j != i && structural(j) && Overlap(at, size, ix.mSections[j].sh_offset, ix.mSections[j].sh_size)) return true;
        return false;
    };
    u64 tableAt = ix.mHeader->e_shoff;
    if (strtab >= 0 && clash(static_cast<unsigned>(strtab), ix.mSections[strtab].sh_offset, ix.mSections[strtab].sh_size))
        return Fail(tableAt + u64(strtab) * sizeof(Elf32SectionHeader), "string table overlaps the object's structures");
    for (unsigned i = 0; i < ix.mSectionCount; ++i) {
        const Elf32SectionHeader& s = ix.mSections[i];
        if (s.sh_type != kSectionRel) continue;
        const Elf32SectionHeader& t = ix.mSections[s.sh_info];
        // The target is tested for being structural on its own, because clash skips the section it
        // is asked about.
        if (structural(s.sh_info) || clash(s.sh_info, t.sh_offset, t.sh_size))
            return Fail(tableAt + u64(i) * sizeof(Elf32SectionHeader), "relocation section %u targets bytes of the object's structures", i);
    }
    return true;
}

// No range check is needed: Initialize has verified each st_name and its terminator against this
// table.
const char* DynamicLoader::SymbolName(int i) const { return mIndex->mStringTable + mIndex->mSymbols[i].st_name; }

// Stops at the first source that knows the name and stores its number and address in the symbol. A
// resolver or the pool may report a name as found with a null address; an other object counts only
// with a non-null one.
bool DynamicLoader::LookUpImport(int i, const char* name) {
    HashPointer& ix = *mIndex;
    void* address = nullptr;
    u8 source = kSourceNone;
    for (const HashPointer* other = hashhead; other && source == kSourceNone; other = other->mNext) {
        // The object's own index is already in the list while it is being resolved, so it has to
        // be skipped.
        if (other == mIndex) continue;
        if ((address = dlsym(other, name))) source = kSourceOtherObject;
    }
    bool found = false;
    if (source == kSourceNone && mResolver) {
        address = mResolver(name, found);
        if (found) source = kSourceResolver;
    }
    if (source == kSourceNone) {
        address = gSymbolPool.Search(name, found);
        if (found) source = kSourcePool;
    }
    if (source == kSourceNone) {
        address = RuntimeAllocate(i, name, found);
        if (found) source = kSourceRuntimeAlloc;
    }
    if (source == kSourceNone) return false;
    // An address above 4 GB ends the search with a failure; the remaining sources are not tried.
    if (reinterpret_cast<uintptr_t>(address) > 0xFFFFFFFFu) return false;
    ix.mSymbols[i].st_other = source;
    ix.mImportAddress[i] = static_cast<u32>(reinterpret_cast<uintptr_t>(address));
    return true;
}

// An import named "RUNTIME_ALLOC::name" is made by the runtime allocator of its
// type. The object is recorded for destruction before its address is checked,
// so that one the relocation cannot use still goes with the loader.
void* DynamicLoader::RuntimeAllocate(int i, const char* name, bool& found) {
    found = false;
    const size_t prefix = sizeof(kRuntimeAllocPrefix) - 1;
    if (std::strncmp(name, kRuntimeAllocPrefix, prefix) != 0) return nullptr;
    // The allocator is chosen by the type the name rewrite left behind the name, while the
    // constructor gets the name without its prefix and the full name as its last argument.
    const char* type = GetSymbol(i).mType;
    RuntimeAllocConstructorFn constructor = gRuntimeAllocConsPool.FindConstructor(type);
    if (!constructor) return nullptr;
    unsigned size = 0;
    bool needsDestroying = false;
    void* object = constructor(name + prefix, this, size, needsDestroying, name);
    if (!object) return nullptr;
    if (needsDestroying) {
        auto* entry = static_cast<RuntimeAllocDestructorEntry*>(
            UqGL4Malloc(sizeof(RuntimeAllocDestructorEntry), "UqGL4::DynamicLoader::RuntimeAllocDestructorEntry"));
        RuntimeAllocDestructorFn destructor = gRuntimeAllocConsPool.FindDestructor(type);
        // Without an entry nothing would remember the object, so it is destroyed on the spot and
        // the import counts as not found.
        if (!entry) {
            if (destructor) destructor(object, size);
            return nullptr;
        }
        *entry = {destructor, object, size, mRuntimeAllocs};
        // Added at the head, so RunDestructors takes these objects down in the reverse of the
        // order they were made.
        mRuntimeAllocs = entry;
    }
    found = true;
    return object;
}

bool DynamicLoader::SymbolAddress(int i, u32& address) {
    HashPointer& ix = *mIndex;
    const Elf32Symbol& sym = ix.mSymbols[i];
    // Symbol types from this value up take no lookup and add 0 to the relocated word.
    if ((sym.st_info & 0xF) >= kSymTypeFirstWithoutAddress) {
        address = 0;
        return true;
    }
    if (sym.st_other >= kSourceOtherObject) {
        address = ix.mImportAddress[i];
        return true;
    }
    if (ix.mDefined[i]) {
        address = static_cast<u32>(reinterpret_cast<uintptr_t>(ix.mSectionData[sym.st_shndx] + sym.st_value));
        return true;
    }
    // Looked up once: the import's address is kept for every later relocation.
    return LookUpImport(i, SymbolName(i)) && SymbolAddress(i, address);
}

bool DynamicLoader::Resolve() {
    HashPointer& ix = *mIndex;
    if (ix.mResolved) return true;
    // Set before the work starts: entries are swapped and words added to in place, so a second
    // pass over the same object would apply the relocations twice.
    ix.mResolved = true;
    for (unsigned r = 0; r < ix.mSectionCount; ++r) {
        const Elf32SectionHeader& rel = ix.mSections[r];
        if (rel.sh_type != kSectionRel) continue;
        // Only relocations against the indexed table: its names are the rewritten ones.
        if (ix.mSymbols == nullptr || ix.mSectionData[rel.sh_link] != reinterpret_cast<u8*>(ix.mSymbols))
            return Fail(ix.mHeader->e_shoff + u64(r) * sizeof(Elf32SectionHeader), "relocation section %u not against %s", r, kSymTabName);
        const Elf32SectionHeader& target = ix.mSections[rel.sh_info];
        u8* targetData = ix.mSectionData[rel.sh_info];
        Elf32Rel* entries = reinterpret_cast<Elf32Rel*>(ix.mSectionData[r]);
        unsigned count = rel.sh_size / sizeof(Elf32Rel);
        for (unsigned e = 0; e < count; ++e) {
            Elf32Rel& entry = entries[e];
            u64 at = rel.sh_offset + u64(e) * sizeof(Elf32Rel);
            bPlatEndianSwap(&entry.r_offset);
            bPlatEndianSwap(&entry.r_info);
            u32 symbol = RelSymbol(entry.r_info);
            // SymbolAddress indexes the symbol arrays directly and depends on this bound.
            if (symbol >= static_cast<u32>(ix.mSymbolCount))
                return Fail(at, "relocation against symbol %u of %d", symbol, ix.mSymbolCount);
            // Each relocation type reads and writes a full word, so four bytes must fit. In a
            // 16-byte section the last offset accepted is 12.
            if (u64(entry.r_offset) + 4 > target.sh_size)
                return Fail(at, "relocation target 0x%x outside its %u-byte section %u", entry.r_offset, target.sh_size, rel.sh_info);
            u32 s;
            if (!SymbolAddress(static_cast<int>(symbol), s)) return Fail(at, "unresolved symbol \"%s\"", SymbolName(static_cast<int>(symbol)));

            // Word arithmetic only. The 16-bit field of types 5 and 6 is the half the
            // console stores first: the word's upper half.
            u8* p = targetData + entry.r_offset;
            u32 word = LoadWord(p);
            bPlatEndianSwap(&word);
            switch (RelType(entry.r_info)) {
            // The addend is the value already stored in the word: a pointer to base + 8 holds 8
            // and becomes s + 8.
            case kRelocWord32: word += s; break;
            // The low 26 bits count words, the top 6 are kept. With word 0x0C000010 and s =
            // 0x00100000 the field gives 0x40 bytes, the sum is 0x00100040, and a quarter of it is
            // 0x00040010, so the result is 0x0C040010.
            case kRelocJump26: word = (word & 0xFC000000u) | ((((word & 0x03FFFFFFu) * 4u + s) / 4u) & 0x03FFFFFFu); break;
            // Adds the upper half of s to the upper half of the word, cut to 16 bits, and leaves
            // the lower half alone: 0x00013C02 with s = 0x00123456 becomes 0x00133C02.
            case kRelocHi16: word = ((((word >> 16) + (s >> 16)) & 0xFFFFu) << 16) | (word & 0xFFFFu); break;
            // The same field takes the lower half of s: 0x00013C02 with s = 0x00123456 becomes
            // 0x34573C02.
            case kRelocLo16: word = ((((word >> 16) + (s & 0xFFFFu)) & 0xFFFFu) << 16) | (word & 0xFFFFu); break;
            // Other types write the word back unchanged, though their symbol still had to resolve.
            default: break;
            }
            StoreWord(p, word);
        }
    }
    // Comes after all sections are relocated, because a constructor may follow any pointer in its
    // object.
    if (!RunConstructors()) return false;
    mResolved = true;
    return true;
}

// Counts first and constructs second, so the list is allocated once at its exact size and no
// constructor has run if that allocation fails. Imports are left out, as they belong to whoever
// defined them; symbols without an address or a registered constructor are skipped.
bool DynamicLoader::RunConstructors() {
    int own = 0;
    for (int i = 0; i < GetCount(); ++i) {
        Symbol s = GetSymbol(i);
        if (s.mOwn && s.mAddress && gConsPool.FindConstructor(s.mType)) ++own;
    }
    if (own == 0) return true;
    mConstructed = Allocate<Constructed>(static_cast<unsigned>(own), "UqGL4::dynamic destructor list");
    if (!mConstructed) return Fail(0, "no memory for the list of %d constructed objects", own);
    for (int i = 0; i < GetCount(); ++i) {
        Symbol s = GetSymbol(i);
        if (!s.mOwn || !s.mAddress) continue;
        ConstructorFn constructor = gConsPool.FindConstructor(s.mType);
        if (!constructor) continue;
        constructor(s.mAddress, this, s.mName);
        // The destructor is looked up now and stored with the object, so tearing down needs
        // neither the index nor the type name. It may be null.
        mConstructed[mConstructedCount++] = {gConsPool.FindDestructor(s.mType), s.mAddress};
    }
    return true;
}

void DynamicLoader::RunDestructors() {
    // Last constructed, first destroyed, in case a later object uses an earlier one.
    for (int i = mConstructedCount - 1; i >= 0; --i)
        if (mConstructed[i].mDestructor) mConstructed[i].mDestructor(mConstructed[i].mObject);
    if (mConstructed) UqGL4Free(mConstructed, static_cast<unsigned>(mConstructedCount > 0 ? mConstructedCount : 1) * sizeof(Constructed));
    mConstructed = nullptr;
    mConstructedCount = 0;
    while (RuntimeAllocDestructorEntry* entry = mRuntimeAllocs) {
        // The entry is taken off the list before its destructor is called and its memory freed.
        mRuntimeAllocs = entry->mNext;
        if (entry->mDestructor) entry->mDestructor(entry->mObject, entry->mSize);
        UqGL4Free(entry, sizeof(RuntimeAllocDestructorEntry));
    }
}

// Can be called at any stage of a failed load and more than once: the destructor calls it again
// after a failed constructor did, and then finds no index.
void DynamicLoader::Release() {
    if (!mIndex) {
        mResolved = false;
        return;
    }
    HashPointer& ix = *mIndex;
    // The head of the list has no predecessor either, so a null mPrev alone does not mean
    // unlinked. An index that failed in Initialize has neither sign and is left out of the list
    // handling.
    bool linked = ix.mPrev || hashhead == mIndex;
    if (linked) {
        if (ix.mPrev) ix.mPrev->mNext = ix.mNext;
        else hashhead = ix.mNext;
        if (ix.mNext) ix.mNext->mPrev = ix.mPrev;
    }
    // UqGL4Free wants the size that was allocated, hence the minimum of one that Allocate applied.
    unsigned count = static_cast<unsigned>(ix.mSymbolCount > 0 ? ix.mSymbolCount : 1);
    if (ix.mChain) UqGL4Free(ix.mChain, count * sizeof(s32));
    if (ix.mDefined) UqGL4Free(ix.mDefined, count * sizeof(u8));
    if (ix.mImportAddress) UqGL4Free(ix.mImportAddress, count * sizeof(u32));
    if (ix.mSectionData) UqGL4Free(ix.mSectionData, (ix.mSectionCount ? ix.mSectionCount : 1) * sizeof(u8*));
    UqGL4Free(mIndex, sizeof(HashPointer));
    mIndex = nullptr;
    mResolved = false;
}

int DynamicLoader::GetCount() const { return mIndex ? mIndex->mSymbolCount : 0; }

// An index out of range, or a loader that failed, gives a default Symbol. An import shows the
// address found for it and is not marked as own.
DynamicLoader::Symbol DynamicLoader::GetSymbol(int i) const {
    Symbol out;
    if (!mIndex || i < 0 || i >= mIndex->mSymbolCount) return out;
    const HashPointer& ix = *mIndex;
    const Elf32Symbol& sym = ix.mSymbols[i];
    out.mName = SymbolName(i);
    size_t length = std::strlen(out.mName);
    // The marker and type follow the name only when the rewrite put them there.
    const char* behind = out.mName + length + 1;
    // For an untyped name this byte is the first of the next string, or lies past the table when
    // the name is the last one, so the bound is tested before the read.
    bool typed = behind < ix.mStringTable + ix.mStringTableSize && static_cast<u8>(*behind) == kTypeMarker;
    out.mType = typed ? behind + 1 : kEmpty;
    if (sym.st_other >= kSourceOtherObject && sym.st_other <= kSourceRuntimeAlloc)
        out.mAddress = reinterpret_cast<void*>(static_cast<uintptr_t>(ix.mImportAddress[i]));
    else if (sym.st_shndx > 0 && sym.st_shndx < ix.mSectionCount)
        out.mAddress = ix.mSectionData[sym.st_shndx] + sym.st_value;
    // An undefined symbol that no relocation asked for also counts as own but has no address,
    // which is why RunConstructors tests both.
    out.mOwn = !(sym.st_other >= kSourceOtherObject && sym.st_other <= kSourceRuntimeAlloc);
    return out;
}

// The index is a cursor: start at 0, pass it back unchanged, and each call resumes behind the last
// match. After a match at 3 it holds 4; when nothing is left it holds the symbol count, so further
// calls keep returning false.
bool DynamicLoader::GetNextSymbol(const char* type, int& index, Symbol& out) const {
    int count = GetCount();
    if (index < 0) index = 0;
    for (; index < count; ++index) {
        Symbol s = GetSymbol(index);
        if (std::strcmp(s.mType, type) != 0) continue;
        out = s;
        ++index;
        return true;
    }
    index = count;
    return false;
}

// True means that a symbol of the type was found. The address can still be null when that symbol
// is undefined and was not resolved.
bool DynamicLoader::GetNextAddr(const char* type, int& index, void*& address) const {
    Symbol s;
    if (!GetNextSymbol(type, index, s)) return false;
    address = s.mAddress;
    return true;
}

void* DynamicLoader::dlsym(const HashPointer* index, const char* name) {
    // Accepts a missing index or one whose chains are not built yet and answers that the name is
    // not there.
    if (!index || !index->mChain) return nullptr;
    for (s32 i = index->mBuckets[elfhash(name)]; i >= 0; i = index->mChain[i]) {
        const Elf32Symbol& sym = index->mSymbols[i];
        // Imports share the chains with definitions but are passed over, so an object does not
        // hand on addresses it took from another.
        if (!index->mDefined[i] || sym.st_shndx == 0 || sym.st_shndx >= index->mSectionCount) continue;
        // Different names can share a bucket, so the name itself decides.
        if (std::strcmp(index->mStringTable + sym.st_name, name) != 0) continue;
        return index->mSectionData[sym.st_shndx] + sym.st_value;
    }
    return nullptr;
}

} // namespace UqGL4
