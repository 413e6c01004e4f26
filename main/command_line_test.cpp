// Command-line parsing: defaults, values and the errors a user can make.
#include "main/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Exercises the parser and the path helpers by calling them directly, without starting the game.
// The parsing tests hand over literal argument arrays and compare the fields or the error text,
// and the directory test works on a real tree under the build directory. Rejected arguments sit in
// a table whose messages are compared whole, so rewording an error in the parser means changing
// its row too. One test changes environment variables for the whole process, so the others must
// not count on a particular default save directory.
TEST(CommandLine, DefaultsAndValues) {
    const char* argv[] = {"kerbline", "--disc", "/d", "--save", "/s", "--frames", "600"};
    CommandLine cl;
    std::string err;
    // The count is written by hand and must match the array, program name included. The parser
    // goes by argc alone, and these arrays have no closing null pointer.
    ASSERT_TRUE(ParseCommandLine(7, argv, "/default", cl, err));
    EXPECT_EQ(cl.mDisc, "/d");
    EXPECT_EQ(cl.mSave, "/s");
    EXPECT_EQ(cl.mFrames, 600);

    const char* bare[] = {"kerbline"};
    // The same cl is passed again on purpose: mFrames was 600 and must be back at -1, which shows
    // that a parse starts from fresh defaults.
    ASSERT_TRUE(ParseCommandLine(1, bare, "/default", cl, err));
    EXPECT_EQ(cl.mDisc, "/default");
    EXPECT_EQ(cl.mFrames, -1);
    // Only checked for being non-empty, since the path itself depends on the environment the tests
    // run in.
    EXPECT_FALSE(cl.mSave.empty());
    EXPECT_TRUE(cl.mCapture.empty());
    EXPECT_TRUE(cl.mReplay.empty());
    EXPECT_TRUE(cl.mAudioOut.empty());
    EXPECT_FALSE(cl.mWallClock);
    EXPECT_FALSE(cl.mSkipFE);

    const char* logs[] = {"kerbline", "--capture", "run.jlg", "--replay", "/tmp/old.jlg", "--wall-clock", "--skip-fe",
                          "--audio-out", "a.wav"};
    ASSERT_TRUE(ParseCommandLine(9, logs, "/default", cl, err));
    EXPECT_EQ(cl.mAudioOut, "a.wav");
    EXPECT_EQ(cl.mCapture, "run.jlg");
    EXPECT_EQ(cl.mReplay, "/tmp/old.jlg");
    EXPECT_TRUE(cl.mWallClock);
    EXPECT_TRUE(cl.mSkipFE);

    // 0xffffffff is the largest seed that fits 32 bits, and the prefix shows that hexadecimal is
    // read. The two --set options must both survive, in the order given.
    const char* dev[] = {"kerbline", "--seed", "0xffffffff", "--set", "SkipFENumAICars=5", "--set", "SkipFE=1",
                         "--abort-on-stop"};
    ASSERT_TRUE(ParseCommandLine(8, dev, "/default", cl, err));
    EXPECT_TRUE(cl.mSeedGiven);
    EXPECT_EQ(cl.mSeed, 0xFFFFFFFFu);
    EXPECT_EQ(cl.mSets, (std::vector<std::string>{"SkipFENumAICars=5", "SkipFE=1"}));
    EXPECT_TRUE(cl.mAbortOnStop);

    const char* shots[] = {"kerbline", "--headless", "--screenshot-every", "10", "out/shots"};
    ASSERT_TRUE(ParseCommandLine(5, shots, "/default", cl, err));
    EXPECT_TRUE(cl.mHeadless);
    EXPECT_EQ(cl.mScreenshotEvery, 10);
    EXPECT_EQ(cl.mScreenshotDir, "out/shots");

    // Stretches to draw, each its first and last frame, a one-frame stretch too.
    const char* stretches[] = {"kerbline", "--headless", "--draw-frames", "2500-2600", "--draw-frames", "9-9"};
    CommandLine drawn;
    ASSERT_TRUE(ParseCommandLine(6, stretches, "/default", drawn, err));
    EXPECT_EQ(drawn.mDrawnFrames, (std::vector<std::pair<long, long>>{{2500, 2600}, {9, 9}}));

    const char* none[] = {"kerbline", "--no-display"};
    CommandLine quiet;
    ASSERT_TRUE(ParseCommandLine(2, none, "/default", quiet, err));
    EXPECT_TRUE(quiet.mNoDisplay);
}

