// The world's impacts and scrapes as collision events: the audio-event
// factory's two classes (audioimpact plays an impact's stitch by surface and
// strength, simsurface a scrape that the world keeps updating), the
// description flags, the choice of stitch level and the shared questions
// the events ask of the world (primary targets, bodies).
#pragma once
#include "audio/world_sound.h"
#include "foundation/base/name_hash.h"
#include "platform/os_types.h"

namespace Sound {

// The attributes an event's description is read by.
namespace CollisionKeys {
inline constexpr u32 kImpactClass = stringhash32("audioimpact");
inline constexpr u32 kSurfaceClass = 0xFB111FEFu; // simsurface
inline constexpr u32 kDescription = stringhash32("DESCRIPTION");
inline constexpr u32 kStitchLevels[4] = {stringhash32("STITCH_LEVEL_0"), stringhash32("STITCH_LEVEL_1"),
                                         stringhash32("STITCH_LEVEL_2"), stringhash32("STITCH_LEVEL_3")};
inline constexpr u32 kLevelVolumes = 0xFCC8E754u; // four signed 16-bit level volumes
// A surface's scrape figure (int): which scrape a surface makes, 0 none.
// This program's name: the game's own is not known.
inline constexpr u32 kScrapeFigure = stringhash32("SCRAPE_SOUND");
// The description keys' flags.
inline constexpr u32 kTwo = 0x57F6E227u, kWall = 0x3E275E32u, kEight = 0xFDC476A6u, kCar = 0x336FCACFu,
                     kRollover = 0x32CCE9F5u, kBottomOut = 0x8FE44DFEu, kFront = 0xD5ADD1AAu, kSide = 0x15562639u,
                     kEvent = 0x047645FBu;
inline constexpr float kAudibleDistance = 100.0f; // m from the nearer view
} // namespace CollisionKeys

// The stitch levels of a description: the leading non-empty lists of the
// four; and the level a strength (0..1) plays among them.
int CountStitchLevels(const unsigned sizes[4]);
int ChooseStitchLevel(int levels, float strength);
// The flag of one DESCRIPTION key; 0 for others.
u32 GetCollisionDescription(u32 key);
// True when the camera of the first or second player's view follows the body.
bool IsPrimaryTarget(u32 worldID);

// The factory's products (both registered before start-up).
class WorldCollisionEvent;
AudioEvent* PlayImpact(const AudioEventParams& params); // always null: the state owns the impact
AudioEvent* PlayScrape(const AudioEventParams& params); // the running scrape, or null

// An event as the factories make it (from the events' slot pool; the caller
// deletes one no state took). Null when every slot is held.
CollisionEvent* MakeCollisionEvent(const AudioEventParams& params, bool impact);

// A barrier close ahead of a car at a render-space position moving at a
// velocity: min(0.4 x speed, 20) m ahead and at least 4 m, its face turned to
// the travel.
bool BarrierAhead(const bVector3& position, const bVector3& velocity);

// The round robin shared by all impacts (tests reset it).
extern unsigned gImpactCounter;
// The primary-target test's view cameras' anchors (tests replace it): false without a view.
extern bool (*gViewAnchor)(int view, u32& anchor);
// Impacts heard and scrapes started since start-up; the last impact's level and stitch number (traces).
struct CollisionTrace {
    int mImpacts = 0, mScrapes = 0, mDropped = 0;
    int mLastLevel = -1, mLastStitch = -1, mLastLevelVolume = 0;
    float mLastDistance = 0.0f;
    int mReflections = 0; // front-barrier reflections sent
};
extern CollisionTrace gCollisionTrace;

} // namespace Sound
