// Sample-disc part: textures. The engine's fixed textures for the in-game
// bundle, the sample track's surface textures and light materials for its
// bundle (one texture of each texel format the track uses), and
// "GLOBAL\DYNTEX.BIN", the stream pack of dynamic and sky textures that
// global loading opens.
#include "render/assets/stream_pack_format.h"
#include "render/shading/light_flare_format.h"
#include "tools/gameplay/gameplay_writer.h"
#include "tools/attrib/effect_writer.h"
#include "tools/cars/sample_car_render.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/common/byte_writer.h"
#include "tools/fng/fe_glyphs.h"
#include "tools/fng/fng_menu_packages.h"
#include "tools/homemenu/strap_notice_writer.h"
#include "tools/mkdisc/disc_part.h"
#include "tools/mkdisc/disc_regions.h"
#include "tools/render/light_material_writer.h"
#include "tools/render/texture_pack_writer.h"
#include "tools/track/minimap_writer.h"
#include "tools/track/sample_character.h"
#include "tools/track/sky_solids.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cmath>
#include <functional>
#include <string>

#include "tools/fng/fng_hud_packages.h"

namespace kltools {

namespace {

// RGBA8 texels from a function of (x, y) giving r, g, b; alpha 255.
std::vector<uint8_t> Texels(int w, int h, const std::function<uint32_t(int, int)>& rgb) {
    std::vector<uint8_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = rgb(x, y);
            out.insert(out.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255});
        }
    return out;
}

uint32_t Noise(int x, int y) { return uint32_t(x * 7919 + y * 104729) * 2654435761u >> 24; }

