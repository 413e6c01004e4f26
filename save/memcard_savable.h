// Saved records and their value chunks: each record registers by name with
// the profile (kind 0) or career (kind 1) save file and writes its values one
// after another as small big-endian chunks (bool, int, float, string, binary),
// read back in the same order, found by position only.
#pragma once
#include "platform/os_types.h"
#include "save/memcard_file.h" // the save files' record lists

#include <cstdint>
#include <vector>

namespace Uq::Memcard {

// The 12-byte head of a chunk as it lies in the save buffer: key, size (bytes
// after the head up to the end of the content) and kind (0 a value, 1 a
// record's container), big-endian; 16-byte boundaries count from a buffer
// that starts on one.
struct MemcardChunk {
    static constexpr unsigned kHeadSize = 12;
    u8 mHead[12];

    u32 GetKey() const;
    u32 GetSize() const;
    u8 GetKind() const { return mHead[8]; }
    // The payload length: the size less the padding up to the first 16-byte
    // boundary after the head (0 when the size does not reach it).
    u32 GetAlignedSize(unsigned alignment) const;
    // MemcardChunk::StringHash is bStringHash: the key of a record's chunk.
    static u32 StringHash(const char* name);
};
static_assert(sizeof(MemcardChunk) == 12);

class IMemcardSavable {
public:
    IMemcardSavable() = default;
    // Registers with the base's RegisterForSave (never an override).
    IMemcardSavable(const char* name, int fileType) { IMemcardSavable::RegisterForSave(name, fileType); }
    // Leaves the file it registered with, so no list keeps a record that is gone.
    virtual ~IMemcardSavable();
    IMemcardSavable(const IMemcardSavable&) = delete;
    IMemcardSavable& operator=(const IMemcardSavable&) = delete;

    // The name's hash becomes the record's chunk key; kind 0 joins the profile
    // file's list, 1 the career file's, any other none.
    virtual void RegisterForSave(const char* name, int fileType);
    virtual void SaveData(int fileType) = 0;
    virtual bool LoadData(int fileType) = 0; // false marks the load failed
    virtual void DefaultData(int fileType) = 0;

    // The container's calls: the record's chunk at chunk, never past end.
    // Saving returns where the next record's chunk starts (16-aligned); a
    // record head that does not fit fails the save and returns chunk. A
    // record chunk that reaches past end is not given to LoadData and marks
    // the load failed.
    char* SaveToBuffer(MemcardChunk* chunk, char* end, int fileType);
    void LoadFromBuffer(MemcardChunk* chunk, char* end, int fileType);

    u32 GetNameHash() const { return mNameHash; }
    void SetNameHash(const char* name);
    u32 GetChunkSize() const { return mChunkSize; }

    // Set by any failed read or record load; the container clears it before a load.
    static bool sAbortLoad;
    // Set by any write that would pass the end of the data block (nothing of
    // it is written) and by a record that cannot produce its data: the file
    // is then not saved. The container clears it before a save.
    static bool sSaveFailed;
    // The game version of the file's header being loaded.
    static int sGameVersion;
    // Whether a load stops at a failed read: only with save versioning, which
    // this game leaves off, so a load always reads on.
    static bool AbortLoad() { return false; }

protected:
    // Writers do nothing without a buffer; one that does not fit sets
    // sSaveFailed. Each leaves the cursor at the next chunk position.
    void WriteBoolToChunk(bool value, int key);
    void WriteIntToChunk(long value, int key);
    void WriteFloatToChunk(float value, int key);
    // Exactly length bytes of the caller's whole fixed-size field.
    void WriteStringToChunk(const char* text, int length, int key);
    // A block of data saved as one chunk (kind 0, its payload on the first
    // 16-byte boundary after the head).
    void WriteBinaryToChunk(const void* data, u32 length, int key);
    // As WriteBinaryToChunk, the payload left to the caller: where it goes,
    // or null (nothing written) when there is no buffer or it does not fit.
    u8* BeginBinaryChunk(u32 length, int key);

    // A failed read (no buffer, not a value chunk, the wrong size, past the
    // end) sets sAbortLoad, returns 0 / false / 0.0 and leaves the cursor
    // where it is; advance moves it to the next chunk after a good read.
    bool ReadBool(bool advance);
    long ReadInt(bool advance);
    float ReadFloat(bool advance);
    // Copies at most length characters, stopping after the terminator. With
    // advance: whether the cursor moved (false at the record's last chunk).
    bool ReadString(char* buffer, int length, bool advance);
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
    // A value chunk of payload bytes at the cursor (at offset 12, or on the
    // first 16-byte boundary after it); null when it does not fit.
    u8* BeginValue(u32 payload, bool aligned, int key);

    u32 mNameHash = 0;
    char* mCursor = nullptr;     // the chunk to write or read next; null without a buffer
    char* mEnd = nullptr;        // of the data block
    char* mChunkStart = nullptr; // this record's own chunk
    u32 mChunkSize = 0;
};

} // namespace Uq::Memcard
