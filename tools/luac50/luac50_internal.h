// Inside the Lua 5.0 chunk compiler: the instruction encoding, the prototype
// tree the parser builds, the lexer, and the per-function code generator
// state. Only tools/luac50 includes this.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "luavm/chunk_format.h"

namespace luac50 {

// ---- Instruction set ----
// The encoding is the VM's (luavm/chunk_format.h); these are int-typed views
// of it for the code generator's register and jump arithmetic.
#define KL_LUAC50_USE_OPCODE(name) using luavm::OP_##name;
KL_LUA_OPCODES(KL_LUAC50_USE_OPCODE)
#undef KL_LUAC50_USE_OPCODE
using luavm::OpCode;
constexpr int kNumOpcodes = luavm::kNumOpCodes;

constexpr int kMaxArgA = int(luavm::kMaxArgA);
constexpr int kMaxArgB = int(luavm::kMaxArgB);
constexpr int kMaxArgC = int(luavm::kMaxArgC);
constexpr int kMaxArgBx = int(luavm::kMaxArgBx);
constexpr int kMaxArgSBx = int(luavm::kMaxArgSBx);
constexpr int kMaxStack = int(luavm::kRkConstant);  // registers; an RK operand >= this names a constant
static_assert(luavm::kMaxFrameSize == luavm::kRkConstant);
constexpr int kFieldsPerFlush = int(luavm::kFieldsPerFlush);
constexpr int kNoReg = kMaxArgA;     // TEST target still to be chosen
constexpr int kNoJump = -1;          // end of a jump list
constexpr int kMultRet = -1;

// Limits of the 5.0 parser; programs beyond them are refused with a message.
constexpr int kMaxVars = 200;
constexpr int kMaxUpvalues = 32;
constexpr int kMaxParams = 100;
constexpr int kMaxParserLevel = 200;

constexpr uint32_t CreateABC(OpCode o, int a, int b, int c) {
    return luavm::EncodeABC(o, uint32_t(a) & luavm::kMaxArgA, uint32_t(b), uint32_t(c));
}
constexpr uint32_t CreateABx(OpCode o, int a, int bx) {
    return luavm::EncodeABx(o, uint32_t(a) & luavm::kMaxArgA, uint32_t(bx));
}
constexpr OpCode GetOpCode(uint32_t i) { return luavm::GetOp(i); }
constexpr int GetArgA(uint32_t i) { return int(luavm::GetA(i)); }
constexpr int GetArgB(uint32_t i) { return int(luavm::GetB(i)); }
constexpr int GetArgC(uint32_t i) { return int(luavm::GetC(i)); }
constexpr int GetArgBx(uint32_t i) { return int(luavm::GetBx(i)); }
constexpr int GetArgSBx(uint32_t i) { return int(luavm::GetSBx(i)); }
inline void SetOpCode(uint32_t& i, OpCode o) {
    i = luavm::EncodeABC(o, luavm::GetA(i), luavm::GetB(i), luavm::GetC(i));
}
inline void SetArgA(uint32_t& i, int v) { i = luavm::EncodeABC(GetOpCode(i), uint32_t(v) & luavm::kMaxArgA, luavm::GetB(i), luavm::GetC(i)); }
inline void SetArgB(uint32_t& i, int v) { i = luavm::EncodeABC(GetOpCode(i), luavm::GetA(i), uint32_t(v), luavm::GetC(i)); }
inline void SetArgC(uint32_t& i, int v) { i = luavm::EncodeABC(GetOpCode(i), luavm::GetA(i), luavm::GetB(i), uint32_t(v)); }
inline void SetArgBx(uint32_t& i, int v) { i = luavm::EncodeABx(GetOpCode(i), luavm::GetA(i), uint32_t(v)); }
inline void SetArgSBx(uint32_t& i, int v) { SetArgBx(i, v + kMaxArgSBx); }

// Instructions that test and are always followed by a JMP.
constexpr bool IsTestMode(OpCode o) {
    return o == OP_EQ || o == OP_LT || o == OP_LE || o == OP_TEST || o == OP_TFORLOOP;
}

// ---- Prototype tree, as the chunk carries it ----
using luavm::kConstNil;
using luavm::kConstNumber;
using luavm::kConstString;

struct Constant {
    uint8_t mType = kConstNil;  // kConstNil, kConstNumber or kConstString
    float mNumber = 0.0f;
    std::string mString;
};

struct LocVar {
    std::string mName;
    int mStartPc = 0;  // first instruction where the variable is active
    int mEndPc = 0;    // first instruction where it is dead
};

struct Proto {
    std::string mSource;
    int mLineDefined = 0;
    uint8_t mNumUpvalues = 0;
    uint8_t mNumParams = 0;
    uint8_t mIsVararg = 0;
    uint8_t mMaxStackSize = 2;  // registers 0 and 1 are always valid
    std::vector<uint32_t> mCode;
    std::vector<int> mLineInfo;  // one source line per instruction
    std::vector<LocVar> mLocVars;
    std::vector<std::string> mUpvalueNames;
    std::vector<Constant> mConstants;
    std::vector<std::unique_ptr<Proto>> mProtos;
};

// The chunk: header, then the main prototype and everything nested in it.
std::vector<uint8_t> DumpChunk(const Proto& main);

// Parses the source into the main prototype; false with the message on error.
bool ParseChunk(std::string_view source, const std::string& chunkName, Proto& main, std::string& error);

// One instruction, or a function's code one instruction a line, as text
// ("GETTABLE 0 0 k1"; RK operands naming constants print as k<index>).
std::string ListInstruction(uint32_t i);
std::string ListCode(const Proto& f);

// ---- Lexer ----
enum Token : int {
    TK_FIRST_RESERVED = 257,
    TK_AND = TK_FIRST_RESERVED, TK_BREAK, TK_DO, TK_ELSE, TK_ELSEIF, TK_END, TK_FALSE, TK_FOR,
    TK_FUNCTION, TK_IF, TK_IN, TK_LOCAL, TK_NIL, TK_NOT, TK_OR, TK_REPEAT, TK_RETURN, TK_THEN,
    TK_TRUE, TK_UNTIL, TK_WHILE,
    TK_NAME, TK_CONCAT, TK_DOTS, TK_EQ, TK_GE, TK_LE, TK_NE, TK_NUMBER, TK_STRING, TK_EOS
};

struct TokenInfo {
    int mToken = TK_EOS;
    float mNumber = 0.0f;
    std::string mString;  // a name or the contents of a string
    std::string mRaw;     // the text shown in messages for names, numbers and strings
};

// Reads tokens; the first error sticks, and from then on every token is <eof>
// so that the parser unwinds without consuming anything more.
class Lexer {
public:
    Lexer(std::string_view source, std::string displayName);