TexturePackDesc EngineTextures() {
    TexturePackDesc p;
    p.mName = "INGAME";
    p.mFileName = "GLOBAL\\InGameA.bun";
    p.mDataKey = 0x1A6A3E00;
    p.mTextures.push_back(EncodedTexture("WHITE", 4, 8, 8, Texels(8, 8, [](int, int) { return 0xFFFFFFu; })));
    p.mTextures.push_back(EncodedTexture("ROADDETAILNOISE", 4, 16, 16, Texels(16, 16, [](int x, int y) {
                                             const uint32_t n = 96 + Noise(x, y) % 64;
                                             return n << 16 | n << 8 | n;
                                         })));
    // Every car's windows, whole and cracked: their names are the same for every car.
    for (const TextureDesc& glass : SampleCarGlassTextures()) p.mTextures.push_back(glass);
    p.mTextures.push_back(EncodedTexture("CARBONFIBRE_TILE", 4, 8, 8, Texels(8, 8, [](int x, int y) {
                                             return ((x / 2 + y / 2) % 2) ? 0x303030u : 0x101010u;
                                         })));
    // The default texture is looked up by its bare hash, which it carries.
    TextureDesc fallback = EncodedTexture("DEFAULT_TEXTURE", 4, 8, 8, Texels(8, 8, [](int x, int y) {
                                              return ((x + y) % 2) ? 0xFF00FFu : 0x000000u;
                                          }));
    fallback.mNameHash = 0x66994F4A;
    p.mTextures.push_back(fallback);
    // The sun sprite's glow, found by its bare hash: a warm white core fading
    // out to the rim. The sun is added to the sky by its alpha, so the glow
    // keeps it (RGBA8): in RGB565 the whole square was added.
    std::vector<uint8_t> glow = Texels(32, 32, [](int, int) { return 0xFFF4D8u; });
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const float dx = (x - 15.5f) / 16.0f, dy = (y - 15.5f) / 16.0f;
            const float edge = 1.0f - std::sqrt(dx * dx + dy * dy);
            glow[size_t(y * 32 + x) * 4 + 3] = uint8_t(edge > 0.0f ? 255.0f * edge * edge : 0.0f);
        }
    TextureDesc sun = EncodedTexture("SUN_GLOW", 6, 32, 32, glow);
    sun.mNameHash = 0x9E8209BF;
    sun.mBlendType = 2;
    p.mTextures.push_back(sun);
    // The tyres' skid marks: one row per texture band, each a teal that
    // nothing else on the sample track has, darker at the edges of the mark.
    p.mTextures.push_back(EncodedTexture("SKID_COMBINED", 4, 8, 32, Texels(8, 32, [](int, int y) {
                                             const int across = y % 8, edge = across == 0 || across == 7;
                                             const uint32_t g = uint32_t(150 - 10 * (y / 8) - 40 * edge);
                                             return 0x10u << 16 | g << 8 | (g - 10);
                                         })));
    // The racing line's arrows: white chevrons pointing along the ribbon (u) on a
    // pale ground; the vertex colour gives the line its green to red.
    // Blended by alpha: the ribbon fades with distance through its vertex alpha.
    TextureDesc arrows = EncodedTexture("BEST_LINE_ARROWS2", 4, 16, 16, Texels(16, 16, [](int x, int y) {
                                            const int across = y < 8 ? y : 15 - y;
                                            return (x + across) % 8 < 3 ? 0xFFFFFFu : 0xD0D0D0u;
                                        }));
    arrows.mBlendType = 1;
    p.mTextures.push_back(arrows);
    // The lens flare's nine standard elements: soft white discs (LF_RING a
    // ring), added to the sky's light by their alpha, which RGBA8 keeps.
    for (const char* name : {"LF_A", "LF_B", "LF_C", "LF_D", "LF_CRCL", "LF_FLAR", "LF_HXGN", "LF_RING", "LF_SUN"}) {
        const bool ring = std::string(name) == "LF_RING";
        std::vector<uint8_t> disc = Texels(16, 16, [](int, int) { return 0xFFFFFFu; });
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const float dx = (float(x) - 7.5f) / 7.5f, dy = (float(y) - 7.5f) / 7.5f;
                const float r = std::sqrt(dx * dx + dy * dy);
                const float a = ring ? 1.0f - std::fabs(r - 0.8f) * 5.0f : 1.0f - r;
                disc[size_t(y * 16 + x) * 4 + 3] = uint8_t(a > 0.0f ? 255.0f * a : 0.0f);
            }
        TextureDesc t = EncodedTexture(name, 6, 16, 16, disc);
        t.mBlendType = 2;
        p.mTextures.push_back(t);
    }
    // The particle effects' puffs: soft discs, grey smoke and brown dust,
    // blended by their alpha. In RGBA8: a particle's shape is its texture's
    // alpha, which RGB565 has not (every puff drew as its whole square).
    for (const auto& [name, rgb] : {std::pair<const char*, uint32_t>{"SMOKE", 0xB0B0B0u}, {"DUST", 0xA08860u}}) {
        std::vector<uint8_t> puff = Texels(16, 16, [rgb = rgb](int, int) { return rgb; });
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const float dx = (float(x) - 7.5f) / 7.5f, dy = (float(y) - 7.5f) / 7.5f;
                const float edge = 1.0f - (dx * dx + dy * dy);
                puff[size_t(y * 16 + x) * 4 + 3] = uint8_t(edge > 0.0f ? 255.0f * edge : 0.0f);
            }
        TextureDesc t = EncodedTexture(name, 6, 16, 16, puff);
        t.mBlendType = 1;
        p.mTextures.push_back(t);
    }
    // A glass shard: a white diamond, hard-edged as broken glass is (its alpha
    // is all or nothing), blended by its alpha so that the shard fades as its
    // colour does. White: the emitter's colour is the shards' pale blue, which
    // a blue texel would deepen.
    {
        std::vector<uint8_t> shard = Texels(8, 8, [](int, int) { return 0xFFFFFFu; });
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                shard[size_t(y * 8 + x) * 4 + 3] = std::abs(2 * x - 7) + std::abs(2 * y - 7) <= 8 ? 255 : 0;
        TextureDesc t = EncodedTexture(kSampleGlassTexture, 6, 8, 8, shard);
        t.mBlendType = 1;
        p.mTextures.push_back(t);
    }
    // The race intros' character: skin, the yellow outfit and a chequered flag;
    // and the characters' effects: a dark blob shadow blended by its alpha,
    // fading to the rim, and the flood light's pool, added to the ground by
    // its alpha. Both in RGBA8: the ground quads take their shape from it.
    p.mTextures.push_back(EncodedTexture(kSampleCharacterTextures[0], 4, 8, 8, Texels(8, 8, [](int, int) { return 0x7A5038u; })));
    p.mTextures.push_back(EncodedTexture(kSampleCharacterTextures[1], 4, 8, 8,
                                         Texels(8, 8, [](int, int) { return kSampleCharacterOutfitRgb; })));
    p.mTextures.push_back(EncodedTexture(kSampleCharacterTextures[2], 4, 8, 8, Texels(8, 8, [](int x, int y) {
                                             return ((x / 2 + y / 2) % 2) ? 0xFFFFFFu : 0x101010u;
                                         })));
    for (const bool flood : {false, true}) {
        std::vector<uint8_t> pool = Texels(16, 16, [flood](int, int) { return flood ? 0xFFFFFFu : 0x000000u; });
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const float dx = (float(x) - 7.5f) / 7.5f, dy = (float(y) - 7.5f) / 7.5f;
                const float edge = 1.0f - std::sqrt(dx * dx + dy * dy);
                pool[size_t(y * 16 + x) * 4 + 3] = uint8_t(edge > 0.0f ? std::min(255.0f, 400.0f * edge) : 0.0f);
            }
        TextureDesc t = EncodedTexture(flood ? kFloodLightTexture : kCharacterShadowTexture, 6, 16, 16, pool);
        t.mBlendType = flood ? 2 : 1;
        p.mTextures.push_back(t);
    }
    // The sparks: the emitters' hot dot, and the streaks' hot core (PS2_SPARKS) and pale trail (PS2_CONTRAIL).
    p.mTextures.push_back(EncodedTexture("SPARK", 4, 8, 8, Texels(8, 8, [](int, int) { return 0xFFD080u; })));
    p.mTextures.push_back(EncodedTexture("PS2_SPARKS", 4, 8, 8, Texels(8, 8, [](int, int y) {
                                             return y == 0 || y == 7 ? 0xC06020u : 0xFFE0A0u;
                                         })));
    p.mTextures.push_back(EncodedTexture("PS2_CONTRAIL", 4, 8, 8, Texels(8, 8, [](int, int) { return 0xD0D0D0u; })));
    // The light flares' glows (white, fading out from the middle, added to what is
    // drawn) and the two-player headlight patch, a soft oval.
    for (int i = 0; i < LightFlareData::kNumTextures; ++i) {
        std::vector<uint8_t> glow = Texels(16, 16, [](int, int) { return 0xFFFFFFu; });
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const float dx = (float(x) - 7.5f) / 7.5f, dy = (float(y) - 7.5f) / 7.5f;
                const float edge = 1.0f - std::sqrt(dx * dx + dy * dy);
                glow[size_t(y * 16 + x) * 4 + 3] = uint8_t(edge > 0.0f ? 255.0f * edge : 0.0f);
            }
        TextureDesc t = EncodedTexture("LIGHTFLARE" + std::to_string(i), 6, 16, 16, glow);
        t.mNameHash = LightFlareData::kTextureHashes[i];
        t.mBlendType = 2;
        p.mTextures.push_back(t);
        if (i == 0) {
            TextureDesc patch = EncodedTexture("2PLAYERHEADLIGHT1", 6, 16, 16, glow);
            patch.mBlendType = 2;
            p.mTextures.push_back(patch);
        }
    }
    return p;
}

