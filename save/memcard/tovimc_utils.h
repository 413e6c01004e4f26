// The library's small utilities: its checksum, the file-name pattern matcher,
// escaped byte texts to wide texts, and the formatter of the back end's
// message texts.
#pragma once
#include "platform/os_types.h"
#include "save/memcard/tovimc_system.h"

namespace TovimcUtils {

// CRC-32/BZIP2 of all bytes but the last four, XORed with them read
// big-endian; 0 for fewer than 4 bytes.
u32 Crc32(const u8* data, unsigned n);

// "*" any run (also none), "?" any one character, "#" one decimal digit,
// anything else itself (case counts); the whole name must be matched. The
// last of "&", "|", "^" in the pattern splits it: both halves, either, or
// exactly one must match. "!" and "~" are plain characters here: the game's
// patterns ("*", "C*", plain names) use neither.
bool Wildcard(const char* name, const char* pattern);

// Each byte one character; "\x" with four lower-case hex digits is the one
// character of that code. out must hold strlen(text) + 1 characters.
void Ascii2Unicode(char16_t* out, const char* text);

} // namespace TovimcUtils

namespace Tovimc {

class Locale {
public:
    static constexpr int kBuffers = 5;
    static constexpr int kBufferChars = 1024;
    static void SetLocaleGetStrCallback(MessageTextCallback callback);
    // The message's text with its double quotes dropped and "%n" replaced by
    // argument n: types names the arguments, one letter each (c a character,
    // d a number, p a pointer, s a wide text); c and p put nothing. The
    // answer lives in the next of five rotating buffers, so it stays valid
    // for five further calls; texts past 1,023 characters are cut there.
    // Null when the callback has no text for id.
    static const char16_t* GetString(int id, const char* types, ...);
    static int GetWstrLength(const char16_t* text);
};

} // namespace Tovimc
