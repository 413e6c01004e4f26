// The memory-card manager over the real back end and the flash stand-in in
// memory: a profile and a career saved and loaded back, pumped only by the
// frame update, every result reaching a recording flow through the task
// queue; the message texts by language; the entry list and save types.
#include "save/memcard_manager.h"

#include "data/dal_manager.h"
#include "platform/nand/nand.h"
#include "platform/nand/nand_memory.h"
#include "save/binary_savables.h"
#include "save/fe_career.h"
#include "save/user_profile.h"
#include "save/dal_memcard.h"
#include "save/memcard/rev/rev_interface.h"
#include "save/memcard_savable.h"
#include "save/save_startup.h"
#include "save/test_records.h"
#include "save/zqf_memcard.h"
#include "foundation/codec/digital_sig.h"

#include "foundation/joylog/joylog.h"
#include "platform/host_files.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>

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
ManagerRecords& ManagerRecordsOf() {
    static ManagerRecords records;
    return records;
}

// The active flow: records each result, answers each message with its first
// choice, and ends every task at once.
struct Flow : IMCStateManager {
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
        ManagerRecordsOf();
        if (!gTheDALManager.IsReady()) gTheDALManager.Init();
        mEnabled = IsMemcardEnabled;
        IsMemcardEnabled = 1;
        NANDUseStore(&mNand);
        ASSERT_EQ(NANDInit(), kNandOk);
        // The back end's passes run in the frame, as on the game's virtual clock.
        Tovimc::REVInterface::SetSteppedPasses(true);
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
        for (int i = 0; i < limit && Ends() < target; ++i, ms += 16) Frame();
        return ms;
    }
    // One frame as the main loop runs it: the back end's passes, then the
    // front end's pump of the manager.
    static void Frame() {
        Tovimc::REVInterface::RunFramePasses(16.0f);
        EXPECT_EQ(gTheDALManager.SetInt(19015, 16), 1);
    }
    // Results that end an operation (messages and their clearing do not).
    size_t Ends() const {
        return mFlow.mLog.size() - Count("message") - Count("clear");
    }
    size_t Count(const std::string& s) const { return size_t(std::count(mFlow.mLog.begin(), mFlow.mLog.end(), s)); }
    // The manager and the game's interface gone, the flow's record cleared:
    // the next Start is a new run's.
    void Stop() {
        ZqfMemcardInterface::sInstance->SetMCStateManager(nullptr);
        MemcardManager::Shutdown();
        delete ZqfMemcardInterface::sInstance;
        mFlow = Flow();
    }
    // A fresh folder of the host's temporary directory; with host set, the
    // save directory whose title folder (nand/) the flash memory's host form keeps.
    static std::filesystem::path TempFolder(const char* tag, bool host) {
        namespace fs = std::filesystem;
        const fs::path dir = fs::temp_directory_path() / (std::string(tag) + "_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (!host) return dir;
        char error[512];
        EXPECT_TRUE(PlatformHostFilesSetRoot(dir.c_str(), error, sizeof error)) << error;
        NANDUseStore(nullptr);
        EXPECT_EQ(NANDInit(), kNandOk);
        return dir;
    }

    NandMemory mNand;
    Flow mFlow;
    int mEnabled = 1;
};


