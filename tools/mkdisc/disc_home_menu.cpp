// Sample-disc part: the Home-button menu's files under "HOMEMENU\": the label
// file, the lock-out icon's palette file, a layout file for each console
// language and the two sound files. The menu initialises only when every
// one of them is there.
#include "platform/hbm/hbm_text_format.h"
#include "tools/common/byte_writer.h"
#include "tools/homemenu/home_menu_writer.h"
#include "tools/mkdisc/disc_part.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// By console language 0..6, as the menu picks them.
const char* const kHomeMenuLayoutFiles[] = {"homeBtn.arc",     "homeBtn_ENG.arc", "homeBtn_GER.arc", "homeBtn_FRA.arc",
                                    "homeBtn_SPA.arc", "homeBtn_ITA.arc", "homeBtn_NED.arc"};

bool HomeMenuPut(const std::filesystem::path& root, const char* name, const std::vector<uint8_t>& bytes) {
    if (kltools::WriteFileBytes((root / "HOMEMENU" / name).string(), bytes)) return true;
    std::fprintf(stderr, "mkdisc: HOMEMENU\\%s could not be written\n", name);
    return false;
}

std::vector<uint8_t> HomeMenuBytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

bool BuildHomeMenuFiles(const std::filesystem::path& root) {
    const kltools::HomeMenuLabels labels = kltools::SampleHomeMenuLabels();
    bool ok = HomeMenuPut(root, "home.csv", HomeMenuBytes(kltools::WriteHomeMessages(labels))) &&
              HomeMenuPut(root, "homeBtnIcon.tpl", kltools::LockoutIconPalette()) &&
              HomeMenuPut(root, "SpeakerSe.arc", kltools::WriteHomeMenuSounds({880, 660, 1320})) &&
              HomeMenuPut(root, "HomeButtonSe.brsar", kltools::WriteHomeMenuSounds({523, 659, 784, 1047}));
    for (int language = 0; ok && language < 7; ++language)
        ok = HomeMenuPut(root, kHomeMenuLayoutFiles[language],
                 HomeMenuBytes(kltools::WriteHomeMenuLayout()));
    return ok;
}

} // namespace

KL_DISC_PART("home menu", BuildHomeMenuFiles);
