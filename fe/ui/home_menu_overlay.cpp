// The overlay's state is one record: the menu library is single-instance on
// the console too, and the modal loop is its only caller.
#include "fe/ui/home_menu_overlay.h"

#include "fe/engine/fe_font.h"
#include "foundation/base/name_hash.h"
#include "platform/gx/gx.h"
#include "platform/ax/ax.h"
#include "platform/mtx.h"
#include "platform/os_interrupt.h"
#include "platform/pad/kpad.h"
#include "render/assets/texture_pack.h"
#include "render/assets/texture_plat.h"

namespace {

struct HomeMenuOverlay {
    bool mCreated = false;
    HBMDataInfo mInfo;
    int mSelection = HBM_SELECT_RESUME;
    int mAnswer = HBM_SELECT_NULL;
    // Presses are the buttons held now and not at a channel's previous sample;
    // a channel's first sample since the menu opened only seeds them, so the
    // HOME that opened it, or a button still down, chooses nothing.
    u32 mPreviousHold[4] = {};
    bool mSeen[4] = {};
};
HomeMenuOverlay sOverlay;

// The tones outlive the overlay (the last plays out after HBMDeleteSound), so
// they are a record of their own.
struct OverlaySound {
    AXVPB* mVoice = nullptr;
    u32 mToneAddress[Hbm::kToneCount] = {}; // each tone's first sample, in the engine's PCM16 addresses
    bool mOpen = false;                     // between HBMCreateSound and HBMDeleteSound
};
OverlaySound sOverlaySound;

void OverlayTone(int tone) {
    if (!sOverlaySound.mOpen || !sOverlaySound.mVoice || tone < 0 || tone >= Hbm::kToneCount) return;
    AXVPB* v = sOverlaySound.mVoice;
    const bool level = OSDisableInterrupts();
    AXPBADDR addr{};
    addr.mFormat = AX_PB_FORMAT_PCM16;
    addr.mCurrentAddress = sOverlaySound.mToneAddress[tone];
    addr.mEndAddress = addr.mCurrentAddress + Hbm::kToneSamples - 1;
    addr.mLoopAddress = addr.mCurrentAddress;
    AXSetVoiceAddr(v, &addr);
    AXAdpcmInfo pcm{};
    pcm.mGain = 0x800; // 1.0
    AXSetVoiceAdpcm(v, &pcm);
    AXSetVoiceSrcType(v, AX_SRC_TYPE_NONE); // the tones are at the engine's rate
    AXSetVoiceSrcRatio(v, 1.0f);
    v->mMix = AXPBMIX{};
    v->mMix.mLevel[AX_MIX_L] = v->mMix.mLevel[AX_MIX_R] = 0x6000;
    v->mMixerCtrl = AXMixCtrlLevelBit(AX_MIX_L) | AXMixCtrlLevelBit(AX_MIX_R);
    v->mVe = AXPBVE{0x8000, 0};
    v->mSync |= AX_SYNC_MIX | AX_SYNC_MIXCTRL | AX_SYNC_VE;
    AXSetVoiceState(v, AX_PB_STATE_RUN);
    OSRestoreInterrupts(level);
}

constexpr int kOverlayButtons = 3;
constexpr f32 kOverlayWidth = 640.0f, kOverlayHeight = 448.0f;
// Buttons of 4:3 screen pixels; on 16:9 each is narrowed about the centre.
constexpr f32 kOverlayButtonWidth = 320.0f, kOverlayButtonHeight = 64.0f, kOverlayButtonTop = 120.0f, kOverlayButtonGap = 32.0f;

void OverlayQuad(f32 x0, f32 y0, f32 x1, f32 y1, u32 rgba) {
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    GXPosition3f32(x0, y0, 0), GXColor1u32(rgba);
    GXPosition3f32(x1, y0, 0), GXColor1u32(rgba);
    GXPosition3f32(x1, y1, 0), GXColor1u32(rgba);
    GXPosition3f32(x0, y1, 0), GXColor1u32(rgba);
    GXEnd();
}

// UTF-8 labels to the font's 16-bit codes (nothing of ours lies past the BMP).
void OverlayUcs2(const char* s, char16_t* out, size_t size) {
    size_t n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p && n + 1 < size;) {
        char16_t c;
        if (*p < 0x80) c = *p++;
        else if (*p < 0xE0 && p[1]) c = char16_t((p[0] & 0x1F) << 6 | (p[1] & 0x3F)), p += 2;
        else if (p[1] && p[2]) c = char16_t((p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F)), p += 3;
        else break;
        out[n++] = char16_t(FEngFont::ConvertCharacter(c));
    }
    out[n] = 0;
}

