// The save-file container and the career file in the save directory. Every
// count and size read from a file is checked against the bytes there before
// it is used: a damaged or foreign file is refused with the offset and fault.
#include "save/save_file.h"

#include "foundation/codec/digital_sig.h"
#include "platform/host_files.h"
#include "platform/os_report.h"
#include "save/memcard_savable.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace Uq::Memcard {

namespace {

void Put32(u8* p, u32 v) { p[0] = u8(v >> 24), p[1] = u8(v >> 16), p[2] = u8(v >> 8), p[3] = u8(v); }
u32 Get32(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | u32(p[3]); }
u8* Bytes(char* p) { return reinterpret_cast<u8*>(p); }
const u8* Bytes(const char* p) { return reinterpret_cast<const u8*>(p); }

struct CrcTable {
    u32 mT[256];
    constexpr CrcTable() : mT() {
        for (u32 i = 0; i < 256; ++i) {
            u32 r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            mT[i] = r;
        }
    }
};
constexpr CrcTable kCrc;

// A 16-aligned block of the data size, owned by the caller's scope.
struct AlignedBlock {
    std::unique_ptr<char[]> mRaw{new char[CareerSaveFile::kDataSize + 15]()};
    char* mData = mRaw.get() + (16 - reinterpret_cast<std::uintptr_t>(mRaw.get()) % 16) % 16;
};

} // namespace

u32 Crc32(const u8* data, unsigned n) {
    if (n < 4) return 0;
    u32 r = ~Get32(data);
    for (unsigned i = 4; i < n; ++i) r = kCrc.mT[r >> 24] ^ ((r << 8) | data[i]);
    return ~r;
}

u32 SavableBlock::Generate(char* data, unsigned size, const std::vector<IMemcardSavable*>& list, int fileType) {
    std::memset(data, 0, size);
    Put32(Bytes(data) + 16, u32(list.size()));
    Put32(Bytes(data) + kRootChunk, kRootKey);
    Bytes(data)[kRootChunk + 8] = 1;
    char* position = data + kFirstRecord;
    for (IMemcardSavable* record : list)
        position = record->SaveToBuffer(reinterpret_cast<MemcardChunk*>(position), data + size, fileType);
    const u32 root = u32(position - (data + kFirstRecord));
    Put32(Bytes(data) + kRootChunk + 4, root);
    DigitalSig sig;
    sig.Calculate(Bytes(data) + 16, int(size - 16));
    std::memcpy(data, sig.mValue, 16);
    return root;
}

bool SavableBlock::Check(const char* data, unsigned size, const std::vector<IMemcardSavable*>& list) {
    DigitalSig stored, now;
    std::memcpy(stored.mValue, data, 16);
    now.Calculate(Bytes(data) + 16, int(size - 16));
    if (now != stored) return true;
    return Get32(Bytes(data) + 16) != list.size();
}

int SavableBlock::Load(char* data, unsigned size, const std::vector<IMemcardSavable*>& list, int fileType) {
    unsigned position = kFirstRecord;
    int count = 0;
    for (IMemcardSavable* record : list) {
        if (IMemcardSavable::AbortLoad()) break;
        if (size - position < 12) {
            IMemcardSavable::sAbortLoad = true;
            break;
        }
        const u32 key = Get32(Bytes(data) + position);
        const u32 chunkSize = Get32(Bytes(data) + position + 4);
        if (chunkSize > size - position - 12) {
            OSReport("save: record chunk @0x%X: size %u reaches past the data block\n", position, chunkSize);
            IMemcardSavable::sAbortLoad = true;
            break;
        }
        if (key == record->GetNameHash())
            record->LoadFromBuffer(reinterpret_cast<MemcardChunk*>(data + position), data + size, fileType);
        position += 12 + chunkSize;
        ++count;
    }
    return count;
}

void SavableBlock::ResetToDefault(const std::vector<IMemcardSavable*>& list, int fileType) {
    for (IMemcardSavable* record : list) record->DefaultData(fileType);
}

