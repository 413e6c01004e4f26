// The boot-time wrist-strap notice's pictures: palette files drawn at build
// time (tools/homemenu/mkstrapnotices), LZ-compressed and built into the
// program, one a console language, and their drawing over the whole screen.
#pragma once
#include "platform/gx/tpl.h"

#include <cstddef>

struct StrapNoticeImage {
    int mConsoleLanguage; // 1 English .. 6 Dutch
    const unsigned char* mBlock; // a compressed block (foundation/codec) holding a palette file
    unsigned mBlockSize;
};
extern const StrapNoticeImage kStrapNoticeImages[]; // generated
extern const int kStrapNoticeImageCount;

// A console language's notice unpacked and bound (English for a language
// without one of its own). The picture points into itself: it is not copied.
class StrapNoticePicture {
public:
    static constexpr unsigned kMaxBytes = 160 * 1024; // the 640x448 intensity image and its file's header

    StrapNoticePicture() = default;
    StrapNoticePicture(const StrapNoticePicture&) = delete;
    StrapNoticePicture& operator=(const StrapNoticePicture&) = delete;

    // False with the fault (naming the notice and the offset) in fault.
    bool Load(int consoleLanguage, char* fault, size_t faultSize);
    const TPLPalette& GetPalette() const { return mPalette; }
    int GetLanguage() const { return mLanguage; }

    // One frame of it on a 640 x height screen, black around it: alpha 0..255
    // fades it from black; on a 16:9 screen the picture is drawn 480 wide,
    // centred, so that the wide screen's stretch gives it back its shape.
    void Draw(int alpha, bool wide, int height) const;

private:
    alignas(32) unsigned char mBytes[kMaxBytes] = {};
    TPLPalette mPalette;
    int mLanguage = 0;
};
