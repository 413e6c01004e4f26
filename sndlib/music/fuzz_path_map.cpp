// Fuzz target: the music map loader on any bytes; a map it accepts then gets
// a host track on every track slot, every event it names, and passes of both
// kinds over a moving clock, so the walk and the interpreter run on it too.
#include "sndlib/music/path.h"
#include "sndlib/music/path_format.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct Clock : Path::PathToTovi {
    u32 mNow = 0;
    u32 GetMilliseconds() override { return mNow; }
} sClock;

struct Track : Path::IPathTrack {
    u32 mStart = 0;
    int mNode = -1;
    void GetPathStatus(PATHSTATUS* s) override {
        int played = int(sClock.mNow - mStart);
        s->mWord[0] = mNode;
        s->mWord[2] = played / 250;
        s->mWord[6] = s->mWord[7] = 1000;
        s->mWord[8] = 250;
        s->mWord[9] = s->mWord[10] = 1000 - played % 1000;
        s->mWord[11] = 250 - played % 250;
    }
    bool ReadyForNewRequest() override { return true; }
    s32 TimeRemaining() override { return int(1000 - (sClock.mNow - mStart) % 1000); }
    int Play(int node, u32, int, int, u32) override {
        mNode = node;
        mStart = sClock.mNow;
        return 1;
    }
};

void* Alloc(u32 n) { return std::calloc(1, n); }
void Free(void* p) { std::free(p); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PATH_setmemhooks(Alloc, Free);
    PATH_settovi(&sClock);
    // At the end of its own block, so a read past the map trips the sanitizer.
    u8* map = static_cast<u8*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(map, data, size);
    int project = PATH_addmapfile(map, u32(size), "fuzz.map");
    if (project >= 0) {
        u32 selector = 0x10000000u | (0x01000000u << project);
        for (int t = 0; t < map[PathMap::kOffTrackCount]; ++t) PATH_createtrack(selector | (1u << t), 300, new Track());
        u32 events = PathMap::Be32(map + PathMap::kOffSections + 4 * PathMap::kEventIndex);
        for (int e = 0; e < map[PathMap::kOffEventCount]; ++e) {
            u32 at = 4u * PathMap::Be16(map + events + 2 * u32(e));
            PATH_event(0xFFFFFFFFu, PathMap::Be32(map + at + PathMap::kEvIdCount) >> 8);
        }
        for (int pass = 0; pass < 40; ++pass) {
            sClock.mNow += 37;
            PATHI_servicetask();
            PATHI_servicetimer();
        }
        PATH_destroy(0xFFFFFFFFu);
    }
    PATH_shutdown();
    std::free(map);
    return 0;
}
