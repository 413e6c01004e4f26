// Hot positions: up to five places per track (the player car's position,
// heading and speed) kept in a text file for development, so a tester can
// jump back to them. The file lives in a debug folder of the written-files
// (save) directory, never on the disc.
#pragma once
#include "platform/os_types.h"

#include <cstddef>
#include <string>

struct SavedHotPosition {
    float x = 0.0f, y = 0.0f, z = 0.0f; // render space, m
    u16 mHeading = 0;                   // 65,536 per turn
    float mSpeed = 0.0f;                // m/s
};

inline constexpr int kMaxHotPositions = 5;
inline constexpr const char kHotPositionFolder[] = "debug";
inline constexpr size_t kMaxHotRegionName = 32;

// "debug/HotPosition<region>.HOT"; false (out empty) unless the region is 1
// to kMaxHotRegionName letters, digits and '_'.
bool HotPositionFileName(const char* region, std::string& out);

// The file's text: a comment header naming it, then one line per entry.
std::string FormatHotPositions(const char* file, const SavedHotPosition* in, int count);
// Clears out[0..max), then reads up to max "HOTPOSITION:" lines of text;
// "INCLUDESCRIPT:" is not followed. Returns the entries read.
int ParseHotPositions(const char* name, const char* text, int length, SavedHotPosition* out, int max);

// From and to the written-files directory; a missing file reads 0 entries.
int ReadHotPositionScript(const char* file, SavedHotPosition* out, int max);
bool SaveHotPositionScript(const char* file, const SavedHotPosition* in, int count);
