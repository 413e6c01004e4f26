// The NAND stand-in: console names only, safe writes that stay invisible
// until their commit (on the host across a process that ends mid-write too),
// the modelled space, and the test store's planted failures.
#include "platform/host_disc.h"
#include "platform/host_files.h"
#include "platform/nand/card.h"
#include "platform/nand/nand.h"
#include "platform/nand/nand_memory.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Asks twice, as NANDReadDir requires: a null list yields the count, then a buffer of that many
// entries receives the names.
std::vector<std::string> Listed() {
    u32 n = 0;
    EXPECT_EQ(NANDReadDir(nullptr, nullptr, &n), kNandOk);
    // An entry takes at most 13 bytes, 12 of name and its zero. The extra byte keeps data() from
    // being null for an empty directory, which would turn the second call into another count
    // query.
    std::vector<char> names(n * 13 + 1, 0);
    EXPECT_EQ(NANDReadDir(nullptr, names.data(), &n), kNandOk);
    std::vector<std::string> out;
    // Names are packed at their own length, so the step is the last name's length plus its zero:
    // after "C01" the next starts 4 bytes on.
    for (const char* p = names.data(); out.size() < n; p += out.back().size() + 1) out.push_back(p);
    return out;
}

// Writes content into name through a safe write; commit: the safe close.
s32 SafeWrite(const char* name, const std::vector<u8>& content, bool commit) {
    static u8 copy[4096];
    NANDFileInfo f;
    if (const s32 r = NANDSafeOpen(name, &f, kNandReadWrite, copy, sizeof copy); r != kNandOk) return r;
    // A short count is turned into kNandIoError, which is how a write that runs out of space shows
    // up in the tests below.
    if (NANDWrite(&f, content.data(), u32(content.size())) != s32(content.size())) return kNandIoError;
    return commit ? NANDSafeClose(&f) : NANDClose(&f);
}

// Seed 1 gives 1, 8, 15 and so on, modulo 256. Two different seeds differ at every position, so a
// single byte of the wrong content is noticed. The pattern repeats every 256 bytes, so each 16 KB
// block begins again with the seed.
std::vector<u8> Bytes(u32 n, u8 seed) {
    std::vector<u8> v(n);
    for (u32 i = 0; i < n; ++i) v[i] = u8(seed + i * 7);
    return v;
}

class NandMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The store has to be installed before NANDInit, which otherwise would ready the host's
        // save directory.
        NANDUseStore(&mStore);
        ASSERT_EQ(NANDInit(), kNandOk);
    }
    // Goes back to the host store before mStore is destroyed, so that the NAND calls keep no
    // pointer to a dead object.
    void TearDown() override { NANDUseStore(nullptr); }
    NandMemory mStore;
};

