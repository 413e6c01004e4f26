// Inside the script VM: the value and object layouts, the state, and the
// functions the VM's files share. Everything here is plain data with no
// constructors or destructors: errors unwind with longjmp across these frames.
// Every object lives in memory from the allocation hooks, so a pool snapshot
// holds the whole VM.
#pragma once
#include <csetjmp>
#include <cstddef>
#include <cstdint>

#include "luavm/chunk_format.h"
#include "luavm/lua.h"

namespace luavm {

using Instruction = uint32_t;
using MemSize = uint64_t;  // sizes inside the VM; the hooks see 32-bit sizes

struct TString;
struct Table;
union Closure;
struct Udata;
struct Proto;
struct UpVal;
struct Node;
struct GlobalState;

// ---- Values ------------------------------------------------------------------
union Value {
    void* mPtr;  // light userdata; any object for identity
    TString* mStr;
    Table* mTable;
    Closure* mClosure;
    Udata* mUdata;
    lua_Number mNum;
    int mBool;
};

struct TValue {
    Value mV;
    int mTt;  // LUA_T*
};

inline bool IsNil(const TValue* o) { return o->mTt == LUA_TNIL; }
inline bool IsNumber(const TValue* o) { return o->mTt == LUA_TNUMBER; }
inline bool IsString(const TValue* o) { return o->mTt == LUA_TSTRING; }
inline bool IsTable(const TValue* o) { return o->mTt == LUA_TTABLE; }
inline bool IsFunction(const TValue* o) { return o->mTt == LUA_TFUNCTION; }
inline bool IsFalse(const TValue* o) { return o->mTt == LUA_TNIL || (o->mTt == LUA_TBOOLEAN && o->mV.mBool == 0); }
// Types whose values are objects compared by identity.
inline bool IsCollectable(int tt) { return tt >= LUA_TSTRING; }

inline void SetNil(TValue* o) { o->mTt = LUA_TNIL; }
inline void SetNumber(TValue* o, lua_Number n) { o->mV.mNum = n; o->mTt = LUA_TNUMBER; }
inline void SetBool(TValue* o, int b) { o->mV.mBool = b != 0; o->mTt = LUA_TBOOLEAN; }
inline void SetLight(TValue* o, void* p) { o->mV.mPtr = p; o->mTt = LUA_TLIGHTUSERDATA; }
inline void SetString(TValue* o, TString* s) { o->mV.mStr = s; o->mTt = LUA_TSTRING; }
inline void SetTable(TValue* o, Table* t) { o->mV.mTable = t; o->mTt = LUA_TTABLE; }
inline void SetClosure(TValue* o, Closure* c) { o->mV.mClosure = c; o->mTt = LUA_TFUNCTION; }
inline void SetUdata(TValue* o, Udata* u) { o->mV.mUdata = u; o->mTt = LUA_TUSERDATA; }
inline void SetObj(TValue* dst, const TValue* src) { *dst = *src; }

using StkId = TValue*;

// ---- Objects -----------------------------------------------------------------
// Every object but strings is on the state's object list, so that closing the
// state gives every block back. Strings are on the string table's chains.
struct ObjHeader {
    ObjHeader* mNextObj;
    uint8_t mType;  // LUA_T*, or kTypeProto / kTypeUpval
};
inline constexpr uint8_t kTypeProto = LUA_TTHREAD + 1;
inline constexpr uint8_t kTypeUpval = LUA_TTHREAD + 2;

struct TString {
    ObjHeader mHdr;  // mNextObj chains the string table bucket
    uint32_t mHash;
    uint32_t mLen;
    // mLen characters and a terminating zero follow.
};
inline char* StrData(TString* s) { return reinterpret_cast<char*>(s + 1); }
inline const char* StrData(const TString* s) { return reinterpret_cast<const char*>(s + 1); }

// Metamethods, in the order of their names; the first kFastTm have a
// per-table "absent" cache bit.
enum TagMethod {
    TM_INDEX,
    TM_NEWINDEX,
    TM_GC,
    TM_MODE,
    TM_EQ,
    TM_ADD,
    TM_SUB,
    TM_MUL,
    TM_DIV,
    TM_POW,
    TM_UNM,
    TM_LT,
    TM_LE,
    TM_CONCAT,
    TM_CALL,
    TM_N
};
inline constexpr int kFastTm = TM_EQ + 1;

struct TKey {
    Value mV;
    int32_t mTt;
    int32_t mNext;  // offset in nodes to the next node of the chain, 0 = end
};
struct Node {
    TValue mVal;
    TKey mKey;
};

struct Table {
    ObjHeader mHdr;
    uint8_t mFlags;        // bit t set: metamethod t known absent (this table as a metatable)
    uint8_t mLogSizeNode;  // hash part holds 2^mLogSizeNode nodes
    uint32_t mSizeArray;
    uint32_t mArrayCap;  // slots allocated for mArray (never shrinks: a rehash cannot fail half-way)
    Table* mMetatable;
    TValue* mArray;  // keys 1..mSizeArray
    Node* mNode;
    Node* mLastFree;  // free nodes are searched below this
};

struct UpVal {
    ObjHeader mHdr;
    TValue* mV;        // the stack slot while open, else &mValue
    TValue mValue;     // the value once closed
    UpVal* mNextOpen;  // open upvalues of the state, highest slot first
};

struct LocVar {
    TString* mName;
    int mStartPc;
    int mEndPc;
};

struct Proto {
    ObjHeader mHdr;
    TValue* mK;
    Instruction* mCode;
    Proto** mP;
    int* mLineInfo;  // one line per instruction, or null
    LocVar* mLocVars;
    TString** mUpvalueNames;
    TString* mSource;
    int mSizeK;
    int mSizeCode;
    int mSizeP;
    int mSizeLineInfo;
    int mSizeLocVars;
    int mSizeUpvalueNames;
    int mLineDefined;
    uint8_t mNumUps;
    uint8_t mNumParams;
    uint8_t mIsVararg;
    uint8_t mMaxStackSize;
};

struct CClosure {
    ObjHeader mHdr;
    uint8_t mIsC;
    uint8_t mNumUp;
    Table* mEnv;
    lua_CFunction mF;
    TValue mUpvalue[1];
};
struct LClosure {
    ObjHeader mHdr;
    uint8_t mIsC;
    uint8_t mNumUp;
    Table* mEnv;
    Proto* mP;
    UpVal* mUpvals[1];
};
union Closure {
    CClosure c;
    LClosure l;
};

struct Udata {
    ObjHeader mHdr;
    Table* mMetatable;
    uint32_t mLen;
    uint32_t mPad;
    // mLen bytes follow, 8-aligned.
};
static_assert(sizeof(Udata) % 8 == 0);
inline void* UdataBlock(Udata* u) { return u + 1; }

// ---- State ---------------------------------------------------------------------
struct CallInfo {
    StkId mFunc;
    StkId mBase;
    StkId mTop;                     // frame top
    const Instruction* mSavedPc;    // Lua frames: the next instruction
    int mNResults;                  // results wanted by the caller
    int mTailCalls;                 // calls lost to tail calls in this frame
    bool mEnteredFromC;             // Lua frame started by a C-level call: its return leaves Execute
};

struct LongJmp {
    LongJmp* mPrevious;
    jmp_buf mBuf;
    volatile int mStatus;
};

struct StringTable {
    TString** mHash;
    uint32_t mNuse;
    uint32_t mSize;  // power of 2
};

struct Buffer {
    char* mData;
    MemSize mSize;
};

struct GlobalState {
    StringTable mStrt;
    Buffer mBuff;
    lua_ResizeHook mResize;
    lua_FreeHook mFree;
    MemSize mGcThreshold;
    MemSize mNBlocks;
    lua_CFunction mPanic;
    TValue mRegistry;
    lua_State* mMainThread;
    ObjHeader* mRootObj;
    TString* mTmName[TM_N];
    TString* mMemErrMsg;  // made at open: raising a memory error must not allocate
    TString* mErrErrMsg;
};

}  // namespace luavm

