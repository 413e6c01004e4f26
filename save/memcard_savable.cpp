// Saved records: registration with the two save files, the record's own
// chunk, and the int and float value chunks inside it. Every chunk is checked
// against the end of the buffer before it is written or read.
#include "save/memcard_savable.h"

#include "foundation/base/name_hash.h"

#include <cstdint>
#include <cstring>

namespace Uq::Memcard {

bool IMemcardSavable::sAbortLoad = false;

namespace {

constexpr unsigned kHead = 12;

std::uintptr_t Addr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }
char* Align16(char* p) { return p + ((16 - Addr(p) % 16) % 16); }

void Put32(u8* p, u32 v) { p[0] = u8(v >> 24), p[1] = u8(v >> 16), p[2] = u8(v >> 8), p[3] = u8(v); }
u32 Get32(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | u32(p[3]); }

// bytes from p lie before end.
bool Fits(const char* p, std::uintptr_t bytes, const char* end) { return Addr(p) <= Addr(end) && bytes <= Addr(end) - Addr(p); }

void WriteHead(char* at, u32 key, u32 size, u8 kind) {
    u8* h = reinterpret_cast<u8*>(at);
    Put32(h, key);
    Put32(h + 4, size);
    h[8] = kind;
}

std::vector<IMemcardSavable*>& ProfileList() {
    static std::vector<IMemcardSavable*> list;
    return list;
}
std::vector<IMemcardSavable*>& CareerList() {
    static std::vector<IMemcardSavable*> list;
    return list;
}

} // namespace

u32 MemcardChunk::GetKey() const { return Get32(mHead); }
u32 MemcardChunk::GetSize() const { return Get32(mHead + 4); }
u32 MemcardChunk::GetAlignedSize(unsigned alignment) const {
    const std::uintptr_t after = Addr(this) + kHead;
    const u32 pad = alignment ? u32((alignment - after % alignment) % alignment) : 0;
    return GetSize() >= pad ? GetSize() - pad : 0;
}

void MemcardProfile::AddSavable(IMemcardSavable* savable) { ProfileList().push_back(savable); }
const std::vector<IMemcardSavable*>& MemcardProfile::GetSavables() { return ProfileList(); }
void MemcardCareer::AddSavable(IMemcardSavable* savable) { CareerList().push_back(savable); }
const std::vector<IMemcardSavable*>& MemcardCareer::GetSavables() { return CareerList(); }

void IMemcardSavable::SetNameHash(const char* name) { mNameHash = bStringHash(name); }

void IMemcardSavable::RegisterForSave(const char* name, int fileType) {
    SetNameHash(name);
    if (fileType == 1) MemcardCareer::AddSavable(this);
    else if (fileType == 0) MemcardProfile::AddSavable(this);
}

char* IMemcardSavable::SaveToBuffer(MemcardChunk* chunk, char* end, int fileType) {
    char* at = reinterpret_cast<char*>(chunk);
    mEnd = end;
    mChunkStart = at;
    if (!Fits(at, kHead, end)) {
        mCursor = nullptr;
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
    mChunkSize = Fits(at, kHead, end) ? chunk->GetSize() : 0;
    mCursor = Fits(at, kHead, end) ? Align16(at + kHead) : nullptr;
    if (!LoadData(fileType)) sAbortLoad = true;
}

void IMemcardSavable::WriteIntToChunk(long value, int key) {
    if (mCursor == nullptr || !Fits(mCursor, kHead + 4, mEnd)) return;
    WriteHead(mCursor, u32(key), 4, 0);
    Put32(reinterpret_cast<u8*>(mCursor) + kHead, u32(value));
    mCursor = Align16(mCursor + kHead + 4);
}

void IMemcardSavable::WriteFloatToChunk(float value, int key) {
    if (mCursor == nullptr) return;
    char* payload = Align16(mCursor + kHead);
    if (!Fits(mCursor, std::uintptr_t(payload - mCursor) + 4, mEnd)) return;
    u32 bits;
    std::memcpy(&bits, &value, 4);
    WriteHead(mCursor, u32(key), u32(payload + 4 - (mCursor + kHead)), 0);
    Put32(reinterpret_cast<u8*>(payload), bits);
    mCursor = Align16(payload + 4);
}

void IMemcardSavable::WriteBinaryToChunk(const void* data, u32 length, int key) {
    if (mCursor == nullptr) return;
    char* payload = Align16(mCursor + kHead);
    if (!Fits(mCursor, std::uintptr_t(payload - mCursor) + length, mEnd)) return;
    WriteHead(mCursor, u32(key), u32(payload + length - (mCursor + kHead)), 0);
    std::memcpy(payload, data, length);
    mCursor = Align16(payload + length);
}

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

long IMemcardSavable::ReadInt(bool advance) {
    const MemcardChunk* c = ValueChunkAt();
    if (c == nullptr || c->GetSize() != 4) {
        sAbortLoad = true;
        return 0;
    }
    const long value = long(s32(Get32(reinterpret_cast<const u8*>(c) + kHead)));
    if (advance) GetNextChunk();
    return value;
}

float IMemcardSavable::ReadFloat(bool advance) {
    const MemcardChunk* c = ValueChunkAt();
    if (c == nullptr || c->GetAlignedSize(16) != 4) {
        sAbortLoad = true;
        return 0.0f;
    }
    const u32 bits = Get32(reinterpret_cast<const u8*>(Align16(mCursor + kHead)));
    float value;
    std::memcpy(&value, &bits, 4);
    if (advance) GetNextChunk();
    return value;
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
