// Code generation for one function: expression descriptors turned into
// register-VM instructions, jump lists for conditions, constants and the
// register allocator, following the 5.0 instruction set.
#include "tools/luac50/luac50_internal.h"

#include <cstring>

namespace luac50 {

FuncState::FuncState(Lexer& lexer, FuncState* prev, std::unique_ptr<Proto> proto)
    : mLexer(lexer), mPrev(prev), mProto(std::move(proto)) {}

// The reference points into the code vector, so it holds only until the next instruction is
// appended. The scratch word is reset to a MOVE on each bad pc, so no earlier write to it is seen
// again.
uint32_t& FuncState::CodeAt(int pc) {
    // Only reachable with a bad pc after a syntax error, whose output is dropped.
    if (pc < 0 || pc >= Pc()) {
        mScratch = CreateABC(OP_MOVE, 0, 0, 0);
        return mScratch;
    }
    return mProto->mCode[size_t(pc)];
}

int FuncState::Code(uint32_t i, int line) {
    DischargeJpc();  // the pc is about to change
    mProto->mCode.push_back(i);
    mProto->mLineInfo.push_back(line);
    return Pc() - 1;
}

int FuncState::CodeABC(OpCode o, int a, int b, int c) {
    return Code(CreateABC(o, a, b, c), mLexer.LastLine());
}

int FuncState::CodeABx(OpCode o, int a, int bx) {
    return Code(CreateABx(o, a, bx), mLexer.LastLine());
}

void FuncState::FixLine(int line) {
    if (!mProto->mLineInfo.empty()) mProto->mLineInfo.back() = line;
}

// After "local a", LOADNIL 0 0 with from 1 and n 2 passes 0 <= 1 <= 1 and becomes LOADNIL 0 2. A
// jump landing at Pc() would skip the widened instruction and leave the new registers unset, hence
// the test on mLastTarget.
void FuncState::Nil(int from, int n) {
    if (Pc() > mLastTarget) {  // no jump lands here: the previous LOADNIL may grow
        uint32_t& previous = CodeAt(Pc() - 1);
        if (GetOpCode(previous) == OP_LOADNIL) {
            int pfrom = GetArgA(previous);
            int pto = GetArgB(previous);
            if (pfrom <= from && from <= pto + 1) {
                if (from + n - 1 > pto) SetArgB(previous, from + n - 1);
                return;
            }
        }
    }
    CodeABC(OP_LOADNIL, from, from + n - 1, 0);
}

int FuncState::Jump() {
    int pending = mJumpsToHere;
    // Cleared before the JMP is emitted, otherwise Code would patch the pending jumps to the JMP
    // itself instead of leaving them for its list.
    mJumpsToHere = kNoJump;
    int j = CodeAsBx(OP_JMP, 0, kNoJump);
    Concat(j, pending);  // jumps to here now go where this one goes
    return j;
}

// The JMP must directly follow the test, because GetJumpControl looks for the test at the pc
// before it. The result is the pc of the JMP, not of the test.
int FuncState::CondJump(OpCode op, int a, int b, int c) {
    CodeABC(op, a, b, c);
    return Jump();
}

// Offsets count from the instruction after the jump: a JMP at 5 going back to 0 stores 0 - 6 = -6.
// Until a jump is resolved, the same field links it to the next one of its list.
void FuncState::FixJump(int pc, int dest) {
    int offset = dest - (pc + 1);
    if (offset > kMaxArgSBx || offset < -kMaxArgSBx) {
        mLexer.SyntaxError("control structure too long");
        return;
    }
    SetArgSBx(CodeAt(pc), offset);
}

int FuncState::GetLabel() {
    mLastTarget = Pc();
    return Pc();
}

int FuncState::GetJump(int pc) {
    int offset = GetArgSBx(CodeAt(pc));
    if (offset == kNoJump) return kNoJump;  // a jump to itself ends the list
    int dest = pc + 1 + offset;
    if (dest < 0 || dest >= Pc()) return kNoJump;  // only after an error
    return dest;
}

// Gives the instruction that decides the jump: the test just before it or, for an unconditional
// jump, the JMP itself.
uint32_t& FuncState::GetJumpControl(int pc) {
    if (pc >= 1 && pc < Pc() && IsTestMode(GetOpCode(CodeAt(pc - 1)))) return CodeAt(pc - 1);
    return CodeAt(pc);
}

// Whether a list has a jump that does not carry its value (a comparison, or
// a TEST of the other sense).
bool FuncState::NeedValue(int list, int cond) {
    for (int guard = Pc(); list != kNoJump && guard >= 0; list = GetJump(list), --guard) {
        uint32_t i = GetJumpControl(list);
        if (GetOpCode(i) != OP_TEST || GetArgC(i) != cond) return true;
    }
    return false;
}

// Sends each jump of the list to one of three places. A TEST with C 1 copies its operand to treg
// and goes to ttarget, one with C 0 uses freg and ftarget, and comparisons and plain jumps go to
// dtarget.
void FuncState::PatchListAux(int list, int ttarget, int treg, int ftarget, int freg, int dtarget) {
    for (int guard = Pc(); list != kNoJump && guard >= 0; --guard) {
        // Read before FixJump overwrites the link with the real offset.
        int next = GetJump(list);
        uint32_t& i = GetJumpControl(list);
        if (GetOpCode(i) != OP_TEST) {
            FixJump(list, dtarget);
        } else {
            bool jumpsOnTrue = GetArgC(i) != 0;
            int reg = jumpsOnTrue ? treg : freg;
            // JumpOnCond left kNoReg in A as a placeholder. Without a register to fill, A becomes
            // B and the TEST copies the operand onto itself: "while x" gives TEST 0 0 0.
            SetArgA(i, reg == kNoReg ? GetArgB(i) : reg);
            FixJump(list, jumpsOnTrue ? ttarget : ftarget);
        }
        list = next;
    }
}

void FuncState::DischargeJpc() {
    int pc = Pc();
    PatchListAux(mJumpsToHere, pc, kNoReg, pc, kNoReg, pc);
    mJumpsToHere = kNoJump;
}

// A target equal to Pc() is queued rather than patched, so that a Jump emitted next can take the
// list over.
void FuncState::PatchList(int list, int target) {
    if (target == Pc()) {
        PatchToHere(list);
        return;
    }
    PatchListAux(list, target, kNoReg, target, kNoReg, target);
}

void FuncState::PatchToHere(int list) {
    GetLabel();
    Concat(mJumpsToHere, list);
}

void FuncState::Concat(int& l1, int l2) {
    if (l2 == kNoJump) return;
    if (l1 == kNoJump) {
        l1 = l2;
        return;
    }
    int list = l1;
    for (int guard = Pc(); guard >= 0; --guard) {
        int next = GetJump(list);
        if (next == kNoJump) break;
        list = next;
    }
    FixJump(list, l2);
}

void FuncState::CheckStack(int n) {
    int newStack = mFreeReg + n;
    if (newStack <= mProto->mMaxStackSize) return;
    if (newStack >= kMaxStack) {
        mLexer.SyntaxError("function or expression too complex");
        return;
    }
    mProto->mMaxStackSize = uint8_t(newStack);
}

void FuncState::ReserveRegs(int n) {
    CheckStack(n);
    mFreeReg += n;
}

// Only lowers the counter, so temporaries must be released in reverse order of allocation.
// Registers of active locals and constant operands, numbered from kMaxStack up, are ignored, which
// lets callers pass any RK operand.
void FuncState::FreeReg(int reg) {
    if (reg >= mNumActive && reg < kMaxStack) --mFreeReg;
}

void FuncState::FreeExp(const ExpDesc& e) {
    if (e.mKind == VNONRELOC) FreeReg(e.mInfo);
}

int FuncState::AddK(const Constant& k) {
    if (int(mProto->mConstants.size()) > kMaxArgBx) {
        mLexer.SyntaxError("constant table overflow");
        return 0;
    }
    mProto->mConstants.push_back(k);
    return int(mProto->mConstants.size()) - 1;
}

int FuncState::StringK(const std::string& s) {
    auto it = mStringK.find(s);
    if (it != mStringK.end()) return it->second;
    Constant k;
    k.mType = kConstString;
    k.mString = s;
    int index = AddK(k);
    mStringK.emplace(s, index);
    return index;
}

// Keyed by the bits rather than the value, so 0 and -0, which compare equal, get separate
// constants.
int FuncState::NumberK(float r) {
    uint32_t bits;
    std::memcpy(&bits, &r, sizeof bits);
    auto it = mNumberK.find(bits);
    if (it != mNumberK.end()) return it->second;
    Constant k;
    k.mType = kConstNumber;
    k.mNumber = r;
    int index = AddK(k);
    mNumberK.emplace(bits, index);
    return index;
}

int FuncState::NilK() {
    if (mNilK < 0) mNilK = AddK(Constant());
    return mNilK;
}

void FuncState::SetCallReturns(ExpDesc& e, int nresults) {
    if (e.mKind != VCALL) return;
    uint32_t& call = CodeAt(e.mInfo);
    // CALL stores the result count plus one, so one result gives C 2. That single value lies in
    // the call's own A register.
    SetArgC(call, nresults + 1);
    if (nresults == 1) {
        e.mKind = VNONRELOC;
        e.mInfo = GetArgA(call);
    }
}

// Turns a variable, index or call into a value. VRELOCABLE means the instruction is emitted but
// its A is still 0, to be filled in by Discharge2Reg.
void FuncState::DischargeVars(ExpDesc& e) {
    switch (e.mKind) {
    case VLOCAL:
        e.mKind = VNONRELOC;
        break;
    case VUPVAL:
        e.mInfo = CodeABC(OP_GETUPVAL, 0, e.mInfo, 0);
        e.mKind = VRELOCABLE;
        break;
    case VGLOBAL:
        e.mInfo = CodeABx(OP_GETGLOBAL, 0, e.mInfo);
        e.mKind = VRELOCABLE;
        break;
    case VINDEXED:
        // The key was allocated above the table, so it goes first. Both are free before GETTABLE
        // gets a destination, which lets t[1].y reuse one register throughout.
        FreeReg(e.mAux);
        FreeReg(e.mInfo);
        e.mInfo = CodeABC(OP_GETTABLE, 0, e.mInfo, e.mAux);
        e.mKind = VRELOCABLE;
        break;
    case VCALL:
        SetCallReturns(e, 1);
        break;
    default:
        break;  // the value is already somewhere
    }
}

int FuncState::CodeLabel(int a, int b, int jump) {
    GetLabel();  // these may be jump targets
    return CodeABC(OP_LOADBOOL, a, b, jump);
}

void FuncState::Discharge2Reg(ExpDesc& e, int reg) {
    DischargeVars(e);
    switch (e.mKind) {
    case VNIL:
        Nil(reg, 1);
        break;
    case VFALSE:
    case VTRUE:
        CodeABC(OP_LOADBOOL, reg, e.mKind == VTRUE, 0);
        break;
    case VK:
        CodeABx(OP_LOADK, reg, e.mInfo);
        break;
    case VRELOCABLE:
        SetArgA(CodeAt(e.mInfo), reg);
        break;
    case VNONRELOC:
        if (reg != e.mInfo) CodeABC(OP_MOVE, reg, e.mInfo, 0);
        break;
    default:
        return;  // VVOID or VJMP: nothing to put in a register
    }
    e.mInfo = reg;
    e.mKind = VNONRELOC;
}

void FuncState::Discharge2AnyReg(ExpDesc& e) {
    if (e.mKind == VNONRELOC) return;
    ReserveRegs(1);
    Discharge2Reg(e, mFreeReg - 1);
}

void FuncState::Exp2Reg(ExpDesc& e, int reg) {
    Discharge2Reg(e, reg);
    if (e.mKind == VJMP) Concat(e.mTrue, e.mInfo);  // the comparison's jump means true
    if (e.HasJumps()) {
        int loadFalse = kNoJump;
        int loadTrue = kNoJump;
        if (NeedValue(e.mTrue, 1) || NeedValue(e.mFalse, 0)) {
            // A value that falls through is already in reg and must skip the two loads; a
            // comparison that falls through is false and runs into the false load. For "a > b" the
            // JMP at 2 reaches the true load at 4 with offset 1.
            int skip = e.mKind == VJMP ? kNoJump : Jump();
            loadFalse = CodeLabel(reg, 0, 1);
            loadTrue = CodeLabel(reg, 1, 0);
            PatchToHere(skip);
        }
        int final = GetLabel();
        // TESTs of the matching sense write their operand to reg and go to the end, the others to
        // a load. Without loads, NeedValue has shown that no jump uses the kNoJump targets.
        PatchListAux(e.mFalse, loadFalse, kNoReg, final, reg, loadFalse);
        PatchListAux(e.mTrue, final, reg, loadTrue, kNoReg, loadTrue);
    }
    e.mTrue = e.mFalse = kNoJump;
    e.mInfo = reg;
    e.mKind = VNONRELOC;
}

void FuncState::Exp2NextReg(ExpDesc& e) {
    DischargeVars(e);
    FreeExp(e);
    ReserveRegs(1);
    Exp2Reg(e, mFreeReg - 1);
}

int FuncState::Exp2AnyReg(ExpDesc& e) {
    DischargeVars(e);
    if (e.mKind == VNONRELOC) {
        if (!e.HasJumps()) return e.mInfo;
        if (e.mInfo >= mNumActive) {  // a temporary: the jumps may write into it
            Exp2Reg(e, e.mInfo);
            return e.mInfo;
        }
    }
    // A local with pending jumps is copied to a new register, since patching into its own would
    // change the variable.
    Exp2NextReg(e);
    return e.mInfo;
}

void FuncState::Exp2Val(ExpDesc& e) {
    if (e.HasJumps())
        Exp2AnyReg(e);
    else
        DischargeVars(e);
}

int FuncState::Exp2RK(ExpDesc& e) {
    Exp2Val(e);
    switch (e.mKind) {
    case VNIL: {
        // The index is worked out before the constant is added, so an unreachable nil is not put
        // in the table for nothing. Index 261 still fits, as 250 + 261 = 511; 262 does not.
        int k = mNilK >= 0 ? mNilK : int(mProto->mConstants.size());
        if (k + kMaxStack > kMaxArgC) break;
        e.mKind = VK;
        e.mInfo = NilK();
        return e.mInfo + kMaxStack;
    }
    case VK:
        if (e.mInfo + kMaxStack <= kMaxArgC) return e.mInfo + kMaxStack;
        break;
    default:
        break;
    }
    return Exp2AnyReg(e);  // not a constant within reach: use a register
}

void FuncState::StoreVar(const ExpDesc& var, ExpDesc& e) {
    switch (var.mKind) {
    case VLOCAL:
        FreeExp(e);
        Exp2Reg(e, var.mInfo);
        return;
    case VUPVAL: {
        int reg = Exp2AnyReg(e);
        CodeABC(OP_SETUPVAL, reg, var.mInfo, 0);
        break;
    }
    case VGLOBAL: {
        int reg = Exp2AnyReg(e);
        CodeABx(OP_SETGLOBAL, reg, var.mInfo);
        break;
    }
    case VINDEXED: {
        int rk = Exp2RK(e);
        CodeABC(OP_SETTABLE, var.mInfo, var.mAux, rk);
        break;
    }
    default:
        break;  // not assignable; the parser has reported it
    }
    FreeExp(e);
}

void FuncState::Self(ExpDesc& e, ExpDesc& key) {
    Exp2AnyReg(e);
    // The object's register may be reused as func. SELF fills two consecutive registers, the
    // method and then the object, so both are reserved before the key can take one.
    FreeExp(e);
    int func = mFreeReg;
    ReserveRegs(2);
    int rk = Exp2RK(key);
    CodeABC(OP_SELF, func, e.mInfo, rk);
    FreeExp(key);
    e.mInfo = func;
    e.mKind = VNONRELOC;
}

void FuncState::Indexed(ExpDesc& t, ExpDesc& k) {
    t.mAux = Exp2RK(k);
    t.mKind = VINDEXED;
}

void FuncState::InvertJump(ExpDesc& e) {
    uint32_t& control = GetJumpControl(e.mInfo);
    // A of a comparison is the result on which its jump is taken. A TEST must not come here, as
    // its A is a register.
    SetArgA(control, !GetArgA(control));
}

int FuncState::JumpOnCond(ExpDesc& e, int cond) {
    if (e.mKind == VRELOCABLE) {
        uint32_t ie = CodeAt(e.mInfo);
        // The NOT may be removed only while it is the last instruction, otherwise later pcs would
        // shift. "if not a" thus becomes TEST 0 0 1.
        if (GetOpCode(ie) == OP_NOT && e.mInfo == Pc() - 1) {
            mProto->mCode.pop_back();  // test the operand of the NOT instead
            mProto->mLineInfo.pop_back();
            return CondJump(OP_TEST, kNoReg, GetArgB(ie), !cond);
        }
    }
    Discharge2AnyReg(e);
    FreeExp(e);
    return CondJump(OP_TEST, kNoReg, e.mInfo, cond);
}

// Falls through when e is true and collects the jumps taken on false in e.mFalse. The caller still
// has to patch e.mTrue to the code that follows. Number and string constants count as true, 0
// included.
void FuncState::GoIfTrue(ExpDesc& e) {
    int pc;
    DischargeVars(e);
    switch (e.mKind) {
    case VK:
    case VTRUE:
        pc = kNoJump;  // always true
        break;
    case VFALSE:
        pc = Jump();  // always false
        break;
    case VJMP:
        InvertJump(e);
        pc = e.mInfo;
        break;
    default:
        pc = JumpOnCond(e, 0);
        break;
    }
    Concat(e.mFalse, pc);
}

void FuncState::GoIfFalse(ExpDesc& e) {
    int pc;
    DischargeVars(e);
    switch (e.mKind) {
    case VNIL:
    case VFALSE:
        pc = kNoJump;  // always false
        break;
    case VTRUE:
        pc = Jump();  // always true
        break;
    case VJMP:
        pc = e.mInfo;
        break;
    default:
        pc = JumpOnCond(e, 1);
        break;
    }
    Concat(e.mTrue, pc);
}

void FuncState::CodeNot(ExpDesc& e) {
    DischargeVars(e);
    switch (e.mKind) {
    case VNIL:
    case VFALSE:
        e.mKind = VTRUE;
        break;
    case VK:
    case VTRUE:
        e.mKind = VFALSE;
        break;
    case VJMP:
        InvertJump(e);
        break;
    case VRELOCABLE:
    case VNONRELOC:
        Discharge2AnyReg(e);
        FreeExp(e);
        e.mInfo = CodeABC(OP_NOT, 0, e.mInfo, 0);
        e.mKind = VRELOCABLE;
        break;
    default:
        break;  // VVOID only after a syntax error
    }
    // Jumps taken on true now mean false. Their TESTs then have the wrong sense for their list, so
    // NeedValue reports them and Exp2Reg loads a boolean, not the operand.
    std::swap(e.mTrue, e.mFalse);
}

void FuncState::Prefix(UnOpr op, ExpDesc& e) {
    if (op == OPR_NOT) {
        CodeNot(e);
        return;
    }
    Exp2Val(e);
    // Folding adds a constant and keeps the old one, so -3 leaves both 3 and -3 in the table.
    // Other constants, such as strings, are negated at run time.
    if (e.mKind == VK && e.mInfo < int(mProto->mConstants.size()) &&
        mProto->mConstants[size_t(e.mInfo)].mType == kConstNumber) {
        // Negation is exact in float, so folding it changes no result.
        e.mInfo = NumberK(-mProto->mConstants[size_t(e.mInfo)].mNumber);
        return;
    }
    Exp2AnyReg(e);
    FreeExp(e);
    e.mInfo = CodeABC(OP_UNM, 0, e.mInfo, 0);
    e.mKind = VRELOCABLE;
}

// Runs between the operands: the left one must be settled before the right one emits code. For
// "and" and "or" the right operand starts where the patched jumps land.
void FuncState::Infix(BinOpr op, ExpDesc& v) {
    switch (op) {
    case OPR_AND:
        GoIfTrue(v);
        PatchToHere(v.mTrue);
        v.mTrue = kNoJump;
        break;
    case OPR_OR:
        GoIfFalse(v);
        PatchToHere(v.mFalse);
        v.mFalse = kNoJump;
        break;
    case OPR_CONCAT:
        Exp2NextReg(v);  // operands of CONCAT sit in consecutive registers
        break;
    default:
        Exp2RK(v);
        break;
    }
}

void FuncState::Posfix(BinOpr op, ExpDesc& e1, ExpDesc& e2) {
    switch (op) {
    case OPR_AND:
        DischargeVars(e2);
        Concat(e1.mFalse, e2.mFalse);
        e1.mKind = e2.mKind;
        e1.mInfo = e2.mInfo;
        e1.mAux = e2.mAux;
        e1.mTrue = e2.mTrue;
        break;
    case OPR_OR:
        DischargeVars(e2);
        Concat(e1.mTrue, e2.mTrue);
        e1.mKind = e2.mKind;
        e1.mInfo = e2.mInfo;
        e1.mAux = e2.mAux;
        e1.mFalse = e2.mFalse;
        break;
    case OPR_CONCAT:
        Exp2Val(e2);
        if (e2.mKind == VRELOCABLE && GetOpCode(CodeAt(e2.mInfo)) == OP_CONCAT) {
            // a .. (b .. c): widen the right operand's CONCAT to start at a
            FreeExp(e1);
            // The right operand is coded first: for 'a' .. b .. 'c' the inner CONCAT starts at 1,
            // and B becomes 0 to cover registers 0 to 2.
            SetArgB(CodeAt(e2.mInfo), e1.mInfo);
            e1.mKind = e2.mKind;
            e1.mInfo = e2.mInfo;
        } else {
            Exp2NextReg(e2);
            FreeExp(e2);
            FreeExp(e1);
            e1.mInfo = CodeABC(OP_CONCAT, 0, e1.mInfo, e2.mInfo);
            e1.mKind = VRELOCABLE;
        }
        break;
    default: {
        int o1 = Exp2RK(e1);
        int o2 = Exp2RK(e2);
        FreeExp(e2);
        FreeExp(e1);
        if (op <= OPR_POW) {
            // Relies on the arithmetic operators and their opcodes being listed in the same order
            // from ADD to POW.
            e1.mInfo = CodeABC(OpCode(OP_ADD + (op - OPR_ADD)), 0, o1, o2);
            e1.mKind = VRELOCABLE;
            break;
        }
        // Indexed from OPR_NE, so it must keep the order of the enum.
        static const OpCode kCompare[] = {OP_EQ, OP_EQ, OP_LT, OP_LE, OP_LT, OP_LE};
        int cond = 1;
        if (op >= OPR_GT)
            std::swap(o1, o2);  // a > b is b < a; the operands are already evaluated
        else if (op == OPR_NE)
            cond = 0;
        e1.mInfo = CondJump(kCompare[op - OPR_NE], cond, o1, o2);
        e1.mKind = VJMP;
        break;
    }
    }
}

} // namespace luac50
