// The boot notices: each line set in DejaVu Sans (the heading bold and
// larger), wrapped to the safe width, centred, and the block centred on the
// screen; the image is intensity only, so the drawing's alpha fades it.
#include "tools/homemenu/strap_notice_writer.h"

#include "platform/gx/gx.h"
#include "tools/font/font_writer.h"
#include "tools/homemenu/tpl_writer.h"

#include <algorithm>

namespace kltools {

namespace {

// On the 640-pixel screen this leaves (640 - 560) / 2 = 40 pixels clear on each side of a full
// line. It limits only where NoticeWrap breaks between words; a single word wider than this is not
// split.
constexpr int kNoticeSafeWidth = 560;

// The rows stand in console language order, 1 to 6, so row 0 is language 1. StrapNoticeText copies
// exactly four strings from a row. Where a literal is split after a \x escape, as in "Dr\xC3\xBC"
// "cke", the split is needed: a hex escape takes in every hex digit that follows, so the c would
// become part of the number.
const char* const kNoticeText[6][4] = {
    {"Use the wrist strap",
     "Slip the strap over your hand and tighten it before you play, so the remote stays with you.",
     "Leave room around you: you may move more than you expect.",
     "Press any button to go on."},
    {"Handgelenksschlaufe benutzen",
     "Lege die Schlaufe vor dem Spielen um das Handgelenk und ziehe sie fest, damit die Fernbedienung bei dir bleibt.",
     "Halte Abstand zu Personen und Gegenst\xC3\xA4nden: du bewegst dich vielleicht mehr als gedacht.",
     "Dr\xC3\xBC" "cke eine beliebige Taste."},
    {"Utilisez la dragonne",
     "Passez la dragonne autour du poignet et serrez-la avant de jouer, pour garder la t\xC3\xA9l\xC3\xA9" "commande en main.",
     "Laissez de l'espace autour de vous : vous bougerez peut-\xC3\xAAtre plus que pr\xC3\xA9vu.",
     "Appuyez sur un bouton pour continuer."},
    {"Usa la correa",
     "Pasa la correa por la mu\xC3\xB1" "eca y aj\xC3\xBAstala antes de jugar, para que el mando no se te escape.",
     "Deja espacio a tu alrededor: puede que te muevas m\xC3\xA1s de lo que piensas.",
     "Pulsa cualquier bot\xC3\xB3n para seguir."},
    {"Usa il laccetto",
     "Infila il laccetto al polso e stringilo prima di giocare, cos\xC3\xAC il telecomando resta con te.",
     "Lascia spazio intorno a te: potresti muoverti pi\xC3\xB9 del previsto.",
     "Premi un pulsante qualsiasi per continuare."},
    {"Gebruik de polsband",
     "Doe de polsband om je pols en trek hem aan voordat je speelt, zodat de afstandsbediening bij je blijft.",
     "Houd ruimte om je heen vrij: je beweegt misschien meer dan je denkt.",
     "Druk op een knop om verder te gaan."},
};

// UTF-8 to UTF-16 for the characters our texts use (none beyond the BMP).
std::u16string NoticeUtf16(const std::string& s) {
    // The lead byte gives the length: below 0x80 one byte, below 0xE0 two, otherwise three. For C3
    // BC the result is 0x03 << 6 | 0x3C = 0xFC, the letter ü. Sequences must be complete, since
    // the following bytes are read without a check.
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        if (c < 0x80) out += char16_t(c), i += 1;
        else if (c < 0xE0) out += char16_t((c & 0x1F) << 6 | (s[i + 1] & 0x3F)), i += 2;
        else out += char16_t((c & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F)), i += 3;
    }
    return out;
}

// The pointer leads into the font's own glyph list, so the font must outlive it. Null means the
// font has no such glyph; both callers then skip the character, which keeps the measured and the
// drawn width equal.
const FontGlyphDesc* NoticeGlyph(const RasterFont& f, char16_t c) {
    for (const FontGlyphDesc& g : f.mFont.mGlyphs)
        if (g.mCode == c) return &g;
    return nullptr;
}

// Sums the same advances that NoticeBlit steps by, so a line centred by this width is drawn
// centred.
int NoticeWidth(const RasterFont& f, const std::u16string& text) {
    int w = 0;
    for (char16_t c : text)
        if (const FontGlyphDesc* g = NoticeGlyph(f, c)) w += g->mAdvance;
    return w;
}

// Words onto lines no wider than the safe width.
std::vector<std::u16string> NoticeWrap(const RasterFont& f, const std::u16string& text) {
    std::vector<std::u16string> lines;
    std::u16string line;
    size_t at = 0;
    // After the last word, at becomes size + 1 and the loop ends. Empty text makes one pass with
    // an empty word and yields no lines.
    while (at <= text.size()) {
        size_t end = text.find(u' ', at);
        if (end == std::u16string::npos) end = text.size();
        const std::u16string word = text.substr(at, end - at);
        const std::u16string joined = line.empty() ? word : line + u" " + word;
        // The check for an empty line lets an overlong word stand alone instead of pushing an
        // empty line ahead of it.
        if (!line.empty() && NoticeWidth(f, joined) > kNoticeSafeWidth) {
            lines.push_back(line);
            line = word;
        } else {
            line = joined;
        }
        at = end + 1;
    }
    // The loop pushes a line only when the next word overflows it, so the last line is still
    // pending here.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void NoticeBlit(const RasterFont& f, const std::u16string& line, int top, std::vector<uint8_t>& rgba) {
    // A line wider than the screen gives a negative start; the bounds test below then drops the
    // pixels outside.
    int x = (kStrapNoticeWidth - NoticeWidth(f, line)) / 2;
    for (char16_t c : line) {
        const FontGlyphDesc* g = NoticeGlyph(f, c);
        if (!g) continue;
        for (int row = 0; row < g->mHeight; ++row)
            for (int col = 0; col < g->mWidth; ++col) {
                const int px = x + g->mXOffset + col, py = top + g->mYOffset + row;
                if (px < 0 || py < 0 || px >= kStrapNoticeWidth || py >= kStrapNoticeHeight) continue;
                // The glyph page has four bytes a pixel, and the glyph's coverage is read from the
                // fourth.
                const uint8_t a = f.mPage[size_t((g->mY + row) * f.mPageWidth + g->mX + col) * 4 + 3];
                uint8_t* p = &rgba[size_t(py * kStrapNoticeWidth + px) * 4];
                // Taking the larger value keeps a neighbour's ink where two glyph boxes overlap; a
                // plain store would let the empty edge of the later box erase it. Alpha is left as
                // the caller set it.
                p[0] = p[1] = p[2] = std::max(p[0], a);
            }
        x += g->mAdvance;
    }
}

} // namespace