TEST(CommandLine, InputLogsGoToTheSaveDirectoryUnlessAPathIsGiven) {
    EXPECT_EQ(InputLogPath("/s", "run.jlg"), "/s/run.jlg");
    // A leading "./" is enough to count as a path, which keeps the log in the current directory.
    EXPECT_EQ(InputLogPath("/s", "./run.jlg"), "./run.jlg");
    EXPECT_EQ(InputLogPath("/s", "/tmp/run.jlg"), "/tmp/run.jlg");
}

TEST(CommandLine, RejectsBadArguments) {
    struct Case {
        std::vector<const char*> argv;
        const char* error;
    } cases[] = {
        {{"kerbline", "--frames"}, "--frames needs a value"},
        {{"kerbline", "--frames", "x"}, "--frames: not a frame count: x"},
        {{"kerbline", "--frames", "-3"}, "--frames: not a frame count: -3"},
        {{"kerbline", "--bogus"}, "unknown argument: --bogus"},
        {{"kerbline", "--no-display", "--headless"}, "--no-display draws nothing: it cannot go with --headless or --screenshot-every"},
        {{"kerbline", "--disc"}, "--disc needs a value"},
        {{"kerbline", "--capture"}, "--capture needs a value"},
        {{"kerbline", "--replay", ""}, "--replay needs a file name"},
        {{"kerbline", "--pad-script"}, "--pad-script needs a value"},
        {{"kerbline", "--audio-out"}, "--audio-out needs a value"},
        {{"kerbline", "--audio-out", ""}, "--audio-out needs a file name"},
        {{"kerbline", "--screenshot-every", "10"}, "--screenshot-every needs a value"},
        {{"kerbline", "--screenshot-every", "0", "d"}, "--screenshot-every needs a frame count above 0 and a directory: 0 d"},
        {{"kerbline", "--screenshot-every", "5", ""}, "--screenshot-every needs a frame count above 0 and a directory: 5 "},
        {{"kerbline", "--capture", "a.jlg", "--replay", "a.jlg"}, "--capture and --replay name the same file: a.jlg"},
        {{"kerbline", "--seed", "0x100000000"}, "--seed: not a 32-bit seed: 0x100000000"},
        {{"kerbline", "--seed", "-1"}, "--seed: not a 32-bit seed: -1"},
        {{"kerbline", "--set"}, "--set needs a value"},
        {{"kerbline", "--draw-frames"}, "--draw-frames needs a value"},
        {{"kerbline", "--draw-frames", "300"}, "--draw-frames needs a stretch of frames FIRST-LAST from frame 1 on: 300"},
        {{"kerbline", "--draw-frames", "300-"}, "--draw-frames needs a stretch of frames FIRST-LAST from frame 1 on: 300-"},
        {{"kerbline", "--draw-frames", "0-10"}, "--draw-frames needs a stretch of frames FIRST-LAST from frame 1 on: 0-10"},
        {{"kerbline", "--draw-frames", "20-10"}, "--draw-frames needs a stretch of frames FIRST-LAST from frame 1 on: 20-10"},
        {{"kerbline", "--draw-frames", "1-2x"}, "--draw-frames needs a stretch of frames FIRST-LAST from frame 1 on: 1-2x"},
        {{"kerbline", "--no-display", "--draw-frames", "1-2"}, "--no-display draws nothing: it has no frames for --draw-frames to draw"},
    };
    // Each row gets a new err that starts empty, so a match proves that this very call wrote the
    // message. The vector supplies argc, so rows can differ in length.
    for (const Case& c : cases) {
        CommandLine cl;
        std::string err;
        EXPECT_FALSE(ParseCommandLine(static_cast<int>(c.argv.size()), c.argv.data(), "/d", cl, err));
        EXPECT_EQ(err, c.error);
    }
}

