// The cinematic events of stored data and scripts: what a scene does to its
// cars (brakes, burnouts, body motion, steering, lights, parts, hand-back),
// to the look of the world (light materials and rigs, the cinematic lights,
// pulse, pixelation, rain, scenery detail and groups, props, effects, sun and
// sky) and to itself (freeze, stop motion, characters, HUD, countdown), and
// the ones that are accepted and do nothing. Every field of their records is
// one 32-bit word; a car comes by handle from word 18 of the firing context
// and is found again when the event acts. A gone car, a missing interface or
// no running cinematic makes an event do nothing.
#pragma once
#include "foundation/base/ptr32.h"
#include "platform/os_types.h"
#include "sim/events/event.h"
#include "sim/events/event_registry.h"
#include "sim/iface/sim_handles.h"

#include <array>
#include <bit>

namespace NISEvents {

// When an event acts: as it is fired (its constructor), as the queue runs it
// (its destructor), or never.
enum class Acts { kFired, kRun, kNever };

// A cinematic event of N stored words and the car of its firing context.
template <class Derived, u32 N, Acts When>
class Event : public EventSys::Event {
public:
    static constexpr u32 kFieldCount = N;
    static constexpr u32 kRecordSize = 4 + 4 * N;

    Event(const std::array<u32, N>& words, HSIMABLE car) : EventSys::Event(sizeof(Derived)), mWords(words), mCar(car) {
        if constexpr (When == Acts::kFired) Derived::Act(*this);
    }
    ~Event() override {
        if constexpr (When == Acts::kRun) Derived::Act(*this);
    }
    const char* GetEventName() const override { return Derived::EventDefinition.mName; }
    static EventSys::Event* FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context);

    u32 Word(u32 i) const { return mWords[i]; }
    s32 Int(u32 i) const { return s32(mWords[i]); }
    float Float(u32 i) const { return std::bit_cast<float>(mWords[i]); }
    bool Flag(u32 i) const { return mWords[i] != 0; }
    // A text field: the loaded data's (or a script's) text, null for none.
    const char* Text(u32 i) const {
        Ptr32<const char> p;
        p.SetRaw(mWords[i]);
        return p.Get();
    }
    HSIMABLE Car() const { return mCar; }

private:
    std::array<u32, N> mWords;
    HSIMABLE mCar;
};

#define KL_NIS_EVENT(Name, N, When)                                             \
    class Name : public NISEvents::Event<Name, N, NISEvents::Acts::When> {      \
    public:                                                                     \
        using Event::Event;                                                     \
        static const EventSys::EventDefinition EventDefinition;                 \
        static void Act(Event& e);                                              \
    }

} // namespace NISEvents

// Cars (word 18 of the context). Fired unless marked run.
KL_NIS_EVENT(ENISAeroDynamics, 1, kFired);   // gNIS_AeroDynamics = factor
KL_NIS_EVENT(ENISBrakelock, 2, kFired);      // SetBrakeLock(first, second)
KL_NIS_EVENT(ENISBurnout, 1, kFired);        // SetBurnout(amount)
KL_NIS_EVENT(ENISCarDamage, 0, kFired);      // IDamageable::Destroy
KL_NIS_EVENT(ENISCarDamageReset, 0, kFired); // IDamageReset::ResetDamage
KL_NIS_EVENT(ENISCarFullyAnimated, 1, kFired);
KL_NIS_EVENT(ENISCarPitch, 2, kFired);
KL_NIS_EVENT(ENISCarRoll, 2, kFired);
KL_NIS_EVENT(ENISCarShake, 4, kFired);
KL_NIS_EVENT(ENISConstraint, 1, kFired);
KL_NIS_EVENT(ENISSteering, 2, kFired);       // degrees, passed as a fraction of a turn
KL_NIS_EVENT(ENISCopCarDoors, 4, kFired);    // door 0..3 and its three values
KL_NIS_EVENT(ENISLights, 2, kFired);         // light groups 0x7000 and 7
KL_NIS_EVENT(ENISNeutralRev, 3, kFired);
KL_NIS_EVENT(ENISNitro, 1, kFired);
KL_NIS_EVENT(ENISCarHidePart, 2, kRun);      // slot name (text), hide; only once the car's model is loaded
KL_NIS_EVENT(ENISCarSmokeOverride, 3, kRun);
KL_NIS_EVENT(ENISDetach, 1, kRun);           // the value is carried and not used
KL_NIS_EVENT(ENISReattach, 1, kRun);
KL_NIS_EVENT(ENISReleaseCarControl, 0, kRun); // to its AI, then MCommandRacerStart(car, 0)

