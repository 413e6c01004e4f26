// The option tree's table and its nodes: labels from the language tables,
// slider ranges and list choices from the data-access layer's option
// commands, values read for the front end's current user.
#include "fe/ui/widgets/fe_tree_data.h"

#include "data/dal_manager.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_font.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_manager.h"
#include "foundation/base/name_hash.h"

#include <cstring>

namespace {

// Rows by parent, in the order the menus list them. Parents that are no row
// themselves (0, 6, 15, 23, 33, 35, 42 to 46, 65 to 69 and 128) are the
// roots flows ask for: 23 the main menu, 65 to 69 the customisation menus.
const FETreeDatum kTable[FETreeData::kRows] = {
    {1, 0, bStringHash("HUB_RACE"), 0, 0},
    {3, 0, bStringHash("COMMON_SELECT_CAR"), 0, 0},
    {27, 0, bStringHash("MAIN_OPTIONS"), 0, 0},
    {109, 0, bStringHash("MAIN_SAVE"), 0, 0},
    {9, 0, bStringHash("HUB_QUIT"), 0, 0},
    {1, 6, bStringHash("HUB_RACE"), 0, 0},
    {9, 6, bStringHash("HUB_QUIT"), 0, 0},
    {16, 15, bStringHash("HUB_SHADOW_NONE"), 0, 0},
    {17, 15, bStringHash("HUB_SHADOW_LOCAL"), 0, 0},
    {24, 23, bStringHash("MAIN_CAREER"), 0, 0},
    {26, 23, bStringHash("MAIN_RACE_DAY"), 0, 0},
    {27, 23, bStringHash("MAIN_OPTIONS"), 0, 0},
    {28, 23, bStringHash("MAIN_PROFILE_MANAGER"), 0, 0},
    {34, 33, 0x9E309A37u, 0, 0},
    {36, 35, bStringHash("CAREER_MAP_TITLE"), 0, 0},
    {37, 35, 0xBFD49098u, 0, 0},
    {38, 35, 0x21043882u, 0, 0},
    {39, 35, 0x3A3F28F7u, 0, 0},
    {32, 35, 0x5E97A9AEu, 0, 0},
    {29, 35, 0xDF63F5CBu, 0, 0},
    {109, 35, bStringHash("MAIN_SAVE"), 0, 0},
    {40, 38, 0x72F44DBEu, 0, 0},
    {41, 38, 0xF53A1C67u, 0, 0},
    {47, 42, bStringHash("HUB_QUIT"), 0, 0},
    {48, 42, 0x1DA94388u, 0, 0},
    {50, 42, bStringHash("MAIN_OPTIONS"), 0, 0},
    {47, 46, bStringHash("HUB_QUIT"), 0, 0},
    {48, 46, 0x1DA94388u, 0, 0},
    {50, 46, bStringHash("MAIN_OPTIONS"), 0, 0},
    {52, 43, bStringHash("OPTIONS_MUTE_PLAYER"), 0, 0},
    {47, 43, bStringHash("HUB_QUIT"), 0, 0},
    {47, 44, bStringHash("HUB_QUIT"), 0, 0},
    {48, 44, 0x1DA94388u, 0, 0},
    {50, 44, bStringHash("MAIN_OPTIONS"), 0, 0},
    {47, 45, bStringHash("HUB_QUIT"), 0, 0},
    {48, 45, 0x1DA94388u, 0, 0},
    {51, 45, 0x3948A91Bu, 0, 0},
    {50, 45, bStringHash("MAIN_OPTIONS"), 0, 0},
    {114, 50, bStringHash("OPTION_AUDIO"), 0, 0},
    {117, 50, bStringHash("OPTION_GAMEPLAY"), 0, 0},
    {118, 50, bStringHash("OPTION_CONTROLS"), 0, 0},
    {119, 50, 0xA4DEF128u, 0, 0},
    {70, 65, bStringHash("CUST_QUICK_UPGRADE"), 0, 0},
    {71, 65, bStringHash("CUST_CUSTOM_UPGRADE"), 0, 0},
    {76, 65, bStringHash("CUST_TUNE"), 0, 0},
    {77, 65, bStringHash("CUST_DYNO_TEST"), 0, 0},
    {79, 65, bStringHash("CUST_BLUEPRINT_SAVE"), 0, 0},
    {80, 70, bStringHash("CUST_PACKAGE_POWER"), 0, 0},
    {81, 70, bStringHash("CUST_PACKAGE_HANDLING"), 0, 0},
    {82, 71, bStringHash("CUST_ENGINE_GROUP"), 0, 0},
    {83, 71, bStringHash("CUST_DRIVETRAIN_GROUP"), 0, 0},
    {84, 71, 0x7ADDD87Du, 0, 0},
    {85, 71, bStringHash("CUST_SUSPENSION_GROUP"), 0, 0},
    {86, 71, bStringHash("CUST_BRAKES_GROUP"), 0, 0},
    {87, 71, bStringHash("CUST_SLOT_TIRES"), 0, 0},
    {88, 71, bStringHash("CUST_ENGINE_NITROUS_GROUP"), 0, 0},
    {89, 71, bStringHash("CUST_FILTER_BODY"), 0, 0},
    {93, 71, bStringHash("CUST_VISUALS_TITLE"), 0, 0},
    {98, 89, bStringHash("CUST_SLOT_WHEELS"), 0, 0},
    {94, 89, bStringHash("CUST_SLOT_BODY"), 0, 0},
    {95, 89, bStringHash("CUST_SLOT_HOOD"), 0, 0},
    {96, 89, bStringHash("CUST_SLOT_SPOILER"), 0, 0},
    {97, 89, bStringHash("CUST_SLOT_ROOF_SCOOP"), 0, 0},
    {99, 89, bStringHash("CUST_SLOT_EXHAUST"), 0, 0},
    {100, 89, bStringHash("CUST_SLOT_ROLL_CAGE"), 0, 0},
    {101, 89, bStringHash("CUST_SLOT_RACING_SEATS"), 0, 0},
    {102, 93, bStringHash("CUST_VINYLS"), 0, 0},
    {103, 93, bStringHash("CUST_VISUAL_DECALS"), 0, 0},
    {104, 93, bStringHash("CUST_PAINT_BODY"), 0, 0},
    {105, 93, bStringHash("CUST_PAINT_WHEELS"), 0, 0},
    {106, 93, bStringHash("CUST_PAINT_TINT"), 0, 0},
    {70, 66, bStringHash("CUST_QUICK_UPGRADE"), 0, 0},
    {72, 66, bStringHash("CUST_CUSTOM_UPGRADE"), 0, 0},
    {76, 66, bStringHash("CUST_TUNE"), 0, 0},
    {77, 66, bStringHash("CUST_DYNO_TEST"), 0, 0},
    {79, 66, bStringHash("CUST_BLUEPRINT_SAVE"), 0, 0},
    {82, 72, bStringHash("CUST_ENGINE_GROUP"), 0, 0},
    {83, 72, bStringHash("CUST_DRIVETRAIN_GROUP"), 0, 0},
    {84, 72, 0x7ADDD87Du, 0, 0},
    {85, 72, bStringHash("CUST_SUSPENSION_GROUP"), 0, 0},
    {86, 72, bStringHash("CUST_BRAKES_GROUP"), 0, 0},
    {87, 72, bStringHash("CUST_SLOT_TIRES"), 0, 0},
    {88, 72, bStringHash("CUST_ENGINE_NITROUS_GROUP"), 0, 0},
    {90, 72, bStringHash("CUST_FILTER_BODY"), 0, 0},
    {93, 72, bStringHash("CUST_VISUALS_TITLE"), 0, 0},
    {98, 90, bStringHash("CUST_SLOT_WHEELS"), 0, 0},
    {94, 90, bStringHash("CUST_SLOT_BODY"), 0, 0},
    {95, 90, bStringHash("CUST_SLOT_HOOD"), 0, 0},
    {96, 90, bStringHash("CUST_SLOT_SPOILER"), 0, 0},
    {99, 90, bStringHash("CUST_SLOT_EXHAUST"), 0, 0},
    {100, 90, bStringHash("CUST_SLOT_ROLL_CAGE"), 0, 0},
    {101, 90, bStringHash("CUST_SLOT_RACING_SEATS"), 0, 0},
    {70, 68, bStringHash("CUST_QUICK_UPGRADE"), 0, 0},
    {73, 68, bStringHash("CUST_CUSTOM_UPGRADE"), 0, 0},
    {76, 68, bStringHash("CUST_TUNE"), 0, 0},
    {77, 68, bStringHash("CUST_DYNO_TEST"), 0, 0},
    {79, 68, bStringHash("CUST_BLUEPRINT_SAVE"), 0, 0},
    {82, 73, bStringHash("CUST_ENGINE_GROUP"), 0, 0},
    {83, 73, bStringHash("CUST_DRIVETRAIN_GROUP"), 0, 0},
    {84, 73, 0x7ADDD87Du, 0, 0},
    {85, 73, bStringHash("CUST_SUSPENSION_GROUP"), 0, 0},
    {86, 73, bStringHash("CUST_BRAKES_GROUP"), 0, 0},
    {87, 73, bStringHash("CUST_SLOT_TIRES"), 0, 0},
    {88, 73, bStringHash("CUST_ENGINE_NITROUS_GROUP"), 0, 0},
    {91, 73, bStringHash("CUST_FILTER_BODY"), 0, 0},
    {93, 73, bStringHash("CUST_VISUALS_TITLE"), 0, 0},
    {98, 91, bStringHash("CUST_SLOT_WHEELS"), 0, 0},
    {94, 91, bStringHash("CUST_SLOT_BODY"), 0, 0},
    {95, 91, bStringHash("CUST_SLOT_HOOD"), 0, 0},
    {96, 91, bStringHash("CUST_SLOT_SPOILER"), 0, 0},
    {100, 91, bStringHash("CUST_SLOT_ROLL_CAGE"), 0, 0},
    {101, 91, bStringHash("CUST_SLOT_RACING_SEATS"), 0, 0},
    {70, 69, bStringHash("CUST_QUICK_UPGRADE"), 0, 0},
    {74, 69, bStringHash("CUST_CUSTOM_UPGRADE"), 0, 0},
    {76, 69, bStringHash("CUST_TUNE"), 0, 0},
    {77, 69, bStringHash("CUST_DYNO_TEST"), 0, 0},
    {79, 69, bStringHash("CUST_BLUEPRINT_SAVE"), 0, 0},
    {82, 74, bStringHash("CUST_ENGINE_GROUP"), 0, 0},
    {83, 74, bStringHash("CUST_DRIVETRAIN_GROUP"), 0, 0},
    {84, 74, 0x7ADDD87Du, 0, 0},
    {85, 74, bStringHash("CUST_SUSPENSION_GROUP"), 0, 0},
    {86, 74, bStringHash("CUST_BRAKES_GROUP"), 0, 0},
    {87, 74, bStringHash("CUST_SLOT_TIRES"), 0, 0},
    {88, 74, bStringHash("CUST_ENGINE_NITROUS_GROUP"), 0, 0},
    {92, 74, bStringHash("CUST_FILTER_BODY"), 0, 0},
    {93, 74, bStringHash("CUST_VISUALS_TITLE"), 0, 0},
    {98, 92, bStringHash("CUST_SLOT_WHEELS"), 0, 0},
    {94, 92, bStringHash("CUST_SLOT_BODY"), 0, 0},
    {95, 92, bStringHash("CUST_SLOT_HOOD"), 0, 0},
    {100, 92, bStringHash("CUST_SLOT_ROLL_CAGE"), 0, 0},
    {101, 92, bStringHash("CUST_SLOT_RACING_SEATS"), 0, 0},
    {70, 67, bStringHash("CUST_QUICK_UPGRADE"), 0, 0},
    {75, 67, bStringHash("CUST_CUSTOM_UPGRADE"), 0, 0},
    {76, 67, bStringHash("CUST_TUNE"), 0, 0},
    {77, 67, bStringHash("CUST_DYNO_TEST"), 0, 0},
    {79, 67, bStringHash("CUST_BLUEPRINT_SAVE"), 0, 0},
    {82, 75, bStringHash("CUST_ENGINE_GROUP"), 0, 0},
    {83, 75, bStringHash("CUST_DRIVETRAIN_GROUP"), 0, 0},
    {84, 75, 0x7ADDD87Du, 0, 0},
    {85, 75, bStringHash("CUST_SUSPENSION_GROUP"), 0, 0},
    {86, 75, bStringHash("CUST_BRAKES_GROUP"), 0, 0},
    {87, 75, bStringHash("CUST_SLOT_TIRES"), 0, 0},
    {88, 75, bStringHash("CUST_ENGINE_NITROUS_GROUP"), 0, 0},
    {111, 28, bStringHash("MAIN_LOAD"), 0, 0},
    {113, 28, bStringHash("MAIN_NEW"), 0, 0},
    {112, 28, bStringHash("MAIN_SAVE"), 0, 0},
    {107, 24, bStringHash("COMMON_CONTINUE"), 0, 0},
    {108, 24, bStringHash("MAIN_LOAD"), 0, 0},
    {110, 24, bStringHash("MAIN_NEW_CAREER"), 0, 0},
    {114, 27, bStringHash("OPTION_AUDIO"), 0, 0},
    {129, 27, bStringHash("FE_OPTIONS_MEMORY"), 0, 0},
    {117, 27, bStringHash("OPTION_GAMEPLAY"), 0, 0},
    {118, 27, bStringHash("OPTION_CONTROLS"), 0, 0},
    {119, 27, 0xA4DEF128u, 0, 0},
    {121, 27, bStringHash("OPTION_VIBELIST"), 0, 0},
    {122, 27, bStringHash("OPTION_CREDITS"), 0, 0},
    {131, 114, bStringHash("OPTION_SOUND_EFFECTS_VOLUME"), 1, 5015},
    {132, 114, bStringHash("OPTION_CAR_VOLUME"), 1, 5019},
    {134, 114, bStringHash("OPTION_SPEECH_VOLUME"), 1, 5008},
    {133, 114, bStringHash("OPTION_MENU_MUSIC"), 1, 5011},
    {137, 114, bStringHash("OPTION_INTERACTIVE_MUSIC"), 1, 5013},
    {138, 114, bStringHash("OPTION_VIBELIST"), 2, 5068},
    {145, 129, bStringHash("FE_OPTIONS_AUTOSAVE"), 2, 5047},
    {146, 117, bStringHash("OPTION_GAMEPLAY_GLOBAL_OPTIONS"), 0, 0},
    {147, 117, bStringHash("OPTION_GAMEPLAY_MODE_OPTIONS"), 0, 0},
    {120, 117, bStringHash("OPTIONS_ASSISTS"), 0, 0},
    {150, 146, bStringHash("OPTION_UNITS"), 2, 5135},
    {151, 147, 0xD25059BBu, 0, 0},
    {152, 147, 0xF6C84642u, 0, 0},
    {153, 147, 0xF80AB307u, 0, 0},
    {154, 147, 0x2719CADAu, 0, 0},
    {155, 151, bStringHash("OPTION_TRANSMISSION"), 2, 5102},
    {156, 151, bStringHash("OPTION_CAR_CAMERA"), 2, 5103},
    {157, 151, bStringHash("OPTIONS_BRAKES"), 2, 5104},
    {158, 151, bStringHash("OPTION_TRACTION_CONTROL_SYSTEM"), 2, 5105},
    {159, 151, bStringHash("OPTION_STABILITY_CONTROL"), 2, 5106},
    {160, 152, bStringHash("OPTION_TRANSMISSION"), 2, 5107},
    {161, 152, bStringHash("OPTION_CAR_CAMERA"), 2, 5108},
    {166, 153, bStringHash("OPTION_CAR_CAMERA"), 2, 5112},
    {169, 154, bStringHash("OPTION_TRANSMISSION"), 2, 5116},
    {170, 154, bStringHash("OPTION_CAR_CAMERA"), 2, 5117},
    {171, 154, bStringHash("OPTION_TRACTION_CONTROL_SYSTEM"), 2, 5118},
    {172, 154, bStringHash("OPTION_STABILITY_CONTROL"), 2, 5119},
    {191, 119, bStringHash("COMMON_MINIMAP"), 2, 5054},
    {200, 119, 0xE8A0F6ADu, 2, 5045},
    {201, 119, bStringHash("OPTION_ARROW_INDICATORS"), 2, 5046},
    {202, 119, 0xE1C053BCu, 2, 5043},
    {203, 120, bStringHash("OPTION_ASSIST_LEVEL"), 2, 5042},
    {204, 125, bStringHash("OPTION_WORLD_DETAIL"), 2, 5085},
    {205, 125, bStringHash("OPTION_WORLD_LIGHTING"), 2, 5096},
    {206, 125, bStringHash("OPTION_STD_CAR"), 2, 5097},
    {207, 125, bStringHash("OPTION_WORLD_FX"), 2, 5098},
    {208, 126, bStringHash("OPTION_CARS_DETAIL"), 2, 5087},
    {209, 126, bStringHash("OPTION_CARS_EFFECTS"), 2, 5099},
    {210, 126, bStringHash("OPTION_CARS_DAMAGE"), 2, 5100},
    {211, 126, bStringHash("OPTION_CARS_SMOKE"), 2, 5101},
    {212, 128, bStringHash("OPTION_DRIVING_STATIC_VIEW"), 0, 0},
    {127, 128, 0xCE8EBC20u, 0, 0},
    {125, 128, bStringHash("OPTIONS_WORLD"), 0, 0},
    {126, 128, bStringHash("OPTIONS_CARS"), 0, 0},
    {142, 127, bStringHash("OPTION_BRIGHTNESS"), 1, 5095},
    {213, 127, bStringHash("OPTION_ANTI_ALIASING"), 2, 5081},
    {214, 127, bStringHash("OPTION_TEXTURE_FILTERING"), 2, 5082},
    {215, 127, 0x4413CF8Au, 2, 5084},
};

// Returns a new[] copy that the caller must release with delete[]. The n + 1 count takes the
// terminator along, so a five-letter label gets six bytes. The text must not be null, because
// strlen reads it straight away; CopyLabel and CopyValueStr filter null out first.
char* CopyTreeText(const char* text) {
    const size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    return copy;
}

// Looked up again at each read, so option values follow whichever player controls the front end at
// that moment. Before the manager exists, user 0 stands in.
int CurrentUser() { return FEManager::mInstance ? FEManager::mInstance->GetControllingPlayer() : 0; }

// The pointer is handed straight to a node constructor, which makes its own copy through
// CopyLabel, so no node holds on to the language table's text.
const char* LocalizedLabel(u32 hash) { return Localize::GetLocalizedString(hash); }

} // namespace

