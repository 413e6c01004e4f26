// Error raising with position and names: "chunk:line: attempt to index local
// `t' (a nil value)". Names come from the function's local records and from a
// scan of its code for the instruction that last loaded the register.
#include <cstring>

#include "luavm/luavm_internal.h"

namespace luavm {
namespace {

constexpr size_t kIdSize = 60;

// The base record is ruled out before mFunc is read. FrameProto and CurrentPc are valid only for a
// frame that passes this test, since a C closure has no Proto.
bool IsLuaCall(lua_State* L, CallInfo* ci) {
    return ci != L->mBaseCi && IsFunction(ci->mFunc) && !ci->mFunc->mV.mClosure->c.mIsC;
}

const Proto* FrameProto(CallInfo* ci) { return ci->mFunc->mV.mClosure->l.mP; }

// mSavedPc points past the instruction being run, hence the -1: a saved offset of 7 means
// instruction 6. For the running frame it is only as fresh as the last save made by Execute.
int CurrentPc(CallInfo* ci) { return static_cast<int>(ci->mSavedPc - FrameProto(ci)->mCode) - 1; }

// Does instruction i (at pc) write register reg?
bool Writes(const Proto* p, Instruction i, int reg) {
    int a = static_cast<int>(GetA(i));
    int b = static_cast<int>(GetB(i));
    int c = static_cast<int>(GetC(i));
    switch (GetOp(i)) {
        case OP_LOADNIL:
            return a <= reg && reg <= b;
        case OP_SELF:
            return reg == a || reg == a + 1;
        case OP_CALL:
        case OP_TAILCALL:
            // C holds the result count plus one: a = 3, c = 3 covers registers 3 and 4. With c ==
            // 0 the count is open, so every register from a up counts as written.
            return reg >= a && (c == 0 || reg <= a + c - 2);
        case OP_TFORLOOP:
            return reg >= a + 2 && reg <= a + 2 + c;
        case OP_MOVE:
        case OP_LOADK:
        case OP_LOADBOOL:
        case OP_GETUPVAL:
        case OP_GETGLOBAL:
        case OP_GETTABLE:
        case OP_NEWTABLE:
        case OP_ADD:
        case OP_SUB:
        case OP_MUL:
        case OP_DIV:
        case OP_POW:
        case OP_UNM:
        case OP_NOT:
        case OP_CONCAT:
        case OP_TEST:
        case OP_FORLOOP:
        case OP_CLOSURE:
            return reg == a;
        default:
            (void)p;
            return false;
    }
}

// The position of the last instruction before lastpc that loaded reg, or -1.
int LastLoader(const Proto* p, int lastpc, int reg) {
    int last = -1;
    for (int pc = 0; pc < lastpc && pc < p->mSizeCode; ++pc) {
        Instruction i = p->mCode[pc];
        OpCode op = GetOp(i);
        if (Writes(p, i, reg)) last = pc;
        if (op == OP_JMP) {
            int dest = pc + 1 + GetSBx(i);
            // A jump at 4 with sBx 3 has dest 8; pc becomes 7 and the loop's ++pc lands on 8, so a
            // load in the skipped code is not taken for the last one.
            if (pc < dest && dest <= lastpc) pc = dest - 1;  // a forward jump that does not pass lastpc
        } else if (op == OP_CLOSURE) {
            uint32_t bx = GetBx(i);
            // Those words look like register loads but only describe captures, so counting them
            // would give a wrong name.
            if (bx < static_cast<uint32_t>(p->mSizeP)) pc += p->mP[bx]->mNumUps;  // its upvalue operands
        }
    }
    return last;
}

const char* ConstantName(const Proto* p, uint32_t rk) {
    // Below kRkConstant the operand is a register, whose key value cannot be told from the code.
    if (rk < kRkConstant) return nullptr;
    uint32_t k = rk - kRkConstant;
    if (k >= static_cast<uint32_t>(p->mSizeK) || !IsString(&p->mK[k])) return nullptr;
    return StrData(p->mK[k].mV.mStr);
}

// The name of a live local wins; otherwise the instruction that last loaded the register gives it.
// Returns the kind and sets *name, or returns null. depth bounds the recursion through MOVE.
const char* ObjectName(lua_State* L, CallInfo* ci, int reg, const char** name, int depth) {
    if (!IsLuaCall(L, ci) || depth > 8) return nullptr;
    const Proto* p = FrameProto(ci);
    int pc = CurrentPc(ci);
    *name = LocalName(p, reg + 1, pc);
    if (*name) return "local";
    int at = LastLoader(p, pc, reg);
    if (at < 0) return nullptr;
    Instruction i = p->mCode[at];
    switch (GetOp(i)) {
        case OP_GETGLOBAL: {
            uint32_t k = GetBx(i);
            if (k >= static_cast<uint32_t>(p->mSizeK) || !IsString(&p->mK[k])) return nullptr;
            *name = StrData(p->mK[k].mV.mStr);
            return "global";
        }
        case OP_MOVE: {
            int b = static_cast<int>(GetB(i));
            if (b < static_cast<int>(GetA(i))) return ObjectName(L, ci, b, name, depth + 1);
            return nullptr;
        }
        case OP_GETTABLE:
        case OP_SELF:
            *name = ConstantName(p, GetC(i));
            if (*name == nullptr) return nullptr;
            return GetOp(i) == OP_SELF ? "method" : "field";
        case OP_GETUPVAL: {
            uint32_t b = GetB(i);
            if (b >= static_cast<uint32_t>(p->mSizeUpvalueNames) || p->mUpvalueNames[b] == nullptr) return nullptr;
            *name = StrData(p->mUpvalueNames[b]);
            return "upvalue";
        }
        default:
            return nullptr;
    }
}

[[noreturn]] void RaiseWithInfo(lua_State* L, const char* msg) {
    CallInfo* ci = L->mCi;
    if (IsLuaCall(L, ci)) {
        char id[kIdSize];
        const Proto* p = FrameProto(ci);
        ChunkId(id, p->mSource ? StrData(p->mSource) : "?", kIdSize);
        PushFString(L, "%s:%d: %s", id, CurrentLine(L, ci), msg);
    }
    // For a C function msg goes out without a position. ErrorMsg takes whatever is on top of the
    // stack, so msg must already have been pushed there.
    ErrorMsg(L);
}

}  // namespace

int CurrentLine(lua_State* L, CallInfo* ci) {
    if (!IsLuaCall(L, ci)) return -1;
    return ProtoLine(FrameProto(ci), CurrentPc(ci));
}

void RunError(lua_State* L, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const char* msg = PushVFString(L, fmt, args);
    va_end(args);
    RaiseWithInfo(L, msg);
}

void ErrorMsg(lua_State* L) {
    // mErrFunc is kept as an offset, not a pointer, because the stack can move; 0 means no
    // handler.
    if (L->mErrFunc != 0) {
        StkId errfunc = RestoreStack(L, L->mErrFunc);
        if (!IsFunction(errfunc)) Throw(L, LUA_ERRERR);
        L->mTop[0] = L->mTop[-1];  // the message becomes the argument
        // The stack top changes from message to handler, message. The call replaces both with one
        // result, which is then the error value on top when Throw runs.
        L->mTop[-1] = *errfunc;
        IncrTop(L);
        Call(L, L->mTop - 2, 1);
    }
    Throw(L, LUA_ERRRUN);
}

void TypeError(lua_State* L, const TValue* o, const char* op) {
    const char* name = nullptr;
    const char* kind = nullptr;
    const char* t = TypeName(o->mTt);
    CallInfo* ci = L->mCi;
    // o may be a constant or a value held in an upvalue or a table; only a slot of the running
    // frame has a register number to look up.
    if (IsLuaCall(L, ci) && o >= ci->mBase && o < ci->mTop) {
        kind = ObjectName(L, ci, static_cast<int>(o - ci->mBase), &name, 0);
    }
    if (kind) RunError(L, "attempt to %s %s `%s' (a %s value)", op, kind, name, t);
    RunError(L, "attempt to %s a %s value", op, t);
}

void ConcatError(lua_State* L, StkId p1, StkId p2) {
    // A string or a number can be concatenated, so the other operand is blamed: for "a" .. nil the
    // nil is reported.
    if (IsString(p1) || IsNumber(p1)) p1 = p2;
    TypeError(L, p1, "concatenate");
}

void ArithError(lua_State* L, const TValue* p1, const TValue* p2) {
    TValue temp;
    if (ToNumber(p1, &temp) != nullptr) p1 = p2;  // the second operand is the culprit
    TypeError(L, p1, "perform arithmetic on");
}

void OrderError(lua_State* L, const TValue* p1, const TValue* p2) {
    const char* t1 = TypeName(p1->mTt);
    const char* t2 = TypeName(p2->mTt);
    if (std::strcmp(t1, t2) == 0) RunError(L, "attempt to compare two %s values", t1);
    RunError(L, "attempt to compare %s with %s", t1, t2);
}

const char* CalledFunctionName(lua_State* L, CallInfo* ci, const char** name) {
    if (ci == L->mBaseCi) return nullptr;
    // A tail call has replaced the frame that made it, so the current instruction of ci - 1 is not
    // the one that called this function.
    if (IsLuaCall(L, ci) && ci->mTailCalls > 0) return nullptr;
    CallInfo* caller = ci - 1;
    if (!IsLuaCall(L, caller)) return nullptr;
    const Proto* p = FrameProto(caller);
    int pc = CurrentPc(caller);
    if (pc < 0 || pc >= p->mSizeCode) return nullptr;
    Instruction i = p->mCode[pc];
    // The caller may have got here without a call instruction, for instance through a metamethod
    // of an ADD; register A then does not hold the called function.
    if (GetOp(i) != OP_CALL && GetOp(i) != OP_TAILCALL) return nullptr;
    return ObjectName(L, caller, static_cast<int>(GetA(i)), name, 0);
}

void PushWhere(lua_State* L, CallInfo* ci) {
    int line = CurrentLine(L, ci);
    // A positive line implies a Lua frame, so FrameProto is valid here. One string is pushed on
    // either path.
    if (line > 0) {
        char id[kIdSize];
        const Proto* p = FrameProto(ci);
        ChunkId(id, p->mSource ? StrData(p->mSource) : "?", kIdSize);
        PushFString(L, "%s:%d: ", id, line);
        return;
    }
    PushFString(L, "");
}

}  // namespace luavm
