// Display text of the engine: 16-bit strings on the engine heap, and the
// colour escapes (characters with the top bit set) written back out as
// "\name<value>\" sequences for tools and debug text.
#pragma once
#include "platform/os_types.h"

// An escape name and the code that characters match after AND 0xFF01.
struct FESpecialColorCharacter {
    const char* mName;
    u16 mCode;
};
// 13 entries, then one with a null name.
extern const FESpecialColorCharacter SpecialColorCharacters[14];

class FEWideString {
public:
    FEWideString() = default;
    FEWideString(const char16_t* text);
    FEWideString(const char* text);
    FEWideString(const FEWideString& other);
    ~FEWideString();

    // A null source leaves the string as it is.
    FEWideString& operator=(const char16_t* text);
    FEWideString& operator=(const FEWideString& other);
    // Each byte widened (0x00..0xFF).
    FEWideString& operator=(const char* text);

    bool operator==(const char16_t* text) const; // null compares as ""
    bool operator==(const char* text) const;     // each byte widened

    // Characters before the terminator.
    u32 Length() const;
    // Grows to n characters (plus the terminator) when the text is shorter, keeping it.
    void SetLength(u32 n);
    // The buffer, grown to hold n characters.
    char16_t* AllocateString(u32 n);
    // Never null: "" for a string that has no buffer.
    const char16_t* GetString() const { return mBuffer ? mBuffer : u""; }
    u32 GetCapacity() const { return mCapacity; }

    // The text as 8-bit characters into out (outSize bytes, always terminated
    // when outSize > 0): 0x0001-0x7FFF as their low byte, a colour escape as
    // "\" name, the decimal low byte, "\"; other characters give nothing. The
    // size keeps a long or escape-heavy text from running past out.
    void ConvertFromSpecial(char* out, u32 outSize) const;

    char16_t* mBuffer = nullptr; // owned, terminated
    u32 mCapacity = 0;           // characters, the terminator not counted
};

// Up to and including the terminator; dst must hold the whole text.
void CopyString(char16_t* dst, const char16_t* src);
// At most count - 1 characters, always terminated (nothing for count 0).
void CopyString(char16_t* dst, const char16_t* src, int count);
u32 FEWideLength(const char16_t* text); // 0 for null
