// Inside sim/events only: the sequencer's global state shared by the engine,
// system and loader files.
#pragma once
#include "sim/events/event_internal.h"
#include "sim/events/event_sequencer.h"

namespace EventSequencer::Internal {

struct InstanceNode {
    u32 mHandle;
    Engine* mEngine;
};

struct EngineDataNode {
    u32 mKey;
    const EventSys::Pipe::Data* mEntry;
};

// Sorted by handle; room reserved at start for the capacity.
using InstanceMap = EventSys::Internal::EventVector<InstanceNode>;
// Sorted by name key.
using DataMap = EventSys::Internal::EventVector<EngineDataNode>;

struct Globals {
    System* mActiveSystemList[kMaxActiveSystems];
    u32 mNumActiveSystems;
    float mLastUpdateTime;
    InstanceMap* mInstanceMap; // null before Init
    u32 mCapacity;             // engines the instance map has room for
    u32 mLastHandle;           // the first engine gets 1
    DataMap* mEngineData;      // null before Init
    bool mKeepStrings;
};
extern Globals gSequencer;

// Appends to the active list; false when it is full.
bool AppendActiveSystem(System* system);
// Entering states nests at most kMaxStateChain deep.
extern u32 gStateChainDepth;

} // namespace EventSequencer::Internal
