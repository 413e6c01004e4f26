// The events that start race cinematics and report moments, reach the
// cameras, act on trigger boxes and their regions, and defer small gameplay
// jobs to the general queue, with the debug and example events that only
// carry data. Every field of their records is one 32-bit word. They keep a
// copy of their firing context, texts copied behind the event where the
// text's field says so, and find every object again when they act: a gone
// car, model, trigger box or cinematic makes an event do nothing.
#pragma once
#include "foundation/base/ptr32.h"
#include "platform/os_types.h"
#include "sim/events/event.h"
#include "sim/events/event_dynamic_data.h"
#include "sim/events/event_registry.h"

#include <array>
#include <bit>
#include <cstring>

namespace MomentEvents {

enum class Acts { kFired, kRun, kNever };

// An event of N stored words, the texts among them (bit i: word i is a text;
// in kCopied also copied behind the event when it is made) and the context.
template <class Derived, u32 N, Acts When, u32 kTextMask = 0, u32 kCopied = 0>
class Event : public EventSys::Event {
public:
    static constexpr u32 kFieldCount = N;
    static constexpr u32 kRecordSize = 4 + 4 * N;

    Event(const std::array<u32, N>& words, const std::array<const char*, N>& texts, const EventSys::DynamicData& context)
        : EventSys::Event(sizeof(Derived)), mWords(words), mTexts(texts), mContext(context) {
        for (u32 i = 0; i < N; ++i)
            if ((kCopied >> i & 1u) != 0 && mTexts[i] != nullptr) mTexts[i] = Copy(mTexts[i]);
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
    // A text field: null for none, and for a copy that did not fit in the queue.
    const char* Text(u32 i) const { return mTexts[i]; }
    const EventSys::DynamicData& Context() const { return mContext; }

private:
    // The data's or the script's text may go before the event runs. Defined
    // here, since every event's constructor names it, copying or not.
    const char* Copy(const char* text) {
        return static_cast<const char*>(EmbedField(EventSys::kQueueGeneral, text, u32(std::strlen(text) + 1)));
    }

    std::array<u32, N> mWords;
    std::array<const char*, N> mTexts;
    EventSys::DynamicData mContext;
};

#define KL_MOMENT_EVENT(Name, N, When, ...)                                                    \
    class Name : public MomentEvents::Event<Name, N, MomentEvents::Acts::When __VA_OPT__(, ) __VA_ARGS__> { \
    public:                                                                                    \
        using Event::Event;                                                                    \
        static const EventSys::EventDefinition EventDefinition;                                \
        static void Act(Event& e);                                                             \
    }

// The small random source of the random trigger: fastRandom × randSeed, the
// low 16 bits kept, bits 8 to 23 returned (0 to 65535).
struct RRandom {
    static u32 fastRandom; // 0xF874AF01 at start
    static u32 randSeed;   // 1 at start
    static u32 Fixed();
};

// The start place of a cinematic, as a fraction of a full turn from the direction.
float HeadingFromDirection(float x, float z);

} // namespace MomentEvents

// Race cinematics and moments. Texts: scene, type, pre- and post-movie names
// are copied; the moment names are used in place.
KL_MOMENT_EVENT(EPlayRaceNIS, 7, kRun, 0x66u, 0x66u); // marker, scene, type, unused, load argument, pre, post
KL_MOMENT_EVENT(EPlayRecordedNIS, 4, kFired, 0x3u, 0x3u);
KL_MOMENT_EVENT(EPlayEndNIS, 1, kRun, 0x1u, 0x1u);
KL_MOMENT_EVENT(EPlayRaceMovie, 1, kFired, 0x1u, 0x1u);
KL_MOMENT_EVENT(EPlayDriverNIS, 6, kRun, 0x1u); // code only: name, value, camera flag, kind, car, flags
KL_MOMENT_EVENT(ETriggerMomentNIS, 1, kRun, 0x1u);
KL_MOMENT_EVENT(EMomentStrm, 2, kRun, 0x1u);
KL_MOMENT_EVENT(ETriggerMomentDynamicNIS, 0, kNever);

// Cameras (the shake lives with the cameras).
KL_MOMENT_EVENT(ECinematicMoment, 3, kRun, 0x1u, 0x1u); // camera track name (kept), first, second
KL_MOMENT_EVENT(EICECameraPause, 0, kRun);
KL_MOMENT_EVENT(EICECameraUnPause, 0, kRun);
KL_MOMENT_EVENT(EICECarAttach, 0, kRun);
KL_MOMENT_EVENT(ECameraKillICE, 0, kRun);
KL_MOMENT_EVENT(ECameraPhotoFinish, 0, kRun);
KL_MOMENT_EVENT(EMagicBlackCurtain, 0, kFired);    // code only
KL_MOMENT_EVENT(EMagicBlackCurtainOff, 0, kFired); // code only

// Regions and trigger boxes (the gameplay trigger's own event lives with the
// gameplay triggers). The four events carrying a trigger box are made by
// code only: data never hands an event a box's address.
KL_MOMENT_EVENT(EDynamicRegion, 1, kRun);
KL_MOMENT_EVENT(EEnterBin, 1, kNever);
KL_MOMENT_EVENT(EWorldMapOnInTrigger, 0, kNever);
KL_MOMENT_EVENT(EFireRandomTrigger, 9, kRun);          // four (trigger, weight f32), car
KL_MOMENT_EVENT(EFireTriggerRiredCondition, 4, kRun);  // trigger, speed f32, below, car
KL_MOMENT_EVENT(EEnableTrigger, 1, kRun);
KL_MOMENT_EVENT(EDisableTrigger, 1, kRun);

// Gameplay and debug. Texts of the debug events are copied, the example's used in place.
KL_MOMENT_EVENT(ECommitRenderAssets, 0, kRun); // code only
KL_MOMENT_EVENT(EUpdateSelectionSets, 1, kRun);
KL_MOMENT_EVENT(EDebugStartNextRace, 0, kRun); // code only
KL_MOMENT_EVENT(EDebugPrint, 1, kNever, 0x1u, 0x1u);
KL_MOMENT_EVENT(EDebugScreenMessage, 4, kNever, 0x1u, 0x1u);
KL_MOMENT_EVENT(EExampleEvent, 13, kNever, 0x421u);
KL_MOMENT_EVENT(EAudioRigidBodyTest, 0, kNever);
KL_MOMENT_EVENT(EAudioSmackableTest, 0, kNever);

namespace MomentEvents {
// Fires EPlayRaceNIS from code (as a cinematic's end, the gameplay manager
// and the scripts do); false when the queue has no room.
bool FirePlayRaceNIS(u32 markerKey, const char* scene, const char* type, int unused, int loadArgument,
                     const char* preMovie, const char* postMovie);
// Fires EPlayRaceMovie from code (the cinematics' pre- and post-movies, the
// gameplay movie player); the name is copied, as the caller's may go first.
bool FirePlayRaceMovie(const char* movie);
// Fires ECinematicMoment from code (the scripts' generic camera); the name is
// copied, since a script's string may go before the event runs.
bool FireCinematicMoment(const char* cameraTrack, int first, int second);
// Fires EPlayEndNIS from code (a cinematic's end asking for the next one);
// the name is copied, as the cinematic that asks is going.
bool FirePlayEndNIS(const char* scene);
} // namespace MomentEvents
