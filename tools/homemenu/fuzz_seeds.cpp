// homemenu_fuzz_seeds TPL_DIR CSV_DIR: the palette-file fuzz target's seeds
// (the lock-out icon, a direct-colour and a mixed file) and the label-file
// target's (the sample labels, quoted fields, carriage returns, a layout file,
// the sound file).
#include "platform/gx/gx.h"
#include "tools/common/byte_writer.h"
#include "tools/homemenu/home_menu_writer.h"
#include "tools/homemenu/tpl_writer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Copies the characters unchanged, with no terminating zero, so a file holds just what the label
// writers return.
std::vector<uint8_t> SeedBytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: homemenu_fuzz_seeds TPL_DIR CSV_DIR\n");
        return 2;
    }
    using namespace kltools;
    const std::string tpl = argv[1], csv = argv[2];
    // Four bytes per pixel for 16x8, 512 in all; each channel is 0x80, so alpha lies between clear
    // and opaque.
    std::vector<uint8_t> rgba(16 * 8 * 4, 0x80);
    const TplImageDesc direct = TplImageFromRgba(GX_TF_RGB5A3, 16, 8, rgba);
    // All 64 pixels use index 3, which fits both C4's range of 0 to 15 and the 16-entry palette,
    // where 0xF800 is pure red in RGB565.
    const TplImageDesc indexed = TplIndexedImage(GX_TF_C4, 8, 8, std::vector<uint16_t>(64, 3), GX_TL_RGB565,
                                                 std::vector<uint16_t>(16, 0xF800));
    HomeMenuLabels quoted = SampleHomeMenuLabels();
    // The comma and the quotes make the writer wrap the field and double its inner quotes, giving
    // "Reset, ""hard""".
    quoted.mText[Hbm::kMessageReset][0] = "Reset, \"hard\"";
    std::string crlf;
    for (char c : WriteHomeMessages(SampleHomeMenuLabels())) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // The chain stops at the first failed write, leaving later seeds unwritten; that exits with 1,
    // a wrong argument count with 2.
    const bool ok = WriteFileBytes(tpl + "/icon.tpl", LockoutIconPalette()) &&
                    WriteFileBytes(tpl + "/direct.tpl", WritePalette({direct})) &&
                    WriteFileBytes(tpl + "/mixed.tpl", WritePalette({indexed, direct, indexed})) &&
                    WriteFileBytes(csv + "/home.csv", SeedBytes(WriteHomeMessages(SampleHomeMenuLabels()))) &&
                    WriteFileBytes(csv + "/quoted.csv", SeedBytes(WriteHomeMessages(quoted))) &&
                    WriteFileBytes(csv + "/crlf.csv", SeedBytes(crlf)) &&
                    WriteFileBytes(csv + "/homeBtn.arc", SeedBytes(WriteHomeMenuLayout())) &&
                    WriteFileBytes(csv + "/HomeButtonSe.brsar", WriteHomeMenuSounds({523, 659, 784, 1047}));
    return ok ? 0 : 1;
}
