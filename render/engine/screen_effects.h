// The 2-D passes over the 3-D image: screen-quad replacement, bloom, the
// speed smear with its nitrous boost, the front-end blur, the separable blur
// of a capture buffer, face pixelation, letterboxes and the fade.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

class View;
struct TextureInfo;
struct ePoly;
struct eRenderTarget;
class cCaptureBuffer;

// Covers the view's target with one quad; 1.
int eScreenQuadReplace(View* view, int mode, u32 colour, TextureInfo* texture);
// As eScreenQuadReplace over a target of no view.
void eScreenQuadReplaceTarget(const eRenderTarget* target, int mode, u32 colour, TextureInfo* texture);

// ---- the speed smear
struct eSmearStage {
    float mDistance;
    u8 mAlpha;
    bool mEnabled[2]; // player 1's view, player 2's
};
extern eSmearStage eSmearStages[6];
extern float SmearMinRired, SmearMaxRired, SmearMaxAlphaScale, SmearNOSAlphaBonus;
extern int NOStimer;
enum eNosPhase : int { NOS_OFF = 0, NOS_RISING = 1, NOS_FALLING = 2, NOS_FULL = 3 };
struct eNosState {
    int mTime = 0;
    int mPhase = NOS_OFF;
    bool mLook = false;
};
eNosState& eGetNosState(int player); // 0 or 1
bool eIsNosEngaged(View* view);
// 1 when the smear ran or the view was not drawable, 0 when the car was too slow.
int eMotionBlurEffect(View* view);
// The smear's alpha scale at speed s (metres a second).
float eSmearAlphaScale(float s);

// ---- blurs
extern const u8 gaussianBlurWeight[5];      // the front-end blur
extern const u8 bloomGaussianBlurWeight[5]; // the default of eGaussianBlurToQuad
int eFEBlurEffect(View* view);
void eGaussianBlurToQuad(View* view, cCaptureBuffer* buffer, int rounds, float spacing, const u8* weights);
extern const u8 smokeBlurDistribution[5]; // the smoke pass's blur (eRenderSmoke)
// Bloom's glow from the bright parts, carried over from frame to frame, added over view 1 with blendFacCounter.
void eRenderBloomQuads(View* view);

// ---- cinematic face pixelation
class FacePixelation {
public:
    explicit FacePixelation(View* view) : mView(view) {}
    static void SetLocation(const bVector3* position) { mWorldPos = *position; }
    void Render();
    void Update(float x, float y) { mX = x, mY = y; }
    void GetData(float* x, float* y, float* width, float* height) const;

    View* mView;
    float mX = 0.0f, mY = 0.0f;
    static inline bVector3 mWorldPos{0.0f, 0.0f, 0.0f};
    static inline float mWidth = 16.0f, mHeight = 16.0f;
    static inline bool mPixelationOn = false;
};
void eFacePixelate(View* view);

// ---- the visual treatment
// The colour grading over one quadrant view: the quadrant's intensity, colour
// and red channel captured at full resolution, then graded back over it
// through the treatment's curve textures and desaturation word.
void eRenderVisualTreatment(View* quadrant);

// ---- bars and fades
void eDisplayLetterBoxes();
void eFadeToColor();
// White over the views while the visual treatment's pulse runs (a cinematic's screen flash).
void eScreenFlash();
void eDisplaySafezone();

// Each quad an effect draws, before it is drawn (tests).
extern void (*gScreenEffectQuadObserver)(int mode, const ePoly& poly, TextureInfo* texture);
