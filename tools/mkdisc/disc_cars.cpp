// Sample-disc part: the car files. The sample car type's geometry pack (its
// parts' models at every LOD they name, the front bumpers', the left
// skirt's and the hood's sculpt shapes with their zone outlines, the dent pieces) and
// texture pack (a pale body skin the paint colours, tyre,
// lights, glass, interior); the shared car packs loaded at start-up,
// each small but well-formed (the roof-scoop pack also holds the sample
// car's roof scoops); the plates; and "Global\CarHeadersMemoryFile.bin",
// which carries the shared geometry packs' headers; and the vinyl file.
#include "render/assets/stream_pack_format.h"
#include "cars/skins/skin_composition.h"
#include "platform/gx/gx.h"
#include "render/engine/submission.h"
#include "foundation/base/name_hash.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/cars/memory_file_writer.h"
#include "tools/cars/sample_car_model.h"
#include "tools/cars/sample_car_morphs.h"
#include "tools/cars/sample_car_render.h"
#include "tools/cars/sample_cars.h"
#include "tools/cars/vinyl_writer.h"
#include "tools/common/byte_writer.h"
#include "tools/mkdisc/disc_part.h"
#include "tools/render/solid_writer.h"
#include "tools/render/stream_pack_writer.h"
#include "tools/render/texture_pack_writer.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

