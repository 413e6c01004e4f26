// The profile and career files: names, game headers, the version check, the
// delete handler, the buffers, and both files saved through the library into
// a scripted back end and loaded back whole.
#include "save/memcard_file.h"

#include "platform/os_report.h"
#include "save/binary_savables.h"
#include "save/file_game_test.h"
#include "save/memcard/card_words.h"
#include "save/memcard_savable.h"
#include "save/save_file.h"
#include "save/test_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Uq::Memcard;
using TovimcTest::FakeBackEnd;

namespace {

using CardWords::Get32;
using CardWords::Put32;

// The hooks set in SetUp return the c_str() of these, so a test changes the current profile or
// career by assigning here.
std::string sProfileName = "ABC";
std::string sCareerName = "01";
std::string sReported;
void Capture(const char* text) { sReported += text; }

// The records both files carry here: one of every value kind in each, and
// the career's binary records (gameplay, race data, car database).
struct Records {
    TestRecord mProfile{"ProfileTest", 0};
    TestRecord mCareer{"CareerTest", 1};
    Records() { MakeBinarySavables(); }
};
// Built on first use and kept for the whole run, so values pass from one test to the next; a test
// that checks them fills the records first.
Records& TheRecords() {
    static Records records;
    return records;
}


class SaveFiles : public ::testing::Test {
protected:
    // Hooks, names and the abort flag are globals, so each test starts by resetting them. Hooks
    // not set here stay null, which makes the code take its fallbacks: the plain heap, no pool
    // check, the front end's location.
    void SetUp() override {
        TheRecords();
        sProfileName = "ABC";
        sCareerName = "01";
        gMemcardFileCalls = {};
        gMemcardFileCalls.mGetProfileName = [] { return sProfileName.c_str(); };
        gMemcardFileCalls.mGetCareerName = [] { return sCareerName.c_str(); };
        IMemcardSavable::sAbortLoad = false;
        sReported.clear();
        mSink = PlatformSetReportSink(&Capture);
    }
    void TearDown() override {
        PlatformSetReportSink(mSink);
        gMemcardFileCalls = {};
    }
    PlatformReportSink mSink = nullptr;
};

// With C01 and C03 present, slot 2 is the first free; "PABC" ends in "BC", which reads as 0 and
// takes no slot. The full list answers false and leaves C02 as the name.
TEST_F(SaveFiles, CareerSlotsTakeTheLowestFreeNumber) {
    MemcardCareer career;
    ASSERT_TRUE(career.InitFileNameWithSlot(1));
    EXPECT_STREQ(career.GetFilename(), "C01");
    ASSERT_TRUE(career.InitCareerFileName({"C01", "C03", "PABC"}));
    EXPECT_STREQ(career.GetFilename(), "C02");
    EXPECT_FALSE(career.InitCareerFileName({"C03", "C01", "C02"}));
    EXPECT_STREQ(career.GetFilename(), "C02");
    ASSERT_TRUE(career.InitCareerFileName({}));
    EXPECT_STREQ(career.GetFilename(), "C01");
}

TEST_F(SaveFiles, AProfileIsSavedUnderPAndItsNameAndShownByItsName) {
    MemcardProfile profile;
    ASSERT_TRUE(profile.SaveData());
    EXPECT_STREQ(profile.GetFilename(), "PABC");
    EXPECT_STREQ(profile.GetNonPrefixFilename(), "ABC");
    EXPECT_EQ(std::u16string(profile.GetUnicodeNonPrefixFilename()), u"ABC");
    const TovimcIface::SaveInfo* info = profile.GetSaveInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->mPermission, 1u);
    // The header ends at 64, as its last float starts at 60. The data size is the plain 10240,
    // without the 15 bytes that CreateDataBuffers adds for alignment.
    EXPECT_EQ(info->mHeaderSize, 64u);
    EXPECT_EQ(info->mDataSize, 10240u);
    EXPECT_EQ(std::u16string(info->mDisplayName), u"ABC");
    const u8* h = profile.GetHeaderBuffer();
    EXPECT_EQ(Get32(h + 8), 1u);
    EXPECT_EQ(Get32(h + 12), 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(h + 20), "ABC");
    EXPECT_EQ(Get32(h + 56), 0x42480000u); // 50.0
    EXPECT_EQ(Get32(h + 60), 0x41C80000u); // 25.0
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(profile.GetDataBuffer()) % 16, 0u);
    EXPECT_EQ(Get32(h + 4), Get32(profile.GetDataBuffer() + 68)); // the root chunk's size
    profile.OnSaveDone("PABC");
    EXPECT_EQ(profile.GetDataBuffer(), nullptr);
    EXPECT_TRUE(profile.IsValid());
}

