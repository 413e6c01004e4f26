// Fuzz target: the race-line table and the race-line file from arbitrary
// bytes. The input is a table payload of whole 16-byte records followed, after
// the first record, by the file that record sizes: the table is taken and
// searched by every key, the file read against the first record and the best
// line's runs walked.
#include "world/roads/race_line.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {
volatile float gSink;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WRaceLineManager manager;
    std::vector<uint32_t> words(size / 4 + 1);
    std::memcpy(words.data(), data, size);
    DataFault fault;
    if (manager.TakeTable(reinterpret_cast<unsigned char*>(words.data()), uint32_t(size), true, fault)) {
        int index = 0;
        for (int i = 0; i < manager.mNumRecords; ++i) {
            if (!manager.FindRaceLine(manager.mTable[i].mKey, index) && manager.mTable[i].mKey != 0) __builtin_trap();
        }
    }
    if (size < sizeof(WRaceLineInfo)) return 0;
    WRaceLineInfo info;
    std::memcpy(&info, data, sizeof(info));
    // The file is placed at the end of its own block so any over-read trips the sanitizer.
    std::vector<unsigned char> file(data + sizeof(info), data + size);
    WRaceLine line;
    if (!line.ReadFile(file.data(), file.size(), info, fault)) return 0;
    float sum = 0.0f;
    for (const WRaceLine::corner_line_range& r : line.mCornerLineRanges) {
        if (r.mFirst >= line.mBestLine.size() || r.mCount == 0 || r.mCount > line.mBestLine.size()) __builtin_trap();
        sum += r.mBox.mMax.x - r.mBox.mMin.x;
    }
    gSink = sum;
    return 0;
}
