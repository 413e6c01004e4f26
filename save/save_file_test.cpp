// The save-file container and the career file: the block's layout and
// signature, the gameplay record carried through the whole file, and files
// that are damaged, cut short or foreign refused before any record is read.
#include "save/save_file.h"

#include "foundation/base/name_hash.h"
#include "foundation/codec/digital_sig.h"
#include "platform/host_files.h"
#include "platform/os_report.h"
#include "save/binary_savables.h"
#include "save/memcard/card_words.h"
#include "save/test_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace Uq::Memcard;

namespace {

using CardWords::Get32;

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

// A stand-in race statistics table: entries of 28 bytes, a pattern by index.
struct FakeRaceStats {
    static inline bool sExists = true;
    static inline unsigned sCount = 5;
    static inline std::vector<u8> sEntries;
    static void Fill(u8 seed) {
        sEntries.assign(sCount * 28, 0);
        for (unsigned i = 0; i < sEntries.size(); ++i) sEntries[i] = u8(i * 3 + seed);
    }
    static void Install() {
        gRaceDataSaveCalls.mHasRaceDatabase = [] { return sExists; };
        gRaceDataSaveCalls.mGetCount = [] { return sCount; };
        gRaceDataSaveCalls.mGetSaveSize = [] { return sCount * 28; };
        gRaceDataSaveCalls.mSave = [](unsigned char*& at, unsigned n) {
            const unsigned bytes = std::min(n, sCount) * 28;
            std::memcpy(at, sEntries.data(), bytes);
            at += bytes;
        };
        gRaceDataSaveCalls.mLoad = [](const unsigned char*& at, unsigned n, unsigned size) {
            if (size < n * 28) return false;
            sEntries.assign(at, at + std::min(n, sCount) * 28);
            return true;
        };
        gRaceDataSaveCalls.mReset = [] { sEntries.assign(sCount * 28, 0); };
    }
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
        FakeRaceStats::sExists = true;
        FakeRaceStats::sCount = 5;
        FakeRaceStats::Fill(1);
        FakeRaceStats::Install();
        sReported.clear();
        mSink = PlatformSetReportSink(&Capture);
    }
    void TearDown() override {
        PlatformSetReportSink(mSink);
        gGameplaySaveCalls = {};
        gRaceDataSaveCalls = {};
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
    // The gameplay record is the career file's first: its chunk at 76, its
    // binary chunk at 96 keyed by the class name, the 65,536 bytes at 112;
    // the race data and the car database follow.
    ASSERT_EQ(MemcardCareer::GetSavables().size(), 3u);
    EXPECT_EQ(Get32(block + 76), GetGameplaySavable()->GetNameHash());
    EXPECT_EQ(Get32(block + 96), bStringHash("GameplayBinarySavableHelper"));
    EXPECT_EQ(Get32(block + 100), 4u + 65536u);
    unsigned at = 76, root = 0;
    for (const char* name : {"GameplayData", "RaceData", "FEPlayerCarDB"}) {
        EXPECT_EQ(Get32(block + at), bStringHash(name)) << name;
        root += 12 + Get32(block + at + 4);
        at += 12 + Get32(block + at + 4);
    }
    EXPECT_EQ(Get32(block + 68), root);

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
    // The title's folder holds it as the flash memory does: one file of whole sectors.
    EXPECT_EQ(fs::file_size(dir / "nand" / "C01"), 475136u);
    EXPECT_FALSE(fs::exists(dir / "nand" / "C01~")) << "the temporary file is renamed over the old one";
    EXPECT_FALSE(fs::exists(dir / "C01"));
    ASSERT_TRUE(CareerSaveFile::Load()) << sReported;
    EXPECT_EQ(FakeGameplay::sLoaded, 0x0BADF00Du);
    // A file cut by a crash elsewhere is refused and changes nothing.
    fs::resize_file(dir / "nand" / "C01", 1000);
    FakeGameplay::sLoaded = 0;
    EXPECT_FALSE(CareerSaveFile::Load());
    EXPECT_EQ(FakeGameplay::sLoaded, 0u);
    EXPECT_NE(sReported.find("C01: damaged"), std::string::npos) << sReported;
    // An earlier build's <save>/C01 (the image without the driver's header) is still read.
    fs::remove(dir / "nand" / "C01");
    const std::vector<u8> image = CareerSaveFile::Build();
    std::ofstream(dir / "C01", std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
    FakeGameplay::sLoaded = 0;
    ASSERT_TRUE(CareerSaveFile::Load()) << sReported;
    EXPECT_EQ(FakeGameplay::sLoaded, 0x0BADF00Du);
    fs::remove_all(dir);
}

} // namespace

namespace {

// A 16-aligned data block of n bytes.
struct AlignedData {
    explicit AlignedData(unsigned n) : mRaw(n + 15, 0), mSize(n) {
        mData = mRaw.data() + (16 - reinterpret_cast<std::uintptr_t>(mRaw.data()) % 16) % 16;
    }
    std::vector<char> mRaw;
    unsigned mSize;
    char* mData;
    u8* U() { return reinterpret_cast<u8*>(mData); }
};

using CardWords::Put32;

// Two records of an int and a string field, and of a float and a bool.
struct First : IMemcardSavable {
    First() { SetNameHash("First"); }
    void SaveData(int) override {
        WriteIntToChunk(7, 0);
        char field[8] = "ab";
        WriteStringToChunk(field, 8, 0);
    }
    bool LoadData(int) override { return true; }
    void DefaultData(int) override {}
};
struct Second : IMemcardSavable {
    Second() { SetNameHash("Second"); }
    void SaveData(int) override {
        WriteFloatToChunk(1.5f, 0);
        WriteBoolToChunk(true, 0);
    }
    bool LoadData(int) override { return true; }
    void DefaultData(int) override {}
};

TEST(SaveContainer, TwoRecordsMakeTheBlockTheTablesDescribe) {
    First first;
    Second second;
    const std::vector<IMemcardSavable*> list = {&first, &second};
    AlignedData built(256), golden(256);
    EXPECT_EQ(SavableBlock::Generate(built.mData, 256, list, 0), 132u);

    // By hand: count, root head, the first record at 76 with its values from
    // 96, the second where the first's last chunk position ended (144).
    u8* g = golden.U();
    Put32(g + 16, 2);
    Put32(g + 64, 0x59F2D89Bu), Put32(g + 68, 208 - 76), g[72] = 1;
    Put32(g + 76, bStringHash("First")), Put32(g + 80, 144 - 76 - 12), g[84] = 1;
    Put32(g + 96, 0), Put32(g + 100, 4), Put32(g + 108, 7);               // int at 96
    Put32(g + 112, 0), Put32(g + 116, 4 + 8), std::memcpy(g + 128, "ab", 2); // string at 112, text at 128
    Put32(g + 144, bStringHash("Second")), Put32(g + 148, 208 - 144 - 12), g[152] = 1;
    Put32(g + 160, 0), Put32(g + 164, 4 + 4), Put32(g + 176, 0x3FC00000u); // float at 160, value at 176
    Put32(g + 192, 0), Put32(g + 196, 1), g[204] = 1;                      // bool at 192
    DigitalSig sig;
    sig.Calculate(g + 16, 256 - 16);
    std::memcpy(g, sig.mValue, 16);
    EXPECT_EQ(std::memcmp(built.mData, golden.mData, 256), 0);
    for (unsigned i = 0; i < 256; ++i) ASSERT_EQ(built.U()[i], g[i]) << "byte " << i;

    // No records: root size 0, count 0, still signed.
    AlignedData none(256);
    EXPECT_EQ(SavableBlock::Generate(none.mData, 256, {}, 0), 0u);
    EXPECT_EQ(Get32(none.U() + 16), 0u);
    EXPECT_EQ(Get32(none.U() + 68), 0u);
    EXPECT_FALSE(SavableBlock::Check(none.mData, 256, {}));

    // A wrong count under a good signature is refused.
    Put32(built.U() + 16, 3);
    sig.Calculate(built.U() + 16, 256 - 16);
    std::memcpy(built.mData, sig.mValue, 16);
    EXPECT_TRUE(SavableBlock::Check(built.mData, 256, list));
}

TEST_F(CareerFile, TheTwoFilesSizesAndWhatAChangedByteChanges) {
    struct Case {
        const char* name;
        std::function<std::vector<u8>()> build;
        unsigned content, allocated, data;
    } cases[] = {
        {"profile", [] { return ProfileSaveFile::Build("Racer"); }, 10332, 16384, 92},
        {"career", [] { return CareerSaveFile::Build(); }, 460856, 475136, 56},
    };
    for (const Case& c : cases) {
        const std::vector<u8> image = c.build();
        ASSERT_EQ(image.size(), c.allocated) << c.name;
        const unsigned h = Get32(image.data() + 8), d = Get32(image.data() + 12);
        EXPECT_EQ(28 + h + d, c.content) << c.name;
        EXPECT_EQ(28 + h, c.data) << c.name;
        EXPECT_EQ(Get32(image.data() + 4), c.allocated) << c.name;
        EXPECT_EQ(Get32(image.data() + c.data + 64), 0x59F2D89Bu) << c.name;
        EXPECT_EQ(image[c.data + 72], 1) << c.name;
        // A data byte after 16 changes the data checksum and the signature.
        std::vector<u8> changed = image;
        changed[c.data + d - 1] ^= 1;
        EXPECT_NE(Crc32(changed.data() + c.data, d), Get32(image.data() + 20)) << c.name;
        AlignedData block(d);
        std::memcpy(block.mData, changed.data() + c.data, d);
        EXPECT_TRUE(SavableBlock::Check(block.mData, d, {})) << c.name << ": signature";
        // The unused first word of the game header: only the game header's checksum.
        changed = image;
        changed[28] ^= 1;
        EXPECT_NE(Crc32(changed.data() + 28, h), Get32(image.data() + 16)) << c.name;
        EXPECT_EQ(Crc32(changed.data() + c.data, d), Get32(image.data() + 20)) << c.name;
    }
    const std::vector<u8> profile = ProfileSaveFile::Build("Racer");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(profile.data() + 28 + 20)), "Racer");
    EXPECT_EQ(Get32(profile.data() + 28 + 56), 0x42480000u) << "50.0";
    EXPECT_EQ(Get32(profile.data() + 28 + 60), 0x41C80000u) << "25.0";
    EXPECT_TRUE(ProfileSaveFile::Read(profile.data(), profile.size())) << sReported;
}

