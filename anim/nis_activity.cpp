// The cinematic activity's set-up side: construction, Load per type, the cars
// taking part, avatars, start locations, moment scenes, the race-countdown
// hand-over, Unload and the tear-down with its completion message.
#include "anim/nis_activity.h"

#include "anim/anim_driver_manager.h"
#include "anim/anim_player.h"
#include "anim/car_replay.h"
#include "anim/cinematics/anim_directory.h"
#include "anim/skeleton/anim_skeleton.h"
#include "camera/ice/ice_manager.h"
#include "sim/events/event_sequencer.h"
#include "sim/events/moment_events.h"
#include "data/dal_manager.h"
#include "fe/engine/fe_services.h"
#include "fe/ui/fe_manager.h"
#include "gameplay/objects/characters.h"
#include "gameplay/opponents.h"
#include "gameplay/race_status.h"
#include "messages/message_ports.h"
#include "physics/vehicle/pvehicle.h"
#include "sim/iface/attachment_system.h"
#include "sim/iface/nis_car_control.h"
#include "sim/iface/nis_event_calls.h"
#include "sim/iface/player.h"
#include "foundation/base/name_hash.h"
#include "foundation/math/bmath.h"
#include "foundation/memory/fast_mem.h"
#include "messages/message_kinds.h"
#include "sim/attrib/attrib.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/sim_system.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

const char kCarName[] = "NISCar";
// A camera track's eye spaces: the world's, or the scene's placed at its origin.
constexpr int kEyeSpaceWorld = 1;
constexpr int kEyeSpaceScene = 3;
const char kSceneName[] = "ICEScene";

// The race-intro scenes: destroying their activity hides the other racers.
const char* const kRaceIntroScenes[] = {
    "Intro03HDK1B", "Intro03HDK1B2", "Intro03HDS2B", "Intro03HDS2B2", "Intro04HDK1A", "Intro04HDK1A2",
    "Intro04HDS2A", "Intro04HDS2A2", "Intro03SD",    "Intro03SD2",    "Intro04SD",    "Intro04SD2",
    "IntroKing04HD", "IntroKing04SD",
};

// The avatar slots' fixed names, three 8-byte entries; later slots share one
// buffer that each call overwrites.
const char kAvatarNames[3][8] = {"PLAYER", "RIVAL", "POLE"};
char sAvatarBuffer[8] = "CAR99";

// The race-start record of a scene (class "nis_data_race_start", keyed like
// the scene's own record): the race types its flag girl loops for.
const char kRaceStartClass[] = "nis_data_race_start";
constexpr u32 kRaceTypesKey = 0xF1031646; // "race_type", an array of ints

// A scene's own record (class "nis", keyed by the scene key): the cars it
// brings when the race has not supplied them.
constexpr u32 kNISClass = 0x8E6342C8;
constexpr u32 kRaceCarsKey = 0x47FDAE32;        // "RaceCar": references to pvehicle or presetride records
constexpr u32 kExtraCarsKey = 0x9604791E;       // more references, after the race cars
constexpr u32 kSkinsKey = 0x8BEE9B53;           // a front-end preset skin per slot, for career races
constexpr u32 kCarOverrideSlotKey = 0xAD23B100; // signed byte: the slot a boss's car takes
constexpr u32 kPlaceholderCarKey = 0x398E2CC3;  // a slot a hub scene fills with an opponent's ride
constexpr u32 kDefaultCarKey = 0xEEC2271A;      // "default": a slot without a car
constexpr u32 kCharacterRidesKey = 0x416A8409;  // a character's preset rides, texts
constexpr u32 kPresetRideClass = 0x27E73952;
constexpr u32 kPresetRideCarTypeKey = stringhash32("CarType"); // the pvehicle record it is built on
constexpr u32 kPVehicleClass = 0x4A97EC8F;
constexpr u32 kSceneCarFlags = 0x42;
constexpr int kHubSceneCars = 4;
constexpr int kCareerRaceContext = 3;

constexpr float kMomentMaxScore = 75.0f; // a marker scoring this or more is too far for a world moment

u32 CarKey(int n) {
    char key[16];
    std::snprintf(key, sizeof key, "car%d", n);
    return stringhash32(key);
}

