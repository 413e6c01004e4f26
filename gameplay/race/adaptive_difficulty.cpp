// The career's adaptive difficulty, moved once per race from the gaps in
// metres between the player and the others, and the race's catch-up tables.
#include "gameplay/race/race_status.h"
#include "data/dal_career.h"
#include "data/dal_manager.h"
#include "sim/iface/simable.h"
#include "sim/sim/sim_system.h"

#include <cmath>
#include <cstring>

namespace {

using GRaceTuning::Clamp;

// The career keeps the difficulty (the data layer's career record); a game
// without a career answers none and keeps nothing.
bool CareerAdaptiveDifficulty(float& value) {
    // A nonzero result means that value was filled in.
    return gTheDALManager.GetFloat(DALCareer::kAdaptiveDifficulty, value) != 0;
}
void StoreCareerAdaptiveDifficulty(float value) { gTheDALManager.SetFloat(DALCareer::kAdaptiveDifficulty, value); }
using GRaceTuning::Ramp;

constexpr unsigned kOverDnfBusted = 0x8A;

} // namespace

// Falls back to 0 when there is no career value to read. A getter installed in gRaceResultCalls
// takes the place of the career read.
void GRaceStatus::SyncronizeAdaptiveBonus() {
    mAdaptiveDifficulty = 0.0f;
    float value = 0.0f;
    const auto get = gRaceResultCalls.mGetAdaptiveDifficulty ? gRaceResultCalls.mGetAdaptiveDifficulty : &CareerAdaptiveDifficulty;
    if (get(value)) mAdaptiveDifficulty = value;
}

