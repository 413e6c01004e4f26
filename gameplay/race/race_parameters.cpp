// Race definitions: the index record, the vaults a race needs, the type codes.
#include "gameplay/race/race_parameters.h"

#include "foundation/base/bprintf.h"
#include "foundation/base/name_hash.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/manager/gvault.h"
#include "gameplay/objects/activities.h"
#include "gameplay/objects/triggers.h"
#include "platform/os_report.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

// Attribute keys of the flag bits, in bit order; 0 for the unused bits.
constexpr u32 kFlagKeys[23] = {
    stringhash32("AvailableQR"), stringhash32("AvailableOnline"), stringhash32("InitiallyUnlocked"), 0,
    stringhash32("DDayRace"), stringhash32("BossRace"), 0, stringhash32("PursuitRace"),
    RaceKeys::kLoopingRace, 0x5EC1880Fu, 0x9E7A18CEu, stringhash32("CopsInRace"),
    0x0E47FE63u, stringhash32("NeverInQuickRace"), stringhash32("ChallengeSeriesRace"), 0x637584FEu,
    stringhash32("TutorialRace"), 0xB91EC73Eu, stringhash32("RaceWarsRace"), stringhash32("UsePresetRide"),
    stringhash32("IsPracticeMode"), stringhash32("IsSlotcarRace"), 0,
};

// Gives the position of a flag's bit, and -1 unless exactly one bit is set: 0x8 gives 3, while 0
// and 0x3 both give -1.
int FlagBit(u32 flag) {
    for (int i = 0; i < 32; ++i)
        if (flag == (1u << i)) return i;
    return -1;
}

// The base code of each Variant 1..10.
constexpr int kVariantBase[11] = {-1, 0, 3, 6, 9, 12, 16, 19, 23, 26, 29};

struct TypeRow {
    int mVariant;
    GRace::Mode mMode;
    int mScoreUnit;
};
// Goes from a type code back to its variant, the reverse of TypeFromVariant: each variant owns
// three codes in a row, starting at its base. Type 17 lies in 16 to 18, so it is variant 6, a drag
// race with score unit 1. Codes 15 and 22 sit between the groups and have a mode but no variant;
// 33 to 35 have a variant but no mode.
TypeRow RowOf(GRace::Type t) {
    using namespace GRace;
    if (t >= 0 && t <= 2) return {1, kRaceMode_Speed, 1};
    if (t >= 3 && t <= 5) return {2, kRaceMode_Speed, 2};
    if (t >= 6 && t <= 8) return {3, kRaceMode_Grip, 1};
    if (t >= 9 && t <= 11) return {4, kRaceMode_Grip, 1};
    if (t >= 12 && t <= 14) return {5, kRaceMode_Grip, 1};
    if (t == 15) return {-1, kRaceMode_Grip, 0};
    if (t >= 16 && t <= 18) return {6, kRaceMode_Drag, 1};
    if (t >= 19 && t <= 21) return {7, kRaceMode_Drag, 3};
    if (t == 22) return {-1, kRaceMode_Drag, 0};
    if (t >= 23 && t <= 25) return {8, kRaceMode_Drift, 3};
    if (t >= 26 && t <= 28) return {9, kRaceMode_Drift, 3};
    if (t >= 29 && t <= 31) return {10, kRaceMode_Drift, 3};
    if (t == 33 || t == 35) return {3, kRaceMode_None, 1};
    if (t == 34) return {2, kRaceMode_None, 2};
    return {-1, kRaceMode_None, 0};
}

// The first loaded vault holding the collection, else any table vault whose
// attribute vault holds it: races are built while every vault is loaded.
GVault* VaultNamed(const char* name) {
    // A race or layout that names no vault gives null here, so the callers only have to test the
    // pointer.
    GManagerBase* m = GManagerBase::mObj;
    return m && name && name[0] ? m->FindVault(name) : nullptr;
}

} // namespace