namespace kltools {

namespace {

// An 8x8 RGB565 texture of one colour.
TextureDesc Solid(const std::string& name, uint32_t rgb) {
    std::vector<uint8_t> texels;
    for (int i = 0; i < 64; ++i) texels.insert(texels.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255});
    // Long names keep their hash; the record's name field holds what fits.
    TextureDesc t = EncodedTexture(name.substr(0, 23), 4, 8, 8, texels);
    t.mNameHash = bStringHash(name.c_str());
    return t;
}

constexpr uint32_t kGxRGBA8 = GX_TF_RGBA8, kGxC8 = GX_TF_C8;

// A texture whose image composition writes (of the given bytes, zeroed),
// known by its hash alone; paletted ones carry 256 entries.
TextureDesc Blank(uint32_t hash, uint32_t format, int w, int h, size_t bytes) {
    TextureDesc t;
    t.mName = "SKIN_" + std::to_string(hash); // names are unique within a pack
    t.mNameHash = hash;
    t.mFormat = format;
    t.mWidth = int16_t(w);
    t.mHeight = int16_t(h);
    t.mImage.assign(bytes, 0);
    if (format == kGxC8) t.mPalette.assign(512, 0);
    return t;
}

// The composed skins cars lend (8 normal, 2 front-end, 30 lite ones of 256
// colours), of a car-body texture class: a panel drawn with one is shaded as
// the paint with the composed skin laid over it by its alpha, so a vinyl goes
// on over the body's own colour. A stock car keeps its pale skin, which the
// paint colours as it always has. Then the seven scratch and cache
// textures composition works in, all the size of a skin; the blend buffer
// holds the 256-colour reduction's histogram in its second half, so it is
// larger.
std::vector<TextureDesc> SkinTextures() {
    constexpr int kSkin = 64;
    constexpr size_t kRGBA = size_t(kSkin) * kSkin * 4, kIndices = size_t(kSkin) * kSkin;
    std::vector<TextureDesc> out;
    const struct {
        const char* mPrefix;
        int mCount;
        bool mPaletted;
    } families[] = {{"DUMMY_SKIN", 8, false}, {"DUMMY_SKIN_FE", 2, false}, {"DUMMY_SKIN_LITE", 30, true}};
    for (const auto& f : families)
        for (int i = 1; i <= f.mCount; ++i) {
            out.push_back(Blank(bStringHash((f.mPrefix + std::to_string(i)).c_str()), f.mPaletted ? kGxC8 : kGxRGBA8,
                                kSkin, kSkin, f.mPaletted ? kIndices : kRGBA));
            out.back().mClassHash = kCarBodyClassHashes[0];
        }
    namespace Tex = SkinTextures;
    for (uint32_t hash : {Tex::kComposite, Tex::kLowerCache, Tex::kFill, Tex::kLine, Tex::kStroke})
        out.push_back(Blank(hash, kGxRGBA8, kSkin, kSkin, kRGBA));
    out.push_back(Blank(Tex::kPalettedCache, kGxC8, kSkin, kSkin, kIndices));
    out.push_back(Blank(Tex::kBlend, kGxRGBA8, 256, 384, 393216));
    return out;
}

std::vector<uint8_t> Textures(const char* packName, const char* fileName, const std::vector<TextureDesc>& textures) {
    TexturePackDesc p;
    p.mName = packName;
    p.mFileName = fileName;
    p.mTextures = textures;
    return TextureStreamPackFile(p);
}

// The dent pieces: a panel standing just off the body box on the dent's side,
// in the dent colour, so a damaged zone shows where it is.
struct DentPanel {
    const char* mPiece;
    float mCorners[4][3];
};
constexpr DentPanel kDentPanels[] = {
    {"DAMAGE0_FRONT", {{2.25f, -0.6f, 0.3f}, {2.25f, 0.6f, 0.3f}, {2.25f, -0.6f, 0.9f}, {2.25f, 0.6f, 0.9f}}},
    {"DAMAGE0_REAR", {{-2.25f, -0.6f, 0.3f}, {-2.25f, 0.6f, 0.3f}, {-2.25f, -0.6f, 0.9f}, {-2.25f, 0.6f, 0.9f}}},
    {"DAMAGE0_FRONTLEFT", {{0.8f, 0.95f, 0.3f}, {1.8f, 0.95f, 0.3f}, {0.8f, 0.95f, 0.9f}, {1.8f, 0.95f, 0.9f}}},
    {"DAMAGE0_FRONTRIGHT", {{0.8f, -0.95f, 0.3f}, {1.8f, -0.95f, 0.3f}, {0.8f, -0.95f, 0.9f}, {1.8f, -0.95f, 0.9f}}},
    {"DAMAGE0_REARLEFT", {{-1.8f, 0.95f, 0.3f}, {-0.8f, 0.95f, 0.3f}, {-1.8f, 0.95f, 0.9f}, {-0.8f, 0.95f, 0.9f}}},
    {"DAMAGE0_REARRIGHT", {{-1.8f, -0.95f, 0.3f}, {-0.8f, -0.95f, 0.3f}, {-1.8f, -0.95f, 0.9f}, {-0.8f, -0.95f, 0.9f}}},
};

// The dent colour, in the vertices (RGBA8, red in the high byte): a saturated
// yellow nothing else on the disc wears. Untextured, so the car loads the
// same textures as before.
constexpr uint32_t kSampleDentColour = 0xFFD000FFu;

void MakeDentPanel(SolidDesc& s, const DentPanel& panel) {
    s.mVertices.clear();
    s.mTextures.clear();
    const float uvs[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    for (int c = 0; c < 3; ++c) s.mMin[c] = s.mMax[c] = panel.mCorners[0][c];
    for (int k = 0; k < 4; ++k) {
        SolidVertexDesc v;
        for (int c = 0; c < 3; ++c) {
            v.mPosition[c] = panel.mCorners[k][c];
            s.mMin[c] = std::min(s.mMin[c], v.mPosition[c]);
            s.mMax[c] = std::max(s.mMax[c], v.mPosition[c]);
        }
        v.mNormal[0] = 0.0f, v.mNormal[1] = 0.0f, v.mNormal[2] = 1.0f;
        v.mColour = kSampleDentColour;
        v.mUV[0] = uvs[k][0], v.mUV[1] = uvs[k][1];
        s.mVertices.push_back(v);
    }
    // Both windings, so it shows whichever way faces are culled.
    s.mStrips = {{.mIndices = {0, 1, 2, 3}, .mTexture0 = kSolidNoTexture},
                 {.mIndices = {1, 0, 3, 2}, .mTexture0 = kSolidNoTexture}};
}

const DentPanel* DentPanelOf(const std::string& model) {
    for (const DentPanel& d : kDentPanels)
        if (model.find(std::string("_") + d.mPiece + "_") != std::string::npos) return &d;
    return nullptr;
}

// The part a sample car model shows ("BODY" of "<TYPE>_KIT00_BODY_A"); empty
// for a morph target or another car's model.
std::string SampleCarPartOf(const std::string& model) {
    const std::string prefix = std::string(kSampleCarTypeName) + "_KIT";
    if (model.compare(0, prefix.size(), prefix) != 0 || model.size() < prefix.size() + 5) return {};
    const size_t from = prefix.size() + 3, to = model.rfind('_');
    if (to == std::string::npos || to <= from || model.find("_T", from) != std::string::npos) return {};
    return model.substr(from, to - from);
}

// The part whose shape a sample car model has: a morph target
// ("<TYPE>_KIT00_BUMPER_FRONT_T3_A") takes its part's, which it reshapes.
std::string SampleCarShapeOf(const std::string& model) {
    const size_t lod = model.rfind('_'), t = lod == std::string::npos ? lod : model.rfind("_T", lod);
    const bool target = t != std::string::npos && t + 2 < lod && model.find_first_not_of("0123456789", t + 2) == lod;
    return SampleCarPartOf(target ? model.substr(0, t) + model.substr(lod) : model);
}

// A solid stream pack of one small solid per model (a triangle where the
// sample car's shape has no part of that name), each with the markers given
// for its name (none when markers is null).
std::vector<uint8_t> Geometry(const std::vector<std::string>& models,
                              std::vector<SolidMarkerDesc> (*markers)(const std::string&) = nullptr) {
    SolidListDesc list;
    for (const std::string& m : models) {
        SolidDesc s;
        s.mName = m;
        if (markers) s.mMarkers = markers(m);
        s.mVertices.resize(3);
        s.mVertices[1].mPosition[0] = s.mVertices[2].mPosition[1] = 0.5f;
        s.mStrips = {{.mIndices = {0, 1, 2}, .mTexture0 = kSolidNoTexture}};
        s.mMax[0] = s.mMax[1] = 0.5f;
        BuildSampleCarPart(s, SampleCarShapeOf(m), kSampleCarSpecsName);
        if (SampleCarPartOf(m).empty() && !SampleCarShapeOf(m).empty()) {
            // A morph target lends its corners and is never drawn: it names no texture or material.
            s.mTextures.clear();
            s.mLightMaterials.clear();
            for (SolidStripDesc& strip : s.mStrips) strip.mTexture0 = strip.mLightMaterial = kSolidNoTexture, strip.mFlags = 0;
        }
        if (const DentPanel* dent = DentPanelOf(m)) MakeDentPanel(s, *dent);
        if (kSampleDiscCarriesSculptData) AddSampleCarMorphs(s); // the sculptable parts' shapes and zone outlines
        list.mSolids.push_back(s);
    }
    return SolidStreamPackFile(list);
}

// The plate models as a solid list bundle.
std::vector<uint8_t> PlateGeometry() {
    SolidListDesc list;
    for (const char* name : {"PLATE_A", "PLATE_B"}) {
        SolidDesc s;
        s.mName = name;
        BuildSampleCarPlate(s, "PLATE_DEFAULT");
        list.mSolids.push_back(s);
    }
    ChunkWriter w;
    WriteSolidList(w, list);
    return w.Take();
}

// The models the sample car's parts name: "<TYPE>_<KIT>_<PART>_<LOD>", LODs A to C,
// the bumpers, the left skirt and the hood also "..._T0_<LOD>" to "..._T10_<LOD>".
std::vector<std::string> SampleCarModels() {
    std::vector<std::string> out;
    const std::string type = kSampleCarTypeName;
    const struct {
        const char* mKit;
        const char* mPart;
        bool mMorphs;
    } parts[] = {{"KIT00", "BODY", false},          {"KIT01", "BODY", false},          {"KIT00", "BUMPER_FRONT", true},
                 {"KIT00", "BUMPER_REAR", true},    {"KIT01", "BUMPER_FRONT", true},   {"KIT01", "BUMPER_REAR", true},
                 {"KIT00", "WHEEL", false},         {"KIT00", "WHEEL_REAR", false},    {"KIT00", "BRAKE", false},
                 {"KIT00", "HEADLIGHT_LEFT", false}, {"KIT00", "HEADLIGHT_RIGHT", false}, {"KIT00", "BRAKELIGHT_LEFT", false},
                 {"KIT00", "BRAKELIGHT_RIGHT", false}, {"KIT00", "SEAT", false},
                 {"KIT00", "BASE", false}};
    // The dent pieces at LOD A only; the bumpers' carry their morph targets too.
    for (const DentPanel& d : kDentPanels) {
        const std::string stem = type + "_KIT00_" + d.mPiece;
        out.push_back(stem + "_A");
        if (std::string(d.mPiece) == "DAMAGE0_FRONT" || std::string(d.mPiece) == "DAMAGE0_REAR")
            for (uint32_t t = 0; t <= kSampleBumperMorphTargets; ++t) out.push_back(stem + "_T" + std::to_string(t) + "_A");
    }
    std::vector<std::remove_cvref_t<decltype(parts[0])>> all(std::begin(parts), std::end(parts));
    if (kSampleDiscCarriesSculptData) all.push_back({"KIT00", "SKIRT_LEFT", true});
    if (kSampleDiscCarriesSculptData) all.push_back({"KIT00", "HOOD", true});
    for (const auto& p : all)
        for (const char lod : {'A', 'B', 'C'}) {
            const std::string stem = type + "_" + p.mKit + "_" + p.mPart;
            out.push_back(stem + "_" + lod);
            if (p.mMorphs)
                for (int t = 0; t <= 10; ++t) out.push_back(stem + "_T" + std::to_string(t) + "_" + lod);
        }
    return out;
}

// The sample car's two sculptable roof scoops (kits 0 and 1), LODs A to C,
// each with its targets "..._T0_<LOD>" to "..._T10_<LOD>". A race never
// loads them: the car's own pack, whose header every car load reads, leaves
// them to the shared roof-scoop pack.
std::vector<std::string> SampleCarRoofScoopModels() {
    std::vector<std::string> out;
    if (!kSampleDiscCarriesSculptData) return out;
    for (const char* kit : {"KIT00", "KIT01"})
        for (const char lod : {'A', 'B', 'C'}) {
            const std::string stem = std::string(kSampleCarTypeName) + "_" + kit + "_ROOFSCOOP";
            out.push_back(stem + "_" + lod);
            for (int t = 0; t <= 10; ++t) out.push_back(stem + "_T" + std::to_string(t) + "_" + lod);
        }
    return out;
}

// "<TYPE>_<KIT>_<PART>_<LOD>": the part's markers at every LOD (the morph targets take none).
std::vector<SolidMarkerDesc> SampleCarMarkers(const std::string& model) {
    const std::string part = SampleCarPartOf(model);
    return part.empty() ? std::vector<SolidMarkerDesc>{} : SampleCarModelMarkers(part);
}

// The vinyl file: the sample vinyls at 2,048-byte steps, where the program's
// built-in offset table (generated from the same list) says.
std::vector<uint8_t> VinylFile() { return SampleVinylFile(); }

bool WriteCarFile(const std::filesystem::path& root, const std::string& rel, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories((root / rel).parent_path());
    return WriteFileBytes((root / rel).string(), bytes);
}

bool BuildCarFiles(const std::filesystem::path& root) {
    const std::string base = kSampleCarSpecsName;
    bool ok = WriteCarFile(root, std::string("CARS/") + kSampleCarTypeName + "/GEOMETRY.BIN", Geometry(SampleCarModels(), SampleCarMarkers));
    ok = ok && WriteCarFile(root, std::string("CARS/") + kSampleCarTypeName + "/TEXTURES.BIN",
                     Textures("SAMPLECAR_TEXTURES", "CARS\\SAMPLECAR\\TEXTURES.BIN",
                              {Solid(base + "_SKIN1", 0xF0F0F0), EncodedTexture(base + "_WHEEL", 4, 8, 8, SampleCarWheelTexels()),
                               Solid(base + "_KIT00_HEADLIGHT_ON", 0xFFFFE0), Solid(base + "_KIT00_HEADLIGHT_GLASS_ON", 0xC0E0FF),
                               Solid(base + "_KIT00_BRAKELIGHT_OFF", 0x800000),
                               Solid(base + "_KIT00_BRAKELIGHT_GLASS_OFF", 0xA02020), Solid(base + "_INTERIOR", 0x303030),
                               // The other light states the light bits switch to: headlights off, brake lights on.
                               Solid(base + "_KIT00_HEADLIGHT_OFF", 0x606058), Solid(base + "_KIT00_HEADLIGHT_GLASS_OFF", 0x506070),
                               Solid(base + "_KIT00_BRAKELIGHT_ON", 0xFF1010), Solid(base + "_KIT00_BRAKELIGHT_GLASS_ON", 0xFF4040)}));
    // The shared texture packs, one texture each.
    const char* const sharedTextures[] = {"", "SPOILER", "EXHAUST", "SEAT", "GROUP01", "GROUP02", "GROUP03", "GROUP04",
                                          "GROUP05", "GROUP06", "GROUP07", "GROUP08", "BRAKE", "BRAKEROTOR", "VINYLS"};
    for (const char* dir : sharedTextures) {
        const std::string d = dir;
        const std::string rel = d.empty() ? "CARS/TEXTURES.BIN" : d == "VINYLS" ? "CARS/VINYLS/LIVERYTEXTURES.BIN"
                                                                                : "CARS/" + d + "/TEXTURES.BIN";
        const std::string tex = (d.empty() ? std::string("CARS") : d) + "_SHARED";
        std::vector<TextureDesc> textures = {Solid(tex, 0x808080)};
        if (d.empty()) {
            const std::vector<TextureDesc> skins = SkinTextures();
            textures.insert(textures.end(), skins.begin(), skins.end());
        }
        ok = ok && WriteCarFile(root, rel, Textures(tex.c_str(), rel.c_str(), textures));
    }
    // The shared geometry packs (one brake, spoiler, exhaust and seat part; the
    // roof-scoop pack also the sample car's sculptable scoops), and the memory
    // file of their headers.
    const char* const sharedGeometry[] = {"GROUP01", "GROUP02", "GROUP03", "GROUP04", "GROUP05", "GROUP06", "GROUP07",
                                          "GROUP08", "BRAKE",   "BRAKEROTOR", "SPOILER", "ROOFSCOOP", "EXHAUST", "SEAT"};
    std::vector<MemoryFileSource> headers;
    for (const char* dir : sharedGeometry) {
        const std::string d = dir;
        std::vector<std::string> models = {d + "_SHARED_PART_A"};
        if (d == "ROOFSCOOP") {
            const std::vector<std::string> scoops = SampleCarRoofScoopModels();
            models.insert(models.end(), scoops.begin(), scoops.end());
        }
        const std::vector<uint8_t> bytes = Geometry(models);
        ok = ok && WriteCarFile(root, "CARS/" + d + "/GEOMETRY.BIN", bytes);
        headers.push_back({"CARS\\" + d + "\\GEOMETRY.BIN", bytes, 32768});
    }
    // The plates are loaded whole as chunk files, so they are plain bundles, not stream packs.
    ok = ok && WriteCarFile(root, "CARS/PLATES/GEOMETRY.BIN", PlateGeometry());
    TexturePackDesc plates;
    plates.mName = "PLATES";
    plates.mFileName = "CARS\\PLATES\\TEXTURES.BIN";
    plates.mTextures = {Solid("PLATE_DEFAULT", 0xF0F0F0)};
    ok = ok && WriteCarFile(root, "CARS/PLATES/TEXTURES.BIN", TexturePackBundle(plates));
    ok = ok && WriteCarFile(root, "GLOBAL/CarHeadersMemoryFile.bin", MemoryFileImage(headers));
    ok = ok && WriteCarFile(root, "CARS/VINYLS/VINYLS.BIN", VinylFile());
    return ok;
}

} // namespace

KL_DISC_PART("cars", BuildCarFiles);

} // namespace kltools
