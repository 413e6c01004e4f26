// The post-race pages and their rows.
#include "fe/ingame/flows/postrace_screens.h"

#include "data/dal_post_race.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ui/fe_sound.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using FE::Object::FindObject;
using FE::Object::SetScript;
using FE::Object::SetVisibility;

void CopyText(char* to, int size, const char* text) { PostRaceText::Copy(to, size, text); }
void PrintText(FEObject* object, const char* text) { PostRaceText::Print(object, text); }

// A lookup that finds nothing gives Print a null object, which it ignores, so a setter built on
// this helper does nothing when its object is absent from the package.
void PrintInto(const char* package, u32 hash, const char* text) { PrintText(FindObject(package, hash), text); }
void PrintInto(const char* package, const char* name, const char* text) { PrintInto(package, FEHashUpper(name), text); }

// The format must hold exactly one int conversion. With "DATA_ROW_%d" and 3 the lookup is for
// "DATA_ROW_3". snprintf would cut a name past 63 characters, which would then hash as a different
// name.
FEObject* FindFormatted(const char* package, const char* format, int value) {
    char name[64];
    std::snprintf(name, sizeof name, format, value);
    return FindObject(package, FEHashUpper(name));
}

u32 FormattedHash(const char* format, int value) {
    char name[64];
    std::snprintf(name, sizeof name, format, value);
    return FEHashUpper(name);
}

void SetVisible(const char* package, u32 hash, bool visible) { SetVisibility(FindObject(package, hash), visible); }
void SetVisible(const char* package, const char* name, bool visible) { SetVisible(package, FEHashUpper(name), visible); }

// "items<n>": the scripts of the background objects and the package's message.
void SendItemsScript(const char* package, long n, bool onBackgrounds) {
    // One hash serves as both script name and message id: n = 5 gives "items5", set as a script on
    // the two background objects and then queued as a message.
    char name[32];
    std::snprintf(name, sizeof name, "%s%ld", "items", n);
    const u32 hash = FEHashUpper(name);
    // The player list passes false here and relies on the message alone; the statistics and
    // multi-class pages pass true.
    if (onBackgrounds) {
        SetScript(FindObject(package, FEHashUpper("BASEPOLY")), hash, true);
        SetScript(FindObject(package, FEHashUpper("BACKING")), hash, true);
    }
    cFEng::Get().QueuePackageMessage(hash, package, nullptr);
}

bool IsDirection(u32 message) {
    // Static, so the four names are hashed once, on the first call, and not for each message a
    // page receives.
    static const u32 kDirections[4] = {FEHashUpper("PAD_UP"), FEHashUpper("PAD_DOWN"), FEHashUpper("PAD_LEFT"),
                                       FEHashUpper("PAD_RIGHT")};
    for (u32 d : kDirections)
        if (message == d) return true;
    return false;
}

// Indexed by column from 0, while the %d takes a row counted from 1. Stat rows and the permanent
// class rows use the first three entries, series rows all six, so the order here decides which
// text lands in which column.
const char* const kColumnNames[6] = {"COLUMN_ONE_R%d", "COLUMN_TWO_R%d",  "COLUMN_THREE_R%d",
                                     "COLUMN_FOUR_R%d", "COLUMN_FIVE_R%d", "COLUMN_SIX_R%d"};

} // namespace

// ---- Row texts ----

void PostRaceText::Copy(char* to, int size, const char* text) {
    // A size of 0 must stop here: size - 1 would become the largest size_t below, and the cut
    // would no longer limit anything.
    if (to == nullptr || size <= 0) return;
    if (text == nullptr) text = "";
    // For a 50-character field and a 60-character text, n is 49 and the terminator goes to to[49].
    // The length is counted in bytes. The source must not overlap the target, because memcpy does
    // the copying.
    const size_t n = std::min(std::strlen(text), size_t(size - 1));
    std::memcpy(to, text, n);
    to[n] = '\0';
}

void PostRaceText::Print(FEObject* object, const char* text) {
    // The text is passed as an argument to a fixed format, so braces in a player's name are not
    // taken for format fields. Null prints "", which empties the object instead of leaving its
    // former text.
    if (object) FE::String::Printf(object, "{0:s}", {FE::String::LocArg::Text(text ? text : "")});
}