// A label centred on (x, y) in the front end's body font, the page's
// coverage as alpha over whatever is below; nothing before the font is loaded.
void OverlayLabel(const char* label, f32 x, f32 y, u32 rgba) {
    FEngFont* font = FindFont(bStringHash("FONT_ZQF_BODY"));
    if (!label || !*label || !font || !font->IsTextureLoaded()) return;
    char16_t text[Hbm::kMaxLabelBytes + 1];
    OverlayUcs2(label, text, sizeof text / sizeof text[0]);
    TextureInfo* page = font->GetTexture();
    eSetTexture(page, 0);
    const f32 tw = page->mWidth > 0 ? f32(page->mWidth) : 1.0f, th = page->mHeight > 0 ? f32(page->mHeight) : 1.0f;
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    f32 pen = x - 0.5f * f32(font->GetTextWidth(text, 0));
    const f32 top = y - 0.5f * font->GetLineHeight() + font->GetYOffset();
    u16 previous = 0;
    for (const char16_t* c = text; *c; ++c) {
        ToviFontOld::Glyph g;
        if (font->GetFontData().GetGlyph(*c, g)) {
            const f32 l = pen + f32(g.mXOffset), t = top + f32(g.mYOffset), r = l + f32(g.mWidth), b = t + f32(g.mHeight);
            const f32 u0 = f32(g.mX) / tw, v0 = f32(g.mY) / th, u1 = f32(g.mX + g.mWidth) / tw, v1 = f32(g.mY + g.mHeight) / th;
            GXBegin(GX_QUADS, GX_VTXFMT0, 4);
            GXPosition3f32(l, t, 0), GXColor1u32(rgba), GXTexCoord2f32(u0, v0);
            GXPosition3f32(r, t, 0), GXColor1u32(rgba), GXTexCoord2f32(u1, v0);
            GXPosition3f32(r, b, 0), GXColor1u32(rgba), GXTexCoord2f32(u1, v1);
            GXPosition3f32(l, b, 0), GXColor1u32(rgba), GXTexCoord2f32(u0, v1);
            GXEnd();
        }
        pen += f32(font->GetCharacterWidth(*c, previous));
        previous = *c;
    }
}

} // namespace

void HBMCreate(const HBMDataInfo* info) {
    sOverlay = HomeMenuOverlay{};
    if (info) sOverlay.mInfo = *info;
    sOverlay.mCreated = true;
}

void HBMInit() {
    sOverlay.mSelection = HBM_SELECT_RESUME;
    sOverlay.mAnswer = HBM_SELECT_NULL;
    for (int i = 0; i < 4; ++i) sOverlay.mSeen[i] = false;
}

void HBMSetAdjustFlag(bool wide) { sOverlay.mInfo.mWide = wide; }
void HBMDelete() { sOverlay = HomeMenuOverlay{}; }
bool HBMIsCreated() { return sOverlay.mCreated; }
int HBMGetSelection() { return sOverlay.mSelection; }

void HBMCreateSound(const void* soundData, void* memory, u32 size) {
    HBMDeleteSound();
    HBMUpdateSound(); // gives back the last visit's voice; a tone of it still playing is cut below
    if (sOverlaySound.mVoice) {
        AXSetVoiceState(sOverlaySound.mVoice, AX_PB_STATE_STOP);
        AXFreeVoice(sOverlaySound.mVoice);
        sOverlaySound.mVoice = nullptr;
    }
    const auto* tones = static_cast<const Hbm::Tones*>(soundData);
    const u32 bytes = sizeof tones->mSample;
    const u32 dsp = memory ? AXDspAddress(memory) : 0xFFFFFFFFu;
    if (!tones || dsp == 0xFFFFFFFFu || size < bytes || dsp % 2 != 0 || !AXIsInitialized()) return;
    // The engine reads PCM16 big-endian, as banks store it.
    u8* out = static_cast<u8*>(memory);
    const short* in = &tones->mSample[0][0];
    for (u32 i = 0; i < bytes / 2; ++i) out[2 * i] = u8(u16(in[i]) >> 8), out[2 * i + 1] = u8(in[i]);
    for (int t = 0; t < Hbm::kToneCount; ++t) sOverlaySound.mToneAddress[t] = dsp / 2 + u32(t) * Hbm::kToneSamples;
    const bool level = OSDisableInterrupts();
    sOverlaySound.mVoice = AXAcquireVoice(AX_PRIORITY_MAX, nullptr, 0);
    OSRestoreInterrupts(level);
    sOverlaySound.mOpen = true;
}

void HBMUpdateSound() {
    if (sOverlaySound.mOpen || !sOverlaySound.mVoice) return;
    const bool level = OSDisableInterrupts();
    if (sOverlaySound.mVoice->mState == AX_PB_STATE_STOP) {
        AXFreeVoice(sOverlaySound.mVoice);
        sOverlaySound.mVoice = nullptr;
    }
    OSRestoreInterrupts(level);
}

void HBMDeleteSound() { sOverlaySound.mOpen = false; }
AXVPB* HBMGetSoundVoice() { return sOverlaySound.mVoice; }