TEST_F(SaveFiles, ANameThatCouldLeaveTheDirectoryOrPassTheFileNameFailsTheSaveUntouched) {
    // Path characters, an empty name, a space and a length of 11 are each refused. SaveData makes
    // its buffers before checking the name, so the null data pointer shows they were released
    // again.
    for (const char* name : {"../x", "a/b", "", "AB CD", "ABCDEFGHIJK", "dir\\x"}) {
        sProfileName = name;
        MemcardProfile profile;
        EXPECT_FALSE(profile.SaveData()) << name;
        EXPECT_STREQ(profile.GetFilename(), "") << name;
        EXPECT_EQ(profile.GetDataBuffer(), nullptr) << name;
        EXPECT_EQ(profile.GetSaveInfo(), nullptr) << name;
    }
    sProfileName = "ABCDEFGHIJ"; // "P" + 10 characters fills the name with its terminator
    MemcardProfile profile;
    EXPECT_TRUE(profile.SaveData());
    EXPECT_STREQ(profile.GetFilename(), "PABCDEFGHIJ");
    EXPECT_FALSE(IsSafeProfileName("AB_9x.")) ;
    EXPECT_TRUE(IsSafeProfileName("AB_9x"));
}

TEST_F(SaveFiles, NoRoomForTheBufferAnswersFalseAndMakesNothing) {
    // 460815 is the career's 460800 bytes plus 15 for alignment. Only that exact request is
    // refused, so the test also pins the size asked for.
    gMemcardFileCalls.mMakeSpaceInPool = [](int size) { return size != 460815; };
    MemcardCareer career;
    EXPECT_FALSE(career.SaveData());
    EXPECT_EQ(career.GetDataBuffer(), nullptr);
    EXPECT_EQ(career.GetHeaderBuffer(), nullptr);
    EXPECT_EQ(career.GetSaveInfo(), nullptr);
    gMemcardFileCalls.mMakeSpaceInPool = nullptr;
    // Now the pool check is skipped and the allocator itself gives nothing, the later of the two
    // points where CreateDataBuffers can fail.
    gMemcardFileCalls.mAllocateUserMemory = [](int, const char*) -> void* { return nullptr; };
    EXPECT_FALSE(career.SaveData());
    EXPECT_EQ(career.GetSaveInfo(), nullptr);
    // The streamer's memory, named, when it has room.
    static std::string sName;
    static int sFreed;
    sFreed = 0; // a static, so a repeated run counts afresh
    gMemcardFileCalls.mAllocateUserMemory = [](int size, const char* name) -> void* {
        sName = name;
        return new u8[size];
    };
    gMemcardFileCalls.mFreeUserMemory = [](void* p) {
        delete[] static_cast<u8*>(p);
        ++sFreed;
    };
    ASSERT_TRUE(career.SaveData());
    EXPECT_EQ(sName, "Memcard SaveBuffer");
    // The block came from the game's allocator, so it must go back through the matching hook,
    // exactly once, and not to the heap.
    career.OnFailed();
    EXPECT_EQ(sFreed, 1);
}

TEST_F(SaveFiles, ACareerHeaderMadeInTheFrontEndCarriesItsLocation) {
    // No location hook is set for the first save, so the word at 24 holds the front end's value.
    // The second save on the same object replaces the first one's header and buffers.
    gMemcardFileCalls.mCareerProgression = [] { return 37; };
    MemcardCareer career;
    ASSERT_TRUE(career.SaveData());
    EXPECT_STREQ(career.GetFilename(), "C01");
    EXPECT_EQ(Get32(career.GetHeaderBuffer() + 20), 37u);
    EXPECT_EQ(Get32(career.GetHeaderBuffer() + 24), 0xF5B386C6u);
    gMemcardFileCalls.mLocationHash = [] { return 0x12345678u; }; // in a hub
    ASSERT_TRUE(career.SaveData());
    EXPECT_EQ(Get32(career.GetHeaderBuffer() + 24), 0x12345678u);
}

TEST_F(SaveFiles, AnotherVersionIsNotLoadedAndSetsTheAbortFlag) {
    Records& r = TheRecords();
    FillTestRecord(r.mProfile, 3);
    MemcardProfile saved;
    ASSERT_TRUE(saved.SaveData());
    // Offset 8 is the library version and 12 the game version. The last case writes the accepted 1
    // over itself as a control, showing that the refusals come from the changed number and not
    // from copying the buffers.
    for (const auto& [at, value] : {std::pair{8u, 2u}, std::pair{12u, 19011u}, std::pair{8u, 1u}}) {
        SCOPED_TRACE(value);
        MemcardProfile loaded;
        ASSERT_TRUE(loaded.CreateDataBuffers());
        std::memcpy(loaded.GetDataBuffer(), saved.GetDataBuffer(), MemcardProfile::kSaveSize);
        std::memcpy(loaded.GetHeaderBuffer(), saved.GetHeaderBuffer(), MemcardProfile::kHeaderSize);
        Put32(loaded.GetHeaderBuffer() + at, value);
        // The records are shared, so seed 4 is written over the saved seed 3: a count of 3007 then
        // shows that the load ran, 4007 that it did not.
        FillTestRecord(r.mProfile, 4);
        IMemcardSavable::sAbortLoad = false;
        loaded.LoadData();
        const bool good = value == 1u;
        EXPECT_EQ(loaded.IsLoaded(), good);
        EXPECT_EQ(IMemcardSavable::sAbortLoad, !good);
        EXPECT_EQ(r.mProfile.mValues.mCount, good ? 3007 : 4007);
        loaded.OnExitFlow();
        EXPECT_FALSE(IMemcardSavable::sAbortLoad);
    }
}

