// The cinematic scene chooser: candidates from the nis_data_* classes, their
// conditions against the race, hub and pursuit, the random pick, the
// platform's scene variant and the camera track.
#include "anim/anim_chooser.h"

#include "anim/anim_player.h"
#include "anim/cinematics/anim_directory.h"
#include "anim/cinematics/nis_candidate_format.h"
#include "data/dal_manager.h"
#include "foundation/base/name_hash.h"
#include "foundation/math/bmath.h"
#include "gameplay/opponents.h"
#include "gameplay/race_status.h"
#include "sim/attrib/attrib.h"
#include "sim/attrib/database.h"
#include "sim/iface/nis_calls.h"
#include "sim/iface/player.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/sim_system.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

// Picks the cinematic for a kind of moment and its camera track, writing the name into the
// caller's buffer. ChooseAnim maps the kind to a number and branches on it; most branches walk an
// attribute class, keep the records a compare function accepts, take one by a random figure and
// fall back to the class's default scene. The state of race, hub and pursuit is read afresh on
// each call through GRaceStatus and the hooks. An intro stores its scene and countdown number in
// the chooser, where the later countdown request picks them up, so the intro has to be chosen
// first.
bool Tweak_CareerSafeMode = false;
// 0 means nothing is forced and the player's own heat counts. The fraction is cut off later, so
// 0.5 forces level 0.
float ForcePursuitHeatLevel = 0.0f;
AnimChooserHooks gAnimChooserHooks;
CAnimChooser TheAnimChooser;

namespace {
// Exists for its initialiser, which hooks the chooser into the simulation's call table at
// start-up. The lambda captures nothing and looks up the global chooser when it is called.
const bool sChooserInstalled = [] {
    Sim::gNISCalls.mChooseAnim = [](const char* kind, char* name, int& track) {
        return TheAnimChooser.ChooseAnim(kind, name, track);
    };
    Sim::gNISCalls.mTypeStringToEnum = &CAnimChooser::eTypeStringToEnum;
    Sim::gNISCalls.mPlayerWon = &CAnimChooser::PlayerWon;
    return true;
}();
} // namespace

