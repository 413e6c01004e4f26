// Sample-disc part: the career map's backing pictures ("FRONTEND\FEMAPS.BIN",
// a texture stream pack the map screens stream from): "CAREERMAP_BACKING",
// a city of dark blocks between green-grey streets, and "RACEDAYMAP_BACKING",
// the same in brown; the showdown kings' intro backgrounds
// "king_flow_*_bg", the same blocks in each discipline's colours; and the
// track pictures the hub popup streams for an event ("PREVIEW_<layout key>"):
// the sample track's loop and its strip; and the race day's backdrop pictures
// of the sample hub ("HUB_<organisation>_<set>_<row>_<col>", five sets of two
// rows of four), each set in its own colour so the fade between sets shows.
#include "tools/common/byte_writer.h"
#include "tools/gameplay/gameplay_writer.h"
#include "tools/mkdisc/disc_part.h"
#include "tools/render/texture_pack_writer.h"
#include "foundation/base/name_hash.h"

#include <cmath>
#include <cstdio>
#include <string>

#include <filesystem>
#include <vector>

namespace kltools {

namespace {

// A block map: streets every 16 texels across and every 12 down.
std::vector<uint8_t> BackingTexels(int w, int h, uint32_t street, uint32_t block) {
    std::vector<uint8_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = (x % 16 < 3 || y % 12 < 3) ? street : block;
            out.insert(out.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255});
        }
    return out;
}

// A track drawn as a light line on dark ground: a rounded loop, or a straight strip.
std::vector<uint8_t> TrackPictureTexels(int w, int h, bool loop) {
    std::vector<uint8_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool road;
            if (loop) {
                const float dx = (float(x) - w * 0.5f + 0.5f) / (w * 0.4f), dy = (float(y) - h * 0.5f + 0.5f) / (h * 0.35f);
                const float r = std::sqrt(dx * dx + dy * dy);
                road = r > 0.8f && r < 1.05f;
            } else {
                road = y >= h / 2 - 2 && y <= h / 2 + 1 && x >= 4 && x < w - 4;
            }
            const uint32_t c = road ? 0xE8E0C0u : 0x203040u;
            out.insert(out.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255});
        }
    return out;
}

// A backdrop tile: diagonal stripes in its set's colour over a darker ground,
// the stripes' spacing telling the tiles of a set apart.
std::vector<uint8_t> HubPictureTexels(int w, int h, uint32_t colour, int tile) {
    const uint32_t ground = (colour >> 2) & 0x3F3F3Fu;
    const int period = 6 + 2 * tile;
    std::vector<uint8_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = (x + y) % period < period / 2 ? colour : ground;
            out.insert(out.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255});
        }
    return out;
}

// Small (64 x 32, 4 KB in RGB565): the backdrop holds two sets of eight at a
// time in the front end's stream pool. In the map's pack, not one of their
// own: the backdrop asks for them by name of whatever packs are open, and the
// map has opened this one before any race day starts.
void AddHubPictures(TexturePackDesc& p, int hub) {
    constexpr uint32_t kSetColours[5] = {0xC04A3Au, 0x3A70C0u, 0x3AC070u, 0xC0A03Au, 0x9A3AC0u};
    for (int set = 1; set <= 5; ++set)
        for (int r = 1; r <= 2; ++r)
            for (int c = 1; c <= 4; ++c) {
                char name[32];
                std::snprintf(name, sizeof name, "HUB_%d_%d_%d_%d", hub, set, r, c);
                p.mTextures.push_back(
                    EncodedTexture(name, 4, 64, 32, HubPictureTexels(64, 32, kSetColours[set - 1], (r - 1) * 4 + c - 1)));
            }
}

std::string TrackPictureName(const char* layout) {
    char name[32];
    std::snprintf(name, sizeof name, "PREVIEW_%u", unsigned(stringhash32(layout)));
    return name;
}

bool BuildCareerMapFiles(const std::filesystem::path& root) {
    TexturePackDesc p;
    p.mName = "FEMAPS";
    p.mFileName = "FRONTEND\\FEMAPS.BIN";
    p.mDataKey = 0x6100;
    p.mTextures.push_back(EncodedTexture("CAREERMAP_BACKING", 4, 64, 48, BackingTexels(64, 48, 0x4A6A50u, 0x1C2430u)));
    p.mTextures.push_back(EncodedTexture("RACEDAYMAP_BACKING", 4, 64, 48, BackingTexels(64, 48, 0x7A5A38u, 0x2A2018u)));
    // Named in capitals: the intro streams them by the upper-case hash of their names.
    const struct {
        const char* mName;
        uint32_t mStreet, mBlock;
    } kings[] = {{"KING_FLOW_GRIP_BG", 0x3A70C0u, 0x101830u}, {"KING_FLOW_DRIFT_BG", 0xC04A3Au, 0x301010u},
                 {"KING_FLOW_DRAG_BG", 0xC0A03Au, 0x302810u}, {"KING_FLOW_RIRED_BG", 0x3AC070u, 0x103018u},
                 {"KING_FLOW_SHOWDOWN_BG", 0x9A3AC0u, 0x201030u}};
    for (const auto& k : kings) p.mTextures.push_back(EncodedTexture(k.mName, 4, 64, 48, BackingTexels(64, 48, k.mStreet, k.mBlock)));
    p.mTextures.push_back(EncodedTexture(TrackPictureName("track_l6r_layout").c_str(), 4, 64, 32, TrackPictureTexels(64, 32, true)));
    p.mTextures.push_back(EncodedTexture(TrackPictureName("track_l6r_strip").c_str(), 4, 64, 32, TrackPictureTexels(64, 32, false)));
    AddHubPictures(p, kSampleHubOrgBody);
    return WriteFileBytes((root / "FRONTEND" / "FEMAPS.BIN").string(), TextureStreamPackFile(p));
}

} // namespace

KL_DISC_PART("career map", BuildCareerMapFiles);

} // namespace kltools
