// The frontend_sfx class and its movie volumes collection.
#include "tools/attrib/frontend_sfx_writer.h"

#include "foundation/base/name_hash.h"
#include "movie/movie_player.h"

#include <cctype>
#include <cstring>
#include <string>

namespace kltools {

std::vector<std::pair<const char*, int>> SampleMovieVolumes() {
    return {{"Uq_Bumper", kBootMovieVolume}, {"Tutorial03_Customization", 90}};
}

void AddSampleFrontendSfx(VaultWriter& v) {
    AttribClassSpec sfx;
    sfx.mKey = MoviePlayer::kFrontendSfxClass;
    sfx.mDefinitions.push_back(DefinitionOf(stringhash32("MovieVolumes"), stringhash32(kMovieVolumeTypeName), 0,
                                            sizeof(MoviePlayer::MovieVolume), Attrib::kDefArray, 64));
    v.AddClass(sfx);
    AttribCollectionSpec c;
    c.mKey = MoviePlayer::kFrontendSfxCollection;
    c.mClass = sfx.mKey;
    std::vector<uint8_t> elements;
    const auto volumes = SampleMovieVolumes();
    for (const auto& [name, volume] : volumes) {
        std::string upper(name);
        for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        MoviePlayer::MovieVolume e{bStringHash(upper.c_str()), int8_t(volume), {}};
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&e);
        elements.insert(elements.end(), p, p + sizeof e);
    }
    c.mEntries.push_back(AttribEntrySpec::ArrayOf(stringhash32("MovieVolumes"), stringhash32(kMovieVolumeTypeName),
                                                  sizeof(MoviePlayer::MovieVolume), uint16_t(volumes.size()), elements));
    v.AddCollection(c);
}

} // namespace kltools
