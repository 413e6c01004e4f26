// Anim banks: the data object "AnimationBank" inside a relocatable object (a
// sorted table of named animations, each an anim memory map), the bank
// interface, and the game's record of each loaded anim bank chunk with the
// search of all loaded banks by name hash. Banks are data: each is checked
// before any of its maps is prepared or evaluated.
#pragma once
#include "anim/lib/fn_anim.h"
#include "foundation/base/data_fault.h"

struct bChunk;

namespace UqGL4 {
class DynamicLoader;
}

namespace UqGL4Anim {

struct AnimBank {
    static constexpr char kTypeName[] = "AnimationBank";
    u8 mBytes[24];

    // Checks the bank's record, map and name tables, every map and every name
    // inside [begin, end) (the section holding the bank), then prepares each map;
    // a refused bank prepares nothing and records gConstructFault.
    static void Constructor(void* object, UqGL4::DynamicLoader* loader, const char* name);
    static void Destructor(void* object);
    static bool Check(const AnimBank* bank, const u8* begin, const u8* end, DataFault& fault);
    // The first refusal of a constructor since it was last cleared (offsets from the object's start).
    static DataFault gConstructFault;

    int GetNumAnims() const;
    AnimMemoryMap* GetAnim(int index) const; // null outside the table
    const char* GetAnimName(int index) const;
    const void* GetAttributeDictionary() const;
    int GetAnimIndex(const char* name) const; // -1 when absent
    FnAnim* NewFnAnim(int index) const;
    static FnAnim* NewFnAnim(AnimMemoryMap* map);
};

class FnDefaultAnimBank {
public:
    virtual void Init(AnimBank* bank) { mBank = bank; }
    virtual int GetNumAnims() const { return mBank ? mBank->GetNumAnims() : 0; }
    virtual AnimMemoryMap* GetAnim(int index) { return mBank ? mBank->GetAnim(index) : nullptr; }
    virtual const char* GetAnimName(int index) const { return mBank ? mBank->GetAnimName(index) : nullptr; }
    virtual AnimMemoryMap* GetAnim(const char* name) { return GetAnim(GetAnimIndex(name)); }
    virtual int GetAnimIndex(const char* name) { return mBank ? mBank->GetAnimIndex(name) : -1; }
    virtual const void* GetAttributeDictionary() const { return mBank ? mBank->GetAttributeDictionary() : nullptr; }
    virtual ~FnDefaultAnimBank() = default;

private:
    AnimBank* mBank = nullptr;
};

} // namespace UqGL4Anim

// The game's record of one loaded anim bank chunk.
class CAnimBank {
public:
    CAnimBank() = default;
    virtual ~CAnimBank() = default;
    CAnimBank(const CAnimBank&) = delete;
    CAnimBank& operator=(const CAnimBank&) = delete;

    // Links the object and finds its bank. False (reported, nothing left linked)
    // when the object or a bank in it is refused.
    bool Initialize(char* data, int size);
    void Cleanup();

    UqGL4Anim::AnimBank* GetBank() const { return mBank; }
    UqGL4Anim::FnDefaultAnimBank* GetInterface() const { return mInterface; }
    const DataFault& Fault() const { return mFault; }
    const UqGL4::DynamicLoader* GetLoader() const { return mLoader; }

    CAnimBank* mNext = nullptr;
    CAnimBank* mPrev = nullptr;

protected:
    u32 mInitialized = 0;
    UqGL4Anim::FnDefaultAnimBank* mInterface = nullptr;
    UqGL4Anim::AnimBank* mBank = nullptr;
    UqGL4::DynamicLoader* mLoader = nullptr;
    int mSize = 0;
    [[maybe_unused]] u32 mUnused[4] = {};
    DataFault mFault;
};

class CZqfAnimBank : public CAnimBank {
public:
    explicit CZqfAnimBank(bChunk* chunk) : mChunk(chunk) {}
    bChunk* mChunk;
};

constexpr unsigned kChunkAnimBank = 0x00E34010;
constexpr int kAnimBankSlots = 81;

// The bChunkLoader pair of anim bank chunks: 1 for that id (whatever was
// loaded), 0 for any other.
int LoaderUqGLAnimations(bChunk* chunk);
int UnloaderUqGLAnimations(bChunk* chunk);

// The next symbol of type "AnimationBank" from index on, or null.
void* GetNextAnimBank(const UqGL4::DynamicLoader* loader, int& index);
// The first animation whose name hashes to hash, banks in load order.
bool GetAnimFromBankByNamehash(unsigned hash, UqGL4Anim::AnimBank** bank, int* index);

// The loaded banks, first loaded first; the slot pool exists while one is loaded.
CAnimBank* FirstLoadedAnimBank();
bool AnimBankSlotPoolExists();
