// The career as the front end keeps it: each player's current car, the cars
// chosen for each hub type, the flags, bin, cash, reputation and adaptive
// difficulty, the 150 phone messages, the tutorial and location bytes, the
// split-screen hub state, each player's custom race-day damage, the career
// file's name and the custom race days. A saved record of the career file.
#pragma once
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

class FECareer : public Uq::Memcard::IMemcardSavable {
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

    u32 mCurrentCar[kPlayers] = {kNoCar, kNoCar};
    struct HubCars {
        u32 mHandle[kHubSlots][kPlayers];
        u32 mNameHash[kHubSlots][kPlayers];
        u32 mLogoHash[kHubSlots][kPlayers];
        float mResale[kHubSlots][kPlayers];
        u8 mBackupCarType[kPlayers];
    } mHubCars[kHubTypes] = {};
    u8 mHubEntered = 0;
    // The repair markers of a race day outside the career hubs; not saved.
    s32 mRepairMarkers[kPlayers] = {};
    s32 mTotalRepairMarkers[kPlayers] = {};
    u32 mSSEventsPlayed = 0;
    u32 mSSEventsNoCars[kPlayers] = {};
    s32 mSSLastEvent = -1;
    s32 mSSState[2] = {};
    s8 mSSPlayerPort[kPlayers] = {};
    std::map<u32, int> mCustomHubDamage[kPlayers];
    s32 mUnsaved = 0;
    s32 mSavedValue = 0;
    u32 mFlags = 0;
    u8 mBin = 0;
    s32 mCash = 0;
    s32 mRep = 0;
    s16 mAdaptiveDifficulty = 0;
    SMSMessage mMessages[kMessages];
    u16 mSavedValue16 = 0;
    u8 mTutorial = 0, mControllerConfigLoads = 0, mFeLocation = 0;
    char mCareerName[kNameSize] = {};
    u32 mUnlockMask = 0;
    FEBitField<67> mTipsShown;

private:
    CustomRaceDayMemcard mRaceDays;
};

} // namespace FE::Career
