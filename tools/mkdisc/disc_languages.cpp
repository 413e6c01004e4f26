// Sample-disc part: the language files ("LANGUAGES\<NAME>_GLOBAL.BIN",
// "_FRONTEND.BIN", "_INGAME.BIN") of the sample languages, and the language
// texture pack ("LANGUAGES\LANGUAGETEXTURES.BIN") with blank placeholders
// under the font-texture hashes until the fonts are drawn.
#include "fe/engine/loc_format.h"
#include "tools/common/byte_writer.h"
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
    constexpr int kRGBA8 = 6;
    for (int part = 0; part < 3; ++part)
        for (const uint32_t* h = LocFormat::kFontTextures[part]; h < LocFormat::kFontTextures[part] + 8 && *h; ++h) {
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
