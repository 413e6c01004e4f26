// The C interface: stack indices (positive from the frame base, negative from
// the top, pseudo-indices for the registry, the globals and a C function's
// upvalues) turned into values, and the operations on them.
#include <cstdio>
#include <cstring>

#include "luavm/lauxlib.h"
#include "luavm/luavm_internal.h"

using namespace luavm;

namespace {

// The value at idx, or null for an unacceptable index.
TValue* Index2Adr(lua_State* L, int idx) {
    // With three values in the frame, index 1 is mBase[0] and index 3 the top value, while index 4
    // would reach mTop and gives null.
    if (idx > 0) {
        StkId o = L->mBase + (idx - 1);
        return o < L->mTop ? o : nullptr;
    }
    // Negative indices above the registry's count from the top: with three values, -1 is the top
    // one, -3 the one at mBase, and -4 gives null, as does 0.
    if (idx > LUA_REGISTRYINDEX) {
        if (idx == 0 || -idx > L->mTop - L->mBase) return nullptr;
        return L->mTop + idx;
    }
    if (idx == LUA_REGISTRYINDEX) return &G(L)->mRegistry;
    if (idx == LUA_GLOBALSINDEX) return &L->mGt;
    // At the base call level no function is running, so there are no upvalues to address.
    if (L->mCi == L->mBaseCi) return nullptr;
    Closure* f = CurrentFunc(L);
    if (!f->c.mIsC) return nullptr;
    // Upvalue indices go down from the globals index: LUA_GLOBALSINDEX - 1 gives n = 1 and so
    // mUpvalue[0]. An n beyond the closure's count gives null.
    int n = LUA_GLOBALSINDEX - idx;
    return n <= f->c.mNumUp ? &f->c.mUpvalue[n - 1] : nullptr;
}

// Reads treat an unacceptable index as nil.
const TValue* Get(lua_State* L, int idx) {
    const TValue* o = Index2Adr(L, idx);
    return o ? o : &kNilObject;
}

// Null stands both for an unacceptable index and for a value that is not a table. The raw reads
// then give nil and the raw writes store nothing, but their effect on the stack height stays the
// same.
Table* GetTableAt(lua_State* L, int idx) {
    const TValue* o = Index2Adr(L, idx);
    return o && IsTable(o) ? o->mV.mTable : nullptr;
}

// New C closures take their environment from here: that of the running function, or the globals
// table when none is running.
Table* CurrentEnv(lua_State* L) {
    if (L->mCi == L->mBaseCi) return L->mGt.mV.mTable;
    return CurrentFunc(L)->c.mEnv;
}

struct CallArgs {
    // An offset and not a pointer, because the stack may move when it grows.
    ptrdiff_t mFunc;
    int mNResults;
};

void ProtectedCall(lua_State* L, void* ud) {
    CallArgs* c = static_cast<CallArgs*>(ud);
    if (c->mNResults > 0) CheckStack(L, c->mNResults);
    // The offset is turned back into a pointer only after CheckStack, which may have moved the
    // stack.
    Call(L, RestoreStack(L, c->mFunc), c->mNResults);
}

struct CCallArgs {
    lua_CFunction mFunc;
    void* mUd;
};

void ProtectedCCall(lua_State* L, void* ud) {
    CCallArgs* c = static_cast<CCallArgs*>(ud);
    // The closure is made inside the protected call, so an error raised while allocating it is
    // caught and comes back as lua_cpcall's status.
    Closure* cl = CClosureNew(L, 0, CurrentEnv(L));
    cl->c.mF = c->mFunc;
    SetClosure(L->mTop, cl);
    IncrTop(L);
    SetLight(L->mTop, c->mUd);
    IncrTop(L);
    Call(L, L->mTop - 2, 0);
}

struct LoadArgs {
    lua_Chunkreader mReader;
    void* mUd;
    const char* mName;
};

void ProtectedLoad(lua_State* L, void* ud) {
    LoadArgs* a = static_cast<LoadArgs*>(ud);
    size_t size = 0;
    const char* data = a->mReader(L, a->mUd, &size);
    // A null piece counts as empty, whatever size the reader reported.
    if (data == nullptr) size = 0;
    if (size > 0) {
        size_t more = 0;
        const char* next = a->mReader(L, a->mUd, &more);
        if (next != nullptr && more > 0) {
            // A chunk in pieces is gathered into the state's buffer first.
            Buffer* b = &G(L)->mBuff;
            MemSize used = size;
            std::memcpy(BufferReserve(L, b, used), data, size);
            while (next != nullptr && more > 0) {
                if (used + more >= kMaxSizeT) RunError(L, "chunk too large");
                // Reserving twice the need saves regrowing for each piece: with 300 bytes held and
                // 200 arriving, a buffer smaller than 500 is asked to grow to 1000. The bytes
                // gathered so far must survive this call.
                if (used + more > b->mSize) BufferReserve(L, b, 2 * (used + more));
                std::memcpy(b->mData + used, next, more);
                used += more;
                next = a->mReader(L, a->mUd, &more);
            }
            data = b->mData;
            size = static_cast<size_t>(used);
        }
    }
    char id[64];
    ChunkId(id, a->mName, sizeof id);
    if (size == 0) {
        PushFString(L, "%s: empty chunk", id);
        Throw(L, LUA_ERRSYNTAX);
    }
    // The size is at least 1 here, so the first byte can be read. It alone decides whether the
    // chunk is refused as source text.
    if (data[0] != kChunkSignature[0]) {
        PushFString(L, "%s: source text cannot be loaded (only precompiled chunks are supported)", id);
        Throw(L, LUA_ERRSYNTAX);
    }
    LoadChunk(L, reinterpret_cast<const uint8_t*>(data), size, a->mName);
}

void CallAlert(lua_State* L, int status) {
    if (status == 0) return;
    lua_getglobal(L, "_ALERT");
    if (lua_isfunction(L, -1)) {
        // The stack holds the message and then _ALERT; swapping them puts the function below its
        // argument, and the call takes both off. The other branch pops the same two, so the
        // message is gone either way.
        lua_insert(L, -2);
        lua_call(L, 1, 0);
        return;
    }
    std::fprintf(stderr, "%s\n", lua_tostring(L, -2));
    lua_pop(L, 2);
}

}  // namespace