void PostRaceText::Read(const FEObject* object, char* out, int size) {
    if (out == nullptr || size <= 0) return;
    // Terminated before the object is examined, so the early return below already leaves a valid
    // empty string.
    out[0] = '\0';
    // The type test is what permits the static_cast to FEString on the next line.
    if (object == nullptr || object->mType != FE_String) return;
    const char16_t* wide = static_cast<const FEString*>(object)->mString.GetString();
    int n = 0;
    // Stops at a null string, at the terminator or with one place left for the closing zero. The
    // conversion goes by 16-bit unit, so a character stored as a surrogate pair comes out as two
    // question marks.
    for (; wide != nullptr && wide[n] != 0 && n < size - 1; ++n) out[n] = wide[n] < 0x80 ? char(wide[n]) : '?';
    out[n] = '\0';
}

// ---- Row records ----

BaseDatum::BaseDatum(const char* label, const char* subLabel, const char* stat, u32 id) : ArrayDatum(0, 0), mId(id) {
    // Not through the virtual setters: a derived row is not built yet.
    CopyText(mLabel, kTextChars, label);
    CopyText(mSubLabel, kTextChars, subLabel);
    CopyText(mStat, kTextChars, stat);
}

// The three setters copy into the row's own arrays, so the caller's buffer need not outlive the
// call; a text past 49 characters is cut.
void BaseDatum::SetLabel(const char* text) { CopyText(mLabel, kTextChars, text); }
void BaseDatum::SetSubLabel(const char* text) { CopyText(mSubLabel, kTextChars, text); }
void BaseDatum::SetStat(const char* text) { CopyText(mStat, kTextChars, text); }

SeriesDatum::SeriesDatum(const char* s0, const char* s1, const char* s2, const char* s3, const char* s4, const char* s5,
                         u32 id)
    : ArrayDatum(0, 0), mId(id) {
    // From here on an index means the stored position, not the constructor's argument: GetLabel(2)
    // returns s3 and GetLabel(5) returns s2. SetLabel uses the same stored positions, so a caller
    // replacing s2 must pass 5.
    const char* order[kLabels] = {s0, s1, s3, s4, s5, s2};
    for (int i = 0; i < kLabels; ++i) CopyText(mLabels[i], kTextChars, order[i]);
}

// An index outside 0 to 5 reads as "" here and is ignored by SetLabel, so neither reaches past the
// array.
const char* SeriesDatum::GetLabel(int index) { return index >= 0 && index < kLabels ? mLabels[index] : ""; }

void SeriesDatum::SetLabel(int index, const char* text) {
    if (index >= 0 && index < kLabels) CopyText(mLabels[index], kTextChars, text);
}

// ---- Slots ----

void StatSlot::Update(ArrayDatum* datum, bool selected, FEObject* cursor) {
    // The base update comes first and runs whatever the datum is, so the row still gets its
    // selection state when the cast below fails.
    ArraySlot::Update(datum, selected, cursor);
    // The cast yields null both for a null datum and for a row of another kind; the method then
    // prints no column texts. The getters are virtual, so a derived row can supply its own.
    auto* row = dynamic_cast<BaseDatum*>(datum);
    if (row == nullptr) return;
    PrintText(mColumns[0], row->GetLabel());
    PrintText(mColumns[1], row->GetSubLabel());
    PrintText(mColumns[2], row->GetStat());
}

StatSlot* StatSlot::Make(const char* package, int row) {
    FEObject* object = FindFormatted(package, "DATA_ROW_%d", row);
    FEObject* columns[3];
    for (int i = 0; i < 3; ++i) columns[i] = FindFormatted(package, kColumnNames[i], row);
    // One missing object rejects the whole row, so a slot made here has no null column. The page
    // constructors test for null and skip such a row, which leaves the table with fewer slots.
    if (!object || !columns[0] || !columns[1] || !columns[2]) return nullptr;
    return new StatSlot(object, columns[0], columns[1], columns[2]);
}

SeriesSlot::SeriesSlot(FEObject* row, FEObject* const columns[6], int index) : ArraySlot(row), mIndex(index) {
    // The pointers are copied because the array passed in is a local of Make and is gone once that
    // returns.
    for (int i = 0; i < 6; ++i) mColumns[i] = columns[i];
}

