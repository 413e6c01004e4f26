// The career record: defaults, hub cars, split-screen state, custom race-day
// damage and the saved chunk list.
#include "save/fe_career.h"

#include "data/dal_game_source.h"
#include "foundation/base/bprintf.h"
#include "foundation/base/name_hash.h"
#include "foundation/base/setting_registry.h"
#include "save/user_profile.h"

#include <cstring>

// Default() copies this and gStartingCash into the record whenever it runs, so a change shows at
// the next reset and not in a career already under way.
u8 sCareerStartBin = 0;
s32 gStartingCash = 0;
// A new career's cash for a development run: what a car lot purchase needs
// without a race won first.
static SettingRegistration sStartingCashSetting("StartingCash", gStartingCash, 0, 99999999);
bool IsSpecialEdition = false; // no build of this game is one

namespace FE::Career {

FECareer* FECareer::sInstance = nullptr;

void FECareer::CreateInstance() {
    if (sInstance == nullptr) sInstance = new FECareer;
}

u32 SMSMessage::GetMsgHash() const {
    // Number 7 gives "SMS_MESSAGE_007". The number is a u8, so the longest text is 15 characters
    // and a terminator, well inside the buffer.
    char text[32];
    bSNPrintf(text, int(sizeof text), "SMS_MESSAGE_%03d", int(mNumber));
    return bStringHash(text);
}

// Registers before its race-day record (a member) does: the base comes first.
FECareer::FECareer() : IMemcardSavable("FECareer", 1) { Default(); }

FECareer::~FECareer() {
    // Another FECareer can be destroyed without disturbing the shared one. Once the shared one is
    // gone, CreateInstance can make a new one.
    if (sInstance == this) sInstance = nullptr;
}

// The constructor and DefaultData both come here. The split-screen fields and the custom damage
// maps are not touched; ClearSSHubSettings and ClearCustomHubDamageInfo deal with those.
void FECareer::Default() {
    mHubEntered = false;
    mCurrentCar[0] = mCurrentCar[1] = kNoCar;
    for (int t = 0; t < kHubTypes; ++t)
        for (int p = 0; p < kPlayers; ++p) {
            mHubCars[t].mBackupCarType[p] = kNoBackupCar;
            for (int s = 0; s < kHubSlots; ++s) {
                // Handle and Resale must be used instead of indexing mHubCars: for type 0 they
                // lead to the base record's tables, which are indexed [player][slot], the other
                // way round from the type 1 tables.
                Handle(t, s, p) = kNoCar;
                mHubCars[t].mNameHash[s][p] = 0;
                mHubCars[t].mLogoHash[s][p] = 0;
                Resale(t, s, p) = 0.0f;
            }
        }
    mUnsaved = 0;
    mFlags = 0;
    mAdaptiveDifficulty = 0;
    mCash = gStartingCash + (IsSpecialEdition ? 10000 : 0);
    mRep = 0;
    mSavedValue16 = 0;
    mBin = sCareerStartBin;
    mTutorial = mControllerConfigLoads = mFeLocation = 0;
    mSavedValue = 0;
    // The repair-marker counts too: nothing else sets them before the data
    // layer first does, and a new career has none left over.
    for (int p = 0; p < kPlayers; ++p) mRepairMarkers[p] = mTotalRepairMarkers[p] = 0;
    for (int i = 0; i < kMessages; ++i) {
        SMSMessage& m = mMessages[i];
        // The number has to be set before the test below, because GetMsgHash builds the text's
        // name from it. A slot whose text is not found, or any slot when no lookup is installed,
        // goes back to kNone, so a used slot's index equals its message number.
        m.mNumber = u8(i);
        if (gSaveTextCalls.mDoesStringExist == nullptr || !gSaveTextCalls.mDoesStringExist(m.GetMsgHash()))
            m.mNumber = SMSMessage::kNone;
        m.mFlags = 0;
        // Slots 30 to 70 that have a text start with mFlags 2; the other slots start with 0.
        if (m.mNumber != SMSMessage::kNone && m.IsTip()) m.mFlags |= SMSMessage::kTipFlag;
    }
    std::memset(mCareerName, 0, sizeof mCareerName);
    std::memset(mTips, 0, sizeof mTips); // the tips shown
    mRaceDays.Default();
    mUnlockMask = 0;
}

namespace {
bool InRange(int player, int type, int slot) {
    return player >= 0 && player < FECareer::kPlayers && type >= 0 && type < FECareer::kHubTypes && slot >= 0 &&
           slot < FECareer::kHubSlots;
}
} // namespace

// Stores the handle with its name hash, logo hash and resale value together, so the four stay in
// step. Passing kNoCar empties the slot: the hashes become 0 and the value 0.0.
void FECareer::SetCarHandle(u32 handle, int player, eHubType type, int slot) {
    if (!InRange(player, type, slot)) return;
    float resale = 0.0f;
    u32 name = 0, logo = 0;
    // Without a user profile the handle is still stored, but its hashes and resale value stay
    // zero.
    if (handle != kNoCar && UserProfile::Get() != nullptr) {
        if (gSaveCarCalls.mCarNameAndLogo) gSaveCarCalls.mCarNameAndLogo(handle, name, logo);
        if (DALGameSource* g = DALGame::GetSource()) {
            const int blueprint = g->ActiveBlueprintNumber(handle);
            // A car whose active blueprint is number 3 keeps a resale value of 0.0; for other
            // numbers the total value is taken for that same blueprint.
            if (blueprint != 3) resale = float(g->CarTotalValue(handle, blueprint));
        }
    }
    Handle(type, slot, player) = handle;
    mHubCars[type].mNameHash[slot][player] = name;
    mHubCars[type].mLogoHash[slot][player] = logo;
    Resale(type, slot, player) = resale;
}

u32 FECareer::GetCarHandle(int player, eHubType type, int slot) const {
    // Handle has no const form, so the cast only gives access to it; nothing is written.
    // GetCarResaleValue does the same with Resale.
    return InRange(player, type, slot) ? const_cast<FECareer*>(this)->Handle(type, slot, player) : kNoCar;
}
u32 FECareer::GetCarNameHash(int player, eHubType type, int slot) const {
    return InRange(player, type, slot) ? mHubCars[type].mNameHash[slot][player] : 0;
}
u32 FECareer::GetCarManuLogoHash(int player, eHubType type, int slot) const {
    return InRange(player, type, slot) ? mHubCars[type].mLogoHash[slot][player] : 0;
}
float FECareer::GetCarResaleValue(int player, eHubType type, int slot) const {
    return InRange(player, type, slot) ? const_cast<FECareer*>(this)->Resale(type, slot, player) : 0.0f;
}
u8 FECareer::GetBackupCarType(int player, eHubType type) const {
    // The backup type is kept per player and hub type, so slot 0 is passed just to satisfy the
    // range check.
    return InRange(player, type, 0) ? mHubCars[type].mBackupCarType[player] : kNoBackupCar;
}
void FECareer::SetBackupCarType(u8 carType, int player, eHubType type) {
    if (InRange(player, type, 0)) mHubCars[type].mBackupCarType[player] = carType;
}

void FECareer::SetSSEventsPlayed(u32 event) {
    // One bit per event: event 5 sets 0x20. The limit matters because shifting a 32-bit value by
    // 32 or more is undefined.
    if (event <= 31) mSSEventsPlayed |= 1u << event;
}
bool FECareer::GetSSEventsPlayed(u32 event) const { return event < 32 && (mSSEventsPlayed >> event & 1) != 0; }
void FECareer::SetSSEventsNoCars(u32 event, u32 player) {
    if (event <= 31 && player < u32(kPlayers)) mSSEventsNoCars[player] |= 1u << event;
}
bool FECareer::GetSSEventsNoCars(u32 event, u32 player) const {
    return event < 32 && player < u32(kPlayers) && (mSSEventsNoCars[player] >> event & 1) != 0;
}
// The player ports are kept; -1 in mSSLastEvent is also its initial value.
void FECareer::ClearSSHubSettings() {
    mSSEventsPlayed = 0;
    mSSEventsNoCars[0] = mSSEventsNoCars[1] = 0;
    mSSState[0] = mSSState[1] = 0;
    mSSLastEvent = -1;
}

int FECareer::GetCustomHubDamageInfo(u32 carKey, int player) {
    if (player < 0 || player >= kPlayers) return 0;
    // Asking about an unknown car adds it at level 0, so a read can grow the map, which is why
    // this method is not const.
    return mCustomHubDamageMap[player].try_emplace(carKey, 0).first->second;
}
void FECareer::SetCustomHubDamageInfo(u32 carKey, int player, int level) {
    // A level outside 0 to 3 is ignored rather than clamped, so the car keeps the level it had.
    if (player >= 0 && player < kPlayers && level >= 0 && level <= 3) mCustomHubDamageMap[player][carKey] = level;
}
void FECareer::ClearCustomHubDamageInfo(int player) {
    for (int p = 0; p < kPlayers; ++p)
        if (player == -1 || player == p) mCustomHubDamageMap[p].clear();
}

// The order of these writes is the file format: LoadData reads the values back by position, so a
// change here needs the same change there. Only player 0 and hub type 0 are written.
void FECareer::SaveData(int) {
    // Going through s32 keeps the value in signed 32-bit range even where long is wider: kNoCar is
    // written as -1, and the u32 cast in LoadData turns it back into 0xFFFFFFFF.
    WriteIntToChunk(long(s32(mCurrentCar[0])), 0);
    WriteIntToChunk(mHubEntered ? 1 : 0, 0);
    WriteIntToChunk(mHubCars[0].mBackupCarType[0], 0);
    for (int s = 0; s < kHubSlots; ++s) {
        WriteIntToChunk(long(s32(Handle(0, s, 0))), 0);
        WriteIntToChunk(long(s32(mHubCars[0].mNameHash[s][0])), 0);
        WriteIntToChunk(long(s32(mHubCars[0].mLogoHash[s][0])), 0);
        WriteFloatToChunk(Resale(0, s, 0), 0);
    }
    WriteIntToChunk(long(s32(mFlags)), 0);
    WriteIntToChunk(mBin, 0);
    WriteIntToChunk(mCash, 0);
    WriteIntToChunk(mRep, 0);
    WriteIntToChunk(mAdaptiveDifficulty, 0);
    // The count goes ahead of the triples so that LoadData knows how many to consume before the
    // fields that follow.
    WriteIntToChunk(kMessages, 0);
    for (const SMSMessage& m : mMessages) {
        WriteIntToChunk(m.mNumber, 0);
        WriteIntToChunk(m.mFlags, 0);
        WriteIntToChunk(m.mValue, 0);
    }
    WriteIntToChunk(mSavedValue16, 0);
    WriteIntToChunk(mTutorial, 0);
    WriteIntToChunk(mControllerConfigLoads, 0);
    WriteIntToChunk(mFeLocation, 0);
    WriteIntToChunk(mSavedValue, 0);
    WriteStringToChunk(mCareerName, kNameSize, 0);
    WriteIntToChunk(long(s32(mUnlockMask)), 0);
}

bool FECareer::LoadData(int) {
    mCurrentCar[0] = u32(ReadInt(true));
    mHubEntered = ReadInt(true) != 0;
    mHubCars[0].mBackupCarType[0] = u8(ReadInt(true));
    for (int s = 0; s < kHubSlots; ++s) {
        Handle(0, s, 0) = u32(ReadInt(true));
        mHubCars[0].mNameHash[s][0] = u32(ReadInt(true));
        mHubCars[0].mLogoHash[s][0] = u32(ReadInt(true));
        Resale(0, s, 0) = ReadFloat(true);
    }
    mFlags = u32(ReadInt(true));
    mBin = u8(ReadInt(true));
    mCash = s32(ReadInt(true));
    mRep = s32(ReadInt(true));
    mAdaptiveDifficulty = s16(ReadInt(true));
    const long count = ReadInt(true);
    // Triples past the 150th are read and dropped. A count larger than the
    // record's chunks stops at the first failed read or the record's end,
    // so a damaged count cannot keep the load reading the same chunk.
    const bool failedBefore = sAbortLoad;
    // The flag is cleared so that the loop stops only for its own failed reads; the earlier value
    // is merged back after the loop, so a failure from before is not lost.
    sAbortLoad = false;
    for (long i = 0; i < count && !sAbortLoad; ++i) {
        SMSMessage m;
        m.mNumber = u8(ReadInt(true));
        m.mFlags = u8(ReadInt(true));
        m.mValue = u16(ReadInt(true));
        // The triple is read into a local first, so one cut short by a failed read never replaces
        // a message.
        if (!sAbortLoad && i < kMessages) mMessages[i] = m;
        if (!IsMoreChunks()) break;
    }
    sAbortLoad = sAbortLoad || failedBefore;
    mSavedValue16 = u16(ReadInt(true));
    mTutorial = u8(ReadInt(true));
    mControllerConfigLoads = u8(ReadInt(true));
    mFeLocation = u8(ReadInt(true));
    mSavedValue = s32(ReadInt(true));
    ReadString(mCareerName, kNameSize, true);
    // A stored name may fill all 32 bytes, so the last one is forced to be the terminator.
    mCareerName[kNameSize - 1] = '\0';
    mUnlockMask = u32(ReadInt(true));
    return true;
}

} // namespace FE::Career
