// Script table streams: the activities keep their variables in these across
// heap resets and saves. A stream is read back from saved data, so the reader
// trusts nothing in it: every byte read is checked against the input's end,
// identifiers against their buffer and nesting against a fixed depth.
#include "foundation/base/name_hash.h"
#include "luavm/lauxlib.h"
#include "luavm/lua.h"
#include "script/runtime/lua_runtime.h"

#include <cmath>
#include <cstring>

namespace {

constexpr u8 kItem = 0x01;
constexpr u8 kKey = 0x02;
constexpr u8 kCompact = 0x04;
constexpr u8 kTrue = 0x08;
constexpr u32 kIdentifierRoom = 128; // the reader's buffer, the 0 included
// Variable tables are shallow trees; a deeper stream is damaged (or hostile)
// and would otherwise recurse as deep as it likes.
constexpr int kMaxDepth = 32;

// Writes to `out` when it is given; counts in any case.
struct Writer {
    u8* mOut;
    u32 mCount = 0;
    void Byte(u8 b) {
        if (mOut) mOut[mCount] = b;
        ++mCount;
    }
    void Bytes(const void* p, u32 n) {
        if (mOut) std::memcpy(mOut + mCount, p, n);
        mCount += n;
    }
    // Big-endian, the order the stored streams keep.
    void Word(u32 w) {
        Byte(u8(w >> 24));
        Byte(u8(w >> 16));
        Byte(u8(w >> 8));
        Byte(u8(w));
    }
    // Sets bits in a header already written.
    void Or(u32 at, u8 bits) {
        if (mOut) mOut[at] = u8(mOut[at] | bits);
    }
};

bool KeyKept(int type) { return type == LUA_TBOOLEAN || type == LUA_TNUMBER || type == LUA_TSTRING; }

bool ValueKept(lua_State* L, int index, bool allowPointers) {
    switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
    case LUA_TNUMBER:
    case LUA_TSTRING:
    case LUA_TTABLE: return true;
    case LUA_TLIGHTUSERDATA: return allowPointers;
    case LUA_TUSERDATA: return allowPointers && lua_userdatalen(L, index) <= 255;
    default: return false;
    }
}

// The name the metatable of the userdata at `index` is registered under, hashed; 0 for none.
u32 MetatableNameHash(lua_State* L, int index) {
    if (!lua_getmetatable(L, index)) return 0;
    lua_rawget(L, LUA_REGISTRYINDEX); // the registry maps each named metatable to its name
    const u32 hash = lua_type(L, -1) == LUA_TSTRING ? stringhash32(lua_tostring(L, -1)) : 0;
    lua_pop(L, 1);
    return hash;
}

struct Path {
    const void* mTables[kMaxDepth + 1];
    int mDepth = 0;
    bool Holds(const void* t) const {
        for (int i = 0; i < mDepth; ++i)
            if (mTables[i] == t) return true;
        return false;
    }
};

void WriteTable(lua_State* L, Writer& w, bool allowPointers, Path& path);

void WriteItem(lua_State* L, int index, Writer& w, bool key, bool allowPointers, Path& path) {
    const int type = lua_type(L, index);
    const u32 header = w.mCount;
    w.Byte(u8(kItem | (key ? kKey : 0) | (type << 4)));
    switch (type) {
    case LUA_TBOOLEAN:
        if (lua_toboolean(L, index)) w.Or(header, kTrue);
        break;
    case LUA_TNUMBER: {
        const float f = lua_tonumber(L, index);
        // Only finite values near the byte range convert without overflow.
        if (f > -129.0f && f < 128.0f) {
            const s8 b = s8(int(f));
            if (float(b) == f) {
                w.Or(header, kCompact);
                w.Byte(u8(b));
                break;
            }
        }
        u32 bits;
        std::memcpy(&bits, &f, 4);
        w.Word(bits);
        break;
    }
    case LUA_TSTRING: {
        const char* text = lua_tostring(L, index);
        const u32 plain = u32(std::strlen(text)) + 1;
        if (key && !allowPointers) {
            const u32 packed = LuaRuntimeBase::PackIdentifier(text, nullptr);
            if (packed > 0 && packed < plain && packed <= 128 && plain - 1 <= 127) {
                w.Or(header, kCompact);
                if (w.mOut) LuaRuntimeBase::PackIdentifier(text, w.mOut + w.mCount);
                w.mCount += packed;
                break;
            }
        }
        w.Bytes(text, plain);
        break;
    }
    case LUA_TLIGHTUSERDATA: {
        // The low 4 bytes: pointer values are kept only for the running session.
        const uintptr_t p = reinterpret_cast<uintptr_t>(lua_touserdata(L, index));
        w.Word(u32(p));
        break;
    }
    case LUA_TUSERDATA: {
        const u32 n = u32(lua_userdatalen(L, index));
        w.Byte(u8(n));
        w.Bytes(lua_touserdata(L, index), n);
        w.Word(MetatableNameHash(L, index));
        break;
    }
    case LUA_TTABLE:
        lua_pushvalue(L, index);
        WriteTable(L, w, allowPointers, path);
        lua_pop(L, 1);
        break;
    default: break;
    }
}

