// DataFault: where data read from a file or a block is wrong (a byte offset
// from the start its reader names) and what is wrong. The one fault record of
// the loaders and checkers; callers add the file's name when they report it.
#pragma once
#include "platform/os_types.h"

#include <cstdarg>

struct DataFault {
    static constexpr unsigned kTextSize = 128;

    u64 mOffset = 0;
    char mText[kTextSize] = {}; // empty while there is no fault; longer texts are cut

    bool Failed() const { return mText[0] != '\0'; }
    // Records a fault in place of any earlier one. False, so a check can return it.
    bool Set(u64 offset, const char* format, ...) __attribute__((format(printf, 3, 4)));
    bool SetV(u64 offset, const char* format, va_list args);
    // Records a fault unless one is recorded already: the first found is the one reported.
    bool SetFirst(u64 offset, const char* format, ...) __attribute__((format(printf, 3, 4)));
};

// For checkers whose fault record is optional (null: none): Set on it. False.
bool SetDataFault(DataFault* fault, u64 offset, const char* format, ...) __attribute__((format(printf, 3, 4)));
