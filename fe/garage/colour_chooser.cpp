// The colour chooser: the hue bar, the swatch grid and the category toggle,
// and how the pad moves between the bar and the grid.
#include "fe/garage/colour_chooser.h"

#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ui/fe_sound.h"
#include "foundation/base/name_hash.h"
#include "foundation/math/bmath.h"

#include <cmath>
#include <cstdio>

// Draws and steers a two-part colour picker: a slider that selects a hue, and a grid whose
// swatches show that hue at falling saturation and brightness. Pad messages enter through
// NotificationMessage, which sends them to the bar or the grid depending on mOnBar and then has
// the derived screen update its preview. Each redraw of the bar ends in Act, which for the hue bar
// rebuilds the grid and puts the selection back on swatch 0. The Setup methods that restore a
// swatch therefore draw the bar first and select last. The hue list is owned here and rebuilt by
// each Setup, so entries from GetHue do not outlive it.
FeColourChooser* FeColourChooser::mInstance = nullptr;

ColourChooserMessages::ColourChooserMessages()
    : mLeft(FEHashUpper("PAD_LEFT")), mRight(FEHashUpper("PAD_RIGHT")), mUp(FEHashUpper("PAD_UP")),
      mDown(FEHashUpper("PAD_DOWN")), mLTrigger(FEHashUpper("PAD_LTRIGGER")), mRTrigger(FEHashUpper("PAD_RTRIGGER")),
      mButton0(FEHashUpper("PAD_BUTTON0")), mButton1(FEHashUpper("PAD_BUTTON1")),
      mButton4(FEHashUpper("PAD_BUTTON4")), mBack(FEHashUpper("PAD_BACK")) {}

const ColourChooserMessages& ChooserMsg() {
    // Built on the first call, so the names are hashed once and shared by the slider, the toggle
    // and the chooser.
    static const ColourChooserMessages m;
    return m;
}

namespace {

// Puts name into format and looks the result up by hash: "BASE_%s" with COLOURBAR finds
// BASE_COLOURBAR. Text beyond 95 characters is cut off before hashing.
FEObject* ChooserObject(const char* package, const char* format, const char* name) {
    if (package == nullptr || name == nullptr) return nullptr;
    char text[96];
    std::snprintf(text, sizeof text, format, name);
    return FE::Object::FindObject(package, FEHashUpper(text));
}

void ChooserQueue(u32 message, const char* package) {
    if (cFEng::mInstance != nullptr) cFEng::Get().QueuePackageMessage(message, package, nullptr);
}

} // namespace

// ---- Slider ----

SelectSlider::SelectSlider(const char* package, const char* name, float minimum, float maximum, float step,
                           float value, bool wrap, float inset)
    : mWrap(wrap), mInset(inset) {
    InitObjects(package, name);
    InitValues(minimum, maximum, step, value);
    // Draw calls Act, but inside this base constructor a virtual call stays in SelectSlider. The
    // hue bar therefore does not reach its owner, which is itself still being constructed.
    Draw();
}

void SelectSlider::InitObjects(const char* package, const char* name) {
    if (package == nullptr || name == nullptr) return;
    mBase = ChooserObject(package, "BASE_%s", name);
    mSelector = ChooserObject(package, "SELECTOR_%s", name);
    char text[96];
    std::snprintf(text, sizeof text, "VALUE_%s", name);
    mValueText = FE::String::FindString(package, FEHashUpper(text));
    if (mBase == nullptr) return;
    float w = 0, h = 0;
    FE::Object::GetSize(mBase, w, h);
    // The selector's travel leaves out the inset at both ends: a base 500 wide with an inset of 40
    // gives 420.
    mLength = w - 2.0f * mInset;
}

void SelectSlider::InitValues(float minimum, float maximum, float step, float value) {
    // Draw divides by maximum minus minimum, so an empty or reversed range is replaced before it
    // can give a zero divisor.
    if (maximum <= minimum) minimum = 0.0f, maximum = 1.0f;
    mMinimum = minimum, mMaximum = maximum, mStep = step;
    mValue = mPreviousValue = value < minimum ? minimum : value > maximum ? maximum : value;
}

