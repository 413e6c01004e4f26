// The cinematic events: registered by name, fired from stored records with the
// car of the firing context, acting on the car's interfaces, the running
// cinematic and, through the cinematic hook table, on what the subsystems
// above the core own.
#include "sim/events/nis_events.h"

#include "foundation/base/name_hash.h"
#include "foundation/math/bvector.h"
#include "sim/attrib/attrib.h"
#include "sim/events/catalogue_internal.h"
#include "sim/iface/attachment_system.h"
#include "sim/iface/damageable.h"
#include "sim/iface/hud_event_calls.h"
#include "sim/iface/message_calls.h"
#include "sim/iface/nis.h"
#include "sim/iface/nis_car_control.h"
#include "sim/iface/nis_event_calls.h"
#include "sim/iface/presentation_calls.h"
#include "sim/iface/render_calls.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/sim_effect.h"

#include <cstring>

namespace EC = EventCatalogue;
namespace FT = EventSys::FieldType;

namespace {

// Hashed at compile time. ENISPlayEffect pairs it with the key of the stored effect name to find
// the effect's collection.
constexpr Attrib::Key kNISEffectsClass = stringhash32("effects");
// VehicleFX light groups the cinematic's two light flags switch.
constexpr unsigned kLightGroupFirst = 0x7000, kLightGroupSecond = 7;
// One 360th, rounded: 90 degrees times this gives about 0.25 of a turn. ENISSteering uses it
// because its record stores degrees while the value it hands to the car is in turns.
constexpr float kTurnsPerDegree = 0.00277778f;

// Returns the table by reference, so a handler uses whatever the hook holds when the event acts,
// not a copy taken earlier.
Sim::NISEventCalls& NISCalls() { return Sim::gNISEventCalls; }

// Turns the handle carried by an event into one interface of that car. Null means either that the
// handle finds no car or that the car does not offer the interface, so callers must test the
// result; the handlers below then do nothing.
template <class I>
I* CarInterface(HSIMABLE handle) {
    // The lookup is done when the event acts. The event carries a handle and not a pointer, so no
    // pointer to the car has to stay valid between firing and acting.
    ISimable* car = ISimable::FindInstance(handle);
    return car != nullptr ? UCOM::QueryInterface<I>(car) : nullptr;
}

// Null when there is no cinematic. Handlers that need its scene must test twice, as GetAnimScene
// can give null as well.
INIS* RunningNIS() { return UTL::Singleton<INIS>::Get(); }

// The stored point in render axes (x, y, z) as a simulation point.
UMath::Vector3 ToSim(float x, float y, float z) { return UMath::Vector3{-y, z, x}; }

// The tables below describe stored records field by field, in the order the words are read. A
// field's position is the index its Act uses: in kCopDoors, Door is Int(0) and End is Float(3).
// Inserting or moving a field therefore means changing the matching Act too.
constexpr EventSys::EventFieldDescription kFactor[] = {EC::F32("Factor")};
constexpr EventSys::EventFieldDescription kBrakeLock[] = {EC::U32("First"), EC::U32("Second")};
constexpr EventSys::EventFieldDescription kAmount[] = {EC::F32("Amount")};
constexpr EventSys::EventFieldDescription kMode[] = {EC::I32("Mode")};
constexpr EventSys::EventFieldDescription kTwoValues[] = {EC::F32("First"), EC::F32("Second")};
constexpr EventSys::EventFieldDescription kShake[] = {EC::F32("Height"), EC::F32("Period"), EC::F32("FadeTime"), EC::F32("Duration")};
constexpr EventSys::EventFieldDescription kAngle[] = {EC::F32("Angle")};
constexpr EventSys::EventFieldDescription kSteering[] = {EC::F32("Angle"), EC::F32("Blend")};
constexpr EventSys::EventFieldDescription kCopDoors[] = {EC::I32("Door"), EC::F32("Start"), EC::F32("Duration"), EC::F32("End")};
constexpr EventSys::EventFieldDescription kLights[] = {EC::U32("First"), EC::U32("Second")};
constexpr EventSys::EventFieldDescription kNeutralRev[] = {EC::U32("On"), EC::F32("Rpm"), EC::F32("Time")};
constexpr EventSys::EventFieldDescription kOn[] = {EC::U32("On")};
// A text field takes one index like any other field, so Hide is read as index 1.
constexpr EventSys::EventFieldDescription kHidePart[] = {EC::Text("PartSlot", EC::kTextInPlace), EC::U32("Hide")};
constexpr EventSys::EventFieldDescription kSmoke[] = {EC::F32("Front"), EC::F32("Rear"), EC::U32("On")};
constexpr EventSys::EventFieldDescription kValue[] = {EC::F32("Value")};
constexpr EventSys::EventFieldDescription kResetDamage[] = {EC::U32("ResetDamage")};
// The leading word shifts the values by one: V0 is index 1 and V7 is index 8.
constexpr EventSys::EventFieldDescription kLightMaterial[] = {EC::I32("Unused"), EC::F32("V0"), EC::F32("V1"), EC::F32("V2"), EC::F32("V3"),
                                                              EC::F32("V4"), EC::F32("V5"), EC::F32("V6"), EC::F32("V7")};
// Unused0 and Unused1 hold places 2 and 3, which is why the two scales are read at indexes 4 and
// 5. Dropping them would shift both.
constexpr EventSys::EventFieldDescription kVisualLook[] = {EC::F32("HeatOverride"), EC::F32("Look"), EC::F32("Unused0"),
                                                           EC::I32("Unused1"), EC::F32("FacingScale"), EC::F32("GrazingScale")};
constexpr EventSys::EventFieldDescription kLightRigs[] = {EC::U32("Rig"), EC::U32("Light"), EC::I32("On"), EC::F32("V0"), EC::F32("V1"),
                                                          EC::F32("V2"), EC::F32("V3"), EC::F32("V4"), EC::F32("V5")};
constexpr EventSys::EventFieldDescription kCopLights[] = {EC::U32("Flag"), EC::F32("Intensity"), EC::F32("X"), EC::F32("Y"), EC::F32("Z")};
constexpr EventSys::EventFieldDescription kSpotLight[] = {EC::F32("Size"), EC::U32("Colour")};
constexpr EventSys::EventFieldDescription kStrength[] = {EC::F32("Strength")};
constexpr EventSys::EventFieldDescription kPixelate[] = {EC::U32("Flag"), EC::F32("Width"), EC::F32("Height")};
constexpr EventSys::EventFieldDescription kIntensity[] = {EC::F32("Intensity")};
constexpr EventSys::EventFieldDescription kLevel[] = {EC::I32("Level")};
// The one text in these tables marked as copied; ENISWorldGeometry::Act puts the name in the event
// queue before passing it on.
constexpr EventSys::EventFieldDescription kWorldGeometry[] = {EC::Text("SceneryGroup", EC::kTextCopied), EC::I32("Enable")};
constexpr EventSys::EventFieldDescription kNukeSmack[] = {EC::F32("X"), EC::F32("Y"), EC::F32("Z"), EC::F32("Radius")};
constexpr EventSys::EventFieldDescription kPlayEffect[] = {EC::Text("Effect", EC::kTextInPlace), EC::F32("X"), EC::F32("Y"), EC::F32("Z"),
                                                           EC::F32("DirX"), EC::F32("DirY"), EC::F32("DirZ"), EC::U32("Relative")};
constexpr EventSys::EventFieldDescription kScale[] = {EC::F32("Scale")};
constexpr EventSys::EventFieldDescription kIntValue[] = {EC::I32("Value")};
constexpr EventSys::EventFieldDescription kFourValues[] = {EC::F32("V0"), EC::F32("V1"), EC::F32("V2"), EC::F32("V3")};
constexpr EventSys::EventFieldDescription kNISFlag[] = {EC::U32("Flag")};
constexpr EventSys::EventFieldDescription kOverlayMessage[] = {EC::Text("Package", EC::kTextInPlace), EC::Text("Message", EC::kTextInPlace)};
constexpr EventSys::EventFieldDescription kHideCharacter[] = {EC::Text("CharacterModel", EC::kTextInPlace), EC::U32("Visible")};
constexpr EventSys::EventFieldDescription kUCapBlend[] = {EC::I32("Value"), EC::F32("Blend")};
constexpr EventSys::EventFieldDescription kUCapSelect[] = {EC::I32("First"), EC::I32("Second")};
constexpr EventSys::EventFieldDescription kWorldAnim[] = {EC::Text("WorldAnim", EC::kTextInPlace), EC::F32("Value"), EC::I32("First"),
                                                          EC::I32("Second")};

} // namespace

