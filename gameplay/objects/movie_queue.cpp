// The gameplay movie queue and played list, and their saved block.
#include "gameplay/objects/movie_queue.h"

#include "foundation/base/bstring.h"
#include "foundation/base/name_hash.h"
#include "foundation/memory/heap.h"
#include "gameplay/career/career_bytes.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"

#include <cstring>

// Keeps a fixed row of movie names waiting to play and a list of hashes of those already played,
// and saves both. Queue adds a name; PlayAll then starts the front one, or GetNameOfMovieToPlay
// hands it out. Both routes record the name as played while the list has room, and Queue and Play
// refuse a recorded name until Reset. New names take the first empty slot and removal shifts the
// rest down, so an empty first slot means an empty queue.
GMoviePlayer* GMoviePlayer::sInstance = nullptr;
bool (*GMoviePlayer::sPlayCareerMovieProc)() = nullptr;

// Being noexcept matters: when bMalloc returns null, the new expression yields null and skips the
// constructor.
void* GMoviePlayer::operator new(size_t size) noexcept { return bMalloc(int(size), 0); }
void GMoviePlayer::operator delete(void* p) { bFree(p); }

void GMoviePlayer::Initialize() {
    if (sInstance == nullptr) sInstance = new GMoviePlayer;
}

void GMoviePlayer::Shutdown() {
    delete sInstance;
    sInstance = nullptr;
}