TexturePackDesc TrackTextures() {
    TexturePackDesc p;
    p.mName = "L6R_TEXTURES";
    p.mFileName = "TRACKS\\L6R.BUN";
    p.mDataKey = 0x6000;
    p.mTextures.push_back(EncodedTexture("ROAD", 4, 32, 32, Texels(32, 32, [](int x, int y) {
                                             const uint32_t n = 48 + Noise(x, y) % 24;
                                             return n << 16 | n << 8 | (n + 4);
                                         })));
    p.mTextures.push_back(EncodedTexture("KERB", 14, 16, 16, Texels(16, 16, [](int x, int) {
                                             return (x / 4) % 2 ? 0xE02020u : 0xF0F0F0u;
                                         })));
    p.mTextures.push_back(EncodedTexture("VERGE", 9, 16, 16, Texels(16, 16, [](int x, int y) {
                                             return (Noise(x, y) % 4) ? 0x6A5A30u : 0x4A6A28u;
                                         })));
    p.mTextures.push_back(EncodedTexture("GRASS", 6, 16, 16, Texels(16, 16, [](int x, int y) {
                                             return uint32_t(40 + Noise(x, y) % 40) << 8 | 0x201010u;
                                         })));
    p.mTextures[0].mWrapBits = 3; // repeats along the road
    // The sign beside the start: four frames at 10 per second, a bar moving down the board.
    for (int f = 0; f < 4; ++f)
        p.mTextures.push_back(EncodedTexture(f == 0 ? std::string("SIGN") : "SIGN_" + std::to_string(f), 4, 16, 16,
                                             Texels(16, 16, [f](int, int y) {
                                                 return y / 4 == f ? 0xF0D020u : 0x203060u;
                                             })));
    p.mAnimations = {{{"SIGN", "SIGN_1", "SIGN_2", "SIGN_3"}, 10, 0}};
    // The sky-style textures: a gradient from the zenith (row 0) to the horizon's pale blue.
    for (const char* sky : {kSkyStyleTexture, kSkyEnvmapTexture})
        p.mTextures.push_back(EncodedTexture(sky, 4, 8, 32, Texels(8, 32, [](int, int y) {
                                                 uint32_t c = 0;
                                                 for (int s = 0; s < 24; s += 8) {
                                                     const int a = int(kSkyZenithColour >> s & 0xFF), b = int(kSkyHorizonColour >> s & 0xFF);
                                                     c |= uint32_t(a + (b - a) * y / 31) << s;
                                                 }
                                                 return c;
                                             })));
    return p;
}

