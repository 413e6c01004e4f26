// The assertion hook and the records of run-once static-initialiser code.
// Start-up installs a hook that does nothing, so assertions have no effect.
#pragma once

typedef void (*UFoundationAssertFunction)(const char* fmt, ...);
extern UFoundationAssertFunction UFoundation_AssertMessage; // null: assertions are dropped

// Formats the message (at most 1,023 characters) and passes it to the hook.
void AssertMessage(const char* fmt, ...);

// One module's static-initialiser code range, pushed onto gGlobalConstructors.
struct InstructionRange {
    void* mStart;
    void* mEnd;
    InstructionRange* mNext;
};
extern InstructionRange* gGlobalConstructors;
void bAddInstructionRange(InstructionRange* range, void* start, void* end);

// On the console the ranges' memory goes to the small-block allocator. Host code
// pages are not heap memory, so here the list is only emptied.
void ReclaimCodeSpaceForFastMem(InstructionRange*& list, int pieceSize);
