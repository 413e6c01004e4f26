// The option commands over the options interface and the active profile.
#include "save/dal_options_commands.h"

#include "data/dal_hub.h"
#include "data/dal_manager.h"
#include "data/dal_race_source.h"
#include "foundation/base/bprintf.h"
#include "save/save_game_calls.h"
#include "sim/attrib/attrib.h"
#include "sim/iface/player.h"
#include "sim/iface/vehicle.h"

#include <cstring>

namespace {

// Runs the option commands: fills option lists, formats percent texts, picks the stored setting
// that fits the race, and gives a car its aid levels. The per-race commands share one path: a race
// type code from the race source is sorted into a kind, and the kind selects an entry in the
// player's option array. Results go out through pointers given at construction, and a null output,
// list or vehicle means that part is skipped. The commands write no state of their own, so they
// can be built, run and dropped on the stack.
constexpr u32 kOn = 0x417B2604, kOff = 0x70DFE5C2, kLow = 0x70DFDA39, kMedium = 0x31BFE5C8, kHigh = 0x8CD8D487;

enum class RaceKind { Speed, Grip, Drag, Drift, None };
// Sorts a type code by range: 3 is Speed, 9 Grip, 18 Drag, 27 Drift. The -1 that CurrentRaceType
// gives without a race lands in None, so callers need no separate test for it.
RaceKind KindOf(int type) {
    if (type >= 0 && type <= 5) return RaceKind::Speed;
    if (type >= 6 && type <= 14) return RaceKind::Grip;
    if (type >= 16 && type <= 21) return RaceKind::Drag;
    if (type >= 23 && type <= 31) return RaceKind::Drift;
    return RaceKind::None; // 15, 22 and the codes outside 0..31
}

// Folds "no player" and "no settings" into one null, so callers test once.
PlayerSettings* SettingsOf(const IPlayer* player) { return player ? player->GetSettings() : nullptr; }
int Stored(const PlayerSettings& p, PlayerSettings::RaceModeOption option) { return p.mRaceModeOptions[option]; }

// An aid switch of the race's mode; off in a drag race, without a mode and
// without a player or settings.
void WriteAid(const IPlayer* player, int* out, PlayerSettings::RaceModeOption speed,
              PlayerSettings::RaceModeOption grip, PlayerSettings::RaceModeOption drift) {
    const int type = DALOptionsCommands::CurrentRaceType();
    if (out == nullptr) return;
    const PlayerSettings* p = SettingsOf(player);
    // Missing settings are turned into None, so the cases that dereference p are reached only when
    // it is set. Drag has no case and takes the default.
    switch (p ? KindOf(type) : RaceKind::None) {
    case RaceKind::Speed: *out = Stored(*p, speed); return;
    case RaceKind::Grip: *out = Stored(*p, grip); return;
    case RaceKind::Drift: *out = Stored(*p, drift); return;
    default: *out = 0; return;
    }
}

} // namespace

// A null label leaves the text empty but keeps the value.
FETreeOptionItem::FETreeOptionItem(const char* label, float value) : mValue(value) {
    if (label == nullptr) return;
    // At most 63 characters are copied into the 64 bytes. mLabel starts zeroed, so the byte after
    // the copy is already the terminator.
    const size_t n = std::min(std::strlen(label), size_t(kLabelSize - 1));
    std::memcpy(mLabel, label, n);
}

void DALOptionsCommands::GetOptionList::Add(u32 hash, float value) {
    // Without a text hook the item is still added, with an empty label; its hash still tells which
    // text was meant.
    const char* text = gSaveTextCalls.mGetLocalizedString ? gSaveTextCalls.mGetLocalizedString(hash) : nullptr;
    FETreeOptionItem* item = new FETreeOptionItem(text, value);
    item->mLabelHash = hash;
    // From here the list owns the item.
    mList->AddTail(item);
}

