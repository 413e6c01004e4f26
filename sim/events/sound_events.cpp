// The sound and speech events: registered by name, queued on the general
// queue, and acting through the sound hook table.
#include "sim/events/sound_events.h"

#include "foundation/base/name_hash.h"
#include "foundation/math/umath.h"
#include "sim/events/catalogue_internal.h"
#include "sim/events/moment_events.h"
#include "sim/iface/presentation_calls.h"
#include "sim/iface/sound_event_calls.h"

#include <algorithm>
#include <cmath>

namespace EC = EventCatalogue;

namespace {

// Returns a reference, so every use reads the table as it is at that moment: an event acts through
// the hooks installed when it runs, not those present when it was queued.
Sim::SoundEventCalls& SoundCalls() { return Sim::gSoundEventCalls; }

constexpr EventSys::EventFieldDescription kSpeechField[] = {EC::I32("SpeechID")};
constexpr EventSys::EventFieldDescription kRoadNoiseField[] = {EC::I32("Value")};

// Render axes (Z up) to the simulation's (Y up).
UMath::Vector3 FromRender(const float (&v)[3]) { return UMath::Vector3{-v[1], v[2], v[0]}; }

} // namespace

const EventSys::EventDefinition ECommitAudioAssets::EventDefinition = EC::CodeOnly("ECommitAudioAssets");
const EventSys::EventDefinition ESndGameState::EventDefinition = EC::CodeOnly("ESndGameState");
const EventSys::EventDefinition EAudioWorldTest::EventDefinition = EC::CodeOnly("EAudioWorldTest");
const EventSys::EventDefinition ENISSoundEvent::EventDefinition =
    EC::Fireable("ENISSoundEvent", &ENISSoundEvent::FireFromData, kSpeechField, ENISSoundEvent::kRecordSize);
const EventSys::EventDefinition ENISRoadNoise::EventDefinition =
    EC::Fireable("ENISRoadNoise", &ENISRoadNoise::FireFromData, kRoadNoiseField, ENISRoadNoise::kRecordSize);

namespace {
const EventSys::EventRegistration sRegisterCommitAudioAssets(ECommitAudioAssets::EventDefinition);
const EventSys::EventRegistration sRegisterSndGameState(ESndGameState::EventDefinition);
const EventSys::EventRegistration sRegisterAudioWorldTest(EAudioWorldTest::EventDefinition);
const EventSys::EventRegistration sRegisterNISSoundEvent(ENISSoundEvent::EventDefinition);
const EventSys::EventRegistration sRegisterNISRoadNoise(ENISRoadNoise::EventDefinition);
} // namespace

bool ECommitAudioAssets::Fire() { return EventCatalogue::Queue<ECommitAudioAssets>() != nullptr; }
ECommitAudioAssets::~ECommitAudioAssets() { Sim::Call(SoundCalls().mCommitAudioAssets); }

bool FireCommitAssets() {
    // Both results are taken before they are combined. Joining the two calls with && would leave
    // the render commit unqueued whenever the audio one found no room.
    const bool audio = ECommitAudioAssets::Fire();
    const bool render =
        EventCatalogue::Queue<ECommitRenderAssets>(std::array<u32, 0>{}, std::array<const char*, 0>{}, EventSys::DynamicData{}) != nullptr;
    return audio && render;
}

bool ESndGameState::Fire(int state, bool on) { return EventCatalogue::Queue<ESndGameState>(state, on) != nullptr; }
// The flag table's owner ignores an index outside it.
ESndGameState::~ESndGameState() { Sim::Call(Sim::gPresentationCalls.mSndGameState, mState, mOn); }

bool EAudioWorldTest::Fire() { return EventCatalogue::Queue<EAudioWorldTest>() != nullptr; }
EAudioWorldTest::~EAudioWorldTest() {
    // The two fallbacks differ: without a hook the game counts as not racing, which ends the test,
    // while sound counts as enabled.
    if (!Sim::CallOr(false, SoundCalls().mGameFlowRacing)) return;
    if (!Sim::CallOr(true, Sim::gPresentationCalls.mIsSoundEnabled)) return;
    // The sound camera follows at most two players, whatever its count says.
    const int players = std::min(Sim::CallOr(0, SoundCalls().mSoundPlayerCount), kMaxPlayers);
    // The hooks fill their out-values: called directly (the table's helper copies its arguments).
    const auto playerCar = SoundCalls().mSoundPlayerCar;
    const auto probe = SoundCalls().mProbeWorld;
    // A direct call has no fallback for an empty hook, so both are checked before the loop.
    if (playerCar == nullptr || probe == nullptr) return;
    for (int p = 0; p < players; ++p) {
        Sim::SoundPlayerCar car{};
        if (!playerCar(p, car)) continue;
        // The speed's sign is dropped, so reversing looks ahead as well: 30 m/s gives 12 m, and
        // -60 m/s gives 24 m, cut to 20.
        const float distance = std::min(kLookAheadTime * std::fabs(car.mSpeed), kMaxLookAhead);
        // Written as a negated >= so that a speed that is not a number is skipped too. 9 m/s gives
        // 3.6 m and is skipped; 10 m/s gives 4 m and is probed.
        if (!(distance >= kMinLookAhead)) continue;
        const UMath::Vector3 a = FromRender(car.mPosition);
        // The direction needs the same change of axes as the position, or the segment would leave
        // the car the wrong way: render (0, -1, 0) becomes (1, 0, 0).
        const UMath::Vector3 u = FromRender(car.mDirection);
        const UMath::Vector3 b{a.x + u.x * distance, a.y + u.y * distance, a.z + u.z * distance};
        Sim::WorldProbeHit hit{};
        if (!probe(a, b, hit)) continue;
        // The hit's normal is used as it comes, so the probe has to give it in simulation axes.
        // The absolute value makes it irrelevant which side of the wall the normal points to.
        const float facing = std::fabs(u.x * hit.mNormal[0] + u.y * hit.mNormal[1] + u.z * hit.mNormal[2]);
        if (!(facing >= kMinFacing)) continue;
        Sim::Call(SoundCalls().mSendFrontBarrier, p, hit.mDistance, false);
    }
}

EventSys::Event* ENISSoundEvent::FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData*) {
    return EventCatalogue::Queue<ENISSoundEvent>(EC::FieldReader(record).Next<s32>());
}
ENISSoundEvent::~ENISSoundEvent() {
    // The trigger hook is called for its effect as well as its answer; the speech id is passed on
    // only when it reports true.
    if (Sim::CallOr(false, SoundCalls().mNISStartTrigger)) Sim::Call(SoundCalls().mTriggerNISSpeech, int(mSpeech));
}

EventSys::Event* ENISRoadNoise::FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData*) {
    return EventCatalogue::Queue<ENISRoadNoise>(EC::FieldReader(record).Next<s32>());
}
// The switch is set while the event is being made, so it holds before the queue runs. The class
// has no destructor of its own, so running the event changes nothing more.
ENISRoadNoise::ENISRoadNoise(s32 value) : Event(sizeof(ENISRoadNoise)), mValue(value) { Tweak_DisableRoadNoise = value; }
