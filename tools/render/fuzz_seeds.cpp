// Writes seed inputs for the texture-pack, stream-pack-header, light
// material and solid-list fuzz targets into four directories, made with the
// same writers as the tests.
#include "foundation/base/name_hash.h"
#include "tools/render/light_flare_writer.h"
#include "tools/render/light_material_writer.h"
#include "tools/render/light_pack_writer.h"
#include "tools/render/sun_writer.h"
#include "tools/render/solid_writer.h"
#include "tools/render/stream_pack_writer.h"
#include "tools/render/texture_pack_writer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {
void Write(const std::string& path, const std::vector<uint8_t>& bytes, size_t skip = 0) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data() + skip, 1, bytes.size() - skip, f);
    std::fclose(f);
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 5 || argc > 8) {
        std::fprintf(stderr, "usage: render_fuzz_seeds <texture-pack dir> <stream-pack dir> <light-material dir> <solid-list dir> [<light-pack dir> [<sun dir> [<light-flare-pack dir>]]]\n");
        return 1;
    }
    kltools::TexturePackDesc pack;
    pack.mTextures = {{.mName = "ROAD", .mImage = std::vector<uint8_t>(128, 0x55)},
                      {.mName = "KERB", .mFormat = 9, .mImage = std::vector<uint8_t>(64, 1),
                       .mPalette = std::vector<uint8_t>(512, 2)}};
    // The fuzz target supplies the pack chunk's own header: seeds are its payload.
    Write(std::string(argv[1]) + "/pack0.bin", kltools::TexturePackBundle(pack), 8);
    pack.mAnimations = {{{"ROAD", "KERB"}, 10, 0}};
    Write(std::string(argv[1]) + "/pack2.bin", kltools::TexturePackBundle(pack), 8);
    pack.mAnimations.clear();
    pack.mParameterRecords = false;
    Write(std::string(argv[1]) + "/pack1.bin", kltools::TexturePackBundle(pack), 8);

    kltools::StreamPackDesc stream;
    stream.mChildren = {{0x33310001, std::vector<uint8_t>(124, 0)}};
    stream.mEntries = {{0x100, std::vector<uint8_t>(300, 1)}, {0x200, std::vector<uint8_t>(260, 2), 600, 1}};
    Write(std::string(argv[2]) + "/stream0.bin", kltools::StreamPackFile(stream));
    // A texture stream pack whose header carries a flip-book over its entries.
    pack.mParameterRecords = true;
    pack.mAnimations = {{{"ROAD", "KERB"}, 10, 0}};
    Write(std::string(argv[2]) + "/stream1.bin", kltools::TextureStreamPackFile(pack));
    pack.mAnimations.clear();

    // The light material target supplies the chunk header too.
    for (const char* name : {"DEFAULT", "CARPAINT"}) {
        kltools::ChunkWriter w;
        kltools::LightMaterialDesc m;
        m.mName = name;
        m.Set(0x54, 1.0f).Set(0x58, 0.8f).Set(0xE4, 2.0f).Set(0xE8, 0.5f).Set(0x64, 1.0f).Set(0x68, 0.5f);
        kltools::WriteLightMaterial(w, m);
        Write(std::string(argv[3]) + "/" + name + ".bin", w.Take(), 8);
    }

    // The solid-list target takes a kind byte (0: a list, 1: one container), then the chunk's payload.
    kltools::SolidDesc solid;
    solid.mName = "FIRST";
    solid.mTextures = {"ROAD", "KERB"};
    solid.mLightMaterials = {"ROAD"};
    solid.mVertexFormat = 2;
    solid.mVertices.resize(4);
    solid.mStrips = {{.mIndices = {0, 1, 2, 3}, .mTexture0 = 0, .mTexture1 = 1, .mLightMaterial = 0}};
    solid.mMarkers = {{.mName = "FLARE"}, {.mName = "EXHAUST"}};
    solid.mSelectionSets = {{{1, 2, 0, 4, 5}}};
    // Morph data (the table, 14-byte vertices, the index) and smoothing keys, as sculptable parts carry them.
    solid.mMorphTargets = {bStringHash("SECOND"), bStringHash("FIRST")};
    solid.mMorphVertices.resize(4);
    solid.mMorphVertices[1].mPosition[0] = 0.5f;
    solid.mMorphIndex = {3, 2, 1, 0};
    solid.mSmoothKeys = {{.mKey = 7, .mGroup = 1}, {.mKey = 9, .mGroup = 2}};
    solid.mSmoothVertices = {{7, 2, 0x00010000}};
    kltools::SolidDesc second = solid;
    second.mName = "SECOND";
    second.mVertexFormat = 0;
    second.mSelectionSets.clear();
    second.mMorphTargets.clear();
    second.mMorphVertices.clear();
    second.mSmoothKeys.clear();
    second.mSmoothVertices.clear();
    kltools::ChunkWriter w;
    w.Pad(8);
    kltools::WriteSolidList(w, {{solid, second}});
    std::vector<uint8_t> list = w.Take();
    list[24 + 7] = 0; // the kind byte in place of the list chunk's size (the target writes its own header)
    Write(std::string(argv[4]) + "/list.bin", list, 24 + 7);
    std::vector<uint8_t> one = kltools::SolidContainerBytes(second);
    one.insert(one.begin() + 8, 1);
    Write(std::string(argv[4]) + "/entry.bin", one, 8);

    // The light pack target supplies the container's header: seeds are its payload.
    if (argc >= 6) {
        const float at[3] = {0, 0, 0}, near[3] = {8, 0, 2};
        kltools::LightPackDesc lights;
        lights.mSection = 6001;
        lights.mLights = {kltools::MakeLight(2, at, 2, 10, 255, 200, 120), kltools::MakeLight(3, near, 1, 12, 90, 90, 255),
                          kltools::MakeLight(0, at, 5, 30, 40, 40, 60)};
        lights.mLights[1].mDirection[0] = -1.0f, lights.mLights[1].mConeAngle = 1.0f;
        lights.mLights[2].mBlendMode = 2;
        kltools::ChunkWriter lw;
        kltools::WriteLightPack(lw, lights);
        Write(std::string(argv[5]) + "/pack.bin", lw.Take(), 8);
    }
    // The sun target supplies the chunk's header too.
    if (argc >= 7) {
        const float light[3] = {-16000, 200, 6500};
        kltools::ChunkWriter sw;
        kltools::WriteSunChunk(sw, {kltools::MakeSunInfo("MIDDAY", light), kltools::MakeSunInfo("SUNSET", light)});
        Write(std::string(argv[6]) + "/sun.bin", sw.Take(), 8);
    }
    // The light-flare pack target supplies the container's header as well.
    if (argc >= 8) {
        kltools::ChunkWriter fw;
        kltools::WriteLightFlarePack(fw, kltools::SampleSectionLightFlares(2204, 10.0f, -20.0f));
        Write(std::string(argv[7]) + "/pack.bin", fw.Take(), 8);
    }
    return 0;
}