// The two player names mark the length limit, 12 characters accepted and 13 refused. "x~" matters
// to the host store, whose temporary files end in that character: a console name must never
// collide with one.
TEST_F(NandMemoryTest, OnlyShortPlainNamesAreFiles) {
    const struct {
        const char* mName;
        bool mOk;
    } cases[] = {{"C01", true},         {"banner.bin", true}, {"PPlayer_1234", true}, {"PPlayer_12345", false},
                 {"a/b", false},        {"..", false},        {".", false},           {"a..b", false},
                 {"../x", false},       {"a\\b", false},      {"", false},            {"two words", false},
                 {"C:01", false},       {"x~", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(NANDIsValidName(c.mName), c.mOk) << c.mName;
        EXPECT_EQ(NANDCreate(c.mName, 0x30, 0), c.mOk ? kNandOk : kNandInvalid) << c.mName;
    }
    // The loop's first case created C01, so a second create must report the file instead of
    // emptying it.
    EXPECT_EQ(NANDCreate("C01", 0x30, 0), kNandExists);
}

// Needs no store and so no fixture. Either output pointer may be null, as the last call checks.
TEST(CardSlots, TheProbeAlwaysFindsTheDeviceReady) {
    s32 mem = -1, sector = -1;
    for (s32 channel : {0, 1, 2}) EXPECT_EQ(CARDProbeEx(channel, &mem, &sector), kCardResultReady);
    EXPECT_EQ(sector, 16384);
    EXPECT_EQ(CARDProbeEx(0, nullptr, nullptr), kCardResultReady);
}

// 0x3C is read and write for owner and group (0x10 + 0x20 + 0x04 + 0x08). NandStore has no place
// for permissions or attributes, so the layer above it must remember them.
TEST_F(NandMemoryTest, ACreatedFileKeepsItsPermissionAndAttribute) {
    ASSERT_EQ(NANDCreate("P1", 0x3C, 2), kNandOk);
    NANDStatus s;
    ASSERT_EQ(NANDGetStatus("P1", &s), kNandOk);
    EXPECT_EQ(s.mPermission, 0x3C);
    EXPECT_EQ(s.mAttribute, 2);
    EXPECT_EQ(NANDGetStatus("P2", &s), kNandNoExists);
}

TEST_F(NandMemoryTest, AWriterStoppedAfterItsFirstSectorLeavesTheOldFile) {
    const std::vector<u8> old = Bytes(3 * kNandBlockSize, 1);
    // Put straight into the committed map, so that no write before the one under test adds to the
    // store's sector count.
    mStore.mFiles["C01"] = old;
    mStore.mStopAfterSectors = 1;
    NANDFileInfo f;
    u8 copy[4096];
    // The open copies the old three blocks into the temporary file. That must not use up the limit
    // of one: WriteAt counts only writes of exactly 16384 bytes, and the copy area holds 4096.
    ASSERT_EQ(NANDSafeOpen("C01", &f, kNandReadWrite, copy, sizeof copy), kNandOk);
    const std::vector<u8> fresh = Bytes(kNandBlockSize, 9);
    ASSERT_EQ(NANDWrite(&f, fresh.data(), kNandBlockSize), s32(kNandBlockSize));
    // The first write set mStopped as it finished, so from here Fault answers kNandFatal, and the
    // close below cannot commit.
    EXPECT_EQ(NANDWrite(&f, fresh.data(), kNandBlockSize), kNandFatal);
    EXPECT_EQ(NANDSafeClose(&f), kNandFatal);
    // Plays the new process: the temporary and the open descriptor are dropped, while mFiles
    // stays.
    mStore.Restart();
    ASSERT_EQ(NANDInit(), kNandOk);
    EXPECT_EQ(mStore.mFiles.at("C01"), old);
    EXPECT_EQ(mStore.OpenTemporaries(), 0u);
    EXPECT_EQ(Listed(), std::vector<std::string>{"C01"});
}

// The stop switch counts the 16 KB blocks each write reaches into, across
// files and writes, whatever the write's size or where in its block it starts.
TEST_F(NandMemoryTest, SectorsWrittenAreTheBlocksEachWriteReaches) {
    // The expected count is the last block reached minus the first, plus one. For 16384 bytes at
    // 100 the last byte is 16483, in block 1, and the first is in block 0, so two blocks.
    const struct {
        u32 mAt, mSize, mSectors;
    } cases[] = {
        {0, kNandBlockSize, 1},          // one whole sector, as the driver writes them
        {0, 1, 1},                       // a byte of a block
        {100, kNandBlockSize, 2},        // across a block's end
        {kNandBlockSize - 1, 2, 2},      // two bytes either side of it
        {0, 3 * kNandBlockSize + 1, 4},  // three blocks and a byte in one write
        {kNandBlockSize, 0, 0},          // nothing written
    };
    ASSERT_EQ(NANDCreate("C01", 0x30, 0), kNandOk);
    const std::vector<u8> data = Bytes(4 * kNandBlockSize, 3);
    static u8 copy[4096];
    for (const auto& c : cases) {
        NANDFileInfo f;
        ASSERT_EQ(NANDSafeOpen("C01", &f, kNandReadWrite, copy, sizeof copy), kNandOk);
        // Zeros written up to mAt bring the position there, since the file starts out empty.
        std::vector<u8> head(c.mAt, 0);
        if (c.mAt) {
            ASSERT_EQ(NANDWrite(&f, head.data(), c.mAt), s32(c.mAt));
        }
        // Taken after the head write, which counts too. The counter runs for the whole process, so
        // only the difference means anything.
        const u32 before = NANDSectorsWritten();
        ASSERT_EQ(NANDWrite(&f, data.data(), c.mSize), s32(c.mSize));
        EXPECT_EQ(NANDSectorsWritten() - before, c.mSectors) << c.mSize << " bytes at " << c.mAt;
        // Closing without a commit leaves C01 empty, so the next case starts from the same state.
        ASSERT_EQ(NANDClose(&f), kNandOk);
    }
}

TEST_F(NandMemoryTest, PlantedResultsAndCutWritesReachTheCaller) {
    ASSERT_EQ(NANDCreate("C01", 0x30, 0), kNandOk);
    for (s32 r : {kNandIoError, kNandEccCrash, kNandInvalid, kNandNoExists, kNandAuthentication}) {
        // A planted result serves one call of its kind, hence one for each round. C01 does exist,
        // so kNandNoExists can come only from the plant.
        mStore.Plant(NandCall::kSafeOpen, r);
        NANDFileInfo f;
        u8 copy[4096];
        EXPECT_EQ(NANDSafeOpen("C01", &f, kNandRead, copy, sizeof copy), r);
    }
    NANDFileInfo f;
    u8 copy[4096];
    ASSERT_EQ(NANDSafeOpen("C01", &f, kNandReadWrite, copy, sizeof copy), kNandOk);
    mStore.mNextWriteLimit = 100;
    const std::vector<u8> data = Bytes(kNandBlockSize, 3);
    // A cut write is no failure: the caller gets the number of bytes let through and must compare
    // it with what it asked for.
    EXPECT_EQ(NANDWrite(&f, data.data(), kNandBlockSize), 100);
    mStore.Plant(NandCall::kWrite, kNandIoError);
    EXPECT_EQ(NANDWrite(&f, data.data(), kNandBlockSize), kNandIoError);
    // The failed write leaves the descriptor open, and the close still succeeds. The 100 bytes
    // that got through go with the temporary file.
    EXPECT_EQ(NANDClose(&f), kNandOk);
    EXPECT_TRUE(mStore.mFiles.at("C01").empty()) << "a close without commit keeps the old content";
}

TEST_F(NandMemoryTest, TheAreaCountsBlocksAndFilesAndRunsOut) {
    // The title gets 4 blocks and 2 file entries; the console's 100 of each are ample, so only the
    // title's limits count at first.
    mStore.mArea = NandArea{4, 2, 100, 100};
    u32 blocks = 0, inodes = 0;
    ASSERT_EQ(NANDGetAvailableArea(&blocks, &inodes), kNandOk);
    EXPECT_EQ(blocks, 4u);
    EXPECT_EQ(inodes, 2u);
    ASSERT_EQ(NANDCreate("A", 0x30, 0), kNandOk);
    // Two blocks and one byte take three blocks, which leaves 4 - 3 = 1 block and 2 - 1 = 1 entry.
    ASSERT_EQ(SafeWrite("A", Bytes(2 * kNandBlockSize + 1, 0), true), kNandOk);
    ASSERT_EQ(NANDGetAvailableArea(&blocks, &inodes), kNandOk);
    EXPECT_EQ(blocks, 1u);
    EXPECT_EQ(inodes, 1u);
    // An empty file takes an entry but no block, so B uses the last entry while one block stays
    // free.
    ASSERT_EQ(NANDCreate("B", 0x30, 0), kNandOk);
    EXPECT_EQ(NANDCreate("C", 0x30, 0), kNandMaxFiles);
    EXPECT_EQ(SafeWrite("B", Bytes(2 * kNandBlockSize, 0), true), kNandIoError) << "the second block does not fit";
    u32 answer = 0;
    ASSERT_EQ(NANDCheck(1, 0, &answer), kNandOk);
    EXPECT_EQ(answer, 0u);
    ASSERT_EQ(NANDCheck(2, 1, &answer), kNandOk);
    // Two blocks are asked with one free, and one entry with none: 0x1 and 0x2 together.
    EXPECT_EQ(answer, 0x3u);
    // Now the console is the tight side. A's three blocks and the two files use up its 3 and 2, so
    // one more of each sets 0x4 and 0x8.
    mStore.mArea = NandArea{100, 100, 3, 2};
    ASSERT_EQ(NANDCheck(1, 1, &answer), kNandOk);
    EXPECT_EQ(answer, 0xCu);
    // Asking for nothing would compute 0, so this 5 can come only from the store's override.
    mStore.mCheckAnswer = 0x5;
    ASSERT_EQ(NANDCheck(0, 0, &answer), kNandOk);
    EXPECT_EQ(answer, 0x5u);
}

// The host store in a save directory of the test's own.
class NandHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs going on at the same time apart; whatever an earlier run
        // left under the same id is removed first.
        mDir = fs::temp_directory_path() / ("kl_nand_" + std::to_string(getpid()));
        fs::remove_all(mDir);
        fs::create_directories(mDir);
        char err[512];
        // A save directory never lies inside the disc: whatever disc an
        // earlier test left (the whole file system, say), this one's is the tree.
        mDisc = PlatformDiscGetRoot();
        ASSERT_TRUE(PlatformDiscSetRoot(KL_TEST_SOURCE_ROOT, err, sizeof err)) << err;
        ASSERT_TRUE(PlatformHostFilesSetRoot(mDir.c_str(), err, sizeof err)) << err;
        // Null selects the host store. Its root must be set by now, because NANDInit creates the
        // "nand" folder there and fails without a save directory.
        NANDUseStore(nullptr);
        ASSERT_EQ(NANDInit(), kNandOk);
    }
    void TearDown() override {
        fs::remove_all(mDir);
        // The earlier disc back, when it is still there.
        char err[512];
        if (!mDisc.empty() && fs::is_directory(mDisc)) PlatformDiscSetRoot(mDisc.c_str(), err, sizeof err);
    }
    // Reads the file past the NAND calls, to see what is really on disk. A missing file gives an
    // empty vector just like an empty one, so tests of existence use fs::exists.
    std::vector<u8> Host(const char* name) {
        std::ifstream in(mDir / "nand" / name, std::ios::binary);
        return std::vector<u8>(std::istreambuf_iterator<char>(in), {});
    }
    fs::path mDir;
    std::string mDisc; // the disc root before the test
};

