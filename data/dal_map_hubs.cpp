// The career map's commands: its tiers and hubs with their state bits,
// display data and events, the custom race-day slots, the hubs the last race
// unlocked and the preview texts.
#include "data/dal_hub_commands.h"
#include "data/dal_race_day_commands.h"

#include "data/dal_game_source.h"
#include "data/dal_hub.h"
#include "data/dal_manager.h"
#include "foundation/base/bstring.h"
#include "foundation/base/name_hash.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace DALHubCommands {

namespace {

// Builds the career map as tiers holding hubs holding events, and reports what the last race
// changed on it. GetMapHubs creates the tiers in a fixed order and passes each hub to AddHub,
// which turns career progress into state bits and fills the display data; custom hubs are finished
// by InitNewCustomMapHub from their saved record. GetNewlyUnlockedHubs later walks the same tiers.
// The text commands at the end look up one hub by key. Game facts come from the game source and
// event data from the manager.
DALGameSource* MapSource() { return DALGame::GetSource(); }

constexpr int kMapStyleChallenge = 6;
constexpr uint32_t kOrgNames[7] = {0xEDC3A379, 0x2131C80B, 0xD6850041, 0x98C189A0, 0xB9472949, 0x2C19931C, 0xD96DD0A4};
constexpr uint32_t kEmptySlotTitle = 0x8FF8A8A7, kPlayerRecordText = 0x44885A91;
// The 3000 ids go to the event interface in slot 3, and 4008 goes to the language hashes in slot
// 4.
constexpr int kEventModeIcon = 3058, kEventTrackIcon = 3051, kEventName = 3047, kEventLength = 3001,
              kEventTypeId = 3013, kEventLaps = 3006, kEventHeats = 3007, kTrackLocation = 4008;

struct CareerTier {
    uint32_t mKey, mFeatured;
    bool mFeaturedFlag, mRecordFlag;
};
// A row's index plus one becomes its tier number, so the order matters. No row sets both flags.
constexpr CareerTier kCareerTiers[10] = {
    {0x446F3129, 0x055DB9CA, false, false}, {0xC48E4F03, 0xEAF49F10, true, false},
    {0xDE21C019, 0x1F9525AD, false, false}, {0xE74EA27B, 0xD9CEC79D, true, false},
    {0xF4BBD847, 0x25ACC392, false, false}, {0x710DC39F, 0x5DD504CF, true, false},
    {0x053833F3, 0x2C7020C7, false, true},  {0x269AD4A7, 0xE316A4B0, false, true},
    {0x7CE41326, 0x123151CB, false, true},  {0xB770D315, 0x30FC4B03, false, true},
};
// Kept out of the table because its featured hub depends on whether the intro hub has been beaten.
constexpr uint32_t kKingTierKey = 0xF76227D9;
// Each pair is a tier key and its featured hub. They become tiers 2 to 5, after the custom tier.
constexpr uint32_t kRaceDayTiers[4][2] = {
    {0x4A65E953, 0x8FEB3CC6}, {0x795EF560, 0x136F07A2}, {0xA12D4B29, 0xB3F02D70}, {0xF4D7C0E9, 0x92407122}};

// The tiers whose track record counts the map shows, with the counter's number.
int TrackRecordCounter(uint32_t tierKey) {
    // These are the four keys whose rows set the record flag. The counter numbers do not follow
    // the tier order, so they cannot be computed from the tier number.
    switch (tierKey) {
    case 0x053833F3: return 2;
    case 0x269AD4A7: return 4;
    case 0x7CE41326: return 3;
    case 0xB770D315: return 1;
    default: return 0;
    }
}

// Hashes a label made from a number: the format HUB_DIFFICULTY_%d with 3 hashes
// "HUB_DIFFICULTY_3". The format must take exactly one int, and text beyond 39 characters is cut
// before hashing.
uint32_t MapTextHash(const char* format, int value) {
    char text[40];
    std::snprintf(text, sizeof text, format, value);
    return bStringHash(text);
}

int MapEventInt(int id, uint32_t eventHash, int fallback) {
    int v = fallback;
    // The fallback is returned explicitly, since an interface may write to v and still answer 0.
    return gTheDALManager.GetInt(id, v, int(eventHash)) ? v : fallback;
}

// The display data of a race's event: icons, name, length, and laps or heats.
EventDisplayData EventData(uint32_t eventHash) {
    EventDisplayData d;
    d.mEventHash = eventHash;
    d.mModeIcon = uint32_t(MapEventInt(kEventModeIcon, eventHash, 0));
    d.mTrackIcon = uint32_t(MapEventInt(kEventTrackIcon, eventHash, 0));
    // Without an answer the name becomes 0xFFFFFFFF, not 0.
    d.mNameHash = uint32_t(MapEventInt(kEventName, eventHash, -1));
    float length = 0.0f;
    gTheDALManager.GetFloat(kEventLength, length, int(eventHash));
    d.mLength = length;
    // The fallback of 1 sends an event with no heat count to the laps branch. An event with 3
    // heats and 2 laps shows 3 with the heats flag; with 1 heat it shows 2 and no flag.
    const int heats = MapEventInt(kEventHeats, eventHash, 1);
    if (heats >= 2) {
        d.mCount = heats;
        d.mFlags |= EventDisplayData::kFlagHeats;
    } else {
        d.mCount = MapEventInt(kEventLaps, eventHash, 0);
    }
    const int type = MapEventInt(kEventTypeId, eventHash, 0);
    if (type >= 29 && type <= 31) d.mFlags |= EventDisplayData::kFlagSpecialType;
    return d;
}

// Domination counts by itself, without a win. A hub that cannot be found counts as not beaten,
// which keeps the intro hub on the map.
bool KingIntroBeaten(DALGameSource& g) {
    DALHub_t intro = g.GetHub(kKingIntroHub);
    return intro != nullptr && (g.CareerIsHubWon(intro) || g.CareerIsHubDominated(intro));
}

// The length is fixed at 64, so each buffer passed in must have at least that room. Null text is
// copied as an empty string.
void CopyMapText(char* out, const char* text) { bSafeStrCpy(out, text ? text : "", 64); }
const char* MapLocalized(DALGameSource& g, uint32_t hash) {
    const char* text = g.LocalizedString(hash);
    return text ? text : "";
}

void OrgName(DALGameSource& g, DALHub_t hub, char* out) {
    const int org = g.HubOrgBody(hub);
    // Numbers outside 0 to 6 fall back to kNoText instead of reading past the table.
    CopyMapText(out, MapLocalized(g, org >= 0 && org <= 6 ? kOrgNames[org] : kNoText));
}

void MapLocationName(DALGameSource& g, DALHub_t hub, char* out) {
    uint32_t track = g.HubAttribInt(hub, kAttribTrack);
    // A custom hub's track comes from its saved record, and an unused slot asks for track 0.
    if (g.HubIsCustom(hub)) track = g.HubRecordInUse(hub) ? g.HubRecordTrack(hub) : 0;
    // Must start at 0: id 4008 answers 1 without writing when the track's location is not in its
    // table, and the zero test below is what turns that case into kNoText.
    int hash = 0;
    if (!gTheDALManager.GetInt(kTrackLocation, hash, int(track)) || hash == 0) hash = int(kNoText);
    CopyMapText(out, MapLocalized(g, uint32_t(hash)));
}

} // namespace

