// Inside the compiler's parser: the recursive-descent rules of the 5.0
// grammar, split over luac50_parser.cpp (tokens, scopes, functions),
// luac50_expr.cpp (expressions) and luac50_stat.cpp (statements).
#pragma once
#include <string>
#include <vector>

#include "tools/luac50/luac50_internal.h"

namespace luac50 {

// One object goes by reference through RecField, CloseListField, LastListField and ListField, so
// they share the same counts. mTable is a plain pointer that this struct never frees.
struct ConsControl {
    ExpDesc mLast;           // last list item read
    ExpDesc* mTable = nullptr;
    int mNumHash = 0;
    int mNumArray = 0;
    int mToStore = 0;        // list items waiting for a SETLIST
};

// The rules read tokens from mLex and emit code through mFs as they go, without building a tree.
// The lexer is held by reference, so it must outlive the parser.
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
    // Chunk calls LeaveLevel on the false path too: a refused level must be left like a granted
    // one, or mNestLevel drifts.
    bool EnterLevel();
    void LeaveLevel() { --mNestLevel; }

    // Scopes
    LocVar& GetLocVar(FuncState& fs, int i);
    // n is the offset among the names still waiting for AdjustLocalVars. For `local a, b = ...`
    // LocalStat passes 0 and 1, reads the initialisers, then calls AdjustLocalVars(2), which is
    // why an initialiser can't see the new names.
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
    // With nvars 3, nexps 1 and a call in e, extra is 2, then 3 to count the call itself: two
    // registers are reserved and the call returns 3 values.
    void AdjustAssign(int nvars, int nexps, ExpDesc& e);
    void WhileStat(int line);
    void RepeatStat(int line);
    void Exp1();
    // The entry jump or TFORPREP must be the last instruction emitted before this call, because
    // the body patches prep - 1.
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

} // namespace luac50
