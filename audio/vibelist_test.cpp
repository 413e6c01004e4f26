// The jukebox's choice of songs: rounds that play every listed song once and
// never the same song twice in a row, a hub's organisation leaving songs out
// until the hub is left, and playlists with nothing to play.
#include "audio/vibelist.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Runs the real jukebox over a playlist held in this vector, which the fixture plugs in through
// gVibelistCalls. A test changes the vector and calls InitializeVibelist again, since the masks
// are built only there. The jukebox's state is shared by the whole process, so the fixture
// rebuilds it around each test.
std::vector<VibelistSong> sPlaylist;

int ReadTestPlaylist(VibelistSong* out, int max) {
    int n = 0;
    for (const VibelistSong& s : sPlaylist)
        if (n < max) out[n++] = s;
    return n;
}

class Vibelist : public ::testing::Test {
protected:
    void SetUp() override {
        mSaved = gVibelistCalls;
        gVibelistCalls.mReadPlaylist = &ReadTestPlaylist;
        // Songs 3, 5, 8 and 12 listed (tracks 103, 105, ...); song 9 left out.
        sPlaylist = {{3, 103, 2}, {5, 105, 1}, {8, 108, 3}, {9, 109, 0}, {12, 112, 2}};
        // This keeps the song played last by an earlier test, so a test may start with three of
        // the four songs left.
        InitializeVibelist(true, 1);
    }
    void TearDown() override {
        gVibelistCalls = mSaved;
        sPlaylist.clear();
        InitializeVibelist(true, 0);
        VibelistSongStarted(); // nothing chosen: the last played stays
    }
    // Choosing and starting are paired here because only the start moves the last played song on.
    static u32 Next() {
        const u32 track = GenNextMusicTrackID();
        VibelistSongStarted();
        return track;
    }
    VibelistCalls mSaved;
};

TEST_F(Vibelist, NoSongRepeatsBeforeTheListRefillsAndARefillNeverStartsWithTheLastSong) {
    const std::set<u32> listed{103, 105, 108, 112};
    std::set<u32> sinceRefill, heard;
    u32 last = 0;
    for (int i = 0; i < 48; ++i) {
        // An empty mask means that the coming pick refills it. A refill leaves out the last song,
        // so later rounds have three picks, and two such rounds in a row cover all four songs.
        if (GetVibelistState().mRemaining == 0) sinceRefill.clear();
        const u32 track = Next();
        ASSERT_TRUE(listed.count(track)) << "pick " << i << ": " << track;
        EXPECT_NE(track, last) << "pick " << i;
        EXPECT_FALSE(sinceRefill.count(track)) << "pick " << i << ": " << track;
        sinceRefill.insert(track);
        heard.insert(track);
        last = track;
    }
    EXPECT_EQ(heard, listed);
}

TEST_F(Vibelist, RestartingThePlaylistLeavesOutTheSongJustPlayed) {
    const u32 first = Next();
    InitializeVibelist(true, 1);
    u32 last = 0;
    // Four songs less the one just played leave three, so three picks empty the mask.
    for (int i = 0; i < 3; ++i) {
        last = Next();
        EXPECT_NE(last, first) << "pick " << i;
    }
    ASSERT_EQ(GetVibelistState().mRemaining, 0u);
    // The mask stays empty without a reset, so the next pick has to go through the refill.
    InitializeVibelist(false, 1);
    EXPECT_NE(Next(), last);
}

TEST_F(Vibelist, AOneSongPlaylistPlaysItsSongAgain) {
    sPlaylist = {{7, 107, 2}};
    InitializeVibelist(true, 1);
    EXPECT_EQ(Next(), 107u);
    EXPECT_EQ(Next(), 107u);
}

TEST_F(Vibelist, ASongTheHubsOrganisationMayNotHearIsNotChosenThereAndReturnsOnLeaving) {
    // Track 108 plays for organisation 2 only.
    auto mayPlay = +[](u32 track, int organisation) { return track != 108 || organisation == 2; };
    FilterVibelistForHub(mayPlay, 4);
    EXPECT_TRUE(GetVibelistState().mHubFiltered);
    EXPECT_EQ(GetVibelistState().mNumSongs, 3);
    for (int i = 0; i < 12; ++i) EXPECT_NE(Next(), 108u) << i;
    LeaveVibelistHub();
    EXPECT_FALSE(GetVibelistState().mHubFiltered);
    EXPECT_EQ(GetVibelistState().mNumSongs, 4);
    std::set<u32> heard;
    // At most one hub song is still left at this point, and the refill after it holds song 8 among
    // three, so eight picks are enough to hear it.
    for (int i = 0; i < 8; ++i) heard.insert(Next());
    EXPECT_TRUE(heard.count(108)) << "back in the list once the hub is left";
}

TEST_F(Vibelist, NothingToPlayGivesNoTrack) {
    struct Case {
        const char* mWhat;
        std::vector<VibelistSong> mPlaylist;
    } const cases[] = {
        {"no playlist", {}},
        {"every song left out", {{1, 101, 0}, {2, 102, 4}}},
        {"a song number beyond the masks", {{64, 164, 2}, {-1, 199, 2}}},
    };
    for (const Case& c : cases) {
        sPlaylist = c.mPlaylist;
        InitializeVibelist(true, 1);
        // The list of all songs is empty too, so no refill happens and no draw is made.
        EXPECT_EQ(GenNextMusicTrackID(), 0u) << c.mWhat;
        EXPECT_TRUE(GetVibelistState().mNoSong) << c.mWhat;
        EXPECT_EQ(GetVibelistState().mChosen, VibelistState::kNone) << c.mWhat;
    }
}

} // namespace