TEST_F(NandHostTest, ASafeWriteIsInvisibleUntilItsCommit) {
    const std::vector<u8> old = Bytes(2 * kNandBlockSize, 1), fresh = Bytes(3 * kNandBlockSize, 5);
    ASSERT_EQ(NANDCreate("C01", 0x30, 0), kNandOk);
    ASSERT_EQ(SafeWrite("C01", old, true), kNandOk);
    ASSERT_EQ(Host("C01"), old);

    NANDFileInfo f;
    u8 copy[4096];
    ASSERT_EQ(NANDSafeOpen("C01", &f, kNandReadWrite, copy, sizeof copy), kNandOk);
    ASSERT_EQ(NANDSeek(&f, 0, kNandSeekSet), 0);
    // Grows the file from two blocks to three, so the check after the commit would also catch a
    // wrong length.
    ASSERT_EQ(NANDWrite(&f, fresh.data(), u32(fresh.size())), s32(fresh.size()));
    EXPECT_EQ(Host("C01"), old) << "until the close the old file stays byte for byte";
    EXPECT_EQ(Listed(), std::vector<std::string>{"C01"});
    ASSERT_EQ(NANDSafeClose(&f), kNandOk);
    EXPECT_EQ(Host("C01"), fresh);

    EXPECT_EQ(SafeWrite("C01", old, false), kNandOk);
    EXPECT_EQ(Host("C01"), fresh) << "a close without commit discards the write";
    EXPECT_EQ(Listed(), std::vector<std::string>{"C01"});
    // Nothing but the title's folder is written in the save directory.
    std::vector<std::string> top;
    for (const auto& e : fs::directory_iterator(mDir)) top.push_back(e.path().filename().string());
    EXPECT_EQ(top, std::vector<std::string>{"nand"});
    // Listed leaves out names ending in "~", so the folder itself is looked at for a temporary
    // file left behind.
    EXPECT_EQ(fs::directory_iterator(mDir / "nand")->path().filename(), "C01");
}

