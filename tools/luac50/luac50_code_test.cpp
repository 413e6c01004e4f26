// The instructions the compiler emits for small programs, as listings, plus
// the raw encoding of a few words and the limits of the 5.0 instruction set.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/luac50/luac50_internal.h"

namespace luac50 {
namespace {

// A refused source is reported but does not stop the test, and the Proto is still returned. The
// leading '=' marks a chunk name that messages show without it.
Proto Compile(const std::string& source) {
    Proto main;
    std::string error;
    EXPECT_TRUE(ParseChunk(source, "=test", main, error)) << error;
    return main;
}

// Expects a refusal and gives back the message. The chunk is named "@t.lua" and messages drop the
// '@', so those of one-line sources begin "t.lua:1:".
std::string CompileError(const std::string& source) {
    Proto main;
    std::string error;
    EXPECT_FALSE(ParseChunk(source, "@t.lua", main, error)) << source;
    return error;
}

struct ListingCase {
    const char* mName;
    const char* mSource;
    const char* mListing;  // of the main function, or of its first nested function when mNested
    bool mNested = false;
};

// Operands are printed in the order A, B, C. A k marks a constant in an RK operand, while LOADK
// and GETGLOBAL show a bare constant index. Jump offsets count from the next instruction: in the
// while loop, JMP 3 at 2 leads to 6 and JMP -6 at 5 back to 0. RETURN stores its count plus one in
// B, so RETURN 0 3 0 returns two values and B 0 an open number.
TEST(Luac50Code, ListingsOfSmallPrograms) {
    // Constants are numbered in order of first use. In "a, b = b, a", a is constant 0 and b is 1,
    // so GETGLOBAL 0 1 loads b, and the stores then run from the last target to the first.
    const ListingCase cases[] = {
        {"locals", "local a = 1 local b = a",
         "LOADK 0 0\nMOVE 1 0 0\nRETURN 0 1 0\n"},
        {"swap of globals evaluates all values first", "a, b = b, a",
         "GETGLOBAL 0 1\nGETGLOBAL 1 0\nSETGLOBAL 1 1\nSETGLOBAL 0 0\nRETURN 0 1 0\n"},
        {"a later target local that an earlier index uses is copied first",
         "local t, i = {}, 1 t[i], i = 5, 2",
         "NEWTABLE 0 0 0\nLOADK 1 0\nMOVE 2 1 0\nLOADK 3 1\nLOADK 1 2\nSETTABLE 0 2 3\nRETURN 0 1 0\n"},
        {"arithmetic with constant operands; -3 folds into a constant after 3",
         "local a a = a * 2 + 1 - -3",
         "LOADNIL 0 0 0\nMUL 1 0 k0\nADD 1 1 k1\nSUB 0 1 k3\nRETURN 0 1 0\n"},
        {"unary minus binds looser than ^", "x = -a ^ 2",
         "GETGLOBAL 0 1\nPOW 0 0 k2\nUNM 0 0 0\nSETGLOBAL 0 0\nRETURN 0 1 0\n"},
        {"a concatenation chain is one CONCAT", "local s = 'a' .. b .. 'c'",
         "LOADK 0 0\nGETGLOBAL 1 1\nLOADK 2 2\nCONCAT 0 0 2\nRETURN 0 1 0\n"},
        {"> swaps its operands into <", "local a, b local c = a > b",
         "LOADNIL 0 1 0\nLT 1 1 0\nJMP 1\nLOADBOOL 2 0 1\nLOADBOOL 2 1 0\nRETURN 0 1 0\n"},
        {">= is <= swapped; ~= is EQ expecting false", "local a, b local c, d = a >= b, a ~= 1",
         "LOADNIL 0 1 0\nLE 1 1 0\nJMP 1\nLOADBOOL 2 0 1\nLOADBOOL 2 1 0\n"
         "EQ 0 0 k0\nJMP 1\nLOADBOOL 3 0 1\nLOADBOOL 3 1 0\nRETURN 0 1 0\n"},
        {"and keeps the first operand when it is false", "local a, b local c = a and b",
         "LOADNIL 0 1 0\nTEST 2 0 0\nJMP 1\nMOVE 2 1 0\nRETURN 0 1 0\n"},
        {"or keeps the first operand when it is true", "local a, b local c = a or b",
         "LOADNIL 0 1 0\nTEST 2 0 1\nJMP 1\nMOVE 2 1 0\nRETURN 0 1 0\n"},
        {"not as a value", "local a local c = not a",
         "LOADNIL 0 0 0\nNOT 1 0 0\nRETURN 0 1 0\n"},
        {"comparison with nil uses a nil constant", "local a local b = a == nil",
         "LOADNIL 0 0 0\nEQ 1 0 k0\nJMP 1\nLOADBOOL 1 0 1\nLOADBOOL 1 1 0\nRETURN 0 1 0\n"},
        {"adjacent nils merge into one LOADNIL", "local a local b, c",
         "LOADNIL 0 2 0\nRETURN 0 1 0\n"},
        {"method call", "o:m(1)",
         "GETGLOBAL 0 0\nSELF 0 0 k1\nLOADK 2 2\nCALL 0 3 1\nRETURN 0 1 0\n"},
        {"constructor with list, record and expression keys",
         "t = {1, x = 2, [3] = 4, 5}",
         "NEWTABLE 0 2 1\nLOADK 1 1\nSETTABLE 0 k2 k3\nSETTABLE 0 k4 k5\nLOADK 2 6\nSETLIST 0 1\n"
         "SETGLOBAL 0 0\nRETURN 0 1 0\n"},
        {"a last call in a constructor gives all its results", "t = {1, f()}",
         "NEWTABLE 0 2 0\nLOADK 1 1\nGETGLOBAL 2 2\nCALL 2 1 0\nSETLISTO 0 1\nSETGLOBAL 0 0\nRETURN 0 1 0\n"},
        {"a call not last in a constructor gives one", "t = {f(), 1}",
         "NEWTABLE 0 2 0\nGETGLOBAL 1 1\nCALL 1 1 2\nLOADK 2 2\nSETLIST 0 1\nSETGLOBAL 0 0\nRETURN 0 1 0\n"},
        {"several return values", "return 1, 2",
         "LOADK 0 0\nLOADK 1 1\nRETURN 0 3 0\nRETURN 0 1 0\n"},
        {"a returned call is a tail call", "return f(1)",
         "GETGLOBAL 0 0\nLOADK 1 1\nTAILCALL 0 2 0\nRETURN 0 0 0\nRETURN 0 1 0\n"},
        {"parentheses keep one result and no tail call", "return (f(1))",
         "GETGLOBAL 0 0\nLOADK 1 1\nCALL 0 2 2\nRETURN 0 2 0\nRETURN 0 1 0\n"},
        {"a last call in a return list gives all its results", "return 1, f()",
         "LOADK 0 0\nGETGLOBAL 1 1\nCALL 1 1 0\nRETURN 0 0 0\nRETURN 0 1 0\n"},
        {"call arguments passed on from an open call", "f(g())",
         "GETGLOBAL 0 0\nGETGLOBAL 1 1\nCALL 1 1 0\nCALL 0 0 1\nRETURN 0 1 0\n"},
        {"string and table call arguments", "f 'x' f {}",
         "GETGLOBAL 0 0\nLOADK 1 1\nCALL 0 2 1\nGETGLOBAL 0 0\nNEWTABLE 1 0 0\nCALL 0 2 1\nRETURN 0 1 0\n"},
        {"numeric for with the default step starts one step back",
         "for i = 1, 3 do end",
         "LOADK 0 0\nLOADK 1 1\nLOADK 2 0\nSUB 0 0 2\nJMP 0\nFORLOOP 0 -1\nRETURN 0 1 0\n"},
        {"numeric for body", "for i = 10, 1, -1 do f(i) end",
         "LOADK 0 0\nLOADK 1 1\nLOADK 2 2\nSUB 0 0 2\nJMP 3\nGETGLOBAL 3 3\nMOVE 4 0 0\nCALL 3 2 1\n"
         "FORLOOP 0 -4\nRETURN 0 1 0\n"},
        {"generic for pads its values to the variables", "for k, v in next, t do end",
         "GETGLOBAL 0 0\nGETGLOBAL 1 1\nLOADNIL 2 3 0\nTFORPREP 0 0\nTFORLOOP 0 0 1\nJMP -2\nRETURN 0 1 0\n"},
        {"while loop", "while x do x = nil end",
         "GETGLOBAL 0 0\nTEST 0 0 0\nJMP 3\nLOADNIL 0 0 0\nSETGLOBAL 0 0\nJMP -6\nRETURN 0 1 0\n"},
        {"while true has no test", "while true do end",
         "JMP -1\nRETURN 0 1 0\n"},
        {"repeat jumps back while the condition is false", "repeat local a = 1 until x",
         "LOADK 0 0\nGETGLOBAL 0 1\nTEST 0 0 0\nJMP -4\nRETURN 0 1 0\n"},
        {"if / elseif / else", "if a then x = 1 elseif b then x = 2 else x = 3 end",
         "GETGLOBAL 0 0\nTEST 0 0 0\nJMP 3\nLOADK 0 2\nSETGLOBAL 0 1\nJMP 8\nGETGLOBAL 0 3\nTEST 0 0 0\n"
         "JMP 3\nLOADK 0 4\nSETGLOBAL 0 1\nJMP 2\nLOADK 0 5\nSETGLOBAL 0 1\nRETURN 0 1 0\n"},
        {"not in a condition tests the operand the other way", "if not a then x = 1 end",
         "GETGLOBAL 0 0\nTEST 0 0 1\nJMP 2\nLOADK 0 2\nSETGLOBAL 0 1\nRETURN 0 1 0\n"},
        {"captured local of a block is closed at its end",
         "do local a f = function() return a end end",
         "LOADNIL 0 0 0\nCLOSURE 1 0\nMOVE 0 0 0\nSETGLOBAL 1 0\nCLOSE 0 0 0\nRETURN 0 1 0\n"},
        {"break out of a block with a captured local closes it",
         "while true do local a g = function() return a end break end",
         "LOADNIL 0 0 0\nCLOSURE 1 0\nMOVE 0 0 0\nSETGLOBAL 1 0\nCLOSE 0 0 0\nJMP 2\nCLOSE 0 0 0\nJMP -8\n"
         "RETURN 0 1 0\n"},
        {"a local function sees itself as an upvalue", "local function f() return f() end",
         "CLOSURE 0 0\nMOVE 0 0 0\nRETURN 0 1 0\n"},
        {"the closure of an inner function shares the outer upvalue",
         "local x function g() return function() return x end end",
         "CLOSURE 0 0\nGETUPVAL 0 0 0\nRETURN 0 2 0\nRETURN 0 1 0\n", true},
        {"upvalue read and write", "local a local function f() a = a + 1 return a end",
         "GETUPVAL 0 0 0\nADD 0 0 k0\nSETUPVAL 0 0 0\nGETUPVAL 0 0 0\nRETURN 0 2 0\nRETURN 0 1 0\n", true},
        {"a method gets self before its parameters", "function o.p:m(x) return self, x end",
         "MOVE 2 0 0\nMOVE 3 1 0\nRETURN 2 3 0\nRETURN 0 1 0\n", true},
        {"function statement into a field", "function o.p:m(x) end",
         "GETGLOBAL 0 0\nGETTABLE 0 0 k1\nCLOSURE 1 0\nSETTABLE 0 k2 1\nRETURN 0 1 0\n"},
        {"varargs are the local arg after the parameters", "function f(a, ...) return arg end",
         "RETURN 1 2 0\nRETURN 0 1 0\n", true},
        {"chained indexing reuses the register", "x = t[1].y",
         "GETGLOBAL 0 1\nGETTABLE 0 0 k2\nGETTABLE 0 0 k3\nSETGLOBAL 0 0\nRETURN 0 1 0\n"},
    };
    for (const ListingCase& c : cases) {
        Proto main = Compile(c.mSource);
        const Proto* f = &main;
        if (c.mNested) {
            // Stops the whole test, because mProtos[0] below would read past the end of an empty
            // vector.
            ASSERT_FALSE(main.mProtos.empty()) << c.mName;
            f = main.mProtos[0].get();
        }
        // The whole listing is compared, so an extra, missing or reordered instruction anywhere
        // fails the case.
        EXPECT_EQ(ListCode(*f), c.mListing) << c.mName << "\n" << c.mSource;
    }
}

TEST(Luac50Code, EncodesInstructionFieldsInThe50Layout) {
    // local a = 1 ; a = a + 2 (A in bits 24-31, B 15-23, C 6-14, op 0-5, Bx 6-23)
    Proto main = Compile("local a = 1 a = a + 2 while true do end");
    // ADD's C of 251 gives 251 << 6 = 0x3EC0, and op 12 makes it 0x3ECC. The jump offset is stored
    // with 131071 added, so -1 becomes 131070, and 131070 << 6 plus op 20 is 0x7FFF94.
    const std::vector<uint32_t> expected = {
        0x00000001u,  // LOADK 0 0
        0x00003ECCu,  // ADD 0 0 k1: op 12, C = 250 + 1
        0x007FFF94u,  // JMP -1: op 20, Bx = 131071 - 1
        0x0000801Bu,  // RETURN 0 1 0: op 27, B = 1
    };
    EXPECT_EQ(main.mCode, expected);
    // Fills A, B and C with ones, so a field that is too narrow or shifted into another changes
    // the word. The low six bits hold op 25.
    EXPECT_EQ(CreateABC(OP_CALL, 255, 511, 511), 0xFFFFFFD9u);
    // The same for Bx: its 18 bits of ones are 0x00FFFFC0, A adds 0x01000000 and op 34 adds 0x22.
    EXPECT_EQ(CreateABx(OP_CLOSURE, 1, kMaxArgBx), 0x01FFFFE2u);
}

// The operand of SETLIST is the zero-based index of the last item it stores. With 33 items the
// first batch ends at 31 and a second store takes item 32 alone; exact multiples such as 64 must
// not leave an empty store behind.
TEST(Luac50Code, SetListFlushesEvery32Items) {
    struct Case {
        int mItems;
        std::vector<std::string> mStores;
    };
    const Case cases[] = {
        {0, {}},
        {1, {"SETLIST 0 0"}},
        {32, {"SETLIST 0 31"}},
        {33, {"SETLIST 0 31", "SETLIST 0 32"}},
        {64, {"SETLIST 0 31", "SETLIST 0 63"}},
        {65, {"SETLIST 0 31", "SETLIST 0 63", "SETLIST 0 64"}},
    };
    for (const Case& c : cases) {
        std::string source = "local t = {";
        for (int i = 0; i < c.mItems; ++i) source += std::to_string(i) + ",";
        source += "}";
        Proto main = Compile(source);
        std::vector<std::string> stores;
        int maxRegister = 0;
        for (uint32_t i : main.mCode) {
            if (GetOpCode(i) == OP_SETLIST || GetOpCode(i) == OP_SETLISTO) stores.push_back(ListInstruction(i));
            // The table is in register 0 and the items start at 1, so 65 items reach only register
            // 32 when each flush frees them, but register 65 when none does.
            if (GetOpCode(i) == OP_LOADK) maxRegister = std::max(maxRegister, GetArgA(i));
        }
        EXPECT_EQ(stores, c.mStores) << c.mItems << " items";
        EXPECT_LE(maxRegister, kFieldsPerFlush) << "a flush frees the item registers";
    }
    // A multi-result call after a full batch is stored from the next index on.
    std::string source = "local t = {";
    // The 32 constants fill one batch, so f() starts at register 1 again and its open results are
    // stored from index 32.
    for (int i = 0; i < 32; ++i) source += "1,";
    source += "f()}";
    std::string listing = ListCode(Compile(source));
    EXPECT_NE(listing.find("SETLIST 0 31\n"), std::string::npos);
    EXPECT_NE(listing.find("CALL 1 1 0\nSETLISTO 0 32\n"), std::string::npos) << listing;
}

// Up to 7 items B is the count itself. For 9 items, 13 means (13 & 7) << (13 >> 3) = 5 << 1 = 10,
// rounded up; for 100, 39 means 7 << 4 = 112. The logarithm for records is rounded down: 2 and 3
// both give C 2, and 4 gives 3.
TEST(Luac50Code, NewTableSizeHints) {
    // B is the array size as a floating byte, (B & 7) << (B >> 3) >= items; C the log2 of the record count + 1.
    struct Case {
        int mItems;
        int mRecords;
        int mB;
        int mC;
    };
    const Case cases[] = {{0, 0, 0, 0}, {7, 1, 7, 1}, {8, 2, 12, 2}, {9, 3, 13, 2}, {33, 4, 29, 3}, {100, 0, 39, 0}};
    for (const Case& c : cases) {
        std::string source = "local t = {";
        for (int i = 0; i < c.mItems; ++i) source += "0,";
        for (int i = 0; i < c.mRecords; ++i) source += "r" + std::to_string(i) + " = 0,";
        source += "}";
        // The constructor comes first in the source, so its NEWTABLE is instruction 0, even though
        // its sizes are known only after the items have been read.
        uint32_t newTable = Compile(source).mCode[0];
        ASSERT_EQ(GetOpCode(newTable), OP_NEWTABLE);
        EXPECT_EQ(GetArgB(newTable), c.mB) << c.mItems;
        EXPECT_EQ(GetArgC(newTable), c.mC) << c.mRecords;
        EXPECT_GE((c.mB & 7) << (c.mB >> 3), c.mItems);
    }
}

TEST(Luac50Code, ConstantsBeyondRkReachGoThroughARegister) {
    // Constants 0..261 fit an RK operand (250 + index <= 511); 262 and above need a LOADK.
    for (int count : {261, 262}) {
        // The list takes constants 0 to count - 1, so the key "last" gets index count. For 261
        // that is 250 + 261 = 511, the largest operand; for 262 it would be 512.
        std::string source = "local t = {";
        for (int i = 0; i < count; ++i) source += "'c" + std::to_string(i) + "',";
        source += "} local v = t.last";
        Proto main = Compile(source);
        ASSERT_EQ(int(main.mConstants.size()), count + 1);
        const std::vector<uint32_t>& code = main.mCode;
        // The code ends in RETURN, so the two instructions before it are at size - 3 and size - 2.
        // In the second case the key is loaded into register 1, which then also receives the
        // value.
        std::string tail = ListInstruction(code[code.size() - 3]) + "; " + ListInstruction(code[code.size() - 2]);
        if (count == 261)
            EXPECT_EQ(tail, "SETLIST 0 260; GETTABLE 1 0 k261");
        else
            EXPECT_EQ(tail, "LOADK 1 262; GETTABLE 1 0 1");
    }
}

TEST(Luac50Code, ConstantsAreFloatsAndShared) {
    // The repeated 1 and 'x' add no entries, while -0 adds two, the 0 it is read as and its
    // negation, which makes six.
    Proto main = Compile("local a, b, c, d, e = 1, 'x', 1, 0.1, 16777217 local f, g = -0, 'x'");
    ASSERT_EQ(main.mConstants.size(), 6u);
    EXPECT_EQ(main.mConstants[0].mType, kConstNumber);
    EXPECT_EQ(main.mConstants[0].mNumber, 1.0f);
    EXPECT_EQ(main.mConstants[1].mType, kConstString);
    EXPECT_EQ(main.mConstants[1].mString, "x");
    EXPECT_EQ(main.mConstants[2].mNumber, 0.1f);
    // 16777217 is 2^24 + 1, which a float cannot hold, so it rounds to 16777216.
    EXPECT_EQ(main.mConstants[3].mNumber, 16777216.0f) << "numbers are 4-byte floats";
    // 0 and -0 compare equal but are different constants.
    EXPECT_EQ(main.mConstants[4].mNumber, 0.0f);
    EXPECT_EQ(main.mConstants[5].mNumber, 0.0f);
    EXPECT_TRUE(std::signbit(main.mConstants[5].mNumber));
}

TEST(Luac50Code, DebugInformation) {
    // The end pc is the first one where the variable is gone. w starts at 6, after the MOVE at 5
    // that sets it, and its block ends at 6 too, so its range is empty. t lasts until 11, the
    // final RETURN.
    Proto main = Compile("local t = {}\nfor k, v in next, t do\n  local w = v\nend\nfunction f(a, ...)\n  return t\nend");
    std::string locals;
    for (const LocVar& v : main.mLocVars)
        locals += v.mName + " " + std::to_string(v.mStartPc) + "-" + std::to_string(v.mEndPc) + "\n";
    EXPECT_EQ(locals,
              "t 1-11\n(for generator) 5-8\n(for state) 5-8\nk 5-8\nv 5-8\nw 6-6\n");
    // NEWTABLE; next; t; nil pad; TFORPREP; MOVE; TFORLOOP (on the 'for' line); JMP; CLOSURE and
    // its upvalue (after the body); SETGLOBAL (on the 'function' line)
    const std::vector<int> lines = {1, 2, 2, 2, 2, 3, 2, 3, 7, 7, 5};
    std::vector<int> got(main.mLineInfo.begin(), main.mLineInfo.end() - 1);
    EXPECT_EQ(got, lines) << ListCode(main);
    ASSERT_EQ(main.mProtos.size(), 1u);
    const Proto& f = *main.mProtos[0];
    EXPECT_EQ(f.mLineDefined, 5);
    EXPECT_EQ(f.mNumParams, 1);
    EXPECT_EQ(f.mIsVararg, 1);
    EXPECT_EQ(f.mNumUpvalues, 1);
    EXPECT_EQ(f.mUpvalueNames, std::vector<std::string>{"t"});
    // arg is a local but not a parameter: mNumParams stays 1 while the function has two local
    // variables, a and arg.
    ASSERT_EQ(f.mLocVars.size(), 2u);
    EXPECT_EQ(f.mLocVars[1].mName, "arg");
    EXPECT_EQ(main.mIsVararg, 0) << "the main chunk takes no arg table";
}

TEST(Luac50Code, LimitsOfTheInstructionSet) {
    // Makes a list such as "v0,v1,v2" of distinct names, so a function returning n outer locals
    // needs n upvalues.
    auto names = [](const char* prefix, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += std::string(i ? "," : "") + prefix + std::to_string(i);
        return s;
    };
    // 200 locals are allowed, the 201st is refused.
    Compile("local " + names("v", 200));
    EXPECT_EQ(CompileError("local " + names("v", 201)), "t.lua:1: too many local variables (limit=200) near '<eof>'");
    // 32 upvalues per function.
    std::string ups = "local " + names("u", 33) + " function f() return " + names("u", 32) + " end";
    Compile(ups);
    std::string tooMany = "local " + names("u", 33) + " function f() return " + names("u", 33) + " end";
    EXPECT_EQ(CompileError(tooMany), "t.lua:1: too many upvalues (limit=32) near 'end'");
    EXPECT_EQ(CompileError("function f(" + names("p", 101) + ") end"),
              "t.lua:1: too many parameters (limit=100) near ')'");
    // Registers: a call with 250 arguments needs more than the 250 a frame has.
    std::string args = "f(";
    // The function takes a register as well, so the call needs 251. All arguments share one
    // constant, so only registers run out.
    for (int i = 0; i < 250; ++i) args += i ? ",1" : "1";
    EXPECT_EQ(CompileError(args + ")"), "t.lua:1: function or expression too complex near '1'");
    // A jump longer than sBx reaches is refused rather than wrapped.
    std::string longIf = "if c then ";
    // Each "x=1" is a LOADK and a SETGLOBAL, so the body is 132000 instructions, beyond the 131071
    // that the jump over it can span. Repeating the same statement keeps the constant table small.
    for (int i = 0; i < 66000; ++i) longIf += "x=1 ";
    // The distance is known only once "end" has been read, hence the '<eof>' in the message.
    EXPECT_EQ(CompileError(longIf + "end"), "t.lua:1: control structure too long near '<eof>'");
}

} // namespace
} // namespace luac50
