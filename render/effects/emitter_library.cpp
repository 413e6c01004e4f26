// The track's emitter libraries: the chunk loader with its checks, the index
// by effect key, world effects placed by distance, trigger spheres fired by
// the players' predicted positions, and the effect calls gameplay makes.
#include "render/effects/emitter_system.h"

#include "foundation/base/data_fault.h"
#include "foundation/files/chunk_format.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/math/bmath.h"
#include "platform/os_report.h"
#include "render/engine/render_hooks.h"
#include "sim/iface/effect_calls.h"
#include "sim/iface/player.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"

#include <algorithm>
#include <cstring>

namespace {

// Checks a chunk's bytes as a whole, then uses them in place, so libraries and triggers live in
// chunk memory and must be unhooked before it goes. Loading indexes the libraries and links their
// triggers; after that EmitterSystem::Update runs ServiceWorldEffects and HandleFXTriggers once
// per call. The state they share is a library's mEffect: null means an effect may be placed, and
// the deletion callback sets it back to null. Unloading walks the same records and undoes the same
// steps. Static objects at the end register the loader and the gameplay calls during static
// initialisation.
constexpr float kTriggerLookAhead = 0.15f; // s
constexpr float kWorldEffectRange = 20.0f;  // m beyond the group's radius
constexpr u32 kFlagsWorld = 0x08000000;
constexpr u32 kFlagsResident = 0x08020000;
constexpr u32 kFlagsTrigger = 0x0C000000;

EmitterLibraryTrigger* TriggerAt(EmitterLibrary* lib, int i) {
    return reinterpret_cast<EmitterLibraryTrigger*>(lib + 1) + i;
}

// Moves the start up to a 16-byte boundary: an address ending in 8 gives pad 8, one ending in 0
// gives (16 - 0) & 15 = 0. The size shrinks by the pad and stops at 0 instead of wrapping when the
// chunk is smaller than that. Loader and Unloader both use this, so they agree on the header as
// long as the chunk is not moved.
u8* HeaderOf(bChunk* chunk, u32& size) {
    u8* data = chunk->GetData();
    const uintptr_t p = reinterpret_cast<uintptr_t>(data);
    const u32 pad = u32((16 - (p & 15)) & 15);
    size = chunk->mSize > pad ? chunk->mSize - pad : 0;
    return data + pad;
}

// Byte order of the file is the host's; the swap marker keeps its meaning.
void SwapLibraries(u8* header) {
    auto* h = reinterpret_cast<EmitterLibraryHeader*>(header);
    if (h->mSwapped != 0) return;
    // Doubles as the mark that the chunk was set up: UnloadLibraries does nothing while this is 0.
    h->mSwapped = 1;
}

} // namespace

// Walks the records without changing them, keeping at <= size so that size - at cannot wrap. Bytes
// left over after the last library are accepted.
bool CheckEmitterLibraries(const u8* header, u32 size, DataFault* fault) {
    if (size < sizeof(EmitterLibraryHeader))
        return SetDataFault(fault, 0, "library header needs 16 bytes, %u left", size);
    u32 count;
    std::memcpy(&count, header + 8, 4);
    u32 at = sizeof(EmitterLibraryHeader);
    // Dividing the space left avoids the overflow that count * 80 could have. With 96 bytes in
    // all, 80 remain, so a count of 2 is refused (2 > 1).
    if (count > (size - at) / sizeof(EmitterLibrary))
        return SetDataFault(fault, 8, "library count %u exceeds remaining %u bytes", count, size - at);
    for (u32 i = 0; i < count; ++i) {
        // The count test above allows for no triggers, so the space is tested again per library.
        // With 176 bytes and two libraries, one trigger on the first moves at to 144; 32 bytes are
        // left and the second is refused.
        if (size - at < sizeof(EmitterLibrary))
            return SetDataFault(fault, at, "library %u needs 80 bytes, %u left", i, size - at);
        u16 triggers;
        std::memcpy(&triggers, header + at + offsetof(EmitterLibrary, mNumTriggers), 2);
        at += sizeof(EmitterLibrary);
        if (triggers > (size - at) / sizeof(EmitterLibraryTrigger))
            return SetDataFault(fault, at - sizeof(EmitterLibrary) + offsetof(EmitterLibrary, mNumTriggers),
                                "trigger count %u exceeds remaining %u bytes", triggers, size - at);
        at += triggers * u32(sizeof(EmitterLibraryTrigger));
    }
    return true;
}