// Adds the handicap's offset to the variant's base: 0 and 1 count as themselves, any other mode as
// 2. Variant 6 with handicap 1 is 16 + 1 = 17. The bases must stay in step with the ranges in
// RowOf.
GRace::Type GRace::TypeFromVariant(int variant, int handicapMode) {
    const int base = variant >= 1 && variant <= 10 ? kVariantBase[variant] : -1;
    const int offset = handicapMode == 0 ? 0 : handicapMode == 1 ? 1 : 2;
    return base + offset;
}

float RaiseToPower10(int n) {
    if (n == 0) return 1.0f;
    if (n == 1) return 10.0f;
    if (n == 2) return 100.0f;
    if (n < 0) return 1.0f; // no negative powers: callers divide
    // Steps down by thousands: 7 becomes 4, then 1, giving 10 * 1000 * 1000. The cash exponent has
    // five bits, so the calls nest only a few deep.
    return RaiseToPower10(n - 3) * 1000.0f;
}

u16 FloatingPointCash::Encode(float value) {
    const bool negative = value < 0.0f;
    float v = negative ? -value : value;
    int e = 0;
    if (v > 0.0f) {
        // A bound on the scaling: a value too small for the exponent stays at its floor.
        while (v < 100.0f && e > -16) {
            v *= 10.0f;
            --e;
        }
    }
    // Truncated; the largest float stays in range of the integer it becomes.
    long long m = v >= 9.0e18f ? 9000000000000000000LL : static_cast<long long>(v);
    while (m >= 1000) {
        m /= 10;
        ++e;
    }
    // The sign returns only after the scaling, whose loops compare positive values. At most 999 is
    // left by then, which fits eleven bits in two's complement: -125 is stored as 0x783.
    if (negative) m = -m;
    return u16((u32(e) & 0x1F) << 11 | (u32(m) & 0x7FF));
}

float FloatingPointCash::Decode(u16 bits) {
    const int m = Mantissa(bits);
    const int e = Exponent(bits);
    // A negative exponent is divided out rather than raised, because RaiseToPower10 answers 1 for
    // negative powers. 500 with exponent -3 is 500 / 1000 = 0.5.
    return e >= 0 ? float(m) * RaiseToPower10(e) : float(m) / RaiseToPower10(-e);
}

// ---- GRaceParameters ---------------------------------------------------------------

GRaceParameters::GRaceParameters(u32 collectionKey, GRaceIndexData* index) : mKey(collectionKey) {
    mAccessor = new Attrib::Gen::gameplay(collectionKey, 0);
    if (index) {
        // The record must be filled before mIndex points at it. The getters that GenerateIndex
        // calls answer from the index as soon as there is one, so the other order would copy the
        // freshly zeroed record into itself.
        GenerateIndex(index);
        mIndex = index;
    }
    // Collects the vaults the race depends on, so they can be loaded on demand later. The race's
    // own vault is marked for slot 2, the one holding its layout for slot 1 and the one the layout
    // names for slot 3. A vault that does not qualify leaves its pointer null, and the loading
    // code skips it.
    if (GVault* v = VaultNamed(mAccessor->Text(RaceKeys::kGameplayVault)); v && !v->IsResident()) {
        mRaceVault = v;
        v->AddFlag(GVault::kSlot2);
    }
    // The parent vault is the one holding the race's own collection. It is noted whether resident
    // or not and gets no slot mark.
    if (GManagerBase* m = GManagerBase::mObj) mParentVault = m->FindVaultContaining(collectionKey);
    const u32 layout = mAccessor->Value<u32>(RaceKeys::kTrackLayout);
    if (layout != 0) {
        GManagerBase* m = GManagerBase::mObj;
        if (GVault* v = m ? m->FindVaultContaining(layout) : nullptr; v && v->IsTransient()) {
            mRegionVault = v;
            v->AddFlag(GVault::kSlot1);
        }
        const Attrib::Gen::gameplay layoutObj(layout, 0);
        if (GVault* v = VaultNamed(layoutObj.Text(RaceKeys::kGameplayVault)); v && v->IsTransient()) {
            mTrackVault = v;
            v->AddFlag(GVault::kSlot3);
        }
    }
}

