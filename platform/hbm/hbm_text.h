// The Home-button menu's labels read from its label file (hbm_text_format.h)
// into fixed storage: nothing is allocated, and a damaged file is refused
// whole with its name, the offset and the fault.
#pragma once
#include "platform/hbm/hbm_text_format.h"

#include <cstddef>

namespace Hbm {

struct Messages {
    char mText[kMessageCount][kLanguageCount][kMaxLabelBytes + 1] = {};

    // The label for a console language; "" before a successful read.
    const char* Get(MessageId id, int consoleLanguage) const { return mText[id][LanguageColumn(consoleLanguage)]; }
};

// False with "NAME @0xOFFSET: fault" in fault (cut to faultSize); out is then
// left empty.
bool ReadMessages(const void* data, size_t size, const char* name, Messages* out, char* fault, size_t faultSize);

// A layout file's rectangles, in layout units (kLayoutWidth x kLayoutHeight).
struct Layout {
    int mRect[kLayoutItemCount][4] = {}; // x, y, width, height
};

// As ReadMessages, for a layout file.
bool ReadLayout(const void* data, size_t size, const char* name, Layout* out, char* fault, size_t faultSize);

// The overlay's tones, a selection moving and each button chosen (ToneId),
// as the samples they are.
struct Tones {
    short mSample[kToneCount][kToneSamples] = {};
};

// As ReadMessages, for a sound file: refused unless laid out exactly as
// hbm_text_format.h has it, with at least kToneCount whole tones.
bool ReadTones(const void* data, size_t size, const char* name, Tones* out, char* fault, size_t faultSize);

} // namespace Hbm