namespace {

const Attrib::Key kRaceStart = Attrib::StringHash32(NISCandidateKeys::kRaceStartClass);
const Attrib::Key kRaceEnd = Attrib::StringHash32(NISCandidateKeys::kRaceEndClass);
const Attrib::Key kArrest = Attrib::StringHash32(NISCandidateKeys::kArrestClass);
const Attrib::Key kHub = Attrib::StringHash32(NISCandidateKeys::kHubClass);
const Attrib::Key kHubChallenge = Attrib::StringHash32(NISCandidateKeys::kHubChallengeClass);
const Attrib::Key kHubPinkslip = Attrib::StringHash32(NISCandidateKeys::kHubPinkslipClass);
const Attrib::Key kDefault = Attrib::StringHash32(NISCandidateKeys::kDefaultCollection);

constexpr int kPlayerWonId = 1054; // the racer interface's "player won" integer

// The position in this table is the kind's number, so entries must not be moved. The null entries
// match no name, and 0 doubles as the answer for an unknown kind.
const char* const kKindNames[] = {
    nullptr, "Intro", "Arrest", "Outro", nullptr, "Moment", "PIP", "UcapPIP", "Ucap", "Countdown", "Career",
    "MomentDynamic", "FinishCam", "HUB", "Replay", "HUB_Challenge", "HUB_Pinkslip", "Crowd",
};

const AnimChooserHooks& ChooserHooks() { return gAnimChooserHooks; }

// Callers turn this into an index with int(r * n), so the value must stay below 1: 0.98 x 8 gives
// 7, whereas 1.0 would give 8 and run past the end. A replacement hook has to keep to the same
// range.
float Random099() { return ChooserHooks().mRandom ? ChooserHooks().mRandom() : bRandom(0.99f, &bDefaultSeed); }

bool GameModeRoot() { return Sim::CallOr(false, ChooserHooks().mGameModeRoot); }
// Without a hook there is no hub, and the caller's structure keeps its defaults; its fields may be
// used only after true.
bool CurrentHub(AnimChooserHub& hub) { return ChooserHooks().mCurrentHub && ChooserHooks().mCurrentHub(hub); }

GRaceParameters* RaceParameters() {
    GRaceStatus* status = GRaceStatus::fObj;
    return status ? status->GetRaceParameters() : nullptr;
}

// Returns null when the record has no such attribute. The text is not copied, and callers use it
// after the temporary Instance is gone, so it has to live in the collection's own data.
const char* Text(const Attrib::Instance& r, Attrib::Key key) {
    const Attrib::Attribute a = r.Get(key);
    if (!a.IsValid()) return nullptr;
    return a.Get<const char*>(0).Get();
}

bool Flag(const Attrib::Instance& r, Attrib::Key key) {
    u8 v = 0;
    return r.Get(key).Get<u8>(0, v) && v != 0;
}

// The value starts as the fallback and keeps it when the attribute has no entry to read. Callers
// pass -1, which no validator accepts, so a missing figure rules the record out.
int Int(const Attrib::Instance& r, Attrib::Key key, int fallback) {
    int v = fallback;
    r.Get(key).Get<int>(0, v);
    return v;
}

template <class T>
bool AnyEntry(const Attrib::Instance& r, Attrib::Key key, bool (*valid)(int)) {
    const Attrib::Attribute a = r.Get(key);
    for (unsigned i = 0; i < a.GetLength(); ++i) {
        T v = 0;
        if (a.Get<T>(i, v) && valid(int(v))) return true;
    }
    return false;
}

Attrib::Instance Record(Attrib::Key classKey, Attrib::Key key) {
    return Attrib::Instance(Attrib::FindCollection(classKey, key));
}

const char* DefaultSceneName(Attrib::Key classKey) {
    return Text(Record(classKey, kDefault), NISCandidateKeys::kSceneName);
}

// Copies into a kNameSize buffer; a name that does not fit leaves the buffer alone (false).
bool SetName(char* out, const char* name) {
    if (name == nullptr) return false;
    const size_t n = std::strlen(name);
    // The terminator needs a byte as well, so a name of exactly kNameSize characters is refused
    // whole instead of being cut short.
    if (n >= size_t(CAnimChooser::kNameSize)) return false;
    std::memcpy(out, name, n + 1);
    return true;
}

bool IsAutomatic(const char* name) { return std::strcmp(name, CAnimChooser::kAutomatic) == 0; }

// For a custom hub the organisation follows from the track chosen there, not from the hub's own
// field.
int OrgBodyOf(const AnimChooserHub& hub) { return hub.mCustom ? CAnimChooser::GetCustomHubOrgBody() : hub.mOrgBody; }

int HubTrackType(const AnimChooserHub& hub) {
    // A custom hub with no track picked yet falls back to the hub's own type.
    return hub.mCustom && hub.mTrack != 0 ? hub.mTrackTrackType : hub.mTrackType;
}

int VisibleRacers() {
    GRaceStatus* status = GRaceStatus::fObj;
    if (!status) return 0;
    int n = 0;
    for (int i = 0; i < status->GetRacerCount(); ++i) {
        GRacerInfo* r = status->GetRacerInfoByIndex(i);
        // A racer without an opponent entry counts as visible; only a hidden opponent is left out.
        if (r && !(r->GetOpponent() && r->GetOpponent()->IsHidden())) ++n;
    }
    return n;
}

} // namespace

CAnimChooser::CAnimChooser() { mLinkedIntro[0] = '\0'; }

void CAnimChooser::SetDebugOverride(const char* name) {
    // Cleared first, so a null name or one too long switches the override off instead of leaving
    // the old one active.
    mDebugOverride[0] = '\0';
    if (name) SetName(mDebugOverride, name);
}

int CAnimChooser::eTypeStringToEnum(const char* kindName) {
    if (kindName == nullptr) return 0;
    for (int i = 0; i < int(sizeof kKindNames / sizeof kKindNames[0]); ++i) {
        const char* k = kKindNames[i];
        if (k == nullptr) continue;
        size_t j = 0;
        // The casts matter: tolower is undefined for negative values, which a plain char above 127
        // can be.
        while (k[j] && kindName[j] && std::tolower(static_cast<unsigned char>(k[j])) ==
                                          std::tolower(static_cast<unsigned char>(kindName[j])))
            ++j;
        // Both strings must end together. Otherwise "Ucap" would match the beginning of "UcapPIP".
        if (k[j] == '\0' && kindName[j] == '\0') return i;
    }
    return 0;
}