// ---- Nodes -------------------------------------------------------------------

FETreeDataNode::FETreeDataNode(int id, const char* label, int optionId, eNodeType type, float value,
                               const char* valueString, u32 labelHash)
    : mId(id), mLabelHash(labelHash), mOptionId(optionId), mValue(value), mNodeType(type) {
    // Both copy calls delete the old text first. That works here because the header initialises
    // mLabel and mValueString to null, and delete[] on null does nothing. A null argument
    // therefore leaves the member null.
    CopyLabel(label);
    CopyValueStr(valueString);
}

// A plain row carries no setting, so the value is fixed at 0 and there is no value text. The label
// is copied like that of the other kinds.
FETreeDataNode::FETreeDataNode(int id, const char* label, int optionId, u32 labelHash)
    : FETreeDataNode(id, label, optionId, kStandard, 0.0f, nullptr, labelHash) {}

// Fills just the base part from a row and reads no option, so value and value text stay empty
// whatever the row's kind. The factory comes here for kStandard rows; sliders and lists need their
// own classes for range and items. The datum must not be null.
FETreeDataNode::FETreeDataNode(const FETreeDatum* datum)
    : FETreeDataNode(datum->mId, LocalizedLabel(datum->mLabelHash), datum->mOptionId,
                     static_cast<eNodeType>(datum->mNodeType), 0.0f, nullptr, datum->mLabelHash) {}

