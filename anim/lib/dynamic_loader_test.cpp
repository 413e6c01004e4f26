// The relocatable object loader: typed names, lookups, relocations of each
// type, constructors, runtime allocation, enumeration, the symbol pool, and
// refused objects.
#include "anim/lib/anim_lib_test_support.h"
#include "anim/lib/dynamic_loader.h"
#include "anim/lib/elf_format.h"
#include "tools/anim/elf_object_writer.h"
#include "tools/common/byte_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace AnimLibTest;
using UqGL4::DynamicLoader;
using kltools::ElfObjectWriter;

// Builds section contents byte by byte in big-endian order, so 1 becomes 00 00 00 01. ReadBE32
// gets the same number back on any host. Words that a relocation will change are overwritten with
// PatchLE afterwards.
std::vector<u8> Words(std::initializer_list<u32> words) {
    kltools::ByteWriter w(kltools::Endian::Big);
    for (u32 v : words) w.U32(v);
    return w.Take();
}

// Copies the value's four bytes as the host stores them, with no swap and no range check: at + 4
// must not exceed bytes.size(). The tests use it for addends, since the loader does its relocation
// arithmetic on native words, and for corrupting fields of a written object.
void PatchLE(std::vector<u8>& bytes, size_t at, u32 v) { std::memcpy(bytes.data() + at, &v, 4); }

// Every test built on this fixture ends with a leak check. Loaders are locals of the test body, so
// they are gone by the time TearDown runs, but the pools in DynamicLoader are static: a test that
// fills one must call its FreeMemory or LiveBlocks() will not be zero.
class Loader : public HookFixture {
protected:
    void TearDown() override {
        // Checked before the base TearDown, while the hooks that count the blocks are still
        // installed by the fixture.
        EXPECT_EQ(UqGL4::hashhead, nullptr);
        EXPECT_EQ(LiveBlocks(), 0);
        HookFixture::TearDown();
    }
};

// A name is split only when it has both the leading "__" and the ":::" separator. With either one
// missing the whole text stays the name and the type is "", not null.
TEST_F(Loader, TypedNamesAndLaterOfTwoEqualNames) {
    ElfObjectWriter w;
    int data = w.AddSection(".data", Words({1, 2, 3, 4, 5, 6}));
    w.AddSymbol("__AnimationBank:::bank", data, 0, 4);
    w.AddSymbol("plain", data, 4, 4);
    w.AddSymbol("__NoSeparator", data, 8);
    w.AddSymbol("Skel:::noPrefix", data, 8);
    w.AddSymbol("twice", data, 12);
    // Entry 0 of an ELF symbol table is reserved, so the six symbols get indices 1 to 6. Both
    // "twice" entries are kept, at offsets 12 and 16, and lookup by name must give the later one.
    w.AddSymbol("twice", data, 16);
    std::vector<u8> image = w.Write();
    u8* at = PlaceAtEnd(image);
    DynamicLoader loader(at, unsigned(image.size()), nullptr, "typed.o");
    ASSERT_TRUE(loader.Loaded()) << loader.Fault().mText;
    // Linking happens in place, so a symbol's expected address is simply the image's address plus
    // the section's file offset plus the symbol's value.
    u8* section = at + w.GetLayout().mSectionOffset[data];

    struct Case {
        int index;
        const char* name;
        const char* type;
    } cases[] = {{1, "bank", "AnimationBank"}, {2, "plain", ""}, {3, "__NoSeparator", ""}, {4, "Skel:::noPrefix", ""}};
    for (const Case& c : cases) {
        DynamicLoader::Symbol s = loader.GetSymbol(c.index);
        EXPECT_STREQ(s.mName, c.name);
        EXPECT_STREQ(s.mType, c.type) << c.name;
        EXPECT_TRUE(s.mOwn);
    }
    EXPECT_EQ(DynamicLoader::dlsym(loader.Index(), "bank"), section);
    EXPECT_EQ(DynamicLoader::dlsym(loader.Index(), "twice"), section + 16);
    EXPECT_EQ(DynamicLoader::dlsym(loader.Index(), "missing"), nullptr);
    // An index outside the table gives a default Symbol with null pointers, not a fault.
    EXPECT_EQ(loader.GetSymbol(99).mName, nullptr);
}

