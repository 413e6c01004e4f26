// Fuzz target: a subtitle file through the loader and the per-tick walk on
// the virtual clock, ticks a tenth of a second apart, with a pause the
// input's first byte places.
#include "foundation/memory/heap.h"
#include "movie/subtitler.h"
#include "platform/os_arena.h"
#include "platform/os_time.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        if (!PlatformArenaInit()) __builtin_trap();
        PlatformClockUseVirtual(true, OSSecondsToTicks(1));
        return true;
    }();
    (void)ready;
    if (size > 1 << 20) return 0;
    u8* file = static_cast<u8*>(bMalloc(int(size ? size : 1), 0));
    if (!file) return 0;
    if (size) std::memcpy(file, data, size);
    std::unique_ptr<SubTitler> sub(SubTitler::CreateSubTitler());
    sub->LoadRecords(file, int(size), "Fuzz", "Fuzz.fng");
    SubTitler::NotifyFirstFrame();
    const int pauseAt = size ? data[0] : 0;
    for (int tick = 0; tick < 4096 && sub->NextRecord() < sub->RecordCount(); ++tick) {
        if (tick == pauseAt) sub->SetPaused(true);
        if (tick == pauseAt + 3) sub->SetPaused(false);
        PlatformClockAdvance(OS_TIMER_CLOCK / 10);
        sub->Update(kSubtitleTickMessage);
    }
    return 0;
}
