// Expressions of the 5.0 grammar with its operator priorities (^ and ..
// right associative, unary operators between ^ and * /), table
// constructors, function bodies and call arguments.
#include "tools/luac50/luac50_parser_internal.h"

namespace luac50 {

namespace {

// SubExpr climbs by these numbers: an operator is taken while its mLeft exceeds the current limit,
// and its mRight becomes the limit for its right operand. Equal values group to the left: in a-b-c
// the second minus fails 6 > 6, so a-b closes first. A smaller mRight groups to the right: in
// a..b..c the second .. passes 5 > 4 and joins the right operand.
struct Priority {
    int mLeft;
    int mRight;
};
// Indexed by BinOpr; ^ and .. are right associative.
constexpr Priority kPriority[] = {
    {6, 6}, {6, 6}, {7, 7}, {7, 7},  // + - * /
    {10, 9}, {5, 4},                 // ^ ..
    {3, 3}, {3, 3},                  // ~= ==
    {3, 3}, {3, 3}, {3, 3}, {3, 3},  // < <= > >=
    {2, 2}, {1, 1},                  // and or
};
// Sits between ^ and * /: in -a^b the power passes 10 > 8 and is negated as a whole, while in -a*b
// the product fails 7 > 8 and a is negated first.
constexpr int kUnaryPriority = 8;

// log2 rounded down; -1 for 0.
int Log2(unsigned x) {
    int l = -1;
    while (x) {
        x >>= 1;
        ++l;
    }
    return l;
}

// The array size of NEWTABLE as a "floating point byte": (b & 7) << (b >> 3).
int IntToFloatByte(unsigned x) {
    // Each halving rounds up, so the decoded size is not below the count: 9 becomes 5 with m = 1,
    // giving 13, which decodes to 5 << 1 = 10. Values below 8 are kept exactly.
    int m = 0;
    while (x >= 8) {
        x = (x + 1) >> 1;
        ++m;
    }
    return (m << 3) | int(x);
}

UnOpr GetUnOpr(int token) {
    switch (token) {
    case TK_NOT: return OPR_NOT;
    case '-': return OPR_MINUS;
    default: return OPR_NOUNOPR;
    }
}

BinOpr GetBinOpr(int token) {
    switch (token) {
    case '+': return OPR_ADD;
    case '-': return OPR_SUB;
    case '*': return OPR_MULT;
    case '/': return OPR_DIV;
    case '^': return OPR_POW;
    case TK_CONCAT: return OPR_CONCAT;
    case TK_NE: return OPR_NE;
    case TK_EQ: return OPR_EQ;
    case '<': return OPR_LT;
    case TK_LE: return OPR_LE;
    case '>': return OPR_GT;
    case TK_GE: return OPR_GE;
    case TK_AND: return OPR_AND;
    case TK_OR: return OPR_OR;
    default: return OPR_NOBINOPR;
    }
}

} // namespace

void Parser::CodeString(ExpDesc& e, const std::string& s) {
    e.Init(VK, mFs->StringK(s));
}

void Parser::CheckNameK(ExpDesc& e) {
    CodeString(e, CheckName());
}

void Parser::Field(ExpDesc& v) {
    // field -> ['.' | ':'] NAME
    ExpDesc key;
    // The table must be in a register before the key is attached, because an indexed expression
    // names its table by register.
    mFs->Exp2AnyReg(v);
    Next();  // the dot or colon
    CheckNameK(key);
    mFs->Indexed(v, key);
}

void Parser::Index(ExpDesc& v) {
    // index -> '[' expr ']'
    Next();
    Expr(v);
    // Settles the key without forcing it into a register, so a constant key can still become a
    // constant operand.
    mFs->Exp2Val(v);
    Check(']');
}

void Parser::RecField(ConsControl& cc) {
    // recfield -> (NAME | '[' exp ']') = exp
    FuncState& fs = *mFs;
    int reg = fs.mFreeReg;
    ExpDesc key, val;
    if (Token() == TK_NAME) {
        // Only NAME keys are counted; {x=1, [2]=3} gives 1. The count feeds nothing but the size
        // operand of NEWTABLE.
        cc.mNumHash++;
        CheckNameK(key);
    } else {
        Index(key);
    }
    Check('=');
    // Settles the key before the value is parsed, so that in {[f()]=g()} the call to f runs first.
    fs.Exp2RK(key);
    Expr(val);
    // The two operands are fetched in separate statements because C++ leaves the evaluation order
    // of call arguments open, and each may emit code.
    int rkKey = fs.Exp2RK(key);
    int rkVal = fs.Exp2RK(val);
    fs.CodeABC(OP_SETTABLE, cc.mTable->mInfo, rkKey, rkVal);
    fs.mFreeReg = reg;
}

// List items lag one step: ListField leaves its expression in mLast, and only the next field moves
// it to a register. Until then it could still be the last item, whose call keeps all results.
void Parser::CloseListField(ConsControl& cc) {
    if (cc.mLast.mKind == VVOID) return;  // no list item pending
    FuncState& fs = *mFs;
    fs.Exp2NextReg(cc.mLast);
    cc.mLast.Init(VVOID, 0);
    if (cc.mToStore == kFieldsPerFlush) {
        // Bx is the zero-based index of the last item stored so far, so a flush after n items
        // carries n - 1. Flushing in batches frees the registers and keeps long lists within the
        // frame.
        fs.CodeABx(OP_SETLIST, cc.mTable->mInfo, cc.mNumArray - 1);
        cc.mToStore = 0;
        fs.mFreeReg = cc.mTable->mInfo + 1;
    }
}

void Parser::LastListField(ConsControl& cc) {
    // ListField raises mToStore for each item, so zero also means that mLast holds nothing.
    if (cc.mToStore == 0) return;
    FuncState& fs = *mFs;
    if (cc.mLast.mKind == VCALL) {
        fs.SetCallReturns(cc.mLast, kMultRet);  // every result of a last call goes in
        fs.CodeABx(OP_SETLISTO, cc.mTable->mInfo, cc.mNumArray - 1);
    } else {
        // mLast is already empty when a record field followed the last item, as in {f(), x=1}; f()
        // was then closed with a single result, but its register still needs the SETLIST.
        if (cc.mLast.mKind != VVOID) fs.Exp2NextReg(cc.mLast);
        fs.CodeABx(OP_SETLIST, cc.mTable->mInfo, cc.mNumArray - 1);
    }
    fs.mFreeReg = cc.mTable->mInfo + 1;
}

void Parser::ListField(ConsControl& cc) {
    Expr(cc.mLast);
    CheckLimit(cc.mNumArray, kMaxArgBx, "items in a constructor");
    cc.mNumArray++;
    cc.mToStore++;
}

void Parser::Constructor(ExpDesc& t) {
    // constructor -> '{' [ field { fieldsep field } [ fieldsep ] ] '}'
    FuncState& fs = *mFs;
    int line = mLex.LineNumber();
    // The sizes are unknown until the closing brace, so they start at 0 and are patched in at the
    // end.
    int pc = fs.CodeABC(OP_NEWTABLE, 0, 0, 0);
    ConsControl cc;
    cc.mTable = &t;
    t.Init(VRELOCABLE, pc);
    cc.mLast.Init(VVOID, 0);
    fs.Exp2NextReg(t);  // the table sits at the top of the stack
    Check('{');
    do {
        TestNext(';');  // accepted for compatibility
        if (Token() == '}') break;
        // Comes before any kind of field, so the pending item gets its register ahead of the
        // temporaries of the new field.
        CloseListField(cc);
        switch (Token()) {
        case TK_NAME:
            // One token of lookahead tells the list item {x} from the record field {x=1}.
            mLex.Lookahead();
            if (mLex.LookaheadToken() != '=')
                ListField(cc);
            else
                RecField(cc);
            break;
        case '[':
            RecField(cc);
            break;
        default:
            ListField(cc);
            break;
        }
    } while (TestNext(',') || TestNext(';'));
    CheckMatch('}', '{', line);
    LastListField(cc);
    // Fetched only after all fields are coded, since emitting instructions can reallocate mCode
    // and leave an earlier reference dangling.
    uint32_t& newTable = fs.CodeAt(pc);
    SetArgB(newTable, IntToFloatByte(unsigned(cc.mNumArray)));
    // No counted keys give -1 + 1 = 0; five give 2 + 1 = 3.
    SetArgC(newTable, Log2(unsigned(cc.mNumHash)) + 1);
}

void Parser::ParList() {
    // parlist -> [ param { ',' param } ]; '...' ends the list
    int nparams = 0;
    bool dots = false;
    if (Token() != ')') {
        do {
            switch (Token()) {
            case TK_DOTS:
                dots = true;
                Next();
                break;
            case TK_NAME:
                NewLocalVar(CheckName(), nparams++);
                break;
            default:
                mLex.SyntaxError("<name> or '...' expected");
                break;
            }
        } while (!dots && !mLex.Failed() && TestNext(','));
    }
    FuncState& fs = *mFs;
    AdjustLocalVars(nparams);
    CheckLimit(fs.mNumActive, kMaxParams, "parameters");
    // Set before "arg" is created, so that local takes a register but is no parameter: t:m(a, ...)
    // has 2 parameters, self and a, and reserves 3 registers.
    fs.F().mNumParams = uint8_t(fs.mNumActive);
    fs.F().mIsVararg = dots ? 1 : 0;
    if (dots) CreateLocal("arg");  // the extra arguments, as a table
    fs.ReserveRegs(fs.mNumActive);
}

void Parser::Body(ExpDesc& e, bool needSelf, int line) {
    // body -> '(' parlist ')' chunk END
    FuncState newFs(mLex, mFs, std::make_unique<Proto>());
    OpenFunc(newFs);
    newFs.F().mLineDefined = line;
    Check('(');
    // Declared ahead of the list so that self is the first parameter.
    if (needSelf) CreateLocal("self");
    ParList();
    Check(')');
    Chunk();
    CheckMatch(TK_END, TK_FUNCTION, line);
    CloseFunc();
    // The CLOSURE and the instructions naming its upvalues belong to the enclosing function, so
    // this follows CloseFunc while newFs is still alive.
    PushClosure(newFs, e);
}

// Puts every expression but the last in consecutive registers. The last stays open in v, so the
// caller can still ask a final call for all its results.
int Parser::ExpList1(ExpDesc& v) {
    // explist1 -> expr { ',' expr }
    int n = 1;
    Expr(v);
    while (TestNext(',')) {
        mFs->Exp2NextReg(v);
        Expr(v);
        ++n;
    }
    return n;
}

void Parser::FuncArgs(ExpDesc& f) {
    FuncState& fs = *mFs;
    ExpDesc args;
    int line = mLex.LineNumber();
    switch (Token()) {
    case '(':
        // A parenthesis on a later line than the previous token could begin a new statement, so it
        // is refused rather than guessed.
        if (line != mLex.LastLine()) {
            mLex.SyntaxError("ambiguous syntax (function call x new statement)");
            return;
        }
        Next();
        if (Token() == ')') {
            args.Init(VVOID, 0);
        } else {
            ExpList1(args);
            fs.SetCallReturns(args, kMultRet);
        }
        CheckMatch(')', '(', line);
        break;
    case '{':
        Constructor(args);
        break;
    case TK_STRING:
        CodeString(args, mLex.Current().mString);
        Next();
        break;
    default:
        mLex.SyntaxError("function arguments expected");
        return;
    }
    int base = f.mInfo;  // the function's register
    int nparams;
    if (args.mKind == VCALL) {
        nparams = kMultRet;  // an open call passes all its results on
    } else {
        if (args.mKind != VVOID) fs.Exp2NextReg(args);
        // Arguments fill the registers right above the function: with base 3 and two arguments
        // mFreeReg is 6, so nparams is 2 and B is 3. For a method call the object is counted too.
        // An open call gives -1 + 1 = 0.
        nparams = fs.mFreeReg - (base + 1);
    }
    f.Init(VCALL, fs.CodeABC(OP_CALL, base, nparams + 1, 2));
    fs.FixLine(line);
    fs.mFreeReg = base + 1;  // the call leaves one result unless changed
}

void Parser::PrefixExp(ExpDesc& v) {
    // prefixexp -> NAME | '(' expr ')'
    switch (Token()) {
    case '(': {
        int line = mLex.LineNumber();
        Next();
        Expr(v);
        CheckMatch(')', '(', line);
        mFs->DischargeVars(v);  // (f()) is one value
        return;
    }
    case TK_NAME:
        SingleVar(v);
        return;
    default:
        mLex.SyntaxError("unexpected symbol");
        v.Init(VNIL, 0);
        return;
    }
}

void Parser::PrimaryExp(ExpDesc& v) {
    // primaryexp -> prefixexp { '.' NAME | '[' exp ']' | ':' NAME funcargs | funcargs }
    FuncState& fs = *mFs;
    PrefixExp(v);
    for (;;) {
        switch (Token()) {
        case '.':
            Field(v);
            break;
        case '[': {
            ExpDesc key;
            // Loads the table before the key is parsed, so the key's code and temporaries come
            // after it.
            fs.Exp2AnyReg(v);
            Index(key);
            fs.Indexed(v, key);
            break;
        }
        case ':': {
            ExpDesc key;
            Next();
            CheckNameK(key);
            fs.Self(v, key);
            FuncArgs(v);
            break;
        }
        case '(': case TK_STRING: case '{':
            // The function must be in the top register, because FuncArgs expects the arguments
            // directly above it.
            fs.Exp2NextReg(v);
            FuncArgs(v);
            break;
        default:
            return;
        }
        if (mLex.Failed()) return;
    }
}

void Parser::SimpleExp(ExpDesc& v) {
    // simpleexp -> NUMBER | STRING | NIL | TRUE | FALSE | constructor | FUNCTION body | primaryexp
    switch (Token()) {
    case TK_NUMBER:
        // The value is read before Next replaces the current token.
        v.Init(VK, mFs->NumberK(mLex.Current().mNumber));
        Next();
        break;
    case TK_STRING:
        CodeString(v, mLex.Current().mString);
        Next();
        break;
    case TK_NIL:
        v.Init(VNIL, 0);
        Next();
        break;
    case TK_TRUE:
        v.Init(VTRUE, 0);
        Next();
        break;
    case TK_FALSE:
        v.Init(VFALSE, 0);
        Next();
        break;
    case '{':
        Constructor(v);
        break;
    case TK_FUNCTION:
        Next();
        Body(v, false, mLex.LineNumber());
        break;
    default:
        PrimaryExp(v);
        break;
    }
}

// Reads operators of priority above `limit`; returns the first one it left.
BinOpr Parser::SubExpr(ExpDesc& v, int limit) {
    if (!EnterLevel()) {
        // Leaves the level even on refusal, keeping the counter balanced; OPR_NOBINOPR then ends
        // the operator loops of the callers.
        LeaveLevel();
        v.Init(VNIL, 0);
        return OPR_NOBINOPR;
    }
    UnOpr uop = GetUnOpr(Token());
    if (uop != OPR_NOUNOPR) {
        Next();
        SubExpr(v, kUnaryPriority);
        mFs->Prefix(uop, v);
    } else {
        SimpleExp(v);
    }
    BinOpr op = GetBinOpr(Token());
    while (op != OPR_NOBINOPR && kPriority[op].mLeft > limit) {
        ExpDesc v2;
        Next();
        // Must run before the right operand is parsed, since "and" and "or" need their jump over
        // it emitted first.
        mFs->Infix(op, v);
        BinOpr nextOp = SubExpr(v2, kPriority[op].mRight);
        mFs->Posfix(op, v, v2);
        // The operator that stopped the recursion is already the current token: in a*b+c, b is
        // parsed with limit 7, the + of 6 is handed back, and this loop tests it against its own
        // limit.
        op = nextOp;
    }
    LeaveLevel();
    return op;
}

} // namespace luac50
