// Slot 6: the career: cash net of the garage's cart, reputation, the career
// flags, each player's current car, car damage and repair costs, repair
// markers, tips, the adaptive difficulty, the car name being edited and a few
// names, read and changed through the game source (dal_game_source.h).
#pragma once
#include "sim/iface/dal_interface.h"

#include <cstdint>

// The damage amounts (0 to 3) at which a car reaches levels 1, 2 and totalled.
extern float Tweak_Level1Damage;   // 1.0
extern float Tweak_Level2Damage;   // 2.0
extern float Tweak_TotalledDamage; // 3.0

class DALCareer : public DALInterface {
public:
    enum eCarDamageLevel : int { kDamageNone = 0, kDamageLevel1 = 1, kDamageLevel2 = 2, kDamageTotalled = 3 };
    enum Id : int {
        kAdaptiveDifficulty = 6000, kCareerIsActive = 6001, kCar = 6002, kNumCareerCars = 6003, kBin = 6004,
        kCash = 6005, kRep = 6006, kCareerStarted = 6007, kRaceWeekend = 6008, kGameOver = 6009,
        kCareerCompleted = 6010, kCareerPercent = 6011, kGamePercent = 6012, kTutorial = 6013,
        kControllerConfigLoads = 6014, kFeLocation = 6015, kCarUnlocked = 6016, kRepairMarkers = 6017,
        kTotalRepairMarkers = 6018, kTipShown = 6019, kCurrentCarDamageLevel = 6020, kCarDamageLevel = 6021,
        kCarDamageCost = 6022, kCurrentCarFloatDamage = 6023, kCarFloatDamage = 6024, kCareerStartCar = 6025,
        kSpecialEditionHubs = 6027, kCrownAnimation = 6028, kAllKingsDefeated = 6029,
        kLastShowdownDefeated = 6030, kLastGripKingDefeated = 6034, kKingIntro = 6035, kKingProgress = 6040,
        kCanResumeCareer = 6041, kHasStartupHub = 6042, kCustomizationMovieSeen = 6043, kCareerMapSeen = 6044,
        kTunerLeaderboardSeen = 6048, kMinimapFilename = 6049, kProfileName = 6050, kPlayerName = 6051,
        kCarName = 6052, kIsMovieToPlay = 6026, kNameOfMovieToPlay = 6053,
    };
    // Bits of the career flags word.
    enum Flag : uint32_t {
        kFlagStarted = 1u << 0, kFlagGameOver = 1u << 2, kFlagCompleted = 1u << 3, kFlagRaceWeekendShown = 1u << 4,
        kFlagLastShowdown = 1u << 5, kFlagCustomizationMovie = 1u << 10,
    };
    static constexpr uint32_t kHubStyleKey = 0xD335030B;
    // The tiers a car's front-end tier index byte (0-8) names; a car is
    // unlocked with its tier.
    static constexpr uint32_t kCarTiers[9] = {0x7ACAB1AF, 0x446F3129, 0xDE21C019, 0xF4BBD847, 0xF76227D9,
                                              0xB770D315, 0x7CE41326, 0x269AD4A7, 0x053833F3};
    static constexpr int kCareerRaceDay = 6;
    static constexpr uint32_t kFirstChallengeHub = 0x055DB9CA;
    static constexpr uint32_t kCareerStartCarPreset = 0x54C61724;
    static constexpr uint32_t kPlayerNameHash = 0x44885A91;
    static constexpr int kRepairMarkerKind = 15, kTotalledRepairMarkerKind = 16;
    static constexpr int kCarNameSize = 64;

    explicit DALCareer(int number) : DALInterface(number) {}
    int GetFloat(int id, float& out, int a1, int a2, int a3) override;
    int SetFloat(int id, float value, int a1, int a2, int a3) override;
    int GetInt(int id, int& out, int a1, int a2, int a3) override;
    int SetInt(int id, int value, int a1, int a2, int a3) override;
    int IncrementInt(int id, int amount, int a1, int a2, int a3) override;
    int GetString(int id, char* buffer, int length, int a1, int a2, int a3) override;
    int SetString(int id, const char* text, int a1, int a2, int a3, int a4) override;

    // The damage amount of a car for a player: the car's car-career record in
    // the front end and in a career hub, else the player's custom race-day level.
    static int GetCarFloatDamageLevel(float& out, uint32_t car, int player);
    static int SetCarFloatDamageLevel(uint32_t car, int player, float amount);
    static int GetCarDamageLevel(int& out, uint32_t car, int player);
    // Whether all six king hubs are won or dominated (6029); 0 when one is missing.
    static int GetIsAllKingsDefeated(int& out);

    // The career movies waiting to be played, first in first out: 6026 says
    // whether one waits, 6053 gives the next one's name and takes it off.
    static constexpr int kMovieQueueSize = 4, kMovieNameSize = 64;
    // False when the queue is full.
    static bool QueueCareerMovie(const char* name);
    static void ClearCareerMovies();

private:
    char mCarName[kCarNameSize] = {};
};

namespace DALCareerHelpers {
int DamageFloatToLevel(float amount);
float DamageLevelToFloat(int level);
int DamageVehicleDBToDALCareerLevel(int level);
} // namespace DALCareerHelpers
