// Test helpers of gameplay: a manager over vaults written by tools/gameplay
// and loaded into the attribute database, with object storage from the
// pooled heap, and collection specs made short.
#pragma once
#include "foundation/memory/heap.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/manager/gvault.h"
#include "gameplay/manager/object_block.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/gameplay/gameplay_writer.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

namespace GameplayTest {

using kltools::GameplayCollectionSpec;
using Gameplay::TemplateBinding;

inline u32 K(const char* name) { return stringhash32(name); }

// An instance collection: parent (a template or another collection), binding.
inline GameplayCollectionSpec Instance(const char* name, u32 parent, TemplateBinding binding) {
    GameplayCollectionSpec c;
    c.mName = name;
    c.mParent = parent;
    c.mBinding = binding;
    return c;
}

// The manager of a test: the attribute fixture's allocator, the gameplay
// vaults loaded from one pack, the instance map and the state store.
class Fixture : public AttribTest::Fixture {
protected:
    // vaults[0] carries the database and the class; vaults named in `load` are loaded.
    void Load(const std::vector<kltools::BuiltVault>& vaults, const std::vector<std::string>& load) {
        const std::vector<uint8_t> pack = kltools::WriteVaultPack(vaults);
        for (const std::string& name : load) {
            mPacks.push_back(std::make_unique<AttribTest::LoadedPack>(pack, name.c_str()));
            ASSERT_NE(mPacks.back()->mVault, nullptr) << Attrib::GetVaultLoadFault();
        }
        GManagerBase::mObj = &mManager;
        mManager.InitializeInternalData();
        mManager.FindKeyReductionShifts();
        mManager.CreateInstanceMap(100, 100);
    }
    // A GVault over loaded vault i with storage measured for it.
    GVault& Vault(size_t i) {
        while (mVaults.size() <= i) mVaults.push_back(std::make_unique<VaultSlot>());
        VaultSlot& s = *mVaults[i];
        if (!s.mVault.IsLoaded()) {
            s.mVault.SetAttribVault(mPacks[i]->mVault);
            s.mSize = GObjectBlock::MeasureStorage(&s.mVault);
            s.mStorage = bMalloc(int(s.mSize), 0);
            s.mVault.SetObjectStorage(s.mStorage, s.mSize);
        }
        return s.mVault;
    }
    void TearDown() override {
        for (auto& s : mVaults) s->mVault.DestroyGameplayObjects();
        mVaults.clear();
        mManager.ReleaseInstanceMap();
        mManager.ReleaseObjectStateStorage();
        GManagerBase::mObj = nullptr;
        for (size_t i = mPacks.size(); i-- > 1;) mPacks[i]->Unload(mPacks[0]->mVault);
        mPacks.clear();
        AttribTest::Fixture::TearDown();
    }

    struct VaultSlot {
        GVault mVault;
        void* mStorage = nullptr;
        unsigned mSize = 0;
        ~VaultSlot() {
            mVault.DestroyGameplayObjects();
            mVault.SetAttribVault(nullptr); // the pack's to unload
            if (mStorage) bFree(mStorage);
        }
    };

    GManager mManager;
    std::vector<std::unique_ptr<AttribTest::LoadedPack>> mPacks;
    std::vector<std::unique_ptr<VaultSlot>> mVaults;
};

// A runtime instance of kind T placed in the pooled heap (below 4 GB).
template <class T>
struct LowObject {
    T* mObject;
    explicit LowObject(u32 key) : mObject(new (bMalloc(int(sizeof(T)), 0)) T(key)) {}
    ~LowObject() { Reset(); }
    void Reset() {
        if (mObject == nullptr) return;
        mObject->~T();
        bFree(mObject);
        mObject = nullptr;
    }
    T* operator->() const { return mObject; }
    T* Get() const { return mObject; }
};

} // namespace GameplayTest
