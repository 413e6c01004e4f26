// Text command files read from the disc, and "INCLUDESCRIPT:" within the
// limit of four files.
#include "foundation/base/text_command.h"

#include "foundation/base/shared_string_pool.h"
#include "foundation/files/bfile.h"
#include "foundation/syslib/file_system_test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kltest;

namespace {

class TextCommandFile : public FileSystemFixture {
protected:
    void SetUp() override {
        FileSystemFixture::SetUp();
        if (gSharedStringPool.IsInitialized()) gSharedStringPool.Close();
        gSharedStringPool.Init(kSharedStringPoolSize);
    }
    void TearDown() override {
        bFileSystemResetForTests();
        gSharedStringPool.Close();
        FileSystemFixture::TearDown();
    }
    static std::string Joined(const VezevEdozer& s) {
        std::string out;
        for (int i = 0; i < s.GetNumEntries(); ++i) {
            if (i) out += ' ';
            out += s.GetWord(i);
        }
        return out;
    }
};

TEST_F(TextCommandFile, ReadsTheWholeFile) {
    DiscFile("SCRIPTS/VERSION.TXT", "VERSION: 12 // build\r\nNAME: \"Kerbline test\"\r\n");
    VezevEdozer s("SCRIPTS\\VERSION.TXT", false);
    EXPECT_EQ(s.GetNextArgumentInt(), 0); // no command read yet: the first word is one
    EXPECT_STREQ(s.GetCommandArgument("version:"), "12");
    EXPECT_STREQ(s.GetCommandArgument("NAME:"), "Kerbline test");
    EXPECT_STREQ(s.GetPositionName(), "line 2 in SCRIPTS\\VERSION.TXT");

    VezevEdozer missing("SCRIPTS\\NONE.TXT", false);
    EXPECT_EQ(missing.GetNumEntries(), 0);
    EXPECT_EQ(missing.GetNextCommand(), nullptr);
}

// Included words follow the include command and its argument, before the
// rest of the including file; each keeps its own file and line.
TEST_F(TextCommandFile, IncludedWordsAreSplicedIn) {
    DiscFile("MAIN.TXT", "A: 1\nINCLUDESCRIPT: SUB.TXT\nZ: 9");
    DiscFile("SUB.TXT", "\nb: 2 3");
    VezevEdozer s("MAIN.TXT", false);
    EXPECT_EQ(Joined(s), "A: 1 INCLUDESCRIPT: SUB.TXT B: 2 3 Z: 9");
    ASSERT_EQ(s.GetNumFiles(), 2);
    EXPECT_STREQ(s.GetFileName(1), "SUB.TXT");
    EXPECT_STREQ(s.GetNextCommand("B:"), "B:");
    EXPECT_STREQ(s.GetPositionName(), "line 2 in SUB.TXT");
    EXPECT_EQ(s.GetNextArgumentInt(), 2);
    EXPECT_STREQ(s.GetNextCommand(), "Z:"); // 3 skipped
    EXPECT_STREQ(s.GetPositionName(), "line 3 in MAIN.TXT");
    EXPECT_STREQ(s.GetErrorText(), "");
}

// Chains and siblings share the four files: the main file and up to three
// included ones. One more and the outermost script reports, dropping the
// include that went over, whatever depth the refusal happened at.
TEST_F(TextCommandFile, IncludesStayWithinFourFiles) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> mFiles; // the first is the main file
        const char* mWords;
        int mNumFiles;
        bool mError;
    };
    const Case cases[] = {
        {{{"M.TXT", "INCLUDESCRIPT: B.TXT M: 0"},
          {"B.TXT", "B: 1 INCLUDESCRIPT: C.TXT"},
          {"C.TXT", "C: 2 INCLUDESCRIPT: D.TXT"},
          {"D.TXT", "D: 3"}},
         "INCLUDESCRIPT: B.TXT B: 1 INCLUDESCRIPT: C.TXT C: 2 INCLUDESCRIPT: D.TXT D: 3 M: 0", 4, false},
        {{{"M.TXT", "INCLUDESCRIPT: B.TXT M: 0"},
          {"B.TXT", "B: 1 INCLUDESCRIPT: C.TXT"},
          {"C.TXT", "C: 2 INCLUDESCRIPT: D.TXT"},
          {"D.TXT", "D: 3 INCLUDESCRIPT: E.TXT"},
          {"E.TXT", "E: 4"}},
         "INCLUDESCRIPT: B.TXT M: 0", 1, true},
        {{{"M.TXT", "INCLUDESCRIPT: B.TXT INCLUDESCRIPT: B.TXT INCLUDESCRIPT: B.TXT INCLUDESCRIPT: B.TXT M: 0"},
          {"B.TXT", "B: 1"}},
         "INCLUDESCRIPT: B.TXT B: 1 INCLUDESCRIPT: B.TXT B: 1 INCLUDESCRIPT: B.TXT B: 1 INCLUDESCRIPT: B.TXT M: 0", 4,
         true},
        // A file that includes itself stops at the budget instead of recursing.
        {{{"M.TXT", "M: 1 INCLUDESCRIPT: M.TXT"}}, "M: 1 INCLUDESCRIPT: M.TXT", 1, true},
        {{{"M.TXT", "INCLUDESCRIPT: S.TXT M: 0"}, {"S.TXT", "S: INCLUDESCRIPT: S.TXT"}}, "INCLUDESCRIPT: S.TXT M: 0", 1,
         true},
        {{{"M.TXT", "INCLUDESCRIPT: GONE.TXT M: 0"}}, "INCLUDESCRIPT: GONE.TXT M: 0", 2, false},
    };
    for (const Case& c : cases) {
        fs::remove_all(mDisc);
        fs::create_directories(mDisc);
        for (auto& f : c.mFiles) DiscFile(f.first, f.second);
        VezevEdozer s(c.mFiles[0].first, false);
        EXPECT_EQ(Joined(s), c.mWords) << c.mFiles[0].second;
        EXPECT_EQ(s.GetNumFiles(), c.mNumFiles) << c.mFiles[0].second;
        EXPECT_STREQ(s.GetErrorText(), c.mError ? "Too many nested INCLUDESCRIPT commands at M.TXT\n" : "")
            << c.mFiles[0].second;
    }
}

// An outermost script that stops on error stops on the refused include.
TEST_F(TextCommandFile, RefusedIncludeStopsAStoppingScript) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // the child needs the file system's workers
    DiscFile("M.TXT", "INCLUDESCRIPT: M.TXT");
    EXPECT_DEATH(VezevEdozer("M.TXT", true), "Too many nested INCLUDESCRIPT commands at M.TXT");
}

} // namespace
