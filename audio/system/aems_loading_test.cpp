// The sound-data manager over a disc of its own: listing and requests,
// requesters told once their last file is in, the phase's callback, failed
// and oversized files, bank slots, unloading, the input log's say on
// completion, safe paths, the event systems and bad files named with their
// offsets.
#include "audio/system/aems_manager.h"

#include "audio/system/audio_test_support.h"
#include "audio/system/audiosystem_format.h"
#include "audio/system/csis_bindings.h"
#include "foundation/joylog/joylog.h"
#include "platform/host_io.h"
#include "platform/os_report.h"
#include "platform/os_thread.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/audiosystem_writer.h"
#include "tools/attrib/vault_writer.h"
#include "tools/snd/engine_module_writer.h"
#include "tools/snd/game_audio_writer.h"
#include "tools/snd/sound_bank_writer.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using kltest::AudioSystemFixture;

// Drives the sound-data manager over small files on a test disc and checks what its requesters,
// its batch callback and its reports show. SoundData starts audio and supplies the helpers: File
// writes the disc, Request builds a queue entry, and Frames serves the file system before stepping
// the manager. Reports and callbacks are collected in globals, because the sink and the callback
// are plain functions; SetUp clears both for each test. EventSystems adds a settings database that
// names the event systems and has to be taken down before the audio fixture.
std::vector<std::string> sReports;
void CaptureAemsReport(const char* text) { sReports.emplace_back(text); }
bool Reported(const std::string& part) {
    for (const std::string& r : sReports)
        if (r.find(part) != std::string::npos) return true;
    return false;
}

// A requester that counts when it is told its files are in.
class Requester : public SFX_Base {
public:
    void InitSFX() override { ++mInits; }
    int mInits = 0;
};

int sCallbacks = 0;
void CountCallback(void*) { ++sCallbacks; }

class SoundData : public AudioSystemFixture {
protected:
    void SetUp() override {
        AudioSystemFixture::SetUp();
        sReports.clear();
        sCallbacks = 0;
        // Installed before StartAudio, so reports made while audio starts are captured too.
        mOldSink = PlatformSetReportSink(&CaptureAemsReport);
        StartAudio();
        ASSERT_NE(gAEMSMgr, nullptr);
        mBank = kltools::BuildEngineModuleBank();
    }
    void TearDown() override {
        PlatformSetReportSink(mOldSink);
        AudioSystemFixture::TearDown();
    }
    UqXAemsManager& M() { return *gAEMSMgr; }
    void File(const std::string& name, const std::vector<uint8_t>& bytes) {
        // Built from the iterator range, so zero bytes inside the data do not cut the file short.
        DiscFile(name, std::string(bytes.begin(), bytes.end()));
    }
    // An asset request; the key's text must outlive the listing (literals do).
    static stSndAssetQueue Request(const char* name, SndBase* owner, eSNDDATATYPE type = eSNDDATATYPE_RAW,
                                   eSNDDATAPATH folder = eSNDPATH_IG_GLOBAL) {
        stSndAssetQueue r;
        // The raw default lets a test use a few arbitrary bytes as a file; a request of type 4 has
        // its contents checked as a bank.
        r.mAsset.mDataType = type;
        r.mAsset.mFileName = Attrib::StringKey(name);
        r.mAsset.mPath = folder;
        r.mOwner = owner;
        return r;
    }
    // Audio frames, each with the file system served until its reads are in.
    void Frames(int n) {
        for (int f = 0; f < n; ++f) {
            // The 2000 tries bound the wait, so a read that never ends shows up as a failed
            // expectation and not as a hang. With no load pending or an idle queue the loop is
            // skipped.
            for (int i = 0; i < 2000 && M().AreResourceLoadsPending() && IsQueuedFileBusy(); ++i) {
                bServiceFileSystem();
                ServiceQueuedFiles();
                THREAD_yield(1);
            }
            // Update comes after the serving, so a read started by one frame's Update is normally
            // in when the next frame's Update runs.
            M().Update();
        }
    }
    // Gives the frame, counted from 1, after which sCallbacks is first seen non-zero, or -1 when
    // the limit runs out. The count is not reset here, so one left by an earlier batch ends the
    // wait after a single frame.
    int FramesUntilCallback(int limit = 40) {
        for (int f = 1; f <= limit; ++f) {
            Frames(1);
            if (sCallbacks) return f;
        }
        return -1;
    }
    PlatformReportSink mOldSink = nullptr;
    std::vector<uint8_t> mBank;
};

