// The movie queue: queuing, playing, the played list and the saved block,
// with corrupt blocks placed at a buffer's end so an over-read trips the
// sanitizer.
#include "gameplay/objects/movie_queue.h"

#include "foundation/base/name_hash.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "messages/message_system.h"
#include "sim/events/event.h"
#include "sim/sim/sim_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// These tests drive a GMoviePlayer and watch it from two sides: the names it hands to the movie
// layer land in sPlayed, and the finished messages it queues are counted in sMoviesFinished. Both
// are file-level because the callbacks that fill them are plain functions with no object behind
// them. The fixture installs the callbacks and clears the records before a test body runs. A
// finished message is counted only once the event queue is flushed, so tests ask Finished()
// instead of reading the counter. The later tests work on saved bytes, first a round trip and then
// damaged blocks.
std::vector<std::string> sPlayed;
int sMoviesFinished = 0;
void OnFinished(const MNotifyMovieFinished&) { ++sMoviesFinished; }

class MovieQueueTest : public ::testing::Test {
protected:
    // The event system and the message system are started before the handler is created on them.
    // The two records are cleared here because they outlive the fixture object.
    void SetUp() override {
        SimTest::StartEvents();
        Verude::Init();
        sPlayed.clear();
        sMoviesFinished = 0;
        mHandler = Verude::Handler::Create<MNotifyMovieFinished>(&OnFinished, Verude::kPortGameplay, 0);
        Verude::Handler::SetIDFilter(mHandler, false);
        // The hook is a plain function pointer, so the lambda may capture nothing and writes to
        // the file-level list.
        gMovieCalls.mPlayRaceMovie = [](const char* name) { sPlayed.emplace_back(name); };
    }
    // The hook table is global, so it goes back to its empty default and the next test does not
    // inherit this one's callback.
    void TearDown() override {
        Verude::Handler::Destroy(mHandler);
        EventSys::ClearQueues(-1);
        gMovieCalls = GMovieCalls();
    }
    // The count is a running total for the test: a second call adds to what the first one
    // returned.
    int Finished() {
        EventSys::Flush(0);
        return sMoviesFinished;
    }

    // Google Test builds a new fixture for each test, so the queue and the played list start
    // empty.
    GMoviePlayer mPlayer;
    Verude::HHANDLER mHandler = nullptr;
};

TEST_F(MovieQueueTest, ANameQueuedTwiceKeepsOneSlotAndAnEleventhIsDropped) {
    mPlayer.Queue("intro");
    mPlayer.Queue("INTRO"); // the same movie whatever the case
    EXPECT_STREQ(mPlayer.GetSlot(0), "intro");
    EXPECT_STREQ(mPlayer.GetSlot(1), "");
    // "intro" holds slot 0, so movie_1 to movie_9 fill slots 1 to 9 and the queue is full.
    for (int i = 1; i < GMoviePlayer::kNumSlots; ++i) mPlayer.Queue(("movie_" + std::to_string(i)).c_str());
    EXPECT_STREQ(mPlayer.GetSlot(9), "movie_9");
    mPlayer.Queue("movie_10");
    EXPECT_FALSE(mPlayer.IsQueued("movie_10"));
    EXPECT_TRUE(mPlayer.IsQueued("MOVIE_5"));
}

TEST_F(MovieQueueTest, ScriptNamesPassOnlyAsPlainNamesOfAtMost31Characters) {
    // 31 characters and the NUL take exactly the 32 bytes of a slot.
    const std::string longest(31, 'a');
    const struct {
        const char* name;
        bool queued;
    } cases[] = {
        {"race_01_Intro", true}, {longest.c_str(), true}, {"", false}, {nullptr, false},
        {"../../etc/passwd", false}, {"movie.vp6", false}, {"a b", false}, {"C:\\x", false}, {"\xE9t\xE9", false},
    };
    for (const auto& c : cases) {
        // A new player per case keeps an accepted name from standing at the head when the next one
        // is checked.
        GMoviePlayer player;
        player.Queue(c.name);
        EXPECT_EQ(player.IsMoviesToPlay(), c.queued) << (c.name ? c.name : "(null)");
        // Play runs on a second, temporary player, so the outcome does not depend on what Queue
        // did with the name.
        GMoviePlayer().Play(c.name);
    }
    GMoviePlayer player;
    player.Queue(std::string(32, 'a').c_str());
    EXPECT_FALSE(player.IsMoviesToPlay()) << "32 characters do not fit a slot";
    // Only the plain names ever reach the movie layer; each refused one is over at once.
    EXPECT_EQ(sPlayed, (std::vector<std::string>{"race_01_Intro", longest}));
    // Seven of the nine cases are refused and each posts one message from Play. The refused Queue
    // calls add nothing, or the total would be higher.
    EXPECT_EQ(Finished(), 7);
}

