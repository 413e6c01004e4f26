// The Lua 5.0 grammar: statements, expressions with 5.0 operator priorities,
// scopes of locals and upvalues, and the function tree. Code is generated in
// the same pass through FuncState. After the first syntax error the lexer
// yields only <eof>, so every rule unwinds without consuming more input.
#include "tools/luac50/luac50_internal.h"

#include <vector>

namespace luac50 {

namespace {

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
    int m = 0;
    while (x >= 8) {
        x = (x + 1) >> 1;
        ++m;
    }
    return (m << 3) | int(x);
}

bool BlockFollow(int token) {
    switch (token) {
    case TK_ELSE: case TK_ELSEIF: case TK_END: case TK_UNTIL: case TK_EOS: return true;
    default: return false;
    }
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

struct ConsControl {
    ExpDesc mLast;           // last list item read
    ExpDesc* mTable = nullptr;
    int mNumHash = 0;
    int mNumArray = 0;
    int mToStore = 0;        // list items waiting for a SETLIST
};

class Parser {
public:
    Parser(Lexer& lexer, const std::string& chunkName) : mLex(lexer), mChunkName(chunkName) {}
    void MainFunction(Proto& main);

private:
    // Tokens and checks
    int Token() const { return mLex.Token(); }
    void Next() { mLex.Next(); }
    bool TestNext(int token);
    void Check(int token);
    void CheckMatch(int what, int who, int where);
    void ErrorExpected(int token);
    void CheckLimit(int value, int limit, const char* what);
    std::string CheckName();
    bool EnterLevel();
    void LeaveLevel() { --mNestLevel; }

    // Scopes
    LocVar& GetLocVar(FuncState& fs, int i);
    void NewLocalVar(const std::string& name, int n);
    void AdjustLocalVars(int nvars);
    void RemoveVars(int toLevel);
    void CreateLocal(const char* name);
    int SearchVar(FuncState& fs, const std::string& name);
    void MarkUpval(FuncState& fs, int level);
    int IndexUpvalue(FuncState& fs, const std::string& name, const ExpDesc& v);
    void SingleVarAux(FuncState* fs, const std::string& name, ExpDesc& var, bool base);
    void SingleVar(ExpDesc& var);
    void EnterBlock(BlockCnt& bl, bool isBreakable);
    void LeaveBlock();
    void OpenFunc(FuncState& fs);
    void CloseFunc();
    void PushClosure(FuncState& func, ExpDesc& v);

    // Expressions
    void CodeString(ExpDesc& e, const std::string& s);
    void CheckNameK(ExpDesc& e);
    void Field(ExpDesc& v);
    void Index(ExpDesc& v);
    void RecField(ConsControl& cc);
    void CloseListField(ConsControl& cc);
    void LastListField(ConsControl& cc);
    void ListField(ConsControl& cc);
    void Constructor(ExpDesc& t);
    void ParList();
    void Body(ExpDesc& e, bool needSelf, int line);
    int ExpList1(ExpDesc& v);
    void FuncArgs(ExpDesc& f);
    void PrefixExp(ExpDesc& v);
    void PrimaryExp(ExpDesc& v);
    void SimpleExp(ExpDesc& v);
    BinOpr SubExpr(ExpDesc& v, int limit);
    void Expr(ExpDesc& v) { SubExpr(v, -1); }

    // Statements
    bool Statement();
    void Chunk();
    void Block();
    void Cond(ExpDesc& v);
    void Assignment(ExpDesc& first);
    void CheckConflict(std::vector<ExpDesc>& lhs, const ExpDesc& v);
    void AdjustAssign(int nvars, int nexps, ExpDesc& e);
    void WhileStat(int line);
    void RepeatStat(int line);
    void Exp1();
    void ForBody(int base, int line, int nvars, bool isNum);
    void ForNum(const std::string& varName, int line);
    void ForList(const std::string& indexName);
    void ForStat(int line);
    void TestThenBlock(ExpDesc& v);
    void IfStat(int line);
    void LocalFunc();
    void LocalStat();
    bool FuncName(ExpDesc& v);
    void FuncStat(int line);
    void ExprStat();
    void RetStat();
    void BreakStat();

    Lexer& mLex;
    std::string mChunkName;
    FuncState* mFs = nullptr;
    int mNestLevel = 0;
    LocVar mScratchVar;  // target of bad local indices after an error
};

// ---- Tokens and checks ----

bool Parser::TestNext(int token) {
    if (Token() != token) return false;
    Next();
    return true;
}

void Parser::ErrorExpected(int token) {
    mLex.SyntaxError("'" + Lexer::TokenText(token) + "' expected");
}

void Parser::Check(int token) {
    if (!TestNext(token)) ErrorExpected(token);
}

void Parser::CheckMatch(int what, int who, int where) {
    if (TestNext(what)) return;
    if (where == mLex.LineNumber()) {
        ErrorExpected(what);
        return;
    }
    mLex.SyntaxError("'" + Lexer::TokenText(what) + "' expected (to close '" + Lexer::TokenText(who) +
                     "' at line " + std::to_string(where) + ")");
}

void Parser::CheckLimit(int value, int limit, const char* what) {
    if (value > limit)
        mLex.SyntaxError(std::string("too many ") + what + " (limit=" + std::to_string(limit) + ")");
}

std::string Parser::CheckName() {
    if (Token() != TK_NAME) {
        mLex.SyntaxError("<name> expected");
        return std::string();
    }
    std::string name = mLex.Current().mString;
    Next();
    return name;
}

bool Parser::EnterLevel() {
    if (++mNestLevel > kMaxParserLevel) {
        mLex.SyntaxError("too many syntax levels");
        return false;
    }
    return true;
}

// ---- Scopes ----

LocVar& Parser::GetLocVar(FuncState& fs, int i) {
    if (i < 0 || i >= kMaxVars) return mScratchVar;
    int index = fs.mActive[i];
    if (index < 0 || index >= int(fs.F().mLocVars.size())) return mScratchVar;
    return fs.F().mLocVars[size_t(index)];
}

void Parser::NewLocalVar(const std::string& name, int n) {
    FuncState& fs = *mFs;
    CheckLimit(fs.mNumActive + n + 1, kMaxVars, "local variables");
    if (fs.mNumActive + n >= kMaxVars) return;
    LocVar var;
    var.mName = name;
    fs.F().mLocVars.push_back(var);
    fs.mActive[fs.mNumActive + n] = int(fs.F().mLocVars.size()) - 1;
}

void Parser::AdjustLocalVars(int nvars) {
    FuncState& fs = *mFs;
    if (fs.mNumActive + nvars > kMaxVars) nvars = kMaxVars - fs.mNumActive;  // reported already
    fs.mNumActive += nvars;
    for (; nvars > 0; --nvars) GetLocVar(fs, fs.mNumActive - nvars).mStartPc = fs.Pc();
}

void Parser::RemoveVars(int toLevel) {
    FuncState& fs = *mFs;
    while (fs.mNumActive > toLevel) GetLocVar(fs, --fs.mNumActive).mEndPc = fs.Pc();
}

void Parser::CreateLocal(const char* name) {
    NewLocalVar(name, 0);
    AdjustLocalVars(1);
}

int Parser::SearchVar(FuncState& fs, const std::string& name) {
    for (int i = fs.mNumActive - 1; i >= 0; --i) {
        if (GetLocVar(fs, i).mName == name) return i;
    }
    return -1;
}

void Parser::MarkUpval(FuncState& fs, int level) {
    BlockCnt* bl = fs.mBlock;
    while (bl && bl->mNumActive > level) bl = bl->mPrevious;
    if (bl) bl->mHasUpval = true;
}

int Parser::IndexUpvalue(FuncState& fs, const std::string& name, const ExpDesc& v) {
    Proto& f = fs.F();
    for (int i = 0; i < f.mNumUpvalues; ++i) {
        if (fs.mUpvalues[i].mKind == v.mKind && fs.mUpvalues[i].mInfo == v.mInfo) return i;
    }
    CheckLimit(f.mNumUpvalues + 1, kMaxUpvalues, "upvalues");
    if (f.mNumUpvalues >= kMaxUpvalues) return 0;
    f.mUpvalueNames.push_back(name);
    fs.mUpvalues[f.mNumUpvalues] = UpvalDesc{v.mKind, v.mInfo};
    return f.mNumUpvalues++;
}

// base: the variable is read by the function being compiled (not by an inner one).
void Parser::SingleVarAux(FuncState* fs, const std::string& name, ExpDesc& var, bool base) {
    if (!fs) {
        var.Init(VGLOBAL, kNoReg);
        return;
    }
    int v = SearchVar(*fs, name);
    if (v >= 0) {
        var.Init(VLOCAL, v);
        if (!base) MarkUpval(*fs, v);  // captured: its block must close it
        return;
    }
    SingleVarAux(fs->mPrev, name, var, false);
    if (var.mKind == VGLOBAL) {
        if (base) var.mInfo = fs->StringK(name);
        return;
    }
    var.mInfo = IndexUpvalue(*fs, name, var);
    var.mKind = VUPVAL;
}

void Parser::SingleVar(ExpDesc& var) {
    std::string name = CheckName();
    SingleVarAux(mFs, name, var, true);
}

void Parser::EnterBlock(BlockCnt& bl, bool isBreakable) {
    bl.mBreakList = kNoJump;
    bl.mIsBreakable = isBreakable;
    bl.mNumActive = mFs->mNumActive;
    bl.mHasUpval = false;
    bl.mPrevious = mFs->mBlock;
    mFs->mBlock = &bl;
}

void Parser::LeaveBlock() {
    FuncState& fs = *mFs;
    BlockCnt* bl = fs.mBlock;
    fs.mBlock = bl->mPrevious;
    RemoveVars(bl->mNumActive);
    if (bl->mHasUpval) fs.CodeABC(OP_CLOSE, bl->mNumActive, 0, 0);
    fs.mFreeReg = fs.mNumActive;
    fs.PatchToHere(bl->mBreakList);
}

void Parser::OpenFunc(FuncState& fs) {
    fs.F().mSource = mChunkName;
    mFs = &fs;
}

void Parser::CloseFunc() {
    RemoveVars(0);
    mFs->CodeABC(OP_RETURN, 0, 1, 0);  // the final return
    mFs = mFs->mPrev;
}

void Parser::PushClosure(FuncState& func, ExpDesc& v) {
    FuncState& fs = *mFs;
    Proto& f = fs.F();
    int nups = func.F().mNumUpvalues;
    if (int(f.mProtos.size()) + 1 > kMaxArgBx + 1) mLex.SyntaxError("constant table overflow");
    f.mProtos.push_back(func.TakeProto());
    v.Init(VRELOCABLE, fs.CodeABx(OP_CLOSURE, 0, int(f.mProtos.size()) - 1));
    // How the new closure finds each upvalue: a local of this function or one of its upvalues.
    for (int i = 0; i < nups; ++i) {
        OpCode o = func.mUpvalues[i].mKind == VLOCAL ? OP_MOVE : OP_GETUPVAL;
        fs.CodeABC(o, 0, func.mUpvalues[i].mInfo, 0);
    }
}

// ---- Expressions ----

void Parser::CodeString(ExpDesc& e, const std::string& s) {
    e.Init(VK, mFs->StringK(s));
}

void Parser::CheckNameK(ExpDesc& e) {
    CodeString(e, CheckName());
}

void Parser::Field(ExpDesc& v) {
    // field -> ['.' | ':'] NAME
    ExpDesc key;
    mFs->Exp2AnyReg(v);
    Next();  // the dot or colon
    CheckNameK(key);
    mFs->Indexed(v, key);
}

void Parser::Index(ExpDesc& v) {
    // index -> '[' expr ']'
    Next();
    Expr(v);
    mFs->Exp2Val(v);
    Check(']');
}

void Parser::RecField(ConsControl& cc) {
    // recfield -> (NAME | '[' exp ']') = exp
    FuncState& fs = *mFs;
    int reg = fs.mFreeReg;
    ExpDesc key, val;
    if (Token() == TK_NAME) {
        cc.mNumHash++;
        CheckNameK(key);
    } else {
        Index(key);
    }
    Check('=');
    fs.Exp2RK(key);
    Expr(val);
    int rkKey = fs.Exp2RK(key);
    int rkVal = fs.Exp2RK(val);
    fs.CodeABC(OP_SETTABLE, cc.mTable->mInfo, rkKey, rkVal);
    fs.mFreeReg = reg;
}

void Parser::CloseListField(ConsControl& cc) {
    if (cc.mLast.mKind == VVOID) return;  // no list item pending
    FuncState& fs = *mFs;
    fs.Exp2NextReg(cc.mLast);
    cc.mLast.Init(VVOID, 0);
    if (cc.mToStore == kFieldsPerFlush) {
        fs.CodeABx(OP_SETLIST, cc.mTable->mInfo, cc.mNumArray - 1);
        cc.mToStore = 0;
        fs.mFreeReg = cc.mTable->mInfo + 1;
    }
}

void Parser::LastListField(ConsControl& cc) {
    if (cc.mToStore == 0) return;
    FuncState& fs = *mFs;
    if (cc.mLast.mKind == VCALL) {
        fs.SetCallReturns(cc.mLast, kMultRet);  // every result of a last call goes in
        fs.CodeABx(OP_SETLISTO, cc.mTable->mInfo, cc.mNumArray - 1);
    } else {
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
        CloseListField(cc);
        switch (Token()) {
        case TK_NAME:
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
    uint32_t& newTable = fs.CodeAt(pc);
    SetArgB(newTable, IntToFloatByte(unsigned(cc.mNumArray)));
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
    if (needSelf) CreateLocal("self");
    ParList();
    Check(')');
    Chunk();
    CheckMatch(TK_END, TK_FUNCTION, line);
    CloseFunc();
    PushClosure(newFs, e);
}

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
        mFs->Infix(op, v);
        BinOpr nextOp = SubExpr(v2, kPriority[op].mRight);
        mFs->Posfix(op, v, v2);
        op = nextOp;
    }
    LeaveLevel();
    return op;
}

// ---- Statements ----

void Parser::Block() {
    // block -> chunk
    BlockCnt bl;
    EnterBlock(bl, false);
    Chunk();
    LeaveBlock();
}

void Parser::Chunk() {
    // chunk -> { stat [';'] }
    if (!EnterLevel()) {
        LeaveLevel();
        return;
    }
    bool isLast = false;
    while (!isLast && !BlockFollow(Token())) {
        isLast = Statement();
        TestNext(';');
        mFs->mFreeReg = mFs->mNumActive;  // statements leave no temporaries
    }
    LeaveLevel();
}

void Parser::CheckConflict(std::vector<ExpDesc>& lhs, const ExpDesc& v) {
    // A local assigned here that an earlier target indexes with: that target
    // must use a copy taken before the assignment.
    FuncState& fs = *mFs;
    int extra = fs.mFreeReg;
    bool conflict = false;
    for (ExpDesc& target : lhs) {
        if (target.mKind != VINDEXED) continue;
        if (target.mInfo == v.mInfo) {
            conflict = true;
            target.mInfo = extra;
        }
        if (target.mAux == v.mInfo) {
            conflict = true;
            target.mAux = extra;
        }
    }
    if (conflict) {
        fs.CodeABC(OP_MOVE, fs.mFreeReg, v.mInfo, 0);
        fs.ReserveRegs(1);
    }
}

void Parser::AdjustAssign(int nvars, int nexps, ExpDesc& e) {
    FuncState& fs = *mFs;
    int extra = nvars - nexps;
    if (e.mKind == VCALL) {
        extra++;  // the call itself supplies the missing values
        if (extra <= 0)
            extra = 0;
        else
            fs.ReserveRegs(extra - 1);
        fs.SetCallReturns(e, extra);
        return;
    }
    if (e.mKind != VVOID) fs.Exp2NextReg(e);
    if (extra > 0) {
        int reg = fs.mFreeReg;
        fs.ReserveRegs(extra);
        fs.Nil(reg, extra);
    }
}

bool IsAssignable(const ExpDesc& v) {
    return v.mKind == VLOCAL || v.mKind == VUPVAL || v.mKind == VGLOBAL || v.mKind == VINDEXED;
}

void Parser::Assignment(ExpDesc& first) {
    // assignment -> primaryexp { ',' primaryexp } '=' explist1
    FuncState& fs = *mFs;
    std::vector<ExpDesc> lhs;
    lhs.push_back(first);
    if (!IsAssignable(first)) mLex.SyntaxError("syntax error");
    while (!mLex.Failed() && TestNext(',')) {
        ExpDesc nv;
        PrimaryExp(nv);
        if (nv.mKind == VLOCAL) CheckConflict(lhs, nv);
        if (!IsAssignable(nv)) mLex.SyntaxError("syntax error");
        lhs.push_back(nv);
    }
    Check('=');
    int nvars = int(lhs.size());
    ExpDesc e;
    int nexps = ExpList1(e);
    size_t next = lhs.size();
    if (nexps == nvars) {
        fs.SetCallReturns(e, 1);
        fs.StoreVar(lhs.back(), e);
        --next;
    } else {
        AdjustAssign(nvars, nexps, e);
        if (nexps > nvars) fs.mFreeReg -= nexps - nvars;  // drop the extra values
    }
    // The values sit in consecutive registers; targets are stored last first.
    while (next > 0) {
        --next;
        ExpDesc value;
        value.Init(VNONRELOC, fs.mFreeReg - 1);
        fs.StoreVar(lhs[next], value);
    }
}

void Parser::Cond(ExpDesc& v) {
    // cond -> exp; jumps out when false
    Expr(v);
    if (v.mKind == VNIL) v.mKind = VFALSE;
    mFs->GoIfTrue(v);
    mFs->PatchToHere(v.mTrue);
}

void Parser::WhileStat(int line) {
    // whilestat -> WHILE cond DO block END
    FuncState& fs = *mFs;
    BlockCnt bl;
    Next();
    int whileInit = fs.GetLabel();
    ExpDesc v;
    Cond(v);
    EnterBlock(bl, true);
    Check(TK_DO);
    Block();
    fs.PatchList(fs.Jump(), whileInit);
    CheckMatch(TK_END, TK_WHILE, line);
    LeaveBlock();
    fs.PatchToHere(v.mFalse);  // false conditions leave the loop
}

void Parser::RepeatStat(int line) {
    // repeatstat -> REPEAT block UNTIL cond; the condition does not see the block's locals
    FuncState& fs = *mFs;
    int repeatInit = fs.GetLabel();
    BlockCnt bl;
    EnterBlock(bl, true);
    Next();
    Block();
    CheckMatch(TK_UNTIL, TK_REPEAT, line);
    ExpDesc v;
    Cond(v);
    fs.PatchList(v.mFalse, repeatInit);
    LeaveBlock();
}

void Parser::Exp1() {
    ExpDesc e;
    Expr(e);
    mFs->Exp2NextReg(e);
}

void Parser::ForBody(int base, int line, int nvars, bool isNum) {
    FuncState& fs = *mFs;
    BlockCnt bl;
    AdjustLocalVars(nvars);  // scope of the control variables
    Check(TK_DO);
    EnterBlock(bl, true);  // the loop block
    int prep = fs.GetLabel();
    Block();
    fs.PatchToHere(prep - 1);  // the jump or TFORPREP before the body lands on the loop test
    int endFor = isNum ? fs.CodeAsBx(OP_FORLOOP, base, kNoJump)
                       : fs.CodeABC(OP_TFORLOOP, base, 0, nvars - 3);
    fs.FixLine(line);  // the loop test belongs to the 'for' line
    fs.PatchList(isNum ? endFor : fs.Jump(), prep);
    LeaveBlock();
}

void Parser::ForNum(const std::string& varName, int line) {
    // fornum -> NAME = exp1, exp1 [, exp1] DO body
    FuncState& fs = *mFs;
    int base = fs.mFreeReg;
    NewLocalVar(varName, 0);
    NewLocalVar("(for limit)", 1);
    NewLocalVar("(for step)", 2);
    Check('=');
    Exp1();  // initial value
    Check(',');
    Exp1();  // limit
    if (TestNext(',')) {
        Exp1();  // step
    } else {
        fs.CodeABx(OP_LOADK, fs.mFreeReg, fs.NumberK(1.0f));
        fs.ReserveRegs(1);
    }
    // FORLOOP adds the step before it tests, so the loop starts one step back.
    fs.CodeABC(OP_SUB, fs.mFreeReg - 3, fs.mFreeReg - 3, fs.mFreeReg - 1);
    fs.Jump();
    ForBody(base, line, 3, true);
}

void Parser::ForList(const std::string& indexName) {
    // forlist -> NAME {, NAME} IN explist1 DO body
    FuncState& fs = *mFs;
    ExpDesc e;
    int nvars = 0;
    int base = fs.mFreeReg;
    NewLocalVar("(for generator)", nvars++);
    NewLocalVar("(for state)", nvars++);
    NewLocalVar(indexName, nvars++);
    while (!mLex.Failed() && TestNext(',')) NewLocalVar(CheckName(), nvars++);
    Check(TK_IN);
    int line = mLex.LineNumber();
    AdjustAssign(nvars, ExpList1(e), e);
    fs.CheckStack(3);  // room to call the generator
    fs.CodeAsBx(OP_TFORPREP, base, kNoJump);
    ForBody(base, line, nvars, false);
}

void Parser::ForStat(int line) {
    // forstat -> FOR (fornum | forlist) END
    BlockCnt bl;
    EnterBlock(bl, false);  // scope of the control variables
    Next();
    std::string varName = CheckName();
    switch (Token()) {
    case '=':
        ForNum(varName, line);
        break;
    case ',': case TK_IN:
        ForList(varName);
        break;
    default:
        mLex.SyntaxError("'=' or 'in' expected");
        break;
    }
    CheckMatch(TK_END, TK_FOR, line);
    LeaveBlock();
}

void Parser::TestThenBlock(ExpDesc& v) {
    // [IF | ELSEIF] cond THEN block
    Next();
    Cond(v);
    Check(TK_THEN);
    Block();
}

void Parser::IfStat(int line) {
    // ifstat -> IF cond THEN block {ELSEIF cond THEN block} [ELSE block] END
    FuncState& fs = *mFs;
    ExpDesc v;
    int escapeList = kNoJump;
    TestThenBlock(v);
    while (Token() == TK_ELSEIF) {
        fs.Concat(escapeList, fs.Jump());
        fs.PatchToHere(v.mFalse);
        TestThenBlock(v);
    }
    if (Token() == TK_ELSE) {
        fs.Concat(escapeList, fs.Jump());
        fs.PatchToHere(v.mFalse);
        Next();  // after the patch, so that the line info is right
        Block();
    } else {
        fs.Concat(escapeList, v.mFalse);
    }
    fs.PatchToHere(escapeList);
    CheckMatch(TK_END, TK_IF, line);
}

void Parser::LocalFunc() {
    // LOCAL FUNCTION NAME body; the name is in scope inside the body (recursion)
    FuncState& fs = *mFs;
    ExpDesc v, b;
    NewLocalVar(CheckName(), 0);
    v.Init(VLOCAL, fs.mFreeReg);
    fs.ReserveRegs(1);
    AdjustLocalVars(1);
    Body(b, false, mLex.LineNumber());
    fs.StoreVar(v, b);
    GetLocVar(fs, fs.mNumActive - 1).mStartPc = fs.Pc();  // debug info sees it from here
}

void Parser::LocalStat() {
    // LOCAL NAME {',' NAME} ['=' explist1]
    int nvars = 0;
    int nexps;
    ExpDesc e;
    do {
        NewLocalVar(CheckName(), nvars++);
    } while (!mLex.Failed() && TestNext(','));
    if (TestNext('=')) {
        nexps = ExpList1(e);
    } else {
        e.Init(VVOID, 0);
        nexps = 0;
    }
    AdjustAssign(nvars, nexps, e);
    AdjustLocalVars(nvars);
}

bool Parser::FuncName(ExpDesc& v) {
    // funcname -> NAME {'.' NAME} [':' NAME]
    bool needSelf = false;
    SingleVar(v);
    while (Token() == '.') Field(v);
    if (Token() == ':') {
        needSelf = true;
        Field(v);
    }
    return needSelf;
}

void Parser::FuncStat(int line) {
    // funcstat -> FUNCTION funcname body
    ExpDesc v, b;
    Next();
    bool needSelf = FuncName(v);
    Body(b, needSelf, line);
    mFs->StoreVar(v, b);
    mFs->FixLine(line);  // the definition happens on the first line
}

void Parser::ExprStat() {
    // stat -> func | assignment
    ExpDesc v;
    PrimaryExp(v);
    if (v.mKind == VCALL) {
        mFs->SetCallReturns(v, 0);  // a call statement keeps no results
        return;
    }
    Assignment(v);
}

void Parser::RetStat() {
    // stat -> RETURN explist
    FuncState& fs = *mFs;
    ExpDesc e;
    int first;
    int nret;
    Next();
    if (BlockFollow(Token()) || Token() == ';') {
        first = nret = 0;
    } else {
        nret = ExpList1(e);
        if (e.mKind == VCALL) {
            fs.SetCallReturns(e, kMultRet);
            if (nret == 1) SetOpCode(fs.CodeAt(e.mInfo), OP_TAILCALL);
            first = fs.mNumActive;
            nret = kMultRet;
        } else if (nret == 1) {
            first = fs.Exp2AnyReg(e);
        } else {
            fs.Exp2NextReg(e);  // the values go to consecutive registers
            first = fs.mNumActive;
        }
    }
    fs.CodeABC(OP_RETURN, first, nret + 1, 0);
}

void Parser::BreakStat() {
    // stat -> BREAK
    FuncState& fs = *mFs;
    BlockCnt* bl = fs.mBlock;
    bool upval = false;
    Next();
    while (bl && !bl->mIsBreakable) {
        upval |= bl->mHasUpval;
        bl = bl->mPrevious;
    }
    if (!bl) {
        mLex.SyntaxError("no loop to break");
        return;
    }
    if (upval) fs.CodeABC(OP_CLOSE, bl->mNumActive, 0, 0);
    fs.Concat(bl->mBreakList, fs.Jump());
}

// Returns whether the statement must be the last of its block.
bool Parser::Statement() {
    int line = mLex.LineNumber();
    switch (Token()) {
    case TK_IF:
        IfStat(line);
        return false;
    case TK_WHILE:
        WhileStat(line);
        return false;
    case TK_DO:
        Next();
        Block();
        CheckMatch(TK_END, TK_DO, line);
        return false;
    case TK_FOR:
        ForStat(line);
        return false;
    case TK_REPEAT:
        RepeatStat(line);
        return false;
    case TK_FUNCTION:
        FuncStat(line);
        return false;
    case TK_LOCAL:
        Next();
        if (TestNext(TK_FUNCTION))
            LocalFunc();
        else
            LocalStat();
        return false;
    case TK_RETURN:
        RetStat();
        return true;
    case TK_BREAK:
        BreakStat();
        return true;
    default:
        ExprStat();
        return false;
    }
}

void Parser::MainFunction(Proto& main) {
    FuncState fs(mLex, nullptr, std::make_unique<Proto>());
    OpenFunc(fs);
    Next();  // the first token
    Chunk();
    if (Token() != TK_EOS) mLex.SyntaxError("<eof> expected");
    CloseFunc();
    main = std::move(*fs.TakeProto());
}

std::string DisplayName(const std::string& chunkName) {
    if (!chunkName.empty() && (chunkName[0] == '@' || chunkName[0] == '=')) return chunkName.substr(1);
    return chunkName;
}

} // namespace

bool ParseChunk(std::string_view source, const std::string& chunkName, Proto& main, std::string& error) {
    Lexer lexer(source, DisplayName(chunkName));
    Parser parser(lexer, chunkName);
    Proto result;
    parser.MainFunction(result);
    if (lexer.Failed()) {
        error = lexer.Error();
        return false;
    }
    main = std::move(result);
    return true;
}

} // namespace luac50
