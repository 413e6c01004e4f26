// The seven state managers: their pools on world entry and their rules for
// who gets a state.
#include "audio/system/sound_parts.h"
#include "audio/system/sound_states.h"
#include "audio/system/uqx_sound.h"
#include "foundation/files/chunk_format.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"
#include "platform/os_report.h"
#include "sim/events/spawn_events.h"
#include "sim/iface/fountain_table_format.h"
#include "sim/sim/sim_model.h"
#include "sim/sim/sim_system.h"
#include "world/collision/world_trigger.h"
#include "world/scenery/section_events.h"
#include "world/track/visible_sections.h"

#include <algorithm>
#include <cmath>
#include <cstring>

bool CSTATEMGR_CarState::CopsCanBeInGame = true;
// Read when the AI car pool is made, so QueueSlots must run before the first EnterWorld to have an
// effect on the object mask.
bool CSTATEMGR_AICar::bUsingQuenta = false;
const CarSoundConnEntry* CSTATEMGR_CarState::sConnections = nullptr;
int CSTATEMGR_CarState::sNumConnections = 0;
const bVector3* CSTATEMGR_Enviro::sFountains = nullptr;
int CSTATEMGR_Enviro::sNumFountains = 0;
// Supplies the ticks for the duplicate test in GetFreeState; while it is null the time counts as
// 0.
unsigned (*CSTATEMGR_Collision::sWorldTimer)() = nullptr;

namespace {
int WorldDrivableSection(const bVector3& point) {
    // Off the drivable sections the answer is -1, and UpdateParams skips the trigger probe for any
    // negative number.
    const DrivableScenerySection* d = TheVisibleSectionManager.FindDrivableSection(&point);
    return d ? d->mSectionNumber : -1;
}
} // namespace
// The two searches are reached through pointers so that others can take their place; a null
// pointer turns off that half of CSTATEMGR_DriveBy::UpdateParams.
int (*CSTATEMGR_DriveBy::sFindSection)(const bVector3&) = &WorldDrivableSection;
int (*CSTATEMGR_DriveBy::sFindProps)(const bVector3&, float, SmackableProp*, int) = &CSTATEMGR_DriveBy::WorldPropsNear;

