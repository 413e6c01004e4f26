// Stat requests and the local table: the completion chain, the ways a value
// combines, and the table through its saved record (bit for bit, a record of
// the wrong length refused, keys outside the table ignored).
#include "gameplay/objects/stat_values.h"

#include "foundation/base/name_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Impl = GStats::GStatsImpl;
using Savable = Impl::SavableStats;
// Gives the static table itself, not a copy. The tests seed entries through this pointer and then
// check what single updates, whole requests and loaded records left in them. The table is shared
// by the whole program, so the fixture below zeroes it around each test; where a test needs the
// earlier state, it copies the 44 values into a vector first.
float* SavedStats() { return Savable::mStats; }

// Appends one letter per callback, so comparing the vector checks both the order and the number of
// calls.
struct StatsRecorder : GStatsListener {
    std::vector<char> mCalls; // 's', 'g', 'a'
    void OnSetComplete(const Impl*) override { mCalls.push_back('s'); }
    void OnGetComplete(const Impl*) override { mCalls.push_back('g'); }
    void OnAllComplete(const Impl*) override { mCalls.push_back('a'); }
};

// The savable through a buffer as the profile file holds it.
struct Buffer {
    // Larger than the 1440 bytes a full record takes, and aligned because the bytes are accessed
    // as chunk structures.
    alignas(16) char mBytes[2048];
    Uq::Memcard::MemcardChunk* Chunk() { return reinterpret_cast<Uq::Memcard::MemcardChunk*>(mBytes); }
};

class StatValues : public ::testing::Test {
protected:
    void SetUp() override { Impl::mSavableStats.DefaultData(0); }
    // Cleared afterwards too, since the table outlives the test.
    void TearDown() override { Impl::mSavableStats.DefaultData(0); }
};

TEST_F(StatValues, ARequestWithNothingToDoEndsInOneOnAllComplete) {
    StatsRecorder listener;
    {
        // The capacities only reserve room; both lists stay empty, so Execute marks each half done
        // without its callback.
        GStats stats(&listener, 4, 4);
        ASSERT_NE(stats.GetImpl(), nullptr);
        stats.SetStat(3, 2.0f); // straight into the table: nothing left to set
        // The count goes from 1 to 2 for the run, and CheckComplete drops it to 1 again after
        // OnAllComplete.
        stats.Execute();
        EXPECT_EQ(listener.mCalls, std::vector<char>{'a'});
        EXPECT_EQ(stats.GetImpl()->GetRefCount(), 1u) << "the request's own reference went with it";
        // CheckComplete cleared both done flags, so the same request can run again and reports
        // exactly once more.
        stats.Execute();
        EXPECT_EQ(listener.mCalls, (std::vector<char>{'a', 'a'}));
    }
    // The value outlives the handle, because it was written to the static table and not to the
    // request.
    EXPECT_EQ(SavedStats()[3], 2.0f);
    GStats quiet(nullptr, 0, 0); // the shared listener does nothing
    quiet.Execute();
}

TEST_F(StatValues, OpsCombineWithTheStoredValue) {
    // The Max and Min rows include values that must not replace the stored one. Min of -0.0 and
    // 0.0 is a tie, as neither is smaller, so the stored -0.0 stays. Operation 7 matches no case
    // and changes nothing.
    struct Case {
        float mStored;
        Impl::StatOp mOp;
        float mValue;
        float mExpected;
    } cases[] = {
        {5.0f, Impl::Set, 1.0f, 1.0f},  {5.0f, Impl::Max, 4.0f, 5.0f}, {5.0f, Impl::Max, 6.0f, 6.0f},
        {5.0f, Impl::Max, 5.0f, 5.0f},  {5.0f, Impl::Min, 6.0f, 5.0f}, {5.0f, Impl::Min, 4.0f, 4.0f},
        {-0.0f, Impl::Min, 0.0f, -0.0f}, {5.0f, Impl::Add, 2.5f, 7.5f}, {5.0f, Impl::StatOp(7), 9.0f, 5.0f},
    };
    for (const Case& c : cases) {
        SavedStats()[29] = c.mStored;
        Impl::UpdateStatValue(StatVars::LocalVariableKeys(29), c.mValue, c.mOp);
        EXPECT_EQ(SavedStats()[29], c.mExpected) << int(c.mOp) << " " << c.mValue;
        // -0.0 and 0.0 compare equal, so the line above cannot tell them apart; the sign bit can.
        EXPECT_EQ(std::signbit(SavedStats()[29]), std::signbit(c.mExpected)) << "ties keep the stored value";
    }
    // Keys outside the table change nothing (and write nothing past it).
    const std::vector<float> before(SavedStats(), SavedStats() + 44);
    GStats stats(nullptr, 0, 0);
    // 44 is the first key past the table. SetStat drops -1 in UpdateStat, before the table's own
    // range check; the direct call makes that check face it as well.
    for (int key : {-1, 44, 45, 1000}) {
        stats.SetStat(key, 9.0f);
        Impl::UpdateStatValue(StatVars::LocalVariableKeys(key), 9.0f, Impl::Add);
    }
    EXPECT_EQ(std::vector<float>(SavedStats(), SavedStats() + 44), before);
}

