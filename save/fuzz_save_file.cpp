// Fuzz target of the save files: the whole career file check; the records'
// walk over a data block as it would lie behind a matching signature (the
// walk trusts no chunk size; the signature is an integrity check only), with
// records of every value kind registered, and the game's own records (the
// profile with its options and jukebox, the career with its custom race
// days, the marker manager, the unlocks, the statistics); and the input laid
// over blocks the writer made of both files, so that mutations start from
// well-formed ones.
#include "data/dal_manager.h"
#include "save/binary_savables.h"
#include "save/save_file.h"
#include "save/save_startup.h"
#include "save/test_records.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace Uq::Memcard;

// A 16-aligned data block of the file's size.
struct Aligned {
    explicit Aligned(unsigned n) : mRaw(new char[n + 15]()) {
        mData = mRaw.get() + (16 - reinterpret_cast<std::uintptr_t>(mRaw.get()) % 16) % 16;
    }
    std::unique_ptr<char[]> mRaw;
    char* mData;
};

// The profile file's test records and the block the writer makes of them.
struct Profile {
    TestRecord mA{"FuzzA", 0}, mB{"FuzzB", 0}, mC{"FuzzC", 0};
    Aligned mGood{MemcardProfile::kSaveSize};
    // The career's own small records alone, in a block of their own: the
    // whole career block (the car database's among them) is too large to
    // copy on every run.
    static constexpr unsigned kCareerRecordsSize = 65536;
    std::vector<IMemcardSavable*> mCareerRecords;
    Aligned mCareerGood{kCareerRecordsSize};
    Profile() {
        // The game's records register after the test ones, as at start-up.
        gTheDALManager.Init();
        MakeFrontEndSavedRecords();
        UserProfile::Init();
        FE::Career::FECareer::CreateInstance();
        UnlockSystem::Init();
        for (u32 k = 1; k <= 20; ++k) UnlockSystem::sInstance->Unlock(k * 31);
        for (int i = 0; i < 6; ++i) FEMarkerManager::sInstance->AddPlayerMarker(FEMarkerManager::kFreeRepair, 0, 0, 0);
        mA.mValues.mFlag = true;
        mA.mValues.mCount = 12345;
        std::strcpy(mA.mValues.mName, "first");
        mB.mValues.mSpeed = 3.25f;
        for (unsigned i = 0; i < sizeof mC.mValues.mBlock; ++i) mC.mValues.mBlock[i] = uint8_t(i);
        MemcardProfile().GenerateSavableData(mGood.mData);
        mCareerRecords = {FE::Stats::FEStats::sInstance, FEMarkerManager::sInstance, FE::Career::FECareer::sInstance,
                          UnlockSystem::sInstance};
        SavableBlock::Generate(mCareerGood.mData, kCareerRecordsSize, mCareerRecords, 1);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > CareerSaveFile::kAllocated) return 0;
    MakeBinarySavables();
    static Profile sProfile;
    // The file at the very end of its allocation, so an over-read is caught.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size ? size : 1]);
    if (size) std::memcpy(copy.get(), data, size);
    if (CareerSaveFile::Read(copy.get(), size) && size != CareerSaveFile::kAllocated) __builtin_trap();

    Aligned block(CareerSaveFile::kDataSize);
    std::memcpy(block.mData, data, size < CareerSaveFile::kDataSize ? size : CareerSaveFile::kDataSize);
    MemcardCareer().LoadSavableData(block.mData, int(CareerSaveFile::kDataSize));
    // The input XORed over the writer's block of the career's records.
    IMemcardSavable::sAbortLoad = false;
    constexpr unsigned kCareer = Profile::kCareerRecordsSize;
    std::memcpy(block.mData, sProfile.mCareerGood.mData, kCareer);
    for (size_t i = 0; i < size && i < kCareer - MemcardSavableImpl::kRootChunk; ++i)
        block.mData[MemcardSavableImpl::kRootChunk + i] ^= char(data[i]);
    SavableBlock::Load(block.mData, kCareer, sProfile.mCareerRecords, 1);
    if (size == 0 && (IMemcardSavable::sAbortLoad || FEMarkerManager::sInstance->GetNumPlayerMarkers() != 6)) __builtin_trap();
    IMemcardSavable::sAbortLoad = false;

    // The input XORed over the writer's profile block from its root chunk on
    // (an empty input loads it as written).
    Aligned profile(MemcardProfile::kSaveSize);
    std::memcpy(profile.mData, sProfile.mGood.mData, MemcardProfile::kSaveSize);
    const size_t span = MemcardProfile::kSaveSize - MemcardSavableImpl::kRootChunk;
    for (size_t i = 0; i < size && i < span; ++i) profile.mData[MemcardSavableImpl::kRootChunk + i] ^= char(data[i]);
    MemcardProfile().LoadSavableData(profile.mData, int(MemcardProfile::kSaveSize));
    if (size == 0 && (IMemcardSavable::sAbortLoad || sProfile.mA.mValues.mCount != 12345)) __builtin_trap();
    IMemcardSavable::sAbortLoad = false;
    return 0;
}
