// The precompiled chunk format of the script VM (Lua 5.0 layout with 4-byte
// float numbers) and its instruction encoding. The loader, the verifier, the
// chunk compiler and every chunk writer use these definitions; none repeats them.
#pragma once
#include <cstdint>

namespace luavm {

// ---- Header ----------------------------------------------------------------
// A chunk starts with these bytes, in this order:
//   signature (4), version (1), endianness (1: 1 little, 0 big),
//   sizeof int, size_t, Instruction (1 each), opcode field widths
//   OP, A, B, C (1 each), sizeof number (1), then the test number (a number).
inline constexpr char kChunkSignature[] = "\x1bLua";  // 4 bytes, no terminator in the chunk
inline constexpr int kChunkSignatureSize = 4;
inline constexpr uint8_t kChunkVersion = 0x50;
inline constexpr uint8_t kChunkLittleEndian = 1;
inline constexpr uint8_t kChunkBigEndian = 0;
inline constexpr uint8_t kChunkSizeInt = 4;
inline constexpr uint8_t kChunkSizeSizeT = 4;
inline constexpr uint8_t kChunkSizeInstruction = 4;
inline constexpr uint8_t kChunkSizeNumber = 4;
// Read as a 4-byte float: 31415926.535... rounds to 31415926.0f.
inline constexpr float kChunkTestNumber = 3.14159265358979323846e7f;
inline constexpr int kChunkHeaderSize = 4 + 1 + 1 + 3 + 4 + 1 + 4;  // 18 bytes

// Byte offsets of the one-byte header fields (for writers and refusal tests).
inline constexpr int kHeaderVersionAt = 4;
inline constexpr int kHeaderEndianAt = 5;
inline constexpr int kHeaderSizeIntAt = 6;
inline constexpr int kHeaderSizeSizeTAt = 7;
inline constexpr int kHeaderSizeInstructionAt = 8;
inline constexpr int kHeaderSizeOpAt = 9;
inline constexpr int kHeaderSizeAAt = 10;
inline constexpr int kHeaderSizeBAt = 11;
inline constexpr int kHeaderSizeCAt = 12;
inline constexpr int kHeaderSizeNumberAt = 13;
inline constexpr int kHeaderTestNumberAt = 14;
static_assert(kHeaderTestNumberAt + kChunkSizeNumber == kChunkHeaderSize);

// ---- Function record (recursive), after the header ------------------------
//   source: string            line defined: int
//   upvalue count, parameter count, is-vararg, max stack size: 1 byte each
//   line info: int n, n ints (0 or one per instruction)
//   locals: int n, n x (string name, int start pc, int end pc)
//   upvalue names: int n (0 or the upvalue count), n strings
//   constants: int n, n x (type byte, value): 0 nil, 3 number, 4 string
//   nested functions: int n, n function records
//   code: int n, n instructions
// A string is a size_t byte count that includes the terminating zero,
// followed by that many bytes; a count of 0 is the absent string.
inline constexpr uint8_t kConstNil = 0;
inline constexpr uint8_t kConstNumber = 3;
inline constexpr uint8_t kConstString = 4;

// ---- Instructions -----------------------------------------------------------
// 32 bits: opcode in bits 0-5, C in 6-14, B in 15-23, A in 24-31;
// Bx is B and C together (bits 6-23), sBx is Bx minus kMaxArgSBx.
inline constexpr int kSizeOp = 6;
inline constexpr int kSizeA = 8;
inline constexpr int kSizeB = 9;
inline constexpr int kSizeC = 9;
inline constexpr int kSizeBx = kSizeB + kSizeC;
inline constexpr int kPosOp = 0;
inline constexpr int kPosC = kPosOp + kSizeOp;
inline constexpr int kPosB = kPosC + kSizeC;
inline constexpr int kPosBx = kPosC;
inline constexpr int kPosA = kPosB + kSizeB;
static_assert(kPosA + kSizeA == 32, "fields fill the instruction");

inline constexpr uint32_t kMaxArgA = (1u << kSizeA) - 1;
inline constexpr uint32_t kMaxArgB = (1u << kSizeB) - 1;
inline constexpr uint32_t kMaxArgC = (1u << kSizeC) - 1;
inline constexpr uint32_t kMaxArgBx = (1u << kSizeBx) - 1;
inline constexpr int32_t kMaxArgSBx = static_cast<int32_t>(kMaxArgBx >> 1);

// An RK operand (B or C) at or above this names constant (value - kRkConstant);
// below it names a register. It is also the largest frame a function may ask for.
inline constexpr uint32_t kRkConstant = 250;
inline constexpr uint32_t kMaxFrameSize = 250;
// Array items stored by one SETLIST: Bx % kFieldsPerFlush + 1 of them.
inline constexpr uint32_t kFieldsPerFlush = 32;

// The one list of opcodes, in encoding order.
#define KL_LUA_OPCODES(X) \
    X(MOVE) X(LOADK) X(LOADBOOL) X(LOADNIL) X(GETUPVAL) X(GETGLOBAL) X(GETTABLE) \
    X(SETGLOBAL) X(SETUPVAL) X(SETTABLE) X(NEWTABLE) X(SELF) X(ADD) X(SUB) X(MUL) \
    X(DIV) X(POW) X(UNM) X(NOT) X(CONCAT) X(JMP) X(EQ) X(LT) X(LE) X(TEST) X(CALL) \
    X(TAILCALL) X(RETURN) X(FORLOOP) X(TFORLOOP) X(TFORPREP) X(SETLIST) X(SETLISTO) \
    X(CLOSE) X(CLOSURE)

enum OpCode : uint8_t {
#define KL_LUA_OPCODE_ENUM(name) OP_##name,
    KL_LUA_OPCODES(KL_LUA_OPCODE_ENUM)
#undef KL_LUA_OPCODE_ENUM
    kNumOpCodes
};
static_assert(kNumOpCodes == 35 && OP_CLOSURE == 34 && OP_CALL == 25 && OP_JMP == 20);

// "MOVE" ... "CLOSURE"; "?" out of range.
inline const char* OpCodeName(int op) {
    static constexpr const char* kNames[] = {
#define KL_LUA_OPCODE_NAME(name) #name,
        KL_LUA_OPCODES(KL_LUA_OPCODE_NAME)
#undef KL_LUA_OPCODE_NAME
    };
    return op >= 0 && op < kNumOpCodes ? kNames[op] : "?";
}

constexpr OpCode GetOp(uint32_t i) { return static_cast<OpCode>(i & ((1u << kSizeOp) - 1)); }
constexpr uint32_t GetA(uint32_t i) { return i >> kPosA; }
constexpr uint32_t GetB(uint32_t i) { return (i >> kPosB) & kMaxArgB; }
constexpr uint32_t GetC(uint32_t i) { return (i >> kPosC) & kMaxArgC; }
constexpr uint32_t GetBx(uint32_t i) { return (i >> kPosBx) & kMaxArgBx; }
constexpr int32_t GetSBx(uint32_t i) { return static_cast<int32_t>(GetBx(i)) - kMaxArgSBx; }

constexpr uint32_t EncodeABC(OpCode op, uint32_t a, uint32_t b, uint32_t c) {
    return static_cast<uint32_t>(op) | (a << kPosA) | ((b & kMaxArgB) << kPosB) | ((c & kMaxArgC) << kPosC);
}
constexpr uint32_t EncodeABx(OpCode op, uint32_t a, uint32_t bx) {
    return static_cast<uint32_t>(op) | (a << kPosA) | ((bx & kMaxArgBx) << kPosBx);
}
constexpr uint32_t EncodeAsBx(OpCode op, uint32_t a, int32_t sbx) {
    return EncodeABx(op, a, static_cast<uint32_t>(sbx + kMaxArgSBx));
}
static_assert(GetSBx(EncodeAsBx(OP_JMP, 0, -5)) == -5 && GetA(EncodeABC(OP_MOVE, 200, 1, 2)) == 200);
static_assert(GetB(EncodeABC(OP_ADD, 1, 300, 7)) == 300 && GetC(EncodeABC(OP_ADD, 1, 300, 7)) == 7);

}  // namespace luavm
