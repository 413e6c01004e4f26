// The event records' list screen: rows found by their numbered names, the
// preview picture and toggles shown and hidden by script, the row-count
// script, and vertical moves that sound their own move or refusal.
#include "fe/career/fe_stats_screen.h"

#include "fe/career/hub_internal.h"
#include "fe/engine/fe_engine.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/fe_state_manager.h"
#include "foundation/base/name_hash.h"
#include "platform/os_report.h"

#include <cstring>

// Fills the package's numbered rows from a list of label and value texts. The constructor pairs
// the row objects with slots, AddRow supplies the data, and each slot writes its datum's texts
// when the scroller updates it. SetNumSlotsVisible comes after the rows have been added, since it
// fits the package to their number. Input passes through the base scroller first, and the sounds
// are chosen from how far the current row moved. Other code reaches the live screen through
// sInstance.
FEStatsScreen* FEStatsScreen::sInstance = nullptr;

namespace {

// A null text becomes an empty one. strncpy writes no terminator when the source fills the count,
// so the last place is set by hand: a text of 60 characters keeps its first 49.
void CopyStatText(char* out, const char* text) {
    std::strncpy(out, text ? text : "", CareerStatDatum::kTextChars - 1);
    out[CareerStatDatum::kTextChars - 1] = '\0';
}

// The text goes in as an argument and not as the format, so braces in a label aren't read as
// fields.
void ShowStatText(FEObject* object, const char* text) {
    if (object) FE::String::Printf(object, "{0:s}", {FE::String::LocArg::Text(text)});
}

} // namespace

CareerStatDatum::CareerStatDatum(const char* label, const char* value, int index) : ArrayDatum(0, 0), mIndex(index) {
    CareerStatDatum::SetLabel(label);
    CareerStatDatum::SetSubLabel(value);
}

void CareerStatDatum::SetLabel(const char* text) { CopyStatText(mLabel, text); }
void CareerStatDatum::SetSubLabel(const char* text) { CopyStatText(mValue, text); }

// The cast relies on the list holding nothing but CareerStatDatum rows, which is what AddRow
// appends. Without a datum the base update still runs, but the two texts are left as they were.
void CareerStatSlot::Update(ArrayDatum* datum, bool selected, FEObject* cursor) {
    ArraySlot::Update(datum, selected, cursor);
    auto* stat = static_cast<CareerStatDatum*>(datum);
    if (stat == nullptr) return;
    ShowStatText(mLabel, stat->GetLabel());
    ShowStatText(mValue, stat->GetSubLabel());
}

FEStatsScreen::FEStatsScreen(ScreenConstructorData* data) : ArrayScrollerMenu(data, kColumns, kRows, true, false) {
    sInstance = this;
    const char* package = GetPackageName();
    // The package counts from 1: row 3 is "ROW_3", with its label in "COLUMN_1_DATA_3" and its
    // value in "COLUMN_2_DATA_3". A row lacking one of the three objects gets no slot.
    for (int n = 1; n <= kColumns * kRows; ++n) {
        FEObject* row = HubFE::Find(package, FE::String::HashString("ROW_%d", n));
        FEObject* label = HubFE::Find(package, FE::String::HashString("COLUMN_%d_DATA_%d", 1, n));
        FEObject* value = HubFE::Find(package, FE::String::HashString("COLUMN_%d_DATA_%d", 2, n));
        if (row && label && value) AddSlot(new CareerStatSlot(row, label, value));
    }
    Setup();
    cFEng::Get().QueuePackageMessage(bStringHash("PLATFORM_WII"), package, nullptr);
}

FEStatsScreen::~FEStatsScreen() {
    // A newer screen may have taken sInstance over already; the check keeps its pointer intact.
    if (sInstance == this) sInstance = nullptr;
}

// Rows have to be added after this call, since it empties the list.
void FEStatsScreen::Setup() {
    ClearData();
    SetInitialPosition(0, -1);
    RefreshHeader();
}

