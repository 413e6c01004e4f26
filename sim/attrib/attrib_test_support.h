// Test helpers of sim/attrib: an attribute allocator that counts and checks
// what it is given back, memory below 4 GB for load data, in-memory resolution
// of the vault writer's output, and a fixture that leaves no database behind.
#pragma once
#include "foundation/memory/heap.h"
#include "sim/attrib/attrib.h"
#include "sim/attrib/attrib_alloc.h"
#include "sim/attrib/database.h"
#include "sim/attrib/dep_files.h"
#include "sim/attrib/export_policy.h"
#include "sim/attrib/vault.h"
#include "tools/attrib/vault_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace AttribTest {

// Blocks from the pooled heap (below 4 GB, as the attribute system needs);
// records every call and each live block's size.
class CountingAllocator : public IAttribAllocator {
public:
    struct Call {
        bool mAlloc;
        void* mBlock;
        unsigned mSize;
    };

    ~CountingAllocator() override {
        for (auto& [block, size] : mLive) bFree(block);
    }
    void* Allocate(unsigned size, const char*) override {
        void* p = bMalloc(int(size ? size : 1), 0);
        std::memset(p, 0xCD, size); // never zero by chance
        mLive[p] = size;
        mCalls.push_back({true, p, size});
        ++mAllocations;
        return p;
    }
    void Free(void* block, unsigned size, const char*) override {
        mCalls.push_back({false, block, size});
        auto it = mLive.find(block);
        if (it == mLive.end() || it->second != size) {
            ++mBadFrees;
            return;
        }
        mLive.erase(it);
        bFree(block);
    }
    unsigned AmountFree() override { return 0; }
    void Dump() override {}

    size_t LiveBlocks() const { return mLive.size(); }
    unsigned LiveBytes() const {
        unsigned n = 0;
        for (auto& [block, size] : mLive) n += size;
        return n;
    }
    // Index of the first call from `from` on that freed block, or -1.
    int FreeIndex(const void* block, size_t from = 0) const {
        for (size_t i = from; i < mCalls.size(); ++i)
            if (!mCalls[i].mAlloc && mCalls[i].mBlock == block) return int(i);
        return -1;
    }

    std::map<void*, unsigned> mLive;
    std::vector<Call> mCalls;
    unsigned mAllocations = 0;
    unsigned mBadFrees = 0; // frees of unknown blocks or with the wrong size
};

// Bytes copied to the pooled heap, so that 4-byte pointer slots can address them.
class LowBytes {
public:
    LowBytes() = default;
    explicit LowBytes(const std::vector<uint8_t>& bytes) { Assign(bytes); }
    ~LowBytes() { Release(); }
    LowBytes(const LowBytes&) = delete;
    LowBytes& operator=(const LowBytes&) = delete;

    void Assign(const std::vector<uint8_t>& bytes) {
        Release();
        mSize = unsigned(bytes.size());
        mData = static_cast<uint8_t*>(bMalloc(int(mSize ? mSize : 4), bMallocAlignFlags(64)));
        if (mSize) std::memcpy(mData, bytes.data(), mSize);
    }
    void Release() {
        if (mData) bFree(mData);
        mData = nullptr;
        mSize = 0;
    }
    uint8_t* Data() const { return mData; }
    unsigned Size() const { return mSize; }

private:
    uint8_t* mData = nullptr;
    unsigned mSize = 0;
};

// A built vault with its relocations applied in memory, the loader bypassed.
struct ResolvedVault {
    LowBytes mData;
    LowBytes mDescription;
    std::vector<kltools::BuiltVault::Export> mExports;

    explicit ResolvedVault(const kltools::BuiltVault& v) : mData(v.mData), mDescription(v.mDescription), mExports(v.mExports) {
        for (const kltools::VaultReloc& r : v.mRelocs) {
            uint8_t* from = (r.mFromPart == kltools::VaultPart::Data ? mData.Data() : mDescription.Data()) + r.mFromOffset;
            uint8_t* to = (r.mToPart == kltools::VaultPart::Data ? mData.Data() : mDescription.Data()) + r.mToOffset;
            const uint32_t word = uint32_t(reinterpret_cast<uintptr_t>(to));
            std::memcpy(from, &word, 4);
        }
    }
    void* LoadData(size_t i) const { return mDescription.Data() + mExports[i].mOffset; }

    // Runs every export through its policy with no vault (trusted in-memory data).
    void InitializeAll() const {
        Attrib::ExportManager* m = Attrib::Database::GetExportPolicies();
        for (size_t i = 0; i < mExports.size(); ++i)
            if (Attrib::IExportPolicy* p = m->GetExportPolicy(mExports[i].mType))
                p->Initialize(nullptr, mExports[i].mType, mExports[i].mKey, LoadData(i), mExports[i].mSize);
    }
};

