// The options level's editors: a five-slot drop-down of named choices that
// opens beside its row, and a slider whose fill shows the value's share of
// its range and tells the flow of every step.
#include "fe/ui/widgets/anim_menu.h"

#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/widgets/anim_menu_internal.h"
#include "sim/attrib/attrib.h"

#include <cstring>

namespace {

// Objects that are missing or are not strings are skipped. Bytes are widened one for one, and the
// text is cut one short of the buffer to leave room for the terminator.
void PrintOptionText(FEObject* object, const char* text) {
    if (object == nullptr || object->mType != FE_String) return;
    char16_t wide[FETreeOptionItem::kLabelSize];
    int n = 0;
    for (; text && text[n] && n < FETreeOptionItem::kLabelSize - 1; ++n) wide[n] = static_cast<unsigned char>(text[n]);
    wide[n] = 0;
    FE::String::SetString(object, wide);
}
} // namespace

// ---- Drop-down ------------------------------------------------------------------------

void FEAnimMenuDropdown::SetSlotVisible(int slot, bool visible) {
    AnimMenu::Show(AnimMenu::Find(mPackage, "LIST_OPTION_TEXT_1_%d", slot), visible);
    AnimMenu::Show(AnimMenu::Find(mPackage, "LIST_BACKING_1_%d", slot), visible);
}

void FEAnimMenuDropdown::HideAllSlots() {
    // Slots are numbered from 1, as in the package's object names.
    for (int slot = 1; slot <= kSlots; ++slot) SetSlotVisible(slot, false);
}

void FEAnimMenuDropdown::Show(int row, int value, const bTList<FETreeOptionItem>* items) {
    if (items == nullptr) return;
    mCount = mIndex = mTop = 0;
    // Slots left visible by an earlier, longer list are hidden before this one shows its own.
    HideAllSlots();
    int chosen = 0;
    bool found = false;
    // Items past the 32nd are dropped, as the text and value arrays hold no more.
    for (FETreeOptionItem* i = items->GetHead(); i != static_cast<const bNode*>(items) && mCount < kMaxItems; i = i->GetNext()) {
        std::memcpy(mTexts[mCount], i->mLabel, sizeof mTexts[mCount]);
        mValues[mCount] = int(i->mValue);
        if (mCount < kSlots) SetSlotVisible(mCount + 1, true);
        // The item's unrounded value is compared, so one of 2.5 never matches although it is
        // stored as 2. Among duplicates the first match is kept.
        if (!found && i->mValue == float(value)) {
            chosen = mCount;
            found = true;
        }
        ++mCount;
    }
    mIndex = chosen;
    // Starts the window so that the chosen row is in view. Row 4 or below keeps the top at 0; row
    // 7 gives 7 - 5 + 1 = 3, showing rows 3 to 7 with the choice in the last slot.
    mTop = mIndex < kSlots ? 0 : mIndex - kSlots + 1;
    Refresh();
    // The package places the list beside its row; the list shows with it.
    AnimMenu::RunShow(AnimMenu::Find(mPackage, kGroup), "SHOW");
    AnimMenu::RunN(AnimMenu::Find(mPackage, kGroup), "POS%d", row);
}

void FEAnimMenuDropdown::Refresh() {
    for (int slot = 1; slot <= kSlots; ++slot) {
        // Maps a slot to an item: with mTop at 3, slot 1 shows item 3 and slot 5 shows item 7.
        // Slots past the last item get empty text.
        const int item = mTop + slot - 1;
        FEObject* text = AnimMenu::Find(mPackage, "LIST_OPTION_TEXT_1_%d", slot);
        PrintOptionText(text, item < mCount ? mTexts[item] : "");
        AnimMenu::Run(AnimMenu::Find(mPackage, "LIST_BACKING_1_%d", slot), item == mIndex ? "HIGHLIGHT" : "UNHIGHLIGHT");
    }
}

// The choice stops at both ends instead of wrapping, with the blocked sound and no redraw. An
// empty list ignores input.
void FEAnimMenuDropdown::NotificationMessage(u32 message) {
    if (mCount == 0) return;
    if (message == FEAnimMenu::kPadDown) {
        if (mIndex + 1 >= mCount) {
            FESound::Play(kSoundBlockedDown);
            return;
        }
        ++mIndex;
        // The choice moves one row at a time, so one step of the window is enough: moving to row 5
        // with the top at 0 makes the top 1, showing rows 1 to 5.
        if (mIndex >= mTop + kSlots) ++mTop;
        FESound::Play(kSoundDown);
    } else if (message == FEAnimMenu::kPadUp) {
        if (mIndex == 0) {
            FESound::Play(kSoundBlockedUp);
            return;
        }
        --mIndex;
        if (mIndex < mTop) mTop = mIndex;
        FESound::Play(kSoundUp);
    } else {
        return;
    }
    Refresh();
}