// The front end's wrist-strap notices, streamed by "FeStrapScreen_Rev.fng":
// one a language of the disc for the region's build, intensity only, and a
// "_WS" one squeezed into the middle three quarters, as the wide screen
// stretches it back. Then the logo in its corner.
void AddStrapNoticeTextures(TexturePackDesc& p) {
    const struct {
        int mConsoleLanguage;
        const char* mName;
    } languages[] = {{1, "ENGLISH"}, {2, "GERMAN"}, {3, "FRENCH"}};
    const int w = kStrapNoticeWidth, h = kStrapNoticeHeight;
    for (const auto& l : languages) {
        std::vector<uint8_t> rgba;
        std::string error;
        if (!DrawStrapNoticeRgba(l.mConsoleLanguage, rgba, error)) {
            std::fprintf(stderr, "mkdisc: the %s strap notice: %s\n", l.mName, error.c_str());
            continue;
        }
        std::vector<uint8_t> wide(rgba.size(), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int from = (x - w / 8) * 4 / 3;
                for (int c = 0; c < 4; ++c)
                    wide[size_t(y * w + x) * 4 + c] =
                        c == 3 ? 255 : from >= 0 && from < w ? rgba[size_t(y * w + from) * 4 + c] : 0;
            }
        for (const bool ws : {false, true}) {
            TextureDesc notice = EncodedTexture(std::string("WII_STRAP_NOTICE_NA_") + l.mName + (ws ? "_WS" : ""), 1,
                                                int16_t(w), int16_t(h), ws ? wide : rgba);
            notice.mStreamFlags = eStreamingEntry::kCompressed;
            p.mTextures.push_back(notice);
        }
    }
    constexpr int lw = int(kFngStrapLogoW), lh = int(kFngStrapLogoH);
    p.mTextures.push_back(EncodedTexture("ZQF07_LOGO", 5, int16_t(lw), int16_t(lh), Texels(lw, lh, [](int x, int y) {
                                             const bool border = x < 2 || y < 2 || x >= lw - 2 || y >= lh - 2;
                                             const bool stripe = (x + y) / 6 % 2 == 0 && y > 8 && y < lh - 8;
                                             return border || stripe ? 0xF0C020u : 0x802010u;
                                         })));
}