TEST_F(SoundData, SharedAndSeveralFilesTellEachRequesterOnceAfterItsOwnLastFile) {
    for (const char* n : {"A.BIN", "B.BIN", "C.BIN", "D.BIN"}) File(std::string("SOUND/IG_Global/") + n, {1, 2, 3, 4});
    Requester one, two;
    M().QueueFileLoad(Request("A.BIN", &one), eBANK_SLOT_NONE);
    M().QueueFileLoad(Request("B.BIN", &one), eBANK_SLOT_NONE);
    M().QueueFileLoad(Request("C.BIN", &one), eBANK_SLOT_NONE);
    // A is shared and comes in first, yet neither requester may be told then: one still waits for
    // B and C, two for D.
    M().QueueFileLoad(Request("A.BIN", &two), eBANK_SLOT_NONE);
    M().QueueFileLoad(Request("D.BIN", &two), eBANK_SLOT_NONE);
    EXPECT_EQ(M().GetNumListedAssets(), 4) << "A listed once";
    M().SetLoadCallback(&CountCallback, nullptr);
    int oneAt = -1, twoAt = -1;
    // Notes the first frame in which each requester was told, and stops once both are known or
    // after 20 frames.
    for (int f = 1; f <= 20 && (oneAt < 0 || twoAt < 0); ++f) {
        Frames(1);
        if (one.mInits && oneAt < 0) oneAt = f;
        if (two.mInits && twoAt < 0) twoAt = f;
        if (one.mInits) {
            // IsAssetLoaded gives a place in the listing, so 0 already means loaded and a negative
            // value means not in.
            EXPECT_GE(M().IsAssetLoaded(Attrib::StringKey("C.BIN")), 0) << "told before its last file";
        }
        if (two.mInits) {
            EXPECT_GE(M().IsAssetLoaded(Attrib::StringKey("D.BIN")), 0);
        }
    }
    // Extra frames, to show that neither requester is told a second time.
    Frames(3);
    EXPECT_EQ(one.mInits, 1) << "three files, one InitSFX";
    EXPECT_EQ(two.mInits, 1);
    EXPECT_LE(oneAt, twoAt) << "C is in before D";
    EXPECT_EQ(sCallbacks, 1);
    EXPECT_EQ(M().GetNumRequests(), 0);
    EXPECT_EQ(M().GetReadsStarted(), 4) << "each file read once";

    // An asset already in serves a new request at the next frame.
    Requester late;
    M().QueueFileLoad(Request("B.BIN", &late), eBANK_SLOT_NONE);
    EXPECT_EQ(M().GetNumListedAssets(), 4);
    EXPECT_EQ(late.mInits, 0);
    // A bare Update, with no file served, is enough here because nothing has to be read.
    M().Update();
    EXPECT_EQ(late.mInits, 1);
    EXPECT_EQ(M().GetReadsStarted(), 4);
}

TEST_F(SoundData, AnEmptyBatchCallsBackAtTheNextFrameAndAMissingFileIsSkippedThatFrame) {
    M().SetLoadCallback(&CountCallback, nullptr);
    // Even with nothing queued, setting the callback does not run it on the spot.
    EXPECT_EQ(sCallbacks, 0);
    M().Update();
    EXPECT_EQ(sCallbacks, 1);

    File("SOUND/IG_Global/A.BIN", {1});
    File("SOUND/IG_Global/C.BIN", {3});
    Requester a, b, c;
    M().QueueFileLoad(Request("A.BIN", &a), eBANK_SLOT_NONE);
    M().QueueFileLoad(Request("B.BIN", &b), eBANK_SLOT_NONE); // not on the disc
    M().QueueFileLoad(Request("C.BIN", &c), eBANK_SLOT_NONE);
    M().SetLoadCallback(&CountCallback, nullptr);
    M().Update(); // A starts
    EXPECT_EQ(M().GetReadsStarted(), 1);
    Frames(1); // A in: B fails and C starts in the same frame
    EXPECT_EQ(M().GetReadsStarted(), 2);
    // Reads are numbered from 0 as they start. C has number 1 straight after A, so the missing B
    // used up no number.
    EXPECT_STREQ(M().GetReadName(1), "sound\\IG_Global\\C.BIN");
    EXPECT_TRUE(Reported("sound\\IG_Global\\B.BIN: no such file"));
    EXPECT_GE(FramesUntilCallback(), 1);
    // One call from the empty batch above and one from this batch.
    EXPECT_EQ(sCallbacks, 2);
    EXPECT_EQ(a.mInits + c.mInits, 2);
    EXPECT_EQ(b.mInits, 0) << "a requester whose file is missing is never told";
    // A and C remain; the missing file's entry is taken out of the listing.
    EXPECT_EQ(M().GetNumListedAssets(), 2);
}

