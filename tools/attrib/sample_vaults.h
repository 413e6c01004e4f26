// The attribute content of the sample disc and of the vault fuzz seeds: the
// "db" vault that makes the database, with the type table and a table_data
// class holding a default table and one sample table, the controller
// configurations of the front end and of driving, and the rigidbodyspecs
// class with its default, the sample car's and a prop's (a bin) collection,
// and the sample car's pvehicle and vehicle collections.
#pragma once
#include "tools/attrib/vault_writer.h"

namespace kltools {

inline constexpr const char kSampleTableName[] = "sample_table"; // 0, 0.5, 1 over [0, 1]
// The rigidbodyspecs collection of the sample car (beside "default").
inline constexpr const char kSampleCarSpecsName[] = "samplecar";
// The rigidbodyspecs collection of a prop: a street bin of kSampleBinMass kg
// and kSampleBinHalfExtents (m) that cars knock about.
inline constexpr const char kSampleBinSpecsName[] = "samplebin";
inline constexpr float kSampleBinMass = 50.0f;
inline constexpr float kSampleBinHalfExtents[3] = {0.3f, 0.5f, 0.3f};
// The collisionreactions the sample AI racers meet cars by (every record
// neutral), and a test-only collection whose four records differ.
inline constexpr const char kSampleReactionsName[] = "samplecar_reactions";
inline constexpr const char kTestReactionsName[] = "test_reactions";
// Car damage: the minimum damaging speed (m/s) and the front, rear and side
// weights of the damage-weight table.
inline constexpr float kSampleMinDamageSpeed = 2.0f;
inline constexpr float kSampleDamageWeights[3] = {1.0f, 0.8f, 0.6f};

// The car types of the sample disc: the sample car (its rigidbodyspecs name,
// upper-cased) and a second type. The attribute pack holds their part lists
// and kits, the global bundle their car-info chunks.
inline constexpr const char kSampleCarTypeName[] = "SAMPLECAR";
// The names of the sample car's power and handling packages.
inline constexpr uint32_t kSamplePowerPackageText = stringhash32("SAMPLE_POWER_PACKAGE");
inline constexpr uint32_t kSampleHandlingPackageText = stringhash32("SAMPLE_HANDLING_PACKAGE");
// The sample car's window tints, light then dark: the tint list's names
// (front-end text labels) and prices.
inline constexpr const char* kSampleTintNames[2] = {"SAMPLE_TINT_LIGHT", "SAMPLE_TINT_DARK"};
inline constexpr int32_t kSampleTintPrices[2] = {300, 650};
// The sample car's sculptable hood as the hood list names it, plain and in
// carbon fibre (front-end text labels), and its price.
inline constexpr const char* kSampleHoodNames[2] = {"SAMPLE_HOOD", "SAMPLE_HOOD_CARBON"};
inline constexpr int32_t kSampleHoodPrice = 700;
// The two sculptable roof scoops (kits 0 and 1), each plain and in carbon
// fibre, and their prices; the list offers the first plain only.
inline constexpr const char* kSampleRoofScoopNames[2][2] = {{"SAMPLE_ROOF_SCOOP", "SAMPLE_ROOF_SCOOP_CARBON"},
                                                            {"SAMPLE_RAM_SCOOP", "SAMPLE_RAM_SCOOP_CARBON"}};
inline constexpr int32_t kSampleRoofScoopPrices[2] = {450, 800};
// The sample car's front and rear bumpers (two variants each) and its left
// skirt (one), each plain and in carbon fibre, as the part lists name them.
inline constexpr const char* kSampleFrontBumperNames[2][2] = {{"SAMPLE_BUMPER_FRONT", "SAMPLE_BUMPER_FRONT_CARBON"},
                                                              {"SAMPLE_SPLITTER_FRONT", "SAMPLE_SPLITTER_FRONT_CARBON"}};
inline constexpr const char* kSampleRearBumperNames[2][2] = {{"SAMPLE_BUMPER_REAR", "SAMPLE_BUMPER_REAR_CARBON"},
                                                             {"SAMPLE_DIFFUSER_REAR", "SAMPLE_DIFFUSER_REAR_CARBON"}};
inline constexpr const char* kSampleSkirtNames[2] = {"SAMPLE_SKIRT", "SAMPLE_SKIRT_CARBON"};
// The car_art record the wind-tunnel references of the sample front bumpers
// and hood name: with it the sculpt screen shows its wind-tunnel panel.
inline constexpr const char kSampleWindTunnel[] = "samplecar_windtunnel";
inline constexpr const char kSecondCarTypeName[] = "OTHERCAR";
// The car-type record of the sample car's second pvehicle collection.
inline constexpr const char kSampleSecondCarTypeName[] = "SAMPLECAR_GT";
// The sample car's kits: kit 0 (body, bumpers, wheels) and a wide body (kit 1).
inline constexpr const char kSampleCarKit0[] = "samplecar_kit00";
inline constexpr const char kSampleCarWideBodyKit[] = "samplecar_widebody";
// Its sculptable kit: kit 0's art with the left skirt besides, the car's
// first autosculpt kit; named for the body-kit list, and its price.
inline constexpr const char kSampleCarSculptKit[] = "samplecar_sculpt_kit";
inline constexpr const char kSampleSculptKitName[] = "SAMPLE_SCULPT_KIT";
inline constexpr int32_t kSampleSculptKitPrice = 2000;
inline constexpr const char kSecondCarKit0[] = "othercar_kit00";
// The sample car's staged engine part (slot ENGINE_PACKAGE): kits 0 to 2 are
// its stages, each kit's car-info record at the upgrade level of its number,
// with three physics and three audio entries. The garage has no data of it
// (it neither lists nor sells it); the preset ride kSampleStagedEnginePreset
// carries it at stage 2.
inline constexpr const char kSampleEngineStagesPart[] = "samplecar_engine_stages";
inline constexpr const char kSampleEngineStagesSuffix[] = "ENGINE_STAGES";
inline constexpr int kSampleEngineStages = 3;
// The light material the sample car record names as its default paint (in lower case, as data may).
inline constexpr const char kSampleCarDefaultPaint[] = "samplecar_paint_stock";

// The group attributes the swatch's MATNAMEA and MATNAMEB name, and its blend.
inline constexpr const char kSampleGlossAttributeA[] = "GLOSS_A";
inline constexpr const char kSampleGlossAttributeB[] = "GLOSS_B";
inline constexpr float kSampleSwatchBlend = 0.5f;
// The swatch's hue as the paint screen reads it (RED, GREEN, BLUE), and the
// group's text id: the first of the paint screen's body finishes.
inline constexpr uint32_t kSampleSwatchRgb = 0xC83228;
inline constexpr uint32_t kSamplePaintGroupText = 0x2421696Cu;

// A hue of the paint screen's bar: one kit of its swatch part, which blends
// two of its group's materials (named by group attribute) and shows RGB.
struct SamplePaintHue {
    const char* mMaterialA; // group attribute names
    const char* mMaterialB;
    float mBlend;
    uint32_t mRgb;
};
// The body's hues, kit by kit: the first is the swatch a new ride wears; the
// second, a green no other paint or screen of the garage shows, is the one
// the garage run paints with.
inline constexpr SamplePaintHue kSampleBodyHues[] = {
    {kSampleGlossAttributeA, kSampleGlossAttributeB, kSampleSwatchBlend, kSampleSwatchRgb},
    {"GLOSS_GREEN", "GLOSS_GREEN", 0.0f, 0x1AA633},
    {"GLOSS_BLUE", "GLOSS_BLUE", 0.0f, 0x1A4DB3},
    {"GLOSS_SILVER", "GLOSS_SILVER", 0.0f, 0xB3B3B8},
    {kSampleGlossAttributeA, kSampleGlossAttributeA, 0.0f, 0xCC1A1A},
};
// The rims' hues over their own group (chrome, gunmetal, and the two blended).
inline constexpr SamplePaintHue kSampleRimHues[] = {
    {"RIM_CHROME", "RIM_CHROME", 0.0f, 0xE6E6E6},
    {"RIM_GUNMETAL", "RIM_GUNMETAL", 0.0f, 0x4D4D52},
    {"RIM_CHROME", "RIM_GUNMETAL", 0.5f, 0x99999C},
};
inline constexpr uint32_t kSampleRimPaintGroupText = 0x2421696Du;
// Tuning slider collections the sample slider list names (beside the sculpt's).
inline constexpr const char kSampleSliderHandling[] = "tuning_handling";
inline constexpr const char kSampleSliderBrakes[] = "tuning_brakes";
inline constexpr const char kSampleSliderRideHeight[] = "tuning_ride_height";

// Controller configurations (class "controller").
inline constexpr const char kSampleFrontEndConfig[] = "fe";
inline constexpr const char kSampleRemoteConfig[] = "driving_remote";
inline constexpr const char kSampleNunchukConfig[] = "driving_nunchuk"; // requires the nunchuk (mask 3)
inline constexpr const char kSampleWheelConfig[] = "driving_wheel";
// A player's in-race sets, as the player's settings name them (normal and drag).
inline constexpr const char kSampleDrivingConfig[] = "config1";
inline constexpr const char kSampleDragConfig[] = "config2";
// The HUD's set (the button names help bars fall back to).
inline constexpr const char kSampleHudConfig[] = "hud";

struct ControllerInputSpec {
    std::string mAction; // ActionID name
    std::string mInput;  // device scalar name, or "HELD+DRIVING"
    uint32_t mType = 0;  // 0 analog, 1 press, 2 release, 3/4 at threshold p1
    float mP1 = 0.0f;
    float mP2 = 0.0f;
};
AttribClassSpec ControllerClassSpec();
AttribCollectionSpec ControllerCollectionSpec(const char* name, const std::vector<ControllerInputSpec>& inputs,
                                              uint32_t requiredDeviceMask);
void AddSampleControllers(VaultWriter& v);

// The simsurface collections of the sample circuit (asphalt, kerb, grass), keyed by the names' hashes.
inline constexpr const char* kSampleSurfaceNames[3] = {"asphalt", "kerb", "grass"};
// The surface type the tyre sounds read of each: asphalt 1, kerb 2, grass 3.
inline constexpr int kSampleTyreSurfaceTypes[3] = {1, 2, 3};
// The rumble strips laid on the kerb inside two corners: a kerb in every
// other respect (its child, with the kerb's layout), so it grips and bumps as
// the kerb does; only its rumble-strip value (1) tells it apart.
inline constexpr const char kSampleRumbleSurfaceName[] = "rumble_strip";
// The dynamicsurface collection of the back straight's puddles.
inline constexpr const char kSamplePuddleSurfaceName[] = "puddle";
BuiltVault BuildSampleDatabaseVault();
// The pack "GLOBAL\ATTRIBUTES.BIN": the "db" vault alone.
std::vector<uint8_t> BuildSampleAttributePack();

} // namespace kltools