TEST_F(Manager, AProfileAndACareerSaveAndLoadBackThroughTheFrameUpdate) {
    MemcardManager& m = Start();
    ZqfMemcardInterface& game = *ZqfMemcardInterface::sInstance;
    IMemcardFile* profile = game.GetCurrentlyActiveProfile();
    IMemcardFile* career = game.GetCurrentlyActiveCareer();
    ManagerRecords& r = ManagerRecordsOf();
    FillTestRecord(r.mProfile, 3);
    FillTestRecord(r.mCareer, 4);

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

    FillTestRecord(r.mProfile, 8);
    FillTestRecord(r.mCareer, 9);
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

// A save file read from its tables alone: the flash driver's head (total
// and content lengths), the library header (magic, allocated size, H, D and
// the three sums), the game header's versions and savable size, and the data
// block's signature, count and root chunk with one chunk per record, keyed
// by the record's name, in registration order. "" when it reads.
u32 Be32(const std::vector<u8>& f, size_t at) {
    return u32(f[at]) << 24 | u32(f[at + 1]) << 16 | u32(f[at + 2]) << 8 | u32(f[at + 3]);
}
u32 TableCrc(const u8* p, u32 n) {
    if (n < 4) return 0;
    u32 table[256];
    for (u32 i = 0; i < 256; ++i) {
        u32 c = i << 24;
        for (int k = 0; k < 8; ++k) c = c & 0x80000000u ? (c << 1) ^ 0x04C11DB7u : c << 1;
        table[i] = c;
    }
    u32 r = ~(u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | u32(p[3]));
    for (u32 i = 4; i < n; ++i) r = table[r >> 24] ^ ((r << 8) | p[i]);
    return ~r;
}
std::string ReadFromTables(const std::vector<u8>& f, u32 H, u32 D, const std::vector<IMemcardSavable*>& records) {
    const u32 content = 28 + H + D, allocated = (content + 8 + 16383) / 16384 * 16384;
    if (f.size() != allocated) return "length " + std::to_string(f.size());
    if (Be32(f, 0) != content + 8 || Be32(f, 4) != content) return "driver head";
    const size_t lib = 8, game = lib + 28, data = game + H;
    if (Be32(f, lib) != 0x4D433032u || Be32(f, lib + 4) != allocated || Be32(f, lib + 8) != H ||
        Be32(f, lib + 12) != D)
        return "library header";
    if (Be32(f, lib + 16) != TableCrc(&f[game], H)) return "game header sum";
    if (Be32(f, lib + 20) != TableCrc(&f[data], D)) return "data block sum";
    if (Be32(f, lib + 24) != TableCrc(&f[lib], 24)) return "header sum";
    if (Be32(f, game + 8) != 1 || Be32(f, game + 12) != 1 || Be32(f, game + 16) != 0) return "game header versions";
    DigitalSig sig;
    sig.Calculate(&f[data + 16], int(D - 16));
    if (std::memcmp(sig.mValue, &f[data], 16) != 0) return "signature";
    if (Be32(f, data + 16) != records.size()) return "record count";
    if (Be32(f, data + 64) != 0x59F2D89Bu || f[data + 72] != 1) return "root chunk";
    const u32 root = Be32(f, data + 68);
    if (Be32(f, game + 4) != root || 76 + root > D) return "root size";
    u32 at = 76;
    for (IMemcardSavable* record : records) {
        if (at + 12 > 76 + root) return "record chunks end early";
        if (Be32(f, data + at) != record->GetNameHash()) return "record chunk key at " + std::to_string(at);
        at += 12 + Be32(f, data + at + 4);
    }
    return at == 76 + root ? "" : "root size against its chunks";
}

// The game's own profile and career records with the test records, saved to
// the host's title folder (<save>/nand/) through the frame update alone and
// loaded back.
TEST_F(Manager, TheProfileAndCareerRecordsKeepTheirUnlockMasksThroughBothFiles) {
    namespace fs = std::filesystem;
    const fs::path dir = TempFolder("kl_memcard_real", true);
    auto host = [&](const char* name) {
        std::ifstream in(dir / "nand" / name, std::ios::binary);
        return std::vector<u8>((std::istreambuf_iterator<char>(in)), {});
    };

    UserProfile::Init();
    FE::Career::FECareer::CreateInstance();
    UserProfile& profile = *UserProfile::Get();
    FE::Career::FECareer& career = *FE::Career::FECareer::sInstance;
    const u32 mask = 1u << 2 | 1u << 7 | 1u << 15;
    profile.SetActivatedUnlockMask(mask);
    career.mUnlockMask = mask;
    career.mCash = 31337;
    FillTestRecord(ManagerRecordsOf().mProfile, 3);
    FillTestRecord(ManagerRecordsOf().mCareer, 4);

    MemcardManager& m = Start();
    ZqfMemcardInterface& game = *ZqfMemcardInterface::sInstance;
    ASSERT_TRUE(m.Save(game.GetCurrentlyActiveProfile(), false));
    EXPECT_GE(Pump(1), 3000);
    EXPECT_EQ(mFlow.mLog.back(), "saved PABC");
    const std::vector<u8> banner = host("banner.bin");
    EXPECT_EQ(banner.size(), 29344u) << "the first save writes the banner";
    ASSERT_TRUE(m.Save(game.GetCurrentlyActiveCareer(), false));
    EXPECT_GE(Pump(1), 3000);
    EXPECT_EQ(mFlow.mLog.back(), "saved C01");
    const std::vector<u8> savedProfile = host("PABC"), savedCareer = host("C01");
    EXPECT_EQ(ReadFromTables(savedProfile, 64, 10240, MemcardProfile::GetSavables()), "");
    EXPECT_EQ(ReadFromTables(savedCareer, 28, 460800, MemcardCareer::GetSavables()), "");

    profile.SetActivatedUnlockMask(0);
    career.mUnlockMask = 0;
    career.mCash = 0;
    FillTestRecord(ManagerRecordsOf().mProfile, 8);
    FillTestRecord(ManagerRecordsOf().mCareer, 9);
    ASSERT_TRUE(m.Load(game.GetCurrentlyActiveProfile(), true));
    Pump(1);
    ASSERT_TRUE(m.Load(game.GetCurrentlyActiveCareer(), true));
    Pump(1);
    EXPECT_EQ(mFlow.mLog.back(), "loaded C01");
    EXPECT_EQ(profile.GetActivatedUnlockMask(), mask);
    EXPECT_EQ(career.mUnlockMask, mask);
    EXPECT_EQ(career.mCash, 31337);

    // Every record restored: saved again, both files come out byte for byte
    // as before; the banner, already there, is not written again.
    const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(dir / "nand" / "banner.bin", stamp);
    ASSERT_TRUE(m.Save(game.GetCurrentlyActiveProfile(), true));
    Pump(1);
    ASSERT_TRUE(m.Save(game.GetCurrentlyActiveCareer(), true));
    Pump(1);
    EXPECT_EQ(mFlow.mLog.back(), "saved C01");
    EXPECT_TRUE(host("PABC") == savedProfile) << "a profile record changed";
    EXPECT_TRUE(host("C01") == savedCareer) << "a career record changed";
    EXPECT_TRUE(host("banner.bin") == banner);
    EXPECT_EQ(fs::last_write_time(dir / "nand" / "banner.bin"), stamp) << "the banner was written again";
    delete &career;
    delete &profile;
    fs::remove_all(dir);
}

} // namespace

