// The race-record table: claiming and finding records, the best-value rules
// after a race and an event, completion, and the saved block.
#include "gameplay/opponents/race_records.h"

#include "foundation/base/data_fault.h"
#include "foundation/memory/heap.h"
#include "gameplay/career/career_bytes.h"
#include "gameplay/opponents/gevent.h"
#include "gameplay/opponents/opponents.h"
#include "gameplay/opponents/unlock_system.h"
#include "gameplay/race/race_database.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "platform/os_report.h"

#include <bit>
#include <cstring>

// Keeps the best results of each race in one fixed table of records and turns that table into a
// saved block and back. After a race, FromRacer gathers the racer's figures and Update keeps the
// better ones, choosing them by race variant; event scores and completion take their own paths.
// What writes a result goes through GetScoreInfo, which claims a free record if needed, while
// queries only search. A race hash of 0 marks a free record throughout. Init has to run after the
// race database exists, as the table's size is taken from it once.
GRaceStatistics* GRaceStatistics::mObj = nullptr;

// Reads the slot's bits as a float. The record does not say which form a slot has, so the caller
// must know it from the race variant: the bits of 1.0 read as a count would be 1065353216.
float GRaceSaveInfo::BestFloat(unsigned i) const { return i < 3 ? std::bit_cast<float>(mBest[i]) : 0.0f; }

namespace {

// Times count only when the racer has one: a lap not yet driven reads -1,
// a drag figure not reached 0. A stored 0.0 is "none yet" and always gives way.
void KeepSmallerTime(u32& slot, float t) {
    // Written as a negated comparison so that NaN is turned away too.
    if (!(t > 0.0f)) return;
    const float stored = std::bit_cast<float>(slot);
    if (stored == 0.0f || t < stored) slot = std::bit_cast<u32>(t);
}
// A cleared slot reads as 0.0, so the first positive value is taken; negative values and NaN never
// are.
void KeepBiggerFloat(u32& slot, float v) {
    if (v > std::bit_cast<float>(slot)) slot = std::bit_cast<u32>(v);
}
void KeepBiggerCount(u32& slot, unsigned v) {
    if (v > slot) slot = v;
}
// 4294967040 is the largest float below 2 to the power of 32. Converting a float beyond the
// unsigned range is undefined, so larger values stop there; negative values and NaN give 0, and
// 1999.9 gives 1999.
unsigned Truncated(float v) { return v > 0.0f ? (v < 4294967040.0f ? unsigned(v) : 0xFFFFFF00u) : 0u; }

// A trap counts only with a speed recorded for it; a ranking of 1 alone is not enough.
unsigned TrapsWon(const GRacerInfo& r) {
    unsigned won = 0;
    for (int i = 0; i < GRacerInfo::kMaxTraps; ++i)
        if (r.GetRiredTrapSpeed(i) != 0.0f && r.GetRiredTrapRanking(i) == 1) ++won;
    return won;
}
// Bounded both by the race's checkpoint count and by the racer's array. Without a race the result
// is 0, which beats no stored value.
float HighestCheckpointSpeed(const GRacerInfo& r, GRaceParameters* race) {
    const unsigned n = race ? race->GetNumCheckpoints() : 0;
    float best = 0.0f;
    for (unsigned i = 0; i < n && i < unsigned(GRacerInfo::kMaxCheckpointSpeeds); ++i)
        if (r.GetCheckpointRired(int(i)) > best) best = r.GetCheckpointRired(int(i));
    return best;
}

} // namespace

void GRaceStatistics::Init() {
    // A second call keeps the existing table and its records.
    if (mObj) return;
    const GRaceDatabase* db = GRaceDatabase::mObj;
    // Without a database the table has only the spare records.
    mObj = new GRaceStatistics(db ? db->GetStaticRaceCount() : 0);
    mObj->Reset();
}

void GRaceStatistics::Shutdown() {
    delete mObj;
    mObj = nullptr;
}