// Both texts come from CopyTreeText, hence the array form of delete. The destructor is virtual
// because lists hold slider and list nodes through base pointers, and a list node also has its
// items to release.
FETreeDataNode::~FETreeDataNode() {
    delete[] mLabel;
    delete[] mValueString;
}

// The old label is deleted before the new one is read, so text must not point into this node's own
// mLabel.
void FETreeDataNode::CopyLabel(const char* text) {
    if (text == nullptr) return;
    delete[] mLabel;
    mLabel = CopyTreeText(text);
}

// Works like CopyLabel, with the same rule against passing the node's own text. Since null means
// "keep what is there", this call can't clear the value text; SelectValueString does that by hand.
void FETreeDataNode::CopyValueStr(const char* text) {
    if (text == nullptr) return;
    delete[] mValueString;
    mValueString = CopyTreeText(text);
}

// The string object supplies the font, through its handle, and the flags, but its own text is
// neither read nor changed. A caller can therefore measure a text before deciding to show it.
float FETreeDataNode::MeasureText(FEString* s, const char* text) {
    FEngFont* font = s ? FindFont(s->mHandle) : nullptr;
    if (font == nullptr || text == nullptr) return 0.0f;
    // Packed 8-bit text, measured as the string object would show it.
    char16_t wide[kValueStringSize];
    int n = 0;
    // The cast to unsigned char keeps bytes above 127 from being sign-extended: 0xE9 becomes
    // 0x00E9 and not 0xFFE9, which would be another character. At most 127 characters are
    // measured, leaving room in the 128-entry buffer for the terminator.
    for (; text[n] && n < kValueStringSize - 1; ++n) wide[n] = static_cast<unsigned char>(text[n]);
    wide[n] = 0;
    return float(font->GetTextWidth(wide, s->mFlags));
}

