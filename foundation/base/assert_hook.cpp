// The assertion hook and the code-range records.
#include "foundation/base/assert_hook.h"

#include "foundation/base/bprintf.h"

#include <cstdarg>

// Cuts assertion text to a local buffer before an optional hook sees it, and keeps code ranges as
// a linked list, newest first, whose nodes belong to the caller.
UFoundationAssertFunction UFoundation_AssertMessage = nullptr;
InstructionRange* gGlobalConstructors = nullptr;

void AssertMessage(const char* fmt, ...) {
    char text[1024];
    va_list args;
    va_start(args, fmt);
    bVSNPrintf(text, sizeof(text), fmt, args);
    va_end(args);
    // Passed through "%s" so that a percent sign in the finished text is not formatted again.
    if (UFoundation_AssertMessage) UFoundation_AssertMessage("%s", text);
}

void bAddInstructionRange(InstructionRange* range, void* start, void* end) {
    range->mStart = start;
    range->mEnd = end;
    range->mNext = gGlobalConstructors;
    gGlobalConstructors = range;
}

void ReclaimCodeSpaceForFastMem(InstructionRange*& list, int) { list = nullptr; }
