// The career file through the memory-card back end's certification tasks
// into a save folder: the save task's questions answered as a player would,
// the upper layer's writes and reads done as the library does them, the
// texts those of the sample disc's English message file, and the image read
// back through the load task byte for byte.
#include "platform/host_files.h"
#include "platform/os_report.h"
#include "platform/nand/nand.h"
#include "platform/nand/nand_store.h"
#include "save/binary_savables.h"
#include "save/memcard/rev/test_system.h"
#include "save/memcard/rev/trc_script.h"
#include "save/memcard/tovimc_utils.h"
#include "save/save_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

using namespace Tovimc;
using namespace TovimcTest;
using Uq::Memcard::CareerSaveFile;

namespace {

std::string sCardReported;
void CaptureCardReport(const char* text) { sCardReported += text; }

TEST(CareerOnTheCard, SavedThroughTheSaveTaskAndLoadedBackThroughTheLoadTaskByteForByte) {
    namespace fs = std::filesystem;
    Uq::Memcard::MakeBinarySavables();
    const std::vector<u8> built = CareerSaveFile::Build();
    ASSERT_EQ(built.size(), size_t(CareerSaveFile::kAllocated));
    // The file's content: the padding to its sectors is the driver's.
    const std::vector<u8> image(built.begin(), built.begin() + CareerSaveFile::kContent);

    const fs::path dir = fs::temp_directory_path() / ("kl_career_card_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    char error[512];
    ASSERT_TRUE(PlatformHostFilesSetRoot(dir.c_str(), error, sizeof error)) << error;
    NANDUseStore(nullptr);
    ASSERT_EQ(NANDInit(), kNandOk);

    std::ifstream in(std::string(KL_SAMPLE_DISC_DIR) + "/MEMCARD/LOCALE_ENGLISH.loc", std::ios::binary);
    ASSERT_TRUE(in) << "the sample disc has no MEMCARD/LOCALE_ENGLISH.loc";
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<u16> words((bytes.size() + 1) / 2);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    Uq::Core::Locale english(words.data(), u32(bytes.size()), "MEMCARD/LOCALE_ENGLISH.loc", 0);
    ASSERT_TRUE(english.IsValid()) << english.GetError();
    sLocale = &english;

    HeapAllocator allocator;
    HostThread thread;
    HostMutex mutex;
    SystemInterface system;
    system.mAllocator = &allocator;
    system.mThread = &thread;
    system.mMutex = &mutex;
    system.mGetMessage = &Lookup;
    REVInterface::SetSteppedPasses(true);
    TrcScript script;
    script.mBack = new REVInterface(system);
    script.mWrites = &image;

    FileInfo info;
    info.mName = CareerSaveFile::kFileName;
    info.mSize = CareerSaveFile::kContent;
    info.mTitle = u"Kerbline";
    info.mSaveText1 = u"the career";
    info.mSaveText2 = u"C01";
    info.mPermission = 1;
    // Twice: the second save replaces the first after the overwrite question.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "first save" : "second save");
        std::vector<Row> save;
        if (pass == 1) save.push_back({kMsgGuidelines, 25, {41, 40}, kAny, kAny, 11});
        const std::vector<Row> rest = {{kMsgGuidelines, 26, {43}, kAny, kAny, 10, english.GetString(26)},
                                       {kMsgGuidelines, 27, {}, kAny, kAny, 0, english.GetString(27)},
                                       {kMsgOpen, 0, {}, 0, 0},
                                       {kMsgWriteNow, 0, {}, kAny, kAny, kWriteAll},
                                       {kMsgWrite, 0, {}, 0, 0, kReplyWritesDone},
                                       {kMsgSaveDone, 0, {}, 0, 0}};
        save.insert(save.end(), rest.begin(), rest.end());
        script.mBack->TrcSaveFile(kCardFlash, info, 1, 0, 0);
        script.RunAndExpect(save);
    }
    EXPECT_EQ(fs::file_size(dir / "nand" / "C01"), CareerSaveFile::kAllocated);

    script.mBack->TrcLoadFile(kCardFlash, info);
    script.RunAndExpect({{kMsgGuidelines, 61, {43}, kAny, kAny, 10, english.GetString(61)},
                         {kMsgGuidelines, 62, {}, kAny, kAny, 0, english.GetString(62)},
                         {kMsgOpen, 0, {}, 0, 0},
                         {kMsgReadNow, 0, {}, kAny, kAny, kReadAll},
                         {kMsgRead, 0, {}, 0, 0, kReplyReadsDone},
                         {kMsgVerify, 0, {}, kAny, kAny, kReplyDataGood},
                         {kMsgLoadDone, 0, {}, 0, 0}});
    EXPECT_TRUE(script.mRead == image) << "the career read back differs from the one saved";
    std::vector<u8> stored = script.mRead;
    stored.resize(CareerSaveFile::kAllocated, 0);
    EXPECT_TRUE(stored == built);
    // The container's checks (sizes, checksums, signature) pass for the file
    // the task wrote; the gameplay records, with no game behind them in
    // this binary, keep their own values, which is all it reports.
    sCardReported.clear();
    const PlatformReportSink sink = PlatformSetReportSink(&CaptureCardReport);
    CareerSaveFile::Read(stored.data(), stored.size());
    CareerSaveFile::Load();
    EXPECT_EQ(sCardReported.find("not loaded"), std::string::npos) << sCardReported;
    EXPECT_EQ(sCardReported.find("damaged"), std::string::npos) << sCardReported;
    PlatformSetReportSink(sink);

    script.mBack->Release();
    REVInterface::SetSteppedPasses(false);
    Locale::SetLocaleGetStrCallback(nullptr);
    sLocale = nullptr;
    fs::remove_all(dir);
}

} // namespace
