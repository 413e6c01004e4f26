// The statistics record in its two files.
#include "save/fe_stats.h"

namespace FE::Stats {

FEStats* FEStats::CreateInstance() {
    if (sInstance == nullptr) sInstance = new FEStats;
    return sInstance;
}

FEStats::FEStats() {
    // The order matters: the name registered last supplies the hash that keys the chunks in both
    // files, so swapping the two registrations would change the key that saved files are found by.
    RegisterForSave("CareerStats", 1);
    DefaultData(1);
    RegisterForSave("ProfileStats", 0);
    DefaultData(0);
}

FEStats::~FEStats() {
    if (sInstance == this) sInstance = nullptr;
}

void FEStats::DefaultData(int fileType) {
    if (fileType == 1)
        for (float& v : mCareer) v = 0.0f;
    else if (fileType == 0)
        for (float& v : mProfile) v = 0.0f;
}

void FEStats::SaveData(int fileType) {
    float* values = fileType == 0 ? mProfile : fileType == 1 ? mCareer : nullptr;
    if (values == nullptr) return;
    const int n = fileType == 0 ? kNumProfile : kNumCareer;
    // The count, 15 for the career or 5 for the profile, goes first because LoadData compares it
    // before reading a value.
    WriteIntToChunk(n, 0);
    for (int i = 0; i < n; ++i) WriteFloatToChunk(values[i], 0);
}

bool FEStats::LoadData(int fileType) {
    float* values = fileType == 0 ? mProfile : fileType == 1 ? mCareer : nullptr;
    // A file type with no half here has nothing to load, which counts as success.
    if (values == nullptr) return true;
    const int n = fileType == 0 ? kNumProfile : kNumCareer;
    // The count is checked before any value is read into the fixed table.
    if (ReadInt(true) != n) return false;
    for (int i = 0; i < n; ++i) values[i] = ReadFloat(true);
    return true;
}

} // namespace FE::Stats
