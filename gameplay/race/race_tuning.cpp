// Gathering the result and target-time tuning from the attribute database.
#include "gameplay/race/race_tuning.h"

#include "gameplay/career/kerbline_game.h"
#include "sim/attrib/attrib.h"

#include <cstdio>

namespace {

constexpr u32 kPVehicleClass = 0x4A97EC8Fu;
constexpr u32 kVehicleClass = 0xCA832D18u;
constexpr u32 kVehicleReferences = stringhash32("vehicle");

// A missing attribute leaves out untouched, so the value the caller put there beforehand is the
// default.
template <class T>
void Read(const Attrib::Instance& c, u32 key, T& out, unsigned index = 0) {
    if (const void* p = c.GetAttributePointer(key, index)) out = static_cast<T>(*static_cast<const Attrib::Stored<T>*>(p));
}

// Easy, Normal/Medium, Hard, Insane attribute names by level.
template <int N>
void ReadLevels(const Attrib::Instance& c, const char* const (&names)[N], float* out) {
    // The position in names is the level, so the names must be listed from easiest to hardest and
    // out must have room for N floats.
    for (int i = 0; i < N; ++i) Read(c, Attrib::StringToKey(names[i]), out[i]);
}

// Laid over the raw attribute data, so the order and size of the fields must stay as they are.
// Only mCollectionKey is read; the class is taken to be kVehicleClass.
struct VehicleRef {
    u32 mClassKey;
    u32 mCollectionKey;
    u32 mCache;
};

} // namespace

// The two collections are read independently: without the first, mMaxWheeliePoints can still be
// filled in from the second.
GResolveTuning GResolveTuning::Load() {
    GResolveTuning t;
    const Attrib::Instance c(Attrib::FindCollection(RaceTuningKeys::kResolutionClass, Attrib::kDefaultCollectionKey));
    if (c.IsValid()) {
        Read(c, stringhash32("DragFalseStartChance"), t.mDragFalseStartChance);
        static const char* const kWheelie[] = {"DragWheelieDistanceEasy", "DragWheelieDistanceNormal",
                                               "DragWheelieDistanceHard", "DragWheelieDistanceInsane"};
        ReadLevels(c, kWheelie, t.mDragWheelieDistance);
        Read(c, stringhash32("DragWheelieSpread"), t.mDragWheelieSpread);
        static const char* const kDrift[] = {"DriftEasyFactor", "DriftNormalFactor", "DriftHardFactor",
                                             "DriftInsaneFactor"};
        ReadLevels(c, kDrift, t.mDriftFactor);
        Read(c, stringhash32("DriftRatingSpreadPercent"), t.mDriftRatingSpreadPercent);
        Read(c, stringhash32("DriftSpread"), t.mDriftSpread);
    }
    const Attrib::Instance o(Attrib::FindCollection(RaceTuningKeys::kTargetTimeOverridesClass,
                                                    RaceTuningKeys::kTargetTimeOverridesCollection));
    if (o.IsValid()) Read(o, stringhash32("MaxWheeliePoints"), t.mMaxWheeliePoints);
    return t;
}

