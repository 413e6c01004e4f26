// Saved records of every value kind for the chunk and container tests and
// the fuzz target: a bool, an int, a float, a fixed string field and a binary
// block, written in that order and read back whole or not at all.
#pragma once
#include "save/memcard_savable.h"

#include <cstdio>
#include <cstring>

namespace Uq::Memcard {

struct TestValues {
    bool mFlag = false;
    int mCount = 0;
    float mSpeed = 0.0f;
    char mName[32] = {};
    u8 mBlock[40] = {};
};

class TestRecord : public IMemcardSavable {
public:
    static constexpr u32 kBlockKey = 0xB10C0001u;
    // fileType 0 or 1 registers with that file; any other only names the record.
    TestRecord(const char* name, int fileType) : IMemcardSavable(name, fileType) {}

    void SaveData(int) override {
        WriteBoolToChunk(mValues.mFlag, 0);
        WriteIntToChunk(mValues.mCount, 0);
        WriteFloatToChunk(mValues.mSpeed, 0);
        WriteStringToChunk(mValues.mName, int(sizeof mValues.mName), 0);
        WriteBinaryToChunk(mValues.mBlock, sizeof mValues.mBlock, int(kBlockKey));
    }
    bool LoadData(int) override {
        ++mLoads;
        const bool before = sAbortLoad;
        sAbortLoad = false;
        TestValues v;
        v.mFlag = ReadBool(true);
        v.mCount = int(ReadInt(true));
        v.mSpeed = ReadFloat(true);
        ReadString(v.mName, int(sizeof v.mName), true);
        const u8* block = sAbortLoad ? nullptr : BinaryChunkPayload(sizeof v.mBlock, kBlockKey);
        const bool ok = !sAbortLoad && block != nullptr;
        sAbortLoad = before;
        if (!ok) return false;
        std::memcpy(v.mBlock, block, sizeof v.mBlock);
        mValues = v;
        return true;
    }
    void DefaultData(int) override {
        mValues = TestValues();
        ++mDefaults;
    }

    TestValues mValues;
    int mLoads = 0, mDefaults = 0;
};

// Values of every kind that differ by seed.
inline void FillTestRecord(TestRecord& r, int seed) {
    r.mValues.mFlag = seed & 1;
    r.mValues.mCount = seed * 1000 + 7;
    r.mValues.mSpeed = float(seed) * 1.5f;
    std::snprintf(r.mValues.mName, sizeof r.mValues.mName, "record %d", seed);
    for (unsigned i = 0; i < sizeof r.mValues.mBlock; ++i) r.mValues.mBlock[i] = u8(seed + i);
}

} // namespace Uq::Memcard
