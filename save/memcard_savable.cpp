// Saved records: registration with the two save files, the record's own
// chunk, and the value chunks inside it. Every chunk is checked against the
// end of the data block before it is written or read.
#include "save/memcard_savable.h"

#include "foundation/base/bstring.h"
#include "foundation/base/name_hash.h"
#include "save/memcard/card_words.h"

#include <cstdint>
#include <cstring>

namespace Uq::Memcard {

bool IMemcardSavable::sAbortLoad = false;
bool IMemcardSavable::sSaveFailed = false;
int IMemcardSavable::sGameVersion = 0;

namespace {

constexpr unsigned kHead = MemcardChunk::kHeadSize;

std::uintptr_t Addr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }
char* Align16(char* p) { return p + ((16 - Addr(p) % 16) % 16); }

using CardWords::Put32;
using CardWords::Get32;

// bytes from p lie before end.
bool Fits(const char* p, std::uintptr_t bytes, const char* end) { return Addr(p) <= Addr(end) && bytes <= Addr(end) - Addr(p); }

void WriteHead(char* at, u32 key, u32 size, u8 kind) {
    u8* h = reinterpret_cast<u8*>(at);
    Put32(h, key);
    Put32(h + 4, size);
    h[8] = kind;
}

} // namespace

u32 MemcardChunk::GetKey() const { return Get32(mHead); }
u32 MemcardChunk::GetSize() const { return Get32(mHead + 4); }
u32 MemcardChunk::GetAlignedSize(unsigned alignment) const {
    const std::uintptr_t after = Addr(this) + kHead;
    const u32 pad = alignment ? u32((alignment - after % alignment) % alignment) : 0;
    return GetSize() >= pad ? GetSize() - pad : 0;
}
u32 MemcardChunk::StringHash(const char* name) { return bStringHash(name); }

IMemcardSavable::~IMemcardSavable() {
    MemcardCareer::RemoveSavable(this);
    MemcardProfile::RemoveSavable(this);
}

void IMemcardSavable::SetNameHash(const char* name) { mNameHash = MemcardChunk::StringHash(name); }

void IMemcardSavable::RegisterForSave(const char* name, int fileType) {
    SetNameHash(name);
    if (fileType == 1) MemcardCareer::AddSavable(this);
    else if (fileType == 0) MemcardProfile::AddSavable(this);
}

char* IMemcardSavable::SaveToBuffer(MemcardChunk* chunk, char* end, int fileType) {
    char* at = reinterpret_cast<char*>(chunk);
    mEnd = end;
    mChunkStart = at;
    mChunkSize = 0;
    // The head and the padding to the first value.
    if (!Fits(at, std::uintptr_t(Align16(at + kHead) - at), end)) {
        mCursor = nullptr;
        sSaveFailed = true;
        return at;
    }
    WriteHead(at, mNameHash, 0, 1);
    mCursor = Align16(at + kHead);
    SaveData(fileType);
    mChunkSize = u32(mCursor - at - kHead);
    Put32(reinterpret_cast<u8*>(at) + 4, mChunkSize);
    return mCursor;
}

void IMemcardSavable::LoadFromBuffer(MemcardChunk* chunk, char* end, int fileType) {
    char* at = reinterpret_cast<char*>(chunk);
    mEnd = end;
    mChunkStart = at;
    mChunkSize = 0;
    mCursor = nullptr;
    if (!Fits(at, kHead, end) || !Fits(at, kHead + std::uintptr_t(chunk->GetSize()), end)) {
        sAbortLoad = true;
        return;
    }
    mChunkSize = chunk->GetSize();
    mCursor = Align16(at + kHead);
    if (!LoadData(fileType)) sAbortLoad = true;
}

u8* IMemcardSavable::BeginValue(u32 payload, bool aligned, int key) {
    if (mCursor == nullptr) return nullptr;
    char* at = aligned ? Align16(mCursor + kHead) : mCursor + kHead;
    if (!Fits(mCursor, std::uintptr_t(at - mCursor) + payload, mEnd)) {
        sSaveFailed = true;
        return nullptr;
    }
    WriteHead(mCursor, u32(key), u32(at + payload - (mCursor + kHead)), 0);
    mCursor = Align16(at + payload);
    return reinterpret_cast<u8*>(at);
}

void IMemcardSavable::WriteBoolToChunk(bool value, int key) {
    if (u8* p = BeginValue(1, false, key)) p[0] = value ? 1 : 0;
}

void IMemcardSavable::WriteIntToChunk(long value, int key) {
    if (u8* p = BeginValue(4, false, key)) Put32(p, u32(value));
}

void IMemcardSavable::WriteFloatToChunk(float value, int key) {
    u32 bits;
    std::memcpy(&bits, &value, 4);
    if (u8* p = BeginValue(4, true, key)) Put32(p, bits);
}

