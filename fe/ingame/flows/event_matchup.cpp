// The event matchup screen, its rows and their slots.
#include "fe/ingame/flows/event_matchup.h"

#include "data/dal_game_source.h"
#include "data/dal_manager.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"

#include <cstdio>

namespace {

using FE::Object::FindObject;
using FE::Object::SetScript;
using FE::Object::SetVisibility;

// Fills the row number into a name format and looks the object up by the name's hash: "BG_R%d"
// with row 3 finds "BG_R3". Rows count from 1 here, as in the package's names, and a missing
// object gives null.
FEObject* FindRowObject(const char* package, const char* format, int row) {
    char name[64];
    std::snprintf(name, sizeof name, format, row);
    return FindObject(package, FEHashUpper(name));
}

bool IsPadDirection(u32 message) {
    // The four names are hashed on the first call only; later calls just compare.
    static const u32 kDirections[4] = {FEHashUpper("PAD_UP"), FEHashUpper("PAD_DOWN"), FEHashUpper("PAD_LEFT"),
                                       FEHashUpper("PAD_RIGHT")};
    for (u32 d : kDirections)
        if (message == d) return true;
    return false;
}

// Each layout's row objects, by row number.
struct SingleLineNames {
    // These names are printf formats, each with a single %d for the row number.
    const char* mRow;
    const char* mBackground;
    const char* mIcon;
    const char* mTexts[3];
};
constexpr SingleLineNames kSingleLineNames = {
    "SINGLE_LINE_DATA_ROW_%d", "BG_R%d", "ORG_ICON_R%d", {"COLUMN_ONE_R%d", "COLUMN_TWO_R%d", "COLUMN_THREE_R%d"}};
constexpr SingleLineNames kDividedNames = {"DIVIDED_TABLE_DATA_ROW_%d",
                                           "DIVIDED_TABLE_BG_R%d",
                                           "DIV_ORG_ICON_R%d",
                                           {"DIV_COLUMN_ONE_R%d", "DIV_COLUMN_TWO_R%d", "DIV_COLUMN_THREE_R%d"}};
// Text 3 of a pair row has no object.
constexpr const char* kDoubleLineTexts[6] = {"DL_COLUMN_TWO_TEXT1_R%d",   "DL_COLUMN_TWO_TEXT2_R%d",  "DL_COLUMN_THREE_TEXT1_R%d",
                                             nullptr,                     "DL_COLUMN_FOUR_TEXT1_R%d", "DL_COLUMN_FOUR_TEXT2_R%d"};

} // namespace

// ---- Rows ----

FEEventMatchupDatum::FEEventMatchupDatum(const char* label0, const char* label1, const char* label2, u32 racerType,
                                         u32 index)
    : ArrayDatum(0, index), mIndex(index), mRacerType(racerType) {
    // Not through the virtual setter: a derived row is not built yet.
    const char* labels[kLabels] = {label0, label1, label2};
    for (int i = 0; i < kLabels; ++i) PostRaceText::Copy(mLabels[i], kTextChars, labels[i]);
}

// An index outside the labels gives an empty string, never null, so the result can be printed
// without a check.
const char* FEEventMatchupDatum::GetLabel(int i) { return i >= 0 && i < kLabels ? mLabels[i] : ""; }

// An index outside the labels is ignored, and the text is copied, so the caller's string need not
// outlive the call.
void FEEventMatchupDatum::SetLabel(int i, const char* text) {
    if (i >= 0 && i < kLabels) PostRaceText::Copy(mLabels[i], kTextChars, text);
}

FEDoubleLineDatum::FEDoubleLineDatum(u32 first, u32 second, u32 leftType, u32 rightType, const char* text0,
                                     const char* text1, const char* text2, const char* text3, const char* text4,
                                     const char* text5)
    : ArrayDatum(0, first), mFirst(first), mSecond(second), mLeftType(leftType), mRightType(rightType) {
    // Gathered into an array so that one loop can copy all six; the row then keeps its own copies
    // of the texts.
    const char* texts[kTexts] = {text0, text1, text2, text3, text4, text5};
    for (int i = 0; i < kTexts; ++i) PostRaceText::Copy(mTexts[i], kTextChars, texts[i]);
}

// ---- Slots ----

void FEMatchupHighlight(u32 racerType, FEObject* background, FEObject* icon) {
    // Types 1 and 2 run a highlight on the row's background, type 3 runs a script on the icon
    // instead, and any other type starts no script.
    switch (racerType) {
    case 1: SetScript(background, FEHashUpper("HIGHLIGHT_P1"), true); break;
    case 2: SetScript(background, FEHashUpper("HIGHLIGHT_P2"), true); break;
    case 3: SetScript(icon, FEHashUpper("Init"), true); break;
    default: break;
    }
}

