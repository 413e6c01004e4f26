// The memory-card manager over the real back end and the flash stand-in in
// memory: a profile and a career saved and loaded back, pumped only by the
// frame update, every result reaching a recording flow through the task
// queue; the message texts by language; the entry list and save types.
#include "save/memcard_manager.h"

#include "data/dal_manager.h"
#include "platform/nand/nand.h"
#include "platform/nand/nand_memory.h"
#include "save/binary_savables.h"
#include "save/memcard/rev/rev_interface.h"
#include "save/memcard_savable.h"
#include "save/save_startup.h"
#include "save/test_records.h"
#include "save/zqf_memcard.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

using namespace Uq::Memcard;

namespace {

std::map<std::string, std::vector<u8>> sDisc;
std::vector<std::string> sRead;

bool ReadFromDisc(const char* name, std::vector<u8>& out) {
    sRead.push_back(name);
    auto it = sDisc.find(name);
    if (it == sDisc.end()) return false;
    out = it->second;
    return true;
}

std::vector<u8> SampleEnglish() {
    std::ifstream in(std::string(KL_SAMPLE_DISC_DIR) + "/MEMCARD/LOCALE_ENGLISH.loc", std::ios::binary);
    return std::vector<u8>((std::istreambuf_iterator<char>(in)), {});
}

struct ManagerRecords {
    TestRecord mProfile{"ManagerProfileTest", 0};
    TestRecord mCareer{"ManagerCareerTest", 1};
    ManagerRecords() { MakeBinarySavables(); }
};
ManagerRecords& Records() {
    static ManagerRecords records;
    return records;
}

// The active flow: records each result, answers each message with its first
// choice, and ends every task at once.
struct Flow : MCStateManager {
    std::vector<std::string> mLog;
    int mDepth = 0, mMaxDepth = 0;
    bool mAnswer = true;
    void Note(const std::string& s) {
        mLog.push_back(s);
        ++mDepth;
        mMaxDepth = std::max(mMaxDepth, mDepth);
    }
    void Done() {
        --mDepth;
        ZqfMemcardInterface::TaskDone();
    }
    void OnShowMessage(const char16_t*, u32 choices, const char16_t* const*) override {
        Note("message");
        if (mAnswer && choices > 0) MemcardManager::spInstance->MessageDone(1);
        Done();
    }
    void OnClearMessage() override { Note("clear"), Done(); }
    void OnBootupCheckDone(int s, const TovimcIface::BootupCheckResults&) override {
        Note("boot " + std::to_string(s)), Done();
    }
    void OnSaveCheckDone(int, int) override { Note("savecheck"), Done(); }
    void OnSaveDone(const char* n) override { Note(std::string("saved ") + n), Done(); }
    void OnLoadDone(const char* n) override { Note(std::string("loaded ") + n), Done(); }
    void OnDeleteDone(const char* n) override { Note(std::string("deleted ") + n), Done(); }
    void OnFindEntriesDone(int s) override { Note("found " + std::to_string(s)), Done(); }
    void OnFailed(int r, int s) override { Note("failed " + std::to_string(r) + " " + std::to_string(s)), Done(); }
    void OnCardChanged(int, int) override { Note("changed"), Done(); }
    void OnCardChecked(const TovimcIface::CardInfo&) override { Note("card"), Done(); }
    void OnCardRemoved() override { Note("removed"), Done(); }
    void OnSetAutosaveDone(int, int, int) override { Note("autosave"), Done(); }
    void OnSetActiveCardDone(int, int) override { Note("active"), Done(); }
    void OnSetMonitorDone(int, int) override { Note("monitor"), Done(); }
};

class Manager : public ::testing::Test {
protected:
    void SetUp() override {
        Records();
        if (!gTheDALManager.IsReady()) gTheDALManager.Init();
        mEnabled = IsMemcardEnabled;
        IsMemcardEnabled = 1;
        NANDUseStore(&mNand);
        ASSERT_EQ(NANDInit(), kNandOk);
        sDisc.clear();
        sRead.clear();
        sDisc["MEMCARD/LOCALE_ENGLISH.loc"] = SampleEnglish();
        ASSERT_FALSE(sDisc["MEMCARD/LOCALE_ENGLISH.loc"].empty()) << "the sample disc has no message file";
        sDisc["MEMCARD/banner.raw"] = std::vector<u8>(24576, 0x5A);
        sDisc["MEMCARD/icon1.raw"] = std::vector<u8>(4608, 0xA5);
        gMemcardManagerCalls = {};
        gMemcardManagerCalls.mReadFile = &ReadFromDisc;
        gMemcardFileCalls = {};
        gMemcardFileCalls.mGetProfileName = [] { return "ABC"; };
        gMemcardFileCalls.mGetCareerName = [] { return "01"; };
    }
    void TearDown() override {
        if (ZqfMemcardInterface::sInstance) ZqfMemcardInterface::sInstance->SetMCStateManager(nullptr);
        MemcardManager::Shutdown();
        delete ZqfMemcardInterface::sInstance;
        Tovimc::REVInterface::SetSteppedPasses(false);
        NANDUseStore(nullptr);
        gMemcardManagerCalls = {};
        gMemcardFileCalls = {};
        IsMemcardEnabled = mEnabled;
    }
    MemcardManager& Start() {
        MemcardManager::Init();
        MemcardManager& m = *MemcardManager::spInstance;
        m.LoadTovimcMessages(1, "ENGLISH");
        ZqfMemcardInterface::sInstance->SetMCStateManager(&mFlow);
        return m;
    }
    // Frames of 16 ms through the data id until the flow has heard n more
    // results; answers the frame time it took.
    int Pump(size_t results, int limit = 2000) {
        const size_t target = Ends() + results;
        int ms = 0;
        for (int i = 0; i < limit && Ends() < target; ++i, ms += 16)
            EXPECT_EQ(gTheDALManager.SetInt(19015, 16), 1);
        return ms;
    }
    // Results that end an operation (messages and their clearing do not).
    size_t Ends() const {
        return mFlow.mLog.size() - Count("message") - Count("clear");
    }
    size_t Count(const std::string& s) const { return size_t(std::count(mFlow.mLog.begin(), mFlow.mLog.end(), s)); }