TEST_F(StatValues, TheTableRoundTripsBitForBitAndAddKeepsTheSum) {
    const auto& profile = Uq::Memcard::MemcardProfile::GetSavables();
    // The savable has to be in the profile's list without any call from the test: constructing the
    // static object is enough.
    EXPECT_NE(std::find(profile.begin(), profile.end(), &Impl::mSavableStats), profile.end());
    EXPECT_EQ(Impl::mSavableStats.GetNameHash(), bStringHash("GStatsImpl::SavableStats"));

    // Magnitudes run from about 2^-23 to beyond 2^28, negative at odd keys, so rounding or a lost
    // sign in the record would show.
    for (int i = 0; i < 44; ++i) SavedStats()[i] = std::ldexp(float(i) + 0.1f, i - 20) * (i % 2 ? -1.0f : 1.0f);
    // NaN is unequal to itself and -0.0 equals 0.0, which is why the comparison after loading
    // works on bytes.
    SavedStats()[5] = std::nanf("");
    SavedStats()[6] = -0.0f;
    Impl::UpdateStatValue(StatVars::LocalVariableKeys(29), 3.0f, Impl::Add);
    std::vector<float> saved(SavedStats(), SavedStats() + 44);
    Buffer b;
    char* end = Impl::mSavableStats.SaveToBuffer(b.Chunk(), b.mBytes + sizeof b.mBytes, 0);
    // The record's head, an int chunk of 16 bytes and 44 float chunks of 32.
    EXPECT_EQ(end - b.mBytes, 16 + 16 + 44 * 32);

    // Zeroes the table and then changes key 29, so the saved values can only come back through the
    // load.
    Impl::mSavableStats.DefaultData(0);
    Impl::UpdateStatValue(StatVars::LocalVariableKeys(29), 100.0f, Impl::Set);
    // LoadData keeps an abort flag that was already set, so it must be clear for the check after
    // the load to speak of this load alone.
    Uq::Memcard::IMemcardSavable::sAbortLoad = false;
    Impl::mSavableStats.LoadFromBuffer(b.Chunk(), b.mBytes + sizeof b.mBytes, 0);
    EXPECT_FALSE(Uq::Memcard::IMemcardSavable::sAbortLoad);
    EXPECT_EQ(std::memcmp(SavedStats(), saved.data(), sizeof(float) * 44), 0) << "bit for bit";

    // The sum goes on from the loaded value.
    Impl::UpdateStatValue(StatVars::LocalVariableKeys(29), 2.0f, Impl::Add);
    EXPECT_EQ(SavedStats()[29], saved[29] + 2.0f);
}

TEST_F(StatValues, ARecordOfTheWrongLengthLeavesTheTable) {
    // Writes the announced count and the number of values independently, so a record can
    // contradict itself.
    struct Writer : Uq::Memcard::IMemcardSavable {
        int mCount = 0;
        int mValues = 0;
        void SaveData(int) override {
            WriteIntToChunk(mCount, 0);
            for (int i = 0; i < mValues; ++i) WriteFloatToChunk(1.0f, 0);
        }
        bool LoadData(int) override { return false; }
        void DefaultData(int) override {}
    };
    // 43 and 45 are refused by the count alone. 44 with 43 values passes that check and fails when
    // no chunk follows the 43rd value; 44 with none fails straight after the count.
    struct Case {
        int mCount, mValues;
    } cases[] = {{43, 43}, {45, 45}, {44, 43}, {44, 0}};
    for (const Case& c : cases) {
        for (int i = 0; i < 44; ++i) SavedStats()[i] = float(i);
        Writer w;
        w.mCount = c.mCount;
        w.mValues = c.mValues;
        Buffer b;
        std::memset(b.mBytes, 0, sizeof b.mBytes);
        char* end = w.SaveToBuffer(b.Chunk(), b.mBytes + sizeof b.mBytes, 0);
        Uq::Memcard::IMemcardSavable::sAbortLoad = false;
        // The load is bounded by the end of what was written, not by the end of the buffer, so a
        // short record really ends there.
        Impl::mSavableStats.LoadFromBuffer(b.Chunk(), end, 0);
        EXPECT_TRUE(Uq::Memcard::IMemcardSavable::sAbortLoad) << c.mCount << "/" << c.mValues;
        // LoadData reads into a local array first, so even the 43 readable values of the cut
        // record must not reach the table.
        for (int i = 0; i < 44; ++i) ASSERT_EQ(SavedStats()[i], float(i)) << c.mCount << "/" << c.mValues << " key " << i;
    }
    // The flag is static and the last case left it set; later loads would inherit it.
    Uq::Memcard::IMemcardSavable::sAbortLoad = false;
}

} // namespace