IVehicle* FirstPlayerVehicle() { return IVehicle::First(VEHICLE_PLAYERS); }

bool SameVehicle(const IVehicle* a, const IVehicle* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return UCOM::ComparePtr(a, b);
}

// Copies at most size - 1 characters; a null or empty text clears.
void CopyName(char* out, int size, const char* text) {
    out[0] = '\0';
    if (text == nullptr || text[0] == '\0') return;
    std::strncpy(out, text, size - 1);
    out[size - 1] = '\0';
}

bMatrix4 IdentityMatrix() {
    bMatrix4 m;
    m.v0 = bVector4(1, 0, 0, 0);
    m.v1 = bVector4(0, 1, 0, 0);
    m.v2 = bVector4(0, 0, 1, 0);
    m.v3 = bVector4(0, 0, 0, 1);
    return m;
}

} // namespace

void* NISCar::operator new(std::size_t size) { return gFastMem.Alloc(unsigned(size), kCarName); }
void NISCar::operator delete(void* p, std::size_t size) { gFastMem.Free(p, unsigned(size), kCarName); }

CAnimMomentScene::CAnimMomentScene(u32 sceneHash, int cameraTrack, const bMatrix4& orientation,
                                   const bMatrix4& placement)
    : mSceneHash(sceneHash), mCameraTrack(cameraTrack), mOrientation(orientation), mPlacement(placement) {}
void* CAnimMomentScene::operator new(std::size_t size) { return gFastMem.Alloc(unsigned(size), kSceneName); }
void CAnimMomentScene::operator delete(void* p, std::size_t size) { gFastMem.Free(p, unsigned(size), kSceneName); }

NISActivity::NISActivity(const Sim::Param&) : Sim::Activity(3), INIS(this), mInputQueue(true) {
    using namespace Verude;
    mHandlers[0] = Handler::Create<MNotifyMovieFinished>(this, &NISActivity::OnMovieComplete, kPortGameplay, 0);
    mHandlers[1] = Handler::Create<MNotifyExitMatchup>(this, &NISActivity::OnMatchupScreenComplete, kPortGameplay, 0);
    mHandlers[2] = Handler::Create<MNotifyMatchupEntered>(this, &NISActivity::OnMatchupScreenEntered, kPortGameplay, 0);
    mHandlers[3] = Handler::Create<MNotifyHudLoaded>(this, &NISActivity::OnHudLoaded, kPortGameplay, 0);
    mTask = AddTask(11, 1.0f, 0.0f, Sim::TaskMode(0));
    Sim::ProfileTask(mTask, "NIS");
}

NISActivity::~NISActivity() {
    for (Verude::HHANDLER& h : mHandlers) {
        Verude::Handler::Destroy(h);
        h = nullptr;
    }
    RemoveTask(mTask);
    mTask = nullptr;
    if (mSequencer) mSequencer->Release();
    mSequencer = nullptr;
    // A scene's forced scenery detail lasts as long as its cinematic.
    Sim::Call(Sim::gNISEventCalls.mForceSceneryDetail, -1);
    Unload();
    for (int i = 0; i < mCarCount; ++i) {
        NISCar* car = mCars[i].mCar;
        if (IVehicle* v = car->mVehicle) {
            if (car->mCreated) {
                v->SetDriverClass(5);
                if (ISimable* s = v->GetSimable()) s->Kill();
            }
            if (mRaceIntro && !car->mPlayerCar) {
                if (IRBVehicle* rb = UCOM::QueryInterface<IRBVehicle>(v)) rb->EnableObjectCollisions(false);
                if (IRenderable* r = UCOM::QueryInterface<IRenderable>(v)) r->HideModel();
            }
            v->SetAnimating(false);
        }
        delete car;
    }
    mCarCount = 0;
    delete mMomentScene;
    mMomentScene = nullptr;
    if (mPlayEndNIS) {
        MomentEvents::FirePlayEndNIS(mEndNIS);
    } else if (mFlagGirl) {
        mFlagGirl = false;
    } else {
        MNISComplete(nullptr, mType).Enqueue(Verude::kPortGameplay, 0);
    }
}

