// Race lines: the track bundle's table of the race lines its layouts have, and
// the one loaded race line (two band polylines and a best line, each with a
// height per point, and the best line's runs of close points). Loaded at race
// start from its own file, dropped at race end.
#pragma once
#include "foundation/base/data_fault.h"
#include "foundation/files/chunk_format.h"
#include "foundation/math/bvector.h"
#include "world/roads/race_line_format.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class WRaceLine {
public:
    // One run of the best line whose steps are at most 6 m.
    struct corner_line_range {
        uint32_t mFirst;
        uint32_t mCount;
        bBoundBox3D mBox;  // of the run's simulation-space points
        uint8_t mFlag;     // cleared when built
    };

    static WRaceLine* s_instance;  // owned; null outside a simulation
    static void Init();
    static void Shutdown();

    void ClearRaceLine();
    void GenerateCornerLineRanges();
    // No file could be loaded: the race runs without a race line.
    void GenerateRaceLine(bool, const void* trackLayout, bool);

    // Replaces the line with a file's blocks as the record sizes them; false
    // (line cleared) when the file is shorter. Longer files are read as far as
    // the record says.
    bool ReadFile(const unsigned char* data, size_t size, const WRaceLineInfo& info, DataFault& fault);

    std::vector<bVector2> mLineA;     // first band polyline, (x, z)
    std::vector<bVector2> mLineB;     // second band polyline
    std::vector<bVector2> mBestLine;
    std::vector<float> mHeightA;      // simulation y per point
    std::vector<float> mHeightB;
    std::vector<float> mHeightBest;
    std::vector<corner_line_range> mCornerLineRanges;
    uint32_t mLoadedKey = 0;          // 0 when none
    bool mLoaded = false;
};

class WRaceLineManager {
public:
    static WRaceLineManager* mInstance;  // created at start-up, lives for the program
    static void Init();

    static int Loader(bChunk* chunk);
    static int Unloader(bChunk* chunk);
    static void EndianSwap(WRaceLineInfo& info);

    bool FindRaceLine(uint32_t key, int& index) const;
    bool LoadRaceLine(uint32_t key);
    void UnloadCurrentRaceLine();

    // The disc name of a layout's race-line file, or false when the region
    // name is not only letters, digits and '_' or the name would be cut.
    static bool MakeFileName(char prefix, const char* region, uint32_t key, char (&out)[RaceLineFormat::kMaxFileName]);

    // Checks and takes a table payload in place; false with the fault otherwise.
    bool TakeTable(unsigned char* payload, uint32_t size, bool swap, DataFault& fault);

    const WRaceLineInfo* mTable = nullptr;  // into the loaded chunk
    int mNumRecords = 0;
};

// Where the loaded track's region name comes from (the world installs it). Null or "" when unknown.
extern const char* (*gRaceLineRegionName)();

// Race set-up: finds and loads the race line of a layout key; false leaves the race without one.
bool SetupAIRaceLine(uint32_t layoutKey);