// Common path from a stored record to a queued event: N words are read in record order and queued
// with the handle of the context's car. The words are not interpreted here; Act picks the type
// through Float, Int, Flag or Text. The body is visible in this file alone, and the macros below
// instantiate it by taking its address, so an event that fires from data needs its definition
// here.
template <class Derived, u32 N, NISEvents::Acts When>
EventSys::Event* NISEvents::Event<Derived, N, When>::FireFromData(const EventSys::StaticData* record,
                                                                  const EventSys::DynamicData* context) {
    EC::FieldReader fields(record);
    std::array<u32, N> words{};
    // Reading moves the reader on, so the loop order is the field order.
    for (u32& w : words) w = fields.Next<u32>();
    return EC::Queue<Derived>(words, EC::ContextSimable(context));
}

// #Name makes the class name the registered name as well, so renaming a class also changes the
// name its event is registered under. The record size comes from the class, the field table from
// the caller, and the two must agree.
#define KL_NIS_DEFINE(Name, fields) \
    const EventSys::EventDefinition Name::EventDefinition = EC::Fireable(#Name, &Name::FireFromData, fields, Name::kRecordSize)
// For events whose record has no fields: neither a table nor a size is given, and Act depends on
// the car or on global state alone.
#define KL_NIS_DEFINE_BARE(Name) \
    const EventSys::EventDefinition Name::EventDefinition = EC::FireableBare(#Name, &Name::FireFromData)
// For records that contain text. Unlike KL_NIS_DEFINE it passes no record size.
#define KL_NIS_DEFINE_TEXTS(Name, fields) \
    const EventSys::EventDefinition Name::EventDefinition = EC::WithTexts(#Name, &Name::FireFromData, fields)
// Gives no FireFromData, so such an event has a registered name but no way to be built from a
// stored record through this definition.
#define KL_NIS_DEFINE_CODE_ONLY(Name) const EventSys::EventDefinition Name::EventDefinition = EC::CodeOnly(#Name)

// Several events share a table: kTwoValues serves pitch and roll, and kNISFlag serves freeze, stop
// motion, HUD and countdown. Changing a shared table changes the record of every event that names
// it.
KL_NIS_DEFINE(ENISAeroDynamics, kFactor);
KL_NIS_DEFINE(ENISBrakelock, kBrakeLock);
KL_NIS_DEFINE(ENISBurnout, kAmount);
KL_NIS_DEFINE_BARE(ENISCarDamage);
KL_NIS_DEFINE_BARE(ENISCarDamageReset);
KL_NIS_DEFINE(ENISCarFullyAnimated, kMode);
KL_NIS_DEFINE(ENISCarPitch, kTwoValues);
KL_NIS_DEFINE(ENISCarRoll, kTwoValues);
KL_NIS_DEFINE(ENISCarShake, kShake);
KL_NIS_DEFINE(ENISConstraint, kAngle);
KL_NIS_DEFINE(ENISSteering, kSteering);
KL_NIS_DEFINE(ENISCopCarDoors, kCopDoors);
KL_NIS_DEFINE(ENISLights, kLights);
KL_NIS_DEFINE(ENISNeutralRev, kNeutralRev);
KL_NIS_DEFINE(ENISNitro, kOn);
KL_NIS_DEFINE_TEXTS(ENISCarHidePart, kHidePart);
KL_NIS_DEFINE(ENISCarSmokeOverride, kSmoke);
KL_NIS_DEFINE(ENISDetach, kValue);
KL_NIS_DEFINE(ENISReattach, kResetDamage);
KL_NIS_DEFINE_BARE(ENISReleaseCarControl);
KL_NIS_DEFINE(ENISLightMaterial, kLightMaterial);
KL_NIS_DEFINE(ENISVisualLook, kVisualLook);
KL_NIS_DEFINE(ENISLightRigs, kLightRigs);
KL_NIS_DEFINE(ENISCopLights, kCopLights);
KL_NIS_DEFINE(ENISSpotLight, kSpotLight);
KL_NIS_DEFINE(ENISScreenFlash, kStrength);
KL_NIS_DEFINE(ENISPixelate, kPixelate);
KL_NIS_DEFINE(ENISRain, kIntensity);
KL_NIS_DEFINE(ENISDetail, kLevel);
KL_NIS_DEFINE_TEXTS(ENISWorldGeometry, kWorldGeometry);
KL_NIS_DEFINE(ENISNukeSmack, kNukeSmack);
KL_NIS_DEFINE_TEXTS(ENISPlayEffect, kPlayEffect);
KL_NIS_DEFINE_BARE(ENISStopEffects);
KL_NIS_DEFINE_BARE(EUpdateSunAndSky);
KL_NIS_DEFINE(ENISBloomScale, kScale);
KL_NIS_DEFINE(ENISFakeFar, kValue);
KL_NIS_DEFINE(ENISMotionBlur, kIntValue);
KL_NIS_DEFINE(ENISTimeOfDay, kFourValues);
KL_NIS_DEFINE(ENISFreeze, kNISFlag);
KL_NIS_DEFINE(ENISStopMotion, kNISFlag);
KL_NIS_DEFINE_TEXTS(ENISHideCharacter, kHideCharacter);
KL_NIS_DEFINE(ENISShowHud, kNISFlag);
KL_NIS_DEFINE_TEXTS(ENISOverlayMessage, kOverlayMessage);
KL_NIS_DEFINE(ENISStartCountdown, kNISFlag);
KL_NIS_DEFINE(ENISUCapBlend, kUCapBlend);
KL_NIS_DEFINE(ENISUCapPause, kIntValue);
KL_NIS_DEFINE(ENISUCapSelect, kUCapSelect);
KL_NIS_DEFINE_TEXTS(ENISWorldAnimTrigger, kWorldAnim);
KL_NIS_DEFINE_CODE_ONLY(EOnAnimationLoaded);
KL_NIS_DEFINE_CODE_ONLY(EPipAnimateIn);
KL_NIS_DEFINE_CODE_ONLY(EPipAnimateOut);
KL_NIS_DEFINE_CODE_ONLY(EPipFuzz);
#undef KL_NIS_DEFINE
#undef KL_NIS_DEFINE_BARE
#undef KL_NIS_DEFINE_TEXTS
#undef KL_NIS_DEFINE_CODE_ONLY

namespace {
// The list that is actually registered. A new event needs both a definition above and an entry
// here; leaving out the entry still compiles, but the event is then not registered by this file.
const EventSys::EventDefinition* const kNISDefinitions[] = {
    &ENISAeroDynamics::EventDefinition,     &ENISBrakelock::EventDefinition,
    &ENISBurnout::EventDefinition,          &ENISCarDamage::EventDefinition,
    &ENISCarDamageReset::EventDefinition,   &ENISCarFullyAnimated::EventDefinition,
    &ENISCarPitch::EventDefinition,         &ENISCarRoll::EventDefinition,
    &ENISCarShake::EventDefinition,         &ENISConstraint::EventDefinition,
    &ENISSteering::EventDefinition,         &ENISCopCarDoors::EventDefinition,
    &ENISLights::EventDefinition,           &ENISNeutralRev::EventDefinition,
    &ENISNitro::EventDefinition,            &ENISCarHidePart::EventDefinition,
    &ENISCarSmokeOverride::EventDefinition, &ENISDetach::EventDefinition,
    &ENISReattach::EventDefinition,         &ENISReleaseCarControl::EventDefinition,
    &ENISLightMaterial::EventDefinition,    &ENISVisualLook::EventDefinition,
    &ENISLightRigs::EventDefinition,        &ENISCopLights::EventDefinition,
    &ENISSpotLight::EventDefinition,        &ENISScreenFlash::EventDefinition,
    &ENISPixelate::EventDefinition,         &ENISRain::EventDefinition,
    &ENISDetail::EventDefinition,           &ENISWorldGeometry::EventDefinition,
    &ENISNukeSmack::EventDefinition,        &ENISPlayEffect::EventDefinition,
    &ENISStopEffects::EventDefinition,      &EUpdateSunAndSky::EventDefinition,
    &ENISBloomScale::EventDefinition,       &ENISFakeFar::EventDefinition,
    &ENISMotionBlur::EventDefinition,       &ENISTimeOfDay::EventDefinition,
    &ENISFreeze::EventDefinition,           &ENISStopMotion::EventDefinition,
    &ENISHideCharacter::EventDefinition,    &ENISShowHud::EventDefinition,
    &ENISStartCountdown::EventDefinition,   &ENISUCapBlend::EventDefinition,
    &ENISUCapPause::EventDefinition,        &ENISUCapSelect::EventDefinition,
    &ENISWorldAnimTrigger::EventDefinition, &EOnAnimationLoaded::EventDefinition,
    &EPipAnimateIn::EventDefinition,        &EPipAnimateOut::EventDefinition,
    &EPipFuzz::EventDefinition,             &ENISOverlayMessage::EventDefinition,
};
// The value is not read; initialising it runs the loop before main-program code relies on the
// names. It must stay below the definitions, since objects in one file are initialised in order of
// definition. The registry is given pointers, which remain valid because the definitions are
// static.
const bool sNISRegistered = [] {
    for (const EventSys::EventDefinition* d : kNISDefinitions) EventSys::Registry::Register(d);
    return true;
}();
} // namespace

// Cars.

void ENISAeroDynamics::Act(Event& e) { Sim::Call(NISCalls().mSetAeroDynamics, e.Float(0)); }

void ENISBrakelock::Act(Event& e) {
    if (INISCarControl* c = CarInterface<INISCarControl>(e.Car())) c->SetBrakeLock(e.Flag(0), e.Flag(1));
}
void ENISBurnout::Act(Event& e) {
    if (INISCarControl* c = CarInterface<INISCarControl>(e.Car())) c->SetBurnout(e.Float(0));
}
// Destroying and resetting go through two different interfaces, IDamageable here and IDamageReset
// in the next handler, so a car may answer one event and ignore the other.
void ENISCarDamage::Act(Event& e) {
    if (IDamageable* d = CarInterface<IDamageable>(e.Car())) d->Destroy();
}
void ENISCarDamageReset::Act(Event& e) {
    if (IDamageReset* d = CarInterface<IDamageReset>(e.Car())) d->ResetDamage();
}
void ENISCarFullyAnimated::Act(Event& e) {
    if (INISCarControl* c = CarInterface<INISCarControl>(e.Car())) c->FullAnimationControl(e.Int(0));
}
void ENISCarPitch::Act(Event& e) {
    if (INISCarControl* c = CarInterface<INISCarControl>(e.Car())) c->SetAnimPitch(e.Float(0), e.Float(1));
}
void ENISCarRoll::Act(Event& e) {
    if (INISCarControl* c = CarInterface<INISCarControl>(e.Car())) c->SetAnimRoll(e.Float(0), e.Float(1));
}
// The four values are passed in record order, with the fade time before the duration.
void ENISCarShake::Act(Event& e) {
    if (INISCarControl* c = CarInterface<INISCarControl>(e.Car()))
        c->SetAnimShake(e.Float(0), e.Float(1), e.Float(2), e.Float(3));
}
void ENISConstraint::Act(Event& e) {
    if (INISCarControl* c = CarInterface<INISCarControl>(e.Car())) c->SetConstraintAngle(e.Float(0));
}
// Only the angle is converted: a stored 45 reaches the car as about 0.125, while the blend goes
// through as it is.
void ENISSteering::Act(Event& e) {
    if (INISCarControl* c = CarInterface<INISCarControl>(e.Car())) c->SetSteering(e.Float(0) * kTurnsPerDegree, e.Float(1));
}
void ENISCopCarDoors::Act(Event& e) {
    const s32 door = e.Int(0);
    // Doors are numbered 0 to 3. A stored -1 or 4 drops the event instead of being clamped to a
    // neighbouring door. The car of the event plays no part, as the hook gets just the door and
    // its timing.
    if (door < 0 || door > 3) return;
    Sim::Call(NISCalls().mStartCopDoorAnim, int(door), e.Float(1), e.Float(2), e.Float(3));
}
void ENISLights::Act(Event& e) {
    IVehicle* v = CarInterface<IVehicle>(e.Car());
    if (v == nullptr) return;
    // Both groups are set on every firing, one way or the other. First = 1 with Second = 0 lights
    // the first group and also switches the second off; a record cannot leave a group as it was.
    if (e.Flag(0)) v->GlareOn(kLightGroupFirst);
    else v->GlareOff(kLightGroupFirst);
    if (e.Flag(1)) v->GlareOn(kLightGroupSecond);
    else v->GlareOff(kLightGroupSecond);
}
void ENISNeutralRev::Act(Event& e) {
    INISCarEngine* engine = CarInterface<INISCarEngine>(e.Car());
    if (engine == nullptr) return;
    // Rpm and Time count only with On set. A record of On = 0 and Rpm = 5000 still sends zeros.
    if (e.Flag(0)) engine->SetNeutralRev(true, e.Float(1), e.Float(2));
    else engine->SetNeutralRev(false, 0.0f, 0.0f);
}
void ENISNitro::Act(Event& e) {
    if (INISCarEngine* engine = CarInterface<INISCarEngine>(e.Car())) engine->SetNitrous(e.Flag(0));
}

void ENISCarHidePart::Act(Event& e) {
    const ISimable* car = ISimable::FindInstance(e.Car());
    if (car == nullptr) return;
    // The render hooks know a car by its world ID, not by the handle the event carries.
    const u32 world = car->GetWorldID();
    // Only a loaded model has parts to hide: a car still loading keeps them all.
    if (Sim::CallOr(-1, NISCalls().mCarRenderState, world) < 2) return;
    const char* name = e.Text(0);
    // A missing name and a failed lookup both end as -1, so the single test below covers the two
    // cases. Slot 0 is valid.
    const int slot = name != nullptr ? Sim::CallOr(-1, NISCalls().mCarSlotFromName, name) : -1;
    if (slot < 0) return;
    Sim::Call(NISCalls().mCarRenderHidePart, world, slot, e.Flag(1));
}

void ENISCarSmokeOverride::Act(Event& e) {
    const ISimable* car = ISimable::FindInstance(e.Car());
    // State 0 is enough here, whereas hiding a part needs at least 2, so smoke can be overridden
    // on a car whose parts cannot be hidden yet.
    if (car == nullptr || Sim::CallOr(-1, NISCalls().mCarRenderState, car->GetWorldID()) < 0) return;
    // With On clear, the stored Front and Rear are ignored and -1 is sent for both.
    if (e.Flag(2)) Sim::Call(NISCalls().mCarRenderSmokeOverride, car->GetWorldID(), e.Float(0), e.Float(1));
    else Sim::Call(NISCalls().mCarRenderSmokeOverride, car->GetWorldID(), -1.0f, -1.0f);
}

// Takes the car out of animation; ENISReattach puts it back.
void ENISDetach::Act(Event& e) {
    if (IVehicle* v = CarInterface<IVehicle>(e.Car())) v->SetAnimating(false);
}

void ENISReattach::Act(Event& e) {
    IVehicle* v = CarInterface<IVehicle>(e.Car());
    if (v == nullptr) return;
    // Set before the hook runs, so the hook is handed a vehicle that is already marked as
    // animating.
    v->SetAnimating(true);
    Sim::Call(NISCalls().mResetCarAnimState, v);
    // Damage is reset only on request. The interface is asked of the vehicle in hand, so the
    // handle need not be looked up again.
    if (e.Flag(0))
        if (IDamageReset* d = UCOM::QueryInterface<IDamageReset>(v)) d->ResetDamage();
}

void ENISReleaseCarControl::Act(Event& e) {
    // The car itself is kept, not just its vehicle interface, because the start command at the end
    // needs its instance handle. A vehicle that is not null implies a car that is not null, so one
    // test covers both.
    ISimable* car = ISimable::FindInstance(e.Car());
    IVehicle* v = car != nullptr ? UCOM::QueryInterface<IVehicle>(car) : nullptr;
    if (v == nullptr) return;
    // Fired by a cinematic's own data: without one, or without its scene,
    // there is no one to hand the car back from.
    INIS* nis = RunningNIS();
    CAnimScene* scene = nis != nullptr ? nis->GetAnimScene() : nullptr;
    if (scene == nullptr) return;
    // All checks come before this first change, so a car is never left half released. Then AI
    // control is enabled, animation is ended, and the racer is told to start with a value of 0.
    Sim::Call(NISCalls().mEnableAICarControl, scene, v);
    v->SetAnimating(false);
    Sim::Call(Sim::gMessageCalls.mCommandRacerStart, car->GetInstanceHandle(), 0.0f);
}

// The look of the world.

void ENISLightMaterial::Act(Event& e) {
    // The hook returns a pointer to the material's own values, so the loop below changes them in
    // place. Nothing is saved, so this handler has no way back to the old values; ENISVisualLook
    // does keep its originals.
    float* values = Sim::CallOr<float*>(nullptr, NISCalls().mLightMaterialValues, bStringHash("DEFAULT"));
    if (values == nullptr) return;
    // Word 0 is skipped: values[0] comes from index 1 and values[7] from index 8. The hook's array
    // must hold at least eight floats.
    for (u32 i = 0; i < 8; ++i) values[i] = e.Float(1 + i);
}

// State shared by all firings of this event. A saved default means something only while its flag
// is true; while the flag is false it is refreshed at the next firing.
float ENISVisualLook::fDefaultFacingScale = 0.0f;
float ENISVisualLook::fDefaultGrazingScale = 0.0f;
bool ENISVisualLook::fOverwroteDefaultsFacingScale = false;
bool ENISVisualLook::fOverwroteDefaultsGrazingScale = false;
// Looked up again at each firing, and null when the last lookup found no material.
float* ENISVisualLook::TweakLightMaterial = nullptr;

namespace {
// One scale of the material: 0..2 overrides it, anything else gives it its own back.
void OverrideScale(float& scale, float value, float& saved, bool& overridden) {
    // Saving stops once the scale is overridden, or a second override would be recorded as the
    // default. Starting at 0.8, a value of 1.5 saves 0.8 and sets 1.5; a value of 0.5 then sets
    // 0.5 with 0.8 still saved; a value of -1 brings back 0.8 and clears the flag.
    if (!overridden) saved = scale;
    // Both ends count as overrides, so 0 sets the scale to zero and does not restore it. A NaN
    // fails the test and restores.
    if (value >= 0.0f && value <= 2.0f) {
        scale = value;
        overridden = true;
    } else if (overridden) {
        // Reached only after an override. A value out of range with nothing overridden leaves the
        // scale alone, so repeated restores do no harm.
        scale = saved;
        overridden = false;
    }
}
// These index the material, not the record. The facing scale is 4 in both, but the grazing scale
// is value 0 of the material and word 5 of the record.
constexpr u32 kGrazingScale = 0, kFacingScale = 4; // of the material's eight values
} // namespace

void ENISVisualLook::Act(Event& e) {
    // Comes before the material lookup, so the look is requested even if the material is not
    // found. The result is not used.
    Sim::CallOr(false, NISCalls().mSetVisualLook, e.Float(0), e.Float(1));
    TweakLightMaterial = Sim::CallOr<float*>(nullptr, NISCalls().mLightMaterialValues, bStringHash("METPAINTSILVER"));
    if (TweakLightMaterial == nullptr) return;
    // Each scale has its own saved value and flag, so one event can override the facing scale and
    // restore the grazing scale.
    OverrideScale(TweakLightMaterial[kFacingScale], e.Float(4), fDefaultFacingScale, fOverwroteDefaultsFacingScale);
    OverrideScale(TweakLightMaterial[kGrazingScale], e.Float(5), fDefaultGrazingScale, fOverwroteDefaultsGrazingScale);
}

void ENISLightRigs::Act(Event& e) {
    // Rigs 2 and 3 are kept and anything else becomes 1, so a stored 0 or 7 acts on rig 1.
    const u32 rig = e.Word(0) == 2 || e.Word(0) == 3 ? e.Word(0) : 1;
    const u32 light = e.Word(1);
    // Unlike the rig, a light out of range has no default: 0 or 5 drops the event.
    if (light < 1 || light > 4) return;
    // Only the exact value 1 means on; 2 or -1 means off.
    Sim::NISShaperLight values{e.Int(2) == 1, {}};
    // V0 to V5 are words 3 to 8.
    for (u32 i = 0; i < 6; ++i) values.mValues[i] = e.Float(3 + i);
    // The record counts lights from 1 and the hook from 0, so light 4 is passed as 3. The rig
    // keeps its number.
    Sim::Call(NISCalls().mSetShaperLight, int(rig), int(light - 1), values);
}

void ENISCopLights::Act(Event& e) {
    Sim::Call(NISCalls().mSetNISLight, e.Flag(0), e.Float(1), e.Float(2), e.Float(3), e.Float(4));
}
// The colour is passed as the raw 32-bit word, with no conversion.
void ENISSpotLight::Act(Event& e) { Sim::Call(NISCalls().mSetFloodLight, e.Float(0), e.Word(1)); }
void ENISScreenFlash::Act(Event& e) { Sim::Call(Sim::gPresentationCalls.mTriggerPulse, e.Float(0)); }
void ENISPixelate::Act(Event& e) { Sim::Call(NISCalls().mSetPixelation, e.Flag(0), e.Float(1), e.Float(2)); }
void ENISRain::Act(Event& e) {
    // Set to 1 whatever the intensity, so a stored 0 still makes this call and then overrides the
    // rain intensity with 0.
    Sim::Call(NISCalls().mSetPrecipitation, 1);
    Sim::Call(Sim::gRenderCalls.mSetRainIntensityOverride, e.Float(0));
}
void ENISDetail::Act(Event& e) {
    const s32 level = e.Int(0);
    // Levels -1 to 3 pass unchanged. Others become -1 and are not clamped to the nearest end: 5
    // gives -1, not 3.
    Sim::Call(NISCalls().mForceSceneryDetail, int(level >= -1 && level <= 3 ? level : -1));
}

void ENISWorldGeometry::Act(Event& e) {
    const char* name = e.Text(0);
    if (name == nullptr || name[0] == '\0') return;
    // The data's text may go before the event is handled elsewhere: keep a copy.
    const auto* copy = static_cast<const char*>(e.EmbedField(EventSys::kQueueGeneral, name, u32(std::strlen(name) + 1)));
    if (copy == nullptr) return; // it did not fit in the queue
    // The two directions name the group differently: enabling passes the text itself, which is why
    // the pointer must outlast the record, while disabling passes only its hash.
    if (e.Int(1) != 0) Sim::Call(NISCalls().mEnableBarrierSceneryGroup, copy, false);
    else Sim::Call(NISCalls().mDisableSceneryGroup, bStringHash(copy));
}

void ENISNukeSmack::Act(Event& e) {
    // A stored point (1, 2, 3) arrives as (-2, 3, 1); the radius is a length and needs no change
    // of axes.
    Sim::Call(NISCalls().mNukeSmackables, ToSim(e.Float(0), e.Float(1), e.Float(2)), e.Float(3));
}

void ENISPlayEffect::Act(Event& e) {
    const char* name = e.Text(0);
    if (name == nullptr) return;
    // The name is hashed and looked up at each firing. A name with no collection ends the event
    // quietly.
    const Attrib::Collection* effect = Attrib::FindCollection(kNISEffectsClass, Attrib::StringToKey(name));
    if (effect == nullptr) return;
    // The position as stored, which stands unless the relative branch below replaces it.
    UMath::Vector3 p = ToSim(e.Float(1), e.Float(2), e.Float(3));
    const UMath::Vector3 d = ToSim(e.Float(4), e.Float(5), e.Float(6));
    bMatrix4 first, second;
    // The matrices are asked for only when Relative is set. If the hook cannot supply them, the
    // effect still fires, at the stored point.
    if (e.Flag(7) && Sim::CallOr(false, NISCalls().mInitialAnimMatrices, &first, &second)) {
        bMatrix4 m;
        // Combines the two matrices so the point is transformed once. The order of the operands
        // matters, since a matrix product changes when they are swapped.
        bMulMatrix(&m, &second, &first);
        // The point goes in with render axes, straight from the record and not from p. The change
        // to simulation axes must come after the transform; using p here would convert it twice.
        const bVector3 stored{e.Float(1), e.Float(2), e.Float(3)};
        bVector3 placed;
        bMulMatrix(&placed, &m, &stored);
        p = ToSim(placed.x, placed.y, placed.z);
    }
    Sim::Effect::Fire(effect, p, d, 0, nullptr, nullptr, 0);
}

void ENISStopEffects::Act(Event&) { Sim::Call(NISCalls().mStopAllEffects); }
void EUpdateSunAndSky::Act(Event&) { Sim::Call(NISCalls().mUpdateSunAndSky); }
void ENISBloomScale::Act(Event&) {}
void ENISFakeFar::Act(Event&) {}
void ENISMotionBlur::Act(Event&) {}
void ENISTimeOfDay::Act(Event&) {}

// The running cinematic.

void ENISFreeze::Act(Event& e) {
    INIS* nis = RunningNIS();
    if (nis == nullptr) return;
    // The event is not a toggle: the flag states the wanted condition, so pausing and resuming
    // take two records with different flags.
    if (e.Flag(0)) nis->Pause();
    else nis->UnPause();
}
void ENISStopMotion::Act(Event& e) {
    INIS* nis = RunningNIS();
    // No cinematic and no scene both end as a null scene, so one test covers them.
    if (CAnimScene* scene = nis != nullptr ? nis->GetAnimScene() : nullptr) Sim::Call(NISCalls().mSetStopMotion, scene, e.Flag(0));
}
void ENISHideCharacter::Act(Event& e) {
    const char* name = e.Text(0);
    INIS* nis = RunningNIS();
    CAnimScene* scene = nis != nullptr ? nis->GetAnimScene() : nullptr;
    // An empty name is treated like a missing one, and without a scene there is nothing to search
    // for the character.
    if (name == nullptr || name[0] == '\0' || scene == nullptr) return;
    // The field is Visible, the reverse of what the event's name suggests: 1 asks for the
    // character to be shown and 0 for it to be hidden.
    Sim::CallOr(false, NISCalls().mSetCharacterVisible, scene, name, e.Flag(1));
}
void ENISShowHud::Act(Event& e) {
    if (INIS* nis = RunningNIS()) nis->SetDrawHud(e.Flag(0));
}
// A message to the objects of an overlay package; nothing without both names.
void ENISOverlayMessage::Act(Event& e) {
    const char* package = e.Text(0);
    const char* message = e.Text(1);
    if (package == nullptr || package[0] == '\0' || message == nullptr || message[0] == '\0') return;
    // The hook takes the message first and the package second, the opposite of the record. Both
    // are text, so swapping them would still compile.
    Sim::Call(Sim::gHudEventCalls.mQueuePackageMessage, message, package);
}
void ENISStartCountdown::Act(Event& e) {
    if (INIS* nis = RunningNIS()) nis->StartRaceCountdown(e.Flag(0));
}
void ENISUCapBlend::Act(Event&) {}
void ENISUCapPause::Act(Event&) {}
void ENISUCapSelect::Act(Event&) {}
void ENISWorldAnimTrigger::Act(Event&) {}
void EOnAnimationLoaded::Act(Event&) {}
void EPipAnimateIn::Act(Event&) {}
void EPipAnimateOut::Act(Event&) {}
void EPipFuzz::Act(Event&) {}