GRaceParameters::~GRaceParameters() { delete mAccessor; }

void GRaceParameters::GenerateIndex(GRaceIndexData* index) {
    if (!index) return;
    // Clearing first gives defined values to whatever is not set below, among them the event id of
    // a race that has none.
    std::memset(index, 0, sizeof *index);
    index->mCollectionKey = GetCollectionKey();
    const char* id = Attr<const char*>(RaceKeys::kEventID);
    index->mEventHash = Attrib::StringHash32(id ? id : "");
    index->mLocalizationTag = s16(GetLocalizationTag());
    index->mRaceLength = GetRaceLengthMeters();
    index->mRivalBestTime = FixedPointHundredths::Encode(GetRivalBestTime());
    // The record keeps less precision than the attributes: cash holds three digits and the rival's
    // time is kept in hundredths. A race with an index therefore reports 12300 for a listed 12345.
    index->mCashValue = FloatingPointCash::Encode(GetCashValue());
    index->mNumLaps = u8(GetNumLaps());
    // The signed byte lets -1, the code for no type, survive the trip through the record.
    index->mRaceType = s8(GetRaceType());
    index->mPlayerCarTypeHash = GetPlayerCarTypeHash();
    index->mTrackRecord = GetTrackRecord();
    index->mNumHeats = u8(GetNumHeats());
    index->mTrackLayout = GetTrackLayout();
    index->mTrack = GetTrack();
    index->mParentCollectionKey = mAccessor->IsValid() ? mAccessor->GetParent() : 0;
    index->mTrackRecordHolder = GetTrackRecordHolder();
    u32 flags = 0;
    // Uses RawFlag, which reads the attribute whatever mIndex says. The loop stops before bit 22,
    // which has no attribute: it marks custom races and is set elsewhere.
    for (int bit = 0; bit < 22; ++bit)
        if (kFlagKeys[bit] != 0 && RawFlag(1u << bit)) flags |= 1u << bit;
    index->mFlags = flags;
    if (id) {
        // Keeps nine characters and a terminator, since strncpy adds none when the text is longer.
        // The hash above was taken from the full text, so a cut id no longer hashes to it.
        std::strncpy(index->mEventID, id, 9);
        index->mEventID[9] = '\0';
    }
}

// Reads one flag from its attribute. An unused bit, or a value with several bits set, gives false.
bool GRaceParameters::RawFlag(u32 flag) const {
    const int bit = FlagBit(flag);
    if (bit < 0 || bit >= 23 || kFlagKeys[bit] == 0) return false;
    return Attr<bool>(kFlagKeys[bit]);
}

u32 GRaceParameters::GetCollectionKey() const {
    if (mIndex) return mIndex->mCollectionKey;
    return mKey;
}

const char* GRaceParameters::GetEventID() const {
    if (mIndex) return mIndex->mEventID;
    const char* id = Attr<const char*>(RaceKeys::kEventID);
    return id ? id : "";
}

// Shows the pattern of most getters below: with an index the answer comes from the record and
// needs no vault, without one the race's vaults are first loaded on the spot. A race without an
// index can therefore stall its caller.
u32 GRaceParameters::GetEventHash() {
    if (mIndex) return mIndex->mEventHash;
    EnsureLoaded();
    const char* id = Attr<const char*>(RaceKeys::kEventID);
    return Attrib::StringHash32(id ? id : "");
}