struct lua_State {
    luavm::ObjHeader mHdr;
    luavm::StkId mTop;
    luavm::StkId mBase;
    luavm::GlobalState* mG;
    luavm::CallInfo* mCi;
    luavm::StkId mStackLast;  // last usable slot (kExtraStack more follow)
    luavm::StkId mStack;
    int mStackSize;
    luavm::CallInfo* mEndCi;
    luavm::CallInfo* mBaseCi;
    int mSizeCi;
    int mNCcalls;
    luavm::UpVal* mOpenUpval;
    luavm::TValue mGt;  // the globals table
    luavm::LongJmp* mErrorJmp;
    ptrdiff_t mErrFunc;  // stack offset of the error handler, 0 for none
};

namespace luavm {

inline constexpr int kExtraStack = 5;
inline constexpr int kBasicStackSize = 2 * LUA_MINSTACK;
inline constexpr int kBasicCiSize = 8;
inline constexpr int kMaxCalls = 4096;
inline constexpr int kMaxCCalls = 200;
inline constexpr MemSize kMaxSizeT = 0xFFFFFFFDu;
inline constexpr int kMaxTagLoop = 100;

inline GlobalState* G(lua_State* L) { return L->mG; }
inline ptrdiff_t SaveStack(lua_State* L, StkId p) { return reinterpret_cast<char*>(p) - reinterpret_cast<char*>(L->mStack); }
inline StkId RestoreStack(lua_State* L, ptrdiff_t n) { return reinterpret_cast<StkId>(reinterpret_cast<char*>(L->mStack) + n); }

// ---- memory.cpp ----
// Resizes a block through the hooks (see lua_alloc.h): size 0 frees; a size
// of kMaxSizeT or more raises "memory allocation error: block too big"; a
// failing hook raises LUA_ERRMEM (or returns null while L is null).
void* MemRealloc(lua_State* L, void* block, MemSize oldsize, MemSize size, LuaAllocType tag);
inline void* MemAlloc(lua_State* L, MemSize size, LuaAllocType tag) { return MemRealloc(L, nullptr, 0, size, tag); }
inline void MemFree(lua_State* L, void* block, MemSize size, LuaAllocType tag) { MemRealloc(L, block, size, 0, tag); }
// Arrays: n items of itemsize, overflow checked.
void* MemReallocVector(lua_State* L, void* block, MemSize oldn, MemSize n, MemSize itemsize, LuaAllocType tag);
template <class T>
T* MemNewVector(lua_State* L, MemSize n, LuaAllocType tag) {
    return static_cast<T*>(MemReallocVector(L, nullptr, 0, n, sizeof(T), tag));
}
template <class T>
void MemFreeVector(lua_State* L, T* v, MemSize n, LuaAllocType tag) {
    MemReallocVector(L, v, n, 0, sizeof(T), tag);
}
void InstallHooks(GlobalState* g);
lua_ResizeHook CurrentResizeHook();
lua_FreeHook CurrentFreeHook();
char* BufferReserve(lua_State* L, Buffer* b, MemSize n);

// ---- object.cpp ----
int StrToNumber(const char* s, lua_Number* result);  // 1 when all of s (but blanks) is a number
// Formats n as LUA_NUMBER_FMT into buf (at least 32 bytes); returns the length.
int NumberToText(lua_Number n, char* buf);
bool RawEqual(const TValue* a, const TValue* b);
const char* TypeName(int tt);
// Chunk name as shown in messages ("=name" -> name, "@file" -> file, else [string "..."]).
void ChunkId(char* out, const char* source, size_t bufflen);
const char* PushVFString(lua_State* L, const char* fmt, va_list args);
const char* PushFString(lua_State* L, const char* fmt, ...);
// Converts in place; false when the value is neither string nor number.
bool ToStringInPlace(lua_State* L, StkId obj);
// The number value of obj, or null when it has none (a string is converted into *n).
const TValue* ToNumber(const TValue* obj, TValue* n);
// Float to array index: true when n is an integer in int range.
inline bool NumberToInt(lua_Number n, int* out) {
    if (!(n >= -2147483648.0f && n < 2147483648.0f)) return false;
    int i = static_cast<int>(n);
    if (static_cast<lua_Number>(i) != n) return false;
    *out = i;
    return true;
}

// ---- string_intern.cpp ----
TString* StringNew(lua_State* L, const char* s, size_t len);
TString* StringNew(lua_State* L, const char* s);
void StringTableResize(lua_State* L, uint32_t newsize);
void StringTableFreeAll(lua_State* L);

// ---- table.cpp ----
Table* TableNew(lua_State* L, int narray, int lognode);
void TableFree(lua_State* L, Table* t);
const TValue* TableGet(Table* t, const TValue* key);
const TValue* TableGetNum(Table* t, int key);
const TValue* TableGetStr(Table* t, TString* key);
// The value slot for key, created when absent; raises on a nil or NaN key.
TValue* TableSet(lua_State* L, Table* t, const TValue* key);
TValue* TableSetNum(lua_State* L, Table* t, int key);
TValue* TableSetStr(lua_State* L, Table* t, TString* key);
// Traversal: replaces the key at key with the next key and key+1 with its
// value; false at the end; raises for a key that is not in the table.
bool TableNext(lua_State* L, Table* t, StkId key);
extern const TValue kNilObject;

// ---- function.cpp ----
Proto* ProtoNew(lua_State* L);
void ProtoFree(lua_State* L, Proto* p);
Closure* CClosureNew(lua_State* L, int nup, Table* env);
Closure* LClosureNew(lua_State* L, int nup, Table* env);
void ClosureFree(lua_State* L, Closure* c);
UpVal* FindUpval(lua_State* L, StkId level);
void CloseUpvals(lua_State* L, StkId level);
void UpvalFree(lua_State* L, UpVal* uv);
Udata* UdataNew(lua_State* L, MemSize size);
void UdataFree(lua_State* L, Udata* u);
inline void LinkObject(lua_State* L, ObjHeader* o, uint8_t type) {
    o->mType = type;
    o->mNextObj = G(L)->mRootObj;
    G(L)->mRootObj = o;
}
// The source line of p's instruction at pc, 0 without line information.
int ProtoLine(const Proto* p, int pc);
// The name of local number localnumber (1-based) active at pc, or null.
const char* LocalName(const Proto* p, int localnumber, int pc);

// ---- state.cpp / call.cpp ----
[[noreturn]] void Throw(lua_State* L, int errcode);
using ProtectedFn = void (*)(lua_State* L, void* ud);
int RawRunProtected(lua_State* L, ProtectedFn f, void* ud);
int PCall(lua_State* L, ProtectedFn f, void* ud, ptrdiff_t oldtop, ptrdiff_t ef);
void SetErrorObject(lua_State* L, int errcode, StkId oldtop);
void ReallocStack(lua_State* L, int newsize);
void GrowStack(lua_State* L, int n);
inline void CheckStack(lua_State* L, int n) {
    if (L->mStackLast - L->mTop <= n) GrowStack(L, n);
}
inline void IncrTop(lua_State* L) {
    CheckStack(L, 1);
    ++L->mTop;
}
void ReallocCi(lua_State* L, int newsize);
// Starts a call of the function at func with the arguments above it, up to top.
// Lua function: a new frame is set up and true returned (run it with Execute);
// C function: it has run, its results are in place, false returned.
bool PreCall(lua_State* L, StkId func, int nresults);
// Ends the current frame: moves its results (from firstResult to top) to the
// function slot, padded or cut to the wanted count. True when the count was fixed.
inline bool PosCall(lua_State* L, StkId firstResult) {
    CallInfo* ci = L->mCi;
    StkId res = ci->mFunc;
    int wanted = ci->mNResults;
    L->mCi = ci - 1;
    L->mBase = L->mCi->mBase;
    int i = wanted;
    while (i != 0 && firstResult < L->mTop) {
        *res++ = *firstResult++;
        --i;
    }
    while (i-- > 0) SetNil(res++);
    L->mTop = res;
    return wanted != LUA_MULTRET;
}
void Call(lua_State* L, StkId func, int nresults);

// ---- debug_info.cpp ----
[[noreturn]] void RunError(lua_State* L, const char* fmt, ...);
[[noreturn]] void ErrorMsg(lua_State* L);  // raises the message at top-1 (through the handler)
[[noreturn]] void TypeError(lua_State* L, const TValue* o, const char* op);
[[noreturn]] void ConcatError(lua_State* L, StkId p1, StkId p2);
[[noreturn]] void ArithError(lua_State* L, const TValue* p1, const TValue* p2);
[[noreturn]] void OrderError(lua_State* L, const TValue* p1, const TValue* p2);
int CurrentLine(lua_State* L, CallInfo* ci);
// The name and kind ("global", "local", "method", "field", "upvalue") of the
// function called by the frame above ci, or null.
const char* CalledFunctionName(lua_State* L, CallInfo* ci, const char** name);
// Pushes "chunk:line: " of the Lua frame ci, or "" when ci has no line.
void PushWhere(lua_State* L, CallInfo* ci);

// ---- execute.cpp ----
void Execute(lua_State* L);
const TValue* GetTmByObj(lua_State* L, const TValue* o, TagMethod event);
const TValue* FastTm(lua_State* L, Table* et, TagMethod event);
void GetTable(lua_State* L, const TValue* t, const TValue* key, StkId val);
void SetTable(lua_State* L, const TValue* t, const TValue* key, const TValue* val);
bool LessThan(lua_State* L, const TValue* l, const TValue* r);
bool EqualObj(lua_State* L, const TValue* t1, const TValue* t2);
void Concat(lua_State* L, int total, int last);

// ---- chunk_load.cpp / chunk_verify.cpp ----
// Loads the chunk in data[0..size) (called protected); pushes the main function.
void LoadChunk(lua_State* L, const uint8_t* data, size_t size, const char* name);
// Null when p's code is safe to run, else the fault.
const char* VerifyCode(const Proto* p, int* badpc);

inline Closure* CurrentFunc(lua_State* L) { return L->mCi->mFunc->mV.mClosure; }
inline bool IsLuaFrame(CallInfo* ci) { return !ci->mFunc->mV.mClosure->c.mIsC; }

}  // namespace luavm
