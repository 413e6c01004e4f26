// The NAND stand-in for tests: files in memory, deterministic, and any call
// made to fail. A planted result answers the next call of its kind; a write
// can be cut short; the space can be set; NANDCheck can answer given bits;
// and a writer can be stopped after its first sectors, as if its process
// ended there (every later call fails until Restart, which keeps only what
// was committed).
#pragma once
#include "platform/nand/nand_store.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

class NandMemory : public NandStore {
public:
    std::map<std::string, std::vector<u8>> mFiles; // committed content
    NandArea mArea;
    s32 mCheckAnswer = -1;
    // Bytes the next write lets through (-1: all).
    s64 mNextWriteLimit = -1;
    // Sector-sized writes after which the writer stops (0: never).
    u32 mStopAfterSectors = 0;
    bool mStopped = false;
    u32 mSectorsWritten = 0;
    u32 mCommits = 0;

    void Plant(NandCall call, s32 result) { mFaults[int(call)].push_back(result); }
    // A new start after a stop: unfinished writes are gone.
    void Restart();
    size_t OpenTemporaries() const;

    bool Ready() override { return true; }
    void RemoveLeftovers() override { mTemps.clear(); }
    void List(std::vector<std::string>& names) override;
    bool Length(const std::string& name, u32& length) override;
    s32 OpenRead(const std::string& name) override;
    s32 BeginWrite(const std::string& name) override;
    s32 ReadAt(s32 handle, u32 offset, void* data, u32 size) override;
    s32 WriteAt(s32 handle, u32 offset, const void* data, u32 size) override;
    bool Commit(s32 handle) override;
    void Discard(s32 handle) override { mTemps.erase(handle); }
    void CloseRead(s32 handle) override { mReads.erase(handle); }
    bool Remove(const std::string& name) override { return mFiles.erase(name) > 0; }
    NandArea Area() override { return mArea; }
    s32 Fault(NandCall call) override;
    u32 WriteLimit(u32 size) override;
    s32 CheckAnswer() override { return mCheckAnswer; }

private:
    struct Temp {
        std::string mName;
        std::vector<u8> mData;
    };
    std::deque<s32> mFaults[int(NandCall::kCount)];
    std::map<s32, Temp> mTemps;
    std::map<s32, std::string> mReads;
    s32 mNext = 1;
};