TEST(CommandLine, SaveDirectoryFollowsXdg) {
    // setenv changes the whole process and nothing is restored afterwards, so tests that run later
    // see these values.
    setenv("XDG_DATA_HOME", "/xdg", 1);
    EXPECT_EQ(DefaultSaveDirectory(), "/xdg/kerbline");
    // HOME is only consulted once XDG_DATA_HOME gives nothing, so that variable has to go before
    // the second half can be tested.
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/p", 1);
    EXPECT_EQ(DefaultSaveDirectory(), "/home/p/.local/share/kerbline");
}

// A first run: the save directory and its missing parents are made, owner-only;
// an existing one is left as it is; only a path that cannot be a directory fails.
TEST(CommandLine, MakeSaveDirectory) {
    namespace fs = std::filesystem;
    // KL_BIN_DIR has to come from the build as a string literal. The tree has a fixed name, so two
    // runs at once in the same build directory would disturb each other.
    fs::path root = fs::path(KL_BIN_DIR) / "save_directory_test";
    // A failed ASSERT leaves the test before the clean-up at its end, so remains of an earlier run
    // are cleared first.
    fs::remove_all(root);
    fs::create_directories(root / "existing");
    // The mode is set to 0777 outright, whatever the umask, so that any narrowing by
    // MakeSaveDirectory would show in the check further down.
    fs::permissions(root / "existing", fs::perms::all, fs::perm_options::replace);
    { std::ofstream(root / "file") << "x"; }

    std::string err;
    // None of the four levels below root exists yet, so one call has to make them all.
    fs::path fresh = root / "home" / ".local" / "share" / "kerbline";
    ASSERT_TRUE(MakeSaveDirectory(fresh.string(), err)) << err;
    for (const fs::path& level : {root / "home", root / "home" / ".local", fresh}) {
        ASSERT_TRUE(fs::is_directory(level)) << level;
        // The comparison is for equality, so a single permission bit for the group or for others
        // would fail it.
        EXPECT_EQ(fs::status(level).permissions(), fs::perms::owner_all) << level;
    }
    { std::ofstream(fresh / "first.jlg") << "log"; }
    EXPECT_TRUE(fs::exists(fresh / "first.jlg"));
    EXPECT_TRUE(MakeSaveDirectory(fresh.string(), err)) << err; // a second run
    // The trailing slash gives the path an empty last part, which must not turn an existing
    // directory into an error.
    EXPECT_TRUE(MakeSaveDirectory((root / "existing/").string(), err)) << err;
    EXPECT_EQ(fs::status(root / "existing").permissions(), fs::perms::all); // not the user's to narrow

    // The first row names a plain file as the directory itself; the second needs a directory
    // beneath that file, so it fails one level earlier, at the file. Both messages must still hold
    // the full path that was asked for.
    struct Case {
        fs::path dir;
        const char* fault;
    } cases[] = {
        {root / "file", "cannot make"},
        {root / "file" / "kerbline", "cannot make"},
        {"", "no directory given"},
    };
    for (const Case& c : cases) {
        // err is shared by all the rows, so it is emptied to keep an earlier message from
        // satisfying the search.
        err.clear();
        EXPECT_FALSE(MakeSaveDirectory(c.dir.string(), err)) << c.dir;
        EXPECT_NE(err.find(c.fault), std::string::npos) << err;
        // Searching for an empty string succeeds in any text, so the check would prove nothing for
        // the empty path.
        if (!c.dir.empty()) {
            EXPECT_NE(err.find(c.dir.string()), std::string::npos) << err;
        }
    }
    fs::remove_all(root);
}