void FEStatsScreen::SetToggleVisiblity(int which, bool visible) {
    HubFE::Script(GetPackageName(), HubFE::Hash(which == 1 ? "TOGGLE_GROUP_1" : "TOGGLE_GROUP_2"), visible ? "SHOW" : "HIDE");
}

void FEStatsScreen::ShowTrackPreviewIcon(u32 texture) {
    FEObject* map = HubFE::Find(GetPackageName(), HubFE::Hash("TRACK_MAP"));
    HubFE::Visible(map, true);
    FE::Image::SetTextureHash(map, texture);
}

void FEStatsScreen::HideTrackPreviewIcon() { HubFE::Visible(GetPackageName(), HubFE::Hash("TRACK_MAP"), false); }

void FEStatsScreen::DisableEventScroll() {
    cFEng::Get().QueuePackageMessage(HubFE::Hash("DISABLE_EVENT_SCROLL"), nullptr, nullptr);
    HubFE::Visible(GetPackageName(), HubFE::Hash("TOGGLE_BUTTON_GROUP"), false);
}

// n is the full number of rows as the caller counts them, and may exceed what fits on screen.
void FEStatsScreen::SetNumSlotsVisible(int n) {
    const char* package = GetPackageName();
    // The rows are complete by now: the trace shows what the screen lists.
    if (FEStateManager::sTrace)
        for (ArrayDatum* d = mData.GetHead(); d != mData.EndOfList(); d = d->GetNext()) {
            const auto* row = static_cast<const CareerStatDatum*>(d);
            OSReport("fe: statistics row: %s = %s\n", row->GetLabel(), row->GetSubLabel());
        }
    HubFE::Script(package, HubFE::Hash("ScrollBar"), n > kRows ? "SHOW" : "HIDE");
    // The script number stops at kRows: 14 rows show the scroll bar and run "SET_11", 4 rows hide
    // it and run "SET_4". Exactly 11 still fit, so the bar stays hidden.
    const u32 script = HubFE::Hashf("SET_%d", n >= kRows ? kRows : n);
    FE::Object::SetScript(HubFE::Find(package, kSetScriptObject), script, true);
    cFEng::Get().QueuePackageMessage(script, package, nullptr);
}

void FEStatsScreen::SetCaption(const char* object, const char* text) const { SetCaption(HubFE::Hash(object), text); }

// A null text blanks the caption.
void FEStatsScreen::SetCaption(u32 object, const char* text) const {
    ShowStatText(HubFE::Find(GetPackageName(), object), text ? text : "");
}

// Counts along the list until it meets mCurrent. An empty list, or a current row that isn't in it,
// gives 0.
int FEStatsScreen::Position() {
    int position = 0;
    for (ArrayDatum* d = mData.GetHead(); d != mData.EndOfList(); d = d->GetNext()) {
        ++position;
        if (d == mCurrent) return position;
    }
    return 0;
}

void FEStatsScreen::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    static const u32 kPadUp = HubFE::Hash("PAD_UP"), kPadDown = HubFE::Hash("PAD_DOWN");
    // The ordinary scrolling moves the row silently while this screen is up
    // and sounds its own refusal at either end; the move's sound is played here.
    const int before = Position();
    // The base moves the row here, so the position has to be read before this call and again after
    // it.
    ArrayScrollerMenu::NotificationMessage(message, object, param1, param2);
    if (message == kButtonObjectMessage && object) {
        // A press on a toggle's button is queued as the matching pad message, so both kinds of
        // input take the same path.
        if (object->mNameHash == kNextButton)
            cFEng::Get().QueueMessage(HubFE::Hash("PAD_RIGHT"), GetPackageName(), 0xFFFFFFFFu, 0xFF);
        else if (object->mNameHash == kPreviousButton)
            cFEng::Get().QueueMessage(HubFE::Hash("PAD_LEFT"), GetPackageName(), 0xFFFFFFFFu, 0xFF);
    } else if (message == kPadUp && Position() < before) {
        // Going from row 5 to row 4 sounds; at row 1 the position stays 1 and this sound is left
        // out.
        FESound::Play(kSoundUp);
    } else if (message == kPadDown && Position() > before) {
        FESound::Play(kSoundDown);
    }
}
