// The car events: registered by name, queued on the general queue, and run
// there against the car found again by handle. What they ask of the race,
// messages, cameras and car rendering goes through the hook tables.
#include "sim/events/vehicle_events.h"

#include "foundation/base/name_hash.h"
#include "sim/events/general_queue.h"
#include "sim/events/hud_events.h"
#include "sim/iface/camera_calls.h"
#include "sim/iface/chassis.h"
#include "sim/iface/engine.h"
#include "sim/iface/hud_event_calls.h"
#include "sim/iface/message_calls.h"
#include "sim/iface/player.h"
#include "sim/iface/race_calls.h"
#include "sim/iface/render_calls.h"
#include "sim/iface/reset_calls.h"
#include "sim/iface/simable.h"
#include "sim/iface/sound_event_calls.h"
#include "sim/iface/vehicle.h"


namespace {
// Runs each car event from its destructor, so destroying the event is what carries it out. Fire
// only queues the event and reports whether Queue returned one. The car may be gone by the time
// the event runs, so each destructor looks it up by handle first and does nothing when it is not
// found. Calls into the race are made only while a race status exists.
constexpr EventSys::EventDefinition VehicleDefinition(const char* name) {
    return EventSys::EventDefinition{stringhash32(name), name, 0, nullptr, 0, nullptr, 4};
}


// The suspension mechanic's key (BEHAVIOR_MECHANIC_SUSPENSION), the one a
// player's car swaps between its own chassis and the AI's.
constexpr UCrc32 kSuspensionMechanic{0x511ABD7Bu};
constexpr UCrc32 kChassisHuman{"ChassisHuman"};

// The car-render events VehicleRenderConn::HandleEvent plays.
enum RenderEvent : int { kMissShift = 0, kPerfectShift = 1, kPerfectLaunch = 2, kShiftUp = 3, kShiftDown = 4 };

// The car when it still exists and a local player drives it.
ISimable* FindPlayerCar(HSIMABLE handle) {
    ISimable* car = ISimable::FindInstance(handle);
    // A missing car and a car without a player both give null, so callers need a single test.
    return car != nullptr && car->IsPlayer() ? car : nullptr;
}

// Drops the hook's answer. The perfect shift and perfect launch events call the hook directly
// because they act on that answer.
void PlayRenderEvent(const ISimable& car, int event) {
    Sim::CallOr(false, Sim::gRenderCalls.mVehicleRenderEvent, car.GetWorldID(), event);
}

void GameBreakerOff(IPlayer* player) {
    // The call is a toggle, so the state is tested first; without that, a player who is not in it
    // would be switched into it.
    if (player != nullptr && player->InGameBreaker()) player->ToggleGameBreaker();
}
} // namespace