// Only the current profile's file, "ABC" after its prefix, may reset the records; "PXYZ" must
// leave the count at 5007 and the loaded flag set.
TEST_F(SaveFiles, DeletingAnotherProfilesFileKeepsTheRecords) {
    Records& r = TheRecords();
    MemcardProfile profile;
    profile.SetLoaded(true);
    FillTestRecord(r.mProfile, 5);
    profile.OnDeleteDone("PXYZ");
    EXPECT_EQ(r.mProfile.mValues.mCount, 5007);
    EXPECT_TRUE(profile.IsLoaded());
    profile.OnDeleteDone("PABC");
    EXPECT_EQ(r.mProfile.mValues.mCount, 0);
    EXPECT_FALSE(profile.IsLoaded());

    MemcardCareer career;
    career.SetLoaded(true);
    FillTestRecord(r.mCareer, 5);
    career.OnDeleteDone("C02");
    EXPECT_EQ(r.mCareer.mValues.mCount, 5007);
    career.OnDeleteDone("C01");
    EXPECT_FALSE(career.IsLoaded());
}

TEST_F(SaveFiles, BothFilesSavedIntoTheLibraryAndLoadedBackRestoreEveryRecord) {
    Records& r = TheRecords();
    FakeBackEnd backEnd;
    backEnd.mAuto = true;
    TovimcTest::FileGame game;
    TovimcIface::MemcardInterfaceImpl library(&backEnd, &game, &game, TovimcIface::GameInfo{});
    MemcardProfile profile;
    MemcardCareer career;
    // The profile's 10332 bytes are its 64-byte header, 10240 bytes of data and 28 more; the
    // career's 460856 is 56 above its 460800 bytes of data.
    struct Kind {
        IMemcardFile* mFile;
        TestRecord* mRecord;
        u32 mContent;
    } kinds[] = {{&profile, &r.mProfile, 10332}, {&career, &r.mCareer, 460856}};
    for (const Kind& k : kinds) {
        FillTestRecord(*k.mRecord, 8);
        ASSERT_TRUE(k.mFile->SaveData());
        library.Save(k.mFile->GetFilename(), k.mFile->GetHeaderBuffer(), k.mFile->GetDataBuffer(),
                     k.mFile->GetSaveInfo());
        backEnd.Drain(library);
        ASSERT_EQ(game.mCompleted.back().mResult, 0);
        // Releases the buffers, so the load below cannot succeed on what the save left in memory.
        k.mFile->OnSaveDone(k.mFile->GetFilename());
        EXPECT_EQ(backEnd.mContent.at(k.mFile->GetFilename()), k.mContent);
    }
    EXPECT_EQ(backEnd.mFiles.at("PABC").size(), 16384u);
    EXPECT_EQ(backEnd.mFiles.at("C01").size(), 475136u);
    // The container's own reader takes what the library wrote.
    EXPECT_TRUE(ProfileSaveFile::Read(backEnd.mFiles.at("PABC").data(), backEnd.mFiles.at("PABC").size()));

    for (const Kind& k : kinds) {
        // Seed 9 overwrites what was saved with seed 8, so a count of 8007 can come only from the
        // loaded file.
        FillTestRecord(*k.mRecord, 9);
        game.mFile = k.mFile;
        game.mCompleted.clear();
        library.Load(k.mFile->GetFilename(), nullptr, 0, nullptr, 0);
        backEnd.Drain(library);
        ASSERT_EQ(game.mCompleted.size(), 1u);
        ASSERT_EQ(game.mCompleted[0].mResult, 0) << sReported;
        // Must follow the library's completed load, since it reads the file's header and data
        // buffers and returns at once when there is no data buffer.
        k.mFile->LoadData();
        k.mFile->OnLoadDone(k.mFile->GetFilename());
        EXPECT_TRUE(k.mFile->IsLoaded());
        EXPECT_EQ(k.mRecord->mValues.mCount, 8007);
        EXPECT_STREQ(k.mRecord->mValues.mName, "record 8");
        EXPECT_EQ(k.mRecord->mValues.mBlock[39], u8(8 + 39));
    }
    // A file of the other kind's sizes is refused by the game: corrupt.
    backEnd.mFiles["C02"] = backEnd.mFiles.at("PABC");
    // C02 now holds a profile's bytes, with 10240 of data where a career has 460800, so the load
    // must end in an error before any LoadData call.
    game.mFile = &career;
    game.mCompleted.clear();
    library.Load("C02", nullptr, 0, nullptr, 0);
    backEnd.Drain(library);
    EXPECT_EQ(game.mCompleted.at(0).mResult, 1);
    EXPECT_NE(sReported.find("memcard: C02 @0x8: not this file's sizes"), std::string::npos) << sReported;
}

} // namespace