namespace {

// A flow that keeps each result pending until the test ends it.
struct HoldingFlow : Flow {
    bool mHold = true;
    void OnFailed(int r, int s) override {
        Note("failed " + std::to_string(r) + " " + std::to_string(s));
        if (!mHold) Done();
    }
    void OnSaveDone(const char* n) override {
        Note(std::string("saved ") + n);
        if (!mHold) Done();
    }
};

TEST_F(Manager, ResultsReachTheFlowOneAtATimeInOrder) {
    Start();
    ZqfMemcardInterface& game = *ZqfMemcardInterface::sInstance;
    HoldingFlow flow;
    game.SetMCStateManager(&flow);
    game.OnFailed(1, 5);
    game.OnSaveDone("C01");
    game.OnFailed(2, 6);
    // The first is being handled; the others wait for its TaskDone.
    EXPECT_EQ(flow.mLog, (std::vector<std::string>{"failed 1 5"}));
    flow.mHold = false;
    ZqfMemcardInterface::TaskDone();
    EXPECT_EQ(flow.mLog, (std::vector<std::string>{"failed 1 5", "saved C01", "failed 2 6"}));

    // A result that makes the next at once: that one waits for this one's end.
    struct Chain : Flow {
        void OnSaveDone(const char* n) override {
            Note(std::string("saved ") + n);
            if (mLog.size() == 1) ZqfMemcardInterface::sInstance->OnLoadDone("C01");
            mLog.push_back("end of saved");
            Done();
        }
    } chain;
    game.SetMCStateManager(&chain);
    game.OnSaveDone("C01");
    EXPECT_EQ(chain.mLog, (std::vector<std::string>{"saved C01", "end of saved", "loaded C01"}));

    // No flow: the result is dropped and the next one runs.
    game.SetMCStateManager(nullptr);
    game.OnSaveDone("C01");
    game.SetMCStateManager(&mFlow);
    game.OnLoadDone("C02");
    EXPECT_EQ(mFlow.mLog, (std::vector<std::string>{"loaded C02"}));

    // A disabled card queues nothing.
    IsMemcardEnabled = 0;
    game.OnSaveDone("C03");
    IsMemcardEnabled = 1;
    game.OnLoadDone("C01");
    EXPECT_EQ(mFlow.mLog, (std::vector<std::string>{"loaded C02", "loaded C01"}));
    auto* queue = static_cast<DALMemcardTaskInterface*>(gTheDALManager.GetInterface(20));
    EXPECT_TRUE(queue->GetQueue().empty());
}

TEST_F(Manager, MemcardIdsAnswerPerTable) {
    int v = -7;
    EXPECT_EQ(gTheDALManager.GetInt(19013, v), 0) << "no manager yet";
    EXPECT_EQ(v, -7);
    MemcardManager& m = Start();
    IsMemcardEnabled = 0;
    EXPECT_EQ(gTheDALManager.GetInt(19013, v), 0);
    EXPECT_EQ(gTheDALManager.SetInt(19015, 16), 0);
    EXPECT_EQ(v, -7);
    IsMemcardEnabled = 1;
    struct Case {
        int id, a1, expected;
    };
    for (const Case& c : {Case{19001, -1, 0}, Case{19002, -1, 0}, Case{19003, -1, 0}, Case{19004, -1, 0},
                          Case{19007, -1, 0}, Case{19008, -1, 0}, Case{19009, -1, 0}, Case{19010, -1, 1},
                          Case{19011, 1, 1}, Case{19011, 2, 0}, Case{19012, -1, 0}, Case{19013, -1, 1},
                          Case{19014, -1, 0}}) {
        v = -7;
        EXPECT_EQ(gTheDALManager.GetInt(c.id, v, c.a1), 1) << c.id;
        EXPECT_EQ(v, c.expected) << c.id << " " << c.a1;
    }
    EXPECT_EQ(gTheDALManager.SetInt(19009, 42), 1);
    EXPECT_EQ(m.GetDataVersionNumber(), 42u);
    // Not served: the career has no header yet, and the ids that are not ints.
    char text[8] = "keep";
    v = -7;
    EXPECT_EQ(gTheDALManager.GetString(19005, text, sizeof text), 0);
    EXPECT_STREQ(text, "keep");
    for (int id : {19005, 19006, 19015}) EXPECT_EQ(gTheDALManager.GetInt(id, v), 0) << id;
    EXPECT_EQ(v, -7);
    EXPECT_EQ(gTheDALManager.SetInt(19001, 1), 0);
    float f = 0;
    EXPECT_EQ(gTheDALManager.GetFloat(19009, f), 0);

    // A saved and loaded career has a header: 19005 is cut to the buffer and terminated.
    IMemcardFile* career = ZqfMemcardInterface::sInstance->GetCurrentlyActiveCareer();
    ASSERT_TRUE(m.Save(career, true));
    Pump(1);
    ASSERT_TRUE(m.Load(career, true));
    Pump(1);
    ASSERT_EQ(mFlow.mLog.back(), "loaded C01");
    ASSERT_NE(career->GetHeader(), nullptr);
    EXPECT_EQ(gTheDALManager.GetString(19005, text, sizeof text), 1);
    EXPECT_EQ(std::strlen(text), 7u);
    EXPECT_EQ(gTheDALManager.GetInt(19006, v), 1);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(gTheDALManager.GetInt(19003, v), 1);
    EXPECT_EQ(v, 1);
}

TEST_F(Manager, MessageTextsByLanguageWithEnglishWhenMissing) {
    MemcardManager& m = Start();
    sDisc["MEMCARD/LOCALE_MEXICAN_SPANISH.loc"] = sDisc["MEMCARD/LOCALE_ENGLISH.loc"];
    EXPECT_EQ(m.LoadTovimcMessages(10, "MEXICAN"), "MEMCARD/LOCALE_MEXICAN_SPANISH.loc");
    EXPECT_NE(m.GetTovimcMsg(26), nullptr);
    sDisc.erase("MEMCARD/LOCALE_MEXICAN_SPANISH.loc");
    EXPECT_EQ(m.LoadTovimcMessages(10, "MEXICAN"), "MEMCARD/LOCALE_ENGLISH.loc");
    EXPECT_EQ(m.LoadTovimcMessages(3, "FRENCH"), "MEMCARD/LOCALE_ENGLISH.loc");
    EXPECT_EQ(sRead[sRead.size() - 2], "MEMCARD/LOCALE_FRENCH.loc");
    EXPECT_NE(m.GetTovimcMsg(26), nullptr);
}

// The library's messages print each file's type name and the saved data's
// comment ("Kerbline has %2 %3 saved already"): each file takes them from the
// language's texts, cut to what their fields hold.
TEST_F(Manager, EachFileTakesItsTypeNameAndCommentFromTheLanguage) {
    struct Case {
        const char* mProfile;
        const char* mCareer;
        const char* mComment;
        std::u16string mProfileWide, mCareerWide, mCommentWide;
    } cases[] = {
        {"Profile", "Career", "data", u"Profile", u"Career", u"data"},
        // 14 and 49 characters and the end; no text: empty
        {"A very long profile name", nullptr, "A comment of more than fifty characters, cut short", u"A very long pr", u"",
         u"A comment of more than fifty characters, cut shor"},
        {"Profile", "Career", nullptr, u"Profile", u"Career", u""},
    };
    for (const Case& c : cases) {
        static const Case* sCase;
        sCase = &c;
        gMemcardManagerCalls.mLocalized = [](u32 key) -> const char* {
            return key == 0xAE07B73Fu   ? sCase->mProfile
                   : key == 0x9C9DB116u ? sCase->mCareer
                   : key == 0x04D5F9E0u ? sCase->mComment
                                        : nullptr;
        };
        Start();
        ZqfMemcardInterface& game = *ZqfMemcardInterface::sInstance;
        EXPECT_EQ(std::u16string(game.GetCurrentlyActiveProfile()->GetWSaveTypeName()), c.mProfileWide);
        EXPECT_EQ(std::u16string(game.GetCurrentlyActiveCareer()->GetWSaveTypeName()), c.mCareerWide);
        for (IMemcardFile* file : {game.GetCurrentlyActiveProfile(), game.GetCurrentlyActiveCareer()}) {
            file->SaveData();
            ASSERT_NE(file->GetSaveInfo(), nullptr);
            EXPECT_EQ(std::u16string(file->GetSaveInfo()->mComment), c.mCommentWide);
        }
        Stop();
    }
}

TEST_F(Manager, EntriesAndSaveTypesByPrefix) {
    MemcardManager& m = Start();
    ZqfMemcardInterface& game = *ZqfMemcardInterface::sInstance;
    EXPECT_EQ(game.GetSaveTypeFromEntryName("p123"), 0);
    EXPECT_EQ(game.GetSaveTypeFromEntryName("C02"), 1);
    EXPECT_EQ(game.GetSaveTypeFromEntryName("X1"), -2);
    EXPECT_EQ(game.GetIMemcardFile(2), nullptr);
    TovimcIface::EntryInfo e;
    for (const char* name : {"PABC", "P", "C", "C01", "X1"}) {
        std::snprintf(e.mName, sizeof e.mName, "%s", name);
        m.FoundEntry(e);
    }
    ASSERT_EQ(m.GetEntries().size(), 2u);
    EXPECT_EQ(m.GetFoundCount(), 2);
    EXPECT_STREQ(m.GetEntries()[0]->mName, "ABC");
    EXPECT_EQ(m.GetEntries()[1]->mSaveType, 1);
    EXPECT_EQ(m.GetEntries()[1]->mYear, 2000);
    const MemcardEntry later("x", 0, 366u * 86400 + 3661); // 2001-01-01 01:01:01, 2000 being a leap year
    EXPECT_EQ(later.mYear, 2001);
    EXPECT_EQ(later.mMonth, 1);
    EXPECT_EQ(later.mDay, 1);
    EXPECT_EQ(later.mSecond, 1);
    EXPECT_TRUE(MemcardEntry::SortByDate(&later, m.GetEntries()[0].get()));
}

TEST_F(Manager, SilentSaveHidesTheAutosaveGroupsAndAFailedBuildEndsFailed) {
    MemcardManager& m = Start();
    IMemcardFile* profile = ZqfMemcardInterface::sInstance->GetCurrentlyActiveProfile();
    ASSERT_TRUE(m.Save(profile, true));
    EXPECT_EQ(m.GetLibrary()->HiddenGroups() & 0x1701u, 0x1701u);
    Pump(1);
    EXPECT_EQ(mFlow.mLog.back(), "saved PABC");
    // A second operation while one runs is refused, and the running one ends as its own.
    ASSERT_TRUE(m.Load(profile, true));
    EXPECT_FALSE(m.Save(ZqfMemcardInterface::sInstance->GetCurrentlyActiveCareer(), true));
    EXPECT_EQ(mFlow.mLog.back(), "failed 1 -1");
    Pump(1);
    EXPECT_EQ(mFlow.mLog.back(), "loaded PABC");
    // A profile name that cannot be a file name builds nothing: the save ends failed.
    gMemcardFileCalls.mGetProfileName = [] { return "../x"; };
    EXPECT_FALSE(m.Save(profile, true));
    EXPECT_EQ(mFlow.mLog.back(), "failed 1 -1");
    // Buffers of other sizes than the file's are refused.
    u8* h = nullptr;
    u8* d = nullptr;
    EXPECT_FALSE(m.LoadReady("PABC", 64, 999, &h, &d));
    EXPECT_EQ(d, nullptr);
}

TEST_F(Manager, ShortBannerImagesAreReportedByNameAndNoBannerIsWritten) {
    sDisc["MEMCARD/icon1.raw"].resize(4000);
    MemcardManager& m = Start();
    EXPECT_NE(m.GetBannerError().find("MEMCARD/icon1.raw"), std::string::npos) << m.GetBannerError();
    ASSERT_TRUE(m.Save(ZqfMemcardInterface::sInstance->GetCurrentlyActiveProfile(), true));
    Pump(1);
    EXPECT_EQ(mFlow.mLog.back(), "saved PABC");
    EXPECT_EQ(mNand.mFiles.count("banner.bin"), 0u);
}

} // namespace

