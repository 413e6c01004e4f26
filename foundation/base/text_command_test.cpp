// Text command files parsed from memory: word syntax, command and argument
// reads, typed arguments and their errors.
#include "foundation/base/text_command.h"
#include "foundation/memory/heap_test_support.h"

#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Feeds script text from memory to a VezevEdozer and checks the word table, the reads and the
// error texts through its public methods. The fixture ties the script to the test heap, and its
// Parse replaces the whole script, so table cases can run one after another: Init also resets the
// cursor and the last error. Words flattens the entry table into values that compare and print as
// a whole. Outside the death test no error function is set, so errors only leave text to compare.
struct Word {
    std::string mText;
    bool mCommand;
    int mLine;
    bool operator==(const Word& o) const { return mText == o.mText && mCommand == o.mCommand && mLine == o.mLine; }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Word's namespace;
// without it a failed comparison would print raw bytes.
void PrintTo(const Word& w, std::ostream* os) { *os << "{\"" << w.mText << "\", " << w.mCommand << ", " << w.mLine << "}"; }

std::vector<Word> Words(const VezevEdozer& s) {
    std::vector<Word> out;
    for (int i = 0; i < s.GetNumEntries(); ++i)
        out.push_back({s.GetWord(i), s.GetEntry(i)->mIsCommand != 0, s.GetEntry(i)->mLine});
    return out;
}

class TextCommand : public HeapFixture {
protected:
    void TearDown() override {
        mOwned.reset(); // before the heap goes
        HeapFixture::TearDown();
    }
    // text may be a temporary, since the parser copies the words and the name into its own
    // storage. The length is passed along, so no terminator is relied on.
    void Parse(const std::string& text, const char* name = "t.txt") {
        mScript.Init(name, text.data(), static_cast<int>(text.size()));
    }
    // A pointer lets TearDown destroy the script early; as a plain member it would live past
    // TearDown and free its tables after the heap had gone.
    std::unique_ptr<VezevEdozer> mOwned = std::make_unique<VezevEdozer>();
    VezevEdozer& mScript = *mOwned;
};

TEST_F(TextCommand, WordSyntax) {
    struct Case {
        const char* mText;
        std::vector<Word> mWords;
    };
    const Case cases[] = {
        {"VERSION: 12 // comment", {{"VERSION:", true, 1}, {"12", false, 1}}},
        {"NAME: \"two words\"", {{"NAME:", true, 1}, {"two words", false, 1}}},
        {"NAME: \"say \"\"hi\"\"\"", {{"NAME:", true, 1}, {"say \"hi\"", false, 1}}},
        {"a=1,b=2", {{"a", false, 1}, {"1", false, 1}, {"b", false, 1}, {"2", false, 1}}},
        {"speed:", {{"SPEED:", true, 1}}},
        {"Mixed:Case: x", {{"MIXED:CASE:", true, 1}, {"x", false, 1}}},
        {"a:b 12:x", {{"a:b", false, 1}, {"12:x", false, 1}}},
        // Line feeds count lines; carriage returns are never part of a word.
        {"A:\r\n1\r\n\r\n2", {{"A:", true, 1}, {"1", false, 2}, {"2", false, 4}}},
        {"// all comment\nB: 3 //x\n//y\n4", {{"B:", true, 2}, {"3", false, 2}, {"4", false, 4}}},
        // "//" only starts a comment between words.
        {"http://x y", {{"http://x", false, 1}, {"y", false, 1}}},
        // Separators inside quotes, a quote in the middle of a word, an empty quoted word.
        {"\"a,b=c\td\" x\"y z\"w \"\"", {{"a,b=c\td", false, 1}, {"xy zw", false, 1}, {"", false, 1}}},
        // A quoted line feed belongs to the word and still counts the line.
        {"\"one\ntwo\" three", {{"one\ntwo", false, 1}, {"three", false, 2}}},
        {"\"unterminated quote", {{"unterminated quote", false, 1}}},
        {"", {}},
        {" \t,=\n", {}},
    };
    for (const Case& c : cases) {
        Parse(c.mText);
        EXPECT_EQ(Words(mScript), c.mWords) << c.mText;
    }
}

TEST_F(TextCommand, CommandsSkipUnreadArguments) {
    Parse("FIRST: a b c\nsecond: d\nThird:\nsecond: e");
    EXPECT_STREQ(mScript.GetNextCommand(), "FIRST:");
    EXPECT_TRUE(mScript.IsAnotherArgument());
    EXPECT_STREQ(mScript.GetNextArgument(), "a");
    EXPECT_STREQ(mScript.GetNextCommand(), "SECOND:"); // b and c skipped
    EXPECT_STREQ(mScript.GetNextArgument(), "d");
    EXPECT_FALSE(mScript.IsAnotherArgument());
    EXPECT_EQ(mScript.GetNextArgument(), nullptr); // at a command: no advance
    EXPECT_STREQ(mScript.GetNextCommand(), "THIRD:");
    EXPECT_STREQ(mScript.GetNextCommand("Second:"), "SECOND:");
    EXPECT_STREQ(mScript.GetNextArgument(), "e");
    EXPECT_EQ(mScript.GetNextCommand(), nullptr);
    // Reads go forward only, so a command already passed is not found again.
    EXPECT_EQ(mScript.GetNextCommand("first:"), nullptr);

    // The only rewind.
    EXPECT_STREQ(mScript.GetCommandArgument("second:"), "d");
    EXPECT_STREQ(mScript.GetNextArgument(), nullptr);
    EXPECT_EQ(mScript.GetCommandArgument("THIRD:"), nullptr); // present, no argument
    // Checked before the next call, whose error would replace the text.
    EXPECT_STREQ(mScript.GetErrorText(), "");
    EXPECT_EQ(mScript.GetCommandArgument("FOURTH:"), nullptr);
    EXPECT_STREQ(mScript.GetErrorText(), "Could not find command FOURTH: in t.txt\n");
}

TEST_F(TextCommand, ArgumentsBeforeTheFirstCommand) {
    Parse("loose words CMD: 1");
    EXPECT_STREQ(mScript.GetNextArgument(), "loose");
    EXPECT_STREQ(mScript.GetNextCommand(), "CMD:");
    EXPECT_EQ(mScript.GetNextArgumentInt(), 1);
}

TEST_F(TextCommand, TypedArguments) {
    struct Case {
        const char* mWord;
        int mValue;
        const char* mError;
    };
    const Case cases[] = {
        {"yes", 1, ""},
        {"TRUE", 1, ""},
        {"No", 0, ""},
        {"false", 0, ""},
        {"0x1F", 31, ""},
        {"-5", -5, ""},
        {"12abc", 12, ""},
        {"0", 0, ""},
        {"abc", 0, "Expected a number but found abc in line 2 in t.txt\n"},
        {"+3", 0, "Expected a number but found +3 in line 2 in t.txt\n"},
    };
    for (const Case& c : cases) {
        Parse(std::string("V:\n") + c.mWord);
        mScript.GetNextCommand();
        EXPECT_EQ(mScript.GetNextArgumentInt(), c.mValue) << c.mWord;
        EXPECT_STREQ(mScript.GetErrorText(), c.mError) << c.mWord;
    }

    Parse("V:\nW: 1");
    mScript.GetNextCommand();
    EXPECT_EQ(mScript.GetNextArgumentInt(), 0);
    EXPECT_STREQ(mScript.GetErrorText(), "Not enough arguments in line 1 in t.txt\n");

    // These values are exact in binary floating point, so plain equality holds.
    Parse("V: 1.5 -2 3e2");
    mScript.GetNextCommand();
    bVector3 v = mScript.GetNextArgumentVector3();
    EXPECT_EQ(v.x, 1.5f);
    EXPECT_EQ(v.y, -2.0f);
    EXPECT_EQ(v.z, 300.0f);
    EXPECT_EQ(mScript.GetNextArgumentFloat(), 0.0f); // missing
    EXPECT_STREQ(mScript.GetErrorText(), "Not enough arguments in line 1 in t.txt\n");
}

TEST_F(TextCommand, ShortArgumentsOutOfRange) {
    struct Case {
        const char* mWord;
        short mValue;
        bool mError;
    };
    // Values out of range are still cut to 16 bits after the error: 70000 - 65536 = 4464 and
    // -32769 + 65536 = 32767. 65535 is accepted as an unsigned value, yet comes back as -1.
    const Case cases[] = {
        {"70000", 4464, true}, {"65535", -1, false}, {"65536", 0, true},
        {"-32768", -32768, false}, {"-32769", 32767, true}, {"32767", 32767, false},
    };
    for (const Case& c : cases) {
        Parse(std::string("S: ") + c.mWord);
        mScript.GetNextCommand();
        EXPECT_EQ(mScript.GetNextArgumentShort(), c.mValue) << c.mWord;
        std::string expected =
            c.mError ? std::string("Parameter ") + c.mWord + " wouldn't fit into short in line 1 in t.txt\n" : "";
        EXPECT_EQ(mScript.GetErrorText(), expected) << c.mWord;
    }
}

TEST_F(TextCommand, PositionNames) {
    Parse("A: 1\n\nB: 2", "dir\\main.txt");
    EXPECT_STREQ(mScript.GetPositionName(), "dir\\main.txt");
    mScript.GetNextCommand();
    EXPECT_STREQ(mScript.GetPositionName(), "line 1 in dir\\main.txt");
    mScript.GetNextCommand();
    mScript.GetNextArgument();
    EXPECT_STREQ(mScript.GetPositionName(), "line 3 in dir\\main.txt");
}

// The name is cut to the 79 characters its record holds.
TEST_F(TextCommand, LongFileNameIsCopiedBounded) {
    std::string name(200, 'n');
    Parse("X: 1", name.c_str());
    EXPECT_EQ(std::string(mScript.GetFileName(0)), std::string(79, 'n'));
    EXPECT_STREQ(mScript.GetPositionName(), std::string(79, 'n').c_str());
}

TEST_F(TextCommand, ErrorsStopWhenAsked) {
    Parse("X:");
    mScript.SetErrorFunction(VezevEdozer::DefaultErrorFunction);
    mScript.GetNextCommand();
    // The statement runs in a child process, so the stop does not end the test program.
    EXPECT_DEATH(mScript.GetNextArgumentString(), "Not enough arguments in line 1 in t.txt");
}

// Many short words outgrow the first entry table; a command followed by more
// arguments than a 16-bit distance holds is still skipped in full.
TEST_F(TextCommand, LargeTables) {
    // About 140,000 bytes give a first table of 8,782 entries, too few for the 70,003 words, so
    // AddEntry has to grow it several times.
    std::string text = "A: ";
    const int n = 70000;
    for (int i = 0; i < n; ++i) text += "x ";
    text += "B: 7";
    Parse(text);
    ASSERT_EQ(mScript.GetNumEntries(), n + 3);
    EXPECT_EQ(mScript.GetEntry(0)->mDistance, 0xFFFF);
    EXPECT_STREQ(mScript.GetNextCommand(), "A:");
    // From entry 1 the stored 65535 leads to entry 65536, still an argument, whose distance of
    // 4465 completes the way to B: at 70001.
    EXPECT_STREQ(mScript.GetNextCommand(), "B:");
    EXPECT_EQ(mScript.GetNextArgumentInt(), 7);
    EXPECT_STREQ(mScript.GetWord(n), "x");
}

} // namespace