// Drops the creation reference of every collection and class, as unloading
// their vault does, and collects: what nothing else holds is deleted.
inline void ReleaseCreationReferences() {
    Attrib::Database* db = Attrib::Database::Get();
    if (db == nullptr) return;
    std::vector<const Attrib::Collection*> collections;
    std::vector<const Attrib::Class*> classes;
    for (Attrib::Key k = db->GetFirstClass(); k != 0; k = db->GetNextClass(k)) {
        const Attrib::Class* cls = db->GetClass(k);
        classes.push_back(cls);
        for (Attrib::Key c = cls->GetFirstCollection(); c != 0; c = cls->GetNextCollection(c))
            collections.push_back(cls->GetCollection(c));
    }
    for (const Attrib::Collection* c : collections) c->Release();
    for (const Attrib::Class* c : classes) c->Release();
    Attrib::Database::CollectGarbage();
}

// Destroys the database (and with it the class table) left by a test.
inline void DestroyDatabase() {
    if (Attrib::Database::Get() == nullptr) return;
    Attrib::Database::CollectGarbage();
    Attrib::gDatabaseSelfDestruct = true;
    Attrib::Database::CollectGarbage();
}

// Each test runs with its own counting allocator and no database.
class Fixture : public ::testing::Test {
protected:
    void SetUp() override {
        DestroyDatabase();
        mPrevious = AttribAlloc::OverrideAllocator(&mAlloc);
    }
    void TearDown() override {
        DestroyDatabase();
        AttribAlloc::OverrideAllocator(mPrevious);
        if (mExpectNoLeaks) {
            EXPECT_EQ(mAlloc.LiveBlocks(), 0u) << mAlloc.LiveBytes() << " bytes still held";
            EXPECT_EQ(mAlloc.mBadFrees, 0u);
        }
    }
    bool mExpectNoLeaks = true;

    CountingAllocator mAlloc;
    IAttribAllocator* mPrevious = nullptr;
};

// Loads vault `name` of a pack copied to low memory (data part copied too,
// as the start-up does). The pack image stays alive with the object.
struct LoadedPack {
    LowBytes mImage;
    void* mData = nullptr;
    Attrib::Vault* mVault = nullptr;
    std::string mName;

    bool mCopied = true;

    LoadedPack(const std::vector<uint8_t>& pack, const char* name, bool copyData = true)
        : mImage(pack), mName(name), mCopied(copyData) {
        mVault = Attrib::InitializeSingleAttributeVault(mImage.Data(), mImage.Size(), name, &mData, 0, copyData,
                                                        "GLOBAL\\ATTRIBUTES.BIN");
    }
    ~LoadedPack() { Unload(); }

    // The owner's unload order: clean the database vault, deinitialise,
    // collect, release, remove the part records, collect, shrink, free the copy.
    void Unload(Attrib::Vault* databaseVault = nullptr) {
        if (mVault == nullptr) return;
        Attrib::Vault* v = mVault;
        mVault = nullptr;
        (databaseVault ? databaseVault : v)->Clean();
        v->Deinitialize();
        Attrib::Database::CollectGarbage();
        v->Release();
        RemoveDepFile((mName + ".bin").c_str());
        Attrib::RemoveVault((mName + ".vlt").c_str());
        Attrib::Database::CollectGarbage();
        if (mData && mCopied) bFree(mData);
        mData = nullptr;
    }
};

// Type names and sizes most fixtures use.
inline constexpr const char kFloat[] = "float";
inline constexpr const char kInt[] = "int";
inline constexpr const char kRefSpecName[] = "Attrib::RefSpec";
inline constexpr Attrib::Key kFloatType = stringhash32("float");
inline constexpr Attrib::Key kIntType = stringhash32("int");
inline constexpr Attrib::Key kRefSpecType = stringhash32("Attrib::RefSpec");

inline Attrib::Definition Def(Attrib::Key key, Attrib::Key type, u16 offset, u16 size, u8 flags, u16 maxCount = 0) {
    Attrib::Definition d{};
    d.mKey = key;
    d.mType = type;
    d.mOffset = offset;
    d.mSize = size;
    d.mMaxCount = maxCount;
    d.mFlags = flags;
    return d;
}

inline std::vector<uint8_t> RefSpecBytes(Attrib::Key classKey, Attrib::Key collectionKey) {
    std::vector<uint8_t> b(12, 0);
    std::memcpy(b.data(), &classKey, 4);
    std::memcpy(b.data() + 4, &collectionKey, 4);
    return b;
}

} // namespace AttribTest
