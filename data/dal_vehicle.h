// Slot 2: what the HUD gauges and the in-race screens show of the car a
// local player drives now (speed, engine speed, gear and shifting, boost and
// nitrous, staging and launch, who controls it, camera and HUD) and the name
// of the player's current car. a1 is the player's settings index. The car is
// reached only through the player -> simable -> interface chain below, each
// link null when missing. Reads only.
#pragma once
#include "sim/iface/dal_interface.h"

class IPlayer;
class ISimable;
class IVehicle;
class IInput;
class IEngine;
class IEngineDamage;
class IInductable;
class IRaceEngine;
class ITransmission;
class ICarAudio;
class IHumanAI;
class IPerpetrator;

class DALVehicle : public DALInterface {
public:
    static constexpr float kMpsToKmh = 3.6f, kMpsToMph = 2.23699f;
    static constexpr float kDriftCapMph = 100.0f;
    static constexpr int kSpeedoUnits = 5052, kTransmission = 5040, kCareerCar = 6002;
    static constexpr unsigned kHubStyleAttrib = 0xD335030Bu;
    static constexpr unsigned kNoText = 0x881F8EFAu;

    explicit DALVehicle(int number) : DALInterface(number) {}

    // Valid for every id; the writes are the base's (not handled).
    int GetFloat(int id, float& out, int a1, int a2, int a3) override;
    int GetInt(int id, int& out, int a1, int a2, int a3) override;
    int GetString(int id, char* buffer, int length, int a1, int a2, int a3) override;

    // The first local player whose settings index is index; null when none.
    static IPlayer* GetIPlayer(int index);
    static ISimable* GetISimable(int index);
    static IVehicle* GetIVehicle(int index);
    static IInput* GetIInput(int index);
    static IEngine* GetIEngine(int index);
    static IEngineDamage* GetIEngineDamage(int index);
    static IInductable* GetIInductable(int index);
    static IRaceEngine* GetIRaceEngine(int index);
    static ITransmission* GetITransmission(int index);
    static ICarAudio* GetICarAudio(int index);
    static IHumanAI* GetIHumanAI(int index);
    static IPerpetrator* GetIPerpetrator(int index);

    // m/s as the speedometer shows it: km/h with the metric option, else mph.
    static float DisplaySpeed(float mps);
};
