// The language-hash ids: fixed tables of string hashes and the unit conversions.
#include "data/dal_lang_hash.h"

#include "data/dal_manager.h"
#include "data/dal_race_source.h"
#include "data/dal_vehicle.h"

#include <cstdio>

namespace {

// Turns a data id and a selector into a string hash from constant tables, or converts a distance
// or a speed. GetInt picks the table by id and the entry by a1; the answers that depend on units
// ask Metric, which reads the option through the global manager on each call, so a changed option
// shows at the next read. GetString goes one step further and has the race source look up the text
// of the speed label. Nothing is stored between calls.
bool Metric() {
    int units = 0;
    return gTheDALManager.GetInt(DALVehicle::kSpeedoUnits, units, -1, -1, -1) && units == 1;
}

constexpr uint32_t kPositions[12] = {0x43430727u, 0xC9A64EFBu, 0x443FAB5Au, 0xAC122037u, 0x4342D430u, 0x442E5F4Fu,
                                     0xFFC2867Cu, 0xA9488CB8u, 0xBE4AC445u, 0x443E1BC2u, 0x00D841BAu, 0x26C88E52u};
constexpr uint32_t kRankings[8] = {0xBEDBCA48u, 0xB857763Cu, 0xBFD86E7Bu, 0x9AC34778u,
                                   0xBEDB9751u, 0xBFC72270u, 0xC49895DDu, 0x97F9B3F9u};
constexpr uint32_t kUpgrades[7] = {0x14B2C044u, 0x81A78F95u, 0xE2E0B9D4u, 0x151F9327u,
                                   0x8861EA53u, 0x14B95469u, 0x3EB1C0F1u};

struct Slot {
    int mSlot;
    uint32_t mHash;
};
// The slot numbers have gaps, so GetInt searches for mSlot instead of indexing.
constexpr Slot kPartSlots[] = {{8, 0x7E3C2671u},   {10, 0x45C28B68u},  {72, 0xB5FA2E45u},  {79, 0x7E3F720Du},
                               {81, 0x077DAE2Bu},  {84, 0x712E8201u},  {85, 0x7E454DF0u},  {91, 0xD9832241u},
                               {95, 0x47392278u},  {123, 0x1DAC719Bu}, {124, 0x04CE5379u}, {125, 0x081EE202u},
                               {131, 0x48AB4ED7u}, {147, 0x240945FAu}, {149, 0x7E45ED77u}};

// Name, mixed-case name, description; 0 leaves the output as it was.
struct Location {
    int mNumber;
    uint32_t mHashes[3];
};
constexpr Location kLocations[] = {
    {6000, {0x420DC9B5u, 0x85830DF2u, 0xF2797681u}}, {6010, {0x420DCA19u, 0x35840B40u, 0xA6AEFF4Fu}},
    {6022, {0x420DCA1Au, 0u, 0u}},                   {6030, {0x420DCA18u, 0x358497A1u, 0xA90427F0u}},
    {6050, {0x420DC9D8u, 0x8584B315u, 0xF978F064u}}, {6071, {0x420DC9D4u, 0x858426B4u, 0xF723C7C3u}},
    {6080, {0x420DC9F6u, 0x35837EDFu, 0xA459D6AEu}}, {6090, {0x420DC9F2u, 0x85853F76u, 0xFBCE1905u}},
    {6100, {0x420DC9D0u, 0x85839A53u, 0xF4CE9F22u}}, {6111, {0x420DC98Eu, 0x8580DC6Eu, 0xE924D3FDu}},
    {6131, {0x420DCA17u, 0x3582F27Eu, 0xA204AE0Du}}, {6140, {0x420DC992u, 0x858168CFu, 0xEB79FC9Eu}},
    {6150, {0x420DC9B2u, 0x85828191u, 0xF0244DE0u}}, {6170, {0x420DC9AEu, 0x8581F530u, 0xEDCF253Fu}},
};

uint32_t SpeedLabel() { return Metric() ? 0x6127965Bu : 0x61279EDDu; }
int Hash(uint32_t h) { return static_cast<int>(h); }

} // namespace

int DALLangHash::GetInt(int id, int& out, int a1, int, int) {
    switch (id) {
    case 4000: out = Hash(SpeedLabel()); return 1;
    case 4001: out = Hash(0x81D35275u); return 1;
    case 4002: out = Hash(Metric() ? 0xA33BBF05u : 0x0AB39F12u); return 1;
    case 4003: out = Hash(Metric() ? 0x0AB39FAAu : 0x81D9E4F1u); return 1;
    case 4004: out = Hash(kNoText); return 1;
    case 4005:
        // Positions count from 1, so 12 reads index 11. Out of range, the output still becomes
        // kNoText although the answer is 0.
        if (a1 < 1 || a1 > 12) {
            out = Hash(kNoText);
            return 0;
        }
        out = Hash(kPositions[a1 - 1]);
        return 1;
    case 4007:
        // Upgrade levels count from 0, unlike positions and rankings, and a bad level leaves the
        // output alone.
        if (a1 < 0 || a1 > 6) return 0;
        out = Hash(kUpgrades[a1]);
        return 1;
    case 4008: case 4009: case 4010: {
        DALRaceSource* s = DALRace::GetSource();
        int number = 0;
        if (s == nullptr || !s->TrackLocation(static_cast<uint32_t>(a1), number)) return 0;
        // The id picks the column: 4010 reads mHashes[2]. For location 6022 that entry is 0, so
        // the output keeps the caller's value while the answer is still 1; a caller has to preset
        // it to notice.
        for (const Location& l : kLocations)
            if (l.mNumber == number && l.mHashes[id - 4008] != 0) out = Hash(l.mHashes[id - 4008]);
        return 1;
    }
    case 4011: {
        // Single precision, truncated toward zero, as the menus show them.
        const float metres = static_cast<float>(a1);
        // Metric returns a1 without passing through float, so large distances stay exact. Imperial
        // turns 100 into 328.084 and gives 328.
        out = Metric() ? a1 : static_cast<int>(metres * 3.28084f);
        return 1;
    }
    case 4012: {
        const float mps = static_cast<float>(a1);
        // A speed of 50 gives 111.8495 in imperial units, cut to 111.
        out = static_cast<int>(mps * (Metric() ? 3.6f : 2.23699f));
        return 1;
    }
    case 4013:
        if (a1 < 1 || a1 > 8) {
            out = 0;
            return 0;
        }
        out = Hash(kRankings[a1 - 1]);
        return 1;
    case 4014:
        for (const Slot& slot : kPartSlots)
            if (slot.mSlot == a1) {
                out = Hash(slot.mHash);
                return 1;
            }
        out = 0;
        return 0;
    default: return 0;
    }
}

int DALLangHash::GetString(int id, char* buffer, int length, int, int, int) {
    if (id == 4015) {
        if (length > 0) buffer[0] = '\0';
        return 0;
    }
    if (id != 4000) return 0;
    DALRaceSource* s = DALRace::GetSource();
    const char* text = s ? s->LocalizedString(SpeedLabel()) : nullptr;
    // A size of 0 makes snprintf write nothing, so a zero or negative length leaves the buffer
    // alone. With no source or no text the result is an empty string, still answered with 1.
    std::snprintf(buffer, length > 0 ? size_t(length) : 0, "%s", text ? text : "");
    return 1;
}