TEST_F(SoundData, BankSlotsTakeAFileOfTheirSizeRefuseOneByteMoreAndFollowTheirEntries) {
    // Taken from the manager's own table, so the exact fit and the one byte too many follow the
    // table if it changes.
    const int size = UqXAemsManager::m_SlotSizes[eBANK_SLOT_PLAYER_GEARS];
    File("SOUND/IG_Global/FIT.BIN", std::vector<uint8_t>(size_t(size), 7));
    File("SOUND/IG_Global/BIG.BIN", std::vector<uint8_t>(size_t(size) + 1, 7));
    File("SOUND/IG_Global/X.BIN", {1});
    // One slot for FIT and one for BIG, so BIG can be refused only for its size and not for want
    // of a slot.
    M().m_RequiredSlots[eBANK_SLOT_PLAYER_GEARS] = 2;
    M().InitializeSlots();
    ASSERT_EQ(M().GetNumSlots(), 2);
    Requester fit, big, x, none;
    M().QueueFileLoad(Request("X.BIN", &x), eBANK_SLOT_NONE);
    M().QueueFileLoad(Request("FIT.BIN", &fit), eBANK_SLOT_PLAYER_GEARS);
    M().QueueFileLoad(Request("BIG.BIN", &big), eBANK_SLOT_PLAYER_GEARS);
    M().QueueFileLoad(Request("X.BIN", &none), eBANK_SLOT_PLAYER_DAMAGE);
    EXPECT_EQ(none.mInits, 0);
    M().SetLoadCallback(&CountCallback, nullptr);
    ASSERT_GE(FramesUntilCallback(), 1);
    EXPECT_EQ(fit.mInits, 1);
    EXPECT_EQ(big.mInits, 0) << "-4: one byte more than the slot";
    EXPECT_TRUE(Reported("BIG.BIN: " + std::to_string(size + 1) + " bytes do not fit"));
    EXPECT_EQ(M().GetSlot(1).mOccupant, nullptr) << "the refused file's slot is given back";
    EXPECT_EQ(M().GetNumListedAssets(), 2);

    // Unloading entry 0 of three: the others move down with their slots.
    File("SOUND/IG_Global/Y.BIN", {2});
    // FIT still holds one of the two slots, so Y has to take the one BIG gave back.
    M().QueueFileLoad(Request("Y.BIN", &x), eBANK_SLOT_PLAYER_GEARS);
    M().SetLoadCallback(&CountCallback, nullptr);
    ASSERT_GE(FramesUntilCallback(), 1);
    ASSERT_EQ(M().GetNumListedAssets(), 3);
    // The listing is X, FIT, Y. Taking X out moves FIT from 1 to 0 and Y from 2 to 1.
    M().UnloadSndData(0);
    ASSERT_EQ(M().GetNumListedAssets(), 2);
    EXPECT_EQ(M().GetAsset(0).mAsset.mFileName.GetHash(), Attrib::StringKey("FIT.BIN").GetHash());
    EXPECT_EQ(M().GetAsset(1).mAsset.mFileName.GetHash(), Attrib::StringKey("Y.BIN").GetHash());
    // A slot points at its entry by address, so an entry that moves needs its slot's pointer
    // changed as well; otherwise the slot would name its neighbour or a place past the end.
    EXPECT_EQ(M().GetAsset(0).mSlot->mOccupant, &M().GetAsset(0));
    EXPECT_EQ(M().GetAsset(1).mSlot->mOccupant, &M().GetAsset(1));
    // Y was the last one started, at index 2, so this index has to move down with it.
    EXPECT_EQ(M().GetLastStartedIndex(), 1);
}

