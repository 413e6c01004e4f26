/*
 * Committed files and unfinished writes live in separate maps, so WriteAt never touches a
 * committed file. BeginWrite hands out an empty temporary, WriteAt grows it, and Commit moves it
 * over its target or Discard drops it. Read and write handles come from one counter that Restart
 * leaves running, so a handle from before a stop matches nothing opened later.
 */
#include "platform/nand/nand_memory.h"

#include "platform/nand/nand.h"

#include <algorithm>
#include <cstring>

void NandMemory::Restart() {
    mStopped = false;
    mStopAfterSectors = 0;
    mSectorsWritten = 0;
    mTemps.clear();
    mReads.clear();
    NANDUseStore(this);
}

size_t NandMemory::OpenTemporaries() const { return mTemps.size(); }

void NandMemory::List(std::vector<std::string>& names) {
    names.clear();
    for (const auto& f : mFiles) names.push_back(f.first);
}

bool NandMemory::Length(const std::string& name, u32& length) {
    auto it = mFiles.find(name);
    if (it == mFiles.end()) return false;
    length = u32(it->second.size());
    return true;
}

s32 NandMemory::OpenRead(const std::string& name) {
    if (mFiles.count(name) == 0) return -1;
    // The handle holds the name, not the bytes, so a read after a commit sees the new content.
    mReads[mNext] = name;
    return mNext++;
}

s32 NandMemory::BeginWrite(const std::string& name) {
    mTemps[mNext] = Temp{name, {}};
    return mNext++;
}

s32 NandMemory::ReadAt(s32 handle, u32 offset, void* data, u32 size) {
    const std::vector<u8>* bytes = nullptr;
    if (auto r = mReads.find(handle); r != mReads.end()) {
        auto f = mFiles.find(r->second);
        if (f != mFiles.end()) bytes = &f->second;
    } else if (auto t = mTemps.find(handle); t != mTemps.end()) {
        bytes = &t->second.mData;
    }
    if (bytes == nullptr) return -1;
    // Returning here also keeps the subtraction below from wrapping; 20 bytes asked at offset 90
    // of 100 give 10.
    if (offset >= bytes->size()) return 0;
    const u32 n = std::min<u32>(size, u32(bytes->size()) - offset);
    std::memcpy(data, bytes->data() + offset, n);
    return s32(n);
}

s32 NandMemory::WriteAt(s32 handle, u32 offset, const void* data, u32 size) {
    auto t = mTemps.find(handle);
    if (t == mTemps.end()) return -1;
    std::vector<u8>& bytes = t->second.mData;
    if (bytes.size() < size_t(offset) + size) bytes.resize(size_t(offset) + size);
    std::memcpy(bytes.data() + offset, data, size);
    // The block that reaches the limit is still stored and reported as written; the calls after it
    // fail in Fault.
    if (size == kNandBlockSize && ++mSectorsWritten == mStopAfterSectors) mStopped = true;
    return s32(size);
}

bool NandMemory::Commit(s32 handle) {
    auto t = mTemps.find(handle);
    if (t == mTemps.end()) return false;
    mFiles[t->second.mName] = std::move(t->second.mData);
    mTemps.erase(t);
    ++mCommits;
    return true;
}

s32 NandMemory::Fault(NandCall call) {
    if (mStopped) return kNandFatal;
    std::deque<s32>& q = mFaults[int(call)];
    if (q.empty()) return 0;
    const s32 r = q.front();
    q.pop_front();
    return r;
}

u32 NandMemory::WriteLimit(u32 size) {
    // One write uses the limit up: with 100 set, a 16384-byte write gets 100 and the next its full
    // size.
    if (mNextWriteLimit < 0) return size;
    const u32 n = mNextWriteLimit < s64(size) ? u32(mNextWriteLimit) : size;
    mNextWriteLimit = -1;
    return n;
}
