// Race cinematics, moments, cameras, trigger boxes and gameplay jobs:
// registered by name, fired from stored records with their firing context,
// and acting through the running cinematic, the core's registries and the
// moment hook table.
#include "sim/events/moment_events.h"

#include "foundation/base/name_hash.h"
#include "sim/attrib/attrib.h"
#include "sim/events/catalogue_internal.h"
#include "sim/iface/cause.h"
#include "sim/iface/moment_event_calls.h"
#include "sim/iface/nis.h"
#include "sim/iface/player.h"
#include "sim/iface/presentation_calls.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/sim_model.h"
#include "sim/sim/sim_system.h"

#include <cmath>
#include <cstring>

namespace EC = EventCatalogue;
namespace FT = EventSys::FieldType;

namespace {


// Cinematic types this catalogue treats apart.
constexpr int kTypeNone = 0, kTypeMoment = 5, kTypeDynamicMoment = 11, kTypeFinishCamera = 12, kTypeReplay = 14;
// Given to racer 0 by EPlayRaceNIS when the cliff finish scene is requested.
constexpr u32 kRacerOverCliff = 0x100;
constexpr int kDynamicRegionZone = 10;

// One global hook table is shared by the events below. An entry can be unset, so hooks are reached
// through Sim::Call or Sim::CallOr, or tested for null first where their out-parameters or return
// value steer the code.
Sim::MomentEventCalls& MomentCalls() { return Sim::gMomentEventCalls; }


// The position of a field here is the index Act uses: 0 marker, 1 scene, 2 type, 4 load argument,
// 5 and 6 the movies. Reordering the list means changing FirePlayRaceNIS and EPlayRaceNIS::Act
// with it. Slot 3 is carried but Act does not read it.
constexpr EventSys::EventFieldDescription kPlayRaceNIS[] = {
    EC::Key("MarkerKey"), EC::Text("SceneName", EC::kTextCopied), EC::Text("TypeName", EC::kTextCopied), EC::I32("Unused"),
    EC::I32("LoadArgument"), EC::Text("PreMovie", EC::kTextCopied), EC::Text("PostMovie", EC::kTextCopied)};
// Same idea as the race list but without marker and movies, so the indices shift: the load
// argument is slot 3 here, not 4.
constexpr EventSys::EventFieldDescription kPlayRecordedNIS[] = {EC::Text("SceneName", EC::kTextCopied), EC::Text("TypeName", EC::kTextCopied),
                                                                EC::I32("Unused"), EC::I32("LoadArgument")};
constexpr EventSys::EventFieldDescription kSceneName[] = {EC::Text("SceneName", EC::kTextCopied)};
constexpr EventSys::EventFieldDescription kMovieName[] = {EC::Text("MovieName", EC::kTextCopied)};
constexpr EventSys::EventFieldDescription kMomentScene[] = {EC::Text("SceneName", EC::kTextInPlace)};
constexpr EventSys::EventFieldDescription kMomentStrm[] = {EC::Text("MomentName", EC::kTextInPlace), EC::Key("MomentKey")};
constexpr EventSys::EventFieldDescription kCinematicMoment[] = {EC::Text("CameraTrack", EC::kTextInPlace), EC::I32("First"), EC::I32("Second")};
constexpr EventSys::EventFieldDescription kVisited[] = {EC::I32("Visited")};
constexpr EventSys::EventFieldDescription kBin[] = {EC::U32("Bin")};
constexpr EventSys::EventFieldDescription kMomentFlag[] = {EC::U32("Flag")};
constexpr EventSys::EventFieldDescription kDebugPrint[] = {EC::Text("Text", EC::kTextCopied)};
constexpr EventSys::EventFieldDescription kDebugScreenMessage[] = {EC::Text("Text", EC::kTextCopied), EC::F32("Value"), EC::I32("First"),
                                                                   EC::I32("Second")};
constexpr EventSys::EventFieldDescription kExample[] = {
    EC::Text("Text0", EC::kTextInPlace), EC::Key("Key0"),  EC::F32("Float0"), EC::I32("Int0"), EC::U32("U0"),
    EC::Text("Text1", EC::kTextInPlace), EC::Key("Key1"),  EC::I32("Int1"),   EC::F32("Float1"), EC::U32("U1"),
    EC::Text("Text2", EC::kTextInPlace), EC::Key("Key2"),  EC::Key("Key3")};

// Fireable from data and scripts with nothing in its record but the key; with
// flags 3 and a record of 4 bytes.
#define KL_MOMENT_DEFINE(Name, fields) \
    const EventSys::EventDefinition Name::EventDefinition = EC::Fireable(#Name, &Name::FireFromData, fields, Name::kRecordSize)
#define KL_MOMENT_DEFINE_BARE(Name) \
    const EventSys::EventDefinition Name::EventDefinition = EC::FireableBare(#Name, &Name::FireFromData)
#define KL_MOMENT_DEFINE_TEXTS(Name, fields) \
    const EventSys::EventDefinition Name::EventDefinition = EC::WithTexts(#Name, &Name::FireFromData, fields)
// Passes no FireFromData, so these events have no entry point from a stored record and are queued
// by code with their slots already filled.
#define KL_MOMENT_DEFINE_CODE_ONLY(Name) const EventSys::EventDefinition Name::EventDefinition = EC::CodeOnly(#Name)

} // namespace

// Turns a stored record into a queued event. The record is read as N consecutive 32-bit words, so
// N and the order of the fields must agree with the event's field list. A null context is replaced
// by a default DynamicData, so Act can read its context in either case.
template <class Derived, u32 N, MomentEvents::Acts When, u32 kTextMask, u32 kCopied>
EventSys::Event* MomentEvents::Event<Derived, N, When, kTextMask, kCopied>::FireFromData(
    const EventSys::StaticData* record, const EventSys::DynamicData* context) {
    EC::FieldReader fields(record);
    std::array<u32, N> words{};
    std::array<const char*, N> texts{};
    for (u32 i = 0; i < N; ++i) {
        words[i] = fields.Next<u32>();
        // Bit i of kTextMask marks slot i as text. Such a word is a 32-bit stored pointer, which
        // Ptr32 turns into a native one; the raw word stays in words as well. With mask 0b110,
        // slots 1 and 2 become texts and the other entries of texts stay null.
        if ((kTextMask >> i & 1u) != 0) {
            Ptr32<const char> p;
            p.SetRaw(words[i]);
            texts[i] = p.Get();
        }
    }
    return EC::Queue<Derived>(words, texts, context != nullptr ? *context : EventSys::DynamicData{});
}

KL_MOMENT_DEFINE_TEXTS(EPlayRaceNIS, kPlayRaceNIS);
KL_MOMENT_DEFINE_TEXTS(EPlayRecordedNIS, kPlayRecordedNIS);
KL_MOMENT_DEFINE_TEXTS(EPlayEndNIS, kSceneName);
KL_MOMENT_DEFINE_TEXTS(EPlayRaceMovie, kMovieName);
KL_MOMENT_DEFINE_CODE_ONLY(EPlayDriverNIS);
KL_MOMENT_DEFINE_TEXTS(ETriggerMomentNIS, kMomentScene);
KL_MOMENT_DEFINE_TEXTS(EMomentStrm, kMomentStrm);
KL_MOMENT_DEFINE_BARE(ETriggerMomentDynamicNIS);
KL_MOMENT_DEFINE_TEXTS(ECinematicMoment, kCinematicMoment);
KL_MOMENT_DEFINE_BARE(EICECameraPause);
KL_MOMENT_DEFINE_BARE(EICECameraUnPause);
KL_MOMENT_DEFINE_BARE(EICECarAttach);
KL_MOMENT_DEFINE_BARE(ECameraKillICE);
KL_MOMENT_DEFINE_BARE(ECameraPhotoFinish);
KL_MOMENT_DEFINE_CODE_ONLY(EMagicBlackCurtain);
KL_MOMENT_DEFINE_CODE_ONLY(EMagicBlackCurtainOff);
KL_MOMENT_DEFINE(EDynamicRegion, kVisited);
KL_MOMENT_DEFINE(EEnterBin, kBin);
KL_MOMENT_DEFINE_BARE(EWorldMapOnInTrigger);
KL_MOMENT_DEFINE_CODE_ONLY(EFireRandomTrigger);
KL_MOMENT_DEFINE_CODE_ONLY(EFireTriggerRiredCondition);
KL_MOMENT_DEFINE_CODE_ONLY(EEnableTrigger);
KL_MOMENT_DEFINE_CODE_ONLY(EDisableTrigger);
KL_MOMENT_DEFINE_CODE_ONLY(ECommitRenderAssets);
KL_MOMENT_DEFINE(EUpdateSelectionSets, kMomentFlag);
KL_MOMENT_DEFINE_CODE_ONLY(EDebugStartNextRace);
KL_MOMENT_DEFINE_TEXTS(EDebugPrint, kDebugPrint);
KL_MOMENT_DEFINE_TEXTS(EDebugScreenMessage, kDebugScreenMessage);
KL_MOMENT_DEFINE_TEXTS(EExampleEvent, kExample);
KL_MOMENT_DEFINE_CODE_ONLY(EAudioRigidBodyTest);
KL_MOMENT_DEFINE_CODE_ONLY(EAudioSmackableTest);
#undef KL_MOMENT_DEFINE
#undef KL_MOMENT_DEFINE_BARE
#undef KL_MOMENT_DEFINE_TEXTS
#undef KL_MOMENT_DEFINE_CODE_ONLY

namespace {
// Registration walks this table, so a new event needs an entry here as well as its definition
// above.
const EventSys::EventDefinition* const kMomentDefinitions[] = {
    &EPlayRaceNIS::EventDefinition,        &EPlayRecordedNIS::EventDefinition,
    &EPlayEndNIS::EventDefinition,         &EPlayRaceMovie::EventDefinition,
    &EPlayDriverNIS::EventDefinition,      &ETriggerMomentNIS::EventDefinition,
    &EMomentStrm::EventDefinition,         &ETriggerMomentDynamicNIS::EventDefinition,
    &ECinematicMoment::EventDefinition,    &EICECameraPause::EventDefinition,
    &EICECameraUnPause::EventDefinition,   &EICECarAttach::EventDefinition,
    &ECameraKillICE::EventDefinition,      &ECameraPhotoFinish::EventDefinition,
    &EMagicBlackCurtain::EventDefinition,  &EMagicBlackCurtainOff::EventDefinition,
    &EDynamicRegion::EventDefinition,      &EEnterBin::EventDefinition,
    &EWorldMapOnInTrigger::EventDefinition, &EFireRandomTrigger::EventDefinition,
    &EFireTriggerRiredCondition::EventDefinition, &EEnableTrigger::EventDefinition,
    &EDisableTrigger::EventDefinition,     &ECommitRenderAssets::EventDefinition,
    &EUpdateSelectionSets::EventDefinition, &EDebugStartNextRace::EventDefinition,
    &EDebugPrint::EventDefinition,         &EDebugScreenMessage::EventDefinition,
    &EExampleEvent::EventDefinition,       &EAudioRigidBodyTest::EventDefinition,
    &EAudioSmackableTest::EventDefinition,
};
// Runs during static initialisation, for its side effect. It stands after the definitions because
// objects in one source file are initialised in order, so each definition is complete before
// Register receives it.
const bool sMomentsRegistered = [] {
    for (const EventSys::EventDefinition* d : kMomentDefinitions) EventSys::Registry::Register(d);
    return true;
}();

bool Empty(const char* s) { return s == nullptr || s[0] == '\0'; }
// Tells whether a cinematic exists, not whether it is playing. The play events use it to refuse a
// second one; ECameraKillICE additionally asks IsPlaying.
INIS* RunningMomentNIS() { return UTL::Singleton<INIS>::Get(); }

// At most one player, and a first local one.
bool SinglePlayer() {
    return IPlayer::Count(PLAYER_ALL) <= 1 && IPlayer::First(PLAYER_LOCAL) != nullptr;
}

// Null when there is no player vehicle, so callers must test the result.
ISimable* FirstPlayerCar() {
    IVehicle* v = IVehicle::First(VEHICLE_PLAYERS);
    return v != nullptr ? v->GetSimable() : nullptr;
}

// A null name gives kTypeNone without asking the hook, and kTypeNone is also the fallback passed
// for the hook itself.
int TypeOf(const char* name) {
    return name != nullptr ? Sim::CallOr(kTypeNone, Sim::gPresentationCalls.mNISTypeFromString, name) : kTypeNone;
}

// Where a cinematic starts. The defaults are the origin facing +z, which HeadingFromDirection
// turns into 1.0.
struct Place {
    UMath::Vector3 position{0.0f, 0.0f, 0.0f};
    UMath::Vector3 direction{0.0f, 0.0f, 1.0f};
};

// Reads the first player car's transform: row v3 is the position and row v0 the direction. Without
// a car the defaults of Place are returned, so the caller still gets a usable direction.
Place VehiclePlace() {
    Place p;
    if (ISimable* car = FirstPlayerCar()) {
        UMath::Matrix4 m;
        car->GetTransform(m);
        p.position = {m.v3.x, m.v3.y, m.v3.z};
        p.direction = {m.v0.x, m.v0.y, m.v0.z};
    }
    return p;
}

// Shared last step of the race and recorded cinematics. Movies and start location are set on the
// activity before Load, and the hook is told afterwards with the same position and heading. pre
// and post may be null, as EPlayRecordedNIS passes them.
void LoadAt(INIS* nis, int type, const char* scene, int loadArgument, const Place& place, const char* pre,
            const char* post) {
    nis->SetPreMovie(pre);
    nis->SetPostMovie(post);
    nis->StartLocation(place.position, MomentEvents::HeadingFromDirection(place.direction.x, place.direction.z));
    nis->Load(type, scene, loadArgument, true);
    Sim::Call(MomentCalls().mRaceNISLoading, nis, type, scene, loadArgument, place.position,
              MomentEvents::HeadingFromDirection(place.direction.x, place.direction.z));
}

} // namespace

u32 MomentEvents::RRandom::fastRandom = 0xF874AF01u;
u32 MomentEvents::RRandom::randSeed = 1u;
// Multiplies the state by the seed modulo 2^32, keeps the low 16 bits as the next state and
// returns bits 8 to 23, so the result lies in 0..65535. From the initial values the product is
// 0xF874AF01: the state becomes 0xAF01 and the result is 0x74AF, or 29871. Both statics are
// shared, so each call changes what the next caller gets.
u32 MomentEvents::RRandom::Fixed() {
    const u32 p = fastRandom * randSeed;
    fastRandom = p & 0xFFFFu;
    return (p >> 8) & 0xFFFFu;
}

// The factor is 1/(2*pi), which turns radians into whole turns. atan2 spans half a turn either
// way, so the result lies in 0.5..1.5 and is not wrapped to 0..1. Direction (0, 1) gives 1.0, (1,
// 0) gives 0.75 and (-1, 0) gives 1.25.
float MomentEvents::HeadingFromDirection(float x, float z) { return 1.0f - std::atan2(x, z) * 0.15915494f; }

// True means the event was queued, not that a cinematic will play: EPlayRaceNIS::Act makes its own
// checks later and may drop it.
bool MomentEvents::FirePlayRaceNIS(u32 markerKey, const char* scene, const char* type, int unused, int loadArgument,
                                   const char* preMovie, const char* postMovie) {
    // Two parallel arrays indexed by slot: a number goes in words with null in texts, a text goes
    // in texts with 0 in words.
    const std::array<u32, 7> words{markerKey, 0, 0, u32(unused), u32(loadArgument), 0, 0};
    const std::array<const char*, 7> texts{nullptr, scene, type, nullptr, nullptr, preMovie, postMovie};
    return EC::Queue<EPlayRaceNIS>(words, texts, EventSys::DynamicData{}) != nullptr;
}

bool MomentEvents::FirePlayRaceMovie(const char* movie) {
    return EC::Queue<EPlayRaceMovie>(std::array<u32, 1>{0}, std::array<const char*, 1>{movie}, EventSys::DynamicData{}) !=
           nullptr;
}

bool MomentEvents::FireCinematicMoment(const char* cameraTrack, int first, int second) {
    const std::array<u32, 3> words{0, u32(first), u32(second)};
    const std::array<const char*, 3> texts{cameraTrack, nullptr, nullptr};
    return EC::Queue<ECinematicMoment>(words, texts, EventSys::DynamicData{}) != nullptr;
}

bool MomentEvents::FirePlayEndNIS(const char* scene) {
    return EC::Queue<EPlayEndNIS>(std::array<u32, 1>{0}, std::array<const char*, 1>{scene}, EventSys::DynamicData{}) !=
           nullptr;
}

// Race cinematics and moments.

void EPlayRaceNIS::Act(Event& e) {
    // Starts a race cinematic in stages: refuse what cannot play, create the activity, add cars,
    // choose a place, then load. The early returns come before the activity is created, so a
    // refused event leaves none behind.
    const char* scene = e.Text(1);
    const int type = TypeOf(e.Text(2));
    if (Empty(scene) || RunningMomentNIS() != nullptr) return;
    Sim::MomentEventCalls& c = MomentCalls();
    // Moments need the jump camera on and none of split screen, front-end game mode 9 or an active
    // game breaker camera. The fallback for the jump camera is false, so without that hook moments
    // are refused.
    if (type == kTypeMoment) {
        if (!Sim::CallOr(false, c.mJumpCameraOn) || Sim::CallOr(false, c.mSplitScreen) ||
            Sim::CallOr(false, c.mFEGameMode9) || Sim::CallOr(false, c.mGameBreakerCameraActive))
            return;
    }
    u32 marker = e.Word(0);
    if (type == kTypeFinishCamera) {
        // The cliff finish plays no cinematic: racer 0 is flagged, the hook is told and the event
        // ends. With no player car or no racers the scene goes on as an ordinary finish camera.
        if (std::strcmp(scene, "FINISHCAMCLIFF") == 0 && FirstPlayerCar() != nullptr && Sim::CallOr(0, c.mRacerCount) > 0) {
            Sim::Call(c.mSetRacerFlags, 0, kRacerOverCliff);
            Sim::Call(c.mPlayerOverCliff);
            return;
        }
        // Dropping the marker makes the place selection below reach the view camera branch.
        marker = 0;
    }
    if (type == kTypeNone) return;
    // This has already run if creating the activity then yields null, so the generic camera
    // setting changes even when no cinematic follows.
    Sim::Call(c.mSetGenericCameraToPlay, "", -1, 0);
    INIS* nis = Sim::CallOr<INIS*>(nullptr, c.mCreateNISActivity);
    if (nis == nullptr) return;
    // These four types are loaded without race cars; for the others the cars are added before
    // Load.
    if (type != kTypeMoment && type != kTypeDynamicMoment && type != kTypeFinishCamera && type != kTypeReplay)
        nis->AddRaceCars(type, scene);
    // The car's place is the fallback. A marker or, for a finish camera, the view camera replaces
    // it, and a replay's crash place overrides either. Each lookup writes to its own variables and
    // is copied only on success, so a failed one cannot spoil the earlier choice.
    Place place = VehiclePlace();
    if (marker != 0) {
        Place found;
        if (c.mFindMarker != nullptr && c.mFindMarker(marker, found.position, found.direction)) place = found;
    } else if (type == kTypeFinishCamera) {
        UMath::Vector3 p, d;
        // Converts the camera's axes to the simulation's: (x, y, z) becomes (-y, z, x), so (1, 2,
        // 3) becomes (-2, 3, 1). Position and direction must be converted alike. EDynamicRegion
        // applies the reverse mapping in the ground plane.
        if (c.mPlayerViewCamera != nullptr && c.mPlayerViewCamera(p, d)) place = {{-p.y, p.z, p.x}, {-d.y, d.z, d.x}};
    }
    IPlayer* player = IPlayer::First(PLAYER_LOCAL);
    if (type == kTypeReplay && player != nullptr && player->GetSimable() != nullptr) {
        Place crash;
        if (c.mCrashPlace != nullptr &&
            c.mCrashPlace(player->GetSimable()->GetInstanceHandle(), crash.position, crash.direction))
            place = crash;
    }
    LoadAt(nis, type, scene, e.Int(4), place, e.Text(5), e.Text(6));
    // The call is a toggle, so the test before it matters: without it, a player outside the game
    // breaker would be put into it.
    if (player != nullptr && player->InGameBreaker()) player->ToggleGameBreaker();
}

void EPlayRecordedNIS::Act(Event& e) {
    // Shorter route than EPlayRaceNIS: no type is singled out, race cars are added for whatever
    // type was resolved, and the place is the player car's, with no marker or camera lookup.
    const char* scene = e.Text(0);
    const int type = TypeOf(e.Text(1));
    if (Empty(scene) || RunningMomentNIS() != nullptr) return;
    Sim::Call(MomentCalls().mSetGenericCameraToPlay, "", -1, 0);
    INIS* nis = Sim::CallOr<INIS*>(nullptr, MomentCalls().mCreateNISActivity);
    if (nis == nullptr) return;
    nis->AddRaceCars(type, scene);
    LoadAt(nis, type, scene, e.Int(3), VehiclePlace(), nullptr, nullptr);
}

// Queues a second event instead of loading here, so the scene passes through the checks of
// EPlayRaceNIS::Act, which also drops a null or empty name. Marker 0 leaves the place to the
// fallback there.
void EPlayEndNIS::Act(Event& e) { MomentEvents::FirePlayRaceNIS(0, e.Text(0), "Intro", 0, 0, "", ""); }

void EPlayRaceMovie::Act(Event& e) {
    if (e.Text(0) != nullptr) Sim::Call(MomentCalls().mPlayRaceMovie, e.Text(0));
}

void EPlayDriverNIS::Act(Event& e) {
    Sim::MomentEventCalls& c = MomentCalls();
    // With no scene name, or with a cinematic already present, completion is reported at once
    // instead of starting anything.
    if (Empty(e.Text(0)) || RunningMomentNIS() != nullptr) {
        Sim::Call(c.mDriverNISComplete);
        return;
    }
    if (Sim::CallOr(false, c.mEndDriverCameraCut)) return;
    // Slot 4 holds the car as a plain key, which has to be turned back into a handle. The two
    // steps below are independent: slot 2 being zero selects the car override, slot 3 being 7 the
    // animation.
    const HSIMABLE car = UTL::KeyToHandle<HSIMABLE>(e.Word(4));
    if (e.Word(2) == 0) Sim::Call(c.mCarHandleOverride, car);
    if (e.Int(3) == 7) Sim::Call(c.mTriggerDriverAnim, e.Text(0), e.Int(1), e.Word(5));
}

void ETriggerMomentNIS::Act(Event& e) {
    // Acts with exactly one user. The firing object is followed from the context's model to its
    // cause and then to that cause's simable; a break anywhere in the chain drops the event. The
    // scene name in the record plays no part.
    if (Sim::GetNumUsers() != 1) return;
    IModel* model = IModel::FindInstance(EC::ContextModel(&e.Context()));
    ICause* cause = model != nullptr ? ICause::FindInstance(model->GetCausality()) : nullptr;
    ISimable* simable = cause != nullptr ? UCOM::QueryInterface<ISimable>(cause) : nullptr;
    if (simable == nullptr) return;
    Sim::Call(MomentCalls().mCountRaceBreaker, simable->GetInstanceHandle());
}

void EMomentStrm::Act(Event& e) {
    // A nonzero key in the record wins; otherwise the key is computed from the name. With neither,
    // the moment is still sent, with key 0.
    u32 key = e.Word(1);
    if (key == 0 && e.Text(0) != nullptr) key = Attrib::StringToKey(e.Text(0));
    const EventSys::DynamicData& d = e.Context();
    Sim::Call(MomentCalls().mSendGamePlayMoment, d.mUser.GetVector4(eventsys_user_dynamicdata::kPosition),
              d.mUser.GetVector4(eventsys_user_dynamicdata::kForward),
              d.mUser.GetVector4(eventsys_user_dynamicdata::kLinearVelocity),
              d.mUser.GetWord(eventsys_user_dynamicdata::kWorldId), key);
}

void ETriggerMomentDynamicNIS::Act(Event&) {}

// Cameras.

void ECinematicMoment::Act(Event& e) {
    // Checked first so that neither the track nor the camera action changes when more than one
    // player is present or no local one exists.
    if (!SinglePlayer()) return;
    if (e.Text(0) == nullptr) return; // a script's name that did not fit in the queue
    Sim::Call(MomentCalls().mSetGenericCameraToPlay, e.Text(0), e.Int(1), e.Int(2));
    Sim::Call(MomentCalls().mSetCameraAction, 1, "CDActionIce");
}
// Pause and unpause share one hook and differ in the flag; the hook's result is discarded.
void EICECameraPause::Act(Event&) { Sim::CallOr(false, MomentCalls().mSetCameraTrackPaused, true); }
void EICECameraUnPause::Act(Event&) { Sim::CallOr(false, MomentCalls().mSetCameraTrackPaused, false); }
void EICECarAttach::Act(Event& e) { Sim::Call(MomentCalls().mICECarAttach, EC::ContextSimable(&e.Context())); }
void ECameraKillICE::Act(Event&) {
    INIS* nis = RunningMomentNIS();
    // The scene is fetched only from a cinematic that is playing. In any other state the event
    // does nothing; the cinematic itself is not ended here, only its scene's camera control.
    CAnimScene* scene = nis != nullptr && nis->IsPlaying() ? nis->GetAnimScene() : nullptr;
    if (scene != nullptr) Sim::Call(MomentCalls().mStopSceneCameraControl, scene);
}
void ECameraPhotoFinish::Act(Event&) {
    // Needs a single local player and exactly two racers. The fallback count of 0 also fails the
    // test, so a missing hook means no photo finish.
    if (!SinglePlayer() || Sim::CallOr(0, MomentCalls().mRacerCount) != 2) return;
    Sim::Call(Sim::gPresentationCalls.mTriggerPulse, 0.0f);
    // Sound's pause for the photo finish is an empty operation here.
    Sim::Call(Sim::gPresentationCalls.mSetSoundControlState, false, 1, "ECameraPhotoFinish");
}
// The curtain and its removal differ only in the last argument: 1 to cover the view, 0 to clear
// it.
void EMagicBlackCurtain::Act(Event&) { Sim::CallOr(false, MomentCalls().mSetPlayerViewFade, 0.0f, 0.0f, 0.0f, 1.0f); }
void EMagicBlackCurtainOff::Act(Event&) { Sim::CallOr(false, MomentCalls().mSetPlayerViewFade, 0.0f, 0.0f, 0.0f, 0.0f); }

// Regions and trigger boxes.

void EDynamicRegion::Act(Event& e) {
    const UMath::Vector4 p = e.Context().mUser.GetVector4(eventsys_user_dynamicdata::kPosition);
    // Maps the simulation position to the zone system's plane: (-2, 3, 1) gives the point (1, 2).
    // Height is dropped.
    const UMath::Vector2 point{p.z, -p.x};
    Sim::MomentEventCalls& c = MomentCalls();
    if (c.mFindZone == nullptr) return;
    // Zones can overlap, so the search is repeated with the last zone as its starting point until
    // it returns null. The zone therefore has to remain valid after being marked visited, since
    // the next search continues from it.
    for (void* zone = c.mFindZone(point, kDynamicRegionZone, nullptr); zone != nullptr;
         zone = c.mFindZone(point, kDynamicRegionZone, zone))
        Sim::Call(c.mSetZoneVisited, zone, e.Int(0) != 0);
}
// Empty, as are the other events without a body here: they are registered and can be queued, but
// acting on them has no effect.
void EEnterBin::Act(Event&) {}
void EWorldMapOnInTrigger::Act(Event&) {}

void EFireRandomTrigger::Act(Event& e) {
    // Scales 0..65535 to a percentage that stays below 100; 29871 gives about 45.58.
    const float x = float(MomentEvents::RRandom::Fixed()) * 100.0f / 65536.0f;
    float sum = 0.0f;
    for (u32 i = 0; i < 4; ++i) {
        // Slots come in four pairs, trigger then chance, with the car's key in slot 8. The chances
        // are summed until the sum passes x: with 30, 30, 20, 10 and x = 45.58, 30 is too small
        // and 60 is enough, so the second trigger fires. Chances adding up to less than 100 leave
        // a share in which nothing fires.
        sum += e.Float(2 * i + 1);
        if (x < sum) {
            // A zero trigger still uses up its chance: the draw ends here with nothing fired,
            // which lets a record reserve a share for no result.
            if (e.Word(2 * i) != 0) Sim::Call(MomentCalls().mFireTriggerEvents, e.Word(2 * i), UTL::KeyToHandle<HSIMABLE>(e.Word(8)));
            return;
        }
    }
}

void EFireTriggerRiredCondition::Act(Event& e) {
    // Slots are 0 trigger, 1 speed threshold, 2 direction of the comparison and 3 the car. The car
    // may be gone by the time the event acts, so it is looked up again and the event is dropped
    // when it or its rigid body is missing.
    const u32 trigger = e.Word(0);
    const HSIMABLE handle = UTL::KeyToHandle<HSIMABLE>(e.Word(3));
    ISimable* car = ISimable::FindInstance(handle);
    const IRigidBody* body = car != nullptr ? car->GetRigidBody() : nullptr;
    if (trigger == 0 || body == nullptr) return;
    const UMath::Vector3& v = body->GetLinearVelocity();
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const float threshold = e.Float(1);
    // With the flag set the trigger fires below the threshold, otherwise above it; equality fires
    // neither way. Velocity (3, 0, 4) is speed 5: a threshold of 6 fires with the flag set, 4
    // fires with it clear. Vertical motion counts towards the speed.
    if (e.Flag(2) ? speed < threshold : speed > threshold) Sim::Call(MomentCalls().mFireTriggerEvents, trigger, handle);
}

void EEnableTrigger::Act(Event& e) {
    // Key 0 stands for no trigger and is ignored, here and in EDisableTrigger.
    if (e.Word(0) != 0) Sim::Call(MomentCalls().mSetTriggerEnabled, e.Word(0), true);
}
void EDisableTrigger::Act(Event& e) {
    if (e.Word(0) != 0) Sim::Call(MomentCalls().mSetTriggerEnabled, e.Word(0), false);
}

// Gameplay and debug.

void ECommitRenderAssets::Act(Event&) { Sim::Call(MomentCalls().mBeginCarLoading); }
// The flag comes straight from slot 0 of the record, so data chooses which way the update goes.
void EUpdateSelectionSets::Act(Event& e) { Sim::Call(MomentCalls().mUpdateSelectionSets, e.Flag(0)); }
void EDebugStartNextRace::Act(Event&) { Sim::Call(MomentCalls().mReloadTrack); }
void EDebugPrint::Act(Event&) {}
void EDebugScreenMessage::Act(Event&) {}
void EExampleEvent::Act(Event&) {}
void EAudioRigidBodyTest::Act(Event&) {}
void EAudioSmackableTest::Act(Event&) {}
