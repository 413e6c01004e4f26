// The frontend_sfx class and its movie volumes collection.
#include "tools/attrib/frontend_sfx_writer.h"

#include "foundation/base/name_hash.h"
#include "fe/ui/fe_sound.h"
#include "movie/movie_player.h"

#include <cctype>
#include <cstring>
#include <string>

namespace kltools {

// The names are in mixed case here; AddSampleFrontendSfx upper-cases them before hashing. Each
// volume must fit a signed byte, as it is narrowed to int8_t there.
std::vector<std::pair<const char*, int>> SampleMovieVolumes() {
    return {{"Uq_Bumper", kBootMovieVolume}, {"Tutorial03_Customization", 90}};
}

// The names are hashed exactly as spelled, here and in the templates, so a sound must be written
// the same way in both to match.
std::vector<std::pair<const char*, int>> SampleMenuSoundTriggers() {
    return {{"SOUND_ACCEPT", 1},       {"SOUND_BACK", 2},          {"SOUND_DIALOG_SHOW", 3}, {"SOUND_DIALOG_HIDE", 4},
            {"SOUND_SCROLL", 5},       {"SOUND_SCROLL_SIDE", 6},   {"SOUND_BLOCKED", 7},     {"SOUND_KB_TYPE", 8},
            {"SOUND_KB_DELETE", 9},    {"SOUND_DIALOG_ACCEPT", 10}};
}

namespace {

// Sound names are ASCII, where the front end's FEHash and bStringHash agree.
constexpr uint32_t kSoundNameType = stringhash32(kSoundNameTypeName);
constexpr uint32_t kMappingType = stringhash32(kSoundMappingTypeName);
constexpr uint32_t kSideWordKeys[2] = {stringhash32("SoundRight"), stringhash32("SoundLeft")}; // layout words 0, 1

// A template's ids by sound name; ids 7 and 8 go in the layout's words 1 and 0.
AttribCollectionSpec Template(uint32_t key, uint32_t parent, const std::vector<std::pair<int, const char*>>& ids) {
    AttribCollectionSpec c;
    c.mKey = key;
    c.mClass = FESound::kClass;
    // A parent of 0 is used for the base template; the others name the base and list only some of
    // the ids.
    c.mParent = parent;
    // Two zeroed words, so a template that lists neither id 7 nor id 8 keeps zeros there.
    c.mLayout.assign(8, 0);
    for (const auto& [id, name] : ids) {
        const uint32_t hash = bStringHash(name);
        // These two ids get no entry. Id 8 fills bytes 0 to 3, defined as "SoundRight", and id 7
        // fills bytes 4 to 7, defined as "SoundLeft".
        if (id == 7 || id == 8) {
            std::memcpy(&c.mLayout[id == 7 ? 4 : 0], &hash, 4);
            continue;
        }
        // Ids count from 1, so id 1 uses the first key of the table. An id must lie within the
        // table, as the index is not checked.
        c.mEntries.push_back(AttribEntrySpec::Inline(FESound::kIdKeys[id - 1], kSoundNameType, hash));
    }
    return c;
}

} // namespace

void AddSampleFrontendSfx(VaultWriter& v) {
    AttribClassSpec sfx;
    sfx.mKey = MoviePlayer::kFrontendSfxClass;
    sfx.mDefinitions.push_back(DefinitionOf(stringhash32("MovieVolumes"), stringhash32(kMovieVolumeTypeName), 0,
                                            sizeof(MoviePlayer::MovieVolume), Attrib::kDefArray, 64));
    sfx.mDefinitions.push_back(DefinitionOf(FESound::kMappingKey, kMappingType, 0, sizeof(FESound::Mapping), Attrib::kDefArray, 64));
    // Keys of zero in the table are passed over and get no definition.
    for (uint32_t key : FESound::kIdKeys)
        if (key) sfx.mDefinitions.push_back(DefinitionOf(key, kSoundNameType, 0, 4, 0));
    sfx.mDefinitions.push_back(DefinitionOf(kSideWordKeys[0], kSoundNameType, 0, 4, Attrib::kDefInLayout));
    sfx.mDefinitions.push_back(DefinitionOf(kSideWordKeys[1], kSoundNameType, 4, 4, Attrib::kDefInLayout));
    // Covers the two four-byte words defined just above. It has to agree with the 8 bytes that
    // Template and the collection below assign to their layouts.
    sfx.mLayoutSize = 8;
    v.AddClass(sfx);
    // The base template every screen starts from, and the dialogs' own accept
    // and show sounds over it.
    v.AddCollection(Template(FESound::kBaseTemplate, 0,
                             {{1, "SOUND_ACCEPT"}, {2, "SOUND_BACK"}, {3, "SOUND_DIALOG_SHOW"}, {4, "SOUND_DIALOG_HIDE"},
                              {5, "SOUND_SCROLL"}, {6, "SOUND_SCROLL"}, {7, "SOUND_SCROLL_SIDE"}, {8, "SOUND_SCROLL_SIDE"},
                              {9, "NONE"}, {20, "SOUND_BLOCKED"}, {21, "SOUND_BLOCKED"}, {22, "SOUND_BLOCKED"},
                              {23, "SOUND_BLOCKED"}}));
    v.AddCollection(Template(FESound::kDialogTemplate, FESound::kBaseTemplate,
                             {{1, "SOUND_DIALOG_ACCEPT"}, {7, "SOUND_SCROLL_SIDE"}, {8, "SOUND_SCROLL_SIDE"}}));
    // The paint screen's: the finish and area steps and the kept colour over the base.
    v.AddCollection(Template(stringhash32("paint"), FESound::kBaseTemplate,
                             {{9, "SOUND_SCROLL_SIDE"}, {10, "SOUND_SCROLL_SIDE"}, {12, "SOUND_ACCEPT"},
                              {13, "SOUND_SCROLL_SIDE"}, {14, "SOUND_SCROLL_SIDE"}}));
    AttribCollectionSpec c;
    c.mKey = MoviePlayer::kFrontendSfxCollection;
    c.mClass = sfx.mKey;
    c.mLayout.assign(8, 0);
    std::vector<uint8_t> elements;
    const auto volumes = SampleMovieVolumes();
    for (const auto& [name, volume] : volumes) {
        // "Uq_Bumper" is hashed as "UQ_BUMPER". The sound names further down are already in
        // capitals and skip this step.
        std::string upper(name);
        for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        // The empty braces zero the last member, so the raw bytes copied below hold no stray
        // values there.
        MoviePlayer::MovieVolume e{bStringHash(upper.c_str()), int8_t(volume), {}};
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&e);
        elements.insert(elements.end(), p, p + sizeof e);
    }
    c.mEntries.push_back(AttribEntrySpec::ArrayOf(stringhash32("MovieVolumes"), stringhash32(kMovieVolumeTypeName),
                                                  sizeof(MoviePlayer::MovieVolume), uint16_t(volumes.size()), elements));
    // The shared mapping of sound names to the game audio's menu triggers.
    std::vector<uint8_t> records;
    // The hash made here for a name equals the one a template stores for it. "SOUND_BACK", id 2 of
    // the base template, thus leads to trigger 2.
    const auto triggers = SampleMenuSoundTriggers();
    for (const auto& [name, trigger] : triggers) {
        const FESound::Mapping m{bStringHash(name), trigger};
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&m);
        records.insert(records.end(), p, p + sizeof m);
    }
    // The same collection carries both arrays, the movie volumes and this mapping, so it is handed
    // over only after both are in.
    c.mEntries.push_back(AttribEntrySpec::ArrayOf(FESound::kMappingKey, kMappingType, sizeof(FESound::Mapping),
                                                  uint16_t(triggers.size()), records));
    v.AddCollection(c);
}

} // namespace kltools
