// Calls and error unwinding. Errors unwind with setjmp/longjmp: the system is
// built without exceptions, and a raise must cross the interpreter, C functions
// and the C API in one step; so nothing with a destructor lives on these frames.
#include <cstdlib>
#include <cstring>

#include "luavm/luavm_internal.h"

namespace luavm {
namespace {

void GrowCi(lua_State* L) {
    if (L->mSizeCi > kMaxCalls) Throw(L, LUA_ERRERR);  // overflow while handling overflow
    ReallocCi(L, 2 * L->mSizeCi);
    if (L->mSizeCi > kMaxCalls) RunError(L, "stack overflow");
}

// A called value that is no function: its "__call" metamethod is called
// instead, with the value as first argument.
StkId TryFuncTm(lua_State* L, StkId func) {
    ptrdiff_t funcr = SaveStack(L, func);
    const TValue* tm = GetTmByObj(L, func, TM_CALL);
    if (!IsFunction(tm)) TypeError(L, func, "call");
    TValue handler = *tm;
    CheckStack(L, 1);
    func = RestoreStack(L, funcr);
    for (StkId p = L->mTop; p > func; --p) *p = p[-1];
    ++L->mTop;
    *func = handler;
    return func;
}

// Extra arguments of a vararg function go into its table `arg` (with the
// count in field "n"), which takes the slot after the fixed parameters.
void AdjustVarargs(lua_State* L, int nfix, StkId base) {
    int actual = static_cast<int>(L->mTop - base);
    if (actual < nfix) {
        CheckStack(L, nfix - actual);
        for (; actual < nfix; ++actual) SetNil(L->mTop++);
    }
    actual -= nfix;
    Table* args = TableNew(L, actual, 1);
    StkId first = L->mTop - actual;
    for (int i = 0; i < actual; ++i) *TableSetNum(L, args, i + 1) = first[i];
    SetNumber(TableSetStr(L, args, StringNew(L, "n", 1)), static_cast<lua_Number>(actual));
    L->mTop = first;
    SetTable(L->mTop, args);
    IncrTop(L);
}

}  // namespace

void Throw(lua_State* L, int errcode) {
    if (L->mErrorJmp) {
        L->mErrorJmp->mStatus = errcode;
        longjmp(L->mErrorJmp->mBuf, 1);
    }
    // Outside every protected call: the panic function, then the program ends.
    if (G(L)->mPanic) G(L)->mPanic(L);
    std::exit(1);
}

int RawRunProtected(lua_State* L, ProtectedFn f, void* ud) {
    LongJmp lj;
    lj.mStatus = 0;
    lj.mPrevious = L->mErrorJmp;
    L->mErrorJmp = &lj;
    if (setjmp(lj.mBuf) == 0) f(L, ud);
    L->mErrorJmp = lj.mPrevious;
    return lj.mStatus;
}

void SetErrorObject(lua_State* L, int errcode, StkId oldtop) {
    switch (errcode) {
        case LUA_ERRMEM:
            SetString(oldtop, G(L)->mMemErrMsg);
            break;
        case LUA_ERRERR:
            SetString(oldtop, G(L)->mErrErrMsg);
            break;
        default:
            *oldtop = L->mTop[-1];
            break;
    }
    L->mTop = oldtop + 1;
}

int PCall(lua_State* L, ProtectedFn f, void* ud, ptrdiff_t oldtop, ptrdiff_t ef) {
    int oldnCcalls = L->mNCcalls;
    ptrdiff_t oldci = L->mCi - L->mBaseCi;
    ptrdiff_t olderrfunc = L->mErrFunc;
    L->mErrFunc = ef;
    int status = RawRunProtected(L, f, ud);
    if (status != 0) {
        StkId top = RestoreStack(L, oldtop);
        CloseUpvals(L, top);
        SetErrorObject(L, status, top);
        L->mNCcalls = oldnCcalls;
        L->mCi = L->mBaseCi + oldci;
        L->mBase = L->mCi->mBase;
        if (L->mSizeCi > kMaxCalls && L->mCi - L->mBaseCi + 1 < kMaxCalls) ReallocCi(L, kMaxCalls);
    }
    L->mErrFunc = olderrfunc;
    return status;
}

bool PreCall(lua_State* L, StkId func, int nresults) {
    if (!IsFunction(func)) func = TryFuncTm(L, func);
    ptrdiff_t funcr = SaveStack(L, func);
    if (L->mCi == L->mEndCi) GrowCi(L);
    Closure* cl = func->mV.mClosure;
    if (!cl->c.mIsC) {
        Proto* p = cl->l.mP;
        if (p->mIsVararg) AdjustVarargs(L, p->mNumParams, func + 1);
        CheckStack(L, p->mMaxStackSize);
        func = RestoreStack(L, funcr);
        StkId base = func + 1;
        if (!p->mIsVararg && L->mTop > base + p->mNumParams) L->mTop = base + p->mNumParams;
        CallInfo* ci = ++L->mCi;
        ci->mFunc = func;
        ci->mBase = base;
        L->mBase = base;
        ci->mTop = base + p->mMaxStackSize;
        ci->mSavedPc = p->mCode;
        ci->mNResults = nresults;
        ci->mTailCalls = 0;
        ci->mEnteredFromC = false;
        for (StkId st = L->mTop; st < ci->mTop; ++st) SetNil(st);
        L->mTop = ci->mTop;
        return true;
    }
    CheckStack(L, LUA_MINSTACK);
    func = RestoreStack(L, funcr);
    CallInfo* ci = ++L->mCi;
    ci->mFunc = func;
    ci->mBase = func + 1;
    L->mBase = ci->mBase;
    ci->mTop = L->mTop + LUA_MINSTACK;
    ci->mSavedPc = nullptr;
    ci->mNResults = nresults;
    ci->mTailCalls = 0;
    ci->mEnteredFromC = false;
    int n = cl->c.mF(L);
    // A function that claims more results than it pushed gives what it pushed.
    ptrdiff_t have = L->mTop - L->mBase;
    if (n < 0) n = 0;
    if (n > have) n = static_cast<int>(have);
    PosCall(L, L->mTop - n);
    return false;
}

void Call(lua_State* L, StkId func, int nresults) {
    if (++L->mNCcalls >= kMaxCCalls) {
        if (L->mNCcalls == kMaxCCalls) {
            RunError(L, "C stack overflow");
        } else if (L->mNCcalls >= kMaxCCalls + (kMaxCCalls >> 3)) {
            Throw(L, LUA_ERRERR);  // error while handling the overflow
        }
    }
    if (PreCall(L, func, nresults)) {
        L->mCi->mEnteredFromC = true;
        Execute(L);
    }
    --L->mNCcalls;
}

}  // namespace luavm
