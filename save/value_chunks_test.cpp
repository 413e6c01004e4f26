// The value chunks: where each kind lies and how much room it takes, the
// readers' checks (a wrong kind of value fails and leaves the cursor), the
// record's last chunk, and chunks that would reach past the data block.
#include "save/memcard/card_words.h"
#include "save/memcard_savable.h"
#include "save/test_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using Uq::Memcard::IMemcardSavable;
using Uq::Memcard::MemcardChunk;
using Uq::Memcard::TestRecord;

namespace {

using CardWords::Get32;

// A record whose saving and loading a test writes; the chunk calls made public.
struct Scripted : IMemcardSavable {
    Scripted() { SetNameHash("Scripted"); }
    std::function<void(Scripted&)> mSave, mLoad;
    void SaveData(int) override {
        if (mSave) mSave(*this);
    }
    bool LoadData(int) override {
        if (mLoad) mLoad(*this);
        return true;
    }
    void DefaultData(int) override {}
    using IMemcardSavable::GetNextChunk;
    using IMemcardSavable::ReadBool;
    using IMemcardSavable::ReadFloat;
    using IMemcardSavable::ReadInt;
    using IMemcardSavable::ReadString;
    using IMemcardSavable::WriteBinaryToChunk;
    using IMemcardSavable::WriteBoolToChunk;
    using IMemcardSavable::WriteFloatToChunk;
    using IMemcardSavable::WriteIntToChunk;
    using IMemcardSavable::WriteStringToChunk;
};

struct Buffer {
    alignas(16) char mBytes[512];
    Buffer() { std::memset(mBytes, 0xEE, sizeof mBytes); }
    MemcardChunk* At(unsigned offset) { return reinterpret_cast<MemcardChunk*>(mBytes + offset); }
    const u8* U(unsigned offset) const { return reinterpret_cast<const u8*>(mBytes) + offset; }
};

TEST(ValueChunks, EachKindLiesWhereItsTableSaysAndTakesItsRoom) {
    Buffer b;
    Scripted r;
    char name[32] = "Kerb";
    r.mSave = [&](Scripted& s) {
        s.WriteIntToChunk(-2, 0x11);             // record head at 0, values from 16
        s.WriteStringToChunk(name, 32, 0);      // 32
        s.WriteBoolToChunk(true, 0);            // 80
        s.WriteFloatToChunk(2.5f, 0);           // 96
    };
    char* end = r.SaveToBuffer(b.At(0), b.mBytes + sizeof b.mBytes, 0);
    // The int: key, size 4, kind 0, the value at 12; 16 bytes in all.
    EXPECT_EQ(Get32(b.U(16)), 0x11u);
    EXPECT_EQ(Get32(b.U(20)), 4u);
    EXPECT_EQ(b.U(24)[0], 0);
    EXPECT_EQ(Get32(b.U(28)), 0xFFFFFFFEu);
    // The 32-byte string: size 36 (4 padding + 32), payload at 48, the next chunk 48 on.
    EXPECT_EQ(Get32(b.U(36)), 36u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.U(48))), "Kerb");
    EXPECT_EQ(Get32(b.U(84)), 1u) << "the bool 48 bytes after the string";
    EXPECT_EQ(b.U(92)[0], 1);
    EXPECT_EQ(Get32(b.U(100)), 8u) << "float: 4 padding + 4";
    EXPECT_EQ(end - b.mBytes, 128) << "the float takes 32 bytes";
    EXPECT_EQ(Get32(b.U(4)), 128u - 12u);
    EXPECT_EQ(b.U(8)[0], 1) << "the record's own chunk is a container";

    // An empty record still gets its container chunk: the head and its padding.
    Buffer e;
    Scripted empty;
    EXPECT_EQ(empty.SaveToBuffer(e.At(0), e.mBytes + sizeof e.mBytes, 0) - e.mBytes, 16);
    EXPECT_EQ(Get32(e.U(0)), MemcardChunk::StringHash("Scripted"));
    EXPECT_EQ(Get32(e.U(4)), 4u);
}

TEST(ValueChunks, AReadOfTheWrongKindFailsAndLeavesTheCursor) {
    Buffer b;
    Scripted r;
    r.mSave = [](Scripted& s) {
        s.WriteFloatToChunk(1.5f, 0);
        s.WriteIntToChunk(42, 0);
        char field[8] = "last";
        s.WriteStringToChunk(field, 8, 0);
    };
    r.SaveToBuffer(b.At(0), b.mBytes + sizeof b.mBytes, 0);
    struct Step {
        const char* what;
        std::function<std::string(Scripted&)> read;
        std::string value;
        bool aborted;
    } steps[] = {
        {"int at the float", [](Scripted& s) { return std::to_string(s.ReadInt(true)); }, "0", true},
        {"the float still there", [](Scripted& s) { return std::to_string(s.ReadFloat(true)); }, "1.500000", false},
        {"float at the int", [](Scripted& s) { return std::to_string(s.ReadFloat(true)); }, "0.000000", true},
        {"bool at the int", [](Scripted& s) { return std::to_string(s.ReadBool(true)); }, "0", true},
        {"the int still there", [](Scripted& s) { return std::to_string(s.ReadInt(true)); }, "42", false},
        {"string of another length", [](Scripted& s) { char t[16]; return std::to_string(s.ReadString(t, 16, true)); }, "0", true},
        // Read, but the record's last chunk: the cursor stays and the answer is false.
        {"the last string",
         [](Scripted& s) {
             char t[8];
             const bool moved = s.ReadString(t, 8, true);
             return std::string(t) + (moved ? "+" : "-");
         },
         "last-", false},
        {"read again without advancing", [](Scripted& s) { char t[8]; return std::to_string(s.ReadString(t, 8, false)); }, "1", false},
    };
    r.mLoad = [&](Scripted& s) {
        for (const Step& step : steps) {
            IMemcardSavable::sAbortLoad = false;
            EXPECT_EQ(step.read(s), step.value) << step.what;
            EXPECT_EQ(IMemcardSavable::sAbortLoad, step.aborted) << step.what;
        }
    };
    r.LoadFromBuffer(b.At(0), b.mBytes + sizeof b.mBytes, 0);
    IMemcardSavable::sAbortLoad = false;
}