    void Next();
    void Lookahead();
    const TokenInfo& Current() const { return mCurrent; }
    int Token() const { return mCurrent.mToken; }
    int LookaheadToken() const { return mAhead.mToken; }
    int LineNumber() const { return mLineNumber; }
    int LastLine() const { return mLastLine; }

    void SyntaxError(const std::string& message);  // "... near <current token>"
    bool Failed() const { return mFailed; }
    const std::string& Error() const { return mError; }
    static std::string TokenText(int token);

private:
    void Fail(const std::string& message, const std::string& near);
    int Read(TokenInfo& out);
    int CurrentChar() const { return mPos < mSource.size() ? (unsigned char)mSource[mPos] : -1; }
    void Advance() { if (mPos < mSource.size()) ++mPos; }
    void IncLine();
    void ReadNumeral(TokenInfo& out, bool startsWithDot);
    bool ReadLongString(TokenInfo* out);
    void ReadString(TokenInfo& out, int delimiter);

    std::string_view mSource;
    size_t mPos = 0;
    std::string mDisplayName;
    int mLineNumber = 1;
    int mLastLine = 1;
    TokenInfo mCurrent;
    TokenInfo mAhead;  // mToken == TK_EOS + 1 when empty
    bool mFailed = false;
    std::string mError;
};

// ---- Code generator state ----
enum ExpKind {
    VVOID,       // no value
    VNIL, VTRUE, VFALSE,
    VK,          // mInfo = constant index
    VLOCAL,      // mInfo = register
    VUPVAL,      // mInfo = upvalue index
    VGLOBAL,     // mInfo = constant index of the name
    VINDEXED,    // mInfo = table register, mAux = key RK
    VJMP,        // mInfo = pc of the jump
    VRELOCABLE,  // mInfo = pc of the instruction whose A is still free
    VNONRELOC,   // mInfo = register holding the value
    VCALL        // mInfo = pc of the CALL
};

struct ExpDesc {
    ExpKind mKind = VVOID;
    int mInfo = 0;
    int mAux = 0;
    int mTrue = kNoJump;   // jumps taken when the value is true
    int mFalse = kNoJump;  // jumps taken when the value is false
    void Init(ExpKind kind, int info) {
        mKind = kind;
        mInfo = info;
        mAux = 0;
        mTrue = mFalse = kNoJump;
    }
    bool HasJumps() const { return mTrue != mFalse; }
};

enum BinOpr {
    OPR_ADD, OPR_SUB, OPR_MULT, OPR_DIV, OPR_POW, OPR_CONCAT,
    OPR_NE, OPR_EQ, OPR_LT, OPR_LE, OPR_GT, OPR_GE, OPR_AND, OPR_OR, OPR_NOBINOPR
};
enum UnOpr { OPR_MINUS, OPR_NOT, OPR_NOUNOPR };

struct BlockCnt {
    BlockCnt* mPrevious = nullptr;
    int mBreakList = kNoJump;
    int mNumActive = 0;        // active locals outside the block
    bool mHasUpval = false;    // some local of the block is captured
    bool mIsBreakable = false; // a loop
};

struct UpvalDesc {
    ExpKind mKind = VVOID;  // VLOCAL or VUPVAL in the enclosing function
    int mInfo = 0;
};

// One function being compiled: its prototype and the code generator's state.
class FuncState {
public:
    FuncState(Lexer& lexer, FuncState* prev, std::unique_ptr<Proto> proto);

