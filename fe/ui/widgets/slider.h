// Value bars drawn with package objects: a base, a fill bar sized by the
// value between a minimum and a maximum, its end piece, a handle, two caps
// and the value as a number. Left and right step the value. The two-stage
// slider adds a preview value drawn as a second bar with the handle at its end.
#pragma once
#include "platform/os_types.h"

class FEImage;
class FEObject;
class FEString;

class cSlider {
public:
    cSlider() = default;
    virtual ~cSlider() = default;

    // PAD_LEFT / PAD_RIGHT step the value (true when it moved); every message redraws.
    virtual bool Update(u32 message);
    virtual void Init(const char* package, const char* name, float min, float max, float step, float value);
    // Nothing when either is null; the objects are "BASE_name", "FILLBAR_name", ...
    virtual void InitObjects(const char* package, const char* name);
    // The value clamped to [min, max].
    virtual void InitValues(float min, float max, float step, float value);
    virtual void ToggleVisible(bool visible);
    virtual void Highlight();
    virtual void UnHighlight();
    virtual void Draw();

    void SetValue(float value);
    float GetValue() const { return mValue; }
    float GetPreviousValue() const { return mPreviousValue; }
    float GetMin() const { return mMin; }
    float GetMax() const { return mMax; }
    float GetStep() const { return mStep; }
    bool IsAtMin() const { return mValue <= mMin; }
    bool IsAtMax() const { return mValue >= mMax; }
    // ceil(100 (value - min) / (max - min) - 0.5); 0 when the value is not above the minimum.
    int GetPercentage();
    FEImage* GetBase() const { return mBase; }
    FEImage* GetFillBar() const { return mFillBar; }
    FEImage* GetFillEnd() const { return mFillEnd; }
    FEObject* GetHandle() const { return mHandle; }
    FEString* GetValueString() const { return mValueString; }

protected:
    // A range of no width becomes [0, 1].
    void GuardRange();
    void ForEachShown(void (*f)(FEObject*, void*), void* context);

    FEImage* mBase = nullptr;
    FEImage* mFillBar = nullptr;
    FEImage* mFillEnd = nullptr;
    FEObject* mHandle = nullptr;
    FEImage* mLeftCap = nullptr;
    FEImage* mRightCap = nullptr;
    FEString* mValueString = nullptr;
    float mMax = 0.0f, mMin = 0.0f;
    float mPreviousValue = 0.0f;
    float mValue = 0.0f;
    float mSpareValue = 0.0f; // set with the values; not read
    float mStep = 0.0f;
    float mBaseWidth = 0.0f;
};

class TwoStageSlider : public cSlider {
public:
    using cSlider::Init;
    using cSlider::InitValues;
    virtual void Init(const char* package, const char* name, float min, float max, float step, float value,
                      float preview, float offset);
    virtual void InitValues(float min, float max, float step, float value, float preview);
    void InitObjects(const char* package, const char* name) override;
    void ToggleVisible(bool visible) override;
    void Draw() override;
    float GetPreview() const { return mPreviewValue; }
    FEImage* GetPreviewBar() const { return mPreviewBar; }

private:
    FEImage* mPreviewBar = nullptr;
    float mPreviewValue = 0.0f;
    float mPreviewOffset = 0.0f;
};
