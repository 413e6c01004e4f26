// Fuzz target: a movie in memory through the chunk source (the stream's
// routing, chunk checks, codec choice) and the MAD codec and decoder,
// asking for frames at targets the input steers, so catching up, key-frame
// jumps and reference handling all run on damaged data.
#include "movie/av_player.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
void* Alloc(const char*, unsigned size, unsigned, unsigned offset, int) {
    u8* block = static_cast<u8*>(std::malloc(size_t(size) + 64));
    if (!block) return nullptr;
    // Aligned at `offset`, with the block's start kept just before for Free.
    u8* p = reinterpret_cast<u8*>((reinterpret_cast<uintptr_t>(block) + 16 + offset + 31) & ~uintptr_t{31}) - offset;
    std::memcpy(p - sizeof(void*), &block, sizeof(void*));
    return p;
}
void Free(void* p) {
    void* block;
    std::memcpy(&block, static_cast<u8*>(p) - sizeof(void*), sizeof(void*));
    std::free(block);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RCMP::rcmp_sys.alloc = Alloc;
    RCMP::rcmp_sys.free = Free;
    std::unique_ptr<u8[]> copy(new u8[size ? size : 1]);
    if (size) std::memcpy(copy.get(), data, size);
    RCMP::AV_PLAYER player("fuzz", copy.get(), int(size), 64 * 1024, true);
    RCMP::FRAME* f = player.GetFirstFrame(2, 40);
    unsigned target = 1;
    for (int i = 0; f && i < 4096; ++i) {
        player.ReleaseFrame(f);
        // Mostly the next frame, now and then far ahead: the input's bytes decide.
        target += size ? 1u + (data[size_t(i) % size] >> 6) * (data[size_t(i) % size] & 7) : 1u;
        f = player.GetFrame(float(target));
    }
    if (f) player.ReleaseFrame(f);
    return 0;
}
