// The career as the front end keeps it: each player's current car, the cars
// chosen for each hub type, the flags, bin, cash, reputation and adaptive
// difficulty, the 150 phone messages, the tutorial and location bytes, the
// split-screen hub state, each player's custom race-day damage, the career
// file's name and the custom race days. A saved record of the career file.
// The fields the career ids read and change are the data layer's career
// record (DALCareerRecord, a base of this one), which the game source hands
// to the career interface: current cars, the career hub type's car handles
// and resale values, flags, bin, cash, reputation, difficulty, repair
// markers, tutorial, load count, location, the tips shown and the
// hub-entered flag.
#pragma once
#include "data/dal_game_source.h"
#include "platform/os_types.h"
#include "save/custom_race_day.h"

#include <map>

// The career's start: the bin and the cash (10,000 more in a special edition).
extern u8 sCareerStartBin;
extern s32 gStartingCash;
extern bool IsSpecialEdition;

namespace FE::Career {

struct SMSMessage {
    static constexpr u8 kNone = 255;
    static constexpr u8 kTipFlag = 1u << 1;
    u8 mNumber = kNone;
    u8 mFlags = 0;
    u16 mValue = 0;
    // The hash of "SMS_MESSAGE_%03d" with the number.
    u32 GetMsgHash() const;
    bool IsTip() const { return s8(mNumber) >= 30 && s8(mNumber) <= 70; }
};

template <int N>
class FEBitField {
public:
    static constexpr int kChunkBits = 8, kChunks = (N + 7) / 8;
    bool Test(int i) const { return i >= 0 && i < N && (mBits[i / 8] >> (i % 8) & 1) != 0; }
    void Set(int i) {
        if (i >= 0 && i < N) mBits[i / 8] = u8(mBits[i / 8] | 1u << (i % 8));
    }
    void ClearAll() {
        for (u8& b : mBits) b = 0;
    }

private:
    u8 mBits[kChunks] = {};
};

class FECareer : public Uq::Memcard::IMemcardSavable, public DALCareerRecord {
public:
    static constexpr int kPlayers = 2, kHubTypes = 2, kHubSlots = 5, kMessages = 150, kNameSize = 32;
    static constexpr u32 kNoCar = 0xFFFFFFFFu;
    static constexpr u8 kNoBackupCar = 5;
    enum eHubType : int { kHubType0 = 0, kHubType1 = 1 };

    static FECareer* sInstance;
    static void CreateInstance(); // a second call keeps the first

    FECareer();
    ~FECareer() override;

    void Default();
    void DefaultData(int) override { Default(); }
    void SaveData(int) override;
    bool LoadData(int) override;

    // Hub cars; out-of-range arguments change nothing and read as no car.
    void SetCarHandle(u32 handle, int player, eHubType type, int slot);
    u32 GetCarHandle(int player, eHubType type, int slot) const;
    u32 GetCarNameHash(int player, eHubType type, int slot) const;
    u32 GetCarManuLogoHash(int player, eHubType type, int slot) const;
    float GetCarResaleValue(int player, eHubType type, int slot) const;
    u8 GetBackupCarType(int player, eHubType type) const;
    void SetBackupCarType(u8 carType, int player, eHubType type);

    // Split-screen hub state.
    void SetSSEventsPlayed(u32 event);
    bool GetSSEventsPlayed(u32 event) const;
    void SetSSEventsNoCars(u32 event, u32 player);
    bool GetSSEventsNoCars(u32 event, u32 player) const;
    void ClearSSHubSettings();
    s8 GetSSPlayerPort(int player) const { return player >= 0 && player < kPlayers ? mSSPlayerPort[player] : 0; }
    void SetSSPlayerPort(int player, s8 port) {
        if (player >= 0 && player < kPlayers) mSSPlayerPort[player] = port;
    }

    // Custom race-day damage levels (0 to 3) by car key.
    int GetCustomHubDamageInfo(u32 carKey, int player);
    void SetCustomHubDamageInfo(u32 carKey, int player, int level);
    void ClearCustomHubDamageInfo(int player); // -1: both

    const SMSMessage& GetMessage(int i) const { return mMessages[i < 0 || i >= kMessages ? 0 : i]; }
    CustomRaceDayMemcard& GetCustomRaceDays() { return mRaceDays; }

    // Hub type 1's car table, and both types' name and logo hashes and
    // backup car types (type 0's handles and resale values are the base's).
    struct HubCars {
        u32 mHandle[kHubSlots][kPlayers];
        float mResale[kHubSlots][kPlayers];
        u32 mNameHash[kHubSlots][kPlayers];
        u32 mLogoHash[kHubSlots][kPlayers];
        u8 mBackupCarType[kPlayers];
    } mHubCars[kHubTypes] = {};
    u32& Handle(int type, int slot, int player) {
        return type == kHubType0 ? mHubCarHandle[player][slot] : mHubCars[type].mHandle[slot][player];
    }
    float& Resale(int type, int slot, int player) {
        return type == kHubType0 ? mHubCarResale[player][slot] : mHubCars[type].mResale[slot][player];
    }
    u32 mSSEventsPlayed = 0;
    u32 mSSEventsNoCars[kPlayers] = {};
    s32 mSSLastEvent = -1;
    s32 mSSState[2] = {};
    s8 mSSPlayerPort[kPlayers] = {};
    std::map<u32, int> mCustomHubDamageMap[kPlayers];
    s32 mUnsaved = 0;
    s32 mSavedValue = 0;
    SMSMessage mMessages[kMessages];
    u16 mSavedValue16 = 0;
    char mCareerName[kNameSize] = {};
    u32 mUnlockMask = 0;
    static_assert(sizeof(DALCareerRecord::mTips) == FEBitField<67>::kChunks);

private:
    CustomRaceDayMemcard mRaceDays;
};

} // namespace FE::Career
