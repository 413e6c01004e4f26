// The render modes the renderer chooses from: 640 pixels wide, 480 lines
// (528 for PAL), centred in the 720-pixel video line; interlaced modes show
// both fields of one frame (double-strike off) with a soft vertical filter,
// progressive ones a sharp one.
#include "platform/gx/gx.h"

namespace {

constexpr u8 kSoftFilter[7] = {8, 8, 10, 12, 10, 8, 8};
constexpr u8 kSharpFilter[7] = {0, 0, 21, 22, 21, 0, 0};

constexpr GXRenderModeObj Mode(VITVMode tv, u16 lines, u16 yOrigin, VIXFBMode xfb, const u8 (&filter)[7]) {
    GXRenderModeObj m{tv, 640, lines, lines, 40, yOrigin, 640, lines, xfb, 0, 0, {}, {}};
    for (auto& s : m.sample_pattern) s[0] = s[1] = 6; // pixel centres: no multisampling
    for (int i = 0; i < 7; ++i) m.vfilter[i] = filter[i];
    return m;
}

} // namespace

GXRenderModeObj GXNtsc480IntDf = Mode(VI_TVMODE_NTSC_INT, 480, 0, VI_XFBMODE_DF, kSoftFilter);
GXRenderModeObj GXNtsc480Prog = Mode(VI_TVMODE_NTSC_PROG, 480, 0, VI_XFBMODE_SF, kSharpFilter);
GXRenderModeObj GXMpal480IntDf = Mode(VI_TVMODE_MPAL_INT, 480, 0, VI_XFBMODE_DF, kSoftFilter);
GXRenderModeObj GXMpal480Prog = Mode(VI_TVMODE_MPAL_PROG, 480, 0, VI_XFBMODE_SF, kSharpFilter);
GXRenderModeObj GXEurgb60Hz480IntDf = Mode(VI_TVMODE_EURGB60_INT, 480, 0, VI_XFBMODE_DF, kSoftFilter);
GXRenderModeObj GXEurgb60Hz480Prog = Mode(VI_TVMODE_EURGB60_PROG, 480, 0, VI_XFBMODE_SF, kSharpFilter);
GXRenderModeObj GXPal528IntDf = Mode(VI_TVMODE_PAL_INT, 528, 23, VI_XFBMODE_DF, kSoftFilter);