TEST_F(SoundData, AnUnloadWaitsForTheReadUnderWayAndAResetLetsItGoWithItsMemory) {
    File("SOUND/IG_Global/S.BIN", std::vector<uint8_t>(30000, 5));
    File("SOUND/IG_Global/T.BIN", {9});
    M().m_RequiredSlots[eBANK_SLOT_PLAYER_GEARS] = 1;
    M().InitializeSlots();
    Requester r;
    M().QueueFileLoad(Request("S.BIN", &r), eBANK_SLOT_PLAYER_GEARS);
    // A bare Update and not Frames: nobody serves the file system, so the read is still under way
    // when UnloadAll is called.
    M().Update(); // the read into the slot starts
    ASSERT_TRUE(M().AreResourceLoadsPending());
    M().UnloadAll();
    EXPECT_FALSE(M().AreResourceLoadsPending()) << "the read ended before its memory went";
    EXPECT_EQ(M().GetNumListedAssets(), 0);
    EXPECT_EQ(r.mInits, 0);

    // A reset with a read under way: the slot's buffer goes with the read.
    M().InitializeSlots();
    M().QueueFileLoad(Request("S.BIN", &r), eBANK_SLOT_PLAYER_GEARS);
    M().Update();
    ASSERT_TRUE(M().AreResourceLoadsPending());
    // Only the listing is checked after the reset, not that the read has ended; the batch with T
    // below has to get past it.
    M().ResetBankLoadParams();
    EXPECT_EQ(M().GetNumListedAssets(), 0);
    M().QueueFileLoad(Request("T.BIN", &r), eBANK_SLOT_NONE);
    M().SetLoadCallback(&CountCallback, nullptr);
    ASSERT_GE(FramesUntilCallback(), 1) << "the next batch waits for the read let go, then loads";
    // S was asked for twice and T once. The single InitSFX is T's, so neither dropped request was
    // answered.
    EXPECT_EQ(r.mInits, 1);
    EXPECT_GE(M().IsAssetLoaded(Attrib::StringKey("T.BIN")), 0);
}

TEST_F(SoundData, TheListingRefusesAFortyNinthFileAndAnyNumberOfRequestersLoseTheirRequests) {
    // A key's text lies below 4 GB, as the settings' texts do: static storage.
    static char names[49][8];
    // The longest name, F48.BIN, is seven characters, which with its terminator just fills the 8
    // bytes.
    for (int i = 0; i < 49; ++i) std::snprintf(names[i], sizeof names[i], "F%d.BIN", i);
    // Sized once and never grown, because the requests hold pointers to the elements and growing
    // would move them.
    std::vector<Requester> owners(49);
    for (int i = 0; i < 49; ++i) M().QueueFileLoad(Request(names[i], &owners[size_t(i)]), eBANK_SLOT_NONE);
    EXPECT_EQ(M().GetNumListedAssets(), UqXAemsManager::kMaxAssets);
    EXPECT_TRUE(Reported("F48.BIN: the listing holds 48 files already"));
    // The refused file leaves no request behind either: F0 to F47 have one each.
    EXPECT_EQ(M().GetNumRequests(), 48);

    // Forty requesters of one file that is missing: all of their requests go.
    M().ResetBankLoadParams();
    std::vector<Requester> many(40);
    for (Requester& r : many) {
        M().QueueFileLoad(Request("GONE.BIN", &r), eBANK_SLOT_NONE);
        M().QueueFileLoad(Request("OTHER.BIN", &r), eBANK_SLOT_NONE);
    }
    ASSERT_EQ(M().GetNumRequests(), 80);
    // Each requester also waits for OTHER.BIN, but without GONE.BIN it could never be told, so
    // both of its requests go: 80 falls to 0, not to 40.
    M().DeleteRefToAsset(Attrib::StringKey("GONE.BIN"));
    EXPECT_EQ(M().GetNumRequests(), 0) << "no limit of 32 requesters";
}

TEST_F(SoundData, ARequesterThatGoesTakesItsRequestsWithIt) {
    {
        // The requester is destroyed with its request still queued. Requester has no destructor of
        // its own, so its base has to withdraw the request, which would otherwise keep a pointer
        // to a dead object.
        Requester gone;
        M().QueueFileLoad(Request("A.BIN", &gone), eBANK_SLOT_NONE);
        EXPECT_EQ(M().GetNumRequests(), 1);
    }
    EXPECT_EQ(M().GetNumRequests(), 0);
}