float GRaceParameters::GetCashValue() const {
    return mIndex ? FloatingPointCash::Decode(mIndex->mCashValue) : Attr<float>(RaceKeys::kCashValue);
}
float GRaceParameters::GetRivalBestTime() const {
    return mIndex ? FixedPointHundredths::Decode(mIndex->mRivalBestTime) : Attr<float>(RaceKeys::kRivalBestTime);
}
int GRaceParameters::GetNumLaps() const { return mIndex ? mIndex->mNumLaps : Attr<s32>(RaceKeys::kNumLaps); }
int GRaceParameters::GetNumHeats() const { return mIndex ? mIndex->mNumHeats : Attr<s32>(RaceKeys::kNumHeats); }
float GRaceParameters::GetTrackRecord() const {
    return mIndex ? mIndex->mTrackRecord : Attr<float>(RaceKeys::kTrackRecord);
}

int GRaceParameters::GetLocalizationTag() const {
    if (mIndex) return mIndex->mLocalizationTag;
    const int tag = Attr<s32>(RaceKeys::kLocalizationTag);
    // Tags 10 and 11 are folded into 7 and 8 here, so the index stores the folded value and the
    // branch above returns it as it is.
    return tag == 10 ? 7 : tag == 11 ? 8 : tag;
}

GRace::Type GRaceParameters::GetRaceType() {
    if (mIndex) return mIndex->mRaceType;
    EnsureLoaded();
    if (!mAccessor) return -1;
    return GRace::TypeFromVariant(Attr<s32>(RaceKeys::kVariant), GetHandicapMode());
}

float GRaceParameters::LayoutTrackLength() const {
    const u32 layout = Attr<u32>(RaceKeys::kTrackLayout);
    if (layout == 0) return 0.0f;
    // Goes through the layout, as the length belongs to the track and not to the race. It covers
    // one lap; GetRaceLengthMeters multiplies it.
    return Attrib::Gen::gameplay(layout, 0).Value<float>(RaceKeys::kTrackLength);
}

float GRaceParameters::GetRaceLengthMeters() {
    if (mIndex) return mIndex->mRaceLength;
    EnsureLoaded();
    float length = LayoutTrackLength();
    // Only a looping race counts its laps: 3000 m with 3 laps is 9000 m, while a race from start
    // to finish stays at 3000 m whatever its lap number says.
    if (GetIsLoopingRace()) length *= float(GetNumLaps());
    return length;
}

u32 GRaceParameters::GetPlayerCarTypeHash() {
    if (mIndex) return mIndex->mPlayerCarTypeHash;
    EnsureLoaded();
    const char* car = Attr<const char*>(RaceKeys::kPlayerCarType);
    if (!car) return 0;
    // A preset ride is hashed with a different function from a car type, so two hashes can be
    // compared only if this flag agrees for both.
    return GetUsePresetRide() ? bStringHashUpper(car) : Attrib::StringHash32(car);
}

u32 GRaceParameters::GetTrackLayout() {
    if (mIndex) return mIndex->mTrackLayout;
    EnsureLoaded();
    return Attr<u32>(RaceKeys::kTrackLayout);
}

// The track of a layout comes from the game-mode root's track table; until the
// root reads tracks, the layout's parent collection stands for its track.
u32 GRaceParameters::GetTrack() {
    if (mIndex) return mIndex->mTrack;
    const u32 layout = GetTrackLayout();
    if (layout == 0) return 0;
    const Attrib::Gen::gameplay layoutObj(layout, 0);
    return layoutObj.IsValid() ? layoutObj.GetParent() : 0;
}

u32 GRaceParameters::GetTrackRecordHolder() {
    if (mIndex) return mIndex->mTrackRecordHolder;
    EnsureLoaded();
    const char* holder = Attr<const char*>(RaceKeys::kTrackRecordHolder);
    return holder ? Attrib::StringToKey(holder) : 0;
}

bool GRaceParameters::GetFlag(u32 flag) {
    // With an index, a value of several bits is true if any of them is set; without one, RawFlag
    // answers false to it. Pass one bit at a time to get the same answer in both cases.
    if (mIndex) return (mIndex->mFlags & flag) != 0;
    EnsureLoaded();
    return RawFlag(flag);
}

