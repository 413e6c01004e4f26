// The section event manager: small events queued and dispatched once a frame
// to handlers by id mask, raised among others by the trigger spheres that
// stream in with each section; and the weather regions listed by type.
#pragma once
#include "foundation/base/ptr32.h"
#include "foundation/math/aabb_tree.h"
#include "foundation/math/bvector.h"
#include "platform/os_types.h"
#include "world/track/track_list.h"

struct bChunk;

typedef u32 EVENT_ID;

struct EventTrigger {
    u32 mUnused0;
    EVENT_ID mEventID;
    u32 mTypeHash; // the name hash of the trigger's kind, read by the event's handler
    u32 mUnused12;
    float mX, mY, mZ; // render space
    float mRadius;
};
static_assert(sizeof(EventTrigger) == 32);

struct emEvent {
    TrackListNode mNode;
    s32 mKeep; // non-zero: stays queued after dispatch
    EVENT_ID mID;
    Ptr32<EventTrigger> mTrigger; // the trigger that raised it, or null
};
static_assert(sizeof(emEvent) == 20);

typedef void (*emEventHandlerFunction)(emEvent* event);

struct EventTriggerPack {
    TrackListNode mNode;
    u32 mVersion; // 2
    u32 mSectionNumber;
    u32 mNumTriggers;
    u32 mSwapped;
    Ptr32<vAABBTree> mTree;
    Ptr32<EventTrigger> mTriggers;
};
static_assert(sizeof(EventTriggerPack) == 32 && offsetof(EventTriggerPack, mTree) == 24);

namespace EventChunks {
constexpr u32 kPack = 0x80036000;
constexpr u32 kHeader = 0x00036001;
constexpr u32 kTree = 0x00036002;
constexpr u32 kTriggers = 0x00036003;
constexpr u32 kWeatherRegions = 0x00034250;
} // namespace EventChunks

constexpr int kNumEventSlots = 60;
constexpr int kNumEventHandlerSlots = 20;
constexpr int kMaxTriggerEvents = 40;

void emEventManagerInit();
bool emAddHandler(emEventHandlerFunction fn, u32 mask);
void emRemoveHandler(emEventHandlerFunction fn);
emEvent* emAddEvent(EVENT_ID id); // null when the pool is exhausted
void emProcessAllEvents();
emEvent** emTriggerEventsInSection(const bVector3* point, int section); // null-terminated, or null
EventTriggerPack* emGetTriggerPack(int section); // null when the section has none loaded
emEvent* emGetCurrentlyHandlingEvent();
int emCountQueuedEvents();
int LoaderEventManager(bChunk* chunk);
int UnloaderEventManager(bChunk* chunk);

// Weather regions (0x34250): 164-byte records listed by type 0 to 8.
struct GenericRegion {
    TrackListNode mNode;
    u8 mUnswapped8[64];
    s32 mType;
    u32 mWords76[7];
    float mValue104;
    u32 mWords108[4];
    u32 mUnswapped124[2];
    u32 mWords132[5];
    u8 mUnswapped152[12];
};
static_assert(sizeof(GenericRegion) == 164 && offsetof(GenericRegion, mType) == 72 &&
              offsetof(GenericRegion, mValue104) == 104 && offsetof(GenericRegion, mWords132) == 132);
constexpr int kNumRegionTypes = 9;
void AddRegion(GenericRegion* region);
void RemoveRegion(GenericRegion* region);
int GetRegionCount(int type);
GenericRegion* GetFirstRegion(int type);
int LoaderWeatherMan(bChunk* chunk);
int UnloaderWeatherMan(bChunk* chunk);

void ResetSectionEventsForTests();