lua_CFunction lua_atpanic(lua_State* L, lua_CFunction panicf) {
    lua_CFunction old = G(L)->mPanic;
    G(L)->mPanic = panicf;
    return old;
}

int lua_gettop(lua_State* L) { return static_cast<int>(L->mTop - L->mBase); }

void lua_settop(lua_State* L, int idx) {
    if (idx >= 0) {
        int have = lua_gettop(L);
        // The stack may move here, so mBase is read again below. Growing from 2 to 4 values fills
        // two slots with nil; shrinking only moves mTop back.
        if (idx > have) CheckStack(L, idx - have);
        while (L->mTop < L->mBase + idx) SetNil(L->mTop++);
        L->mTop = L->mBase + idx;
        return;
    }
    // Index -1 drops nothing and -2 drops one value. A count larger than the frame is cut, so mTop
    // never goes below mBase.
    int drop = -(idx + 1);
    if (drop > lua_gettop(L)) drop = lua_gettop(L);
    L->mTop -= drop;
}

void lua_pushvalue(lua_State* L, int idx) {
    // An unacceptable index pushes nil, so the stack grows by one in every case.
    TValue v = *Get(L, idx);
    *L->mTop = v;
    IncrTop(L);
}

void lua_remove(lua_State* L, int idx) {
    StkId p = Index2Adr(L, idx);
    // Only slots of the current frame can be removed; pseudo-indices resolve to values stored
    // elsewhere and are ignored.
    if (p == nullptr || p < L->mBase || p >= L->mTop) return;
    while (++p < L->mTop) p[-1] = *p;
    --L->mTop;
}