TEST_F(NandHostTest, AWriterWhoseProcessEndsLeavesTheOldFileAndTheNextStartClearsItsLeftover) {
    const std::vector<u8> old = Bytes(kNandBlockSize, 2);
    ASSERT_EQ(NANDCreate("C01", 0x30, 0), kNandOk);
    ASSERT_EQ(SafeWrite("C01", old, true), kNandOk);
    // The child inherits the chosen store and the save root, so it writes in the same folder with
    // no setup of its own.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        NANDFileInfo f;
        static u8 copy[4096];
        const std::vector<u8> fresh = Bytes(kNandBlockSize, 7);
        if (NANDSafeOpen("C01", &f, kNandReadWrite, copy, sizeof copy) == kNandOk) NANDWrite(&f, fresh.data(), kNandBlockSize);
        // _exit also skips TearDown, which would delete the directory the parent has yet to check.
        _exit(0); // ends with the write open
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(Host("C01"), old);
    // Proves that the child got as far as its safe open; without this, the unchanged old file
    // would show nothing.
    EXPECT_TRUE(fs::exists(mDir / "nand" / "C01~"));
    EXPECT_EQ(Listed(), std::vector<std::string>{"C01"}) << "the unfinished write is never listed";
    ASSERT_EQ(NANDInit(), kNandOk);
    EXPECT_FALSE(fs::exists(mDir / "nand" / "C01~"));
    // Logs beside the title's folder are no saves.
    std::ofstream(mDir / "kerbline.log") << "log";
    EXPECT_EQ(Listed(), std::vector<std::string>{"C01"});
}