// A standard node, or a list whose value matches no item, has no value text and so takes no width.
float FETreeDataNode::GetDataWidth(FEString* s) { return mValueString ? MeasureText(s, mValueString) : 0.0f; }

// Value and range are stored as given; nothing here clamps the value to min and max or checks the
// step.
FETreeSliderDataNode::FETreeSliderDataNode(int id, const char* label, int optionId, float value, float min, float max,
                                           float step, const char* valueString, u32 labelHash)
    : FETreeDataNode(id, label, optionId, kSlider, value, valueString, labelHash), mMin(min), mMax(max), mStep(step) {}

// Reads just the text again; mValue and the range stay as they were when the node was made. If the
// read fails, the previous text remains on show.
void FETreeSliderDataNode::RefreshStringVal() {
    char text[kValueStringSize] = {};
    if (gTheDALManager.GetString(mOptionId, text, kValueStringSize, CurrentUser())) CopyValueStr(text);
}

// The base gets a null value text because a list's text comes from its items. The order in the
// body matters: the items must be copied before SelectValueString can search them, and mValue has
// already been set by the base constructor.
FETreeListDataNode::FETreeListDataNode(int id, const char* label, int optionId, float value,
                                       const bTList<FETreeOptionItem>* items, u32 labelHash)
    : FETreeDataNode(id, label, optionId, kList, value, nullptr, labelHash) {
    if (items) CopyOptionItems(*items, mItems);
    SelectValueString();
}