TEST_F(SoundData, NamesFromTheSettingsStayInsideTheirFolder) {
    // A null mPath also picks the check: an accepted name must give exactly this path, with
    // forward slashes turned into backslashes, while a refused one must come with a reason.
    struct Case {
        const char* mName;
        const char* mPath; // null: refused
    } cases[] = {
        {"A.ABK", "sound\\IG_Global\\A.ABK"},
        {"sub/A.ABK", "sound\\IG_Global\\sub\\A.ABK"},
        {"sub\\A.ABK", "sound\\IG_Global\\sub\\A.ABK"},
        {"..\\A.ABK", nullptr},
        {"sub/../../A.ABK", nullptr},
        {"./A.ABK", nullptr},
        {"\\A.ABK", nullptr},
        {"/etc/passwd", nullptr},
        {"C:A.ABK", nullptr},
        {"sub//A.ABK", nullptr},
        {"", nullptr},
    };
    char path[UqXAemsManager::kPathSize];
    for (const Case& c : cases) {
        const char* why = nullptr;
        const bool ok = UqXAemsManager::BuildPath(eSNDPATH_IG_GLOBAL, c.mName, path, &why);
        EXPECT_EQ(ok, c.mPath != nullptr) << c.mName;
        if (ok) EXPECT_STREQ(path, c.mPath);
        else EXPECT_NE(why, nullptr) << c.mName;
    }
    // Pads the name until folder and name together make 127 characters, the longest path accepted;
    // one more N brings it to 128 and is refused.
    const std::string fits(127 - std::strlen(g_DataPaths[eSNDPATH_IG_GLOBAL]), 'N');
    // The reason is optional: null is passed for it both here and in the refused case.
    EXPECT_TRUE(UqXAemsManager::BuildPath(eSNDPATH_IG_GLOBAL, fits.c_str(), path, nullptr));
    EXPECT_EQ(std::strlen(path), 127u);
    EXPECT_FALSE(UqXAemsManager::BuildPath(eSNDPATH_IG_GLOBAL, (fits + "N").c_str(), path, nullptr)) << "128 bytes";

    // A refused name is dropped like a missing file.
    Requester r;
    M().QueueFileLoad(Request("../../SECRET.BIN", &r), eBANK_SLOT_NONE);
    M().SetLoadCallback(&CountCallback, nullptr);
    // One Update finishes the batch, since a refused name starts no read that would have to be
    // waited for.
    M().Update();
    EXPECT_EQ(sCallbacks, 1);
    EXPECT_EQ(r.mInits, 0);
    EXPECT_TRUE(Reported("\"../../SECRET.BIN\": a '.' or '..' component"));
}

TEST_F(SoundData, ARefusedModuleBankIsNamedWithItsOffsetAndAGoodOneRegistersInPlace) {
    std::vector<uint8_t> bad = mBank;
    // With both bytes at 0xFF the count is 65535 in either byte order, far more classes than this
    // small bank holds.
    bad[10] = 0xFF; // the class count
    bad[11] = 0xFF;
    File("SOUND/IG_Global/BAD.ABK", bad);
    File("SOUND/IG_Global/GOOD.ABK", mBank);
    Requester good;
    // No owner: the file is still listed, read and checked, but there is nobody to tell.
    M().QueueFileLoad(Request("BAD.ABK", nullptr, eSNDDATATYPE(4)), eBANK_SLOT_NONE);
    M().QueueFileLoad(Request("GOOD.ABK", &good, eSNDDATATYPE(4)), eBANK_SLOT_NONE);
    M().SetLoadCallback(&CountCallback, nullptr);
    ASSERT_GE(FramesUntilCallback(), 1);
    // Matched only up to the start of the offset, so the test does not depend on where exactly the
    // check stops.
    EXPECT_TRUE(Reported("sound\\IG_Global\\BAD.ABK @0x")) << (sReports.empty() ? "" : sReports.back());
    const int i = M().IsAssetLoaded(Attrib::StringKey("GOOD.ABK"));
    // An ASSERT, because i is used as an index below and a negative one must not get that far.
    ASSERT_GE(i, 0);
    EXPECT_GE(M().GetAsset(i).mBankHandle, 0);
    EXPECT_EQ(M().GetAsset(i).mAsset.mDataType, eSNDDATATYPE_MODULEBANK) << "a bank is type 0 once loading";
    EXPECT_EQ(good.mInits, 1);
    M().UnloadSndData(i);
    EXPECT_EQ(M().IsAssetInList(Attrib::StringKey("GOOD.ABK")), -1);
}

