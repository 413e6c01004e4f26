// The post-race statistics rows and the standings list over the racer ids,
// the race status and the localised texts.
#include "data/dal_post_race.h"

#include "data/dal_manager.h"
#include "data/dal_race_source.h"
#include "data/dal_text_calls.h"
#include "foundation/base/bstring.h"

#include <cmath>

namespace DALPostRace {

// Never returns null, even without a race source, so the result can go straight into a copy or a
// format argument.
const char* Text(uint32_t hash) {
    DALRaceSource* s = DALRace::GetSource();
    const char* text = s != nullptr ? s->LocalizedString(hash) : nullptr;
    return text != nullptr ? text : "";
}

// The -1 also covers a missing source. It lies outside every type range that callers test, so it
// selects no type-specific rows.
int RaceType() {
    DALRaceSource* s = DALRace::GetSource();
    return s != nullptr && s->HasRaceParameters() ? s->RaceType() : -1;
}

} // namespace DALPostRace

// Mend: the texts were used as the format of the copy, so a name holding
// "%" printed what followed it on the stack.
DL_PR_PlayerStanding::DL_PR_PlayerStanding(const char* text0, const char* text1, const char* text2, unsigned second,
                                           unsigned tag)
    : mTag(tag), mSecond(second) {
    // Gathered in an array so that one loop applies the same size limit to all three; the row owns
    // its copies, and callers may pass short-lived buffers.
    const char* texts[3] = {text0, text1, text2};
    for (int i = 0; i < 3; ++i) bSafeStrCpy(mText[i], texts[i], kTextSize);
}

namespace {

using DALPostRace::Text;
using Units = DL_PR_GetStatsList::eDALUnits;

// The result of GetInt is ignored: when no value is supplied the hash stays 0, which matches
// neither kMphLabel nor kMetresLabel.
int LangHash(int id) {
    int v = 0;
    gTheDALManager.GetInt(id, v, -1, -1, -1);
    return v;
}
uint32_t StatsSpeedLabel() { return uint32_t(LangHash(4000)); }
uint32_t DistanceLabel() { return uint32_t(LangHash(4002)); }

// The localised label goes in as an argument, not as part of the format, so any braces or percent
// signs in it are not read as formatting. The buffer must hold kValueSize characters.
void WithLabel(char* text, int value, uint32_t label) {
    const DALFormatArg args[] = {DALFormatArg::Int(value), DALFormatArg::Text(Text(label))};
    DALText::Format(text, DL_PR_GetStatsList::kValueSize, "{0:d} {1:s}", args);
}
// The type of the value picks the overload: an int is written with "d", a double with "f.0".
// Callers cast to choose between them.
void WithLabel(char* text, double value, uint32_t label) {
    const DALFormatArg args[] = {DALFormatArg::Decimal(value), DALFormatArg::Text(Text(label))};
    DALText::Format(text, DL_PR_GetStatsList::kValueSize, "{0:f.0} {1:s}", args);
}
void Plain(char* text, int value) {
    const DALFormatArg args[] = {DALFormatArg::Int(value)};
    DALText::Format(text, DL_PR_GetStatsList::kValueSize, "{0:d}", args);
}
// Three dashes mean a kind without a display form; the four of kInvalidText mean a row or column
// that does not exist.
void None(char* text) { bSafeStrCpy(text, "---", DL_PR_GetStatsList::kValueSize); }

bool IntegerKind(Units u) {
    return u == DL_PR_GetStatsList::kNumber || u == DL_PR_GetStatsList::kLocalNumber || u == DL_PR_GetStatsList::kPoints;
}

} // namespace

// The two forms call each other but cannot loop: this one finishes kNumber, kLocalNumber and
// kPoints itself, and the float form hands back only the first two.
void DL_PR_GetStatsList::FormatStatString(char* text, int value, eDALUnits units) {
    switch (units) {
    case kNumber: Plain(text, value); return;
    // Here the localised text is itself the format, with the value as its only argument.
    case kLocalNumber: {
        const DALFormatArg args[] = {DALFormatArg::Int(value)};
        DALText::Format(text, kValueSize, Text(kLocalNumberFormat), args);
        return;
    }
    case kPoints: WithLabel(text, value, kPointsLabel); return;
    default: FormatStatString(text, float(value), units); return;
    }
}

