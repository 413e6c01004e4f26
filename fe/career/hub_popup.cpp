/*
 * Fills and steers the career map's hub popup: the flags in a hub's mState decide which panel,
 * texts and bars appear. NewHubSelected stores the hub and fills the popup; MoveHighlight later
 * steps mEvent through the hub's event grid, and both end up in DisplayInfo, which describes the
 * current event. SetDisplayMode switches between hidden, short and details, and LoadPreviewWindow
 * shows a panel in short mode. The track picture arrives through a callback, so its state is split
 * into a loaded, a pending and a queued texture, and the static callback reaches the popup through
 * sInstance.
 */
#include "fe/career/hub_popup.h"

#include "data/dal_hub_commands.h"
#include "data/dal_manager.h"
#include "fe/career/career_map_flow.h"
#include "fe/career/career_map_screen.h"
#include "fe/career/map_backing_streamer.h"
#include "fe/career/map_hub_objects.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/engine/localizer.h"
#include "fe/ui/fe_sound.h"
#include "foundation/base/name_hash.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

// The popup built last. TextureLoadedCallback tests it to learn whether there is still a popup to
// hand a finished texture to.
FEMapHubPopupWindow* FEMapHubPopupWindow::sInstance = nullptr;

namespace {

using FE::String::LocArg;


// Objects of the popup beyond the named constants.
constexpr u32 kPopupGarageText = 0x4407A76F, kPopupNotGarage = 0xADD92463, kPopupTitle = 0xC99562B5,
              kPopupSubtitle = 0x292792F3;
// SetProgressBars treats the two showdown groups and the king group as alternatives: showing one
// side hides the other.
constexpr u32 kPopupShowdownBars = 0xECCA2ED5, kPopupShowdownBars2 = 0x982B1D98, kPopupKingBar = 0xF70439EB,
              kPopupRow1Text = 0x420872B6, kPopupRow2Text = 0x34558E99, kPopupKingText = 0xD7898A9C;
// The objects numbered 1 and 2 form pairs that receive the same text, so a change to one must be
// made to the other.
constexpr u32 kPopupChallengeOn = 0x3BB84D33, kPopupChallengeOff = 0xBE006C8A, kPopupRaceOn = 0x694A7F6A,
              kPopupRaceOff = 0x46BD7263, kPopupName1 = 0x8ACE270A, kPopupName2 = 0x8ACE270C, kPopupCar1 = 0x8ACE270D,
              kPopupCar2 = 0x8ACE2709, kPopupKind = 0x4D329226, kPopupKindLine = 0xC43E719E, kPopupExtraLine = 0xA8BFF234;
constexpr u32 kPopupBExtra = 0x8D9D88E3, kPopupBHide = 0xEA82CB2D, kPopupChallengeMark = 0x88B24E96,
              kPopupC1 = 0xC046B71B, kPopupC2 = 0x99639C72, kPopupA1 = 0x2CAD4163, kPopupA2 = 0x39C586BA;
constexpr u32 kPopupRedrawGroup = 0x28CE6F87;
// All four receive the same state text in DisplayInfo, whichever panel is showing.
constexpr u32 kPopupStateTexts[4] = {0x66538A30, 0x495EE2A0, 0x495EE2A1, 0x495EE2A2};
// DisplayInfo runs INIT on these at every refresh, so also after each step of the highlight, not
// just when a hub is selected.
constexpr u32 kPopupInitObjects[16] = {0x823AB8DD, 0x1CA27318, 0x3FC18335, 0x3FC18336, 0xFBCC708D, 0xCF0BA588,
                                       0xFBCC708F, 0xCF0BA58A, 0xFBCC708E, 0xCF0BA589, 0x3FC18337, 0x3FC18338,
                                       0x3FC1833A, 0x37F1EA05, 0x3FC1833C, 0x3FC1833D};
// Language strings.
constexpr u32 kPopupTextGarage = DALHubCommands::kGarageLabel, kPopupTextChallenge = 0xD5B32AA4,
              kPopupTextShowdown = 0x3034747F, kPopupTextLocation = 0xCAE2A442, kPopupTextLocationLine = 0x8626B6E2,
              kPopupTextPlayMode0 = 0x29D67E79, kPopupTextPlayMode1 = 0xD7A787A5, kPopupTextPlayMode2 = 0xD7A786DC,
              kPopupTextChallengeDay = 0xD245F1F7, kPopupTextRaceDay = 0x4C231475;

// A missing string becomes an empty one, because the results are used as format strings and as
// text arguments, where a null pointer must not arrive.
const char* PopupText(u32 hash) {
    const char* s = Localize::GetLocalizedString(hash);
    return s ? s : "";
}

// With several bits in the mask, one match is enough. The negated form therefore means that none
// of them is set, which IsPlainPreviewHub relies on.
bool PopupHas(u32 flags, u32 bit) { return (flags & bit) != 0; }

// Hashes a numbered object or script name; RACE_BACKING%d with 3 gives the hash of RACE_BACKING3.
// Grid cells and bar segments count from 1, while mEvent counts from 0, so callers add 1 to it.
u32 PopupNamed(const char* format, int n) { return FE::String::HashString(format, n); }

// A hub shown in advance that no other rule claims: the locked hubs.
bool IsPlainPreviewHub(u32 f) { return PopupHas(f, FEMapHub::kPreviewOnly) && !PopupHas(f, FEMapHub::kOnceOnly | FEMapHub::kCustom | FEMapHub::kCareer | FEMapHub::kGarage); }

} // namespace