TEST_F(SoundData, ReplayedCompletionsAreTheOnesUsed) {
    File("SOUND/IG_Global/A.BIN", {1});
    // A log that says "not yet" once, then "in".
    std::vector<u8> bytes(16);
    int at = JoylogEncodeEntry(bytes.data(), 0, 1, JOYLOG_CHANNEL_SOUND_LOADING);
    at += JoylogEncodeEntry(bytes.data() + at, 1, 1, JOYLOG_CHANNEL_SOUND_LOADING);
    // The 16 bytes were only room to encode into; the log must end where the second entry does.
    bytes.resize(size_t(at));
    u8 trailer[kJoylogTrailerSize];
    // The checksum covers the entries alone, so it is worked out before the trailer is added
    // behind them.
    JoylogEncodeTrailer(trailer, JoylogCrcUpdate(kJoylogCrcStart, bytes.data(), at));
    bytes.insert(bytes.end(), trailer, trailer + kJoylogTrailerSize);
    const std::string log = "sound.jlg"; // in memory: never inside the disc
    PlatformHostIOUseMemory(true);
    // Emptied first, because the write below appends and older bytes would come before the
    // entries.
    PlatformHostIOTruncate(log.c_str());
    PlatformHostIOAppend(log.c_str(), bytes.data(), u32(bytes.size()));
    const int savedQueued = QueuedFileJoylogEnabled;
    QueuedFileJoylogEnabled = 0; // only the sound loader's word is in this log

    Requester r;
    M().QueueFileLoad(Request("A.BIN", &r), eBANK_SLOT_NONE);
    // Replay starts before the first Update, so no answer about this read can come from anywhere
    // but the log.
    ASSERT_TRUE(Joylog::StartReplaying(log.c_str())) << (sReports.empty() ? "" : sReports.back());
    M().Update(); // starts the read
    // Serves the files without calling Update, unlike Frames, so the Updates that follow can be
    // checked one at a time.
    for (int i = 0; i < 2000 && IsQueuedFileBusy(); ++i) {
        bServiceFileSystem();
        ServiceQueuedFiles();
        THREAD_yield(1);
    }
    // mLoaded says the bytes are in memory; mComplete waits until the log has agreed, and
    // requesters go by the latter.
    ASSERT_TRUE(M().GetAsset(0).mLoaded);
    EXPECT_FALSE(M().GetAsset(0).mComplete) << "the log said not yet";
    M().Update();
    EXPECT_TRUE(M().GetAsset(0).mComplete) << "the next frame's answer";
    // Completion and telling are a frame apart here: the Update before this one completed the
    // asset, and this one calls InitSFX.
    M().Update();
    EXPECT_EQ(r.mInits, 1);
    // Either state will do, as the log may or may not be closed after its last entry; what is
    // ruled out is a replay that broke off early.
    EXPECT_TRUE(Joylog::ReplayRanToEnd() || Joylog::IsReplaying());
    Joylog::StopReplaying();
    QueuedFileJoylogEnabled = savedQueued;
    PlatformHostIOUseMemory(false);
}

// ---- Event systems and handles --------------------------------------------------------

