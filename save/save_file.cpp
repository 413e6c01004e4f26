// The save-file container, the file images and the career file in the save
// directory. Every count and size read from a file is checked against the
// bytes there before it is used: a damaged or foreign file is refused with
// the offset and fault.
#include "save/save_file.h"

#include "foundation/codec/digital_sig.h"
#include "platform/host_files.h"
#include "platform/os_report.h"
#include "save/memcard/card_words.h"
#include "save/memcard/rev/rev_driver.h"
#include "save/memcard/tovimc_utils.h"
#include "save/memcard_savable.h"
#include "save/memcard_thread.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace Uq::Memcard {

namespace {

using CardWords::Put32;
using CardWords::Get32;
u8* Bytes(char* p) { return reinterpret_cast<u8*>(p); }
const u8* Bytes(const char* p) { return reinterpret_cast<const u8*>(p); }

// A 16-aligned block of size bytes, owned by the caller's scope.
struct AlignedBlock {
    explicit AlignedBlock(unsigned size) : mRaw(new char[size + 15]()) {
        // An address with remainder 5 moves up 11 bytes; the outer % 16 turns the 16 an aligned
        // address would give into 0. The move is at most 15, which the spare bytes of the
        // allocation cover, so size bytes follow mData in every case.
        mData = mRaw.get() + (16 - reinterpret_cast<std::uintptr_t>(mRaw.get()) % 16) % 16;
    }
    std::unique_ptr<char[]> mRaw;
    char* mData;
};

} // namespace

u32 Crc32(const u8* data, unsigned n) { return TovimcUtils::Crc32(data, n); }

u32 SavableBlock::Generate(char* data, unsigned size, const std::vector<IMemcardSavable*>& list, int fileType) {
    // The signature covers the gaps between chunks and the unused end of the block as well, so
    // those bytes need a fixed value before it is calculated.
    std::memset(data, 0, size);
    Put32(Bytes(data) + MemcardSavableImpl::kCountAt, u32(list.size()));
    Put32(Bytes(data) + kRootChunk, kRootKey);
    Bytes(data)[kRootChunk + 8] = 1;
    char* position = data + kFirstRecord;
    // Each record returns the place where the next one starts, so the order of list becomes the
    // order in the file. Load pairs records and chunks by that same order.
    for (IMemcardSavable* record : list)
        position = record->SaveToBuffer(reinterpret_cast<MemcardChunk*>(position), data + size, fileType);
    // The size is known only after the last record and counts from the first record, not from the
    // root's head: records ending at offset 208 give 208 - 76 = 132.
    const u32 root = u32(position - (data + kFirstRecord));
    Put32(Bytes(data) + kRootChunk + 4, root);
    // This has to be the last step, because the signature covers the count, the root's size and
    // all the records. The first 16 bytes are left out of it since they hold the signature itself.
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
    // A correctly signed block can still belong to another set of records: a stored count of 3
    // against a list of 2 answers true, meaning bad.
    return Get32(Bytes(data) + MemcardSavableImpl::kCountAt) != list.size();
}

int SavableBlock::Load(char* data, unsigned size, const std::vector<IMemcardSavable*>& list, int fileType) {
    unsigned position = kFirstRecord;
    int count = 0;
    for (IMemcardSavable* record : list) {
        // This is not the bare sAbortLoad flag: with save versioning off it answers false, so
        // after one record refuses its data the following ones are still offered theirs.
        if (IMemcardSavable::AbortLoad()) break;
        // The first comparison protects the unsigned subtraction in the second, which would wrap
        // to a huge value for a position beyond the block. Together they guarantee a whole chunk
        // head to read.
        if (position > size || size - position < MemcardChunk::kHeadSize) {
            IMemcardSavable::sAbortLoad = true;
            break;
        }
        const u32 key = Get32(Bytes(data) + position);
        const u32 chunkSize = Get32(Bytes(data) + position + 4);
        // Comparing with the bytes left avoids adding a size from the file to position, where a
        // value near the 32-bit limit could wrap. In a 256-byte block with a chunk at 144, the
        // 12-byte head leaves 100 bytes: a size of 52 passes, 101 is refused.
        if (chunkSize > size - position - MemcardChunk::kHeadSize) {
            OSReport("save: record chunk @0x%X: size %u reaches past the data block\n", position, chunkSize);
            IMemcardSavable::sAbortLoad = true;
            break;
        }
        // A foreign key is not an error: the record keeps its values, and the place is still
        // stepped over and counted.
        if (key == record->GetNameHash())
            record->LoadFromBuffer(reinterpret_cast<MemcardChunk*>(data + position), data + size, fileType);
        // The step uses the stored size, not what the record consumed, so a record that reads less
        // than its chunk cannot shift the next one. A first chunk of 56 bytes leads from 76 to 76
        // + 12 + 56 = 144.
        position += MemcardChunk::kHeadSize + chunkSize;
        ++count;
    }
    return count;
}

