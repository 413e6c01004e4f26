// The base library's formatter and the release-print channel.
// Beyond the usual conversions: %b (base 2), %z (16.16 fixed point), %v2/%v3/%v4
// (float vectors by pointer), the '$' flag (locale grouping and decimal point)
// and the 'I64' size. %n is not supported by any entry point: format text may
// come from data files, and %n would let it write memory.
#pragma once
#include <cstdarg>

// State of one formatting run.
struct bOutputInfo {
    char* mDest;        // advanced as characters are stored; may be null
    int mCapacity;      // characters including the terminator
    unsigned char mTerminal; // set: characters go to bBufferedPutChar instead
    unsigned char mTerminalChannel;
};

// Runs the formatter; returns the number of characters stored (or, in terminal mode, put).
int _bOutput(bOutputInfo* info, const char* fmt, va_list args);

// Unbounded: the destination must be large enough. Return the characters stored.
int bSPrintf(char* dst, const char* fmt, ...);
int bVSPrintf(char* dst, const char* fmt, va_list args);
// Store at most size - 1 characters and a terminator; return the characters
// stored (not the full length). A size of 0 or less stores nothing and returns size.
int bSNPrintf(char* dst, int size, const char* fmt, ...);
int bVSNPrintf(char* dst, int size, const char* fmt, va_list args);

extern float bVSPrintfTime; // milliseconds spent in bVSPrintf
extern int bVSPrintfCount;  // calls of bVSPrintf

// Locale of the formatter, used by the '$' flag. Group size 0 turns grouping off.
struct bPrintfLocale {
    char mDecimalPoint;
    char mGroupSeparator;
    char mGroupSize;
};
extern bPrintfLocale g_locale;
void bPrintfSetLocaleInfo(char point, char separator, char groupSize);

// Release print: silent unless EnableReleasePrintf is set (nothing sets it).
extern bool EnableReleasePrintf;
int bReleasePrintf(const char* fmt, ...);
int bVPrintf(const char* fmt, va_list args); // prints unconditionally (through OSReport)
typedef bool (*bUserPutStringFunction)(char channel, const char* text);
void bSetUserPutStringFunction(bUserPutStringFunction fn);
void bReleasePutString(char channel, const char* text);
// Calls the hook unless none is installed or it is already running (then false).
bool HandleUserPutString(char channel, const char* text);

// 128-character put-char buffer, passed on at 127 characters or on a flush.
extern char bBufferedTerminalChannel;
void bBufferedPutChar(char c);
void bFlushBufferedPutChar();