TEST_F(CareerFile, TheRaceDataAndTheCarDatabaseComeBackWhole) {
    u8* cars = GetVehicleSavable()->GetCarDatabase();
    for (unsigned i = 0; i < VehicleBinarySavableHelper::kSize; ++i) cars[i] = u8(i * 13 + 5);
    const std::vector<u8> saved(cars, cars + VehicleBinarySavableHelper::kSize);
    FakeRaceStats::Fill(7);
    const std::vector<u8> entries = FakeRaceStats::sEntries;
    const std::vector<u8> image = CareerSaveFile::Build();
    ASSERT_FALSE(image.empty());

    // The race data: its count (5) as an int chunk, then 5 x 28 bytes.
    const u8* block = Block(image);
    unsigned at = 76 + 12 + Get32(block + 76 + 4);
    ASSERT_EQ(Get32(block + at), bStringHash("RaceData"));
    // A record after the first starts on a 16-byte boundary: values from +16.
    EXPECT_EQ(Get32(block + at + 16 + 12), 5u) << "the count at the record's first value";
    EXPECT_EQ(Get32(block + at + 32 + 4), 4u + 5u * 28u);
    at += 12 + Get32(block + at + 4);
    ASSERT_EQ(Get32(block + at), bStringHash("FEPlayerCarDB"));
    EXPECT_EQ(Get32(block + at + 16 + 4), 4u + 293012u);

    GetVehicleSavable()->DefaultData(1);
    FakeRaceStats::Fill(0);
    ASSERT_TRUE(CareerSaveFile::Read(image.data(), image.size())) << sReported;
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), cars));
    EXPECT_EQ(FakeRaceStats::sEntries, entries);

    // Another entry count than the current statistics' is refused, and so is
    // a load without a race database (whose save wrote no chunks).
    FakeRaceStats::sCount = 6;
    FakeRaceStats::Fill(0);
    const std::vector<u8> six = FakeRaceStats::sEntries;
    EXPECT_FALSE(CareerSaveFile::Read(image.data(), image.size()));
    EXPECT_NE(sReported.find("Unable to load the race DB"), std::string::npos) << sReported;
    EXPECT_EQ(FakeRaceStats::sEntries, six) << "the statistics keep theirs";
    FakeRaceStats::sCount = 5;
    FakeRaceStats::sExists = false;
    const std::vector<u8> without = CareerSaveFile::Build();
    at = 76 + 12 + Get32(Block(without) + 76 + 4);
    EXPECT_EQ(Get32(Block(without) + at + 4), 4u) << "the race data's chunk holds nothing";
    EXPECT_FALSE(CareerSaveFile::Read(without.data(), without.size()));
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), cars)) << "the other records loaded";
}

