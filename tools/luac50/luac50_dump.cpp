// Writes the prototype tree as a Lua 5.0 precompiled chunk: the header that
// declares this configuration (little-endian, 4-byte int, size_t and
// instruction, 6/8/9/9-bit fields, 4-byte float numbers), then each function
// in the 5.0 field order.
#include "tools/common/byte_writer.h"
#include "tools/luac50/luac50_internal.h"

namespace luac50 {

namespace {

// size_t is 4 bytes in the chunk; a null string (a nested function sharing
// its parent's source) is a size of 0, any other string counts its zero.
void DumpString(kltools::ByteWriter& w, const std::string* s) {
    if (!s) {
        w.U32(0);
        return;
    }
    w.U32(uint32_t(s->size() + 1));
    w.Raw(s->data(), s->size());
    w.U8(0);
}

void DumpFunction(kltools::ByteWriter& w, const Proto& f, const std::string* parentSource) {
    DumpString(w, parentSource && *parentSource == f.mSource ? nullptr : &f.mSource);
    w.S32(f.mLineDefined);
    w.U8(f.mNumUpvalues);
    w.U8(f.mNumParams);
    w.U8(f.mIsVararg);
    w.U8(f.mMaxStackSize);

    w.U32(uint32_t(f.mLineInfo.size()));
    for (int line : f.mLineInfo) w.S32(line);

    w.U32(uint32_t(f.mLocVars.size()));
    for (const LocVar& var : f.mLocVars) {
        DumpString(w, &var.mName);
        w.S32(var.mStartPc);
        w.S32(var.mEndPc);
    }

    w.U32(uint32_t(f.mUpvalueNames.size()));
    for (const std::string& name : f.mUpvalueNames) DumpString(w, &name);

    w.U32(uint32_t(f.mConstants.size()));
    for (const Constant& k : f.mConstants) {
        w.U8(k.mType);
        if (k.mType == kConstNumber) w.F32(k.mNumber);
        if (k.mType == kConstString) DumpString(w, &k.mString);
    }
    w.U32(uint32_t(f.mProtos.size()));
    for (const auto& p : f.mProtos) DumpFunction(w, *p, &f.mSource);

    w.U32(uint32_t(f.mCode.size()));
    for (uint32_t i : f.mCode) w.U32(i);
}

} // namespace

std::vector<uint8_t> DumpChunk(const Proto& main) {
    kltools::ByteWriter w(kltools::Endian::Little);
    w.Raw(luavm::kChunkSignature, luavm::kChunkSignatureSize);
    w.U8(luavm::kChunkVersion);
    w.U8(luavm::kChunkLittleEndian);
    w.U8(luavm::kChunkSizeInt);
    w.U8(luavm::kChunkSizeSizeT);
    w.U8(luavm::kChunkSizeInstruction);
    w.U8(luavm::kSizeOp);
    w.U8(luavm::kSizeA);
    w.U8(luavm::kSizeB);
    w.U8(luavm::kSizeC);
    w.U8(luavm::kChunkSizeNumber);
    w.F32(luavm::kChunkTestNumber);
    DumpFunction(w, main, nullptr);
    return w.Take();
}

} // namespace luac50
