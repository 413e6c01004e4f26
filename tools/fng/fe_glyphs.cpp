// The button glyph drawings: round buttons with their letter, the cross with
// the pressed arm lit, sticks with an arrow, keys with their label; white
// shapes on a clear ground (the front end tints them), dark labels.
#include "tools/fng/fe_glyphs.h"

#include <cmath>
#include <cstring>

namespace kltools {

namespace {

constexpr int kN = kGlyphImageSize;

// A 5 x 7 pixel font of the labels' characters, rows top first, bit 4 the left column.
struct FontChar {
    char mC;
    uint8_t mRows[7];
};
constexpr FontChar kFont[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}}, {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}}, {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
};

class Canvas {
public:
    Canvas() : mPixels(size_t(kN * kN * 4), 0) {}
    void Set(int x, int y, uint32_t rgb, uint8_t a = 255) {
        if (x < 0 || y < 0 || x >= kN || y >= kN) return;
        uint8_t* p = &mPixels[size_t((y * kN + x) * 4)];
        p[0] = uint8_t(rgb >> 16), p[1] = uint8_t(rgb >> 8), p[2] = uint8_t(rgb), p[3] = a;
    }
    void Disc(float cx, float cy, float r, uint32_t rgb) {
        for (int y = 0; y < kN; ++y)
            for (int x = 0; x < kN; ++x)
                if (std::hypot(x + 0.5f - cx, y + 0.5f - cy) <= r) Set(x, y, rgb);
    }
    void Ring(float cx, float cy, float r, float width, uint32_t rgb) {
        for (int y = 0; y < kN; ++y)
            for (int x = 0; x < kN; ++x) {
                const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                if (d <= r && d >= r - width) Set(x, y, rgb);
            }
    }
    void Rect(int x0, int y0, int x1, int y1, uint32_t rgb) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) Set(x, y, rgb);
    }
    // The text centred at the largest whole scale that fits `room` pixels wide.
    void Text(const char* text, int room, uint32_t rgb) {
        const int count = int(std::strlen(text));
        const int width = count * 6 - 1;
        int scale = room / width;
        if (scale < 1) scale = 1;
        if (scale * 7 > room) scale = room / 7;
        const int x0 = (kN - width * scale) / 2, y0 = (kN - 7 * scale) / 2;
        for (int i = 0; i < count; ++i) {
            const FontChar* f = nullptr;
            for (const FontChar& c : kFont)
                if (c.mC == text[i]) f = &c;
            if (!f) continue;
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (f->mRows[row] & (0x10 >> col))
                        Rect(x0 + (i * 6 + col) * scale, y0 + row * scale, x0 + (i * 6 + col + 1) * scale,
                             y0 + (row + 1) * scale, rgb);
        }
    }
    // A filled triangle pointing along (dx, dy) from the centre.
    void Arrow(int dx, int dy, uint32_t rgb) {
        for (int y = 0; y < kN; ++y)
            for (int x = 0; x < kN; ++x) {
                const float u = (x + 0.5f - kN / 2.0f) * float(dx) + (y + 0.5f - kN / 2.0f) * float(dy); // along
                const float v = (x + 0.5f - kN / 2.0f) * float(-dy) + (y + 0.5f - kN / 2.0f) * float(dx); // across
                if (u > -6.0f && u < 6.0f && std::fabs(v) < (6.0f - u) * 0.6f) Set(x, y, rgb);
            }
    }
    std::vector<uint8_t> Take() { return std::move(mPixels); }

private:
    std::vector<uint8_t> mPixels;
};

constexpr uint32_t kGlyphWhite = 0xFFFFFF, kGlyphGrey = 0x9A9A9A, kGlyphDark = 0x202020, kGlyphLit = 0xFFC020;

GlyphImage Make(const char* name, Canvas& c) { return GlyphImage{name, kN, kN, c.Take()}; }

GlyphImage Button(const char* name, const char* label, bool small = false) {
    Canvas c;
    c.Disc(kN / 2.0f, kN / 2.0f, small ? 11.0f : 15.0f, kGlyphWhite);
    c.Ring(kN / 2.0f, kN / 2.0f, small ? 11.0f : 15.0f, 1.5f, kGlyphGrey);
    c.Text(label, small ? 12 : 18, kGlyphDark);
    return Make(name, c);
}

// The cross with one arm lit (dx, dy), or none (0, 0).
GlyphImage Cross(const char* name, int dx, int dy) {
    Canvas c;
    c.Rect(11, 2, 21, 30, kGlyphWhite);
    c.Rect(2, 11, 30, 21, kGlyphWhite);
    if (dx || dy) {
        const int cx = 16 + dx * 10, cy = 16 + dy * 10;
        c.Rect(cx - 4, cy - 4, cx + 4, cy + 4, kGlyphLit);
    }
    return Make(name, c);
}

// A stick: a ring, its knob, and an arrow where it is pushed (none for a press).
GlyphImage Stick(const char* name, int dx, int dy, bool press) {
    Canvas c;
    c.Ring(kN / 2.0f, kN / 2.0f, 15.0f, 2.0f, kGlyphWhite);
    c.Disc(kN / 2.0f, kN / 2.0f, press ? 9.0f : 7.0f, press ? kGlyphLit : kGlyphGrey);
    if (dx || dy) c.Arrow(dx, dy, kGlyphWhite);
    return Make(name, c);
}

GlyphImage Key(const char* name, const char* label) {
    Canvas c;
    c.Rect(1, 6, 31, 26, kGlyphGrey);
    c.Rect(2, 7, 30, 25, kGlyphWhite);
    c.Text(label, 26, kGlyphDark);
    return Make(name, c);
}

} // namespace

std::vector<GlyphImage> SampleButtonGlyphs() {
    return {
        Button("R1", "+", true),          Stick("LEFT_ANALOG", 0, 0, false), Button("L1", "-", true),
        Button("TRIANGLE", "1"),          Button("CIRCLE", "A"),             Button("CROSS", "2"),
        Button("SQUARE", "B"),            Cross("DPAD_UP", 0, -1),           Cross("DPAD_LEFT", -1, 0),
        Cross("DPAD_RIGHT", 1, 0),        Cross("DPAD_DOWN", 0, 1),          Button("L2", "C"),
        Button("R2", "Z"),                Button("SELECT", "C"),             Stick("RIGHT_ANALOG_UP", 0, -1, false),
        Stick("RIGHT_ANALOG_DOWN", 0, 1, false), Button("START", "+"),      Stick("RIGHT_ANALOG", 1, 0, false),
        Stick("R3", 0, 0, true),          Button("L1_LOADING", "-"),         Button("R1_LOADING", "+"),
        Stick("L3", 0, 0, true),          Key("PC_KEY_ESC", "ESC"),          Key("PC_KEY_SPC", "SP"),
        Key("PC_KEY_M", "M"),
        // The space bar's label in the languages that translate it.
        Key("PC_KEY_SPC_GERMAN", "LEER"), Key("PC_KEY_SPC_FRENCH", "ESP"),
    };
}

} // namespace kltools
