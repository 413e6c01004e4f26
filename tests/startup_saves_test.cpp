// The records the game registers at start-up (the speech record first in
// the career file, the gameplay statistics first in the profile, the
// career's binary records), saved as both files through the memory-card
// library into a scripted back end and loaded back: every record gets its
// values again. With every record made and each bounded table at its cap,
// both files' data blocks still hold them.
#include "data/dal_game_source.h"
#include "foundation/base/name_hash.h"
#include "gameplay/objects/stat_values.h"
#include "data/dal_manager.h"
#include "save/binary_savables.h"
#include "save/fe_career.h"
#include "save/marker_manager.h"
#include "save/save_file.h"
#include "save/save_startup.h"
#include "save/file_game_test.h"
#include "save/memcard_file.h"
#include "save/memcard_savable.h"
#include "speech/manager/speech_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace Uq::Memcard;

namespace {

// Stands in for the gameplay state: the two save hooks in the first test copy it to and from a
// record's buffer.
u32 sMarker = 0;

using Stats = GStats::GStatsImpl::SavableStats;

// Sets one value in each of the three places the first test checks. With (0xC0FFEE, 12.5f, 41),
// stats 0 and 43 become 12.5 and 25, and speech lists 0 and 3 hold 41 and 42; a told of 0 leaves
// every list empty.
void SetValues(u32 marker, float stat, int told) {
    sMarker = marker;
    Stats::mStats[0] = stat;
    Stats::mStats[43] = stat * 2;
    Speech::PersistantSpeechData& speech = Speech::Manager::mPersistantSpeechData;
    // Emptied first, since push_back below appends: each list then ends with one entry at most,
    // whatever an earlier call left.
    for (int l = 0; l < Speech::PersistantSpeechData::kSavedLists; ++l) speech.Saved(l).make_empty();
    if (told) {
        speech.Saved(0).push_back(told);
        speech.Saved(3).push_back(told + 1);
    }
}

TEST(StartupSaves, BothFilesOfTheStartUpRecordsComeBackWhole) {
    MakeBinarySavables();
    // The marker goes 16 bytes into the buffer, and the deserialize hook must read it from the
    // same offset.
    gGameplaySaveCalls.mSerialize = [](unsigned char* buffer, unsigned) {
        std::memcpy(buffer + 16, &sMarker, 4);
        return true;
    };
    gGameplaySaveCalls.mDeserialize = [](unsigned char* buffer, unsigned) {
        std::memcpy(&sMarker, buffer + 16, 4);
        return true;
    };
    // Static, so that the lambda below can use it without a capture.
    static const char* sProfile = "Player_1";
    gMemcardFileCalls.mGetProfileName = [] { return sProfile; };
    gMemcardFileCalls.mGetCareerName = [] { return "01"; };
    // An assertion rather than an expectation, as the next line reads element 0.
    ASSERT_FALSE(MemcardCareer::GetSavables().empty());
    EXPECT_EQ(MemcardCareer::GetSavables()[0]->GetNameHash(), bStringHash("SPEECH DATA"));
    ASSERT_FALSE(MemcardProfile::GetSavables().empty());
    EXPECT_EQ(MemcardProfile::GetSavables()[0]->GetNameHash(), bStringHash(Stats::kName));

    TovimcTest::FakeBackEnd backEnd;
    backEnd.mAuto = true;
    TovimcTest::FileGame game;
    TovimcIface::MemcardInterfaceImpl library(&backEnd, &game, &game, TovimcIface::GameInfo{});
    MemcardProfile profile;
    MemcardCareer career;
    IMemcardFile* files[] = {&profile, &career};
    // Set before SaveData, so that these are the values the files carry.
    SetValues(0xC0FFEE, 12.5f, 41);
    for (IMemcardFile* file : files) {
        ASSERT_TRUE(file->SaveData());
        library.Save(file->GetFilename(), file->GetHeaderBuffer(), file->GetDataBuffer(), file->GetSaveInfo());
        backEnd.Drain(library);
        // Read only after the drain, which runs the queued save to its completion.
        ASSERT_EQ(game.mCompleted.back().mResult, 0);
        file->OnSaveDone(file->GetFilename());
    }
    // The keys are a letter, P or C, followed by the name its callback returned above.
    EXPECT_EQ(backEnd.mContent.at("PPlayer_1"), 10332u);
    EXPECT_EQ(backEnd.mContent.at("C01"), 460856u);

    // Wipes the live values, so that the checks at the end can pass only on what the load brings
    // back.
    SetValues(0, 0.0f, 0);
    for (IMemcardFile* file : files) {
        game.mFile = file;
        // Drops the completions of the saves and of the file before, so that entry 0 is this
        // load's own.
        game.mCompleted.clear();
        library.Load(file->GetFilename(), nullptr, 0, nullptr, 0);
        backEnd.Drain(library);
        ASSERT_EQ(game.mCompleted.at(0).mResult, 0);
        file->LoadData();
        EXPECT_TRUE(file->IsLoaded());
        file->OnLoadDone(file->GetFilename());
    }
    EXPECT_EQ(sMarker, 0xC0FFEEu);
    EXPECT_EQ(Stats::mStats[0], 12.5f);
    // 12.5 and its double are exact in a float, so plain equality is enough.
    EXPECT_EQ(Stats::mStats[43], 25.0f);
    Speech::PersistantSpeechData& speech = Speech::Manager::mPersistantSpeechData;
    ASSERT_EQ(speech.Saved(0).size(), 1u);
    EXPECT_EQ(speech.Saved(0).begin()[0], 41);
    ASSERT_EQ(speech.Saved(3).size(), 1u);
    EXPECT_EQ(speech.Saved(3).begin()[0], 42);
    // The hooks are globals: cleared so that later tests in the process don't run these lambdas.
    gGameplaySaveCalls = {};
    gMemcardFileCalls = {};
}

// Every record of both files, each bounded table full: 1,000 unlocks, the
// marker inventory at its cap, 40 songs, the 150 phone messages (always
// saved whole), 5 race days of the most events and the whole car database
// block, generated into each file's data block.
TEST(StartupSaves, EveryTableAtItsCapStillFitsBothBlocks) {
    if (!gTheDALManager.IsReady()) gTheDALManager.Init();
    MakeFrontEndSavedRecords();
    UserProfile::Init();
    FE::Career::FECareer::CreateInstance();
    UnlockSystem::Init();
    // Exact counts, so that a record added to or dropped from either list shows up here before the
    // sizes are judged.
    ASSERT_EQ(MemcardProfile::GetSavables().size(), 12u);
    ASSERT_EQ(MemcardCareer::GetSavables().size(), 9u);

    for (u32 k = 1; k <= 1000; ++k) UnlockSystem::sInstance->Unlock(k);
    // More adds than the inventory takes: the check below holds only if the count stops at the
    // cap.
    for (int i = 0; i < 400; ++i) FEMarkerManager::sInstance->AddPlayerMarker(FEMarkerManager::kReduceHeat, 0, 0, 0);
    ASSERT_EQ(FEMarkerManager::sInstance->GetNumPlayerMarkers(), FEMarkerManager::kMaxMarkers);
    Jukebox& songs = UserProfile::Get()->GetJukebox();
    while (songs.size() < Jukebox::kMaxEntries) songs.push_back(JukeboxEntry{int(songs.size()), 0x100u, 2});
    gSaveRaceDayCalls.mHasGame = [] { return true; };
    // Every custom hub holds a saved race day.
    struct AllSlotsInUse : DALGameSource {
        int mHub[5] = {};
        // The array's addresses serve as five distinct, non-null handles; an index outside 0 to 4
        // gets null.
        DALHub_t GetCustomHub(int i) override { return i >= 0 && i < 5 ? &mHub[i] : nullptr; }
        bool HubRecord(DALHub_t, DALHubRecord& r) override {
            r = DALHubRecord();
            r.mInUse = true;
            return true;
        }
    } slots;
    // Kept to be put back at the end, because slots is a local and must not stay installed after
    // the test returns.
    DALGameSource* previous = DALGame::GetSource();
    DALGame::SetSource(&slots);
    // Ignores the index, so every day asked for comes back with the most events.
    gSaveRaceDayCalls.mGetRecord = [](int, SavedRaceDay& out) {
        out = SavedRaceDay{};
        out.mEventCount = SavedRaceDay::kMaxEvents;
        return true;
    };

    struct File {
        const std::vector<IMemcardSavable*>& mList;
        int mType;
        unsigned mSize;
    } files[] = {{MemcardProfile::GetSavables(), 0, MemcardProfile::kSaveSize},
                 {MemcardCareer::GetSavables(), 1, MemcardCareer::kSaveSize}};
    for (const File& f : files) {
        std::unique_ptr<char[]> raw(new char[f.mSize + 15]);
        // Rounds up to a 16-byte boundary within the 15 spare bytes: an address ending in 8 moves
        // on by 8, and one already aligned by (16 - 0) % 16 = 0.
        char* block = raw.get() + (16 - reinterpret_cast<std::uintptr_t>(raw.get()) % 16) % 16;
        // The flag is shared by all records, so it is cleared for each file; otherwise a failure
        // in the profile would count against the career too.
        IMemcardSavable::sSaveFailed = false;
        const u32 root = SavableBlock::Generate(block, f.mSize, f.mList, f.mType);
        EXPECT_FALSE(IMemcardSavable::sSaveFailed) << "file type " << f.mType;
        EXPECT_LE(root, f.mSize) << "file type " << f.mType;
        // An empty chunk would let the block fit without holding its record, so each must have
        // taken some space.
        for (const IMemcardSavable* r : f.mList) EXPECT_GT(r->GetChunkSize(), 0u) << "file type " << f.mType;
    }
    gSaveRaceDayCalls = SaveRaceDayCalls();
    DALGame::SetSource(previous);
    // The filled tables outlive the test, so they are emptied for whatever runs next in the
    // process.
    songs.clear();
    UnlockSystem::sInstance->ClearUnlockables();
    FEMarkerManager::sInstance->Default();
}

} // namespace
