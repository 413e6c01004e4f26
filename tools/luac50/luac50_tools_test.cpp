// The luac50 and luarun50 programs end to end: files in, chunk and output
// out, exit statuses and messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/luac50/luac50.h"

namespace {

namespace fs = std::filesystem;

// What one Run leaves behind: the program's own exit status, not the shell's, and all it wrote to
// each stream.
struct Outcome {
    int mStatus = -1;
    std::string mOut;
    std::string mErr;
};

// Each test works in a folder of its own, named after the test, so tests running at the same time
// don't overwrite each other's scripts and captures. KL_BIN_DIR serves twice: it holds the
// programs that Run starts and the folders themselves. It has to be an absolute path, because the
// command changes directory before the shell opens the redirected files.
class Luac50Tools : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        mDir = fs::path(KL_BIN_DIR) / "luac50_tools_test.tmp" / info->name();
        // Clears what a run that stopped before TearDown may have left; a missing folder is no
        // error here.
        fs::remove_all(mDir);
        fs::create_directories(mDir);
    }
    void TearDown() override { fs::remove_all(mDir); }

    std::string Path(const std::string& name) const { return (mDir / name).string(); }

    void Write(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a program is started on it.
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    // A file that can't be opened reads as an empty string, with no failure reported here.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Runs a program of the build in the test's folder (file names stay short:
    // the VM shortens long chunk names in its messages), output and status
    // captured in files.
    Outcome Run(const std::string& program, const std::string& args) const {
        // The exit status takes the way through a file because std::system reports the shell's
        // status in a platform's own encoding. As echo comes last, the shell itself ends with 0
        // even when the program fails, and the check below catches only a shell that could not do
        // its work. The arguments are unquoted, so the shell splits them into words and an empty
        // string passes none.
        std::string out = Path("stdout.txt"), err = Path("stderr.txt"), rc = Path("status.txt");
        std::string command = "cd '" + mDir.string() + "' && '" + std::string(KL_BIN_DIR) + "/" + program + "' " +
                              args + " >'" + out + "' 2>'" + err + "'; echo $? >'" + rc + "'";
        int shell = std::system(command.c_str());
        EXPECT_EQ(shell, 0) << command;
        Outcome o;
        o.mStatus = std::atoi(Read(rc).c_str());
        o.mOut = Read(out);
        o.mErr = Read(err);
        return o;
    }

    fs::path mDir;
};

TEST_F(Luac50Tools, CompilesAndRunsAScript) {
    // The expected output rests on numbers being 32-bit floats: 16777217 is 2^24 + 1, which a
    // float can't hold, so it prints as 16777216, and 0.1 shows its float error at 14 digits. The
    // sum is 1 + 1600 + 1089 = 2690.
    Write("ok.lua",
          "print(1, 0.1, 'a\\tb', nil, true, false, 1 / 3, 16777217, -0.5e-3)\n"
          "print()\n"
          "local t = {} for i = 1, 40 do t[i] = i * i end\n"
          "local function sum(...) local s = 0 for i = 1, arg.n do s = s + arg[i] end return s end\n"
          "print(sum(t[1], t[40], t[33]), 'x' .. 1 .. 2, 'abc' < 'abd')\n");
    Outcome c = Run("luac50", "ok.lua -o ok.luc");
    ASSERT_EQ(c.mStatus, 0) << c.mErr;
    EXPECT_EQ(c.mErr, "");
    Outcome r = Run("luarun50", "ok.luc");
    EXPECT_EQ(r.mStatus, 0) << r.mErr;
    EXPECT_EQ(r.mOut,
              "1\t0.10000000149012\ta\tb\tnil\ttrue\tfalse\t0.33333334326744\t16777216\t-0.00050000002374873\n"
              "\n"
              "2690\tx12\ttrue\n");
    EXPECT_EQ(r.mErr, "");

    // The file is exactly the in-process compilation with luac's chunk name.
    std::vector<uint8_t> chunk;
    std::string error;
    // The chunk name is part of the compiled bytes, so the comparison holds only with the same
    // name, '@' included.
    ASSERT_TRUE(Luac50Compile(Read(Path("ok.lua")), "@ok.lua", chunk, error)) << error;
    std::string written = Read(Path("ok.luc"));
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), chunk);
}

TEST_F(Luac50Tools, RuntimeErrorExitsWithStatusOneAndTheMessage) {
    Write("bad.lua", "print('before')\nlocal t = nil\nt.x = 1\nprint('after')\n");
    ASSERT_EQ(Run("luac50", "bad.lua -o bad.luc").mStatus, 0);
    Outcome r = Run("luarun50", "bad.luc");
    EXPECT_EQ(r.mStatus, 1);
    EXPECT_EQ(r.mOut, "before\n");
    EXPECT_EQ(r.mErr, "luarun50: bad.lua:3: attempt to index local `t' (a nil value)\n");
}

TEST_F(Luac50Tools, SyntaxErrorWritesNoChunk) {
    Write("syntax.lua", "local a = 1\ny x\n");
    Outcome c = Run("luac50", "syntax.lua -o syntax.luc");
    EXPECT_EQ(c.mStatus, 1);
    EXPECT_EQ(c.mErr, "luac50: syntax.lua:2: '=' expected near 'x'\n");
    EXPECT_FALSE(fs::exists(Path("syntax.luc")));
}

TEST_F(Luac50Tools, InterpreterLineIsSkippedAndLinesStay) {
    Write("hash.lua", "#!/usr/bin/env lua\nprint('ok')\nprint(nothing.here)\n");
    ASSERT_EQ(Run("luac50", "hash.lua -o hash.luc").mStatus, 0);
    Outcome r = Run("luarun50", "hash.luc");
    EXPECT_EQ(r.mStatus, 1);
    EXPECT_EQ(r.mOut, "ok\n");
    EXPECT_EQ(r.mErr, "luarun50: hash.lua:3: attempt to index global `nothing' (a nil value)\n");
}

TEST_F(Luac50Tools, RefusedInputsExitWithStatusOne) {
    Write("text.lua", "print('source, not a chunk')\n");
    // Just the four signature bytes: the hex escape ends at 1b because L is no hex digit.
    Write("short.luc", "\x1bLua");
    struct Case {
        const char* mProgram;
        std::string mArgs;
    };
    const Case cases[] = {
        {"luarun50", "text.lua"},    // source text is not a chunk
        {"luarun50", "short.luc"},   // a truncated chunk
        {"luarun50", "missing.luc"},
        {"luarun50", ""},
        {"luac50", "missing.lua -o x.luc"},
        {"luac50", "text.lua"},      // no output named
        {"luac50", "-q text.lua -o x.luc"},
    };
    // The cases share one folder, and each Run overwrites the captures of the one before, so the
    // results are checked inside the loop.
    for (const Case& c : cases) {
        Outcome o = Run(c.mProgram, c.mArgs);
        EXPECT_EQ(o.mStatus, 1) << c.mProgram << " " << c.mArgs;
        EXPECT_NE(o.mErr, "") << c.mProgram << " " << c.mArgs;
        EXPECT_EQ(o.mOut, "") << c.mProgram << " " << c.mArgs;
    }
}

} // namespace