void HBMGetButtonRect(int button, f32* x0, f32* y0, f32* x1, f32* y1) {
    f32 left = (kOverlayWidth - kOverlayButtonWidth) / 2, width = kOverlayButtonWidth;
    *y0 = kOverlayButtonTop + f32(button) * (kOverlayButtonHeight + kOverlayButtonGap);
    *y1 = *y0 + kOverlayButtonHeight;
    if (const Hbm::Layout* layout = sOverlay.mInfo.mLayout) {
        // Layout units to the overlay's pixels, as the file's screen is ours.
        const int* r = layout->mRect[Hbm::kLayoutResume + button];
        const f32 sx = kOverlayWidth / f32(Hbm::kLayoutWidth), sy = kOverlayHeight / f32(Hbm::kLayoutHeight);
        left = f32(r[0]) * sx, width = f32(r[2]) * sx;
        *y0 = f32(r[1]) * sy, *y1 = f32(r[1] + r[3]) * sy;
    }
    // On 16:9 each is narrowed about its centre; the wide screen stretches it back.
    const f32 centre = left + width / 2;
    if (sOverlay.mInfo.mWide) width *= 0.75f;
    *x0 = centre - width / 2;
    *x1 = centre + width / 2;
}

int HBMCalc(const HBMControllerData* controllers) {
    if (!sOverlay.mCreated) return HBM_SELECT_NULL;
    if (sOverlay.mAnswer != HBM_SELECT_NULL || !controllers) return sOverlay.mAnswer;
    const int before = sOverlay.mSelection;
    for (int channel = 0; channel < 4; ++channel) {
        const KPADStatus* s = controllers->mChannels[channel];
        if (!s || s->mError != KPAD_READ_ERR_NONE) continue;
        const u32 pressed = sOverlay.mSeen[channel] ? s->mHold & ~sOverlay.mPreviousHold[channel] : 0;
        sOverlay.mPreviousHold[channel] = s->mHold;
        sOverlay.mSeen[channel] = true;
        // The pointer over a button selects it; the camera off reads (0, 0), the screen's centre.
        const bool pointing = s->mPos.x != 0.0f || s->mPos.y != 0.0f;
        if (pointing) {
            const f32 px = (s->mPos.x + 1.0f) * kOverlayWidth / 2, py = (s->mPos.y + 1.0f) * kOverlayHeight / 2;
            for (int b = 0; b < kOverlayButtons; ++b) {
                f32 x0, y0, x1, y1;
                HBMGetButtonRect(b, &x0, &y0, &x1, &y1);
                if (px >= x0 && px < x1 && py >= y0 && py < y1) sOverlay.mSelection = b;
            }
        }
        if (pressed & WPAD_BUTTON_UP) sOverlay.mSelection = (sOverlay.mSelection + kOverlayButtons - 1) % kOverlayButtons;
        if (pressed & WPAD_BUTTON_DOWN) sOverlay.mSelection = (sOverlay.mSelection + 1) % kOverlayButtons;
        if (pressed & WPAD_BUTTON_A) sOverlay.mAnswer = sOverlay.mSelection;
        // HOME again closes the menu as resume does.
        else if (pressed & WPAD_BUTTON_HOME) sOverlay.mAnswer = HBM_SELECT_RESUME;
        if (sOverlay.mAnswer != HBM_SELECT_NULL) break;
    }
    if (sOverlay.mAnswer != HBM_SELECT_NULL) OverlayTone(Hbm::kToneResume + sOverlay.mAnswer);
    else if (sOverlay.mSelection != before) OverlayTone(Hbm::kToneMove);
    return sOverlay.mAnswer;
}

void HBMDraw() {
    if (!sOverlay.mCreated) return;
    Mtx44 ortho;
    C_MTXOrtho(ortho, 0, kOverlayHeight, 0, kOverlayWidth, 0, 1);
    GXSetProjection(ortho, GX_ORTHOGRAPHIC);
    Mtx id = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(id, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTexGens(0);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    GXSetCullMode(GX_CULL_NONE);
    for (int b = 0; b < kOverlayButtons; ++b) {
        f32 x0, y0, x1, y1;
        HBMGetButtonRect(b, &x0, &y0, &x1, &y1);
        const bool selected = b == sOverlay.mSelection;
        OverlayQuad(x0 - 4, y0 - 4, x1 + 4, y1 + 4, selected ? 0x30A0FFFFu : 0x404040FFu); // the frame: blue when selected
        OverlayQuad(x0, y0, x1, y1, 0xF0F0F0FFu);
    }
    // The labels last: they change the vertex format and the stage to the font's page.
    const Hbm::Messages* m = sOverlay.mInfo.mMessages;
    if (!m) return;
    const int language = sOverlay.mInfo.mLanguage;
    OverlayLabel(m->Get(Hbm::kMessageTitle, language), kOverlayWidth / 2, 72.0f, 0xFFFFFFFFu);
    for (int b = 0; b < kOverlayButtons; ++b) {
        f32 x0, y0, x1, y1;
        HBMGetButtonRect(b, &x0, &y0, &x1, &y1);
        OverlayLabel(m->Get(Hbm::MessageId(Hbm::kMessageResume + b), language), (x0 + x1) / 2, (y0 + y1) / 2,
                     0x202020FFu);
    }
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
}