int GRaceParameters::GetHandicapMode() {
    EnsureLoaded();
    const int mode = Attr<s32>(RaceKeys::kHandicapMode);
    // Mode 2 counts as no handicap, so the offset of 2 in TypeFromVariant is reached only by the
    // other values: mode 3 on variant 4 gives 9 + 2 = 11, mode 2 gives 9.
    return mode == 2 ? 0 : mode;
}

GRace::Difficulty GRaceParameters::GetDifficulty() {
    EnsureLoaded();
    const int d = Attr<s32>(RaceKeys::kDifficultyLevel);
    // Up to 33 is easy, 34 to 66 medium, 67 and above hard. The index has no difficulty, so this
    // reads the attribute even when there is one.
    return d <= 33 ? GRace::kRaceDifficulty_Easy : d > 66 ? GRace::kRaceDifficulty_Hard : GRace::kRaceDifficulty_Medium;
}

float GRaceParameters::GetTimeLimit() {
    EnsureLoaded();
    return Attr<float>(RaceKeys::kTimeLimit);
}
bool GRaceParameters::GetIsRollingStart() {
    EnsureLoaded();
    return Attr<bool>(RaceKeys::kRollingStart);
}
float GRaceParameters::GetStartTime() {
    EnsureLoaded();
    return Attr<float>(RaceKeys::kStartTime);
}
float GRaceParameters::GetTargetTime() {
    EnsureLoaded();
    return Attr<float>(RaceKeys::kTargetTime);
}
int GRaceParameters::GetNumOpponents() {
    EnsureLoaded();
    return mAccessor ? int(mAccessor->Count(RaceKeys::kOpponents)) : 0;
}

int GRaceParameters::GetRaceVariant(GRace::Type type) { return RowOf(type).mVariant; }
GRace::Mode GRaceParameters::GetRaceMode(GRace::Type type) { return RowOf(type).mMode; }
int GRaceParameters::GetScoreUnitType(GRace::Type type) { return RowOf(type).mScoreUnit; }

// ---- The layout -----------------------------------------------------------------

void GRaceParameters::ExtractDirection(const Attrib::Gen::gameplay& collection, UMath::Vector3& out,
                                       float extraDegrees) {
    UMath::Matrix4 turn;
    // The turn is given as a fraction of a full circle with the sign reversed: a rotation of 90
    // degrees becomes -0.25. Forward is the z axis before turning.
    UMath::fpu::MultYRot(UMath::Matrix4::kIdentity, -(collection.Rotation() + extraDegrees) / 360.0f, turn);
    UMath::fpu::Rotate(UMath::Vector3{0.0f, 0.0f, 1.0f}, turn, out);
}

void GRaceParameters::PositionOf(u32 key, UMath::Vector3& out) const {
    // Cleared before the key is tested, so a missing place gives the zero vector instead of what
    // the caller had in it. Callers that must tell this from a place at the origin need the key,
    // as GetSectorTriggerPosition does.
    out = UMath::Vector3{0.0f, 0.0f, 0.0f};
    if (key == 0) return;
    const Attrib::Gen::gameplay c(key, 0);
    UMath::Vector3 direction;
    GetGameplayPlacement(c, out, direction);
}

void GRaceParameters::DirectionOf(u32 key, UMath::Vector3& out, float extraDegrees) const {
    out = UMath::Vector3{0.0f, 0.0f, 0.0f};
    if (key == 0) return;
    ExtractDirection(Attrib::Gen::gameplay(key, 0), out, extraDegrees);
}

u32 GRaceParameters::CheckpointKey(unsigned index) {
    const u32 layout = GetTrackLayout();
    const Attrib::Gen::gameplay layoutObj(layout, 0);
    // Past the last checkpoint the key is 0, which PositionOf and DirectionOf turn into a zero
    // vector and GetCheckpoint into null. The limit is the capped count: with eighteen listed,
    // index 16 gives 0 although the layout has an entry there.
    return index < GetNumCheckpoints() ? layoutObj.Value<u32>(RaceKeys::kCheckpoint, index) : 0;
}

