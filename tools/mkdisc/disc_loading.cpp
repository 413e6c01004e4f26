// Sample-disc part: the loading screens' pictures ("GLOBAL\LOADINGTEXTURES.BUN",
// a dark ground and three pictures for each of the first tips) and the pause
// menu's bundle ("GLOBAL\InGamePause.bun", its menu package), which takes the
// place of the placeholder the regions part writes before it.
#include "tools/chunks/chunk_writer.h"
#include "tools/common/byte_writer.h"
#include "tools/fng/fng_disc_packages.h"
#include "tools/fng/fng_garage_screen_packages.h"
#include "tools/fng/fng_menu_packages.h"
#include "tools/fng/fng_postrace_packages.h"
#include "tools/mkdisc/disc_part.h"
#include "tools/render/texture_pack_writer.h"

#include <cstdio>
#include <string>

namespace kltools {

namespace {

// The tips with pictures: "LOAD_TIP_001" to "LOAD_TIP_005".
constexpr int kTipsWithPictures = 5;

std::vector<uint8_t> Picture(int w, int h, uint32_t (*rgb)(int x, int y, int tip), int tip) {
    std::vector<uint8_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = rgb(x, y, tip);
            out.insert(out.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255});
        }
    return out;
}

// Left: a road in perspective; middle: a kerb's stripes; right: a start light.
uint32_t RoadPicture(int x, int y, int tip) {
    const int half = 2 + y / 2, centre = 16;
    if (x > centre - half && x < centre + half) return (x == centre && y % 4 < 2) ? 0xF0F0F0u : 0x303038u;
    return 0x205020u + uint32_t(tip * 0x101000);
}
uint32_t KerbPicture(int x, int y, int tip) { return ((x + y + tip) / 4) % 2 ? 0xE02020u : 0xF0F0F0u; }
uint32_t LightPicture(int x, int y, int tip) {
    const int dx = x - 16, dy = (y % 11) - 5;
    if (dx * dx + dy * dy > 20) return 0x101010u;
    return y / 11 == tip % 3 ? 0x20E020u : 0x402020u;
}

std::vector<uint8_t> LoadingTexturesBundle() {
    TexturePackDesc p;
    p.mName = "LOADINGTEXTURES";
    p.mFileName = "GLOBAL\\LOADINGTEXTURES.BUN";
    p.mDataKey = 0x0FE60020;
    p.mTextures.push_back(EncodedTexture("BLACK", 4, 8, 8, Picture(8, 8, [](int, int, int) { return 0x000000u; }, 0)));
    for (int tip = 1; tip <= kTipsWithPictures; ++tip) {
        char name[32];
        std::snprintf(name, sizeof name, "LOAD_TIP_%03d", tip);
        const std::string base = name;
        p.mTextures.push_back(EncodedTexture(base + "_L", 4, 32, 32, Picture(32, 32, &RoadPicture, tip)));
        p.mTextures.push_back(EncodedTexture(base + "_M", 4, 32, 32, Picture(32, 32, &KerbPicture, tip)));
        p.mTextures.push_back(EncodedTexture(base + "_RIGHT", 4, 32, 32, Picture(32, 32, &LightPicture, tip)));
    }
    ChunkWriter w;
    w.Pad(24);
    w.AlignNextPayload(4);
    WriteTexturePack(w, p);
    return w.Take();
}

std::vector<uint8_t> InGamePauseBundle() {
    ChunkWriter w;
    w.Pad(24);
    std::string error;
    if (!WriteFngPackageChunk(w, FngAnimMenuDescription("FePauseMain.fng").c_str(), true, error)) {
        fprintf(stderr, "mkdisc: FePauseMain.fng: %s\n", error.c_str());
        return {};
    }
    // The restart from the pause menu offers a repair first: its dialog comes
    // with the menu.
    if (!WriteFngPackageChunk(w, FngPostRaceDescription("FeDamageDialog.fng").c_str(), true, error)) {
        fprintf(stderr, "mkdisc: FeDamageDialog.fng: %s\n", error.c_str());
        return {};
    }
    // The pause menu's photo mode.
    if (!WriteFngPackageChunk(w, FngPostRaceDescription("FePhotoMode.fng").c_str(), true, error)) {
        fprintf(stderr, "mkdisc: FePhotoMode.fng: %s\n", error.c_str());
        return {};
    }
    // The pause menu's tuning: the raced car's sliders.
    if (!WriteFngPackageChunk(w, FngGarageScreenDescription("FECustomization_TUNING.fng").c_str(), true, error)) {
        fprintf(stderr, "mkdisc: FECustomization_TUNING.fng: %s\n", error.c_str());
        return {};
    }
    return w.Take();
}

bool BuildLoadingAndPauseFiles(const std::filesystem::path& root) {
    const std::vector<uint8_t> pause = InGamePauseBundle();
    return !pause.empty() && WriteFileBytes((root / "GLOBAL" / "InGamePause.bun").string(), pause) &&
           WriteFileBytes((root / "GLOBAL" / "LOADINGTEXTURES.BUN").string(), LoadingTexturesBundle());
}

} // namespace

KL_DISC_PART("loading screens and pause", BuildLoadingAndPauseFiles);

} // namespace kltools
