// A readable listing of a prototype's instructions, one per line
// ("GETTABLE 0 0 k1"); RK operands that name constants print as k<index>.
#include "tools/luac50/luac50_internal.h"

namespace luac50 {

namespace {

// Turns instruction words into text. ListCode() puts out one line per instruction of a prototype,
// each made by ListInstruction(), which picks the operands to print by opcode and passes those
// that may be a register or a constant through Rk(); there an operand of kMaxStack + 1 prints as
// k1.
std::string Rk(int x) {
    return x >= kMaxStack ? "k" + std::to_string(x - kMaxStack) : std::to_string(x);
}

} // namespace

std::string ListInstruction(uint32_t i) {
    OpCode op = GetOpCode(i);
    // Tested before the name is looked up, as the word may hold a number that is no opcode.
    if (op >= kNumOpcodes) return "?" + std::to_string(int(op));
    std::string text = luavm::OpCodeName(op);
    std::string a = std::to_string(GetArgA(i));
    std::string b = std::to_string(GetArgB(i));
    std::string c = std::to_string(GetArgC(i));
    switch (op) {
    case OP_LOADK: case OP_GETGLOBAL: case OP_SETGLOBAL:
    case OP_SETLIST: case OP_SETLISTO: case OP_CLOSURE:
        return text + " " + a + " " + std::to_string(GetArgBx(i));
    case OP_JMP:
        // A jump has only the signed offset, so A is not shown.
        return text + " " + std::to_string(GetArgSBx(i));
    case OP_FORLOOP: case OP_TFORPREP:
        return text + " " + a + " " + std::to_string(GetArgSBx(i));
    case OP_GETTABLE: case OP_SELF:
        return text + " " + a + " " + b + " " + Rk(GetArgC(i));
    case OP_SETTABLE: case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: case OP_POW:
    case OP_EQ: case OP_LT: case OP_LE:
        return text + " " + a + " " + Rk(GetArgB(i)) + " " + Rk(GetArgC(i));
    default:
        return text + " " + a + " " + b + " " + c;
    }
}

std::string ListCode(const Proto& f) {
    std::string out;
    for (uint32_t i : f.mCode) out += ListInstruction(i) + "\n";
    return out;
}

} // namespace luac50
