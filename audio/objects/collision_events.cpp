// Collision events: the impact and scrape factories, the description flags
// and the stitch choice.
#include "audio/objects/collision_events.h"

#include "audio/system/stitch_playback.h"
#include "audio/system/uqx_sound.h"
#include "messages/message.h"
#include "platform/os_report.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "sim/iface/audio_calls.h"
#include "sim/iface/render_calls.h"
#include "sim/iface/sound_event_calls.h"
#include "sim/events/sound_events.h"
#include "sim/sim/sim_system.h"
#include "world/collision/collision_mgr.h"
#include "world/conn/world_conn.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Sound {

// Moves on only when InitAsImpact finds a level to play. Levels of different sizes share it, since
// each use takes it modulo the chosen level's list length.
unsigned gImpactCounter = 0;
CollisionTrace gCollisionTrace;

namespace {
// The call insists on a position, which is thrown away here. Without an installed view camera call
// the answer is false and the anchor is left as it was.
bool GameViewAnchor(int view, u32& anchor) {
    UMath::Vector3 at;
    return Sim::gRenderCalls.mGetViewCamera && Sim::gRenderCalls.mGetViewCamera(view, at, anchor);
}
} // namespace
bool (*gViewAnchor)(int, u32&) = &GameViewAnchor;

u32 GetCollisionDescription(u32 key) {
    using namespace CollisionKeys;
    // An unknown key adds no bits, so MakeCollisionEvent can OR in whatever the description lists.
    switch (key) {
    case kTwo: return CollisionEvent::kFlagTwo;
    case kWall: return CollisionEvent::kFlagWall;
    case kEight: return CollisionEvent::kFlag8;
    case kCar: return CollisionEvent::kFlagCar;
    case kRollover: return CollisionEvent::kFlagRollover;
    case kBottomOut: return CollisionEvent::kFlagBottomOut;
    case kFront: return CollisionEvent::kFlagFront;
    case kSide: return CollisionEvent::kFlagSide;
    case kEvent: return CollisionEvent::kFlagScripted;
    default: return 0;
    }
}

bool IsPrimaryTarget(u32 id) {
    if (id == 0 || !gViewAnchor) return false;
    // The anchor is cleared for each view, so the first view's body can't be matched again by the
    // second.
    for (int view : {1, 2}) {
        u32 anchor = 0;
        if (gViewAnchor(view, anchor) && anchor == id) return true;
    }
    return false;
}

// The event with its hold on the first body (the world's reference).
class WorldCollisionEvent : public CollisionEvent {
public:
    // The last release goes through mDelete, which deletes the event as this class, so its slot
    // returns to the pool it came from.
    explicit WorldCollisionEvent(u32 body) : mBody(body) { mDelete = &Delete; }
    ~WorldCollisionEvent() override { mBody.Set(0); }
    // From the events' slot pool; null when it is full.
    static void* operator new(size_t size) noexcept { return CollisionEvent::AllocSlot(size); }
    static void operator delete(void* p) { CollisionEvent::FreeSlot(p); }
    bool Resolves() const { return mBody.GetWorldID() != 0 && mBody.GetBody() != nullptr; }

private:
    static void Delete(CollisionEvent* e) { delete static_cast<WorldCollisionEvent*>(e); }
    WorldConn::Reference mBody;
};

// Counting stops at the first empty list: sizes 3, 2, 0, 5 give 2 and the fourth is never reached.
// A level below the count therefore has a non-empty list, which InitAsImpact needs for its modulo.
int CountStitchLevels(const unsigned sizes[4]) {
    int levels = 0;
    while (levels < 4 && sizes[levels] > 0) ++levels;
    return levels;
}

// The level follows the hit's strength as the world gave it (0..1).
int ChooseStitchLevel(int levels, float strength) {
    if (levels <= 0) return 0;
    // Adding 0.5 rounds to the nearest level. With three levels, strength 0.25 gives 0.25 x 2 +
    // 0.5 = 1.0, level 1, while 0.2 gives 0.9, cut to level 0.
    return std::clamp(int(std::clamp(strength, 0.0f, 1.0f) * float(levels - 1) + 0.5f), 0, levels - 1);
}