void lua_insert(lua_State* L, int idx) {
    StkId p = Index2Adr(L, idx);
    if (p == nullptr || p < L->mBase || p >= L->mTop) return;
    // The top value is saved because the shift overwrites its slot: a b c with index 1 becomes a a
    // b, and then c a b.
    TValue top = L->mTop[-1];
    for (StkId q = L->mTop - 1; q > p; --q) *q = q[-1];
    *p = top;
}

void lua_replace(lua_State* L, int idx) {
    if (L->mTop <= L->mBase) return;
    TValue* o = Index2Adr(L, idx);
    TValue v = L->mTop[-1];
    if (o && !(o == &L->mGt && !IsTable(&v))) *o = v;  // the globals stay a table
    // The value is popped even when nothing was stored, so the caller's stack count does not
    // depend on the index.
    --L->mTop;
}

int lua_checkstack(lua_State* L, int extra) {
    if (extra < 0 || lua_gettop(L) + extra > 1000000) return 0;
    CheckStack(L, extra);
    // The call frame has its own limit, which must be raised along with the stack for the extra
    // slots to belong to this call.
    if (L->mCi->mTop < L->mTop + extra) L->mCi->mTop = L->mTop + extra;
    return 1;
}

int lua_type(lua_State* L, int idx) {
    // Index2Adr is used directly and not Get, so that an unacceptable index gives LUA_TNONE and
    // can be told from a real nil.
    const TValue* o = Index2Adr(L, idx);
    return o ? o->mTt : LUA_TNONE;
}

const char* lua_typename(lua_State*, int type) { return TypeName(type); }

int lua_iscfunction(lua_State* L, int idx) {
    const TValue* o = Get(L, idx);
    return IsFunction(o) && o->mV.mClosure->c.mIsC;
}

int lua_isnumber(lua_State* L, int idx) {
    TValue n;
    // Tests whether the value converts and not its type; the conversion goes into a local, and the
    // stack slot keeps what it had.
    return ToNumber(Get(L, idx), &n) != nullptr;
}

int lua_isstring(lua_State* L, int idx) {
    int t = lua_type(L, idx);
    return t == LUA_TSTRING || t == LUA_TNUMBER;
}

int lua_isuserdata(lua_State* L, int idx) {
    int t = lua_type(L, idx);
    return t == LUA_TUSERDATA || t == LUA_TLIGHTUSERDATA;
}

int lua_rawequal(lua_State* L, int idx1, int idx2) {
    const TValue* a = Index2Adr(L, idx1);
    const TValue* b = Index2Adr(L, idx2);
    // An unacceptable index equals nothing, not even another unacceptable one, although the reads
    // through Get treat both as nil.
    return a && b && RawEqual(a, b);
}

int lua_equal(lua_State* L, int idx1, int idx2) {
    const TValue* a = Index2Adr(L, idx1);
    const TValue* b = Index2Adr(L, idx2);
    return a && b && EqualObj(L, a, b);
}

int lua_lessthan(lua_State* L, int idx1, int idx2) {
    const TValue* a = Index2Adr(L, idx1);
    const TValue* b = Index2Adr(L, idx2);
    return a && b && LessThan(L, a, b);
}

lua_Number lua_tonumber(lua_State* L, int idx) {
    TValue n;
    const TValue* o = ToNumber(Get(L, idx), &n);
    // A value that does not convert gives 0, the same as a real zero; lua_isnumber tells the two
    // apart.
    return o ? o->mV.mNum : 0;
}

int lua_toboolean(lua_State* L, int idx) { return !IsFalse(Get(L, idx)); }

const char* lua_tostring(lua_State* L, int idx) {
    TValue* o = Index2Adr(L, idx);
    // The conversion is done in the slot itself, so a number there becomes a string. Doing this to
    // a numeric key during a lua_next walk changes the key that the next step looks up.
    if (o == nullptr || !ToStringInPlace(L, o)) return nullptr;
    return StrData(o->mV.mStr);
}