TexturePackDesc DynamicTextures() {
    TexturePackDesc p;
    p.mName = "DYNTEX";
    p.mFileName = "GLOBAL\\DYNTEX.BIN";
    TextureDesc dyn = EncodedTexture("DYNAMIC_0XAB0E817D", 4, 16, 16, Texels(16, 16, [](int x, int y) {
                                         return uint32_t(x * 16) << 16 | uint32_t(y * 16) << 8 | 0x80u;
                                     }));
    dyn.mNameHash = 0xAB0E817D;
    p.mTextures.push_back(dyn);
    TextureDesc sky = EncodedTexture("SKY_CLOUDS", 14, 32, 32, Texels(32, 32, [](int x, int y) {
                                         const uint32_t n = 160 + Noise(x / 4, y / 4) % 96;
                                         return n << 16 | n << 8 | 0xFFu;
                                     }));
    sky.mStreamFlags = eStreamingEntry::kCompressed;
    p.mTextures.push_back(sky);
    TextureDesc horizon = EncodedTexture("SKY_HORIZON", 4, 32, 16, Texels(32, 16, [](int, int y) {
                                             return uint32_t(120 + y * 8) << 8 | 0x4060FFu;
                                         }));
    horizon.mStreamFlags = eStreamingEntry::kCompressedInPlace;
    p.mTextures.push_back(horizon);
    // The controller configuration's pictures: the remote alone, and the
    // remote with the nunchuk beside it (white bodies, a blue cross and buttons).
    for (const bool nunchuk : {false, true}) {
        TextureDesc picture = EncodedTexture(nunchuk ? "CONTROLLER_REMOTE_NUNCHUK" : "CONTROLLER_REMOTE", 4, 32, 64,
                                             Texels(32, 64, [nunchuk](int x, int y) {
                                                 const bool remote = x >= 10 && x < 22 && y >= 4 && y < 60;
                                                 const bool chuk = nunchuk && x >= 1 && x < 8 && y >= 30 && y < 52;
                                                 const bool cross = (x >= 14 && x < 18 && y >= 10 && y < 20) ||
                                                                    (x >= 11 && x < 21 && y >= 13 && y < 17);
                                                 const bool button = x >= 13 && x < 19 && (y / 6 == 5 || y / 6 == 8);
                                                 if (remote && (cross || button)) return 0x3050C0u;
                                                 if (remote || chuk) return 0xF0F0F0u;
                                                 return 0x202028u;
                                             }));
        picture.mNameHash = nunchuk ? 0xE33BDF80u : 0xE33BDF7Fu;
        p.mTextures.push_back(picture);
    }
    // The sample track's minimaps, streamed by the HUD while racing (blended: clear around the road).
    std::string error;
    for (const MinimapDrawing& m : SampleTrackMinimaps(&error, {kSampleSideRouteLayout})) {
        TextureDesc map = EncodedTexture(m.mName, 5, int16_t(m.mTexels), int16_t(m.mTexels), m.mRGBA);
        map.mBlendType = 1;
        p.mTextures.push_back(map);
    }
    if (!error.empty()) std::fprintf(stderr, "mkdisc: %s\n", error.c_str());
    // Car reflections' fixed environments. The split screen's static ones by
    // track: sky above, ground below, each track's sky a little bluer.
    const char* const skies[] = {"GL_SKY_2P_ENVMAP_01", "GL_SKY_2P_ENVMAP_02", "GL_SKY_2P_ENVMAP_03", "GL_SKY_2P_ENVMAP_04"};
    for (int i = 0; i < 4; ++i)
        p.mTextures.push_back(EncodedTexture(skies[i], 4, 32, 32, Texels(32, 32, [i](int, int y) {
                                                 const uint32_t tint = uint32_t(i * 24);
                                                 return y < 16 ? (uint32_t(96 + y * 6) << 16 | uint32_t(140 + y * 4) << 8 | (200 + tint / 4))
                                                               : (uint32_t(60 + tint) << 16 | 0x5040u);
                                             })));
    // The front end's car select per garage, as the paint mirrors it (its
    // top is what upturned panels face): a dim room with a broad light panel
    // overhead and a strip light below it. The reflection is added to the
    // paint, so the room stays dark: only the lights show on the car.
    const char* const garages[] = {"QRACE_CARSELECTENVMAPWII", "CAREER_CARSELECTENVMAPWII", "CSHOP_CARSELECTENVMAPWII",
                                   "CARLOT_CARSELECTENVMAPWII"};
    for (int i = 0; i < 4; ++i)
        p.mTextures.push_back(EncodedTexture(garages[i], 4, 32, 32, Texels(32, 32, [i](int x, int y) {
                                                 const bool panel = y >= 2 && y < 9 && x > 4 && x < 27;
                                                 const bool strip = (y == 11 || y == 12) && x % 16 > 2 && x % 16 < 13;
                                                 const uint32_t v = panel ? 176u : strip ? 120u : y < 16 ? 20u : 12u;
                                                 return v << 16 | v << 8 | (v + uint32_t(i * 4));
                                             })));
    AddStrapNoticeTextures(p);
    return p;
}