GRaceStatistics::GRaceStatistics(unsigned raceCount) : mCount(raceCount + kSpareRecords) {
    mRecords = static_cast<GRaceSaveInfo*>(bMalloc(int(mCount * sizeof(GRaceSaveInfo)), 0));
    // All zeros makes each record free. The default unlocks are not set here but by Reset.
    std::memset(mRecords, 0, mCount * sizeof(GRaceSaveInfo));
}

GRaceStatistics::~GRaceStatistics() {
    // Only the shared table clears the pointer; destroying a separate instance leaves it alone.
    if (mObj == this) mObj = nullptr;
    bFree(mRecords);
}

void GRaceStatistics::Reset() {
    std::memset(mRecords, 0, mCount * sizeof(GRaceSaveInfo));
    // Comes after the zero-fill, which would wipe the unlock bits.
    GUnlockSystem::ResetDefaultUnlocks(0, this);
}

// Clears the race's unlock bits too and does not give the default ones back. The freed record may
// leave a gap in the middle of the table.
void GRaceStatistics::Reset(unsigned raceHash) {
    if (GRaceSaveInfo* r = Find(raceHash)) std::memset(r, 0, sizeof *r);
}

// Searches the whole table and does not stop at a free record, because Reset of a single race can
// leave a gap before the one wanted.
GRaceSaveInfo* GRaceStatistics::Find(unsigned raceHash) {
    // Without this, 0 would match the first free record.
    if (raceHash == 0) return nullptr;
    for (unsigned i = 0; i < mCount; ++i)
        if (mRecords[i].mRaceHash == raceHash) return &mRecords[i];
    return nullptr;
}

const GRaceSaveInfo* GRaceStatistics::FindScoreInfo(unsigned raceHash) const {
    // The cast is sound because Find changes nothing, and the result is const again.
    return const_cast<GRaceStatistics*>(this)->Find(raceHash);
}

GRaceSaveInfo* GRaceStatistics::GetScoreInfo(unsigned raceHash) {
    // Hash 0 marks a free record: it can name no race.
    if (raceHash == 0) return nullptr;
    // The search has to come before the claim: a gap may lie ahead of the race's own record, and
    // claiming it would give the race two.
    if (GRaceSaveInfo* r = Find(raceHash)) return r;
    for (unsigned i = 0; i < mCount; ++i)
        if (mRecords[i].mRaceHash == 0) {
            // Only the hash is set; the other fields are expected to be zero already, which Reset
            // and the check in Load see to.
            mRecords[i].mRaceHash = raceHash;
            return &mRecords[i];
        }
    return nullptr;
}

u16 GRaceStatistics::EncodeSpeed(float metresPerSecond) {
    if (!(metresPerSecond > 0.0f)) return 0;
    // The limit is tested before the conversion, as a larger product would not fit in 16 bits.
    // Below it, 55.559 m/s is kept as 5555.
    if (metresPerSecond >= 655.35f) return 0xFFFF;
    return u16(metresPerSecond * 100.0f);
}

// The race is needed only for its number of checkpoints and may be null; the highest checkpoint
// speed is then 0.
GRaceRecordValues GRaceRecordValues::FromRacer(const GRacerInfo& racer, GRaceParameters* race) {
    GRaceRecordValues v;
    v.mTopSpeed = racer.GetTopSpeed();
    v.mRaceTime = racer.GetRaceTime();
    v.mAverageSpeed = racer.CalcAverageRired();
    v.mBestLap = racer.GetBestLapTime();
    v.mTrapSpeedSum = racer.GetRiredTrapSpeedSum();
    v.mTrapsWon = TrapsWon(racer);
    v.mHighestCheckpointSpeed = HighestCheckpointSpeed(racer, race);
    v.mPoints = racer.GetPoints();
    v.mSectorsClaimed = unsigned(racer.GetSectorsClaimed());
    v.mBestSector = racer.GetBestSector();
    v.mLaunchTime = racer.GetLaunchTime();
    v.mZeroTo60 = racer.GetDragFigure(GRacerInfo::kZeroTo60);
    v.mRaceResult = racer.GetRaceResult();
    return v;
}