int sResolverCalls = 0;
u32 sResolved[4];
// Counts only the name it knows. The loader also asks it about "fromPool" before it turns to the
// symbol pool, and that question must not disturb the count of one that the test expects.
void* CountingResolver(const char* name, bool& found) {
    found = std::string(name) == "fromResolver";
    sResolverCalls += found ? 1 : 0;
    return found ? sResolved : nullptr;
}

// Covers each source an import can be resolved from, side by side in one section: an earlier
// object, the resolver and the symbol pool, plus a reference to the object's own symbol. The
// object "first" is declared before "second", so it is linked when "second" looks up "shared" and
// is destroyed after it.
TEST_F(Loader, RelocationsAgainstOtherObjectsResolverAndItself) {
    ElfObjectWriter a;
    int aData = a.AddSection(".data", Words({0, 0, 0, 0}));
    a.AddSymbol("shared", aData, 8, 4);
    std::vector<u8> aImage = a.Write();
    u8* aAt = PlaceAtEnd(aImage, 0);
    DynamicLoader first(aAt, unsigned(aImage.size()), nullptr, "a.o");
    ASSERT_TRUE(first.Loaded()) << first.Fault().mText;
    u8* shared = aAt + a.GetLayout().mSectionOffset[aData] + 8;

    ElfObjectWriter b;
    // The first and seventh words are recognisable big-endian values that must come out byte for
    // byte unchanged. The words between them hold addends and are patched in host order below,
    // because the loader adds the symbol's address to what is already stored there.
    std::vector<u8> contents = Words({0xAABBCCDD, 0, 0, 0, 0, 0, 0x01020304, 0});
    PatchLE(contents, 4, 4);   // addend of the first reference to "shared"
    PatchLE(contents, 8, 0);   // second reference
    PatchLE(contents, 12, 16); // reference to its own "local" plus 16
    PatchLE(contents, 16, 0);  // resolver's symbol, twice
    PatchLE(contents, 20, 2);
    int bData = b.AddSection(".data", contents);
    int sharedSym = b.AddSymbol("shared", 0, 0);
    int local = b.AddSymbol("local", bData, 4);
    int resolved = b.AddSymbol("fromResolver", 0, 0);
    b.AddReloc(bData, 4, sharedSym, UqGL4::kRelocWord32);
    b.AddReloc(bData, 8, sharedSym, UqGL4::kRelocWord32);
    b.AddReloc(bData, 12, local, UqGL4::kRelocWord32);
    b.AddReloc(bData, 16, resolved, UqGL4::kRelocWord32);
    b.AddReloc(bData, 20, resolved, UqGL4::kRelocWord32);
    b.AddReloc(bData, 24, local, 7); // any other type: converted only
    int pooled = b.AddSymbol("fromPool", 0, 0);
    b.AddReloc(bData, 28, pooled, UqGL4::kRelocWord32);
    static u32 poolValue;
    // Must be registered before "second" is constructed, as imports are resolved inside the
    // constructor.
    ASSERT_TRUE(DynamicLoader::gSymbolPool.AddSymbol("fromPool", &poolValue));
    std::vector<u8> bImage = b.Write();
    u8* bAt = PlaceAtEnd(bImage, 1);
    // The counter is shared with the other tests that pass CountingResolver, so it starts from
    // zero here.
    sResolverCalls = 0;
    DynamicLoader second(bAt, unsigned(bImage.size()), CountingResolver, "b.o");
    ASSERT_TRUE(second.Loaded()) << second.Fault().mText;
    const u8* words = bAt + b.GetLayout().mSectionOffset[bData];

    EXPECT_EQ(ReadBE32(words), 0xAABBCCDDu) << "words without relocation stay as stored";
    EXPECT_EQ(ReadNative32(words + 4), Addr(shared) + 4);
    EXPECT_EQ(ReadNative32(words + 8), Addr(shared));
    // "local" lies at section offset 4 and the stored addend is 16, so the word ends up pointing
    // at section offset 20.
    EXPECT_EQ(ReadNative32(words + 12), Addr(words + 4) + 16);
    EXPECT_EQ(ReadNative32(words + 16), Addr(sResolved));
    // The second reference has its own addend of 2 but reuses the address found for the first,
    // which is why the resolver is counted once for two relocations.
    EXPECT_EQ(ReadNative32(words + 20), Addr(sResolved) + 2);
    EXPECT_EQ(sResolverCalls, 1) << "an import is looked up once";
    EXPECT_EQ(ReadBE32(words + 24), 0x01020304u);
    EXPECT_EQ(ReadNative32(words + 28), Addr(&poolValue)) << "the global symbol pool is asked last";
    // The address is already written into the object's word, so the pool is no longer needed, and
    // TearDown would count its blocks as leaked.
    DynamicLoader::gSymbolPool.FreeMemory();

    // An import can still be read by index, with the address it resolved to and mOwn false, but
    // dlsym finds only what the object itself defines.
    DynamicLoader::Symbol imported = second.GetSymbol(sharedSym);
    EXPECT_FALSE(imported.mOwn);
    EXPECT_EQ(imported.mAddress, shared);
    EXPECT_EQ(DynamicLoader::dlsym(second.Index(), "shared"), nullptr) << "imports are not exported again";
}