void SeriesSlot::Update(ArrayDatum* datum, bool selected, FEObject* cursor) {
    ArraySlot::Update(datum, selected, cursor);
    auto* standing = dynamic_cast<SeriesDatum*>(datum);
    if (standing == nullptr) return;
    // Column k shows stored label k; the reordering was already done in the SeriesDatum
    // constructor and must not be repeated here.
    for (int k = 0; k < 6; ++k) PrintText(mColumns[k], standing->GetLabel(k));
}

SeriesSlot* SeriesSlot::Make(const char* package, int row) {
    FEObject* object = FindFormatted(package, "DATA_ROW_%d", row);
    FEObject* columns[6];
    bool all = object != nullptr;
    // The assignment stands before "&& all" so that it runs for all six columns even after a miss.
    // With the operands swapped, a miss would short-circuit the later lookups and leave their
    // entries unset.
    for (int i = 0; i < 6; ++i) all = (columns[i] = FindFormatted(package, kColumnNames[i], row)) != nullptr && all;
    // Package rows count from 1 and mIndex from 0, so "DATA_ROW_1" gets index 0.
    return all ? new SeriesSlot(object, columns, row - 1) : nullptr;
}

// ---- The timer group ----

void PostRaceTimer::Show(const char* package, bool show) {
    FEObject* group = FindObject(package, FEHashUpper("TIMER_GROUP"));
    SetVisibility(group, show);
    // Hiding changes visibility alone; the "Show" script is started again on each call with true.
    if (show) SetScript(group, FEHashUpper("Show"), true);
}

void PostRaceTimer::SetTitle(const char* package, u32 key) {
    // Takes the hash of a language string, such as kTitleKey, whereas SetDisplay takes finished
    // text.
    FE::String::SetLanguageHash(FindObject(package, FEHashUpper("ONLINE_TIMER_TITLE")), key);
}

void PostRaceTimer::SetDisplay(const char* package, const char* text) { PrintInto(package, "ONLINE_TIMER", text); }

// ---- Results ----

FePostRaceResults* FePostRaceResults::sInstance = nullptr;

// The slots are added before Setup, which then calls ClearData, SetInitialPosition and
// RefreshHeader. Rows are numbered from 1 to match the package's object names.
FePostRaceResults::FePostRaceResults(ScreenConstructorData* data) : ArrayScrollerMenu(data, 1, kRows, true, false) {
    sInstance = this;
    for (int row = 1; row <= kRows; ++row)
        if (StatSlot* slot = StatSlot::Make(mPackageName, row)) AddSlot(slot);
    Setup();
}

FePostRaceResults::~FePostRaceResults() {
    // Cleared only while it still points at this page: if a new page was built before the old one
    // is destroyed, the new one's pointer must survive. The other pages do the same.
    if (sInstance == this) sInstance = nullptr;
}

void FePostRaceResults::Setup() {
    mHelpContinue = FindObject(mPackageName, FEHashUpper("HELP_CONTINUE_GROUP"));
    mHelpStandings = FindObject(mPackageName, FEHashUpper("HELP_STANDINGS_GROUP"));
    ClearData();
    SetInitialPosition(0, -1);
    RefreshHeader();
}

void FePostRaceResults::HighlightSelection(int row) {
    // The row goes into the script name as given, without a range check: 3 selects "pos3". Only
    // the bar gets a script here, unlike PlayerList::HighlightSelection, which scripts the row as
    // well.
    SetScript(FindObject(mPackageName, FEHashUpper("HIGHLIGHT_BAR")), FormattedHash("pos%d", row), true);
}

// ---- Statistics ----

FePostRaceStats* FePostRaceStats::sInstance = nullptr;

FePostRaceStats::FePostRaceStats(ScreenConstructorData* data) : ArrayScrollerMenu(data, 1, kRows, true, false) {
    sInstance = this;
    for (int row = 1; row <= kRows; ++row)
        if (StatSlot* slot = StatSlot::Make(mPackageName, row)) AddSlot(slot);
    // Setup is empty for this page, so unlike the results page its constructor makes no call to
    // clear the data or refresh the header.
    Setup();
}

