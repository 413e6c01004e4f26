// Script table streams: the stored byte forms, the round trip, and the reader
// refusing damaged saved data with the stack as it was.
#include "script/runtime/script_test_support.h"

#include <cmath>
#include <cstring>

namespace {

using Bytes = std::vector<u8>;

class SerializeTest : public ScriptTest::ScriptFixture {
protected:
    // Pushes the table the expression gives.
    void Push(const std::string& expression) {
        ASSERT_EQ(Run("t = " + expression), "");
        lua_getglobal(State(), "t");
    }
    // Writes the table on the top and pops it; checks the measured count.
    Bytes Write(bool allowPointers = false) {
        const int top = lua_gettop(State());
        const u32 measured = LuaRuntimeBase::SerializeTable(State(), nullptr, allowPointers);
        Bytes out(measured + 8, 0xEE);
        const u32 written = LuaRuntimeBase::SerializeTable(State(), out.data(), allowPointers);
        EXPECT_EQ(measured, written);
        EXPECT_EQ(lua_gettop(State()), top);
        for (size_t i = written; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << "written past the count";
        out.resize(written);
        lua_pop(State(), 1);
        return out;
    }
    // Reads; on success the table stays pushed.
    u32 Read(const Bytes& in, bool allowPointers = false) {
        const int top = lua_gettop(State());
        const u32 n = LuaRuntimeBase::DeserializeTable(State(), in.data(), u32(in.size()), allowPointers);
        EXPECT_EQ(lua_gettop(State()), n ? top + 1 : top);
        return n;
    }
};

TEST_F(SerializeTest, StoredFormsAreExactAndReadBack) {
    const struct {
        const char* table;
        Bytes bytes;
    } cases[] = {
        {"{x = 5}", {0x43, 0x78, 0x00, 0x35, 0x05, 0x00}},
        {"{Time = 1.5}", {0x47, 0x9C, 0xA6, 0x56, 0x00, 0x31, 0x3F, 0xC0, 0x00, 0x00, 0x00}},
        {"{done = true}", {0x47, 0xE4, 0xB9, 0x02, 0x00, 0x19, 0x00}},
        {"{lap = {n = 300}}",
         {0x47, 0x2C, 0x40, 0x00, 0x51, 0x43, 0x6E, 0x00, 0x31, 0x43, 0x96, 0x00, 0x00, 0x00, 0x00}},
        {"{}", {0x00}},
        {"{a1 = false}", {0x43, 'a', '1', 0x00, 0x11, 0x00}},                        // a digit: plain key
        {"{[127] = 128}", {0x37, 0x7F, 0x31, 0x43, 0x00, 0x00, 0x00, 0x00}},          // 127 compact, 128 not
        {"{[-128] = 0.5}", {0x37, 0x80, 0x31, 0x3F, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        Push(c.table);
        EXPECT_EQ(Write(), c.bytes);
        ASSERT_EQ(Read(c.bytes), c.bytes.size());
        EXPECT_EQ(Write(), c.bytes); // the table read back writes the same stream
    }
}

TEST_F(SerializeTest, PointersAllowedKeepKeysPlainAndUserdataWithItsMetatable) {
    Push("{Time = 2}");
    const Bytes plain = Write(true);
    EXPECT_EQ(plain, (Bytes{0x43, 'T', 'i', 'm', 'e', 0x00, 0x35, 0x02, 0x00}));

    lua_State* L = State();
    luaL_newmetatable(L, "GRuntimeInstance");
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushstring(L, "box");
    std::memcpy(lua_newuserdata(L, 4), "\x01\x02\x03\x04", 4);
    luaL_getmetatable(L, "GRuntimeInstance");
    lua_setmetatable(L, -2);
    lua_settable(L, -3);
    lua_pushstring(L, "big"); // over 255 bytes: cannot be stored, skipped
    lua_newuserdata(L, 300);
    lua_settable(L, -3);
    const Bytes stream = Write(true);
    const u32 hash = stringhash32("GRuntimeInstance");
    EXPECT_EQ(stream, (Bytes{0x43, 'b', 'o', 'x', 0x00, 0x71, 4, 1, 2, 3, 4, u8(hash >> 24), u8(hash >> 16),
                             u8(hash >> 8), u8(hash), 0x00}));
    ASSERT_EQ(Read(stream, true), stream.size());
    lua_pushstring(L, "box");
    lua_gettable(L, -2);
    EXPECT_EQ(std::memcmp(lua_touserdata(L, -1), "\x01\x02\x03\x04", 4), 0);
    ASSERT_TRUE(lua_getmetatable(L, -1));
    luaL_getmetatable(L, "GRuntimeInstance");
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_settop(L, 0);

    // Without pointers the box is dropped with its key.
    lua_newtable(L);
    lua_pushstring(L, "p");
    lua_pushlightuserdata(L, const_cast<u32*>(&hash));
    lua_settable(L, -3);
    EXPECT_EQ(Write(false), Bytes{0x00});
}

TEST_F(SerializeTest, WritingSkipsWhatCannotBeStored) {
    // Functions drop with their key, a table key with its value,
    // and a table holding itself is not written into itself.
    Push("{f = function() end, [{}] = 1}");
    EXPECT_EQ(Write(), Bytes{0x00});
    ASSERT_EQ(Run("t = {}; t.me = t; t.k = {u = t}"), "");
    lua_getglobal(State(), "t");
    const Bytes stream = Write();
    EXPECT_EQ(stream, (Bytes{0x43, 'k', 0x00, 0x51, 0x00, 0x00})); // k = {} only
    // A table reached twice is written twice and read as two tables.
    ASSERT_EQ(Run("s = {}; t = {a = s, b = s}"), "");
    lua_getglobal(State(), "t");
    const Bytes twice = Write();
    ASSERT_EQ(Read(twice), twice.size());
    lua_pushstring(State(), "a");
    lua_gettable(State(), -2);
    lua_pushstring(State(), "b");
    lua_gettable(State(), -3);
    EXPECT_TRUE(lua_istable(State(), -1));
    EXPECT_FALSE(lua_rawequal(State(), -1, -2));
}

TEST_F(SerializeTest, DamagedStreamsFailWithTheStackRestored) {
    lua_State* L = State();
    const u32 hash = stringhash32("NoSuchMeta");
    const Bytes full = {0x47, 0x2C, 0x40, 0x00, 0x51, 0x43, 0x6E, 0x00, 0x31, 0x43, 0x96, 0x00, 0x00, 0x00, 0x00};
    const struct {
        const char* what;
        Bytes bytes;
        bool pointers;
    } cases[] = {
        {"NaN", {0x43, 'x', 0, 0x31, 0x7F, 0xC0, 0x00, 0x00, 0x00}, false},
        {"light userdata without pointers", {0x43, 'x', 0, 0x21, 1, 2, 3, 4, 0x00}, false},
        {"lost metatable name", {0x43, 'x', 0, 0x71, 1, 9, u8(hash >> 24), u8(hash >> 16), u8(hash >> 8), u8(hash), 0},
         true},
        {"key without value", {0x43, 'x', 0, 0x00}, false},
        {"value in key role", {0x35, 1, 0x00}, false},
        {"table as key", {0x53, 0x00, 0x35, 1, 0x00}, false},
        {"nil value", {0x43, 'x', 0, 0x01, 0x00}, false},
        {"function value", {0x43, 'x', 0, 0x61, 0x00}, false},
        {"identifier without end", {0x47, 0xFF, 0xFF, 0xFF}, false},
        {"userdata past the end", {0x43, 'x', 0, 0x71, 200, 1, 2}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lua_pushnumber(L, 7); // something below, to see the height kept
        EXPECT_EQ(Read(c.bytes, c.pointers), 0u);
        EXPECT_EQ(lua_gettop(L), 1);
        lua_settop(L, 0);
    }
    // Every cut of a good stream fails inside its bounds (the sanitiser watches the reads).
    for (size_t n = 0; n < full.size(); ++n) {
        Bytes cut(full.begin(), full.begin() + long(n));
        EXPECT_EQ(Read(cut), 0u) << n;
    }
    // Nesting deeper than any variable table is refused, not recursed without end.
    Bytes deep;
    for (int i = 0; i < 1000; ++i) deep.insert(deep.end(), {0x37, 1, 0x51});
    deep.insert(deep.end(), 1000 + 1, 0x00);
    EXPECT_EQ(Read(deep), 0u);
    EXPECT_EQ(LuaRuntimeBase::DeserializeTable(L, nullptr, 4, false), 0u);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST(PackIdentifierTest, PacksLettersOnlyAndUnpacksWithinItsBounds) {
    u8 packed[8];
    EXPECT_EQ(LuaRuntimeBase::PackIdentifier("Time", packed), 4u);
    EXPECT_EQ(Bytes(packed, packed + 4), (Bytes{0x9C, 0xA6, 0x56, 0x00}));
    EXPECT_EQ(LuaRuntimeBase::PackIdentifier("lap2", nullptr), 0u);
    EXPECT_EQ(LuaRuntimeBase::PackIdentifier("a b", nullptr), 0u);
    char text[8];
    EXPECT_EQ(LuaRuntimeBase::UnpackIdentifier(packed, 4, text, 7), 4u);
    EXPECT_STREQ(text, "Time");
    EXPECT_EQ(LuaRuntimeBase::UnpackIdentifier(packed, 3, text, 7), 0u); // cut before its end code
    EXPECT_EQ(LuaRuntimeBase::UnpackIdentifier(packed, 4, text, 3), 0u); // longer than the room
}

} // namespace