size_t lua_strlen(lua_State* L, int idx) {
    TValue* o = Index2Adr(L, idx);
    // Converts a number in place too, with the same effect on the slot as lua_tostring.
    if (o == nullptr || !ToStringInPlace(L, o)) return 0;
    return o->mV.mStr->mLen;
}

lua_CFunction lua_tocfunction(lua_State* L, int idx) {
    const TValue* o = Get(L, idx);
    return IsFunction(o) && o->mV.mClosure->c.mIsC ? o->mV.mClosure->c.mF : nullptr;
}

void* lua_touserdata(lua_State* L, int idx) {
    const TValue* o = Get(L, idx);
    if (o->mTt == LUA_TUSERDATA) return UdataBlock(o->mV.mUdata);
    if (o->mTt == LUA_TLIGHTUSERDATA) return o->mV.mPtr;
    return nullptr;
}

const void* lua_topointer(lua_State* L, int idx) {
    const TValue* o = Get(L, idx);
    switch (o->mTt) {
        case LUA_TTABLE:
        case LUA_TFUNCTION:
        case LUA_TLIGHTUSERDATA:
            return o->mV.mPtr;
        case LUA_TUSERDATA:
            return UdataBlock(o->mV.mUdata);
        default:
            return nullptr;
    }
}

size_t lua_userdatalen(lua_State* L, int idx) {
    const TValue* o = Index2Adr(L, idx);
    if (o == nullptr) return 0;
    if (o->mTt == LUA_TUSERDATA) return o->mV.mUdata->mLen;
    if (o->mTt == LUA_TLIGHTUSERDATA) return 4;
    return 0;
}

void lua_pushnil(lua_State* L) {
    SetNil(L->mTop);
    IncrTop(L);
}

void lua_pushnumber(lua_State* L, lua_Number n) {
    SetNumber(L->mTop, n);
    IncrTop(L);
}

void lua_pushlstring(lua_State* L, const char* s, size_t len) {
    TString* ts = StringNew(L, s, len);
    SetString(L->mTop, ts);
    IncrTop(L);
}

void lua_pushstring(lua_State* L, const char* s) {
    // strlen cannot take a null pointer, so null is pushed as nil.
    if (s == nullptr) {
        lua_pushnil(L);
        return;
    }
    lua_pushlstring(L, s, std::strlen(s));
}

const char* lua_pushvfstring(lua_State* L, const char* fmt, va_list args) { return PushVFString(L, fmt, args); }

const char* lua_pushfstring(lua_State* L, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const char* s = PushVFString(L, fmt, args);
    va_end(args);
    return s;
}

void lua_pushcclosure(lua_State* L, lua_CFunction fn, int n) {
    if (n < 0) n = 0;
    // A count beyond the values in the frame, or beyond 255, is cut and not reported, so the
    // closure may get fewer upvalues than asked for.
    if (n > lua_gettop(L)) n = lua_gettop(L);
    if (n > 255) n = 255;
    Closure* cl = CClosureNew(L, n, CurrentEnv(L));
    cl->c.mF = fn;
    L->mTop -= n;
    // The values are still in place above the lowered mTop. With x y on top and n = 2, x goes to
    // mUpvalue[0] and y to mUpvalue[1], and only then does the closure overwrite x.
    for (int i = 0; i < n; ++i) cl->c.mUpvalue[i] = L->mTop[i];
    SetClosure(L->mTop, cl);
    IncrTop(L);
}

void lua_pushboolean(lua_State* L, int b) {
    SetBool(L->mTop, b);
    IncrTop(L);
}

void lua_pushlightuserdata(lua_State* L, void* p) {
    SetLight(L->mTop, p);
    IncrTop(L);
}

void lua_pushlightuserfunc(lua_State* L, lua_UserFunc fn) {
    // Stored as plain light userdata, so lua_type cannot tell a function address from a data
    // pointer.
    SetLight(L->mTop, reinterpret_cast<void*>(fn));
    IncrTop(L);
}