void SelectSlider::Update(u32 message) {
    mPreviousValue = mValue;
    if (message == ChooserMsg().mRight) mValue += mStep;
    else if (message == ChooserMsg().mLeft) mValue -= mStep;
    // Going past an end lands exactly on the other one and carries nothing over: on 0 to 89 with
    // step 1, 90 becomes 0 and -1 becomes 89.
    if (mWrap) {
        if (mValue > mMaximum) mValue = mMinimum;
        else if (mValue < mMinimum) mValue = mMaximum;
    } else {
        mValue = mValue < mMinimum ? mMinimum : mValue > mMaximum ? mMaximum : mValue;
    }
    // Redraws for any message, even one that left the value alone, so Act runs each time too.
    Draw();
}

void SelectSlider::Draw() {
    if (mBase != nullptr && mSelector != nullptr) {
        float left = 0, top = 0, x = 0, y = 0;
        FE::Object::GetTopLeft(mBase, left, top);
        FE::Object::GetCenter(mSelector, x, y);
        // Only the horizontal position changes. With a travel of 420, a range of 0 to 4 and value
        // 1, the centre lies 105 past the left inset.
        FE::Object::SetCenter(mSelector, left + mInset + mLength * (mValue - mMinimum) / (mMaximum - mMinimum), y);
    }
    if (mValueText != nullptr) FE::String::Printf(mValueText, "{0:d}", {FE::String::LocArg::Int(int(mValue))});
    Act();
}

void SelectSlider::ShowCursor() {
    if (mSelector) FE::Object::SetScript(mSelector, FEHashUpper("SHOW"), true);
}
void SelectSlider::HideCursor() {
    if (mSelector) FE::Object::SetScript(mSelector, FEHashUpper("HIDE"), true);
}

ColourSlider::ColourSlider(FeColourChooser* owner, const char* package, const char* name, float minimum,
                           float maximum, float step, float value, bool wrap, float inset)
    : SelectSlider(package, name, minimum, maximum, step, value, wrap, inset), mOwner(owner) {}

void ColourSlider::Act() {
    // Passes neither a colour nor a saturation and brightness, so no swatch matches and the
    // palette selects swatch 0.
    if (mOwner) mOwner->BuildSVPalette(int(GetCurrentValue()), nullptr, -1.0f, -1.0f);
}

// ---- Toggle ----

void FEButtonMultiToggle::SetHashArray(const u32* ids, int count) {
    if (count <= 0 || ids == nullptr) return;
    ChooserQueue(FEHashUpper(count >= 2 ? "SHOW_CATEGORY" : "HIDE_CATEGORY"), mPackage);
    mHashes.assign(ids, ids + count);
    // The old index may lie past the end of the new list, and GetCurrentHash does not check it.
    mIndex = 0;
    Draw();
}

bool FEButtonMultiToggle::Act(const char*, u32 message) {
    const int count = GetCount();
    if (count < 2) return false;
    const ColourChooserMessages& m = ChooserMsg();
    if (mTrigger == 0) {
        // Wraps at both ends: with 3 entries, stepping back from 0 gives 2 and forward from 2
        // gives 0.
        if (message == m.mLTrigger || message == m.mButton0) mIndex = mIndex == 0 ? count - 1 : mIndex - 1;
        else if (message == m.mRTrigger || message == m.mButton1) mIndex = mIndex + 1 == count ? 0 : mIndex + 1;
        else return false;
    } else {
        if (message != mTrigger) return false;
        mIndex = (mIndex + 1) % count;
    }
    Draw();
    return true;
}

void FEButtonMultiToggle::Draw() {
    if (mText != nullptr && !mHashes.empty()) FE::String::SetLanguageHash(mText, GetCurrentHash());
}