// The text pointers are copied one by one, because the array passed in is a local of Make and ends
// with it.
FESingleLineMatchupSlot::FESingleLineMatchupSlot(FEObject* row, FEObject* background, FEObject* icon,
                                                 FEObject* const texts[3], int index)
    : ArraySlot(row), mBackground(background), mIcon(icon), mTexts{texts[0], texts[1], texts[2]}, mIndex(index) {}

void FESingleLineMatchupSlot::Update(ArrayDatum* datum, bool selected, FEObject* cursor) {
    ArraySlot::Update(datum, selected, cursor);
    // A null datum or a row of another kind gives null here. The base update has then run, but
    // texts and highlight are left as they are.
    auto* row = dynamic_cast<FEEventMatchupDatum*>(datum);
    if (row == nullptr) return;
    for (int k = 0; k < 3; ++k) PostRaceText::Print(mTexts[k], row->GetLabel(k));
    FEMatchupHighlight(row->mRacerType, mBackground, mIcon);
}

// Makes the slot only when the row, its background, its icon and all three texts are in the
// package, and returns null otherwise. The table setup then adds no slot for that row. The divided
// table differs from the single-line one only in its names.
FESingleLineMatchupSlot* FESingleLineMatchupSlot::Make(const char* package, int row, bool divided) {
    const SingleLineNames& n = divided ? kDividedNames : kSingleLineNames;
    FEObject* object = FindRowObject(package, n.mRow, row);
    FEObject* background = FindRowObject(package, n.mBackground, row);
    FEObject* icon = FindRowObject(package, n.mIcon, row);
    FEObject* texts[3];
    bool all = object && background && icon;
    // The lookup stands before "&& all" so that it runs for every text, even after an earlier
    // object was missing, and leaves no entry of texts unset.
    for (int k = 0; k < 3; ++k) all = (texts[k] = FindRowObject(package, n.mTexts[k], row)) != nullptr && all;
    // The package numbers rows from 1 and the slot from 0, so row 1 becomes index 0.
    return all ? new FESingleLineMatchupSlot(object, background, icon, texts, row - 1) : nullptr;
}

FEDoubleLineMatchupSlot::FEDoubleLineMatchupSlot(FEObject* row, FEObject* leftBackground, FEObject* rightBackground,
                                                 FEObject* leftIcon, FEObject* rightIcon, FEObject* const texts[6],
                                                 int index)
    : ArraySlot(row), mLeftBackground(leftBackground), mRightBackground(rightBackground), mLeftIcon(leftIcon),
      mRightIcon(rightIcon), mTexts{texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]}, mIndex(index) {}

void FEDoubleLineMatchupSlot::Update(ArrayDatum* datum, bool selected, FEObject* cursor) {
    ArraySlot::Update(datum, selected, cursor);
    auto* row = dynamic_cast<FEDoubleLineDatum*>(datum);
    if (row == nullptr) return;
    // Text 3 has no object, so Print gets a null object for it, as it does for text 0 or 1 when
    // the package lacks them.
    for (int k = 0; k < FEDoubleLineDatum::kTexts; ++k) PostRaceText::Print(mTexts[k], row->GetText(k));
    // Each half is highlighted by its own racer type. Both icon pointers are the same object when
    // the slot comes from Make, so a type 3 on either side runs the script on that one icon.
    FEMatchupHighlight(row->mLeftType, mLeftBackground, mLeftIcon);
    FEMatchupHighlight(row->mRightType, mRightBackground, mRightIcon);
}

FEDoubleLineMatchupSlot* FEDoubleLineMatchupSlot::Make(const char* package, int row) {
    FEObject* object = FindRowObject(package, "DOUBLE_LINE_DATA_ROW_%d", row);
    FEObject* left = FindRowObject(package, "DL_BG_LEFT_R%d", row);
    FEObject* right = FindRowObject(package, "DL_BG_RIGHT_R%d", row);
    // One icon object serves both sides.
    FEObject* icon = FindRowObject(package, "DL_ORG_ICON_LEFT_R%d", row);
    FEObject* texts[6];
    for (int k = 0; k < 6; ++k) texts[k] = kDoubleLineTexts[k] ? FindRowObject(package, kDoubleLineTexts[k], row) : nullptr;
    // Texts 0 and 1 may be missing and the row is still made; the row object, both backgrounds,
    // the icon and texts 2, 4 and 5 are required.
    if (!object || !left || !right || !icon || !texts[2] || !texts[4] || !texts[5]) return nullptr;
    return new FEDoubleLineMatchupSlot(object, left, right, icon, icon, texts, row - 1);
}

