// The opponent ids over the registered race source.
#include "data/dal_opponent.h"

#include "data/dal_manager.h"
#include "data/dal_race_source.h"
#include "foundation/base/bstring.h"

namespace {

constexpr int kHeats = 4, kFinalHeat = 3;

// Null covers both a missing source and a source without an opponent manager. The getters
// dereference the result unchecked, which holds only because each calls IsInterfaceValid first.
DALRaceSource* Registry() {
    DALRaceSource* s = DALRace::GetSource();
    return s != nullptr && s->HasOpponentManager() ? s : nullptr;
}

// The finish reasons that have a text of their own: out of the race one way or another.
bool HasReasonText(uint32_t reason) {
    return reason == 0x0A || reason == 0x2A || reason == 0x4A || reason == 0x20A || reason == 0x40A;
}

} // namespace

int DALOpponent::IsInterfaceValid(int, int a1, int, int) {
    DALRaceSource* s = Registry();
    return s != nullptr && s->OpponentExists(a1) ? 1 : 0;
}

int DALOpponent::GetFloat(int id, float& out, int a1, int a2, int) {
    if (!IsInterfaceValid(id, a1, -1, -1) || id != 18000) return 0;
    DALRaceSource& s = *Registry();
    int position = 0;
    float score = 0.0f;
    uint32_t reason = 0;
    // The heat index must be 0 to 3. On any failure here out keeps the caller's value.
    if (a2 < 0 || a2 >= kHeats || s.SkipFE() || !s.EventExists() || !s.HeatStat(a1, a2, position, score, reason))
        return 0;
    out = score;
    return 1;
}

int DALOpponent::GetInt(int id, int& out, int a1, int a2, int) {
    if (!IsInterfaceValid(id, a1, -1, -1)) return 0;
    DALRaceSource& s = *Registry();
    int position = 0, points[3] = {};
    float score = 0.0f;
    uint32_t reason = 0;
    switch (id) {
    case 18001:
        // The position is read from heat index 3, whatever a2 says.
        if (!s.EventExists() || !s.HeatStat(a1, kFinalHeat, position, score, reason)) return 0;
        out = position;
        return 1;
    case 18002: case 18003: case 18004: case 18005: {
        if (!s.EventExists() || !s.EventPoints(a1, points[0], points[1], points[2])) return 0;
        // 18002 is the sum and 18003 to 18005 are the single values: points 10, 3 and 2 give 15
        // for 18002 and 3 for 18004.
        out = id == 18002 ? points[0] + points[1] + points[2] : points[id - 18003];
        return 1;
    }
    case 18006:
        // Set before the checks, so a failed call leaves 0 here, while 18001 to 18005 leave out
        // unchanged.
        out = 0;
        if (s.SkipFE() || !s.EventExists() || !s.HeatStat(a1, a2, position, score, reason)) return 0;
        out = static_cast<int>(reason);
        return 1;
    case 18007: {
        float cashValue = 0.0f;
        if (!s.EventExists() || !s.EventRaceCash(cashValue)) {
            out = 0;
            return 0;
        }
        // The fraction is dropped before the split: 1999.9 becomes 1999, and 50 percent of that is
        // 999.
        const int cash = static_cast<int>(cashValue);
        int place = 0;
        // A place that cannot be read becomes 0, which wins nothing but is still served when the
        // split is valid.
        if (!gTheDALManager.GetInt(18001, place, a1, -1, -1)) place = 0;
        int split = 0;
        if (!s.CurrentHubAttribInt(kCashSplitAttrib, split)) split = 0;
        // The prize splits in percent for places 1 to 3.
        static constexpr int kSplits[2][3] = {{60, 30, 10}, {50, 30, 20}};
        if (split != 1 && split != 2) {
            out = 0;
            return 0;
        }
        out = place >= 1 && place <= 3 ? cash * kSplits[split - 1][place - 1] / 100 : 0;
        return 1;
    }
    case 18008:
        out = 0;
        // Without a king the answer 0 is served. With one, an opponent that is not a local AI also
        // gets 0, but the call reports failure.
        if (!s.IsKingPresent()) return 1;
        if (!s.OpponentIsLocalAI(a1)) return 0;
        out = 1;
        return 1;
    default: return 0;
    }
}

int DALOpponent::GetString(int id, char* buffer, int length, int a1, int a2, int) {
    if (!IsInterfaceValid(id, a1, -1, -1)) return 0;
    DALRaceSource& s = *Registry();
    if (id == 18009) {
        bSafeStrCpy(buffer, s.OpponentName(a1), length);
        return 1;
    }
    if (id != 18010) return 0;
    const char* text = s.LocalizedString(kFinishReasonText);
    int reason = 0;
    if (!GetInt(18006, reason, a1, a2, -1)) reason = 0;
    if (HasReasonText(static_cast<uint32_t>(reason))) {
        bSafeStrCpy(buffer, text ? text : "", length);
        return 1;
    }
    // Also reached when the reason could not be read, since it is then 0. The buffer is written
    // even though the call returns 0.
    bSafeStrCpy(buffer, "ERROR", length);
    return 0;
}