TEST_F(CareerFile, ARecordThatCannotBeSavedKeepsTheOldFile) {
    // The gameplay manager's state not fitting its block, and the race
    // statistics grown past the career's data block.
    struct Case {
        const char* name;
        std::function<void()> spoil;
        const char* report;
    } cases[] = {
        {"gameplay refuses", [] { gGameplaySaveCalls.mSerialize = [](unsigned char*, unsigned) { return false; }; },
         "gameplay data does not fit"},
        {"race data too big", [] { FakeRaceStats::sCount = 10000, FakeRaceStats::Fill(0); }, "do not fit"},
    };
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("kl_career_fail_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    char error[512];
    ASSERT_TRUE(PlatformHostFilesSetRoot(dir.c_str(), error, sizeof error)) << error;
    ASSERT_TRUE(CareerSaveFile::Save());
    const auto before = fs::last_write_time(dir / "nand" / "C01");
    std::ifstream in(dir / "nand" / "C01", std::ios::binary);
    const std::vector<char> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const Case& c : cases) {
        gGameplaySaveCalls = {&FakeGameplay::Serialize, &FakeGameplay::Deserialize, &FakeGameplay::Reset};
        FakeRaceStats::sCount = 5;
        FakeRaceStats::Fill(1);
        sReported.clear();
        c.spoil();
        EXPECT_TRUE(CareerSaveFile::Build().empty()) << c.name;
        EXPECT_FALSE(CareerSaveFile::Save()) << c.name;
        EXPECT_NE(sReported.find(c.report), std::string::npos) << c.name << ": " << sReported;
        std::ifstream again(dir / "nand" / "C01", std::ios::binary);
        EXPECT_EQ(std::vector<char>((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), old)
            << c.name;
    }
    EXPECT_EQ(fs::last_write_time(dir / "nand" / "C01"), before);
    IMemcardSavable::sSaveFailed = false;
    fs::remove_all(dir);
}

} // namespace