Sim::IActivity* NISActivity::Construct(Sim::Param param) {
    if (UTL::Singleton<INIS>::mInstance != nullptr) return nullptr;
    return new NISActivity(param);
}

bool NISActivity::IsNonSkippableNIS(u32, int type) { return type != NIS::kReplay; }

bool NISActivity::IsMultiplayer() const { return Sim::GetNumUsers() > 1; }

bool NISActivity::IsUnplugMessageAllowed() {
    FEManager* fe = FEManager::mInstance;
    return fe != nullptr && (fe->IsGameMode(8) || fe->IsGameMode(16));
}

void NISActivity::Load(int type, const char* name, int cameraTrack, bool playWhenLoaded) {
    // A name that does not fit is refused whole rather than cut to another scene's name.
    if (name == nullptr || std::strlen(name) >= sizeof mName) {
        mName[0] = '\0';
        mType = type;
        mState = kStateDone;
        return;
    }
    std::strcpy(mName, name);
    const bool loadingScreen = type == NIS::kCountdown || type == NIS::kIntro || type == NIS::kCareer ||
                               type == NIS::kArrest || type == NIS::kOutro || type == NIS::kHUB;
    // The loading screen itself is put up by its event once the in-race front end has one.
    if (loadingScreen) cFEng::Get().ServiceFengOnly();
    if (type == NIS::kIntro || type == NIS::kArrest || type == NIS::kOutro || type == NIS::kCareer)
        TheAnimCarReplay.StopPlayback();
    CAnimDriverManager::Disable();
    mRaceIntro = false;
    for (const char* intro : kRaceIntroScenes)
        if (std::strcmp(name, intro) == 0) mRaceIntro = true;

    mType = type;
    mSceneHash = bStringHash(name);
    mStreamQueued = false;
    SetDrawHud(false);

    CAnimPlayer::ResetGlobalAnims();
    char lower[kNameSize];
    for (int i = 0;; ++i) {
        lower[i] = char(std::tolower(static_cast<unsigned char>(name[i])));
        if (name[i] == '\0') break;
    }
    mSceneKey = Attrib::StringToKey(lower);
    mNonSkippable = IsNonSkippableNIS(mSceneKey, type);

    if (AnimCfg_DisableAnimations || (IsMultiplayer() && !IsMultiplayerCapableNIS(type)) ||
        !AnimDirectory::DoesNISExist(name)) {
        mState = kStateDone;
        return;
    }
    if (type == NIS::kMoment && !Tweak_EnableNISMomements) {
        mState = kStateDone;
        return;
    }
    if (type == NIS::kArrest || type == NIS::kMoment || type == NIS::kHUB) {
        int index = 0;
        float score = 0.0f;
        const u16 heading = u16(int(360.0f * 65536.0f * mOriginAngle) / 360);
        if (CAnimMarker* marker = CAnimCandidateData::GetClosestMarker(mSceneHash, mOrigin, &index, &score, heading)) {
            StartLocationInRenderCoords(marker->mPosition, marker->mHeading);
            if (type == NIS::kMoment) {
                if (score < kMomentMaxScore) MakeMomentScene(cameraTrack);
                else mState = kStateDone;
                return;
            }
        }
    }
    if (type == NIS::kReplay) {
        TheAnimCarReplay.StopRecording();
        TheAnimCarReplay.StartPlayback();
    }
    if (type == NIS::kFinishCam) {
        RaiseFlashers(); // the race's verdict over the finish camera
        MakeMomentScene(cameraTrack);
        MMiscSound(2).Send(Verude::kPortSnd);
        return;
    }
    if (type == NIS::kPIP) {
        MakeMomentScene(cameraTrack);
        SetDrawHud(true);
        return;
    }
    mPlayWhenLoaded = playWhenLoaded;
    mHasPreMovie = mPreMovie[0] != '\0';
    mIsIntro = type == NIS::kIntro;
    if (mName[0] != '\0') PrepareVehicles(0);
    if ((type == NIS::kArrest || type == NIS::kOutro) && !mHasPreMovie) mSoundStateSent = true;
    mNameHash = stringhash32(name);
    mSequencerName = mNameHash;
    mAudioStreamID = mNameHash;
    mCameraTrack = cameraTrack;
    mState = kStatePreloading;
}