// The comparison is exact, so an item matches only if its float equals the stored value. With
// items valued 0, 1 and 2 and a value of 2, the third label is copied. If two items share a value,
// the earlier one wins.
void FETreeListDataNode::SelectValueString() {
    for (FETreeOptionItem* i = mItems.GetHead(); i != mItems.EndOfList(); i = i->GetNext())
        if (i->mValue == mValue) {
            CopyValueStr(i->mLabel);
            return;
        }
    // No item matches, or the list is empty. The text is cleared directly, because
    // CopyValueStr(nullptr) would leave the former label standing. The pointer must go back to
    // null, since the destructor and CopyValueStr delete it again.
    delete[] mValueString;
    mValueString = nullptr;
}

// Re-selecting keeps the text in step with a value changed elsewhere (the
// slider or drop-down edit, another screen): a list that kept its first
// text would show a setting the game no longer has.
void FETreeListDataNode::RefreshStringVal() {
    // The value has to be read before the selection, which compares against mValue. The items
    // themselves are not fetched again, so a value outside the stored choices ends with no text.
    mValue = FETreeDataNodeFactory::GetOptionValue(mOptionId);
    SelectValueString();
}

// Measures every choice and not just the selected one, so the width reserved for the column stays
// the same while the player steps through the values. Items 40, 65 and 52 wide give 65; an empty
// list gives 0.
float FETreeListDataNode::GetDataWidth(FEString* s) {
    float widest = 0.0f;
    for (FETreeOptionItem* i = mItems.GetHead(); i != mItems.EndOfList(); i = i->GetNext()) {
        const float w = MeasureText(s, i->mLabel);
        if (w > widest) widest = w;
    }
    return widest;
}