void GRaceStatistics::Update(unsigned raceHash, const GRacerInfo* racer) {
    if (!racer) return;
    GRaceParameters* race = GRaceDatabase::mObj ? GRaceDatabase::mObj->GetRaceFromHash(raceHash) : nullptr;
    if (race) Update(raceHash, GRaceRecordValues::FromRacer(*racer, race));
}

void GRaceStatistics::Update(unsigned raceHash, const GRaceRecordValues& v) {
    // A hash the catalogue does not know has no variant to choose its values by.
    GRaceParameters* race = GRaceDatabase::mObj ? GRaceDatabase::mObj->GetRaceFromHash(raceHash) : nullptr;
    if (!race) return;
    // Claimed only once the race is known, so an unknown hash uses up no record.
    GRaceSaveInfo* r = GetScoreInfo(raceHash);
    if (!r) return;
    const u16 top = EncodeSpeed(v.mTopSpeed);
    // Compared in encoded form, so a gain of less than 0.01 m/s may not count: 55.551 and 55.559
    // are both 5555.
    if (top > r->mBestTopSpeed) r->mBestTopSpeed = top;
    const u16 average = EncodeSpeed(v.mAverageSpeed);
    if (average > r->mBestAverageSpeed) r->mBestAverageSpeed = average;
    // The variant decides what each slot means and whether it holds float bits or a count.
    // PrintRecords reads the slots by the same rule, so the two must change together. Other
    // variants keep only the two speeds.
    switch (race->GetRaceVariant()) {
    case 1: KeepSmallerTime(r->mBest[0], v.mRaceTime); break;
    case 2:
        KeepBiggerFloat(r->mBest[0], v.mTrapSpeedSum);
        KeepBiggerCount(r->mBest[1], v.mTrapsWon);
        KeepBiggerFloat(r->mBest[2], v.mHighestCheckpointSpeed);
        break;
    case 3:
        KeepSmallerTime(r->mBest[0], v.mRaceTime);
        KeepSmallerTime(r->mBest[1], v.mBestLap);
        break;
    case 4:
        KeepBiggerCount(r->mBest[0], Truncated(v.mPoints));
        KeepBiggerCount(r->mBest[1], v.mSectorsClaimed);
        KeepBiggerCount(r->mBest[2], Truncated(v.mBestSector));
        break;
    // The best lap is in slot 0 here, but in slot 1 for variant 3, where the race time comes
    // first.
    case 5: KeepSmallerTime(r->mBest[0], v.mBestLap); break;
    case 6:
        KeepSmallerTime(r->mBest[0], v.mRaceTime);
        KeepSmallerTime(r->mBest[1], v.mLaunchTime);
        KeepSmallerTime(r->mBest[2], v.mZeroTo60);
        break;
    case 7: KeepBiggerFloat(r->mBest[0], v.mRaceResult); break;
    default: break;
    }
}

int GRaceStatistics::Update(unsigned raceHash, GIOpponent* opponent) {
    GRaceParameters* race = GRaceDatabase::mObj ? GRaceDatabase::mObj->GetRaceFromHash(raceHash) : nullptr;
    GEvent* event = GEvent::Get();
    if (!race || !opponent || !event) return 0;
    // The only opponent there is; the event keeps points by it.
    const GRacerInfo::GRacerPoints* points = event->GetPoints(static_cast<GOpponent*>(opponent));
    if (!points) return 0;
    const s32 total = points->Total();
    // A negative total becomes 0; converted directly, -50 would be a score of 4294967246.
    return UpdateEventScore(raceHash, total > 0 ? unsigned(total) : 0u, race->GetTrackRecord());
}