void NISActivity::MakeMomentScene(int cameraTrack) {
    mState = kStatePlaying;
    delete mMomentScene;
    const bMatrix4 identity = IdentityMatrix();
    mMomentScene = new CAnimMomentScene(bStringHash(mName), cameraTrack, identity, identity);
}

void NISActivity::StartPlayingNow() {
    if (IsLoaded()) mPlayWhenLoaded = true;
}

void NISActivity::SetEndNIS(const char* name) {
    CopyName(mEndNIS, sizeof mEndNIS, name);
    mPlayEndNIS = mEndNIS[0] != '\0';
}

void NISActivity::SetPreMovie(const char* name) { CopyName(mPreMovie, sizeof mPreMovie, name); }
void NISActivity::SetPostMovie(const char* name) { CopyName(mPostMovie, sizeof mPostMovie, name); }

ICEScene* NISActivity::GetScene() const { return mMomentScene ? mMomentScene : GetAnimScene(); }

CAnimScene* NISActivity::GetAnimScene() const {
    if (!IsLoaded() || mAnimSceneID == 0) return nullptr;
    return CAnimPlayer::FindAnimScene(mAnimSceneID);
}

NISActivity::CarEntry* NISActivity::FindEntry(u32 key) {
    for (int i = 0; i < mCarCount; ++i)
        if (mCars[i].mKey == key) return &mCars[i];
    return nullptr;
}

bool NISActivity::GetDynamicData(const EventSequencer::System* system, EventSys::DynamicData* data) {
    // The activity's own system: its events need no car.
    constexpr u32 kActivitySystem = 0x8DA18577u;
    if (system == nullptr) return false;
    if (IVehicle* car = GetCar(system->ID())) return car->GetDynamicData(system, data);
    return system->ID() == kActivitySystem;
}

IVehicle* NISActivity::GetCar(u32 key) const {
    CarEntry* e = const_cast<NISActivity*>(this)->FindEntry(key);
    return e ? e->mCar->mVehicle : nullptr;
}

bool NISActivity::AddCar(u32 key, IVehicle* vehicle, bool created) {
    CarEntry* old = FindEntry(key);
    if (!old && mCarCount >= kMaxCars) return false;
    if (vehicle == nullptr || !Attach(vehicle)) return false;
    vehicle->SetAnimating(true);
    vehicle->CommitBehaviorOverrides();
    vehicle->SetRired(0.0f);
    vehicle->GlareOn(7);
    // The old car under the key goes as RemoveCar would take it away, so no
    // car is left animating without a record, and a car made here dies.
    if (old) {
        NISCar* car = old->mCar;
        if (IVehicle* v = car->mVehicle; v && !SameVehicle(v, vehicle)) {
            v->SetAnimating(false);
            if (car->mCreated)
                if (ISimable* s = v->GetSimable()) s->Kill();
        }
        delete car;
    }
    NISCar* car = new NISCar;
    car->mVehicle = vehicle;
    car->mCreated = created;
    car->mPlayerCar = vehicle == FirstPlayerVehicle();
    if (old) {
        old->mCar = car;
        return true;
    }
    int at = mCarCount++;
    while (at > 0 && mCars[at - 1].mKey > key) {
        mCars[at] = mCars[at - 1];
        --at;
    }
    mCars[at] = CarEntry{key, car};
    return true;
}

void NISActivity::RemoveCar(const IVehicle* vehicle) {
    for (int i = 0; i < mCarCount; ++i) {
        NISCar* car = mCars[i].mCar;
        if (!SameVehicle(car->mVehicle, vehicle)) continue;
        for (int j = i; j + 1 < mCarCount; ++j) mCars[j] = mCars[j + 1];
        --mCarCount;
        if (car->mVehicle) car->mVehicle->SetAnimating(false);
        delete car;
        return;
    }
}

void NISActivity::ResetCars() {
    for (int i = 0; i < mCarCount; ++i) {
        IVehicle* vehicle = mCars[i].mCar->mVehicle;
        if (!vehicle) continue;
        vehicle->SetAnimating(true);
        vehicle->CommitBehaviorOverrides();
        if (INISCarControl* control = UCOM::QueryInterface<INISCarControl>(vehicle)) control->RestoreState();
        if (IDamageReset* damage = UCOM::QueryInterface<IDamageReset>(vehicle)) damage->ResetDamage();
    }
}

