// Checks a loaded function's code before it can run: every register operand
// inside the frame, every constant, upvalue and nested-function index in
// range, every jump and skip landing on an instruction, and no path running
// off the end. With this the interpreter needs no checks of its own operands.
#include "luavm/luavm_internal.h"

namespace luavm {
namespace {

// Proves a function's operands and control flow in one pass over its code, without following any
// path. Checker holds the limits of the function and answers the range questions, and VerifyCode
// applies them to each instruction in turn. A linear pass is enough because it visits reachable
// and unreachable instructions alike and confirms that the places each one can continue at lie
// inside the code. The constants and nested functions must be loaded beforehand, since both are
// read here.
struct Checker {
    const Proto* mP;
    uint32_t mFrame;
    int mSize;

    bool Reg(uint32_t r) const { return r < mFrame; }
    // Values below kRkConstant name a register, the others a constant. With two constants,
    // kRkConstant + 1 is accepted and kRkConstant + 2 is not.
    bool Rk(uint32_t x) const {
        return x < kRkConstant ? x < mFrame : x - kRkConstant < static_cast<uint32_t>(mP->mSizeK);
    }
    // Takes 64 bits so that a backward jump arrives as a negative number and is refused, not
    // wrapped.
    bool Target(int64_t pc) const { return pc >= 0 && pc < mSize; }
    bool JumpFollows(int pc) const { return pc + 1 < mSize && GetOp(mP->mCode[pc + 1]) == OP_JMP; }
};

}  // namespace

// Returns null when the code passes, otherwise a constant text. badpc receives the offending
// instruction, or -1 if the fault lies in the function as a whole.
const char* VerifyCode(const Proto* p, int* badpc) {
    *badpc = -1;
    if (p->mMaxStackSize > kMaxFrameSize) return "frame larger than 250 registers";
    // A vararg function needs one register more: 2 parameters and the vararg slot take 3.
    if (p->mNumParams + (p->mIsVararg ? 1 : 0) > p->mMaxStackSize) return "parameters do not fit in the frame";
    if (p->mSizeCode <= 0) return "function without code";
    // An empty line table is accepted; otherwise there must be one line for each instruction.
    if (p->mSizeLineInfo != 0 && p->mSizeLineInfo != p->mSizeCode) return "line table does not match the code";
    Checker c{p, p->mMaxStackSize, p->mSizeCode};
    for (int pc = 0; pc < c.mSize; ++pc) {
        *badpc = pc;
        Instruction i = p->mCode[pc];
        uint32_t a = GetA(i), b = GetB(i), cc = GetC(i), bx = GetBx(i);
        // Jumps count from the next instruction, so an offset of -1 at pc 5 lands on 5 itself.
        int64_t jump = static_cast<int64_t>(pc) + 1 + GetSBx(i);
        // Cleared by the instructions that never continue at pc + 1; the test after the switch
        // needs it.
        bool falls = true;
        switch (GetOp(i)) {
            case OP_MOVE:
            case OP_UNM:
            case OP_NOT:
                if (!c.Reg(a) || !c.Reg(b)) return "register outside the frame";
                break;
            case OP_LOADK:
                if (!c.Reg(a)) return "register outside the frame";
                if (bx >= static_cast<uint32_t>(p->mSizeK)) return "constant index out of range";
                break;
            case OP_LOADBOOL:
                if (!c.Reg(a)) return "register outside the frame";
                if (cc != 0) {
                    // A nonzero C skips one instruction, so pc + 2 is the place that must exist.
                    if (!c.Target(pc + 2)) return "skip past the end of the code";
                    falls = false;
                }
                break;
            case OP_LOADNIL:
                if (!c.Reg(a) || !c.Reg(b)) return "register outside the frame";
                break;
            case OP_GETUPVAL:
            case OP_SETUPVAL:
                if (!c.Reg(a)) return "register outside the frame";
                if (b >= p->mNumUps) return "upvalue index out of range";
                break;
            case OP_GETGLOBAL:
            case OP_SETGLOBAL:
                if (!c.Reg(a)) return "register outside the frame";
                // The range test must come first, because IsString reads the constant at bx.
                if (bx >= static_cast<uint32_t>(p->mSizeK) || !IsString(&p->mK[bx])) return "global name is not a string constant";
                break;
            case OP_GETTABLE:
                if (!c.Reg(a) || !c.Reg(b) || !c.Rk(cc)) return "operand outside the frame or constants";
                break;
            case OP_SETTABLE:
            case OP_ADD:
            case OP_SUB:
            case OP_MUL:
            case OP_DIV:
            case OP_POW:
                if (!c.Reg(a) || !c.Rk(b) || !c.Rk(cc)) return "operand outside the frame or constants";
                break;
            case OP_NEWTABLE:
                if (!c.Reg(a)) return "register outside the frame";
                break;
            case OP_SELF:
                // Two registers are written, a and a + 1; checking the higher one covers both.
                if (!c.Reg(a + 1) || !c.Reg(b) || !c.Rk(cc)) return "operand outside the frame or constants";
                break;
            case OP_CONCAT:
                // With b below cc and cc inside the frame, b is inside as well, and there are at
                // least two values to join.
                if (!c.Reg(a) || !c.Reg(cc) || b >= cc) return "bad concatenation range";
                break;
            case OP_JMP:
                if (!c.Target(jump)) return "jump outside the code";
                falls = false;
                break;
            case OP_EQ:
            case OP_LT:
            case OP_LE:
                if (!c.Rk(b) || !c.Rk(cc)) return "operand outside the frame or constants";
                // Either the jump at pc + 1 is taken or it is skipped, so both pc + 1 and pc + 2
                // have to exist.
                if (!c.JumpFollows(pc)) return "comparison not followed by a jump";
                if (!c.Target(pc + 2)) return "skip past the end of the code";
                break;
            case OP_TEST:
                if (!c.Reg(a) || !c.Reg(b)) return "register outside the frame";
                if (!c.JumpFollows(pc)) return "test not followed by a jump";
                if (!c.Target(pc + 2)) return "skip past the end of the code";
                break;
            case OP_CALL:
            case OP_TAILCALL:
                if (!c.Reg(a)) return "register outside the frame";
                // The function sits in a with b - 1 arguments after it: a = 0 and b = 3 use
                // registers 1 and 2. A b of 0 means the arguments run up to the stack top, so
                // there is no fixed last register to check.
                if (b != 0 && !c.Reg(a + b - 1)) return "arguments outside the frame";
                // C holds the result count plus one: a = 0 and C = 5 put four results in registers
                // 0 to 3. Values 0 and 1 stand for an open count and for none.
                if (GetOp(i) == OP_CALL && cc >= 2 && !c.Reg(a + cc - 2)) return "results outside the frame";
                if (GetOp(i) == OP_TAILCALL) falls = false;  // it returns on its own
                break;
            case OP_RETURN:
                // B is the value count plus one, so the last value is in a + b - 2; with B = 1
                // nothing is returned and a is not looked at.
                if (b >= 2 && !c.Reg(a + b - 2)) return "results outside the frame";
                // Here a may equal the frame size, the position just past the last register, where
                // an open list can begin.
                if (b == 0 && a > c.mFrame) return "results outside the frame";
                falls = false;
                break;
            case OP_FORLOOP:
                if (!c.Reg(a + 2)) return "register outside the frame";
                if (!c.Target(jump)) return "jump outside the code";
                break;
            case OP_TFORLOOP:
                // The highest register touched is a + 2 + cc, so this one test covers the ones
                // below it.
                if (!c.Reg(a + 2 + cc)) return "register outside the frame";
                if (!c.JumpFollows(pc)) return "loop not followed by a jump";
                if (!c.Target(pc + 2)) return "skip past the end of the code";
                break;
            case OP_TFORPREP:
                if (!c.Reg(a + 1)) return "register outside the frame";
                if (!c.Target(jump)) return "jump outside the code";
                falls = false;
                break;
            case OP_SETLIST:
                // The low bits of bx hold the number of values minus one, and the values follow
                // the table in a. A bx of 0 stores one value, from a + 1.
                if (!c.Reg(a + (bx & (kFieldsPerFlush - 1)) + 1)) return "list outside the frame";
                break;
            case OP_SETLISTO:
                if (!c.Reg(a)) return "register outside the frame";
                break;
            case OP_CLOSE:
                if (a > c.mFrame) return "register outside the frame";
                break;
            case OP_CLOSURE: {
                if (!c.Reg(a)) return "register outside the frame";
                if (bx >= static_cast<uint32_t>(p->mSizeP)) return "function index out of range";
                // Can be read here because LoadFunction completes nested functions before it
                // verifies their parent.
                int nup = p->mP[bx]->mNumUps;
                // Must precede the loop, which reads the nup instructions after this one.
                if (pc + nup >= c.mSize) return "upvalue operands past the end of the code";
                // These instructions describe what the closure captures: MOVE a register of this
                // function, GETUPVAL one of its upvalues. pc is not moved past them, so the outer
                // loop also checks them as ordinary instructions.
                for (int j = 1; j <= nup; ++j) {
                    Instruction u = p->mCode[pc + j];
                    if (GetOp(u) == OP_MOVE) {
                        if (!c.Reg(GetB(u))) return "upvalue operand outside the frame";
                    } else if (GetOp(u) == OP_GETUPVAL) {
                        if (GetB(u) >= p->mNumUps) return "upvalue operand out of range";
                    } else {
                        return "closure not followed by its upvalue operands";
                    }
                }
                // Execution resumes after the operands: a closure with 2 upvalues at pc 0
                // continues at 3, so the code needs at least 4 instructions.
                if (pc + nup + 1 >= c.mSize) return "code runs past its end";
                break;
            }
            default:
                return "unknown opcode";
        }
        // The last instruction must be one that does not fall through, such as a return or a jump.
        if (falls && pc + 1 >= c.mSize) return "code runs past its end";
    }
    *badpc = -1;
    return nullptr;
}

}  // namespace luavm
