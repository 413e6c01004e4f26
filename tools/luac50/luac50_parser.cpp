// The parser's frame: token checks and their messages, scopes of locals and
// upvalues, blocks, and the function tree. After the first syntax error the
// lexer yields only <eof>, so every rule unwinds without consuming more input.
#include "tools/luac50/luac50_parser_internal.h"

namespace luac50 {

// ---- Tokens and checks ----

bool Parser::TestNext(int token) {
    // On a mismatch the token stays current, so a caller can try another.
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
    // Copied first, because Next() replaces the current token.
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
    // After a limit error a slot may not match a variable; reads and writes then go to the scratch
    // entry instead of out of bounds.
    if (i < 0 || i >= kMaxVars) return mScratchVar;
    int index = fs.mActive[i];
    if (index < 0 || index >= int(fs.F().mLocVars.size())) return mScratchVar;
    return fs.F().mLocVars[size_t(index)];
}

void Parser::NewLocalVar(const std::string& name, int n) {
    FuncState& fs = *mFs;
    // n is the place among names declared together. The variable gets a slot above mNumActive and
    // stays invisible to SearchVar() until AdjustLocalVars() raises that count.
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
    // With 5 active after adding 2, this walks slots 3 and 4, whose scope starts at the next
    // instruction.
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
    // From the newest down, so an inner variable hides an outer one of the same name.
    for (int i = fs.mNumActive - 1; i >= 0; --i) {
        if (GetLocVar(fs, i).mName == name) return i;
    }
    return -1;
}

void Parser::MarkUpval(FuncState& fs, int level) {
    // Finds the innermost block that began with no more than level variables active, the one that
    // declared it: a block opened with 2 active owns slot 2.
    BlockCnt* bl = fs.mBlock;
    while (bl && bl->mNumActive > level) bl = bl->mPrevious;
    if (bl) bl->mHasUpval = true;
}

int Parser::IndexUpvalue(FuncState& fs, const std::string& name, const ExpDesc& v) {
    Proto& f = fs.F();
    for (int i = 0; i < f.mNumUpvalues; ++i) {
        // A variable captured twice shares one upvalue.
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
    // Each enclosing function on the way gets the upvalue too: a local two functions out is
    // recorded as VLOCAL in the middle one and as VUPVAL in the inner one.
    SingleVarAux(fs->mPrev, name, var, false);
    if (var.mKind == VGLOBAL) {
        // Only the function that reads the global needs its name as a constant.
        if (base) var.mInfo = fs->StringK(name);
        return;
    }
    // Must run before mKind is overwritten, since the kind and index found in the enclosing
    // function identify the upvalue.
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
    // Temporaries go too: the first free register is again the one above the live locals.
    fs.mFreeReg = fs.mNumActive;
    // Done last, so that breaks land after the OP_CLOSE.
    fs.PatchToHere(bl->mBreakList);
}

void Parser::OpenFunc(FuncState& fs) {
    fs.F().mSource = mChunkName;
    mFs = &fs;
}

void Parser::CloseFunc() {
    RemoveVars(0);
    mFs->CodeABC(OP_RETURN, 0, 1, 0);  // the final return
    // The enclosing function is current again, which PushClosure() relies on.
    mFs = mFs->mPrev;
}

void Parser::PushClosure(FuncState& func, ExpDesc& v) {
    FuncState& fs = *mFs;
    Proto& f = fs.F();
    // Read before TakeProto() gives the prototype away.
    int nups = func.F().mNumUpvalues;
    if (int(f.mProtos.size()) + 1 > kMaxArgBx + 1) mLex.SyntaxError("constant table overflow");
    f.mProtos.push_back(func.TakeProto());
    v.Init(VRELOCABLE, fs.CodeABx(OP_CLOSURE, 0, int(f.mProtos.size()) - 1));
    // How the new closure finds each upvalue: a local of this function or one of its upvalues.
    for (int i = 0; i < nups; ++i) {
        // These follow OP_CLOSURE as data, one for each upvalue in order; B is the register or the
        // upvalue index.
        OpCode o = func.mUpvalues[i].mKind == VLOCAL ? OP_MOVE : OP_GETUPVAL;
        fs.CodeABC(o, 0, func.mUpvalues[i].mInfo, 0);
    }
}

void Parser::MainFunction(Proto& main) {
    FuncState fs(mLex, nullptr, std::make_unique<Proto>());
    OpenFunc(fs);
    Next();  // the first token
    Chunk();
    // Chunk() can stop at a token that begins no statement, such as a stray 'end'.
    if (Token() != TK_EOS) mLex.SyntaxError("<eof> expected");
    CloseFunc();
    main = std::move(*fs.TakeProto());
}

namespace {

std::string DisplayName(const std::string& chunkName) {
    if (!chunkName.empty() && (chunkName[0] == '@' || chunkName[0] == '=')) return chunkName.substr(1);
    return chunkName;
}

} // namespace

bool ParseChunk(std::string_view source, const std::string& chunkName, Proto& main, std::string& error) {
    Lexer lexer(source, DisplayName(chunkName));
    Parser parser(lexer, chunkName);
    // A local result, so main keeps its old value when parsing fails.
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