// With a track record of 1000 and no earlier score, 800 is stored but returns 0. A following 1200
// beats the track record and returns 1, and 1500 after that beats the player's own 1200 and
// returns 2.
int GRaceStatistics::UpdateEventScore(unsigned raceHash, unsigned score, float trackRecord) {
    GRaceSaveInfo* r = GetScoreInfo(raceHash);
    if (!r) return 0;
    const unsigned track = Truncated(trackRecord);
    // Read before the new score is stored, as the return value depends on the old one.
    const unsigned previous = r->mBestEventScore;
    const unsigned bar = track > previous ? track : previous;
    if (score > previous) r->mBestEventScore = score;
    if (score <= bar) return 0;
    r->mFlags |= kNewBestScore;
    // If the track record and the old best are equal, the track record counts as the one beaten.
    return track >= previous ? 1 : 2;
}

void GRaceStatistics::SetComplete(unsigned raceHash, GRace::Context context) {
    GRaceSaveInfo* r = GetScoreInfo(raceHash);
    if (!r) return;
    const u32 bit = context == GRace::kRaceContext_Career ? kCompletedInCareer : kCompletedOutsideCareer;
    // Tested before the bit is set, so only the first completion in this context raises the flag.
    // A race done outside career raises it again when first done in career.
    if (!(r->mFlags & bit)) r->mFlags |= kNewlyCompleted;
    r->mFlags |= bit;
}

unsigned GRaceStatistics::GetBestScore(unsigned raceHash) const {
    const GRaceSaveInfo* r = FindScoreInfo(raceHash);
    return r ? r->mBestEventScore : 0;
}

bool GRaceStatistics::CheckRaceScoreFlags(unsigned raceHash, unsigned mask) const {
    const GRaceSaveInfo* r = FindScoreInfo(raceHash);
    // One bit of the mask is enough; they need not all be set.
    return r && (r->mFlags & mask) != 0;
}

void GRaceStatistics::ClearNewlyCompleted(unsigned raceHash) {
    // Uses Find, so a race without a record does not get one. The completion bits stay.
    if (GRaceSaveInfo* r = Find(raceHash)) r->mFlags &= ~u32(kNewlyCompleted);
}

bool GRaceStatistics::GetRaceData(unsigned raceHash, GRaceSaveInfo& out) const {
    if (const GRaceSaveInfo* r = FindScoreInfo(raceHash)) {
        out = *r;
        return true;
    }
    std::memset(&out, 0, sizeof out);
    out.mRaceHash = raceHash;
    return false;
}

// ---- The saved block ---------------------------------------------------------------

void GRaceStatistics::Save(u8*& dest, unsigned n) const {
    CareerBytes::Writer w(dest);
    // The fields go out in the order Load reads them and at the offsets CheckBlock uses, with the
    // hash at 0 and the flags at 4.
    for (unsigned i = 0; i < n && i < mCount; ++i) {
        const GRaceSaveInfo& r = mRecords[i];
        w.U32(r.mRaceHash);
        w.U32(r.mFlags);
        w.U32(r.mBestEventScore);
        for (u32 b : r.mBest) w.U32(b);
        w.U16(r.mBestTopSpeed);
        w.U16(r.mBestAverageSpeed);
    }
    // Moves on by the records written, which is fewer than n if the table is smaller.
    dest = w.At();
}

bool GRaceStatistics::CheckBlock(const u8* src, unsigned n, unsigned size, DataFault& fault) {
    if (!src && n != 0) return fault.Set(0, "no data for %u race records", n);
    // Divides instead of multiplying, because n x 28 can wrap: 153391690 records would come out as
    // 24 bytes in 32 bits.
    if (n > size / kRecordSize)
        return fault.Set(0, "race-record count %u exceeds the remaining %u bytes (%u records)", n, size,
                         size / kRecordSize);
    for (unsigned i = 0; i < n; ++i) {
        const u8* rec = src + i * kRecordSize;
        const u32 hash = CareerBytes::GetU32(rec);
        const u32 flags = CareerBytes::GetU32(rec + 4);
        // The known flags fill 0x7F, so a set 0x80, for example, refuses the block.
        if (flags & ~u32(kAllFlags))
            return fault.Set(i * kRecordSize + 4, "race record %u has unknown flag bits 0x%X", i, flags & ~u32(kAllFlags));
        // A free record must be all zeros, since a later claim sets just the hash and would pass
        // leftover bytes on as that race's results.
        if (hash == 0) {
            for (unsigned b = 4; b < kRecordSize; ++b)
                if (rec[b] != 0) return fault.Set(i * kRecordSize + b, "free race record %u carries data", i);
            continue;
        }
        // A second record of a race would never be found again: its progress is lost or doubled.
        for (unsigned j = 0; j < i; ++j)
            if (CareerBytes::GetU32(src + j * kRecordSize) == hash)
                return fault.Set(i * kRecordSize, "race record %u repeats the race 0x%08X of record %u", i, hash, j);
    }
    return true;
}