namespace {

std::vector<u8> ReadHost(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<u8>((std::istreambuf_iterator<char>(in)), {});
}

TEST_F(Manager, ACareerSaveKilledAfterItsFirstSectorLeavesTheOldFileWhole) {
    namespace fs = std::filesystem;
    const fs::path dir = TempFolder("kl_memcard_kill", true);
    MemcardManager& m = Start();
    IMemcardFile* career = ZqfMemcardInterface::sInstance->GetCurrentlyActiveCareer();
    ManagerRecords& r = ManagerRecordsOf();
    FillTestRecord(r.mCareer, 4);
    ASSERT_TRUE(m.Save(career, true));
    Pump(1);
    ASSERT_EQ(mFlow.mLog.back(), "saved C01");
    const std::vector<u8> old = ReadHost(dir / "nand" / "C01");
    ASSERT_EQ(old.size(), 475136u);

    FillTestRecord(r.mCareer, 9);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The second save, over the first; the process ends without a word
        // once the flash's first sector of it is written.
        m.Save(career, true);
        for (int i = 0; i < 5000; ++i) {
            Frame();
            std::error_code e;
            if (fs::file_size(dir / "nand" / "C01~", e) >= 16384 && !e) raise(SIGKILL);
        }
        _exit(3); // never reached its first sector
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended with " << status;
    EXPECT_TRUE(fs::exists(dir / "nand" / "C01~")) << "the killed write left its temporary file";
    EXPECT_TRUE(ReadHost(dir / "nand" / "C01") == old) << "the old career changed";

    // The next start removes what the killed write left; the old career loads.
    NANDUseStore(nullptr);
    ASSERT_EQ(NANDInit(), kNandOk);
    EXPECT_FALSE(fs::exists(dir / "nand" / "C01~"));
    ASSERT_TRUE(m.Load(career, true));
    Pump(1);
    EXPECT_EQ(mFlow.mLog.back(), "loaded C01");
    EXPECT_EQ(r.mCareer.mValues.mCount, 4007);
    fs::remove_all(dir);
}

} // namespace