// The package's objects; a missing one is skipped by the engine's calls.
struct FEMapHubPopupObjects {
    // Just the pointer is kept, so the methods below can build this helper on the stack each time
    // they need it.
    const char* mPackage;
    FEObject* Find(u32 hash) const { return FE::Object::FindObject(mPackage, hash); }
    // Takes a script by name and hashes it first; the overload below is for scripts that are
    // already hashes, such as kBarFilledScript.
    void Script(u32 object, const char* script) const {
        if (FEObject* o = Find(object)) FE::Object::SetScript(o, FEHashUpper(script), true);
    }
    void Script(u32 object, u32 script) const {
        if (FEObject* o = Find(object)) FE::Object::SetScript(o, script, true);
    }
    void Visible(u32 object, bool on) const {
        if (FEObject* o = Find(object)) FE::Object::SetVisibility(o, on);
    }
    void Text(u32 object, u32 language) const {
        if (FEObject* o = Find(object)) FE::String::SetLanguageHash(o, language);
    }
    void Print(u32 object, const char* format, FE::String::LocArgs args) const {
        if (FEObject* o = Find(object)) FE::String::Printf(o, format, args);
    }
    // A text shown as it stands, the object visible only when there is one.
    void ShownIfAny(u32 object, const char* text) const {
        FEObject* o = Find(object);
        if (o == nullptr) return;
        FE::String::Printf(o, "{0:s}", {LocArg::Text(text)});
        FE::Object::SetVisibility(o, text[0] != '\0');
    }
    void Image(u32 object, u32 texture) const {
        if (FEObject* o = Find(object)) FE::Image::SetTextureHash(o, texture);
    }
};

namespace {

// Walks a group recursively and sets the dirty flags on the group and everything beneath it. A
// null object is accepted, so the result of Find can be passed unchecked.
void MarkPopupForRedraw(FEObject* object) {
    if (object == nullptr) return;
    object->mFlags |= FEObject::kAllDirty;
    if (object->mType == FE_Group)
        for (FEMinNode* n = static_cast<FEGroup*>(object)->mChildren.GetHead(); n != nullptr; n = n->GetNext())
            MarkPopupForRedraw(static_cast<FEObject*>(n));
}

// Carries the hash itself in the callback's pointer argument. It points at nothing and must not be
// dereferenced; TextureLoadedCallback converts it back.
void* PopupTextureParam(u32 hash) { return reinterpret_cast<void*>(uintptr_t(hash)); }

} // namespace

FEMapHubPopupWindow::FEMapHubPopupWindow(const char* package) : mPackage(package) {
    mInfoPanel = FE::Object::FindGroup(package, FEHashUpper("INFO_PANEL_GROUP"));
    mPositionGroup = FE::Object::FindGroup(package, kPositionGroup);
    mRacewayInfo = FE::Object::FindGroup(package, FEHashUpper("RACEWAY_INFO"));
    mMapInfo = FE::Object::FindGroup(package, FEHashUpper("MAP_INFO"));
    mPointer = FE::Image::FindImage(package, "INFOBOX_POINTER");
    // Read once here and kept; SetPosition uses it to choose the info panel's x.
    gTheDALManager.GetInt(kDalWidescreen, mWidescreen);
    sInstance = this;
    // Must come after the lookups above, since it runs the HIDE script on mInfoPanel and then
    // hides the three preview panels.
    SetDisplayMode(kModeHidden);
}