void lua_gettable(lua_State* L, int idx) {
    const TValue* t = Get(L, idx);
    // The key's slot also receives the result, so the stack height does not change.
    GetTable(L, t, L->mTop - 1, L->mTop - 1);
}

void lua_rawget(lua_State* L, int idx) {
    Table* h = GetTableAt(L, idx);
    // Replaces the key by the value found, or by nil when idx holds no table.
    L->mTop[-1] = h ? *TableGet(h, L->mTop - 1) : kNilObject;
}

void lua_rawgeti(lua_State* L, int idx, int n) {
    Table* h = GetTableAt(L, idx);
    *L->mTop = h ? *TableGetNum(h, n) : kNilObject;
    IncrTop(L);
}

void lua_newtable(lua_State* L) {
    Table* t = TableNew(L, 0, 0);
    SetTable(L->mTop, t);
    IncrTop(L);
}

void* lua_newuserdata(lua_State* L, size_t size) {
    Udata* u = UdataNew(L, size);
    SetUdata(L->mTop, u);
    IncrTop(L);
    return UdataBlock(u);
}

int lua_getmetatable(lua_State* L, int idx) {
    const TValue* o = Get(L, idx);
    Table* mt = nullptr;
    if (o->mTt == LUA_TTABLE) mt = o->mV.mTable->mMetatable;
    if (o->mTt == LUA_TUSERDATA) mt = o->mV.mUdata->mMetatable;
    // Nothing is pushed in this case, so the caller may pop only after a result of 1. Light
    // userdata and other plain values end up here too.
    if (mt == nullptr) return 0;
    SetTable(L->mTop, mt);
    IncrTop(L);
    return 1;
}

void lua_getfenv(lua_State* L, int idx) {
    const TValue* o = Get(L, idx);
    // Only a Lua function shows its own environment; for a C function or any other value the
    // globals are pushed.
    if (IsFunction(o) && !o->mV.mClosure->c.mIsC) {
        SetTable(L->mTop, o->mV.mClosure->l.mEnv);
    } else {
        *L->mTop = L->mGt;
    }
    IncrTop(L);
}

void lua_settable(lua_State* L, int idx) {
    const TValue* t = Get(L, idx);
    SetTable(L, t, L->mTop - 2, L->mTop - 1);
    // Key and value are popped only after the store, which reads them through pointers into the
    // stack.
    L->mTop -= 2;
}

void lua_rawset(lua_State* L, int idx) {
    Table* h = GetTableAt(L, idx);
    if (h) *TableSet(L, h, L->mTop - 2) = L->mTop[-1];
    L->mTop -= 2;
}

void lua_rawseti(lua_State* L, int idx, int n) {
    Table* h = GetTableAt(L, idx);
    if (h) *TableSetNum(L, h, n) = L->mTop[-1];
    L->mTop -= 1;
}

int lua_setmetatable(lua_State* L, int idx) {
    TValue* o = Index2Adr(L, idx);
    const TValue* mtv = L->mTop - 1;
    int res = 0;
    if (o && (IsNil(mtv) || IsTable(mtv))) {
        // A nil on top removes the metatable. Values other than tables and full userdata are left
        // alone and give 0.
        Table* mt = IsNil(mtv) ? nullptr : mtv->mV.mTable;
        if (o->mTt == LUA_TTABLE) {
            o->mV.mTable->mMetatable = mt;
            res = 1;
        } else if (o->mTt == LUA_TUSERDATA) {
            o->mV.mUdata->mMetatable = mt;
            res = 1;
        }
    }
    --L->mTop;
    return res;
}

int lua_setfenv(lua_State* L, int idx) {
    TValue* o = Index2Adr(L, idx);
    int res = 0;
    // A C function's environment cannot be changed here: the result is 0, and the value on top is
    // popped all the same.
    if (o && IsTable(L->mTop - 1) && IsFunction(o) && !o->mV.mClosure->c.mIsC) {
        o->mV.mClosure->l.mEnv = L->mTop[-1].mV.mTable;
        res = 1;
    }
    --L->mTop;
    return res;
}