void NotifyLibOfDeletion(void* library, ZorbEffect*) {
    // Callback that PlaceLibraryEffect subscribes. Clearing the handle lets a library be placed
    // again and lets UpdateTriggers see that a fired effect has ended.
    if (library) static_cast<EmitterLibrary*>(library)->mEffect.SetRaw(0);
}

// ---- the index

EmitterLibrary* EmitterSystem::FindLibrary(u32 key) const {
    // Needs mLibraries sorted by key, which AddLibrary maintains. Among equal keys the first one
    // added is found.
    auto it = std::lower_bound(mLibraries.begin(), mLibraries.end(), key,
                               [](const LibEntry& e, u32 k) { return e.mKey < k; });
    return it != mLibraries.end() && it->mKey == key ? it->mLibrary : nullptr;
}

void EmitterSystem::AddLibrary(EmitterLibrary* library) {
    // upper_bound puts a duplicate key after its equals, so the library FindLibrary already
    // returns for that key stays the same.
    auto it = std::upper_bound(mLibraries.begin(), mLibraries.end(), library->mKey,
                               [](u32 k, const LibEntry& e) { return k < e.mKey; });
    mLibraries.insert(it, LibEntry{library->mKey, library});
}

void EmitterSystem::RemoveLibrary(EmitterLibrary* library) {
    // Compares the pointer as well as the key, because several libraries may share a key. A
    // library that is not in the index is ignored.
    for (auto it = mLibraries.begin(); it != mLibraries.end(); ++it)
        if (it->mKey == library->mKey && it->mLibrary == library) {
            mLibraries.erase(it);
            return;
        }
}

// ---- world effects

ZorbEffect* EmitterSystem::PlaceLibraryEffect(EmitterLibrary* lib, u32 flags, bool moveTo) {
    // On failure the library's mEffect stays null, so a later pass can try again.
    ZorbEffect* e = CreateZorbEffect(lib->mKey, flags);
    if (!e) return nullptr;
    e->SubscribeToDeletion(lib, NotifyLibOfDeletion);
    lib->mEffect = e;
    // CreateZorbEffect starts the effect at the first library found under the key; with duplicate
    // keys that may be another one, so this library's own matrix is applied here.
    if (moveTo) e->MoveTo(&lib->mLocalWorld);
    else e->SetLocalWorld(&lib->mLocalWorld);
    // EmitterSystem::Update advances just the effects that carry this flag.
    e->mFlags |= ZFX_SYSTEM_UPDATES;
    return e;
}

void EmitterSystem::ServiceWorldEffects() {
    for (size_t i = 0; i < mLibraries.size(); ++i) {
        EmitterLibrary* lib = mLibraries[i].mLibrary;
        // Left out are libraries that are not placed, those placed at load for good, and those
        // whose triggers decide when they play.
        if (lib->mSection == 0 || lib->mSection == kAlwaysResidentSection || lib->mNumTriggers != 0) continue;
        const ZorbEffectAttribWrapper* group = GetZorbEffect(lib->mKey);
        // A group with mRadius 5 is placed within 25 m; an unknown group falls back to 20 m.
        const float radius = kWorldEffectRange + (group ? group->mRadius : 0.0f);
        const bVector3 p(lib->mLocalWorld.v3.x, lib->mLocalWorld.v3.y, lib->mLocalWorld.v3.z);
        // Uses the cone test, so beyond 20 m a library must also lie towards the view direction.
        // The camera data is what the last UpdateInterestPoints stored, since Update calls that
        // after this method.
        const bool close = IsCloseEnough(&p, radius, 1, 0.55f);
        if (close && !lib->mEffect) PlaceLibraryEffect(lib, kFlagsWorld, false);
        else if (!close && lib->mEffect) DeleteZorbEffect(lib->mEffect);
    }
}