std::vector<std::string> StrapNoticeText(int consoleLanguage) {
    // Language 3 gives row 2, French; 0, 7 or a negative number falls back to row 0, English.
    const int l = consoleLanguage >= 1 && consoleLanguage <= 6 ? consoleLanguage - 1 : 0;
    return std::vector<std::string>(kNoticeText[l], kNoticeText[l] + 4);
}

bool DrawStrapNoticeRgba(int consoleLanguage, std::vector<uint8_t>& rgba, std::string& error) {
    const std::vector<std::string> text = StrapNoticeText(consoleLanguage);
    std::u16string all;
    for (const std::string& s : text) all += NoticeUtf16(s);
    RasterFont heading, body;
    // Both fonts get the characters of all four texts, so either can set any line. If the heading
    // fails, the body is not tried.
    if (!RasteriseFont(DejaVuSansBoldPath(), 32, FontCharacters(all), 512, heading, error) ||
        !RasteriseFont(DejaVuSansPath(), 22, FontCharacters(all), 512, body, error))
        return false;
    // The block: the heading, a gap, then each paragraph with a gap after it.
    std::vector<std::pair<const RasterFont*, std::u16string>> lines;
    std::vector<int> gaps;
    for (size_t i = 0; i < text.size(); ++i) {
        const RasterFont& f = i == 0 ? heading : body;
        for (const std::u16string& line : NoticeWrap(f, NoticeUtf16(text[i]))) {
            // The stored pointer refers to heading or body, which both live until the function
            // returns.
            lines.emplace_back(&f, line);
            gaps.push_back(0);
        }
        // Only a paragraph's last line gets the gap; its wrapped lines stay at 0. This needs at
        // least one line from NoticeWrap, which non-empty text gives.
        gaps.back() = i == 0 ? 24 : 14;
    }
    int height = 0;
    // The gap after the very last line is left out, or the block would sit too high.
    for (size_t i = 0; i < lines.size(); ++i) height += lines[i].first->mFont.mLineHeight + (i + 1 < lines.size() ? gaps[i] : 0);
    // The limit is 448 - 32 = 416, which leaves at least 16 pixels above and below the centred
    // block.
    if (height > kStrapNoticeHeight - 32) {
        error = "the notice's text is taller than the screen";
        return false;
    }
    rgba.assign(size_t(kStrapNoticeWidth) * kStrapNoticeHeight * 4, 0);
    // The image starts as opaque black, because NoticeBlit writes colour only.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    int top = (kStrapNoticeHeight - height) / 2;
    for (size_t i = 0; i < lines.size(); ++i) {
        NoticeBlit(*lines[i].first, lines[i].second, top, rgba);
        top += lines[i].first->mFont.mLineHeight + gaps[i];
    }
    return true;
}

bool DrawStrapNotice(int consoleLanguage, std::vector<uint8_t>& palette, std::string& error) {
    std::vector<uint8_t> rgba;
    if (!DrawStrapNoticeRgba(consoleLanguage, rgba, error)) return false;
    // Red, green and blue are equal in each pixel, so the intensity format loses no colour. The
    // palette is replaced only once drawing has succeeded.
    palette = WritePalette({TplImageFromRgba(GX_TF_I4, kStrapNoticeWidth, kStrapNoticeHeight, rgba)});
    return true;
}

} // namespace kltools