// Appends without clearing what to already holds. The two lists must be different: appending to
// the list being walked would keep moving its end away, and the loop would not finish.
void CopyOptionItems(const bTList<FETreeOptionItem>& from, bTList<FETreeOptionItem>& to) {
    // The list is circular and the list object is its own end mark, so the walk stops when a link
    // leads back to from itself. An empty list ends at once.
    for (FETreeOptionItem* i = from.GetHead(); i != static_cast<const bNode*>(&from); i = i->GetNext()) {
        auto* copy = new FETreeOptionItem(i->mLabel, i->mValue);
        // The item's constructor takes just text and value, so the label hash has to be carried
        // over separately or the copy would lose it.
        copy->mLabelHash = i->mLabelHash;
        to.AddTail(copy);
    }
}

// ---- Factory -----------------------------------------------------------------

float FETreeDataNodeFactory::GetOptionValue(int optionId) {
    // Float is asked for first and integer second, so an option stored as the integer 3 comes back
    // as 3.0f. List items compare exactly against this result; a float holds whole numbers exactly
    // up to 16,777,216. A result of 0 can mean a real zero or that neither read succeeded.
    float f = 0.0f;
    if (gTheDALManager.GetFloat(optionId, f, CurrentUser())) return f;
    int i = 0;
    if (gTheDALManager.GetInt(optionId, i, CurrentUser())) return float(i);
    return 0.0f;
}