bool FEButtonMultiToggle::SetToHash(u32 id) {
    for (size_t i = 0; i < mHashes.size(); ++i) {
        // The first match wins if an id is listed twice.
        if (mHashes[i] != id) continue;
        mIndex = int(i);
        Draw();
        return true;
    }
    return false;
}

// ---- Chooser ----

FeColourChooser::FeColourChooser(ScreenConstructorData* data, int swatchSlot, int groupSlot, u32 categoryKey)
    : MenuScreen(data), ArrayScroller(data ? data->mPackageName : nullptr, kColumns, kRows, true, true, true),
      mCategoryToggle(FEButtonMultiToggle::kCategoryToggleId, true, 0), mGroupSlot(groupSlot),
      mBar(this, data ? data->mPackageName : nullptr, "COLOURBAR", 0.0f, float(kMaxHues - 1), 1.0f, 1.0f, true,
           kBarInset),
      mSwatchSlot(swatchSlot), mCategoryKey(categoryKey) {
    mCategoryToggle.SetPackage(mPackageName);
    // Object names count from 1 but slots from 0, so COLOUR_SWATCH_1 is slot 0. The slots must be
    // added row by row, because BuildSVPalette colours them by index.
    for (int i = 1; i <= kSwatches; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "COLOUR_SWATCH_%d", i);
        AddSlot(new ArraySlot(mPackageName ? FE::Object::FindObject(mPackageName, FEHashUpper(name)) : nullptr));
        AddDatum(new ArrayDatum(0, 0));
    }
    if (mPackageName) mCategoryToggle.SetTextObject(FE::Object::FindObject(mPackageName, kToggleText));
    // mOnBar starts true, so the grid's cursor stays hidden until GoToGrid shows it.
    HideCursor();
    BuildHueList(nullptr, -1.0f);
    // Balanced by the pop in the destructor.
    if (FESound::mInstance) FESound::mInstance->PushSoundTemplate(stringhash32("paint"));
    mInstance = this;
}

FeColourChooser::~FeColourChooser() {
    ClearHueList();
    if (FESound::mInstance) FESound::mInstance->PopSoundTemplate();
    // A newer chooser may have taken over mInstance, so only the one it still points to clears it.
    if (mInstance == this) mInstance = nullptr;
}

void FeColourChooser::SetTitle(u32 textId) {
    if (mPackageName) FE::String::SetLanguageHash(mPackageName, FEHashUpper("TITLE_DATA"), textId);
}

void FeColourChooser::ClearHueList() {
    for (PaintSelectablePart*& p : mHueList) {
        delete p;
        p = nullptr;
    }
    mHueCount = 0;
}

int FeColourChooser::BuildHueList(const DBCarPart* paint, float hue) {
    ClearHueList();
    bTList<ISelectablePart> list;
    if (sListPaints) sListPaints(mSwatchSlot, list);
    else PaintSelectablePart::GetPartsList(mSwatchSlot, list);
    // Only 90 hues fit the bar: the rest are dropped.
    while (ISelectablePart* p = list.RemoveHead()) {
        auto* paintPart = dynamic_cast<PaintSelectablePart*>(p);
        // Entries taken off the list belong to this method: those that are not paints or do not
        // fit are deleted, the others live in mHueList until ClearHueList.
        if (paintPart == nullptr || mHueCount == kMaxHues) {
            delete p;
            continue;
        }
        mHueList[mHueCount++] = paintPart;
    }
    // The bar reaches the last listed hue and no further, so an empty entry is never chosen.
    const float value = mBar.GetCurrentValue();
    // InitValues clamps the old value as well: 30 with 20 listed hues becomes 19. It does not
    // redraw; the Setup methods do that.
    mBar.InitValues(0.0f, float(mHueCount > 0 ? mHueCount - 1 : 0), 1.0f, value);
    int result = -1;
    // A hue counts as near only when it is less than 1.0 away, so the result can stay -1.
    float best = 1.0f;
    for (int i = 0; i < mHueCount; ++i) {
        DBCarPart* part = mHueList[i]->GetPart();
        if (paint != nullptr && part != nullptr && *part == *paint) {
            result = i;
            continue;
        }
        if (hue == -1.0f) continue;
        const float d = std::fabs(hue - mHueList[i]->GetHue());
        if (d < best) best = d, result = i;
    }
    return result;
}

