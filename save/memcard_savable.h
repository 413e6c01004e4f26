// Saved records and their value chunks: each record registers by name with
// the profile (kind 0) or career (kind 1) save file and writes its values one
// after another as small big-endian chunks, read back in the same order. So
// far the record base and the int and float chunks; the save-file container
// that hands out the buffers comes later.
#pragma once
#include "platform/os_types.h"

#include <cstdint>
#include <vector>

namespace Uq::Memcard {

// The 12-byte head of a chunk as it lies in the save buffer: key, size (bytes
// after the head up to the end of the content) and kind (0 a value, 1 a
// record's container), big-endian; 16-byte boundaries count from a buffer
// that starts on one.
struct MemcardChunk {
    u8 mHead[12];

    u32 GetKey() const;
    u32 GetSize() const;
    u8 GetKind() const { return mHead[8]; }
    // The payload length: the size less the padding up to the first 16-byte
    // boundary after the head (0 when the size does not reach it).
    u32 GetAlignedSize(unsigned alignment) const;
};
static_assert(sizeof(MemcardChunk) == 12);

class IMemcardSavable {
public:
    IMemcardSavable() = default;
    // Registers with the base's RegisterForSave (never an override).
    IMemcardSavable(const char* name, int fileType) { IMemcardSavable::RegisterForSave(name, fileType); }
    virtual ~IMemcardSavable() = default;
    IMemcardSavable(const IMemcardSavable&) = delete;
    IMemcardSavable& operator=(const IMemcardSavable&) = delete;

    // The name's hash becomes the record's chunk key; kind 0 joins the profile
    // file's list, 1 the career file's, any other none.
    virtual void RegisterForSave(const char* name, int fileType);
    virtual void SaveData(int fileType) = 0;
    virtual bool LoadData(int fileType) = 0; // false marks the load failed
    virtual void DefaultData(int fileType) = 0;

    // The container's calls: the record's chunk at chunk, never past end.
    // Saving returns where the next record's chunk starts (16-aligned).
    char* SaveToBuffer(MemcardChunk* chunk, char* end, int fileType);
    void LoadFromBuffer(MemcardChunk* chunk, char* end, int fileType);

    u32 GetNameHash() const { return mNameHash; }
    void SetNameHash(const char* name);

    // Set by any failed read or record load; the container clears it before a load.
    static bool sAbortLoad;
    // Whether a load stops at a failed read: only with save versioning, which
    // this game leaves off, so a load always reads on.
    static bool AbortLoad() { return false; }

protected:
    // Writers do nothing without a buffer or when the chunk would end past it.
    void WriteIntToChunk(long value, int key);
    void WriteFloatToChunk(float value, int key);
    // A failed read (no buffer, not a value chunk, the wrong size, past the
    // end) sets sAbortLoad, returns 0 and leaves the cursor where it is.
    long ReadInt(bool advance);
    float ReadFloat(bool advance);
    // A block of data saved as one chunk (kind 0, its payload on the first
    // 16-byte boundary after the head); written only when it fits the buffer.
    void WriteBinaryToChunk(const void* data, u32 length, int key);
    // The payload of the cursor's chunk when it holds exactly length bytes
    // under key and lies inside the buffer; else null (sAbortLoad untouched:
    // the caller reports). Does not move the cursor.
    const u8* BinaryChunkPayload(u32 length, u32 key) const;
    // To the next chunk while the record has one; false at its last.
    bool GetNextChunk();
    bool IsMoreChunks() const;

private:
    std::uintptr_t NextChunk() const; // where the chunk after the cursor's starts
    const MemcardChunk* ValueChunkAt() const; // the cursor's chunk: a value chunk inside the buffer, or null

    u32 mNameHash = 0;
    char* mCursor = nullptr;     // the chunk to write or read next; null without a buffer
    char* mEnd = nullptr;        // of the data block
    char* mChunkStart = nullptr; // this record's own chunk
    u32 mChunkSize = 0;
};

// The records of each save file, in construction order (the order of their chunks).
class MemcardProfile {
public:
    static void AddSavable(IMemcardSavable* savable);
    static const std::vector<IMemcardSavable*>& GetSavables();
};
class MemcardCareer {
public:
    static void AddSavable(IMemcardSavable* savable);
    static const std::vector<IMemcardSavable*>& GetSavables();
};

} // namespace Uq::Memcard
