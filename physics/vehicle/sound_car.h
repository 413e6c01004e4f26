// The sound behaviours: the AUDIO mechanic of a car. Like the draw behaviour
// it opens a service for the car; each audio update the car's sound
// connection hands it an empty packet, which it fills from the engine,
// gearbox, driver input, chassis and tyres. SoundRacer adds engine damage,
// forced induction, drafting and wheel damage, and tells the car's sound
// state of damage and repairs.
#pragma once
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "physics/behavior.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/car_sound_packets.h"

class IChassis;
class IDrafter;
class IEngine;
class IEngineDamage;
class IHumanAI;
class IInductable;
class IInput;
class INISCarControl;
class ITransmission;
class IVehicleAI;
class IWheelDamage;

class SoundCar : public VehicleBehavior, public ICarAudio, public IAudible {
public:
    ~SoundCar() override;

    bool OnService(HSIMSERVICE service, Sim::Packet* packet) override;
    void Reset() override {}
    void OnBehaviorChange(const UCrc32& mechanic) override;

    float GetRPM() const override { return mAudioRPM; }
    bool IsAudible() const override;

    HSIMSERVICE GetSoundService() const { return mSoundService; }

protected:
    SoundCar(const BehaviorParams& params, Sound::Context context);

    virtual void OnService(SoundConn::Pkt_Car_Service& packet);
    // Called at the end of every wheel's items.
    virtual void OnServiceTire(SoundConn::Pkt_Car_Service&, unsigned /*wheel*/, Sound::WheelConfig /*index*/) {}

    Sound::Context mContext;
    IEngine* mEngine = nullptr;
    IInput* mInput = nullptr;
    ITransmission* mTransmission = nullptr;
    IChassis* mChassis = nullptr;
    IVehicleAI* mVehicleAI = nullptr;
    IHumanAI* mHumanAI = nullptr;
    INISCarControl* mNISCarControl = nullptr;

private:
    void CacheEngine();

    HSIMSERVICE mSoundService = nullptr;
    float mAudioRPM = 0.0f;
    float mMinRPM = 0.0f;
    float mRedline = 0.0f;
    float mMaxRPM = 0.0f;
};

class SoundRacer : public SoundCar {
public:
    static Behavior* Construct(const BehaviorParams& params);
    ~SoundRacer() override;

    void OnBehaviorChange(const UCrc32& mechanic) override;

    // Both set the sound state of the message's car (any car: every racer
    // listens) to the car's overall damage / 3.
    void DamageNotification(const MNotifyCarDamage& message);
    void RepairNotification(const MNotifyCarRepaired& message);

protected:
    SoundRacer(const BehaviorParams& params, Sound::Context context);

    void OnService(SoundConn::Pkt_Car_Service& packet) override;
    void OnServiceTire(SoundConn::Pkt_Car_Service& packet, unsigned wheel, Sound::WheelConfig index) override;

private:
    static Sound::Context ContextOf(const IVehicle* vehicle);

    IEngineDamage* mEngineDamage = nullptr;
    IInductable* mInductable = nullptr;
    IWheelDamage* mWheelDamage = nullptr;
    IDrafter* mDrafter = nullptr;
    Verude::HHANDLER mDamageHandler = nullptr;
    Verude::HHANDLER mRepairHandler = nullptr;
};
