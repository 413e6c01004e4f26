// The chunk bytes: the header exactly as the game's VM expects it, and every
// field of the function records in the 5.0 order, written out by hand here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/common/byte_writer.h"
#include "tools/luac50/luac50.h"

namespace {

std::vector<uint8_t> CompileChunk(const std::string& source, const std::string& name) {
    std::vector<uint8_t> chunk;
    std::string error;
    EXPECT_TRUE(Luac50Compile(source, name, chunk, error)) << error;
    return chunk;
}

void String(kltools::ByteWriter& w, const char* s) {
    w.U32(uint32_t(std::char_traits<char>::length(s) + 1));
    w.CString(s);
}

TEST(Luac50Dump, HeaderBytes) {
    const std::vector<uint8_t> header = {
        0x1B, 'L', 'u', 'a',     // signature
        0x50,                    // version 5.0
        0x01,                    // little endian
        4, 4, 4,                 // sizeof int, size_t, Instruction
        6, 8, 9, 9,              // bits of OP, A, B, C
        4,                       // sizeof number: a float
        0x3B, 0xAF, 0xEF, 0x4B,  // 3.14159265358979323846e7 as a float: 31415926.0f
    };
    std::vector<uint8_t> chunk = CompileChunk("", "=empty");
    ASSERT_GE(chunk.size(), header.size());
    EXPECT_EQ(std::vector<uint8_t>(chunk.begin(), chunk.begin() + header.size()), header);
}

TEST(Luac50Dump, FunctionRecordsInOrder) {
    std::vector<uint8_t> chunk = CompileChunk("local u = 1.5\nfunction g() return u end", "@d.lua");

    kltools::ByteWriter w(kltools::Endian::Little);
    const uint8_t header[] = {0x1B, 'L', 'u', 'a', 0x50, 1, 4, 4, 4, 6, 8, 9, 9, 4};
    w.Raw(header, sizeof header);
    w.F32(31415926.0f);
    // main
    String(w, "@d.lua");                   // source
    w.S32(0);                              // line defined
    w.U8(0); w.U8(0); w.U8(0); w.U8(2);    // upvalues, parameters, vararg, registers
    w.U32(5);                              // line info
    for (int line : {1, 2, 2, 2, 2}) w.S32(line);
    w.U32(1);                              // locals: u from pc 1 to 4
    String(w, "u"); w.S32(1); w.S32(4);
    w.U32(0);                              // upvalue names
    w.U32(2);                              // constants
    w.U8(3); w.F32(1.5f);
    w.U8(4); String(w, "g");
    w.U32(1);                              // nested functions
    {
        w.U32(0);                          // source: the parent's
        w.S32(2);
        w.U8(1); w.U8(0); w.U8(0); w.U8(2);
        w.U32(3);
        for (int line : {2, 2, 2}) w.S32(line);
        w.U32(0);                          // no locals
        w.U32(1); String(w, "u");          // upvalue names
        w.U32(0);                          // constants
        w.U32(0);                          // nested functions
        w.U32(3);                          // code
        w.U32(0x00000004u);                // GETUPVAL 0 0
        w.U32(0x0001001Bu);                // RETURN 0 2
        w.U32(0x0000801Bu);                // RETURN 0 1
    }
    w.U32(5);                              // code
    w.U32(0x00000001u);                    // LOADK 0 0
    w.U32(0x01000022u);                    // CLOSURE 1 0
    w.U32(0x00000000u);                    // MOVE 0 0 (the closure's upvalue u)
    w.U32(0x01000047u);                    // SETGLOBAL 1 1
    w.U32(0x0000801Bu);                    // RETURN 0 1
    EXPECT_EQ(chunk, w.Bytes());
}

TEST(Luac50Dump, ConstantTypesAndStrings) {
    // nil is type 0 with no value; strings carry their terminating zero and may hold zeros.
    std::vector<uint8_t> chunk = CompileChunk("return a == nil, 'z\\0z', ''", "=k");
    kltools::ByteWriter w(kltools::Endian::Little);
    w.U32(4);
    w.U8(4); String(w, "a");
    w.U8(0);
    w.U8(4); w.U32(4); w.Raw("z\0z", 4);
    w.U8(4); w.U32(1); w.U8(0);
    w.U32(0);  // no nested functions
    const std::vector<uint8_t>& expected = w.Bytes();
    EXPECT_NE(std::search(chunk.begin(), chunk.end(), expected.begin(), expected.end()), chunk.end());
}

} // namespace