void GetMapHubs::Execute() {
    DALGameSource* g = MapSource();
    if (g == nullptr || mTiers == nullptr) return;
    DALHub_t current = g->GetCurrentHub();
    // Set before any tier is added, because AddHub compares each hub's key with it to find the hub
    // to select.
    mHubToSelectKey = current ? g->HubKey(current) : 0;
    if (mCareerMap) {
        for (int i = 0; i < 10; ++i) {
            const CareerTier& t = kCareerTiers[i];
            AddFETierFromGTier(t.mKey, uint8_t(i + 1), t.mFeatured, t.mFeaturedFlag, t.mRecordFlag);
        }
        const bool beaten = KingIntroBeaten(*g);
        AddFETierFromGTier(kKingTierKey, 11, beaten ? kKingReplacementHub : kKingIntroHub, false, false);
        if (beaten && mHubToSelectKey == kKingIntroHub) mHubToSelectKey = kKingReplacementHub;
        return;
    }
    DALHub_t custom0 = g->GetCustomHub(0);
    // The custom tier features the hub of slot 0, or key 0 when that slot has none.
    AddFETierFromCustomHubs(1, custom0 ? g->HubKey(custom0) : 0);
    for (int i = 0; i < 4; ++i) AddFETierFromGTier(kRaceDayTiers[i][0], uint8_t(i + 2), kRaceDayTiers[i][1], false, false);
}