// The expected values are computed here separately from the loader. Taking S = 0x00400008: the
// jump word 0xFC000010 holds field 0x10, so (0x40 + S) / 4 = 0x100012 and the word becomes
// 0xFC100012. The high-half word 0x0001ABCD becomes 0x0041ABCD, and the low-half word 0xFFF01234
// becomes 0xFFF81234.
TEST_F(Loader, InstructionFieldRelocationsAreWordArithmetic) {
    // S is the address of "target"; each case's word holds its addend.
    struct Case {
        u32 type;
        u32 word;
    } cases[] = {{UqGL4::kRelocJump26, 0xFC000010u}, {UqGL4::kRelocHi16, 0x0001ABCDu}, {UqGL4::kRelocLo16, 0xFFF01234u}};
    for (const Case& c : cases) {
        ElfObjectWriter w;
        std::vector<u8> contents(16, 0);
        PatchLE(contents, 0, c.word);
        int data = w.AddSection(".text", contents);
        // The target is the third word, apart from the word being relocated, so S does not point
        // at the field under test.
        int target = w.AddSymbol("target", data, 8);
        w.AddReloc(data, 0, target, c.type);
        std::vector<u8> image = w.Write();
        u8* at = PlaceAtEnd(image);
        DynamicLoader loader(at, unsigned(image.size()), nullptr, "fields.o");
        ASSERT_TRUE(loader.Loaded()) << loader.Fault().mText;
        const u8* section = at + w.GetLayout().mSectionOffset[data];
        u32 s = Addr(section + 8);
        u32 expected = 0;
        // The field counts words, so it is multiplied by 4 before the byte address is added and
        // divided again afterwards. The top six bits are carried over from the original word.
        if (c.type == UqGL4::kRelocJump26) expected = (c.word & 0xFC000000u) | ((((c.word & 0x3FFFFFFu) * 4 + s) / 4) & 0x3FFFFFFu);
        // The addend is the upper half of the word, and the upper half of S is added without any
        // carry from the lower half of S.
        if (c.type == UqGL4::kRelocHi16) expected = (((c.word >> 16) + (s >> 16)) & 0xFFFF) << 16 | (c.word & 0xFFFF);
        // The sum is cut to 16 bits: with 0x0020 as the low half of S, 0xFFF0 + 0x0020 gives
        // 0x0010, and the carry is dropped instead of reaching another field.
        if (c.type == UqGL4::kRelocLo16) expected = (((c.word >> 16) + (s & 0xFFFF)) & 0xFFFF) << 16 | (c.word & 0xFFFF);
        EXPECT_EQ(ReadNative32(section), expected) << "type " << c.type;
        EXPECT_EQ(c.word & (c.type == UqGL4::kRelocJump26 ? 0xFC000000u : 0xFFFFu),
                  ReadNative32(section) & (c.type == UqGL4::kRelocJump26 ? 0xFC000000u : 0xFFFFu))
            << "bits outside the field stay";
    }
}