// The table on the stack top.
void WriteTable(lua_State* L, Writer& w, bool allowPointers, Path& path) {
    path.mTables[path.mDepth++] = lua_topointer(L, -1);
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        const int top = lua_gettop(L);
        bool kept = KeyKept(lua_type(L, top - 1)) && ValueKept(L, top, allowPointers);
        // A table already on the path would be written without end; one past
        // the depth could not be read back.
        if (kept && lua_type(L, top) == LUA_TTABLE)
            kept = path.mDepth < kMaxDepth && !path.Holds(lua_topointer(L, top));
        if (kept) {
            WriteItem(L, top - 1, w, true, allowPointers, path);
            WriteItem(L, top, w, false, allowPointers, path);
        }
        lua_pop(L, 1);
    }
    --path.mDepth;
    w.Byte(0);
}

struct Reader {
    const u8* mIn;
    u32 mLength;
    u32 mAt = 0;
    bool Has(u32 n) const { return mLength - mAt >= n; }
    u32 Word() {
        const u8* p = mIn + mAt;
        mAt += 4;
        return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | u32(p[3]);
    }
};

bool ReadTable(lua_State* L, Reader& r, bool allowPointers, int depth);

// Pushes one item's value; false (nothing pushed) when it cannot be read.
bool ReadItem(lua_State* L, Reader& r, u8 header, bool key, bool allowPointers, int depth) {
    switch (header >> 4) {
    case LUA_TBOOLEAN: lua_pushboolean(L, (header & kTrue) != 0); return true;
    case LUA_TLIGHTUSERDATA:
        if (key || !allowPointers || !r.Has(4)) return false;
        lua_pushlightuserdata(L, reinterpret_cast<void*>(uintptr_t(r.Word())));
        return true;
    case LUA_TNUMBER: {
        float f;
        if (header & kCompact) {
            if (!r.Has(1)) return false;
            f = float(s8(r.mIn[r.mAt++]));
        } else {
            if (!r.Has(4)) return false;
            const u32 bits = r.Word();
            std::memcpy(&f, &bits, 4);
            if (std::isnan(f)) return false;
        }
        lua_pushnumber(L, f);
        return true;
    }
    case LUA_TSTRING: {
        if (header & kCompact) {
            char text[kIdentifierRoom];
            const u32 used = LuaRuntimeBase::UnpackIdentifier(r.mIn + r.mAt, r.mLength - r.mAt, text, kIdentifierRoom - 1);
            if (used == 0) return false;
            r.mAt += used;
            lua_pushstring(L, text);
            return true;
        }
        const void* end = std::memchr(r.mIn + r.mAt, 0, r.mLength - r.mAt);
        if (!end) return false;
        const u32 n = u32(static_cast<const u8*>(end) - (r.mIn + r.mAt));
        lua_pushlstring(L, reinterpret_cast<const char*>(r.mIn + r.mAt), n);
        r.mAt += n + 1;
        return true;
    }
    case LUA_TTABLE:
        if (key || depth >= kMaxDepth) return false;
        return ReadTable(L, r, allowPointers, depth + 1);
    case LUA_TUSERDATA: {
        if (key || !allowPointers || !r.Has(1)) return false;
        const u32 n = r.mIn[r.mAt];
        if (!r.Has(1 + n + 4)) return false;
        ++r.mAt;
        void* box = lua_newuserdata(L, n);
        std::memcpy(box, r.mIn + r.mAt, n);
        r.mAt += n;
        const u32 hash = r.Word();
        if (hash == 0) return true;
        lua_pushnil(L);
        while (lua_next(L, LUA_REGISTRYINDEX)) {
            if (lua_type(L, -2) == LUA_TSTRING && stringhash32(lua_tostring(L, -2)) == hash) {
                lua_setmetatable(L, -3); // the value found
                lua_pop(L, 1);           // the key
                return true;
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1); // the userdata: its metatable's name is gone
        return false;
    }
    default: return false; // nil, functions, threads and unknown codes
    }
}

// Pushes a new table read from the stream; on failure the stack is as before.
bool ReadTable(lua_State* L, Reader& r, bool allowPointers, int depth) {
    const int base = lua_gettop(L);
    lua_newtable(L);
    bool wantKey = true;
    for (;;) {
        if (!r.Has(1)) break;
        const u8 header = r.mIn[r.mAt++];
        if ((header & kItem) == 0) {
            if (wantKey) return true;
            break;
        }
        if (((header & kKey) != 0) != wantKey) break;
        if (!ReadItem(L, r, header, wantKey, allowPointers, depth)) break;
        if (!wantKey) lua_settable(L, -3);
        wantKey = !wantKey;
    }
    lua_settop(L, base);
    return false;
}

} // namespace