namespace {

// A reference array's collection keys, appended to keys up to its room.
void AppendReferenceKeys(const Attrib::Attribute& array, u32* keys, int& n, int room) {
    for (unsigned i = 0; i < array.GetLength() && n < room; ++i) {
        Attrib::RefSpec ref;
        keys[n++] = array.Get<Attrib::RefSpec>(i, ref) ? ref.GetCollectionKey() : 0;
    }
}

// One of a character's preset rides at random, 0 when it lists none.
u32 RandomPresetRide(const GCharacter& character) {
    const Attrib::Attribute rides = character.Get(kCharacterRidesKey);
    const unsigned count = rides.GetLength();
    if (count == 0) return 0;
    const char* name = rides.Get<const char*>(unsigned(bRandom(int(count)))).Get();
    return name != nullptr && name[0] != '\0' ? Attrib::StringHash32(name) : 0;
}

} // namespace

void NISActivity::PrepareVehicles(int) {
    // A scene the directory lists without its cars flag brings none.
    const AnimSceneLoadInfo* info = TheAnimDirectory ? TheAnimDirectory->GetSceneLoadInfoByHash(mSceneHash) : nullptr;
    if (info != nullptr && (info->mFlags & 1) == 0) return;
    const Attrib::Collection* collection = Attrib::FindCollection(kNISClass, mSceneKey);
    const Attrib::Instance record(collection);
    u32 keys[kMaxCars] = {};
    int n = 0;
    const Attrib::Attribute raceCars = record.Get(kRaceCarsKey);
    const Attrib::Attribute extraCars = record.Get(kExtraCarsKey);
    AppendReferenceKeys(raceCars, keys, n, kMaxCars);
    AppendReferenceKeys(extraCars, keys, n, kMaxCars);
    const int listed = n;

    if (mType == NIS::kHUB) {
        // The slots past the race cars the record leaves open take the rides of
        // the hub's opponents, each opponent once, and no car once they run out.
        GCharacter* characters[kMaxCars] = {};
        int remaining = 0;
        for (unsigned key : GOpponentManager::Get().GetHubOpponents())
            if (GCharacter* c = GRuntimeInstance::FindObject<GCharacter>(key); c && remaining < kMaxCars)
                characters[remaining++] = c;
        n = std::max(n, kHubSceneCars);
        for (int i = int(std::min<unsigned>(raceCars.GetLength(), kMaxCars)); i < n; ++i) {
            if (i < listed && keys[i] != kPlaceholderCarKey) continue;
            if (remaining == 0) {
                keys[i] = kDefaultCarKey;
                continue;
            }
            const int pick = bRandom(remaining);
            keys[i] = RandomPresetRide(*characters[pick]);
            characters[pick] = characters[--remaining];
        }
    }
    if (collection != nullptr) {
        const s8* slot = static_cast<const s8*>(record.GetAttributePointer(kCarOverrideSlotKey, 0));
        if (slot != nullptr && *slot > 0 && *slot < n)
            if (const char* boss = DetermineCarOverride(); boss != nullptr && Attrib::StringHash32(boss) != 0)
                keys[*slot] = Attrib::StringHash32(boss);
    }

    const Attrib::Attribute skins = record.Get(kSkinsKey);
    const bool career = GRaceStatus::fObj != nullptr && GRaceStatus::fObj->GetRaceContext() == kCareerRaceContext;
    static const UMath::Vector3 direction{1.0f, 0.0f, 0.0f}, position{0.0f, 0.0f, 0.0f};
    for (int i = GetGameCarCount(); i < n; ++i) {
        u32 key = keys[i];
        if (key == 0 || key == kDefaultCarKey) continue;
        u32 preset = 0;
        if (const Attrib::Collection* ride = Attrib::FindCollection(kPresetRideClass, key)) {
            preset = key;
            Attrib::RefSpec carType;
            if (Attrib::Instance(ride).Get(kPresetRideCarTypeKey).Get<Attrib::RefSpec>(0, carType))
                key = carType.GetCollectionKey();
        }
        const Attrib::Gen::pvehicle attributes(key, 0);
        if (!attributes.IsValid() || Attrib::FindCollection(kPVehicleClass, key) == nullptr) continue;
        u32 skin = 0;
        if (career && unsigned(i) < skins.GetLength()) skins.Get<u32>(unsigned(i), skin);
        // The car code builds the ride from the preset and the skin; without it
        // the car is its record's own.
        const RideInfo* ride =
            gNISRuntimeHooks.mSceneCarRide ? gNISRuntimeHooks.mSceneCarRide(key, preset, skin) : nullptr;
        const VehicleParams params(0, attributes, direction, position, ride, this, nullptr, kSceneCarFlags);
        ISimable* car = UCOM::Factory<Sim::Param, ISimable, UCrc32>::CreateInstance(UCrc32("PVehicle"), params.mHeader);
        if (ride != nullptr && gNISRuntimeHooks.mReleaseRide) gNISRuntimeHooks.mReleaseRide(ride);
        IVehicle* vehicle = UCOM::QueryInterface<IVehicle>(car);
        if (vehicle != nullptr && !AddCar(CarKey(i + 1), vehicle, true)) car->Kill(); // not taken, not kept
    }
}

