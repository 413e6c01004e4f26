// Builds the sample disc: the folder layout the game reads from, and the files
// each subsystem's writers contribute. Usage: mkdisc OUTDIR [VARIANT OPTIONS]
// (the options make the test discs).
#include "tools/common/byte_writer.h"
#include "tools/mkdisc/disc_part.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace kltools {
namespace {
DiscPart* sFirst = nullptr;
DiscPart* sLast = nullptr;
DiscVariant sVariant;
} // namespace
const DiscVariant& TheDiscVariant() { return sVariant; }
DiscPart::DiscPart(const char* name, DiscPartBuilder build) : mName(name), mBuild(build), mNext(nullptr) {
    (sLast ? sLast->mNext : sFirst) = this;
    sLast = this;
}
DiscPart* FirstDiscPart() { return sFirst; }
} // namespace kltools

namespace {

// Top-level disc folders the game opens files in.
const char* const kDiscFolders[] = {
    "GLOBAL", "FRONTEND", "TRACKS", "CARS", "LANGUAGES", "SOUND", "MOVIES", "SUBTITLES", "CREDITS", "MINI_MAPS", "MEMCARD",
};

} // namespace

int main(int argc, char** argv) {
    // An option where the folder goes is a mistake, not a folder named like one.
    bool usage = argc < 2 || argv[1][0] == '-';
    for (int i = 2; i < argc && !usage; ++i) {
        if (!strcmp(argv[i], "--skip-fe-start-on-spur")) kltools::sVariant.mSkipFEStartOnSpur = true;
        else usage = true;
    }
    if (usage) {
        fprintf(stderr, "usage: mkdisc OUTDIR [--skip-fe-start-on-spur]\n");
        return 2;
    }
    std::filesystem::path out(argv[1]);
    std::error_code ec;
    for (const char* folder : kDiscFolders) {
        std::filesystem::create_directories(out / folder, ec);
        if (ec) {
            fprintf(stderr, "mkdisc: cannot create %s: %s\n", (out / folder).c_str(), ec.message().c_str());
            return 1;
        }
    }
    for (kltools::DiscPart* part = kltools::FirstDiscPart(); part; part = part->mNext) {
        if (!part->mBuild(out)) {
            fprintf(stderr, "mkdisc: part %s failed\n", part->mName);
            return 1;
        }
    }
    // A marker that names what built the disc, so a run can tell a sample disc.
    std::string marker = "Kerbline sample disc\n";
    if (!kltools::WriteFileBytes((out / "SAMPLE.TXT").string(), std::vector<uint8_t>(marker.begin(), marker.end())))
        return 1;
    return 0;
}