void GetMapHubs::AddFETierFromGTier(uint32_t tierKey, uint8_t number, uint32_t featured, bool featuredFlag,
                                    bool recordFlag) {
    DALGameSource& g = *MapSource();
    DALGameSource::TierInfo info;
    // A tier the source does not know is left out, and the numbers of the other tiers do not
    // shift.
    if (!g.GetTierInfo(tierKey, info)) return;
    FEMapTier* tier = FEMapTier::Create(tierKey, featured, number, featuredFlag, recordFlag);
    if (tier == nullptr) return;
    tier->mWon = info.mWon, tier->mDominated = info.mDominated, tier->mRecords = info.mRecords;
    tier->mPrevWon = info.mPrevWon, tier->mPrevDominated = info.mPrevDominated, tier->mPrevRecords = info.mPrevRecords;
    tier->mWonThreshold = info.mWonThreshold, tier->mDominatedThreshold = info.mDominatedThreshold;
    tier->mRecordThreshold = info.mRecordThreshold;
    if (recordFlag) tier->mTrackRecordCount = g.TrackRecordCount(TrackRecordCounter(tierKey));
    // Comes after the previous counts have been copied into the tier, and must stay there. Without
    // a package the call is skipped.
    if (mPackage != nullptr) g.TierResetPrevHubData(tierKey);
    mTiers->push_back(tier);

    constexpr int kMaxTierHubs = 64;
    DALHub_t hubs[kMaxTierHubs];
    // At most 64 hubs of a tier are taken.
    const int count = g.TierHubs(tierKey, hubs, kMaxTierHubs);
    const bool beaten = KingIntroBeaten(g);
    for (int i = 0; i < count; ++i) {
        DALHub_t hub = hubs[i];
        // Hubs marked as not required appear only in the special edition.
        if (g.HubAttribBool(hub, kAttribNotRequired) && !g.IsSpecialEdition()) continue;
        const uint32_t key = g.HubKey(hub);
        // The intro hub and its replacement take turns: once the intro is beaten it is skipped and
        // the replacement stays, and before that the reverse. With mShowAll both are listed.
        if (!mShowAll && ((key == kKingIntroHub && beaten) || (key == kKingReplacementHub && !beaten))) continue;
        AddHub(hub, *tier);
    }
    if (mCareerMap && number == 1) {
        // The garage has key 0 and does not pass through AddHub, so it cannot match a selection
        // key of 0, which stands for no current hub.
        FEMapHubData garage("Garage", 99, 0, kGarageLabel);
        if (FEMapHub* hub = FEMapHub::Create(mPackage, FEMapHub::kGarage | FEMapHub::kPreviewOnly | FEMapHub::kUnlocked, garage))
            tier->mHubs.push_back(hub);
    }
}

void GetMapHubs::AddFETierFromCustomHubs(uint8_t number, uint32_t featured) {
    DALGameSource& g = *MapSource();
    FEMapTier* tier = FEMapTier::Create(kCustomTier, featured, number, false, false);
    if (tier == nullptr) return;
    mTiers->push_back(tier);
    for (int i = 0; i < 5; ++i) {
        DALHub_t hub = g.GetCustomHub(i);
        if (hub == nullptr) continue;
        // Slots 0 to 4 get locations 16 to 20. A missing slot leaves its place free instead of
        // moving the others up. AddHub reads the location back, so it has to be set first.
        g.SetHubTierLocation(hub, 16 + i);
        AddHub(hub, *tier);
    }
}