void EmitterSystem::RefreshWorldEffects() {
    // Rearms without waiting for the delay. mFlags is kept, so a trigger marked as inside still
    // needs a test that finds a point outside before it can fire.
    for (EmitterLibraryTrigger* t = mTriggerHead; t; t = t->mNext) t->mState = EmitterLibraryTrigger::ARMED, t->mTime = 0.0f;
    for (size_t i = 0; i < mLibraries.size(); ++i) {
        EmitterLibrary* lib = mLibraries[i].mLibrary;
        // Distance is not asked here, and libraries with triggers are placed too. The next
        // ServiceWorldEffects deletes the trigger-free, non-resident ones that are too far away.
        if (lib->mSection != 0 && !lib->mEffect) PlaceLibraryEffect(lib, kFlagsWorld, true);
    }
    if (gEmitterSystemHooks.mRefreshGameplayEffects) gEmitterSystemHooks.mRefreshGameplayEffects();
}

// ---- triggers

void EmitterSystem::LinkTrigger(EmitterLibraryTrigger* t) {
    // Appends at the tail. The old tail must be linked to t before mTriggerTail moves on.
    t->mNext.SetRaw(0);
    if (mTriggerTail) {
        t->mPrev = mTriggerTail;
        mTriggerTail->mNext = t;
    } else {
        t->mPrev.SetRaw(0);
        mTriggerHead = t;
    }
    mTriggerTail = t;
    ++mTriggerCount;
}

void EmitterSystem::UnlinkTrigger(EmitterLibraryTrigger* t) {
    // The trigger must be on the list: a missing neighbour is taken to mean head or tail, so a
    // trigger that was never linked would overwrite those ends.
    EmitterLibraryTrigger* next = t->mNext;
    EmitterLibraryTrigger* prev = t->mPrev;
    if (prev) prev->mNext.SetRaw(t->mNext.Raw());
    else mTriggerHead = next;
    if (next) next->mPrev.SetRaw(t->mPrev.Raw());
    else mTriggerTail = prev;
    --mTriggerCount;
}

int EmitterSystem::GetZorbEffectsToTrigger(const bVector3& point, EmitterLibrary** out) {
    int n = 0;
    // Stops when out is full. Triggers not reached keep their state and flags and are tested on a
    // later call.
    for (EmitterLibraryTrigger* t = mTriggerHead; t && n < kMaxCollected; t = t->mNext) {
        if (t->mState != EmitterLibraryTrigger::ARMED) continue;
        const bVector3 d(point.x - t->mCentre[0], point.y - t->mCentre[1], point.z - t->mCentre[2]);
        // Compares squares, which saves a root. The surface counts as outside: radius 5 at
        // distance 5 gives 25 >= 25.
        if (bDot(d, d) >= t->mRadius * t->mRadius) {
            t->mFlags &= u8(~3u);
            continue;
        }
        if (t->mFlags & 1) continue; // still inside since the last test: fires only on entry
        bool fire;
        // The two end values are decided without a roll, so 0 never fires and 65535 always does,
        // whatever bRandom returns.
        if (t->mProbability == 0) fire = false;
        else if (t->mProbability == 65535) fire = true;
        else fire = bRandom(65535, &mTriggerSeed) < int(t->mProbability);
        if (fire) {
            t->mFlags |= 2;
            t->mState = EmitterLibraryTrigger::FIRED;
            out[n++] = t->mOwner;
        } else {
            t->mFlags &= u8(~2u);
        }
        // Set after a failed roll too. The trigger stays ARMED but is not rolled again until a
        // test finds a point outside, so the chance applies per entry and not per frame.
        t->mFlags |= 1;
    }
    return n;
}

void EmitterSystem::UpdateTriggers() {
    // 4000 timer ticks make one second, the unit of mTime and mRearmDelay.
    const float now = float(gRenderHooks.mWorldTimer ? gRenderHooks.mWorldTimer() : 0u) * 0.00025f;
    for (EmitterLibraryTrigger* t = mTriggerHead; t; t = t->mNext) {
        // The delay runs from the end of the effect, not from the firing. With a delay of 2 s and
        // an effect that ended at 10.0, the trigger is still waiting at 12.0 and is rearmed by the
        // first later call.
        if (t->mState == EmitterLibraryTrigger::FIRED && !t->mOwner->mEffect) {
            t->mState = EmitterLibraryTrigger::WAITING;
            t->mTime = now;
        } else if (t->mState == EmitterLibraryTrigger::WAITING && now - t->mTime > t->mRearmDelay) {
            t->mState = EmitterLibraryTrigger::ARMED;
        }
    }
}