void DL_PR_GetStatsList::FormatStatString(char* text, float value, eDALUnits units) {
    // The cast drops the fraction, so 12.9 shows as 12. Points stay in this form and are written
    // from the float value.
    if (IntegerKind(units) && units != kPoints) return FormatStatString(text, int(value), units);
    switch (units) {
    // The timer counts 4000 ticks to the second: 61.25 s becomes 245000 ticks.
    case kTime: DALText::PrintTime(text, int(std::lround(double(value) * 4000.0)), 0); return;
    case kDistance: {
        const uint32_t label = DistanceLabel();
        // Any label other than the metres one means feet, including 0 when no label is served. 100
        // m becomes 328.084 and shows as 328.
        const double shown = label != kMetresLabel ? double(value) * 3.28084 : double(value);
        WithLabel(text, int(std::lround(shown)), label);
        return;
    }
    case kSpeedKph: {
        const uint32_t label = StatsSpeedLabel();
        // Goes from km/h to m/s and then to mph: 100 becomes about 62.14 and shows as 62, because
        // speed is truncated where distance is rounded.
        const float shown = label == kMphLabel ? value * 0.27778f * 2.23699f : value;
        WithLabel(text, int(shown), label);
        return;
    }
    // The value already matches the player's unit, so converting it here would apply the factor
    // twice.
    case kSpeedDisplay: WithLabel(text, double(value), StatsSpeedLabel()); return;
    case kPoints: WithLabel(text, double(value), kPointsLabel); return;
    default: None(text); return;
    }
}

// The pointer leads into a row owned by mList, so it is good only until the next Execute clears
// the list.
const char* DL_PR_GetStatsList::GetStatsData(int row, int column) const {
    // Mend: a row at or past the rows read past the list.
    if (row < 0 || column < 0 || size_t(row) >= mList.size()) return kInvalidText;
    return mList[size_t(row)]->mText[column < 2 ? column : 2];
}