std::vector<u8> CareerSaveFile::Build() {
    AlignedBlock block;
    const u32 root = SavableBlock::Generate(block.mData, kDataSize, MemcardCareer::GetSavables(), 1);
    std::vector<u8> image(kAllocated, 0);
    u8* game = image.data() + kLibraryHeader;
    Put32(game + 4, root);
    Put32(game + 8, kLibraryVersion);
    Put32(game + 12, kGameVersion);
    // The completion percent waits for the data layer's career progression.
    Put32(game + 20, 0);
    Put32(game + 24, kLocationFrontEnd);
    std::memcpy(game + kGameHeader, block.mData, kDataSize);
    u8* lib = image.data();
    Put32(lib, kMagic);
    Put32(lib + 4, kAllocated);
    Put32(lib + 8, kGameHeader);
    Put32(lib + 12, kDataSize);
    Put32(lib + 16, Crc32(game, kGameHeader));
    Put32(lib + 20, Crc32(game + kGameHeader, kDataSize));
    Put32(lib + 24, Crc32(lib, 24));
    return image;
}

bool CareerSaveFile::Read(const u8* image, size_t size) {
    const auto refuse = [](unsigned offset, const char* fault) {
        OSReport("save: %s @0x%X: %s; the career is not loaded\n", kFileName, offset, fault);
        return false;
    };
    if (size < kLibraryHeader) return refuse(0, "shorter than its file header");
    const u8* lib = image;
    if (Get32(lib) != kMagic) return refuse(0, "not a save file (bad magic)");
    if (Crc32(lib, 24) != Get32(lib + 24)) return refuse(24, "file header checksum mismatch");
    if (Get32(lib + 4) != size) return refuse(4, "allocated size differs from the file's length");
    if (Get32(lib + 4) != kAllocated || Get32(lib + 8) != kGameHeader || Get32(lib + 12) != kDataSize)
        return refuse(4, "not a career file's sizes");
    if (size < kContent) return refuse(unsigned(size), "cut short");
    const u8* game = image + kLibraryHeader;
    if (Crc32(game, kGameHeader) != Get32(lib + 16)) return refuse(16, "game header checksum mismatch");
    if (Crc32(game + kGameHeader, kDataSize) != Get32(lib + 20)) return refuse(20, "data block checksum mismatch");
    AlignedBlock block;
    std::memcpy(block.mData, game + kGameHeader, kDataSize);
    const std::vector<IMemcardSavable*>& list = MemcardCareer::GetSavables();
    if (SavableBlock::Check(block.mData, kDataSize, list))
        return refuse(kLibraryHeader + kGameHeader, "data signature or record count mismatch");
    if (Get32(game + 8) != kLibraryVersion || Get32(game + 12) != kGameVersion) {
        IMemcardSavable::sAbortLoad = true;
        return refuse(kLibraryHeader + 8, "written by another version");
    }
    IMemcardSavable::sAbortLoad = false;
    SavableBlock::Load(block.mData, kDataSize, list, 1);
    if (!IMemcardSavable::sAbortLoad) return true;
    // Save versioning is off: the records that read their values keep them.
    OSReport("save: %s: a record refused its data and keeps its own\n", kFileName);
    return false;
}

bool CareerSaveFile::Save() {
    if (PlatformHostFilesGetRoot()[0] == '\0') return false;
    const std::vector<u8> image = Build();
    if (!PlatformHostFileReplace(kFileName, image.data(), u32(image.size()))) return false;
    OSReport("save: career saved as %s (%u records)\n", kFileName, unsigned(MemcardCareer::GetSavables().size()));
    return true;
}

bool CareerSaveFile::Load() {
    // Without a save directory (not writable, or tests) there is no file to read.
    if (PlatformHostFilesGetRoot()[0] == '\0') return false;
    const s32 file = PlatformHostFileOpen(kFileName, kHostFileRead);
    if (file < 0) return false;
    const s64 length = PlatformHostFileSize(file);
    // A file far beyond the career's size is not one; it is refused unread.
    if (length < 0 || length > s64(kAllocated)) {
        PlatformHostFileClose(file);
        OSReport("save: %s: %lld bytes is not a career file; the career is not loaded\n", kFileName,
                 static_cast<long long>(length));
        return false;
    }
    std::vector<u8> image(size_t(length), 0);
    const s32 read = image.empty() ? 0 : PlatformHostFileRead(file, 0, image.data(), u32(image.size()));
    PlatformHostFileClose(file);
    if (read != s32(image.size())) {
        OSReport("save: %s: read %d of %lld bytes; the career is not loaded\n", kFileName, read,
                 static_cast<long long>(length));
        return false;
    }
    const bool ok = Read(image.data(), image.size());
    if (ok) OSReport("save: career loaded from %s\n", kFileName);
    return ok;
}

} // namespace Uq::Memcard