namespace {

// A capture that saves and loads both files, then its replay on a flash
// memory emptied in between: the flow hears the same results in the same
// frames, the records come back from the log's bytes, and the replay makes,
// reads and writes no file.
TEST_F(Manager, ACaptureThatSavesAndLoadsReplaysWithTheFlashEmptied) {
    namespace fs = std::filesystem;
    const fs::path dir = TempFolder("kl_memcard_log", false);
    const std::string capture = (dir / "memcard.jlg").string(), saved = (dir / "saved.jlg").string();
    ManagerRecords& r = ManagerRecordsOf();
    struct Run {
        std::vector<std::string> mLog;
        std::vector<int> mFrames; // the pump each result arrived in
        s32 mProfileCount = 0, mCareerCount = 0;
        u8 mCareerByte = 0;
    };
    // Save both files (the profile shown, the career silent), then change
    // the records and load both back; a refused request on the way.
    auto play = [&](Run& run) {
        MemcardManager& m = Start();
        ZqfMemcardInterface& game = *ZqfMemcardInterface::sInstance;
        int frame = 0;
        auto pump = [&] {
            const size_t target = Ends() + 1;
            for (int i = 0; i < 2000 && Ends() < target; ++i, ++frame) Frame();
            run.mFrames.push_back(frame);
        };
        FillTestRecord(r.mProfile, 3);
        FillTestRecord(r.mCareer, 4);
        m.Save(game.GetCurrentlyActiveProfile(), false);
        pump();
        m.Save(game.GetCurrentlyActiveCareer(), true);
        EXPECT_FALSE(m.Load(game.GetCurrentlyActiveProfile(), true)) << "refused while the save runs";
        pump();
        FillTestRecord(r.mProfile, 8);
        FillTestRecord(r.mCareer, 9);
        m.Load(game.GetCurrentlyActiveProfile(), true);
        pump();
        m.Load(game.GetCurrentlyActiveCareer(), true);
        pump();
        run.mLog = mFlow.mLog;
        run.mProfileCount = r.mProfile.mValues.mCount;
        run.mCareerCount = r.mCareer.mValues.mCount;
        run.mCareerByte = r.mCareer.mValues.mBlock[39];
        Stop();
    };

    ASSERT_TRUE(Joylog::StartCapturing(capture.c_str(), saved.c_str()));
    Run captured;
    play(captured);
    Joylog::StopCapturing();
    ASSERT_EQ(captured.mLog.back(), "loaded C01");
    EXPECT_NE(std::find(captured.mLog.begin(), captured.mLog.end(), "failed 1 -1"), captured.mLog.end());
    EXPECT_EQ(captured.mCareerCount, 4007);
    ASSERT_EQ(mNand.mFiles.count("C01"), 1u);

    // The flash memory emptied: only the log holds the files now. Any call
    // of the flash memory's would be counted.
    struct CountingNand : NandMemory {
        int mCalls = 0;
        bool mAsked = false;
        bool Ready() override { return mAsked = true; }
        s32 Fault(NandCall call) override { return ++mCalls, NandMemory::Fault(call); }
    } empty;
    NANDUseStore(&empty);
    FillTestRecord(r.mProfile, 1);
    FillTestRecord(r.mCareer, 1);
    ASSERT_TRUE(Joylog::StartReplaying(capture.c_str()));
    Run replayed;
    play(replayed);
    EXPECT_TRUE(Joylog::IsReplaying() || Joylog::ReplayRanToEnd()) << Joylog::GetReplayEndReason();
    Joylog::StopReplaying();
    EXPECT_EQ(replayed.mLog, captured.mLog);
    EXPECT_EQ(replayed.mFrames, captured.mFrames);
    EXPECT_EQ(replayed.mProfileCount, 3007);
    EXPECT_EQ(replayed.mCareerCount, 4007);
    EXPECT_EQ(replayed.mCareerByte, u8(4 + 39));
    EXPECT_TRUE(empty.mFiles.empty());
    EXPECT_EQ(empty.mCalls, 0) << "the replay called the flash memory";
    EXPECT_FALSE(empty.mAsked) << "the replay made the flash memory's folder";
    NANDUseStore(&mNand);
    fs::remove_all(dir);
}

} // namespace