void GetMapHubs::AddHub(void* hub, FEMapTier& tier) {
    DALGameSource& g = *MapSource();
    uint32_t state = 0;
    const bool won = g.CareerIsHubWon(hub), dominated = g.CareerIsHubDominated(hub), unlocked = g.CareerIsHubUnlocked(hub);
    if (unlocked) state |= FEMapHub::kUnlocked;
    if (won) state |= FEMapHub::kWon;
    if (dominated) state |= FEMapHub::kDominated;
    // A king hub stays playable until it is won or dominated, and after that it can only be
    // previewed.
    if (g.HubAttribBool(hub, DALHub::kAttribKingHub)) {
        state |= FEMapHub::kOnceOnly;
        if (won || dominated) state |= FEMapHub::kPreviewOnly;
    }
    const bool custom = g.HubIsCustom(hub);
    const int style = g.HubAttribInt(hub, DALHub::kAttribHubStyle);
    const uint32_t key = g.HubKey(hub);
    if (custom) {
        // Custom hubs count as unlocked whatever the career says; one without a record can only be
        // previewed.
        state |= FEMapHub::kCustom | FEMapHub::kUnlocked;
        if (!g.HubRecordInUse(hub)) state |= FEMapHub::kPreviewOnly;
        else if (g.HubRecordIsChallenge(hub)) state |= FEMapHub::kChallenge;
    } else if (style != kMapStyleChallenge) {
        state |= FEMapHub::kCareer;
    } else {
        const bool untouched = !unlocked && !won && !dominated;
        const bool featured = tier.mFeaturedHubKey == key;
        // At most one showdown hub gets this preview per command, because both flags are members
        // that last across tiers. It must be the featured hub of a featured tier, not yet
        // unlocked, won or dominated, and reached before any hub of a locked tier. The result
        // therefore depends on the order in which tiers are added.
        if (!mShowdownPreviewGiven && !mMetLockedOrPreview && g.HubIsShowdown(hub) && featured && untouched &&
            tier.mFeatured && !tier.mRecord) {
            state |= FEMapHub::kPreviewOnly;
            mShowdownPreviewGiven = mMetLockedOrPreview = true;
        } else if (featured && untouched && tier.mRecord) {
            // Record tiers have no such limit: the featured hub of each can be previewed until it
            // is unlocked.
            state |= FEMapHub::kPreviewOnly;
        }
    }
    const uint32_t tierKey = g.HubTierKey(hub);
    // Follows the preview test on purpose: a showdown hub in the first locked tier can still get
    // its preview, while the hubs after it cannot.
    if (!custom && tierKey != 0 && !g.CareerIsTierUnlocked(tierKey)) mMetLockedOrPreview = true;

    FEMapHubData data(g.HubID(hub), uint32_t(g.HubTierLocation(hub)), key, g.HubNameHash(hub));
    data.mDominateReward = float(g.HubAttribInt(hub, DALHub::kAttribCashDominated));
    if (!custom && style != kMapStyleChallenge) {
        state |= FEMapHub::kDetailsAll;
        // The attribute counts from 0 and the labels from 1, so difficulty 0 uses
        // "HUB_DIFFICULTY_1".
        data.mInfo = MapTextHash("HUB_DIFFICULTY_%d", g.HubAttribInt(hub, DALHub::kAttribDifficulty) + 1);
    } else if (g.HubIsChallenge(hub)) {
        state |= FEMapHub::kDetails1 | FEMapHub::kChallenge;
        uint32_t handle = 0, name = 0, shortName = 0;
        const char* preset = g.HubAttribText(hub, kAttribPreset);
        // Both the preset text and the callback may be null; mInfo then keeps the value it was
        // constructed with.
        if (preset && gDALVehicleCalls.mPresetCarInfo &&
            gDALVehicleCalls.mPresetCarInfo(stringhash32(preset), 4, handle, name, shortName))
            data.mInfo = shortName;
        const int mode = g.HubAttribInt(hub, kAttribRaceMode);
        // Modes 1 to 4 map to entries 0 to 3; any other mode has no second car.
        const char* second = mode >= 1 && mode <= 4 ? g.HubAttribText(hub, kAttribModePreset[mode - 1]) : nullptr;
        if (second && gDALVehicleCalls.mPresetCarInfo &&
            gDALVehicleCalls.mPresetCarInfo(stringhash32(second), 4, handle, name, shortName))
            data.mSecondCarName = shortName;
    } else {
        state |= FEMapHub::kDetails1;
        // mInfo is an integer field, so the cash amount is stored as the bits of a float: 5000
        // becomes 0x459C4000. A reader has to cast the bits back, not convert the number.
        data.mInfo = std::bit_cast<uint32_t>(float(g.HubAttribInt(hub, DALHub::kAttribCashWon)));
    }
    if (g.HubIsShowdown(hub)) state |= FEMapHub::kShowdown;

    // All state bits are settled before this point, since the hub is created from them.
    FEMapHub* mapHub = FEMapHub::Create(mPackage, state, data);
    if (mapHub == nullptr) return;
    tier.mHubs.push_back(mapHub);
    if (key == mHubToSelectKey && mapHub->IsHubSelectable()) mHubToSelect = mapHub;

    if (custom) {
        // Fills the hub from its record at once. Returning afterwards keeps the attribute events
        // below from being added as well.
        InitNewCustomMapHub(mapHub, true).Execute();
        return;
    }
    for (int i = 0; i < g.HubNumAllEvents(hub); ++i) {
        uint32_t eventHash = 0;
        const uint32_t eventKey = g.HubEventKeyAll(hub, i);
        // An event whose race has no hash is still added, with default display data, so the hub
        // keeps its full list of events.
        mapHub->AddEvent(eventKey, g.HubEventRaceHash(hub, i, eventHash) ? EventData(eventHash) : EventDisplayData());
    }
}

