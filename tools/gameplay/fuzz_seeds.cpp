// Writes the seed corpus of the gameplay pack fuzz target: a small pack of
// three vaults, as an image and as its compressed twin.
#include "tools/common/byte_writer.h"
#include "tools/gameplay/gameplay_writer.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gameplay_fuzz_seeds <folder>\n");
        return 1;
    }
    std::vector<kltools::BuiltVault> vaults;
    for (const char* name : {"gpcore", "race_a", "track_a"}) {
        kltools::GameplayVaultSpec v;
        v.mName = name;
        v.mWithDatabase = v.mWithClass = std::string(name) == "gpcore";
        if (v.mWithClass) v.mCollections = kltools::GameplayTemplateSpecs();
        vaults.push_back(kltools::BuildGameplayVault(v));
    }
    const std::vector<uint8_t> pack = kltools::BuildGameplayPack(vaults);
    const std::string folder = argv[1];
    return kltools::WriteFileBytes(folder + "/pack", pack) &&
                   kltools::WriteFileBytes(folder + "/twin", kltools::CompressGameplayPack(pack))
               ? 0
               : 1;
}