namespace {

// The disc-error task pumps the manager while the card is busy, at sync-task
// and file-wait times that a replay does not meet at the same points (and a
// replay's card is never busy, so it asks for none). The capture below asks
// for such pumps a varying number of times between frames while its saves
// run; the replay, asking as the task does (only while data id 19012 says
// busy), hears every result in the same frame.
TEST_F(Manager, TheDiscErrorTasksPumpsOfACaptureDoNotPutItsReplayOutOfStep) {
    namespace fs = std::filesystem;
    const fs::path dir = TempFolder("kl_memcard_wait", false);
    const std::string capture = (dir / "wait.jlg").string(), saved = (dir / "saved.jlg").string();
    ManagerRecords& r = ManagerRecordsOf();
    struct Run {
        std::vector<std::string> mLog;
        std::vector<int> mFrames;
        int mWaits = 0; // pumps the task asked for
    };
    auto play = [&](Run& run) {
        MemcardManager& m = Start();
        ZqfMemcardInterface& game = *ZqfMemcardInterface::sInstance;
        int frame = 0;
        auto pump = [&] {
            const size_t target = Ends() + 1;
            for (int i = 0; i < 2000 && Ends() < target; ++i, ++frame) {
                int busy = 0;
                for (int k = 0; k < frame % 3 && gTheDALManager.GetInt(19012, busy) && busy; ++k, ++run.mWaits)
                    gTheDALManager.SetInt(19015, 16, kDalMemcardPumpWhileWaiting);
                Frame();
            }
            run.mFrames.push_back(frame);
        };
        FillTestRecord(r.mProfile, 3);
        FillTestRecord(r.mCareer, 4);
        m.Save(game.GetCurrentlyActiveProfile(), false);
        pump();
        m.Save(game.GetCurrentlyActiveCareer(), true);
        pump();
        run.mLog = mFlow.mLog;
        Stop();
    };
    ASSERT_TRUE(Joylog::StartCapturing(capture.c_str(), saved.c_str()));
    Run captured;
    play(captured);
    Joylog::StopCapturing();
    ASSERT_EQ(captured.mLog.back(), "saved C01");
    EXPECT_GT(captured.mWaits, 0) << "the card was never busy between frames";

    NandMemory empty;
    NANDUseStore(&empty);
    ASSERT_TRUE(Joylog::StartReplaying(capture.c_str()));
    Run replayed;
    play(replayed);
    EXPECT_TRUE(Joylog::IsReplaying() || Joylog::ReplayRanToEnd()) << Joylog::GetReplayEndReason();
    Joylog::StopReplaying();
    EXPECT_EQ(replayed.mLog, captured.mLog);
    EXPECT_EQ(replayed.mFrames, captured.mFrames);
    EXPECT_EQ(replayed.mWaits, 0);
    NANDUseStore(&mNand);
    fs::remove_all(dir);
}

// Outside a capture the task's pump runs at once, so a wait speeds the save
// as on the console; a capture owes it to the next frame's pump, a long wait
// at most kMaxOwedPumps of them.
TEST_F(Manager, TheDiscErrorTasksPumpRunsAtOnceOrIsOwedToTheNextFrame) {
    namespace fs = std::filesystem;
    const fs::path dir = TempFolder("kl_memcard_owed", false);
    const std::string capture = (dir / "owed.jlg").string(), saved = (dir / "saved.jlg").string();
    MemcardManager& m = Start();
    IMemcardFile* profile = ZqfMemcardInterface::sInstance->GetCurrentlyActiveProfile();
    ASSERT_TRUE(m.Save(profile, true));
    const int before = m.GetUpdates();
    gTheDALManager.SetInt(19015, 16, kDalMemcardPumpWhileWaiting);
    EXPECT_EQ(m.GetUpdates(), before + 1);
    EXPECT_EQ(m.GetOwedPumps(), 0);
    Pump(1);
    ASSERT_EQ(mFlow.mLog.back(), "saved PABC");

    ASSERT_TRUE(Joylog::StartCapturing(capture.c_str(), saved.c_str()));
    ASSERT_TRUE(m.Save(profile, true));
    const int held = m.GetUpdates();
    for (int i = 0; i < 20; ++i) gTheDALManager.SetInt(19015, 16, kDalMemcardPumpWhileWaiting);
    EXPECT_EQ(m.GetUpdates(), held) << "a capture pumped at the task's time";
    EXPECT_EQ(m.GetOwedPumps(), MemcardManager::kMaxOwedPumps);
    Frame();
    EXPECT_EQ(m.GetUpdates(), held + MemcardManager::kMaxOwedPumps + 1);
    EXPECT_EQ(m.GetOwedPumps(), 0);
    Pump(1);
    EXPECT_EQ(mFlow.mLog.back(), "saved PABC");
    Joylog::StopCapturing();
    fs::remove_all(dir);
}

} // namespace

