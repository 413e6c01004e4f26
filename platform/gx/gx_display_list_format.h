// The encoding of vertex blocks, shared by display lists, the command FIFO and
// the tools that write display lists into files. A block is one opcode byte
// (primitive | vertex format), a vertex count (u16, platform order) and then
// each vertex's attributes in descriptor order, each in its attribute format
// (multi-byte values in platform order). Byte 0x00 is a no-op (padding).
#pragma once
#include "platform/os_types.h"

namespace GxDl {

constexpr u8 kNop = 0x00;
constexpr u8 kPrimitiveMask = 0xF8;     // GX_QUADS .. GX_POINTS
constexpr u8 kVertexFormatMask = 0x07;  // GX_VTXFMT0 .. 7
constexpr u32 kBlockHeaderSize = 3;     // opcode, count
constexpr u32 kAlignment = 32;          // lists are padded to this with kNop

constexpr bool IsPrimitive(u8 opcode) { return opcode >= 0x80 && (opcode & kPrimitiveMask) != 0x88; }

} // namespace GxDl
