// Builds collections of the attribute class "gameplay" and the vaults that
// carry them, over the attribute vault writer: the class with its fixed layout
// and attribute definitions, the template collections, and instances with
// their placement, TemplateBinding, Children and GCollectionKey references.
// Layouts and keys come from gameplay/gameplay_format.h.
#pragma once
#include "gameplay/gameplay_format.h"
#include "tools/attrib/vault_writer.h"

#include <array>
#include <string>
#include <vector>

namespace kltools {

// The type table a database vault needs for gameplay data (the sample
// database's types and the gameplay ones).
std::vector<AttribTypeSpec> GameplayTypes();

// An attribute of the gameplay class beyond the ones the runtime reads.
struct GameplayAttributeDef {
    std::string mName;  // its key is stringhash32 of it, or the printed key "0x........"
    enum class Kind { Reference, ReferenceArray, Bool, Byte, Float, Int, Text, TextArray, ShortArray, Blob, BlobArray,
                      StringKeyArray } mKind = Kind::Reference;
};
// The attributes races, race bins, tracks and track layouts carry.
std::vector<GameplayAttributeDef> GameplayRaceDefinitions();
// The attributes hubs, tiers and tracks of the career map carry (those races
// do not already define); the three unnamed hub flags by their printed keys.
std::vector<GameplayAttributeDef> GameplayCareerDefinitions();
// The gameplay class: the fixed layout, Children, TemplateBinding, the
// activity flags and the extra definitions.
AttribClassSpec GameplayClassSpec(const std::vector<GameplayAttributeDef>& extra = {});

struct GameplayCollectionSpec {
    uint32_t mKey = 0;                 // 0: stringhash32(mName)
    std::string mName;
    std::string mCollectionName;       // the layout's collection name; "" = mName
    std::string mShortName;            // "" = none
    uint32_t mParent = 0;              // collection key, 0 = none
    bool mIsTemplate = false;
    float mPosition[3] = {0.0f, 0.0f, 0.0f}; // render axes
    float mRotation = 0.0f;            // degrees
    Gameplay::TemplateBinding mBinding = Gameplay::TemplateBinding::None;
    std::vector<uint32_t> mChildren;   // collection keys; empty = no Children attribute
    struct Reference {
        std::string mAttribute;        // a Reference or ReferenceArray definition
        std::vector<uint32_t> mTargets; // one for a scalar
        bool mArray = false;
    };
    std::vector<Reference> mReferences;
    std::vector<std::pair<std::string, bool>> mBools; // AutoStart, FreeRoamOnly, DebugActivity, ...
    std::vector<std::array<float, 3>> mRegions;       // MapRegion elements (12 bytes each)
    // Values of Int, Float, Text, TextArray and ShortArray definitions (names
    // as GameplayAttributeDef::mName).
    std::vector<std::pair<std::string, int32_t>> mInts;
    std::vector<std::pair<std::string, float>> mFloats;
    std::vector<std::pair<std::string, std::string>> mTexts;
    std::vector<std::pair<std::string, std::vector<std::string>>> mTextArrays;
    std::vector<std::pair<std::string, std::vector<int16_t>>> mShortArrays;
    // Blob and BlobArray values ({size, pointer} slots pointing at the bytes stored after them).
    std::vector<std::pair<std::string, std::vector<uint8_t>>> mBlobs;
    std::vector<std::pair<std::string, std::vector<std::vector<uint8_t>>>> mBlobArrays;
    std::vector<std::pair<std::string, uint8_t>> mBytes; // Byte definitions
    std::vector<std::pair<std::string, std::vector<std::string>>> mStringKeyArrays; // "" = a key without text

    uint32_t Key() const;
};

// One template collection per kind (activity, messagehandler, state,
// character, marker, trigger, track_layout), flagged as templates.
std::vector<GameplayCollectionSpec> GameplayTemplateSpecs();

void AddGameplayCollection(VaultWriter& v, const GameplayCollectionSpec& desc);

// A vault of gameplay collections: with a database and the class when both
// are asked for (the resident vault of a test or of the pack).
struct GameplayVaultSpec {
    std::string mName;
    bool mWithDatabase = false;
    bool mWithClass = false;
    std::vector<GameplayAttributeDef> mExtraDefinitions; // with the class
    std::vector<GameplayCollectionSpec> mCollections;
};
BuiltVault BuildGameplayVault(const GameplayVaultSpec& desc);

// The pack "GLOBAL\GAMEPLAY.BIN": the vaults sorted by name (bStrCmp order),
// each part padded to 16 bytes; LZ-compressed, its ".LZC" twin.
std::vector<uint8_t> BuildGameplayPack(std::vector<BuiltVault> vaults);
std::vector<uint8_t> CompressGameplayPack(const std::vector<uint8_t>& pack);

// The sample disc's pack (uncompressed): "gpcore" (class, templates, the race,
// race_bin and race_track parents, a free-roam activity) and a race-bin, race,
// track and region vault of the sample track. Its vaults expect the types of
// the sample attribute database. The time-attack race (1_3_1) is laid out for
// the circuit whose first bend has a shortcut across its inside (the disc's
// track 6100): its layout lists that shortcut after the infield's.
std::vector<uint8_t> BuildSampleGameplayPack();
// That layout's collection name; the disc's race lines name it too.
inline constexpr const char* kSampleSideRouteLayout = "track_l6r_layout_bend";
// The number of the organisation that runs the sample hub (its "Organization"
// text): the race day's backdrop streams its pictures by it ("HUB_2_...").
inline constexpr int kSampleHubOrgBody = 2;
// The sample drift races' maximum score (whole points), which every section
// gets and the shown score is scaled by: 3000 x points / this. A slide's
// points grow with the square of the time it is held and with its speed to
// the power 1.65, and the one-off bonuses (250 shown each, multiplied with
// their chain's swings) come on top whatever this is. Driven flat out, each
// bend's half circle held in one slide of 14 to 23 s at about 40 m/s (one of
// them six swings linked), the race's two laps score 863 million slide
// points, 2,590 of the 3,000 scale, and read 4,839 with the bonuses (a chain
// held past 15 s, the first drift entered above 75 mph); held without the
// linked swings they would read about 2,100, and slides held for half of each
// bend about 600, below the computer drivers' made-up 800 to 1,000 for the
// stock car. The AI at the player's wheel, whose few wobbles bank a few
// thousand points, reads 1.
inline constexpr int kSampleDriftSectionMaxScore = 1000000000;
// The four-discipline race day's thresholds. Its score is the four events'
// sum: ranking points (1000 for a win, 500 for a third place), 250 for an
// undamaged car and, in the drift, the shown drift score on top. A third
// place in each with a drift near a computer driver's made-up score (about
// 1,200 on its normal difficulty) wins it; every event won undamaged, the
// drift won against those made-up scores (up to about 1,350), dominates it.
inline constexpr int kSampleFourDisciplineWinThreshold = 4000;
inline constexpr int kSampleFourDisciplineDominateThreshold = 6000;
// The Lua of the sample world activity's MEnteringGameplay handler (its
// function named after the handler's key), as the sample pack compiles it.
std::string SampleWorldHandlerSource();
// The world activity's other handlers in its one state: the start line's
// enter, inside and exit reports for the player's car, and the race status's
// roaming; each function named after its handler's key.
struct SampleWorldHandler {
    const char* mName;    // the handler's collection
    const char* mMessage; // the kind it answers
    std::string mSource;
};
std::vector<SampleWorldHandler> SampleWorldHandlers();

} // namespace kltools