namespace {

float DistSq(const bVector3& a, const bVector3& b) {
    // The result stays squared to save a root, so limits compared with it must be squared too:
    // 0.25 stands for a distance of 0.5.
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

bVector3 Position(const UqX_CarState& car) { return bVector3(car.mMatrix.v3.x, car.mMatrix.v3.y, car.mMatrix.v3.z); }

// At least 1, so entry 0 of the camera arrays is used even when no player is counted, and at most
// the arrays' size.
int Players() { return std::clamp(SndCamera::NumPlayers, 1, SndCamera::kMaxPlayers); }

// Every state of a pool made and set up alike.
void MakePool(CSTATEMGR_Base& m, int states, int objectMask, int controllerMask) {
    for (int i = 0; i < states; ++i) {
        CSTATE_Base* s = m.CreateState(0);
        // A failed creation ends the pool early and silently. The states made so far stay, and a
        // later EnterWorld does not top them up, since it builds only when the count is 0.
        if (!s) return;
        s->Setup(objectMask);
        if (controllerMask) s->ForceCreateSFXCtrls(controllerMask);
    }
}

} // namespace

// ---- Main, music and player cars -----------------------------------------------------------

void CSTATEMGR_Main::EnterWorld(eSndGameMode mode) {
    // The pool is built on the first world entry and reused on later ones. The base's EnterWorld
    // comes after it, so it finds the states in place.
    if (GetStateCount() == 0) {
        MakePool(*this, 1, kObjectMask, kControllerMask);
        // The one main state belongs to no object and is attached at once with null; it never has
        // to compete for a place.
        if (CSTATE_Base* s = GetStateObj(0)) s->Attach(nullptr);
    }
    CSTATEMGR_Base::EnterWorld(mode);
}

void CSTATEMGR_Music::EnterWorld(eSndGameMode mode) {
    if (GetStateCount() == 0) {
        MakePool(*this, 1, 0x1, 0x1); // the music object and its controller
        if (CSTATE_Base* s = GetStateObj(0)) s->Attach(nullptr);
    }
    CSTATEMGR_Base::EnterWorld(mode);
}

void CSTATEMGR_PlayerCar::EnterWorld(eSndGameMode mode) {
    if (GetStateCount() == 0) {
        // At least one state is made even when no users are reported. The object mask then depends
        // on whether there is one user or more.
        const int users = std::max(1, Sim::GetNumUsers());
        MakePool(*this, users, users == 1 ? kMaskOneUser : kMaskMoreUsers, kControllerMask);
    }
    CSTATEMGR_Base::EnterWorld(mode);
}

// ---- Cars ---------------------------------------------------------------------------------------

void CSTATEMGR_CarState::SetCarConnections(const CarSoundConnEntry* list, int count) {
    // The list is borrowed, not copied: it must stay alive until another call replaces it. A null
    // list always gets a count of 0, and a negative count becomes 0, so the loops over it need no
    // test of their own.
    sConnections = list;
    sNumConnections = list ? std::clamp(count, 0, kMaxConnections) : 0;
}

void CSTATEMGR_AICar::EnterWorld(eSndGameMode mode) {
    if (GetStateCount() == 0) MakePool(*this, kStates, bUsingQuenta ? kMaskQuenta : kMask, kControllerMask);
    CSTATEMGR_Base::EnterWorld(mode);
}

// AI cars sound through the one-layer synthesised engine from now on; a
// lone player leaves room for the three heard cars' banks.
void CSTATEMGR_AICar::QueueSlots() {
    bUsingQuenta = true;
    if (Sim::GetNumUsers() <= 1 && gAEMSMgr) {
        // The slots are added to what others have asked for, so each call adds kStates again to
        // both entries.
        gAEMSMgr->m_RequiredSlots[3] += kStates;
        gAEMSMgr->m_RequiredSlots[4] += kStates;
    }
}

// Contexts 1 and 2 are ranked in one list and share a limit of three heard cars; in other contexts
// each car is judged by its distance alone. Both managers of the shared contexts build the same
// ranking, but each attaches only cars of its own context.
void CSTATEMGR_CarState::UpdateParams(float dt) {
    if (!IsInWorld()) return CSTATEMGR_Base::UpdateParams(dt);
    // The nearest player's camera decides whether a car is heard at all.
    auto nearestCamSq = [](const bVector3& pos) {
        // Starts from player 0 and takes the smallest squared distance, so in split screen a car
        // near either camera can be heard.
        float best = DistSq(pos, SndCamera::m_CurCamPos[0]);
        for (int p = 1; p < Players(); ++p) best = std::min(best, DistSq(pos, SndCamera::m_CurCamPos[p]));
        return best;
    };
    // With more than one user, context 2 gets no new states. The rule is tested only where states
    // are attached, so detaching goes on as usual.
    const bool copRule = mContext == 2 && Sim::GetNumUsers() > 1;
    if (mContext == 1 || mContext == 2) {
        struct Pair {
            UqX_CarState* mCar;
            CSTATE_Base* mState;
            float mSortSq;
        } pairs[kMaxPairs];
        int n = 0;
        for (int i = 0; i < sNumConnections && n < kMaxPairs; ++i) {
            const CarSoundConnEntry& c = sConnections[i];
            if (!c.mAssetsCommitted || !c.mCar || !c.mServiced) continue;
            if (c.mCar->mContext != 1 && c.mCar->mContext != 2) continue;
            // The ranking uses the first player's camera alone, whereas the hearing limit further
            // down uses the nearest camera of any player.
            pairs[n++] = {c.mCar, GetStateObjFor(c.mCar), DistSq(Position(*c.mCar), SndCamera::m_CurCamPos[0])};
        }
        // Farthest first, registry order kept between equals: an insertion
        // sort, since std::stable_sort takes a buffer from the C++ heap every
        // frame and these are at most six.
        for (int i = 1; i < n; ++i) {
            // Only strictly nearer entries are passed over, which keeps equals in order: squared
            // distances 100, 400a, 400b end as 400a, 400b, 100.
            const Pair p = pairs[i];
            int j = i;
            for (; j > 0 && pairs[j - 1].mSortSq < p.mSortSq; --j) pairs[j] = pairs[j - 1];
            pairs[j] = p;
        }
        // Detach before attaching, so a car entering the three finds the
        // state of the one it pushed out in the same frame.
        for (int i = 0; i < n; ++i) {
            // The list ends with the nearest cars, so the last three indexes qualify: 2, 3 and 4
            // of five cars. With two cars n - 3 is -1 and both qualify. The hearing distance must
            // hold as well.
            const bool heard = i >= n - 3 && nearestCamSq(Position(*pairs[i].mCar)) < kHearingDistanceSq;
            if (!heard && pairs[i].mState) {
                if (pairs[i].mState->IsAttached()) pairs[i].mState->Detach();
                pairs[i].mState = nullptr;
            }
        }
        for (int i = 0; i < n; ++i) {
            const bool heard = i >= n - 3 && nearestCamSq(Position(*pairs[i].mCar)) < kHearingDistanceSq;
            // The other shared context's cars take up places among the three but are left to their
            // own manager. A car that already has a state keeps it.
            if (heard && !pairs[i].mState && pairs[i].mCar->mContext == mContext && !copRule)
                if (CSTATE_Base* s = GetFreeState(pairs[i].mCar)) s->Attach(pairs[i].mCar);
        }
    } else {
        // No ranking here: every car of this context within hearing distance may have a state
        // while free ones last. A car that is no longer serviced counts as unheard and loses its
        // state.
        for (int i = 0; i < sNumConnections; ++i) {
            const CarSoundConnEntry& c = sConnections[i];
            if (!c.mCar || c.mCar->mContext != mContext) continue;
            CSTATE_Base* s = GetStateObjFor(c.mCar);
            const bool heard = c.mServiced && nearestCamSq(Position(*c.mCar)) < kHearingDistanceSq;
            if (!heard && s && s->IsAttached()) s->Detach();
            else if (heard && !s && !copRule)
                if (CSTATE_Base* f = GetFreeState(c.mCar)) f->Attach(c.mCar);
        }
    }
    // The base runs after the states have changed hands, so it works with this frame's
    // attachments.
    CSTATEMGR_Base::UpdateParams(dt);
}

void UqXAITunerCar::UpdateParams(float dt) {
    // UpdateAIDriveBy uses the car state without a test of its own, so this check has to come
    // first.
    if (GetCarAudioState()) UpdateAIDriveBy();
    UqXCar::UpdateParams(dt);
}

void UqXAITunerCar::UpdateAIDriveBy() {
    UqX_CarState* self = GetCarAudioState();
    const bVector3 at = self->GetPosition();
    const UqX_CarState* player = GetClosestPlayerCar(&at);
    if (!IsCarInRadius(player, &at, kDriveByRadius)) return;
    const bVector3& a = self->mVelocity;
    const bVector3& b = player->mVelocity;
    // This is the length of the velocity difference, whatever the direction: two cars side by side
    // at 30 m/s give 0, and two meeting head-on at 30 m/s each give 60.
    const float closing = std::sqrt(DistSqrdBetween(&a, &b));
    if (closing < kDriveBySpeed) return;
    stDriveByInfo d;
    d.mKind = kDriveByKind;
    d.mCar = this;
    d.mClosingSpeed = closing;
    d.mPosition = at;
    // The object's address serves as the source's identity. While a state holds this car's record,
    // GetFreeState refuses another of the same kind, so a pass lasting several frames starts one
    // sound.
    d.mSource = reinterpret_cast<uintptr_t>(this);
    if (CSTATEMGR_Base* m = UqXSound::m_pStateMgr[7])
        if (CSTATE_Base* s = m->GetFreeState(&d)) s->Attach(&d);
}

// ---- Environment ----------------------------------------------------------------------------

void CSTATEMGR_Enviro::SetFountainPositions(const bVector3* positions, int count) {
    // Only the pointer is kept, and each position's address later identifies its state, so the
    // array must neither move nor go away while it is set.
    sFountains = positions;
    sNumFountains = positions ? std::max(count, 0) : 0;
}

void CSTATEMGR_Enviro::EnterWorld(eSndGameMode mode) {
    if (GetStateCount() == 0) MakePool(*this, kStates, 0x1, 0);
    CSTATEMGR_Base::EnterWorld(mode);
}

void CSTATEMGR_Enviro::UpdateParams(float dt) {
    // Without players even the base's update is skipped.
    if (SndCamera::NumPlayers < 1) return;
    if (IsInWorld())
        for (int f = 0; f < sNumFountains; ++f) {
            const bVector3* pos = &sFountains[f];
            bool near = false;
            // Nearness goes by the players' cars, not their cameras, and one car in range is
            // enough.
            for (int p = 0; p < Players(); ++p) near = near || DistSq(*pos, SndCamera::m_v3WorldCarPos[p]) < kNearSq;
            // The state is looked up by the position's address, not its coordinates, which is why
            // the table's entries have to stay where they are.
            CSTATE_Base* s = GetStateObjFor(pos);
            if (s && s->IsAttached() && !near) s->Detach();
            else if (!s && near)
                if (CSTATE_Base* free = GetFreeState(const_cast<bVector3*>(pos))) free->Attach(const_cast<bVector3*>(pos));
        }
    CSTATEMGR_Base::UpdateParams(dt);
}

// The track's table, copied into the fixed one the manager follows.
bVector3 gFountainPositions[FountainChunks::kMaxFountains];

namespace {
// Returns 0 to leave a foreign chunk to other loaders and 1 for a fountain table, even a refused
// one. Refusal happens before anything is written, so the positions already in use stay as they
// were.
int LoaderFountainTable(bChunk* chunk) {
    if (chunk->GetID() != FountainChunks::kTable) return 0;
    const char* fault = nullptr;
    FountainTableHeader h{};
    // Each check relies on the ones before it. The header is copied only if it fits, and the count
    // is bounded before it is multiplied by the 12 bytes of a record: 3 fountains need the header
    // and 36 bytes more.
    if (chunk->GetSize() < sizeof h) fault = "shorter than its header";
    else std::memcpy(&h, chunk->GetData(), sizeof h);
    if (!fault && h.mVersion != FountainChunks::kVersion) fault = "an unknown version";
    else if (!fault && h.mCount > u32(FountainChunks::kMaxFountains)) fault = "more fountains than the table holds";
    else if (!fault && chunk->GetSize() < sizeof h + h.mCount * 12u) fault = "truncated records";
    if (fault) {
        OSReport("%s @0x%X: fountain table refused: %s\n", bChunkLoadingBundleName(), bChunkLoadingBundleOffset(chunk), fault);
        return 1;
    }
    for (u32 i = 0; i < h.mCount; ++i) {
        float xyz[3];
        // Copied by memcpy, so the records need no particular alignment in the chunk.
        std::memcpy(xyz, chunk->GetData() + sizeof h + i * 12, sizeof xyz);
        gFountainPositions[i] = bVector3(xyz[0], xyz[1], xyz[2]);
    }
    CSTATEMGR_Enviro::SetFountainPositions(gFountainPositions, int(h.mCount));
    return 1;
}

int UnloaderFountainTable(bChunk* chunk) {
    if (chunk->GetID() != FountainChunks::kTable) return 0;
    // A state still attached to a position goes before the position does.
    if (UqXSound::m_pStateMgr[5])
        for (int i = 0; i < UqXSound::m_pStateMgr[5]->GetStateCount(); ++i)
            if (CSTATE_Base* s = UqXSound::m_pStateMgr[5]->GetStateObj(i); s->IsAttached()) s->Detach();
    // The manager lets go of the table only after the loop above, which leaves no state attached
    // to a position in it.
    CSTATEMGR_Enviro::SetFountainPositions(nullptr, 0);
    return 1;
}
bChunkLoader sFountainTableLoader(FountainChunks::kTable, &LoaderFountainTable, &UnloaderFountainTable);
} // namespace

// ---- Collisions ---------------------------------------------------------------------------------

void CSTATEMGR_Collision::EnterWorld(eSndGameMode mode) {
    if (GetStateCount() == 0) MakePool(*this, kStates, 0x1, 0);
    // Remembers that the pool came from this manager; a later entry where MakeEventPool returns
    // false does not clear the flag.
    if (MakeEventPool()) mMadeEventPool = true;
    CSTATEMGR_Base::EnterWorld(mode);
}

// Ranks an event from 3 to 10 for GetFreeState, scripted ones highest. Hard means above 100, so
// exactly 100 is not. A primary wall hit at intensity 120 gives 9; a car hit with kFlagTwo and no
// wall at 50 gives 4.
int CSTATEMGR_Collision::GetCollisionPriority(const Sound::CollisionEvent& e) {
    using E = Sound::CollisionEvent;
    const bool hard = e.mIntensity > 100;
    const u32 f = e.mFlags;
    const bool wall = f & (E::kFlagWall | E::kFlag8);
    if (f & E::kFlagScripted) return 10;
    if (f & E::kFlagPrimary) {
        if (wall) return hard ? 9 : 8;
        if (f & E::kFlagTwo) return hard ? 7 : 6;
        return 7;
    }
    if (f & E::kFlagCar) {
        if (wall) return hard ? 6 : 5;
        if (f & E::kFlagTwo) return hard ? 5 : 4;
        return 4;
    }
    // Here kFlag8 does not count as a wall, unlike in the two groups above.
    if ((f & E::kFlagTwo) && (f & E::kFlagWall)) return hard ? 4 : 3;
    return 3;
}

// Gives out a state in three steps: repeats of a recent event between the same two objects are
// refused, then a free state is taken, and only then is the least important sound cut off. The
// caller attaches the event to the state it gets.
CSTATE_Base* CSTATEMGR_Collision::GetFreeState(void* thing) {
    using E = Sound::CollisionEvent;
    const E* event = static_cast<const E*>(thing);
    if (!event) return nullptr;
    if (event->mFlags & E::kFlagTwo) {
        const unsigned now = sWorldTimer ? sWorldTimer() : 0;
        for (int i = 0; i < GetStateCount(); ++i) {
            auto* s = static_cast<CSTATE_Collision*>(GetStateObj(i));
            const E* old = s->IsAttached() ? s->GetEvent() : nullptr;
            // 4000 ticks make 1.0 in the window's unit. The subtraction is unsigned, so a counter
            // that wrapped around between the two events still gives the short gap.
            if (!old || float(now - old->mTicks) * 0.00025f > kDuplicateWindow) continue;
            if (!(old->mFlags & E::kFlagTwo) || (old->mFlags & E::kFlagScrape)) continue;
            // A clearly harder hit is not held back by a weak one: 90 after 50 goes through, while
            // 90 after 70 is still tested as a repeat.
            if (event->mIntensity > 70 && old->mIntensity < 70) continue;
            // The two objects may be reported in either order.
            const bool same = (event->mObjectA == old->mObjectA && event->mObjectB == old->mObjectB) ||
                              (event->mObjectA == old->mObjectB && event->mObjectB == old->mObjectA);
            if (same) return nullptr;
        }
    }
    if (CSTATE_Base* free = CSTATEMGR_Base::GetFreeState(thing)) return free;
    CSTATE_Collision* lowest = nullptr;
    // One above the highest priority, so the first state that holds an event always becomes the
    // candidate.
    int lowestPriority = 11;
    for (int i = 0; i < GetStateCount(); ++i) {
        auto* s = static_cast<CSTATE_Collision*>(GetStateObj(i));
        if (!s->GetEvent()) continue;
        const int p = GetCollisionPriority(*s->GetEvent());
        // Strictly lower, so among equals the first in the pool is the one to give way.
        if (p < lowestPriority) {
            lowestPriority = p;
            lowest = s;
        }
    }
    // The new event must rank strictly higher: a 6 does not replace a 6, which keeps equal hits
    // from cutting each other off.
    if (!lowest || GetCollisionPriority(*event) <= lowestPriority) return nullptr;
    // Detached here because the caller goes straight on to Attach.
    lowest->Detach();
    return lowest;
}

// ---- Drive-bys --------------------------------------------------------------------------------------

void CSTATEMGR_DriveBy::EnterWorld(eSndGameMode mode) {
    if (GetStateCount() == 0) MakePool(*this, kStates, 0x1, 0);
    CSTATEMGR_Base::EnterWorld(mode);
}

CSTATE_Base* CSTATEMGR_DriveBy::GetFreeState(void* thing) {
    const stDriveByInfo* record = static_cast<const stDriveByInfo*>(thing);
    // No drive-by starts while audio is paused; both the props and the triggers come through here.
    if (!record || g_UqXIsPaused()) return nullptr;
    for (int i = 0; i < GetStateCount(); ++i) {
        auto* s = static_cast<CSTATE_DriveBy*>(GetStateObj(i));
        if (!s->IsAttached()) continue;
        const stDriveByInfo& held = s->GetInfo();
        // A squared 0.25 is half a metre: a sound already held at this spot blocks another of any
        // kind. This stops a trigger or prop met again on the next frame from starting twice.
        if (DistSq(held.mPosition, record->mPosition) < 0.25f) return nullptr;
        // A source of 0 names no one, so such a record is compared by position only.
        if (record->mSource && held.mSource == record->mSource && held.mKind == record->mKind) return nullptr;
    }
    if (CSTATE_Base* free = CSTATEMGR_Base::GetFreeState(thing)) return free;
    for (int i = 0; i < GetStateCount(); ++i) {
        auto* s = static_cast<CSTATE_DriveBy*>(GetStateObj(i));
        // With the pool full, the first state whose kind number is not above the new one gives
        // way, so an equal kind is replaced too. This takes the first match, not the lowest kind.
        if (s->GetInfo().mKind <= record->mKind) {
            s->Detach();
            return s;
        }
    }
    return nullptr;
}

int CSTATEMGR_DriveBy::KindForTriggerName(u32 hash) {
    switch (hash) {
    case kTreeTrigger: return eDRIVE_BY_TREE;
    case kOverpassTrigger: return eDRIVE_BY_OVERPASS;
    case kKind13Trigger: return eDRIVE_BY_13;
    case kKind14Trigger: return eDRIVE_BY_14;
    case kBillboardTrigger: return eDRIVE_BY_BILLBOARD;
    case kKind16Trigger: return eDRIVE_BY_16;
    case kStagingTrigger: return eDRIVE_BY_STAGING;
    default: return eDRIVE_BY_LAMPPOST; // lamp post, pillar and the rest
    }
}

bool CSTATEMGR_DriveBy::TriggerDriveBy(u32 nameHash, const bVector3& position, int player) {
    // The player number indexes the camera arrays below, so it is checked before any of them is
    // read.
    if (player < 0 || player >= SndCamera::kMaxPlayers) return false;
    stDriveByInfo record;
    record.mKind = KindForTriggerName(nameHash);
    record.mCar = SndCamera::m_PLayerCars[player];
    record.mClosingSpeed = SndCamera::m_WorldCarVel[player];
    record.mPosition = position;
    CSTATE_Base* s = GetFreeState(&record);
    if (s) s->Attach(&record);
    // False means that GetFreeState gave no state, for example because of a pause or a sound
    // already held at that place.
    return s != nullptr;
}

namespace {
constexpr u32 kESpawnSmackableKey = 0xEB626F77u;
// Keeps the literal and the event's name in step at compile time.
static_assert(kESpawnSmackableKey == stringhash32("ESpawnSmackable"));
constexpr Attrib::Key kSmackableClass = stringhash32("smackable");
} // namespace

// A standing prop keeps a spawn box around itself; the box's event names its
// model. The boxes are filed in simulation space.
int CSTATEMGR_DriveBy::WorldPropsNear(const bVector3& point, float radius, SmackableProp* out, int max) {
    WTriggerManager* triggers = WTriggerManager::fgTriggerManager;
    if (!triggers || max <= 0) return 0;
    // Shared by all calls to keep its storage, so a second query must not start while one is
    // running; the results are copied to out before returning.
    static WTriggerList met;
    if (met.capacity() == 0) met.reserve(64); // once: the frame's query allocates nothing
    met.clear();
    // Simulation space takes (-y, z, x) of a world point: (10, 20, 3) becomes (-20, 3, 10), so its
    // second axis is up.
    triggers->GetIntersectingTriggers(UMath::Vector3{-point.y, point.z, point.x}, radius, &met);
    int n = 0;
    for (const WTrigger* t : met) {
        const EventSys::StaticData* event = t->mEvent.Get();
        if (!event || event->GetEventKey() != kESpawnSmackableKey) continue;
        // A box may name a model that can no longer be found; such a box is passed over, like one
        // whose model is hidden.
        IModel* model = IModel::FindInstance(UTL::KeyToHandle<HMODEL>(event->ReadField<u32>(ESpawnSmackable::kModelField)));
        if (!model || model->IsHidden()) continue;
        SmackableProp& prop = out[n];
        UMath::Matrix4 m;
        model->GetTransform(m);
        std::memcpy(&prop.mMatrix, &m, sizeof m);
        // Only the position is turned back to world space: (-20, 3, 10) gives (10, 20, 3) again.
        // The rotation rows stay in simulation space, where y is up, and the upright test in
        // TestSmackableForWoosh depends on that.
        prop.mMatrix.v3 = bVector4(m.v3.z, -m.v3.x, m.v3.y, 1.0f);
        prop.mHidden = false;
        const Attrib::Instance& a = model->GetAttributes();
        prop.mSmackable = a.GetClass() == kSmackableClass;
        // A damaged vault's class may hold a shorter layout: no byte there, no woosh.
        const Attrib::Class* cls = a.GetConstCollection() ? Attrib::GetCollectionClass(a.GetConstCollection()) : nullptr;
        // The byte's offset must lie inside the class's layout before it is read. If any of these
        // conditions fails the value is 0, which TestSmackableForWoosh takes as no woosh.
        const bool hasByte = prop.mSmackable && a.GetLayoutPointer() && cls &&
                             cls->GetLayoutSize() > SmackableProp::kWooshEnabledByte;
        prop.mWooshEnabled = hasByte ? static_cast<const u8*>(a.GetLayoutPointer())[SmackableProp::kWooshEnabledByte] : 0;
        // The lamp post kind stands unless the attribute is present and overwrites it.
        prop.mWooshType = eDRIVE_BY_LAMPPOST;
        if (const void* type = a.GetAttributePointer(SmackableProp::kWooshTypeKey, 0)) std::memcpy(&prop.mWooshType, type, 4);
        prop.mID = reinterpret_cast<uintptr_t>(model->GetInstanceHandle());
        // The count goes up only once an entry is complete, and stopping at max keeps the next
        // write inside the caller's array.
        if (++n == max) break;
    }
    return n;
}

void CSTATEMGR_DriveBy::UpdateParams(float dt) {
    // Props near each fast car.
    if (IsInWorld() && sFindProps)
        for (int p = 0; p < Players(); ++p) {
            // Slow cars skip the search for props altogether, which saves the trigger query.
            if (SndCamera::m_WorldCarVel[p] < kPropSpeed) continue;
            SmackableProp near[kMaxPropsNear];
            const int n = sFindProps(SndCamera::m_v3WorldCarPos[p], kPropRadius, near, kMaxPropsNear);
            for (int i = 0; i < n; ++i)
                if (!near[i].mHidden) TestSmackableForWoosh(near[i], p);
        }
    // A probe a little ahead of each moving car meets the world's drive-by triggers.
    if (IsInWorld() && sFindSection)
        for (int p = 0; p < Players(); ++p) {
            if (SndCamera::m_WorldCarVel[p] < 5.0f) continue;
            const bVector3& pos = SndCamera::m_v3WorldCarPos[p];
            const bVector3& vel = SndCamera::m_v3WorldCarVel[p];
            // The probe lies where the car will be in 0.15 s: at 40 m/s that is 6 m ahead.
            const bVector3 probe(pos.x + 0.15f * vel.x, pos.y + 0.15f * vel.y, pos.z + 0.15f * vel.z);
            const int section = sFindSection(probe);
            if (section < 0) continue;
            emEvent** events = emTriggerEventsInSection(&probe, section);
            // The list ends with a null entry, and there may be no list at all.
            for (; events && *events; ++events) {
                const EventTrigger* t = (*events)->mTrigger.Get();
                if ((*events)->mID != kTriggerEventID || !t) continue;
                // The sound is placed at the trigger's own position and not at the probe, so later
                // frames bring the same point and GetFreeState can recognise it.
                TriggerDriveBy(t->mTypeHash, bVector3(t->mX, t->mY, t->mZ), p);
            }
        }
    CSTATEMGR_Base::UpdateParams(dt);
}

// The upright test compares prop and car in the ground plane, so a prop on a
// hill woosh as one on the flat does.
bool CSTATEMGR_DriveBy::TestSmackableForWoosh(const SmackableProp& prop, int player) {
    if (!IsSoundEnabled || prop.mHidden || !prop.mSmackable || prop.mWooshEnabled == 0) return false;
    if (player < 0 || player >= SndCamera::kMaxPlayers) return false;
    const bVector3 at(prop.mMatrix.v3.x, prop.mMatrix.v3.y, prop.mMatrix.v3.z);
    int kind;
    // The prop's up axis still points mostly upwards: 0.8 is the cosine of about 37 degrees of
    // tilt. Beyond that the prop counts as fallen.
    if (prop.mMatrix.v1.y > 0.8f) {
        const bVector3& v = SndCamera::m_v3WorldCarVel[player];
        // Squared limit: a car slower than 3 m/s makes no woosh at a standing prop.
        if (v.x * v.x + v.y * v.y + v.z * v.z < 9.0f) return false;
        const bVector3& car = SndCamera::m_v3WorldCarPos[player];
        const float dx = at.x - car.x, dy = at.y - car.y;
        // Squared again, 12 m over the ground; a height difference is left out on purpose of the
        // plane test.
        if (dx * dx + dy * dy > 144.0f) return false;
        kind = prop.mWooshType;
    } else {
        const bVector3& cam = SndCamera::m_CurCamPos[player];
        const bVector3& dir = SndCamera::m_CurCamDir[player];
        const bVector3 ahead(cam.x + dir.x * kCameraWooshOffset, cam.y + dir.y * kCameraWooshOffset,
                             cam.z + dir.z * kCameraWooshOffset);
        // A fallen prop is measured from a point in front of the camera and must be within 4 m of
        // it in all three axes together. The car's speed is not tested on this branch.
        if (DistSq(at, ahead) > 16.0f) return false;
        kind = eDRIVE_BY_FALLEN_PROP;
    }
    stDriveByInfo record;
    record.mKind = kind;
    record.mCar = SndCamera::m_PLayerCars[player];
    const bVector3& v = SndCamera::m_v3WorldCarVel[player];
    // The prop is taken as still, so the car's own speed is the closing speed.
    record.mClosingSpeed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    record.mPosition = at;
    // The model's handle lets GetFreeState refuse the same prop while its sound is held, even if
    // the prop has moved since.
    record.mSource = prop.mID;
    CSTATE_Base* s = GetFreeState(&record);
    if (s) s->Attach(&record);
    return s != nullptr;
}