// Moves the difficulty at most once per race, up after a win and down after a loss, within -1 to
// 1. A return before mAdaptiveUpdated is set leaves the race open for a later call.
void GRaceStatus::UpdateAdaptiveDifficulty(eAdaptiveGainReason reason, ISimable* simable) {
    if (mAdaptiveUpdated || mRaceContext != GRace::kRaceContext_Career || mRacerCount < 2 ||
        Sim::GetNumUsers() > 1 || !IsRacing())
        return;
    if (mRaceParameters && mRaceParameters->GetNoPostRaceScreen()) return;
    const float length = GetRaceLength();
    // Written as a negated comparison so that a length that is not a number is turned away too.
    if (!(length > 0.0f)) return;

    const GRacerInfo* humanWinner = nullptr;
    const GRacerInfo* computerWinner = nullptr;
    const GRacerInfo* knockedOutHuman = nullptr;
    const int type = GetRaceType();
    for (int i = 0; i < mRacerCount; ++i) {
        const GRacerInfo& r = mRacers[i];
        if (r.GetIsHuman()) {
            // A human with this finish reason leaves the difficulty as it is, whatever the other
            // racers did.
            if (r.IsFinishReason(kOverDnfBusted)) return;
            if (r.IsFinished() && r.GetRanking() == 1)
                humanWinner = &r;
            else if (type == 33 && r.IsKnockedOut())
                knockedOutHuman = &r;
        } else if (r.IsFinished() && r.GetRanking() == 1) {
            computerWinner = &r;
        }
    }

    if (reason == kAdaptiveGain_Unused) return;
    float d = mAdaptiveDifficulty;
    bool made = false;
    if (reason == kAdaptiveGain_EngineBlown || reason == kAdaptiveGain_Destroyed || reason == kAdaptiveGain_Restart) {
        // An engine or a wreck counts only for the player's own car; a restart needs no car.
        if (reason != kAdaptiveGain_Restart && (!simable || !simable->IsPlayer())) return;
        float h = 0.0f, k = 0.0f;
        for (int i = 0; i < mRacerCount; ++i) {
            const GRacerInfo& r = mRacers[i];
            if (r.IsKnockedOut()) continue;
            if (reason == kAdaptiveGain_Restart &&
                (r.IsFinishReason(GRacerFinish::kTotalled) || r.IsFinishReason(GRacerFinish::kEngineBlown)))
                continue;
            // The reference picks which side's best progress this racer can raise: h for humans, k
            // for computer racers.
            float& best = r.GetIsHuman() ? h : k;
            if (r.GetHudPctRaceComplete() > best) best = r.GetHudPctRaceComplete();
        }
        if (k > h && h > 0.0f) {
            // Progress is in percent, so 0.01 turns the lead into metres. With h = 40, k = 50 and
            // a length of 3000 the gap is 300 m, and where Ramp gives 1 the difficulty drops by
            // 0.004 * 40 = 0.16.
            const float gap = 0.01f * (k - h) * length;
            d = Clamp(d - 0.004f * h * Ramp(gap, 0.0f, 300.0f), -1.0f, 1.0f);
        }
        // Set even when the player was not behind, so this event uses up the race's one update
        // with d unchanged.
        made = true;
    } else if (type == 34) {
        float p = 0.0f, q = 0.0f;
        for (int i = 0; i < mRacerCount; ++i) {
            const GRacerInfo& r = mRacers[i];
            // Points are compared only when all racers have finished; until then a later call can
            // still make the update.
            if (!r.IsFinished()) return;
            if (r.GetIsHuman())
                p = r.GetPoints();
            else if (r.GetPoints() > q)
                q = r.GetPoints();
        }
        const float m = p > q ? p : q;
        if (m > 0.0f && q > 0.0f && p > 0.0f) {
            // The gap as a share of the better score: 1100 against 1000 gives 100 / 1100, about
            // 0.09. A lead is ramped from 0.05 to 0.2, a deficit already from 0.
            const float ratio = (p - q) / m;
            if (ratio > 0.0f)
                d = d + 0.2f * Ramp(ratio, 0.05f, 0.2f);
            else
                d = d - 0.2f * Ramp(-ratio, 0.0f, 0.2f);
            d = Clamp(d, -1.0f, 1.0f);
            made = true;
        }
    } else if (humanWinner) {
        float runnerUp = 0.0f;
        for (int i = 0; i < mRacerCount; ++i) {
            const GRacerInfo& r = mRacers[i];
            // Racers who have finished have no distance left to measure, so the runner-up is the
            // best of those still driving.
            if (&r == humanWinner || r.IsFinished()) continue;
            if (r.GetHudPctRaceComplete() > runnerUp) runnerUp = r.GetHudPctRaceComplete();
        }
        // The metres the runner-up still had to go. At 90 percent of 5000 m that is 500 m, inside
        // the band of 200 to 600. With nobody left driving runnerUp stays 0 and d is kept.
        const float gap = (100.0f - runnerUp) * 0.01f * length;
        if (gap > 0.0f && runnerUp > 0.0f) d = Clamp(d + 0.4f * Ramp(gap, 200.0f, 600.0f), -1.0f, 1.0f);
        made = true;
    } else if (computerWinner) {
        for (int i = 0; i < mRacerCount; ++i) {
            const GRacerInfo& r = mRacers[i];
            if (!r.GetIsHuman() || r.IsFinished()) continue;
            const float c = r.GetHudPctRaceComplete();
            const float gap = (100.0f - c) * 0.01f * length;
            if (gap > 0.0f) {
                // The loss is 0.1 plus up to 0.3 for the gap, scaled by how far the player got. At
                // 80 percent with Ramp at 1 that is 0.8 * 0.4 = 0.32 down.
                d = Clamp(d + 0.01f * c * (-0.1f - 0.3f * Ramp(gap, 0.0f, 300.0f)), -1.0f, 1.0f);
                made = true;
            }
        }
    } else if (knockedOutHuman) {
        const int raceLaps = mRaceParameters ? mRaceParameters->GetNumLaps() : mFigures.mNumLaps;
        // At least one lap, so the division below cannot be by zero.
        const int laps = raceLaps > 1 ? raceLaps : 1;
        const float lapLength = length / float(laps);
        const float c = knockedOutHuman->GetHudPctRaceComplete();
        // The distance to the end of the current lap, not of the race. With 6000 m in 3 laps and
        // 50 percent done, 3000 m are left, and modulo 2000 that gives 1000 m.
        float remaining = std::fmod(0.01f * length * (100.0f - c), lapLength);
        // fmod keeps the sign of its first operand, so progress above 100 percent would give a
        // negative rest.
        if (remaining < 0.0f) remaining += lapLength;
        if (remaining > 0.0f) {
            d = Clamp(d + 0.01f * c * (-0.1f - 0.3f * Ramp(remaining, 0.0f, 300.0f)), -1.0f, 1.0f);
            made = true;
        }
    }
    if (!made) return;
    mAdaptiveUpdated = true;
    mAdaptiveDifficulty = d;
    (gRaceResultCalls.mSetAdaptiveDifficulty ? gRaceResultCalls.mSetAdaptiveDifficulty : &StoreCareerAdaptiveDifficulty)(d);
}

void GRaceStatus::MakeCatchUpData() {
    if (!mRaceParameters) {
        MakeDefaultCatchUpData();
        return;
    }
    mCatchUp.mIntegral = mRaceParameters->GetCatchUpIntegral();
    mCatchUp.mDerivative = mRaceParameters->GetCatchUpDerivative();
    ParseCatchUpData(mRaceParameters->GetCatchUpSkill(), mRaceParameters->GetCatchUpSpread());
}

