// The sample disc's gameplay pack: the resident vault with the class, the
// templates and the parents the race database derives from, and one vault of
// each slot class for the sample track.
#include "tools/gameplay/gameplay_writer.h"

namespace kltools {

namespace {

GameplayCollectionSpec Parent(const char* name) {
    GameplayCollectionSpec c;
    c.mName = name;
    c.mIsTemplate = true;
    return c;
}

GameplayCollectionSpec Child(const char* name, uint32_t parent, Gameplay::TemplateBinding binding) {
    GameplayCollectionSpec c;
    c.mName = name;
    c.mParent = parent;
    c.mBinding = binding;
    return c;
}

} // namespace

std::vector<uint8_t> BuildSampleGameplayPack() {
    using Gameplay::TemplateBinding;
    GameplayVaultSpec core;
    core.mName = "gpcore";
    core.mWithClass = true; // the database comes from the attribute pack
    core.mCollections = GameplayTemplateSpecs();
    for (const char* parent : {"race", "race_bin", "race_track"}) core.mCollections.push_back(Parent(parent));
    GameplayCollectionSpec freeRoam = Child("freeroam", Gameplay::kActivityTemplateKey, TemplateBinding::Activity);
    freeRoam.mBools = {{"AutoStart", true}, {"FreeRoamOnly", true}};
    core.mCollections.push_back(freeRoam);

    GameplayVaultSpec bin;
    bin.mName = "bin_sample";
    bin.mCollections = {Child("bin_sample", stringhash32("race_bin"), TemplateBinding::None)};

    GameplayVaultSpec race;
    race.mName = "race_sample";
    GameplayCollectionSpec raceRoot = Child("race_sample", stringhash32("race"), TemplateBinding::None);
    race.mCollections = {raceRoot,
                         Child("race_sample_activity", Gameplay::kActivityTemplateKey, TemplateBinding::Activity)};

    GameplayVaultSpec track;
    track.mName = "track_l6r";
    track.mCollections = {Child("track_l6r", stringhash32("race_track"), TemplateBinding::None),
                          Child("track_l6r_layout", Gameplay::kTrackLayoutTemplateKey, TemplateBinding::TrackLayout)};

    GameplayVaultSpec region;
    region.mName = "region_l6r";
    GameplayCollectionSpec start = Child("region_l6r_start", Gameplay::kMarkerTemplateKey, TemplateBinding::Marker);
    start.mPosition[0] = 10.0f;
    region.mCollections = {start,
                           Child("region_l6r_finish", Gameplay::kTriggerTemplateKey, TemplateBinding::Trigger)};

    return BuildGameplayPack({BuildGameplayVault(core), BuildGameplayVault(bin), BuildGameplayVault(race),
                              BuildGameplayVault(track), BuildGameplayVault(region)});
}

} // namespace kltools
