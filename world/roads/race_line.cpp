// The race-line table taken in place from the track bundle, the race-line file
// reader and the best line's runs. One line is loaded at a time; a file that
// cannot serve its record leaves the race without a line.
#include "world/roads/race_line.h"

#include "foundation/base/endian.h"
#include "foundation/files/bfile.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"
#include "platform/os_report.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Takes the table of race lines in place from a bundle chunk and, on request, reads one line's
// file into memory. Loader and Unloader set and drop the manager's pointer into the chunk.
// SetupAIRaceLine looks a layout key up in that table, and LoadRaceLine then picks a file name and
// hands the file's bytes and the table record to WRaceLine::ReadFile. The file has no header, so
// the record alone tells how the bytes divide. The points are copied into the single WRaceLine
// instance, which therefore outlasts both the file buffer and the table.
WRaceLine* WRaceLine::s_instance = nullptr;
WRaceLineManager* WRaceLineManager::mInstance = nullptr;
const char* (*gRaceLineRegionName)() = nullptr;

namespace {

// The test is strictly greater, so a step of exactly 6 m stays in the run. A step of (3, 4) is 5 m
// and continues it; (5, 4) is about 6.4 m and starts a new one.
constexpr float kRunGap = 6.0f;  // m: a longer step starts a new run of the best line
constexpr size_t kReservedRanges = 40;

// The y member of these vectors holds world z, so height plays no part in splitting runs.
float HorizontalDistance(const bVector2& a, const bVector2& b) {
    const float dx = b.x - a.x, dz = b.y - a.y;
    return std::sqrt(dx * dx + dz * dz);
}

// Appends n records of T read from data at *at, each swapped to platform order.
template <class T>
void ReadBlock(std::vector<T>& out, const unsigned char* data, size_t& at, uint32_t n) {
    // The caller must already know that n records fit from at onwards; ReadFile settles this by
    // checking the whole size first. Because at is a reference, successive calls walk through
    // consecutive blocks.
    out.reserve(n);
    for (uint32_t i = 0; i < n; ++i, at += sizeof(T)) {
        T v;
        // Copied bytewise, so the file buffer needs no particular alignment and is itself left
        // unswapped.
        std::memcpy(&v, data + at, sizeof(T));
        bPlatEndianSwap(v);
        out.push_back(v);
    }
}

} // namespace

// ---- WRaceLine ----

void WRaceLine::Init() {
    if (s_instance == nullptr) s_instance = new WRaceLine;
}

void WRaceLine::Shutdown() {
    delete s_instance;
    s_instance = nullptr;
}

void WRaceLine::ClearRaceLine() {
    mLineA.clear();
    mLineB.clear();
    mBestLine.clear();
    mHeightA.clear();
    mHeightB.clear();
    mHeightBest.clear();
    mCornerLineRanges.clear();
    // Key and flag go with the points: otherwise LoadRaceLine would take the emptied line for the
    // one asked for and skip reading it.
    mLoadedKey = 0;
    mLoaded = false;
}

void WRaceLine::GenerateRaceLine(bool, const void*, bool) {}

// Appends to mCornerLineRanges, so the list must be empty on entry, and mHeightBest must already
// hold a height for each best-line point.
void WRaceLine::GenerateCornerLineRanges() {
    const uint32_t n = static_cast<uint32_t>(mBestLine.size());
    if (n == 0) return;
    mCornerLineRanges.reserve(kReservedRanges);
    // Starting just after a gap keeps a run that crosses the end of the array in one piece. With
    // no gap found, start stays 0 and the whole line becomes one run.
    uint32_t start = 0;
    for (uint32_t i = 1; i < n; ++i) {
        if (HorizontalDistance(mBestLine[i - 1], mBestLine[i]) > kRunGap) {
            start = i;
            break;
        }
    }
    // The line is closed: a run reaching the end carries on at the beginning.
    uint32_t c = start;
    // Example: 5 points with gaps after points 1 and 3 give start 2. The runs are {first 2, count
    // 2} and {first 4, count 3}, the second covering points 4, 0 and 1; then (4 + 3) % 5 is 2
    // again and the loop ends.
    do {
        uint32_t count = 1;
        uint32_t j = c;
        for (;;) {
            const uint32_t next = (j + 1) % n;
            // The test against start bounds the walk: without it a closed line with no gap would
            // circle forever.
            if (next == start || HorizontalDistance(mBestLine[j], mBestLine[next]) > kRunGap) break;
            j = next;
            ++count;
        }
        corner_line_range r{};
        r.mFirst = c % n;
        r.mCount = count;
        bInitializeBoundingBox(&r.mBox.mMin, &r.mBox.mMax);
        r.mFlag = 0;
        mCornerLineRanges.push_back(r);
        c = (c + count) % n;
    } while (c != start);
    for (corner_line_range& r : mCornerLineRanges) {
        for (uint32_t k = 0; k < r.mCount; ++k) {
            const uint32_t i = (r.mFirst + k) % n;
            const bVector3 p(mBestLine[i].x, mHeightBest[i], mBestLine[i].y);
            bExpandBoundingBox(&r.mBox.mMin, &r.mBox.mMax, &p);
        }
    }
}