void NISActivity::OnDetached(IAttachable* other) {
    if (IVehicle* v = UCOM::QueryInterface<IVehicle>(other)) RemoveCar(v);
    Sim::Activity::OnDetached(other);
}

void NISActivity::UpdateCarList(const HSIMABLE* handles, int count) {
    for (int i = 0; i < count; ++i) {
        ISimable* simable = handles ? ISimable::FindInstance(handles[i]) : nullptr;
        IVehicle* vehicle = UCOM::QueryInterface<IVehicle>(simable);
        const u32 key = CarKey(i + 1);
        if (CarEntry* e = FindEntry(key)) e->mCar->mVehicle = vehicle;
        else AddCar(key, vehicle, false);
    }
}

int AnimChooser_GetPlayersGroup() {
    GRaceStatus* status = GRaceStatus::fObj;
    IPlayer* player = IPlayer::First(PLAYER_LOCAL);
    if (!status || !player || !player->GetSimable()) return 0;
    for (int i = 0; i < status->GetRacerCount(); ++i) {
        GRacerInfo* r = status->GetRacerInfoByIndex(i);
        if (r && r->GetSimable() && UCOM::ComparePtr(r->GetSimable(), player->GetSimable())) return r->GetClassGroup();
    }
    return 0;
}

void NISActivity::AddRaceCars(int type, const char*) {
    const int playersGroup = AnimChooser_GetPlayersGroup();
    int added = 0;
    GRaceStatus* status = GRaceStatus::fObj;
    if (status && status->GetRacerCount() > 0 && type != NIS::kHUB && type != NIS::kCareer) {
        for (int i = 0; i < status->GetRacerCount(); ++i) {
            GRacerInfo* r = status->GetRacerInfoByIndex(i);
            if (!r || (r->GetOpponent() && r->GetOpponent()->IsHidden()) || r->GetClassGroup() + 1 < playersGroup) continue;
            IVehicle* v = UCOM::QueryInterface<IVehicle>(r->GetSimable());
            if (!v || v->GetDriverClass() == 8) continue;
            if (AddCar(CarKey(added + 1), v, false)) ++added;
        }
    }
    if (added > 0) return;
    // No racer to take: every car in the simulation, numbered by its place in the list.
    int n = 0;
    for (IVehicle* v : IVehicle::GetList(VEHICLE_ALL)) {
        ++n;
        if (v->GetDriverClass() == 8) continue;
        AddCar(CarKey(n), v, false);
    }
}

int NISActivity::OnQueryVehicleCache(const IVehicle* vehicle, const IVehicleCache*) const {
    for (int i = 0; i < mCarCount; ++i)
        if (SameVehicle(mCars[i].mCar->mVehicle, vehicle)) return 0;
    return 1;
}