FePostRaceStats::~FePostRaceStats() {
    if (sInstance == this) sInstance = nullptr;
}

void FePostRaceStats::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    if (IsDirection(message)) return;
    ArrayScrollerMenu::NotificationMessage(message, object, param1, param2);
}

// Describe reads the name back from the object with this same hash; the two must stay equal.
void FePostRaceStats::SetPlayerName(const char* name) { PrintInto(mPackageName, 0x889D72F6u, name); }
// Reads the text back from the page's objects rather than from the row records, so it reports what
// was really printed. Column two is left out, and a row is skipped when both its label and its
// value are empty.
void FePostRaceStats::Describe(char* out, int size) const {
    if (out == nullptr || size <= 0) return;
    char text[64];
    PostRaceText::Read(FindObject(mPackageName, 0x889D72F6u), text, int(sizeof text));
    // snprintf returns the length the full text would have had, so used can reach or pass size
    // when the text is cut. The loop condition then stops before out + used leaves the buffer and
    // before size - used stops being positive. The output stays terminated either way.
    int used = std::snprintf(out, size_t(size), "%s:", text);
    for (int r = 1; r <= kRows && used >= 0 && used < size; ++r) {
        char label[64], value[64];
        PostRaceText::Read(FindFormatted(mPackageName, "COLUMN_ONE_R%d", r), label, int(sizeof label));
        PostRaceText::Read(FindFormatted(mPackageName, "COLUMN_THREE_R%d", r), value, int(sizeof value));
        if (label[0] == '\0' && value[0] == '\0') continue;
        // With the name ANN, row 1 "TIME", "1:02" and row 2 "LAPS", "3", the result is "ANN: TIME
        // = 1:02; LAPS = 3".
        used += std::snprintf(out + used, size_t(size - used), "%s %s = %s", r > 1 ? ";" : "", label, value);
    }
}

void FePostRaceStats::ShowLTrigger(bool show) { SetVisible(mPackageName, "LEFT_TOGGLE_1", show); }
void FePostRaceStats::ShowRTrigger(bool show) { SetVisible(mPackageName, "RIGHT_TOGGLE_1", show); }

void FePostRaceStats::ShowTotaledArt(bool show) {
    // The last two hashes are the objects ShowAButton switches, so whichever of the two methods is
    // called last decides whether they are visible.
    for (u32 hash : {FEHashUpper("DOTS"), FEHashUpper("DOTS_3"), 0x3968B8F5u, 0x7EEBB9B3u, 0x7C73CA77u})
        SetVisible(mPackageName, hash, show);
}

void FePostRaceStats::ShowScreen(bool show) {
    // The timer group is included, so showing the screen also reveals a timer that
    // ShowTimer(false) had hidden, and without running its "Show" script. A caller that wants no
    // timer must hide it after this call.
    for (const char* name : {"MAIN_GROUP", "HELP_STANDINGS_GROUP", "TIMER_GROUP"}) SetVisible(mPackageName, name, show);
}

void FePostRaceStats::ShowAButton(bool show) {
    SetVisible(mPackageName, 0x7EEBB9B3u, show);
    SetVisible(mPackageName, 0x7C73CA77u, show);
}

void FePostRaceStats::ShowBButton(bool show) {
    SetVisible(mPackageName, 0xD9872AE0u, show);
    SetVisible(mPackageName, 0xAE1271D4u, show);
}

void FePostRaceStats::SetNumSlotsVisible(unsigned n) { SendItemsScript(mPackageName, n, true); }

// ---- Rewards ----

