// Sample car-info chunks.
#include "tools/cars/sample_cars.h"

#include "cars/data/car_slots.h"
#include "cars/data/preset_format.h"
#include "foundation/base/name_hash.h"
#include "tools/attrib/preset_ride_writer.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"
#include "tools/cars/car_info_writer.h"
#include "tools/cars/sample_car_render.h"
#include "tools/cars/vinyl_writer.h"

#include <bit>
#include <iterator>
#include <cstdio>
#include <cstring>

namespace kltools {

void WriteSampleCarInfoChunks(ChunkWriter& w, bool dentPieces) {
    const uint32_t sample = bStringHash(kSampleCarTypeName), second = bStringHash(kSecondCarTypeName);
    // The type key matches the vehicle side's rigidbodyspecs name.
    // Type 0 reads as no type in places, so the sample car is type 1.
    // The sample car races: a computer racer in it costs the "Racing" share of the car pool.
    // The sample car's second pvehicle collection has a record of its own, keyed
    // by its name, that names the sample car's type id (1): its files and parts.
    WriteCarTypesChunk(w, {{kSecondCarTypeName, "othercar", stringhash32("othercar"), 0, 0, 0, 0, false},
                           {kSampleCarTypeName, kSampleCarSpecsName, stringhash32(kSampleCarSpecsName), 1, 0,
                            bStringHash("Racing"), 0, true},
                           {kSampleSecondCarTypeName, kSampleSecondCarName, stringhash32(kSampleSecondCarName), 1, 0,
                            bStringHash("Racing"), 0, true}});
    // Every slot takes the car's own parts.
    WriteSlotTypesChunk(w, std::vector<std::vector<uint32_t>>(CarInfo::kNumSlots, std::vector<uint32_t>{CarInfo::kOwnType}),
                        {});

    CarPartPackSpec p;
    p.mCarTypeNameHashes = {sample, second};
    const uint16_t kit00 = p.mStrings.Add("KIT00"), kit01 = p.mStrings.Add("KIT01");
    // Models are named "<TYPE>_<KIT>_<PART>_<LOD letter>" at LODs A to C; the
    // bumpers, the left skirt, the hood and the roof scoops carry sculpt morph targets ("..._T<n>_<letter>").
    const uint16_t letters = p.mStrings.Add("ABCDE");
    auto part = [&](uint8_t type, int id, uint16_t kit, const char* name) {
        const uint16_t n = p.mStrings.Add(name);
        p.mParts.push_back({type, 0, 0,
                            {{bStringHash("PARTID_UPGRADE_GROUP"), PartIdUpgradeGroup(id, 0, 0)},
                             {bStringHash("PART_NAME_SELECTOR"), 0},
                             {bStringHash("PART_NAME_OFFSETS"), TwoPieces(kit, n)}}});
        if (type != 0) return;
        auto& a = p.mParts.back().mAttributes;
        a.push_back({bStringHash("LOD_NAME_PREFIX_SELECTOR"), 0});
        a.push_back({bStringHash("LOD_CHARACTERS_OFFSET"), letters});
        a.push_back({bStringHash("LOD_BASE_NAME"), TwoPieces(kit, n)});
        a.push_back({bStringHash("MAX_LOD"), 2});
        if (id == CARPARTID_BUMPER_FRONT || id == CARPARTID_BUMPER_REAR || id == CARPARTID_SKIRT_LEFT ||
            id == CARPARTID_HOOD || id == CARPARTID_ROOFSCOOP)
            a.push_back({bStringHash("MORPHTARGET_NUM"), kSampleBumperMorphTargets});
    };
    part(0, CARPARTID_BODY, kit00, "BODY");
    part(0, CARPARTID_BODY, kit01, "BODY"); // the wide body
    part(0, CARPARTID_BUMPER_FRONT, kit00, "BUMPER_FRONT");
    part(0, CARPARTID_BUMPER_REAR, kit00, "BUMPER_REAR");
    part(0, CARPARTID_BUMPER_FRONT, kit01, "BUMPER_FRONT"); // the wide body's
    part(0, CARPARTID_BUMPER_REAR, kit01, "BUMPER_REAR");
    part(0, CARPARTID_WHEEL, kit00, "WHEEL");
    part(0, CARPARTID_WHEEL_REAR, kit00, "WHEEL_REAR");
    part(0, CARPARTID_BRAKE, kit00, "BRAKE"); // front and rear calipers
    part(0, CARPARTID_HEADLIGHT_LEFT, kit00, "HEADLIGHT_LEFT");
    part(0, CARPARTID_HEADLIGHT_RIGHT, kit00, "HEADLIGHT_RIGHT");
    part(0, CARPARTID_BRAKELIGHT_LEFT, kit00, "BRAKELIGHT_LEFT");
    part(0, CARPARTID_BRAKELIGHT_RIGHT, kit00, "BRAKELIGHT_RIGHT");
    part(0, CARPARTID_SEAT, kit00, "SEAT");
    part(0, CARPARTID_BASE, kit00, "BASE"); // its model at the lowest LOD lets the light markers become flares
    // The sculptable skirt: no kit installs it, so the stock car (and the
    // race it starts) is as before; the garage and the tests fit it by hand.
    if (dentPieces) part(0, CARPARTID_SKIRT_LEFT, kit00, "SKIRT_LEFT");
    part(1, CARPARTID_BODY, kit00, "BODY");
    // The dent pieces the damage display shows, found by name from the
    // bumpers (whose morph-target count they share, so they fit them) and
    // from the body for the four side pieces. Drawn at LOD A only.
    const struct {
        int mId;
        const char* mName;
        uint32_t mMorphTargets;
    } dents[] = {{CARPARTID_DAMAGE0_FRONT, "DAMAGE0_FRONT", kSampleBumperMorphTargets},
                 {CARPARTID_DAMAGE0_REAR, "DAMAGE0_REAR", kSampleBumperMorphTargets},
                 {CARPARTID_DAMAGE0_FRONTLEFT, "DAMAGE0_FRONTLEFT", 0},
                 {CARPARTID_DAMAGE0_FRONTRIGHT, "DAMAGE0_FRONTRIGHT", 0},
                 {CARPARTID_DAMAGE0_REARLEFT, "DAMAGE0_REARLEFT", 0},
                 {CARPARTID_DAMAGE0_REARRIGHT, "DAMAGE0_REARRIGHT", 0}};
    for (const auto& d : dents) {
        if (!dentPieces) break;
        const uint16_t n = p.mStrings.Add(d.mName);
        p.mParts.push_back({0, 0, 0,
                            {{bStringHash("PARTID_UPGRADE_GROUP"), PartIdUpgradeGroup(d.mId, 0, 0)},
                             {bStringHash("PART_NAME_SELECTOR"), 0},
                             {bStringHash("PART_NAME_OFFSETS"), TwoPieces(kit00, n)},
                             {bStringHash("LOD_NAME_PREFIX_SELECTOR"), 0},
                             {bStringHash("LOD_CHARACTERS_OFFSET"), letters},
                             {bStringHash("LOD_BASE_NAME"), TwoPieces(kit00, n)},
                             {bStringHash("MAX_LOD"), 0}}});
        if (d.mMorphTargets) p.mParts.back().mAttributes.push_back({bStringHash("MORPHTARGET_NUM"), d.mMorphTargets});
    }
    // A paint group names its materials by attribute (MAT0 at saturation 0,
    // MAT1 at value 0, and the hues'); each hue's swatch picks two of them by
    // attribute name and blends them. kit: the name's kit string (none: KIT00).
    auto paint = [&](int id, const char* name, std::vector<std::pair<uint32_t, uint32_t>> extra,
                     uint16_t kit = 0xFFFF) {
        const uint16_t n = p.mStrings.Add(name);
        p.mParts.push_back({0, 0, 0,
                            {{bStringHash("PARTID_UPGRADE_GROUP"), PartIdUpgradeGroup(id, 0, 0)},
                             {bStringHash("PART_NAME_SELECTOR"), 0},
                             {bStringHash("PART_NAME_OFFSETS"), TwoPieces(kit == 0xFFFF ? kit00 : kit, n)}}});
        auto& a = p.mParts.back().mAttributes;
        a.insert(a.end(), extra.begin(), extra.end());
    };
    paint(CARPARTID_BODY_PAINT_GROUP, "PAINT_GROUP",
          {{bStringHash("MAT0"), bStringHash(kSamplePaintBase)},
           {bStringHash("MAT1"), bStringHash(kSamplePaintDark)},
           {bStringHash(kSampleGlossAttributeA), bStringHash(kSamplePaintGlossA)},
           {bStringHash(kSampleGlossAttributeB), bStringHash(kSamplePaintGlossB)},
           {bStringHash("GLOSS_GREEN"), bStringHash(kSamplePaintGlossGreen)},
           {bStringHash("GLOSS_BLUE"), bStringHash(kSamplePaintStock)},
           {bStringHash("GLOSS_SILVER"), bStringHash("METPAINTSILVER")},
           // The paint screen offers the group as its first body finish.
           {bStringHash("LANGUAGEHASH"), kSamplePaintGroupText}});
    paint(CARPARTID_WHEEL_PAINT_GROUP, "RIM_PAINT_GROUP",
          {{bStringHash("MAT0"), bStringHash("MAGSILVER")},
           {bStringHash("MAT1"), bStringHash(kSamplePaintDark)},
           {bStringHash("RIM_CHROME"), bStringHash("MAGCHROME")},
           {bStringHash("RIM_GUNMETAL"), bStringHash("MAGGUNMETAL")},
           {bStringHash("LANGUAGEHASH"), kSampleRimPaintGroupText}});
    // A swatch part per hue, each its kit's ("<car>_KIT<nn>_<name>"): the paint
    // screen's bar lists the kits of the swatch in order.
    auto hues = [&](const char* name, const auto& table) {
        for (size_t i = 0; i < std::size(table); ++i) {
            const SamplePaintHue& h = table[i];
            char kit[8];
            std::snprintf(kit, sizeof kit, "KIT%02u", unsigned(i));
            paint(CARPARTID_PAINT_SWATCH, name,
                  {{bStringHash("MATNAMEA"), bStringHash(h.mMaterialA)},
                   {bStringHash("MATNAMEB"), bStringHash(h.mMaterialB)},
                   {bStringHash("BLEND"), std::bit_cast<uint32_t>(h.mBlend)},
                   // The hue the paint screen's bar shows for the swatch.
                   {bStringHash("RED"), h.mRgb >> 16}, {bStringHash("GREEN"), (h.mRgb >> 8) & 0xFF},
                   {bStringHash("BLUE"), h.mRgb & 0xFF}},
                  p.mStrings.Add(kit));
        }
    };
    hues("PAINT_SWATCH", kSampleBodyHues);
    hues("RIM_PAINT_SWATCH", kSampleRimHues);
    // The engine upgrade the garage sells: no model, like the paint's parts.
    paint(CARPARTID_ENGINE_PACKAGE, "ENGINE", {});
    // The window tints the tint list offers, a light and a dark one (kits 0
    // and 1 of one part record): no model either. Each is named as its garage
    // data names it, so the tint on the car is found in the list.
    const uint16_t tint = p.mStrings.Add("WINDOW_TINT");
    for (int k = 0; k < 2; ++k)
        p.mParts.push_back({0, 0, 0,
                            {{bStringHash("PARTID_UPGRADE_GROUP"), PartIdUpgradeGroup(CARPARTID_WINDOW_TINT, 0, 0)},
                             {bStringHash("PART_NAME_SELECTOR"), 0},
                             {bStringHash("PART_NAME_OFFSETS"), TwoPieces(k == 0 ? kit00 : kit01, tint)},
                             {bStringHash("LANGUAGEHASH"), bStringHash(kSampleTintNames[k])}}});
    // The striped preset's vinyl: its part is named (by its bare hash) as the
    // sample vinyl it draws. It and three more vinyls are what the garage
    // offers: the stripe takes one colour and moves freely; the square is of
    // the group the player may not change; the circle and the star are
    // decals, the star made for another car (so never offered here).
    for (const SampleVinylPart& v : SampleVinylParts())
        p.mParts.push_back({0, 0, 0,
                            {{bStringHash("PARTID_UPGRADE_GROUP"), PartIdUpgradeGroup(CARPARTID_VECTORVINYL, 0, v.mGroup)},
                             {bStringHash("PART_NAME_BASE_HASH"), bStringHash(v.mName)},
                             {bStringHash("VINYLLANGUAGEHASH"), bStringHashUpper(v.mName)},
                             {bStringHash("GROUPLANGUAGEHASH"), v.mGroupText},
                             {bStringHash("COLOR0LANGUAGEHASH"), v.mColourAreas > 0 ? bStringHashUpper("VINYL_COLOUR_1") : 0u},
                             {bStringHash("COLOR0ID"), v.mColourId},
                             {bStringHash("ISDECAL"), v.mDecal ? 1u : 0u},
                             {bStringHash("MIRROR"), 0u},
                             {kSampleVinylMakerKey, bStringHashUpper("GENERIC")},
                             {bStringHash("SPECIFICCARNAME"), v.mForOtherCar ? bStringHashUpper(kSecondCarTypeName) : 0u}}});
    // The sculptable hood, which no kit installs either; the garage's hood
    // list offers it. Last, so the parts before it keep their places.
    if (dentPieces) part(0, CARPARTID_HOOD, kit00, "HOOD");
    // The staged engine's stages, kit n at upgrade level n (last, so the
    // records before them keep their places).
    const uint16_t stages = p.mStrings.Add(kSampleEngineStagesSuffix);
    for (int k = 0; k < kSampleEngineStages; ++k) {
        char kit[8];
        std::snprintf(kit, sizeof kit, "KIT%02d", k);
        p.mParts.push_back({0, 0, 0,
                            {{bStringHash("PARTID_UPGRADE_GROUP"), PartIdUpgradeGroup(CARPARTID_ENGINE_PACKAGE, k, 0)},
                             {bStringHash("PART_NAME_SELECTOR"), 0},
                             {bStringHash("PART_NAME_OFFSETS"), TwoPieces(p.mStrings.Add(kit), stages)}}});
    }
    // The two sculptable roof scoops, which no kit installs either; the
    // roof-scoop list offers them. Last, so the records before them keep
    // their places.
    if (dentPieces) part(0, CARPARTID_ROOFSCOOP, kit00, "ROOFSCOOP");
    if (dentPieces) part(0, CARPARTID_ROOFSCOOP, kit01, "ROOFSCOOP");
    WritePartPackChunk(w, p);
}

void WriteSamplePresetChunks(ChunkWriter& w) {
    PresetSkin skin{};
    std::snprintf(skin.mName, sizeof skin.mName, "%s", kSampleStripedPresetName);
    skin.mVinyl.mVinylHash = bStringHash(kSampleStripeVinylName);
    // Colours of hash 0: the vinyl keeps its own.
    std::vector<uint8_t> skins(sizeof skin);
    std::memcpy(skins.data(), &skin, sizeof skin);
    w.AlignNextPayload(16);
    w.Chunk(kChunkFEPresetSkins, skins);
    // One preset car, its slot words all at "none" (the rest is the front end's).
    std::vector<uint8_t> car(FEPresetCarLayout::kSize, 0);
    for (size_t i = 0; i < FEPresetCarLayout::kNumSlotWords; ++i)
        std::memset(car.data() + FEPresetCarLayout::kSlotWords + 4 * i, 0xFF, 4);
    w.AlignNextPayload(16);
    w.Chunk(kChunkFEPresetCars, car);
}

std::vector<SampleVinylPart> SampleVinylParts() {
    // An editable group of the garage's own, and the group it may not change.
    constexpr uint32_t kStripes = 0x5A3E0001u, kFixed = 0x38F2BE1Eu, kStickers = 0x5A3E0002u;
    // The stripe's one colour area is the white its stripes are filled with
    // (a colour id is the colour with red and blue swapped): the colour the
    // player chooses replaces it.
    return {{kSampleStripeVinylName, 1, kStripes, 1, 0xFFFFFFFFu, false, false},
            {"VINYL_SQUARE", 2, kFixed, 1, 0, false, false},
            {"VINYL_CIRCLE", 3, kStickers, 1, 0, true, false},
            {"VINYL_STAR", 3, kStickers, 0, 0, true, true}};
}

void WriteSampleVinylGlobalChunks(ChunkWriter& w) {
    std::vector<VinylSystem::VinylMetadata> metadata;
    for (const VinylDesc& v : SampleVinyls()) metadata.push_back({VinylNameHash(v), v.mAspectRatio});
    w.AlignNextPayload(16);
    WriteVinylMetadataChunk(w, metadata);
    const std::vector<std::string> liveries = SampleLiveryNames();
    const uint32_t layout = bStringHash("LAYOUT_SAMPLE"), hood = bStringHash("REGION_HOOD");
    const uint32_t doorLeft = bStringHash("REGION_DOOR_LEFT"), doorRight = bStringHash("REGION_DOOR_RIGHT");
    SkinDbSkinDesc skin{bStringHash(kSampleCarTypeName), 1.0f, 1.0f, {}, {}};
    skin.mLayouts.push_back({layout,
                             {{hood, 0.5f, 0.2f, 0.4f, 0.3f, 0.0f},
                              {doorLeft, 0.25f, 0.65f, 0.3f, 0.25f, 0.0f},
                              {doorRight, 0.75f, 0.65f, 0.3f, 0.25f, 3.14159265f}}});
    // The garage fits vinyls into the car's "default_<car type>" layout: the same three regions.
    const std::string garageLayout = std::string("default_") + kSampleCarTypeName;
    skin.mLayouts.push_back({bStringHashUpper(garageLayout.c_str()), skin.mLayouts.back().mRegions});
    skin.mLiveries.push_back({bStringHash(liveries[0].c_str()), layout, bStringHash("VINYL_STRIPE_LIVERY"), {}});
    skin.mLiveries.push_back({bStringHash(liveries[1].c_str()), layout, 0,
                              {{hood, bStringHash("VINYL_STAR")}, {doorLeft, bStringHash("VINYL_CIRCLE")},
                               {doorRight, bStringHash("VINYL_CIRCLE")}}});
    skin.mLiveries.push_back({bStringHash(liveries[2].c_str()), layout, 0, {}});
    w.AlignNextPayload(16);
    w.Chunk(VinylSystem::kChunkSkinRegionDatabase, SkinRegionDatabaseImage({skin}));
}

} // namespace kltools
