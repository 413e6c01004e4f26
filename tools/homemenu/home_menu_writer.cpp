// The Home-button menu's disc files.
#include "tools/homemenu/home_menu_writer.h"

#include "platform/gx/gx.h"
#include "tools/common/byte_writer.h"
#include "tools/homemenu/tpl_writer.h"

#include <cmath>
#include <iterator>

namespace kltools {

namespace {

// Text without a comma or quote passes through bare; otherwise a, "b" becomes "a, ""b""".
std::string HomeCsvField(const std::string& text) {
    if (text.find_first_of(",\"") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// RGB5A3 with alpha: 0aaarrrrggggbbbb (colours of 0..15, alpha 0..7).
uint16_t HomeRgb4A3(int r, int g, int b, int a) { return uint16_t(a << 12 | r << 8 | g << 4 | b); }

} // namespace

// Rows must follow the order of Hbm::kMessageKeys, since WriteHomeMessages pairs them by index.
// Accented letters are UTF-8 hex escapes; such an escape swallows any hex digit after it, so a
// following a to f would need a split literal.
HomeMenuLabels SampleHomeMenuLabels() {
    // Columns ENG, GER, FRA, SPA, ITA, NED.
    static const char* const kText[Hbm::kMessageCount][Hbm::kLanguageCount] = {
        {"HOME Menu", "HOME-Men\xC3\xBC", "Menu HOME", "Men\xC3\xBA HOME", "Menu HOME", "HOME-menu"},
        {"Resume", "Weiter", "Reprendre", "Continuar", "Riprendi", "Doorgaan"},
        {"Quit to the system menu", "Zum Systemmen\xC3\xBC", "Menu syst\xC3\xA8me", "Men\xC3\xBA del sistema",
         "Menu di sistema", "Systeemmenu"},
        {"Reset", "Neustart", "Red\xC3\xA9marrer", "Reiniciar", "Riavvia", "Opnieuw starten"},
    };
    HomeMenuLabels labels;
    for (int id = 0; id < Hbm::kMessageCount; ++id)
        for (int l = 0; l < Hbm::kLanguageCount; ++l) labels.mText[id][l] = kText[id][l];
    return labels;
}

std::string WriteHomeMessages(const HomeMenuLabels& labels) {
    std::string out = Hbm::kKeyColumn;
    for (const char* column : Hbm::kLanguageColumns) out += std::string(",") + column;
    out += "\n";
    for (int id = 0; id < Hbm::kMessageCount; ++id) {
        out += Hbm::kMessageKeys[id];
        for (int l = 0; l < Hbm::kLanguageCount; ++l) out += "," + HomeCsvField(labels.mText[id][l]);
        out += "\n";
    }
    return out;
}

std::vector<uint8_t> LockoutIconPalette() {
    constexpr int kSide = 32;
    // 0 clear, 1 the red ring and bar, 2 the white face, 3 a dark edge.
    const std::vector<uint16_t> palette = {HomeRgb4A3(0, 0, 0, 0), HomeRgb4A3(14, 2, 2, 7), HomeRgb4A3(15, 15, 15, 7),
                                           HomeRgb4A3(3, 0, 0, 7)};
    std::vector<uint16_t> indices(kSide * kSide, 0);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Measured from pixel centres, so the icon is symmetric: columns 15 and 16 give dx
            // -0.5 and 0.5.
            const float dx = x + 0.5f - kSide / 2.0f, dy = y + 0.5f - kSide / 2.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            const bool bar = std::fabs(dx + dy) < 3.0f; // the slash, top right to bottom left
            uint16_t& i = indices[y * kSide + x];
            // Tested from the inside out, so each limit only needs an upper bound, and the bar is
            // drawn only within the white face. Pixels at radius 16 or more, such as the corners
            // at about 21.9, keep index 0.
            if (r < 11.0f) i = bar ? 1 : 2;
            else if (r < 15.0f) i = 1;
            else if (r < 16.0f) i = 3;
        }
    return WritePalette({TplIndexedImage(GX_TF_C8, kSide, kSide, indices, GX_TL_RGB5A3, palette)});
}

std::string WriteHomeMenuLayout() {
    // The buttons 64 of the overlay's 448 lines high, 32 apart from line 120,
    // in the layout's 456 lines; centred across its 608 units.
    const int rects[][4] = {{32, 24, Hbm::kLayoutWidth - 64, 40},
                            {152, 122, 304, 65},
                            {152, 220, 304, 65},
                            {152, 318, 304, 65},
                            {Hbm::kLayoutWidth - 64, Hbm::kLayoutHeight - 64, 32, 32}};
    std::string out;
    // An empty string marks the first column, which gets no comma before it.
    for (const char* column : Hbm::kLayoutColumns) out += (out.empty() ? "" : ",") + std::string(column);
    out += "\n";
    // Rectangles pair with items by index, so a new item needs a row in rects at the same place.
    // The first button's numbers are 120 * 456 / 448 = 122, 64 * 456 / 448 = 65 and (608 - 304) /
    // 2 = 152.
    for (size_t i = 0; i < std::size(Hbm::kLayoutItems); ++i) {
        out += Hbm::kLayoutItems[i];
        for (int v : rects[i]) out += "," + std::to_string(v);
        out += "\n";
    }
    return out;
}

std::vector<uint8_t> WriteHomeMenuSounds(const std::vector<int>& pitches) {
    constexpr int kRate = Hbm::kToneRate, kSamplesPerTone = Hbm::kToneSamples;
    // The samples are built first because both size fields in the header come before them and
    // depend on their length.
    ByteWriter pcm;
    for (int pitch : pitches)
        for (int i = 0; i < kSamplesPerTone; ++i) {
            // Falls linearly from 1 to almost 0 over each tone. The sine restarts at zero for
            // every pitch, so tones join without a jump, and the 8000 peak stays well inside 16
            // bits.
            const float fade = 1.0f - float(i) / kSamplesPerTone;
            pcm.S16(int16_t(8000.0f * fade * std::sin(6.2831853f * float(pitch) * float(i) / kRate)));
        }
    ByteWriter w;
    w.FourCC("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36.
    w.U32(uint32_t(36 + pcm.Size()));
    w.FourCC("WAVE");
    w.FourCC("fmt ");
    w.U32(16);
    w.U16(1); // PCM
    w.U16(1); // mono
    w.U32(kRate);
    // Bytes per second, then bytes per frame and bits per sample; all three follow from one 16-bit
    // channel and must change together.
    w.U32(kRate * 2);
    w.U16(2);
    w.U16(16);
    w.FourCC("data");
    w.U32(uint32_t(pcm.Size()));
    w.Raw(pcm.Bytes());
    return w.Take();
}

} // namespace kltools