// One log for constructors, destructors and allocators, so their order relative to each other can
// be compared. It outlives each test, so a test clears it before the part it checks.
std::vector<std::string> sEvents;
// Receives the name without its type, so "__TestBank:::second" is logged as "+second".
void RecordConstruct(void* object, DynamicLoader*, const char* name) {
    sEvents.push_back(std::string("+") + name);
    EXPECT_NE(object, nullptr);
}
// A destructor is given no name, so the object's first word identifies it. It is read as
// big-endian, matching Words, and the image must therefore still be in place when the loader is
// destroyed.
void RecordDestroy(void* object) { sEvents.push_back("-" + std::to_string(ReadBE32(static_cast<u8*>(object)))); }

// The symbols are added in an order that differs from their addresses, so table order and address
// order cannot be confused. "second", "third" and "first" hold 2, 3 and 1, which gives -1, -3, -2
// on the way down.
TEST_F(Loader, ConstructorsInTableOrderDestructorsReversedImportsNone) {
    ASSERT_TRUE(DynamicLoader::gConsPool.AddType("TestBank", RecordConstruct, RecordDestroy));
    ElfObjectWriter provider;
    int pData = provider.AddSection(".data", Words({9}));
    provider.AddSymbol("elsewhere", pData, 0, 4);
    std::vector<u8> pImage = provider.Write();
    DynamicLoader other(PlaceAtEnd(pImage, 0), unsigned(pImage.size()), nullptr, "p.o");
    ASSERT_TRUE(other.Loaded());

    ElfObjectWriter w;
    int data = w.AddSection(".data", Words({1, 2, 3, 0}));
    w.AddSymbol("__TestBank:::second", data, 4, 4);
    // The provider exports plain "elsewhere": the import is matched on the part behind the type.
    int import = w.AddSymbol("__TestBank:::elsewhere", 0, 0); // imported: built by its own object, if at all
    // No constructor is registered for this type. The symbol is passed over and the object still
    // loads.
    w.AddSymbol("__Other:::skipped", data, 0, 4);
    w.AddSymbol("__TestBank:::third", data, 8, 4);
    w.AddSymbol("__TestBank:::first", data, 0, 4);
    w.AddReloc(data, 12, import, UqGL4::kRelocWord32);
    std::vector<u8> image = w.Write();
    sEvents.clear();
    {
        // The inner block ends the loader's life before the log is compared, so the destructor
        // events are already in it.
        DynamicLoader loader(PlaceAtEnd(image, 1), unsigned(image.size()), nullptr, "ctor.o");
        ASSERT_TRUE(loader.Loaded()) << loader.Fault().mText;

        // The index is a cursor that GetNextSymbol moves past each match. Enumeration includes the
        // import although it was not constructed, and at the end the cursor equals GetCount(), so
        // further calls keep returning false.
        int index = 0;
        DynamicLoader::Symbol s;
        std::vector<std::string> visited;
        while (loader.GetNextSymbol("TestBank", index, s)) visited.push_back(s.mName);
        EXPECT_EQ(visited, (std::vector<std::string>{"second", "elsewhere", "third", "first"}));
        EXPECT_EQ(index, loader.GetCount());
        EXPECT_FALSE(loader.GetNextSymbol("TestBank", index, s));
    }
    EXPECT_EQ(sEvents, (std::vector<std::string>{"+second", "+third", "+first", "-1", "-3", "-2"}));
    DynamicLoader::gConsPool.FreeMemory();
}

