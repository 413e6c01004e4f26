// The event records and the general statistics. The records' choices are
// sets built from the race database's races (tutorial and first-day races
// left out) and narrowed track, race type, layout in turn; each change
// rebuilds the rows from the race records' best values of the layout's
// events. The preview picture streams one texture at a time: a request made
// while one loads waits, and only the last such request is kept.
#include "fe/career/career_stats.h"

#include "data/dal_manager.h"
#include "data/dal_post_race.h"
#include "fe/career/fe_stats_screen.h"
#include "fe/career/hub_internal.h"
#include "fe/engine/localize.h"
#include "fe/engine/localizer.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "save/fe_stats.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

// Set by the constructor and cleared by the destructor. TextureLoadedCallback has no object of its
// own and finds the live flow through this pointer, so null there means the flow has gone.
FECareerStatsStateManager* FECareerStatsStateManager::sInstance = nullptr;
FEPersonalStatsStateManager* FEPersonalStatsStateManager::sInstance = nullptr;

namespace {

// Keeps the vector sorted and free of duplicates, which lower_bound relies on: the vector must
// already be sorted, as it is when filled from empty through this function. Inserting 5 into {3,
// 7} gives {3, 5, 7}; inserting 7 again changes nothing.
template <class T>
void StatsInsert(std::vector<T>& set, T value) {
    auto at = std::lower_bound(set.begin(), set.end(), value);
    if (at == set.end() || *at != value) set.insert(at, value);
}

// Asks the race database afresh on each call and returns a copy. Without the hook the list is
// empty, so the sets built from it stay empty too.
std::vector<FEStatsRace> StatsRaces() {
    std::vector<FEStatsRace> races;
    if (gFECareerStatsCalls.mStaticRaces) gFECareerStatsCalls.mStaticRaces(races);
    return races;
}

const char* StatsText(u32 hash) { return Uq::Localizer::LocalizerManager::GetPackedString(hash, true); }

// The value starts as the fallback, so a GetInt that writes nothing yields the fallback. The
// return of GetInt is not looked at.
int StatsDalInt(int id, int fallback, int arg = -1) {
    int value = fallback;
    gTheDALManager.GetInt(id, value, arg);
    return value;
}

// Reinterprets the bits rather than converting the number: 0x3F800000 becomes 1.0f. The memcpy
// avoids the aliasing trouble a pointer cast would bring.
float StatsFloat(u32 bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// One row of a variant: which best value, and how it is written.
enum class StatsValue { kNone, kInteger, kTime, kSpeed, kWhole };
// A row left as {} has mValue 0, which SetupStats takes as the end of the variant's rows, so
// filled rows must come first.
struct StatsRowDef {
    u32 mLabel;
    int mValue; // 1 to 3
    StatsValue mKind;
};
struct StatsVariantDef {
    StatsRowDef mRows[3];
};

// Variants 1 to 10 (9 has no rows); a third row label of 0 in variant 6
// follows the speed units.
constexpr StatsVariantDef kStatsVariants[10] = {
    {{{0x6EF7F402, 2, StatsValue::kSpeed}, {0x4B3C37FF, 1, StatsValue::kTime}, {}}},
    {{{0x049D3C57, 2, StatsValue::kInteger}, {0xBD1B3434, 1, StatsValue::kSpeed}, {}}},
    {{{0xBF28518F, 2, StatsValue::kTime}, {0x4B3C37FF, 1, StatsValue::kTime}, {}}},
    {{{0x45B42410, 1, StatsValue::kInteger}, {0xFDDDDBAA, 2, StatsValue::kInteger}, {0x0B59FA34, 3, StatsValue::kInteger}}},
    {{{0xBF28518F, 1, StatsValue::kTime}, {}, {}}},
    {{{0xCBDF22A7, 2, StatsValue::kTime}, {0x4B3C37FF, 1, StatsValue::kTime}, {0, 3, StatsValue::kTime}}},
    {{{0x8AF7C5F6, 2, StatsValue::kWhole}, {0xB249AA0B, 3, StatsValue::kWhole}, {}}},
    {{{0x86988658, 1, StatsValue::kInteger}, {0x90025010, 2, StatsValue::kInteger}, {0xC2F8FAE3, 3, StatsValue::kInteger}}},
    {{{}, {}, {}}},
    {{{0xF75CEB17, 1, StatsValue::kInteger}, {0xD4BE8C54, 2, StatsValue::kInteger}, {0xEA383F96, 3, StatsValue::kInteger}}},
};
// The label of a row whose own label is 0; SetupStats picks the metric one when the units setting
// is 1 and the imperial one otherwise.
constexpr u32 kStatsMetricLabel = 0xCAE8154B, kStatsImperialLabel = 0x5E50E68B;

// Writes the largest of one value across the layout's events. text must hold kValueChars
// characters, and value counts from 1, so 0 must not reach here; SetupStats stops before such a
// row.
void StatsFormat(char* text, StatsValue kind, const std::vector<std::array<u32, 3>>& records, int value) {
    const size_t i = size_t(value - 1);
    if (kind == StatsValue::kInteger) {
        // Starting at 0 means that no records, or none above zero, print as 0. Integer records of
        // 3, 9 and 0 print as 9.
        int best = 0;
        for (const auto& r : records) best = std::max(best, int(r[i]));
        FE::String::LocSNPrintf(text, FECareerStatsStateManager::kValueChars, "{0:d}", {FE::String::LocArg::Int(best)});
        return;
    }
    // For the other kinds the same words hold float bits, so they are decoded before they are
    // compared. kWhole then cuts the fraction: 12.9 prints as 12.
    float best = 0.0f;
    for (const auto& r : records) best = std::max(best, StatsFloat(r[i]));
    if (kind == StatsValue::kWhole)
        FE::String::LocSNPrintf(text, FECareerStatsStateManager::kValueChars, "{0:d}", {FE::String::LocArg::Int(int(best))});
    else
        DL_PR_GetStatsList::FormatStatString(text, best,
                                             kind == StatsValue::kTime ? DL_PR_GetStatsList::kTime : DL_PR_GetStatsList::kSpeedKph);
}

} // namespace

// ---- The event records -------------------------------------------------------------------

FECareerStatsStateManager::FECareerStatsStateManager(FEStateManager* parent, int entry) : FEStateManager(parent, entry) {
    sInstance = this;
}

FECareerStatsStateManager::~FECareerStatsStateManager() {
    // A texture that has finished loading belongs to this object and is released here. One still
    // loading is left to TextureLoadedCallback, which unloads it when it finds no instance.
    if (mShownPreview != kNoPreview) HubUnloadTextures(&mShownPreview, 1);
    // Compared first so that a newer instance that has already registered itself is not wiped out
    // by the older one's destruction.
    if (sInstance == this) sInstance = nullptr;
}

void FECareerStatsStateManager::Start() { Push(kPackage, 0); }

// The filters below share this test. It rejects race type -1 and layout 0, the values
// CurrentRaceType and CurrentLayout return when there is no choice, so such a choice matches no
// race.
bool FECareerStatsStateManager::Qualifies(const FEStatsRace& race) {
    return !race.mTutorial && !race.mDDay && race.mRaceType != -1 && race.mLayout != 0;
}

u32 FECareerStatsStateManager::CurrentTrack() const {
    // The cast to size_t turns a negative index into a huge one, so a single comparison covers
    // both ends of the range and the empty set.
    return size_t(mCurrentTrack) < mTracks.size() ? mTracks[size_t(mCurrentTrack)] : 0;
}
int FECareerStatsStateManager::CurrentRaceType() const {
    return size_t(mCurrentRaceType) < mRaceTypes.size() ? mRaceTypes[size_t(mCurrentRaceType)] : -1;
}
u32 FECareerStatsStateManager::CurrentLayout() const {
    return size_t(mCurrentLayout) < mLayouts.size() ? mLayouts[size_t(mCurrentLayout)] : 0;
}

// Gathers the keys over the whole database. The tracks are what lasts: the filters run straight
// afterwards clear and refill the race types, layouts and events. The sets are not cleared here,
// but StatsInsert drops repeats, so a second run does not double the tracks.
void FECareerStatsStateManager::CreateData() {
    for (const FEStatsRace& race : StatsRaces()) {
        if (!Qualifies(race) || race.mEvent == 0) continue;
        if (race.mTrack != kSkippedKey) StatsInsert(mTracks, race.mTrack);
        // The race type is signed, so it is cast to be compared with the unsigned key.
        if (u32(race.mRaceType) != kSkippedKey) StatsInsert(mRaceTypes, race.mRaceType);
        if (race.mLayout != kSkippedKey) StatsInsert(mLayouts, race.mLayout);
        StatsInsert(mEvents, race.mEvent);
    }
}

// First of three steps that must run in the order track, race type, layout, each reading the
// choice the one before it settled. Layouts are emptied here and stay so until FilterForRaceType
// refills them.
void FECareerStatsStateManager::FilterForTrack() {
    mRaceTypes.clear();
    mLayouts.clear();
    if (!mTracks.empty())
        for (const FEStatsRace& race : StatsRaces())
            if (Qualifies(race) && race.mTrack == CurrentTrack()) StatsInsert(mRaceTypes, race.mRaceType);
    // Reset before FilterForRaceType runs, since an index kept from the former track could name
    // another race type or lie past the end of the new set.
    mCurrentRaceType = 0;
}

// Needs a settled track and race type. Changing the race type enters the chain here, which keeps
// the track and goes back to the first layout.
void FECareerStatsStateManager::FilterForRaceType() {
    mLayouts.clear();
    if (!mRaceTypes.empty())
        for (const FEStatsRace& race : StatsRaces())
            if (Qualifies(race) && race.mTrack == CurrentTrack() && race.mRaceType == CurrentRaceType())
                StatsInsert(mLayouts, race.mLayout);
    mCurrentLayout = 0;
}

// Last step of the chain: collects the events of the chosen track, race type and layout, whose
// records SetupStats combines. It also asks for the preview picture, so each change of choice can
// start a texture load.
void FECareerStatsStateManager::FilterForConfig() {
    mEvents.clear();
    if (!mLayouts.empty())
        for (const FEStatsRace& race : StatsRaces())
            if (Qualifies(race) && race.mTrack == CurrentTrack() && race.mRaceType == CurrentRaceType() &&
                race.mLayout == CurrentLayout())
                StatsInsert(mEvents, race.mEvent);
    // The set is sorted, so the front is the lowest event key, whatever order the database lists
    // the races in.
    mCurrentEvent = mEvents.empty() ? 0 : mEvents.front();
    // An empty layout set leaves nothing to preview.
    if (mEvents.empty()) return;
    // A layout without a text tag, or a missing hook, gives -1; no new picture is then requested
    // and the preview is left as it was.
    const int tag = gFECareerStatsCalls.mLocTagForTrackLayout ? gFECareerStatsCalls.mLocTagForTrackLayout(CurrentLayout()) : -1;
    if (tag != -1) LoadTexturePreview(u32(StatsDalInt(kDalTrackInfoIcon, 0, int(mCurrentEvent))));
}

// Fills the sets and goes back to the first track, then narrows from the outside in. Captions and
// rows come last because they read the filtered sets.
void FECareerStatsStateManager::HandleScreenConstructed(MenuScreen*) {
    CreateData();
    mCurrentEvent = mEvents.empty() ? 0 : mEvents.front();
    mCurrentTrack = mCurrentRaceType = mCurrentLayout = 0;
    if (FEStatsScreen* screen = FEStatsScreen::sInstance) {
        screen->SetCaption("TITLE_DATA", StatsText(kTitle));
        for (int i = 0; i < 2; ++i) screen->SetCaption(kCaptionObjects[i], StatsText(kCaptionTexts[i]));
    }
    FilterForTrack();
    FilterForRaceType();
    FilterForConfig();
    RefreshCaptions(true, true, true);
    SetupStats();
}

// The flags let a change redraw just the captions it affects: a new race type leaves the track's
// name alone, and a new layout touches the layout's name alone.
void FECareerStatsStateManager::RefreshCaptions(bool track, bool mode, bool config) const {
    FEStatsScreen* screen = FEStatsScreen::sInstance;
    if (screen == nullptr) return;
    if (track) screen->SetCaption("SUBTITLE_DATA", GetCurrentTrackName());
    if (mode) screen->SetCaption("TOGGLE_1_DATA", GetCurrentModeName());
    if (config) screen->SetCaption("TOGGLE_2_DATA", GetCurrentConfigName());
    // Names the choice whose rows the screen lists, for the trace.
    if (FEStateManager::sTrace)
        OSReport("fe: event records: %s, %s, %s\n", GetCurrentTrackName(), GetCurrentModeName(), GetCurrentConfigName());
}

void FECareerStatsStateManager::HandlePadBack() {
    // Input is handled in state 0 alone; the other handlers of this flow start with the same test.
    if (mCurrentState != 0) return;
    Exit(true);
    FESound::Play(kSoundBack);
}

void FECareerStatsStateManager::HandlePadLeft(u32) {
    if (mCurrentState != 0) return;
    // The track list stops at its ends with a sound of its own, whereas the race type and layout
    // wrap round.
    if (mCurrentTrack <= 0) {
        FESound::Play(kSoundFirstTrack);
        return;
    }
    --mCurrentTrack;
    FilterForTrack();
    FilterForRaceType();
    FilterForConfig();
    SetupStats();
    RefreshCaptions(true, true, true);
    FESound::Play(kSoundLeft);
}

void FECareerStatsStateManager::HandlePadRight(u32) {
    if (mCurrentState != 0) return;
    // Adding 1 to the index, rather than taking 1 from the size, avoids unsigned wrap on an empty
    // set. With three tracks, index 2 gives 3 >= 3 and stops; with none, 1 >= 0 stops as well.
    if (size_t(mCurrentTrack) + 1 >= mTracks.size()) {
        FESound::Play(kSoundLastTrack);
        return;
    }
    ++mCurrentTrack;
    FilterForTrack();
    FilterForRaceType();
    FilterForConfig();
    SetupStats();
    RefreshCaptions(true, true, true);
    FESound::Play(kSoundRight);
}

void FECareerStatsStateManager::HandleLTrigger() {
    if (mCurrentState != 0) return;
    // Wraps to the first race type: of three, index 2 goes to 0. An empty set also gives 0.
    mCurrentRaceType = size_t(mCurrentRaceType) + 1 >= mRaceTypes.size() ? 0 : mCurrentRaceType + 1;
    FilterForRaceType();
    FilterForConfig();
    SetupStats();
    RefreshCaptions(false, true, true);
    FESound::Play(kSoundRaceType);
}

void FECareerStatsStateManager::HandleRTrigger() {
    if (mCurrentState != 0) return;
    mCurrentLayout = size_t(mCurrentLayout) + 1 >= mLayouts.size() ? 0 : mCurrentLayout + 1;
    FilterForConfig();
    SetupStats();
    RefreshCaptions(false, false, true);
    FESound::Play(kSoundConfig);
}

// ---- The preview -------------------------------------------------------------------------

void FECareerStatsStateManager::LoadTexturePreview(u32 texture) {
    // Already loaded, so it is just shown again; several events may share one picture.
    if (texture == mShownPreview) {
        if (FEStatsScreen::sInstance) FEStatsScreen::sInstance->ShowTrackPreviewIcon(mShownPreview);
        return;
    }
    // One load runs at a time. If A is loading when B and then C are asked for, C overwrites B and
    // is the one ShowTexturePreview starts next.
    if (mPendingPreview != kNoPreview) {
        mQueuedPreview = texture;
        return;
    }
    if (FEStatsScreen::sInstance) FEStatsScreen::sInstance->HideTrackPreviewIcon();
    // The old picture is hidden before its texture is unloaded, so the screen does not go on
    // drawing a released texture.
    if (mShownPreview != kNoPreview) {
        HubUnloadTextures(&mShownPreview, 1);
        mShownPreview = kNoPreview;
    }
    // Set before the load is started, because ShowTexturePreview takes the texture from here when
    // the callback comes.
    mPendingPreview = texture;
    const u32 wanted[1] = {texture};
    // The texture key itself travels in the callback's pointer argument, so there is nothing to
    // free and nothing that could outlive the flow.
    HubLoadTextures(wanted, 1, &TextureLoadedCallback, reinterpret_cast<void*>(uintptr_t(texture)), 0, -1);
}

void FECareerStatsStateManager::TextureLoadedCallback(void* param) {
    const u32 texture = u32(reinterpret_cast<uintptr_t>(param));
    if (sInstance) {
        sInstance->ShowTexturePreview(texture);
        return;
    }
    // With no flow left to own the texture, the callback releases it itself.
    HubUnloadTextures(&texture, 1);
}

void FECareerStatsStateManager::ShowTexturePreview(u32 texture) {
    // The texture is the flow's to unload from now on, shown or not: with no
    // screen it is still recorded, so leaving unloads it and a later request
    // loads it again.
    mShownPreview = mPendingPreview;
    // Cleared before the queued request is passed on; otherwise LoadTexturePreview would see a
    // load in progress and merely queue it again.
    mPendingPreview = kNoPreview;
    if (FEStatsScreen::sInstance == nullptr) return;
    if (mQueuedPreview != kNoPreview) {
        const u32 queued = mQueuedPreview;
        mQueuedPreview = kNoPreview;
        // If the queued key is the texture that just arrived, this shows it at once; otherwise it
        // unloads that texture and starts the next load.
        LoadTexturePreview(queued);
        return;
    }
    FEStatsScreen::sInstance->ShowTrackPreviewIcon(texture);
}

// ---- Captions ----------------------------------------------------------------------------

u32 FECareerStatsStateManager::TrackNameHash(int trackNumber) {
    static constexpr struct {
        int mNumber;
        u32 mHash;
    } kTracks[] = {{6000, 0x420DC9B5}, {6010, 0x420DCA19}, {6022, 0x420DCA1A}, {6030, 0x420DCA18}, {6050, 0x420DC9D8},
                   {6071, 0x420DC9D4}, {6080, 0x420DC9F6}, {6090, 0x420DC9F2}, {6100, 0x420DC9D0}, {6111, 0x420DC98E},
                   {6131, 0x420DCA17}, {6140, 0x420DC992}, {6150, 0x420DC9B2}, {6170, 0x420DC9AE}};
    for (const auto& t : kTracks)
        if (t.mNumber == trackNumber) return t.mHash;
    return 0;
}

// Groups neighbouring race types under one name, so 6, 7 and 34 read the same. Types 15, 22 and
// 32, negatives and those above 36 have no name and give 0.
u32 FECareerStatsStateManager::ModeNameHash(int c) {
    if (c >= 0 && c <= 2) return 0x17910C12;
    if (c >= 3 && c <= 5) return 0x17910C30;
    if (c == 6 || c == 7 || (c >= 33 && c <= 36)) return 0x17910BF0;
    if (c == 8) return 0x17910C0A;
    if (c >= 9 && c <= 11) return 0x17910C10;
    if (c >= 12 && c <= 14) return 0x17910C2F;
    if (c >= 16 && c <= 18) return 0x17910BEA;
    if (c >= 19 && c <= 21) return 0x17910C33;
    if (c >= 23 && c <= 31) return 0x17910BED;
    return 0;
}

const char* FECareerStatsStateManager::GetCurrentTrackName() const {
    if (mTracks.empty()) return "";
    int number = 0;
    // number is used only if the lookup succeeds; otherwise the hash passed on is 0.
    const bool known = gFECareerStatsCalls.mTrackNumber && gFECareerStatsCalls.mTrackNumber(CurrentTrack(), number);
    return StatsText(known ? TrackNameHash(number) : 0);
}

const char* FECareerStatsStateManager::GetCurrentModeName() const {
    return mRaceTypes.empty() ? "" : StatsText(ModeNameHash(CurrentRaceType()));
}

const char* FECareerStatsStateManager::GetCurrentConfigName() const {
    if (mLayouts.empty()) return "";
    const int tag = gFECareerStatsCalls.mLocTagForTrackLayout ? gFECareerStatsCalls.mLocTagForTrackLayout(CurrentLayout()) : -1;
    // The text key is built from the tag padded to three digits, so tag 7 looks up
    // TRACK_CONFIG_007.
    return StatsText(FE::String::HashString("TRACK_CONFIG_%03d", tag));
}

// ---- The rows ----------------------------------------------------------------------------

void FECareerStatsStateManager::SetupStats() {
    FEStatsScreen* screen = FEStatsScreen::sInstance;
    if (screen == nullptr) return;
    screen->ClearData();
    if (mEvents.empty()) return;
    // Zeroed, so an event whose record is not filled in counts as 0 and cannot raise the maximum.
    std::vector<std::array<u32, 3>> records(mEvents.size(), std::array<u32, 3>{});
    for (size_t i = 0; i < mEvents.size(); ++i)
        if (gFECareerStatsCalls.mRaceData) gFECareerStatsCalls.mRaceData(mEvents[i], records[i].data());
    // The first event decides the row layout for the whole set; the records of the others are read
    // with the same meaning.
    const int variant = StatsDalInt(kDalEventVariant, 0, int(mEvents.front()));
    const int units = StatsDalInt(kDalSpeedoUnits, 0);
    if (variant < 1 || variant > 10) return;
    int rows = 0;
    // The variant counts from 1 and the table from 0, hence the subtraction. Variant 9 leaves rows
    // at 0, and the function returns before positioning the list.
    for (const StatsRowDef& row : kStatsVariants[variant - 1].mRows) {
        if (row.mValue == 0) break;
        u32 label = row.mLabel;
        if (label == 0) label = units == 1 ? kStatsMetricLabel : kStatsImperialLabel;
        char value[kValueChars] = {};
        StatsFormat(value, row.mKind, records, row.mValue);
        screen->AddRow(Localize::GetLocalizedString(label), value, rows++);
    }
    if (rows == 0) return;
    screen->SetInitialPosition(0, -1);
    screen->RefreshHeader();
    screen->SetNumSlotsVisible(rows);
}

// ---- The general statistics --------------------------------------------------------------

FEPersonalStatsStateManager::FEPersonalStatsStateManager(FEStateManager* parent, int entry)
    : FEStateManager(parent, entry) {
    sInstance = this;
}

FEPersonalStatsStateManager::~FEPersonalStatsStateManager() {
    if (sInstance == this) sInstance = nullptr;
}

void FEPersonalStatsStateManager::Start() {
    Push(kPackage, 0);
    mStatType = 1;
}

void FEPersonalStatsStateManager::HandleScreenConstructed(MenuScreen*) {
    // Screens constructed in the dialog states must not refill the statistics.
    if (mCurrentState != 0) return;
    // This flow uses the same screen class as the event records but has no track to picture.
    if (FEStatsScreen::sInstance) FEStatsScreen::sInstance->HideTrackPreviewIcon();
    if (mStatType == 1) SetupGeneralStats();
    else SetupPersonalStats();
    if (FEStatsScreen::sInstance) FEStatsScreen::sInstance->DisableEventScroll();
}

void FEPersonalStatsStateManager::SetupPersonalStats() {
    FEStatsScreen* screen = FEStatsScreen::sInstance;
    if (screen) {
        screen->SetCaption("TITLE_DATA", StatsText(kTitle));
        screen->SetToggleVisiblity(1, false);
        screen->SetToggleVisiblity(2, false);
        screen->SetCaption("SUBTITLE_DATA", GetCurrentStatType());
    }
    SetupStats();
}

// Selects page 1 before filling the screen, since both the subtitle and the rows depend on
// mStatType.
void FEPersonalStatsStateManager::SetupGeneralStats() {
    mStatType = 1;
    SetupPersonalStats();
}

const char* FEPersonalStatsStateManager::GetCurrentStatType() const { return mStatType == 1 ? StatsText(kGeneralPage) : ""; }

void FEPersonalStatsStateManager::SetupStats() {
    FEStatsScreen* screen = FEStatsScreen::sInstance;
    if (screen == nullptr) return;
    screen->ClearData();
    if (mStatType == 1) PushGeneralStats();
}

void FEPersonalStatsStateManager::PushGeneralStats() {
    FEStatsScreen* screen = FEStatsScreen::sInstance;
    if (screen == nullptr) return;
    const FE::Stats::FEStats* stats = FE::Stats::FEStats::sInstance;
    int index = 0;
    // The order of kGeneralRows matters: the first row is written as a time and the rest as whole
    // numbers. Without a statistics object every row is still added, with the value 0.
    for (const Row& row : kGeneralRows) {
        const float value = stats ? stats->GetStat(row.mStat) : 0.0f;
        char text[FECareerStatsStateManager::kValueChars] = {};
        // A whole number is the value's whole part, toward zero.
        if (index == 0) DL_PR_GetStatsList::FormatStatString(text, value, DL_PR_GetStatsList::kTime);
        else FE::String::LocSNPrintf(text, int(sizeof text), "{0:d}", {FE::String::LocArg::Int(int(value))});
        screen->AddRow(StatsText(row.mLabel), text, index++);
    }
    screen->SetNumSlotsVisible(10);
    screen->SetInitialPosition(0, -1);
    screen->RefreshHeader();
}

// Page 1 is the sole page, so stepping to 2 wraps straight back to 1 and the same rows are
// rebuilt.
void FEPersonalStatsStateManager::ScrollNext() {
    ++mStatType;
    if (mStatType >= 2) mStatType = 1;
    SetupStats();
    if (FEStatsScreen::sInstance) FEStatsScreen::sInstance->SetCaption("SUBTITLE_DATA", GetCurrentStatType());
}

void FEPersonalStatsStateManager::HandlePadBack() {
    if (mCurrentState != 0) return;
    Exit(true);
    FESound::Play(kSoundBack);
}

void FEPersonalStatsStateManager::HandlePadButton(int button) {
    if (button != 4 || mCurrentState != 0) return;
    const int before = mStatType;
    ScrollNext();
    // The sound marks a real change of page, so none plays when ScrollNext wraps back to the page
    // it left.
    if (mStatType != before) FESound::Play(kSoundPage);
}

// States 1 to 3 are dialogs and take texts 0 to 2 in that order. The first offers OK, the other
// two Cancel.
void FEPersonalStatsStateManager::HandleShowDialog() {
    switch (mCurrentState) {
    case 1: FEDialogScreen::ShowOk(Localize::GetLocalizedString(kDialogTexts[0])); return;
    case 2: FEDialogScreen::ShowCancel(Localize::GetLocalizedString(kDialogTexts[1])); return;
    case 3: FEDialogScreen::ShowCancel(Localize::GetLocalizedString(kDialogTexts[2])); return;
    default: return;
    }
}

// Any button closes a dialog state, whichever was pressed, and the general page is then filled
// again.
void FEPersonalStatsStateManager::HandleButtonPressed(u32) {
    if (mCurrentState < 1 || mCurrentState > 3) return;
    PopBack(0);
    SetupGeneralStats();
}