FEMapHubPopupWindow::~FEMapHubPopupWindow() {
    // Clears the pointer only if it still refers to this popup, so a newer popup that has taken
    // the place stays reachable.
    if (sInstance == this) sInstance = nullptr;
    // Releases the finished texture only. One still loading is not in mLoadedTexture yet; the
    // callback unloads it when it finds no popup.
    if (mLoadedTexture != kNoTexture && gFEMapStreamerCalls.mUnloadTexture) gFEMapStreamerCalls.mUnloadTexture(mLoadedTexture);
    if (mSoundTemplatePushed && FESound::mInstance) FESound::mInstance->PopSoundTemplate();
}

void FEMapHubPopupWindow::SetDisplayMode(u8 mode) {
    mMode = mode;
    const FEMapHubPopupObjects o{mPackage};
    if (mode != kModeDetails) {
        o.Text(kModeLabel, kTextModeShort);
        if (mInfoPanel) FE::Object::SetScript(mInfoPanel, FEHashUpper("HIDE"), true);
        // The flag keeps pushes and pops of the sound template paired: entering details twice in a
        // row pushes once, and leaving pops only after a push. The destructor relies on the same
        // flag.
        if (mSoundTemplatePushed) {
            if (FESound::mInstance) FESound::mInstance->PopSoundTemplate();
            mSoundTemplatePushed = false;
        }
    } else {
        o.Text(kModeLabel, kTextModeDetails);
        if (mInfoPanel) FE::Object::SetScript(mInfoPanel, FEHashUpper("SHOW"), true);
        if (!mSoundTemplatePushed) {
            if (FESound::mInstance) FESound::mInstance->PushSoundTemplate(kDetailsSoundTemplate);
            mSoundTemplatePushed = true;
        }
    }
    // The preview panels depend on mMode, so they are chosen again after every mode change; in
    // details and hidden mode this hides all three.
    LoadPreviewWindow(true);
}

// Finds the tier by comparing addresses, not keys, so the hub must be the very object held in the
// map's tier list; a copy would not be found. The previous tier is the one before it in the list,
// and stays null for the first tier or when nothing is found.
const FEMapTier* FEMapHubPopupWindow::FindTier(const FEMapHub& hub, const FEMapTier** previous) const {
    *previous = nullptr;
    FEMapScreen* screen = FEMapScreen::sInstance;
    std::vector<FEMapTier*>* tiers = screen ? screen->GetSelection().GetTiers() : nullptr;
    if (tiers == nullptr) return nullptr;
    for (size_t i = 0; i < tiers->size(); ++i)
        for (const FEMapHub* h : (*tiers)[i]->mHubs)
            if (h == &hub) {
                if (i > 0) *previous = (*tiers)[i - 1];
                return (*tiers)[i];
            }
    return nullptr;
}

// Sets the segments of one bar, numbered from 1. With 2 filled of 5, segments 1 and 2 get the
// filled script, 3 to 5 become INACTIVE and the rest are hidden. Both counts are capped at
// kMaxBarSegments, so a larger total shows as a full-length bar while the printed numbers keep the
// real values.
void FEMapHubPopupWindow::SetupShowDownBar(const char* format, u8 filled, u8 total) {
    const FEMapHubPopupObjects o{mPackage};
    const int full = std::min<int>(filled, kMaxBarSegments), all = std::min<int>(total, kMaxBarSegments);
    for (int i = 1; i <= kMaxBarSegments; ++i) {
        const u32 segment = PopupNamed(format, i);
        if (i <= full) o.Script(segment, kBarFilledScript);
        else if (i <= all) o.Script(segment, "INACTIVE");
        else o.Script(segment, "HIDE");
    }
}

