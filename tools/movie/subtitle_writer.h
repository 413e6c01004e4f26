// Subtitle files from a text list: one line a record, "<seconds> <LABEL>"
// (the label of an English string, or NULL to hide the box), '#' comments.
// Records are written in time order with the end record after them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

struct SubtitleLine {
    double mSeconds;
    std::string mLabel;
};

// False (with the line's number and fault) on a line that is not a record.
bool ParseSubtitleList(const std::string& text, std::vector<SubtitleLine>& out, std::string& error);
// Times in tenths of a second, the labels' string hashes; withEnd false leaves the end record out.
std::vector<uint8_t> WriteSubtitleFile(const std::vector<SubtitleLine>& lines, bool withEnd = true);

} // namespace kltools