void lua_call(lua_State* L, int nargs, int nresults) {
    if (nresults > 0) CheckStack(L, nresults);
    // The function lies below its arguments, so with two arguments it is at mTop - 3. The address
    // is worked out after CheckStack because the stack may have moved.
    Call(L, L->mTop - (nargs + 1), nresults);
}

int lua_pcall(lua_State* L, int nargs, int nresults, int errfunc) {
    ptrdiff_t ef = 0;
    if (errfunc != 0) {
        TValue* o = Index2Adr(L, errfunc);
        // Only a value on the stack can serve as error handler, as it is kept as an offset. With a
        // pseudo-index or an unacceptable index ef stays 0, as when no handler was asked for.
        if (o && o >= L->mStack && o < L->mTop) ef = SaveStack(L, o);
    }
    CallArgs c{SaveStack(L, L->mTop - (nargs + 1)), nresults};
    return PCall(L, ProtectedCall, &c, c.mFunc, ef);
}

int lua_cpcall(lua_State* L, lua_CFunction func, void* ud) {
    CCallArgs c{func, ud};
    int status = PCall(L, ProtectedCCall, &c, SaveStack(L, L->mTop), 0);
    return status;
}

int lua_load(lua_State* L, lua_Chunkreader reader, void* ud, const char* chunkname) {
    LoadArgs a{reader, ud, chunkname ? chunkname : "?"};
    return PCall(L, ProtectedLoad, &a, SaveStack(L, L->mTop), 0);
}

// The threshold is kept in bytes and given in units of 1024: setting 64 stores 65536, which reads
// back as 64.
int lua_getgcthreshold(lua_State* L) { return static_cast<int>(G(L)->mGcThreshold >> 10); }

int lua_getgccount(lua_State* L) { return static_cast<int>(G(L)->mNBlocks >> 10); }

void lua_setgcthreshold(lua_State* L, int newthreshold) {
    // No collector: the value is kept for lua_getgcthreshold and nothing else.
    G(L)->mGcThreshold = newthreshold < 0 ? 0 : static_cast<MemSize>(newthreshold) << 10;
}

const char* lua_version(void) { return LUA_VERSION; }

int lua_error(lua_State* L) { ErrorMsg(L); }

int lua_next(lua_State* L, int idx) {
    Table* h = GetTableAt(L, idx);
    // Ends the walk as an exhausted table does: the key is popped and 0 returned.
    if (h == nullptr) {
        --L->mTop;
        return 0;
    }
    // A successful step replaces the key in its slot and puts the value in the one above, which
    // must exist first.
    CheckStack(L, 1);
    if (TableNext(L, h, L->mTop - 1)) {
        ++L->mTop;
        return 1;
    }
    --L->mTop;
    return 0;
}

void lua_concat(lua_State* L, int n) {
    if (n >= 2) {
        // Concat takes the last operand's position counted from mBase. With 5 values and n = 3
        // that is 4; mTop then drops by 2, leaving the result in the first operand's place. For n
        // = 1 the value stays as it is.
        Concat(L, n, static_cast<int>(L->mTop - L->mBase) - 1);
        L->mTop -= n - 1;
    } else if (n == 0) {
        lua_pushlstring(L, "", 0);
    }
}

int lua_dobuffer(lua_State* L, const char* buff, size_t size, const char* name) {
    int status = luaL_loadbuffer(L, buff, size, name);
    // Runs only if loading succeeded, and keeps all results on the stack. A failure of either step
    // leaves its message for CallAlert, and the status is returned as well.
    if (status == 0) status = lua_pcall(L, 0, LUA_MULTRET, 0);
    CallAlert(L, status);
    return status;
}

int lua_dostring(lua_State* L, const char* str) { return lua_dobuffer(L, str, std::strlen(str), str); }