// Shows either the showdown's two requirement bars or the king bar with its record count. If the
// hub's tier is not found, or neither case applies, the bars are left as they are.
void FEMapHubPopupWindow::SetProgressBars(const FEMapHub& hub) {
    if (FEMapScreen::sInstance == nullptr) return;
    const FEMapHubPopupObjects o{mPackage};
    const FEMapTier* previous = nullptr;
    const FEMapTier* tier = FindTier(hub, &previous);
    if (tier == nullptr) return;
    char text[FE::String::kPrintfBufferBytes];
    if (PopupHas(hub.mState, FEMapHub::kShowdown) && previous != nullptr && tier->mFeatured) {
        o.Script(kPopupKingBar, "HIDE");
        o.Script(kPopupShowdownBars, "SHOW");
        o.Script(kPopupShowdownBars2, "SHOW");
        // Counts from the tier the showdown closes; out-of-range counts are clamped.
        const int req1 = std::max(previous->mWonThreshold, 0), req2 = std::max(previous->mDominatedThreshold, 0);
        // A count above its requirement shows as just met: 7 won with a threshold of 5 prints 5
        // and 5 and fills the bar.
        const int n1 = std::min(std::max(previous->mWon, 0), req1);
        const int n2 = std::min(std::max(previous->mDominated, 0), req2);
        // The localized text is built in a buffer first and then printed through a plain string
        // format, so it goes in as an argument and is not itself read as a format.
        Uq::Localizer::LocalizerManager::FormatStringExplicit(text, int(sizeof text), kTextOutOf,
                                                              {LocArg::Int(n1), LocArg::Int(req1)});
        o.Print(kPopupRow1Text, "{0:s}", {LocArg::Text(text)});
        // The cap at 255 comes before the narrowing to u8; without it a count of 256 would wrap to
        // 0 and empty the bar.
        SetupShowDownBar("ROW1_%d", u8(std::min(n1, 255)), u8(std::min(req1, 255)));
        Uq::Localizer::LocalizerManager::FormatStringExplicit(text, int(sizeof text), kTextOutOf,
                                                              {LocArg::Int(n2), LocArg::Int(req2)});
        o.Print(kPopupRow2Text, "{0:s}", {LocArg::Text(text)});
        SetupShowDownBar("ROW2_%d", u8(std::min(n2, 255)), u8(std::min(req2, 255)));
    } else if (tier->mRecord) {
        o.Script(kPopupShowdownBars, "HIDE");
        o.Script(kPopupShowdownBars2, "HIDE");
        o.Script(kPopupKingBar, "SHOW");
        const int v = std::min(std::max(tier->mTrackRecordCount, 0), kKingRecordsShown);
        Uq::Localizer::LocalizerManager::FormatStringExplicit(text, int(sizeof text), kTextOutOf,
                                                              {LocArg::Int(v), LocArg::Int(kKingRecordsShown)});
        o.Print(kPopupKingText, "{0:s}", {LocArg::Text(text)});
        SetupShowDownBar("ROW1_%d", u8(v), u8(kKingRecordsShown));
        // The king display needs one row, so a total of 0 hides every segment of the second.
        SetupShowDownBar("ROW2_%d", 0, 0);
    }
}

void FEMapHubPopupWindow::SetEventGrid(const FEMapHub& hub) {
    const FEMapHubPopupObjects o{mPackage};
    const u32 full = bStringHash("FULL_FIELD"), empty = bStringHash("EMPTY_FIELD");
    for (int i = 1; i <= FEMapHub::kMaxEvents; ++i) {
        const u32 backing = PopupNamed("RACE_BACKING%d", i), icon = PopupNamed("MODE_ICON%d", i);
        // Cells count from 1 and mEvents from 0, hence the minus one below. The cells past the
        // last event are rewritten too, since they may still show the previous hub's events.
        if (i <= hub.mEventCount) {
            o.Image(backing, full);
            o.Image(icon, hub.mEvents[i - 1]->mData.mModeIcon);
            o.Script(icon, "NORMAL");
        } else {
            o.Image(backing, empty);
            // Resets the backing in case the highlight stood on this cell for the previous hub.
            o.Script(backing, "NORMAL");
            o.Script(icon, "HIDE");
        }
    }
}

void FEMapHubPopupWindow::SetTrackRecord(const FEMapHub& hub) {
    DALHubCommands::GetHubRecordHolder record(hub.mData.mKey);
    gTheDALManager.HandleCommand(&record, -1);
    // Points into the command object for the usual case, so record has to stay alive until the
    // text is printed below.
    const char* name = record.mText;
    int value = record.mValue;
    // A custom day of play mode 1 is raced by two players: nobody holds its record.
    if (PopupHas(hub.mState, FEMapHub::kCustom) && PopupHas(hub.mState, FEMapHub::kDetails2)) {
        name = PopupText(kTextSharedHolder);
        value = 0;
    }
    const FEMapHubPopupObjects o{mPackage};
    o.Print(kRecordValue, "{0:d}", {LocArg::Int(value)});
    o.Print(kRecordHolder, "{0:s}", {LocArg::Text(name)});
}