bool CAnimChooser::PlayerWon() {
    // Starts at 1, so the player counts as the winner if the lookup writes nothing.
    int won = 1;
    gTheDALManager.GetInt(kPlayerWonId, won);
    return won == 1;
}

int CAnimChooser::GetCustomHubOrgBody() {
    AnimChooserHub hub;
    // 4 stands for no hub, no chosen track and any track not listed below.
    if (!GameModeRoot() || !CurrentHub(hub) || hub.mTrack == 0) return 4;
    switch (hub.mTrackID) {
    case 6071: return 0;
    case 6150: return 1;
    case 6080: return 2;
    case 6050: return 3;
    case 6010:
    case 6100:
    case 6140: return 5;
    case 6170: return 6;
    default: return 4;
    }
}

void CAnimChooser::GetCustomHubNIS(char* name) {
    // Indexed by the organisation number, so the order must match the values returned by
    // GetCustomHubOrgBody. The fallback 4 leads to "HubCrowd03".
    static const char* const kScenes[] = {"HubCrowd08", "HubCrowd07", "HubCrowd06", "HubCrowd05",
                                          "HubCrowd03", "HubCrowd02", "HubCrowd01"};
    const int org = GetCustomHubOrgBody();
    if (org >= 0 && org < 7) SetName(name, kScenes[org]);
}

bool CAnimChooser::ValidateSceneName(const char* name) {
    // Default scenes are never valid candidates; they are reached only through the fallback when
    // no record fits. The null test has to come first because strstr cannot take a null pointer.
    return name != nullptr && std::strstr(name, "DEFAULT") == nullptr && name[0] != '\0' &&
           AnimDirectory::DoesNISExist(name);
}

bool CAnimChooser::ValidateRaceType(int type) {
    GRaceParameters* params = RaceParameters();
    if (!params) return false;
    int v = params->GetRaceVariant();
    // With two or more users the variant is mapped before the comparison: 8 counts as 10, and 4
    // and 5 count as 2. A record listing only 8 therefore does not match such a race.
    if (Sim::GetNumUsers() >= 2) {
        if (v == 8) v = 10;
        else if (v == 4 || v == 5) v = 2;
    }
    // 11 fits every race type, though a race must still exist.
    return type == v || type == 11;
}

bool CAnimChooser::ValidateOrgBody(int org) {
    if (!GameModeRoot()) return false;
    AnimChooserHub hub;
    // With no current hub there is nothing to compare against, so every organisation passes. 7 is
    // the value in a record that fits any of them.
    if (!CurrentHub(hub)) return true;
    return org == 7 || org == OrgBodyOf(hub);
}

bool CAnimChooser::ValidateTrackType(int type) {
    if (!GameModeRoot()) return false;
    AnimChooserHub hub;
    if (!CurrentHub(hub)) return true;
    const int b = HubTrackType(hub);
    // The codes in the records are one lower than the hub's types: 0 asks for type 1 and 1 for
    // type 2, while 2 accepts either. A missing entry arrives as -1 and is refused.
    switch (type) {
    case 0: return b == 1;
    case 1: return b == 2;
    case 2: return true;
    default: return false;
    }
}

bool CAnimChooser::ValidateCarNumber(int code) {
    int n = VisibleRacers();
    if (n == 2) {
        AnimChooserHub hub;
        int org = -1;
        if (GameModeRoot() && CurrentHub(hub)) org = OrgBodyOf(hub);
        GRaceParameters* params = RaceParameters();
        const int variant = params ? params->GetRaceVariant() : 0;
        // Two visible racers count as three in these two organisations for variants 1 to 5, so the
        // scenes for a group (code 2) are eligible there and the two-car scenes (code 1) are not.
        if ((org == 5 || org == 6) && variant >= 1 && variant <= 5) n = 3;
    }
    // The codes are ranges and they overlap: four racers satisfy both 2 and 3. With no racers or
    // more than twelve, only code 5 accepts.
    switch (code) {
    case 0: return n == 1;
    case 1: return n == 2;
    case 2: return n >= 3 && n <= 6;
    case 3: return n == 4;
    case 4: return n >= 7 && n <= 12;
    case 5: return true;
    default: return false;
    }
}