namespace {
// Titles and values are looked up by hash and share the index 0 to 2 of the setters. The value
// hashes are not consecutive, so they cannot be computed from the first.
constexpr u32 kRewardTitles[3] = {0x09C7DD52u, 0x09C7DD53u, 0x09C7DD54u};
constexpr u32 kRewardValues[3] = {0xB7650520u, 0x24BAD990u, 0x24BAD991u};
// Entry 1 is null because that title is known by hash alone, in kSplitRewardTitle1.
// SetSplitRewardTitle takes index 1 separately so that the null never reaches the name lookup.
const char* const kSplitRewardTitles[3] = {"POSITION_POINTS_TITLE", nullptr, "TARGET_TIME_HEADER"};
constexpr u32 kSplitRewardTitle1 = 0x421464FFu;
const char* const kSplitRewardValues[3] = {"POSITION_POINTS", "DAMAGE_POINTS", "TARGET_TIME_POINTS"};
// In the order of eRewardScreenButton, whose values index mButtons: continue, back, shadow.
const char* const kRewardButtons[3] = {"HELP_CONTINUE_GROUP", "HELP_BACK_GROUP", "HELP_SHADOW_GROUP"};
constexpr u32 kCashGroup = 0x39118F5Cu;
constexpr u32 kSplitGroup = 0xE560F4BBu;
} // namespace

FEPostRaceRewards* FEPostRaceRewards::sInstance = nullptr;

FEPostRaceRewards::FEPostRaceRewards(ScreenConstructorData* data) : MenuScreen(data) {
    sInstance = this;
    Setup();
}

FEPostRaceRewards::~FEPostRaceRewards() {
    if (sInstance == this) sInstance = nullptr;
}

void FEPostRaceRewards::Setup() {
    for (int i = 0; i < 3; ++i) mButtons[i] = FindObject(mPackageName, FEHashUpper(kRewardButtons[i]));
    // Names and ready hashes are brought to one type so that one loop can resolve them; the
    // position here is the index in mSliderParts.
    const u32 parts[6] = {FEHashUpper("WIN_BAR"), FEHashUpper("DOMINATE_BAR"), FEHashUpper("SCORE_BACKING_1"),
                          0xB87114D0u, 0x1334EC3Bu, 0x8D1B5575u};
    for (int i = 0; i < 6; ++i) mSliderParts[i] = FindObject(mPackageName, parts[i]);
}

// Picks the layout by starting a script on each of three groups. kModeSingle matches neither
// branch and starts none, so the groups stay as the package or an earlier call left them.
void FEPostRaceRewards::SetScreenMode(int mode) {
    FEObject* main = FindObject(mPackageName, FEHashUpper("MAIN_GROUP_1"));
    FEObject* dday = FindObject(mPackageName, FEHashUpper("GROUP_4"));
    FEObject* split = FindObject(mPackageName, kSplitGroup);
    if (mode == kModeSplit) {
        SetScript(main, FEHashUpper("HIDE"), true);
        SetScript(dday, FEHashUpper("HIDE"), true);
        // The split group is brought in by "APPEAR" while the race-day group uses "SHOW", which is
        // why DescribeLayout tests for both names.
        SetScript(split, FEHashUpper("APPEAR"), true);
    } else if (mode == kModeDDay) {
        SetScript(main, FEHashUpper("HIDE"), true);
        SetScript(dday, FEHashUpper("SHOW"), true);
        SetScript(split, FEHashUpper("HIDE"), true);
    }
}

void FEPostRaceRewards::DescribeLayout(char* out, int size) const {
    // The script each layout group runs now ("-" for the package's start state).
    auto script = [this](u32 group) {
        // Returns string literals, so the pointers remain valid for the snprintf below. A group
        // that is not found reads "missing", apart from the "-" of one that runs none of the three
        // scripts.
        const FEObject* o = FindObject(mPackageName, group);
        if (o == nullptr) return "missing";
        for (const char* name : {"SHOW", "HIDE", "APPEAR"})
            if (FE::Object::IsScriptSet(o, FEHashUpper(name))) return name;
        return "-";
    };
    char accept[32];
    // The object SetAButtonText writes; at most 31 characters of it are reported.
    PostRaceText::Read(FindObject(mPackageName, 0xF6630882u), accept, int(sizeof accept));
    const FEObject* shadow = FindObject(mPackageName, FEHashUpper("HELP_SHADOW_GROUP"));
    // The size must not be negative, since the cast would turn it into a huge limit. The split
    // group's hash is spelled out in the format as well, so it has to change together with
    // kSplitGroup. After kModeSplit has taken effect the line begins "MAIN_GROUP_1 HIDE, GROUP_4
    // HIDE, 0xE560F4BB APPEAR".
    std::snprintf(out, size_t(size), "MAIN_GROUP_1 %s, GROUP_4 %s, 0xE560F4BB %s; accept \"%s\"; shadow button %s",
                  script(FEHashUpper("MAIN_GROUP_1")), script(FEHashUpper("GROUP_4")), script(kSplitGroup), accept,
                  shadow == nullptr ? "missing" : (shadow->mFlags & FE::kFlagHidden) != 0 ? "hidden" : "shown");
}