// Chooses the kind texts by the hub's flags, and the order of the tests matters: a challenge that
// is not custom comes first, then a showdown, then career, custom and the remaining race days. A
// custom challenge day passes the first test by and, unless it is a showdown, gets its challenge
// wording from the custom branch.
void FEMapHubPopupWindow::SetKindTexts(const FEMapHub& hub) {
    const FEMapHubPopupObjects o{mPackage};
    const u32 f = hub.mState;
    const u32 label = hub.mData.mInfo, car = hub.mData.mSecondCarName;
    const int value = int(hub.mData.mDominateReward);
    if (PopupHas(f, FEMapHub::kChallenge) && !PopupHas(f, FEMapHub::kCustom)) {
        o.Script(kPopupChallengeOn, "SHOW");
        o.Script(kPopupChallengeOff, "HIDE");
        o.Script(kPopupRaceOn, "HIDE");
        o.Script(kPopupRaceOff, "SHOW");
        o.Text(kPopupName1, label);
        o.Text(kPopupName2, label);
        o.Text(kPopupCar1, car);
        o.Text(kPopupCar2, car);
        o.Text(kPopupKind, kPopupTextChallenge);
        o.Text(kPopupKindLine, label);
        return;
    }
    if (PopupHas(f, FEMapHub::kShowdown)) {
        o.Script(kPopupRaceOn, "SHOW");
        o.Script(kPopupRaceOff, "HIDE");
        o.Text(kPopupKind, kPopupTextShowdown);
        o.Print(kPopupKindLine, PopupText(kTextCash), {LocArg::Int(value)});
        o.Script(kPopupChallengeOn, "SHOW");
        o.Script(kPopupChallengeOff, "SHOW");
        return;
    }
    o.Script(kPopupRaceOn, "SHOW");
    o.Script(kPopupRaceOff, "HIDE");
    o.Script(kPopupChallengeOn, "HIDE");
    o.Script(kPopupChallengeOff, "HIDE");
    if (PopupHas(f, FEMapHub::kCareer)) {
        o.Text(kPopupKind, label);
        o.Text(kPopupKindLine, kPopupTextLocation);
        o.Text(kPopupExtraLine, kPopupTextLocationLine);
    } else if (PopupHas(f, FEMapHub::kCustom)) {
        o.Text(kPopupKind, label);
        if (PopupHas(f, FEMapHub::kDetails1)) o.Text(kPopupKindLine, kPopupTextPlayMode0);
        else if (PopupHas(f, FEMapHub::kDetails2)) o.Text(kPopupKindLine, kPopupTextPlayMode1);
        else if (PopupHas(f, FEMapHub::kDetails3)) o.Text(kPopupKindLine, kPopupTextPlayMode2);
        o.Text(kPopupExtraLine, PopupHas(f, FEMapHub::kChallenge) ? kPopupTextChallengeDay : kPopupTextRaceDay);
    } else {
        o.Text(kPopupKind, kPopupTextShowdown);
        // These days print the same kind text and cash line as a showdown; what differs is that
        // the two challenge objects are hidden here and shown there.
        o.Print(kPopupKindLine, PopupText(kTextCash), {LocArg::Int(value)});
    }
}

void FEMapHubPopupWindow::NewHubSelected(FEMapHub* hub) {
    // The pointer is kept and read by later calls, so the hub must outlive its selection. Null
    // deselects: the texts stay as they were, and DisplayInfo, MoveHighlight and SetPosition then
    // do nothing.
    mHub = hub;
    if (hub == nullptr) return;
    const FEMapHubPopupObjects o{mPackage};
    // The hub's location picks a script for the position group; location 3 gives PREV_POS_03.
    const u32 position = PopupNamed("PREV_POS_%02d", int(hub->mData.mLocation));
    // A garage has its own label and takes this short way out, skipping the grid, the record and
    // the kind texts. mEvent is not reset on this path.
    if (PopupHas(hub->mState, FEMapHub::kGarage)) {
        o.Visible(kPopupGarageText, true);
        o.Text(kPopupGarageText, kPopupTextGarage);
        o.Script(kPopupNotGarage, "HIDE");
        if (mPositionGroup) FE::Object::SetScript(mPositionGroup, position, true);
        DisplayInfo();
        LoadPreviewWindow(true);
        return;
    }
    o.Script(kPopupNotGarage, "SHOW");
    if (FEHubMapStateManager::sInstance) FEHubMapStateManager::sInstance->SetHubKey(hub->mData.mKey);
    DALHubCommands::GetHubPreviewDisplay preview(hub->mData.mKey);
    gTheDALManager.HandleCommand(&preview, -1);
    o.ShownIfAny(kPopupTitle, preview.mTitle);
    o.ShownIfAny(kPopupSubtitle, preview.mSubtitle);
    const u32 f = hub->mState;
    // Three pairs of title and subtitle objects exist, and the flags choose one. The default
    // second object has the same hash as kPopupGarageText, so that object shows the label of a
    // garage but the subtitle of an ordinary hub.
    u32 first = 0x482D68B1, second = 0x4407A76F;
    if (PopupHas(f, FEMapHub::kChallenge | FEMapHub::kCareer | FEMapHub::kCustom)) first = 0x54782A98, second = 0xCE6573F6;
    else if (IsPlainPreviewHub(f)) first = 0x092A6562, second = 0x648F4BA0;
    o.ShownIfAny(first, preview.mTitle);
    o.ShownIfAny(second, preview.mSubtitle);
    if (IsPlainPreviewHub(f) && !PopupHas(f, FEMapHub::kChallenge)) SetProgressBars(*hub);
    SetEventGrid(*hub);
    SetTrackRecord(*hub);
    SetKindTexts(*hub);
    const u8 previous = mEvent;
    mEvent = 0;
    // Has to follow SetEventGrid, which has already set or hidden every icon. Keeping the old icon
    // matters here: going from event 5 of one hub to a hub with 3 events, a NORMAL script on icon
    // 5 would override the HIDE it has just received.
    SetPopupHighlights(previous, true);
    DisplayInfo();
    LoadPreviewWindow(true);
    if (mPositionGroup) FE::Object::SetScript(mPositionGroup, position, true);
}