// Runtime allocation: objects made by the allocator of an import's type, kept
// in the arena below 4 GB like everything a relocation points at.
alignas(8) u32 sPoolObjects[8][2];
// Both the next free slot and the source of the object's number: slot 0 gets number 1, slot 1 gets
// 2. A test resets it to 0 and must not make more than the eight objects there is room for.
int sPoolNext = 0;
// The short name steers the outcome. "refused" returns null before a slot is used, "nomemory"
// makes an object and then blocks further allocations, and "kept" is made but asks not to be
// destroyed. name is the text behind "RUNTIME_ALLOC::", while fullName still includes that prefix
// but not the type.
void* MakePoolObject(const char* name, DynamicLoader* loader, unsigned& size, bool& needsDestroying, const char* fullName) {
    sEvents.push_back(std::string("+") + name + " " + fullName);
    EXPECT_NE(loader, nullptr);
    const std::string n = name;
    if (n == "refused") return nullptr;
    if (n == "nomemory") RefuseAllocations() = true; // the loader's record of it cannot be made
    size = 8;
    needsDestroying = n != "kept";
    u32* object = sPoolObjects[sPoolNext];
    object[0] = u32(++sPoolNext);
    return object;
}
// Logs the object's number and the size handed back by the loader, so "~2 8" also shows that the
// size reported by the allocator was remembered.
void DestroyPoolObject(void* object, unsigned size) {
    sEvents.push_back("~" + std::to_string(static_cast<u32*>(object)[0]) + " " + std::to_string(size));
}

// Registers an allocator type and a constructor type for every test. The order in TearDown
// matters: both pools must be emptied before Loader::TearDown, which expects no live blocks.
class RuntimeAllocation : public Loader {
protected:
    void SetUp() override {
        Loader::SetUp();
        sEvents.clear();
        sPoolNext = 0;
        ASSERT_TRUE(DynamicLoader::gRuntimeAllocConsPool.AddType("TestPool", MakePoolObject, DestroyPoolObject));
        ASSERT_TRUE(DynamicLoader::gConsPool.AddType("TestBank", RecordConstruct, RecordDestroy));
    }
    void TearDown() override {
        RefuseAllocations() = false;
        DynamicLoader::gRuntimeAllocConsPool.FreeMemory();
        DynamicLoader::gConsPool.FreeMemory();
        Loader::TearDown();
    }
};

TEST_F(RuntimeAllocation, ImportsAreMadeOnceByTheirTypesAllocatorAndGoWithTheLoaderAfterItsObjects) {
    ElfObjectWriter w;
    // The first four words are relocated. The fifth stays big-endian 7 and is the bank's identity,
    // logged as "-7" when it is destroyed.
    std::vector<u8> contents = Words({0, 0, 0, 0, 7});
    PatchLE(contents, 0, 4); // addend
    int data = w.AddSection(".data", contents);
    int first = w.AddSymbol("__TestPool:::RUNTIME_ALLOC::first", 0, 0);
    int second = w.AddSymbol("__TestPool:::RUNTIME_ALLOC::second", 0, 0);
    int kept = w.AddSymbol("__TestPool:::RUNTIME_ALLOC::kept", 0, 0);
    w.AddSymbol("__TestBank:::bank", data, 16, 4);
    w.AddReloc(data, 0, first, UqGL4::kRelocWord32);
    w.AddReloc(data, 4, first, UqGL4::kRelocWord32);
    w.AddReloc(data, 8, second, UqGL4::kRelocWord32);
    w.AddReloc(data, 12, kept, UqGL4::kRelocWord32);
    std::vector<u8> image = w.Write();
    {
        u8* at = PlaceAtEnd(image);
        DynamicLoader loader(at, unsigned(image.size()), nullptr, "alloc.o");
        ASSERT_TRUE(loader.Loaded()) << loader.Fault().mText;
        const u8* words = at + w.GetLayout().mSectionOffset[data];
        EXPECT_EQ(ReadNative32(words), Addr(sPoolObjects[0]) + 4);
        EXPECT_EQ(ReadNative32(words + 4), Addr(sPoolObjects[0])) << "one object for both references";
        EXPECT_EQ(ReadNative32(words + 8), Addr(sPoolObjects[1]));
        EXPECT_EQ(ReadNative32(words + 12), Addr(sPoolObjects[2]));
        // Allocation takes place while relocations are resolved and constructors run afterwards,
        // so "+bank" comes last and a constructor sees finished references.
        EXPECT_EQ(sEvents, (std::vector<std::string>{"+first RUNTIME_ALLOC::first", "+second RUNTIME_ALLOC::second",
                                                     "+kept RUNTIME_ALLOC::kept", "+bank"}));
        DynamicLoader::Symbol s = loader.GetSymbol(first);
        EXPECT_FALSE(s.mOwn);
        EXPECT_EQ(s.mAddress, sPoolObjects[0]);
        EXPECT_STREQ(s.mType, "TestPool");
        EXPECT_EQ(loader.Index()->mSymbols[first].st_other, UqGL4::kSourceRuntimeAlloc);
        EXPECT_EQ(DynamicLoader::dlsym(loader.Index(), "RUNTIME_ALLOC::first"), nullptr) << "imports are not exported";
        // Only objects that need destroying are recorded. Three were made, but "kept" has no
        // entry, so the list holds number 2 and then number 1.
        const DynamicLoader::RuntimeAllocDestructorEntry* e = loader.RuntimeAllocations();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->mObject, sPoolObjects[1]); // newest first; the kept one is not listed
        ASSERT_NE(e->mNext, nullptr);
        EXPECT_EQ(e->mNext->mObject, sPoolObjects[0]);
        EXPECT_EQ(e->mNext->mNext, nullptr);
        // Drops the construction events, leaving only what the loader's destructor adds at the end
        // of the block.
        sEvents.clear();
    }
    // The object's own symbols are destroyed first, since they may refer to runtime-allocated
    // objects, and those then follow newest first. There is no "~3 8", because "kept" declined
    // destruction.
    EXPECT_EQ(sEvents, (std::vector<std::string>{"-7", "~2 8", "~1 8"}));
}

