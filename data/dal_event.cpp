// The event ids and the score-records command over the registered race source.
#include "data/dal_event.h"

#include "data/dal_lang_hash.h"
#include "data/dal_manager.h"
#include "data/dal_race_source.h"
#include "data/dal_vehicle.h"
#include "foundation/base/bstring.h"
#include "foundation/base/name_hash.h"
#include "foundation/math/bmath.h"

#include <cstdio>

// Answers numbered queries about race events by finding a race in the registered race source and
// converting its fields. The getters and SetInt first pass IsInterfaceValid, then switch on the
// id; 1 means served and 0 not served. Some ids are built from other ids read back through
// gTheDALManager, so hub and racer facts come from whatever serves those numbers. The
// score-records command at the end talks to the source itself and asks the manager just for the
// player's best. The state kept here is the split-screen flag and the seed of the preview
// pictures.
bool DALEvent::m_IsSplitScreen = false;

namespace {

constexpr int kRacerFinished = 1062;
constexpr int kHubEventHash = 14007, kHubIsCustom = 14021, kHubIsFreeStyle = 14023, kHubIsSplitScreen = 14024,
              kHubNumPlayers = 14026;
constexpr int kRaceDayRanked = 17014;
constexpr int kEventIsCareer = 3015, kEventIsDDay = 3027, kEventIsMultiplayer = 3037, kEventInFreeRoam = 3044,
              kEventNameHash = 3047, kEventIsPractice = 3050, kEventHash = 3023;
constexpr unsigned kNewlyCompleted = 32;
constexpr int kDALTypeDragHeats = 3, kDALTypeDragQuarter = 4; // the types with icons of their own

// Null both when no source is registered and when the source has no race database. The interface
// methods dereference the result only after IsInterfaceValid has made this same check, so a new
// method must make it first too.
DALRaceSource* DatabaseSource() {
    DALRaceSource* s = DALRace::GetSource();
    return s != nullptr && s->HasRaceDatabase() ? s : nullptr;
}

// The event argument: -1 the current race, else a race hash.
bool FindRace(DALRaceSource& s, int a1, DALEventRace& race) {
    // The hash travels as a signed int and is cast back to its 32 bits. -1 is taken before any
    // lookup, so a race whose hash is 0xFFFFFFFF could not be asked for by hash.
    return a1 == -1 ? s.CurrentRace(race) : s.RaceFromHash(uint32_t(a1), race);
}

int DALType(const DALEventRace& r) { return DALEvent::ConvertRaceTypeToDALEventType(r.mType); }
DALEventMode DALMode(const DALEventRace& r) { return DALEvent::ConvertRaceModeToDALEventMode(r.mMode); }

// Text hashes are made by spelling out the text's name and hashing that, so a format must match
// the name in the text data letter for letter. With "RACE_NAME_%03d" and 7 the hashed name is
// "RACE_NAME_007". The longest format used here stays well under 48 characters.
uint32_t FormattedHash(const char* format, unsigned value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return bStringHash(text);
}

void CopyEventText(char* buffer, int length, const char* text) {
    if (buffer != nullptr && length > 0) bSafeStrCpy(buffer, text ? text : "", length);
}

// The preview pictures 3052 picks from.
constexpr const char* kTrackPreviews[10] = {
    "PREVIEW_853950415",  "PREVIEW_3383941398", "PREVIEW_3437449292", "PREVIEW_3488923179", "PREVIEW_3045352211",
    "PREVIEW_3902544830", "PREVIEW_221826545",  "PREVIEW_4039593830", "PREVIEW_156508365",  "PREVIEW_494267789"};

// Laps (or heats) of event index a1 of the current hub.
int TrackInfoLaps(DALRaceSource& s, int& out, int a1) {
    // Without a hub an event index has no meaning, so out is left alone and the id is not served.
    if (!s.HasCurrentHub()) return 0;
    if (s.CurrentHubIsCustom()) {
        // A custom hub keeps the laps per event itself, so they are read from the hub and not from
        // the race's own data. The index is checked here, before the source sees it.
        if (a1 < 0 || a1 >= s.CustomHubEventCount()) return 0;
        out = s.CustomHubEventLaps(a1);
        return 1;
    }
    int hash = 0;
    DALEventRace race;
    // For other hubs the index becomes a race in two steps: id 14007 gives the event hash at that
    // index, then the source finds the race of that hash. A failure in either step leaves out
    // unwritten.
    if (!gTheDALManager.GetInt(kHubEventHash, hash, a1, -1, -1) || !s.RaceFromHash(uint32_t(hash), race)) return 0;
    switch (DALMode(race)) {
    case DALEventMode::Grip: case DALEventMode::Speed: out = race.mNumLaps; return 1;
    case DALEventMode::Drift: case DALEventMode::Drag: out = race.mNumHeats; return 1;
    default: out = 0; return 0;
    }
}

} // namespace

