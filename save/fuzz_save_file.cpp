// Fuzz target of the career file: the whole file check, and the records' walk
// over a data block as it would lie behind a matching signature (the walk
// trusts no chunk size; the signature is an integrity check only).
#include "save/gameplay_savable.h"
#include "save/save_file.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Uq::Memcard;
    if (size > CareerSaveFile::kAllocated) return 0;
    MakeBinarySavables();
    // The file at the very end of its allocation, so an over-read is caught.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size ? size : 1]);
    if (size) std::memcpy(copy.get(), data, size);
    if (CareerSaveFile::Read(copy.get(), size) && size != CareerSaveFile::kAllocated) __builtin_trap();

    std::unique_ptr<char[]> raw(new char[CareerSaveFile::kDataSize + 15]());
    char* block = raw.get() + (16 - reinterpret_cast<std::uintptr_t>(raw.get()) % 16) % 16;
    std::memcpy(block, data, size < CareerSaveFile::kDataSize ? size : CareerSaveFile::kDataSize);
    SavableBlock::Load(block, CareerSaveFile::kDataSize, MemcardCareer::GetSavables(), 1);
    IMemcardSavable::sAbortLoad = false;
    return 0;
}
