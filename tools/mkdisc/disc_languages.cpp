// Sample-disc part: the language files ("LANGUAGES\<NAME>_GLOBAL.BIN",
// "_FRONTEND.BIN", "_INGAME.BIN") of the sample languages, and the language
// texture pack ("LANGUAGES\LANGUAGETEXTURES.BIN"): the fonts' pages under
// their upper-case names, blank placeholders under the hash-only entries.
#include "fe/engine/loc_format.h"
#include "tools/common/byte_writer.h"
#include "tools/font/font_writer.h"
#include "tools/loc/loc_samples.h"
#include "tools/mkdisc/disc_part.h"
#include "tools/render/texture_pack_writer.h"

#include <cstdio>

namespace {

bool BuildLanguageFiles(const std::filesystem::path& root) {
    std::string error;
    if (!kltools::WriteSampleLanguageFiles((root / "LANGUAGES").string(), error)) {
        std::fprintf(stderr, "mkdisc: %s\n", error.c_str());
        return false;
    }
    kltools::TexturePackDesc pack;
    pack.mName = "LANGUAGETEXTURES";
    pack.mFileName = "LANGUAGETEXTURES.BIN";
    constexpr int kRGBA8 = 6, kI8 = 1;
    for (bool title : {false, true}) {
        kltools::RasterFont font;
        if (!kltools::SampleDiscFont(title, font, error)) {
            std::fprintf(stderr, "mkdisc: %s\n", error.c_str());
            return false;
        }
        // Intensity pages: the coverage is both the texel's grey and its alpha,
        // a quarter of the bytes the language pool and the drive must carry.
        std::vector<uint8_t> grey = font.mPage;
        for (size_t i = 0; i < grey.size(); i += 4) grey[i] = grey[i + 1] = grey[i + 2] = grey[i + 3];
        kltools::TextureDesc page = kltools::EncodedTexture(font.mFont.mTextureName, kI8, int16_t(font.mPageWidth),
                                                            int16_t(font.mPageHeight), grey);
        page.mBlendType = 1;
        pack.mTextures.push_back(page);
    }
    for (int part = 0; part < 3; ++part)
        for (const uint32_t* h = LocFormat::kFontTextures[part]; h < LocFormat::kFontTextures[part] + 8 && *h; ++h) {
            if (*h == LocFormat::StringHash("FONT_ZQF_BODY") || *h == LocFormat::StringHash("FONT_ZQF_TITLE")) continue;
            kltools::TextureDesc t;
            t.mName = "FONT_PLACEHOLDER_" + std::to_string(*h);
            t.mNameHash = *h;
            t.mFormat = kRGBA8;
            t.mImage.assign(8 * 8 * 4, 0);
            pack.mTextures.push_back(t);
        }
    return kltools::WriteFileBytes((root / "LANGUAGES" / "LANGUAGETEXTURES.BIN").string(),
                                   kltools::TextureStreamPackFile(pack));
}

} // namespace

KL_DISC_PART("languages", BuildLanguageFiles);