void DALOptionsCommands::GetOptionList::Execute() {
    if (mList == nullptr) return;
    switch (mID) {
    case 5025: case 5027: case 5043: case 5044: case 5045: case 5046: case 5047: case 5048: case 5050:
    case 5054: case 5063: case 5065: case 5068: case 5084: case 5096: case 5101: case 5104: case 5105:
    case 5106: case 5109: case 5110: case 5113: case 5114: case 5115: case 5118: case 5119: case 5132:
    case 5134: case 12000: case 12003:
        // The order of the Add calls is the order in the list; the value, not the position, tells
        // on from off.
        Add(kOn, 1.0f);
        Add(kOff, 0.0f);
        return;
    case 5051:
        // Off comes first for this id, but the values stay 1 for on and 0 for off.
        Add(kOff, 0.0f);
        Add(kOn, 1.0f);
        return;
    case 5066:
    case 5133:
        // The third audio mode has a name but is not offered.
        Add(0x886E4AAD, 0.0f);
        Add(0x6B803EC6, 1.0f);
        return;
    case 5135:
        Add(0xB92B77CD, METRIC);
        Add(0x5E78621C, IMPERIAL);
        return;
    case 5103:
    case 5108:
    case 5112:
    case 5117: {
        Add(0x8504FAA8, CAMERA_CLOSE);
        Add(0x46A54F0B, CAMERA_FAR);
        // Stays 0 if the manager does not answer, and the hood view is then offered.
        int split = 0;
        gTheDALManager.GetInt(DALHub::kIsSplitScreenHub, split);
        if (split == 0) Add(0x1B50849C, CAMERA_HOOD); // no hood view on a split-screen hub
        Add(0x23F0DE5D, CAMERA_BUMPER);
        return;
    }
    case 5136:
        Add(0xB75F900D, 1.0f);
        Add(0xA35190EB, 0.0f);
        return;
    case 5102:
    case 5107:
    case 5111:
    case 5116:
        // Manual with clutch is not offered.
        Add(0x798A2F5A, 0.0f);
        Add(0xA177D9D1, 1.0f);
        return;
    case 5042:
        Add(0xD18E484E, 0.0f);
        Add(0x8B139859, 1.0f);
        Add(0xDD697FF5, 2.0f);
        return;
    case 5085:
    case 5099:
    case 5100:
        Add(kOff, 0.0f);
        Add(kLow, 1.0f);
        Add(kHigh, 2.0f);
        return;
    case 5097:
    case 5098:
        Add(kOff, 0.0f);
        Add(kLow, 1.0f);
        Add(kMedium, 2.0f);
        Add(kHigh, 3.0f);
        return;
    case 5087:
        // No off entry, so values start at 1 and are one more than the position in the list.
        Add(kLow, 1.0f);
        Add(kMedium, 2.0f);
        Add(kHigh, 3.0f);
        return;
    case 5009:
        // Only the values 1 and 3 are offered. The second item is 3, not 2, so the position cannot
        // stand in for the value.
        Add(kLow, 1.0f);
        Add(kHigh, 3.0f);
        return;
    default: return; // 5081, 5082 and every other id: no items
    }
}

void DALOptionsCommands::GetPercentOptionString::Execute() {
    if (mBuffer == nullptr || mSize <= 0) return;
    // Whole percents, to the nearest: a fraction read back from a float
    // (0.29 is 28.99...) shows what was set.
    const float percent = mValue * 100.0f;
    // The cast drops the fraction, so half is added away from zero first: 0.29 gives about 29.5
    // and then 29, and -0.125 gives -13 rather than -12.
    const int whole = int(percent < 0.0f ? percent - 0.5f : percent + 0.5f);
    // The size bounds the text: with 3 bytes, 29 percent comes out as "29", without the sign.
    bSNPrintf(mBuffer, mSize, "%d%%", whole);
}

int DALOptionsCommands::CurrentRaceType() {
    DALRaceSource* source = DALRace::GetSource();
    // HasRaceParameters is asked before RaceType, which is read only when there are parameters.
    return source && source->HasRaceParameters() ? source->RaceType() : -1;
}

void DALOptionsCommands::GetTransmission::Execute() {
    // The current event's race first, then the race runtime's.
    DALRaceSource* source = DALRace::GetSource();
    int type = -1;
    // The event's type is used only if the source reports one and it is not -1; otherwise the
    // runtime's type stands in. With an event of 18 and a runtime type of 9, the drag setting is
    // read.
    if (source == nullptr || !source->EventRaceType(type) || type == -1) type = CurrentRaceType();
    if (mOut == nullptr) return;
    const PlayerSettings* p = SettingsOf(mPlayer);
    if (p == nullptr) {
        *mOut = 0;
        return;
    }
    switch (KindOf(type)) {
    case RaceKind::Speed: *mOut = Stored(*p, PlayerSettings::kSpeedTransmission); return;
    case RaceKind::Grip: *mOut = Stored(*p, PlayerSettings::kGripTransmission); return;
    // The drag byte selects the automatic when set.
    case RaceKind::Drag: *mOut = Stored(*p, PlayerSettings::kDragTransmission0) == 1 ? 0 : 1; return;
    case RaceKind::Drift: *mOut = Stored(*p, PlayerSettings::kDriftTransmission); return;
    case RaceKind::None: *mOut = 0; return;
    }
}