bool WRaceLine::ReadFile(const unsigned char* data, size_t size, const WRaceLineInfo& info, DataFault& fault) {
    ClearRaceLine();
    // Worked out in 64 bits, so large counts cannot wrap to a small size and pass the check.
    // Counts of 100, 100 and 50 need 12 * 250 = 3000 bytes.
    const uint64_t expected = RaceLineFormat::FileBytes(info);
    if (data == nullptr || size < expected) {
        fault.Set(size, "%zu bytes, the record of %u + %u + %u points needs %llu", data ? size : 0, info.mNumA,
                  info.mNumB, info.mNumBest, static_cast<unsigned long long>(expected));
        return false;
    }
    // Any bytes make points, but a line of nothing but zero bytes is an overwritten file, not a line.
    bool allZero = expected > 0;
    // Stops at the first non-zero byte. A record with no points expects 0 bytes, skips this test
    // and loads as an empty line.
    for (uint64_t i = 0; i < expected && allZero; ++i) allZero = data[i] == 0;
    if (allZero) {
        fault.Set(0, "all %llu bytes are zero (an overwritten file)", static_cast<unsigned long long>(expected));
        return false;
    }
    mLoadedKey = info.mKey;
    size_t at = 0;
    // Block order is the file layout: all points first, then all heights. For counts 100, 100 and
    // 50 the blocks begin at bytes 0, 800, 1600, 2000, 2400 and 2800.
    ReadBlock(mLineA, data, at, info.mNumA);
    ReadBlock(mLineB, data, at, info.mNumB);
    ReadBlock(mBestLine, data, at, info.mNumBest);
    ReadBlock(mHeightA, data, at, info.mNumA);
    ReadBlock(mHeightB, data, at, info.mNumB);
    ReadBlock(mHeightBest, data, at, info.mNumBest);
    GenerateCornerLineRanges();
    mLoaded = true;
    return true;
}

// ---- WRaceLineManager ----

void WRaceLineManager::Init() {
    if (mInstance == nullptr) mInstance = new WRaceLineManager;
}

void WRaceLineManager::EndianSwap(WRaceLineInfo& info) {
    RaceLineFormat::Fields([](uint32_t& w) { bPlatEndianSwap(w); }, info);
}

bool WRaceLineManager::TakeTable(unsigned char* payload, uint32_t size, bool swap, DataFault& fault) {
    // Dropped before any check, so a refused payload leaves no table and lookups fail.
    mTable = nullptr;
    mNumRecords = 0;
    if (payload == nullptr) return fault.Set(0, "no payload");
    if (reinterpret_cast<uintptr_t>(payload) % alignof(WRaceLineInfo) != 0)
        return fault.Set(0, "the table is not 4-byte aligned");
    // Rounds down: 40 bytes give 2 records and the last 8 bytes are ignored.
    const uint32_t n = size / RaceLineFormat::kRecordSize;
    auto* table = reinterpret_cast<WRaceLineInfo*>(payload);
    if (swap)
        for (uint32_t i = 0; i < n; ++i) EndianSwap(table[i]);
    mTable = table;
    mNumRecords = static_cast<int>(n);
    return true;
}