bool GRaceStatistics::Load(const u8*& src, unsigned n, unsigned size, DataFault* fault) {
    DataFault local;
    DataFault& f = fault ? *fault : local;
    // The whole block is checked before any record is copied, so a refused block is never half
    // loaded. The old records are lost even so, as the table is reset.
    if (!CheckBlock(src, n, size, f)) {
        OSReport("race records @0x%x: %s\n", unsigned(f.mOffset), f.mText);
        Reset();
        return false;
    }
    // Records the block does not cover become free. The default unlocks are not added here: the
    // unlock bits come from the saved flags.
    std::memset(mRecords, 0, mCount * sizeof(GRaceSaveInfo));
    CareerBytes::Reader r(src, n * kRecordSize);
    for (unsigned i = 0; i < n; ++i) {
        GRaceSaveInfo rec;
        rec.mRaceHash = r.U32("race hash");
        rec.mFlags = r.U32("flags");
        rec.mBestEventScore = r.U32("best event score");
        for (u32& b : rec.mBest) b = r.U32("best value");
        rec.mBestTopSpeed = r.U16("best top speed");
        rec.mBestAverageSpeed = r.U16("best average speed");
        // Records past the table's end are still read, to keep the reader in step, and then
        // dropped.
        if (i < mCount) mRecords[i] = rec;
    }
    // Counts the dropped records too, so src ends up behind the whole block.
    src += n * kRecordSize;
    return true;
}

void GRaceStatistics::PrintRecords() const {
    for (unsigned i = 0; i < mCount; ++i) {
        const GRaceSaveInfo& r = mRecords[i];
        // The unlock bits are masked out because the default unlocks set them on races nobody has
        // driven.
        const bool touched = (r.mFlags & ~u32(kUnlockedQuickRace | kUnlockedCareer | kUnlockedOnline)) != 0 ||
                             r.mBestEventScore != 0 || r.mBest[0] != 0 || r.mBest[1] != 0 || r.mBest[2] != 0 ||
                             r.mBestTopSpeed != 0 || r.mBestAverageSpeed != 0;
        if (r.mRaceHash == 0 || !touched) continue;
        GRaceParameters* race = GRaceDatabase::mObj ? GRaceDatabase::mObj->GetRaceFromHash(r.mRaceHash) : nullptr;
        // A race missing from the catalogue gets variant 0, and its best values are printed as
        // floats.
        const int variant = race ? race->GetRaceVariant() : 0;
        // Counts for the variants that keep them, times and speeds for the rest.
        const bool counts = variant == 4;
        // Variant 4 has counts in all three slots and variant 2 only in slot 1. The speeds are
        // divided back, so 5555 prints as 55.55.
        OSReport("race record: %s (0x%08X) flags 0x%02X, event score %u, best %.2f / %.2f / %.2f%s, top %.2f m/s, "
                 "average %.2f m/s\n",
                 race ? race->GetEventID() : "?", r.mRaceHash, r.mFlags, r.mBestEventScore,
                 counts ? double(r.mBest[0]) : double(r.BestFloat(0)),
                 counts || variant == 2 ? double(r.mBest[1]) : double(r.BestFloat(1)),
                 counts ? double(r.mBest[2]) : double(r.BestFloat(2)), counts ? " (counts)" : "",
                 double(r.mBestTopSpeed) / 100.0, double(r.mBestAverageSpeed) / 100.0);
    }
}