void DALOptionsCommands::GetTractionControl::Execute() {
    WriteAid(mPlayer, mOut, PlayerSettings::kSpeedTraction, PlayerSettings::kGripTraction, PlayerSettings::kDriftTraction);
}

void DALOptionsCommands::GetElectronicControl::Execute() {
    // Takes the same path as traction control with the stability options, so a drag race gives 0
    // here too.
    WriteAid(mPlayer, mOut, PlayerSettings::kSpeedStability, PlayerSettings::kGripStability,
             PlayerSettings::kDriftStability);
}

void DALOptionsCommands::GetABSBreaks::Execute() {
    if (mOut == nullptr) return;
    const PlayerSettings* p = SettingsOf(mPlayer);
    *mOut = p ? Stored(*p, PlayerSettings::kGripABS) : 0; // one switch for every mode
}

void DALOptionsCommands::GetCameraType::Execute() {
    DALRaceSource* source = DALRace::GetSource();
    const bool status = source && source->HasRaceStatus();
    // The runtime's race only; unlike GetTransmission, the event's race is not asked.
    const int type = CurrentRaceType();
    if (mOut == nullptr) return;
    const PlayerSettings* p = SettingsOf(mPlayer);
    // Without a race status the far camera is given, even if the player has a stored one.
    if (p == nullptr || !status) {
        *mOut = PSC_FAR;
        return;
    }
    // The stored bytes: the split-screen hub's bumper rule is the options
    // screens', not the race's.
    switch (KindOf(type)) {
    case RaceKind::Speed: *mOut = ePlayerSettingsCameras(Stored(*p, PlayerSettings::kSpeedCamera)); return;
    case RaceKind::Grip: *mOut = ePlayerSettingsCameras(Stored(*p, PlayerSettings::kGripCamera)); return;
    case RaceKind::Drag: *mOut = ePlayerSettingsCameras(Stored(*p, PlayerSettings::kDragCamera)); return;
    case RaceKind::Drift: *mOut = ePlayerSettingsCameras(Stored(*p, PlayerSettings::kDriftCamera)); return;
    // A status whose type has no kind falls back on the player's current camera, not on the far
    // one.
    case RaceKind::None: *mOut = ePlayerSettingsCameras(p->mCurrentCamera); return;
    }
}

void DALOptionsCommands::SetDriverAids::Execute() {
    int level = mLevel;
    // level is passed by reference. If the manager does not fill it in, it stays -1 and the range
    // check below ends the command.
    if (level == -1) gTheDALManager.GetInt(DALIds::kAssistLevel, level, mPlayer);
    else gTheDALManager.SetInt(DALIds::kAssistLevel, level, mPlayer);
    // Comes after the store, so a race mode outside 1..4 still leaves the level saved. It also
    // guards both table lookups: level indexes three entries, and the mode less one indexes four.
    if (level < 0 || level > 2 || mRaceMode < 1 || mRaceMode > 4) return;
    const Attrib::Instance aids(Attrib::FindCollection(FEGlobal::kClassKey, kLevelCollections[level]));
    const void* found = aids.IsValid() ? aids.GetAttributePointer(kModeAttributes[mRaceMode - 1], 0) : nullptr;
    // A missing record reads as the attribute database's default data.
    const s32* record = static_cast<const s32*>(found ? found : static_cast<const void*>(Attrib::DefaultDataArea));
    if (mVehicle == nullptr) return;
    // The integers do not follow the aid numbers: aid 3 takes integer 5, aid 7 takes 3 and aid 8
    // takes 4. The record must therefore hold six integers.
    for (const AidCall& c : kCalls) mVehicle->SetDriverAidLevel(c.mAid, record[c.mInteger], true);
}