    Proto& F() { return *mProto; }
    std::unique_ptr<Proto> TakeProto() { return std::move(mProto); }
    int Pc() const { return int(mProto->mCode.size()); }
    uint32_t& CodeAt(int pc);

    int CodeABC(OpCode o, int a, int b, int c);
    int CodeABx(OpCode o, int a, int bx);
    int CodeAsBx(OpCode o, int a, int sbx) { return CodeABx(o, a, sbx + kMaxArgSBx); }
    void FixLine(int line);
    void Nil(int from, int n);
    int Jump();
    int GetLabel();
    void PatchList(int list, int target);
    void PatchToHere(int list);
    void Concat(int& l1, int l2);

    void CheckStack(int n);
    void ReserveRegs(int n);
    int StringK(const std::string& s);
    int NumberK(float r);

    void DischargeVars(ExpDesc& e);
    void Exp2NextReg(ExpDesc& e);
    int Exp2AnyReg(ExpDesc& e);
    void Exp2Val(ExpDesc& e);
    int Exp2RK(ExpDesc& e);
    void StoreVar(const ExpDesc& var, ExpDesc& e);
    void Self(ExpDesc& e, ExpDesc& key);
    void Indexed(ExpDesc& t, ExpDesc& k);
    void GoIfTrue(ExpDesc& e);
    void GoIfFalse(ExpDesc& e);
    void SetCallReturns(ExpDesc& e, int nresults);
    void Prefix(UnOpr op, ExpDesc& e);
    void Infix(BinOpr op, ExpDesc& v);
    void Posfix(BinOpr op, ExpDesc& e1, ExpDesc& e2);
    void FreeExp(const ExpDesc& e);

    Lexer& mLexer;
    FuncState* mPrev;
    int mLastTarget = 0;  // pc of the last jump target
    int mJumpsToHere = kNoJump;  // jumps to the next instruction to be emitted
    int mFreeReg = 0;
    int mNumActive = 0;
    BlockCnt* mBlock = nullptr;
    int mActive[kMaxVars] = {};       // indices into F().mLocVars of the active locals
    UpvalDesc mUpvalues[kMaxUpvalues];

private:
    int Code(uint32_t i, int line);
    int AddK(const Constant& k);
    int NilK();
    int GetJump(int pc);
    uint32_t& GetJumpControl(int pc);
    bool NeedValue(int list, int cond);
    void FixJump(int pc, int dest);
    void PatchListAux(int list, int ttarget, int treg, int ftarget, int freg, int dtarget);
    void DischargeJpc();
    void FreeReg(int reg);
    void Discharge2Reg(ExpDesc& e, int reg);
    void Discharge2AnyReg(ExpDesc& e);
    void Exp2Reg(ExpDesc& e, int reg);
    int JumpOnCond(ExpDesc& e, int cond);
    int CondJump(OpCode op, int a, int b, int c);
    void InvertJump(ExpDesc& e);
    void CodeNot(ExpDesc& e);
    int CodeLabel(int a, int b, int jump);

    std::unique_ptr<Proto> mProto;
    std::map<std::string, int> mStringK;
    std::map<uint32_t, int> mNumberK;  // by bit pattern, so -0 and 0 stay apart
    int mNilK = -1;
    uint32_t mScratch = 0;  // target of out-of-range code accesses after an error
};

} // namespace luac50
