// The base library's own string functions: the same behaviour on every
// platform, null strings tolerated where stated, case folding of a-z only.
#pragma once

// Folds 'a'..'z' to upper case by clearing bit 0x20; every other byte is unchanged.
constexpr char bFoldUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c & ~0x20) : c; }
// ASCII only, whatever the C library's locale says.
constexpr bool bIsDigit(char c) { return c >= '0' && c <= '9'; }

int bStrLen(const char* s);                          // 0 for null
char* bStrCpy(char* dst, const char* src);           // returns dst
// Copies at most n characters, stopping after the terminator; dst is not
// terminated when n is reached first.
char* bStrNCpy(char* dst, const char* src, int n);
// At most size - 1 characters, always terminated (size > 0); a null src gives "".
char* bSafeStrCpy(char* dst, const char* src, int size);
char* bStrCat(char* dst, const char* a, const char* b); // dst = a then b; dst may be a

// Characters compare as signed 8-bit values. Both null: 0; only a null: -1; only b null: 1.
int bStrCmp(const char* a, const char* b);
int bStrNCmp(const char* a, const char* b, int n);
int bStrICmp(const char* a, const char* b);
int bStrNICmp(const char* a, const char* b, int n);

const char* bStrChr(const char* s, int c);           // c = 0 finds the terminator; null for null s
char* bStrChr(char* s, int c);
const char* bStrStr(const char* s, const char* t);   // null when absent or t is empty
char* bStrStr(char* s, const char* t);
const char* bStrIStr(const char* s, const char* t);  // an empty t matches the start of a non-empty s
char* bStrIStr(char* s, const char* t);
void bToUpper(char* s);
void bToLower(char* s);

// "0x" (lower-case x) then hexadecimal digits; otherwise an optional sign and
// decimal digits. Stops at the first other character; wraps at 32 bits; no digits: 0.
int bStrToLong(const char* s);
// Sign, digits, fraction and an 'e' exponent, in 32-bit float arithmetic.
// *end (when end is not null) is set after the fraction, or after the 'e'.
float bStrToFloat(const char* s, const char** end);

// True when name matches pattern ignoring case: '?' one character, '*' any run.
bool bMatchNameWithWildcard(const char* pattern, const char* name);

// 16-bit strings.
int bStrLen(const unsigned short* s);
unsigned short* bStrCpy(unsigned short* dst, const unsigned short* src);
unsigned short* bStrNCpy(unsigned short* dst, const unsigned short* src, int n);
// Widens each 8-bit character as a signed value (0x80..0xFF become 0xFF80..0xFFFF).
unsigned short* bStrCpy(unsigned short* dst, const char* src);