unsigned GRaceParameters::GetNumCheckpoints() {
    const u32 layout = GetTrackLayout();
    const unsigned listed = Attrib::Gen::gameplay(layout, 0).Count(RaceKeys::kCheckpoint);
    if (listed <= kMaxCheckpoints) return listed;
    // The race's time and checkpoint tables hold this many; the rest would run past them.
    if (!mCheckpointCapReported)
        OSReport("race %08x: layout %08x lists %u checkpoints; the first %u are used, the rest ignored\n",
                 unsigned(GetCollectionKey()), unsigned(layout), listed, kMaxCheckpoints);
    // The count is asked for on every checkpoint lookup, so the report is made once per race
    // object.
    mCheckpointCapReported = true;
    return kMaxCheckpoints;
}

GTrigger* GRaceParameters::GetCheckpoint(unsigned index) {
    const u32 key = CheckpointKey(index);
    return key ? GRuntimeInstance::FindObject<GTrigger>(key) : nullptr;
}

bool GRaceParameters::HasFinishLine() {
    return Attrib::Gen::gameplay(GetTrackLayout(), 0).Value<u32>(RaceKeys::kRaceFinish) != 0;
}

GTrigger* GRaceParameters::GetFinishTrigger() {
    // Reads the layout key without the EnsureLoaded that GetTrackLayout would call for a race with
    // no index, so the question itself loads nothing.
    const u32 layout = mIndex ? mIndex->mTrackLayout : Attr<u32>(RaceKeys::kTrackLayout);
    const u32 key = Attrib::Gen::gameplay(layout, 0).Value<u32>(RaceKeys::kRaceFinish);
    return key ? GRuntimeInstance::FindObject<GTrigger>(key) : nullptr;
}

void GRaceParameters::GetStartPosition(UMath::Vector3& out) {
    PositionOf(Attrib::Gen::gameplay(GetTrackLayout(), 0).Value<u32>(RaceKeys::kRaceStart), out);
}
void GRaceParameters::GetStartDirection(UMath::Vector3& out) {
    DirectionOf(Attrib::Gen::gameplay(GetTrackLayout(), 0).Value<u32>(RaceKeys::kRaceStart), out, 0.0f);
}
void GRaceParameters::GetFinishPosition(UMath::Vector3& out) {
    PositionOf(Attrib::Gen::gameplay(GetTrackLayout(), 0).Value<u32>(RaceKeys::kRaceFinish), out);
}
void GRaceParameters::GetFinishDirection(UMath::Vector3& out) {
    DirectionOf(Attrib::Gen::gameplay(GetTrackLayout(), 0).Value<u32>(RaceKeys::kRaceFinish), out, 0.0f);
}
void GRaceParameters::GetCheckpointPosition(unsigned index, UMath::Vector3& out) { PositionOf(CheckpointKey(index), out); }
bool GRaceParameters::GetSectorTriggerPosition(unsigned index, UMath::Vector3& out) {
    // Sector triggers are listed by the race itself, not by its layout as the checkpoints are. The
    // result tells whether there was a key, because a missing one leaves a zero vector.
    const u32 key = Loaded<u32>(RaceKeys::kSectorTriggers, index);
    PositionOf(key, out);
    return key != 0;
}
void GRaceParameters::GetCheckpointDirection(unsigned index, UMath::Vector3& out) {
    DirectionOf(CheckpointKey(index), out, 0.0f);
}

unsigned GRaceParameters::GetCheckpointIndex(const GRuntimeInstance* instance) {
    if (!instance) return 0;
    const Attrib::Gen::gameplay layoutObj(GetTrackLayout(), 0);
    const unsigned count = GetNumCheckpoints();
    const u32 key = instance->GetCollection();
    // The first match wins: on a layout that lists the same trigger at 4, 9 and 14, the answer is
    // 4.
    for (unsigned i = 0; i < count; ++i)
        if (layoutObj.Value<u32>(RaceKeys::kCheckpoint, i) == key) return i;
    // The finish line counts as one past the last checkpoint: with five checkpoints it is 5. An
    // instance that is neither gives 0, the same as the first checkpoint, so callers should ask
    // only about triggers of this race.
    if (key != 0 && layoutObj.Value<u32>(RaceKeys::kRaceFinish) == key) return count;
    return 0;
}