// Each range moves by its own offset, and the last two change places: 26 becomes 38 while 29
// becomes 35. Codes 15, 22 and those above 31 have no type and give 0, which no range can produce.
// A change here needs the matching change in ConvertDALEventTypeToGRaceType.
int DALEvent::ConvertRaceTypeToDALEventType(int c) {
    if (c >= 0 && c <= 14) return c + 11;
    if (c >= 16 && c <= 21) return c + 10;
    if (c >= 23 && c <= 25) return c + 9;
    if (c >= 26 && c <= 28) return c + 12;
    if (c >= 29 && c <= 31) return c + 6;
    return 0;
}

// Failure is -1 and not 0, because 0 is a real race type code, the one type 11 maps back to.
int DALEvent::ConvertDALEventTypeToGRaceType(int t) {
    if (t >= 11 && t <= 25) return t - 11;
    if (t >= 26 && t <= 31) return t - 10;
    if (t >= 32 && t <= 34) return t - 9;
    if (t >= 35 && t <= 37) return t - 6;
    if (t >= 38 && t <= 40) return t - 12;
    return -1;
}

int DALEvent::ConvertRaceVariantToDALEventVariant(int v) { return (v >= 1 && v <= 10) || v == -1 ? v : 0; }

uint32_t DALEvent::RaceTypeNameHash(int c) {
    struct Range {
        int mFirst, mLast;
        uint32_t mHash;
    };
    // The ranges include both ends and do not overlap, so their order does not matter. Codes 15,
    // 22 and 32 fall in the gaps and get 0. Codes 33 to 36 have a name here although
    // ConvertRaceTypeToDALEventType gives them no type.
    static constexpr Range kNames[] = {{0, 2, 0xA1514F57u},   {3, 5, 0xC712D367u},   {6, 7, 0x55A65B16u},
                                       {8, 8, 0xFD2785A2u},   {9, 11, 0xCC900978u},  {12, 14, 0x08523836u},
                                       {16, 18, 0xE184F521u}, {19, 21, 0xC4285663u}, {23, 31, 0x704AC2B8u},
                                       {33, 35, 0x6A6F5EC2u}, {36, 36, 0x96C7CF1Du}};
    for (const Range& r : kNames)
        if (c >= r.mFirst && c <= r.mLast) return r.mHash;
    return 0;
}

// The answer depends on neither the id nor the arguments, so an unknown id passes here and is
// turned away by the default case of each switch.
int DALEvent::IsInterfaceValid(int, int, int, int) { return DatabaseSource() != nullptr ? 1 : 0; }

int DALEvent::GetFloat(int id, float& out, int a1, int, int) {
    if (!IsInterfaceValid(id, a1, -1, -1)) return 0;
    DALRaceSource& s = *DatabaseSource();
    DALEventRace race;
    switch (id) {
    case 3000:
        if (!FindRace(s, a1, race)) return 0;
        // The database holds metres. A speedo unit of 1 keeps them; any other value converts to
        // feet, so 1000 metres reads as about 3280.8.
        out = DALReadInt(DALVehicle::kSpeedoUnits) == 1 ? race.mLengthMeters
                                                        : race.mLengthMeters * DALLangHash::kMetresToFeet;
        return 1;
    case 3001:
        if (!FindRace(s, a1, race)) return 0;
        out = race.mLengthMeters;
        return 1;
    case 3002:
        // Cleared before the lookup, so a caller who ignores the result still reads no cash for an
        // unknown race. The other float ids leave out untouched on failure.
        out = 0.0f;
        if (!FindRace(s, a1, race)) return 0;
        out = race.mCash;
        return 1;
    case 3004:
        if (!FindRace(s, a1, race)) return 0;
        out = race.mTimeLimit;
        return 1;
    default: return 0; // 3003 and 3005 are never served
    }
}

