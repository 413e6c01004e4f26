// The data fault record.
#include "foundation/base/data_fault.h"

#include <cstdio>

// The variadic setters each open a va_list and hand it to SetV, which cuts the text to 127
// characters and keeps it non-empty, because Failed() looks only at the first character.
bool DataFault::SetV(u64 offset, const char* format, va_list args) {
    mOffset = offset;
    std::vsnprintf(mText, sizeof mText, format, args);
    if (mText[0] == '\0') std::snprintf(mText, sizeof mText, "fault"); // an empty text would read as none
    return false;
}

bool DataFault::Set(u64 offset, const char* format, ...) {
    va_list args;
    va_start(args, format);
    SetV(offset, format, args);
    va_end(args);
    return false;
}

bool DataFault::SetFirst(u64 offset, const char* format, ...) {
    // The earlier fault keeps both its offset and its text; Set has no such test and overwrites.
    if (Failed()) return false;
    va_list args;
    va_start(args, format);
    SetV(offset, format, args);
    va_end(args);
    return false;
}

bool SetDataFault(DataFault* fault, u64 offset, const char* format, ...) {
    if (fault == nullptr) return false;
    va_list args;
    va_start(args, format);
    fault->SetV(offset, format, args);
    va_end(args);
    return false;
}
