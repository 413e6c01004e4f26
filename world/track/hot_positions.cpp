// The hot-position file: its text and its place among the written files.
#include "world/track/hot_positions.h"

#include "foundation/base/text_command.h"
#include "platform/host_files.h"
#include "platform/os_report.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Development files never pull in others: an include command becomes a plain word.
void DropIncludes(std::vector<char>& text) {
    // sizeof counts the terminating zero as well, so n is 14, the letters and the colon.
    static constexpr char kInclude[] = "INCLUDESCRIPT:";
    const size_t n = sizeof kInclude - 1;
    // The sum is compared, not text.size() - n, which would wrap for a text shorter than the
    // command.
    for (size_t i = 0; i + n <= text.size(); ++i) {
        size_t k = 0;
        while (k < n && std::toupper(static_cast<unsigned char>(text[i + k])) == kInclude[k]) ++k;
        // Only the colon is overwritten, so the text keeps its length: "IncludeScript:a" becomes
        // "IncludeScript a". The match ignores case and may start anywhere, even inside a longer
        // word.
        if (k == n) text[i + n - 1] = ' ';
    }
}

} // namespace

bool HotPositionFileName(const char* region, std::string& out) {
    out.clear();
    if (region == nullptr) return false;
    const size_t n = std::strlen(region);
    if (n == 0 || n > kMaxHotRegionName) return false;
    // With separators and dots refused, the region can name neither another folder nor another
    // extension.
    for (size_t i = 0; i < n; ++i)
        if (!std::isalnum(static_cast<unsigned char>(region[i])) && region[i] != '_') return false;
    out = std::string(kHotPositionFolder) + "/HotPosition" + region + ".HOT";
    return true;
}

std::string FormatHotPositions(const char* file, const SavedHotPosition* in, int count) {
    char line[160];
    std::snprintf(line, sizeof line, "//\r\n// HotPosition - %s\r\n//\r\n\r\n", file ? file : "");
    std::string text = line;
    for (int i = 0; i < count; ++i) {
        const SavedHotPosition& p = in[i];
        // ParseHotPositions reads these values back by position, so their order must match it. Two
        // decimals round a place to the nearest centimetre, and a heading of 16384, a quarter
        // turn, is written as 0x4000.
        std::snprintf(line, sizeof line, "HOTPOSITION: %8.2f,%8.2f,%8.2f  Angle = 0x%04x  Rired = %.2f\r\n", p.x, p.y,
                      p.z, unsigned(p.mHeading), p.mSpeed);
        text += line;
    }
    return text;
}

int ParseHotPositions(const char* name, const char* text, int length, SavedHotPosition* out, int max) {
    if (max < 0) max = 0;
    for (int i = 0; i < max; ++i) out[i] = SavedHotPosition{};
    if (text == nullptr || length <= 0 || max == 0) return 0;
    // DropIncludes writes into the text, so it works on a copy and the caller's buffer stays as it
    // was. The copy is declared before the script and so outlives it.
    std::vector<char> copy(text, text + length);
    DropIncludes(copy);
    VezevEdozer script;
    script.Init(name, copy.data(), int(copy.size()));
    int n = 0;
    for (const char* c = script.GetNextCommand(); c != nullptr && n < max; c = script.GetNextCommand()) {
        // Other commands are passed over without using up an entry. With seven matching lines and
        // max 5, the first five are kept.
        if (std::strcmp(c, "HOTPOSITION:") != 0) continue;
        SavedHotPosition& p = out[n++];
        const bVector3 at = script.GetNextArgumentVector3();
        p.x = at.x, p.y = at.y, p.z = at.z;
        // The label is skipped without being compared; only its place in the line matters.
        script.GetNextArgument(); // "Angle"
        // The cast wraps modulo 65,536, so a value of -16384 becomes 49152, the heading 0xC000.
        p.mHeading = u16(script.GetNextArgumentShort());
        // A line that ends after the heading keeps the speed of 0 set by the clearing above.
        if (script.IsAnotherArgument()) {
            script.GetNextArgument(); // "Rired"
            p.mSpeed = script.GetNextArgumentFloat();
        }
    }
    return n;
}

int ReadHotPositionScript(const char* file, SavedHotPosition* out, int max) {
    // Cleared here too, because the early returns below never reach ParseHotPositions.
    for (int i = 0; i < max; ++i) out[i] = SavedHotPosition{};
    const s32 h = PlatformHostFileOpen(file, kHostFileRead);
    if (h < 0) return 0;
    const s64 size = PlatformHostFileSize(h);
    // A hand-edited file of five lines is a few hundred bytes; anything far
    // larger is not one.
    if (size <= 0 || size > 64 * 1024) {
        PlatformHostFileClose(h);
        return 0;
    }
    std::vector<char> text(static_cast<size_t>(size));
    const s32 got = PlatformHostFileRead(h, 0, text.data(), u32(size));
    PlatformHostFileClose(h);
    // Only the bytes actually read are parsed, so a short read leaves no unread tail to be taken
    // for text. A failed or empty read gives 0 entries.
    return got > 0 ? ParseHotPositions(file, text.data(), got, out, max) : 0;
}

bool SaveHotPositionScript(const char* file, const SavedHotPosition* in, int count) {
    if (!PlatformHostDirectoryMake(kHotPositionFolder)) {
        OSReport("hot positions: no folder \"%s\" for %s\n", kHotPositionFolder, file ? file : "(null)");
        return false;
    }
    const std::string text = FormatHotPositions(file, in, count);
    const s32 h = PlatformHostFileOpen(file, kHostFileTruncate);
    if (h < 0) return false;
    // A partial write counts as a failure, and the handle is closed either way.
    const bool ok = PlatformHostFileWrite(h, 0, text.data(), u32(text.size())) == s32(text.size());
    PlatformHostFileClose(h);
    return ok;
}