// ---- The screen ----

FEEventMatchupScreen* FEEventMatchupScreen::mpInstance = nullptr;

// The layout is copied from keTableType once, while the screen is built. The type must therefore
// be set before the screen is made; a later change does not reach a screen already up.
FEEventMatchupScreen::FEEventMatchupScreen(ScreenConstructorData* data)
    : ArrayScrollerMenu(data, 1, kRows, true, false), mLayout(FEEventMatchup::keTableType) {
    mpInstance = this;
    Setup();
}

FEEventMatchupScreen::~FEEventMatchupScreen() {
    if (mpInstance == this) mpInstance = nullptr;
}

// Runs the script that shows the chosen layout's group, then builds the slots for that layout. The
// scripts have to match the row names the slots look up, or the rows would be filled in a group
// that is not shown.
void FEEventMatchupScreen::Setup() {
    FEObject* layouts = FindObject(mPackageName, FEHashUpper("MAIN_GROUP"));
    switch (mLayout) {
    case FEEventMatchup::kSingleLine:
        SetScript(layouts, FEHashUpper("SINGLE"), true);
        SetupSingleLineTable();
        break;
    case FEEventMatchup::kDoubleLine:
        SetScript(layouts, FEHashUpper("DOUBLE"), true);
        SetupDoubleLineTable();
        break;
    case FEEventMatchup::kDivided:
        SetScript(layouts, FEHashUpper("DIVIDED"), true);
        SetupDividedTable();
        break;
    default: break; // a type with no layout builds no rows
    }
    // For a known layout this repeats what the table setup has done; for an unknown one it is the
    // only place where the position is set.
    SetInitialPosition(0, -1);
}

// Adds the slots first, then empties the data and resets the position before the header is
// refreshed, so the table starts with no rows in it. The two other table setups keep the same
// order.
void FEEventMatchupScreen::SetupSingleLineTable() {
    for (int row = 1; row <= kRows; ++row)
        if (FESingleLineMatchupSlot* slot = FESingleLineMatchupSlot::Make(mPackageName, row, false)) AddSlot(slot);
    ClearData();
    SetInitialPosition(0, -1);
    RefreshHeader();
}

void FEEventMatchupScreen::SetupDoubleLineTable() {
    for (int row = 1; row <= kRows; ++row)
        if (FEDoubleLineMatchupSlot* slot = FEDoubleLineMatchupSlot::Make(mPackageName, row)) AddSlot(slot);
    ClearData();
    SetInitialPosition(0, -1);
    RefreshHeader();
}

// Both halves of the divided table share one run of row numbers, 1 to kRows, and use the
// single-line slot with the divided names.
void FEEventMatchupScreen::SetupDividedTable() {
    for (int row = 1; row <= kRows; ++row)
        if (FESingleLineMatchupSlot* slot = FESingleLineMatchupSlot::Make(mPackageName, row, true)) AddSlot(slot);
    ClearData();
    SetInitialPosition(0, -1);
    RefreshHeader();
}

// The table number matters in the divided layout only: below 1 picks the first title, and 1 or
// more the second. An unknown layout leaves the title null.
void FEEventMatchupScreen::SetTableTitle(const char* text, int table) {
    FEObject* title = nullptr;
    switch (mLayout) {
    case FEEventMatchup::kSingleLine: title = FindObject(mPackageName, kSingleLineTitle); break;
    case FEEventMatchup::kDoubleLine: title = FindObject(mPackageName, FEHashUpper("DL_TABLE_TITLE")); break;
    case FEEventMatchup::kDivided:
        title = FindObject(mPackageName, FEHashUpper(table < 1 ? "DIVIDED_TABLE_TITLE1" : "DIVIDED_TABLE_TITLE2"));
        break;
    default: break;
    }
    PostRaceText::Print(title, text);
}