// A HUD texture pack file: the solid texture the HUD's quads are tinted from.
// The turn arrow's seven kinds, an inner and an outer texture each: a white
// wedge pointing to the right whose point sharpens with the kind, the outer
// one its outline, both clear around it so the road shows through. The kind
// between sharp and hairpin is known by hash only.
void AddHudTurnArrows(TexturePackDesc& p) {
    struct Arrow {
        const char* mInner;
        const char* mOuter;
        uint32_t mInnerHash, mOuterHash;
    };
    const Arrow arrows[] = {
        {"ARROW_GENTLE_INNER", "ARROW_GENTLE_OUTER", 0, 0},   {"ARROW_EASY_INNER", "ARROW_EASY_OUTER", 0, 0},
        {"ARROW_SHARP_INNER", "ARROW_SHARP_OUTER", 0, 0},     {"", "", 0x00E3727Cu, 0x0153F5AFu},
        {"ARROW_HAIRPIN_INNER", "ARROW_HAIRPIN_OUTER", 0, 0}, {"ARROW_S_INNER", "ARROW_S_OUTER", 0, 0},
        {"ARROW_CHICANE_INNER", "ARROW_CHICANE_OUTER", 0, 0},
    };
    constexpr int kSide = 16;
    for (int kind = 0; kind < 7; ++kind) {
        // Inside the wedge: |y - 8| * slope within the column's distance from the right.
        auto inside = [kind](int x, int y) { return std::abs(2 * y - kSide + 1) * (kind + 1) <= (kSide - x) * 4; };
        for (int outer = 0; outer < 2; ++outer) {
            std::vector<uint8_t> texels = Texels(kSide, kSide, [](int, int) { return 0xFFFFFFu; });
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    const bool in = inside(x, y);
                    const bool edge = in && !(y > 0 && y < kSide - 1 && inside(x, y - 1) && inside(x, y + 1) &&
                                              x < kSide - 1 && inside(x + 1, y));
                    texels[size_t(y * kSide + x) * 4 + 3] = (outer ? edge : in) ? 255 : 0;
                }
            TextureDesc t = EncodedTexture(outer ? arrows[kind].mOuter : arrows[kind].mInner, 6, kSide, kSide, texels);
            t.mBlendType = 1;
            if (const uint32_t hash = outer ? arrows[kind].mOuterHash : arrows[kind].mInnerHash) t.mNameHash = hash;
            p.mTextures.push_back(t);
        }
    }
}

std::vector<uint8_t> HudTexturePackFile(const char* name, const char* file, uint32_t key) {
    TexturePackDesc p;
    p.mName = name;
    p.mFileName = file;
    p.mDataKey = key;
    TextureDesc solid = EncodedTexture(kHudSolidTexture, 4, 8, 8, Texels(8, 8, [](int, int) { return 0xFFFFFFu; }));
    // Blended by the quads' own alpha, so a dimmed or fading panel is seen through, not drawn solid.
    solid.mBlendType = 1;
    p.mTextures.push_back(solid);
    AddHudTurnArrows(p);
    ChunkWriter w;
    WriteTexturePack(w, p);
    return w.Take();
}

// The minimaps' placement and flip files beside the maps in the dynamic textures' pack.
bool WriteMinimapFiles(const std::filesystem::path& root) {
    std::string error;
    const std::vector<MinimapDrawing> maps = SampleTrackMinimaps(&error, {kSampleSideRouteLayout});
    if (maps.empty()) {
        std::fprintf(stderr, "mkdisc: %s\n", error.c_str());
        return false;
    }
    const std::string offsets = MinimapOffsetsText(maps), flip = MinimapFlipText({});
    return WriteFileBytes((root / "MINI_MAPS" / "MinimapOffsets.moo").string(),
                          std::vector<uint8_t>(offsets.begin(), offsets.end())) &&
           WriteFileBytes((root / "MINI_MAPS" / "MinimapFlip.hoo").string(), std::vector<uint8_t>(flip.begin(), flip.end()));
}

bool BuildTextureFiles(const std::filesystem::path& root) {
    return WriteMinimapFiles(root) && WriteFileBytes((root / "GLOBAL" / "DYNTEX.BIN").string(), TextureStreamPackFile(DynamicTextures())) &&
           WriteFileBytes((root / "GLOBAL" / "HUDTEXRACE.BIN").string(),
                          HudTexturePackFile("HUDTEXRACE", "GLOBAL\\HUDTEXRACE.BIN", 0x0FE60010)) &&
           WriteFileBytes((root / "GLOBAL" / "HUDTEXSPLIT.BIN").string(),
                          HudTexturePackFile("HUDTEXSPLIT", "GLOBAL\\HUDTEXSPLIT.BIN", 0x0FE60011));
}

} // namespace

void WriteEngineTextures(ChunkWriter& w) { WriteTexturePack(w, EngineTextures()); }

