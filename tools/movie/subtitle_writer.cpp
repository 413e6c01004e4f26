// Subtitle files: the runtime's 8-byte records from a text list.
#include "tools/movie/subtitle_writer.h"

#include "foundation/base/name_hash.h"
#include "movie/subtitler.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace kltools {

// Records are appended to `out`, and those read before a bad line stay there when it returns
// false.
bool ParseSubtitleList(const std::string& text, std::vector<SubtitleLine>& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        const size_t hash = line.find('#');
        // Cutting the comment first makes a line of nothing else count as blank below.
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        SubtitleLine s{};
        std::string rest;
        if (!(words >> s.mSeconds)) {
            // Blank lines, including a lone carriage return, are skipped but still counted in n.
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            error = "line " + std::to_string(n) + ": no time";
            return false;
        }
        // The read into `rest` has to fail: a third word refuses the line.
        if (!(words >> s.mLabel) || (words >> rest) || s.mSeconds < 0 || s.mSeconds * 10 >= kSubtitleEndTime) {
            error = "line " + std::to_string(n) + ": a record is a time under 6553.5 s and one label";
            return false;
        }
        out.push_back(s);
    }
    return true;
}

std::vector<uint8_t> WriteSubtitleFile(const std::vector<SubtitleLine>& lines, bool withEnd) {
    std::vector<SubtitleLine> sorted = lines;
    // The list may be in any order. Stable, so records at one time keep their list order: SUB_TWO
    // and then NULL, both at 0.5, stay that way round.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.mSeconds < b.mSeconds; });
    std::vector<uint8_t> out;
    auto record = [&](uint16_t time, uint32_t hash) {
        // Low byte first whatever the host: a time of 2 s is 20 tenths, written 14 00 in hex, then
        // two zero bytes and the hash.
        const uint8_t r[8] = {uint8_t(time), uint8_t(time >> 8), 0, 0, uint8_t(hash), uint8_t(hash >> 8), uint8_t(hash >> 16),
                              uint8_t(hash >> 24)};
        out.insert(out.end(), r, r + 8);
    };
    for (const SubtitleLine& s : sorted) record(uint16_t(std::lround(s.mSeconds * 10)), bStringHash(s.mLabel.c_str()));
    if (withEnd) record(kSubtitleEndTime, 0);
    return out;
}

} // namespace kltools