FETreeDataNode* FETreeDataNodeFactory::CreateStandardDataNode(const FETreeDatum* datum) { return new FETreeDataNode(datum); }

// Makes three separate reads through the data-access layer: the text, the range and the value. The
// new node belongs to the caller.
FETreeDataNode* FETreeDataNodeFactory::CreateSliderDataNode(const FETreeDatum* d) {
    char text[FETreeDataNode::kValueStringSize] = {};
    // The result is not tested here. The buffer starts zeroed, so if nothing is written text[0] is
    // 0, and the node below is given null in place of an empty value text.
    gTheDALManager.GetString(d->mOptionId, text, FETreeDataNode::kValueStringSize, CurrentUser());
    // The command object carries the answer back: HandleCommand has to run before mMin, mMax and
    // mStep are read for the node.
    DALOptionsCommands::GetOptionRange range(d->mOptionId);
    gTheDALManager.HandleCommand(&range, -1);
    return new FETreeSliderDataNode(d->mId, LocalizedLabel(d->mLabelHash), d->mOptionId, GetOptionValue(d->mOptionId),
                                    range.mMin, range.mMax, range.mStep, text[0] ? text : nullptr, d->mLabelHash);
}

FETreeDataNode* FETreeDataNodeFactory::CreateListDataNode(const FETreeDatum* d) {
    // One read serves both the command and the node, so the value the choices were requested with
    // is also the one used to pick the value text.
    const float value = GetOptionValue(d->mOptionId);
    bTList<FETreeOptionItem> items; // the command's list, gone with this scope
    // The command fills items through the pointer, so the list is declared first and outlives it.
    // The node's constructor then makes its own copies, which is why passing the address of a
    // local list is fine.
    DALOptionsCommands::GetOptionList command(d->mOptionId, value, &items);
    gTheDALManager.HandleCommand(&command, -1);
    return new FETreeListDataNode(d->mId, LocalizedLabel(d->mLabelHash), d->mOptionId, value, &items, d->mLabelHash);
}