bool CAnimChooser::CompareIntroNIS(u32 key) {
    // Every condition has to hold. The calls are chained, so an invalid record is rejected before
    // any of its fields are read.
    const Attrib::Instance r = Record(kRaceStart, key);
    return r.IsValid() && Flag(r, NISCandidateKeys::kEnabled) &&
           ValidateSceneName(Text(r, NISCandidateKeys::kSceneName)) &&
           ValidateCarNumber(Int(r, NISCandidateKeys::kRacerCount, -1)) &&
           AnyEntry<int>(r, NISCandidateKeys::kRaceType, &ValidateRaceType) &&
           AnyEntry<int>(r, NISCandidateKeys::kOrg, &ValidateOrgBody) &&
           ValidateTrackType(Int(r, NISCandidateKeys::kTrackType, -1)) &&
           ValidateOnline(Flag(r, NISCandidateKeys::kOnline));
}

bool CAnimChooser::CompareFinishCamNIS(u32 key) {
    const Attrib::Instance r = Record(kRaceEnd, key);
    return r.IsValid() && Flag(r, NISCandidateKeys::kEnabled) &&
           ValidateSceneName(Text(r, NISCandidateKeys::kSceneName)) &&
           Flag(r, NISCandidateKeys::kPlayerWon) == PlayerWon() &&
           AnyEntry<int>(r, NISCandidateKeys::kRaceType, &ValidateRaceType);
}

int CAnimChooser::GetHeatLevel() {
    float heat = ForcePursuitHeatLevel;
    if (heat == 0.0f) {
        bool has = false;
        heat = ChooserHooks().mPlayerHeat ? ChooserHooks().mPlayerHeat(has) : 0.0f;
        // The hook's number counts only if it also reported that there is a heat level.
        if (!has) heat = 0.0f;
    }
    int level = int(heat);
    // Anything outside 0 to 10 becomes 10, negative levels included. Within the range the fraction
    // is dropped, so 3.9 is level 3.
    if (level < 0 || level > 10) level = 10;
    return level;
}

bool CAnimChooser::CompareArrestNIS(u32 key) {
    const Attrib::Instance r = Record(kArrest, key);
    if (!r.IsValid() || !ValidateSceneName(Text(r, NISCandidateKeys::kSceneName))) return false;
    const int level = GetHeatLevel();
    const Attrib::Attribute a = r.Get(NISCandidateKeys::kHeatLevel);
    for (unsigned i = 0; i < a.GetLength(); ++i) {
        u8 v = 0;
        // The level must be listed exactly; a scene meant for several levels carries one entry for
        // each.
        if (a.Get<u8>(i, v) && int(v) == level) return true;
    }
    return false;
}

namespace {
// The selection loops take a function of the record key alone. The three wrappers below exist to
// fix the class for this shared check.
bool CompareEnabled(Attrib::Key classKey, u32 key) {
    const Attrib::Instance r = Record(classKey, key);
    return r.IsValid() && Flag(r, NISCandidateKeys::kEnabled) &&
           CAnimChooser::ValidateSceneName(Text(r, NISCandidateKeys::kSceneName));
}
} // namespace

bool CAnimChooser::CompareHubNIS(u32 key) { return CompareEnabled(kHub, key); }
bool CAnimChooser::CompareHubChallengeNIS(u32 key) { return CompareEnabled(kHubChallenge, key); }
bool CAnimChooser::CompareHubPinkslipNIS(u32 key) { return CompareEnabled(kHubPinkslip, key); }

u32 CAnimChooser::ChooseRandomScene(u32 classKey, int spread, bool (*compare)(u32)) {
    Attrib::Database* db = Attrib::Database::Get();
    const Attrib::Class* cls = db ? db->GetClass(classKey) : nullptr;
    if (!cls) return 0;
    // The target is drawn from the spread, not from the number of matches. The walk wraps around
    // until it has passed that many: with spread 8 and a draw of 0.7 the target is 5, and three
    // matches A, B, C are counted twice, ending on C. With fewer targets than matches, the later
    // matches can never come up; a spread of 1 always takes the first.
    const int target = int(Random099() * float(spread));
    int count = 0;
    for (;;) {
        bool anyThisPass = false;
        for (Attrib::Key k = cls->GetFirstCollection(); k != 0; k = cls->GetNextCollection(k)) {
            if (!compare(k)) continue;
            anyThisPass = true;
            if (++count > target) return k;
        }
        // A full pass without a match means none will ever come; without this exit the outer loop
        // would not end.
        if (!anyThisPass) return 0;
    }
}