void SavableBlock::ResetToDefault(const std::vector<IMemcardSavable*>& list, int fileType) {
    for (IMemcardSavable* record : list) record->DefaultData(fileType);
}

u32 MemcardSavableImpl::GenerateSavableData(char* data) {
    if (gSaveFileCalls.mMiniMainLoop) gSaveFileCalls.mMiniMainLoop();
    // The flag is shared by all records and Build tests it after this call; a failure left over
    // from an earlier save would otherwise discard a good image.
    IMemcardSavable::sSaveFailed = false;
    return SavableBlock::Generate(data, GetSaveSize(), Savables(), GetSaveType());
}

// The length argument is ignored: the walk is bounded by GetSaveSize(), so data must hold at least
// that many bytes. The signature is not tested here; SaveFileImage::Read does that first through
// CheckSavableLoadedData.
void MemcardSavableImpl::LoadSavableData(char* data, int) {
    if (gSaveFileCalls.mMiniMainLoop) gSaveFileCalls.mMiniMainLoop();
    if (data == nullptr) return;
    SavableBlock::Load(data, GetSaveSize(), Savables(), GetSaveType());
    // Save versioning is off: a failed read neither stops the load nor
    // resets the records (AbortLoad stays false).
    if (IMemcardSavable::AbortLoad()) ResetSavablesToDefault();
}

// Keeps the sense of SavableBlock::Check: true means the block must be refused.
bool MemcardSavableImpl::CheckSavableLoadedData(const char* data) const {
    return SavableBlock::Check(data, GetSaveSize(), Savables());
}

void MemcardSavableImpl::ResetSavablesToDefault() { SavableBlock::ResetToDefault(Savables(), GetSaveType()); }

std::vector<u8> SaveFileImage::Build(MemcardSavableImpl& file, const u8* tail) {
    const unsigned h = file.GetHeaderSize(), d = file.GetSaveSize();
    // In the image the data block starts at offset 56 (career) or 92 (profile), neither a multiple
    // of 16, so the records are written into an aligned block and copied over afterwards.
    AlignedBlock block(d);
    const u32 root = file.GenerateSavableData(block.mData);
    if (IMemcardSavable::sSaveFailed) return {};
    // The zero fill supplies the padding behind the data block and the game header words at 0 and
    // 16, which nothing below writes.
    std::vector<u8> image(file.GetAllocatedSize(), 0);
    u8* game = image.data() + MemcardSavableImpl::kLibraryHeader;
    Put32(game + 4, root);
    Put32(game + 8, kLibraryVersion);
    Put32(game + 12, kGameVersion);
    // tail must hold exactly h - 20 bytes: 8 for the career, 44 for the profile.
    std::memcpy(game + kHeaderCommon, tail, h - kHeaderCommon);
    std::memcpy(game + h, block.mData, d);
    u8* lib = image.data();
    Put32(lib, kMagic);
    Put32(lib + 4, u32(image.size()));
    Put32(lib + 8, h);
    Put32(lib + 12, d);
    // The sums come after both parts are in place, and the header's own sum comes last because its
    // 24 bytes include the two sums before it.
    Put32(lib + 16, Crc32(game, h));
    Put32(lib + 20, Crc32(game + h, d));
    Put32(lib + 24, Crc32(lib, 24));
    return image;
}