void FeColourChooser::BuildSVPalette(int index, FeCust::ColourPartData* colour, float s, float v) {
    if (index < 0) return;
    float hue = 0.0f;
    // An index past the list leaves the hue at 0 and still colours the grid.
    if (PaintSelectablePart* entry = GetHue(index)) hue = entry->GetHue();
    if (CountSlots() != kSwatches) return;
    int select = -1;
    float best = 2.0f;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            // Both values fall from 1 and never reach 0: row 8 has brightness 1 - 8/9, about 0.11,
            // and column 13 has saturation 1 - 13/14, about 0.07.
            const float V = 1.0f - float(r) * (1.0f / 9.0f);
            const float S = 1.0f - float(c) * (1.0f / 14.0f);
            const int i = c + kColumns * r;
            u8 R = 0, G = 0, B = 0;
            FeCust::HSV2RGB(hue, S, V, R, G, B);
            if (ArraySlot* slot = GetSlotAt(i))
                FE::Object::SetColor(slot->mObject, 0xFF000000u | u32(R) << 16 | u32(G) << 8 | u32(B));
            if (colour != nullptr) {
                // The colour stores grid coordinates, so this match is exact: saturation 3 and
                // brightness 2 select swatch 3 + 14 * 2 = 31.
                if (colour->mSaturation == c && colour->mBrightness == r) select = i;
            } else if (s != -1.0f && v != -1.0f) {
                const float d = std::fabs(s - S) + std::fabs(v - V);
                if (d < best) best = d, select = i;
            }
        }
    }
    SetInitialPosition(select >= 0 ? select : 0, -1);
}

void FeColourChooser::GoToBar() {
    mOnBar = true;
    mBar.ShowCursor();
    HideCursor();
    SetInitialPosition(0, -1);
}

void FeColourChooser::GoToGrid() {
    mOnBar = false;
    ShowCursor();
    mBar.HideCursor();
}

void FeColourChooser::StepAlongRows(int dir) {
    // Past a row's end the next row begins: the grid reads as one run of swatches.
    const int i = GetCurrentIndex() + dir;
    // The run stops at both ends; the last swatch does not lead back to the first.
    if (GetCurrentIndex() < 0 || i < 0 || i >= CountData()) return;
    SetInitialPosition(i, -1);
    // Lets NotifySoundMessage pass the sound of this move.
    mSelectionMoved = true;
}

void FeColourChooser::Setup(int barPosition) {
    BuildHueList(nullptr, -1.0f);
    // SetValue does not clamp, so barPosition must lie within the hues just listed.
    mBar.SetValue(float(barPosition));
    mBar.Draw();
    OnSelectionChanged();
    RefreshHeader();
}

void FeColourChooser::Setup(FeCust::ColourPartData* colour, float hue, float s, float v) {
    GoToGrid();
    if (colour != nullptr && colour->mSecondaryPart.IsValid())
        mCategoryToggle.SetToHash(colour->mSecondaryPart.GetAppliedAttributeUParam(bStringHash("LANGUAGEHASH"), 0));
    const int i = BuildHueList(colour != nullptr && colour->mPart.IsValid() ? &colour->mPart : nullptr, hue);
    mBar.SetValue(float(i));
    mBar.Draw();
    OnSelectionChanged();
    // Must follow Draw, whose Act has just put the selection on swatch 0.
    BuildSVPalette(i, colour, s, v);
    RefreshHeader();
}