// Shows n rows by sending the package a message named after the number: 4 rows in the single-line
// layout send "SL_LINES_4", and 3 rows in the divided layout's table 1 send "DIV_B_LINES_3". The
// number is not checked, so the package must have a message for it.
void FEEventMatchupScreen::SetNumSlotsVisible(int n, int table) {
    u32 group = 0;
    const char* prefix = nullptr;
    switch (mLayout) {
    case FEEventMatchup::kSingleLine: group = kSingleLineRowsGroup, prefix = "SL_LINES_"; break;
    case FEEventMatchup::kDoubleLine: group = kPairRowsGroup, prefix = "DL_LINES_"; break;
    case FEEventMatchup::kDivided:
        group = kPairRowsGroup, prefix = table == 0 ? "DIV_T_LINES_" : "DIV_B_LINES_";
        break;
    default: return;
    }
    // Without the layout's row group there is nothing to change, so no message is queued.
    if (FindObject(mPackageName, group) == nullptr) return;
    char message[32];
    std::snprintf(message, sizeof message, "%s%d", prefix, n);
    cFEng::Get().QueuePackageMessage(FEHashUpper(message), mPackageName, nullptr);
}

// Joins the texts a visible row shows into out, with " | " between them. It reads them back from
// the screen's objects, not from the row data, so it tells what is really displayed.
bool FEEventMatchupScreen::DescribeRow(int row, char* out, int size) const {
    const char* rowFormat = nullptr;
    const char* const* texts = nullptr;
    int count = 0;
    switch (mLayout) {
    case FEEventMatchup::kSingleLine: rowFormat = kSingleLineNames.mRow, texts = kSingleLineNames.mTexts, count = 3; break;
    case FEEventMatchup::kDivided: rowFormat = kDividedNames.mRow, texts = kDividedNames.mTexts, count = 3; break;
    case FEEventMatchup::kDoubleLine: rowFormat = "DOUBLE_LINE_DATA_ROW_%d", texts = kDoubleLineTexts, count = 6; break;
    default: return false;
    }
    const FEObject* rowObject = FindRowObject(mPackageName, rowFormat, row);
    // A missing or hidden row and an unusable buffer all return false before anything is written
    // to out.
    if (rowObject == nullptr || (rowObject->mFlags & FE::kFlagHidden) != 0 || out == nullptr || size <= 0) return false;
    int used = 0;
    out[0] = '\0';
    for (int i = 0; i < count && used >= 0 && used < size; ++i) {
        if (texts[i] == nullptr) continue;
        char text[FEEventMatchupDatum::kTextChars];
        PostRaceText::Read(FindRowObject(mPackageName, texts[i], row), text, int(sizeof text));
        // snprintf returns the full length even when it cuts the text, so used can pass size and
        // end the loop. With size 10, "ALPHA" makes used 5, then " | BRAVO" makes it 13; out holds
        // "ALPHA | B", still terminated, and the result is true.
        used += std::snprintf(out + used, size_t(size - used), "%s%s", i ? " | " : "", text);
    }
    return true;
}

// Sends the highlight to the whole package by name, so row 2 sends "HIGHLIGHT_2_P1". The row
// number goes in as given, with no range check.
void FEEventMatchupScreen::HighlightSelection(int row) {
    char message[32];
    std::snprintf(message, sizeof message, "HIGHLIGHT_%d_P1", row);
    cFEng::Get().QueuePackageMessage(FEHashUpper(message), mPackageName, nullptr);
}

void FEEventMatchupScreen::SetButtonVisiblity(eEventMatchupButton button, bool visible) {
    FEObject* object = nullptr;
    if (button == kButtonContinue) object = FindObject(mPackageName, FEHashUpper("HELP_CONTINUE_GROUP"));
    else if (button == kButton2) object = FindObject(mPackageName, kButton2Object);
    else return; // button 1 has no object
    // The script and the visibility flag are set together, so that the object's animation and its
    // hidden state agree.
    SetScript(object, FEHashUpper(visible ? "SHOW" : "HIDE"), true);
    SetVisibility(object, visible);
}

void FEEventMatchupScreen::ShowBackground(bool show) {
    SetVisibility(FindObject(mPackageName, kBackground0), show);
    SetVisibility(FindObject(mPackageName, kBackground1), show);
}

void FEEventMatchupScreen::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    // Pad directions stop here, so they never reach the scroller's own handling; every other
    // message goes on to it.
    if (IsPadDirection(message)) return;
    ArrayScrollerMenu::NotificationMessage(message, object, param1, param2);
}

// True only when the current hub's track type attribute is 2. With no current hub key, no game
// source or no such hub the answer is false.
bool FEEventMatchup::PairsInOrder() {
    int key = 0;
    if (!gTheDALManager.GetInt(DALIds::kCurrentHub, key)) return false;
    DALGameSource* game = DALGame::GetSource();
    DALHub_t hub = game != nullptr ? game->GetHub(u32(key)) : nullptr;
    // hub can be non-null only if game was, so testing hub alone covers both pointers.
    return hub != nullptr && game->HubAttribInt(hub, kTrackTypeAttrib) == 2;
}