void FEMapHubPopupWindow::DisplayInfo() {
    if (mHub == nullptr) return;
    const FEMapHubPopupObjects o{mPackage};
    const u32 f = mHub->mState;
    // The strongest state wins, so a hub flagged both won and dominated reads as dominated; with
    // none of the three flags it reads as locked.
    const u32 state = PopupHas(f, FEMapHub::kDominated) ? kTextDominated
                      : PopupHas(f, FEMapHub::kWon)     ? kTextWon
                      : PopupHas(f, FEMapHub::kUnlocked) ? kTextUnlocked
                                            : kTextLocked;
    for (u32 text : kPopupStateTexts) o.Text(text, state);
    for (u32 object : kPopupInitObjects) o.Script(object, "INIT");
    MarkPopupForRedraw(o.Find(kPopupRedrawGroup));
    FEMapScreen* screen = FEMapScreen::sInstance;
    // A hub shown in advance stops here: its state text is set, but no event is described and no
    // track picture is requested.
    if (PopupHas(f, FEMapHub::kPreviewOnly)) {
        if (screen) screen->SetDetailsDisplay(false);
        return;
    }
    if (screen) screen->SetDetailsDisplay(true);
    // A hub without events has nothing to describe: the grid stays empty.
    if (mHub->mEventCount == 0) return;
    // The clamp covers an mEvent left over from another hub: with index 5 and 3 events it
    // describes index 2. The check above is what keeps the index from becoming -1.
    DescribeEvent(*mHub->mEvents[std::min<int>(mEvent, mHub->mEventCount - 1)]);
}

void FEMapHubPopupWindow::DescribeEvent(const FEMapEvent& event) {
    const FEMapHubPopupObjects o{mPackage};
    const EventDisplayData& d = event.mData;
    o.Image(kEventModeIcon, d.mModeIcon);
    LoadTexturePreview(d.mTrackIcon);
    int units = 0;
    gTheDALManager.GetInt(kDalSpeedoUnits, units);
    // The length is in metres and is cut, not rounded, to tenths of a kilometre: 3456 becomes 34
    // and then 3.4. Miles are computed from the cut value.
    const float km = float(int(d.mLength / 100.0f)) / 10.0f;
    const char* unit = PopupText(units == 1 ? kTextKm : kTextMiles);
    const double number = units == 1 ? double(km) : double(kMilesPerKm * km);
    // With more than one lap or heat the count is argument 0 and moves the unit and the distance
    // to 1 and 2; the single-run text has them at 0 and 1. The language strings must match this
    // order.
    if (d.mCount > 1) {
        const u32 format = PopupHas(d.mFlags, EventDisplayData::kFlagHeats) ? kTextHeats : kTextLaps;
        o.Print(kEventLength, PopupText(format), {LocArg::Int(d.mCount), LocArg::Text(unit), LocArg::Decimal(number)});
    } else {
        o.Print(kEventLength, PopupText(kTextOneRun), {LocArg::Text(unit), LocArg::Decimal(number)});
    }
    if (mMapInfo) FE::Object::SetScript(mMapInfo, FEHashUpper("SHOW"), true);
    if (mRacewayInfo) FE::Object::SetScript(mRacewayInfo, FEHashUpper("SHOW"), true);
}