namespace {

// Each local player's car with a rigid body, predicted ahead.
int LocalPlayerTriggerPoints(bVector3* out, int max) {
    int n = 0;
    for (IPlayer* p : IPlayer::GetList(PLAYER_LOCAL)) {
        if (n >= max) break;
        ISimable* s = p->GetSimable();
        const IRigidBody* body = s ? s->GetRigidBody() : nullptr;
        // A player without a car or body takes no slot, so the points in out stay contiguous.
        if (!body) continue;
        const UMath::Vector3& x = body->GetPosition();
        const UMath::Vector3& v = body->GetLinearVelocity();
        out[n++] = PredictTriggerPoint(bVector3(x.x, x.y, x.z), bVector3(v.x, v.y, v.z));
    }
    return n;
}

} // namespace

// Fires first and updates the triggers afterwards. If no effect could be made, mEffect is still
// null when UpdateTriggers runs, so the trigger goes from FIRED to WAITING in the same call and
// serves its delay before another try.
void EmitterSystem::HandleFXTriggers() {
    {
        bVector3 points[8];
        auto source = gEmitterSystemHooks.mTriggerPoints ? gEmitterSystemHooks.mTriggerPoints : &LocalPlayerTriggerPoints;
        const int numPoints = source(points, 8);
        EmitterLibrary* fired[kMaxCollected];
        for (int p = 0; p < numPoints; ++p) {
            const int n = GetZorbEffectsToTrigger(points[p], fired);
            for (int i = 0; i < n; ++i) {
                // Several triggers may belong to one library; an effect that is already playing is
                // not doubled.
                if (fired[i]->mEffect) continue;
                if (ZorbEffect* e = PlaceLibraryEffect(fired[i], kFlagsTrigger, false)) {
                    e->MakeOneShot(false);
                    // Read and cleared by Render for its report. When several libraries fire
                    // before that, the last key is kept.
                    mFiredLibraryKey = fired[i]->mKey;
                }
            }
        }
    }
    UpdateTriggers();
}

// Position (10, 2, 30) with velocity (0, 0, 40) gives (10, 2, 36) ahead, which is (36, -10, 2) in
// render axes. Trigger centres are stored in those axes.
bVector3 PredictTriggerPoint(const bVector3& position, const bVector3& velocity) {
    const bVector3 ahead = bAdd(position, bScale(velocity, kTriggerLookAhead));
    return bVector3(ahead.z, -ahead.x, ahead.y); // simulation to render axes
}

// ---- loading

int EmitterSystem::LoadLibraries(u8* header, u32 size, const char* file, u32 fileOffset) {
    DataFault fault;
    // The whole chunk is checked before the first library is added, so a refused one leaves
    // nothing half set up.
    if (!CheckEmitterLibraries(header, size, &fault)) {
        OSReport("%s @0x%X: emitter library refused: %s\n", file, fileOffset + unsigned(fault.mOffset), fault.mText);
        // The unloader must not take a refused header's own flag for a set-up one.
        if (size >= sizeof(EmitterLibraryHeader)) reinterpret_cast<EmitterLibraryHeader*>(header)->mSwapped = 0;
        return 0;
    }
    SwapLibraries(header);
    const u32 count = reinterpret_cast<EmitterLibraryHeader*>(header)->mNumLibraries;
    u8* at = header + sizeof(EmitterLibraryHeader);
    for (u32 i = 0; i < count; ++i) {
        EmitterLibrary* lib = reinterpret_cast<EmitterLibrary*>(at);
        at += sizeof(EmitterLibrary) + lib->mNumTriggers * sizeof(EmitterLibraryTrigger);
        // The field sits in the file record, and a value left there would pass for a live effect.
        lib->mEffect.SetRaw(0);
        // Indexed even when section is 0, so that an effect created by key still starts at this
        // library's matrix.
        AddLibrary(lib);
        if (lib->mSection == 0) continue;
        if (lib->mNumTriggers == 0) {
            // ServiceWorldEffects skips this section; if creation fails here, RefreshWorldEffects
            // is what tries again.
            if (lib->mSection == kAlwaysResidentSection) PlaceLibraryEffect(lib, kFlagsResident, false);
            continue;
        }
        for (int k = 0; k < lib->mNumTriggers; ++k) {
            EmitterLibraryTrigger* t = TriggerAt(lib, k);
            t->mState = EmitterLibraryTrigger::ARMED;
            t->mFlags = 0;
            t->mTime = 0.0f;
            t->mOwner = lib;
            LinkTrigger(t);
        }
    }
    return 1;
}