// A return of 0 does not prove that out is untouched: 3059 and 3060, for example, write 0 and also
// report not served. Callers have to test the result before they use the value.
int DALEvent::GetInt(int id, int& out, int a1, int, int) {
    if (!IsInterfaceValid(id, a1, -1, -1)) return 0;
    DALRaceSource& s = *DatabaseSource();
    DALEventRace race;
    // The ids that read one race of the event argument.
    auto withRace = [&](auto value) {
        // An unknown race returns before value runs, so out keeps what the caller put there.
        if (!FindRace(s, a1, race)) return 0;
        out = value(race);
        return 1;
    };
    switch (id) {
    case 3006: return withRace([](const DALEventRace& r) { return r.mNumLaps; });
    case 3007: return withRace([](const DALEventRace& r) { return r.mNumHeats; });
    case 3008:
        if (!s.HasRaceStatus()) return 0;
        // Drift races keep one split; a race runtime without parameters counts as not drift.
        out = s.CurrentRace(race) && race.mType >= 23 && race.mType <= 31 ? 1 : 4;
        return 1;
    case 3009:
        if (!s.HasRaceStatus()) return 0;
        out = s.RacerCount();
        return 1;
    case 3010: {
        int count = 0;
        if (s.HasRaceStatus()) {
            const int mine = s.RacerClassGroup(a1);
            for (int i = 0; i < s.RacerCount(); ++i)
                if (s.RacerClassGroup(i) == mine) ++count;
        }
        out = count;
        return 0;
    }
    case 3011: {
        int finished = 0;
        // The finished flag belongs to another id and is asked once per racer, with the racer's
        // index raised by two: racer 0 is asked for as 2.
        for (int i = 0; i < s.RacerCount(); ++i)
            if (DALReadInt(kRacerFinished, 0, i + 2) != 0) ++finished;
        out = finished;
        return 1;
    }
    case 3012: {
        int heat = 0;
        if (s.SkipFE() || !s.EventCurrentHeat(heat)) return 0;
        out = heat;
        return 1;
    }
    case 3013: return withRace([](const DALEventRace& r) { return DALType(r); });
    case 3014: return withRace([](const DALEventRace& r) { return DALEvent::ConvertRaceVariantToDALEventVariant(r.mVariant); });
    case 3015: case 3016: {
        // While a race runtime exists its own context counts; before that, the context chosen at
        // startup stands in for it.
        const int context = s.HasRaceStatus() ? s.RaceContext() : s.StartupRaceContext();
        out = id == 3015 ? context == DALRaceSource::kCareerContext : context == 0 || context == 2;
        return 1;
    }
    case 3017:
        if (a1 != 0) out = s.IsRaceUnlocked(uint32_t(a1), 0) ? 0 : 1;
        return 0;
    case 3018:
        out = s.HasRaceStatus() ? s.IsChallengeRace() : s.CurrentRace(race) && race.mChallengeSeries;
        return 1;
    case 3019: return withRace([](const DALEventRace& r) { return r.mTimeLimit > 0.0f ? 1 : 0; });
    case 3021: return withRace([](const DALEventRace& r) { return r.mLooping ? 1 : 0; });
    case 3023: return withRace([](const DALEventRace& r) { return int(r.mEventHash); });
    case 3024:
        if (!s.RaceFromKey(uint32_t(a1), race)) return 0;
        out = int(race.mEventHash);
        return 1;
    case 3025:
        // Gives 0 in one case, a custom hub whose race day is not ranked. A ranked custom hub and
        // every other hub give 1.
        out = DALReadInt(kHubIsCustom) == 1 && DALReadInt(kRaceDayRanked) != 1 ? 0 : 1;
        return 1;
    case 3026: case 3046: return withRace([](const DALEventRace&) { return 0; });
    case 3027:
        out = s.HasRaceStatus() && s.HasRaceParameters() && s.CurrentRace(race) && race.mDDay ? 1 : 0;
        return 1;
    case 3028:
        // A positive argument counts as an event without being looked up; the current race is
        // asked for only when the argument is zero or negative.
        if (a1 > 0 || s.CurrentRace(race)) {
            out = 1;
            return 1;
        }
        out = 0;
        return 0;
    case 3029:
        if (!s.CurrentRace(race) || race.mEventHash != kCarClassSelectEvent) return 0;
        out = 1;
        return 1;
    case 3030:
        out = s.CheckRaceScoreFlags(uint32_t(a1), kNewlyCompleted) ? 1 : 0;
        return 1;
    case 3031:
        if (!s.RaceFromHash(uint32_t(a1), race)) return 0;
        out = race.mLocalizationTag;
        return 1;
    case 3032:
        if (!s.RaceFromKey(uint32_t(a1), race)) return 0;
        out = race.mLocalizationTag;
        return 1;
    case 3033:
        out = DALReadInt(DALIds::kEventIsOnline) == 1 || DALReadInt(kHubIsCustom) == 1 ||
                      DALReadInt(kHubIsFreeStyle) == 1 || DALReadInt(kHubIsSplitScreen) == 1
                  ? 0
                  : 1;
        return 1;
    case 3034:
        out = DALReadInt(DALIds::kEventIsOnline) == 1 || DALReadInt(kEventIsDDay) == 1 ||
                      DALReadInt(kHubIsSplitScreen) == 1 || s.SkipFE() || DALReadInt(kEventIsPractice) == 1
                  ? 0
                  : 1;
        return 1;
    // The read looks at the number of hub players and not at the flag that SetInt stores under
    // this same id. Two players give 1, one gives 0.
    case 3035: out = DALReadInt(kHubNumPlayers) > 1 ? 1 : 0; return 1;
    case DALIds::kEventIsOnline: out = s.IsOnlineIntended() ? 1 : 0; return 1;
    // Split screen is read through id 3035, so it follows the hub's player count as well.
    case 3037: out = DALReadInt(kSplitScreen) != 0 || DALReadInt(DALIds::kEventIsOnline) != 0 ? 1 : 0; return 1;
    case 3038: out = 1; return 1;
    case 3039: {
        if (!FindRace(s, a1, race)) return 0;
        const int type = DALType(race);
        out = type == kDALTypeDragQuarter ? int(kIconDrag) : int(kIconDrift);
        return type == kDALTypeDragHeats || type == kDALTypeDragQuarter ? 1 : 0;
    }
    case 3040:
        if (DALReadInt(kEventInFreeRoam) == 1 || FindRace(s, a1, race)) {
            out = 1;
            return 1;
        }
        return 0;
    case 3041:
        if (DALReadInt(kEventIsMultiplayer) == 1) {
            out = 0;
            return 1;
        }
        if (DALReadInt(kEventInFreeRoam) == 1) {
            out = 1;
            return 1;
        }
        return withRace([](const DALEventRace& r) { return DALType(r) != kDALTypeDragHeats ? 1 : 0; });
    case 3042: out = DALReadInt(kEventInFreeRoam) == 1 || FindRace(s, a1, race) ? 1 : 0; return 1;
    case 3043: return withRace([](const DALEventRace& r) { return r.mCops ? 1 : 0; });
    case 3044: out = s.CurrentRace(race) ? 0 : 1; return 1;
    case 3047: case 3048: case 3049: {
        static constexpr const char* kFormats[3] = {"RACE_NAME_%03d", "RACE_NAME_%03d_LC", "RACE_NAME_%03d_SHORT"};
        // The three ids follow each other in the order of the formats, so id - 3047 picks the
        // long, lower-case or short name. Inserting an id between them would shift the index.
        return withRace([&](const DALEventRace& r) { return int(FormattedHash(kFormats[id - 3047], unsigned(r.mLocalizationTag))); });
    }
    case 3050: {
        const bool race_ = FindRace(s, a1, race), hub = s.HasCurrentHub();
        if (!race_ && !hub) return 0;
        bool practice = race_ && race.mPractice;
        // A current hub overrules the race: its practice mode replaces the race's flag even when
        // that flag is set. The race's own flag counts only without a hub.
        if (hub) practice = s.CurrentHubPracticeMode();
        out = practice ? 1 : 0;
        return 1;
    }
    case 3051: return withRace([](const DALEventRace& r) { return int(FormattedHash("PREVIEW_%u", r.mTrackLayout)); });
    case 3052: {
        // A generator of its own: a screen asking for a picture must not shift
        // the race's random sequence, which the AI draws from.
        static unsigned sPreviewSeed = 0x5EED0A52u;
        // The 10 given to bRandom is the length of kTrackPreviews, and the two must change
        // together. The seed starts from the same constant in each run and then advances from call
        // to call.
        out = int(bStringHash(kTrackPreviews[bRandom(10, &sPreviewSeed)]));
        return 1;
    }
    case 3053: return TrackInfoLaps(s, out, a1);
    case 3054: {
        int hash = 0;
        if (!s.HasCurrentHub() || !gTheDALManager.GetInt(kHubEventHash, hash, a1, -1, -1)) return 0;
        out = s.HubEventScore(uint32_t(hash));
        return 1;
    }
    case 3055: case 3056: out = int(s.BestScore(uint32_t(a1))); return 1;
    case 3057: return withRace([](const DALEventRace& r) { return RaceModes::ToInt(DALMode(r)); });
    case 3058: {
        if (!FindRace(s, a1, race)) return 0;
        static constexpr uint32_t kIcons[5] = {0, kModeIconGrip, kModeIconDrift, kModeIconDrag, kModeIconSpeed};
        const DALEventMode mode = DALMode(race);
        if (mode == DALEventMode::None) return 0;
        // The table is indexed by the number of the DALEventMode, which runs grip 1, drift 2, drag
        // 3, speed 4. The GRaceMode numbering differs, so the mode must be converted first.
        out = int(kIcons[RaceModes::ToInt(mode)]);
        return 1;
    }
    case 3059: {
        // Here the argument is a type in the event ids' numbering, not a race. Type 26 becomes
        // code 16, and the source names the mode of that code. A type without a code skips the
        // source and gives None.
        const int code = ConvertDALEventTypeToGRaceType(a1);
        const DALEventMode mode = code < 0 ? DALEventMode::None : ConvertRaceModeToDALEventMode(s.RaceModeOfType(code));
        out = RaceModes::ToInt(mode);
        return mode == DALEventMode::None ? 0 : 1;
    }
    case 3060:
        // The argument is a race type code and not a race hash.
        out = int(RaceTypeNameHash(a1));
        return out != 0 ? 1 : 0;
    default: return 0; // 3003, 3020, 3022, 3045 are never served
    }
}