bool SaveFileImage::Read(MemcardSavableImpl& file, const char* name, const u8* image, size_t size) {
    const auto refuse = [name](unsigned offset, const char* fault) {
        OSReport("save: %s @0x%X: %s; the file is not loaded\n", name, offset, fault);
        return false;
    };
    const unsigned lh = MemcardSavableImpl::kLibraryHeader, h = file.GetHeaderSize(), d = file.GetSaveSize();
    if (size < lh) return refuse(0, "shorter than its file header");
    const u8* lib = image;
    if (Get32(lib) != kMagic) return refuse(0, "not a save file (bad magic)");
    // The header is verified before its sizes are compared, so a flipped bit in a size is reported
    // as a checksum fault at 24 and not as a wrong size.
    if (Crc32(lib, 24) != Get32(lib + 24)) return refuse(24, "file header checksum mismatch");
    if (Get32(lib + 4) != size) return refuse(4, "allocated size differs from the file's length");
    // The stored sizes must equal this file's own, so the offsets below rest on h and d from the
    // class. A profile image of 16,384 bytes given to the career stops here.
    if (Get32(lib + 4) != file.GetAllocatedSize() || Get32(lib + 8) != h || Get32(lib + 12) != d)
        return refuse(4, "not this file's sizes");
    if (size < file.GetContentSize()) return refuse(unsigned(size), "cut short");
    const u8* game = image + lh;
    if (Crc32(game, h) != Get32(lib + 16)) return refuse(16, "game header checksum mismatch");
    if (Crc32(game + h, d) != Get32(lib + 20)) return refuse(20, "data block checksum mismatch");
    AlignedBlock block(d);
    std::memcpy(block.mData, game + h, d);
    if (file.CheckSavableLoadedData(block.mData)) return refuse(lh + h, "data signature or record count mismatch");
    if (Get32(game + 8) != kLibraryVersion || Get32(game + 12) != kGameVersion) {
        // The refusals above leave this flag as it was; a version mismatch also sets it.
        IMemcardSavable::sAbortLoad = true;
        return refuse(lh + 8, "written by another version");
    }
    IMemcardSavable::sGameVersion = int(Get32(game + 12));
    // Cleared so that the test after the load reflects this load alone.
    IMemcardSavable::sAbortLoad = false;
    file.LoadSavableData(block.mData, int(d));
    // The raw flag is read because AbortLoad() stays false. One refusing record therefore makes
    // the result false even though others may already have taken their new values.
    if (!IMemcardSavable::sAbortLoad) return true;
    // Save versioning is off: the records that read their values keep them.
    OSReport("save: %s: a record refused its data and keeps its own\n", name);
    return false;
}

std::vector<u8> ProfileSaveFile::Build(const char* profileName) {
    u8 tail[MemcardProfile::kHeaderSize - SaveFileImage::kHeaderCommon] = {};
    // At most 35 characters are copied, so the last of the 36 bytes stays zero and ends the name.
    // A null name gives an empty one.
    for (unsigned i = 0; i + 1 < kNameBytes && profileName && profileName[i]; ++i) tail[i] = u8(profileName[i]);
    const float figures[2] = {50.0f, 25.0f};
    for (int i = 0; i < 2; ++i) {
        u32 bits;
        // Copies the float's bit pattern without a numeric conversion: 50.0 is stored as
        // 0x42480000 at game header offset 56, and 25.0 as 0x41C80000 at 60.
        std::memcpy(&bits, &figures[i], 4);
        Put32(tail + kNameBytes + 4 * i, bits);
    }
    MemcardProfile file;
    return SaveFileImage::Build(file, tail);
}

// Only the records are loaded; the name and the two figures in the header are not read back.
bool ProfileSaveFile::Read(const u8* image, size_t size) {
    MemcardProfile file;
    return SaveFileImage::Read(file, "profile", image, size);
}

std::vector<u8> CareerSaveFile::Build() {
    u8 tail[kGameHeader - SaveFileImage::kHeaderCommon] = {};
    // The completion percent waits for the data layer's career progression.
    Put32(tail, 0);
    Put32(tail + 4, kLocationFrontEnd);
    MemcardCareer file;
    return SaveFileImage::Build(file, tail);
}

bool CareerSaveFile::Read(const u8* image, size_t size) {
    MemcardCareer file;
    return SaveFileImage::Read(file, kFileName, image, size);
}

namespace {

// The career file is a console file of the title's folder (<save>/nand/):
// the memory-card library's NAND driver writes it, behind its own header, in
// whole sectors through a safe write, and reads it back.
Tovimc::SystemInterface DriverServices() {
    Tovimc::SystemInterface system;
    system.mAllocator = MemcardAlloc::GetDefaultAllocator();
    return system;
}

} // namespace

// The next save writes it into the title's folder.
bool CareerSaveFile::LoadEarlierBuild() {
    const s32 file = PlatformHostFileOpen(CareerSaveFile::kFileName, kHostFileRead);
    if (file < 0) return false;
    const s64 length = PlatformHostFileSize(file);
    // The limit is applied before the allocation and also keeps the length within the 32-bit casts
    // below.
    if (length < 0 || length > s64(CareerSaveFile::kAllocated)) {
        PlatformHostFileClose(file);
        OSReport("save: %s: %lld bytes is not a career file; the career is not loaded\n", CareerSaveFile::kFileName,
                 static_cast<long long>(length));
        return false;
    }
    std::vector<u8> image(size_t(length), 0);
    // An empty file skips the read, matches its size of 0 and is then refused by Read as shorter
    // than its header.
    const s32 read = image.empty() ? 0 : PlatformHostFileRead(file, 0, image.data(), u32(image.size()));
    PlatformHostFileClose(file);
    if (read != s32(image.size())) {
        OSReport("save: %s: read %d of %lld bytes; the career is not loaded\n", CareerSaveFile::kFileName, read,
                 static_cast<long long>(length));
        return false;
    }
    const bool ok = CareerSaveFile::Read(image.data(), image.size());
    if (ok) OSReport("save: career loaded from %s of an earlier build\n", CareerSaveFile::kFileName);
    return ok;
}