void FEPostRaceRewards::SetPlayerName(const char* t) { PrintInto(mPackageName, 0x89F47245u, t); }
void FEPostRaceRewards::SetYourScoreField(const char* t) { PrintInto(mPackageName, 0x3358D38Fu, t); }
void FEPostRaceRewards::SetCashValue(const char* t) { PrintInto(mPackageName, "REWARD_TEXT_1", t); }
void FEPostRaceRewards::SetRewardTitle(int i, const char* t) {
    if (i >= 0 && i < 3) PrintInto(mPackageName, kRewardTitles[i], t);
}
void FEPostRaceRewards::SetRewardValue(int i, const char* t) {
    if (i >= 0 && i < 3) PrintInto(mPackageName, kRewardValues[i], t);
}
void FEPostRaceRewards::SetMainTitle(const char* t) { PrintInto(mPackageName, 0x0FF1B053u, t); }
void FEPostRaceRewards::SetPlacementString(const char* t) { PrintInto(mPackageName, "PLACEMENT_STRING_1", t); }
// The object numbers do not follow the order of the setters: target title and value are 2 and 3,
// but finish title and value are 5 and 4. The damage text goes to 1 and the position text to the
// name without a number.
void FEPostRaceRewards::SetTargetTimeTitle(const char* t) { PrintInto(mPackageName, "POSITION_2", t); }
void FEPostRaceRewards::SetTargetTimeValue(const char* t) { PrintInto(mPackageName, "POSITION_3", t); }
void FEPostRaceRewards::SetFinishTimeTitle(const char* t) { PrintInto(mPackageName, "POSITION_5", t); }
void FEPostRaceRewards::SetFinishTimeValue(const char* t) { PrintInto(mPackageName, "POSITION_4", t); }
void FEPostRaceRewards::SetTargetTimePointDifference(const char* t) { PrintInto(mPackageName, "POSITION_6", t); }
void FEPostRaceRewards::SetPositionDescription(const char* t) { PrintInto(mPackageName, "POSITION", t); }
void FEPostRaceRewards::SetDamageDescription(const char* t) { PrintInto(mPackageName, "POSITION_1", t); }
void FEPostRaceRewards::SetAButtonText(const char* t) { PrintInto(mPackageName, 0xF6630882u, t); }

// The split setters fill their own objects in the same package and do not look at the screen mode.
// A flow has to choose the setters that match the layout it selected, as writing to the other set
// changes nothing in this one.
void FEPostRaceRewards::SetSplitPlayerName(const char* t) { PrintInto(mPackageName, "PLAYER_NAME", t); }
void FEPostRaceRewards::SetSplitYourScoreField(const char* t) { PrintInto(mPackageName, 0x6CDBFFBFu, t); }
void FEPostRaceRewards::SetSplitRewardTitle(int i, const char* t) {
    // Indexes 0 and 2 go through the name table, 1 through its hash; another index is ignored.
    if (i == 1) PrintInto(mPackageName, kSplitRewardTitle1, t);
    else if (i == 0 || i == 2) PrintInto(mPackageName, kSplitRewardTitles[i], t);
}
void FEPostRaceRewards::SetSplitRewardValue(int i, const char* t) {
    if (i >= 0 && i < 3) PrintInto(mPackageName, kSplitRewardValues[i], t);
}
void FEPostRaceRewards::SetSplitMainTitle(const char* t) { PrintInto(mPackageName, 0x0FF1B054u, t); }
void FEPostRaceRewards::SetSplitPlacementString(const char* t) { PrintInto(mPackageName, "PLACEMENT_STRING_2", t); }
void FEPostRaceRewards::SetSplitTargetTimeTitle(const char* t) { PrintInto(mPackageName, "TARGET_TIME_TITLE", t); }
void FEPostRaceRewards::SetSplitTargetTimeValue(const char* t) { PrintInto(mPackageName, "TARGET_TIME_VALUE", t); }
void FEPostRaceRewards::SetSplitFinishTimeTitle(const char* t) { PrintInto(mPackageName, "FINISH_TIME_TITLE", t); }
void FEPostRaceRewards::SetSplitFinishTimeValue(const char* t) { PrintInto(mPackageName, "FINISH_TIME_VALUE", t); }
void FEPostRaceRewards::SetSplitTargetTimePointDifference(const char* t) { PrintInto(mPackageName, "DIFFERENCE_VALUE", t); }
void FEPostRaceRewards::SetSplitPositionDescription(const char* t) { PrintInto(mPackageName, "POSITION_POINTS_VALUE", t); }
void FEPostRaceRewards::SetSplitDamageDescription(const char* t) { PrintInto(mPackageName, "DAMAGE_VALUE", t); }