TEST(ValueChunks, NothingIsReadOrWrittenPastTheBlock) {
    // A writer that does not fit writes nothing and fails the save.
    Buffer b;
    Scripted big;
    u8 payload[100] = {};
    big.mSave = [&](Scripted& s) {
        s.WriteIntToChunk(1, 0);
        s.WriteBinaryToChunk(payload, sizeof payload, 0);
    };
    IMemcardSavable::sSaveFailed = false;
    char* end = big.SaveToBuffer(b.At(0), b.mBytes + 96, 0);
    EXPECT_TRUE(IMemcardSavable::sSaveFailed);
    EXPECT_EQ(end - b.mBytes, 32) << "the int fitted, the block did not";
    EXPECT_EQ(b.U(32)[0], 0xEE) << "nothing of the block was written";
    IMemcardSavable::sSaveFailed = false;

    // Loads: the record's size or a value's size reaching past the end.
    TestRecord source("T", 2);
    source.mValues.mCount = 9;
    std::strcpy(source.mValues.mName, "name");
    struct Case {
        const char* what;
        unsigned offset; // the size word changed
        u32 size;
        bool loaded;
    } cases[] = {
        {"as written", 0, 0, true},
        {"record past the end", 4, 0x7FFFFFF0u, false},
        {"int past the end", 32 + 4, 0xFFFFFFFFu, false},
        {"string past the end", 80 + 4, 400, false},
    };
    for (const Case& c : cases) {
        Buffer in;
        char* stop = source.SaveToBuffer(in.At(0), in.mBytes + sizeof in.mBytes, 0);
        if (c.offset) {
            u8* p = reinterpret_cast<u8*>(in.mBytes) + c.offset;
            p[0] = u8(c.size >> 24), p[1] = u8(c.size >> 16), p[2] = u8(c.size >> 8), p[3] = u8(c.size);
        }
        TestRecord loaded("T", 2);
        IMemcardSavable::sAbortLoad = false;
        // The block ends right after the record: an over-read is past the end.
        loaded.LoadFromBuffer(in.At(0), stop, 0);
        EXPECT_EQ(IMemcardSavable::sAbortLoad, !c.loaded) << c.what;
        EXPECT_EQ(loaded.mValues.mCount, c.loaded ? 9 : 0) << c.what;
        EXPECT_EQ(loaded.mLoads, c.offset == 4 ? 0 : 1) << c.what << ": a record past the end is not given to LoadData";
    }
    IMemcardSavable::sAbortLoad = false;

    // A string field without its terminator is cut at its last byte.
    Buffer s;
    Scripted full;
    char field[8];
    std::memset(field, 'x', sizeof field);
    full.mSave = [&](Scripted& r) { r.WriteStringToChunk(field, 8, 0); };
    std::string read;
    full.mLoad = [&](Scripted& r) {
        char t[8];
        r.ReadString(t, 8, false);
        read.assign(t, strnlen(t, 8));
    };
    full.SaveToBuffer(s.At(0), s.mBytes + sizeof s.mBytes, 0);
    full.LoadFromBuffer(s.At(0), s.mBytes + sizeof s.mBytes, 0);
    EXPECT_EQ(read, "xxxxxxx");
}

// A name read over a longer one (a new profile's default, then the saved
// name loaded) keeps nothing of the old past its end, so saving it again
// writes the bytes it was loaded from.
TEST(ValueChunks, AStringReadLeavesNothingOfTheBufferPastItsEnd) {
    Buffer b;
    Scripted r;
    char saved[8] = "AB";
    r.mSave = [&](Scripted& w) { w.WriteStringToChunk(saved, 8, 0); };
    char name[8] = "PLAYER";
    r.mLoad = [&](Scripted& w) { w.ReadString(name, 8, false); };
    r.SaveToBuffer(b.At(0), b.mBytes + sizeof b.mBytes, 0);
    r.LoadFromBuffer(b.At(0), b.mBytes + sizeof b.mBytes, 0);
    EXPECT_EQ(std::memcmp(name, saved, sizeof name), 0) << std::string(name, sizeof name);
}

} // namespace
