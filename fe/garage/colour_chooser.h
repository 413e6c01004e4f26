// The colour chooser the paint screens stand on: a bar of up to 90 hues (the
// paint parts of a swatch slot) above a 14 x 9 grid of saturation and
// brightness swatches of the chosen hue, with a category toggle (paint
// groups, or a vinyl's colour areas) stepped by the shoulder triggers.
#pragma once
#include "fe/garage/paint_part.h"
#include "fe/ui/widgets/array_scroller.h"

class FEObject;
class FEString;
class FeColourChooser;

// A value between two ends shown by a selector moved along a base object.
class SelectSlider {
public:
    // package and name may be null: the slider then keeps its value and draws nothing.
    SelectSlider(const char* package, const char* name, float minimum, float maximum, float step, float value,
                 bool wrap, float inset);
    virtual ~SelectSlider() = default;
    // Called after every redraw.
    virtual void Act() {}

    void InitObjects(const char* package, const char* name);
    // The value is clamped into the range; a range with maximum <= minimum becomes 0..1.
    void InitValues(float minimum, float maximum, float step, float value);
    // Right adds the step, left takes it off; past an end, wrap jumps to the other end, else it clamps.
    void Update(u32 message);
    void Draw();
    void ShowCursor();
    void HideCursor();
    float GetCurrentValue() const { return mValue; }
    void SetValue(float value) { mValue = value; }
    float GetMaximum() const { return mMaximum; }
    float GetMinimum() const { return mMinimum; }

private:
    FEObject* mBase = nullptr;
    FEObject* mSelector = nullptr;
    FEString* mValueText = nullptr; // may be absent
    float mMaximum = 1.0f, mMinimum = 0.0f, mValue = 0.0f, mPreviousValue = 0.0f, mStep = 1.0f;
    float mLength = 0.0f; // the base's width less an inset at each end; unset without a base
    bool mWrap;
    float mInset;
};

// The hue bar: a new hue rebuilds the swatch grid.
class ColourSlider : public SelectSlider {
public:
    ColourSlider(FeColourChooser* owner, const char* package, const char* name, float minimum, float maximum,
                 float step, float value, bool wrap, float inset);
    void Act() override;

private:
    FeColourChooser* mOwner; // not owned
};

// Cycles through a list of text ids and shows the current one.
class FEButtonMultiToggle {
public:
    static constexpr u32 kCategoryToggleId = 0x925160A8u;

    // trigger 0: the shoulder triggers and buttons 0 and 1 step it; else only that message steps forward.
    FEButtonMultiToggle(u32 id, bool enabled, u32 trigger) : mId(id), mEnabled(enabled), mTrigger(trigger) {}
    // Count 0 does nothing; else "SHOW_CATEGORY" (two or more) or "HIDE_CATEGORY" (one) goes to the package.
    void SetHashArray(const u32* ids, int count);
    // Fewer than 2 entries: nothing. True when the message stepped the toggle.
    bool Act(const char* package, u32 message);
    void Draw();
    // False, and the toggle unchanged, when id is not listed.
    bool SetToHash(u32 id);
    // 0 without entries.
    u32 GetCurrentHash() const { return mHashes.empty() ? 0 : mHashes[size_t(mIndex)]; }
    int GetCount() const { return int(mHashes.size()); }
    int GetIndex() const { return mIndex; }
    const std::vector<u32>& GetHashes() const { return mHashes; }
    u32 GetId() const { return mId; }
    bool IsEnabled() const { return mEnabled; }

    void SetPackage(const char* package) { mPackage = package; }
    void SetTextObject(FEObject* text) { mText = text; }

private:
    u32 mId;
    bool mEnabled;
    u32 mTrigger;
    std::vector<u32> mHashes;
    int mIndex = 0;
    const char* mPackage = nullptr;
    FEObject* mText = nullptr; // may be null
};

// Pad messages of the chooser (FEHashUpper of their names).
struct ColourChooserMessages {
    ColourChooserMessages();
    u32 mLeft, mRight, mUp, mDown, mLTrigger, mRTrigger, mButton0, mButton1, mButton4, mBack;
};
const ColourChooserMessages& ChooserMsg();

class FeColourChooser : public MenuScreen, public ArrayScroller {
public:
    static constexpr int kMaxHues = 90;
    static constexpr int kColumns = 14, kRows = 9, kSwatches = kColumns * kRows;
    static constexpr u32 kToggleText = 0xD03E7117u;
    static constexpr float kBarInset = 40.0f;

    FeColourChooser(ScreenConstructorData* data, int swatchSlot, int groupSlot, u32 categoryKey);
    ~FeColourChooser() override;
    FeColourChooser(const FeColourChooser&) = delete;
    FeColourChooser& operator=(const FeColourChooser&) = delete;

    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    int NotifySoundMessage(u32 message, int trigger) override;
    void RefreshHeader() override { ArrayScroller::RefreshHeader(); }

    virtual FeCust::ColourPartData GetSelectedColour();
    virtual void UpdatePreviewColour() = 0;
    virtual void OnCategoryChanged();
    virtual void OnSelectionChanged() {}

    void SetGroupHashes(const u32* ids, int count) { mCategoryToggle.SetHashArray(ids, count); }
    void SetTitle(u32 textId);
    // Rebuilds the hue list and puts the bar at barPosition.
    void Setup(int barPosition);
    // Onto the grid: the hue of colour's paint part (else the one nearest hue) and its swatch (else the nearest to s, v).
    void Setup(FeCust::ColourPartData* colour, float hue, float s, float v);
    void Setup(DBCarPart* paint, float s, float v);
    // The entry of the target paint (or nearest the hue, -1 for none); -1 when neither is found.
    int BuildHueList(const DBCarPart* paint, float hue);
    void BuildSVPalette(int index, FeCust::ColourPartData* colour, float s, float v);
    void ClearHueList();

    bool IsOnBar() const { return mOnBar; }
    int GetHueCount() const { return mHueCount; }
    // Null past the listed hues.
    PaintSelectablePart* GetHue(int i) const { return i >= 0 && i < mHueCount ? mHueList[i] : nullptr; }
    SelectSlider& GetBar() { return mBar; }
    FEButtonMultiToggle& GetCategoryToggle() { return mCategoryToggle; }
    int GetSwatchSlot() const { return mSwatchSlot; }
    int GetGroupSlot() const { return mGroupSlot; }

    // Lists the hues of a slot; empty: the slot's paints for the customised car.
    static inline void (*sListPaints)(int slot, bTList<ISelectablePart>& out) = nullptr;
    static FeColourChooser* mInstance;

protected:
    void GoToBar();
    void GoToGrid();
    void StepAlongRows(int dir);

    FEButtonMultiToggle mCategoryToggle;
    int mGroupSlot;
    PaintSelectablePart* mHueList[kMaxHues] = {}; // owned, the first mHueCount set
    int mHueCount = 0;
    ColourSlider mBar;
    int mSwatchSlot;
    bool mOnBar = true;
    u32 mCategoryKey;
};
