// The race-day packages' descriptions: objects named as the hub code finds
// them, each a small image or text at its place on the 640 x 480 screen.
#include "tools/fng/fng_hub_packages.h"

#include "tools/fng/fng_menu_packages.h"

#include <cstdio>
#include <cstring>

namespace kltools {

namespace {

std::string HubHead(const char* name) {
    return std::string("package \"") + name + "\" \"" + name + "\"\ntypes auto\n";
}

std::string HubImage(const std::string& name, float x, float y) {
    char s[256];
    std::snprintf(s, sizeof s, "object Image \"%s\"\n  OP 1 hash:\"%s\" 0 0\n  field Position %.1f %.1f 1.0\n", name.c_str(),
                  name.c_str(), x, y);
    return s;
}

// Leave messages answered with "EXIT_COMPLETE" to the game, as an exit script's end does.
const char* const kHubResponses = R"(package-responses
  Mi hash:"LEAVE_BACK"
  MC 1
  Ri 2
  Ru hash:"EXIT_COMPLETE"
  Mi hash:"LEAVE_ACCEPT"
  MC 1
  Ri 2
  Ru hash:"EXIT_COMPLETE"
)";

std::string HubBackdrop() {
    std::string s = HubHead("FEHubBackdrop.fng");
    s += HubImage("WIDESCREEN_FRAME", 0.0f, 0.0f);
    for (int g = 1; g <= 2; ++g) {
        s += HubImage("IMAGE_" + std::to_string(g), 0.0f, 0.0f);
        for (int r = 1; r <= 2; ++r)
            for (int c = 1; c <= 4; ++c)
                s += HubImage("IMAGE_" + std::to_string(g) + "_" + std::to_string(r) + "_" + std::to_string(c),
                              -240.0f + 160.0f * float(c - 1), -60.0f + 120.0f * float(r - 1));
    }
    return s + kHubResponses;
}

std::string HubProgress() {
    std::string s = HubHead("FEHubProgress.fng");
    for (const char* name : {"PROGRESS_TITLE", "PROGRESS_WIN_TO_GO", "PROGRESS_DOMINATE_TO_GO", "PROGRESS_SCORE",
                             "PROGRESS_BEST"})
        s += HubImage(name, 0.0f, 0.0f);
    return s + kHubResponses;
}

} // namespace

std::string FngHubDescription(const char* packageName) {
    if (packageName == nullptr) return "";
    if (std::strcmp(packageName, "FEHubBackdrop.fng") == 0) return HubBackdrop();
    if (std::strcmp(packageName, "FEHubOnline.fng") == 0) return FngAnimMenuDescription(packageName);
    if (std::strcmp(packageName, "FEHubProgress.fng") == 0) return HubProgress();
    for (const char* plain : kFngHubPackages)
        if (std::strcmp(packageName, plain) == 0) return HubHead(packageName) + HubImage("Pic", 0.0f, 0.0f) + kHubResponses;
    return "";
}

} // namespace kltools
