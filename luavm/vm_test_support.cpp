// Test helpers of the script VM: the chunk writer, the compiled-program
// harness, the small test library and the recording allocation hooks.
// The bound C functions keep no objects with destructors across VM calls
// (errors unwind with longjmp).
#include "luavm/vm_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "luavm/lauxlib.h"
#include "tools/common/byte_writer.h"
#include "tools/luac50/luac50.h"

namespace luavm::test {
namespace {

// Turns function records into chunk bytes, runs compiled programs in Lua states, and supplies the
// C functions and allocation hooks the tests need. RunSource is the whole path: compile, open a
// state, bind print and the library, run through RunChunk, close. Print reaches its output string
// through an upvalue, and RunChunk copies that string into the result. The two hooks share one
// log, which tests read and adjust through Hooks().
void WriteString(kltools::ByteWriter& w, const std::string& s, bool absentWhenEmpty) {
    if (s.empty() && absentWhenEmpty) {
        w.U32(0);
        return;
    }
    // The stored size counts the closing zero: "ab" is written as 3. An empty string that is not
    // absent therefore has size 1, distinct from the 0 above.
    w.U32(static_cast<uint32_t>(s.size() + 1));
    w.CString(s);
}

// The order of the fields is the chunk format itself, so nothing here can be reordered. Counts
// come from the vectors, but mNumUps is written as given and nothing checks it against
// mUpvalueNames, nor mLines against mCode; the caller decides whether they agree.
void WriteFunction(kltools::ByteWriter& w, const FunctionRecord& f) {
    WriteString(w, f.mSource, true);
    w.S32(f.mLineDefined);
    w.U8(f.mNumUps);
    w.U8(f.mNumParams);
    w.U8(f.mIsVararg);
    w.U8(f.mMaxStack);
    w.S32(static_cast<int32_t>(f.mLines.size()));
    for (int line : f.mLines) w.S32(line);
    w.S32(static_cast<int32_t>(f.mLocals.size()));
    for (const auto& l : f.mLocals) {
        WriteString(w, l.mName, false);
        w.S32(l.mStartPc);
        w.S32(l.mEndPc);
    }
    w.S32(static_cast<int32_t>(f.mUpvalueNames.size()));
    for (const auto& n : f.mUpvalueNames) WriteString(w, n, false);
    w.S32(static_cast<int32_t>(f.mConstants.size()));
    for (const auto& c : f.mConstants) {
        if (std::holds_alternative<std::monostate>(c.mValue)) {
            w.U8(kConstNil);
        } else if (const float* n = std::get_if<float>(&c.mValue)) {
            w.U8(kConstNumber);
            w.F32(*n);
        } else {
            w.U8(kConstString);
            WriteString(w, std::get<std::string>(c.mValue), false);
        }
    }
    w.S32(static_cast<int32_t>(f.mProtos.size()));
    // Nested functions are written whole, with their own code, before the code of the function
    // that holds them.
    for (const auto& p : f.mProtos) WriteFunction(w, p);
    w.S32(static_cast<int32_t>(f.mCode.size()));
    for (uint32_t i : f.mCode) w.U32(i);
}

// ---- test library ----
std::string* OutputOf(lua_State* L) { return static_cast<std::string*>(lua_touserdata(L, lua_upvalueindex(1))); }

// Does not look for __tostring, so a table prints as its type and address, which changes between
// runs and cannot be matched exactly.
void AppendValue(lua_State* L, int i, std::string* out) {
    char buf[64];
    switch (lua_type(L, i)) {
        case LUA_TNUMBER:
            std::snprintf(buf, sizeof buf, "%.14g", static_cast<double>(lua_tonumber(L, i)));
            out->append(buf);
            return;
        case LUA_TSTRING:
            // Appends by length, so a string with zero bytes inside is kept whole.
            out->append(lua_tostring(L, i), lua_strlen(L, i));
            return;
        case LUA_TNIL:
            out->append("nil");
            return;
        case LUA_TBOOLEAN:
            out->append(lua_toboolean(L, i) ? "true" : "false");
            return;
        default:
            std::snprintf(buf, sizeof buf, "%s: %p", lua_typename(L, lua_type(L, i)), lua_topointer(L, i));
            out->append(buf);
            return;
    }
}

int Print(lua_State* L) {
    std::string* out = OutputOf(L);
    int n = lua_gettop(L);
    for (int i = 1; i <= n; ++i) {
        if (i > 1) out->push_back('\t');
        AppendValue(L, i, out);
    }
    out->push_back('\n');
    return 0;
}

int Next(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    // Pads a missing key with nil, which starts the traversal at the first entry.
    lua_settop(L, 2);
    // lua_next replaces the key with a key and value pair, or pops it and pushes nothing at the
    // end; the nil below then stops the loop.
    if (lua_next(L, 1)) return 2;
    lua_pushnil(L);
    return 1;
}

// Returns the three values a generic for expects: the iterator, the table and a nil first key.
int Pairs(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_pushcfunction(L, Next);
    lua_pushvalue(L, 1);
    lua_pushnil(L);
    return 3;
}

int ToString(lua_State* L) {
    luaL_checkany(L, 1);
    if (luaL_callmeta(L, 1, "__tostring")) return 1;
    char buf[64];
    switch (lua_type(L, 1)) {
        case LUA_TNUMBER:
        case LUA_TSTRING:
            // lua_tostring converts a number in place, so it works on a copy and leaves the
            // argument as it was.
            lua_pushvalue(L, 1);
            lua_tostring(L, -1);
            return 1;
        case LUA_TNIL:
            lua_pushliteral(L, "nil");
            return 1;
        case LUA_TBOOLEAN:
            lua_pushstring(L, lua_toboolean(L, 1) ? "true" : "false");
            return 1;
        default:
            std::snprintf(buf, sizeof buf, "%s: %p", lua_typename(L, lua_type(L, 1)), lua_topointer(L, 1));
            lua_pushstring(L, buf);
            return 1;
    }
}

int Error(lua_State* L) {
    int level = static_cast<int>(luaL_optnumber(L, 2, 1));
    // Drops the level, already read, so that the position and message are the top two values when
    // they are joined.
    lua_settop(L, 1);
    if (lua_isstring(L, 1) && level > 0) {
        luaL_where(L, level);
        lua_pushvalue(L, 1);
        lua_concat(L, 2);
    }
    return lua_error(L);
}

int PCall(lua_State* L) {
    luaL_checkany(L, 1);
    // The function sits at index 1 with its arguments above, hence the count less one. Afterwards
    // only the results, or a single error value, remain.
    int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
    lua_pushboolean(L, status == 0);
    // Slides the status under the results, so two results make three return values.
    lua_insert(L, 1);
    return lua_gettop(L);
}

int SetMetatable(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    // A missing second argument becomes nil, which removes the metatable. The call below pops it
    // and leaves the table as the result.
    lua_settop(L, 2);
    lua_setmetatable(L, 1);
    return 1;
}

int GetMetatable(lua_State* L) {
    luaL_checkany(L, 1);
    // lua_getmetatable pushes nothing when there is none, so nil has to be supplied.
    if (!lua_getmetatable(L, 1)) lua_pushnil(L);
    return 1;
}

int RawGet(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checkany(L, 2);
    lua_rawget(L, 1);
    return 1;
}

int RawSet(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checkany(L, 2);
    luaL_checkany(L, 3);
    lua_rawset(L, 1);
    return 1;
}

int Type(lua_State* L) {
    luaL_checkany(L, 1);
    lua_pushstring(L, lua_typename(L, lua_type(L, 1)));
    return 1;
}

int Unpack(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    int n = luaL_getn(L, 1);
    // A C function starts with room for only a few values, so space for all n must be reserved
    // before the pushes.
    luaL_checkstack(L, n, "table too big to unpack");
    for (int i = 1; i <= n; ++i) lua_rawgeti(L, 1, i);
    return n;
}

int Assert(lua_State* L) {
    luaL_checkany(L, 1);
    // The message is passed as an argument to "%s", so a percent sign in it is not read as a
    // format.
    if (!lua_toboolean(L, 1)) return luaL_error(L, "%s", luaL_optstring(L, 2, "assertion failed!"));
    lua_settop(L, 1);
    return 1;
}

// ---- recording hooks ----
HookLog sLog;

// Logs the request before deciding whether to fail it, so refused requests are counted too.
void* RecordingResize(lua_State* L, void* block, uint32_t oldsize, uint32_t newsize, LuaAllocType tag) {
    if (tag < 1 || tag > LUA_ALLOC_NODE) sLog.mBadTag = true;
    // The mask keeps the shift below 32; a tag outside the range wraps onto another bit, and
    // mBadTag tells of it.
    sLog.mTagsSeen |= 1u << (tag & 31);
    sLog.mTags.push_back(tag);
    sLog.mWithState.push_back(L != nullptr);
    if (newsize > sLog.mLargestRequest) sLog.mLargestRequest = newsize;
    int64_t request = sLog.mRequests++;
    // Numbers start at 0: with mFailFrom = 2 the first two requests succeed. A refused resize
    // leaves the old block and the live count untouched.
    if (sLog.mFailFrom >= 0 && request >= sLog.mFailFrom) return nullptr;
    void* p;
    if (sLog.mAlwaysMove) {
        // The new block is taken while the old one is still held, so the address must differ. If
        // malloc fails, the old block stays valid.
        p = std::malloc(newsize);
        if (p && block) {
            std::memcpy(p, block, oldsize < newsize ? oldsize : newsize);
            std::free(block);
        }
    } else {
        p = std::realloc(block, newsize);
    }
    // Widened to signed first, since shrinking from 64 to 16 must add -48 and not wrap.
    if (p) sLog.mLiveBytes += static_cast<int64_t>(newsize) - static_cast<int64_t>(oldsize);
    return p;
}

void RecordingFree(lua_State*, void* block, uint32_t oldsize, LuaAllocType tag) {
    if (tag < 1 || tag > LUA_ALLOC_NODE) sLog.mBadTag = true;
    // Relies on the caller passing the block's current size; otherwise the count does not return
    // to zero.
    sLog.mLiveBytes -= oldsize;
    std::free(block);
}

}  // namespace

std::vector<uint8_t> WriteChunk(const FunctionRecord& main, bool bigEndian) {
    kltools::ByteWriter w(bigEndian ? kltools::Endian::Big : kltools::Endian::Little);
    w.Raw(kChunkSignature, kChunkSignatureSize);
    w.U8(kChunkVersion);
    // Must agree with the byte order given to the writer above, as the loader reads the rest of
    // the chunk by this flag.
    w.U8(bigEndian ? kChunkBigEndian : kChunkLittleEndian);
    w.U8(kChunkSizeInt);
    w.U8(kChunkSizeSizeT);
    w.U8(kChunkSizeInstruction);
    w.U8(kSizeOp);
    w.U8(kSizeA);
    w.U8(kSizeB);
    w.U8(kSizeC);
    w.U8(kChunkSizeNumber);
    w.F32(kChunkTestNumber);
    WriteFunction(w, main);
    return w.Take();
}

std::vector<uint8_t> Compile(const std::string& source, const std::string& name) {
    std::vector<uint8_t> chunk;
    std::string error;
    bool ok = Luac50Compile(source, name, chunk, error);
    // A failed expectation does not stop the test, so the caller still receives whatever the chunk
    // holds.
    EXPECT_TRUE(ok) << error << "\n" << source;
    return chunk;
}

// L keeps only the address of *out, so the string must outlive every call to print in that state.
void BindPrint(lua_State* L, std::string* out) {
    lua_pushstring(L, "print");
    lua_pushlightuserdata(L, out);
    lua_pushcclosure(L, Print, 1);
    lua_settable(L, LUA_GLOBALSINDEX);
}

void BindTestLibrary(lua_State* L) {
    static const luaL_reg kFunctions[] = {
        {"next", Next},       {"pairs", Pairs},   {"tostring", ToString}, {"error", Error},
        {"pcall", PCall},     {"setmetatable", SetMetatable}, {"getmetatable", GetMetatable},
        {"rawget", RawGet},   {"rawset", RawSet}, {"type", Type},         {"unpack", Unpack},
        {"assert", Assert},   {nullptr, nullptr},
    };
    for (const luaL_reg* r = kFunctions; r->name; ++r) lua_register(L, r->name, r->func);
}

// A load error skips the call and keeps its own status. *output is copied, not cleared, so a
// second run with the same string also returns the earlier text.
RunResult RunChunk(lua_State* L, const std::vector<uint8_t>& chunk, std::string* output, const char* name) {
    RunResult r;
    int top = lua_gettop(L);
    r.mStatus = luaL_loadbuffer(L, reinterpret_cast<const char*>(chunk.data()), chunk.size(), name);
    if (r.mStatus == 0) r.mStatus = lua_pcall(L, 0, 0, 0);
    if (r.mStatus != 0) {
        const char* msg = lua_tostring(L, -1);
        // The message is null when the error value is not a string or number, such as a table. It
        // is copied before the stack is cut back, because the text belongs to the Lua value.
        r.mError = msg ? msg : "(no message)";
    }
    lua_settop(L, top);
    if (output) r.mOutput = *output;
    return r;
}

RunResult RunSource(const std::string& source) {
    std::vector<uint8_t> chunk = Compile(source);
    lua_State* L = lua_open();
    std::string out;
    BindPrint(L, &out);
    BindTestLibrary(L);
    RunResult r = RunChunk(L, chunk, &out);
    // Closing here gives all of the state's blocks back before the caller looks at the live byte
    // count.
    lua_close(L);
    return r;
}

HookLog& Hooks() { return sLog; }

// Call it with no state open, since blocks taken earlier are missing from the fresh count. Set
// flags such as mAlwaysMove afterwards.
void InstallRecordingHooks() {
    sLog = HookLog{};
    luaM_setallocator(RecordingResize, RecordingFree);
}

void RestoreDefaultHooks() { luaM_setallocator(nullptr, nullptr); }

}  // namespace luavm::test