int FEAnimMenuDropdown::Accept() {
    Cancel();
    // Closing the list leaves the choice and the values alone, so they can still be read here. An
    // empty list gives 0.
    return mIndex < mCount ? mValues[mIndex] : 0;
}

void FEAnimMenuDropdown::Cancel() {
    FEObject* group = AnimMenu::Find(mPackage, kGroup);
    AnimMenu::Run(group, "HIDE");
    AnimMenu::Show(group, false);
}

// ---- Slider ---------------------------------------------------------------------------

FEAnimMenuSlider::FEAnimMenuSlider(const char* package)
    : mPackage(package), mBar(AnimMenu::Find(package, kBar)), mFill(AnimMenu::Find(package, kFill)) {}

// Keeps the two ids for the report to the flow. The value is taken as given; clamping happens only
// in IncVal. Each Show pushes one sound template and each Hide pops one, so the calls should pair
// up.
void FEAnimMenuSlider::Show(int nodeId, int dataId, int row, float value, float minimum, float maximum, float step) {
    mNodeId = nodeId;
    mDataId = dataId;
    mValue = value;
    mMin = minimum;
    mMax = maximum;
    mStep = step;
    FEObject* group = AnimMenu::Find(mPackage, kGroup);
    AnimMenu::RunN(group, "POS%d", row);
    AnimMenu::Show(group, true); // shown with its placement, hidden with "HIDE"
    PushSoundTemplate();
    Update();
}

void FEAnimMenuSlider::PushSoundTemplate() {
    if (FESound::mInstance) FESound::mInstance->PushSoundTemplate(Attrib::StringToKey("options_slider"));
    // Counted even without a sound object, so that each Show has a push for Hide to match.
    ++mTemplatesPushed;
}

void FEAnimMenuSlider::PopSoundTemplate() {
    if (mTemplatesPushed == 0) return; // a hide without a show pops nobody else's
    if (FESound::mInstance) FESound::mInstance->PopSoundTemplate();
    --mTemplatesPushed;
}

void FEAnimMenuSlider::IncVal(float delta) {
    mValue += delta;
    if (mValue > mMax) mValue = mMax;
    // The lower limit is applied last, so it wins if the limits are ever crossed. In a range of 0
    // to 10, stepping 9 by 2 gives 10.
    if (mValue < mMin) mValue = mMin;
    Update();
}

void FEAnimMenuSlider::Update() {
    if (mBar == nullptr || mFill == nullptr) return;
    float barW = 0.0f, barH = 0.0f, fillW = 0.0f, fillH = 0.0f;
    FE::Object::GetSize(mBar, barW, barH);
    FE::Object::GetSize(mFill, fillW, fillH);
    const float range = mMax - mMin;
    // For a range of 10 to 20, a value of 15 gives a share of 0.5, so a bar 200 wide gets a fill
    // of 100. The test keeps an empty range from dividing by zero.
    const float share = range > 0.0f ? (mValue - mMin) / range : 0.0f;
    FE::Object::SetSize(mFill, share * barW, fillH);
    float left = 0.0f, top = 0.0f;
    FE::Object::GetTopLeft(mBar, left, top);
    // The fill is lined up with the bar's left edge after its width changes, so it grows to the
    // right.
    FE::Object::SetTopLeftX(mFill, left);
}

void FEAnimMenuSlider::NotificationMessage(u32 message) {
    if (message == FEAnimMenu::kPadRight) {
        // The sound is chosen before the step: a press that reaches the end sounds normal, and
        // only the next one sounds blocked.
        FESound::Play(mValue >= mMax ? kSoundBlockedRight : kSoundRight);
        IncVal(mStep);
    } else if (message == FEAnimMenu::kPadLeft) {
        FESound::Play(mValue <= mMin ? kSoundBlockedLeft : kSoundLeft);
        IncVal(-1.0f * mStep);
    } else {
        return;
    }
    // The report carries the ids but not the value, so it must come after IncVal for a listener to
    // read the new value.
    if (FEManager::mInstance) FEManager::mInstance->OnWidgetValueChanged(u32(mNodeId), float(mDataId));
}

float FEAnimMenuSlider::Accept() {
    Hide();
    return mValue;
}

// Serves both Accept and Cancel and leaves mValue as last stepped. Cancel therefore does not bring
// back the value the slider opened with.
void FEAnimMenuSlider::Hide() {
    PopSoundTemplate();
    FEObject* group = AnimMenu::Find(mPackage, kGroup);
    AnimMenu::Run(group, "HIDE");
    AnimMenu::Show(group, false);
}