TEST_F(MovieQueueTest, AnAlreadyPlayedMovieQueuesFinishedAndFiresNoMovie) {
    mPlayer.Play("intro");
    EXPECT_EQ(sPlayed, std::vector<std::string>{"intro"});
    // The played list holds hashes of the upper-cased name, so the key must be made with
    // bStringHashUpper.
    EXPECT_TRUE(mPlayer.HasPlayed(bStringHashUpper("INTRO")));
    // Starting a movie posts no finished message; only a refused or repeated play does so at once.
    EXPECT_EQ(Finished(), 0);

    mPlayer.Play("Intro");
    EXPECT_EQ(sPlayed.size(), 1u) << "no second movie event";
    EXPECT_EQ(Finished(), 1);
    mPlayer.Queue("intro");
    EXPECT_FALSE(mPlayer.IsMoviesToPlay()) << "a played movie is not queued again";
}

TEST_F(MovieQueueTest, PlayAllPlaysTheHeadOncePerCallAndRemembersIt) {
    mPlayer.Queue("first");
    mPlayer.Queue("second");
    mPlayer.PlayAll();
    EXPECT_EQ(sPlayed, std::vector<std::string>{"first"});
    EXPECT_STREQ(mPlayer.GetSlot(0), "second");
    EXPECT_TRUE(mPlayer.HasPlayed(bStringHashUpper("first")));
    mPlayer.PlayAll();
    // The third call finds an empty queue and must neither play nor post anything.
    mPlayer.PlayAll();
    EXPECT_EQ(sPlayed, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(Finished(), 0);

    char name[GMoviePlayer::kNameSize];
    mPlayer.Queue("third");
    EXPECT_TRUE(mPlayer.GetNameOfMovieToPlay(name));
    EXPECT_STREQ(name, "third");
    EXPECT_FALSE(mPlayer.GetNameOfMovieToPlay(name));
    EXPECT_STREQ(name, "");
    // Taking "third" by name counts as playing it, although no movie event was fired for it.
    EXPECT_EQ(mPlayer.GetPlayedCount(), 3);
}

// Three keys make 4 + 3 * 4 + 320 = 336 bytes, which is already a multiple of 16, so this block
// has no padding.
TEST_F(MovieQueueTest, ThreePlayedMoviesSaveAs336BytesAndComeBack) {
    mPlayer.Play("a");
    mPlayer.Play("b");
    mPlayer.Play("c");
    mPlayer.Queue("next_one");
    // The 0xEE fill makes a write past the block visible.
    std::vector<unsigned char> buffer(400, 0xEE);
    unsigned char* cursor = buffer.data();
    ASSERT_TRUE(mPlayer.Save(cursor, buffer.data() + buffer.size(), buffer.data()));
    EXPECT_EQ(cursor - buffer.data(), 336);
    EXPECT_EQ(buffer[3], 3) << "the count is big-endian";
    EXPECT_EQ(buffer[336], 0xEE) << "nothing past the block";

    GMoviePlayer loaded;
    loaded.Queue("stale");
    const unsigned char* in = buffer.data();
    DataFault fault;
    ASSERT_TRUE(loaded.Load(in, buffer.data() + buffer.size(), buffer.data(), &fault)) << fault.mText;
    EXPECT_EQ(in - buffer.data(), 336);
    EXPECT_EQ(loaded.GetPlayedCount(), 3);
    // "b" was played and "B" is looked up, so the keys survive the trip in their upper-cased form.
    EXPECT_TRUE(loaded.HasPlayed(bStringHashUpper("B")));
    EXPECT_STREQ(loaded.GetSlot(0), "next_one");
    EXPECT_FALSE(loaded.IsQueued("stale")) << "loading resets first";

    // One played movie: 4 + 4 + 320 = 328, padded to 336 from the record's start.
    GMoviePlayer one;
    one.Play("a");
    cursor = buffer.data();
    ASSERT_TRUE(one.Save(cursor, buffer.data() + buffer.size(), buffer.data()));
    EXPECT_EQ(cursor - buffer.data(), 336);
    cursor = buffer.data();
    // 330 bytes would hold the 328 of data but not the padded 336. The cursor must then stay where
    // it was.
    EXPECT_FALSE(one.Save(cursor, buffer.data() + 330, buffer.data())) << "no room for the padding";
    EXPECT_EQ(cursor, buffer.data());
}

// A saved block copied to the end of its own allocation.
struct TailBuffer {
    // An empty block still allocates one byte, but mSize stays 0, so Begin and End are equal and a
    // reader has nothing it may touch.
    explicit TailBuffer(const std::vector<unsigned char>& bytes)
        : mData(new unsigned char[bytes.size() ? bytes.size() : 1]), mSize(bytes.size()) {
        // The data pointer of an empty vector may be null, which memcpy must not be given.
        if (!bytes.empty()) std::memcpy(mData.get(), bytes.data(), bytes.size());
    }
    const unsigned char* Begin() const { return mData.get(); }
    const unsigned char* End() const { return mData.get() + mSize; }
    std::unique_ptr<unsigned char[]> mData;
    size_t mSize;
};

TEST_F(MovieQueueTest, LoadBoundsTheCountByTheBytesLeftAndTerminatesNames) {
    mPlayer.Play("a");
    mPlayer.Queue("b");
    std::vector<unsigned char> good(mPlayer.SavedSize() + 8);
    unsigned char* cursor = good.data();
    ASSERT_TRUE(mPlayer.Save(cursor, good.data() + good.size(), good.data()));
    // Trimmed to what Save wrote, so the block's end is also the end of the tail buffer's
    // allocation.
    good.resize(size_t(cursor - good.data()));

    // Replaces only the four count bytes, high byte first. With a count of 4 the block would need
    // 4 + 16 + 320 = 340 bytes but has 336, so it must be refused.
    const auto withCount = [&](u32 count) {
        std::vector<unsigned char> b = good;
        b[0] = u8(count >> 24), b[1] = u8(count >> 16), b[2] = u8(count >> 8), b[3] = u8(count);
        return b;
    };
    const struct {
        std::vector<unsigned char> bytes;
        const char* fault; // null: accepted
    } cases[] = {
        {{}, "count needs 4 bytes"},
        {{0, 0, 0}, "count needs 4 bytes"},
        {withCount(0xFFFFFFFFu), "exceed the remaining"},
        {withCount(0x40000000u), "exceed the remaining"}, // 4 * count wraps to 0 in 32 bits
        {withCount(4), "exceed the remaining"},
        {std::vector<unsigned char>(good.begin(), good.begin() + 4 + 4 + 319), "exceed the remaining"},
        {std::vector<unsigned char>(good.begin(), good.begin() + 4 + 4 + 320), nullptr}, // padding cut off
    };
    for (const auto& c : cases) {
        TailBuffer tail(c.bytes);
        GMoviePlayer loaded;
        // Something is queued first, so an empty queue after a refusal proves that Load did the
        // reset.
        loaded.Queue("kept_not");
        const unsigned char* in = tail.Begin();
        DataFault fault;
        const bool ok = loaded.Load(in, tail.End(), tail.Begin(), &fault);
        EXPECT_EQ(ok, c.fault == nullptr) << c.bytes.size();
        if (c.fault) {
            EXPECT_NE(std::strstr(fault.mText, c.fault), nullptr) << fault.mText;
            EXPECT_EQ(fault.mOffset, 0u);
            EXPECT_FALSE(loaded.IsMoviesToPlay()) << "a refused block leaves the player empty";
            EXPECT_EQ(loaded.GetPlayedCount(), 0);
        } else {
            // Without padding the block ends at byte 328, and the cursor must stop there, not at
            // the rounded 336.
            EXPECT_EQ(in, tail.End());
            EXPECT_STREQ(loaded.GetSlot(0), "b");
        }
    }

    // Every slot full to its last byte: each name is cut to 31 characters.
    std::vector<unsigned char> full = good;
    // The slots start at byte 8, after the 4-byte count and the one 4-byte key. Filling them
    // leaves no NUL in any name.
    std::memset(full.data() + 8, 'x', GMoviePlayer::kQueueBytes);
    TailBuffer tail(full);
    GMoviePlayer loaded;
    const unsigned char* in = tail.Begin();
    // A null fault is allowed when the caller does not want the reason.
    ASSERT_TRUE(loaded.Load(in, tail.End(), tail.Begin(), nullptr));
    for (int i = 0; i < GMoviePlayer::kNumSlots; ++i) EXPECT_EQ(std::strlen(loaded.GetSlot(i)), 31u) << i;
}

} // namespace
