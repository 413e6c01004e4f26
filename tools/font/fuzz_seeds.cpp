// Writes the font fuzz target's seeds: the payloads of small wide and narrow
// font chunks with kerning, and of the sample disc's body font.
#include "tools/font/font_writer.h"

#include <cstdio>
#include <string>

namespace {

// Writes bare font payloads, without chunk headers, as three seed files. The two small ones are
// built by hand and need no font on the system; body.bin needs the DejaVu face, and when that
// cannot be rasterised it is left out and the run still succeeds. A failed write ends in exit code
// 1.
bool WriteSeed(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and the close counts too, since buffered bytes
    // may fail only then.
    return std::fclose(f) == 0 && ok;
}

// Both forms get the same glyphs, so the two seeds differ only in name and record form.
kltools::FontDesc Small(bool wide) {
    kltools::FontDesc f;
    f.mName = wide ? "FONT_SEED_ENGLISH" : "FONT_SEED";
    f.mWide = wide;
    for (char16_t c : std::u16string(u" AVWdeknor^\u2122\u0153")) {
        kltools::FontGlyphDesc g;
        g.mCode = c;
        g.mWidth = uint8_t(c == ' ' ? 0 : 8);
        g.mHeight = 12;
        // Keeps the place below 200: 'A' is 65, and 585 leaves 185.
        g.mX = uint16_t((c * 9) % 200);
        g.mAdvance = 9;
        if (c == 'V') g.mKerning = {{u'A', -2}};
        f.mGlyphs.push_back(g);
    }
    return f;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: font_fuzz_seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = WriteSeed(dir + "/wide.bin", kltools::FontChunkPayload(Small(true))) &&
              WriteSeed(dir + "/narrow.bin", kltools::FontChunkPayload(Small(false)));
    kltools::RasterFont body;
    std::string error;
    if (ok && kltools::SampleDiscFont(false, body, error)) ok = WriteSeed(dir + "/body.bin", kltools::FontChunkPayload(body.mFont));
    return ok ? 0 : 1;
}
