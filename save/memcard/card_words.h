// The card's words are big-endian whatever the host: the one reading and
// writing of them that the save files and the card's own records share.
#pragma once
#include "platform/os_types.h"

namespace CardWords {

inline void Put32(u8* p, u32 v) { p[0] = u8(v >> 24), p[1] = u8(v >> 16), p[2] = u8(v >> 8), p[3] = u8(v); }
inline u32 Get32(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | u32(p[3]); }

} // namespace CardWords