class EventSystems : public SoundData {
protected:
    // The sample disc's audio settings, with `names` as the event systems.
    void Settings(const std::vector<std::string>& names) {
        // The old database goes before the allocator is replaced, so its blocks are freed under
        // the allocator they came from.
        AttribTest::DestroyDatabase();
        // The attribute blocks of each test from an allocator of its own: the heap goes between tests.
        mPrevious = AttribAlloc::OverrideAllocator(&mAlloc);
        mOverridden = true;
        kltools::VaultWriter w("db");
        w.AddDatabase(kltools::kAudioSystemClassCount, {{"Attrib::RefSpec", 12}, {"Attrib::StringKey", 8}});
        kltools::AddSampleAudioSystem(w, names);
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({w.Build()}), "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
    }
    void TearDown() override {
        UqXSoundResetForTests(); // its settings hold references into the vault
        mPack.reset();
        AttribTest::DestroyDatabase();
        // Put back after the pack and the database are gone, since their blocks came from mAlloc,
        // and only if Settings ran to replace it.
        if (mOverridden) AttribAlloc::OverrideAllocator(mPrevious);
        SoundData::TearDown();
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
    AttribTest::CountingAllocator mAlloc;
    IAttribAllocator* mPrevious = nullptr;
    bool mOverridden = false;
};

TEST_F(EventSystems, FewerThanNineNamesOrAMissingFileLeavesThoseSystemsOutByName) {
    std::vector<std::string> names = kltools::GameAudioEventSystemNames();
    // Leaves names 0 to 6, so systems 7 and 8 have no name at all.
    names.resize(7);
    Settings(names);
    // Only 0 to 5 get a file, which leaves system 6 named but missing from the disc.
    for (int i = 0; i < 6; ++i) File("SOUND/evt_sys/" + names[size_t(i)], kltools::BuildGameAudioEventSystem(i));
    // Replaces the good file just written for system 2 with three bytes, too few to be an event
    // system.
    File("SOUND/evt_sys/" + names[2], {1, 2, 3}); // damaged
    g_pUqXSound->InitializeSoundBootLoad();
    // Subscribing happens as the queued reads complete, so serving the queue is enough and the
    // manager needs no Update.
    for (int i = 0; i < 2000 && IsQueuedFileBusy(); ++i) {
        bServiceFileSystem();
        ServiceQueuedFiles();
        THREAD_yield(1);
    }
    // Counts the names in the settings and not the successes: 7 here, though only 0, 1, 3, 4 and 5
    // end up subscribed.
    EXPECT_EQ(M().GetNumEventSystems(), 7);
    EXPECT_TRUE(Reported("the audio settings name 7 event systems of 9"));
    EXPECT_TRUE(Reported("event system 7 is not named"));
    EXPECT_TRUE(Reported("event system 8 is not named"));
    EXPECT_TRUE(Reported("sound\\evt_sys\\" + names[6] + ": no such event system"));
    EXPECT_TRUE(Reported("sound\\evt_sys\\" + names[2] + " @0x"));
    for (int i = 0; i < 9; ++i) EXPECT_EQ(M().IsEventSystemSubscribed(i), i < 6 && i != 2) << i;
}

TEST_F(EventSystems, AfterABatchEveryClassOfTheFiveGroupsInstantiatesAtOnce) {
    Settings(kltools::GameAudioEventSystemNames());
    kltools::WriteGameAudioSoundData(mDisc);
    File("SOUND/INGAME.BNK", kltools::BuildSampleSoundBank());
    g_pUqXSound->InitializeSoundBootLoad();
    for (int i = 0; i < 2000 && IsQueuedFileBusy(); ++i) {
        bServiceFileSystem();
        ServiceQueuedFiles();
        THREAD_yield(1);
    }
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(M().IsEventSystemSubscribed(i)) << i;
    // Before the handles are cached, a binding looks its class up itself.
    EXPECT_LT(Csis::gPlayFrontEndSampleHandle.mKey, 0);
    M().LoadInGameSampleBank();
    LoadCommonIngameFiles();
    M().SetLoadCallback(&CountCallback, nullptr);
    ASSERT_GE(FramesUntilCallback(60), 1);
    EXPECT_FALSE(Reported("@0x")) << "no bank refused";
    ASSERT_EQ(M().GetNumListedAssets(), 11) << "the sample bank and the ten files of the common list";
    for (int i = 0; i < M().GetNumListedAssets(); ++i) {
        const stSndDataLoadParams& e = M().GetAsset(i);
        EXPECT_TRUE(e.mComplete) << e.mAsset.mFileName.GetString();
        // Only module banks are registered and have a handle; other files of the list just have to
        // be complete.
        if (e.mAsset.mDataType == eSNDDATATYPE_MODULEBANK) {
            EXPECT_GE(e.mBankHandle, 0) << e.mAsset.mFileName.GetString();
        }
    }
    for (const Csis::GameAudioClass& c : Csis::kGameAudioClasses) {
        const std::string group = c.mGroup;
        if (group == "NONE") continue;
        EXPECT_GE(c.mHandle->mKey, 0) << c.mId->mName << " cached before the callback";
        // For this group the cached key is all that is checked; no instance is made.
        if (group == "DIRECT") continue;
        Csis::Class* instance = nullptr;
        // Goes through the cached handle alone, so it succeeds only if the class's system is
        // subscribed and the handle was filled in correctly.
        EXPECT_GE(Csis::Class::CreateInstanceFast(c.mHandle, nullptr, &instance), 0) << c.mId->mName;
        // A failed EXPECT does not stop the test, so the instance can still be null here.
        // Releasing each one at once keeps them from piling up over the loop.
        if (instance) instance->Release();
    }
}

} // namespace