void EmitterSystem::UnloadLibraries(u8* header) {
    const auto* h = reinterpret_cast<EmitterLibraryHeader*>(header);
    if (h->mSwapped == 0) return; // refused at load: nothing was set up
    u8* at = header + sizeof(EmitterLibraryHeader);
    for (u32 i = 0; i < h->mNumLibraries; ++i) {
        EmitterLibrary* lib = reinterpret_cast<EmitterLibrary*>(at);
        at += sizeof(EmitterLibrary) + lib->mNumTriggers * sizeof(EmitterLibraryTrigger);
        // The effect goes before the library does, because its deletion callback writes into this
        // record.
        if (lib->mEffect) DeleteZorbEffect(lib->mEffect);
        // The same test as at load: triggers of a section 0 library were never linked and must not
        // be unlinked.
        if (lib->mSection != 0)
            for (int k = 0; k < lib->mNumTriggers; ++k) UnlinkTrigger(TriggerAt(lib, k));
        RemoveLibrary(lib);
    }
}

// Returns 1 for a chunk it claims, even when the libraries in it were refused, and 0 for other
// chunk types. The dummy chunk is claimed and ignored.
int EmitterSystem::Loader(bChunk* chunk) {
    if (chunk->mID == kChunkEmitterDummy) return 1;
    if (chunk->mID != kChunkEmitterLibrary) return 0;
    u32 size;
    u8* header = HeaderOf(chunk, size);
    gEmitterSystem.LoadLibraries(header, size, bChunkLoadingBundleName(), bChunkLoadingBundleOffset(header));
    return 1;
}

int EmitterSystem::Unloader(bChunk* chunk) {
    if (chunk->mID == kChunkEmitterDummy) return 1;
    if (chunk->mID != kChunkEmitterLibrary) return 0;
    u32 size;
    u8* header = HeaderOf(chunk, size);
    // The set-up flag may be read only if a full header is there; a shorter chunk was refused at
    // load.
    if (size >= sizeof(EmitterLibraryHeader)) gEmitterSystem.UnloadLibraries(header);
    return 1;
}

namespace {

bChunkLoader sLibLoader(kChunkEmitterLibrary, EmitterSystem::Loader, EmitterSystem::Unloader);
bChunkLoader sDummyLoader(kChunkEmitterDummy, EmitterSystem::Loader, EmitterSystem::Unloader);

// ---- the calls gameplay makes its effects through

struct InstallEffectCalls {
    // The lambdas capture nothing, so they convert to plain function pointers; gEmitterSystem is
    // touched only when a call is made.
    InstallEffectCalls() {
        Sim::EffectCalls& c = Sim::gEffectCalls;
        c.mCreateZorbEffect = [](u32 key, u32 flags) { return gEmitterSystem.CreateZorbEffect(key, flags); };
        c.mAddZorbEffect = [](ZorbEffect* e) { gEmitterSystem.AddZorbEffect(e); };
        c.mDeleteZorbEffect = [](ZorbEffect* e) { gEmitterSystem.DeleteZorbEffect(e); };
        c.mEnable = [](ZorbEffect* e) { e->Enable(); };
        c.mDisable = [](ZorbEffect* e) { e->Disable(); };
        // Adds bits only; flags cannot be cleared through this call.
        c.mSetFlags = [](ZorbEffect* e, u32 bits) { e->mFlags |= bits; };
        c.mSetLocalWorld = [](ZorbEffect* e, const UMath::Matrix4& m) {
            bMatrix4 b;
            static_assert(sizeof(b) == sizeof(m));
            // Copies the elements as they are, without the axis change PredictTriggerPoint makes.
            std::memcpy(&b, &m, sizeof(b));
            e->SetLocalWorld(&b);
        };
        c.mGetLocalWorld = [](const ZorbEffect* e, UMath::Matrix4& m) { std::memcpy(&m, &e->mLocalWorld, sizeof(m)); };
        c.mSubscribeToDeletion = [](ZorbEffect* e, void* user, void (*cb)(void*, ZorbEffect*)) {
            e->SubscribeToDeletion(user, cb);
        };
        c.mUnSubscribe = [](ZorbEffect* e) { e->UnSubscribe(); };
    }
};
InstallEffectCalls sInstallEffectCalls;

} // namespace