void GRaceStatus::MakeDefaultCatchUpData() {
    mCatchUp = CatchUpData();
    mCatchUp.mIntegral = 0.00005f;
    mCatchUp.mDerivative = 0.001f;
    mCatchUp.mSkillCount = 2;
    // Two equal entries make a flat table, with the same value at either end.
    mCatchUp.mSkill[0] = mCatchUp.mSkill[1] = 0.2f;
    mCatchUp.mSpreadCount = 2;
    mCatchUp.mSpread[0] = mCatchUp.mSpread[1] = 1000.0f;
}

// Entries past the returned count keep what they held before, so readers must go by the counts.
// Missing text gives a count of 0.
void GRaceStatus::ParseCatchUpData(const char* skill, const char* spread) {
    mCatchUp.mSkillCount = ParseArray(skill, mCatchUp.mSkill, CatchUpData::kTableSize);
    mCatchUp.mSpreadCount = ParseArray(spread, mCatchUp.mSpread, CatchUpData::kTableSize);
}

bool NotNumeric(char c) { return !((c >= '0' && c <= '9') || c == '-' || c == '.'); }

namespace {
// SplitChars takes a function returning int, so the bool test needs this wrapper.
int IsDifficultySeparator(char c) { return NotNumeric(c) ? 1 : 0; }
} // namespace

// Counts the tokens in a first pass and cuts the text in a second. The tokens point into text,
// which is changed in place and must outlive them; the caller frees the array with delete[].
int SplitChars(char* text, char*** tokens, int (*isSeparator)(char)) {
    int n = 0;
    for (char* p = text; *p;) {
        while (*p && isSeparator(*p)) ++p;
        if (!*p) break;
        ++n;
        while (*p && !isSeparator(*p)) ++p;
    }
    // Room for at least one entry, so the caller has an array to free even when there are no
    // tokens.
    char** out = new char*[n > 0 ? n : 1];
    int i = 0;
    for (char* p = text; *p && i < n;) {
        while (*p && isSeparator(*p)) ++p;
        if (!*p) break;
        out[i++] = p;
        while (*p && !isSeparator(*p)) ++p;
        // Steps past the terminator just written, which would otherwise end the loop after the
        // first token.
        if (*p) *p++ = '\0';
    }
    *tokens = out;
    return n;
}

// Reads an optional minus, digits and a fraction, without exponents: "-12.5" builds 12, adds 5 *
// 0.1 and is negated at the end.
float ParseFloat(char* text) {
    if (!text) return 0.0f;
    const bool negative = text[0] == '-';
    float value = 0.0f, scale = 0.1f;
    bool fraction = false;
    for (const char* p = negative ? text + 1 : text; *p; ++p) {
        if (*p == '.') {
            fraction = true;
            continue;
        }
        const int digit = *p >= '0' && *p <= '9' ? *p - '0' : 0;
        if (!fraction) {
            value = value * 10.0f + float(digit);
        } else {
            value += float(digit) * scale;
            scale *= 0.1f;
        }
    }
    return negative ? -value : value;
}

// Returns how many places of out were filled, at most capacity. The text is copied first because
// SplitChars writes into it.
int ParseArray(const char* text, float* out, int capacity) {
    if (!text || !out || capacity <= 0) return 0;
    const size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    char** tokens = nullptr;
    const int n = SplitChars(copy, &tokens, &IsDifficultySeparator);
    int count = 0;
    if (n > capacity) {
        float* values = new float[n];
        for (int i = 0; i < n; ++i) values[i] = ParseFloat(tokens[i]);
        // n points spread evenly over the places 0..capacity-1, read at each place.
        for (int i = 0; i < capacity; ++i) {
            // With 4 values for 3 places, at is 0, 1.5 and 3, so the middle place gets the mean of
            // values 1 and 2.
            const float at = capacity > 1 ? float(i) * float(n - 1) / float(capacity - 1) : 0.0f;
            int j = int(at);
            // The last place falls on n - 1, so j steps back to keep values[j + 1] inside the
            // array. n is at least 2 here, being above capacity.
            if (j >= n - 1) j = n - 2;
            const float t = at - float(j);
            out[i] = values[j] + t * (values[j + 1] - values[j]);
        }
        // Sets the last place to the exact last value, free of rounding. With a capacity of 1 this
        // is the value that remains.
        out[capacity - 1] = values[n - 1];
        delete[] values;
        count = capacity;
    } else {
        for (int i = 0; i < n; ++i) out[i] = ParseFloat(tokens[i]);
        count = n;
        // A single value is doubled, giving a flat table with two points.
        if (n == 1 && capacity >= 2) {
            out[1] = out[0];
            count = 2;
        }
    }
    delete[] tokens;
    delete[] copy;
    return count;
}