// An import the allocators cannot make stays unresolved and is named; what
// was made before the fault still goes with the loader, and nothing leaks.
TEST_F(RuntimeAllocation, WhatTheAllocatorsCannotMakeIsNamedAndWhatTheyMadeIsStillDestroyed) {
    // The cases are a type with no allocator, a registered type without the "RUNTIME_ALLOC::"
    // prefix, an allocator that returns null, and an object whose record cannot be stored. In the
    // last one the loader destroys the new object at once, giving "~2 8" ahead of "~1 8" for the
    // first import.
    struct Case {
        const char* mSymbol;
        const char* mUnresolved;
        std::vector<std::string> mEvents; // after the first import's object
    } cases[] = {
        {"__Untyped:::RUNTIME_ALLOC::other", "RUNTIME_ALLOC::other", {}},
        {"__TestPool:::plain", "plain", {}},
        {"__TestPool:::RUNTIME_ALLOC::refused", "RUNTIME_ALLOC::refused", {"+refused RUNTIME_ALLOC::refused"}},
        {"__TestPool:::RUNTIME_ALLOC::nomemory", "RUNTIME_ALLOC::nomemory", {"+nomemory RUNTIME_ALLOC::nomemory", "~2 8"}},
    };
    // The fixture's registered types already own blocks, so the leak check compares with this
    // number instead of zero.
    const int pools = LiveBlocks(); // the allocator pools' own blocks
    for (const Case& c : cases) {
        ElfObjectWriter w;
        int data = w.AddSection(".data", Words({0, 0}));
        // Added and relocated before the failing import, so one object already exists when the
        // fault occurs.
        int made = w.AddSymbol("__TestPool:::RUNTIME_ALLOC::made", 0, 0);
        int bad = w.AddSymbol(c.mSymbol, 0, 0);
        w.AddReloc(data, 0, made, UqGL4::kRelocWord32);
        w.AddReloc(data, 4, bad, UqGL4::kRelocWord32);
        std::vector<u8> image = w.Write();
        sEvents.clear();
        sPoolNext = 0;
        DataFault fault;
        // Create destroys the failed loader before it returns null, so the events and the block
        // count below are final. The fault survives because it is handed out through the
        // parameter.
        EXPECT_EQ(DynamicLoader::Create(PlaceAtEnd(image), unsigned(image.size()), nullptr, "alloc.o", fault), nullptr);
        // The "nomemory" case leaves refusal switched on, which would make the next case fail for
        // the wrong reason.
        RefuseAllocations() = false;
        EXPECT_NE(std::string(fault.mText).find(std::string("unresolved symbol \"") + c.mUnresolved + "\""), std::string::npos)
            << c.mSymbol << ": " << fault.mText;
        std::vector<std::string> expected{"+made RUNTIME_ALLOC::made"};
        expected.insert(expected.end(), c.mEvents.begin(), c.mEvents.end());
        expected.push_back("~1 8");
        EXPECT_EQ(sEvents, expected) << c.mSymbol;
        EXPECT_EQ(LiveBlocks(), pools) << c.mSymbol;
    }
}