// With the stop switch on, the writer stops itself inside its N-th sector's
// write, after telling it on stderr; killed there, the old file is whole and
// the next start clears the unfinished write.
TEST_F(NandHostTest, TheStopSwitchHaltsTheWriterAtItsNthSectorForAKill) {
    const std::vector<u8> old = Bytes(3 * kNandBlockSize, 2), fresh = Bytes(3 * kNandBlockSize, 9);
    ASSERT_EQ(NANDCreate("C01", 0x30, 0), kNandOk);
    ASSERT_EQ(SafeWrite("C01", old, true), kNandOk);
    // Carries the child's stderr to the parent, which checks the stop message.
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    // Empties the stdio buffers before the fork, so that the child holds no second copy of pending
    // output.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(pipe_ends[1], 2);
        close(pipe_ends[0]);
        // The fork copied a counter that already includes the parent's writes, so the target is
        // relative: two sectors from now. The copy made by the safe open must not count, or the
        // stop would come before the second new block.
        gNandStopAfterSector = int(NANDSectorsWritten()) + 2;
        NANDFileInfo f;
        static u8 copy[4096];
        if (NANDSafeOpen("C01", &f, kNandReadWrite, copy, sizeof copy) != kNandOk) _exit(2);
        for (u32 at = 0; at < fresh.size(); at += kNandBlockSize) NANDWrite(&f, fresh.data() + at, kNandBlockSize);
        NANDSafeClose(&f);
        _exit(0);
    }
    // With the parent's write end closed, the read below returns 0 if the child ended without a
    // message, instead of waiting forever.
    close(pipe_ends[1]);
    int status = 0;
    // WUNTRACED makes waitpid return for a stopped child too; without it the parent would wait for
    // an end that never comes.
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the writer ended with " << status;
    char said[256] = {};
    const ssize_t n = read(pipe_ends[0], said, sizeof said - 1);
    EXPECT_GT(n, 0);
    EXPECT_NE(std::string(said).find("nand: sector"), std::string::npos) << said;
    EXPECT_NE(std::string(said).find("(C01)"), std::string::npos) << said;
    EXPECT_EQ(Host("C01"), old) << "stopped, the old file stays";
    // The temporary file began as a copy of the old one, so after two sectors bytes 0 to 32767 are
    // new and the third block is still old.
    std::vector<u8> partial(fresh.begin(), fresh.begin() + 2 * kNandBlockSize);
    partial.insert(partial.end(), old.begin() + 2 * kNandBlockSize, old.end());
    EXPECT_EQ(Host("C01~"), partial) << "the write stopped after its second sector";
    // SIGKILL ends even a stopped process, with no chance to commit. The wait after it makes sure
    // the writer is gone before NANDInit clears its file.
    kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    close(pipe_ends[0]);
    ASSERT_EQ(NANDInit(), kNandOk);
    EXPECT_FALSE(fs::exists(mDir / "nand" / "C01~"));
    EXPECT_EQ(Host("C01"), old);
    // The switch was set after the fork, in the child's own memory; set in the parent, it could
    // stop the test run itself.
    EXPECT_EQ(gNandStopAfterSector, 0) << "the parent's switch was never on";
}

TEST_F(NandHostTest, ATitleFolderThatIsALinkIsNoStore) {
    const fs::path elsewhere = mDir.string() + "_elsewhere";
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / "C01") << "not ours";
    fs::remove_all(mDir / "nand");
    // Ready looks with lstat, which sees the link and not the directory behind it, so the store
    // refuses a folder that would otherwise work.
    fs::create_directory_symlink(elsewhere, mDir / "nand");
    EXPECT_EQ(NANDInit(), kNandFatal);
    // With the store not ready no file is found, so the delete never reaches the C01 behind the
    // link.
    EXPECT_EQ(NANDDelete("C01"), kNandNoExists);
    EXPECT_TRUE(Listed().empty());
    EXPECT_TRUE(fs::exists(elsewhere / "C01"));
    // This directory lies beside mDir, not in it, so TearDown would not remove it.
    fs::remove_all(elsewhere);
}

} // namespace
