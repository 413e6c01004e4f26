// The save-file container and the career file: the block's layout and
// signature, the gameplay record carried through the whole file, and files
// that are damaged, cut short or foreign refused before any record is read.
#include "save/save_file.h"

#include "foundation/base/name_hash.h"
#include "platform/host_files.h"
#include "platform/os_report.h"
#include "save/gameplay_savable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace Uq::Memcard;

namespace {

u32 Get32(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | u32(p[3]); }

// A stand-in gameplay manager: its record is a pattern with a marker, and it
// keeps the last block it was given.
struct FakeGameplay {
    static inline u32 sMarker = 0;
    static inline u32 sLoaded = 0;
    static inline int sResets = 0;
    static bool Serialize(unsigned char* buffer, unsigned size) {
        for (unsigned i = 0; i < size; ++i) buffer[i] = u8(i * 7);
        std::memcpy(buffer + 100, &sMarker, 4);
        return true;
    }
    static bool Deserialize(unsigned char* buffer, unsigned size) {
        for (unsigned i = 0; i < size; ++i)
            if (i < 100 || i >= 104) {
                if (buffer[i] != u8(i * 7)) return false;
            }
        std::memcpy(&sLoaded, buffer + 100, 4);
        return true;
    }
    static void Reset() { ++sResets; }
};

std::string sReported;
void Capture(const char* text) { sReported += text; }

class CareerFile : public ::testing::Test {
protected:
    void SetUp() override {
        MakeBinarySavables();
        gGameplaySaveCalls = {&FakeGameplay::Serialize, &FakeGameplay::Deserialize, &FakeGameplay::Reset};
        FakeGameplay::sMarker = 0x12345678;
        FakeGameplay::sLoaded = 0;
        sReported.clear();
        mSink = PlatformSetReportSink(&Capture);
    }
    void TearDown() override {
        PlatformSetReportSink(mSink);
        gGameplaySaveCalls = {};
    }
    // The file's data block as the container reads it.
    static const u8* Block(const std::vector<u8>& image) {
        return image.data() + CareerSaveFile::kLibraryHeader + CareerSaveFile::kGameHeader;
    }
    PlatformReportSink mSink = nullptr;
};

TEST(SaveChecksum, TheLibrarysCrcOfTheCheckTextAndOfFourBytes) {
    const char* text = "123456789";
    EXPECT_EQ(Crc32(reinterpret_cast<const u8*>(text), 9), 0x74527081u);
    const u8 four[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    EXPECT_EQ(Crc32(four, 4), 0xDEADBEEFu);
    EXPECT_EQ(Crc32(four, 3), 0u);
}

TEST_F(CareerFile, TheGameplayRecordLiesUnderTheRootAndComesBackThroughTheWholeFile) {
    const std::vector<u8> image = CareerSaveFile::Build();
    ASSERT_EQ(image.size(), 475136u);
    EXPECT_EQ(Get32(image.data()), CareerSaveFile::kMagic);
    EXPECT_EQ(Get32(image.data() + 4), 475136u);
    const u8* block = Block(image);
    EXPECT_EQ(Get32(block + 16), u32(MemcardCareer::GetSavables().size()));
    EXPECT_EQ(Get32(block + 64), 0x59F2D89Bu);
    EXPECT_EQ(block[72], 1);
    // The gameplay record is the career file's only one here: its chunk at 76,
    // its binary chunk at 96 keyed by the class name, the 65,536 bytes at 112.
    ASSERT_EQ(MemcardCareer::GetSavables().size(), 1u);
    EXPECT_EQ(Get32(block + 76), GetGameplaySavable()->GetNameHash());
    EXPECT_EQ(Get32(block + 96), bStringHash("GameplayBinarySavableHelper"));
    EXPECT_EQ(Get32(block + 100), 4u + 65536u);
    EXPECT_EQ(Get32(block + 68), 12u + Get32(block + 80));

    FakeGameplay::sMarker = 0;
    ASSERT_TRUE(CareerSaveFile::Read(image.data(), image.size())) << sReported;
    EXPECT_EQ(FakeGameplay::sLoaded, 0x12345678u);
}

TEST_F(CareerFile, ADamagedCutOrForeignFileIsRefusedNamingTheOffsetAndNoRecordIsRead) {
    const std::vector<u8> good = CareerSaveFile::Build();
    const unsigned data = CareerSaveFile::kLibraryHeader + CareerSaveFile::kGameHeader;
    struct Case {
        const char* name;
        size_t at;      // byte changed (xor 0x40), or the length kept when cut
        bool cut;
        const char* fault;
    } cases[] = {
        {"magic", 0, false, "@0x0: not a save file"},
        {"allocated size", 5, false, "@0x18: file header checksum"},
        {"game header", 30, false, "@0x10: game header checksum"},
        {"data block", data + 200, false, "@0x14: data block checksum"},
        {"gameplay record", data + 112 + 5000, false, "@0x14: data block checksum"},
        {"cut in the header", 20, true, "@0x0: shorter than its file header"},
        {"cut in the data", 100000, true, "@0x4: allocated size"},
    };
    for (const Case& c : cases) {
        std::vector<u8> bad = good;
        if (c.cut) bad.resize(c.at);
        else bad[c.at] ^= 0x40;
        sReported.clear();
        FakeGameplay::sLoaded = 0;
        EXPECT_FALSE(CareerSaveFile::Read(bad.data(), bad.size())) << c.name;
        EXPECT_NE(sReported.find(std::string("C01 ") + c.fault), std::string::npos) << c.name << ": " << sReported;
        EXPECT_EQ(FakeGameplay::sLoaded, 0u) << c.name;
    }
}

TEST_F(CareerFile, ASignedBlockWithAnotherRecordCountOrAChangedRecordIsRefused) {
    // Re-signed and re-summed blocks: only the container's own checks catch these.
    std::vector<char> raw(CareerSaveFile::kDataSize + 15);
    char* block = raw.data() + (16 - reinterpret_cast<std::uintptr_t>(raw.data()) % 16) % 16;
    const std::vector<IMemcardSavable*>& list = MemcardCareer::GetSavables();
    SavableBlock::Generate(block, CareerSaveFile::kDataSize, list, 1);
    EXPECT_FALSE(SavableBlock::Check(block, CareerSaveFile::kDataSize, list));
    const std::vector<IMemcardSavable*> more = {list[0], list[0]};
    EXPECT_TRUE(SavableBlock::Check(block, CareerSaveFile::kDataSize, more)) << "count 1 against 2 records";
    block[5000] ^= 1;
    EXPECT_TRUE(SavableBlock::Check(block, CareerSaveFile::kDataSize, list)) << "signature";
    block[5000] ^= 1;
    // The gameplay record refusing its block (its digest, say) marks the load failed.
    block[112 + 3] ^= 1;
    IMemcardSavable::sAbortLoad = false;
    SavableBlock::Load(block, CareerSaveFile::kDataSize, list, 1);
    EXPECT_TRUE(IMemcardSavable::sAbortLoad);
    // A record chunk whose size reaches past the block ends the walk.
    block[76 + 4] = char(0x7F);
    IMemcardSavable::sAbortLoad = false;
    FakeGameplay::sLoaded = 0;
    SavableBlock::Load(block, CareerSaveFile::kDataSize, list, 1);
    EXPECT_TRUE(IMemcardSavable::sAbortLoad);
    EXPECT_EQ(FakeGameplay::sLoaded, 0u);
    IMemcardSavable::sAbortLoad = false;
}

TEST_F(CareerFile, TheSaveDirectoryKeepsTheFileAndASaveReplacesItWhole) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("kl_career_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    char error[512];
    ASSERT_TRUE(PlatformHostFilesSetRoot(dir.c_str(), error, sizeof error)) << error;
    EXPECT_FALSE(CareerSaveFile::Load()) << "no file yet";
    EXPECT_EQ(sReported, "") << "a missing career is no fault";
    ASSERT_TRUE(CareerSaveFile::Save());
    FakeGameplay::sMarker = 0x0BADF00D;
    ASSERT_TRUE(CareerSaveFile::Save());
    EXPECT_EQ(fs::file_size(dir / "C01"), 475136u);
    EXPECT_FALSE(fs::exists(dir / "C01.new")) << "the temporary file is renamed over the old one";
    ASSERT_TRUE(CareerSaveFile::Load()) << sReported;
    EXPECT_EQ(FakeGameplay::sLoaded, 0x0BADF00Du);
    // A file cut by a crash elsewhere is refused and changes nothing.
    fs::resize_file(dir / "C01", 1000);
    FakeGameplay::sLoaded = 0;
    EXPECT_FALSE(CareerSaveFile::Load());
    EXPECT_EQ(FakeGameplay::sLoaded, 0u);
    fs::remove_all(dir);
}

} // namespace
