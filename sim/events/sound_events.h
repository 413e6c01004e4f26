// The sound and speech events: committing the car sound data, the game flow's
// audio flags, the front-barrier probe ahead of each player's car, and a
// cinematic's sound trigger, announcer line and road-noise switch. All wait
// on the general queue; what they ask of audio and speech goes through the
// sound hook table (sim/iface/sound_event_calls.h).
#pragma once
#include "platform/os_types.h"
#include "sim/events/event.h"
#include "sim/events/event_registry.h"

// Run: the game-audio singleton, when it exists, resolves the car sound banks
// and commits every car sound connection.
class ECommitAudioAssets : public EventSys::Event {
public:
    ECommitAudioAssets() : Event(sizeof(ECommitAudioAssets)) {}
    ~ECommitAudioAssets() override;
    const char* GetEventName() const override { return EventDefinition.mName; }
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire();
};

// A race's commit of what it requested so far: ECommitAudioAssets, then
// ECommitRenderAssets; false when the queue had no room for either.
bool FireCommitAssets();

// Run: one of the game flow's fifteen audio flags on (0x7FFF) or off (0); an
// index outside 0..14 names no flag and changes nothing.
class ESndGameState : public EventSys::Event {
public:
    static constexpr int kFlagCount = 15;
    ESndGameState(int state, bool on) : Event(sizeof(ESndGameState)), mState(state), mOn(on) {}
    ~ESndGameState() override;
    const char* GetEventName() const override { return EventDefinition.mName; }
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire(int state, bool on);
    int mState;
    bool mOn;
};

// Run once a simulation frame while racing with sound on: each player the
// sound follows whose car has a wall close ahead of it is told on
// "FRONT_BARRIER", for the reflection of its own sound.
class EAudioWorldTest : public EventSys::Event {
public:
    // The look-ahead is 0.4 s of travel, at most kMaxLookAhead; a car that
    // would look less than kMinLookAhead ahead is not probed.
    static constexpr float kLookAheadTime = 0.4f, kMaxLookAhead = 20.0f, kMinLookAhead = 4.0f;
    // Hits more glancing than this (|direction . normal|) reflect nothing.
    static constexpr float kMinFacing = 0.2f;
    static constexpr int kMaxPlayers = 2;
    EAudioWorldTest() : Event(sizeof(EAudioWorldTest)) {}
    ~EAudioWorldTest() override;
    const char* GetEventName() const override { return EventDefinition.mName; }
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire();
};

// Run: a cinematic's sound trigger starts and, when the sound AI has an
// announcer, the announcer says the scene's line (a speech id).
class ENISSoundEvent : public EventSys::Event {
public:
    static constexpr u32 kRecordSize = 8;
    explicit ENISSoundEvent(s32 speech) : Event(sizeof(ENISSoundEvent)), mSpeech(speech) {}
    ~ENISSoundEvent() override;
    const char* GetEventName() const override { return EventDefinition.mName; }
    static const EventSys::EventDefinition EventDefinition;
    static EventSys::Event* FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context);
    s32 mSpeech;
};

// Fired: the road-noise switch takes the value (non-zero silences it) and
// keeps it until another sets it or the cinematic is released.
class ENISRoadNoise : public EventSys::Event {
public:
    static constexpr u32 kRecordSize = 8;
    explicit ENISRoadNoise(s32 value);
    const char* GetEventName() const override { return EventDefinition.mName; }
    static const EventSys::EventDefinition EventDefinition;
    static EventSys::Event* FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context);
    s32 mValue;
};