// The look of the world.
KL_NIS_EVENT(ENISLightMaterial, 9, kRun); // the first word is not used
KL_NIS_EVENT(ENISLightRigs, 9, kRun);
KL_NIS_EVENT(ENISCopLights, 5, kFired);
KL_NIS_EVENT(ENISSpotLight, 2, kFired);
KL_NIS_EVENT(ENISScreenFlash, 1, kFired);
KL_NIS_EVENT(ENISPixelate, 3, kRun);
KL_NIS_EVENT(ENISRain, 1, kFired);
KL_NIS_EVENT(ENISDetail, 1, kRun);         // -1..3; anything else is -1
KL_NIS_EVENT(ENISWorldGeometry, 2, kFired); // the group's name is copied behind the event
KL_NIS_EVENT(ENISNukeSmack, 4, kRun);       // render axes, turned into simulation axes
KL_NIS_EVENT(ENISPlayEffect, 8, kRun);
KL_NIS_EVENT(ENISStopEffects, 0, kFired);
KL_NIS_EVENT(EUpdateSunAndSky, 0, kRun);
KL_NIS_EVENT(ENISBloomScale, 1, kNever);
KL_NIS_EVENT(ENISFakeFar, 1, kNever);
KL_NIS_EVENT(ENISMotionBlur, 1, kNever);
KL_NIS_EVENT(ENISTimeOfDay, 4, kNever);

// Facing and grazing scales of "METPAINTSILVER": a value in 0..2 overrides
// the material's own, anything else gives it back.
class ENISVisualLook : public NISEvents::Event<ENISVisualLook, 6, NISEvents::Acts::kFired> {
public:
    using Event::Event;
    static const EventSys::EventDefinition EventDefinition;
    static void Act(Event& e);

    static float fDefaultFacingScale, fDefaultGrazingScale;
    static bool fOverwroteDefaultsFacingScale, fOverwroteDefaultsGrazingScale;
    static float* TweakLightMaterial; // the material's eight values, as last found
};

// The running cinematic.
KL_NIS_EVENT(ENISFreeze, 1, kFired);
KL_NIS_EVENT(ENISStopMotion, 1, kRun);
KL_NIS_EVENT(ENISHideCharacter, 2, kFired);
KL_NIS_EVENT(ENISShowHud, 1, kRun);
KL_NIS_EVENT(ENISOverlayMessage, 2, kFired); // package and message names (texts), to the package's objects
KL_NIS_EVENT(ENISStartCountdown, 1, kFired);
KL_NIS_EVENT(ENISUCapBlend, 2, kNever);
KL_NIS_EVENT(ENISUCapPause, 1, kNever);
KL_NIS_EVENT(ENISUCapSelect, 2, kNever);
KL_NIS_EVENT(ENISWorldAnimTrigger, 4, kNever);
// Nothing fires these: they are defined so that data naming them is accepted.
KL_NIS_EVENT(EOnAnimationLoaded, 0, kNever);
KL_NIS_EVENT(EPipAnimateIn, 0, kNever);
KL_NIS_EVENT(EPipAnimateOut, 0, kNever);
KL_NIS_EVENT(EPipFuzz, 0, kNever);