void WriteFrontEndGlobalTextures(ChunkWriter& w) {
    TexturePackDesc p;
    p.mName = "FEGLOBAL";
    p.mFileName = "GLOBAL\\GLOBALB.LZC";
    p.mDataKey = 0x0FE60001;
    // Flat: the objects' colours tint them.
    p.mTextures.push_back(EncodedTexture("DISCERROR_PANEL", 4, 8, 8, Texels(8, 8, [](int, int) { return 0xFFFFFFu; })));
    p.mTextures.push_back(EncodedTexture("FE_WHITE", 4, 8, 8, Texels(8, 8, [](int, int) { return 0xFFFFFFu; })));
    // The Home-button menu's wallpaper, tiled behind the menu: soft blue diagonals,
    // resident like the menu itself.
    TextureDesc wallpaper = EncodedTexture("WII_WALLPAPER", 4, 32, 32, Texels(32, 32, [](int x, int y) {
                                               const uint32_t v = ((x + y) & 31) < 16 ? 0x60u : 0x90u;
                                               return (v / 2) << 16 | (v * 3 / 4) << 8 | v;
                                           }));
    wallpaper.mWrapBits = 3; // repeats both ways
    p.mTextures.push_back(wallpaper);
    // Its mask, stretched once over the screen: black, shading the outer
    // eighth of each side darker towards the edge (alpha up to 144 of 255,
    // so the wallpaper still shows through).
    std::vector<uint8_t> mask;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int edge = std::min(std::min(x, 31 - x), std::min(y, 31 - y)); // texels to the nearest side
            mask.insert(mask.end(), {0, 0, 0, uint8_t(edge < 4 ? 36 * (4 - edge) : 0)});
        }
    TextureDesc wallpaperMask = EncodedTexture("WII_WALLPAPER_MASK", 6, 32, 32, mask);
    wallpaperMask.mBlendType = 1;
    p.mTextures.push_back(wallpaperMask);
    w.AlignNextPayload(4); // after a package chunk of any length
    WriteTexturePack(w, p);
}

void WriteGarageScreenTextures(ChunkWriter& w) {
    TexturePackDesc p;
    p.mName = "GARAGESCREENS";
    p.mFileName = "GLOBAL\\InGameHub.bun";
    p.mDataKey = 0x0FE60003;
    // A tier badge is a square growing brighter with the tier, framed.
    for (int tier = 0; tier <= 4; ++tier) {
        const uint32_t v = uint32_t(60 + tier * 48);
        p.mTextures.push_back(EncodedTexture(("CAR_TIER_" + std::to_string(tier)).c_str(), 4, 8, 8,
                                             Texels(8, 8, [v](int x, int y) {
                                                 const bool frame = x == 0 || y == 0 || x == 7 || y == 7;
                                                 return frame ? 0xFFFFFFu : (v << 16 | v << 8 | 0x20u);
                                             })));
    }
    // A mode icon is a flat square of the mode's colour.
    const struct {
        const char* mName;
        uint32_t mRGB;
    } modes[] = {{"MODE_ICON_GRIP", 0x3070E0}, {"MODE_ICON_DRIFT", 0xE08020}, {"MODE_ICON_DRAG", 0xE03030},
                 {"MODE_ICON_RIRED", 0x30C060}, {"NOCARS_ICONS", 0x606060}};
    for (const auto& m : modes)
        p.mTextures.push_back(EncodedTexture(m.mName, 4, 8, 8, Texels(8, 8, [rgb = m.mRGB](int, int) { return rgb; })));
    // The customisation menu's look-ahead pictures, one per category, and the
    // package lists' icons: framed, banded in a hue of their own so that
    // neighbouring categories tell apart.
    static const char* const kLookAheads[] = {
        "LOOKAHEAD_QUICK_UPGRADE", "LOOKAHEAD_CUSTOM_UPGRADE", "LOOKAHEAD_POWER_PACKAGES", "LOOKAHEAD_HANDLING_PACKAGES",
        "LOOKAHEAD_ENGINE",        "LOOKAHEAD_DRIVETRAIN",     "LOOKAHEAD_FORCED_INDUCTION", "LOOKAHEAD_SUSPENSION",
        "LOOKAHEAD_BRAKES",        "LOOKAHEAD_TIRES",          "LOOKAHEAD_NITROUS",        "LOOKAHEAD_BODY",
        "LOOKAHEAD_VISUALS",       "LOOKAHEAD_BODYKIT",        "LOOKAHEAD_HOOD",           "LOOKAHEAD_SPOILER",
        "LOOKAHEAD_ROOFSCOOP",     "LOOKAHEAD_WHEELS",         "LOOKAHEAD_EXHAUST_TIPS",   "LOOKAHEAD_ROLLCAGES",
        "LOOKAHEAD_SEATS",         "LOOKAHEAD_VINYLS",         "LOOKAHEAD_DECALS",         "LOOKAHEAD_PAINT_BODY",
        "LOOKAHEAD_PAINT_WHEELS",  "LOOKAHEAD_WINDOW_TINT",    "PERFORMANCE_PACKAGE",      "HANDLING_PACKAGE",
    };
    uint32_t hue = 0;
    for (const char* name : kLookAheads) {
        const uint32_t r = 80 + (hue * 53) % 160, g = 80 + (hue * 97) % 160, b = 80 + (hue * 31) % 160;
        ++hue;
        p.mTextures.push_back(EncodedTexture(name, 4, 16, 8, Texels(16, 8, [r, g, b](int x, int y) {
                                                 if (x == 0 || y == 0 || x == 15 || y == 7) return 0xFFFFFFu;
                                                 const uint32_t k = (x / 4) % 2 ? 2u : 3u;
                                                 return (r * k / 3) << 16 | (g * k / 3) << 8 | (b * k / 3);
                                             })));
    }
    w.AlignNextPayload(4); // after a package chunk of any length
    WriteTexturePack(w, p);
}