unsigned GRaceParameters::GetNumBarrierExemptions() {
    EnsureLoaded();
    return mAccessor ? mAccessor->Count(RaceKeys::kBarrierExemptions) : 0;
}

unsigned GRaceParameters::GetNumShortcuts() {
    return Attrib::Gen::gameplay(GetTrackLayout(), 0).Count(RaceKeys::kShortcuts);
}

GMarker* GRaceParameters::GetShortcut(unsigned index) {
    const Attrib::Gen::gameplay layoutObj(GetTrackLayout(), 0);
    if (index >= layoutObj.Count(RaceKeys::kShortcuts)) return nullptr;
    return GRuntimeInstance::FindObject<GMarker>(layoutObj.Value<u32>(RaceKeys::kShortcuts, index));
}

GMarker* GRaceParameters::GetBarrierExemption(unsigned index) {
    EnsureLoaded();
    if (!mAccessor || index >= mAccessor->Count(RaceKeys::kBarrierExemptions)) return nullptr;
    return GRuntimeInstance::FindObject<GMarker>(mAccessor->Value<u32>(RaceKeys::kBarrierExemptions, index));
}

unsigned GRaceParameters::GetBarrierCount() {
    const Attrib::Gen::gameplay layoutObj(mIndex ? mIndex->mTrackLayout : Attr<u32>(RaceKeys::kTrackLayout), 0);
    // Barriers come from two lists that share one run of indices, the numbered ones first and then
    // the named ones. GetBarrierName and GetBarrierIsFlipped split an index the same way, and the
    // three must agree.
    return layoutObj.Count(RaceKeys::kBarriers) + layoutObj.Count(RaceKeys::kBarriersExtra);
}

bool GRaceParameters::GetBarrierName(unsigned index, char* out, unsigned outSize) {
    if (!out || outSize == 0) return false;
    // Emptied first, so a false result for an index past both lists still leaves a valid empty
    // string.
    out[0] = '\0';
    const Attrib::Gen::gameplay layoutObj(GetTrackLayout(), 0);
    const unsigned numbered = layoutObj.Count(RaceKeys::kBarriers);
    if (index < numbered) {
        const int b = layoutObj.Value<s16>(RaceKeys::kBarriers, index);
        // The sign is not part of the name but means flipped: -12 gives BARRIER_SPLINE_12, and
        // GetBarrierIsFlipped answers true for it.
        bSNPrintf(out, int(outSize), "BARRIER_SPLINE_%d", b < 0 ? -b : b);
        return true;
    }
    // The index is at least numbered here, so the unsigned subtraction cannot wrap.
    const char* name = index - numbered < layoutObj.Count(RaceKeys::kBarriersExtra)
                           ? layoutObj.Text(RaceKeys::kBarriersExtra, index - numbered)
                           : nullptr;
    if (!name) return false;
    // A leading star does for named barriers what the minus sign does for numbered ones, so it is
    // dropped from the name.
    if (name[0] == '*') ++name;
    bSNPrintf(out, int(outSize), "%s", name);
    return true;
}

bool GRaceParameters::GetBarrierIsFlipped(unsigned index) {
    const Attrib::Gen::gameplay layoutObj(GetTrackLayout(), 0);
    const unsigned numbered = layoutObj.Count(RaceKeys::kBarriers);
    if (index < numbered) return layoutObj.Value<s16>(RaceKeys::kBarriers, index) < 0;
    if (index - numbered >= layoutObj.Count(RaceKeys::kBarriersExtra)) return false;
    const char* name = layoutObj.Text(RaceKeys::kBarriersExtra, index - numbered);
    return name && name[0] == '*';
}