namespace {

unsigned AttributeLength(const Attrib::Instance& a, u32 key) {
    const Attrib::Attribute at = a.Get(key);
    return at.IsValid() ? at.GetLength() : 0u;
}

u32 AttributeWord(const Attrib::Instance& a, u32 key, unsigned i) {
    u32 v = 0;
    // Copies four raw bytes whatever the attribute's type, so it serves for keys and ints alike. A
    // missing entry reads as 0.
    if (const void* p = a.GetAttributePointer(key, i)) std::memcpy(&v, p, 4);
    return v;
}

void InitAsImpact(CollisionEvent& e, const Attrib::Instance& d, float strength) {
    using namespace CollisionKeys;
    unsigned sizes[4];
    for (int i = 0; i < 4; ++i) sizes[i] = AttributeLength(d, kStitchLevels[i]);
    const int levels = CountStitchLevels(sizes);
    // Without a first level the shared counter and the trace stay untouched.
    if (levels == 0) return;
    const int level = ChooseStitchLevel(levels, strength);
    ++gImpactCounter;
    // The counter is raised before it is used: from 0, a level of three stitches plays entries 1,
    // 2 and then 0.
    const int number = int(AttributeWord(d, kStitchLevels[level], gImpactCounter % sizes[level]));
    s16 volumes[4] = {0, 0, 0, 0};
    // All four volumes are read in one copy of eight bytes from entry 0. A description without
    // them leaves every level at 0.
    if (const void* p = d.GetAttributePointer(kLevelVolumes, 0)) std::memcpy(volumes, p, sizeof volumes);
    e.mLevelVolume = volumes[level];
    e.mLevel = level;
    e.mStitch = cSTICH_PlayBack::GetStich(STICH_TYPE_COLLISION, number); // null without a bank: no sound
    gCollisionTrace.mLastLevel = level;
    gCollisionTrace.mLastStitch = number;
    gCollisionTrace.mLastLevelVolume = e.mLevelVolume;
}

// Adds to the flags the description has already set, so a wall scrape carries both bits. A surface
// without the figure gets 0, which PlayScrape turns away.
void InitAsScrape(CollisionEvent& e, const Attrib::Instance& d) {
    e.mScrapeValue = int(AttributeWord(d, CollisionKeys::kScrapeFigure, 0));
    e.mFlags |= CollisionEvent::kFlagScrape;
    e.mScrapeActive = true;
}

unsigned CollisionNow() { return CSTATEMGR_Collision::sWorldTimer ? CSTATEMGR_Collision::sWorldTimer() : 0u; }

// Asked before an event is made, so a refused hit takes no pool slot and no turn of the counter.
// Exactly 100 m still passes.
bool ImpactRefused(const AudioEventParams& p) {
    if (!IsSoundEnabled) return true;
    if (DistanceToView(p.mPosition) > CollisionKeys::kAudibleDistance) return true;
    return p.mAttributes.GetCollection() == nullptr;
}

// Null means that no state took the event: the caller still owns it and must delete it.
CSTATE_Base* GiveToCollisionState(CollisionEvent* e) {
    CSTATEMGR_Base* m = g_pUqXSound ? UqXSound::m_pStateMgr[6] : nullptr;
    CSTATE_Base* s = m ? m->GetFreeState(e) : nullptr;
    if (s) s->Attach(e);
    return s;
}

} // namespace