// The 255th entry (i = 254) still fits in 256 places and the 256th grows the table to 512. Going
// on to 600 passes that capacity too, so names must stay findable after more than one growth.
TEST_F(Loader, SymbolPoolDoublesAtItsCapacityAndKeepsEveryName) {
    UqGL4::SymbolPool pool;
    static int values[600];
    for (int i = 0; i < 600; ++i) {
        // The temporary string dies at the end of this statement, so the searches below succeed
        // only if the pool holds its own copy of the name.
        ASSERT_TRUE(pool.AddSymbol(("sym" + std::to_string(i)).c_str(), &values[i]));
        if (i == 254) {
            EXPECT_EQ(pool.Capacity(), 256u);
        }
        if (i == 255) {
            EXPECT_EQ(pool.Capacity(), 512u) << "the 256th entry doubles the table";
        }
    }
    for (int i = 0; i < 600; ++i) {
        // Set to the opposite of the expected result here and in the "absent" search, to show that
        // Search writes the flag in both outcomes.
        bool found = false;
        EXPECT_EQ(pool.Search(("sym" + std::to_string(i)).c_str(), found), &values[i]);
        EXPECT_TRUE(found);
    }
    bool found = true;
    EXPECT_EQ(pool.Search("absent", found), nullptr);
    EXPECT_FALSE(found);
    pool.FreeMemory();
}

// A small object with every structure the loader checks: data, a typed symbol,
// an import the resolver gives, and relocations.
std::vector<u8> SampleObject(ElfObjectWriter& w) {
    // Sixteen bytes: "bank" covers the first eight, "local" starts at 4, and the words at 8 and 12
    // are the relocated ones. The symbols get table indices 1, 2 and 3 in the order they are
    // added.
    std::vector<u8> contents = Words({0x10, 0, 0, 0});
    int data = w.AddSection(".data", contents);
    w.AddSymbol("__AnimationBank:::bank", data, 0, 8);
    int local = w.AddSymbol("local", data, 4, 4);
    int imported = w.AddSymbol("fromResolver", 0, 0);
    w.AddReloc(data, 8, local, UqGL4::kRelocWord32);
    w.AddReloc(data, 12, imported, UqGL4::kRelocWord32);
    return w.Write();
}