int DALEvent::SetInt(int id, int value, int a1, int, int) {
    if (!IsInterfaceValid(id, a1, -1, -1)) return 0;
    switch (id) {
    case 3030:
        // The flag can only be cleared from here; any other value is refused without touching the
        // source.
        if (value != 0) return 0;
        DatabaseSource()->ClearNewlyCompleted(uint32_t(a1));
        return 1;
    case kSplitScreen:
        m_IsSplitScreen = value > 0;
        // The hub id gets the same setting as a plain 0 or 1, so a value such as 2 does not reach
        // it. Its result is not looked at, and 3035 reports served either way.
        gTheDALManager.SetInt(kHubIsSplitScreen, m_IsSplitScreen ? 1 : 0, -1, -1, -1);
        return 1;
    default: return 0;
    }
}

int DALEvent::GetString(int id, char* buffer, int length, int a1, int, int) {
    if (!IsInterfaceValid(id, a1, -1, -1) || buffer == nullptr || length <= 0) return 0;
    DALRaceSource& s = *DatabaseSource();
    DALEventRace race;
    switch (id) {
    case 3062:
        if (!FindRace(s, a1, race)) return 0;
        std::snprintf(buffer, size_t(length), "%s", race.mEventID);
        return 1;
    case 3063: {
        int career = 0;
        if (!gTheDALManager.GetInt(kEventIsCareer, career, -1, -1, -1) || !FindRace(s, a1, race)) return 0;
        CopyEventText(buffer, length, "");
        return 1;
    }
    case 3065: {
        int hash = 0;
        // Takes the name hash from id 3047 through the manager, so both ids agree on the race and
        // on how its name is built.
        if (!gTheDALManager.GetInt(kEventNameHash, hash, a1, -1, -1)) return 0;
        CopyEventText(buffer, length, s.LocalizedString(uint32_t(hash)));
        return 1;
    }
    case 3066: {
        int hash = 0;
        // The race always comes from id 3023 for the current race; the event argument plays no
        // part.
        if (!gTheDALManager.GetInt(kEventHash, hash, -1, -1, -1) || !s.RaceFromHash(uint32_t(hash), race)) return 0;
        const char* path = s.TrackLayoutPath(race.mTrackLayout);
        if (path == nullptr) return 0;
        const char* slash = nullptr;
        for (const char* p = path; *p; ++p)
            if (*p == '/') slash = p;
        const char* name = slash ? slash + 1 : path;
        // Only the part after the last slash names the layout, so a path ending in "a/b" gives
        // "MM_LAYOUT_B" after the upper-casing. A path that ends in a slash has no name and is not
        // served, with the buffer still untouched.
        if (*name == '\0') return 0;
        std::snprintf(buffer, size_t(length), "MM_LAYOUT_%s", name);
        bToUpper(buffer);
        return 1;
    }
    case 3067: {
        // The argument is used as a hash directly, without -1 standing for the current race.
        const int tag = s.RaceFromHash(uint32_t(a1), race) ? s.LocTagForTrackLayout(race.mTrackLayout) : -1;
        if (tag == -1) {
            CopyEventText(buffer, length, "");
            return 0;
        }
        CopyEventText(buffer, length, s.LocalizedString(FormattedHash("TRACK_CONFIG_%03d", unsigned(tag))));
        return 1;
    }
    case 3068:
        if (!FindRace(s, a1, race)) return 0;
        std::snprintf(buffer, size_t(length), "MINIMAP_%u", race.mTrackLayout);
        return 1;
    default: return 0; // 3064 is never served
    }
}

