// Statements of the 5.0 grammar: blocks, assignments, local declarations,
// if/while/repeat/for, function statements, return and break.
#include "tools/luac50/luac50_parser_internal.h"

namespace luac50 {

namespace {

bool BlockFollow(int token) {
    switch (token) {
    case TK_ELSE: case TK_ELSEIF: case TK_END: case TK_UNTIL: case TK_EOS: return true;
    default: return false;
    }
}

bool IsAssignable(const ExpDesc& v) {
    return v.mKind == VLOCAL || v.mKind == VUPVAL || v.mKind == VGLOBAL || v.mKind == VINDEXED;
}


} // namespace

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

} // namespace luac50