void InitNewCustomMapHub::Execute() {
    DALGameSource* g = MapSource();
    DALHub_t hub = g && mHub ? g->GetHub(mHub->mData.mKey) : nullptr;
    // An unused slot is left as AddHub made it, with preview only.
    if (hub == nullptr || !g->HubIsCustom(hub) || !g->HubRecordInUse(hub)) return;
    const int mode = g->HubRecordPlayMode(hub);
    // AddHub has already set a details bit, so the old ones are cleared before the play mode
    // chooses one: mode 1 gives kDetails2, mode 2 gives kDetails3, and other modes give kDetails1.
    mHub->mState &= ~uint32_t(FEMapHub::kDetailsAll | FEMapHub::kPreviewOnly);
    mHub->mState |= mode == 1 ? FEMapHub::kDetails2 : mode == 2 ? FEMapHub::kDetails3 : FEMapHub::kDetails1;
    mHub->SetUnlockState();
    // The record's difficulty is used as it stands, without the 1 added to the attribute in
    // AddHub. This replaces the cash value stored there.
    mHub->mData.mInfo = MapTextHash("HUB_DIFFICULTY_%d", g->HubRecordDifficulty(hub));
    // The loop stops at the hub's own capacity even if the record holds more events.
    for (int i = 0; i < g->HubRecordNumEvents(hub) && i < FEMapHub::kMaxEvents; ++i) {
        uint32_t raceKey = 0;
        int laps = 0, heats = 0;
        if (!g->HubRecordEvent(hub, i, raceKey, laps, heats)) continue;
        uint32_t eventHash = 0;
        EventDisplayData d = g->RaceEventHashFromKey(raceKey, eventHash) ? EventData(eventHash) : EventDisplayData();
        // EventData may have set the flag from the event's default heats, but here the record
        // decides. An event with 3 heats by default, saved with 1 heat and 2 laps, must show 2
        // without the flag.
        d.mFlags &= uint8_t(~EventDisplayData::kFlagHeats);
        if (heats >= 2) {
            d.mCount = heats;
            d.mFlags |= EventDisplayData::kFlagHeats;
        } else {
            d.mCount = laps;
        }
        mHub->AddEvent(raceKey, d);
    }
    (void)mFlag;
}

void DeleteCustomMapHub::Execute() {
    if (mHub == nullptr) return;
    mHub->ClearAllEvents();
    // Undoes what InitNewCustomMapHub set, so the slot is back to preview only.
    mHub->mState = (mHub->mState & ~uint32_t(FEMapHub::kDetailsAll)) | FEMapHub::kPreviewOnly;
    mHub->SetUnlockState();
    DALGameSource* g = MapSource();
    // The map hub is updated first and does not depend on the source; the saved race day is
    // deleted only when there is one.
    if (g != nullptr) DALRaceDayCommands::DeleteRaceDay(g->CustomHubIndexFromKey(mHub->mData.mKey)).Execute();
}

