// Writes the seed corpora of the career-section and race-record fuzz
// targets with the runtime's own writers: an empty and a played career, and
// an empty and a played record table.
#include "gameplay/career/career.h"
#include "gameplay/career/career_bytes.h"
#include "gameplay/career/career_fuzz_input.h"
#include "gameplay/opponents/race_records.h"
#include "tools/common/byte_writer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {
// Saves a career and a race-record table twice each, once untouched and once after some play, and
// writes the four results to two folders. The same object is changed between its two saves, so the
// order of steps in main decides what each seed holds. The buffer is sized by the career's own
// figure and then cut to the length the serialiser reports.
std::vector<uint8_t> CareerSection(GCareer& career) {
    std::vector<uint8_t> out(career.GetCareerDataSize());
    unsigned char* cursor = out.data();
    unsigned written = 0;
    career.SerializeCareerData(cursor, out.data(), unsigned(out.size()), written);
    out.resize(written);
    return out;
}
// The record count goes in front of the saved records, so the buffer is larger than the save size
// by the bytes of that count.
std::vector<uint8_t> RecordBlock(const GRaceStatistics& records) {
    std::vector<uint8_t> out(CareerFuzz::kCountBytes + records.GetSaveSize());
    CareerBytes::PutU32(out.data(), records.GetCount());
    u8* at = out.data() + CareerFuzz::kCountBytes;
    records.Save(at, records.GetCount());
    return out;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: career_fuzz_seeds <career folder> <race-record folder>\n");
        return 1;
    }
    GCareer career(CareerFuzz::kHubKeys, 3, CareerFuzz::kTierKeys, 2);
    // Must be taken before the changes below, or the fresh seed would hold a played career.
    const std::vector<uint8_t> fresh = CareerSection(career);
    // The result is used without a check, so the key has to be one the career was built with.
    career.GetHubSaveFromKey(CareerFuzz::kHubKeys[1])->mFlags = GCareerHubEntry::kUnlocked | GCareerHubEntry::kWon;
    career.GetTierSaveInfoFromKey(CareerFuzz::kTierKeys[0])->mHubsWon = 1;
    career.CountModeRace(GRace::kRaceMode_Grip, true);
    career.SetStarted();
    const std::vector<uint8_t> played = CareerSection(career);

    GRaceStatistics records(4);
    const std::vector<uint8_t> empty = RecordBlock(records);
    records.SetComplete(0xCAFEF00Du, 3);
    records.UpdateEventScore(0xCAFEF00Du, 1200, 1000.0f);
    // A second key, touched only here, so the table has to supply an entry for a key that was not
    // set before.
    records.GetScoreInfo(0x0BADF00Du)->mBestTopSpeed = 5555;
    const std::vector<uint8_t> used = RecordBlock(records);

    const std::string c = argv[1], r = argv[2];
    // Stops at the first file that fails; those before it stay written.
    return kltools::WriteFileBytes(c + "/fresh", fresh) && kltools::WriteFileBytes(c + "/played", played) &&
                   kltools::WriteFileBytes(r + "/empty", empty) && kltools::WriteFileBytes(r + "/used", used)
               ? 0
               : 1;
}
