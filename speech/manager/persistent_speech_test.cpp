// The "SPEECH DATA" record through the career file's chunk container.
#include "speech/manager/persistent_speech.h"

#include "foundation/base/name_hash.h"
#include "save/save_file.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Speech::PersistantSpeechData;

// A record after the speech record, to show it reads in step.
class After : public Uq::Memcard::IMemcardSavable {
public:
    // 1234 matches no value that the speech records in these tests hold, so a read that begins at
    // the wrong chunk cannot pass for a correct one.
    void SaveData(int) override { WriteIntToChunk(1234, 0); }
    bool LoadData(int) override {
        mRead = ReadInt(true);
        return true;
    }
    void DefaultData(int) override {}
    long mRead = 0;
};

// A record of the speech record's name that writes what the test says.
class Raw : public Uq::Memcard::IMemcardSavable {
public:
    void SaveData(int) override {
        for (long v : mValues) WriteIntToChunk(v, 0);
    }
    bool LoadData(int) override { return true; }
    void DefaultData(int) override {}
    std::vector<long> mValues;
};

struct Block {
    // The buffer starts zeroed and has 15 spare bytes, so that rounding its address up to 16 stays
    // inside it. An address ending in 8 moves up 8 bytes and leaves 7 of the 15 unused.
    std::unique_ptr<char[]> mRaw{new char[Uq::Memcard::CareerSaveFile::kDataSize + 15]()};
    char* Data() { return reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(mRaw.get()) + 15) & ~uintptr_t(15)); }
};

TEST(PersistentSpeech, TheFourListsSaveAsSevenRowsAndLoadBackEqual) {
    PersistantSpeechData saved{PersistantSpeechData::Unregistered{}};
    // The lengths cover an empty, a partly filled, a full and a one-entry list. Row 0 is saved as
    // 0, 4, 1, 9, and list 1 writes 0 from row 3 on.
    const std::vector<std::vector<int>> lists = {{}, {4, 5, 6}, {1, 2, 3, 4, 5, 6, 7}, {9}};
    for (int l = 0; l < 4; ++l)
        for (int v : lists[size_t(l)]) saved.Saved(l).push_back(v);
    saved.mLastRanking = 3;
    saved.SetNameHash(PersistantSpeechData::kName);
    After after;
    after.SetNameHash("after");
    Block b;
    Uq::Memcard::SavableBlock::Generate(b.Data(), Uq::Memcard::CareerSaveFile::kDataSize, {&saved, &after}, 1);

    // The raw rows: 7, then entry i of each list or 0.
    Raw raw;
    raw.SetNameHash(PersistantSpeechData::kName);
    PersistantSpeechData loaded{PersistantSpeechData::Unregistered{}};
    loaded.SetNameHash(PersistantSpeechData::kName);
    // Stale content that must be gone after the load: LoadData empties the lists before it
    // appends, or 77 would stay in front of the loaded entries.
    loaded.Saved(0).push_back(77);
    loaded.mLastRanking = 5;
    After back;
    back.SetNameHash("after");
    Uq::Memcard::SavableBlock::Load(b.Data(), Uq::Memcard::CareerSaveFile::kDataSize, {&loaded, &back}, 1);
    EXPECT_FALSE(Uq::Memcard::IMemcardSavable::sAbortLoad);
    for (int l = 0; l < 4; ++l) {
        const auto& list = loaded.Saved(l);
        EXPECT_EQ(std::vector<int>(list.begin(), list.end()), lists[size_t(l)]) << "list " << l;
    }
    EXPECT_EQ(loaded.mLastRanking, 5) << "only the lists are stored";
    EXPECT_EQ(back.mRead, 1234);
}

TEST(PersistentSpeech, ZerosAreDroppedAndAnotherCountLoadsDefaults) {
    // A value's place is 1 + 4 * row + list, so index 9 is row 2, list 0. The zero rows between 8
    // and 5 leave no gap: the loaded list is 8, 5.
    std::vector<long> zeros(29, 0);
    zeros[0] = 7;
    zeros[1] = 8;  // row 0, list 0
    zeros[9] = 5;  // row 2, list 0
    zeros[2] = 0;  // row 0, list 1 stays empty
    std::vector<long> six(29, 3);
    six[0] = 6;
    const struct {
        std::vector<long> values;
        // The third case holds a lone count of 6. LoadData stops after a count other than 7, so it
        // must not matter that no rows follow.
        std::vector<int> list0;
    } cases[] = {{zeros, {8, 5}}, {six, {}}, {{6}, {}}};
    for (const auto& c : cases) {
        Raw raw;
        raw.mValues = c.values;
        raw.SetNameHash(PersistantSpeechData::kName);
        After after;
        after.SetNameHash("after");
        Block b;
        Uq::Memcard::SavableBlock::Generate(b.Data(), Uq::Memcard::CareerSaveFile::kDataSize, {&raw, &after}, 1);
        PersistantSpeechData loaded{PersistantSpeechData::Unregistered{}};
        loaded.SetNameHash(PersistantSpeechData::kName);
        // The list entry and the flag below are set beforehand to tell the two outcomes apart:
        // both paths empty the list, but only a wrong count resets the flag.
        loaded.Saved(2).push_back(4);
        loaded.mPlayerTotalled = true;
        After back;
        back.SetNameHash("after");
        // The abort flag is static and would carry over from an earlier load, so each case starts
        // by clearing it.
        Uq::Memcard::IMemcardSavable::sAbortLoad = false;
        Uq::Memcard::SavableBlock::Load(b.Data(), Uq::Memcard::CareerSaveFile::kDataSize, {&loaded, &back}, 1);
        EXPECT_FALSE(Uq::Memcard::IMemcardSavable::sAbortLoad);
        EXPECT_EQ(std::vector<int>(loaded.Saved(0).begin(), loaded.Saved(0).end()), c.list0);
        EXPECT_TRUE(loaded.Saved(2).empty());
        // With a count of 7 the flag keeps its earlier value, since it is not part of the record.
        if (c.values[0] != 7) {
            EXPECT_FALSE(loaded.mPlayerTotalled) << "defaults";
        }
        EXPECT_EQ(back.mRead, 1234) << "the next record reads in step";
    }
}

TEST(PersistentSpeech, TheManagersRecordIsTheCareerFilesFirst) {
    // The records in the tests above are built as Unregistered and so stay out of this list. The
    // entry looked for comes from a record built with the default constructor.
    const auto& list = Uq::Memcard::MemcardCareer::GetSavables();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0]->GetNameHash(), bStringHash(PersistantSpeechData::kName));
}

} // namespace