CollisionEvent* MakeCollisionEvent(const AudioEventParams& params, bool impact) {
    const Attrib::Instance description(params.mAttributes);
    // The pool's slots have a fixed size, so a member that makes the event outgrow one stops the
    // build here.
    static_assert(sizeof(WorldCollisionEvent) <= CollisionEvent::kSlotBytes);
    auto* e = new WorldCollisionEvent(params.mWorldID);
    // The class's operator new is noexcept, so a null from the pool skips the constructor and
    // arrives here as null.
    if (!e) return nullptr; // every event slot is held
    static u32 sSerial = 0;
    e->mSerial = ++sSerial;
    e->mTicks = CollisionNow();
    e->mFirstPosition = e->mPosition = params.mPosition;
    e->mLastDirection = params.mDirection;
    e->mObjectA = params.mWorldID;
    e->mObjectB = params.mValue;
    // An event whose body or description doesn't resolve goes back with its identity and position
    // only. The factories then judge it by its stitch or scrape figure.
    if (!e->Resolves() || !description.IsValid()) return e;
    const unsigned n = AttributeLength(description, CollisionKeys::kDescription);
    for (unsigned i = 0; i < n; ++i) e->mFlags |= GetCollisionDescription(AttributeWord(description, CollisionKeys::kDescription, i));
    if (IsPrimaryTarget(params.mWorldID) || IsPrimaryTarget(params.mValue)) e->mFlags |= CollisionEvent::kFlagPrimary;
    // The fraction is cut, not rounded: strength 0.5 gives 63.
    e->mIntensity = int(127.0f * std::clamp(params.mIntensity, 0.0f, 1.0f));
    const u32 wallTwo = CollisionEvent::kFlagTwo | CollisionEvent::kFlagWall;
    // Weak hits carrying both flags get no stitch: 0.07 gives 8 and stops here, 0.08 gives 10 and
    // goes on. Either flag alone doesn't stop a weak hit.
    if ((e->mFlags & wallTwo) == wallTwo && e->mIntensity < 10) return e;
    if (impact) InitAsImpact(*e, description, params.mIntensity);
    else InitAsScrape(*e, description);
    return e;
}

AudioEvent* PlayImpact(const AudioEventParams& params) {
    if (ImpactRefused(params)) {
        ++gCollisionTrace.mDropped;
        return nullptr;
    }
    CollisionEvent* e = MakeCollisionEvent(params, true);
    // The stitch is checked first, so a soundless impact never occupies a state.
    if (e && (!e->mStitch || !GiveToCollisionState(e))) {
        ++gCollisionTrace.mDropped;
        delete e;
        return nullptr;
    }
    if (!e) return nullptr;
    ++gCollisionTrace.mImpacts;
    gCollisionTrace.mLastDistance = DistanceToView(params.mPosition);
    return nullptr; // the state releases it when its sound ends or is stolen
}

AudioEvent* PlayScrape(const AudioEventParams& params) {
    if (ImpactRefused(params)) return nullptr;
    CollisionEvent* e = MakeCollisionEvent(params, false);
    if (!e) return nullptr;
    if (e->mScrapeValue <= 0 || !GiveToCollisionState(e)) {
        delete e;
        return nullptr;
    }
    // Taken only once a state has the event. Before that there is one owner, and the plain delete
    // above is right.
    e->AddRef(); // the state's and the world's
    ++gCollisionTrace.mScrapes;
    return e;
}

// A barrier close ahead along a car's travel (the pre-collision woosh's
// question; the frame's world test is the EAudioWorldTest event).
bool BarrierAhead(const bVector3& position, const bVector3& velocity) {
    const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
    // A car at rest has no direction, and the divisions by speed below need this test.
    if (!(speed > 0.0f)) return false;
    const float length = std::max(std::min(0.4f * speed, 20.0f), 4.0f);
    // Render space (Z up) to the simulation's (Y up).
    const UMath::Vector3 from{-position.y, position.z, position.x};
    // Render x becomes z, render y becomes negated x and render z becomes y, so travel along
    // render -y points along +x.
    const UMath::Vector3 dir{-velocity.y / speed, velocity.z / speed, velocity.x / speed};
    const UMath::Vector4 segment[2] = {{from.x, from.y, from.z, 1.0f},
                                       {from.x + dir.x * length, from.y + dir.y * length, from.z + dir.z * length, 1.0f}};
    WCollisionMgr::WorldCollisionInfo info;
    if (!WCollisionMgr(0, 3).CheckHitWorld(segment, info, 2) || !info.HitSomething()) return false;
    const float facing = info.fNormal.x * dir.x + info.fNormal.y * dir.y + info.fNormal.z * dir.z;
    // The absolute value accepts a face from either side. Below 0.2 the travel runs within about
    // 12 degrees of the face, as when driving alongside a wall.
    return std::fabs(facing) >= 0.2f;
}