// Accepts ASCII letters, digits and underscores, so dots and slashes fail. A name of kNameSize - 1
// characters passes and one more fails, which leaves room for the terminator in a slot.
bool GMoviePlayer::IsSafeName(const char* name) {
    if (name == nullptr || name[0] == '\0') return false;
    for (int i = 0; name[i] != '\0'; ++i) {
        if (i >= kNameSize - 1) return false;
        const char c = name[i];
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

void GMoviePlayer::Reset() {
    Clear();
    mPlayedCount = 0;
}

// Leaves the played list alone; Reset clears both.
void GMoviePlayer::Clear() { std::memset(mSlots, 0, sizeof mSlots); }

void GMoviePlayer::Queue(const char* name) {
    // A script's text ends up in a file path: anything but a plain name is refused here.
    if (!IsSafeName(name) || HasPlayed(bStringHashUpper(name))) return;
    PushMovie(name);
}

// Does not consult the played list, which Queue does before calling. Reaching an empty slot ends
// the duplicate search too, because names are packed at the front. When all slots are taken the
// name is dropped silently.
void GMoviePlayer::PushMovie(const char* name) {
    if (!IsSafeName(name)) return;
    for (char* slot : mSlots) {
        if (slot[0] == '\0') {
            bSafeStrCpy(slot, name, kNameSize);
            return;
        }
        if (bStrICmp(slot, name) == 0) return;
    }
}

bool GMoviePlayer::IsQueued(const char* name) const {
    if (name == nullptr || name[0] == '\0') return false;
    for (const char* slot : mSlots)
        if (slot[0] != '\0' && bStrICmp(slot, name) == 0) return true;
    return false;
}

void GMoviePlayer::PopMovie() {
    if (mSlots[0][0] == '\0') return;
    // The name must be hashed before the shift overwrites slot 0.
    AddPlayed(bStringHashUpper(mSlots[0]));
    // Source and destination overlap, hence memmove. Slots A, B, C become B, C, C, and clearing
    // the last one removes the copy.
    std::memmove(mSlots[0], mSlots[1], sizeof(mSlots[0]) * (kNumSlots - 1));
    std::memset(mSlots[kNumSlots - 1], 0, kNameSize);
}

void GMoviePlayer::Play(const char* name) {
    // Whoever waits for the movie hears that it is over, so a refused name
    // never leaves a script waiting.
    if (!IsSafeName(name) || HasPlayed(bStringHashUpper(name)) || IsQueued(name)) {
        MNotifyMovieFinished().Enqueue(Verude::kPortGameplay, 0);
        return;
    }
    // Recorded before the call, so a repeated request is refused even while the movie is running.
    AddPlayed(bStringHashUpper(name));
    if (gMovieCalls.mPlayRaceMovie) gMovieCalls.mPlayRaceMovie(name);
}

// Starts at most one movie per call, the one at the front.
void GMoviePlayer::PlayAll() {
    if (mSlots[0][0] == '\0') return;
    // Play refuses a queued name, so it plays a copy taken off the queue.
    char name[kNameSize];
    bSafeStrCpy(name, mSlots[0], kNameSize);
    std::memmove(mSlots[0], mSlots[1], sizeof(mSlots[0]) * (kNumSlots - 1));
    std::memset(mSlots[kNumSlots - 1], 0, kNameSize);
    Play(name);
}

bool GMoviePlayer::HasPlayed(u32 key) const {
    for (int i = 0; i < mPlayedCount; ++i)
        if (mPlayed[i] == key) return true;
    return false;
}

// The out buffer needs kNameSize bytes; it holds an empty string when nothing is queued.
bool GMoviePlayer::GetNameOfMovieToPlay(char* out) {
    out[0] = '\0';
    if (!IsMoviesToPlay()) return false;
    bSafeStrCpy(out, mSlots[0], kNameSize);
    PopMovie();
    return true;
}

bool GMoviePlayer::ShouldPlayCareerMovie() { return sPlayCareerMovieProc != nullptr && sPlayCareerMovieProc(); }

void GMoviePlayer::AddPlayed(u32 key) {
    // Once the list is full new keys are dropped, so those movies can play again.
    if (HasPlayed(key) || mPlayedCount >= kMaxPlayed) return;
    mPlayed[mPlayedCount++] = key;
}

// ---- Saved block ----------------------------------------------------------------------

namespace {
constexpr unsigned kAlign = 16;
// Bytes up to the next multiple of 16: 20 gives 12, and the outer modulo makes 32 give 0 instead
// of 16.
unsigned Padding(size_t at) { return unsigned((kAlign - at % kAlign) % kAlign); }
} // namespace

unsigned GMoviePlayer::SavedSize() const { return 4u + 4u * unsigned(mPlayedCount) + kQueueBytes; }

bool GMoviePlayer::Save(unsigned char*& cursor, const unsigned char* end, const unsigned char* start) const {
    const unsigned body = SavedSize();
    // Alignment is measured from the start of the whole buffer, not of this block, so Load must be
    // given the matching start.
    const unsigned total = body + Padding(size_t(cursor - start) + body);
    // The full size is checked before the first write, so a failure leaves both buffer and cursor
    // untouched.
    if (cursor > end || size_t(end - cursor) < total) return false;
    unsigned char* p = cursor;
    CareerBytes::PutU32(p, u32(mPlayedCount));
    p += 4;
    for (int i = 0; i < mPlayedCount; ++i, p += 4) CareerBytes::PutU32(p, mPlayed[i]);
    std::memcpy(p, mSlots, kQueueBytes);
    std::memset(p + kQueueBytes, 0, total - body);
    cursor += total;
    return true;
}

bool GMoviePlayer::Load(const unsigned char*& cursor, const unsigned char* end, const unsigned char* start,
                        DataFault* fault) {
    // Resetting before the checks means a refused block leaves an empty queue and list, with the
    // cursor not moved.
    Reset();
    const u64 at = u64(cursor - start);
    if (cursor > end || end - cursor < 4)
        return SetDataFault(fault, at, "movie queue: count needs 4 bytes, %ld left", long(end - cursor));
    const u32 count = CareerBytes::GetU32(cursor);
    // Cannot go below zero after the 4-byte check above. The count is then compared by division,
    // since 4 * 0x40000001 would wrap to 4 in 32 bits.
    const size_t left = size_t(end - cursor) - 4;
    // The count is checked against what is there before anything is read.
    if (left < kQueueBytes || count > (left - kQueueBytes) / 4)
        return SetDataFault(fault, at, "movie queue: %u played movies exceed the remaining %zu bytes", count, left);
    if (count > u32(kMaxPlayed))
        return SetDataFault(fault, at, "movie queue: %u played movies exceed the limit of %d", count, kMaxPlayed);
    const unsigned char* p = cursor + 4;
    // AddPlayed skips repeated keys, so mPlayedCount can end below count; p still advances by the
    // stored count to reach the slots.
    for (u32 i = 0; i < count; ++i, p += 4) AddPlayed(CareerBytes::GetU32(p));
    std::memcpy(mSlots, p, kQueueBytes);
    // Loaded bytes may lack a terminator, and the string functions would then read past the slot.
    for (char* slot : mSlots) slot[kNameSize - 1] = '\0';
    p += kQueueBytes;
    // The padding is part of the block when the bytes are there; a block
    // cut at the end of the buffer just ends.
    const size_t pad = Padding(size_t(p - start));
    cursor = size_t(end - p) >= pad ? p + pad : end;
    return true;
}