void GetNewlyUnlockedHubs::Execute() {
    // All results are reset before the source is checked, so a repeated or failed run does not
    // show old ones.
    mUnlocked.clear(), mUnlockedRecord.clear();
    mFeaturedHub = mCountsRoseHub = nullptr;
    mTierDominated = mCountsRoseTier = nullptr;
    DALGameSource* g = MapSource();
    if (g == nullptr) return;
    DALHub_t current = g->GetCurrentHub();
    uint32_t currentKey = current ? g->HubKey(current) : 0;
    if (currentKey == kKingIntroHub && KingIntroBeaten(*g)) {
        // With the key at 0 the search for risen counts is skipped, as the beaten intro hub gives
        // way to its replacement on the map.
        currentKey = 0;
        // Changes the current hub through the manager; mKeep leaves it as it is.
        if (!mKeep) gTheDALManager.SetInt(DALHub::kCurrentHubKey, int(kKingReplacementHub));
    }
    if (mTiers != nullptr) {
        constexpr int kMaxNew = 64;
        uint32_t unlocked[kMaxNew];
        const int count = g->CareerNewlyUnlockedHubs(unlocked, kMaxNew);
        const uint32_t dominatedTier = g->CareerNewlyDominatedTier();
        for (FEMapTier* tier : *mTiers) {
            // Featured tiers are passed over even when they are the newly dominated one.
            if (dominatedTier != 0 && dominatedTier == tier->mTierKey && !tier->mFeatured) mTierDominated = tier;
            for (FEMapHub* hub : tier->mHubs) {
                if (std::find(unlocked, unlocked + count, hub->mData.mKey) == unlocked + count) continue;
                // Hubs without an object are ignored, unless mKeep asks for the lists without
                // them.
                if (!hub->HasObject() && !mKeep) continue;
                // The record test comes first, so a hub of a record tier goes to its own list. A
                // featured tier keeps a single hub, the last one found.
                if (tier->mRecord) mUnlockedRecord.push_back(hub);
                else if (tier->mFeatured) mFeaturedHub = hub;
                else mUnlocked.push_back(hub);
            }
        }
        if (currentKey != 0)
            for (FEMapTier* tier : *mTiers) {
                // Either count is enough: 3 wins before and 4 now is a rise, even if the dominated
                // count stayed the same.
                const bool rose = tier->mPrevWon < tier->mWon || tier->mPrevDominated < tier->mDominated;
                if (!rose) continue;
                for (FEMapHub* hub : tier->mHubs)
                    if (hub->mData.mKey == currentKey && (hub->HasObject() || mKeep)) {
                        mCountsRoseHub = hub;
                        // The hub is reported for any tier that rose, but the tier itself only
                        // when it is neither featured nor a record tier.
                        if (!tier->mFeatured && !tier->mRecord) mCountsRoseTier = tier;
                    }
            }
    }
    // Cleared only after the lists have been read, so a later run does not report the same hubs
    // again. With mKeep the news stays for the next caller. This happens even when no tiers were
    // given.
    if (!mKeep) {
        g->CareerClearNewlyUnlockedHubs();
        g->CareerClearNewTierDominated();
    }
}

void GetHubOrgName::Execute() {
    DALGameSource* g = MapSource();
    DALHub_t hub = g ? g->GetHub(mKey) : nullptr;
    // An unknown key leaves mText as it was.
    if (hub != nullptr) OrgName(*g, hub, mText);
}

void GetHubLocationName::Execute() {
    DALGameSource* g = MapSource();
    DALHub_t hub = g ? g->GetHub(mKey) : nullptr;
    if (hub != nullptr) MapLocationName(*g, hub, mText);
}

void GetHubPreviewDisplay::Execute() {
    DALGameSource* g = MapSource();
    DALHub_t hub = g ? g->GetHub(mKey) : nullptr;
    if (hub == nullptr) return;
    if (!g->HubIsCustom(hub)) {
        CopyMapText(mTitle, MapLocalized(*g, g->HubNameHash(hub)));
        OrgName(*g, hub, mSubtitle);
    } else if (g->HubRecordInUse(hub)) {
        // A saved custom hub shows its location as the title and the name it was saved under as
        // the subtitle.
        MapLocationName(*g, hub, mTitle);
        CopyMapText(mSubtitle, g->HubRecordSaveName(hub));
    } else {
        // Only the title is written for an empty slot; the subtitle keeps its earlier text.
        CopyMapText(mTitle, MapLocalized(*g, kEmptySlotTitle));
    }
}

void GetHubRecordHolder::Execute() {
    DALGameSource* g = MapSource();
    DALHub_t hub = g ? g->GetHub(mKey) : nullptr;
    if (hub == nullptr) return;
    int record = 0;
    const int threshold = g->HubRecordThreshold(hub);
    // The player must exceed the threshold. With a threshold of 1000, a record of 1000 still shows
    // the hub's own holder and 1000, while 1001 shows the player's text and 1001.
    if (g->CareerHubSaveWord(hub, record) && record > threshold) {
        CopyMapText(mText, MapLocalized(*g, kPlayerRecordText));
        mValue = record;
    } else {
        CopyMapText(mText, MapLocalized(*g, uint32_t(g->HubRecordHolder(hub))));
        mValue = threshold;
    }
}

} // namespace DALHubCommands