int WRaceLineManager::Loader(bChunk* chunk) {
    // The top bit of the ID is ignored, so 0xD5F3C2A5 matches as well as 0x55F3C2A5.
    if (((chunk->GetID() ^ RaceLineFormat::kChunkRaceLineTable) & 0x7FFFFFFFu) != 0) return 0;
    Init();
    // A moved table is already in platform order: it is re-linked, not swapped again.
    const bool swap = ChunkMovementOffset == 0;
    DataFault fault;
    if (!mInstance->TakeTable(chunk->GetData(), chunk->GetSize(), swap, fault))
        OSReport("%s @0x%X: race-line table refused: %s\n", bChunkLoadingBundleName() ? bChunkLoadingBundleName() : "(bundle)",
                 bChunkLoadingBundleOffset(chunk), fault.mText);
    return 1;
}

int WRaceLineManager::Unloader(bChunk* chunk) {
    if (((chunk->GetID() ^ RaceLineFormat::kChunkRaceLineTable) & 0x7FFFFFFFu) != 0) return 0;
    if (mInstance != nullptr) {
        // The table lies inside the chunk, so the pointer must not outlive it. A line already read
        // stays loaded.
        mInstance->mTable = nullptr;
        mInstance->mNumRecords = 0;
    }
    return 1;
}

// With duplicate keys the first record wins. On failure index is left untouched.
bool WRaceLineManager::FindRaceLine(uint32_t key, int& index) const {
    if (key == 0 || mTable == nullptr) return false;
    for (int i = 0; i < mNumRecords; ++i) {
        if (mTable[i].mKey == key) {
            index = i;
            return true;
        }
    }
    return false;
}

bool WRaceLineManager::MakeFileName(char prefix, const char* region, uint32_t key,
                                    char (&out)[RaceLineFormat::kMaxFileName]) {
    return RaceLineFormat::FileName(prefix, region, key, out);
}

bool WRaceLineManager::LoadRaceLine(uint32_t key) {
    if (key == 0) return false;
    WRaceLine::Init();
    WRaceLine& line = *WRaceLine::s_instance;
    // Repeating the request for the loaded key costs no file access.
    if (line.mLoaded && key == line.mLoadedKey) return true;
    int index = 0;
    if (!FindRaceLine(key, index)) return false;
    const char* region = gRaceLineRegionName ? gRaceLineRegionName() : nullptr;
    char name[RaceLineFormat::kMaxFileName];
    // The name is built before the file is looked for, so a rejected region name never reaches
    // bFileExists.
    bool named = MakeFileName(RaceLineFormat::kPreferredPrefix, region, key, name) && bFileExists(name) != 0;
    if (!named) named = MakeFileName(RaceLineFormat::kFallbackPrefix, region, key, name) && bFileExists(name) != 0;
    if (!named) {
        // The name is built again because the fallback attempt overwrote it; the report should
        // show the preferred one. A null region gives no report.
        if (region != nullptr && !MakeFileName(RaceLineFormat::kPreferredPrefix, region, key, name))
            OSReport("race line of layout 0x%x: region name \"%.64s\" makes no safe file name\n", key, region);
        else if (MakeFileName(RaceLineFormat::kPreferredPrefix, region, key, name))
            OSReport("%s: race line missing (the table lists layout 0x%x); a generated line is used\n", name, key);
        return false;
    }
    int size = 0;
    void* data = bGetFile(name, &size, 0);
    if (data == nullptr) {
        OSReport("%s: race line cannot be read; a generated line is used\n", name);
        return false;
    }
    DataFault fault;
    const bool ok = line.ReadFile(static_cast<const unsigned char*>(data), static_cast<size_t>(size), mTable[index], fault);
    // The points were copied out, so the buffer is freed whether or not the file was accepted.
    bFree(data);
    if (!ok) OSReport("%s: race line refused: %s\n", name, fault.mText);
    return ok;
}

void WRaceLineManager::UnloadCurrentRaceLine() {
    if (WRaceLine::s_instance != nullptr) WRaceLine::s_instance->ClearRaceLine();
}

bool SetupAIRaceLine(uint32_t layoutKey) {
    // Makes mInstance valid even if no table chunk has been loaded; the lookup then simply fails.
    WRaceLineManager::Init();
    int index = 0;
    if (WRaceLineManager::mInstance->FindRaceLine(layoutKey, index) && WRaceLineManager::mInstance->LoadRaceLine(layoutKey))
        return true;
    WRaceLine::Init();
    WRaceLine::s_instance->GenerateRaceLine(false, nullptr, false);
    return false;
}

namespace {
const bChunkLoader sRaceLineLoader(RaceLineFormat::kChunkRaceLineTable, &WRaceLineManager::Loader, &WRaceLineManager::Unloader);
} // namespace