// Moves through the grid in details mode only. Left and right step by one index, so they carry
// over from the end of one row to the start of the next, and they play a different sound at either
// end. Up and down jump a whole row, silently, and stay put when the target cell holds no event.
void FEMapHubPopupWindow::MoveHighlight(int direction) {
    if (mMode != kModeDetails || mHub == nullptr) return;
    const int count = mHub->mEventCount;
    const u8 old = mEvent;
    const int e = mEvent;
    switch (direction) {
    case kLeft:
        if (e > 0) {
            FESound::Play(kSoundLeft);
            mEvent = u8(e - 1);
        } else {
            FESound::Play(kSoundNoLeft);
        }
        break;
    case kRight:
        // For a hub without events count - 1 is -1, so the highlight cannot leave index 0.
        if (e < count - 1) {
            FESound::Play(kSoundRight);
            mEvent = u8(e + 1);
        } else {
            FESound::Play(kSoundNoRight);
        }
        break;
    case kUp:
        if (e - kGridWidth >= 0) mEvent = u8(e - kGridWidth);
        break;
    case kDown:
        if (e + kGridWidth < count) mEvent = u8(e + kGridWidth);
        break;
    default: return;
    }
    SetPopupHighlights(old, false);
    DisplayInfo();
}

void FEMapHubPopupWindow::SetPopupHighlights(u8 oldEvent, bool keepOldIcon) {
    if (mHub == nullptr) return;
    const FEMapHubPopupObjects o{mPackage};
    if (mEvent < mHub->mEventCount) o.Text(kEventName, mHub->mEvents[mEvent]->mData.mNameHash);
    // The old cell is reset before the new one is lit. When a move was refused both are the same
    // cell, and the reverse order would leave it without its highlight.
    o.Script(PopupNamed("RACE_BACKING%d", oldEvent + 1), "NORMAL");
    if (!keepOldIcon) o.Script(PopupNamed("MODE_ICON%d", oldEvent + 1), "NORMAL");
    if (mEvent < mHub->mEventCount) {
        o.Script(PopupNamed("RACE_BACKING%d", mEvent + 1), "HIGHLIGHT");
        o.Script(PopupNamed("MODE_ICON%d", mEvent + 1), "HIGHLIGHT");
    }
}

// Picks the panel for the current hub and returns its object, or null outside short mode or
// without a hub. The marks inside the panel are set on every call; restart decides only whether
// the SHOW and HIDE scripts of the panels themselves are run.
FEObject* FEMapHubPopupWindow::LoadPreviewWindow(bool restart) {
    const FEMapHubPopupObjects o{mPackage};
    const u32 panels[3] = {kPanelA, kPanelB, kPanelC};
    if (mMode != kModeShort || mHub == nullptr) {
        for (u32 p : panels) o.Script(p, "HIDE");
        return nullptr;
    }
    const u32 f = mHub->mState;
    u32 shown;
    if (PopupHas(f, FEMapHub::kCareer | FEMapHub::kCustom)) {
        shown = kPanelB;
        const bool preview = PopupHas(f, FEMapHub::kPreviewOnly);
        o.Visible(kPopupBExtra, !preview);
        o.Visible(kPopupExtraLine, !preview);
        o.Script(kPopupBHide, "HIDE");
    } else if (PopupHas(f, FEMapHub::kChallenge)) {
        shown = kPanelB;
        o.Script(kPopupChallengeMark, "SHOW");
        o.Script(kPopupBHide, "HIDE");
    } else if (PopupHas(f, FEMapHub::kPreviewOnly) && !PopupHas(f, FEMapHub::kOnceOnly) && (PopupHas(f, FEMapHub::kShowdown) || !PopupHas(f, FEMapHub::kGarage))) {
        shown = kPanelC;
        o.Script(kPopupChallengeMark, "HIDE");
        o.Script(kPopupC1, "SHOW");
        o.Script(kPopupC2, "SHOW");
    } else if (PopupHas(f, FEMapHub::kShowdown) || (PopupHas(f, FEMapHub::kPreviewOnly) && !PopupHas(f, FEMapHub::kGarage))) {
        shown = kPanelA;
        o.Script(kPopupChallengeMark, "HIDE");
        o.Script(kPopupA1, "SHOW");
        o.Script(kPopupA2, "SHOW");
    } else {
        shown = kPanelA;
        o.Script(kPopupChallengeMark, "HIDE");
        o.Script(kPopupA1, "HIDE");
        o.Script(kPopupA2, "HIDE");
    }
    if (restart)
        for (u32 p : panels) o.Script(p, p == shown ? "SHOW" : "HIDE");
    return o.Find(shown);
}