u32 LuaRuntimeBase::PackIdentifier(const char* text, u8* out) {
    u32 bits = 0, pending = 0, count = 0;
    auto append = [&](u32 code) { bits |= code << pending, pending += 5; };
    for (const char* c = text;; ++c) {
        const char ch = *c;
        if (ch >= 'A' && ch <= 'Z') {
            append(28);
            append(u32(ch - 'A' + 1));
        } else if (ch >= 'a' && ch <= 'z') append(u32(ch - 'a' + 1));
        else if (ch == '_') append(27);
        else if (ch == '\0') append(0);
        else return 0;
        const u32 keep = ch == '\0' ? 0 : 7;
        while (pending > keep) {
            if (out) out[count] = u8(bits);
            ++count;
            bits >>= 8;
            pending = pending >= 8 ? pending - 8 : 0;
        }
        if (ch == '\0') return count;
    }
}

u32 LuaRuntimeBase::UnpackIdentifier(const u8* in, u32 length, char* text, u32 room) {
    u32 bits = 0, pending = 0, used = 0, written = 0;
    bool upper = false;
    for (;;) {
        if (pending < 5) {
            if (used >= length) return 0;
            bits |= u32(in[used++]) << pending;
            pending += 8;
        }
        const u32 code = bits & 31;
        bits >>= 5;
        pending -= 5;
        if (code == 0) {
            text[written] = '\0';
            return used;
        }
        if (code == 28) {
            upper = true;
            continue;
        }
        if (code > 28) continue;
        if (written >= room) return 0;
        text[written++] = code == 27 ? '_' : char((upper ? 'A' : 'a') + code - 1);
        upper = false;
    }
}

void LuaRuntimeBase::CopyUnalignedWord32(void* destination, const void* source) {
    u8* d = static_cast<u8*>(destination);
    const u8* s = static_cast<const u8*>(source);
    for (int i = 0; i < 4; ++i) d[i] = s[i];
}

u32 LuaRuntimeBase::SerializeTable(lua_State* L, u8* out, bool allowPointers) {
    Writer w{out};
    if (!lua_istable(L, -1)) {
        w.Byte(0);
        return w.mCount;
    }
    Path path;
    WriteTable(L, w, allowPointers, path);
    return w.mCount;
}

u32 LuaRuntimeBase::DeserializeTable(lua_State* L, const u8* in, u32 length, bool allowPointers) {
    if (!in) return 0;
    Reader r{in, length};
    return ReadTable(L, r, allowPointers, 0) ? r.mAt : 0;
}