// The single place where a row's kind decides the class. A row of an unknown kind yields null, and
// GetChildren simply leaves it out. A new kind needs a case here and one in CloneDataNode.
FETreeDataNode* FETreeDataNodeFactory::CreateDataNode(const FETreeDatum* datum) {
    if (datum == nullptr) return nullptr;
    switch (datum->mNodeType) {
    case FETreeDataNode::kStandard: return CreateStandardDataNode(datum);
    case FETreeDataNode::kSlider: return CreateSliderDataNode(datum);
    case FETreeDataNode::kList: return CreateListDataNode(datum);
    default: return nullptr;
    }
}

// Copies what the node holds and asks the data-access layer nothing, so the clone shows the same
// value and text even if the option has changed since. The clone is in no list and belongs to the
// caller.
FETreeDataNode* FETreeDataNodeFactory::CloneDataNode(const FETreeDataNode* n) {
    if (n == nullptr) return nullptr;
    // mNodeType decides the downcast, so it must agree with the real class of the object: a node
    // marked kSlider has to be an FETreeSliderDataNode, and a node marked kList an
    // FETreeListDataNode.
    switch (n->mNodeType) {
    case FETreeDataNode::kSlider: {
        const auto* s = static_cast<const FETreeSliderDataNode*>(n);
        return new FETreeSliderDataNode(n->mId, n->mLabel, n->mOptionId, n->mValue, s->mMin, s->mMax, s->mStep,
                                        n->mValueString, n->mLabelHash);
    }
    case FETreeDataNode::kList: {
        const auto* l = static_cast<const FETreeListDataNode*>(n);
        auto* copy = new FETreeListDataNode(n->mId, n->mLabel, n->mOptionId, n->mValue, &l->mItems, n->mLabelHash);
        // The constructor has already picked a text by value. The source's own text then replaces
        // it, in case it was set separately; a null source text leaves the picked one.
        copy->CopyValueStr(n->mValueString);
        return copy;
    }
    // The node type is passed on unchanged, not forced to kStandard, so the clone reports the same
    // kind as its source.
    default:
        return new FETreeDataNode(n->mId, n->mLabel, n->mOptionId, n->mNodeType, n->mValue, n->mValueString,
                                  n->mLabelHash);
    }
}

// ---- The table ---------------------------------------------------------------

const FETreeDatum* FETreeData::GetTable() { return kTable; }

// Appends to whatever the list holds, so a caller that wants just these rows must start with an
// empty list. Parent 35, for example, gives seven nodes in the order 36, 37, 38, 39, 32, 29, 109.
// Setting rows read their options here, so the nodes carry the values of this moment.
void FETreeData::GetChildren(int parent, bTList<FETreeDataNode>* list) {
    if (list == nullptr) return;
    for (const FETreeDatum& row : kTable)
        if (row.mParentId == parent)
            if (FETreeDataNode* n = FETreeDataNodeFactory::CreateDataNode(&row)) list->AddTail(n);
}

// Ids repeat when an entry hangs under several menus, and the earliest row decides: 109 sits under
// 0 and 35 and returns 0, while 114 sits under 50 and 27 and returns 50. Since 0 is a real parent,
// "not found" has to be -1. Climbing from 142 gives 127, then 128, then -1, because 128 has no
// row.
int FETreeData::GetParentID(int id) {
    for (const FETreeDatum& row : kTable)
        if (row.mId == id) return row.mParentId;
    return -1;
}

// Rows that share an id also share label, kind and option in kTable, so taking the first one
// affects nothing but the parent. A new row that reuses an id should keep to this, or its own
// label would not be found here. Each call allocates a new node for the caller to delete.
FETreeDataNode* FETreeData::GetDataNode(int id) {
    for (const FETreeDatum& row : kTable)
        if (row.mId == id) return FETreeDataNodeFactory::CreateDataNode(&row);
    return nullptr;
}

// One setting is enough. The children of 114 are sliders and a list, so the answer is true; those
// of 117 just open further menus, so it is false. A null or empty list counts as no options list.
bool FETreeData::IsOptionsList(const bTList<FETreeDataNode>* list) {
    if (list == nullptr) return false;
    for (FETreeDataNode* n = list->GetHead(); n != static_cast<const bNode*>(list); n = n->GetNext())
        if (n->mNodeType != FETreeDataNode::kStandard) return true;
    return false;
}