void FEMapHubPopupWindow::SetPosition(const bVector2& zoom, const bVector2& pan) {
    if (mHub == nullptr) return;
    bVector2 c(0.0f, 0.0f);
    FEMapHubs::GetAdjustedCenter(*mHub, c);
    // Converts the hub's map position to the 640 by 480 screen: a y of 100 with zoom 2 and pan 0.1
    // gives 200 + 48 = 248.
    c = bVector2(c.x * zoom.x + 640.0f * pan.x, c.y * zoom.y + 480.0f * pan.y);
    if (mInfoPanel) FE::Object::SetCenter(mInfoPanel, mWidescreen ? 270.0f : 142.0f, -18.0f);
    if (mPointer) {
        float x = 0.0f, y = 0.0f;
        FE::Object::GetCenter(mPointer, x, y);
        // The pointer follows the hub vertically and keeps its own x, while the info panel stays
        // at a fixed place.
        FE::Object::SetCenter(mPointer, x, c.y);
    }
    if (mPositionGroup) {
        // The inverse scale cancels the map's zoom, 0.5 at a zoom of 2. An axis with zoom 0 is
        // skipped to avoid dividing by zero and keeps its last scale.
        if (zoom.x != 0.0f) FE::Object::SetScaleX(mPositionGroup, 1.0f / zoom.x);
        if (zoom.y != 0.0f) FE::Object::SetScaleY(mPositionGroup, 1.0f / zoom.y);
    }
}

// Requests the track picture, with at most one load in flight. A texture already loaded is shown
// at once; during a load the request is only noted; otherwise the old picture is taken down and
// the new load begins.
void FEMapHubPopupWindow::LoadTexturePreview(u32 texture) {
    FEImage* image = FE::Image::FindImage(mPackage, kTrackPicture);
    if (texture == mLoadedTexture && texture != kNoTexture) {
        if (image) {
            FE::Image::SetTextureHash(image, texture);
            FE::Object::SetVisibility(image, true);
        }
        return;
    }
    if (mPendingTexture != kNoTexture) {
        mQueuedTexture = texture; // the latest request wins
        return;
    }
    // The image lets go of the texture before it is unloaded, so it is not drawn with a texture
    // that is gone.
    if (image) {
        FE::Image::SetTextureHash(image, 0);
        FE::Object::SetVisibility(image, false);
    }
    if (mLoadedTexture != kNoTexture && gFEMapStreamerCalls.mUnloadTexture) gFEMapStreamerCalls.mUnloadTexture(mLoadedTexture);
    mLoadedTexture = kNoTexture;
    // Set before the load call, because ShowTexturePreview moves it to mLoadedTexture, and it may
    // run before that call returns. Without a loader it is called directly.
    mPendingTexture = texture;
    if (gFEMapStreamerCalls.mLoadTexture)
        gFEMapStreamerCalls.mLoadTexture(texture, &TextureLoadedCallback, PopupTextureParam(texture), 0);
    else
        ShowTexturePreview(texture);
}

// Static, as the load can outlast the popup. If no popup exists by then, nobody else holds the
// texture and it is unloaded here.
void FEMapHubPopupWindow::TextureLoadedCallback(void* param) {
    const u32 texture = u32(reinterpret_cast<uintptr_t>(param));
    if (sInstance) sInstance->ShowTexturePreview(texture);
    else if (gFEMapStreamerCalls.mUnloadTexture) gFEMapStreamerCalls.mUnloadTexture(texture);
}

void FEMapHubPopupWindow::ShowTexturePreview(u32 texture) {
    // The finished texture is recorded as loaded even when a newer request is waiting, so that
    // LoadTexturePreview can unload it, or simply show it if the queued request is for the same
    // one.
    mLoadedTexture = mPendingTexture;
    mPendingTexture = kNoTexture;
    if (mQueuedTexture != kNoTexture) {
        const u32 queued = mQueuedTexture;
        // Cleared before the new request, which may complete at once and come back into this
        // method; a queue still filled would start the same request again.
        mQueuedTexture = kNoTexture;
        LoadTexturePreview(queued);
        return;
    }
    if (FEImage* image = FE::Image::FindImage(mPackage, kTrackPicture)) {
        FE::Image::SetTextureHash(image, texture);
        FE::Object::SetVisibility(image, true);
    }
}
