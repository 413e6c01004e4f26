// Fuzz target of the movie queue's saved block: whatever is accepted is saved
// again and must load to the same queue and played list.
#include "gameplay/objects/movie_queue.h"

#include "foundation/base/name_hash.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    // The block at the very end of its allocation, so an over-read is caught.
    std::unique_ptr<unsigned char[]> copy(new unsigned char[size ? size : 1]);
    if (size) std::memcpy(copy.get(), data, size);
    const unsigned char* begin = copy.get();
    const unsigned char* end = begin + size;
    const unsigned char* cursor = begin;
    static GMoviePlayer* player = new GMoviePlayer;
    DataFault fault;
    if (!player->Load(cursor, end, begin, &fault)) {
        if (!fault.Failed() || player->IsMoviesToPlay() || player->GetPlayedCount() != 0) __builtin_trap();
        return 0;
    }
    if (cursor < begin || cursor > end) __builtin_trap();
    for (int i = 0; i < GMoviePlayer::kNumSlots; ++i)
        if (std::strlen(player->GetSlot(i)) >= size_t(GMoviePlayer::kNameSize)) __builtin_trap();

    std::unique_ptr<unsigned char[]> saved(new unsigned char[player->SavedSize() + 16]);
    unsigned char* out = saved.get();
    if (!player->Save(out, saved.get() + player->SavedSize() + 16, saved.get())) __builtin_trap();
    GMoviePlayer again;
    const unsigned char* in = saved.get();
    if (!again.Load(in, out, saved.get(), nullptr) || in != out) __builtin_trap();
    if (again.GetPlayedCount() != player->GetPlayedCount()) __builtin_trap();
    for (int i = 0; i < GMoviePlayer::kNumSlots; ++i)
        if (std::strcmp(again.GetSlot(i), player->GetSlot(i)) != 0) __builtin_trap();
    // What the queue does with loaded names stays within its slots.
    player->PlayAll();
    char name[GMoviePlayer::kNameSize];
    player->GetNameOfMovieToPlay(name);
    return 0;
}