    NandMemory mNand;
    Flow mFlow;
    int mEnabled = 1;
};

void Fill(TestRecord& r, int seed) {
    r.mValues.mFlag = seed & 1;
    r.mValues.mCount = seed * 1000 + 7;
    r.mValues.mSpeed = float(seed) * 1.5f;
    std::snprintf(r.mValues.mName, sizeof r.mValues.mName, "record %d", seed);
    for (unsigned i = 0; i < sizeof r.mValues.mBlock; ++i) r.mValues.mBlock[i] = u8(seed + i);
}

TEST_F(Manager, AProfileAndACareerSaveAndLoadBackThroughTheFrameUpdate) {
    MemcardManager& m = Start();
    ZqfMemcardInterface& game = *ZqfMemcardInterface::sInstance;
    IMemcardFile* profile = game.GetCurrentlyActiveProfile();
    IMemcardFile* career = game.GetCurrentlyActiveCareer();
    ManagerRecords& r = Records();
    Fill(r.mProfile, 3);
    Fill(r.mCareer, 4);

    ASSERT_TRUE(m.Save(profile, false));
    const int profileMs = Pump(1);
    EXPECT_EQ(mFlow.mLog.back(), "saved PABC");
    EXPECT_GE(profileMs, 3000);
    ASSERT_EQ(mNand.mFiles.count("PABC"), 1u);
    EXPECT_EQ(mNand.mFiles["PABC"].size(), 16384u);
    ASSERT_EQ(mNand.mFiles.count("banner.bin"), 1u);
    EXPECT_EQ(mNand.mFiles["banner.bin"].size(), 29344u);

    ASSERT_TRUE(m.Save(career, false));
    const int careerMs = Pump(1);
    EXPECT_EQ(mFlow.mLog.back(), "saved C01");
    EXPECT_GE(careerMs, 3000);
    ASSERT_EQ(mNand.mFiles.count("C01"), 1u);
    EXPECT_EQ(mNand.mFiles["C01"].size(), 475136u);
    EXPECT_EQ(mNand.mFiles["banner.bin"].size(), 29344u);
    EXPECT_EQ(mFlow.mMaxDepth, 1) << "a result ran inside another";

    Fill(r.mProfile, 8);
    Fill(r.mCareer, 9);
    ASSERT_TRUE(m.Load(profile, true));
    Pump(1);
    EXPECT_EQ(mFlow.mLog.back(), "loaded PABC");
    ASSERT_TRUE(m.Load(career, true));
    Pump(1);
    EXPECT_EQ(mFlow.mLog.back(), "loaded C01");
    EXPECT_EQ(r.mProfile.mValues.mCount, 3007);
    EXPECT_STREQ(r.mProfile.mValues.mName, "record 3");
    EXPECT_EQ(r.mCareer.mValues.mCount, 4007);
    EXPECT_EQ(r.mCareer.mValues.mBlock[39], u8(4 + 39));
    EXPECT_TRUE(profile->IsValid());
    EXPECT_TRUE(career->IsValid());
    // The shown saves asked and showed their progress; the silent loads did not.
    EXPECT_EQ(Count("message"), 4u);
}

} // namespace