void IMemcardSavable::WriteStringToChunk(const char* text, int length, int key) {
    if (length < 0) length = 0;
    if (u8* p = BeginValue(u32(length), true, key)) std::memcpy(p, text, size_t(length));
}

void IMemcardSavable::WriteBinaryToChunk(const void* data, u32 length, int key) {
    if (u8* p = BeginBinaryChunk(length, key)) std::memcpy(p, data, length);
}

u8* IMemcardSavable::BeginBinaryChunk(u32 length, int key) { return BeginValue(length, true, key); }

const u8* IMemcardSavable::BinaryChunkPayload(u32 length, u32 key) const {
    if (mCursor == nullptr || !Fits(mCursor, kHead, mEnd)) return nullptr;
    const MemcardChunk* c = reinterpret_cast<const MemcardChunk*>(mCursor);
    if (c->GetAlignedSize(16) != length || c->GetKey() != key) return nullptr;
    if (!Fits(mCursor, kHead + std::uintptr_t(c->GetSize()), mEnd)) return nullptr;
    return reinterpret_cast<const u8*>(Align16(mCursor + kHead));
}

const MemcardChunk* IMemcardSavable::ValueChunkAt() const {
    if (mCursor == nullptr || !Fits(mCursor, kHead, mEnd)) return nullptr;
    const MemcardChunk* c = reinterpret_cast<const MemcardChunk*>(mCursor);
    if (c->GetKind() != 0 || !Fits(mCursor, kHead + std::uintptr_t(c->GetSize()), mEnd)) return nullptr;
    return c;
}

bool IMemcardSavable::ReadBool(bool advance) {
    const MemcardChunk* c = ValueChunkAt();
    if (c == nullptr || AbortLoad() || c->GetSize() != 1) {
        sAbortLoad = true;
        return false;
    }
    const bool value = reinterpret_cast<const u8*>(c)[kHead] != 0;
    if (advance) GetNextChunk();
    return value;
}

long IMemcardSavable::ReadInt(bool advance) {
    const MemcardChunk* c = ValueChunkAt();
    if (c == nullptr || AbortLoad() || c->GetSize() != 4) {
        sAbortLoad = true;
        return 0;
    }
    const long value = long(s32(Get32(reinterpret_cast<const u8*>(c) + kHead)));
    if (advance) GetNextChunk();
    return value;
}

float IMemcardSavable::ReadFloat(bool advance) {
    const MemcardChunk* c = ValueChunkAt();
    if (c == nullptr || AbortLoad() || c->GetAlignedSize(16) != 4) {
        sAbortLoad = true;
        return 0.0f;
    }
    const u32 bits = Get32(reinterpret_cast<const u8*>(Align16(mCursor + kHead)));
    float value;
    std::memcpy(&value, &bits, 4);
    if (advance) GetNextChunk();
    return value;
}

bool IMemcardSavable::ReadString(char* buffer, int length, bool advance) {
    const MemcardChunk* c = ValueChunkAt();
    if (c == nullptr || AbortLoad() || length < 0 || c->GetAlignedSize(16) != u32(length)) {
        sAbortLoad = true;
        return false;
    }
    // The chunk lies inside the block (checked above), so its payload of
    // length bytes does too; the copy stops after a terminator. A field
    // without one (the game always writes it) is cut at its last byte, so
    // that the caller's buffer always ends. The buffer is cleared first: the
    // copy stops at the terminator, and what the buffer held past it (a
    // longer default name) would otherwise be saved again as if read.
    const char* text = Align16(mCursor + kHead);
    if (length > 0) std::memset(buffer, 0, size_t(length));
    bStrNCpy(buffer, text, length);
    if (length > 0 && std::memchr(text, 0, size_t(length)) == nullptr) buffer[length - 1] = '\0';
    return advance ? GetNextChunk() : true;
}

std::uintptr_t IMemcardSavable::NextChunk() const {
    const std::uintptr_t next = Addr(mCursor) + kHead + reinterpret_cast<const MemcardChunk*>(mCursor)->GetSize();
    return (next + 15) & ~std::uintptr_t(15);
}

// The next chunk lies inside the record's own (counted, as the files have it,
// from the record's head) and inside the buffer.
bool IMemcardSavable::IsMoreChunks() const {
    if (mCursor == nullptr || !Fits(mCursor, kHead, mEnd)) return false;
    const std::uintptr_t next = NextChunk();
    return next <= Addr(mChunkStart) + mChunkSize && next <= Addr(mEnd);
}

bool IMemcardSavable::GetNextChunk() {
    if (!IsMoreChunks()) return false;
    mCursor = mCursor + (NextChunk() - Addr(mCursor));
    return true;
}

} // namespace Uq::Memcard
