// Syntax and lexical errors with file, line and the text near the fault;
// the tokens of the 5.0 lexer (strings, escapes, long strings, comments,
// numbers in float precision); and that broken input never breaks the compiler.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/luac50/luac50.h"
#include "tools/luac50/luac50_internal.h"

namespace luac50 {
namespace {

// Feeds short Lua sources to the compiler and checks what comes back. The error tests go through
// Luac50Compile, which gives chunk bytes or a message; the token tests go through ParseChunk,
// whose Proto lets them see the constants and line numbers that the tokens led to. Tables of cases
// print the source on a mismatch, so that a failing row can be found. No state passes from one
// test to another. In this first test whole messages are compared, so wording, line and near text
// are all fixed.
TEST(Luac50Errors, SyntaxErrorsNameFileLineAndToken) {
    struct Case {
        const char* mSource;
        const char* mError;
    };
    const Case cases[] = {
        {"y x", "t.lua:1: '=' expected near 'x'"},
        {"\n\nx", "t.lua:3: '=' expected near '<eof>'"},
        {"x = = 1", "t.lua:1: unexpected symbol near '='"},
        {"local 1", "t.lua:1: <name> expected near '1'"},
        {"local function 1() end", "t.lua:1: <name> expected near '1'"},
        {"if x then", "t.lua:1: 'end' expected near '<eof>'"},
        {"if x then\n\n", "t.lua:3: 'end' expected (to close 'if' at line 1) near '<eof>'"},
        {"function f()\n  return 1\n", "t.lua:3: 'end' expected (to close 'function' at line 1) near '<eof>'"},
        {"while x do\nend end", "t.lua:2: <eof> expected near 'end'"},
        {"if x y", "t.lua:1: 'then' expected near 'y'"},
        {"repeat x = 1", "t.lua:1: 'until' expected near '<eof>'"},
        {"for i do end", "t.lua:1: '=' or 'in' expected near 'do'"},
        {"for i = 1 do end", "t.lua:1: ',' expected near 'do'"},
        {"for a, b = 1, 2 do end", "t.lua:1: 'in' expected near '='"},
        {"f(", "t.lua:1: unexpected symbol near '<eof>'"},
        {"f(1", "t.lua:1: ')' expected near '<eof>'"},
        {"f(1,\n2", "t.lua:2: ')' expected (to close '(' at line 1) near '<eof>'"},
        {"a = 1 +", "t.lua:1: unexpected symbol near '<eof>'"},
        {"x = {1, 2", "t.lua:1: '}' expected near '<eof>'"},
        {"t = {[1] 2}", "t.lua:1: '=' expected near '2'"},
        {"x = t[1", "t.lua:1: ']' expected near '<eof>'"},
        {"f() = 1", "t.lua:1: unexpected symbol near '='"},
        {"(a) = 1", "t.lua:1: syntax error near '='"},
        {"a, f() = 1, 2", "t.lua:1: syntax error near '='"},
        {"x = ~1", "t.lua:1: unexpected symbol near '~'"},
        {"x.1 = 2", "t.lua:1: '=' expected near '.1'"},
        {"break", "t.lua:1: no loop to break near '<eof>'"},
        {"do break end", "t.lua:1: no loop to break near 'end'"},
        {"return 1 x = 2", "t.lua:1: <eof> expected near 'x'"},
        {"while 1 do break x = 1 end", "t.lua:1: 'end' expected near 'x'"},
        {"f\n(1)", "t.lua:2: ambiguous syntax (function call x new statement) near '('"},
        {"function f(..., a) end", "t.lua:1: ')' expected near ','"},
        {"function f(a b) end", "t.lua:1: ')' expected near 'b'"},
        {"function f(1) end", "t.lua:1: <name> or '...' expected near '1'"},
        {"function f.1() end", "t.lua:1: '(' expected near '.1'"},
        {"local a = nil a:b", "t.lua:1: function arguments expected near '<eof>'"},
        {"x = 'abc", "t.lua:1: unfinished string near '<eof>'"},
        {"x = 'abc\ny'", "t.lua:1: unfinished string near ''abc'"},
        {"x = 'a\\", "t.lua:1: unfinished string near '<eof>'"},
        {"x = '\\400'", "t.lua:1: escape sequence too large near '''"},
        {"x = [[abc\n", "t.lua:2: unfinished long string near '<eof>'"},
        {"--[[ comment\n[[ ]]", "t.lua:2: unfinished long comment near '<eof>'"},
        {"x = 3..4", "t.lua:1: ambiguous syntax (decimal point x string concatenation) near '3..'"},
        {"x = 1e", "t.lua:1: malformed number near '1e'"},
        {"x = 1.5.2", "t.lua:1: unexpected symbol near '.2'"},
        {"x = 1\x01", "t.lua:1: invalid control char near 'char(1)'"},
        {"\n--[[ a\n b ]] x", "t.lua:3: '=' expected near '<eof>'"},
        {"x = [[\na\nb]] y", "t.lua:3: '=' expected near '<eof>'"},
        {"x = 'a\\\nb' y", "t.lua:2: '=' expected near '<eof>'"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> chunk;
        std::string error;
        EXPECT_FALSE(Luac50Compile(c.mSource, "@t.lua", chunk, error)) << c.mSource;
        EXPECT_EQ(error, c.mError) << c.mSource;
        EXPECT_TRUE(chunk.empty());
    }
}

TEST(Luac50Errors, ChunkNameShownWithoutItsPrefix) {
    std::vector<uint8_t> chunk;
    std::string error;
    // A leading '@' or '=' is cut from the name shown; "handler" has neither and is shown whole.
    const std::pair<const char*, const char*> names[] = {
        {"@scripts/race.lua", "scripts/race.lua:1:"}, {"=stdin", "stdin:1:"}, {"handler", "handler:1:"}};
    for (const auto& [name, prefix] : names) {
        ASSERT_FALSE(Luac50Compile("x", name, chunk, error));
        EXPECT_EQ(error.rfind(prefix, 0), 0u) << error;
    }
}

TEST(Luac50Errors, DeepNestingIsRefusedNotOverflowed) {
    struct Case {
        std::string mSource;
    };
    // Each row drives a different recursion: parentheses, tables, blocks, function bodies, unary
    // minus. The blocks and functions are left unclosed, as the level error must come first and
    // the first error is kept. The space in "- " matters: two joined minus signs would start a
    // comment.
    const Case cases[] = {
        {"x = " + std::string(300, '(') + "1" + std::string(300, ')')},
        {"x = " + std::string(300, '{') + std::string(300, '}')},
        {[] { std::string s; for (int i = 0; i < 300; ++i) s += "do "; return s; }()},
        {[] { std::string s = "x = "; for (int i = 0; i < 300; ++i) s += "function() return "; return s; }()},
        {[] { std::string s = "x = "; for (int i = 0; i < 300; ++i) s += "- "; return s + "1"; }()},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> chunk;
        std::string error;
        EXPECT_FALSE(Luac50Compile(c.mSource, "@t.lua", chunk, error));
        EXPECT_NE(error.find("too many syntax levels"), std::string::npos) << error;
    }
    // Well within the limit, nesting compiles.
    std::vector<uint8_t> chunk;
    std::string error;
    // This and the first row bracket the limit: 100 nested parentheses must pass and 300 must not.
    EXPECT_TRUE(Luac50Compile("x = " + std::string(100, '(') + "1" + std::string(100, ')'), "@t.lua", chunk, error))
        << error;
}

// Every prefix of a program that uses most of the grammar, and every single
// byte flipped to a troublesome character: each compiles or fails with a
// message naming the chunk; none crashes (the sanitizer build checks memory).
TEST(Luac50Errors, BrokenInputNeverBreaksTheCompiler) {
    const std::string program =
        "local a, b = 1, 'x' -- comment\n"
        "local t = {1, 2; n = 3, [4] = {f = function(...) return arg end}}\n"
        "function t.m:n(x, y) return self, x .. y, not x, -y ^ 2 end\n"
        "for i = 1, 10, 2 do if i > 5 and a or b then break elseif i then a = i else b = nil end end\n"
        "for k, v in next, t do repeat local c = v until c ~= nil end\n"
        "while a <= 3 do a = a + 1 end\n"
        "--[[ long\ncomment ]] return f(t[1], [[long\nstring]], \"esc\\n\\065\")\n";
    std::vector<uint8_t> chunk;
    std::string error;
    // The unbroken program has to compile, or many of the variants below would just repeat its own
    // error.
    ASSERT_TRUE(Luac50Compile(program, "@p.lua", chunk, error)) << error;
    // Either outcome is accepted, since a variant can still be valid Lua. What counts is that a
    // failure names the chunk and yields no bytes.
    auto check = [&](const std::string& source) {
        std::vector<uint8_t> out;
        std::string message;
        if (!Luac50Compile(source, "@p.lua", out, message)) {
            EXPECT_EQ(message.rfind("p.lua:", 0), 0u) << message;
            EXPECT_TRUE(out.empty());
        }
    };
    for (size_t n = 0; n <= program.size(); ++n) check(program.substr(0, n));
    // Quotes and brackets can swallow the text after them, a newline cuts quoted strings and short
    // comments, and a zero byte is a control character where a token is expected.
    const char bad[] = {'(', ')', '=', ',', '[', ']', '"', '\'', '.', '-', '\n', '\\', '\0'};
    for (size_t i = 0; i < program.size(); ++i) {
        for (char b : bad) {
            std::string mutated = program;
            mutated[i] = b;
            check(mutated);
        }
    }
}

struct StringCase {
    const char* mLiteral;
    std::string mValue;
};

TEST(Luac50Lexer, StringsEscapesAndLongStrings) {
    // The value of the \0067 row is written in two pieces, since "\x067" would be read as one hex
    // escape. The row with a zero byte gives its length, 6, as the literal alone would end at the
    // NUL.
    const StringCase cases[] = {
        {"'plain'", "plain"},
        {"\"double\"", "double"},
        {"'\\a\\b\\f\\n\\r\\t\\v'", "\a\b\f\n\r\t\v"},
        {"'\\\\ \\\" \\' \\q'", "\\ \" ' q"},
        {"'\\65\\066\\0067'", "AB\x06" "7"},
        {"'nul\\0in'", std::string("nul\0in", 6)},
        {"'line\\\nnext'", "line\nnext"},
        {"'a\"b'", "a\"b"},
        {"[[long]]", "long"},
        {"[[\nfirst newline dropped]]", "first newline dropped"},
        {"[[\n\nonly the first]]", "\nonly the first"},
        {"[[a [[nested]] b]]", "a [[nested]] b"},
        {"[[one ] and ]x]]", "one ] and ]x"},
        {"[['quotes' \"and\" \\n]]", "'quotes' \"and\" \\n"},
        {"[[]]", ""},
    };
    for (const StringCase& c : cases) {
        Proto main;
        std::string error;
        ASSERT_TRUE(ParseChunk(std::string("x = ") + c.mLiteral, "=t", main, error)) << c.mLiteral << ": " << error;
        // Assigning a literal to x makes two constants: the name "x" first, then the value, which
        // is why index 1 is checked.
        ASSERT_EQ(main.mConstants.size(), 2u) << c.mLiteral;
        EXPECT_EQ(main.mConstants[1].mString, c.mValue) << c.mLiteral;
    }
}

TEST(Luac50Lexer, NumbersInFloatPrecision) {
    struct Case {
        const char* mLiteral;
        float mValue;
    };
    // 16777217 is 2^24 + 1, which a float cannot hold, and gives 16777216; near 123456789 floats
    // are 8 apart, so it goes to 123456792.
    const Case cases[] = {
        {"3", 3.0f},         {"3.", 3.0f},           {".5", 0.5f},          {"0.1", 0.1f},
        {"5e-1", 0.5f},      {"1E2", 100.0f},        {"2.5e+3", 2500.0f},   {"16777217", 16777216.0f},
        {"0.3", 0.3f},       {"123456789", 123456792.0f},
    };
    for (const Case& c : cases) {
        Proto main;
        std::string error;
        ASSERT_TRUE(ParseChunk(std::string("x = ") + c.mLiteral, "=t", main, error)) << c.mLiteral << ": " << error;
        ASSERT_EQ(main.mConstants.size(), 2u) << c.mLiteral;
        EXPECT_EQ(main.mConstants[1].mType, kConstNumber);
        // Compared exactly; a tolerance would let a wrong rounding through.
        EXPECT_EQ(main.mConstants[1].mNumber, c.mValue) << c.mLiteral;
    }
}

TEST(Luac50Lexer, CommentsAndLineNumbers) {
    Proto main;
    std::string error;
    const char* source =
        "-- short comment\n"
        "--[[ long [[nested]] comment\n"
        "]] x = 1 --[ not long\n"
        "y = [[\n"
        "a\n"
        "]]\n"
        "--[[]]z = 2\n"
        "#";
    EXPECT_FALSE(ParseChunk(source, "@c.lua", main, error));
    EXPECT_EQ(error, "c.lua:8: unexpected symbol near '#'");
    ASSERT_TRUE(ParseChunk(std::string(source, std::strlen(source) - 1), "@c.lua", main, error)) << error;
    // LOADK/SETGLOBAL pairs of x (line 3), y (line 6) and z (line 7)
    const std::vector<int> lines = {3, 3, 6, 6, 7, 7, 7};
    EXPECT_EQ(main.mLineInfo, lines);
}

TEST(Luac50Lexer, ReservedWordsAndSymbols) {
    // Every reserved word is refused as a name, with its own text near.
    const char* const words[] = {"and", "break", "do", "else", "elseif", "end", "false", "for", "function", "if",
                                 "in", "local", "nil", "not", "or", "repeat", "return", "then", "true", "until",
                                 "while"};
    for (const char* w : words) {
        Proto main;
        std::string error;
        // "for" needs a name next, so the reserved word itself is the token complained of.
        EXPECT_FALSE(ParseChunk(std::string("for ") + w + " = 1, 2 do end", "@t.lua", main, error)) << w;
        EXPECT_EQ(error, std::string("t.lua:1: <name> expected near '") + w + "'");
    }
    // Names may contain reserved words and underscores.
    Proto main;
    std::string error;
    EXPECT_TRUE(ParseChunk("local _end, andy, nil_ = 1 local x = _end ~= andy and nil_ >= 1 or x <= 2 or x == 3",
                           "=t", main, error))
        << error;
}

} // namespace
} // namespace luac50
