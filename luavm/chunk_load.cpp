// Loads a precompiled chunk: checks the header field by field, reads the
// function records through one bounds-checked cursor (every count checked
// against the bytes left before anything is allocated), verifies each
// function's code and pushes the main function. A refusal names the chunk,
// the offset and the fault.
#include <cstdio>
#include <cstring>

#include "luavm/luavm_internal.h"

namespace luavm {
namespace {

// Turns the bytes of a precompiled chunk into a main closure on the Lua stack. LoadChunk sets up
// one Loader, LoadHeader settles the byte order for the words that follow, and LoadFunction reads
// the main record, recursing through LoadConstants for nested ones. Reads share one Cursor that
// keeps the first fault and answers 0 afterwards, so a group of plain fields can be read before a
// single Check. Refusals end in Refuse, which throws and does not return.
constexpr int kMaxNesting = 200;
// The smallest function record: source size, line, 4 bytes, 6 counts.
constexpr size_t kMinFunctionRecord = 4 + 4 + 4 + 6 * 4;

// Invariant: mPos never exceeds mSize, because the position advances only after a comparison with
// the bytes left.
struct Cursor {
    const uint8_t* mData;
    size_t mSize;
    size_t mPos;
    bool mSwap;    // chunk byte order differs from ours
    bool mFailed;  // sticky: every read after a failure gives 0
    size_t mFailAt;
    char mFault[128];
};

// Only the first fault is kept, with the position at that moment. Callers that want the start of a
// field reported must therefore move mPos back before calling this.
void Fail(Cursor* c, const char* fault) {
    if (c->mFailed) return;
    c->mFailed = true;
    c->mFailAt = c->mPos;
    std::snprintf(c->mFault, sizeof c->mFault, "%s", fault);
}

// Unsigned subtraction: it relies on mPos <= mSize, otherwise it would wrap to a huge number and
// let reads leave the buffer.
size_t Left(const Cursor* c) { return c->mSize - c->mPos; }

bool Need(Cursor* c, size_t n) {
    if (c->mFailed) return false;
    // Compared with the remainder rather than as mPos + n, which could wrap for a large n.
    if (n > Left(c)) {
        char text[128];
        std::snprintf(text, sizeof text, "truncated: %zu bytes needed, %zu left", n, Left(c));
        Fail(c, text);
        return false;
    }
    return true;
}

uint8_t ReadByte(Cursor* c) {
    if (!Need(c, 1)) return 0;
    return c->mData[c->mPos++];
}

// Builds the value by shifts, so the data needs no alignment. Bytes 01 02 03 04 give 0x04030201,
// or 0x01020304 when mSwap is set.
uint32_t ReadWord(Cursor* c) {
    if (!Need(c, 4)) return 0;
    const uint8_t* p = c->mData + c->mPos;
    c->mPos += 4;
    if (c->mSwap) return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

int32_t ReadInt(Cursor* c) { return static_cast<int32_t>(ReadWord(c)); }

lua_Number ReadNumber(Cursor* c) {
    uint32_t bits = ReadWord(c);
    lua_Number n;
    // Copies the bit pattern instead of converting the integer: 0x422A0000 becomes 42.5, not
    // 1110048768.
    std::memcpy(&n, &bits, sizeof n);
    return n;
}

struct Loader {
    lua_State* L;
    Cursor mCur;
    char mName[64];  // chunk name as shown in messages
};

// The buffer is large enough: at most 63 characters of name, 45 of fixed text and offset, and 127
// of fault. The text is passed as an argument, so a percent sign in a chunk name is not taken for
// a format.
[[noreturn]] void Refuse(Loader* S) {
    char text[256];
    std::snprintf(text, sizeof text, "%s: bad precompiled chunk @0x%zX: %s", S->mName, S->mCur.mFailAt, S->mCur.mFault);
    PushFString(S->L, "%s", text);
    Throw(S->L, LUA_ERRSYNTAX);
}

// Call this before relying on a value just read, since a failed read looks like a genuine 0.
void Check(Loader* S) {
    if (S->mCur.mFailed) Refuse(S);
}

// If the cursor has failed already, Fail changes nothing and the earlier fault is the one
// reported.
[[noreturn]] void RefuseNow(Loader* S, const char* fault) {
    Fail(&S->mCur, fault);
    Refuse(S);
}

// A count of items of at least itemBytes each, checked against the bytes left.
int ReadCount(Loader* S, size_t itemBytes, const char* what) {
    size_t at = S->mCur.mPos;
    int32_t n = ReadInt(&S->mCur);
    Check(S);
    // The product is taken in 64 bits: 0x40000000 items of 4 bytes would wrap to 0 in 32 bits and
    // pass. The sign is tested first, so the cast cannot turn a negative count into a large one.
    if (n < 0 || static_cast<uint64_t>(n) * itemBytes > Left(&S->mCur)) {
        char text[128];
        std::snprintf(text, sizeof text, "%s count %d exceeds the %zu bytes left", what, n, Left(&S->mCur));
        S->mCur.mPos = at;
        RefuseNow(S, text);
    }
    return n;
}

// Returns null for a stored size of 0, meaning no string; an empty string has size 1. For "x" the
// size is 2 and one character is kept.
TString* ReadString(Loader* S) {
    uint32_t size = ReadWord(&S->mCur);
    Check(S);
    if (size == 0) return nullptr;
    if (size > Left(&S->mCur)) {
        char text[128];
        std::snprintf(text, sizeof text, "string of %u bytes exceeds the %zu bytes left", size, Left(&S->mCur));
        // Back to the size word, so that the offset reported is that of the bad field.
        S->mCur.mPos -= 4;
        RefuseNow(S, text);
    }
    const char* s = reinterpret_cast<const char*>(S->mCur.mData + S->mCur.mPos);
    S->mCur.mPos += size;
    return StringNew(S->L, s, size - 1);  // the stored size counts the terminating zero
}

void CheckHeaderByte(Loader* S, uint8_t expected, const char* what) {
    size_t at = S->mCur.mPos;
    uint8_t v = ReadByte(&S->mCur);
    Check(S);
    if (v == expected) return;
    char text[128];
    std::snprintf(text, sizeof text, "%s is %d, expected %d", what, v, expected);
    S->mCur.mPos = at;
    RefuseNow(S, text);
}

void LoadHeader(Loader* S) {
    Cursor* c = &S->mCur;
    if (!Need(c, kChunkSignatureSize)) Refuse(S);
    // The position is still 0 here, so a wrong signature is reported at offset 0 whichever of its
    // bytes differs.
    if (std::memcmp(c->mData, kChunkSignature, kChunkSignatureSize) != 0) RefuseNow(S, "bad signature");
    c->mPos = kChunkSignatureSize;
    uint8_t version = ReadByte(c);
    Check(S);
    if (version != kChunkVersion) {
        char text[64];
        std::snprintf(text, sizeof text, "version 0x%02X, expected 0x%02X", version, kChunkVersion);
        c->mPos = kHeaderVersionAt;
        RefuseNow(S, text);
    }
    uint8_t endian = ReadByte(c);
    Check(S);
    if (endian != kChunkLittleEndian && endian != kChunkBigEndian) {
        char text[64];
        std::snprintf(text, sizeof text, "endianness flag %d is neither 0 nor 1", endian);
        c->mPos = kHeaderEndianAt;
        RefuseNow(S, text);
    }
    // Must be set before the first multi-byte read, which is the test number below; the fields in
    // between are single bytes.
    c->mSwap = endian != kChunkLittleEndian;  // the host is little-endian
    CheckHeaderByte(S, kChunkSizeInt, "size of int");
    CheckHeaderByte(S, kChunkSizeSizeT, "size of size_t");
    CheckHeaderByte(S, kChunkSizeInstruction, "size of Instruction");
    CheckHeaderByte(S, kSizeOp, "width of opcode field OP");
    CheckHeaderByte(S, kSizeA, "width of opcode field A");
    CheckHeaderByte(S, kSizeB, "width of opcode field B");
    CheckHeaderByte(S, kSizeC, "width of opcode field C");
    CheckHeaderByte(S, kChunkSizeNumber, "size of number");
    lua_Number x = ReadNumber(c);
    Check(S);
    // Compared as whole numbers, as the format has always done.
    bool same = x >= -2147483648.0f && x < 2147483648.0f &&
                static_cast<int32_t>(x) == static_cast<int32_t>(kChunkTestNumber);
    // The range test comes before the cast because converting a float outside the int32 range is
    // undefined. A NaN fails the comparisons and is refused too.
    if (!same) {
        char text[96];
        std::snprintf(text, sizeof text, "test number %.9g, expected %.9g (numbers are not 4-byte floats)",
                      static_cast<double>(x), static_cast<double>(kChunkTestNumber));
        c->mPos = kHeaderTestNumberAt;
        RefuseNow(S, text);
    }
}

Proto* LoadFunction(Loader* S, TString* parentSource, int depth);

void LoadConstants(Loader* S, Proto* f, int depth) {
    // A nil constant is just its type byte, so 1 is the smallest item size.
    int n = ReadCount(S, 1, "constant");
    f->mK = MemNewVector<TValue>(S->L, n, LUA_ALLOC_TOBJECT);
    // Filled before the size is set: a later read may throw, and the array must then hold valid
    // values throughout.
    for (int i = 0; i < n; ++i) SetNil(&f->mK[i]);
    f->mSizeK = n;
    for (int i = 0; i < n; ++i) {
        size_t at = S->mCur.mPos;
        // At the end of the data this gives 0. Whichever case that selects, the truncation stays
        // the reported fault.
        uint8_t type = ReadByte(&S->mCur);
        switch (type) {
            case kConstNil:
                break;
            case kConstNumber:
                SetNumber(&f->mK[i], ReadNumber(&S->mCur));
                break;
            case kConstString: {
                TString* s = ReadString(S);
                if (s == nullptr) {
                    S->mCur.mPos = at;
                    RefuseNow(S, "absent string as a constant");
                }
                SetString(&f->mK[i], s);
                break;
            }
            default: {
                char text[64];
                std::snprintf(text, sizeof text, "bad constant type %d", type);
                S->mCur.mPos = at;
                RefuseNow(S, text);
            }
        }
        Check(S);
    }
    // The smallest record is 36 bytes, so 100 bytes left admit at most 2 nested functions.
    int np = ReadCount(S, kMinFunctionRecord, "function");
    f->mP = MemNewVector<Proto*>(S->L, np, LUA_ALLOC_PROTOPTR);
    for (int i = 0; i < np; ++i) f->mP[i] = nullptr;
    f->mSizeP = np;
    for (int i = 0; i < np; ++i) f->mP[i] = LoadFunction(S, f->mSource, depth + 1);
}

Proto* LoadFunction(Loader* S, TString* parentSource, int depth) {
    // Bounds the recursion and so the native stack. Main is depth 0, so a chain of 200 nested
    // functions loads and the 201st is refused.
    if (depth > kMaxNesting) RefuseNow(S, "functions nested too deep");
    lua_State* L = S->L;
    size_t start = S->mCur.mPos;
    Proto* f = ProtoNew(L);
    f->mSource = ReadString(S);
    // A record without a source takes its parent's; for main that is the chunk name.
    if (f->mSource == nullptr) f->mSource = parentSource;
    f->mLineDefined = ReadInt(&S->mCur);
    f->mNumUps = ReadByte(&S->mCur);
    f->mNumParams = ReadByte(&S->mCur);
    f->mIsVararg = ReadByte(&S->mCur);
    f->mMaxStackSize = ReadByte(&S->mCur);
    Check(S);

    int n = ReadCount(S, 4, "line");
    f->mLineInfo = MemNewVector<int>(L, n, LUA_ALLOC_INT);
    f->mSizeLineInfo = n;
    for (int i = 0; i < n; ++i) f->mLineInfo[i] = ReadInt(&S->mCur);
    Check(S);

    // A local takes at least 12 bytes: a string size and two ints.
    n = ReadCount(S, 12, "local");
    f->mLocVars = MemNewVector<LocVar>(L, n, LUA_ALLOC_LOCVAR);
    for (int i = 0; i < n; ++i) f->mLocVars[i] = LocVar{nullptr, 0, 0};
    f->mSizeLocVars = n;
    for (int i = 0; i < n; ++i) {
        f->mLocVars[i].mName = ReadString(S);
        f->mLocVars[i].mStartPc = ReadInt(&S->mCur);
        f->mLocVars[i].mEndPc = ReadInt(&S->mCur);
        Check(S);
    }

    size_t at = S->mCur.mPos;
    n = ReadCount(S, 4, "upvalue name");
    // Names are debug data and may be absent altogether, but a partial list is refused.
    if (n != 0 && n != f->mNumUps) {
        char text[96];
        std::snprintf(text, sizeof text, "%d upvalue names for %d upvalues", n, f->mNumUps);
        S->mCur.mPos = at;
        RefuseNow(S, text);
    }
    f->mUpvalueNames = MemNewVector<TString*>(L, n, LUA_ALLOC_TSTRINGPTR);
    for (int i = 0; i < n; ++i) f->mUpvalueNames[i] = nullptr;
    f->mSizeUpvalueNames = n;
    for (int i = 0; i < n; ++i) f->mUpvalueNames[i] = ReadString(S);

    // Nested functions are loaded and verified here, before this function's own code, because
    // VerifyCode reads their upvalue counts.
    LoadConstants(S, f, depth);

    n = ReadCount(S, 4, "instruction");
    // Start of the instructions, taken after the count: instruction 3 lies at codeAt + 12.
    size_t codeAt = S->mCur.mPos;
    f->mCode = MemNewVector<Instruction>(L, n, LUA_ALLOC_INSTRUCTION);
    f->mSizeCode = n;
    for (int i = 0; i < n; ++i) f->mCode[i] = ReadWord(&S->mCur);
    Check(S);

    int badpc;
    const char* fault = VerifyCode(f, &badpc);
    if (fault) {
        char text[128];
        // A negative badpc means the fault concerns the whole function, so the offset reported is
        // the start of its record.
        if (badpc >= 0) {
            std::snprintf(text, sizeof text, "bad code in function of line %d: instruction %d (%s): %s", f->mLineDefined,
                          badpc, OpCodeName(GetOp(f->mCode[badpc])), fault);
            S->mCur.mPos = codeAt + 4 * static_cast<size_t>(badpc);
        } else {
            std::snprintf(text, sizeof text, "bad function of line %d: %s", f->mLineDefined, fault);
            S->mCur.mPos = start;
        }
        RefuseNow(S, text);
    }
    return f;
}

}  // namespace

// Pushes one closure on success and throws otherwise. Bytes after the main function are not looked
// at.
void LoadChunk(lua_State* L, const uint8_t* data, size_t size, const char* name) {
    Loader S;
    S.L = L;
    S.mCur = Cursor{data, size, 0, false, false, 0, {0}};
    // Has to precede LoadHeader, whose refusals already print mName.
    ChunkId(S.mName, name, sizeof S.mName);
    LoadHeader(&S);
    TString* source = StringNew(L, name);
    Proto* main = LoadFunction(&S, source, 0);
    // The closure below is created with no upvalue slots, so main must not expect any.
    if (main->mNumUps != 0) {
        S.mCur.mPos = kChunkHeaderSize;
        RefuseNow(&S, "main function has upvalues");
    }
    Closure* cl = LClosureNew(L, 0, L->mGt.mV.mTable);
    cl->l.mP = main;
    SetClosure(L->mTop, cl);
    IncrTop(L);
}

}  // namespace luavm