namespace {

Tovimc::FileInfo CareerFileInfo() {
    Tovimc::FileInfo info;
    info.mName = CareerSaveFile::kFileName;
    // This is the content without the padding; the driver adds its header and rounds up to whole
    // sectors.
    info.mSize = CareerSaveFile::kContent;
    return info;
}

} // namespace

bool CareerSaveFile::Save() {
    if (PlatformHostFilesGetRoot()[0] == '\0') return false;
    // The image is built before the driver opens anything, so records that do not fit leave the
    // stored file untouched.
    const std::vector<u8> image = Build();
    if (image.empty()) {
        OSReport("save: %s: the career's records do not fit its %u bytes; the file is kept as it was\n", kFileName,
                 kDataSize);
        return false;
    }
    Tovimc::REVDriver driver(DriverServices());
    const Tovimc::FileInfo info = CareerFileInfo();
    Tovimc::OpenFileDescriptor file = nullptr;
    Tovimc::DriverResult r = driver.OpenFile(Tovimc::kCardFlash, &info, Tovimc::kOpenWrite, &file);
    int written = 0;
    if (r == Tovimc::kDriverReady) r = driver.WriteFile(file, image.data(), kContent, &written);
    // An opened file is closed even when the write failed, and the close must succeed too for the
    // save to count. Without a handle, the open's result stands in.
    const Tovimc::DriverResult closed = file ? driver.CloseFile(file) : r;
    if (r != Tovimc::kDriverReady || closed != Tovimc::kDriverReady) {
        OSReport("save: %s: the flash memory refused the file (driver result %d); the old file is kept\n", kFileName,
                 int(r != Tovimc::kDriverReady ? r : closed));
        return false;
    }
    OSReport("save: career saved as %s (%u records)\n", kFileName, unsigned(MemcardCareer::GetSavables().size()));
    return true;
}

bool CareerSaveFile::Load() {
    // Without a save directory (not writable, or tests) there is no file to read.
    if (PlatformHostFilesGetRoot()[0] == '\0') return false;
    Tovimc::REVDriver driver(DriverServices());
    const Tovimc::FileInfo info = CareerFileInfo();
    Tovimc::OpenFileDescriptor file = nullptr;
    const Tovimc::DriverResult r = driver.OpenFile(Tovimc::kCardFlash, &info, Tovimc::kOpenRead, &file);
    // Only a missing file leads to the earlier build's copy; a damaged or unreadable one is
    // reported below and never replaced by older data.
    if (r == Tovimc::kDriverNoFile) return LoadEarlierBuild();
    if (r != Tovimc::kDriverReady) {
        OSReport("save: %s: %s (driver result %d); the career is not loaded\n", kFileName,
                 r == Tovimc::kDriverBroken ? "damaged: its header disagrees with its length" : "cannot be read", int(r));
        return false;
    }
    const u32 length = driver.GetStoredLength(file), content = driver.GetStoredContentSize(file);
    // A file far beyond the career's size is not one; it is refused unread.
    if (length > kAllocated) {
        driver.CloseFile(file);
        OSReport("save: %s: %u bytes is not a career file; the career is not loaded\n", kFileName, length);
        return false;
    }
    // The image the container checks: the content, padded to the stored length.
    std::vector<u8> image(length, 0);
    int read = 0;
    // Only the content is read, while the image keeps the full stored length, because Read
    // compares that length with the allocated size in the header: 460,856 bytes are read into
    // 475,136 and the rest stays zero.
    const Tovimc::DriverResult got = driver.ReadFile(file, image.data(), content, &read);
    driver.CloseFile(file);
    if (got != Tovimc::kDriverReady || u32(read) != content) {
        OSReport("save: %s: read %d of %u bytes; the career is not loaded\n", kFileName, read, content);
        return false;
    }
    const bool ok = Read(image.data(), image.size());
    if (ok) OSReport("save: career loaded from %s\n", kFileName);
    return ok;
}

} // namespace Uq::Memcard