u32 CAnimChooser::GetScene(u32 classKey, const char* name, bool (*compare)(u32)) {
    Attrib::Database* db = Attrib::Database::Get();
    const Attrib::Class* cls = db ? db->GetClass(classKey) : nullptr;
    if (!cls || !name) return 0;
    for (Attrib::Key k = cls->GetFirstCollection(); k != 0; k = cls->GetNextCollection(k)) {
        const char* scene = Text(Record(classKey, k), NISCandidateKeys::kSceneName);
        // The scene name must match in case as well, and a record that fails the comparison does
        // not end the search, since another may carry the same name.
        if (scene && std::strcmp(scene, name) == 0 && compare(k)) return k;
    }
    return 0;
}

int CAnimChooser::ChooseCameraTrack(u32 sceneHash) {
    const int n = Sim::CallOr(0, ChooserHooks().mCameraCount, sceneHash);
    // No cameras gives 0. With four cameras a draw of 0.6 gives int(2.4) = 2.
    return int(Random099() * float(n));
}

int CAnimChooser::ChooseSafeCameraTrack(u32 sceneHash) {
    const int n = Sim::CallOr(0, ChooserHooks().mCameraCount, sceneHash);
    if (n <= 0) return 0;
    for (int i = 0; i < n; ++i)
        if (!Sim::CallOr(false, ChooserHooks().mCameraViolatesTopology, sceneHash, i)) return i;
    // Every camera violates the topology, so the last one is used. Unlike ChooseCameraTrack,
    // nothing here is random: the first acceptable camera wins.
    return n - 1;
}

bool CAnimChooser::DeterminePlatformScene(char* name) {
    // The plain name is preferred; the "SD" variant is looked for only when that scene does not
    // exist.
    bool found = CAnimPlayer::DoesSceneExist(bStringHash(name));
    if (!found) {
        // The variant's name must fit the buffer whole; one that does not is not looked for.
        const size_t n = std::strlen(name);
        if (n + 2 < size_t(kNameSize)) {
            char sd[kNameSize];
            std::memcpy(sd, name, n);
            // Three bytes, so the terminator is copied too. The length test above left room for
            // it.
            std::memcpy(sd + n, "SD", 3);
            if (CAnimPlayer::DoesSceneExist(bStringHash(sd))) {
                std::memcpy(name, sd, n + 3);
                found = true;
            }
        }
    }
    // Safe mode replaces the name even when a scene was found.
    if (Tweak_CareerSafeMode) {
        SetName(name, "INTRODEFAULT");
        found = true;
    }
    // Turning the name back to automatic lets ChooseAnim go on to pick a scene of its own instead
    // of failing on the missing one.
    if (!found) SetName(name, kAutomatic);
    return found;
}

bool CAnimChooser::ApplyDebugOverride(char* name) const {
    // An explicitly requested scene wins; the override fills in only where the choice was left
    // open.
    if (!IsAutomatic(name) || mDebugOverride[0] == '\0') return false;
    return SetName(name, mDebugOverride);
}

bool CAnimChooser::VoveToAbbreviateIntro() {
    GRaceParameters* params = RaceParameters();
    if (!params) return false;
    const int v = params->GetRaceVariant();
    // Only variants 6, 7 and 8 are shortened, and only from the second heat on, so index 0 still
    // gets the full intro.
    return (v == 6 || v == 7 || v == 8) && Sim::CallOr(0, ChooserHooks().mHeatIndex) != 0;
}

void CAnimChooser::SwitchToAbbreviatedVersion(char* name) {
    const size_t n = std::strlen(name);
    if (n + 1 >= size_t(kNameSize)) return; // "2" would not fit
    char shorter[kNameSize];
    std::memcpy(shorter, name, n);
    std::memcpy(shorter + n, "2", 2);
    // The short version is used only if it exists; otherwise the full name stays. The n + 2 bytes
    // are the old name, the "2" and the terminator.
    if (ValidateSceneName(shorter)) std::memcpy(name, shorter, n + 2);
}