void FEPostRaceRewards::SetButtonVisiblity(int button, bool visible) {
    // The range test guards the array, so an unknown button id has no effect.
    if (button >= 0 && button < 3) SetVisibility(mButtons[button], visible);
}

// No method of this class shows the group again.
void FEPostRaceRewards::HideCashGroup() { SetVisible(mPackageName, kCashGroup, false); }
void FEPostRaceRewards::HideTopLine() { cFEng::Get().QueuePackageMessage(FEHashUpper("FORMAT"), mPackageName, nullptr); }
// "MAIN_GROUP" is a different object from the "MAIN_GROUP_1" that SetScreenMode scripts, so hiding
// the page does not alter the chosen layout.
void FEPostRaceRewards::ShowScreen(bool show) { SetVisible(mPackageName, "MAIN_GROUP", show); }

FEPostRaceRewardsSplit* FEPostRaceRewardsSplit::sInstance = nullptr;

// This page keeps just its instance pointer and its visibility; the SetSplit methods belong to
// FEPostRaceRewards.
FEPostRaceRewardsSplit::FEPostRaceRewardsSplit(ScreenConstructorData* data) : MenuScreen(data) { sInstance = this; }

FEPostRaceRewardsSplit::~FEPostRaceRewardsSplit() {
    if (sInstance == this) sInstance = nullptr;
}

void FEPostRaceRewardsSplit::ShowScreen(bool show) { SetVisible(mPackageName, "MAIN_GROUP", show); }

// ---- Multi-class standings ----

FEPostRaceMultiClass* FEPostRaceMultiClass::sInstance = nullptr;

FEPostRaceMultiClass::FEPostRaceMultiClass(ScreenConstructorData* data)
    : ArrayScrollerMenu(data, 1, kRows, true, false) {
    sInstance = this;
    // Rows 5 and 6 of the package are the permanent class rows, not slots.
    for (int row = 1; row <= kScrollingRows; ++row)
        if (StatSlot* slot = StatSlot::Make(mPackageName, row)) AddSlot(slot);
    Setup();
}

FEPostRaceMultiClass::~FEPostRaceMultiClass() {
    if (sInstance == this) sInstance = nullptr;
}

void FEPostRaceMultiClass::Setup() {
    mHelpContinue = FindObject(mPackageName, FEHashUpper("HELP_CONTINUE_GROUP"));
    mHelpStandings = FindObject(mPackageName, FEHashUpper("HELP_STANDINGS_GROUP"));
    mExtra = FindObject(mPackageName, 0xF00DACCDu);
    for (int i = 0; i < 3; ++i) mSlotTitles[i] = FindFormatted(mPackageName, "HEADER%d", i + 1);
    // Package rows 5 and 6 become indexes 0 and 1, so mPermanent[1][2] is "COLUMN_THREE_R6". The 5
    // is kScrollingRows + 1 and must move with it, or a permanent row would overlap a scrolling
    // slot.
    for (int row = 0; row < 2; ++row)
        for (int c = 0; c < 3; ++c) mPermanent[row][c] = FindFormatted(mPackageName, kColumnNames[c], row + 5);
    ClearData();
    SetInitialPosition(0, -1);
    RefreshHeader();
}