namespace {
// The front-barrier probe's share of game audio: the players the sound
// camera follows, the world cast and the reflection message.
bool SoundPlayerCar(int p, Sim::SoundPlayerCar& out) {
    // A player number can be in range and still have no car. The output is written only on
    // success.
    if (p < 0 || p >= SndCamera::kMaxPlayers || SndCamera::m_PLayerCars[p] == nullptr) return false;
    const bVector3& pos = SndCamera::m_v3WorldCarPos[p];
    const bVector3& dir = SndCamera::m_v3WorldCarDir[p];
    out = Sim::SoundPlayerCar{{pos.x, pos.y, pos.z}, {dir.x, dir.y, dir.z}, SndCamera::m_WorldCarVel[p]};
    return true;
}

// The ends are used as given, without BarrierAhead's change of axes. The hit is filled in only
// when something was struck.
bool ProbeWorld(const UMath::Vector3& a, const UMath::Vector3& b, Sim::WorldProbeHit& hit) {
    const UMath::Vector4 segment[2] = {{a.x, a.y, a.z, 1.0f}, {b.x, b.y, b.z, 1.0f}};
    WCollisionMgr::WorldCollisionInfo info;
    if (!WCollisionMgr(0, 3).CheckHitWorld(segment, info, 2) || !info.HitSomething()) return false;
    hit = Sim::WorldProbeHit{{info.fNormal.x, info.fNormal.y, info.fNormal.z}, info.mDist};
    return true;
}

void SendFrontBarrier(int player, float distance, bool covered) {
    if (UqXSound::IsTracing()) OSReport("audio: barrier ahead of player %d\n", player);
    ++gCollisionTrace.mReflections;
    MAudioReflection(player, distance, covered).Send(Verude::kPortFrontBarrier);
}

// The constant exists so that its initializer runs at start-up and fills in the simulation's
// calls. The player count is read at each call, not fixed here.
const bool sFrontBarrierCalls = [] {
    Sim::SoundEventCalls& c = Sim::gSoundEventCalls;
    c.mSoundPlayerCount = [] { return SndCamera::NumPlayers; };
    c.mSoundPlayerCar = &SoundPlayerCar;
    c.mProbeWorld = &ProbeWorld;
    c.mSendFrontBarrier = &SendFrontBarrier;
    return true;
}();
} // namespace

namespace {
// The world timer the collision manager's repeat window reads (1/4000 s).
unsigned WorldTicks() { return unsigned(Sim::GetTime() * 4000.0f); }

// The reference lasts only for this call. The velocity is left alone when the id is 0 or names no
// body.
bool BodyVelocity(u32 id, bVector3& v) {
    if (id == 0) return false;
    const WorldConn::Reference r(id);
    if (!r.GetBody()) return false;
    v = r.GetVelocity();
    return true;
}
// The scrape class first, then the impacts'.
const AudioEventFactory::Prototype sScrapes(CollisionKeys::kSurfaceClass, &PlayScrape);
const AudioEventFactory::Prototype sImpacts(CollisionKeys::kImpactClass, &PlayImpact);
// The comma expression makes its three assignments in order and ends in true, the constant's
// value. CollisionNow returns 0 until the timer is set here.
const bool sWorldCalls = (gCollisionWorldCalls.mBodyVelocity = &BodyVelocity, Sim::gAudioCalls.mFireAudioWorldTest = [] { EAudioWorldTest::Fire(); },
                          CSTATEMGR_Collision::sWorldTimer = &WorldTicks, true);
} // namespace

} // namespace Sound