// #E makes the class name both the registered name and the text that is hashed, so renaming a
// class changes its key. The registration comes after the definition it takes, because objects in
// one file are initialised in the order they are defined.
#define KL_VEHICLE_EVENT(E)                                                       \
    const EventSys::EventDefinition E::EventDefinition = VehicleDefinition(#E);          \
    const char* E::GetEventName() const { return EventDefinition.mName; }         \
    bool E::Fire(HSIMABLE car) { return EventSys::Queue<E>(car) != nullptr; }                          \
    namespace {                                                                   \
    const EventSys::EventRegistration sRegister##E(E::EventDefinition);           \
    }
KL_VEHICLE_EVENT(EEngineBlown)
KL_VEHICLE_EVENT(EPlayerAirborne)
KL_VEHICLE_EVENT(EPlayerTriggeredNOS)
KL_VEHICLE_EVENT(EMissShift)
KL_VEHICLE_EVENT(EPerfectShift)
KL_VEHICLE_EVENT(EPerfectLaunch)
#undef KL_VEHICLE_EVENT

const EventSys::EventDefinition EPlayerShift::EventDefinition = VehicleDefinition("EPlayerShift");
const char* EPlayerShift::GetEventName() const { return EventDefinition.mName; }
const EventSys::EventDefinition EEnableAIPhysics::EventDefinition = VehicleDefinition("EEnableAIPhysics");
const char* EEnableAIPhysics::GetEventName() const { return EventDefinition.mName; }
namespace {
const EventSys::EventRegistration sRegisterEPlayerShift(EPlayerShift::EventDefinition);
const EventSys::EventRegistration sRegisterEEnableAIPhysics(EEnableAIPhysics::EventDefinition);
} // namespace

// Written outside the macro, as is EEnableAIPhysics, because the macro's Fire takes only the car.
bool EPlayerShift::Fire(HSIMABLE car, s32 shiftStatus, bool automatic, s32 previousGear, s32 newGear) {
    return EventSys::Queue<EPlayerShift>(car, shiftStatus, automatic, previousGear, newGear) != nullptr;
}
bool EEnableAIPhysics::Fire(HSIMABLE car, float speed, bool on) {
    return EventSys::Queue<EEnableAIPhysics>(car, speed, on) != nullptr;
}

EEngineBlown::~EEngineBlown() {
    ISimable* car = ISimable::FindInstance(mCar);
    if (car == nullptr) return;
    // Needs a race status, while the message, the flasher and the input block below happen with or
    // without one.
    if (Sim::RaceStatusExists()) Sim::Call(Sim::gRaceCalls.mBlowEngine, mCar);
    Sim::Call(Sim::gMessageCalls.mNotifyEngineBlown, mCar);
    // The engine-blown flasher, on a local player's own HUD only.
    IPlayer* player = car->GetPlayer();
    const char* text = Sim::CallOr<const char*>(nullptr, Sim::gHudEventCalls.mLocalizedString, HudEvents::kEngineBlownText);
    if (player != nullptr && player->IsLocal() && text != nullptr)
        Sim::CallOr(false, Sim::gHudEventCalls.mRequestGenericMessage, player, text, 0u, bStringHash("ZOOMINWHITE"),
                    HudEvents::kModeOnce, 1, 3);
    // The player may be null here, and GameBreakerOff accepts that.
    GameBreakerOff(player);
    Sim::Call(Sim::gResetCalls.mBlockPlayerInput, car, true);
    if (Sim::RaceStatusExists()) Sim::Call(Sim::gRaceCalls.mUpdateAdaptiveDifficulty, 0, mCar);
}

EPlayerShift::~EPlayerShift() {
    const ISimable* car = FindPlayerCar(mCar);
    // A change into G_FIRST plays nothing, whichever gear it came from.
    if (car == nullptr || mNewGear == G_FIRST) return;
    // Going from gear value 4 to 5 plays the up event and from 5 to 4 the down event. Equal gears
    // count as a shift down.
    PlayRenderEvent(*car, mNewGear > mPreviousGear ? kShiftUp : kShiftDown);
}

EPlayerAirborne::~EPlayerAirborne() {
    if (ISimable* car = FindPlayerCar(mCar)) Sim::Call(Sim::gCameraCalls.mMaybeDoJumpCam, car);
}

// The car's audio plays the nitrous start from its audio state's byte; a car
// without a player, without nitrous or with an empty bottle plays nothing.
EPlayerTriggeredNOS::~EPlayerTriggeredNOS() {
    ISimable* car = ISimable::FindInstance(mCar);
    if (car == nullptr || car->GetPlayer() == nullptr) return;
    const IEngine* engine = UCOM::QueryInterface<IEngine>(car);
    // Written as a negated greater-than so that a NaN capacity is refused as well, which a <= 0
    // test would let through.
    if (engine == nullptr || !engine->HasNOS() || !(engine->GetNOSCapacity() > 0.0f)) return;
    Sim::Call(Sim::gSoundEventCalls.mSetCarNOSTriggered, car->GetWorldID());
}

EEnableAIPhysics::~EEnableAIPhysics() {
    ISimable* car = ISimable::FindInstance(mCar);
    IVehicle* vehicle = car != nullptr ? UCOM::QueryInterface<IVehicle>(car) : nullptr;
    if (vehicle == nullptr) return;
    // On places ChassisHuman over the suspension mechanic, and off removes that override again.
    if (mOn) vehicle->SetBehaviorOverride(kSuspensionMechanic, kChassisHuman);
    else vehicle->RemoveBehaviorOverride(kSuspensionMechanic);
    // The commit has to come before the chassis is queried below, so that the speed goes to the
    // chassis in place after the swap and not to the one before it.
    vehicle->CommitBehaviorOverrides();
    // The new chassis and the engine carry on at the car's speed.
    if (IChassis* chassis = UCOM::QueryInterface<IChassis>(car)) chassis->MatchRired(mRired);
    // Chassis and engine are tested separately, so a car lacking one still has the other matched.
    if (IEngine* engine = UCOM::QueryInterface<IEngine>(car)) engine->MatchRired(mRired);
}

EMissShift::~EMissShift() {
    if (const ISimable* car = FindPlayerCar(mCar)) PlayRenderEvent(*car, kMissShift);
}

EPerfectShift::~EPerfectShift() {
    const ISimable* car = FindPlayerCar(mCar);
    // The shift is counted only when the render hook answers true, so a car whose event was not
    // played adds nothing to the race's count.
    if (car == nullptr || !Sim::CallOr(false, Sim::gRenderCalls.mVehicleRenderEvent, car->GetWorldID(), int(kPerfectShift)))
        return;
    if (Sim::RaceStatusExists()) Sim::Call(Sim::gRaceCalls.mCountPerfectShift, mCar);
}

EPerfectLaunch::~EPerfectLaunch() {
    const ISimable* car = FindPlayerCar(mCar);
    // The same gate as for the perfect shift: no flasher appears unless the render hook answers
    // true.
    if (car == nullptr || !Sim::CallOr(false, Sim::gRenderCalls.mVehicleRenderEvent, car->GetWorldID(), int(kPerfectLaunch)))
        return;
    const IPlayer* player = car->GetPlayer();
    const char* text = Sim::CallOr<const char*>(nullptr, Sim::gHudEventCalls.mLocalizedString, HudEvents::kPerfectLaunchText);
    // The flasher goes out as an event of its own, addressed by the player's settings index,
    // whereas the engine-blown text is requested directly through the HUD hook.
    if (player != nullptr && text != nullptr)
        EFlasherGeneric::Fire(player->GetSettingsIndex(), text, 0, HudEvents::kScriptFlasher, HudEvents::kModeOnce, 1, 3);
}
