// Widgets: one adjustable line of an options-style screen (a title, a value
// as text, a toggle, a slider, a stat, a scrolling caption or an editable
// text), drawn through scripts on the package's objects and driven by the
// pad messages its slot or option forwards. Every object may be missing:
// the operations skip it. The slots and options that fill the objects come
// with the menus.
#pragma once
#include "fe/engine/fe_keyboard_input.h"
#include "fe/ui/widgets/slider.h"
#include "foundation/base/list.h"

class FEImage;
class FEObject;
class FEString;

class FEWidget : public bTNode<FEWidget> {
public:
    // Visibility groups of SetVisible / SetInVisible.
    static constexpr int kGroupTitle = 0x02, kGroupText = 0x04, kGroupSpare = 0x08, kGroupSlider = 0x10,
                         kGroupBlinker = 0x20;

    // The object argument is not kept; every object starts null.
    FEWidget(const u32& titleHash, FEObject* object, bool enabled, bool spare, u32 id);
    virtual ~FEWidget() = default;

    virtual void Draw() {}
    virtual void Show() {}
    virtual void Hide() {}
    virtual void Act(const char* package, u32 message) {
        (void)package;
        (void)message;
    }
    virtual void CheckMouse(const char* package, float x, float y) {
        (void)package;
        (void)x;
        (void)y;
    }
    virtual void SetFocus(const char* package) { (void)package; }
    virtual void UnsetFocus() {}
    virtual void Default() {}
    virtual void Enable(bool enabled) { mEnabled = enabled; }
    virtual void Disable() { mEnabled = false; }
    virtual void UpdateForSelectedProperty();
    virtual bool DidWidgetValueChange() { return true; }

    void SetTitle(const u32& hash);
    void SetSlider(FEImage* base, FEImage* fill, FEImage* fillEnd, FEObject* amount, const char* name);
    void EnableLeftArrow(const bool& active);
    void EnableRightArrow(const bool& active);
    void SetVisible(const int& groups);
    void SetInVisible(const int& groups);

    bool IsEnabled() const { return mEnabled; }
    u32 GetID() const { return mID; }
    u32 GetTitleHash() const { return mTitleHash; }
    const char* GetSliderName() const { return mSliderName; }

    // The objects, filled by the slot or option that shows the widget.
    const char* mPackageName = nullptr;
    FEObject* mTitleObject = nullptr;
    FEObject* mTextGroup = nullptr;
    FEString* mDataString = nullptr;
    FEImage* mUnderTextImage = nullptr;
    FEObject* mLeftArrow = nullptr;
    FEObject* mRightArrow = nullptr;
    FEImage* mSliderBase = nullptr;
    FEImage* mSliderFill = nullptr;
    FEImage* mSliderFillEnd = nullptr;
    FEImage* mBlinker = nullptr;
    FEObject* mBarImage = nullptr;
    FEObject* mSliderCursor = nullptr;
    FEObject* mRightLockOut = nullptr;
    FEObject* mLeftLockOut = nullptr;
    FEObject* mRightData = nullptr;
    FEObject* mLeftData = nullptr;
    FEObject* mSpare[2] = {};
    FEObject* mAmountObject = nullptr;

protected:
    // Shows only hidden objects of the groups, or hides only shown ones.
    void SetGroupsShown(int groups, bool shown);
    // The title object becomes the package's current button.
    void MakeTitleCurrent(const char* package);
    void PrintTitle();
    void HideArrows();
    void RunScript(FEObject* object, u32 script, bool reset = true);

    u32 mTitleHash;
    bool mHasSlider = false;
    char mSliderName[32] = {};
    bool mEnabled;
    bool mSpareFlag;
    u32 mID;
};

class FEButtonWidget : public FEWidget {
public:
    using FEWidget::FEWidget;
    void Draw() override;
    void Show() override;
    void Hide() override;
    void SetFocus(const char* package) override;
    void UnsetFocus() override;
    // A click inside the text group presses the button (BUTTON_PRESSED to the package).
    void CheckMouse(const char* package, float x, float y) override;
    void UpdateForSelectedProperty() override;
};

class FEStatWidget : public FEWidget {
public:
    FEStatWidget(const u32& titleHash, u32 statHash, bool enabled, u32 id)
        : FEWidget(titleHash, nullptr, enabled, false, id), mStatHash(statHash) {}
    void Draw() override;
    void Show() override;
    void Hide() override;
    void UpdateForSelectedProperty() override;

private:
    u32 mStatHash;
};