// Each case damages one field of a good object and expects a fault that names the file, an offset
// and that field's problem. Symbol entries are 16 bytes, so symbols + 16 is the name offset of
// entry 1, and symbols + 32 + 4 is the value of entry 2.
TEST_F(Loader, MalformedObjectsAreRefusedNamingFileAndFault) {
    ElfObjectWriter w;
    const std::vector<u8> good = SampleObject(w);
    const ElfObjectWriter::Layout& l = w.GetLayout();
    const u32 symbols = l.mSymTab;
    const u32 rel = l.mRelOffset.at(0);
    struct Case {
        const char* what;
        size_t at;
        u32 value;
        // Set for a 16-bit field. e_shstrndx is the last field of the header, so a four-byte patch
        // would also overwrite the two bytes behind it.
        bool halfWord;
        const char* fault;
    } cases[] = {
        {"section table past the end", offsetof(UqGL4::Elf32Header, e_shoff), 0xFFF0, false, "section table"},
        {"name table index", offsetof(UqGL4::Elf32Header, e_shstrndx), 40, true, "section name table"},
        {"section past the end", l.mSectionTable + 40 + offsetof(UqGL4::Elf32SectionHeader, sh_size), 0x100000, false, "outside the"},
        {"symbol name offset", symbols + 16, 0x7000, false, "name at 0x7000"},
        {"symbol value past its section", symbols + 32 + 4, 0x400, false, "outside its section"},
        {"relocation symbol index", rel + 4, UqGL4::RelInfo(40, 2), false, "symbol 40"},
        {"relocation target past its section", rel, 0x40, false, "relocation target 0x40"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so one corruption does not carry over into the next.
        std::vector<u8> bad = good;
        if (c.halfWord) {
            u16 v = u16(c.value);
            std::memcpy(bad.data() + c.at, &v, 2);
        } else {
            PatchLE(bad, c.at, c.value);
        }
        DynamicLoader loader(PlaceAtEnd(bad), unsigned(bad.size()), CountingResolver, "bad.o");
        EXPECT_FALSE(loader.Loaded()) << c.what;
        std::string fault = loader.Fault().mText;
        // rfind with position 0 can match only at the start, so this checks that the text begins
        // with the file name and an offset.
        EXPECT_EQ(fault.rfind("bad.o @0x", 0), 0u) << c.what << ": " << fault;
        EXPECT_NE(fault.find(c.fault), std::string::npos) << c.what << ": " << fault;
    }

    // No resolver: the import stays unresolved and is named.
    DynamicLoader unresolved(PlaceAtEnd(good), unsigned(good.size()), nullptr, "bad.o");
    EXPECT_FALSE(unresolved.Loaded());
    EXPECT_NE(std::string(unresolved.Fault().mText).find("unresolved symbol \"fromResolver\""), std::string::npos)
        << unresolved.Fault().mText;

    // The resolver is supplied this time, so the only thing left to fail is memory, and the fault
    // has to say so.
    RefuseAllocations() = true;
    DataFault fault;
    EXPECT_EQ(DynamicLoader::Create(PlaceAtEnd(good), unsigned(good.size()), CountingResolver, "bad.o", fault), nullptr);
    EXPECT_NE(std::string(fault.mText).find("no memory"), std::string::npos) << fault.mText;
    // The Loader fixture does not reset this switch itself, so it must be turned off before the
    // test ends.
    RefuseAllocations() = false;
}

// Every word corrupted in turn and every cut length: refused with a fault or
// loaded, never a read outside the image (it ends at the arena's guarded end).
TEST_F(Loader, EveryWordCorruptedAndEveryCut) {
    ElfObjectWriter w;
    const std::vector<u8> good = SampleObject(w);
    for (size_t at = 0; at + 4 <= good.size(); at += 4) {
        u32 word;
        std::memcpy(&word, good.data() + at, 4);
        // The values are zero, all ones, one more, bit 15 flipped and 0x1000 more, with u32
        // wraparound where it occurs. Some leave the object valid, such as zero written over a
        // word that was already zero, so loading is an accepted outcome here.
        for (u32 v : {0u, 0xFFFFFFFFu, word + 1, word ^ 0x8000u, word + 0x1000}) {
            std::vector<u8> bad = good;
            PatchLE(bad, at, v);
            DynamicLoader loader(PlaceAtEnd(bad), unsigned(bad.size()), CountingResolver, "bad.o");
            if (!loader.Loaded()) {
                EXPECT_EQ(std::string(loader.Fault().mText).rfind("bad.o @0x", 0), 0u) << at;
            }
            // Runs after refused loads as well, so GetCount and GetSymbol have to work on a loader
            // that failed. Calling strlen walks each type to its terminator, so an unterminated
            // one would run into the guarded end.
            for (int i = 0; i < loader.GetCount(); ++i) (void)std::strlen(loader.GetSymbol(i).mType);
        }
    }
    // Goes from an empty image up to one byte short of the whole. Unlike the corrupted words,
    // every one of these must be refused.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        std::vector<u8> part(good.begin(), good.begin() + cut);
        DynamicLoader loader(PlaceAtEnd(part), unsigned(part.size()), CountingResolver, "cut.o");
        EXPECT_FALSE(loader.Loaded()) << cut;
    }
}

} // namespace