void WriteFrontEndTextures(ChunkWriter& w) {
    TexturePackDesc p;
    p.mName = "FRONTEND1";
    p.mFileName = "FRONTEND\\FRONTB1.BUN";
    p.mDataKey = 0x0FE60002;
    // Dark at the bottom, fading to white at the top, over 16 rows.
    p.mTextures.push_back(EncodedTexture("ICE_GRADIENT", 4, 8, 16, Texels(8, 16, [](int, int y) {
                                             const uint32_t v = uint32_t(255 - y * 15);
                                             return v << 16 | v << 8 | v;
                                         })));
    // The career map popup's event grid: a filled field for an event, a hollow one for none.
    p.mTextures.push_back(EncodedTexture("FULL_FIELD", 4, 8, 8, Texels(8, 8, [](int, int) { return 0xFFFFFFu; })));
    p.mTextures.push_back(EncodedTexture("EMPTY_FIELD", 4, 8, 8, Texels(8, 8, [](int x, int y) {
                                             return (x == 0 || y == 0 || x == 7 || y == 7) ? 0xFFFFFFu : 0x202020u;
                                         })));
    // The controller button glyphs, shapes on a clear ground (RGB5A3, blended).
    for (const GlyphImage& g : SampleButtonGlyphs()) {
        TextureDesc t = EncodedTexture(g.mName, 5, int16_t(g.mWidth), int16_t(g.mHeight), g.mRGBA);
        t.mBlendType = 1;
        p.mTextures.push_back(t);
    }
    w.AlignNextPayload(4); // after a package chunk of any length
    WriteTexturePack(w, p);
}
void WriteTrackTextures(ChunkWriter& w) { WriteTexturePack(w, TrackTextures()); }

void WriteTrackLightMaterials(ChunkWriter& w) {
    // A matte default and a slightly glossy road: diffuse ramps to 1, a weak specular.
    for (const char* name : {"DEFAULT", "ROAD"}) {
        LightMaterialDesc m;
        m.mName = name;
        const bool road = name[0] == 'R';
        m.Set(0x54, 1.0f).Set(0x58, 1.0f).Set(0x64, 0.4f).Set(0x74, 1.0f).Set(0x84, 1.0f).Set(0x88, 1.0f);
        for (uint32_t c = 0; c < 3; ++c) m.Set(0x68 + 4 * c, 1.0f).Set(0x78 + 4 * c, 1.0f);
        m.Set(0x8C, road ? 8.0f : 1.0f).Set(0x98, 0.0f).Set(0xA8, road ? 0.3f : 0.0f);
        for (uint32_t c = 0; c < 3; ++c) m.Set(0xAC + 4 * c, 1.0f);
        m.Set(0xE4, 1.0f).Set(0xE8, 1.0f).Set(0x110, 1.0f).Set(0x114, 1.0f);
        WriteLightMaterial(w, m);
    }
}

KL_DISC_PART("textures", BuildTextureFiles);

} // namespace kltools
