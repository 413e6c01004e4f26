// Running a command stream: state commands update the state record, vertex
// blocks are checked (size, indices inside their arrays) before a back end
// sees them, display lists are checked whole before any of their blocks runs.
#include <bit>
#include <cstdio>
#include <cstring>

#include "platform/gx/gx_stream.h"

namespace {

// Walks a byte stream in which a byte is padding, the start of a vertex block, or an opcode
// followed by a word count and its words. GxRunStream drives the walk: it hands state commands to
// Reader::Apply, blocks to Reader::CheckBlock and lists to Reader::RunList, and passes texture
// loads, invalidations and copies straight to the sink. Reader ties the caller's GxState to that
// sink, so state carries over from one stream to the next. GxDecodeVertex relies on the earlier
// checks and must see the same layout and arrays as they did. GxStateReset gives the state a
// stream can start from.
constexpr const char* kOpNames[] = {
#define KL_GX_OP_NAME(name) #name,
    KL_GX_OPS(KL_GX_OP_NAME)
#undef KL_GX_OP_NAME
};

// Words each state command carries.
constexpr u8 kOpWords[] = {
    6,  4, 2, 1, 4, 5, 3, 1, 1, 1, 1, 2,                                         // Viewport .. Misc
    0,  2, 5, 5,                                                                 // ClearVtxDesc .. Array
    18, 14, 14, 1, 14,                                                           // Projection .. TexMtx
    5,  1 + sizeof(GXTexObj) / 4, 0, 3, 3,                                       // LoadTlut .. ZTexture
    1,  4, 5, 5, 6, 6, 5, 5, 3, 3, 5,                                            // NumTevStages .. TevSwapTable
    1,  3, 8, 8,                                                                 // NumIndStages .. TevIndirect
    1,  6, 1, 7, 2, 2, 1 + sizeof(GXLightObj) / 4,                               // NumTexGens .. Light
    3,  1,                                                                       // CallDisplayList, DrawSync
    2,  4, 4, 3, 4, 2, 1, 3, 3, 0,                                               // CopyClear .. ClearPixMetric
};
// One entry per opcode strictly between kFirst and kEnd, in enum order, as the lookup index is op
// - kFirst - 1. An opcode added without its count stops the build here; two counts swapped by
// mistake would not.
static_assert(sizeof(kOpWords) == static_cast<u32>(GxOp::kEnd) - static_cast<u32>(GxOp::kFirst) - 1);

f32 Fl(u32 w) { return std::bit_cast<f32>(w); }
// Addresses travel as two words, low half first: lo 0x1000 with hi 0x1 gives 0x100001000. Where
// pointers have 32 bits the cast drops the high word.
const u8* Ptr(u32 lo, u32 hi) { return reinterpret_cast<const u8*>(static_cast<uintptr_t>(static_cast<u64>(hi) << 32 | lo)); }
// Splits a colour word from its top byte down, so 0x11223344 becomes 0x11, 0x22, 0x33, 0x44;
// storing into u8 cuts off the higher bits.
void Unpack(u32 c, u8 out[4]) {
    out[0] = c >> 24;
    out[1] = c >> 16;
    out[2] = c >> 8;
    out[3] = c;
}

u32 CompSize(u32 type) { return type == GX_F32 ? 4 : (type == GX_U16 || type == GX_S16) ? 2 : 1; }

// Bytes of one attribute's value in a record (direct data or an array entry).
u32 AttrValueSize(u32 slot, const GxAttrFormat& f) {
    // Slots count from kGxAttrFirst, so it is added back to compare with the GX names. Colours
    // have sizes of their own, RGBX8 taking four bytes although its last one is unused. A position
    // of three S16 components takes 3 * 2 = 6 bytes.
    switch (slot + kGxAttrFirst) {
    case GX_VA_POS: return (f.mCount == GX_POS_XY ? 2 : 3) * CompSize(f.mType);
    case GX_VA_NRM: return 3 * CompSize(f.mType);
    case GX_VA_CLR0:
    case GX_VA_CLR1:
        switch (f.mType) {
        case GX_RGB565:
        case GX_RGBA4: return 2;
        case GX_RGB8:
        case GX_RGBA6: return 3;
        default: return 4;
        }
    default: return (f.mCount == GX_TEX_S ? 1 : 2) * CompSize(f.mType);
    }
}

template <class T>
T Read(const u8* p) {
    // Opcodes are single bytes and vertex records have no padding, so a value can start at an odd
    // address; memcpy reads it there without an aligned access. The bytes are taken in the
    // machine's own order.
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// A command's words where they lie in the stream, each read as it is used.
// Copied out first, every command paid for a copy of the longest command's
// length, and under the sanitizer a check of that whole span on both sides.
// A read is kept inline even where the sanitizers' checks make it too big
// for -O1 to inline by itself: a call a word cost more than the read.
struct Words {
    const u8* mAt;
    [[gnu::always_inline]] u32 operator[](u32 i) const { return Read<u32>(mAt + 4 * i); }
    const u8* From(u32 i) const { return mAt + 4 * i; }
};

f32 Component(const u8* p, u32 type, u32 frac) {
    // Integers are fixed point with frac fraction bits: a raw 384 with frac 8 gives 384 / 256 =
    // 1.5. The mask keeps the shift below the width of u32. Floats take the default branch and
    // ignore the scale.
    const f32 scale = 1.0f / static_cast<f32>(1u << (frac & 31));
    switch (type) {
    case GX_U8: return static_cast<f32>(p[0]) * scale;
    case GX_S8: return static_cast<f32>(static_cast<s8>(p[0])) * scale;
    case GX_U16: return static_cast<f32>(Read<u16>(p)) * scale;
    case GX_S16: return static_cast<f32>(Read<s16>(p)) * scale;
    default: return Read<f32>(p);
    }
}

void DecodeColor(const u8* p, u32 type, f32 out[4]) {
    // Formats without alpha leave it at this 255, so they decode as opaque. Narrow channels are
    // stretched so that their highest value lands on 255: five bits give 31 * 255 / 31, four bits
    // 15 * 17.
    u32 r = 255, g = 255, b = 255, a = 255;
    switch (type) {
    case GX_RGB565: {
        const u16 v = Read<u16>(p);
        r = (v >> 11) * 255 / 31;
        g = ((v >> 5) & 63) * 255 / 63;
        b = (v & 31) * 255 / 31;
        break;
    }
    case GX_RGBA4: {
        const u16 v = Read<u16>(p);
        r = (v >> 12) * 17;
        g = ((v >> 8) & 15) * 17;
        b = ((v >> 4) & 15) * 17;
        a = (v & 15) * 17;
        break;
    }
    case GX_RGBA6: {
        // The three bytes are joined first byte highest, whatever the machine's byte order, then
        // cut into four 6-bit channels from the top.
        const u32 v = u32(p[0]) << 16 | u32(p[1]) << 8 | p[2];
        r = (v >> 18) * 255 / 63;
        g = ((v >> 12) & 63) * 255 / 63;
        b = ((v >> 6) & 63) * 255 / 63;
        a = (v & 63) * 255 / 63;
        break;
    }
    case GX_RGB8:
    case GX_RGBX8: r = p[0], g = p[1], b = p[2]; break;
    default: r = p[0], g = p[1], b = p[2], a = p[3]; break;
    }
    out[0] = r / 255.0f;
    out[1] = g / 255.0f;
    out[2] = b / 255.0f;
    out[3] = a / 255.0f;
}

// Working data for one GxRunStream call. The size cache starts zeroed there, which matters because
// the layout may have been reset between two streams.
struct Reader {
    GxState& s;
    GxStreamSink& sink;
    bool draws; // GxDrawPass::kDraw
    char error[160];
    // Each vertex format's size, worked out at its first block and again
    // after the layout changes (0: not known, or no position).
    u32 vertexSizes[GX_MAX_VTXFMT];

    // Returns false so that a check can report and fail in one statement. The text sits in a
    // buffer that the next refusal overwrites, so a sink that keeps it must copy it, as GxRecorder
    // does into a std::string.
    bool Refuse(const char* fmt, u32 a, u32 b, u32 c = 0) {
        std::snprintf(error, sizeof(error), fmt, a, b, c);
        sink.OnRefused(error);
        return false;
    }

    // Checks the block at data[at]; on success fills draw.
    bool CheckBlock(const u8* data, u32 size, u32 at, GxDraw& draw) {
        // Callers pass at < size, so the subtraction cannot wrap. This test has to come before
        // ReadBlock, which reads the header without looking at the size.
        if (size - at < GxDl::kBlockHeaderSize) return Refuse("vertex block header at offset %u runs past the end (%u bytes)", at, size);
        ReadBlock(data, at, draw);
        if (draw.mVertexSize == 0) return Refuse("vertex block at offset %u: vertex format %u has no position", at, draw.mFormat);
        // Multiplied in 64 bits so the product cannot wrap and slip under the limit. Once it
        // passes, the same product in u32 is known to fit, and callers use that to step to the
        // next block.
        const u64 bytes = u64(draw.mCount) * draw.mVertexSize;
        if (bytes > size - at - GxDl::kBlockHeaderSize)
            return Refuse("vertex block at offset %u: %u vertices run past the end (%u bytes)", at, draw.mCount, size);
        return CheckIndices(draw, at);
    }

    // The header of a block whose whole header is there.
    void ReadBlock(const u8* data, u32 at, GxDraw& draw) {
        const u8 op = data[at];
        draw.mPrim = static_cast<GXPrimitive>(op & GxDl::kPrimitiveMask);
        draw.mFormat = op & GxDl::kVertexFormatMask;
        draw.mCount = Read<u16>(data + at + 1);
        // A size of 0 is worked out again at each block, which costs little because CheckBlock
        // refuses such a block. The cache is right only while each command that changes the layout
        // clears it.
        u32& size = vertexSizes[draw.mFormat];
        if (!size) size = GxVertexSize(s.mLayout, draw.mFormat);
        draw.mVertexSize = size;
        draw.mData = data + at + GxDl::kBlockHeaderSize;
    }

    // Steps through the attributes in the order they lie in a vertex, with offset as the place of
    // the current one in the record. Direct data needs no test here, since CheckBlock has already
    // fitted the whole block into the stream.
    bool CheckIndices(const GxDraw& d, u32 at) {
        u32 offset = 0;
        for (u32 a = 0; a < kGxAttrCount; ++a) {
            const u8 desc = s.mLayout.mDesc[a];
            if (desc == GX_NONE) continue;
            const u32 valueSize = AttrValueSize(a, s.mLayout.mFormat[d.mFormat][a]);
            if (desc == GX_DIRECT) {
                offset += valueSize;
                continue;
            }
            // The highest index whose value lies inside the array, worked out
            // once for the block; none when not even entry 0 does.
            const GxArray& arr = s.mArrays[a];
            const bool any = arr.mBase && arr.mSize >= valueSize;
            // With 36 bytes, stride 12 and a 12-byte value, top is (36 - 12) / 12 = 2, so indices
            // 0 to 2 pass. The value size is subtracted first because the last entry needs room
            // for its value but not for a full stride. A stride of 0 makes every index read entry
            // 0, so any index will do.
            const u32 top = !any ? 0 : arr.mStride ? (arr.mSize - valueSize) / arr.mStride : 0xFFFFu;
            // If top already covers the largest number the index type can hold, no vertex can be
            // out of range and the scan is skipped. For 8-bit indices that means an array reaching
            // entry 255.
            if (!any || top < (desc == GX_INDEX8 ? 0xFFu : 0xFFFFu)) {
                for (u32 i = 0; i < d.mCount; ++i) {
                    const u8* v = d.mData + i * d.mVertexSize + offset;
                    const u32 index = desc == GX_INDEX8 ? v[0] : Read<u16>(v);
                    if (!any || index > top)
                        return Refuse("vertex block at offset %u: index %u of attribute %u is past its array", at, index, a + kGxAttrFirst);
                }
            }
            offset += desc == GX_INDEX8 ? 1 : 2;
        }
        return true;
    }

    // Two passes over the list: the first checks, the second draws. That works because a list may
    // hold nothing but padding and vertex blocks, so no command inside it can change the layout or
    // arrays between the passes. It also means a list cannot call another list.
    bool RunList(const u8* list, u32 size) {
        // Checked whole first: a bad list draws nothing.
        GxDraw draw;
        for (u32 at = 0; at < size;) {
            const u8 op = list[at];
            if (op == GxDl::kNop) {
                ++at;
                continue;
            }
            if (!GxDl::IsPrimitive(op)) return Refuse("display list: opcode 0x%02x at offset %u is not a vertex block", op, at);
            if (!CheckBlock(list, size, at, draw)) return false;
            // CheckBlock has shown that this sum stays within size. A block of no vertices still
            // moves on by its header, so the loop ends.
            at += GxDl::kBlockHeaderSize + draw.mCount * draw.mVertexSize;
        }
        // Without the draw pass the list has still been checked and a bad one reported; just the
        // draws are left out.
        if (!draws) return true;
        for (u32 at = 0; at < size;) {
            if (list[at] == GxDl::kNop) {
                ++at;
                continue;
            }
            // Checked above against the same state: the header is all that is left to read.
            ReadBlock(list, at, draw);
            sink.OnDraw(s, draw);
            at += GxDl::kBlockHeaderSize + draw.mCount * draw.mVertexSize;
        }
        return true;
    }

    void Apply(GxOp op, Words w);
};

// Stores one state command. GxRunStream has already matched the word count against kOpWords, so
// the words read here lie inside the stream. Numbers that pick an array slot are tested, clamped
// or masked first, and a command whose slot fails its test changes nothing and reports nothing.
void Reader::Apply(GxOp op, Words w) {
    switch (op) {
    case GxOp::Viewport:
        for (int i = 0; i < 6; ++i) s.mViewport[i] = Fl(w[i]);
        break;
    case GxOp::Scissor: std::memcpy(s.mScissor, w.From(0), sizeof(s.mScissor)); break;
    case GxOp::PixelFmt:
        s.mPixelFmt = w[0];
        s.mZFmt = w[1];
        break;
    case GxOp::CullMode: s.mCullMode = w[0]; break;
    case GxOp::BlendMode:
        s.mBlendMode = w[0];
        s.mBlendSrc = w[1];
        s.mBlendDst = w[2];
        s.mLogicOp = w[3];
        break;
    case GxOp::AlphaCompare:
        s.mAlphaComp0 = w[0];
        s.mAlphaRef0 = w[1];
        s.mAlphaOp = w[2];
        s.mAlphaComp1 = w[3];
        s.mAlphaRef1 = w[4];
        break;
    case GxOp::ZMode:
        s.mZEnable = w[0];
        s.mZFunc = w[1];
        s.mZUpdate = w[2];
        break;
    case GxOp::ZCompLoc: s.mZBeforeTex = w[0]; break;
    case GxOp::ColorUpdate: s.mColorUpdate = w[0]; break;
    case GxOp::AlphaUpdate: s.mAlphaUpdate = w[0]; break;
    case GxOp::Dither: s.mDither = w[0]; break;
    case GxOp::Misc:
        if (w[0] < 3) s.mMisc[w[0]] = w[1];
        break;
    case GxOp::ClearVtxDesc:
        // Switches the attributes off but keeps their formats and arrays. The cached sizes go too,
        // because a vertex's size depends on which attributes it has.
        std::memset(s.mLayout.mDesc, 0, sizeof(s.mLayout.mDesc));
        std::memset(vertexSizes, 0, sizeof(vertexSizes));
        break;
    case GxOp::VtxDesc:
        if (w[0] >= kGxAttrFirst && w[0] < kGxAttrFirst + kGxAttrCount) s.mLayout.mDesc[w[0] - kGxAttrFirst] = w[1];
        std::memset(vertexSizes, 0, sizeof(vertexSizes));
        break;
    case GxOp::VtxAttrFmt:
        if (w[0] < GX_MAX_VTXFMT && w[1] >= kGxAttrFirst && w[1] < kGxAttrFirst + kGxAttrCount)
            s.mLayout.mFormat[w[0]][w[1] - kGxAttrFirst] = GxAttrFormat{u8(w[2]), u8(w[3]), u8(w[4])};
        std::memset(vertexSizes, 0, sizeof(vertexSizes));
        break;
    // The size cache stays, since an array's address, stride or length does not alter the vertex
    // record itself. CheckIndices reads the array afresh for each block, so the change counts from
    // the next one.
    case GxOp::Array:
        if (w[0] >= kGxAttrFirst && w[0] < kGxAttrFirst + kGxAttrCount)
            s.mArrays[w[0] - kGxAttrFirst] = GxArray{Ptr(w[1], w[2]), w[4], u8(w[3])};
        break;
    case GxOp::Projection:
        for (int i = 0; i < 16; ++i) s.mProjection[i / 4][i % 4] = Fl(w[2 + i]);
        s.mProjectionType = w[1];
        break;
    case GxOp::PosMtx:
        // Matrix ids count rows, three to a matrix: id 6 is slot 2, while 7 is no start of a
        // matrix and 30 is past the tenth, so both are ignored.
        if (w[0] % 3 == 0 && w[0] / 3 < 10) {
            for (int i = 0; i < 12; ++i) s.mPosMtx[w[0] / 3][i / 4][i % 4] = Fl(w[2 + i]);
        }
        break;
    case GxOp::NrmMtx:
        if (w[0] % 3 == 0 && w[0] / 3 < 10) {
            for (int i = 0; i < 12; ++i) {
                // The words arrive as a 3x4 matrix; the fourth column, a translation, has no
                // meaning for a normal and is skipped.
                if (i % 4 != 3) s.mNrmMtx[w[0] / 3][i / 4][i % 4] = Fl(w[2 + i]);
            }
        }
        break;
    case GxOp::CurrentMtx: s.mCurrentMtx = w[0] / 3 < 10 ? w[0] / 3 : 0; break;
    case GxOp::TexMtx: {
        // Stays null for an id that is neither a texture nor a post-transform matrix, or that
        // falls between two of them, and the command is then dropped. Here too ids go up by three:
        // GX_TEXMTX0 + 3 is slot 1.
        f32 (*m)[4] = nullptr;
        if (w[0] >= GX_TEXMTX0 && w[0] < GX_IDENTITY && (w[0] - GX_TEXMTX0) % 3 == 0) m = s.mTexMtx[(w[0] - GX_TEXMTX0) / 3];
        if (w[0] >= GX_PTTEXMTX0 && w[0] < GX_PTIDENTITY && (w[0] - GX_PTTEXMTX0) % 3 == 0)
            m = s.mPostMtx[(w[0] - GX_PTTEXMTX0) / 3];
        if (!m) break;
        for (int i = 0; i < 12; ++i) m[i / 4][i % 4] = Fl(w[2 + i]);
        // A 2x4 matrix has no third row of its own, so whatever the last four words held is
        // replaced by 0, 0, 1, 0, which hands the third input component through.
        if (w[1] == GX_MTX2x4) {
            m[2][0] = m[2][1] = m[2][3] = 0.0f;
            m[2][2] = 1.0f;
        }
        break;
    }
    case GxOp::LoadTexObj:
        if (w[0] < GX_MAX_TEXMAP) {
            std::memcpy(&s.mTexMaps[w[0]], w.From(1), sizeof(GXTexObj));
            s.mTexMapLoaded[w[0]] = 1;
        }
        break;
    case GxOp::ZTexture:
        s.mZTexOp = w[0];
        s.mZTexFmt = w[1];
        s.mZTexBias = w[2];
        break;
    case GxOp::NumTevStages: s.mNumTevStages = w[0] < 1 ? 1 : w[0] > 16 ? 16 : w[0]; break;
    case GxOp::TevOrder:
        if (w[0] < 16) {
            s.mTev[w[0]].mTexCoord = w[1];
            s.mTev[w[0]].mTexMap = w[2];
            s.mTev[w[0]].mChannel = w[3];
        }
        break;
    case GxOp::TevColorIn:
    case GxOp::TevAlphaIn:
        if (w[0] < 16) {
            u8* in = op == GxOp::TevColorIn ? s.mTev[w[0]].mColorIn : s.mTev[w[0]].mAlphaIn;
            // Colour inputs have sixteen choices and alpha inputs eight, hence the two masks.
            for (int i = 0; i < 4; ++i) in[i] = w[1 + i] & (op == GxOp::TevColorIn ? 15 : 7);
        }
        break;
    case GxOp::TevColorOp:
        if (w[0] < 16) {
            GxTevStage& t = s.mTev[w[0]];
            t.mColorOp = w[1], t.mColorBias = w[2], t.mColorScale = w[3] & 3, t.mColorClamp = w[4], t.mColorOut = w[5] & 3;
        }
        break;
    case GxOp::TevAlphaOp:
        if (w[0] < 16) {
            GxTevStage& t = s.mTev[w[0]];
            t.mAlphaOp = w[1], t.mAlphaBias = w[2], t.mAlphaScale = w[3] & 3, t.mAlphaClamp = w[4], t.mAlphaOut = w[5] & 3;
        }
        break;
    case GxOp::TevColor:
        for (int i = 0; i < 4; ++i) {
            // A negative value arrives as a large unsigned word, -1 as 0xFFFFFFFF. It must become
            // signed before the clamp, or it would end up as 1023 instead of -1.
            const s32 v = static_cast<s32>(w[1 + i]);
            s.mTevRegs[w[0] & 3][i] = static_cast<s16>(v < -1024 ? -1024 : v > 1023 ? 1023 : v);
        }
        break;
    case GxOp::TevKColor:
        for (int i = 0; i < 4; ++i) s.mKColors[w[0] & 3][i] = w[1 + i];
        break;
    case GxOp::TevKSel:
        if (w[0] < 16) (w[1] ? s.mTev[w[0]].mKAlphaSel : s.mTev[w[0]].mKColorSel) = w[2] & 31;
        break;
    case GxOp::TevSwapMode:
        if (w[0] < 16) {
            s.mTev[w[0]].mRasSwap = w[1] & 3;
            s.mTev[w[0]].mTexSwap = w[2] & 3;
        }
        break;
    case GxOp::TevSwapTable:
        for (int i = 0; i < 4; ++i) s.mSwapTable[w[0] & 3][i] = w[1 + i] & 3;
        break;
    case GxOp::NumIndStages: s.mNumIndStages = w[0] > 4 ? 4 : w[0]; break;
    case GxOp::IndTexOrder:
        if (w[0] < 4) {
            s.mIndCoord[w[0]] = w[1];
            s.mIndMap[w[0]] = w[2];
        }
        break;
    case GxOp::IndTexMtx:
        if (w[0] >= GX_ITM_0 && w[0] <= GX_ITM_2) {
            for (int i = 0; i < 6; ++i) s.mIndMtx[w[0] - GX_ITM_0][i / 3][i % 3] = Fl(w[1 + i]);
            s.mIndScaleExp[w[0] - GX_ITM_0] = static_cast<s8>(static_cast<s32>(w[7]));
        }
        break;
    case GxOp::TevIndirect:
        if (w[0] < 16) {
            GxTevStage& t = s.mTev[w[0]];
            t.mIndStage = w[1] & 3, t.mIndMtx = w[4] <= GX_ITM_2 ? w[4] : GX_ITM_OFF;
            t.mIndWrapS = w[5], t.mIndWrapT = w[6], t.mIndAddPrev = w[7], t.mIndBias = w[3] & 7;
        }
        break;
    case GxOp::NumTexGens: s.mNumTexGens = w[0] > 8 ? 8 : w[0]; break;
    case GxOp::TexCoordGen:
        if (w[0] < GX_MAX_TEXCOORD) s.mTexGen[w[0]] = GxTexGen{u8(w[1]), u8(w[2]), u8(w[4]), w[3], w[5]};
        break;
    case GxOp::NumChans: s.mNumChans = w[0] > 2 ? 2 : w[0]; break;
    case GxOp::ChanCtrl: {
        const GxChannel c{u8(w[1]), u8(w[2]), u8(w[3]), u8(w[4]), u8(w[5]), u8(w[6])};
        if (w[0] <= GX_ALPHA1) s.mChan[w[0]] = c;
        // Slots 0 and 1 hold the colour channels, 2 and 3 their alphas. A combined id sets both
        // halves: GX_COLOR1A1 writes slots 1 and 3.
        if (w[0] == GX_COLOR0A0 || w[0] == GX_COLOR1A1) s.mChan[w[0] - GX_COLOR0A0] = s.mChan[w[0] - GX_COLOR0A0 + 2] = c;
        break;
    }
    case GxOp::ChanAmbColor:
    case GxOp::ChanMatColor: {
        u8 c[4];
        Unpack(w[1], c);
        const u32 ch = w[0];
        if (ch > GX_COLOR1A1) break;
        // Colour and alpha of a channel share one RGBA entry. A colour id writes its first three
        // bytes, an alpha id the fourth, a combined id all four; GX_ALPHA1 thus changes only byte
        // 3 of entry 1.
        const u32 slot = (ch == GX_COLOR1 || ch == GX_ALPHA1 || ch == GX_COLOR1A1) ? 1 : 0;
        u8* dst = op == GxOp::ChanAmbColor ? s.mChanAmb[slot] : s.mChanMat[slot];
        const bool rgb = ch != GX_ALPHA0 && ch != GX_ALPHA1;
        const bool alpha = ch != GX_COLOR0 && ch != GX_COLOR1;
        if (rgb) std::memcpy(dst, c, 3);
        if (alpha) dst[3] = c[3];
        break;
    }
    case GxOp::Light:
        if (w[0] < 8) std::memcpy(&s.mLights[w[0]], w.From(1), sizeof(GXLightObj));
        break;
    case GxOp::DrawSync: s.mDrawSync = w[0]; break;
    case GxOp::CopyClear:
        Unpack(w[0], s.mCopyClear);
        s.mCopyClearZ = w[1] & 0xFFFFFF;
        break;
    case GxOp::TexCopySrc: std::memcpy(s.mTexCopySrc, w.From(0), sizeof(s.mTexCopySrc)); break;
    case GxOp::TexCopyDst:
        s.mTexCopyDst[0] = w[0], s.mTexCopyDst[1] = w[1];
        s.mTexCopyFmt = static_cast<u8>(w[2]);
        s.mTexCopyHalf = w[3] ? 1 : 0;
        break;
    case GxOp::DispCopySrc: std::memcpy(s.mDispCopySrc, w.From(0), sizeof(s.mDispCopySrc)); break;
    case GxOp::DispCopyDst: s.mDispCopyDst[0] = w[0], s.mDispCopyDst[1] = w[1]; break;
    case GxOp::DispCopyYScale: s.mDispYScale = Fl(w[0]); break;
    case GxOp::CopyFilter:
        s.mCopyFilterOn = w[0] ? 1 : 0;
        // The seven coefficients are packed four to a word, lowest byte first: number 5 comes from
        // w[2] shifted right by 8.
        for (u32 i = 0; i < 7; ++i) s.mCopyFilter[i] = static_cast<u8>(w[1 + i / 4] >> (8 * (i % 4)));
        break;
    default: break;
    }
}

} // namespace

const char* GxOpName(GxOp op) {
    // For kFirst itself the subtraction wraps to the largest u32, so the one comparison below
    // catches values under the range as well as over it.
    const u32 i = static_cast<u32>(op) - static_cast<u32>(GxOp::kFirst) - 1;
    return i < sizeof(kOpNames) / sizeof(kOpNames[0]) ? kOpNames[i] : "unknown";
}

void GxLayoutReset(GxVertexLayout& layout) {
    // Leaves each attribute off, so a block is refused for lack of a position until a VtxDesc
    // command turns one on. The formats below are what an attribute uses if no VtxAttrFmt follows.
    std::memset(layout.mDesc, 0, sizeof(layout.mDesc));
    for (u32 f = 0; f < GX_MAX_VTXFMT; ++f) {
        GxAttrFormat* a = layout.mFormat[f];
        a[GX_VA_POS - kGxAttrFirst] = GxAttrFormat{GX_POS_XYZ, GX_F32, 0};
        a[GX_VA_NRM - kGxAttrFirst] = GxAttrFormat{GX_NRM_XYZ, GX_F32, 0};
        a[GX_VA_CLR0 - kGxAttrFirst] = GxAttrFormat{GX_CLR_RGBA, GX_RGBA8, 0};
        a[GX_VA_CLR1 - kGxAttrFirst] = GxAttrFormat{GX_CLR_RGBA, GX_RGBA8, 0};
        a[GX_VA_TEX0 - kGxAttrFirst] = GxAttrFormat{GX_TEX_ST, GX_F32, 0};
        a[GX_VA_TEX1 - kGxAttrFirst] = GxAttrFormat{GX_TEX_ST, GX_F32, 0};
    }
}

u32 GxVertexSize(const GxVertexLayout& layout, u32 fmt) {
    // Slot 0 is the position, and without it there is no vertex: 0 stands for that, not for an
    // empty record. Otherwise sizes add up without padding, so a direct float XYZ position, an
    // 8-bit and a 16-bit index make 12 + 1 + 2 = 15 bytes.
    if (fmt >= GX_MAX_VTXFMT || layout.mDesc[0] == GX_NONE) return 0;
    u32 size = 0;
    for (u32 a = 0; a < kGxAttrCount; ++a) {
        switch (layout.mDesc[a]) {
        case GX_DIRECT: size += AttrValueSize(a, layout.mFormat[fmt][a]); break;
        case GX_INDEX8: size += 1; break;
        case GX_INDEX16: size += 2; break;
        default: break;
        }
    }
    return size;
}

void GxStateReset(GxState& s, u32 efbWidth, u32 efbHeight) {
    // Has to come first, as the lines after it set just the defaults that are not zero. GxState
    // must therefore remain plain data, without members that need a constructor.
    std::memset(&s, 0, sizeof(s));
    GxLayoutReset(s.mLayout);
    const f32 vp[6] = {0, 0, static_cast<f32>(efbWidth), static_cast<f32>(efbHeight), 0, 1};
    std::memcpy(s.mViewport, vp, sizeof(vp));
    s.mScissor[2] = efbWidth;
    s.mScissor[3] = efbHeight;
    s.mBlendSrc = GX_BL_ONE;
    s.mLogicOp = GX_LO_COPY;
    s.mAlphaComp0 = s.mAlphaComp1 = GX_ALWAYS;
    s.mZEnable = s.mZUpdate = 1;
    s.mZFunc = GX_LEQUAL;
    s.mZBeforeTex = 1;
    s.mCopyClear[3] = 255;
    s.mCopyClearZ = 0xFFFFFF;
    s.mDispCopySrc[2] = s.mDispCopyDst[0] = efbWidth;
    s.mDispCopySrc[3] = s.mDispCopyDst[1] = efbHeight;
    s.mDispYScale = 1.0f;
    s.mColorUpdate = s.mAlphaUpdate = s.mDither = 1;
    for (int i = 0; i < 4; ++i) s.mProjection[i][i] = 1.0f;
    for (int m = 0; m < 10; ++m) {
        for (int i = 0; i < 3; ++i) s.mPosMtx[m][i][i] = s.mNrmMtx[m][i][i] = s.mTexMtx[m][i][i] = 1.0f;
    }
    for (int m = 0; m < 20; ++m) {
        for (int i = 0; i < 3; ++i) s.mPostMtx[m][i][i] = 1.0f;
    }
    s.mNumTevStages = 1;
    for (u32 i = 0; i < GX_MAX_TEVSTAGE; ++i) {
        GxTevStage& t = s.mTev[i];
        // Stage i takes texture coordinate i and map i while there are that many; later stages get
        // none.
        t.mTexCoord = i < GX_MAX_TEXCOORD ? i : GX_TEXCOORD_NULL;
        t.mTexMap = i < GX_MAX_TEXMAP ? i : GX_TEXMAP_NULL;
        t.mChannel = GX_COLOR0A0;
        // Pass the rasterised colour through, clamped, into PREV.
        const u8 cin[4] = {GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC};
        const u8 ain[4] = {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA};
        std::memcpy(t.mColorIn, cin, 4);
        std::memcpy(t.mAlphaIn, ain, 4);
        t.mColorClamp = t.mAlphaClamp = 1;
        t.mKColorSel = GX_TEV_KCSEL_1;
        t.mKAlphaSel = GX_TEV_KASEL_1;
    }
    for (int t = 0; t < 4; ++t) {
        for (int c = 0; c < 4; ++c) s.mSwapTable[t][c] = c;
    }
    for (u32 i = 0; i < GX_MAX_TEXCOORD; ++i) s.mTexGen[i] = GxTexGen{GX_TG_MTX2x4, GX_TG_TEX0, 0, GX_IDENTITY, GX_PTIDENTITY};
    s.mNumChans = 0;
    for (auto& c : s.mChanMat) std::memset(c, 255, 4);
    // With the constant terms at one and the others at zero, neither angle nor distance weakens a
    // light.
    for (auto& l : s.mLights) l.mA[0] = l.mK[0] = 1.0f;
}

// Returns false at the first command or block it refuses; what ran before that stays applied.
// Outside the draw pass the sink gets no OnDraw or OnState, but state is still updated and
// palettes, invalidations and copies are still passed on.
bool GxRunStream(GxState& s, const u8* data, u32 size, GxStreamSink& sink, GxDrawPass pass) {
    Reader r{s, sink, pass == GxDrawPass::kDraw, {}, {}};
    for (u32 at = 0; at < size;) {
        const u8 op = data[at];
        if (op == GxDl::kNop) {
            ++at;
            continue;
        }
        if (GxDl::IsPrimitive(op)) {
            GxDraw draw;
            if (!r.CheckBlock(data, size, at, draw)) return false;
            if (r.draws) sink.OnDraw(s, draw);
            at += GxDl::kBlockHeaderSize + draw.mCount * draw.mVertexSize;
            continue;
        }
        // Both bounds are markers, not commands. The test also guards the kOpWords lookup below,
        // which would otherwise be indexed out of range.
        if (op <= static_cast<u8>(GxOp::kFirst) || op >= static_cast<u8>(GxOp::kEnd))
            return r.Refuse("unknown opcode 0x%02x at offset %u", op, at);
        const u32 words = size - at >= 2 ? data[at + 1] : 0;
        // The tests run left to right: the count byte must exist, then match the table, then its
        // words must fit. A ZMode command with 3 words takes 2 + 4 * 3 = 14 bytes.
        if (size - at < 2 || words != kOpWords[op - static_cast<u32>(GxOp::kFirst) - 1] || size - at - 2 < 4 * words)
            return r.Refuse("command 0x%02x at offset %u is cut or has %u words", op, at, words);
        const Words w{data + at + 2};
        at += 2 + 4 * words;
        const GxOp gop = static_cast<GxOp>(op);
        switch (gop) {
        // The result is not used: a refused list is reported to the sink, and the stream goes on
        // with the next command.
        case GxOp::CallDisplayList: r.RunList(Ptr(w[0], w[1]), w[2]); break;
        case GxOp::LoadTlut: {
            // Built on the stack for this one call, so a sink must not keep its address.
            const GXTlutObj tlut{Ptr(w[1], w[2]), static_cast<GXTlutFmt>(w[3]), static_cast<u16>(w[4])};
            sink.OnLoadTlut(w[0], tlut);
            break;
        }
        case GxOp::InvalidateTexAll: sink.OnInvalidateTextures(nullptr, 0); break;
        case GxOp::InvalidateRange: sink.OnInvalidateTextures(Ptr(w[0], w[1]), w[2]); break;
        case GxOp::CopyTex:
        case GxOp::CopyDisp: sink.OnCopy(s, Ptr(w[0], w[1]), w[2] != 0, gop == GxOp::CopyDisp); break;
        case GxOp::ClearPixMetric: sink.OnClearPixMetric(); break;
        default:
            // Applied before the sink is told, so OnState sees the state with the new values in
            // it.
            r.Apply(gop, w);
            if (r.draws) sink.OnState(gop, s);
            break;
        }
    }
    return true;
}

// Does no range checks: the block must have passed CheckBlock, and the layout and arrays must not
// have changed since.
void GxDecodeVertex(const GxState& s, const GxDraw& d, u32 i, GxVertex& out) {
    // Attributes the vertex lacks keep these values: a normal along z, white colours, zero texture
    // coordinates. A two-component position likewise keeps z at 0.
    out = GxVertex{{0, 0, 0}, {0, 0, 1}, {{1, 1, 1, 1}, {1, 1, 1, 1}}, {{0, 0}, {0, 0}}};
    const u8* v = d.mData + i * d.mVertexSize;
    for (u32 a = 0; a < kGxAttrCount; ++a) {
        const u8 desc = s.mLayout.mDesc[a];
        if (desc == GX_NONE) continue;
        const GxAttrFormat& f = s.mLayout.mFormat[d.mFormat][a];
        // v walks the vertex record while p points at the value. For direct data they start out
        // the same; for an index p moves into the array, so index 5 with stride 12 reads at base +
        // 60, and v steps over the index alone.
        const u8* p = v;
        if (desc == GX_DIRECT) {
            v += AttrValueSize(a, f);
        } else {
            const u32 index = desc == GX_INDEX8 ? v[0] : Read<u16>(v);
            v += desc == GX_INDEX8 ? 1 : 2;
            p = s.mArrays[a].mBase + index * s.mArrays[a].mStride; // checked by the reader
        }
        const u32 cs = CompSize(f.mType);
        switch (a + kGxAttrFirst) {
        case GX_VA_POS:
            for (u32 c = 0; c < (f.mCount == GX_POS_XY ? 2u : 3u); ++c) out.mPos[c] = Component(p + c * cs, f.mType, f.mFrac);
            break;
        case GX_VA_NRM:
            for (u32 c = 0; c < 3; ++c) out.mNrm[c] = Component(p + c * cs, f.mType, f.mFrac);
            break;
        case GX_VA_CLR0:
        case GX_VA_CLR1: DecodeColor(p, f.mType, out.mClr[a + kGxAttrFirst - GX_VA_CLR0]); break;
        default:
            for (u32 c = 0; c < (f.mCount == GX_TEX_S ? 1u : 2u); ++c)
                out.mTex[a + kGxAttrFirst - GX_VA_TEX0][c] = Component(p + c * cs, f.mType, f.mFrac);
            break;
        }
    }
}