class FEToggleWidget : public FEWidget {
public:
    FEToggleWidget(const u32& titleHash, bool enabled, u32 id);
    void Show() override;
    void Hide() override;
    void SetFocus(const char* package) override;
    void UnsetFocus() override;
    void UpdateForSelectedProperty() override;
    using FEWidget::Enable;
    virtual void Enable() { mEnabled = true; }
    void Disable() override { mEnabled = false; }
    virtual void BlinkArrows(u32) {}
    // The title, the text group and both arrows run the script, restarted.
    void SetScript(u32 hash);

protected:
    u32 mUnhighlightScript;
    u32 mDisableScript;
};

class FEToggleImageWidget : public FEToggleWidget {
public:
    FEToggleImageWidget(const u32& titleHash, bool enabled, u32 id, FEImage* image)
        : FEToggleWidget(titleHash, enabled, id), mImage(image) {}
    void Show() override;
    void Hide() override;
    void SetFocus(const char* package) override;
    void UnsetFocus() override;
    void Enable() override;
    void Disable() override;

private:
    FEImage* mImage;
};

class FESliderWidget : public FEToggleWidget {
public:
    static constexpr u32 kPercentFormat = 0x5C9D9C7A; // the localised "{0:d}%"-like format
    FESliderWidget(const u32& titleHash, bool enabled, u32 id);
    void Draw() override;
    void Show() override;
    void Hide() override;
    void SetFocus(const char* package) override;
    void UnsetFocus() override;
    void UpdateForSelectedProperty() override;
    bool DidWidgetValueChange() override { return mValueChanged; }
    // PAD_LEFT / PAD_RIGHT: one step, its sound and the arrows' states.
    void UpdateSlider(u32 message);
    cSlider& GetSlider() { return mSlider; }

private:
    bool mValueChanged = false;
    cSlider mSlider;
};

// The screen that offers text entry builds and draws it; the widget turns
// presses into the text-entry request and takes the keyboard's result.
class FEInputWidget : public FEWidget {
public:
    static constexpr int kTextChars = 320;
    FEInputWidget(const u32& titleHash, bool enabled, u32 id, int maxLength, eKEYBOARD_MODE mode)
        : FEWidget(titleHash, nullptr, enabled, false, id), mMaxLength(maxLength), mMode(mode) {}
    void Show() override;
    void Hide() override;
    void SetFocus(const char* package) override;
    void UnsetFocus() override;
    void Act(const char* package, u32 message) override;
    void CheckMouse(const char*, float, float) override {}
    void UpdateForSelectedProperty() override;
    using FEWidget::Enable;
    virtual void Enable();
    void Disable() override;
    void SetEditingState(const bool& editing);
    bool IsEditing() const { return mEditing; }
    const char* GetText() const { return mText; }
    void SetText(const char* packed);
    int GetMaxLength() const { return mMaxLength; }
    eKEYBOARD_MODE GetMode() const { return mMode; }

private:
    char mText[kTextChars] = {};
    int mMaxLength;
    eKEYBOARD_MODE mMode;
    bool mEditing = false;
};

// A caption scrolling right to left through a clip region, dropping the
// characters that leave it on the left and trimming those not yet in on the right.
class FEAnimatedTextWidget : public FEWidget {
public:
    static constexpr int kTextChars = 512;
    static constexpr float kRestartStep = 5.0f; // a frame gap moving it further restarts it
    FEAnimatedTextWidget(float speed, float delay);
    void Draw() override;
    void Show() override;
    void Hide() override;
    void UpdateForSelectedProperty() override;
    // The package's ANIMATED_TEXT_DATA, ANIMATED_TEXT_SCROLL_REGION and
    // ANIMATED_TEXT_DATA_MAIN, the title, then the text; shown.
    void SetTextMembers(const char* package, const char16_t* text, const u32& title);
    void SetText(const char16_t* text);
    float GetPosition() const { return mPosition; }
    int GetDropped() const { return mDropped; }
    bool IsTrimmed() const { return mTrimmed; }
    float GetLeftLimit() const { return mLeftLimit; }
    float GetRightLimit() const { return mRightLimit; }

private:
    void Restart();
    void PrintText(const char16_t* text);
    float RightEdge() const;
    static double Now();

    FEString* mMeasure = nullptr;
    float mLeftLimit = 0.0f, mRightLimit = 0.0f;
    float mTextWidth = 0.0f;
    double mLastUpdate = 0.0; // s
    float mPosition = 0.0f;
    float mSpeed, mDelay;     // units a second; s
    char16_t mText[kTextChars] = {};
    int mLength = 0;
    int mDropped = 0;
    char16_t mDisplay[kTextChars] = {};
    FEString* mTextObject = nullptr;
    FEObject* mClipRegion = nullptr;
    bool mTrimmed = false;
};
