// Value bars: stepping, clamping, the percentage and the bars' drawing.
#include "fe/ui/widgets/slider.h"

#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_object_api.h"

#include <algorithm>
#include <cmath>

namespace {

// Keeps a stepped value inside a range and shows it as a bar's width, a number and, on the
// two-stage slider, a handle at the preview value. Init looks up the package objects, then stores
// the range and the clamped value. Update steps that value and redraws through the virtual Draw,
// so a two-stage slider gets its own drawing. Drawing scales by the base's width, which is read
// during the lookup, so InitObjects has to run before Draw. Pieces that were not found stay null
// and are skipped.
const u32 kSliderPadLeft = FEHashUpper("PAD_LEFT"), kSliderPadRight = FEHashUpper("PAD_RIGHT");
const u32 kSliderHighlight = FEHashUpper("HIGHLIGHT"), kSliderUnhighlight = FEHashUpper("UNHIGHLIGHT");

float ClampSliderValue(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Width and u coordinate of a bar, its left edge put back where it was.
void SizeSliderBar(FEObject* bar, float x0, float width) {
    if (!bar) return;
    float w, h, u, v;
    FE::Object::GetSize(bar, w, h);
    FE::Object::SetSize(bar, width, h);
    FE::Object::SetTopLeftX(bar, x0);
    FE::Object::GetBottomRightUV(bar, u, v);
    // The right-hand u gets the same number as the width, so the texture coordinate grows in step
    // with the bar; v is written back unchanged.
    FE::Object::SetBottomRightUV(bar, width, v);
}

float SliderLeftEdge(const FEObject* object) {
    // A missing object counts as an edge at 0, so Draw can go on with the pieces that exist.
    float x = 0.0f, y = 0.0f;
    if (object) FE::Object::GetTopLeft(object, x, y);
    return x;
}

void PrintSliderValue(FEString* string, float value) {
    // The cast drops the fraction toward zero: 2.9 prints as 2, and -0.5 as 0.
    if (string) FE::String::Printf(string, "{0:d}", {FE::String::LocArg::Int(int(value))});
}

} // namespace

void cSlider::Init(const char* package, const char* name, float min, float max, float step, float value) {
    InitObjects(package, name);
    InitValues(min, max, step, value);
}

void cSlider::InitObjects(const char* package, const char* name) {
    if (!package || !name) return;
    mBase = FE::Image::FindImage(package, FE::String::HashString("BASE_%s", name));
    mFillBar = FE::Image::FindImage(package, FE::String::HashString("FILLBAR_%s", name));
    mFillEnd = FE::Image::FindImage(package, FE::String::HashString("FILLBAREND_%s", name));
    mHandle = FE::Object::FindObject(package, FE::String::HashString("HANDLE_%s", name));
    mLeftCap = FE::Image::FindImage(package, FE::String::HashString("LEFT_CAP_%s", name));
    mRightCap = FE::Image::FindImage(package, FE::String::HashString("RIGHT_CAP_%s", name));
    mValueString = FE::String::FindString(package, FE::String::HashString("VALUE_%s", name));
    if (mBase) {
        float h;
        // Draw takes its scale from this stored width, so a base resized later needs another
        // InitObjects.
        FE::Object::GetSize(mBase, mBaseWidth, h);
    }
}

void cSlider::InitValues(float min, float max, float step, float value) {
    mMin = min;
    mMax = max;
    mStep = step;
    mValue = ClampSliderValue(value, min, max);
    mSpareValue = mValue;
}

void cSlider::SetValue(float value) {
    // Recorded even when the clamped value turns out the same. Nothing is redrawn here; the bar
    // follows at the next Draw or Update.
    mPreviousValue = mValue;
    mValue = ClampSliderValue(value, mMin, mMax);
}

bool cSlider::Update(u32 message) {
    bool moved = false;
    if (message == kSliderPadLeft) {
        mPreviousValue = mValue;
        // Tested before the step, so a shortened last step still counts as a move: in [0, 10] with
        // step 3, a value of 2 goes to 0 and returns true; at 0 the result is false.
        moved = mValue > mMin;
        mValue = std::max(mValue - mStep, mMin);
    } else if (message == kSliderPadRight) {
        mPreviousValue = mValue;
        moved = mValue < mMax;
        mValue = std::min(mValue + mStep, mMax);
    }
    Draw();
    return moved;
}

void cSlider::GuardRange() {
    // Callers run this before dividing by the range: a default-constructed slider (0 to 0, value
    // 0) then works out 0 / 1 instead of 0 / 0. The stored limits are rewritten, so GetMin, GetMax
    // and later clamps see [0, 1] too.
    if (mMax - mMin == 0.0f) {
        mMin = 0.0f;
        mMax = 1.0f;
    }
}

int cSlider::GetPercentage() {
    GuardRange();
    // Measured from the minimum: a range below zero ([-1, 1] at 0 is 50 %).
    if (!(mValue > mMin)) return 0;
    // Rounds to the nearest whole number with halves going down: 1 in [0, 8] is 12.5, which gives
    // 12, and 2 in [0, 3] is 66.67, which gives 67.
    return int(std::ceil(100.0f * (mValue - mMin) / (mMax - mMin) - 0.5f));
}

void cSlider::ForEachShown(void (*f)(FEObject*, void*), void* context) {
    // The two caps are not part of this walk. The context pointer is passed through to f, which is
    // how the captureless lambdas below get their data.
    for (FEObject* o : {static_cast<FEObject*>(mBase), static_cast<FEObject*>(mFillBar),
                        static_cast<FEObject*>(mFillEnd), static_cast<FEObject*>(mValueString), mHandle})
        if (o) f(o, context);
}

void cSlider::ToggleVisible(bool visible) {
    ForEachShown([](FEObject* o, void* c) { FE::Object::SetVisibility(o, *static_cast<bool*>(c)); }, &visible);
}

void cSlider::Highlight() {
    ForEachShown([](FEObject* o, void*) { FE::Object::SetScript(o, kSliderHighlight, true); }, nullptr);
}

void cSlider::UnHighlight() {
    ForEachShown([](FEObject* o, void*) { FE::Object::SetScript(o, kSliderUnhighlight, true); }, nullptr);
}

void cSlider::Draw() {
    GuardRange();
    const float x0 = SliderLeftEdge(mFillBar);
    const float t = (mValue - mMin) / (mMax - mMin);
    // With an end piece, a full bar stops 6 short of the base's width: a base of 206 at half range
    // gives 100.
    const float width = mFillEnd ? t * (mBaseWidth - 6.0f) : t * mBaseWidth;
    SizeSliderBar(mFillBar, x0, width);
    if (mFillEnd) FE::Object::SetTopLeftX(mFillEnd, mValue > 0.0f ? x0 + width : x0);
    PrintSliderValue(mValueString, mValue);
}

void TwoStageSlider::Init(const char* package, const char* name, float min, float max, float step, float value,
                          float preview, float offset) {
    mPreviewOffset = offset;
    InitObjects(package, name);
    // The five-argument form sets the preview as well; the inherited four-argument one leaves
    // mPreviewValue as it was.
    InitValues(min, max, step, value, preview);
}

void TwoStageSlider::InitValues(float min, float max, float step, float value, float preview) {
    cSlider::InitValues(min, max, step, value);
    mPreviewValue = ClampSliderValue(preview, min, max);
}

void TwoStageSlider::InitObjects(const char* package, const char* name) {
    cSlider::InitObjects(package, name);
    if (package && name) mPreviewBar = FE::Image::FindImage(package, FE::String::HashString("PREVIEWBAR_%s", name));
}

void TwoStageSlider::ToggleVisible(bool visible) {
    cSlider::ToggleVisible(visible);
    // The base class's walk does not know the preview bar, so it is switched separately.
    if (mPreviewBar) FE::Object::SetVisibility(mPreviewBar, visible);
}

void TwoStageSlider::Draw() {
    GuardRange();
    const float x0 = SliderLeftEdge(mBase);
    const float t = (mValue - mMin) / (mMax - mMin);
    const float tp = (mPreviewValue - mMin) / (mMax - mMin);
    const float width = t * mBaseWidth;
    SizeSliderBar(mFillBar, x0, width);
    // The handle's left edge meets the preview bar's right end because both use the same sum. With
    // a base of 200, range [0, 10], value 4, preview 6 and offset 2, the fill is 80 wide, the
    // preview bar 122, and the handle sits at x0 + 122.
    if (mHandle) FE::Object::SetTopLeftX(mHandle, x0 + mBaseWidth * tp + mPreviewOffset);
    if (mFillEnd) FE::Object::SetTopLeftX(mFillEnd, x0 + width);
    PrintSliderValue(mValueString, mValue);
    SizeSliderBar(mPreviewBar, x0, tp * mBaseWidth + mPreviewOffset);
}