unsigned GRaceParameters::GetEnabledSelectionSetCount() {
    const Attrib::Gen::gameplay layoutObj(mIndex ? mIndex->mTrackLayout : Attr<u32>(RaceKeys::kTrackLayout), 0);
    unsigned n = layoutObj.Count(RaceKeys::kEnableSelectionSet);
    // Variant 4 also enables the layout's sector sets, which follow the ordinary ones: with three
    // and two of them, index 4 is the second sector set. GetEnabledSelectionSetName must keep the
    // same condition, or the count and the names would disagree.
    if (Attr<s32>(RaceKeys::kVariant) == 4) n += layoutObj.Count(RaceKeys::kSectorSelectionSet);
    return n;
}

const char* GRaceParameters::GetEnabledSelectionSetName(unsigned index) {
    const Attrib::Gen::gameplay layoutObj(GetTrackLayout(), 0);
    const unsigned n = layoutObj.Count(RaceKeys::kEnableSelectionSet);
    if (index < n) return layoutObj.Text(RaceKeys::kEnableSelectionSet, index);
    if (Attr<s32>(RaceKeys::kVariant) == 4 && index - n < layoutObj.Count(RaceKeys::kSectorSelectionSet))
        return layoutObj.Text(RaceKeys::kSectorSelectionSet, index - n);
    return nullptr;
}

// ---- Objects and loading ----------------------------------------------------------

GActivity* GRaceParameters::GetActivity() const { return GRuntimeInstance::FindObject<GActivity>(GetCollectionKey()); }

bool GRaceParameters::IsLoaded() const {
    // Null entries are vaults this race does not need, so a race with none of the four counts as
    // loaded.
    for (GVault* v : {mParentVault, mRegionVault, mTrackVault, mRaceVault})
        if (v && !v->IsLoaded()) return false;
    return true;
}

// Loads the missing vaults one by one and returns when the calls are done. It unloads nothing
// itself; BlockUntilLoaded is the one that first clears out other vaults. Without a manager it
// does nothing.
void GRaceParameters::EnsureLoaded() {
    GManager* m = GManager::mObj;
    if (!m) return;
    for (GVault* v : {mParentVault, mRegionVault, mTrackVault, mRaceVault})
        if (v && !v->IsLoaded()) m->LoadSyncTransient(&v, 1);
}

void GRaceParameters::BlockUntilLoaded() {
    GManager* m = GManager::mObj;
    if (!m || IsLoaded()) return;
    // Names this race's own slot vaults as the ones to keep, so that clearing the three slots does
    // not throw out what is already there for it. The parent vault has no slot mark and is not in
    // the list, but it is in the load request below.
    GVault* keep[3] = {mRaceVault, mRegionVault, mTrackVault};
    m->UnloadTransientVaults(keep, 3, GVault::kSlot3 | GVault::kSlot2 | GVault::kSlot1);
    if (IsLoaded()) return;
    GVault* load[4] = {mParentVault, mRegionVault, mTrackVault, mRaceVault};
    m->LoadSyncTransient(load, 4);
}

void GRaceParameters::NotifyParentVaultUnloading() {
    // The accessor refers to a collection in the vault that is about to go, so it must be dropped
    // first. The null pointer keeps the destructor from deleting it twice and tells
    // NotifyParentVaultLoaded to make a new one. Getters with an index go on answering meanwhile.
    delete mAccessor;
    mAccessor = nullptr;
}

void GRaceParameters::NotifyParentVaultLoaded() {
    if (mAccessor) return;
    // The accessor is made only once the parent, track and region vaults are all in. If one is
    // still missing this returns with nothing done, and a later call can finish the job. The
    // race's own vault is not waited for.
    for (GVault* v : {mParentVault, mTrackVault, mRegionVault})
        if (v && !v->IsLoaded()) return;
    // Custom races (flag 22) are re-made on their parent by the custom-race code.
    mAccessor = new Attrib::Gen::gameplay(GetCollectionKey(), 0);
}