const char* NISActivity::GetAvatarName(int i) const {
    if (i >= 0 && i < 3) return kAvatarNames[i];
    // The slot is 8 bytes: a number too long for it is cut, as the shared buffer holds no more.
    char text[16];
    std::snprintf(text, sizeof text, "CAR%d", i - 2);
    const size_t n = std::min(std::strlen(text), sizeof sAvatarBuffer - 1);
    std::memcpy(sAvatarBuffer, text, n);
    sAvatarBuffer[n] = '\0';
    return sAvatarBuffer;
}

void NISActivity::GetAvatarMatrix(int, UMath::Matrix4&, bool) const {
    // The car's render connection supplies the matrix once cars are drawn; until then out stays.
}

void NISActivity::StartLocation(const UMath::Vector3& position, float angle) {
    mStartLocation = position;
    mOrigin = bVector3(position.z, -position.x, position.y);
    mOriginAngle = angle;
    CAnimLocator::SetAnimOriginPosition(mOrigin, u16(int(65536.0f * angle)));
}

void NISActivity::StartLocationInRenderCoords(const bVector3& origin, u16 angle) {
    mOrigin = origin;
    mStartLocation = UMath::Vector3{-origin.y, origin.z, origin.x};
    mOriginAngle = float(angle) / 65536.0f;
    CAnimLocator::SetAnimOriginPosition(origin, angle);
}

bool NISActivity::GetNISStartLocation(UMath::Vector3& out) const {
    if (mSceneHash == 0) return false;
    ICESceneManager* scenes = TheICEManager.GetSceneManager();
    const int context = scenes ? scenes->GetSceneContext(mSceneHash) : 0;
    ICE::Vector3 eye;
    int space = 0;
    if (!TheICEManager.GetCameraEyeAtTimeZero(context, mSceneHash, mCameraTrack, &eye, &space)) return false;
    // The tracks' axes: x forward, y left, z up (render coordinates).
    if (space == kEyeSpaceWorld) {
        out = UMath::Vector3{-eye.y, eye.z, eye.x};
        return true;
    }
    if (space != kEyeSpaceScene) return false;
    bMatrix4 rotation, translation, placement;
    CAnimLocator::GetInitialAnimMatricies(&rotation, &translation, true);
    bMulMatrix(&placement, &translation, &rotation);
    const bVector3 local(eye.x, eye.y, eye.z);
    bVector3 p;
    bMulMatrix(&p, &placement, &local);
    out = UMath::Vector3{-p.y, p.z, p.x};
    return true;
}

const UMath::Vector3& NISActivity::GetStartCameraLocation() {
    // Once loading has begun the start stays where it was found.
    if (mLoadingUpdates == 0 && !GetNISStartLocation(mStartCameraLocation)) mStartCameraLocation = mStartLocation;
    return mStartCameraLocation;
}

void NISActivity::StartRaceCountdown(bool) {
    MNISFlagGirlStart().Enqueue(Verude::kPortGameplay, 0);
    mState = kStateDone;
    CAnimScene* scene = GetAnimScene();
    if (scene && scene->FlagGirlExists()) {
        mFlagGirl = true;
        CAnimPlayer::SetGlobalAnim(scene);
        if (const Attrib::Collection* c = Attrib::FindCollection(Attrib::StringToKey(kRaceStartClass), mSceneKey)) {
            const Attrib::Instance record(c);
            const u32* layout = static_cast<const u32*>(record.GetLayoutPointer());
            const bool secondFieldClear = layout == nullptr || layout[1] == 0;
            const Attrib::Attribute types = record.Get(kRaceTypesKey);
            for (unsigned i = 0; i < types.GetLength(); ++i) {
                int type = 0;
                if (types.Get<int>(i, type) && (type == 6 || type == 7) && secondFieldClear) {
                    CAnimPlayer::SetFlagGirlLoop();
                    break;
                }
            }
        }
    }
    if (scene && !mSkipped) scene->UnBindToGame();
}

void NISActivity::Unload() {
    if (!mFlagGirl) {
        if (mAnimSceneID != 0) CAnimPlayer::Stop(mAnimSceneID, true);
        if (mSceneHash != 0) CAnimPlayer::Unload(mSceneHash);
        mAnimSceneID = 0;
        mSceneHash = 0;
    }
}

namespace {
const Sim::ActivityFactory::Prototype sPrototype(UCrc32("NISActivity"), &NISActivity::Construct);
}