void FeColourChooser::Setup(DBCarPart* paint, float s, float v) {
    GoToGrid();
    const int i = BuildHueList(paint, -1.0f);
    mBar.SetValue(float(i));
    mBar.Draw();
    OnSelectionChanged();
    BuildSVPalette(i, nullptr, s, v);
    RefreshHeader();
}

FeCust::ColourPartData FeColourChooser::GetSelectedColour() {
    FeCust::ColourPartData colour;
    const int i = GetCurrentIndex() < 0 ? 0 : GetCurrentIndex();
    // Splits the index back into grid coordinates: 31 gives column 31 % 14 = 3 and row 31 / 14 =
    // 2.
    colour.mSaturation = u8(i % kColumns);
    colour.mBrightness = u8(i / kColumns);
    if (PaintSelectablePart* hue = GetHue(int(mBar.GetCurrentValue())))
        if (DBCarPart* part = hue->GetPart()) colour.mPart = *part;
    return colour;
}

void FeColourChooser::OnCategoryChanged() {
    // Taken before Setup, which moves the selection to swatch 0 when it redraws the bar.
    const int index = GetCurrentIndex();
    Setup(int(mBar.GetCurrentValue()));
    if (index >= 0) SetInitialPosition(index, -1);
}

void FeColourChooser::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    MenuScreen::NotificationMessage(message, object, param1, param2);
    const ColourChooserMessages& m = ChooserMsg();
    if (message == m.mButton1) FESound::Play(10);
    else if (message == m.mButton0) FESound::Play(9);
    else if (message == m.mButton4) FESound::Play(11);
    else if (message == m.mBack) FESound::Play(2);
    if (mOnBar) {
        if (message == m.mLeft) FESound::Play(7);
        else if (message == m.mRight) FESound::Play(8);
        else if (message == m.mUp) FESound::Play(21);
    }
    // Returns early so that the same press does not also move a row down inside the grid.
    if (message == m.mDown && mOnBar) {
        FESound::Play(5);
        GoToGrid();
        SetInitialPosition(0, -1);
        return;
    }
    if (message == m.mDown) {
        ArrayScroller::NotificationMessage(message, object, param1, param2);
        UpdatePreviewColour();
        OnSelectionChanged();
        return;
    }
    // An index below 14 is the top row. GoToBar sets mOnBar, so this message then goes on to the
    // bar, which redraws with its value unchanged.
    if (message == m.mUp && !mOnBar && GetCurrentIndex() < kColumns) {
        FESound::Play(6);
        GoToBar();
    } else if ((message == m.mLTrigger || message == m.mRTrigger) && mCategoryToggle.GetCount() >= 2) {
        FESound::Play(14);
        mCategoryToggle.Act(mPackageName, message);
        OnCategoryChanged();
    }
    if (mOnBar) mBar.Update(message);
    else if (message == m.mLeft || message == m.mRight) StepAlongRows(message == m.mRight ? 1 : -1);
    else ArrayScroller::NotificationMessage(message, object, param1, param2);
    if (message == m.mLTrigger || message == m.mRTrigger || message == m.mLeft || message == m.mDown ||
        message == m.mRight || message == m.mUp || message == 0x5B481ED5u) {
        UpdatePreviewColour();
        OnSelectionChanged();
    }
}

int FeColourChooser::NotifySoundMessage(u32 message, int trigger) {
    if (mOnBar) return trigger;
    const ColourChooserMessages& m = ChooserMsg();
    static constexpr u32 kMoreMoves[] = {0x480DF13Fu, 0x48122792u, 0x4AC5E165u, 0xB205316Cu};
    bool move = message == m.mLeft || message == m.mRight || message == m.mUp || message == m.mDown;
    for (u32 k : kMoreMoves) move = move || message == k;
    if (!move) return trigger;
    // A grid move that changed nothing gives -1 in place of its trigger. The flag is cleared on
    // use, so one change lets one sound through.
    if (!mSelectionMoved) return -1;
    mSelectionMoved = false;
    return trigger;
}
