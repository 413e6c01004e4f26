// The interpreter: one dispatch loop over the instructions of the running Lua
// frame, with calls between Lua functions handled inside the loop (no C
// recursion), and the metamethod fallbacks of indexing, arithmetic,
// comparison and concatenation.
#include <cstring>

#include "luavm/luavm_internal.h"

namespace luavm {
namespace {

// Tells a stack slot, which a reallocation can move, from a TValue held elsewhere, such as the
// local result in EqualObj or CallOrderTm.
inline bool InStack(lua_State* L, const TValue* p) { return p >= L->mStack && p < L->mStack + L->mStackSize; }

// Calls f(p1, p2) for one result, stored in res (which may be a stack slot).
void CallTmRes(lua_State* L, const TValue* f, const TValue* p1, const TValue* p2, TValue* res) {
    bool resInStack = InStack(L, res);
    // A slot is remembered as an offset because both CheckStack and the call may reallocate the
    // stack; a res outside the stack keeps its address.
    ptrdiff_t resr = resInStack ? SaveStack(L, res) : 0;
    // f, p1 and p2 may point into the stack too, so they are copied before CheckStack can move it.
    TValue vf = *f, v1 = *p1, v2 = *p2;
    CheckStack(L, 3);
    L->mTop[0] = vf;
    L->mTop[1] = v1;
    L->mTop[2] = v2;
    L->mTop += 3;
    Call(L, L->mTop - 3, 1);
    if (resInStack) res = RestoreStack(L, resr);
    --L->mTop;
    *res = *L->mTop;
}

// Calls f(p1, p2, p3) for no result.
void CallTm(lua_State* L, const TValue* f, const TValue* p1, const TValue* p2, const TValue* p3) {
    // Copied first for the same reason as in CallTmRes. SetTable uses this form for __newindex,
    // whose results are dropped.
    TValue vf = *f, v1 = *p1, v2 = *p2, v3 = *p3;
    CheckStack(L, 4);
    L->mTop[0] = vf;
    L->mTop[1] = v1;
    L->mTop[2] = v2;
    L->mTop[3] = v3;
    L->mTop += 4;
    Call(L, L->mTop - 4, 0);
}

// Metamethod lookup with a cache of absences: a set bit in mFlags means the metatable is known to
// lack that event, and the lookup is skipped. Absence is reported as null, unlike in GetTmByObj.
// Adding a key to a metatable has to clear the bits, or a new metamethod would stay unseen. The
// cast keeps eight bits, so only events numbered below 8 can be cached.
inline const TValue* FastTmInline(lua_State* L, Table* et, TagMethod event) {
    if (et == nullptr || (et->mFlags & (1u << event))) return nullptr;
    const TValue* tm = TableGetStr(et, G(L)->mTmName[event]);
    if (IsNil(tm)) {
        et->mFlags = static_cast<uint8_t>(et->mFlags | (1u << event));
        return nullptr;
    }
    return tm;
}

// The left operand's handler wins; the right one's is tried only when the left has none. A left
// handler that is present but not a function gives false without trying the right.
bool CallBinTm(lua_State* L, const TValue* p1, const TValue* p2, TValue* res, TagMethod event) {
    const TValue* tm = GetTmByObj(L, p1, event);
    if (IsNil(tm)) tm = GetTmByObj(L, p2, event);
    if (!IsFunction(tm)) return false;
    CallTmRes(L, tm, p1, p2, res);
    return true;
}

// The metamethod both operands share for a comparison, or null.
const TValue* GetCompTm(lua_State* L, Table* mt1, Table* mt2, TagMethod event) {
    const TValue* tm1 = FastTmInline(L, mt1, event);
    if (tm1 == nullptr) return nullptr;
    // One shared metatable needs no second lookup. With two different ones the handlers must be
    // raw-equal, otherwise neither is called.
    if (mt1 == mt2) return tm1;
    const TValue* tm2 = FastTmInline(L, mt2, event);
    if (tm2 == nullptr || !RawEqual(tm1, tm2)) return nullptr;
    return tm1;
}

// 1 or 0 from the comparison metamethod, -1 when the operands have none in common.
int CallOrderTm(lua_State* L, const TValue* p1, const TValue* p2, TagMethod event) {
    const TValue* tm1 = GetTmByObj(L, p1, event);
    if (IsNil(tm1)) return -1;
    const TValue* tm2 = GetTmByObj(L, p2, event);
    // tm1 is not nil here, so a missing handler on p2 also fails this test and gives -1.
    if (!RawEqual(tm1, tm2)) return -1;
    TValue res;
    CallTmRes(L, tm1, p1, p2, &res);
    return !IsFalse(&res);
}

// Byte order, a shorter prefix first (the C locale's collation).
int StrCmp(const TString* a, const TString* b) {
    uint32_t la = a->mLen, lb = b->mLen;
    // Only the common length is compared, zero bytes included: "ab" against "abc" ties over 2
    // bytes, then the lengths decide and give -1.
    int r = std::memcmp(StrData(a), StrData(b), la < lb ? la : lb);
    if (r != 0) return r;
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

bool LessEqual(lua_State* L, const TValue* l, const TValue* r) {
    // There is no coercion between types: 1 <= "2" raises. OrderError does not return, which is
    // why the function can end without a value.
    if (l->mTt != r->mTt) OrderError(L, l, r);
    if (IsNumber(l)) return l->mV.mNum <= r->mV.mNum;
    if (IsString(l)) return StrCmp(l->mV.mStr, r->mV.mStr) <= 0;
    int res = CallOrderTm(L, l, r, TM_LE);
    if (res != -1) return res != 0;
    res = CallOrderTm(L, r, l, TM_LT);  // a <= b as not (b < a)
    if (res != -1) return res == 0;
    OrderError(L, l, r);
}

// Slow path of the arithmetic instructions, and the whole of POW. A numeric string is converted
// into a temporary, so "10" + 1 gives 11 and the operand itself stays a string. rc is converted
// only if rb was, so a null c stands for a failure of either.
void Arith(lua_State* L, StkId ra, const TValue* rb, const TValue* rc, TagMethod op) {
    TValue tempb, tempc;
    const TValue* b = ToNumber(rb, &tempb);
    const TValue* c = b ? ToNumber(rc, &tempc) : nullptr;
    if (c == nullptr) {
        // The metamethod gets the original operands, not converted ones. ArithError raises, so the
        // return is reached only after a result has been stored in ra.
        if (!CallBinTm(L, rb, rc, ra, op)) ArithError(L, rb, rc);
        return;
    }
    lua_Number nb = b->mV.mNum, nc = c->mV.mNum;
    switch (op) {
        case TM_ADD:
            SetNumber(ra, nb + nc);
            break;
        case TM_SUB:
            SetNumber(ra, nb - nc);
            break;
        case TM_MUL:
            SetNumber(ra, nb * nc);
            break;
        case TM_DIV:
            SetNumber(ra, nb / nc);
            break;
        case TM_POW: {
            // Numbers have no power of their own: the global __pow gives it.
            const TValue* f = TableGetStr(L->mGt.mV.mTable, G(L)->mTmName[TM_POW]);
            if (!IsFunction(f)) RunError(L, "`__pow' (`^' operator) is not defined");
            // b and c are the converted numbers, so __pow receives numbers even where an operand
            // was a string.
            CallTmRes(L, f, b, c, ra);
            break;
        }
        default:
            break;
    }
}

// Numeric for with a limit or step that is not (yet) a number.
void ForLoopCoerce(lua_State* L, StkId ra) {
    TValue n;
    // The initial value must already be a number, while limit and step may also be numeric
    // strings.
    if (!IsNumber(ra)) RunError(L, "`for' initial value must be a number");
    const TValue* v = ToNumber(ra + 1, &n);
    if (v == nullptr) RunError(L, "`for' limit must be a number");
    // The converted value is written back, so the next FORLOOP finds numbers and does not come
    // here again.
    ra[1] = *v;
    v = ToNumber(ra + 2, &n);
    if (v == nullptr) RunError(L, "`for' step must be a number");
    ra[2] = *v;
}

// Fast lookup: integer keys of the array part first.
inline const TValue* FastGet(Table* h, const TValue* key) {
    if (IsNumber(key)) {
        lua_Number n = key->mV.mNum;
        int k;
        // Numbers that NumberToInt refuses go on to the general TableGet below.
        if (NumberToInt(n, &k)) return TableGetNum(h, k);
    } else if (IsString(key)) {
        return TableGetStr(h, key->mV.mStr);
    }
    return TableGet(h, key);
}

// Finishes the running frame with the values from ra to the top; true when
// that frame was started from C (Execute returns).
inline bool FinishFrame(lua_State* L, StkId ra, StkId base) {
    // Open upvalues must take over their values before PosCall gives up the frame's slots. Testing
    // only the head relies on the list keeping its highest slot first.
    if (L->mOpenUpval && L->mOpenUpval->mV >= base) CloseUpvals(L, base);
    // Read before PosCall, which makes the caller's record the current one.
    bool enteredFromC = L->mCi->mEnteredFromC;
    bool fixed = PosCall(L, ra);
    if (enteredFromC) return true;
    // With a fixed result count the caller gets its full frame back. Otherwise top stays where the
    // results end, as the mark for the next instruction that takes an open list.
    if (fixed) L->mTop = L->mCi->mTop;
    return false;
}

// Array size hint of NEWTABLE: mantissa (3 bits) << exponent.
inline int TableSizeHint(uint32_t b) {
    // For example, b = 29 has exponent 3 and mantissa 5, which gives 5 << 3 = 40.
    uint32_t e = b >> 3;
    // Exponent 17 gives at most 7 << 17 = 917504; anything above is capped at 1 << 20, which also
    // keeps the shift from overflowing an int.
    if (e > 17) return 1 << 20;
    return static_cast<int>((b & 7) << e);
}

}  // namespace

// Never returns null: a missing metatable or handler gives a nil value, so callers test with
// IsNil. Types other than table and userdata have no metatable here.
const TValue* GetTmByObj(lua_State* L, const TValue* o, TagMethod event) {
    Table* mt;
    switch (o->mTt) {
        case LUA_TTABLE:
            mt = o->mV.mTable->mMetatable;
            break;
        case LUA_TUSERDATA:
            mt = o->mV.mUdata->mMetatable;
            break;
        default:
            return &kNilObject;
    }
    return mt ? TableGetStr(mt, G(L)->mTmName[event]) : &kNilObject;
}

const TValue* FastTm(lua_State* L, Table* et, TagMethod event) { return FastTmInline(L, et, event); }

void GetTable(lua_State* L, const TValue* t, const TValue* key, StkId val) {
    // Each round follows one __index value: if t lacks the key and its __index is a table p, the
    // next round looks in p. The bound turns a cycle of such tables into an error instead of an
    // endless loop.
    for (int loop = 0; loop < kMaxTagLoop; ++loop) {
        const TValue* tm;
        if (IsTable(t)) {
            Table* h = t->mV.mTable;
            const TValue* res = FastGet(h, key);
            // tm is assigned only when res is nil; a found value returns before tm is needed. Nil
            // without an __index is a valid answer and is stored like any other.
            if (!IsNil(res) || (tm = FastTmInline(L, h->mMetatable, TM_INDEX)) == nullptr) {
                *val = *res;
                return;
            }
        } else {
            tm = GetTmByObj(L, t, TM_INDEX);
            // In the first round t may be a register that TypeError can name; in later rounds it
            // is a metamethod value outside the frame and gets the plain message.
            if (IsNil(tm)) TypeError(L, t, "index");
        }
        if (IsFunction(tm)) {
            CallTmRes(L, tm, t, key, val);
            return;
        }
        t = tm;  // index the metamethod value in turn
    }
    RunError(L, "loop in gettable");
}

void SetTable(lua_State* L, const TValue* t, const TValue* key, const TValue* val) {
    for (int loop = 0; loop < kMaxTagLoop; ++loop) {
        const TValue* tm;
        if (IsTable(t)) {
            Table* h = t->mV.mTable;
            TValue* oldval = const_cast<TValue*>(FastGet(h, key));
            // An existing value is replaced directly; __newindex is consulted only for absent
            // keys. Since the slot was not nil, no absence bit in mFlags can describe this key.
            if (!IsNil(oldval)) {
                *oldval = *val;
                return;
            }
            tm = FastTmInline(L, h->mMetatable, TM_NEWINDEX);
            if (tm == nullptr) {
                // The value is read before TableSet runs, because inserting a key may rearrange
                // the storage that val points into.
                TValue v = *val;
                *TableSet(L, h, key) = v;
                return;
            }
        } else {
            tm = GetTmByObj(L, t, TM_NEWINDEX);
            if (IsNil(tm)) TypeError(L, t, "index");
        }
        if (IsFunction(tm)) {
            CallTm(L, tm, t, key, val);
            return;
        }
        t = tm;
    }
    RunError(L, "loop in settable");
}

bool LessThan(lua_State* L, const TValue* l, const TValue* r) {
    // Values of different types raise even when one has a metamethod. Past the number and string
    // tests only tables and userdata can find a handler, as GetTmByObj gives nil for the rest.
    if (l->mTt != r->mTt) OrderError(L, l, r);
    if (IsNumber(l)) return l->mV.mNum < r->mV.mNum;
    if (IsString(l)) return StrCmp(l->mV.mStr, r->mV.mStr) < 0;
    int res = CallOrderTm(L, l, r, TM_LT);
    if (res != -1) return res != 0;
    OrderError(L, l, r);
}

bool EqualObj(lua_State* L, const TValue* t1, const TValue* t2) {
    // Different types are unequal without asking a metamethod, and below, one and the same object
    // is equal without asking one.
    if (t1->mTt != t2->mTt) return false;
    const TValue* tm;
    switch (t1->mTt) {
        case LUA_TNIL:
            return true;
        case LUA_TNUMBER:
            return t1->mV.mNum == t2->mV.mNum;
        case LUA_TBOOLEAN:
            return t1->mV.mBool == t2->mV.mBool;
        case LUA_TUSERDATA:
            if (t1->mV.mUdata == t2->mV.mUdata) return true;
            tm = GetCompTm(L, t1->mV.mUdata->mMetatable, t2->mV.mUdata->mMetatable, TM_EQ);
            break;
        case LUA_TTABLE:
            if (t1->mV.mTable == t2->mV.mTable) return true;
            tm = GetCompTm(L, t1->mV.mTable->mMetatable, t2->mV.mTable->mMetatable, TM_EQ);
            break;
        default:
            // Compares identity, which for strings relies on equal strings being one object.
            return t1->mV.mPtr == t2->mV.mPtr;
    }
    if (tm == nullptr) return false;
    TValue res;
    CallTmRes(L, tm, t1, t2, &res);
    return !IsFalse(&res);
}

// Joins the total registers that end at base + last, working from the right, and leaves the result
// in the first of them. Metamethods see two values at a time, while a run of strings and numbers
// is joined in one copy: three strings take a single pass, with n = 3 and total ending at 1.
void Concat(lua_State* L, int total, int last) {
    do {
        // Recomputed in each pass, since a metamethod call can move the stack.
        StkId top = L->mBase + last + 1;
        int n = 2;  // values joined in this pass
        if (!ToStringInPlace(L, top - 2) || !ToStringInPlace(L, top - 1)) {
            if (!CallBinTm(L, top - 2, top - 1, top - 2, TM_CONCAT)) ConcatError(L, top - 2, top - 1);
        } else if (top[-1].mV.mStr->mLen > 0) {
            // Reached only with a non-empty right operand. When it is empty nothing is copied: top
            // - 2 has already been turned into a string and is the result.
            MemSize tl = static_cast<MemSize>(top[-1].mV.mStr->mLen) + top[-2].mV.mStr->mLen;
            // The run ends at the first value that cannot become a string; that value meets the
            // joined result in the next pass.
            while (n < total && ToStringInPlace(L, top - n - 1)) {
                tl += top[-n - 1].mV.mStr->mLen;
                ++n;
            }
            // Checked before the buffer is reserved, so an oversized run raises without copying
            // anything.
            if (tl >= kMaxSizeT) RunError(L, "string size overflow");
            char* buffer = BufferReserve(L, &G(L)->mBuff, tl);
            MemSize at = 0;
            for (int j = n; j > 0; --j) {
                TString* s = top[-j].mV.mStr;
                std::memcpy(buffer + at, StrData(s), s->mLen);
                at += s->mLen;
            }
            // Stored over the leftmost operand joined, which is the rightmost slot of the next
            // pass.
            SetString(top - n, StringNew(L, buffer, static_cast<size_t>(tl)));
        }
        // n values have become one. With total = 4 and n = 3, total drops to 2 and last moves down
        // by 2.
        total -= n - 1;
        last -= n - 1;
    } while (total > 1);
}

#if defined(__GNUC__)
#define KL_LIKELY(x) __builtin_expect(!!(x), 1)
#else
#define KL_LIKELY(x) (x)
#endif

// Operand access for the running frame.
#define KL_RB() (base + GetB(i))
// An operand below kRkConstant is a register, otherwise a constant. Constants belong to the Proto
// and do not move with the stack.
#define KL_RKB() (GetB(i) < kRkConstant ? base + GetB(i) : k + (GetB(i) - kRkConstant))
#define KL_RKC() (GetC(i) < kRkConstant ? base + GetC(i) : k + (GetC(i) - kRkConstant))
// Anything that may raise, call or move the stack: the frame's position is
// saved first (for messages and returns) and the frame reloaded after.
#define KL_PROTECT(x)         \
    {                         \
        ci->mSavedPc = pc;    \
        x;                    \
        base = L->mBase;      \
        ci = L->mCi;          \
    }

// Runs the Lua frame in L->mCi, and those it calls, until a frame entered from C finishes. ci, cl,
// base, k and pc are local copies of the frame's state. KL_PROTECT refreshes only base and ci, so
// ra, rb and rc must be recomputed before they are used again after it. The local pc is the
// current one; mSavedPc is brought up to date only where it is needed, so new code that can raise
// or call has to save it first.
void Execute(lua_State* L) {
    // Each instruction ends by dispatching the next one itself (threaded
    // code where the compiler offers label addresses: one indirect jump per
    // instruction kind predicts far better than one shared jump).
#if defined(__GNUC__)
    static void* const kDispatch[64] = {
#define KL_LUA_OPCODE_LABEL(name) &&op_##name,
        KL_LUA_OPCODES(KL_LUA_OPCODE_LABEL)
#undef KL_LUA_OPCODE_LABEL
#define KL_BAD4 &&op_bad, &&op_bad, &&op_bad, &&op_bad
        KL_BAD4, KL_BAD4, KL_BAD4, KL_BAD4, KL_BAD4, KL_BAD4, KL_BAD4, &&op_bad,
#undef KL_BAD4
    };
    // GetOp indexes the table without a check, so opcode values that are not in use need entries
    // too: 35 opcodes and 29 op_bad labels fill the 64.
    static_assert(kNumOpCodes + 29 == 64);
#define KL_CASE(name) op_##name:
#define KL_NEXT()                     \
    do {                              \
        i = *pc++;                    \
        ra = base + GetA(i);          \
        goto* kDispatch[GetOp(i)];    \
    } while (0)
#define KL_DISPATCH_START() KL_NEXT();
#define KL_DEFAULT() op_bad:
#define KL_DISPATCH_END()
#else
#define KL_CASE(name) case OP_##name:
#define KL_NEXT() continue
#define KL_DISPATCH_START() \
    for (;;) {              \
        i = *pc++;          \
        ra = base + GetA(i); \
        switch (GetOp(i)) {
#define KL_DEFAULT() default:
#define KL_DISPATCH_END() \
    }                     \
    }
#endif
    Instruction i;
    StkId ra;
    CallInfo* ci;
    LClosure* cl;
    StkId base;
    const TValue* k;
    const Instruction* pc;
// Frame changes other than the inline path of CALL land here: calls through PreCall, tail calls
// and returns. The local copies are all taken from L, so mCi, mBase and the frame's mSavedPc must
// be right before the jump.
reentry:
    ci = L->mCi;
    cl = &ci->mFunc->mV.mClosure->l;
    base = L->mBase;
    k = cl->mP->mK;
    pc = ci->mSavedPc;
    KL_DISPATCH_START();
            KL_CASE(MOVE)
                *ra = base[GetB(i)];
                KL_NEXT();
            KL_CASE(LOADK)
                *ra = k[GetBx(i)];
                KL_NEXT();
            KL_CASE(LOADBOOL)
                SetBool(ra, static_cast<int>(GetB(i)));
                // The skip lets two LOADBOOLs in a row leave false or true in one register without
                // a jump between them.
                if (GetC(i)) ++pc;
                KL_NEXT();
            KL_CASE(LOADNIL)
                for (StkId p = ra, last = base + GetB(i); p <= last; ++p) SetNil(p);
                KL_NEXT();
            // An upvalue is read through mV, which points at the stack slot while the variable is
            // open and elsewhere once CloseUpvals has detached it.
            KL_CASE(GETUPVAL)
                *ra = *cl->mUpvals[GetB(i)]->mV;
                KL_NEXT();
            KL_CASE(GETGLOBAL) {
                const TValue* key = k + GetBx(i);
                Table* env = cl->mEnv;
                const TValue* v = TableGetStr(env, key->mV.mStr);
                // A nil is the final answer only when the environment has no __index; otherwise
                // GetTable repeats the lookup and follows it.
                if (!IsNil(v) || FastTmInline(L, env->mMetatable, TM_INDEX) == nullptr) {
                    *ra = *v;
                    KL_NEXT();
                }
                // GetTable takes a TValue, so the environment table is wrapped in a local one for
                // the slow path.
                TValue g;
                SetTable(&g, env);
                KL_PROTECT(GetTable(L, &g, key, ra));
                KL_NEXT();
            }
            KL_CASE(GETTABLE) {
                StkId rb = KL_RB();
                const TValue* rc = KL_RKC();
                if (IsTable(rb)) {
                    Table* h = rb->mV.mTable;
                    const TValue* v = FastGet(h, rc);
                    if (!IsNil(v) || FastTmInline(L, h->mMetatable, TM_INDEX) == nullptr) {
                        *ra = *v;
                        KL_NEXT();
                    }
                }
                KL_PROTECT(GetTable(L, rb, rc, ra));
                KL_NEXT();
            }
            KL_CASE(SETGLOBAL) {
                const TValue* key = k + GetBx(i);
                Table* env = cl->mEnv;
                TValue* slot = const_cast<TValue*>(TableGetStr(env, key->mV.mStr));
                // Only a non-nil slot may be written in place. A nil result need not be a slot of
                // the table at all, and the key may be subject to __newindex, so that case goes
                // through SetTable.
                if (!IsNil(slot)) {
                    *slot = *ra;
                    KL_NEXT();
                }
                TValue g;
                SetTable(&g, env);
                KL_PROTECT(SetTable(L, &g, key, ra));
                KL_NEXT();
            }
            KL_CASE(SETUPVAL)
                *cl->mUpvals[GetB(i)]->mV = *ra;
                KL_NEXT();
            KL_CASE(SETTABLE) {
                const TValue* rb = KL_RKB();
                const TValue* rc = KL_RKC();
                if (IsTable(ra)) {
                    TValue* slot = const_cast<TValue*>(FastGet(ra->mV.mTable, rb));
                    // Only replacement of an existing value is done here; new keys and values of
                    // other types go to SetTable.
                    if (!IsNil(slot)) {
                        *slot = *rc;
                        KL_NEXT();
                    }
                }
                KL_PROTECT(SetTable(L, ra, rb, rc));
                KL_NEXT();
            }
            KL_CASE(NEWTABLE) {
                int narray = TableSizeHint(GetB(i));
                int lognode = static_cast<int>(GetC(i));
                KL_PROTECT(SetTable(base + GetA(i), TableNew(L, narray, lognode)));
                KL_NEXT();
            }
            KL_CASE(SELF) {
                StkId rb = KL_RB();
                const TValue* rc = KL_RKC();
                // The object is copied to ra + 1 before ra is written, since A and B may be the
                // same register. From here on the copy is used in place of rb.
                ra[1] = *rb;
                if (IsTable(ra + 1)) {
                    Table* h = ra[1].mV.mTable;
                    const TValue* v = FastGet(h, rc);
                    if (!IsNil(v) || FastTmInline(L, h->mMetatable, TM_INDEX) == nullptr) {
                        *ra = *v;
                        KL_NEXT();
                    }
                }
                KL_PROTECT(GetTable(L, ra + 1, rc, ra));
                KL_NEXT();
            }
            KL_CASE(ADD) {
                const TValue* rb = KL_RKB();
                const TValue* rc = KL_RKC();
                // Two real numbers are handled without saving pc, as nothing on this path can
                // raise or call. Numeric strings and metamethods go through Arith; SUB, MUL and
                // DIV follow the same pattern.
                if (KL_LIKELY(IsNumber(rb) && IsNumber(rc))) {
                    SetNumber(ra, rb->mV.mNum + rc->mV.mNum);
                } else {
                    KL_PROTECT(Arith(L, ra, rb, rc, TM_ADD));
                }
                KL_NEXT();
            }
            KL_CASE(SUB) {
                const TValue* rb = KL_RKB();
                const TValue* rc = KL_RKC();
                if (KL_LIKELY(IsNumber(rb) && IsNumber(rc))) {
                    SetNumber(ra, rb->mV.mNum - rc->mV.mNum);
                } else {
                    KL_PROTECT(Arith(L, ra, rb, rc, TM_SUB));
                }
                KL_NEXT();
            }
            KL_CASE(MUL) {
                const TValue* rb = KL_RKB();
                const TValue* rc = KL_RKC();
                if (KL_LIKELY(IsNumber(rb) && IsNumber(rc))) {
                    SetNumber(ra, rb->mV.mNum * rc->mV.mNum);
                } else {
                    KL_PROTECT(Arith(L, ra, rb, rc, TM_MUL));
                }
                KL_NEXT();
            }
            KL_CASE(DIV) {
                const TValue* rb = KL_RKB();
                const TValue* rc = KL_RKC();
                if (KL_LIKELY(IsNumber(rb) && IsNumber(rc))) {
                    SetNumber(ra, rb->mV.mNum / rc->mV.mNum);
                } else {
                    KL_PROTECT(Arith(L, ra, rb, rc, TM_DIV));
                }
                KL_NEXT();
            }
            // There is no inline path: even for two numbers Arith has to call the global __pow.
            KL_CASE(POW)
                KL_PROTECT(Arith(L, ra, KL_RKB(), KL_RKC(), TM_POW));
                KL_NEXT();
            KL_CASE(UNM) {
                StkId rb = KL_RB();
                TValue temp;
                const TValue* n = ToNumber(rb, &temp);
                if (n) {
                    SetNumber(ra, -n->mV.mNum);
                } else {
                    // A binary handler is called with two operands, so nil fills the second place.
                    // ArithError then blames rb, which has just failed ToNumber.
                    SetNil(&temp);
                    KL_PROTECT(if (!CallBinTm(L, rb, &temp, ra, TM_UNM)) ArithError(L, rb, &temp));
                }
                KL_NEXT();
            }
            KL_CASE(NOT)
                SetBool(ra, IsFalse(KL_RB()));
                KL_NEXT();
            KL_CASE(CONCAT) {
                int b = static_cast<int>(GetB(i));
                int c = static_cast<int>(GetC(i));
                // The operands are registers b to c: b = 2, c = 4 gives a total of 3. The result
                // is left in register b.
                KL_PROTECT(Concat(L, c - b + 1, c));
                // ra may be stale after the call, so the target is addressed from the reloaded
                // base.
                base[GetA(i)] = base[b];
                KL_NEXT();
            }
            // The offset counts from the instruction after the jump, since pc has already moved
            // on.
            KL_CASE(JMP)
                pc += GetSBx(i);
                KL_NEXT();
            KL_CASE(EQ) {
                const TValue* rb = KL_RKB();
                const TValue* rc = KL_RKC();
                bool eq;
                // Only two tables or two userdata can run __eq, so only they need KL_PROTECT.
                if (rb->mTt != rc->mTt) {
                    eq = false;
                } else if (IsNumber(rb)) {
                    eq = rb->mV.mNum == rc->mV.mNum;
                } else if (rb->mTt != LUA_TTABLE && rb->mTt != LUA_TUSERDATA) {
                    eq = RawEqual(rb, rc);
                } else {
                    KL_PROTECT(eq = EqualObj(L, rb, rc));
                }
                // A is the outcome that jumps. The next word is a JMP, carried out here without
                // its own dispatch: with sBx 4, pc moves by 5, past the JMP and 4 more. On the
                // other outcome the JMP is skipped. LT and LE end the same way.
                if (eq == (GetA(i) != 0)) {
                    pc += GetSBx(*pc) + 1;
                } else {
                    ++pc;
                }
                KL_NEXT();
            }
            KL_CASE(LT) {
                const TValue* rb = KL_RKB();
                const TValue* rc = KL_RKC();
                bool lt;
                // A NaN operand makes lt false, so a test with A = 0 takes its jump.
                if (KL_LIKELY(IsNumber(rb) && IsNumber(rc))) {
                    lt = rb->mV.mNum < rc->mV.mNum;
                } else {
                    KL_PROTECT(lt = LessThan(L, rb, rc));
                }
                if (lt == (GetA(i) != 0)) {
                    pc += GetSBx(*pc) + 1;
                } else {
                    ++pc;
                }
                KL_NEXT();
            }
            KL_CASE(LE) {
                const TValue* rb = KL_RKB();
                const TValue* rc = KL_RKC();
                bool le;
                if (KL_LIKELY(IsNumber(rb) && IsNumber(rc))) {
                    le = rb->mV.mNum <= rc->mV.mNum;
                } else {
                    KL_PROTECT(le = LessEqual(L, rb, rc));
                }
                if (le == (GetA(i) != 0)) {
                    pc += GetSBx(*pc) + 1;
                } else {
                    ++pc;
                }
                KL_NEXT();
            }
            KL_CASE(TEST) {
                StkId rb = KL_RB();
                // C = 1 serves "or": a true value gives 0 == 1, so it is copied and the jump
                // taken. C = 0 serves "and", where a false value is copied and jumps. When the JMP
                // is skipped ra is left alone.
                if (static_cast<uint32_t>(IsFalse(rb)) == GetC(i)) {
                    ++pc;
                } else {
                    *ra = *rb;
                    pc += GetSBx(*pc) + 1;
                }
                KL_NEXT();
            }
            KL_CASE(CALL) {
                int b = static_cast<int>(GetB(i));
                // C = 3 asks for 2 results; C = 0 gives -1, an open count.
                int nresults = static_cast<int>(GetC(i)) - 1;
                ci->mSavedPc = pc;
                // B counts the function and its arguments, so B = 3 passes two. With B = 0 an
                // earlier open instruction has left top at the end of the arguments, and top must
                // at least be past the function.
                if (b != 0) {
                    L->mTop = ra + b;
                } else if (L->mTop <= ra) {
                    RunError(L, "bad code: open call without values");
                }
                if (KL_LIKELY(IsFunction(ra))) {
                    // A Lua function with fixed parameters, room on the stack and
                    // a free call record: its frame is set up here and run at once.
                    LClosure* callee = &ra->mV.mClosure->l;
                    // The stack test means this path never reallocates, so ra and nbase stay
                    // valid. C functions, varargs and a used-up call record array are left to
                    // PreCall.
                    if (!callee->mIsC && !callee->mP->mIsVararg && L->mCi != L->mEndCi &&
                        L->mStackLast - L->mTop > callee->mP->mMaxStackSize) {
                        Proto* p = callee->mP;
                        StkId nbase = ra + 1;
                        // Surplus arguments are dropped: two parameters and three arguments lower
                        // top by one.
                        if (L->mTop > nbase + p->mNumParams) L->mTop = nbase + p->mNumParams;
                        CallInfo* nci = ++L->mCi;
                        nci->mFunc = ra;
                        nci->mBase = nbase;
                        nci->mTop = nbase + p->mMaxStackSize;
                        nci->mSavedPc = p->mCode;
                        nci->mNResults = nresults;
                        nci->mTailCalls = 0;
                        // Tells FinishFrame that this loop, not a C caller, goes on after the
                        // return.
                        nci->mEnteredFromC = false;
                        // Fills from the end of the arguments to the end of the frame, so missing
                        // parameters and registers not yet written read as nil.
                        for (StkId st = L->mTop; st < nci->mTop; ++st) SetNil(st);
                        L->mTop = nci->mTop;
                        L->mBase = nbase;
                        ci = nci;
                        cl = callee;
                        base = nbase;
                        k = p->mK;
                        pc = p->mCode;
                        KL_NEXT();
                    }
                }
                if (PreCall(L, ra, nresults)) goto reentry;  // a Lua function: run its frame here
                base = L->mBase;
                ci = L->mCi;
                // Here a C function has already run. With open results top is kept, as it marks
                // where they end.
                if (nresults >= 0) L->mTop = ci->mTop;
                KL_NEXT();
            }
            KL_CASE(TAILCALL) {
                int b = static_cast<int>(GetB(i));
                ci->mSavedPc = pc;
                if (b != 0) {
                    L->mTop = ra + b;
                } else if (L->mTop <= ra) {
                    RunError(L, "bad code: open call without values");
                }
                // Done before the callee's frame is moved over this one, so that closures keep the
                // values of the locals they captured.
                if (L->mOpenUpval) CloseUpvals(L, base);
                if (PreCall(L, ra, LUA_MULTRET)) {
                    // The new frame takes the place of this one.
                    CallInfo* callee = L->mCi;
                    CallInfo* frame = callee - 1;
                    StkId func = frame->mFunc;
                    StkId pfunc = callee->mFunc;
                    int aux = 0;
                    // Function, arguments and registers slide down over the old frame. Copying
                    // upwards from the first slot is right for an overlapping move to lower
                    // addresses.
                    for (; pfunc + aux < L->mTop; ++aux) func[aux] = pfunc[aux];
                    frame->mTop = L->mTop = func + aux;
                    // The distance from function to base is carried over rather than taken as 1,
                    // since PreCall may place the base further up.
                    frame->mBase = L->mBase = func + (callee->mBase - pfunc);
                    frame->mSavedPc = callee->mSavedPc;
                    // CalledFunctionName reads this count. mNResults and mEnteredFromC of the old
                    // record stay as they were, because the results go to the original caller.
                    ++frame->mTailCalls;
                    L->mCi = frame;
                    goto reentry;
                }
                // A C function has run: its results are this frame's.
                base = L->mBase;
                ci = L->mCi;
                if (FinishFrame(L, base + GetA(i), base)) return;
                goto reentry;
            }
            KL_CASE(RETURN) {
                int b = static_cast<int>(GetB(i));
                // B = 1 returns nothing and B = 3 returns two values. With B = 0 the values run up
                // to top; top equal to ra is a valid empty list, so only a lower top is an error.
                if (b != 0) {
                    L->mTop = ra + b - 1;
                } else if (L->mTop < ra) {
                    ci->mSavedPc = pc;
                    RunError(L, "bad code: open return without values");
                }
                if (FinishFrame(L, ra, base)) return;
                goto reentry;
            }
            KL_CASE(FORLOOP) {
                if (!KL_LIKELY(IsNumber(ra) && IsNumber(ra + 1) && IsNumber(ra + 2))) {
                    ci->mSavedPc = pc;
                    ForLoopCoerce(L, ra);
                }
                lua_Number step = ra[2].mV.mNum;
                // The step is added before the test, so to run the body with 1, 2, 3 the loop must
                // be entered with ra at 0. A step of zero takes the downward test.
                lua_Number idx = ra->mV.mNum + step;
                lua_Number limit = ra[1].mV.mNum;
                if (step > 0 ? idx <= limit : idx >= limit) {
                    pc += GetSBx(i);
                    ra->mV.mNum = idx;
                }
                KL_NEXT();
            }
            KL_CASE(TFORLOOP) {
                int nvar = static_cast<int>(GetC(i)) + 1;
                ci->mSavedPc = pc;
                // The call goes above the frame: generator, state, control.
                L->mTop = ci->mTop;
                // Makes room for the three call slots and the results. The stack may move here, so
                // base and ra are recomputed at once.
                CheckStack(L, nvar + 3);
                base = L->mBase;
                ra = base + GetA(i);
                StkId cb = L->mTop;
                // Call can move the stack again; the offset finds the results afterwards.
                ptrdiff_t cbr = SaveStack(L, cb);
                cb[0] = ra[0];
                cb[1] = ra[1];
                cb[2] = ra[2];
                L->mTop = cb + 3;
                Call(L, cb, nvar);
                base = L->mBase;
                ci = L->mCi;
                ra = base + GetA(i);
                cb = RestoreStack(L, cbr);
                L->mTop = ci->mTop;
                // The results become the loop variables from ra + 2 on. The first of them is also
                // the control value handed to the next call as ra[2].
                for (int j = 0; j < nvar; ++j) ra[2 + j] = cb[j];
                // A nil first variable skips the JMP that follows and leaves the loop; otherwise
                // that JMP is carried out here, as in EQ.
                if (IsNil(ra + 2)) {
                    ++pc;  // ends the loop
                } else {
                    pc += GetSBx(*pc) + 1;
                }
                KL_NEXT();
            }
            KL_CASE(TFORPREP)
                if (IsTable(ra)) {
                    // for k, v in t: the global `next' walks the table
                    ra[1] = *ra;
                    TString* name;
                    KL_PROTECT(name = StringNew(L, "next", 4));
                    // ra is recomputed because KL_PROTECT may have changed base. The function is
                    // then looked up in L->mGt, not in the mEnv of the running closure, and a
                    // missing one leaves nil to be called by TFORLOOP.
                    ra = base + GetA(i);
                    *ra = *TableGetStr(L->mGt.mV.mTable, name);
                }
                pc += GetSBx(i);
                KL_NEXT();
            KL_CASE(SETLIST)
            KL_CASE(SETLISTO) {
                ci->mSavedPc = pc;
                if (!IsTable(ra)) RunError(L, "bad code: list stored into a non-table");
                int bc = static_cast<int>(GetBx(i));
                int n;
                if (GetOp(i) == OP_SETLIST) {
                    // The low bits of Bx hold the count less one, the high bits the index before
                    // the first key. If kFieldsPerFlush were 32, Bx = 33 would give n = 2 and a
                    // base of 32, so keys 33 and 34. The masks need it to be a power of two.
                    n = (bc & static_cast<int>(kFieldsPerFlush - 1)) + 1;
                } else {
                    // SETLISTO takes all values after the table up to top, then puts top back at
                    // the end of the frame.
                    n = static_cast<int>(L->mTop - ra) - 1;
                    L->mTop = ci->mTop;
                    if (n < 0) RunError(L, "bad code: open list without values");
                }
                bc &= ~static_cast<int>(kFieldsPerFlush - 1);
                Table* h = ra->mV.mTable;
                for (; n > 0; --n) *TableSetNum(L, h, bc + n) = ra[n];
                KL_NEXT();
            }
            // Detaches only the variables at ra and above, so those lower in the frame stay open
            // while the function runs on.
            KL_CASE(CLOSE)
                CloseUpvals(L, ra);
                KL_NEXT();
            KL_CASE(CLOSURE) {
                Proto* p = cl->mP->mP[GetBx(i)];
                int nup = p->mNumUps;
                ci->mSavedPc = pc;
                Closure* ncl = LClosureNew(L, nup, cl->mEnv);
                ncl->l.mP = p;
                // One word per upvalue follows the CLOSURE and is consumed here, not executed, so
                // pc ends up past them. LastLoader skips the same words.
                for (int j = 0; j < nup; ++j, ++pc) {
                    // GETUPVAL shares an upvalue the running closure already has. Any other word
                    // names a register, and FindUpval supplies the upvalue for that slot. base and
                    // ra are not reloaded in this case, so the allocations must not move the
                    // stack.
                    if (GetOp(*pc) == OP_GETUPVAL) {
                        ncl->l.mUpvals[j] = cl->mUpvals[GetB(*pc)];
                    } else {
                        ncl->l.mUpvals[j] = FindUpval(L, base + GetB(*pc));
                    }
                }
                SetClosure(ra, ncl);
                KL_NEXT();
            }
            // Opcode values without a case end here as a Lua error; pc is saved first so that the
            // message can give the line.
            KL_DEFAULT()
                ci->mSavedPc = pc;
                RunError(L, "bad code: opcode %d", static_cast<int>(GetOp(i)));
    KL_DISPATCH_END();
}

#undef KL_CASE
#undef KL_NEXT
#undef KL_DISPATCH_START
#undef KL_DEFAULT
#undef KL_DISPATCH_END
#undef KL_RB
#undef KL_RKB
#undef KL_RKC
#undef KL_PROTECT
#undef KL_LIKELY

}  // namespace luavm