namespace {

// Entries of the memory-card channel, each a value and its width in bits.
void Mc(std::initializer_list<std::pair<u32, int>> entries) {
    for (const auto& [value, bits] : entries) Joylog::AddData(value, bits, JOYLOG_CHANNEL_MEMORY_CARD);
}

// Replayed memory-card results are untrusted: a log written by hand with a
// loaded file of another size, a run of words past its buffer, a text longer
// than its buffer, too many choices or an unknown result ends the replay
// with its reason, and nothing reaches past a buffer (the sanitizer build
// would see it) or the flow.
TEST_F(Manager, AReplayedResultThatDoesNotFitItsBufferEndsTheReplay) {
    namespace fs = std::filesystem;
    const fs::path dir = TempFolder("kl_memcard_bad", false);
    const std::string log = (dir / "bad.jlg").string(), saved = (dir / "saved.jlg").string();
    using Write = void (*)();
    // A load's record up to its loaded bytes: not refused, the buffers asked
    // for, then the header's 28 bytes as one run of zeros.
    static const Write kLoadReady = [] {
        Mc({{0, 8}, {6, 8}});
        char name[65] = "C01";
        Joylog::AddOrGetData(name, sizeof name, JOYLOG_CHANNEL_MEMORY_CARD);
        Mc({{28, 32}, {460800, 32}, {7, 8}, {28, 32}, {7, 32}, {0, 32}});
    };
    struct Case {
        const char* what;
        Write write;
        const char* reason;
    } cases[] = {
        {"a data block of another size", [] { kLoadReady(), Mc({{460804, 32}}); },
         "a loaded data block of 460804 bytes was recorded; this replay's buffer holds 460800"},
        {"a run past the block's end", [] { kLoadReady(), Mc({{460800, 32}, {115000, 32}, {201, 32}}); },
         "run of 115000 and 201 words passes its 460800 bytes"},
        {"a message text past its buffer",
         [] {
             Mc({{0, 8}, {1, 8}, {2000, 16}});
             for (int i = 0; i < 2000; ++i) Mc({{'x', 16}});
         },
         "does not fit its buffer of 1024"},
        {"too many choices", [] { Mc({{0, 8}, {1, 8}, {0, 16}, {99, 32}}); }, "99 choices"},
        {"an unknown result", [] { Mc({{0, 8}, {77, 8}}); }, "result 77 is not one"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Joylog::StartCapturing(log.c_str(), saved.c_str()));
        c.write();
        for (int i = 0; i < 8; ++i) Mc({{0, 8}}); // markers after it
        Joylog::StopCapturing();
        ASSERT_TRUE(Joylog::StartReplaying(log.c_str())) << c.what;
        MemcardManager& m = Start();
        m.Load(ZqfMemcardInterface::sInstance->GetCurrentlyActiveCareer(), true);
        EXPECT_FALSE(Joylog::IsReplaying()) << c.what;
        EXPECT_NE(std::string(Joylog::GetReplayEndReason()).find(c.reason), std::string::npos)
            << c.what << ": " << Joylog::GetReplayEndReason();
        EXPECT_TRUE(mFlow.mLog.empty()) << c.what;
        Joylog::StopReplaying();
        Stop();
    }
    fs::remove_all(dir);
}

} // namespace
