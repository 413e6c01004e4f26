// Writes the Home-button menu's disc files: the label file
// (platform/hbm/hbm_text_format.h), the lock-out icon's palette file, the
// per-language layout files and the two sound files; for tests, fuzz seeds
// and the sample disc.
#pragma once
#include "platform/hbm/hbm_text_format.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

struct HomeMenuLabels {
    std::string mText[Hbm::kMessageCount][Hbm::kLanguageCount];
};

// Our own labels in the six languages.
HomeMenuLabels SampleHomeMenuLabels();
// The label file: the header row, then a row per label; a field with a comma
// or a quote is quoted.
std::string WriteHomeMessages(const HomeMenuLabels& labels);

// The lock-out icon (a no-entry sign, 32x32) as an 8-bit indexed image over
// an RGB5A3 palette.
std::vector<uint8_t> LockoutIconPalette();

// A layout file (hbm_text_format.h): each of the overlay's items on its
// screen. Every language's is the same: the buttons, 304 units wide, hold
// our longest label, and the pixel probes of the headless runs know them.
std::string WriteHomeMenuLayout();

// A sound file (hbm_text_format.h): one tone per pitch in hertz, in turn.
std::vector<uint8_t> WriteHomeMenuSounds(const std::vector<int>& pitches);

} // namespace kltools