void CAnimChooser::DetermineLinkedCountdown(const char* name) {
    // Reset before the search, so a countdown number from an earlier intro cannot carry over when
    // no record matches.
    mLinkedCountdown = -1;
    Attrib::Database* db = Attrib::Database::Get();
    const Attrib::Class* cls = db ? db->GetClass(kRaceStart) : nullptr;
    if (!cls) return;
    for (Attrib::Key k = cls->GetFirstCollection(); k != 0; k = cls->GetNextCollection(k)) {
        const Attrib::Instance r = Record(kRaceStart, k);
        const char* scene = Text(r, NISCandidateKeys::kSceneName);
        if (!scene) continue;
        // With the lengths known to be equal, the loop below can index both strings by the same
        // position without running past either end.
        bool same = std::strlen(scene) == std::strlen(name);
        for (size_t i = 0; same && scene[i]; ++i)
            same = std::tolower(static_cast<unsigned char>(scene[i])) == std::tolower(static_cast<unsigned char>(name[i]));
        if (!same) continue;
        SetName(mLinkedIntro, name);
        s8 v = -1;
        r.Get(NISCandidateKeys::kLinkedCountdown).Get<s8>(0, v);
        mLinkedCountdown = v;
        return;
    }
}

// The name is both input and output and must be a kNameSize buffer: kAutomatic asks for a choice,
// anything else requests a scene. Returns false with track -1 when the resulting scene does not
// exist. Branches that do not pick a camera leave the caller's track as it was.
bool CAnimChooser::ChooseAnim(const char* kindName, char* name, int& cameraTrack) {
    const int kind = eTypeStringToEnum(kindName);
    AnimChooserHub hub;
    const bool hasHub = GameModeRoot() && CurrentHub(hub);
    const bool custom = hasHub && hub.mCustom;
    if (!IsAutomatic(name)) DeterminePlatformScene(name);

    if (!AnimCfg_DisableAnimations) {
        switch (kind) {
        case NIS::kIntro: {
            // In a custom hub the requested intro is dropped and a fitting one is chosen.
            if (custom) SetName(name, kAutomatic);
            if (ApplyDebugOverride(name)) {
                // If the override does not exist either, the name turns automatic again and the
                // random choice below takes over.
                DeterminePlatformScene(name);
                cameraTrack = 0;
            }
            GRaceParameters* params = RaceParameters();
            if (params && params->GetIsPracticeMode()) {
                const int v = params->GetRaceVariant();
                // The drag scene needs a drag variant and a hub of track type 2; without a hub
                // practice gets the generic scene.
                const bool drag = (v == 6 || v == 7) && hasHub && HubTrackType(hub) == 2;
                SetName(name, drag ? "PracticeDrag" : "PracticeGeneric");
                DeterminePlatformScene(name);
            }
            if (IsAutomatic(name)) {
                u32 key = ChooseRandomScene(kRaceStart, 8, &CompareIntroNIS);
                if (key != 0) {
                    SetName(name, Text(Record(kRaceStart, key), NISCandidateKeys::kSceneName));
                    DeterminePlatformScene(name);
                    if (VoveToAbbreviateIntro()) SwitchToAbbreviatedVersion(name);
                } else {
                    // The default record's key, so that the camera track and countdown below are
                    // read from the scene actually used.
                    key = kDefault;
                    SetName(name, DefaultSceneName(kRaceStart));
                }
                const Attrib::Instance r = Record(kRaceStart, key);
                u8 track = 0;
                if (r.Get(NISCandidateKeys::kCameraTrack).Get<u8>(0, track)) cameraTrack = track;
                const char* scene = Text(r, NISCandidateKeys::kSceneName);
                // Links the scene as the record names it, since the name itself may by now carry
                // an "SD" or "2" ending.
                if (!scene || !SetName(mLinkedIntro, scene)) mLinkedIntro[0] = '\0';
                s8 linked = -1;
                r.Get(NISCandidateKeys::kLinkedCountdown).Get<s8>(0, linked);
                mLinkedCountdown = linked;
            } else {
                if (VoveToAbbreviateIntro()) SwitchToAbbreviatedVersion(name);
                DetermineLinkedCountdown(name);
            }
            break;
        }
        case NIS::kCountdown:
            if (IsAutomatic(name)) {
                SetName(name, mLinkedIntro);
                // For a countdown the track parameter carries the number the intro left behind, or
                // -1 when the intro had none.
                cameraTrack = mLinkedCountdown;
            }
            break;
        case NIS::kArrest: {
            // The incoming name is ignored for arrests. A spread of 3 means that at most the first
            // three matching scenes can come up.
            const u32 key = ChooseRandomScene(kArrest, 3, &CompareArrestNIS);
            SetName(name, key ? Text(Record(kArrest, key), NISCandidateKeys::kSceneName) : DefaultSceneName(kArrest));
            cameraTrack = ChooseCameraTrack(bStringHash(name));
            break;
        }
        case NIS::kFinishCam:
            if (IsAutomatic(name)) {
                const u32 key = ChooseRandomScene(kRaceEnd, 1, &CompareFinishCamNIS);
                SetName(name,
                        key ? Text(Record(kRaceEnd, key), NISCandidateKeys::kSceneName) : DefaultSceneName(kRaceEnd));
                cameraTrack = ChooseSafeCameraTrack(bStringHash(name));
            }
            break;
        case NIS::kHUB:
            if (custom) {
                GetCustomHubNIS(name);
                DeterminePlatformScene(name);
            }
            // Whatever name arrived here must belong to an enabled hub record; otherwise the
            // default hub scene replaces it.
            if (GetScene(kHub, name, &CompareHubNIS) == 0) SetName(name, DefaultSceneName(kHub));
            cameraTrack = ChooseCameraTrack(bStringHash(name));
            break;
        case NIS::kHUBChallenge:
        case NIS::kHUBPinkslip: {
            const Attrib::Key cls = kind == NIS::kHUBChallenge ? kHubChallenge : kHubPinkslip;
            const u32 key = ChooseRandomScene(cls, 1, kind == NIS::kHUBChallenge ? &CompareHubChallengeNIS
                                                                                   : &CompareHubPinkslipNIS);
            SetName(name, key ? Text(Record(cls, key), NISCandidateKeys::kSceneName) : DefaultSceneName(cls));
            cameraTrack = ChooseCameraTrack(bStringHash(name));
            break;
        }
        default:
            break;
        }
    }
    // Also the only check for kinds without a branch above and for runs with animations disabled,
    // where the name was not chosen here.
    if (!AnimDirectory::DoesNISExist(name)) {
        cameraTrack = -1;
        return false;
    }
    return true;
}