void FEPostRaceMultiClass::SetMainTitle(const char* t) { PrintInto(mPackageName, "MAIN_TITLE", t); }
void FEPostRaceMultiClass::SetPlacementString(const char* t) { PrintInto(mPackageName, "PLACEMENT_STRING", t); }
void FEPostRaceMultiClass::SetSlotTitle(int i, const char* t) {
    if (i >= 0 && i < 3) PrintText(mSlotTitles[i], t);
}

void FEPostRaceMultiClass::SetPermanentRow(int row, const DL_PR_PlayerStanding* standing) {
    // A null standing leaves the row's former texts in place; clearing them takes a standing with
    // empty texts.
    if (row < 0 || row > 1 || standing == nullptr) return;
    // Printed straight into the cached objects, because these rows have no slot and
    // StatSlot::Update never writes to them.
    for (int c = 0; c < 3; ++c) PrintText(mPermanent[row][c], standing->mText[c]);
}

void FEPostRaceMultiClass::SetNumSlotsVisible(unsigned n) { SendItemsScript(mPackageName, n, true); }

// ---- Player list ----

PlayerList* PlayerList::mpInstance = nullptr;

PlayerList::PlayerList(ScreenConstructorData* data) : ArrayScrollerMenu(data, 1, kRows, true, false) {
    mpInstance = this;
    // Setup also builds this page's slots, where the other tables add theirs in the constructor.
    // Each run hands AddSlot a new set, so it should run just once per page.
    Setup();
}

PlayerList::~PlayerList() {
    if (mpInstance == this) mpInstance = nullptr;
}

void PlayerList::Setup() {
    mButton = FindObject(mPackageName, FEHashUpper("HELP_CONTINUE_GROUP"));
    SetScript(FindObject(mPackageName, FEHashUpper("HELP_STANDINGS_GROUP")), FEHashUpper("HIDE"), true);
    for (int row = 1; row <= kRows; ++row)
        if (SeriesSlot* slot = SeriesSlot::Make(mPackageName, row)) AddSlot(slot);
    // Five titles for six columns: index 0 is "COLUMN_2_TITLE" and index 4 is "COLUMN_6_TITLE", so
    // the index is two less than the column number.
    for (int i = 0; i < 5; ++i) mTitles[i] = FindFormatted(mPackageName, "COLUMN_%d_TITLE", i + 2);
    ClearData();
    RefreshHeader();
}

void PlayerList::SetButtonVisiblity(int button, bool visible) {
    // Continue is the one button this page holds; other ids are ignored.
    if (button == kButtonContinue) SetVisibility(mButton, visible);
}

void PlayerList::SetScreenTitle(const char* t) { PrintInto(mPackageName, "FONT_ZQF_TITLE", t); }

void PlayerList::SetTableTitle(int i, const char* t) {
    if (i >= 0 && i < 5) PrintText(mTitles[i], t);
}

void PlayerList::HighlightSelection(int row) {
    // The row counts from 1, as in the slot names: 3 sends the bar to "POS3" and starts
    // "HIGHLIGHT" on "DATA_ROW_3".
    SetScript(FindObject(mPackageName, FEHashUpper("HIGHLIGHT_BAR")), FormattedHash("POS%d", row), true);
    SetScript(FindFormatted(mPackageName, "DATA_ROW_%d", row), FEHashUpper("HIGHLIGHT"), true);
}

void PlayerList::HighlightSelection2(int row) {
    // The second player has a separate bar whose scripts begin with "APOS", so both bars can stand
    // on different rows at once. The row script is the same for either player.
    SetScript(FindObject(mPackageName, FEHashUpper("HIGHLIGHT_BAR_P2")), FormattedHash("APOS%d", row), true);
    SetScript(FindFormatted(mPackageName, "DATA_ROW_%d", row), FEHashUpper("HIGHLIGHT"), true);
}

void PlayerList::SetNumSlotsVisible(int n) { SendItemsScript(mPackageName, n, false); }

void PlayerList::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    // Tested first, so a direction neither plays a sound nor reaches the scroller.
    if (IsDirection(message)) return;
    if (message == FEHashUpper("PAD_ACCEPT")) FESound::Play(1);
    ArrayScrollerMenu::NotificationMessage(message, object, param1, param2);
}