GTargetTimeTuning GTargetTimeTuning::Load() {
    GTargetTimeTuning t;
    const Attrib::Instance c(Attrib::FindCollection(RaceTuningKeys::kTargetTimeOverridesClass,
                                                    RaceTuningKeys::kTargetTimeOverridesCollection));
    if (!c.IsValid()) return t;
    Read(c, stringhash32("TimeAttack_GlobalShift"), t.mTimeAttackShift);
    Read(c, stringhash32("RiredChallenge_GlobalShift"), t.mRiredChallengeShift);
    Read(c, stringhash32("Drag_GlobalShift"), t.mDragShift);
    Read(c, stringhash32("Drag_NoNOSShift"), t.mDragNoNOSShift);
    // The second level is called Medium in this collection, while the wheelie and drift names
    // above say Normal.
    static const char* const kLevels[] = {"Easy", "Medium", "Hard", "Insane"};
    char name[64];
    // Each row pairs a name prefix with the two arrays inside t that it fills. The prefix "SSAI_"
    // at level 2 reads SSAI_HubDifficulty_Hard_MinDelta into mSSAIMin[2] and the MaxDelta of the
    // same name into mSSAIMax[2]. The longest name has 38 characters, well within the buffer.
    struct Table {
        const char* mPrefix;
        float* mMin;
        float* mMax;
    } tables[] = {{"", t.mHubMin, t.mHubMax}, {"SSPlayer_", t.mSSPlayerMin, t.mSSPlayerMax},
                  {"SSAI_", t.mSSAIMin, t.mSSAIMax}};
    for (const Table& table : tables) {
        for (int i = 0; i < 4; ++i) {
            std::snprintf(name, sizeof name, "%sHubDifficulty_%s_MinDelta", table.mPrefix, kLevels[i]);
            Read(c, Attrib::StringToKey(name), table.mMin[i]);
            std::snprintf(name, sizeof name, "%sHubDifficulty_%s_MaxDelta", table.mPrefix, kLevels[i]);
            Read(c, Attrib::StringToKey(name), table.mMax[i]);
        }
    }
    const u32 overrides = stringhash32("Overrides");
    unsigned count = c.Get(overrides).GetLength();
    // Starting at -1 tells a missing Num_Overrides from a declared 0. Missing, the array's length
    // stands; declared, it can only lower the count: 10 records with 6 declared give 6, and with
    // 12 declared still 10.
    s32 declared = -1;
    Read(c, stringhash32("Num_Overrides"), declared);
    if (declared >= 0 && unsigned(declared) < count) count = unsigned(declared);
    for (unsigned i = 0; i < count && t.mNumOverrides < kMaxOverrides; ++i) {
        const auto* r = static_cast<const GTargetTimeOverrideRecord*>(c.GetAttributePointer(overrides, i));
        // A record that can't be reached ends the list, and those read before it are kept.
        if (!r) break;
        Override& out = t.mOverrides[t.mNumOverrides++];
        out.mVehicleKey = r->mVehicleKey;
        // Only the pointer is kept, not the text, so the attribute data must outlive the tuning. A
        // null becomes "" to let readers use the string without a test.
        const char* id = r->mEventID.Get();
        out.mEventID = id ? id : "";
        out.mMinDelta = r->mMinDelta;
        out.mMaxDelta = r->mMaxDelta;
        out.mShift = r->mShift;
    }
    Read(c, RaceTuningKeys::kDragBaseTime, t.mDragBaseTime);
    Read(c, RaceTuningKeys::kBaseTime, t.mBaseTime);
    Read(c, RaceTuningKeys::kBaseTimePerKm, t.mBaseTimePerKm);
    Read(c, RaceTuningKeys::kSectorTighteningPercent, t.mSectorTighteningPercent);
    Read(c, RaceTuningKeys::kRandomSectorFactorPercent, t.mRandomSectorFactorPercent);
    return t;
}

namespace GRaceTuning {

bool HasCurrentHub() { return GKerblineGame::Get() && GKerblineGame::Get()->GetCurrentHub(); }

// The answer 0 is also the easiest level, so a caller that must tell the two apart asks
// HasCurrentHub.
int CurrentHubDifficulty() {
    const GKerblineGame* game = GKerblineGame::Get();
    const GHub* hub = game ? game->GetCurrentHub() : nullptr;
    return hub ? hub->GetDifficultyLevel() : 0;
}

bool ReadCarVehiclePair(u32 vehicleKey, u32 floatKey, float& a, float& b) {
    a = b = 0.0f;
    if (vehicleKey == 0) return false;
    const Attrib::Instance pv(Attrib::FindCollection(kPVehicleClass, vehicleKey));
    if (!pv.IsValid()) return false;
    // Both values are gathered here first, so a failure on the second reference can't leave a
    // filled in with b still 0.
    float values[2] = {0.0f, 0.0f};
    for (int i = 0; i < 2; ++i) {
        const auto* ref = static_cast<const VehicleRef*>(pv.GetAttributePointer(kVehicleReferences, unsigned(3 + i)));
        if (!ref) return false;
        const Attrib::Instance v(Attrib::FindCollection(kVehicleClass, ref->mCollectionKey));
        // The attribute is tested before the read because Read says nothing about a missing one,
        // and the pair would pass as valid with a 0 in it.
        if (!v.IsValid() || !v.GetAttributePointer(floatKey, 0)) return false;
        Read(v, floatKey, values[i]);
    }
    a = values[0];
    b = values[1];
    return true;
}

} // namespace GRaceTuning