bool AnimChooser_IsPlayerOnRightSide() {
    IPlayer* player = IPlayer::First(PLAYER_LOCAL);
    GRaceStatus* status = GRaceStatus::fObj;
    if (!player || !player->GetSimable() || !status) return false;
    IVehicle* car = UCOM::QueryInterface<IVehicle>(player->GetSimable());
    if (!car) return false;
    ISimable* other = nullptr;
    for (int i = 0; i < status->GetRacerCount(); ++i) {
        GRacerInfo* r = status->GetRacerInfoByIndex(i);
        if (!r || !r->GetSimable() || (r->GetOpponent() && r->GetOpponent()->IsHidden())) continue;
        if (UCOM::ComparePtr(r->GetSimable(), player->GetSimable())) continue;
        // There is no break, so with several visible racers the last in the list is the one
        // compared. With two cars it is simply the opponent.
        other = r->GetSimable();
    }
    if (!other) return false;
    const UMath::Vector3& p = player->GetSimable()->GetPosition();
    const UMath::Vector3& q = other->GetPosition();
    float dx = q.x - p.x, dz = q.z - p.z;
    const float len2 = dx * dx + dz * dz;
    // Skips the division when the cars are practically on the same spot. The scaling does not
    // affect the sign that decides the result.
    if (len2 > 0.1f) {
        const float inv = 1.0f / std::sqrt(len2);
        dx *= inv, dz *= inv;
    }
    UMath::Matrix4 m;
    player->GetSimable()->GetTransform(m);
    // Projects the direction to the other car on the player's own X axis; a negative value puts
    // the other car on the -X side and the player on the right. With the axis along +x and the
    // other car at dx = -3, the product is -1, so true.
    return dx * m.v0.x + dz * m.v0.z < 0.0f;
}

bool AnimChooser_IsPlayerFrontWheelDrive() {
    // The drivetrain figure of the vehicle attributes is not read yet: no car counts as front-wheel drive.
    return false;
}