// Formats every figure first, then picks the rows for the race type and copies them into mList.
void DL_PR_GetStatsList::Execute() {
    const int r = mRacerIndex;
    // start is what the caller gets back when the manager supplies no value.
    auto readInt = [r](int id, int start) {
        int v = start;
        gTheDALManager.GetInt(id, v, r, -1, -1);
        return v;
    };
    auto readFloat = [r](int id) {
        float v = 0.0f;
        gTheDALManager.GetFloat(id, v, r, -1, -1);
        return v;
    };
    // Any one of these four being non-zero marks the racer as failed.
    const bool failed = readInt(1059, 0) != 0 || readInt(1068, 0) != 0 || readInt(1067, 0) != 0 || readInt(1065, 0) != 0;
    const char* notFinished = Text(kNotFinishedText);
    const char* noValue = Text(kNoValueText);

    // The rows chosen below only point at these buffers. That works because each
    // DL_PR_PlayerStanding copies its texts before Execute returns.
    char raceTime[kValueSize], totalTime[kValueSize], bestLap[kValueSize], topSpeed[kValueSize], average[kValueSize];
    char sectorPoints[kValueSize], sectors[kValueSize], bestSector[kValueSize];
    char reaction[kValueSize], sixtyFoot[kValueSize], zeroTo100[kValueSize], zeroTo60[kValueSize];
    char checkpointSpeed[kValueSize], checkpointsWon[kValueSize], topCheckpoint[kValueSize];
    char drifts[kValueSize], totalPoints[kValueSize];
    FormatStatString(raceTime, readFloat(1007), kTime);
    FormatStatString(totalTime, readFloat(1008), kTime);
    FormatStatString(bestLap, readFloat(1016), kTime);
    FormatStatString(topSpeed, readFloat(1000), kSpeedDisplay);
    FormatStatString(average, readFloat(1001), kSpeedDisplay);
    FormatStatString(sectorPoints, readInt(1109, 0), kPoints);
    Plain(sectors, readInt(1110, 0));
    FormatStatString(bestSector, readInt(1112, 0), kPoints);
    FormatStatString(reaction, readFloat(1045), kTime);
    FormatStatString(sixtyFoot, readFloat(1046), kTime);
    FormatStatString(zeroTo100, readFloat(1047), kTime);
    FormatStatString(zeroTo60, readFloat(1048), kTime);
    // The checkpoint speeds arrive in km/h and need converting, unlike the top and average speeds
    // above, which are already in display units.
    FormatStatString(checkpointSpeed, readFloat(1034), kSpeedKph);
    Plain(checkpointsWon, readInt(1115, 0));
    FormatStatString(topCheckpoint, readFloat(1033), kSpeedKph);
    Plain(drifts, readInt(1092, 0));
    WithLabel(totalPoints, readInt(1078, -1), kPointsLabel);
    // Emptied first so that a racer without a name does not keep the previous one's.
    mRacerName[0] = '\0';
    gTheDALManager.GetString(1116, mRacerName, int(sizeof mRacerName), r, -1, -1);

    // Cleared before the type check, so a race of unknown type gives an empty page and not the
    // last race's rows.
    mList.clear();
    const int type = DALPostRace::RaceType();
    if (type < 0 || type > 31) return;
    struct Row {
        uint32_t mLabel;
        const char* mValue;
        bool mAlways = false; // shown even when the racer failed
    };
    std::vector<Row> rows;
    // Types 15 and 22 match no branch and end with no rows.
    if (type == 0 || type == 1 || type == 5) {
        rows = {{0x23699915, totalTime}, {0x79D34FB7, topSpeed}, {0x5229AA74, average}};
    } else if (type == 2) {
        rows = {{0xEBC52B1E, raceTime}, {0x236B8FF2, topSpeed}, {0x5229AA74, average}};
    } else if (type == 3 || type == 4) {
        rows = {{0x105F165D, checkpointSpeed}, {0xEBC52B1E, raceTime}, {0x049D3C57, checkpointsWon},
                {0xA2211C6C, topCheckpoint},   {0x236B8FF2, topSpeed}, {0x5229AA74, average}};
    } else if ((type >= 6 && type <= 8) || (type >= 12 && type <= 14)) {
        rows = {{0xEBC52B1E, raceTime}, {0x033DDF25, bestLap}, {0x236B8FF2, topSpeed}, {0x5229AA74, average}};
    } else if (type >= 9 && type <= 11) {
        rows = {{0xD021646E, sectorPoints}, {0xC144C2D0, sectors}, {0xF8596C7C, bestSector},
                {0x033DDF25, bestLap},      {0x236B8FF2, topSpeed}, {0x5229AA74, average}};
    } else if (type >= 16 && type <= 18) {
        rows = {{0xEBC52B1E, raceTime}, {0x236B8FF2, topSpeed}, {0x5DF8E5EC, reaction}};
        // The unit changes only the labels of these three rows; the times are the same buffers in
        // both cases.
        if (StatsSpeedLabel() == kMphLabel)
            rows.insert(rows.end(), {{0x338DCECB, zeroTo60}, {0x1ABC2914, zeroTo100}, {0x6EF4E2BB, sixtyFoot}});
        else
            rows.insert(rows.end(), {{0xADF7B18E, zeroTo60}, {0x79027FB7, zeroTo100}, {0x9002F77E, sixtyFoot}});
    } else if (type >= 19 && type <= 21) {
        rows = {{0x93217273, totalPoints}};
    } else if (type >= 23) {
        rows = {{0x83EF9AC4, drifts, true}, {0x236B8FF2, topSpeed, true}};
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const char* value = rows[i].mValue;
        // For a failed racer the first row says not finished and the others show the no-value
        // text, while the labels stay. In type 2 the race time reads not finished, and top speed
        // and average have no value. Rows marked mAlways keep their figures.
        if (failed && !rows[i].mAlways) value = i == 0 ? notFinished : noValue;
        mList.push_back(std::make_unique<DL_PR_PlayerStanding>(Text(rows[i].mLabel), "", value, 0u, 0u));
    }
}

// The text is emptied first, so every early return leaves "". The buffer must hold kValueSize
// characters.
void DL_PR_GetStandingsList::GetPlayerResult(char* text, unsigned opponent) {
    text[0] = '\0';
    DALRaceSource* s = DALRace::GetSource();
    int position = 0, type = -1;
    float value = 0.0f;
    uint32_t state = 0;
    if (s == nullptr || !s->EventExists() || !s->HeatStat(int(opponent), 3, position, value, state)) return;
    // When the event gives no type, type stays -1 and the result is written as a time.
    s->EventRaceType(type);
    if (type >= 3 && type <= 5) {
        DL_PR_GetStatsList::FormatStatString(text, value, DL_PR_GetStatsList::kSpeedKph);
    } else if (type >= 9 && type <= 11) {
        WithLabel(text, int(value), DL_PR_GetStatsList::kPointsLabel);
    } else {
        DL_PR_GetStatsList::FormatStatString(text, value, DL_PR_GetStatsList::kTime);
    }
}
