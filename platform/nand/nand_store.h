// Where the NAND stand-in keeps its files: the host's save directory or
// memory. The file-system rules (names, descriptors, space, results) sit
// above it in nand.cpp, the same for both.
#pragma once
#include "platform/os_types.h"

#include <string>
#include <vector>

// The calls a test store may fail.
enum class NandCall : int {
    kInit, kCreate, kGetStatus, kSetStatus, kOpen, kClose, kSafeOpen, kSafeClose, kSeek, kRead, kWrite,
    kGetLength, kDelete, kReadDir, kGetAvailableArea, kCheck, kCount
};

// The space the title and the console have, in blocks and file entries.
struct NandArea {
    u32 mTitleBlocks = 1024, mTitleInodes = 32;
    u32 mSystemBlocks = 8192, mSystemInodes = 1024; // free outside the title
};

class NandStore {
public:
    virtual ~NandStore() = default;
    virtual bool Ready() = 0;
    virtual void RemoveLeftovers() = 0;
    virtual void List(std::vector<std::string>& names) = 0; // console names only, any order
    virtual bool Length(const std::string& name, u32& length) = 0; // false: no such file
    virtual s32 OpenRead(const std::string& name) = 0;             // a handle, or -1
    virtual s32 BeginWrite(const std::string& name) = 0;           // an empty temporary file, or -1
    virtual s32 ReadAt(s32 handle, u32 offset, void* data, u32 size) = 0;
    virtual s32 WriteAt(s32 handle, u32 offset, const void* data, u32 size) = 0;
    virtual bool Commit(s32 handle) = 0; // the temporary file replaces its target
    virtual void Discard(s32 handle) = 0;
    virtual void CloseRead(s32 handle) = 0;
    virtual bool Remove(const std::string& name) = 0;
    virtual NandArea Area() { return NandArea(); }
    // A test store's planted result for the call (0: none): answered instead of doing it.
    virtual s32 Fault(NandCall) { return 0; }
    // A test store's cut for a write of size bytes: the bytes it lets through.
    virtual u32 WriteLimit(u32 size) { return size; }
    // NANDCheck's answer in place of the one computed, or -1.
    virtual s32 CheckAnswer() { return -1; }
};

// The store the NAND calls use: the host's by default. Tests install theirs
// (and null to go back); descriptors of the old store are dropped.
void NANDUseStore(NandStore* store);
NandStore* NANDHostStore();
// The rule for console names: 1 to 12 letters, digits, "_" and ".", and no "..".
bool NANDIsValidName(const char* name);
