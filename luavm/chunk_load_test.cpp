// Loading precompiled chunks: the header refused field by field, truncated
// and oversized records refused without reading outside the chunk, code that
// could run outside its frame refused, and both byte orders accepted.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "luavm/lauxlib.h"
#include "luavm/vm_test_support.h"

namespace luavm::test {
namespace {

// Builds chunks with WriteChunk or Compile, damages them in one place and checks the status and
// message of the load. SetsGlobal is the small valid program that most tests start from, and
// several of them first confirm that the undamaged chunk loads, so a later refusal can be put down
// to the damage. Load leaves the stack height as it found it, which lets one state serve a whole
// table of cases.
struct LoadResult {
    int mStatus;
    std::string mMessage;
};

// Loads a private copy of exactly the given bytes (so that a read past the
// end is an out-of-bounds access a sanitizer reports).
LoadResult Load(lua_State* L, const std::vector<uint8_t>& bytes, size_t size) {
    std::vector<uint8_t> copy(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(size));
    int top = lua_gettop(L);
    LoadResult r{luaL_loadbuffer(L, reinterpret_cast<const char*>(copy.data()), copy.size(), "=test"), ""};
    // A loaded function is not a string, so the message stays empty on success. It is copied into
    // the result before lua_settop drops the value from the stack.
    if (lua_isstring(L, -1)) r.mMessage = lua_tostring(L, -1);
    EXPECT_EQ(lua_gettop(L), top + 1);  // the function or the message
    lua_settop(L, top);
    return r;
}

LoadResult Load(lua_State* L, const std::vector<uint8_t>& bytes) { return Load(L, bytes, bytes.size()); }

// The destructor closes the state even when a failed ASSERT returns from the test early.
struct StateGuard {
    lua_State* L = lua_open();
    ~StateGuard() { lua_close(L); }
};

// x = 42.5; return
FunctionRecord SetsGlobal() {
    FunctionRecord f;
    f.mSource = "=hand";
    // Constant 0 is the number and constant 1 the name. The code and several cases below depend on
    // this order.
    f.mConstants = {{42.5f}, {std::string("x")}};
    // LOADK puts constant 0 in register 0, SETGLOBAL stores that register under constant 1, and
    // RETURN with B = 1 returns no values.
    f.mCode = {EncodeABx(OP_LOADK, 0, 0), EncodeABx(OP_SETGLOBAL, 0, 1), EncodeABC(OP_RETURN, 0, 1, 0)};
    return f;
}

TEST(ChunkLoad, HandBuiltChunkRunsInBothByteOrders) {
    for (bool big : {false, true}) {
        // A new state for each byte order, so that the x set by the first run cannot satisfy the
        // check of the second.
        StateGuard s;
        std::vector<uint8_t> chunk = WriteChunk(SetsGlobal(), big);
        ASSERT_EQ(luaL_loadbuffer(s.L, reinterpret_cast<const char*>(chunk.data()), chunk.size(), "=test"), 0)
            << lua_tostring(s.L, -1);
        ASSERT_EQ(lua_pcall(s.L, 0, 0, 0), 0);
        lua_getglobal(s.L, "x");
        EXPECT_EQ(lua_tonumber(s.L, -1), 42.5f) << (big ? "big-endian" : "little-endian");
    }
}

TEST(ChunkLoad, EachHeaderFieldIsChecked) {
    struct Case {
        int mOffset;
        uint8_t mValue;
        const char* mMessage;
    };
    // One byte is replaced per case. The signature is compared as a whole, so changing byte 1 is
    // still reported at offset 0. In the last case the byte is the top one of the little-endian
    // test number: 0x4B becomes 0x41, which divides the value by 2^20 and leaves about 29.96.
    const Case kCases[] = {
        {1, 'X', "test: bad precompiled chunk @0x0: bad signature"},
        {kHeaderVersionAt, 0x51, "test: bad precompiled chunk @0x4: version 0x51, expected 0x50"},
        {kHeaderEndianAt, 2, "test: bad precompiled chunk @0x5: endianness flag 2 is neither 0 nor 1"},
        {kHeaderSizeIntAt, 8, "test: bad precompiled chunk @0x6: size of int is 8, expected 4"},
        {kHeaderSizeSizeTAt, 8, "test: bad precompiled chunk @0x7: size of size_t is 8, expected 4"},
        {kHeaderSizeInstructionAt, 8, "test: bad precompiled chunk @0x8: size of Instruction is 8, expected 4"},
        {kHeaderSizeOpAt, 7, "test: bad precompiled chunk @0x9: width of opcode field OP is 7, expected 6"},
        {kHeaderSizeAAt, 9, "test: bad precompiled chunk @0xA: width of opcode field A is 9, expected 8"},
        {kHeaderSizeBAt, 8, "test: bad precompiled chunk @0xB: width of opcode field B is 8, expected 9"},
        {kHeaderSizeCAt, 8, "test: bad precompiled chunk @0xC: width of opcode field C is 8, expected 9"},
        {kHeaderSizeNumberAt, 8, "test: bad precompiled chunk @0xD: size of number is 8, expected 4"},
        // 31415926 written as a double's upper half reads as a very different float.
        {kHeaderTestNumberAt + 3, 0x41, "test: bad precompiled chunk @0xE: test number"},
    };
    StateGuard s;
    const std::vector<uint8_t> good = WriteChunk(SetsGlobal());
    ASSERT_EQ(Load(s.L, good).mStatus, 0);
    for (const Case& c : kCases) {
        // Starts again from the good chunk, so damage does not build up from case to case.
        std::vector<uint8_t> bad = good;
        bad[static_cast<size_t>(c.mOffset)] = c.mValue;
        LoadResult r = Load(s.L, bad);
        EXPECT_EQ(r.mStatus, LUA_ERRSYNTAX) << c.mMessage;
        // rfind with position 0 is a prefix test. The test number message goes on to print both
        // values, which the table leaves out.
        EXPECT_EQ(r.mMessage.rfind(c.mMessage, 0), 0u) << r.mMessage;
    }
}

TEST(ChunkLoad, EveryTruncationIsRefused) {
    StateGuard s;
    // The program is chosen for varied records: number and string constants, nested functions, a
    // captured local and a vararg function.
    const std::vector<uint8_t> chunk = Compile(
        "local t = {1, 'two', x = 3}\n"
        "local function f(a, ...) local b = a return function() return b, arg.n end end\n"
        "print(f(t)())\n");
    ASSERT_EQ(Load(s.L, chunk).mStatus, 0);
    // Tries each length from 0 up to one byte short of the whole, so a cut falls inside every
    // field in turn.
    for (size_t n = 0; n < chunk.size(); ++n) {
        LoadResult r = Load(s.L, chunk, n);
        ASSERT_EQ(r.mStatus, LUA_ERRSYNTAX) << "prefix of " << n << " bytes";
        // An empty buffer gets a message of its own, without an offset, so the checks below do not
        // apply to it.
        if (n == 0) {
            EXPECT_EQ(r.mMessage, "test: empty chunk");
            continue;
        }
        // A cut shows up in one of two ways: Need reports "truncated", while ReadCount and
        // ReadString report a size that "exceeds the" bytes left.
        bool named = r.mMessage.find("truncated") != std::string::npos || r.mMessage.find("exceeds the") != std::string::npos;
        EXPECT_TRUE(named) << n << ": " << r.mMessage;
        EXPECT_NE(r.mMessage.find("@0x"), std::string::npos) << r.mMessage;
    }
}

TEST(ChunkLoad, BytesAfterTheChunkAreIgnored) {
    // Stored blobs may be padded; the chunk ends where its main function ends.
    StateGuard s;
    std::vector<uint8_t> chunk = WriteChunk(SetsGlobal());
    // Seven bytes that belong to no record; the load must succeed without consuming them.
    chunk.insert(chunk.end(), 7, 0xEE);
    EXPECT_EQ(Load(s.L, chunk).mStatus, 0);
}

// A lua_load reader that hands out one byte per call. The pair behind ud holds the data and the
// next index, and a null return ends the input.
const char* ReadOneByte(lua_State*, void* ud, size_t* size) {
    auto* v = static_cast<std::pair<const std::vector<uint8_t>*, size_t>*>(ud);
    if (v->second >= v->first->size()) return nullptr;
    *size = 1;
    // The index moves on only after the address of the current byte has been formed.
    return reinterpret_cast<const char*>(v->first->data() + v->second++);
}

TEST(ChunkLoad, ChunkInPiecesIsGathered) {
    StateGuard s;
    std::vector<uint8_t> chunk = WriteChunk(SetsGlobal());
    std::pair<const std::vector<uint8_t>*, size_t> reader{&chunk, 0};
    // LoadChunk needs its data in one contiguous block, so one-byte pieces must be joined before
    // it runs. Running the result shows that they were joined in order.
    ASSERT_EQ(lua_load(s.L, ReadOneByte, &reader, "=pieces"), 0) << lua_tostring(s.L, -1);
    ASSERT_EQ(lua_pcall(s.L, 0, 0, 0), 0);
    lua_getglobal(s.L, "x");
    EXPECT_EQ(lua_tonumber(s.L, -1), 42.5f);
}

TEST(ChunkLoad, SourceTextIsRefused) {
    StateGuard s;
    const char* text = "x = 1";
    // The length 5 covers "x = 1" without the terminating zero.
    EXPECT_EQ(luaL_loadbuffer(s.L, text, 5, "=script"), LUA_ERRSYNTAX);
    EXPECT_STREQ(lua_tostring(s.L, -1),
                 "script: source text cannot be loaded (only precompiled chunks are supported)");
    // Leaves the stack empty, which the height check at the end of the test relies on.
    lua_pop(s.L, 1);

    // lua_dobuffer hands the message to _ALERT and returns the status.
    std::string alerts;
    // The lambda captures nothing, so that it can convert to a plain C function. The address of
    // alerts reaches it as upvalue 1 instead.
    lua_pushlightuserdata(s.L, &alerts);
    lua_pushcclosure(
        s.L,
        [](lua_State* L) {
            static_cast<std::string*>(lua_touserdata(L, lua_upvalueindex(1)))->append(lua_tostring(L, 1));
            return 0;
        },
        1);
    lua_setglobal(s.L, "_ALERT");
    EXPECT_NE(lua_dobuffer(s.L, text, 5, "Handler"), 0);
    // A name without a leading '=' is shown as [string "..."], whereas "=script" above appeared as
    // plain script.
    EXPECT_EQ(alerts, "[string \"Handler\"]: source text cannot be loaded (only precompiled chunks are supported)");
    // Neither the message nor a result may be left behind by lua_dobuffer.
    EXPECT_EQ(lua_gettop(s.L), 0);
}

TEST(ChunkLoad, CountsAreCheckedAgainstTheBytesLeft) {
    StateGuard s;
    const std::vector<uint8_t> good = WriteChunk(SetsGlobal());
    // The code count is the last count of the main function: 3 instructions follow it.
    const size_t codeCountAt = good.size() - 3 * 4 - 4;
    struct Case {
        uint32_t mCount;
        const char* mMessage;
    };
    // Twelve bytes follow the count. A count of 4 needs 16 and is the smallest that fails,
    // 0x10000000 would need 2^30 bytes, and 0xFFFFFFFF reads as -1.
    const Case kCases[] = {
        {0x10000000u, "instruction count 268435456 exceeds the 12 bytes left"},
        {0xFFFFFFFFu, "instruction count -1 exceeds the 12 bytes left"},
        {4, "instruction count 4 exceeds the 12 bytes left"},
    };
    for (const Case& c : kCases) {
        std::vector<uint8_t> bad = good;
        // Writes the count low byte first, matching the chunk's little-endian order: 4 becomes 04
        // 00 00 00.
        for (int b = 0; b < 4; ++b) bad[codeCountAt + b] = static_cast<uint8_t>(c.mCount >> (8 * b));
        LoadResult r = Load(s.L, bad);
        EXPECT_EQ(r.mStatus, LUA_ERRSYNTAX);
        char at[16];
        // The offset expected is that of the count itself, because ReadCount moves back before
        // refusing.
        std::snprintf(at, sizeof at, "@0x%zX: ", codeCountAt);
        EXPECT_NE(r.mMessage.find(std::string(at) + c.mMessage), std::string::npos) << r.mMessage;
    }
}

TEST(ChunkLoad, UnsafeRecordsAndCodeAreRefused) {
    struct Case {
        const char* mName;
        // Changes a fresh copy of the SetsGlobal record before it is written out as a chunk.
        std::function<void(FunctionRecord&)> mBreak;
        const char* mMessage;
    };
    // The operands are picked to miss a limit. A jump of -2 at instruction 0 lands on 0 + 1 - 2 =
    // -1, constant 2 is one past the two constants, and a call with C = 5 would put its last
    // result in register 0 + 5 - 2 = 3.
    const Case kCases[] = {
        {"register", [](FunctionRecord& f) { f.mCode[0] = EncodeABC(OP_MOVE, 5, 0, 0); }, "register outside the frame"},
        {"constant", [](FunctionRecord& f) { f.mCode[0] = EncodeABx(OP_LOADK, 0, 2); }, "constant index out of range"},
        {"rk_constant", [](FunctionRecord& f) { f.mCode[0] = EncodeABC(OP_ADD, 0, K(0), K(9)); },
         "operand outside the frame or constants"},
        {"global_name", [](FunctionRecord& f) { f.mCode[1] = EncodeABx(OP_SETGLOBAL, 0, 0); },
         "global name is not a string constant"},
        {"jump_forward", [](FunctionRecord& f) { f.mCode[0] = EncodeAsBx(OP_JMP, 0, 100); }, "jump outside the code"},
        {"jump_back", [](FunctionRecord& f) { f.mCode[0] = EncodeAsBx(OP_JMP, 0, -2); }, "jump outside the code"},
        {"compare_without_jump", [](FunctionRecord& f) { f.mCode[0] = EncodeABC(OP_EQ, 0, 0, 0); },
         "comparison not followed by a jump"},
        {"skip_past_end",
         [](FunctionRecord& f) {
             // The jump is valid, since 2 + 1 - 3 = 0, and it does follow the test. What fails is
             // the skip from instruction 1 to instruction 3, in code of three instructions.
             f.mCode = {EncodeABC(OP_LOADNIL, 0, 0, 0), EncodeABC(OP_TEST, 0, 0, 1), EncodeAsBx(OP_JMP, 0, -3)};
         },
         "skip past the end of the code"},
        {"runs_off_end", [](FunctionRecord& f) { f.mCode.pop_back(); }, "code runs past its end"},
        {"no_code", [](FunctionRecord& f) { f.mCode.clear(); }, "function without code"},
        {"opcode", [](FunctionRecord& f) { f.mCode[0] = 40; }, "unknown opcode"},
        {"upvalue", [](FunctionRecord& f) { f.mCode[0] = EncodeABC(OP_GETUPVAL, 0, 0, 0); }, "upvalue index out of range"},
        {"closure_index", [](FunctionRecord& f) { f.mCode[0] = EncodeABx(OP_CLOSURE, 0, 0); }, "function index out of range"},
        {"closure_operands",
         [](FunctionRecord& f) {
             FunctionRecord inner;
             // With one upvalue, the instruction after CLOSURE must be a MOVE or GETUPVAL operand,
             // but SETGLOBAL stands there. The inner function is valid by itself and passes its
             // own check first.
             inner.mNumUps = 1;
             inner.mCode = {EncodeABC(OP_RETURN, 0, 1, 0)};
             f.mProtos = {inner};
             f.mCode[0] = EncodeABx(OP_CLOSURE, 0, 0);
         },
         "closure not followed by its upvalue operands"},
        {"frame_size", [](FunctionRecord& f) { f.mMaxStack = 251; }, "frame larger than 250 registers"},
        {"parameters", [](FunctionRecord& f) { f.mNumParams = 2; f.mIsVararg = 1; }, "parameters do not fit in the frame"},
        {"line_table", [](FunctionRecord& f) { f.mLines = {1}; }, "line table does not match the code"},
        {"call_results", [](FunctionRecord& f) { f.mCode[0] = EncodeABC(OP_CALL, 0, 1, 5); }, "results outside the frame"},
        {"concat_range", [](FunctionRecord& f) { f.mCode[0] = EncodeABC(OP_CONCAT, 0, 1, 1); }, "bad concatenation range"},
        {"setlist", [](FunctionRecord& f) { f.mCode[0] = EncodeABx(OP_SETLIST, 0, 31); }, "list outside the frame"},
        {"main_upvalues", [](FunctionRecord& f) { f.mNumUps = 1; }, "main function has upvalues"},
        {"upvalue_names", [](FunctionRecord& f) { f.mUpvalueNames = {"u"}; }, "1 upvalue names for 0 upvalues"},
        {"nesting",
         [](FunctionRecord& f) {
             FunctionRecord* at = &f;
             // Main is depth 0, so 201 levels below it reach depth 201, the first one over the
             // limit.
             for (int i = 0; i < 201; ++i) {
                 FunctionRecord inner;
                 inner.mCode = {EncodeABC(OP_RETURN, 0, 1, 0)};
                 at->mProtos = {inner};
                 // Steps into the copy held by the parent. The pointer stays valid because that
                 // parent's list is not touched again.
                 at = &at->mProtos[0];
             }
         },
         "functions nested too deep"},
    };
    StateGuard s;
    ASSERT_EQ(Load(s.L, WriteChunk(SetsGlobal())).mStatus, 0);
    for (const Case& c : kCases) {
        FunctionRecord f = SetsGlobal();
        c.mBreak(f);
        LoadResult r = Load(s.L, WriteChunk(f));
        EXPECT_EQ(r.mStatus, LUA_ERRSYNTAX) << c.mName;
        // A substring search, because the message also carries the offset and, for code faults,
        // the line and instruction.
        EXPECT_NE(r.mMessage.find(c.mMessage), std::string::npos) << c.mName << ": " << r.mMessage;
    }
}

TEST(ChunkLoad, BadConstantTypeIsRefused) {
    StateGuard s;
    std::vector<uint8_t> chunk = WriteChunk(SetsGlobal());
    // The first constant's type byte follows the constant count, right after
    // the three empty debug lists of the main function.
    const size_t typeAt = kChunkHeaderSize + (4 + 6) + 4 + 4 + 4 + 4 + 4 + 4;
    // The sum above comes to 34 bytes after the header: 10 for the source "=hand" with its size
    // and zero, 4 for the line, 4 single-byte fields, 12 for the three empty counts and 4 for the
    // constant count. This assertion catches a change of layout before the wrong byte is patched.
    ASSERT_EQ(chunk[typeAt], kConstNumber);
    chunk[typeAt] = 1;  // boolean: never in a chunk
    LoadResult r = Load(s.L, chunk);
    EXPECT_EQ(r.mStatus, LUA_ERRSYNTAX);
    EXPECT_NE(r.mMessage.find("bad constant type 1"), std::string::npos) << r.mMessage;
}

}  // namespace
}  // namespace luavm::test