void DALEventCommands::GetEventScoresRecordsInfo::Execute() {
    DALRaceSource* s = DALRace::GetSource();
    DALEventRace race;
    // Leaving here, or at the failed lookup below, keeps the zeros the fields were built with.
    if (s == nullptr || !s->HasCurrentHub()) return;
    // A hub's event of heats is keyed by its own collection: its scores and
    // records are those of the race it names, whose event id is the event's
    // (the event's rewards score it under that race's id).
    if (!s->RaceFromKey(mRaceKey, race) && !s->RaceOfEventKey(mRaceKey, race)) return;
    const uint32_t hash = race.mEventHash;
    int best = 0;
    // If the id is not served, mPlayerBest keeps its 0 and the player counts as having no score.
    if (gTheDALManager.GetInt(3055, best, int(hash), -1, -1)) mPlayerBest = unsigned(best);

    unsigned record = 0;
    uint32_t holder = DALEvent::kNoText;
    if (!s->CurrentHubIsCustom()) {
        // A negative or oversized record from the data would be undefined as unsigned: none, or the top.
        const float r = race.mTrackRecord;
        // The test is written as !(r > 0) so that a NaN also ends as 0. 4294967040 is the largest
        // float below 2 to the 32nd and equals 0xFFFFFF00, so the limit and the value it gives
        // agree. Fractions are dropped: 500.9 gives 500.
        record = !(r > 0.0f) ? 0u : r >= 4294967040.0f ? 0xFFFFFF00u : unsigned(r);
        if (race.mTrackRecordHolderName != nullptr) {
            const uint32_t name = bStringHashUpper(race.mTrackRecordHolderName);
            if (s->DoesStringExist(name)) holder = name;
        }
    }
    // A player's best that equals the record holds it.
    if (record != 0 && mPlayerBest < record) {
        mRecordValue = record;
        mRecordHolderNameHash = holder;
    } else {
        // Also taken when there is no record, so the player is named as holder even with a best of
        // 0.
        mRecordValue = mPlayerBest;
        mRecordHolderNameHash = kPlayerName;
    }
    mHubEventScore = s->HubEventScore(hash);
    mHubEventRanking = s->HubEventRanking(hash);
    mRaced = s->HubIsEventRaced(hash);
    // The track's record is kept beside the shown one. With a record of 500 and a best of 600,
    // mRecordValue is 600 and mTrackRecord stays 500 with its own holder.
    mTrackRecord = record;
    mTrackRecordHolderNameHash = holder;
}
